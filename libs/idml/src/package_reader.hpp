#pragma once
// Reading the parts of an IDML package from a zip archive in memory, with
// the entry count, per-part and total size limits checked against the
// declared sizes before anything is inflated.
#include <zip.h>

#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "qw/idml/import.hpp"

namespace qw::idml {

class PackageReader {
 public:
  PackageReader() = default;
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;
  ~PackageReader();

  static Result<std::unique_ptr<PackageReader>, IdmlError> open(std::span<const std::uint8_t> bytes);

  // The part's bytes, nothing when the package has no such part.
  Result<std::optional<std::string>, IdmlError> read_package_part(std::string_view name);

  std::uint64_t remaining() const { return remaining_; }

 private:
  zip_t* za_ = nullptr;
  std::unordered_map<std::string, std::string> names_;
  std::uint64_t remaining_ = kMaxPackageBytes;
};

}  // namespace qw::idml
