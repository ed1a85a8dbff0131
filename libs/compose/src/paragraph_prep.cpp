/*
 * Turns one paragraph of a story into shaped glyphs with the break points and settings a line
 * breaker takes, and chooses and runs that breaker. What holds for the whole story is gathered
 * once in a StoryPrep and handed to each paragraph's preparation. The list counts are changed as
 * paragraphs are prepared, so paragraphs must come in story order, once each. Within a paragraph,
 * shaping comes first, then trial line breaking if styles depend on lines, then generated text,
 * and only then bidi levels, drop cap, break classes and hyphenation points.
 */
#include "paragraph_prep.hpp"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "bidi.hpp"
#include "break_classes.hpp"
#include "char_classes.hpp"
#include "frame_setup.hpp"
#include "generated_text.hpp"
#include "hyphenation.hpp"
#include "lookups.hpp"
#include "marker_texts.hpp"
#include "overlays.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/utf16.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/fonts/font_face.hpp"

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
  // The limits are widened to take in the desired value: a maximum of 3 with a desired value of 5
  // becomes 5.
  s.letter_space_min = std::isnan(p.letter_space_desired) ? p.letter_space_min
                                                          : std::min(p.letter_space_min, p.letter_space_desired);
  s.letter_space_max = std::isnan(p.letter_space_desired) ? p.letter_space_max
                                                          : std::max(p.letter_space_max, p.letter_space_desired);
  // The floor of 0.01 keeps the minimum and the desired scale above zero, whatever the paragraph
  // gives.
  s.glyph_scale_min = std::max(std::min(p.glyph_scale_min, p.glyph_scale_desired), 0.01);
  s.glyph_scale_desired = std::max(p.glyph_scale_desired, 0.01);
  s.glyph_scale_max = std::max(p.glyph_scale_max, p.glyph_scale_desired);
  // A weight of 0 gives a penalty of 50, a weight of 1 gives 500.
  s.hyphen_penalty = 50 + 450 * p.hyph_weight;
  s.ragged_stretch = 2 * font_size;
  s.justified = is_justified(p.align);
  // Reads s.justified, so it must come after the line that sets it. The zone is zero for justified
  // text and for the other composers.
  s.hyphenation_zone = p.composer == doc::Composer::kSingleLine && !s.justified ? p.hyph_zone : 0;
  s.hyphen_limit = p.hyph_limit;
  s.optical_margin = p.optical_margin;
  s.korean_char_breaks = p.korean_char_breaks;
  return s;
}

BreakerKind choose_breaker(const doc::ParaProps& para, std::span<const ShapedGlyph> chars) {
  // Single-line composition and paragraphs over the size limit take the simple breaker. So does a
  // paragraph with a tab, because first fit is the one breaker that run_breaker hands the tab
  // advance to.
  if (para.composer == doc::Composer::kSingleLine || chars.size() > kTotalFitLimit) return BreakerKind::kFirstFit;
  for (const ShapedGlyph& c : chars)
    if (c.source_char == U'\t') return BreakerKind::kFirstFit;
  if (!is_justified(para.align) && para.balance_ragged) return BreakerKind::kBalanced;
  return BreakerKind::kTotalFit;
}

