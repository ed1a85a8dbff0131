// The footnote group: inserting, listing, rewriting and deleting footnotes,
// the document's footnote options, and the way back from a footnote's text
// to its reference.
#include <algorithm>
#include <cmath>

#include "document_edit.hpp"
#include "service_params.hpp"
#include "qw/commands/textservices/note_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

using namespace services;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// Command handlers read the declared parameters and hand the writing to the apply_ functions.
// Insert, set text and delete take a working edit from begin_document_edit, change its document
// and selection, and publish both with commit_document_edit, so an error return before the commit
// simply drops the edit; the options go through commit_change instead. The caret links the
// commands: while it is in a footnote, its cell holds a CellRef made of kFootnoteCellTable and the
// note's id, and caret_footnote gets that id back. The table at the end ties each command id to
// its guard, handler and parameter list.
const std::string_view kTypeMenu[] = {"Type"};

// Returns nullopt when the command may run, otherwise the reason it may not. apply_footnote_insert
// tests only that there is a caret and treats its offsets as positions in the story's own text, so
// it relies on this guard to keep carets in cells out.
std::optional<std::string> check_footnote_insertion_point(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  if (!slot->selection.text) return std::string("no text insertion point");
  // One test covers both cases in the message, because a caret in footnote text is held in the
  // same cell field as one in a table.
  if (slot->selection.text->cell) return std::string("footnotes can't be inserted in table cells or other footnotes");
  return std::nullopt;
}

// Stricter than testing for a cell: a caret in an ordinary table cell has one too, but yields no
// footnote id and is refused.
std::optional<std::string> check_caret_in_footnote(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  if (!slot->selection.text) return std::string("no text insertion point");
  if (!caret_footnote(*slot->selection.text)) return std::string("the insertion point is not in footnote text");
  return std::nullopt;
}

CommandResult cmd_footnote_insert(Engine& engine, const engine::DeclaredView& params) {
  return apply_footnote_insert(engine, engine::read_text_param_normalized(params, "text"));
}

// Serves as reader and writer. The call is merged with the current options into a full record,
// which is both what gets stored and what is returned; a call that changes nothing ends before the
// apply step.
CommandResult cmd_footnote_options(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "footnote.options";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::FootnoteOptions& current = (*slot)->document->footnote_options;
  auto options = doc::footnote_options_with(current, params.call());
  if (!options) return fail(engine::invalid_params_error_owned(kId, std::move(options.error().message)));
  // The rule's tint clamps to 0..1 as every other tint does (2147483648 was
  // kept).
  if (std::isfinite(options->rule.tint)) options->rule.tint = std::clamp(options->rule.tint, 0.0f, 1.0f);
  // Taken after the tint is clamped and before the record is moved away below, so the caller sees
  // what is stored: a tint of 1.5 comes back as 1.
  json::Value result = doc::footnote_options_to_value(*options);
  // An unchanged call takes no snapshot, so it leaves no undo step.
  if (*options == current) return result;
  // Only a failure is passed on from here; on success the caller gets the options, not the
  // commit's own result.
  auto applied = apply_footnote_options(engine, std::move(*options));
  if (!applied) return applied;
  return result;
}

// Reads the live document without starting an edit. Notes come out grouped by story, in the order
// of each story's notes list.
CommandResult cmd_footnote_list(Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  const std::optional<std::uint64_t> filter = uint_param(params, "story");
  // Checked before the walk so that an unknown story is an error, while a known story without
  // footnotes gives an empty array.
  if (filter && !doc::story_by_id(d, StoryId{*filter}))
    return fail(engine::invalid_params_error("footnote.list", "no such story"));
  json::Value out = json::Value::empty_array();
  for (const auto& [id, ref] : d.stories) {
    if (filter && id.value != *filter) continue;
    const doc::Story& story = *ref;
    // The index starts again at 0 in each story, so it identifies a note only together with the
    // story; commands that change a note take its id instead.
    for (std::size_t i = 0; i < story.extras->notes.size(); ++i) {
      const doc::Footnote& note = *story.extras->notes[i];
      // The offset of the note's reference in the story text. If no reference is found, the anchor
      // is written as null and the note is still listed.
      std::optional<std::size_t> at = doc::footnote_position(story, note.id);
      out.push(json::Value::object({{"story", id.value},
                                    {"id", note.id},
                                    {"index", i},
                                    {"anchor", at ? json::Value(*at) : json::Value()},
                                    {"text", note.text.text.flat()}}));
    }
  }
  return out;
}

