/*
 * Resolves a composite font name to its record, picks the entry serving a character, and rewrites
 * the character attributes for that entry's real font. The returned pointers point into the styles
 * passed in, so they last only as long as those lists stay unchanged.
 */
#include "composite_font_shaping.hpp"

#include <algorithm>

#include "qw/base/utf8.hpp"

namespace qw::compose {
namespace {

constexpr std::string_view kPrefix = "CompositeFont/";

bool lists_char(std::string_view characters, char32_t c) {
  // No step in the loop header: decoding moves i past each character.
  for (std::size_t i = 0; i < characters.size();)
    if (utf8::decode(characters, i) == c) return true;
  return false;
}

}  // namespace

const doc::CompositeFont* find_composite_font(const doc::Styles& styles, std::string_view family) {
  while (family.starts_with(kPrefix)) family.remove_prefix(kPrefix.size());
  for (const doc::CompositeFont& f : styles.composite_fonts)
    if (f.name == family) return &f;
  return nullptr;
}

const doc::CompositeFontEntry* composite_entry_for_char(const doc::CompositeFont& font, char32_t c) {
  // With entries A (no characters), B "xy" and C "y", y gets C, x gets B and z gets A.
  for (auto it = font.entries.rbegin(); it != font.entries.rend(); ++it)
    if (!it->characters.empty() && lists_char(it->characters, c)) return &*it;
  for (const doc::CompositeFontEntry& e : font.entries)
    if (e.characters.empty()) return &e;
  return nullptr;
}

doc::CharProps apply_composite_entry(const doc::CharProps& attrs, const fonts::FontResolver& resolver,
                                     const doc::CompositeFontEntry* entry) {
  if (!entry) return attrs;
  doc::CharProps out = attrs;
  double s = attrs.size, v = attrs.v_scale;
  out.font_family = entry->family;
  out.font_style = entry->style;
  out.size = s * std::clamp(entry->relative_size, 0.01, 100.0);
  out.h_scale = attrs.h_scale * std::clamp(entry->horizontal_scale, 0.01, 100.0);
  out.v_scale = attrs.v_scale * std::clamp(entry->vertical_scale, 0.01, 100.0);
  // The entry's shift is a fraction of the original size s, not of the scaled one.
  out.baseline_shift = attrs.baseline_shift + entry->baseline_shift * s;
  if (entry->scale_option && resolver.database) {
    // Keep the centre of the em box where the unscaled one had it.
    fonts::FontFaceRef face = fonts::resolve_font_face(resolver, entry->family, entry->style);
    if (face) {
      double a = face->ascender, d = face->descender;
      // At size 10 halved to 5, scales 1, a 0.8 and d 0.2, this adds 5 * 0.6 / 2 = 1.5, so the
      // centre stays at 3.
      out.baseline_shift += (s * v - out.size * out.v_scale) * (a - d) / (2 * std::max(a + d, 1e-9));
    }
  }
  return out;
}

}  // namespace qw::compose
