#pragma once
// One input of the PDF/X-4 check's fuzz target: whatever the bytes, the
// check returns its findings (never an empty text), and the readers of
// written files either decline or give a file that begins with the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qw/pdf/pdfx.hpp"
#include "qw/pdf/update.hpp"

namespace qw::pdf::test {

inline void fuzz_pdfx_one(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const std::string& finding : check_pdfx4(bytes))
    if (finding.empty()) std::abort();
  const ByteVec file(data, data + size);
  auto keeps_input = [&](const std::optional<ByteVec>& out) {
    if (out && (out->size() < size || !std::equal(file.begin(), file.end(), out->begin()))) std::abort();
  };
  keeps_input(apply_catalog_entries(file, "/PageMode/UseOutlines"));
  keeps_input(apply_page_entries(file, {std::string("/Dur 1.00"), std::nullopt, std::string("/Dur 2.00")}));
  ByteVec copy = file;
  if (blend_groups_in_cmyk(copy) && copy.size() != size) std::abort();
}

}  // namespace qw::pdf::test
