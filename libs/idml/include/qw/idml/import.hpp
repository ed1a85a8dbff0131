#pragma once
// The IDML import: the bytes of an IDML package as a new document with the
// warnings of what could not be brought over, or one error. The import
// opens no file: linked files come only through the caller's LinkReader.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"

namespace qw::idml {

// Why an import failed. Its display text is the whole message.
struct IdmlError {
  enum class Kind { NotAPackage, PackagePart, InvalidDocument };
  Kind kind = Kind::InvalidDocument;
  std::string part;  // PackagePart: the part's path in the package
  std::string message;

  static IdmlError package(std::string message);
  static IdmlError part_error(std::string_view part, std::string message);
  static IdmlError document(std::string message);

  // "not an IDML package: …", "IDML part …: …" or "invalid IDML document: …".
  std::string display() const;
  // An invalid-document error with the warnings appended in parentheses;
  // other errors, or no warnings, unchanged.
  IdmlError with_warnings(const std::vector<std::string>& warnings) const;
  bool operator==(const IdmlError&) const = default;
};

// The bytes of a linked file, or nothing when it cannot be read.
using LinkReader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view link)>;

struct IdmlImportResult {
  doc::Document document;
  std::vector<std::string> warnings;
};

// Limits of the package reader.
inline constexpr std::size_t kMaxPackageEntries = 100000;
inline constexpr std::uint64_t kMaxPartBytes = 536870912;       // 512 MiB
inline constexpr std::uint64_t kMaxPackageBytes = 2147483648;    // 2 GiB
// The widest table an import keeps; a wider one, or one of more cells
// than a table holds (doc::kMaxTableCells), is cut with a warning.
inline constexpr std::size_t kMaxTableColumns = 1000;

Result<IdmlImportResult, IdmlError> import_idml(std::span<const std::uint8_t> bytes, const LinkReader& links);

// A part name as the package looks it up: "\" as "/", percent escapes
// decoded, leading "./" and "/" removed.
std::string normalize_part_name(std::string_view name);

// True when a Composer attribute in the raw bytes names a Japanese composer.
bool uses_japanese_composer(std::string_view bytes);

}  // namespace qw::idml