std::vector<LineBreak> run_breaker(BreakerKind kind, std::span<const ShapedGlyph> chars,
                                   std::span<const std::uint8_t> points, const BreakSettings& settings,
                                   const LineMeasure& measure, const TabAdvance& tab_advance) {
  // tab_advance is used for first fit alone, so the kind should come from choose_breaker, which
  // sends text with tabs there.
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

// The result is a byte length counted from the start of `text`, not a story offset; callers add
// the paragraph's start. It is zero when there is no drop cap, in vertical stories, and for a
// paragraph of nothing but line feeds.
std::uint64_t drop_cap_length(std::string_view text, const doc::ParaProps& para, bool vertical_story) {
  if (para.drop_cap_lines == 0 || para.drop_cap_chars == 0 || vertical_story) return 0;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t count = std::min(para.drop_cap_chars, kMaxDropCapChars);
  std::size_t offset = 0;
  // Decoded only to step past the character.
  for (std::size_t i = 0; i < count && offset < text.size(); ++i) (void)utf8::decode(text, offset);
  if (offset == 0) return 0;

  // Extend to the end of the grapheme cluster that holds the last character.
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // If ICU fails, the cap ends after the counted characters, without being extended to a whole
  // cluster.
  if (U_FAILURE(status) || !it) {
    utext_close(ut);
    return offset;
  }
  it->setText(ut, status);
  // Positions are bytes here, because the text was opened as UTF-8. For one character of "e"
  // followed by a combining acute accent, offset is 1, which is no boundary, and the next boundary
  // is 3.
  std::int32_t end = it->isBoundary(static_cast<std::int32_t>(offset)) ? static_cast<std::int32_t>(offset)
                                                                       : it->following(static_cast<std::int32_t>(offset));
  utext_close(ut);
  if (U_FAILURE(status) || end == icu::BreakIterator::DONE) return offset;
  return static_cast<std::uint64_t>(end);
}

// Changes `counter` as well as returning the text, so it must be called once for each paragraph,
// in order, even where no marker is expected. No value means that the paragraph shows no marker.
std::optional<std::string> list_marker_text(const doc::ParaProps& para, bool paragraph_empty,
                                            std::optional<std::uint32_t> named_number, ListCounts& counter,
                                            const ListCounts* named_levels) {
  switch (para.list_type) {
    case doc::ListType::kNone:
      // A paragraph outside any list restarts the numbering on all levels. Bullets leave the
      // counts alone, so numbering goes on after them.
      counter.fill(0);
      return std::nullopt;
    case doc::ListType::kBullets:
      if (paragraph_empty) return std::nullopt;
      return doc::bullet_label_text(para);
    case doc::ListType::kNumbers:
      break;
  }
  // Returns before the counter is touched, so an empty paragraph uses up no number.
  if (paragraph_empty) return std::nullopt;
  // Counted from zero from here on. It indexes the counts and the nine level texts below, so it
  // must stay under nine.
  const std::size_t level = doc::list_level_of_expression(para.number_expression) - 1;
  std::uint32_t number = 1;
  ListCounts shown{};
  if (!para.list_name.empty()) {
    // A named list counts its levels over the whole story.
    number = named_number.value_or(1);
    // The other levels come from the caller, and the paragraph's own level is then set to its
    // number. `counter` is left as it was, so named lists do not disturb unnamed ones.
    if (named_levels) shown = *named_levels;
    shown[level] = number;
  } else {
    std::uint32_t& at = counter[level];
    // A start value replaces the count, with 0 taken as 1. Otherwise the count goes up by one, and
    // stops at the largest value instead of wrapping round to 0.
    if (para.start_at)
      at = *para.start_at == 0 ? 1 : *para.start_at;
    else if (at < UINT32_MAX)
      at += 1;
    number = at;
    // Deeper levels start again below a new number: with counts 2, 3 and 0, the next paragraph of
    // the first level makes them 3, 0 and 0, and the second level then begins at 1.
    std::fill(counter.begin() + static_cast<std::ptrdiff_t>(level) + 1, counter.end(), 0);
    shown = counter;
  }
  std::array<std::string, 9> levels;
  for (std::size_t k = 0; k <= level; ++k) levels[k] = doc::format_number_in_style(para.number_style, shown[k]);
  return doc::expand_caret_codes(para.number_expression, doc::format_number_in_style(para.number_style, number),
                                 std::span<const std::string>(levels.data(), level + 1));
}

// `lines` must have been broken from these same `chars`, since its start and next values are used
// as indexes into them. The ranges returned are story byte offsets.
std::vector<StyleRange> nested_line_style_ranges(std::span<const doc::NestedLineStyle> styles,
                                                 std::span<const LineBreak> lines, std::span<const ShapedGlyph> chars,
                                                 std::uint64_t paragraph_end) {
  std::vector<StyleRange> out;
  // The last line's `next` lies one past the final glyph, where there is no cluster to ask, so the
  // paragraph's end stands in.
  auto offset_of = [&](std::uint64_t index) {
    return index < chars.size() ? chars[index].cluster_start : paragraph_end;
  };
  std::size_t line = 0;
  for (const doc::NestedLineStyle& entry : styles) {
    // An entry of zero lines ends the list; it is not skipped.
    if (entry.lines == 0 || line >= lines.size()) break;
    const std::size_t last = std::min<std::size_t>(line + entry.lines, lines.size()) - 1;
    // "[None]" gives no range but still uses up its lines, so a later entry starts below them.
    if (entry.style != "[None]")
      out.push_back({offset_of(lines[line].start), offset_of(lines[last].next), entry.style});
    line = last + 1;
  }
  return out;
}

namespace {

// A character that can make any part of a paragraph right-to-left.
bool needs_bidi(char32_t c) {
  // The Hebrew block starts at U+0590, so Latin, Greek and Cyrillic text is spared the property
  // lookup.
  if (c < 0x590) return false;
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_ARABIC_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

void paragraph_bidi_levels(std::span<ShapedGlyph> chars, const doc::PieceText& story_text, doc::TextDirection direction) {
  const bool rtl_paragraph = direction == doc::TextDirection::kRightToLeft;
  bool needed = rtl_paragraph;
  for (const ShapedGlyph& c : chars)
    if (needed || needs_bidi(c.display_char) || c.character_direction != 0) {
      needed = true;
      break;
    }
  if (!needed) {
    // Nothing here runs right to left, so level 0 is right for each glyph and neither the text nor
    // ICU is needed.
    for (ShapedGlyph& c : chars) c.bidi_level = 0;
    return;
  }
  // Only a paragraph that needs the algorithm reads the text, and only the
  // bytes its characters come from (in place where they lie in one piece),
  // up to the start of the character after them.
  std::uint64_t lo = story_text.size(), hi = 0;
  // Glyphs with an empty cluster stand for no story bytes and must not widen the range.
  for (const ShapedGlyph& c : chars)
    if (c.cluster_len > 0 && c.cluster_start < story_text.size()) {
      lo = std::min<std::uint64_t>(lo, c.cluster_start);
      hi = std::max<std::uint64_t>(hi, std::min<std::uint64_t>(c.cluster_start + c.cluster_len, story_text.size()));
    }
  // When no glyph counted, lo is still the text's size and hi is 0; this makes the range empty
  // instead of reversed.
  lo = std::min(lo, hi);
  while (lo > 0 && utf8::is_continuation(static_cast<unsigned char>(story_text[lo]))) --lo;
  while (hi < story_text.size() && utf8::is_continuation(static_cast<unsigned char>(story_text[hi]))) ++hi;
  std::string held;
  const std::optional<std::string_view> in_place = story_text.view(lo, hi - lo);
  if (!in_place) held = story_text.substr(lo, hi - lo);
  const std::string text = build_bidi_text(chars, in_place ? *in_place : std::string_view(held), lo);
  // The algorithm runs on UTF-16; keep where each byte of the text went.
  std::u16string units;
  // Each byte of a character maps to its first UTF-16 unit. For "a" followed by a Hebrew letter,
  // bytes 0, 1 and 2 map to units 0, 1 and 1; the four bytes of a character outside the basic
  // plane map to the first half of its surrogate pair.
  std::vector<std::int32_t> unit_of_byte(text.size() + 1, 0);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    const char32_t c = utf8::decode(text, at);
    for (std::size_t b = from; b < at; ++b) unit_of_byte[b] = static_cast<std::int32_t>(units.size());
    utf16::append(units, c);
  }
  // Filled with the paragraph's base level first, which is what stays if ICU fails at some step.
  std::vector<std::uint8_t> levels(text.size(), rtl_paragraph ? 1 : 0);
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<std::int32_t>(units.size()), 0, &status);
  if (U_SUCCESS(status) && !units.empty()) {
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), static_cast<std::int32_t>(units.size()),
                  rtl_paragraph ? 1 : 0, nullptr, &status);
    if (U_SUCCESS(status)) {
      // The array belongs to the bidi object, so the levels are copied out before it is closed.
      const UBiDiLevel* unit_levels = ubidi_getLevels(bidi, &status);
      if (U_SUCCESS(status) && unit_levels)
        for (std::size_t b = 0; b < text.size(); ++b) levels[b] = unit_levels[unit_of_byte[b]];
    }
  }
  if (bidi) ubidi_close(bidi);
  // bidi_start is a byte index into the text built above, which is why the levels are kept per
  // byte. A glyph whose index lies past the end takes the base level.
  for (ShapedGlyph& c : chars)
    c.bidi_level = c.bidi_start < levels.size() ? levels[c.bidi_start] : (rtl_paragraph ? 1 : 0);
  mirror_rtl_glyphs(chars, levels);
}

