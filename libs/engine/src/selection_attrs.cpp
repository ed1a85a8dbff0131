// The resolved attributes at the text selection ("type.selectionAttrs") and
// the character format in force at a selected range.
#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::engine {
namespace {

// Counted in code points, not bytes.
constexpr std::size_t kSummaryChars = 60;

bool is_control_or_object(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == doc::kAnchoredObjectMarker; }
bool is_white(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

CommandError missing_story(StoryId id) { return command_error_from_doc_error(doc::DocError::no_such_story(id)); }

}  // namespace

std::string selected_text_summary(std::string_view text) {
  std::vector<char32_t> kept;
  std::size_t at = 0;
  while (at < text.size() && kept.size() < kSummaryChars) {
    const char32_t c = utf8::decode(text, at);
    // Leading white space and control characters are dropped without counting, so they do not use
    // up the limit.
    if (kept.empty() && (is_control_or_object(c) || is_white(c))) continue;
    // Inside the text a control character or object marker turns into a space: "a", a line feed
    // and "b" read "a b".
    kept.push_back(is_control_or_object(c) ? U' ' : c);
  }
  std::size_t first = 0, last = kept.size();
  while (first < last && is_white(kept[first])) ++first;
  while (last > first && is_white(kept[last - 1])) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) utf8::append(out, kept[i]);
  return out;
}

Result<doc::CharFormat, CommandError> char_format_at_selection(const Engine& engine, const TextRange& range) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Story* text = doc::text_target(*slot->document, range.story, text_sub_target(range.cell));
  if (!text) return fail(missing_story(range.story));

  const doc::CharRun* chosen = nullptr;
  std::size_t start = 0;
  for (const doc::CharRun& run : text->chars) {
    const std::size_t end = start + run.len;
    // A range takes the run of its first character; a caret between two runs takes the one before
    // it. With runs over 0 to 5 and 5 to 9, the range 5 to 7 picks the second and a caret at 5 the
    // first. An empty run is passed over.
    const bool hit = range.start < range.end ? range.start < end
                                             : (range.start < end || (range.start == end && start < range.start));
    if (hit) {
      chosen = &run;
      break;
    }
    start = end;
  }
  // A position past the last run takes that run's format; a story without runs gets the default.
  if (!chosen && !text->chars.empty()) chosen = &text->chars.back();
  doc::CharFormat format = chosen ? *chosen->format : doc::default_char_format();

  // A pending typing format counts only if it was set for exactly this selection. Its anchor may
  // lie after its focus, so the two are ordered before comparing.
  if (std::optional<TypingFormat> pending = current_typing_format(engine)) {
    const TextCaret& at = pending->selection;
    if (range.story == at.story && range.cell == at.cell && range.start == std::min(at.anchor, at.focus) &&
        range.end == std::max(at.anchor, at.focus))
      lay_typing_format_over_attrs(format.over, *pending);
  }
  return format;
}

CommandResult cmd_type_selection_attrs(Engine& engine, const engine::DeclaredView&) {
  if (!active_slot(engine)) return fail(CommandError::no_active_document());
  const std::vector<TextRange> ranges = collect_selected_text_ranges(engine);
  // No text selection is a null answer rather than an error. With several ranges, the first one is
  // described.
  if (ranges.empty()) return json::Value(nullptr);
  const TextRange& range = ranges.front();
  const doc::Document& document = *active_slot(engine)->document;
  const doc::Story* text = doc::text_target(document, range.story, text_sub_target(range.cell));
  if (!text) return fail(missing_story(range.story));

  const std::size_t p = doc::normalize_offset(text->text, range.start);
  // Held to the last paragraph, in case the index found lies beyond it.
  const std::size_t index = std::min(doc::paragraph_index_at(*text, p), text->paras.size() - 1);
  const doc::ParaFormat& para = text->paras.at(index);
  const doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(*document.styles, para);
  auto format = char_format_at_selection(engine, range);
  if (!format) return fail(format.error());
  // The paragraph is resolved first because its character properties are the base on which the
  // run's format is applied.
  const doc::CharProps chars = doc::resolve_char_attrs(*document.styles, resolved.chars, *format);

  // Read in place where the selection lies in one piece of the text.
  std::string_view selected;
  // Declared out here because `selected` may point into it until the summary has been made.
  std::string held;
  // Offsets that are out of order, past the end or changed by normalizing leave `selected` empty,
  // and the answer then has an empty selectedText.
  if (range.start <= range.end && range.end <= text->text.size() &&
      doc::normalize_offset(text->text, range.start) == range.start &&
      doc::normalize_offset(text->text, range.end) == range.end) {
    if (const std::optional<std::string_view> in_place = text->text.view(range.start, range.end - range.start)) {
      selected = *in_place;
    } else {
      held = text->text.substr(range.start, range.end - range.start);
      selected = held;
    }
  }

  return json::Value::object({
      {"charOverrides", static_cast<std::uint64_t>(doc::count_char_attrs(format->over))},
      {"characterStyle", format->style},
      {"chars", doc::char_props_to_json(chars)},
      {"para", doc::para_props_to_json(resolved.para)},
      {"paraOverrides", static_cast<std::uint64_t>(doc::count_para_attrs(para.para))},
      {"paragraphStyle", para.style},
      {"selectedText", selected_text_summary(selected)},
      {"story", range.story.value},
  });
}

}  // namespace qw::engine
