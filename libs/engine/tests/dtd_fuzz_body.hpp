#pragma once
// One input of the DTD fuzz target: the bytes up to the first NUL are a
// DTD, the rest an XML text. Whatever the bytes, the parser gives a DTD with
// element declarations or an error, the validator gives problems and never
// fails, and every match result is sorted and within the children.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "qw/engine/dtd.hpp"

namespace qw::engine::test {

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

inline void fuzz_dtd_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view dtd_text = input.substr(0, nul);
  const std::string_view xml = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  auto dtd = parse_dtd(dtd_text);
  if (!dtd) {
    require(!dtd.error().empty(), "an empty parse error");
    return;
  }
  require(!dtd->elements.empty(), "a DTD without elements");
  for (const ValidationProblem& p : validate_xml_against_dtd(*dtd, xml)) require(!p.message.empty(), "an empty problem");
  Names names;
  for (const ElementDecl& e : dtd->elements) names.push_back(e.name);
  for (const ElementDecl& e : dtd->elements) {
    if (e.content.kind != ContentSpec::Kind::kElements) continue;
    const Positions ends = match_dtd_content_model(e.content.model, names, 0);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      require(ends[i] <= names.size(), "a position past the children");
      require(i == 0 || ends[i - 1] < ends[i], "positions out of order");
    }
    (void)render_content_model(e.content.model);
  }
}

}  // namespace qw::engine::test