namespace {

// Whether a character within [first, last] starts within bytes [from, to)
// of `text`. The markers start with the byte 0xEE, which is never inside
// another character: only there is the text decoded. The search stops at
// `to`, not at the end of a long story.
bool holds_marker_in(std::string_view text, std::size_t from, std::size_t to, char32_t first, char32_t last) {
  const std::string_view within = text.substr(0, std::min(to, text.size()));
  for (std::size_t i = within.find('\xEE', from); i != std::string_view::npos; i = within.find('\xEE', i + 1)) {
    std::size_t at = i;
    const char32_t c = utf8::decode(text, at);
    // 0xEE leads the characters from U+E000 to U+EFFF, many more than the markers, so the range
    // still has to be checked.
    if (c >= first && c <= last) return true;
  }
  return false;
}

// The same in a text of pieces: a marker is one UTF-8 sequence, which no
// piece cuts.
bool holds_marker_in(const doc::PieceText& text, std::size_t from, std::size_t to, char32_t first, char32_t last) {
  to = std::min(to, text.size());
  bool found = false;
  if (from < to)
    text.for_each_piece_in(from, to - from, [&](std::size_t start, std::string_view within) {
      // The callback does not stop the walk over the pieces; once a marker is found, `found` makes
      // the loop end at once in the pieces that follow.
      for (std::size_t i = within.find('\xEE'); !found && i != std::string_view::npos; i = within.find('\xEE', i + 1)) {
        // Read from the whole text and not from `within`, so that a character starting just before
        // `to` is decoded in full.
        const std::string bytes = text.substr(start + i, 4);
        std::size_t at = 0;
        const char32_t c = utf8::decode(bytes, at);
        found = c >= first && c <= last;
      }
    });
  return found;
}

}  // namespace

