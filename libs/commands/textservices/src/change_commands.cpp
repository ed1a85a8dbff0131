// Tracked changes: the setting, the list of marked runs, and accepting or
// rejecting them.
#include "qw/commands/textservices/change_commands.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

// Tracked changes live as marks on character runs, and this code lists them and settles them by
// deleting the marked text or clearing the mark. Positions are byte offsets found by adding up run
// lengths from the start of a story. The editing handlers work on a clone of the active document
// and hand it to commit_document with a selection, so an error returned earlier leaves the slot as
// it was. One change goes through read_change_position and apply_changes_accept; all of them go
// through resolve_story_changes, story by story.
constexpr std::string_view kTrackMenu[] = {"Type", "Track Changes"};

using engine::CommandResult;

// An unset mark equals neither value, so a run that passes may have its `change` dereferenced
// without another test.
bool is_change(const doc::CharRun& run) {
  return run.format->over.change == doc::ChangeMark::kInserted || run.format->over.change == doc::ChangeMark::kDeleted;
}

// Anchor and focus of a text selection in `story` lowered to its length.
// A caret in a table cell or a footnote keeps its offsets, which are into
// that text, unless the cell or footnote went with a removed change: then
// it comes back into the story at `fallback`.
void limit_selection(engine::SelectionState& selection, const doc::Document& document, std::size_t fallback) {
  if (!selection.text) return;
  engine::TextCaret& caret = *selection.text;
  // The caller passes the edited document, so the lengths used below are those after the removal.
  const doc::Story* story = doc::story_by_id(document, caret.story);
  if (!story) return;
  // On false the offsets still count in a cell's or footnote's text, where the story's length is
  // no limit for them.
  if (!engine::bring_caret_into_story(caret, document, fallback)) return;
  // With 10 bytes of text left, an anchor of 14 becomes 10 and a focus of 4 stays 4.
  caret.anchor = std::min(caret.anchor, story->text.size());
  caret.focus = std::min(caret.focus, story->text.size());
}

// A story emptied by removing a change keeps one run of no text, which
// must not keep the mark: it was listed as a change that could be neither
// accepted nor rejected, and text typed there later came out marked.
void clear_marks_of_empty_runs(doc::Story& story) {
  // The mark is tested by reading first, so mut() is called only on a run that has something to
  // clear.
  for (doc::CharRun& run : story.chars)
    if (run.len == 0 && run.format->over.change) run.format.mut().over.change.reset();
}

// The tracked change whose run holds `start` is accepted (inserted text
// stays, deleted text goes) or rejected (the other way round).
CommandResult apply_changes_accept(engine::Engine& engine, std::uint64_t story_id, std::string_view id,
                                   std::uint64_t start, bool accept) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  // The story and the change are looked up in the clone, so the failures below just drop it.
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  engine::SelectionState selection = slot.selection;
  auto ref = edited.stories.find(StoryId{story_id});
  if (ref == edited.stories.end())
    return fail(engine::invalid_params_error(id, "no such story"));
  std::size_t run_start = 0;
  std::optional<std::pair<std::size_t, doc::ChangeMark>> change;
  // The test is half-open. With runs of 5, 3 and 4 bytes, a `start` of 5, 6 or 7 finds the second
  // run and 8 falls in the third. A run of no length can never match. A change here is one run, so
  // neighbouring runs with the same mark but different formats are settled one at a time.
  for (const doc::CharRun& run : ref->second->chars) {
    if (is_change(run) && run_start <= start && start < run_start + run.len) {
      // Length and mark are copied out of the run, because the story is made mutable and edited
      // below.
      change = {run.len, *run.format->over.change};
      break;
    }
    run_start += run.len;
  }
  if (!change) return fail(engine::invalid_params_error(id, "no change there"));
  doc::Story& story = doc::story_make_mut(ref->second);
  const std::size_t run_end = run_start + change->first;
  // The two flags agree in exactly the cases where text goes: a deletion that is accepted (true,
  // true) and an insertion that is rejected (false, false). In the other two cases the text stays
  // and loses only its mark.
  if ((change->second == doc::ChangeMark::kDeleted) == accept)
    doc::delete_story_range(story, run_start, run_end);
  else
    clear_change_marks(story, run_start, run_end);
  clear_marks_of_empty_runs(story);
  // Offsets in other stories are not touched by this edit, so the selection is adjusted only when
  // it lies in this one. The fallback is the place where the settled run began.
  if (selection.text && selection.text->story == StoryId{story_id}) limit_selection(selection, edited, run_start);
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  // Both offsets are those from before the edit; after a removal, `end` is where the text that
  // went used to end.
  return json::Value::object({{"end", run_end}, {"start", run_start}});
}

