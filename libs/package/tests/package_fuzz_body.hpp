#pragma once
// One input of the package loader's fuzz target: whatever the bytes, the
// loader returns a document or an error, and a loaded document saves and
// loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qw/package/package.hpp"

namespace qw::package::test {

inline void fuzz_one(const std::uint8_t* data, std::size_t size) {
  // Small limits keep every run quick; the checks are the same.
  LoadLimits limits;
  limits.meta_bytes = 1 << 16;
  limits.document_bytes = 1 << 22;
  limits.asset_bytes = 1 << 22;
  limits.total_bytes = 1 << 24;
  auto loaded = load_document_package_report(std::span(data, size), limits);
  if (!loaded) {
    (void)fmt_package_error(loaded.error());
    return;
  }
  auto saved = save_document_package(loaded->document);
  if (!saved) return;  // a non-finite number read from text cannot be written
  auto again = load_document_package(std::span<const std::uint8_t>(saved->data(), saved->size()));
  if (!again) std::abort();  // what was saved must load
}

}  // namespace qw::package::test