bool holds_variable_marker(const doc::PieceText& text, std::size_t from, std::size_t to) {
  return holds_marker_in(text, from, to, doc::kFirstTextVariableMarker, doc::kLastTextVariableMarker);
}

bool holds_jump_marker(const doc::PieceText& text, std::size_t from, std::size_t to) {
  return holds_marker_in(text, from, to, doc::kNextPageNumberMarker, doc::kPreviousPageNumberMarker);
}

bool holds_variable_marker(std::string_view text, std::size_t from, std::size_t to) {
  return holds_marker_in(text, from, to, doc::kFirstTextVariableMarker, doc::kLastTextVariableMarker);
}

bool holds_jump_marker(std::string_view text, std::size_t from, std::size_t to) {
  return holds_marker_in(text, from, to, doc::kNextPageNumberMarker, doc::kPreviousPageNumberMarker);
}

StoryPrep make_story_prep(const doc::Document& document, const doc::Story& story, fonts::FontDatabase& fonts,
                          std::optional<bool> has_variables) {
  StoryPrep prep;
  // Plain pointers: the document and the story must outlive the StoryPrep.
  prep.document = &document;
  prep.story = &story;
  prep.fonts = fonts::get_font_resolver(fonts, document.scratch);
  prep.exceptions = doc::build_hyphenation_exceptions(document.hyphenation_exceptions);
  prep.hidden_conditions = hidden_condition_names(document);
  // Endnote numbers run on from story to story. If the stories before this one hold 3 and 2 notes,
  // the offset is 5. A story without endnotes skips the count.
  if (!story.extras->endnotes.empty()) {
    for (const doc::Story* s : doc::stories_in_story_order(document)) {
      if (s->id == story.id) break;
      prep.endnotes_before_story += s->extras->endnotes.size();
    }
  }
  // A caller that already knows the answer passes it in and saves a search through the story's
  // text.
  prep.has_variables = has_variables ? *has_variables : holds_variable_marker(story.text);
  return prep;
}