// The note is named by story and id, so the caret plays no part here and may be anywhere.
CommandResult cmd_footnote_set_text(Engine& engine, const engine::DeclaredView& view) {
  auto ref = read_story_note_ref(view, {"footnote.setText", "missing story", "missing id"});
  if (!ref) return fail(ref.error());
  return apply_footnote_set_text(engine, ref->story, ref->id, engine::read_text_param_normalized(view, "text"));
}

CommandResult cmd_footnote_delete(Engine& engine, const engine::DeclaredView& params) {
  auto ref = read_story_note_ref(params, {"footnote.delete", "missing story", "missing id"});
  if (!ref) return fail(ref.error());
  return apply_footnote_delete(engine, ref->story, ref->id);
}

// Moves the caret only: it writes straight to the slot's selection and takes no document edit. All
// the lookups come before the first write, so a failed call leaves the caret where it was.
CommandResult cmd_footnote_go_to_reference(Engine& engine, const engine::DeclaredView&) {
  constexpr std::string_view kId = "footnote.goToReference";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  engine::DocumentSlot& s = **slot;
  if (!s.selection.text) return fail(engine::invalid_params_error(kId, "no caret"));
  engine::TextCaret& caret = *s.selection.text;
  // The id must be read before the cell is reset below, since the cell is what holds it.
  const std::optional<std::uint64_t> note = caret_footnote(caret);
  if (!note) return fail(engine::invalid_params_error(kId, "not in footnote text"));
  const doc::Story* story = doc::story_by_id(*s.document, caret.story);
  std::optional<std::size_t> at = story ? doc::footnote_position(*story, *note) : std::nullopt;
  if (!at) return fail(engine::invalid_params_error(kId, "footnote not found"));
  // With the cell gone, the caret's offsets count in the story's text again and no longer in the
  // note's.
  caret.cell.reset();
  // A reference takes up three positions, the same span apply_footnote_delete removes. With the
  // reference at 10, the caret lands at 13, just behind it.
  caret.anchor = caret.focus = *at + 3;
  // No commit happens here, so the generation is raised by hand. The addition saturates: at the
  // largest value it stays there instead of wrapping to 0.
  s.generation = engine::saturating_add(s.generation, 1);
  return json::Value::object({{"story", caret.story.value}, {"pos", caret.focus}});
}

using T = engine::DeclaredType;
constexpr double kSide = engine::kMaxPageSide;
// 2^32 - 1, the largest unsigned 32-bit value, which a double holds exactly. It bounds startAt.
constexpr double kMaxU32 = 4294967295.0;


