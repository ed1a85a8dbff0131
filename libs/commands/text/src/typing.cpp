// Setting the text selection from story offsets, typing and deleting at it.
#include <unicode/uchar.h>

#include <limits>
#include <utility>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "text_edit.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/typed_text.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/edit_routines.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::DocumentSlot;
using engine::SelectionState;
using engine::TextCaret;

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool ends_a_word(std::string_view typed) {
  std::size_t at = 0;
  if (typed.empty()) return false;
  const char32_t c = utf8::decode(typed, at);
  if (at != typed.size()) return false;
  if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E))
    return true;
  return utf8::is_white_space(c);
}

char32_t char_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return 0;
  return utf8::decode(text, offset);
}

char32_t char_before(std::string_view text, std::size_t offset) {
  if (offset == 0) return 0;
  return char_at(text, prev_char_boundary(text, offset));
}

// The same in a story's text, reading the few bytes of the character
// only: typing reads no more of a book's text than where it types.
char32_t char_at(const doc::PieceText& text, std::size_t offset) {
  if (offset >= text.size()) return 0;
  return char_at(std::string_view(text.substr(offset, 4)), 0);
}

char32_t char_before(const doc::PieceText& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::size_t from = offset - std::min<std::size_t>(offset, 4);
  return char_before(std::string_view(text.substr(from, offset - from)), offset - from);
}

// The language in force at `offset`: the paragraph's resolved attributes
// with the run there laid over them.
std::string language_at(const doc::Document& document, const doc::Story& story, std::size_t offset) {
  if (story.paras.empty()) return {};
  const std::size_t para = std::min(doc::paragraph_index_at(story, offset), story.paras.size() - 1);
  const doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(*document.styles, story.paras[para]);
  return doc::resolve_char_attrs(*document.styles, resolved.chars, doc::run_format_at(story, offset)).language;
}

}  // namespace

doc::TextSubTarget sub_target_of(const TextCaret& caret) { return engine::text_sub_target(caret.cell); }

CommandError no_such_story(StoryId id) {
  return engine::command_error_from_doc_error(doc::DocError::no_such_story(id));
}

Result<std::optional<std::uint64_t>, engine::CommandError> offset_param(const engine::DeclaredView& params,
                                                                        std::string_view key, std::string_view command) {
  // null is refused here too: read as the story's start it made the next
  // text.insert replace the text before the selection.
  const json::Value* v = params.value(key);
  if (!v && !params.given_as_null(key)) return std::optional<std::uint64_t>();
  if (const std::uint64_t* n = v ? v->as_u64() : nullptr) return std::optional<std::uint64_t>(*n);
  return fail(engine::invalid_params_error_owned(
      command, fmt::format("`{}` must be a UTF-8 byte offset (a non-negative integer)", key)));
}

void set_text_selection(DocumentSlot& slot, TextCaret caret) {
  slot.selection = SelectionState{};
  slot.selection.text = std::move(caret);
  slot.generation = engine::saturating_add(slot.generation, 1);
}

CommandResult cmd_text_select(Engine& engine, const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // A story left out is story 0; one the document lacks is refused in the
  // command's own words, whatever its id.
  const std::optional<std::uint64_t> id = engine::uint_member(view, "story");
  const doc::Story* story = doc::story_by_id(*(*slot)->document, StoryId{id.value_or(0)});
  if (!story) return fail(engine::invalid_params_error("text.select", "no such story"));
  // A missing anchor is the story's start; a missing focus is the anchor,
  // an insertion point.
  auto anchor = offset_param(view, "anchor", "text.select");
  if (!anchor) return fail(std::move(anchor.error()));
  auto focus = offset_param(view, "focus", "text.select");
  if (!focus) return fail(std::move(focus.error()));
  auto end = [&](std::optional<std::uint64_t> n) {
    return doc::normalize_offset(story->text, static_cast<std::size_t>(n.value_or(0)));
  };
  const std::size_t from = end(*anchor);
  const std::size_t to = focus->has_value() ? end(*focus) : from;
  set_text_selection(**slot, TextCaret{StoryId{*id}, from, to, std::nullopt, std::nullopt});
  engine.caret_format.reset();
  return json::Value(nullptr);
}

