/*
 * Collects three small lists for composition by plain linear scans that keep no state.
 */
#include "text_scans.hpp"

#include <variant>

#include "qw/base/utf8.hpp"

namespace qw::compose {

std::vector<CharWithOffset> chars_with_offsets(std::string_view text, std::uint64_t start, std::uint64_t end) {
  std::vector<CharWithOffset> out;
  // An end past the text is clamped, and a start at or past the end gives an empty list.
  if (end > text.size()) end = text.size();
  std::size_t i = start;
  while (i < end) {
    const std::size_t at = i;
    // Decoding moves i past the character. It sees the whole text, so a character that begins
    // before end is kept entire.
    const char32_t c = utf8::decode(text, i);
    out.push_back({at, c});
  }
  return out;
}

std::vector<std::uint64_t> overlay_cuts_inside(std::span<const OverlaySpan> spans, std::uint64_t lo,
                                               std::uint64_t hi) {
  std::vector<std::uint64_t> cuts;
  for (const OverlaySpan& s : spans) {
    // With lo 5 and hi 12, a span 5 to 10 adds only 10.
    if (lo < s.start && s.start < hi) cuts.push_back(s.start);
    if (lo < s.end && s.end < hi) cuts.push_back(s.end);
  }
  return cuts;
}

std::vector<RunningHeaderEntry> running_header_entries(const doc::Document& document) {
  std::vector<RunningHeaderEntry> out;
  for (const doc::TextVariable& v : document.text_variables)
    if (const auto* header = std::get_if<doc::RunningHeader>(&v.kind))
      out.push_back({header->style, header->character});
  return out;
}

}  // namespace qw::compose