namespace {

ShapeEnvironment shape_environment(const StoryPrep& prep, const ParagraphPlace& place) {
  const doc::Document& d = *prep.document;
  const doc::Story& story = *prep.story;
  ShapeEnvironment env;
  env.hidden_conditions = prep.hidden_conditions;
  // A text given for this paragraph wins over the slot's page number; with neither, the value
  // stays unset. The section marker below follows the same order.
  env.page_number = place.page_number_text ? place.page_number_text
                    : place.slot           ? std::optional<std::string>(place.slot->page_number)
                                           : std::nullopt;
  // A jump line names the page its thread goes on to or comes from; a
  // story composed for a given page (a parent's) has only that page.
  if (!place.page_number_text && place.slot && place.slot->on_document_spread &&
      holds_jump_marker(story.text, place.start, place.end)) {
    JumpPages jump = jump_page_numbers(d, story, place.slot->frame_id);
    env.next_page_number = std::move(jump.next);
    env.previous_page_number = std::move(jump.previous);
  }
  env.section = place.section_marker_text ? place.section_marker_text
                : place.slot              ? place.slot->section_marker
                                          : std::nullopt;
  if (d.footnote_options.ref_char_style != doc::kNoCharacterStyle)
    env.footnote_reference_style = d.footnote_options.ref_char_style;
  env.footnote_reference_position = d.footnote_options.ref_position;
  if (prep.has_variables) env.variables = place.variables;
  if (!story.extras->endnotes.empty())
    for (auto& [at, text] : endnote_reference_texts(d.endnote_options, prep.endnotes_before_story, story.text,
                                                    place.start, place.end))
      env.note_numbers[at] = std::move(text);
  for (const auto& [at, box] : anchored_object_boxes(story, place.start, place.end)) {
    InlineObjectEntry e;
    e.kind = box.in_line ? InlineObjectEntry::Kind::kInline : InlineObjectEntry::Kind::kOther;
    e.baseline_offset = box.y_offset;
    e.width = box.width;
    e.height = box.height;
    e.space_above = box.space_above;
    e.leave_unchanged = box.custom;
    env.inline_objects[at] = e;
  }
  env.xref_texts = place.xref_texts;
  env.vertical = story.vertical;
  // Called last, so that it sees the finished environment and whatever it changes stands.
  if (place.environment) place.environment(env);
  return env;
}

ShapingContext shaping_context(const doc::Document& d, const doc::ParaProps& para) {
  ShapingContext ctx;
  ctx.auto_leading = para.auto_leading;
  ctx.advanced_type = d.settings.advanced_type;
  ctx.glyph_fallback = d.settings.glyph_fallback;
  return ctx;
}

// Generated text (a list label, a prefix) is shaped in a context of its
// own: the paragraph's, with the default advanced type settings (58.3 /
// 33.3) whatever the document says.
ShapingContext new_shaping_context(const doc::Document& d, const doc::ParaProps& para) {
  ShapingContext ctx = shaping_context(d, para);
  ctx.advanced_type = doc::AdvancedType{};
  return ctx;
}

// Shapes the paragraph with the composer's style ranges laid over it.
std::vector<ShapedGlyph> shape_paragraph(StoryPrep& prep, const ParagraphPlace& place, const doc::ResolvedParagraph& r,
                                         const ShapeEnvironment& env, std::uint64_t drop_cap_length,
                                         std::span<const OverlaySpan> ranges) {
  RunOverlays overlays;
  overlays.nested = r.para.nested_styles;
  overlays.grep = r.para.grep_styles;
  overlays.composer_ranges = ranges;
  overlays.overlay_spans = &paragraph_overlay_spans;
  // The length counts from the paragraph's start, while overlays use story offsets, so place.start
  // is added.
  if (drop_cap_length > 0 && !r.para.drop_cap_style.empty() && r.para.drop_cap_style != doc::kNoCharacterStyle)
    overlays.drop_cap = DropCapStyle{place.start + drop_cap_length, r.para.drop_cap_style};
  ShapedRun run = shape_text_run(prep.fonts, *prep.document->styles, *prep.story, place.start,
                                 place.shape_end.value_or(place.end), r.chars,
                                 shaping_context(*prep.document, r.para), env, prep.styles, overlays);
  return std::move(run.glyphs);
}

// Generated text in front of the paragraph: the list marker, and the
// prefix of the options in front of that.
void insert_generated(StoryPrep& prep, const ParagraphPlace& place, const doc::ResolvedParagraph& r,
                      std::vector<ShapedGlyph>& chars, ListCounts& list_counter) {
  const bool empty = place.end <= place.start;
  // Called before the early return below, because the list count has to move on for paragraphs
  // that show nothing as well.
  std::optional<std::string> marker = list_marker_text(r.para, empty, place.named_number, list_counter,
                                                       place.named_levels ? &*place.named_levels : nullptr);
  if (!marker && !place.prefix_text) return;
  const ShapingContext ctx = new_shaping_context(*prep.document, r.para);
  ShapeEnvironment env;
  env.vertical = prep.story->vertical;
  GeneratedTextShaper shape = [&](const doc::Styles& styles, const doc::Story& s, const doc::CharProps& attrs) {
    return shape_text_run(prep.fonts, styles, s, 0, s.text.size(), attrs, ctx, env, prep.styles).glyphs;
  };
  if (marker) {
    // The label is set in the size of the paragraph's text, which its runs
    // may give rather than its style (a 7-pt caption in a 12-pt style).
    doc::CharProps label = r.chars;
    std::uint64_t at = 0;
    for (const doc::CharRun& run : prep.story->chars) {
      // `at` is where the run starts, and the first run that reaches past the paragraph's start
      // gives the size. With runs of 5 and 10 bytes and a paragraph starting at 5, the second run
      // is taken, as 5 < 5 fails and 5 < 15 holds.
      if (run.len > 0 && place.start < at + run.len) {
        label.size = doc::resolve_char_attrs(*prep.document->styles, r.chars, run).size;
        break;
      }
      at += run.len;
    }
    // A number's own character style, where the paragraph names one, sets
    // what it gives over that.
    if (r.para.list_type == doc::ListType::kNumbers && !r.para.number_char_style.empty() &&
        r.para.number_char_style != doc::kNoCharacterStyle) {
      doc::CharFormat styled;
      styled.style = r.para.number_char_style;
      label = doc::resolve_char_attrs(*prep.document->styles, label, styled);
    }
    const std::size_t n = shape_generated_text(shape, chars, *marker, place.start, label);
    // The label is the first n glyphs only until the prefix goes in front of it, so it is marked
    // now.
    for (std::size_t i = 0; i < n; ++i) chars[i].generated = true;
  }
  if (place.prefix_text) shape_generated_text(shape, chars, *place.prefix_text, place.start, r.chars);
}

}  // namespace