// The options are laid over the document's own and read back as the record,
// whose reader refuses an unknown member in its own words; a wrong type and
// a count past 32 bits are refused first as that reader words them, by the
// call's member at fault; the lengths are held to the largest page here, the
// texts to what a list's texts hold and the style names to a name's length.
const engine::ParamDecl kRuleMembers[] = {
    {.name = "on", .type = T::kBool, .reader_type = "a boolean", .null_as_unit_value = true},
    // A weight and a width have no sense below zero; the rule may be moved
    // either way.
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt"},
    {.name = "color", .type = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kSwatch, .reader_type = "a string", .null_as_unit_value = true},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth,
     .reader_type = "f32", .null_as_unit_value = true},
    {.name = "width", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt"},
    {.name = "offset", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "leftIndent", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
};
// These rows declare types and limits but carry no values: cmd_footnote_options passes the call as
// a whole to footnote_options_with. A new option therefore needs a row here and support in that
// function as well.
const engine::ParamDecl kOptionMembers[] = {
    {.name = "style", .type = T::kString, .values = doc::EnumTraits<doc::NumberStyle>::names,
     .map_form = true, .variant_words = true},
    {.name = "startAt", .type = T::kInteger, .minimum = 0, .maximum = kMaxU32,
     .reader_type = "u32", .null_as_unit_value = true},
    {.name = "restart", .type = T::kString, .values = doc::EnumTraits<doc::NoteRestart>::names,
     .map_form = true, .variant_words = true},
    {.name = "prefix", .type = T::kString, .length = engine::kAffixLength,
     .reader_type = "a string", .null_as_unit_value = true},
    {.name = "suffix", .type = T::kString, .length = engine::kAffixLength,
     .reader_type = "a string", .null_as_unit_value = true},
    {.name = "affixIn", .type = T::kString, .values = doc::EnumTraits<doc::AffixIn>::names,
     .map_form = true, .variant_words = true},
    {.name = "refPosition", .type = T::kString, .values = doc::EnumTraits<doc::Position>::names,
     .map_form = true, .variant_words = true},
    {.name = "refCharStyle", .type = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kCharacterStyle, .reader_type = "a string", .null_as_unit_value = true},
    {.name = "paraStyle", .type = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kParagraphStyle, .reader_type = "a string", .null_as_unit_value = true},
    {.name = "separator", .type = T::kString, .length = engine::kAffixLength,
     .reader_type = "a string", .null_as_unit_value = true},
    {.name = "spaceBefore", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "spaceBetween", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "firstBaseline", .type = T::kString, .values = doc::EnumTraits<doc::FirstBaseline>::names,
     .map_form = true, .variant_words = true},
    {.name = "firstBaselineMin", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "spanColumns", .type = T::kBool, .reader_type = "a boolean", .null_as_unit_value = true},
    {.name = "rule", .type = T::kObject, .members = kRuleMembers, .array_form = true,
     .reader_type = "struct NoteRule", .null_as_unit_value = true},
};
// Open: the record's reader takes a call that is no object as no change,
// and names an unknown option itself.
const engine::ParamList kOptions{kOptionMembers, true};


}  // namespace

// Replaces the selected range with a footnote reference and leaves the caret inside the new note.
// With anchor 8, focus 5 and a story of length 20, positions 5 to 8 are deleted and the reference
// goes in at 5.
CommandResult apply_footnote_insert(Engine& engine, std::string_view text) {
  constexpr std::string_view kId = "footnote.insert";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  if (!edit->selection.text) return fail(engine::invalid_params_error(kId, "no insertion point"));
  // Refers to the edit's selection, not the slot's, so the caret's move is published together with
  // the text or not at all.
  engine::TextCaret& caret = *edit->selection.text;
  auto story = story_for_change(edit->doc, caret.story);
  if (!story) return fail(story.error());
  doc::Story& s = **story;
  const std::size_t len = s.text.size();
  // The selection may run backwards, and its offsets may lie past the end of the story. Bounding
  // both ends by the length keeps start <= end: anchor 30 and focus 25 in a story of length 20
  // give the empty range 20 to 20.
  const std::size_t start = std::min({caret.anchor, caret.focus, len});
  const std::size_t end = std::min(len, std::max(caret.anchor, caret.focus));
  doc::delete_story_range(s, start, end);
  doc::ParaFormat format = doc::default_para_format();
  // Only the paragraph style comes from the document's footnote options; the rest of the format is
  // the default.
  format.style = edit->doc.footnote_options.para_style;
  const std::uint64_t id = doc::insert_footnote(s, start, text, std::move(format));
  // From here on the caret's offsets count within the note's text, so the cell and the offsets
  // have to change together. A text of "abc" puts the caret at 3.
  caret.cell = engine::CellRef{engine::kFootnoteCellTable, id, 0};
  caret.anchor = caret.focus = text.size();
  // Copied because caret refers into the edit, which the commit below moves from.
  const StoryId story_id = caret.story;
  commit_document_edit(engine, std::move(*edit));
  return json::Value::object({{"story", story_id.value}, {"id", id}});
}