namespace {

// The typed text with straight quotes turned the way the language at the
// caret writes them, after the character before the selection.
std::string with_typographer_quotes(const doc::Document& document, const doc::Story& story, const TextCaret& caret,
                                    const std::string& text) {
  const std::size_t at = doc::normalize_offset(story.text, std::min(caret.anchor, caret.focus));
  const char32_t previous = at == 0 ? U' ' : char_before(story.text, at);
  return convert_quotes(text, previous, typographer_quotes_for_language(language_at(document, story, at)));
}

// What an edit replaced of a story's text: bytes [from, to) of the text as
// it was, with `inserted` bytes.
struct ReplacedText {
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t inserted = 0;
};

// At an insertion point, what ends a word replaces the word before it with
// its autocorrection; the insertion point moves to the replacement's end.
// What it replaced, when it did.
std::optional<ReplacedText> autocorrect_word_before(const Engine& engine, doc::Story& target, std::size_t& start,
                                                    std::size_t& end) {
  std::size_t word = start;
  while (word > 0 && is_letter(char_before(target.text, word))) word = prev_char_boundary(target.text, word);
  if (word >= start) return std::nullopt;
  std::optional<std::string> replacement =
      engine::autocorrect_word(engine.prefs, std::string_view(target.text).substr(word, start - word));
  if (!replacement) return std::nullopt;
  doc::replace_range_with_text(target, word, start, *replacement);
  const ReplacedText replaced{word, start, replacement->size()};
  end = start = word + replacement->size();
  return replaced;
}

// A paragraph that anchors a table keeps the table to itself: text typed
// after the anchor begins a paragraph of its own, text typed before it ends
// one. True when a line feed was added after the text. A story without
// tables has no such paragraph, and its text is not searched for the
// paragraph at the caret on every keystroke.
bool keep_table_paragraph_alone(const doc::Story& target, std::size_t start, std::string& text) {
  if (text.empty() || target.paras.empty() || target.extras->tables.empty()) return false;
  const std::size_t para = std::min(doc::paragraph_index_at(target, start), target.paras.size() - 1);
  const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(target);
  if (para >= ranges.size() || !target.paras[para].table) return false;
  const auto [p_start, p_end] = ranges[para];
  const std::size_t anchor = doc::find_marker_in(target.text, doc::kTableMarker, p_start, p_end).value_or(p_start);
  if (start > anchor) {
    if (text.front() != '\n') text.insert(text.begin(), '\n');
  } else if (text.back() != '\n') {
    text.push_back('\n');
    return true;
  }
  return false;
}

// The text in place of [start, end), in the typing format when one is
// pending; with changes tracked, the range marked deleted and the text
// marked inserted. Where the text went.
std::size_t put_typed_text(doc::Story& target, std::size_t start, std::size_t end, const std::string& text,
                           bool tracking, const std::optional<engine::TypingFormat>& pending) {
  if (!tracking) {
    doc::replace_range_with_text(target, start, end, text);
    if (pending && !text.empty()) engine::apply_typing_format_to_text_range(target, start, start + text.size(), *pending);
    return start;
  }
  const std::size_t insert_at = engine::delete_range_tracked(target, start, end);
  doc::CharFormat format = doc::run_format_at(target, insert_at);
  if (pending) engine::lay_typing_format_over_attrs(format.over, *pending);
  format.over.change = doc::ChangeMark::kInserted;
  if (!text.empty()) doc::insert_text_with_format_reconciled(target, insert_at, text, format);
  return insert_at;
}

// The active slot when it holds a text selection; `missing` of `command`
// when it holds none.
Result<DocumentSlot*, CommandError> slot_with_text(Engine& engine, std::string_view command,
                                                   std::string_view missing) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  if (!(*found)->selection.text) return fail(engine::invalid_params_error(command, missing));
  return *found;
}

