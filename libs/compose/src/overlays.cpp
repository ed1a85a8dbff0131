/*
 * Collects the byte ranges of one paragraph that nested and GREP styles cover. The paragraph is
 * decoded once into characters with their offsets; a byte position and a matching character index
 * then move forward together through the nested styles, never back. GREP matches go into the same
 * list afterwards, because its order decides which span wins.
 */
#include "overlays.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "grep_style.hpp"
#include "text_scans.hpp"

namespace qw::compose {

namespace {

using Until = doc::NestedUntil::Kind;

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_occurrence(const doc::NestedUntil& until, std::span<const CharWithOffset> chars, std::size_t i,
                   bool has_before, char32_t before) {
  const char32_t c = chars[i].c;
  const auto u = static_cast<UChar32>(c);
  switch (until.kind) {
    case Until::kSentences:
      return (c == '.' || c == '!' || c == '?') && (i + 1 == chars.size() || is_white_space(chars[i + 1].c));
    case Until::kWords:
      // Only the first white space after other text ends a word, so a run of spaces counts once:
      // "ab  cd " has its hits at characters 2 and 6.
      return is_white_space(c) && has_before && !is_white_space(before);
    case Until::kCharacters:
      return c != '\n';
    case Until::kLetters:
      return u_hasBinaryProperty(u, UCHAR_ALPHABETIC);
    case Until::kDigits:
      return u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    case Until::kTab:
      return c == '\t';
    case Until::kForcedLineBreak:
      return c == 0x2028;
    case Until::kEmSpace:
      return c == 0x2003;
    case Until::kEnSpace:
      return c == 0x2002;
    case Until::kChars:
      for (const CharWithOffset& d : chars_with_offsets(until.chars, 0, until.chars.size()))
        if (d.c == c) return true;
      return false;
    case Until::kDropcap:
      break;
  }
  return false;
}

}  // namespace

std::vector<OverlaySpan> paragraph_overlay_spans(std::span<const doc::NestedStyle> nested,
                                                 std::span<const doc::GrepStyle> grep, std::string_view text,
                                                 std::uint64_t start, std::uint64_t end,
                                                 std::uint64_t drop_cap_end) {
  std::vector<OverlaySpan> out;
  end = std::min<std::uint64_t>(end, text.size());
  while (end > start && text[end - 1] == '\n') --end;
  if (start >= end) return out;

  const std::vector<CharWithOffset> chars = chars_with_offsets(text, start, end);
  std::uint64_t pos = start;
  std::size_t next_char = 0;  // the first character at or after pos
  for (const doc::NestedStyle& n : nested) {
    // With fewer occurrences than wanted, the style runs to the paragraph's end and leaves nothing
    // for the styles after it.
    std::uint64_t span_end = end;
    if (n.until.kind == Until::kDropcap) {
      // The clamp keeps a drop cap that ended before pos from moving the position back; without
      // `through` the span is empty.
      span_end = n.through ? std::clamp(drop_cap_end, pos, end) : pos;
    } else {
      const std::uint32_t wanted = std::max<std::uint32_t>(n.count, 1);
      std::uint32_t seen = 0;
      for (std::size_t i = next_char; i < chars.size(); ++i) {
        const bool has_before = i > 0;
        if (!is_occurrence(n.until, chars, i, has_before, has_before ? chars[i - 1].c : 0)) continue;
        if (++seen < wanted) continue;
        // Until one sentence in "a. b", the full stop is character 1: with `through` the span is
        // [0, 2), without it [0, 1).
        span_end = n.through ? (i + 1 < chars.size() ? chars[i + 1].offset : end) : chars[i].offset;
        break;
      }
    }
    if (span_end > pos && !n.style.empty()) out.push_back(OverlaySpan{pos, span_end, n.style});
    // The position moves on even when no span was added, so an entry without a style still uses up
    // its text.
    pos = span_end;
    while (next_char < chars.size() && chars[next_char].offset < pos) ++next_char;
  }

  for (const doc::GrepStyle& g : grep)
    if (!g.style.empty() && !g.pattern.empty()) apply_grep_style(g, text, start, end, out);
  return out;
}

}  // namespace qw::compose
