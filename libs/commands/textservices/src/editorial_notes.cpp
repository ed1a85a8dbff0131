// The editorial-note group: comments with an author tied to a place in
// story text by a marker; they are never printed.
#include <algorithm>

#include "document_edit.hpp"
#include "service_params.hpp"
#include "qw/commands/textservices/note_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

using namespace services;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

const std::string_view kNotesMenu[] = {"Type", "Notes"};

// The errors for a missing member name the group "note", not the full command id, because edit,
// delete and convert share this record.
constexpr RefMessages kNoteRef{"note", "`story` required", "`id` required"};

// The copy of a shared note made for an edit: its id, author and text in a
// record of its own.
Shared<doc::EditorialNote> clone_editorial_note(const doc::EditorialNote& note) {
  return Shared<doc::EditorialNote>(note);
}

// The note in `slot` made the command's own before it changes it.
doc::EditorialNote& editorial_note_mut(Shared<doc::EditorialNote>& slot) {
  // A record held by this slot alone is changed in place. A shared one is first replaced in the
  // slot by a copy, so its other holders keep the old author and text.
  if (slot.is_shared()) slot = clone_editorial_note(*slot);
  return slot.mut();
}

// The note a command names: its story and its id.
Result<StoryNoteRef, CommandError> read_note_ref_params(const engine::DeclaredView& params) {
  return read_story_note_ref(params, kNoteRef);
}

// Keeps "left out" apart from "given but empty": a missing member gives no value, while "" gives
// an empty string. apply_note_edit depends on this, since it keeps the old author for the first
// and clears it for the second. `normalize` is set for a note's text and not for its author.
std::optional<std::string> optional_string(const engine::DeclaredView& params, std::string_view key, bool normalize) {
  const std::optional<std::string_view> given = params.text(key);
  if (!given) return std::nullopt;
  if (normalize) return engine::read_text_param_normalized(params, key);
  return std::string(*given);
}

CommandResult cmd_note_new(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "note.new";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto& caret = (*slot)->selection.text;
  if (!caret) return fail(engine::invalid_params_error(kId, "place the insertion point in text"));
  // A caret in a footnote has a cell as well as one in a table, so this test refuses both.
  if (caret->cell) return fail(engine::invalid_params_error(kId, "notes go in story text"));
  // With a range selected the note goes to its later end and the selected text stays: anchor 9 and
  // focus 4 give position 9. A missing author becomes the empty string.
  return apply_note_new(engine, caret->story, std::max(caret->anchor, caret->focus),
                        engine::read_text_param_normalized(view, "text"),
                        optional_string(view, "author", false).value_or(std::string()));
}

CommandResult cmd_note_edit(Engine& engine, const engine::DeclaredView& view) {
  auto ref = read_note_ref_params(view);
  if (!ref) return fail(ref.error());
  return apply_note_edit(engine, ref->story, ref->id, optional_string(view, "text", true),
                         optional_string(view, "author", false));
}

CommandResult cmd_note_delete(Engine& engine, const engine::DeclaredView& params) {
  auto ref = read_note_ref_params(params);
  if (!ref) return fail(ref.error());
  return apply_note_delete(engine, ref->story, ref->id);
}

CommandResult cmd_note_convert_to_text(Engine& engine, const engine::DeclaredView& params) {
  auto ref = read_note_ref_params(params);
  if (!ref) return fail(ref.error());
  return apply_note_convert_to_text(engine, ref->story, ref->id);
}

CommandResult cmd_note_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  json::Value out = json::Value::empty_array();
  for (const auto& [id, ref] : (*slot)->document->stories) {
    const doc::Story& story = *ref;
    // A note stores no offset of its own. The marker at index i in the text belongs to the record
    // at index i in `editorial`, so the two lists are walked together, and the shorter one sets
    // the limit so that neither is read past its end.
    const auto markers = doc::marker_offsets_in(story.text, doc::kEditorialNoteMarker, 0, story.text.size());
    for (std::size_t i = 0; i < std::min(markers.size(), story.extras->editorial.size()); ++i) {
      const doc::EditorialNote& note = *story.extras->editorial[i];
      out.push(json::Value::object(
          {{"story", id.value}, {"id", note.id}, {"at", markers[i]}, {"author", note.author}, {"text", note.text}}));
    }
  }
  return out;
}

