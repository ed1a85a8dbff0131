// The endnote group: references in story text whose texts the document's
// endnote story lists, numbered through the document in story order.
#include <algorithm>
#include <tuple>

#include "document_edit.hpp"
#include "service_params.hpp"
#include "qw/commands/textservices/note_commands.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/queries_pages.hpp"

namespace qw::commands {
namespace {

using namespace services;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

const std::string_view kTypeMenu[] = {"Type"};

std::optional<std::string> require_text_insertion_point(const Engine& engine) {
  return engine::require_insertion_point(engine);
}

// Edit and delete share these messages, so a missing member is reported under "endnote" and not
// under the full command id.
constexpr RefMessages kEndnoteRef{"endnote", "`story` required", "`id` required"};

// The endnote a command names: its story and its id.
Result<StoryNoteRef, CommandError> read_endnote_ref_params(const engine::DeclaredView& params) {
  return read_story_note_ref(params, kEndnoteRef);
}

// The default format with the paragraph style of the endnote options. Insert and edit both pass
// the document under edit, so the text takes the style that is set at that moment.
doc::ParaFormat endnote_para_format(const doc::Document& d) {
  doc::ParaFormat format = doc::default_para_format();
  format.style = d.endnote_options.para_style;
  return format;
}

CommandResult cmd_endnote_insert(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "endnote.insert";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const engine::DocumentSlot& s = **slot;
  if (!s.selection.text) return fail(engine::invalid_params_error(kId, "place the insertion point in text"));
  const engine::TextCaret& caret = *s.selection.text;
  if (caret.cell) return fail(engine::invalid_params_error(kId, "endnotes go in story text, not tables or footnotes"));
  // A document without an endnote story has no value here, which equals no story, so its first
  // endnote passes. Once the story exists, a reference inside it would make the list refer to
  // itself.
  if (s.document->endnote_story == caret.story)
    return fail(engine::invalid_params_error(kId, "the endnote frame lists the endnotes"));
  // For a selected range the reference goes behind its later end, and the selected text stays.
  return apply_endnote_insert(engine, caret.story, std::max(caret.anchor, caret.focus),
                              engine::read_text_param_normalized(params, "text"));
}

CommandResult cmd_endnote_edit(Engine& engine, const engine::DeclaredView& view) {
  auto ref = read_endnote_ref_params(view);
  if (!ref) return fail(ref.error());
  return apply_endnote_edit(engine, ref->story, ref->id, engine::read_text_param_normalized(view, "text"));
}

CommandResult cmd_endnote_delete(Engine& engine, const engine::DeclaredView& params) {
  auto ref = read_endnote_ref_params(params);
  if (!ref) return fail(ref.error());
  return apply_endnote_delete(engine, ref->story, ref->id);
}

CommandResult cmd_endnote_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  // Numbers run through the stories in this order, while the loop below visits them as the
  // document stores them; the two need not agree, which is why the rows are sorted at the end.
  const std::vector<const doc::Story*> order = doc::stories_in_story_order(d);
  struct Row {
    std::uint64_t number;
    json::Value value;
  };
  std::vector<Row> rows;
  for (const auto& [id, ref] : d.stories) {
    const doc::Story& story = *ref;
    if (story.extras->endnotes.empty()) continue;
    // A story's first number is the start value plus the endnotes of the stories before it in
    // order. With a start of 1, two endnotes in the first story and three in the second, the
    // second begins at 3 and lists 3, 4 and 5. The sum is kept in 64 bits, so it can pass the
    // 32-bit limit before it is cut back.
    std::uint64_t first = d.endnote_options.start_at;
    for (const doc::Story* other : order) {
      if (other->id == id.value) break;
      first += other->extras->endnotes.size();
    }
    for (std::size_t i = 0; i < story.extras->endnotes.size(); ++i) {
      // As the story numbers it: the count stays at the largest 32-bit number.
      const std::uint64_t number = std::min<std::uint64_t>(first + i, UINT32_MAX);
      // The number is stored beside the finished value so that the sort need not read it back out
      // of the JSON.
      rows.push_back({number, json::Value::object({{"story", id.value},
                                                      {"id", story.extras->endnotes[i]->id},
                                                      {"number", number},
                                                      {"text", story.extras->endnotes[i]->text.text.flat()}})});
    }
  }
  // Stable, because numbers cut to the 32-bit limit are equal: such rows keep the order in which
  // they were added, so endnotes of one story stay in sequence.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
  json::Value out = json::Value::empty_array();
  for (Row& r : rows) out.push(std::move(r.value));
  return out;
}

CommandResult cmd_endnote_options(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "endnote.options";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // Refers into the live document, so the comparisons with it have to come before the options are
  // applied.
  const doc::EndnoteOptions& current = (*slot)->document->endnote_options;
  // Lays the call's members over the current options. The result holds both the new record and its
  // JSON form, which is what the command returns.
  auto edit = doc::endnote_options_with(current, params.call());
  if (!edit) return fail(engine::invalid_params_error_owned(kId, std::move(edit.error().message)));
  // The endnote story's heading and entries take these styles: a name that
  // names no paragraph style would be kept and applied as nothing.
  const std::vector<doc::ParagraphStyle>& styles = (*slot)->document->styles->paragraph;
  const std::tuple<std::string_view, const std::string&, const std::string&> named[] = {
      {"headingStyle", edit->options.heading_style, current.heading_style},
      {"paraStyle", edit->options.para_style, current.para_style}};
  // Only a name that this call changes is checked. If the current heading style names a style that
  // does not exist, a call with just `startAt` still goes through, while a new unknown name is
  // refused.
  for (const auto& [key, name, was] : named)
    if (name != was && !doc::find_paragraph_style(styles, name))
      return fail(engine::invalid_params_error_owned(kId, fmt::format("`{}`: no paragraph style `{}`", key, name)));
  // A call that changes nothing returns the options without a commit, so it adds no generation.
  if (edit->laid_over == doc::endnote_options_to_value(current)) return std::move(edit->laid_over);
  // Only `options` is moved from here; `laid_over` stays whole and replaces the null that a
  // successful apply returns.
  auto applied = apply_endnote_options(engine, std::move(edit->options));
  if (!applied) return applied;
  return std::move(edit->laid_over);
}

// The story under edit and the endnote's index in its list, or "no such
// story" and "no endnote {}" of the command.
Result<std::pair<doc::Story*, std::size_t>, CommandError> endnote_under_edit(doc::Document& d, StoryId story,
                                                                             std::uint64_t id,
                                                                             std::string_view command) {
  // The returned pointer leads into `d`, so it holds only while that document stays where it is.
  // The index is returned rather than the record, because the caller needs it to pick the matching
  // marker.
  doc::Story* s = doc::story_by_id_mut(d, story);
  if (!s) return fail(engine::invalid_params_error(command, "no such story"));
  auto it = std::find_if(s->extras->endnotes.begin(), s->extras->endnotes.end(), [&](const auto& n) { return n->id == id; });
  if (it == s->extras->endnotes.end())
    return fail(engine::invalid_params_error_owned(command, fmt::format("no endnote {}", id)));
  return std::pair{s, static_cast<std::size_t>(it - s->extras->endnotes.begin())};
}

// A new last page with a frame on its margin box holding a new, empty
// story, which becomes the endnote story. Returns the frame's id.
Result<ItemId, CommandError> make_endnote_frame(doc::Document& d) {
  const std::size_t total = doc::total_pages(d);
  // The test for zero keeps the unsigned subtraction from wrapping round. With 5 pages `last` is 4
  // and the new page gets index 5; with none both are 0.
  const std::size_t last = total > 0 ? total - 1 : 0;
  const doc::Page* last_page = doc::page_at(d, last);
  // The new page takes the parent of the old last page, so it gets the same layout. The id is
  // copied out here because the insertion may move the pages and leave `last_page` pointing at
  // nothing.
  std::optional<std::uint64_t> parent = last_page ? last_page->parent : std::nullopt;
  if (auto added = doc::insert_pages(d, last, 1, parent); !added)
    return fail(engine::command_error_from_doc_error(added.error()));
  const std::size_t index = total;  // the page after the old last one
  // Looked up only after the insertion, since before it no page has this index.
  auto pos = doc::page_position(d, index);
  const doc::Page* page = doc::page_at(d, index);
  if (!pos || !page) return fail(engine::invalid_params_error("endnote.insert", "page insert failed"));
  const Box box = engine::page_margin_box(*page);
  // The frame goes on the first layer in the list, or on layer 0 when the document lists none.
  const LayerId layer{d.layers.empty() ? 0 : d.layers.front().id.value};
  // The frame spans the margin box from corner to corner, and the empty string gives its story no
  // text to begin with.
  auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(pos->first), Point{box.x0, box.y0},
                                                Point{box.x1, box.y1}, layer, std::string(),
                                                doc::default_para_format());
  if (!made) return fail(engine::command_error_from_doc_error(made.error()));
  // From here on apply_endnote_insert finds an endnote story and makes no second frame. The
  // setting belongs to the snapshot, so it is dropped with the page if the insertion fails later.
  d.endnote_story = made->second;
  return made->first;
}