// In a copy of the document: autocorrects the word before the insertion
// point, adds the line feeds breaks and tables need, puts the text in and
// commits with the caret after it.
CommandResult apply_text_insert(Engine& engine, std::string text, bool autocorrect, bool track_changes,
                                const std::optional<engine::TypingFormat>& pending) {
  auto found = slot_with_text(engine, "text.insert", "no insertion point");
  if (!found) return fail(found.error());
  DocumentSlot& slot = **found;
  const TextCaret caret = *slot.selection.text;
  const doc::TextSubTarget sub = sub_target_of(caret);
  const bool tracking = track_changes && std::holds_alternative<doc::StoryTextTarget>(sub);

  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  SelectionState selection = slot.selection;
  // Read as it is until the edit makes it the document's own.
  const doc::Story* reading = doc::text_target(edited, caret.story, sub);
  if (!reading) return fail(no_such_story(caret.story));
  doc::Story* target = nullptr;
  std::size_t start = doc::normalize_offset(reading->text, std::min(caret.anchor, caret.focus));
  std::size_t end = doc::normalize_offset(reading->text, std::max(caret.anchor, caret.focus));

  // Between a break character and its line feed, typing goes into the next
  // paragraph.
  if (start == end && start > 0 && char_at(reading->text, start) == U'\n' &&
      doc::is_break_char(char_before(reading->text, start)))
    end = start = start + 1;
  // What the edit replaces, in the text as it was: from the word the
  // autocorrection replaced or the selection, to the selection's end.
  ReplacedText replaced{start, end, 0};
  if (autocorrect && start == end && ends_a_word(text)) {
    target = doc::text_target_mut(edited, caret.story, sub);
    if (!target) return fail(no_such_story(caret.story));
    reading = target;
    if (std::optional<ReplacedText> corrected = autocorrect_word_before(engine, *target, start, end))
      replaced = *corrected;
  }

  const char32_t following = char_at(reading->text, end);
  text = doc::add_line_feeds_after_breaks(text, following ? std::optional<char32_t>(following) : std::nullopt);
  const bool own_text = std::holds_alternative<doc::StoryTextTarget>(sub);
  const bool line_feed_after = own_text && keep_table_paragraph_alone(*reading, start, text);

  std::size_t insert_at = start;
  if (!target && !tracking && own_text && start == end && !text.empty() && doc::changes_runs_alone(text)) {
    // Letters typed at a caret in the story's own text: the story's copy
    // for this document is made with them in place.
    doc::StoryRef* ref = doc::story_ref_by_id(edited, caret.story);
    doc::insert_text_into(*ref, start, text);
    target = &ref->mut();
    if (pending) engine::apply_typing_format_to_text_range(*target, start, start + text.size(), *pending);
  } else {
    if (!target) target = doc::text_target_mut(edited, caret.story, sub);
    if (!target) return fail(no_such_story(caret.story));
    insert_at = put_typed_text(*target, start, end, text, tracking, pending);
  }
  const std::size_t pos = insert_at + text.size() - (line_feed_after ? 1 : 0);
  selection.text->anchor = pos;
  selection.text->focus = pos;
  replaced.inserted += text.size();
  const std::uint64_t rev = target->rev;
  const engine::DocumentRef before = slot.document;
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  // A change tracked keeps the text it deletes and moves where the new text
  // goes: only a plain replacement of the story's own text is told.
  if (!tracking && std::holds_alternative<doc::StoryTextTarget>(sub))
    engine::note_text_edit(engine, slot, before, caret.story, replaced.from, replaced.to - replaced.from,
                           replaced.inserted, rev);
  return json::Value::object({{"pos", pos}});
}

// What a deletion at [anchor, focus) takes: the selection, or at a caret
// the character or word before or after it, with a break character's line
// feed. Read in a window around the selection that is widened until the
// answer lies inside it, so a Backspace in a book reads the few bytes
// around the caret, not the whole text.
std::pair<std::size_t, std::size_t> deletion_range(const doc::PieceText& text, std::size_t anchor,
                                                   std::size_t focus, bool forward, bool word) {
  const std::size_t lo = doc::normalize_offset(text, std::min(anchor, focus));
  const std::size_t hi = doc::normalize_offset(text, std::max(anchor, focus));
  // A selection longer than one character is taken as it is.
  if (hi - lo > 4) return {lo, hi};
  for (std::size_t reach = 64;; reach *= 8) {
    const std::size_t from = doc::normalize_offset(text, lo - std::min(lo, reach));
    const std::size_t to = doc::normalize_offset(text, hi + std::min(text.size() - hi, reach));
    const std::optional<std::string_view> in_place = text.view(from, to - from);
    const std::string copied = in_place ? std::string() : text.substr(from, to - from);
    const std::string_view window = in_place ? *in_place : std::string_view(copied);
    std::size_t start = lo - from;
    std::size_t end = hi - from;
    if (start == end) {
      if (forward)
        end = word ? next_word_end(window, end) : next_char_boundary(window, end);
      else
        start = word ? prev_word_start(window, start) : prev_char_boundary(window, start);
    }
    std::tie(start, end) = widen_deletion_for_breaks(window, start, end);
    // An answer at the window's edge may run on past it (a longer word, a
    // line feed after a break character): read a wider window.
    const bool cut_before = from > 0 && start == 0;
    const bool cut_after = to < text.size() && end == window.size();
    if (!cut_before && !cut_after) return {from + start, from + end};
  }
}

