// The glyphs panel's search and list of code points.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/glyphs/glyph_grid.hpp"
#include "qw/desktop/panels/glyphs/glyphs_panel.hpp"
#include "qw/desktop/widgets/list_filters.hpp"

namespace qw::desktop {

GlyphSearch read_glyph_search(std::string_view text) {
  GlyphSearch s;
  s.trimmed = std::string(utf8::trim_white_space(text));
  std::string_view rest = s.trimmed;
  if (!(rest.starts_with("U+") || rest.starts_with("u+"))) return s;
  rest.remove_prefix(2);
  // std::from_chars takes no plus sign, so one is dropped here; a second one fails the digit test
  // below.
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return s;
  if (!std::all_of(rest.begin(), rest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return s;
  std::uint32_t code = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), code, 16);
  // More than 32 bits, as in "U+123456789", leaves `code` unset, and the trimmed text is still
  // searched as plain characters.
  if (ec == std::errc() && end == rest.data() + rest.size()) s.code = code;
  return s;
}

std::vector<char32_t> glyph_list(std::vector<char32_t> code_points, const GlyphSearch& search,
                                 std::size_t texture_limit) {
  std::erase_if(code_points, [](char32_t c) { return c < 32 || (c >= 127 && c <= 159); });
  // std::unique drops only neighbouring repeats, so the sort must come first.
  std::sort(code_points.begin(), code_points.end());
  code_points.erase(std::unique(code_points.begin(), code_points.end()), code_points.end());
  if (!search.trimmed.empty()) {
    const std::optional<char32_t> code =
        search.code ? std::optional<char32_t>(static_cast<char32_t>(*search.code)) : std::nullopt;
    std::erase_if(code_points, [&](char32_t c) { return !glyph_matches_search(c, search.trimmed, code); });
  }
  // Cut after the search, so that a search also reaches characters past the first 1200 of the
  // face.
  code_points.resize(std::min({code_points.size(), kMostGlyphs, texture_limit}));
  return code_points;
}

// `c` is a copy, so it outlives the erase even when it came from this list. Erasing first moves a
// repeat to the front instead of listing it twice.
void remember_recent_glyph(std::vector<char32_t>& recent, char32_t c) {
  std::erase(recent, c);
  recent.insert(recent.begin(), c);
  if (recent.size() > kRecentGlyphs) recent.resize(kRecentGlyphs);
}

std::uint32_t glyph_grid_columns(float available_width, float scroll_bar_room) {
  const float columns = std::floor((available_width - scroll_bar_room) / kGlyphCellSide);
  // Tested before the cast, because a negative float has no defined unsigned value: 10 points less
  // 20 for the bar gives -1, and so one column.
  return columns < 1 ? 1 : static_cast<std::uint32_t>(columns);
}

}  // namespace qw::desktop