using T = engine::DeclaredType;

// The options replace the document's own key by key and are read back as
// the record, whose reader names an unknown option in its own words; a
// wrong type and a count past 32 bits are refused first as that reader
// words them, by the call's member at fault; each text is held to its length
// (the affixes and the separator as a list's texts, the heading as a
// generated contents' title, the styles as names).
const engine::ParamDecl kOptionMembers[] = {
    {.name = "style", .type = T::kString, .values = doc::EnumTraits<doc::NumberStyle>::names,
     .map_form = true, .variant_words = true},
    {.name = "startAt", .type = T::kInteger, .minimum = 0, .maximum = 4294967295.0,
     .reader_type = "u32", .null_as_unit_value = true},
    {.name = "prefix", .type = T::kString, .length = engine::kAffixLength,
     .reader_type = "a string", .null_as_unit_value = true},
    {.name = "suffix", .type = T::kString, .length = engine::kAffixLength,
     .reader_type = "a string", .null_as_unit_value = true},
    {.name = "heading", .type = T::kString, .length = engine::kHeadingLength,
     .reader_type = "a string", .null_as_unit_value = true},
    {.name = "headingStyle", .type = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kParagraphStyle, .reader_type = "a string", .null_as_unit_value = true},
    {.name = "paraStyle", .type = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kParagraphStyle, .reader_type = "a string", .null_as_unit_value = true},
    {.name = "separator", .type = T::kString, .length = engine::kAffixLength,
     .reader_type = "a string", .null_as_unit_value = true},
};
const engine::ParamList kOptions{kOptionMembers, true};

}  // namespace