// Accept and reject share this reader; the flag picks the id that errors carry as well as the
// direction. A missing `story` is reported before a missing `start`.
CommandResult read_change_position(engine::Engine& engine, const engine::DeclaredView& params, bool accept) {
  const std::string_view id = accept ? "changes.accept" : "changes.reject";
  const std::optional<std::uint64_t> story_id = engine::uint_member(params, "story");
  if (!story_id) return fail(engine::invalid_params_error(id, "`story` required"));
  const std::optional<std::uint64_t> start = engine::uint_member(params, "start");
  if (!start) return fail(engine::invalid_params_error(id, "`start` required"));
  return apply_changes_accept(engine, *story_id, id, *start, accept);
}

// Every tracked change of the document, or of the one story, accepted or
// rejected; the answer counts them.
CommandResult apply_changes_accept_all(engine::Engine& engine, std::optional<std::uint64_t> only, bool accept) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  // The story is checked before the clone is made, since the loop below would pass over an unknown
  // id in silence and answer with zero changes.
  if (only && !doc::story_by_id(*slot.document, StoryId{*only}))
    return fail(engine::invalid_params_error_owned(accept ? "changes.acceptAll" : "changes.rejectAll",
                                                   fmt::format("no such story s{}", *only)));
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  engine::SelectionState selection = slot.selection;
  std::uint64_t count = 0;
  for (auto& [id, ref] : edited.stories)
    if (!only || id == StoryId{*only}) count += resolve_story_changes(doc::story_make_mut(ref), accept);
  // No tracked change: nothing to undo, and the count says so.
  if (count == 0) return json::Value::object({{"changes", 0}});
  // Many ranges in several stories may have gone, so there is no single place to return to, and a
  // caret whose cell or footnote went comes back at offset 0.
  limit_selection(selection, edited, 0);
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value::object({{"changes", count}});
}

}  // namespace

// Gives one range for each run with the mark, without joining neighbours, last range first. Runs
// of 4 plain, 3 deleted, 2 plain and 5 deleted bytes give (9, 14), then (4, 7) for kDeleted.
std::vector<std::pair<std::size_t, std::size_t>> change_mark_ranges(const std::vector<doc::CharRun>& runs,
                                                                    doc::ChangeMark mark) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t start = 0;
  for (const doc::CharRun& run : runs) {
    if (run.format->over.change == mark) out.emplace_back(start, start + run.len);
    start += run.len;
  }
  // Deleting from the end backwards leaves the offsets of the earlier ranges valid; in text order
  // each deletion would shift the ranges after it.
  std::ranges::reverse(out);
  return out;
}

// The text of the range stays. Callers follow this with clear_marks_of_empty_runs, which deals
// with runs that cover no bytes.
void clear_change_marks(doc::Story& story, std::size_t start, std::size_t end) {
  doc::edit_char_runs_in_range(story, start, end, [](doc::CharFormat& format) { format.over.change.reset(); });
}

// The order of steps matters: the ranges and the count are taken while the marks are still there,
// then text is deleted, then the remaining marks are cleared. The result counts runs, so accepting
// one inserted and two deleted runs gives 2 + 1 = 3.
std::uint64_t resolve_story_changes(doc::Story& story, bool accept) {
  const doc::ChangeMark remove = accept ? doc::ChangeMark::kDeleted : doc::ChangeMark::kInserted;
  const doc::ChangeMark keep = accept ? doc::ChangeMark::kInserted : doc::ChangeMark::kDeleted;
  const auto ranges = change_mark_ranges(story.chars, remove);
  // Counted before the edits, as clearing the marks below would leave nothing to count.
  const auto kept = std::ranges::count_if(story.chars, [&](const doc::CharRun& r) { return r.format->over.change == keep; });
  for (const auto& [start, end] : ranges) doc::delete_story_range(story, start, end);
  // The length is read after the deletions, so the range covers just the text that is left. The
  // marks still in it are those of the kept kind.
  clear_change_marks(story, 0, story.text.size());
  clear_marks_of_empty_runs(story);
  return ranges.size() + static_cast<std::uint64_t>(kept);
}

namespace {

// The setting is stored in the document, so changing it takes the same clone and commit as a text
// edit, with the selection passed on unchanged.
CommandResult apply_changes_track(engine::Engine& engine, bool on) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  edited.settings.track_changes = on;
  engine::commit_document(engine, slot, std::move(edited), slot.selection);
  return json::Value::object({{"on", on}});
}

}  // namespace

