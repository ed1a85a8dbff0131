#pragma once
// The text commands: setting the caret or a text selection, typing and
// deleting at it, moving it, and reading and writing whole stories or
// byte ranges of them. Offsets are UTF-8 byte offsets into the text of
// the selection's story, footnote or table cell.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

using engine::CommandResult;
using engine::Engine;

// The rows of the text group, in table order.
std::vector<engine::CommandDescriptor> text_commands();
// The rows of the story link group, in table order.
std::vector<engine::CommandDescriptor> story_link_commands();

// ---- story links ----

// The child takes a copy of the parent's content (its text anchors with
// ids of its own) and keeps its id, frames and text-file link; its link
// records the parent's revision and its own revision goes up by one.
// "no story {}" (of "story.link") when either is missing.
Result<void, engine::CommandError> copy_parent_into_linked_story(doc::Document& document, StoryId parent,
                                                                  StoryId child);

// ---- text boundaries (an offset past the end is first clamped) ----

// A letter or digit (Unicode Alphabetic or Numeric), an apostrophe or a
// right single quotation mark.
bool is_word_char(char32_t c);
// The end of the character starting at `offset`; the length at the end.
std::size_t next_char_boundary(std::string_view text, std::size_t offset);
// The start of the character ending at `offset`; 0 at 0.
std::size_t prev_char_boundary(std::string_view text, std::size_t offset);
// Past the non-word characters, then past the word characters.
std::size_t next_word_end(std::string_view text, std::size_t offset);
// Back over non-word characters, then to the start of the word.
std::size_t prev_word_start(std::string_view text, std::size_t offset);
// A deletion of exactly one break character takes its line feed along,
// and one of the line feed after a break character takes the break along.
std::pair<std::size_t, std::size_t> widen_deletion_for_breaks(std::string_view text, std::size_t start,
                                                              std::size_t end);

// The paragraph holding `pos` without its line feed; (0, length) for an
// offset inside a character.
std::pair<std::size_t, std::size_t> paragraph_bounds_at(std::string_view text, std::size_t pos);
// The sentence holding `pos` with the white space after it, inside its
// paragraph.
std::pair<std::size_t, std::size_t> sentence_bounds_at(std::string_view text, std::size_t pos);
// The Unicode word boundaries (UAX #29) of the text as byte offsets, 0 and
// the length included (nothing for an empty text).
std::vector<std::size_t> word_boundaries(std::string_view text);
// The word, run of white space or single other segment (Unicode word
// boundaries) under `pos`, inside its paragraph.
std::pair<std::size_t, std::size_t> word_range_at(std::string_view text, std::size_t pos);

// ---- typing ----

struct QuoteSet {
  std::string_view open_double, close_double, open_single, close_single;
  bool operator==(const QuoteSet&) const = default;
};
// The typographer's quotes of a language name or tag ("German", "fr-CH").
QuoteSet typographer_quotes_for_language(std::string_view language);
// Straight quotes of `text` made typographic; `previous` is the character
// before the insertion point (U+0020 at the text's start).
std::string convert_quotes(std::string_view text, char32_t previous, const QuoteSet& quotes);

// ---- change of case ----

enum class TextCase : std::uint8_t { kUpper, kLower, kTitle, kSentence };
// "upper", "lower", "title", "sentence"; nothing for any other name.
std::optional<TextCase> text_case_from_name(std::string_view name);

// The replacement of one character: its byte offset and length in the
// text and its full case mapping (one or several characters).
struct CaseReplacement {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string text;
  bool operator==(const CaseReplacement&) const = default;
};
// One replacement per character of `text`, in order; the text's start
// counts as the start of a word and of a sentence.
std::vector<CaseReplacement> case_replacements(std::string_view text, TextCase text_case);

// ---- handlers ----

CommandResult cmd_text_place_caret(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_release(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_compose(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_extend_to(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_select_word(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_select_at(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_select_sentence(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_select_paragraph(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_select_story(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_exit_to_frame(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_select(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_insert(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_delete(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_text_move(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_get(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_fill_with_placeholder(Engine& engine, const engine::DeclaredView& params);
// The check of "type.fillWithPlaceholder": a caret, a selected text frame,
// or a selected empty frame, which the command makes a text frame first.
std::optional<std::string> check_fill_with_placeholder(const Engine& engine);
// The story a command names: "story", else the text frame "frame", else
// the text selection's story when no item is selected, else the first
// selected item's story. A story or frame that is no id is refused
// (noted), not read as the selection's story.
std::optional<StoryId> story_from_params_or_selection(const Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_set_direction(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_set_text(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_replace_range(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_char(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_para(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_align(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_align_left(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_align_center(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_align_right(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_justify(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_underline(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_all_caps(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_tate_chu_yoko(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_ruby(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_kenten(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_selection_attrs(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_bold(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_italic(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_swap_fill_stroke(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_warichu(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_story_direction(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_size_up(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_size_down(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_change_case(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_open_type(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_break_link(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_open_type_features(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_type_feature(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_place_and_link(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_links(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_update_link(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_story_unlink(Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
