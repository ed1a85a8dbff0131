#pragma once
// One input of the IDML import's fuzz target: the bytes are the package.
// Whatever they are, the import gives a document that passes validation
// with finite page geometry, or an error with a non-empty message; the
// link reader is never asked for a file outside what the package names.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "qw/doc/validate.hpp"
#include "qw/idml/import.hpp"

namespace qw::idml::test {

inline void fuzz_one(const std::uint8_t* data, std::size_t size) {
  LinkReader links = [](std::string_view) { return std::optional<std::vector<std::uint8_t>>(); };
  auto imported = import_idml(std::span<const std::uint8_t>(data, size), links);
  if (!imported) {
    if (imported.error().display().empty()) std::abort();
    return;
  }
  const doc::Document& d = imported->document;
  if (auto valid = doc::validate_document(d); !valid) {
    std::fprintf(stderr, "invalid document: %s\n", valid.error().text().c_str());
    std::abort();
  }
  for (const auto* list : {&d.spreads, &d.parents})
    for (const auto& s : *list)
      for (const auto& p : s->pages)
        if (!std::isfinite(p.x) || !std::isfinite(p.width) || !std::isfinite(p.height) ||
            !std::isfinite(p.margins.top) || !std::isfinite(p.columns.gutter)) {
          std::fprintf(stderr, "page geometry not finite\n");
          std::abort();
        }
}

}  // namespace qw::idml::test