CommandResult cmd_changes_track(engine::Engine& engine, const engine::DeclaredView& params) {
  // The slot is needed here only to read the present setting; apply_changes_track looks it up
  // again for the edit.
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  // Without `on` the setting is turned over.
  const bool on = params.flag("on").value_or(!(*found)->document->settings.track_changes);
  return apply_changes_track(engine, on);
}

CommandResult cmd_changes_list(engine::Engine& engine, const engine::DeclaredView&) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  json::Array out;
  for (const auto& [id, story] : (*found)->document->stories) {
    std::size_t start = 0;
    for (const doc::CharRun& run : story->chars) {
      // Runs of no length are left out, because apply_changes_accept could not find them by
      // position. The `start` listed for any other run is a position it accepts.
      if (is_change(run) && run.len > 0) {
        // The text is cut at the end of the story, and the start is limited too, because substr
        // throws when its position is past the end. For a run at 8 of 4 bytes in a 10-byte text,
        // the text holds bytes 8 and 9 while `end` is still reported as 12.
        const std::size_t end = std::min(start + run.len, story->text.size());
        out.push_back(json::Value::object({{"end", start + run.len},
                                           {"kind", doc::enum_name(*run.format->over.change)},
                                           {"start", start},
                                           {"story", id.value},
                                           {"text", story->text.substr(std::min(start, end), end - std::min(start, end))}}));
      }
      // Unmarked runs must be added as well, or the offsets of the later changes would be too
      // small.
      start += run.len;
    }
  }
  return json::Value(std::move(out));
}

CommandResult cmd_changes_accept(engine::Engine& engine, const engine::DeclaredView& params) {
  return read_change_position(engine, params, true);
}
CommandResult cmd_changes_reject(engine::Engine& engine, const engine::DeclaredView& params) {
  return read_change_position(engine, params, false);
}
// Without `story` the optional is empty, and the changes of each story in the document are
// settled.
CommandResult cmd_changes_accept_all(engine::Engine& engine, const engine::DeclaredView& params) {
  return apply_changes_accept_all(engine, engine::uint_member(params, "story"), true);
}
CommandResult cmd_changes_reject_all(engine::Engine& engine, const engine::DeclaredView& params) {
  return apply_changes_accept_all(engine, engine::uint_member(params, "story"), false);
}

namespace {

using T = engine::DeclaredType;

// A story and a position in it, read in the handlers' words ("`story`
// required").
constexpr engine::ParamDecl kChangeStory{.name = "story", .type = T::kInteger, .minimum = 0};
const engine::ParamDecl kTrackMembers[] = {{.name = "on", .type = T::kBool}};
// The command rows keep the address of this list, so it has to live at namespace scope and not
// inside change_commands.
const engine::ParamList kTrack{kTrackMembers};
const engine::ParamDecl kAtMembers[] = {
    {.name = "story", .type = T::kInteger, .required = true, .minimum = 0},
    {.name = "start", .type = T::kInteger, .required = true, .minimum = 0},
};
const engine::ParamList kAt{kAtMembers};
// Not required, unlike the `story` of kAtMembers: leaving it out means the whole document.
const engine::ParamDecl kStoryMembers[] = {kChangeStory};
const engine::ParamList kOneStory{kStoryMembers};

}  // namespace

// The fields are positional. The two flags after the handler are true for the rows that edit the
// document and false for the list. The ids of the accept and reject rows are repeated in the
// handlers' error messages and must stay the same in both places.
std::vector<engine::CommandDescriptor> change_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "changes.track", "Track Changes", kTrackMenu, "{on?: bool (default: toggle)}", require_document,
       cmd_changes_track, true, true, {}, &kTrack},
      {std::nullopt, "changes.list", "Changes", {}, "{} \u2192 [{story, start, end, kind: inserted|deleted, text}]",
       require_document, cmd_changes_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "changes.accept", "Accept Change", {}, "{story, start} \u2014 the change at that position",
       require_document, cmd_changes_accept, true, true, {}, &kAt},
      {std::nullopt, "changes.reject", "Reject Change", {}, "{story, start} \u2014 the change at that position",
       require_document, cmd_changes_reject, true, true, {}, &kAt},
      {std::nullopt, "changes.acceptAll", "Accept All Changes", kTrackMenu,
       "{story?} \u2014 deleted text goes, added text stays", require_document, cmd_changes_accept_all, true, true,
       {}, &kOneStory},
      {std::nullopt, "changes.rejectAll", "Reject All Changes", kTrackMenu,
       "{story?} \u2014 added text goes, deleted text comes back", require_document, cmd_changes_reject_all, true,
       true, {}, &kOneStory},
  };
}

}  // namespace qw::commands