// Deletes the selection, or at a caret the character or word before or
// after it, in a copy of the document; tracked in the story's own text when
// changes are tracked.
CommandResult apply_text_delete(Engine& engine, bool forward, bool word, bool track_changes) {
  auto found = slot_with_text(engine, "text.delete", "no text");
  if (!found) return fail(found.error());
  DocumentSlot& slot = **found;
  const TextCaret caret = *slot.selection.text;
  const doc::TextSubTarget sub = sub_target_of(caret);

  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  SelectionState selection = slot.selection;
  doc::Story* target = doc::text_target_mut(edited, caret.story, sub);
  if (!target) return fail(no_such_story(caret.story));
  const auto [start, end] = deletion_range(target->text, caret.anchor, caret.focus, forward, word);

  std::size_t pos = start;
  const bool tracking = track_changes && std::holds_alternative<doc::StoryTextTarget>(sub);
  if (tracking) {
    const std::size_t marked_end = engine::delete_range_tracked(*target, start, end);
    if (forward) pos = std::max(marked_end, std::min(end, target->text.size()));
  } else {
    doc::delete_story_range(*target, start, end);
  }
  selection.text->anchor = pos;
  selection.text->focus = pos;
  const std::uint64_t rev = target->rev;
  const engine::DocumentRef before = slot.document;
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  if (!tracking && std::holds_alternative<doc::StoryTextTarget>(sub))
    engine::note_text_edit(engine, slot, before, caret.story, start, end - start, 0, rev);
  return json::Value(nullptr);
}

}  // namespace

// Reads what is typed and how and turns its quotes; the typing format
// pending at this selection goes with the text and is dropped once typed.
CommandResult cmd_text_insert(Engine& engine, const engine::DeclaredView& view) {
  auto found = slot_with_text(engine, "text.insert", "no insertion point");
  if (!found) return fail(found.error());
  DocumentSlot& slot = **found;
  const TextCaret caret = *slot.selection.text;
  const doc::TextSubTarget sub = sub_target_of(caret);
  std::string text = engine::read_text_param_normalized(view, "text");
  // A lone Tab in a table cell moves to the next cell, through the table
  // commands' own row when the table has one.
  if (text == "\t" && std::holds_alternative<doc::CellTextTarget>(sub)) {
    const engine::CommandDescriptor* next_cell = engine.table().find("table.nextCell");
    if (!next_cell || !next_cell->run)
      return fail(engine::invalid_params_error("text.insert", "moving to the next cell is not available"));
    return next_cell->run(engine, engine::DeclaredView(json::Value::empty_object()));
  }
  const bool raw = view.flag("raw").value_or(false);
  const bool track_changes = slot.document->settings.track_changes;

  const doc::Story* current = doc::text_target(*slot.document, caret.story, sub);
  if (!current) return fail(no_such_story(caret.story));
  if (!raw && engine.prefs.typographers_quotes && text.find_first_of("\"'") != std::string::npos)
    text = with_typographer_quotes(*slot.document, *current, caret, text);
  // A document that tracks changes is not autocorrected, in its footnotes
  // and table cells (where typing is not tracked) neither.
  const bool autocorrect = engine.prefs.autocorrect && !raw && !track_changes;
  CommandResult typed =
      apply_text_insert(engine, std::move(text), autocorrect, track_changes, engine::current_typing_format(engine));
  if (typed) engine.caret_format.reset();
  return typed;
}

CommandResult cmd_text_delete(Engine& engine, const engine::DeclaredView& view) {
  auto found = slot_with_text(engine, "text.delete", "no text");
  if (!found) return fail(found.error());
  return apply_text_delete(engine, view.flag("forward").value_or(false), view.flag("word").value_or(false),
                           (*found)->document->settings.track_changes);
}

}  // namespace qw::commands
