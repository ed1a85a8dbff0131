#include "qw/compose/paragraph_prep.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "qw/base/utf8.hpp"
#include "qw/compose/char_classes.hpp"
#include "qw/doc/numbering.hpp"

namespace qw::compose {

bool is_justified(doc::Align align) {
  return align == doc::Align::kLeftJustified || align == doc::Align::kCenterJustified ||
         align == doc::Align::kRightJustified || align == doc::Align::kFullyJustified;
}

BreakSettings break_settings_for(const doc::ParaProps& p, double font_size) {
  BreakSettings s;
  s.word_space_min = p.word_space_min;
  s.word_space_desired = p.word_space_desired;
  s.word_space_max = p.word_space_max;
  // A desired value that is no number leaves the others as set.
  s.letter_space_desired = p.letter_space_desired;
  s.letter_space_min = std::isnan(p.letter_space_desired) ? p.letter_space_min
                                                          : std::min(p.letter_space_min, p.letter_space_desired);
  s.letter_space_max = std::isnan(p.letter_space_desired) ? p.letter_space_max
                                                          : std::max(p.letter_space_max, p.letter_space_desired);
  s.glyph_scale_min = std::max(std::min(p.glyph_scale_min, p.glyph_scale_desired), 0.01);
  s.glyph_scale_desired = std::max(p.glyph_scale_desired, 0.01);
  s.glyph_scale_max = std::max(p.glyph_scale_max, p.glyph_scale_desired);
  s.hyphen_penalty = 50 + 450 * p.hyph_weight;
  s.ragged_stretch = 2 * font_size;
  s.justified = is_justified(p.align);
  s.hyphenation_zone = p.composer == doc::Composer::kSingleLine && !s.justified ? p.hyph_zone : 0;
  s.hyphen_limit = p.hyph_limit;
  s.optical_margin = p.optical_margin;
  s.korean_char_breaks = p.korean_char_breaks;
  return s;
}

BreakerKind choose_breaker(const doc::ParaProps& para, std::span<const ShapedChar> chars) {
  if (para.composer == doc::Composer::kSingleLine || chars.size() > kTotalFitLimit) return BreakerKind::kFirstFit;
  for (const ShapedChar& c : chars)
    if (c.code_point == U'\t') return BreakerKind::kFirstFit;
  if (!is_justified(para.align) && para.balance_ragged) return BreakerKind::kBalanced;
  return BreakerKind::kTotalFit;
}

std::vector<LineBreak> run_breaker(BreakerKind kind, std::span<const ShapedChar> chars,
                                   std::span<const std::uint8_t> points, const BreakSettings& settings,
                                   const LineMeasure& measure, const TabAdvance& tab_advance) {
  switch (kind) {
    case BreakerKind::kFirstFit:
      return break_lines_first_fit(chars, points, settings, measure, tab_advance);
    case BreakerKind::kBalanced:
      return break_paragraph_balanced(chars, points, settings, measure);
    case BreakerKind::kTotalFit:
      break;
  }
  return break_paragraph(chars, points, settings, measure);
}

std::uint64_t drop_cap_length(std::string_view text, const doc::ParaProps& para, bool vertical_story) {
  if (para.drop_cap_lines == 0 || para.drop_cap_chars == 0 || vertical_story) return 0;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t count = std::min(para.drop_cap_chars, kMaxDropCapChars);
  std::size_t offset = 0;
  for (std::size_t i = 0; i < count && offset < text.size(); ++i) (void)utf8::decode(text, offset);
  if (offset == 0) return 0;

  // Extend to the end of the grapheme cluster that holds the last character.
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    utext_close(ut);
    return offset;
  }
  it->setText(ut, status);
  std::int32_t end = it->isBoundary(static_cast<std::int32_t>(offset)) ? static_cast<std::int32_t>(offset)
                                                                       : it->following(static_cast<std::int32_t>(offset));
  utext_close(ut);
  if (U_FAILURE(status) || end == icu::BreakIterator::DONE) return offset;
  return static_cast<std::uint64_t>(end);
}

std::optional<std::string> list_marker_text(const doc::ParaProps& para, bool paragraph_empty,
                                            std::optional<std::uint32_t> named_number, std::uint32_t& counter) {
  switch (para.list_type) {
    case doc::ListType::kNone:
      counter = 0;
      return std::nullopt;
    case doc::ListType::kBullets:
      if (paragraph_empty) return std::nullopt;
      return doc::bullet_label_text(para);
    case doc::ListType::kNumbers:
      break;
  }
  if (paragraph_empty) return std::nullopt;
  std::uint32_t number = 1;
  if (!para.list_name.empty()) {
    number = named_number.value_or(1);
  } else {
    if (para.start_at)
      counter = *para.start_at == 0 ? 1 : *para.start_at;
    else if (counter < UINT32_MAX)
      counter += 1;
    number = counter;
  }
  return doc::expand_caret_codes(para.number_expression, doc::format_number_in_style(para.number_style, number));
}

std::vector<StyleRange> nested_line_style_ranges(std::span<const doc::NestedLineStyle> styles,
                                                 std::span<const LineBreak> lines, std::span<const ShapedChar> chars,
                                                 std::uint64_t paragraph_end) {
  std::vector<StyleRange> out;
  auto offset_of = [&](std::uint64_t index) {
    return index < chars.size() ? chars[index].text_offset : paragraph_end;
  };
  std::size_t line = 0;
  for (const doc::NestedLineStyle& entry : styles) {
    if (entry.lines == 0 || line >= lines.size()) break;
    const std::size_t last = std::min<std::size_t>(line + entry.lines, lines.size()) - 1;
    if (entry.style != "[None]")
      out.push_back({offset_of(lines[line].start), offset_of(lines[last].next), entry.style});
    line = last + 1;
  }
  return out;
}

}  // namespace qw::compose