// Finds where shaping may stop early in a long paragraph, close to `window` bytes in. No value
// means that it should be shaped to its end.
std::optional<std::uint64_t> shape_window_end(const doc::PieceText& story_text, std::uint64_t start, std::uint64_t end,
                                              std::uint64_t window) {
  // The difference is tested first, since unsigned values would wrap if end lay before start. With
  // a window of 1000, a paragraph of 2000 bytes is left whole and one of 2001 is cut.
  if (end <= start || end - start <= 2 * window) return std::nullopt;
  constexpr std::uint64_t kSpaceSearch = 256;
  std::uint64_t at = start + window;
  const std::uint64_t space_limit = std::min(end, at + kSpaceSearch);
  // Cutting just after a space keeps words whole, and as a space is one byte the cut also falls
  // between characters.
  for (std::uint64_t i = at; i < space_limit; ++i)
    if (story_text[i] == ' ') return i + 1;
  while (at < end && utf8::is_continuation(static_cast<unsigned char>(story_text[at]))) ++at;
  // With no space near, the cut has been moved on to the start of a character, so that no UTF-8
  // sequence is split.
  return at < end ? std::optional<std::uint64_t>(at) : std::nullopt;
}

PreparedParagraph prepare_paragraph(StoryPrep& prep, const ParagraphPlace& place, doc::ResolvedParagraph resolved,
                                    ListCounts& list_counter) {
  const doc::Document& d = *prep.document;
  const doc::Story& story = *prep.story;
  const doc::Styles& styles = *d.styles;
  PreparedParagraph out;
  out.attrs = std::move(resolved);
  // These two refer into `out`, so out.attrs must be filled before them and not replaced
  // afterwards.
  const doc::ParaProps& para = out.attrs.para;
  const doc::CharProps& chars = out.attrs.chars;
  // Read in place where the paragraph lies in one piece of the text.
  std::string held;
  const std::optional<std::string_view> in_place = story.text.view(place.start, place.end - place.start);
  // `held` backs the view used below and so has to live until the function ends.
  if (!in_place) held = story.text.substr(place.start, place.end - place.start);
  const std::string_view text = in_place ? *in_place : std::string_view(held);

  const ShapeEnvironment env = shape_environment(prep, place);
  // Needed before shaping, because the drop cap's style is laid over exactly these bytes.
  out.drop_cap_length = drop_cap_length(text, para, story.vertical);
  out.end_leading = paragraph_end_leading(styles, story, place.end, chars, para.auto_leading);
  // The paragraph's face is found once for what its empty lines and its
  // drop cap take from it.
  const fonts::FontFaceRef face = fonts::resolve_font_face(prep.fonts, chars.font_family, chars.font_style);
  out.cap_height = paragraph_cap_height(face, chars);
  out.empty_metrics = empty_line_metrics(face, chars, out.end_leading);
  if (place.slot && place.slot->baseline_grid && para.grid_align == doc::GridAlign::kAllLines)
    out.grid_increment = place.slot->baseline_grid->increment;

  DropCapInput drop_input;
  drop_input.end_offset = place.start + out.drop_cap_length;
  drop_input.lines = para.drop_cap_lines;
  drop_input.grid_all_lines = para.grid_align == doc::GridAlign::kAllLines;
  drop_input.fallback_leading = out.end_leading;
  drop_input.fallback_cap_height = out.cap_height;
  drop_input.grid_increment = out.grid_increment;
  drop_input.align_left = para.drop_cap_align_left && para.direction == doc::TextDirection::kLeftToRight;
  drop_input.tabs = para.tabs;
  drop_input.left_indent = para.left_indent;

  // Covers the same stretch as the shaping, which ends at shape_end where one is given.
  const std::vector<LanguageRun> languages =
      hyphenation_language_runs(styles, story.chars, place.start, place.shape_end.value_or(place.end), chars);
  const WordHyphenator hyphenate = default_word_hyphenator();
  BreakSettings settings = break_settings_for(para, chars.size);

  std::vector<ShapedGlyph> shaped = shape_paragraph(prep, place, out.attrs, env, out.drop_cap_length, {});

  // Nested line styles: break, style the lines, shape again until the
  // styled ranges settle.
  if (!para.nested_line_styles.empty() && place.nested_column) {
    std::vector<StyleRange> previous;
    for (int pass = 0; pass < kNestedLineStylePasses; ++pass) {
      // Tried out on a copy: `shaped` must stay as the shaper left it, since the drop cap and the
      // break classes are prepared again on the final glyphs.
      std::vector<ShapedGlyph> trial = shaped;
      std::optional<DropCapSetup> drop = prepare_drop_cap(trial, drop_input);
      prepare_break_classes(trial, para);
      std::vector<std::uint8_t> points =
          paragraph_hyphenation_points(trial, text, place.start, para, prep.exceptions, languages, hyphenate);
      const Indents indents{para.left_indent, para.right_indent, para.first_line_indent};
      LineMeasure measure = line_measure_in_column(drop, indents, *place.nested_column);
      TabAdvance tabs = tab_advance_in_column(para.left_indent, para.first_line_indent, drop,
                                              para.direction == doc::TextDirection::kRightToLeft, para.tabs, trial);
      std::vector<LineBreak> lines =
          run_breaker(choose_breaker(para, trial), trial, points, settings, measure, tabs);
      std::vector<StyleRange> ranges = nested_line_style_ranges(para.nested_line_styles, lines, trial, place.end);
      // The glyphs of this pass were shaped with the previous ranges. If breaking them gives the
      // same ranges again, styles and lines agree and `shaped` is final. The first pass has
      // nothing to compare with.
      if (pass > 0 && ranges == previous) break;
      previous = ranges;
      // A styled line can change width and move the breaks, which may never settle, so the passes
      // are limited. The last one leaves before shaping again and keeps the glyphs of the pass
      // before.
      if (pass + 1 == kNestedLineStylePasses) break;
      std::vector<OverlaySpan> spans;
      for (const StyleRange& r : ranges) spans.push_back({r.start, r.end, r.style});
      shaped = shape_paragraph(prep, place, out.attrs, env, out.drop_cap_length, spans);
    }
  }

  // Taken before the generated text goes in, so that the styles are those of the paragraph's own
  // text and not of a label.
  for (const ShapedGlyph& c : shaped)
    if (c.cluster_len != 0) {
      if (!out.first_style) out.first_style = c.style;
      out.last_style = c.style;
    }

  // Kept outside the loop above because it advances the list count, which must happen once per
  // paragraph. The steps below come after it so that they take in the label and the prefix too.
  insert_generated(prep, place, out.attrs, shaped, list_counter);
  paragraph_bidi_levels(shaped, story.text, para.direction);
  out.drop_cap = prepare_drop_cap(shaped, drop_input);
  prepare_break_classes(shaped, para);
  // Worked out from the final glyphs, and before they are moved into `out`, which leaves `shaped`
  // without usable contents.
  out.points = paragraph_hyphenation_points(shaped, text, place.start, para, prep.exceptions, languages, hyphenate);
  out.settings = settings;
  out.chars = std::move(shaped);
  return out;
}

}  // namespace qw::compose