// The story under edit, or "no such story" of the command.
Result<doc::Story*, CommandError> note_story(DocumentEdit& edit, StoryId story, std::string_view command) {
  // The same lookup as story_for_change, but a miss is worded as the invalid-parameters error of
  // the given command. The pointer leads into `edit.doc` and is of use only until the commit.
  doc::Story* s = doc::story_by_id_mut(edit.doc, story);
  if (!s) return fail(engine::invalid_params_error(command, "no such story"));
  return s;
}

// Delete and convert also answer with this when the record exists but has no marker, because
// editorial_note_position returns nothing in both cases.
CommandError no_note(std::string_view command, std::uint64_t id) {
  return engine::invalid_params_error_owned(command, fmt::format("no note {}", id));
}

}  // namespace

// Finds the record by id and takes the marker at the same index. With notes 7, 4 and 9 and markers
// at 0, 12 and 30, id 4 has index 1 and gives 12. The result is nothing for an unknown id and for
// a record whose index lies past the last marker.
std::optional<std::size_t> editorial_note_position(const doc::Story& story, std::uint64_t id) {
  auto it = std::find_if(story.extras->editorial.begin(), story.extras->editorial.end(), [&](const auto& n) { return n->id == id; });
  if (it == story.extras->editorial.end()) return std::nullopt;
  const std::size_t index = static_cast<std::size_t>(it - story.extras->editorial.begin());
  const auto markers = doc::marker_offsets_in(story.text, doc::kEditorialNoteMarker, 0, story.text.size());
  if (index >= markers.size()) return std::nullopt;
  return markers[index];
}

// The marker goes into the text first, and the insertion is relied on to make the matching record
// and its id. The record is then found by counting markers and filled with author and text.
CommandResult apply_note_new(Engine& engine, StoryId story, std::size_t position, std::string_view text,
                             std::string_view author) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto s = note_story(*edit, story, "note.new");
  if (!s) return fail(s.error());
  doc::Story& st = **s;
  // Moves the position back onto a character boundary, so the marker cannot split a multi-byte
  // character.
  const std::size_t at = doc::normalize_offset(st.text, position);
  // The marker takes the character format in force at its place, so it does not break the look of
  // the text around it.
  doc::insert_text_with_format_reconciled(st, at, doc::marker_text(doc::kEditorialNoteMarker),
                                          doc::run_format_at(st, at));
  // Only markers before `at` count, so the new one is left out and its own index results. With old
  // markers at 2 and 10 and an insertion at 6, k is 1, and the new record sits between the two old
  // ones.
  const std::size_t k = doc::count_markers_before(st, doc::kEditorialNoteMarker, at);
  doc::EditorialNote& note = editorial_note_mut(st.extras.mut().editorial.mut().at(k));
  note.author = std::string(author);
  note.text = std::string(text);
  // Read before the commit, which moves away the document that `note` refers into.
  const std::uint64_t id = note.id;
  // A marker is three bytes long, so an insertion at 5 leaves a collapsed caret at 8, just behind
  // it.
  if (auto& caret = edit->selection.text) caret->anchor = caret->focus = at + 3;
  commit_document_edit(engine, std::move(*edit));
  return json::Value::object({{"story", story.value}, {"id", id}});
}