CommandResult apply_endnote_insert(Engine& engine, StoryId story, std::size_t position, std::string_view text) {
  constexpr std::string_view kId = "endnote.insert";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  // Stays without a value when the endnote story already exists, and the result then has null as
  // its `frame`.
  std::optional<ItemId> frame;
  // The frame is made before the story is looked up, because it adds a page and a story to the
  // document, and a story pointer taken earlier might not survive that.
  if (!edit->doc.endnote_story) {
    auto made = make_endnote_frame(edit->doc);
    if (!made) return fail(made.error());
    frame = *made;
  }
  doc::Story* s = doc::story_by_id_mut(edit->doc, story);
  // A new endnote page may already be in the snapshot at this point; returning drops it, so an
  // unknown story leaves no empty page behind.
  if (!s) return fail(engine::invalid_params_error(kId, "no such story"));
  // Moved back onto a character boundary, so the reference cannot split a multi-byte character.
  const std::size_t at = doc::normalize_offset(s->text, position);
  const std::uint64_t id = doc::insert_endnote(*s, at, text, endnote_para_format(edit->doc));
  // The reference marker is three bytes long, so one inserted at 10 leaves the caret collapsed at
  // 13.
  if (auto& caret = edit->selection.text) caret->anchor = caret->focus = at + 3;
  commit_document_edit(engine, std::move(*edit));
  return json::Value::object(
      {{"story", story.value}, {"id", id}, {"frame", frame ? json::Value(frame->value) : json::Value()}});
}

