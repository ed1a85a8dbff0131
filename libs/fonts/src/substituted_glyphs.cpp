#include "qw/fonts/substituted_glyphs.hpp"

#include <array>
#include <map>

#include <hb-ot.h>
#include <hb.h>

namespace qw::fonts {

bool is_private_use(std::uint32_t code_point) {
  return (code_point >= 0xE000 && code_point <= 0xF8FF) || code_point >= 0xF0000;
}

std::vector<CharMapping> collect_substituted_glyph_chars(const FontFace& face) {
  std::vector<CharMapping> out;
  hb_face_t* hb = face.hb_face();
  if (!hb || !hb_ot_layout_has_substitution(hb)) return out;
  std::map<std::uint32_t, std::uint32_t> named;  // glyph → its character
  // A private-use code point names no character: a glyph the map gives
  // only such a one (a slashed zero at U+E06B) is named by its source.
  for (const CharMapping& m : collect_cmap_mappings(face))
    if (!is_private_use(m.code_point)) named.emplace(m.glyph, m.code_point);
  if (named.empty()) return out;
  const unsigned lookups = hb_ot_layout_table_get_lookup_count(hb, HB_OT_TAG_GSUB);
  // Each lookup's input glyphs, collected once.
  std::vector<hb_set_t*> inputs(lookups, nullptr);
  for (unsigned l = 0; l < lookups; ++l) {
    inputs[l] = hb_set_create();
    hb_ot_layout_lookup_collect_glyphs(hb, HB_OT_TAG_GSUB, l, nullptr, inputs[l], nullptr, nullptr);
  }
  std::map<std::uint32_t, std::uint32_t> found;
  // A form of a form (a tabular slashed zero) is one more round; fonts
  // chain few, so a handful of rounds reaches them all.
  std::map<std::uint32_t, std::uint32_t> sources = named;
  for (int round = 0; round < 4 && !sources.empty(); ++round) {
    std::map<std::uint32_t, std::uint32_t> added;
    for (unsigned l = 0; l < lookups; ++l) {
      for (hb_codepoint_t glyph = HB_SET_VALUE_INVALID; hb_set_next(inputs[l], &glyph);) {
        const auto source = sources.find(glyph);
        if (source == sources.end()) continue;
        const std::uint32_t code_point = source->second;
        std::array<hb_codepoint_t, 32> alternates{};
        unsigned count = alternates.size();
        hb_ot_layout_lookup_get_glyph_alternates(hb, l, glyph, 0, &count, alternates.data());
        for (unsigned k = 0; k < count; ++k) {
          const std::uint32_t g = alternates[k];
          if (g == 0 || named.contains(g)) continue;
          auto [it, fresh] = found.emplace(g, code_point);
          if (!fresh) {
            it->second = std::min(it->second, code_point);
            continue;
          }
          added.emplace(g, code_point);
        }
      }
    }
    sources = std::move(added);
  }
  for (hb_set_t* s : inputs) hb_set_destroy(s);
  out.reserve(found.size());
  for (const auto& [glyph, code_point] : found) out.push_back({code_point, glyph});
  return out;
}

}  // namespace qw::fonts