CommandResult apply_note_edit(Engine& engine, StoryId story, std::uint64_t id, const std::optional<std::string>& text,
                              const std::optional<std::string>& author) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto s = note_story(*edit, story, "note.edit");
  if (!s) return fail(s.error());
  // The search reads the list without asking for a changeable one, so an unknown id fails before
  // anything is made the command's own. Only the index is carried on, because the `mut` calls
  // below may put other lists in place of the one the iterator points into.
  auto& notes = (*s)->extras->editorial;
  auto it = std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n->id == id; });
  if (it == notes.end()) return fail(no_note("note.edit", id));
  const auto index = static_cast<std::size_t>(it - notes.begin());
  doc::EditorialNote& note = editorial_note_mut((*s)->extras.mut().editorial.mut()[index]);
  // A given empty string does replace the old text; only a missing one keeps it.
  if (text) note.text = *text;
  if (author) note.author = *author;
  // This edit changes a record beside the text and calls none of the text-editing functions, so
  // the story's revision is raised here by hand.
  doc::bump_rev(**s);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

CommandResult apply_note_delete(Engine& engine, StoryId story, std::uint64_t id) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto s = note_story(*edit, story, "note.delete");
  if (!s) return fail(s.error());
  std::optional<std::size_t> at = editorial_note_position(**s, id);
  if (!at) return fail(no_note("note.delete", id));
  // Removes the three bytes of the marker. The record is left to the range deletion, which has to
  // drop it too, or every later note of the story would pair with the wrong marker.
  doc::delete_story_range(**s, *at, *at + 3);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

CommandResult apply_note_convert_to_text(Engine& engine, StoryId story, std::uint64_t id) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto s = note_story(*edit, story, "note.convertToText");
  if (!s) return fail(s.error());
  std::optional<std::size_t> at = editorial_note_position(**s, id);
  if (!at) return fail(no_note("note.convertToText", id));
  // Copied by value, because the record may go together with its marker in the replacement below.
  // The search result needs no test: editorial_note_position has already found this id in the same
  // list.
  const std::string text = std::find_if((*s)->extras->editorial.begin(), (*s)->extras->editorial.end(), [&](const auto& n) {
                             return n->id == id;
                           })->get().text;
  // The marker's three bytes give way to the note's text, so an empty note just disappears from
  // the story.
  doc::replace_range_with_text(**s, *at, *at + 3, text);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

namespace {

// A note made without text is an empty note, to be typed into.
const engine::ParamDecl kNoteNewMembers[] = {
    {.name = "text", .type = engine::DeclaredType::kString, .fallback = "\"\""},
    {.name = "author", .type = engine::DeclaredType::kString, .length = engine::kNameLength},
};
const engine::ParamList kNoteNew{kNoteNewMembers};
// A text or an author left out is kept.
const engine::ParamDecl kNoteEditMembers[] = {
    kStoryRequired, kNoteIdRequired,
    {.name = "text", .type = engine::DeclaredType::kString},
    {.name = "author", .type = engine::DeclaredType::kString, .length = engine::kNameLength},
};
const engine::ParamList kNoteEdit{kNoteEditMembers};

}  // namespace

// The two flags in a row are true for the four commands that commit an edit and false for
// `note.list`, which only reads. `note.new` asks for an insertion point where the others ask for a
// document, since it alone takes its place from the caret and not from a story and id.
std::vector<engine::CommandDescriptor> note_commands() {
  return {
      {std::nullopt, "note.new", "New Note", kNotesMenu,
       "{text, author?} \u2014 at the insertion point \u2192 {story, id}", engine::require_insertion_point,
       cmd_note_new, true, true, "text", &kNoteNew},
      {std::nullopt, "note.edit", "Edit Note", {}, "{story, id, text?, author?}", engine::require_document,
       cmd_note_edit, true, true, {}, &kNoteEdit},
      {std::nullopt, "note.delete", "Delete Note", kNotesMenu, "{story, id}", engine::require_document,
       cmd_note_delete, true, true, {}, &kNoteRefParams},
      {std::nullopt, "note.convertToText", "Convert Note to Text", kNotesMenu,
       "{story, id} \u2014 the note's text replaces its anchor", engine::require_document, cmd_note_convert_to_text,
       true, true, {}, &kNoteRefParams},
      {std::nullopt, "note.list", "Notes", {}, "{} \u2192 [{story, id, at, author, text}] in story order",
       engine::require_document, cmd_note_list, false, false, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