CommandResult apply_endnote_edit(Engine& engine, StoryId story, std::uint64_t id, std::string_view text) {
  constexpr std::string_view kId = "endnote.edit";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Story* s = doc::story_by_id_mut(edit->doc, story);
  if (!s) return fail(engine::invalid_params_error(kId, "no such story"));
  // The text of an endnote is a story in itself, held by the story that has the reference. `s` is
  // that outer story, `note` the inner one.
  doc::Story* note = doc::endnote_story_mut(*s, id);
  if (!note) return fail(engine::invalid_params_error_owned(kId, fmt::format("no endnote {}", id)));
  // The new text replaces the old whole, formats included, in one paragraph.
  *note = doc::note_text_in_one_paragraph(text, endnote_para_format(edit->doc));
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

CommandResult apply_endnote_delete(Engine& engine, StoryId story, std::uint64_t id) {
  constexpr std::string_view kId = "endnote.delete";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto found = endnote_under_edit(edit->doc, story, id, kId);
  if (!found) return fail(found.error());
  // Copies the pointer and the index out of the result; `s` still points into the snapshot.
  auto [s, index] = *found;
  const std::vector<std::size_t> markers = doc::marker_offsets_in(s->text, doc::kEndnoteMarker, 0, s->text.size());
  // The record was found but the text has fewer markers than the list has records. There is no
  // range to delete then, and the message differs from that of an unknown id.
  if (index >= markers.size())
    return fail(engine::invalid_params_error_owned(kId, fmt::format("endnote {} has no reference in the text", id)));
  // Record and reference share their index. With markers at 4, 20 and 51, index 2 deletes the
  // bytes from 51 to 54. The record itself is not touched here; the range deletion has to take it
  // along to keep the two lists in step.
  doc::delete_story_range(*s, markers[index], markers[index] + 3);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

CommandResult apply_endnote_options(Engine& engine, doc::EndnoteOptions options) {
  // The options are captured by reference and moved into the snapshot, which is sound because
  // commit_change runs the lambda once and before this function returns. Its result is null;
  // cmd_endnote_options puts the options in its place.
  return commit_change(engine, [&](doc::Document& d) { d.endnote_options = std::move(options); });
}

// The two flags in a row are false for `endnote.list` alone, the one command here that never
// commits. `endnote.insert` asks for an insertion point, the others for a document.
std::vector<engine::CommandDescriptor> endnote_commands() {
  return {
      {std::nullopt, "endnote.insert", "Insert Endnote", kTypeMenu,
       "{text?} \u2014 a reference at the insertion point; the first one makes the endnote frame on a new last page "
       "\u2192 {story, id, frame}",
       require_text_insertion_point, cmd_endnote_insert, true, true, {}, &kNewNoteParams},
      {std::nullopt, "endnote.edit", "Edit Endnote", {}, "{story, id, text}", engine::require_document,
       cmd_endnote_edit, true, true, "text", &kNoteTextParams},
      {std::nullopt, "endnote.delete", "Delete Endnote", {}, "{story, id} \u2014 removes the reference and its text",
       engine::require_document, cmd_endnote_delete, true, true, {}, &kNoteRefParams},
      {std::nullopt, "endnote.list", "Endnotes", {}, "{} \u2192 [{story, id, number, text}] in numbering order",
       engine::require_document, cmd_endnote_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "endnote.options", "Document Endnote Options\u2026", kTypeMenu,
       "{style?: arabic|upperRoman|lowerRoman|upperLetters|lowerLetters, startAt?, prefix?, suffix?, heading?, "
       "headingStyle?, paraStyle?, separator?} \u2192 the options",
       engine::require_document, cmd_endnote_options, true, true, {}, &kOptions},
  };
}

}  // namespace qw::commands