// Replaces the note's whole text, from 0 to its current size. The reference in the story is not
// touched, so the note keeps its id and its place.
CommandResult apply_footnote_set_text(Engine& engine, StoryId story, std::uint64_t id, std::string_view text) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto s = story_for_change(edit->doc, story);
  if (!s) return fail(s.error());
  doc::Story* note = doc::footnote_story_mut(**s, id);
  if (!note) return fail(engine::invalid_params_error_owned("footnote.setText", fmt::format("no footnote {}", id)));
  doc::replace_range_with_text(*note, 0, note->text.size(), text);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

// Works through the reference: removing its three positions from the story is what deletes the
// note.
CommandResult apply_footnote_delete(Engine& engine, StoryId story, std::uint64_t id) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto s = story_for_change(edit->doc, story);
  if (!s) return fail(s.error());
  // Looked up before the deletion, while the reference can still be found; the same offset later
  // serves as the caret's new place.
  std::optional<std::size_t> at = doc::footnote_position(**s, id);
  if (!at) return fail(engine::invalid_params_error_owned("footnote.delete", fmt::format("no footnote {}", id)));
  doc::delete_story_range(**s, *at, *at + 3);
  // Only a caret inside this very note is moved, as its cell would otherwise name a deleted note.
  // Story and id must both match, and a caret outside footnote text has no id to compare equal.
  // For a reference at 10, positions 10 to 13 go and the caret lands at 10.
  if (auto& caret = edit->selection.text; caret && caret->story == story && caret_footnote(*caret) == id) {
    caret->cell.reset();
    caret->frame.reset();
    caret->anchor = caret->focus = *at;
  }
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

// Overwrites the whole record, so the caller must pass complete options, already merged with the
// current ones. The lambda moves them out and is good for a single run.
CommandResult apply_footnote_options(Engine& engine, doc::FootnoteOptions options) {
  return commit_change(engine, [&](doc::Document& d) { d.footnote_options = std::move(options); });
}

// Insert and go-to-reference have guards of their own because they act on the caret; the other
// rows need just an open document.
std::vector<engine::CommandDescriptor> footnote_commands() {
  return {
      {std::nullopt, "footnote.insert", "Insert Footnote", kTypeMenu,
       "{text?} \u2014 a footnote reference at the insertion point; the caret moves into the new footnote's text",
       check_footnote_insertion_point, cmd_footnote_insert, true, true, {}, &kNewNoteParams},
      {std::nullopt, "footnote.options", "Document Footnote Options\u2026", kTypeMenu,
       "{style?: arabic|upperRoman|lowerRoman|upperLetters|lowerLetters|symbols, startAt?, restart?: "
       "never|page|spread|section, prefix?, suffix?, affixIn?: none|reference|text|both, refPosition?: "
       "superscript|subscript|normal|otSuperscript, refCharStyle?, paraStyle?, separator?, spaceBefore?, "
       "spaceBetween?, firstBaseline?: ascent|capHeight|leading|xHeight|emboxHeight|fixed, firstBaselineMin?, "
       "spanColumns?, rule?: {on, weight, color, tint, width, offset, leftIndent}} \u2192 the options (no params: "
       "just read them)",
       engine::require_document, cmd_footnote_options, true, true, {}, &kOptions},
      {std::nullopt, "footnote.list", "Footnotes", {}, "{story?} \u2192 [{story, id, index, anchor, text}] in story order",
       engine::require_document, cmd_footnote_list, false, false, {}, &kOneStoryParams},
      {std::nullopt, "footnote.setText", "Set Footnote Text", {}, "{story, id, text} \u2014 replaces the footnote's text",
       engine::require_document, cmd_footnote_set_text, true, true, "text", &kNoteTextParams},
      {std::nullopt, "footnote.delete", "Delete Footnote", {},
       "{story, id} \u2014 deletes the reference (and so the footnote)", engine::require_document, cmd_footnote_delete,
       true, true, {}, &kNoteRefParams},
      {std::nullopt, "footnote.goToReference", "Go to Footnote Reference", kTypeMenu,
       "{} \u2014 from footnote text, puts the caret after the footnote's reference", check_caret_in_footnote,
       cmd_footnote_go_to_reference, true, false, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
