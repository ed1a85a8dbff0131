#pragma once
// Character and paragraph attributes of the selected text: the text ranges
// a selection stands for, applying attribute objects to them (or, at a
// caret, recording them as the pending typing format), and the resolved
// attributes at the selection. The text and style commands share these.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

// The `table` of a cell reference that names a footnote: its id is the row.
inline constexpr std::uint64_t kFootnoteCellTable = std::numeric_limits<std::uint64_t>::max();

// The story's own text, one of its footnotes or one of its table cells.
doc::TextSubTarget text_sub_target(const std::optional<CellRef>& cell);

// A caret in a table cell or a footnote whose text is gone (taken away with
// the text around its anchor) comes back into its story at `fallback`; a
// caret on text that is still there is left alone. True when the caret is
// on the story's own text afterwards, so that its offsets are the story's.
bool bring_caret_into_story(TextCaret& caret, const doc::Document& document, std::size_t fallback);

// One selected stretch of a story, footnote or cell; start == end for a caret.
struct TextRange {
  std::optional<CellRef> cell;
  StoryId story;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const TextRange&) const = default;
};

// The ranges the active selection stands for: the cells of a cell
// selection, else the whole stories of selected text frames when there is
// no text selection, else the text selection. Empty for no text.
std::vector<TextRange> collect_selected_text_ranges(const Engine& engine);

// The engine's pending typing format when it belongs to the active slot's
// text selection (same slot, story, cell and range).
std::optional<TypingFormat> current_typing_format(const Engine& engine);

// A tracked deletion of text[start, end): the text stays, marked deleted;
// pieces that are themselves tracked insertions go for good. Returns the
// end of what stays marked.
std::size_t delete_range_tracked(doc::Story& story, std::size_t start, std::size_t end);

// True for a caret at the start of an empty paragraph that a line feed ends.
bool caret_in_empty_paragraph(std::string_view text, std::size_t p);

// Sets the attributes into `attrs`, then clears each key of `clear`.
void lay_attrs_over(doc::CharAttrs& over, const doc::CharAttrs& attrs, const std::vector<std::string>& clear);
void lay_typing_format_over_attrs(doc::CharAttrs& over, const TypingFormat& format);
// The typed text [start, end) takes the pending format.
void apply_typing_format_to_text_range(doc::Story& text, std::size_t start, std::size_t end,
                                       const TypingFormat& format);

// Invalid parameters of `command` when `attrs` names a fill no swatch has.
Result<void, CommandError> ensure_char_fill_swatch_exists(const doc::Document& document, const doc::CharAttrs& attrs,
                                                          std::string_view command);

// The edit of "type.char" over ranges of a document under edit; a range
// whose text is gone is skipped.
void apply_char_attrs_to_ranges(doc::Document& document, const std::vector<TextRange>& ranges,
                                const doc::CharAttrs& attrs, const std::vector<std::string>& clear);

// The body of "type.char" and of the commands built on it: an object of
// character attributes (null clears one) applied to the selected text, or
// recorded as the pending typing format at a caret inside text. Errors are
// those of "type.char".
CommandResult apply_char_attrs_to_selection(Engine& engine, const json::Value& attrs);
inline CommandResult run_type_char(Engine& engine, const engine::DeclaredView& attrs) {
  return apply_char_attrs_to_selection(engine, attrs.call());
}

// The body of "type.para" and the alignment commands: an object of
// paragraph attributes applied to every paragraph the selection touches;
// a partial ruleAbove or ruleBelow keeps each paragraph's other rule fields.
CommandResult apply_para_attrs_to_selection(Engine& engine, const json::Value& attrs);

// The character format in force at the range (the character before a
// caret), with the pending typing format laid over it when it belongs to
// exactly this range.
Result<doc::CharFormat, CommandError> char_format_at_selection(const Engine& engine, const TextRange& range);

// "type.selectionAttrs": the resolved attributes at the start of the first
// selected range, its styles, override counts and a one-line summary of
// the selected text; null when nothing stands for text.
CommandResult cmd_type_selection_attrs(Engine& engine, const engine::DeclaredView& params);

// At most 60 characters of `text` on one line, without leading controls
// and white space.
std::string selected_text_summary(std::string_view text);

}  // namespace qw::engine
