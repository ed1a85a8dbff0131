#include "qw/engine/execute.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "declared_reading.hpp"
#include "unrun_refusals.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_splices.hpp"
#include "qw/doc/table.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/required_params.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/engine/state_rules.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/text_attrs.hpp"
#include "qw/engine/typing_keys.hpp"
#include "qw/engine/undo_history.hpp"

namespace qw::engine {
namespace {

constexpr std::string_view kGuardTarget = "quirewright_engine::guard";

// What the command's `ids` name, as its declaration says: the `ids`
// member's, else that of the `id` by which it takes one object.
IdsOf ids_of(const CommandDescriptor& row) {
  if (!row.declared) return IdsOf::kNone;
  IdsOf of = IdsOf::kNone;
  for (const ParamDecl& m : row.declared->members) {
    if (m.name == "ids") return m.ids_of;
    if (m.name == "id") of = m.ids_of;
  }
  return of;
}

// Whether the command's `ids` name objects of the document (not the ids
// of layers a command merges).
bool takes_object_ids(const CommandDescriptor& row) {
  if (!row.declared) return false;
  return std::ranges::any_of(row.declared->members,
                             [](const ParamDecl& m) { return m.name == "ids" && m.ids_of == IdsOf::kObjects; });
}

// Whether the command declares that it passes over the entries of its
// `ids` that are no id.
bool skips_non_ids(const CommandDescriptor& row) {
  if (!row.declared) return false;
  return std::any_of(row.declared->members.begin(), row.declared->members.end(),
                     [](const ParamDecl& m) { return m.name == "ids" && m.skips_non_ids; });
}

// "no object with id N" for the first of the `ids` given that names no
// object of the active document (on a spread, a parent spread or anchored
// in a story): read as nothing to do, the call would answer success.
std::optional<std::string> unknown_object_id(const Engine& engine, const CommandDescriptor& row,
                                             const json::Value& params) {
  const DocumentSlot* slot = active_slot(engine);
  const json::Value* list = given_param(params, "ids");
  if (!slot || !list || !list->is_array() || !takes_object_ids(row)) return std::nullopt;
  const bool skipping = skips_non_ids(row);
  for (const json::Value& v : *list->as_array()) {
    const std::uint64_t* id = v.as_u64();
    if (!id && skipping) continue;
    // What is no id at all (-1, 2.5, "44") names no object either.
    if (!id) return fmt::format("no object with id {}", json::to_compact(v).value_or("?"));
    if (!doc::item_by_id(*slot->document, ItemId{*id}) && !doc::find_anchored_item(*slot->document, ItemId{*id}))
      return fmt::format("no object with id {}", *id);
  }
  // An `id` given beside them names an object too: it is not passed over.
  if (const json::Value* single = given_param(params, "id")) {
    const std::uint64_t* id = single->as_u64();
    if (id && !doc::item_by_id(*slot->document, ItemId{*id}) && !doc::find_anchored_item(*slot->document, ItemId{*id}))
      return fmt::format("no object with id {}", *id);
  }
  return std::nullopt;
}

// The refusal of a singular given beside its plural (`id` beside `ids`,
// `row` beside `rows`) in a form the declaration does not take: the handler
// reads the plural, and the singular would be dropped without a word.
std::optional<std::string> wrong_singular_beside_plural(const CommandDescriptor& row, const json::Value& params) {
  if (!row.declared || !params.is_object()) return std::nullopt;
  for (const ParamDecl& d : row.declared->members) {
    if (d.type != DeclaredType::kInteger && d.type != DeclaredType::kNumber) continue;
    const json::Value* single = given_param(params, d.name);
    if (!single || !given_param(params, std::string(d.name) + "s")) continue;
    const bool whole = d.type == DeclaredType::kInteger;
    if (!single->is_number() || (whole && !single->is_integer()))
      return fmt::format("`{}` must be {}, not {}", d.name, whole ? "an integer" : "a number",
                         json::to_compact(*single).value_or("?"));
  }
  return std::nullopt;
}

// The parameters with each id of `ids` kept once, at its first place, when
// the list names one twice; none when it doesn't. An id list is a set: an
// object named twice is moved, resized or captioned once.
std::optional<json::Value> without_repeated_ids(const CommandDescriptor& row, const json::Value& params) {
  const json::Value* list = given_param(params, "ids");
  if (!list || !list->is_array() || list->as_array()->size() < 2 || ids_of(row) == IdsOf::kNone)
    return std::nullopt;
  std::unordered_set<std::uint64_t> seen;
  json::Array kept;
  for (const json::Value& v : *list->as_array()) {
    const std::uint64_t* id = v.as_u64();
    if (!id || seen.insert(*id).second) kept.push_back(v);
  }
  if (kept.size() == list->as_array()->size()) return std::nullopt;
  return clone_params_with_field(params, "ids", json::Value(std::move(kept)));
}

// A number nearer to zero than any normal double (1e-320) is no amount
// anyone meant: it is read as 0, so that no page is stored 1e-320 points
// wide and no geometry carries it into arithmetic that slows on it.
bool holds_subnormal(const json::Value& v, int depth) {
  if (depth > 256) return false;
  if (v.is_f64()) {
    return std::fpclassify(*v.get_f64()) == FP_SUBNORMAL;
  }
  if (const json::Array* a = v.as_array())
    return std::any_of(a->begin(), a->end(), [&](const json::Value& e) { return holds_subnormal(e, depth + 1); });
  if (const json::Object* o = v.as_object())
    return std::any_of(o->begin(), o->end(), [&](const json::Member& m) { return holds_subnormal(m.value, depth + 1); });
  return false;
}

json::Value flush_subnormal(json::Value v, int depth) {
  if (depth > 256) return v;
  if (v.is_f64()) {
    return std::fpclassify(*v.get_f64()) == FP_SUBNORMAL ? json::Value(0.0) : v;
  }
  if (json::Array* a = v.as_array())
    for (json::Value& e : *a) e = flush_subnormal(std::move(e), depth + 1);
  if (json::Object* o = v.as_object())
    for (json::Member& m : o->members_for_move()) m.value = flush_subnormal(std::move(m.value), depth + 1);
  return v;
}

std::optional<json::Value> without_subnormal_numbers(const json::Value& params) {
  if (!holds_subnormal(params, 0)) return std::nullopt;
  return flush_subnormal(params, 0);
}

bool has_live_caption_items(const doc::Document& d) {
  for (const auto& spread : d.spreads)
    for (const auto& item : spread->items)
      if (item->extras->live_caption) return true;
  return false;
}

// A value a refusal echoes (a name in backticks, an unknown command id)
// longer than this is cut, so that a 100,000-character name given by
// mistake does not become a 100,000-character message.
constexpr std::size_t kEchoedValueBytes = 80;

std::string cut_value(std::string_view value) { return utf8::cut_with_ellipsis(value, kEchoedValueBytes); }

// The text with every stretch in backticks cut to a readable length.
std::string with_echoed_values_cut(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('`', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('`', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open + 1 - at));
    out += cut_value(text.substr(open + 1, close - open - 1));
    out += '`';
    at = close + 1;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

void cut_echoed_values(CommandError& error) {
  error.id = cut_value(error.id);
  error.text = with_echoed_values_cut(error.text);
}

struct GuardKeep {
  std::vector<DocumentSlot> slots;
  std::optional<std::size_t> active;
  std::uint64_t generation = 0;
  std::size_t journal_length = 0;
  std::optional<PendingComposition> pending_composition;
  // What the engine holds for all its documents and a refused command must
  // not lose: the conveyor, the clipboard, the graphic loaded for placing,
  // the format the next typed text takes and the preferences.
  std::vector<Engine::ConveyorEntry> conveyor;
  std::optional<Engine::TextClipboard> clipboard_text;
  Engine::ObjectClipboard clipboard_document;
  std::optional<Engine::PlaceCursor> place_cursor;
  std::optional<TypingFormat> caret_format;
  Prefs prefs;
};

CommandResult run_guarded(Engine& engine, std::string_view id, const json::Value& params,
                          const ParamFaultScope& faults);

// The slot list as the guard keeps it: every slot's document and saved
// document shared with the slot it copies (records are never changed in
// place), its undo and redo steps shared, everything else copied.
std::vector<DocumentSlot> clone_document_slots(const std::vector<DocumentSlot>& slots) { return slots; }

thread_local std::uint64_t t_unrun_refusals = 0;

// A refusal before the handler runs, counted.
CommandResult refused_unrun(CommandError error) {
  ++t_unrun_refusals;
  return fail(std::move(error));
}

void restore_engine_state(Engine& engine, GuardKeep& keep) {
  engine.conveyor = std::move(keep.conveyor);
  engine.clipboard_text = std::move(keep.clipboard_text);
  engine.clipboard_document = std::move(keep.clipboard_document);
  engine.place_cursor = std::move(keep.place_cursor);
  engine.caret_format = std::move(keep.caret_format);
  engine.prefs = std::move(keep.prefs);
}

// A command refused for a wrong-typed parameter keeps nothing it did: the
// open documents (their undo steps with them), the active index, the journal,
// a pending composition and the engine's own state kept in GuardKeep are as
// they were before it ran.
void param_fault_restore(Engine& engine, GuardKeep& keep) {
  // Slot by slot while the count is the same, so that a caller's reference
  // to a slot stays good.
  if (engine.slots.size() == keep.slots.size()) {
    for (std::size_t i = 0; i < keep.slots.size(); ++i) engine.slots[i] = std::move(keep.slots[i]);
  } else {
    engine.slots = std::move(keep.slots);
  }
  engine.active = keep.active;
  if (engine.journal.size() > keep.journal_length) engine.journal.resize(keep.journal_length);
  engine.pending_composition = std::move(keep.pending_composition);
  restore_engine_state(engine, keep);
}

// Whether a command changed an open document, the selection in one, its
// undo lists or which is active.
bool documents_changed(const Engine& engine, const GuardKeep& keep) {
  if (engine.active != keep.active || engine.slots.size() != keep.slots.size()) return true;
  for (std::size_t i = 0; i < keep.slots.size(); ++i) {
    const DocumentSlot &now = engine.slots[i], &was = keep.slots[i];
    if (now.uid != was.uid || now.document.get() != was.document.get() || !(now.selection == was.selection) ||
        now.undo_list.size() != was.undo_list.size() || now.redo_list.size() != was.redo_list.size())
      return true;
  }
  return false;
}

// A refused command changes no document: one that changed a document before
// it refused (through a command it ran that was refused in turn, say) has
// the documents, their selections and undo lists, the active index and the
// journal put back, as a refusal for a wrong-typed parameter does.
void refusal_restore(Engine& engine, GuardKeep& keep) {
  if (engine.slots.size() == keep.slots.size()) {
    for (std::size_t i = 0; i < keep.slots.size(); ++i) engine.slots[i] = keep.slots[i];
  } else {
    engine.slots = keep.slots;
  }
  engine.active = keep.active;
  if (engine.journal.size() > keep.journal_length) engine.journal.resize(keep.journal_length);
}

// The guard's first line, logged for every fault caught in a command
// before anything is restored: "panic at file:line: message", or without
// the place when the fault does not carry one.
void log_fault(std::string_view text, const std::source_location* where) {
  if (where)
    log::error(kGuardTarget, "panic at {}:{}: {}", where->file_name(), where->line(), text);
  else
    log::error(kGuardTarget, "panic: {}", text);
}

CommandResult fault_restore(Engine& engine, std::string_view id, GuardKeep& keep, std::string text) {
  std::optional<std::uint64_t> faulted_generation;
  std::optional<std::uint64_t> kept_uid;
  if (keep.active && *keep.active < keep.slots.size()) kept_uid = keep.slots[*keep.active].uid;
  if (kept_uid)
    for (const auto& s : engine.slots)
      if (s.uid == *kept_uid) faulted_generation = s.generation;

  engine.slots = std::move(keep.slots);
  engine.active = keep.active;
  if (engine.journal.size() > keep.journal_length) engine.journal.resize(keep.journal_length);
  restore_engine_state(engine, keep);

  if (auto* slot = active_slot(engine)) {
    slot->interaction.reset();
    std::uint64_t base = std::max({slot->generation, keep.generation, faulted_generation.value_or(0)});
    slot->generation = saturating_add(base, 1);
  }
  if (engine.recovery_dir && engine.hooks().recovery_save_after_failure) {
    std::string folder = *engine.recovery_dir;
    Status saved = engine.hooks().recovery_save_after_failure(engine, folder);
    if (!saved) log::error(kGuardTarget, "crash recovery save after `{}` failed: {}", id, saved.error().message);
  }
  log::error(kGuardTarget, "command `{}` panicked: {}", id, text);
  return fail(CommandError::internal(std::string(id), std::move(text)));
}

void record_transform_again(Engine& engine, DocumentSlot& slot, std::string_view id, const json::Value& params) {
  std::vector<std::uint64_t> selection = slot.selection.items;
  bool in_interaction = slot.interaction.has_value();
  json::Value p = params;
  if (auto* obj = p.as_object()) {
    obj->erase("ids");
    obj->erase("id");
  }
  if (engine.transform_selection == selection) {
    if (in_interaction && engine.transform_in_interaction && !engine.transform_history.empty() &&
        engine.transform_history.back().id == id)
      engine.transform_history.pop_back();
  } else {
    engine.transform_history.clear();
    engine.transform_selection = std::move(selection);
  }
  engine.transform_history.push_back({std::string(id), std::move(p)});
  engine.transform_in_interaction = in_interaction;
}

void clear_stale_search_cursor(Engine& engine) {
  if (!engine.find_state) return;
  const DocumentSlot* slot = active_slot(engine);
  if (!slot || !search_cursor_is_valid(*engine.find_state, *slot)) engine.find_state.reset();
}

// A text caret in a table cell or a footnote that the command took away
// with the text around its anchor or marker comes back into its story:
// left naming text that is not there, the next typing would fail.
void keep_caret_on_existing_text(DocumentSlot& slot) {
  if (!slot.selection.text || !slot.selection.text->cell) return;
  TextCaret& caret = *slot.selection.text;
  const doc::Story* story = doc::story_by_id(*slot.document, caret.story);
  if (!story) return;
  if (bring_caret_into_story(caret, *slot.document, std::min(caret.anchor, caret.focus)))
    caret.anchor = caret.focus = doc::normalize_offset(story->text, caret.anchor);
}

// Counts the engine's command runs in progress. A run function may run
// another command through `execute_command`; only the outermost run records
// the undo step and the journal entry, so one user action is one step to
// undo (a nested step would undo nothing).
struct RunningCommand {
  explicit RunningCommand(Engine& engine) : engine_(engine) { ++engine_.command_depth; }
  ~RunningCommand() { --engine_.command_depth; }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

 private:
  Engine& engine_;
};

// An answer that counts the pages a command added, and says whether its
// story is overset, says so after Smart Text Reflow has flowed the story
// on: it answered {"pagesAdded": 0, "overset": true} for a placed text file
// that the reflow then gave new pages.
void answer_after_reflow(CommandResult& result, const ReflowOutcome& reflowed) {
  json::Object* answer = result ? result->as_object() : nullptr;
  if (!answer) return;
  if (json::Value* added = answer->find("pagesAdded"))
    if (std::optional<std::int64_t> n = added->get_i64())
      *added = json::Value(std::max<std::int64_t>(0, *n + reflowed.pages));
  const json::Value* story = answer->find("story");
  if (json::Value* overset = answer->find("overset"); overset && overset->is_bool())
    if (!story || story->get_u64() == std::optional<std::uint64_t>(reflowed.story)) *overset = reflowed.overset;
}

bool is_outermost_run(const Engine& engine) { return engine.command_depth <= 1; }

// Runs of commands that edit the document in progress on this thread (an
// engine runs its commands on one thread). The outermost of them records
// the undo step, so that an edit made through other commands is one step;
// an edit run from inside a command that only changes state, as the text
// frame an empty frame becomes when a caret is placed in it, is a step of
// its own (it was undone with the step before it).
thread_local int t_editing_runs = 0;
struct EditingRun {
  explicit EditingRun(bool edits) : edits_(edits) { t_editing_runs += edits_ ? 1 : 0; }
  ~EditingRun() { t_editing_runs -= edits_ ? 1 : 0; }
  EditingRun(const EditingRun&) = delete;
  EditingRun& operator=(const EditingRun&) = delete;

 private:
  bool edits_;
};

// Nested tables deeper than this are compared with their edit counters;
// a document nested so deep only loses the no-op test, not an edit.
constexpr int kRevNestingLimit = 32;

// Gives `probe` and the texts it holds (table cells, footnotes, endnotes)
// the edit counters of `model`'s wherever the two have the same shape, so
// that texts equal but for their counters compare equal.
void take_revs(doc::Story& probe, const doc::Story& model, int depth) {
  probe.rev = model.rev;
  if (depth >= kRevNestingLimit) return;
  if (!probe.extras->tables.empty() && probe.extras->tables.size() == model.extras->tables.size()) {
    auto theirs = model.extras->tables.begin();
    for (auto& [id, table] : probe.extras.mut().tables.mut()) {
      const auto& [model_id, model_table] = *theirs++;
      if (id != model_id || table.same_as(model_table) || table->cells.size() != model_table->cells.size() ||
          *table == *model_table)
        continue;
      std::vector<doc::Cell>& cells = table.mut().cells;
      for (std::size_t i = 0; i < cells.size(); ++i)
        if (!(cells[i].text == model_table->cells[i].text))
          take_revs(cells[i].text, model_table->cells[i].text, depth + 1);
    }
  }
  using Notes = decltype(doc::StoryExtras::notes);
  auto notes = [&](Notes doc::StoryExtras::*list) {
    const Notes& mine = (*probe.extras).*list;
    const Notes& model_notes = (*model.extras).*list;
    if (mine.size() != model_notes.size()) return;
    for (std::size_t i = 0; i < mine.size(); ++i)
      if (!mine[i].same_as(model_notes[i]) && !(*mine[i] == *model_notes[i]))
        take_revs((probe.extras.mut().*list).mut()[i].mut().text, model_notes[i]->text, depth + 1);
  };
  notes(&doc::StoryExtras::notes);
  notes(&doc::StoryExtras::endnotes);
}

// Whether `after` holds what `before` holds: equal, or equal but for the
// edit counters (`rev`) of stories and of the texts they hold (a table
// cell's, a note's), which an edit that changed nothing still raised.
bool same_content(const doc::Document& after, const doc::Document& before) {
  if (after == before) return true;
  if (after.stories.size() != before.stories.size()) return false;
  std::vector<StoryId> recounted;
  auto old = before.stories.begin();
  for (const auto& [id, story] : after.stories) {
    const auto& [old_id, old_story] = *old++;
    if (id != old_id) return false;
    if (story.same_as(old_story) || story->text != old_story->text || *story == *old_story) continue;
    doc::Story probe = *story;
    take_revs(probe, *old_story, 0);
    if (!(probe == *old_story)) return false;
    recounted.push_back(id);
  }
  if (recounted.empty()) return false;
  doc::Document probe = after;
  for (StoryId id : recounted) probe.stories[id] = before.stories.at(id);
  return probe == before;
}

// A command that made a new document record equal to the one before it
// (a swatch deleted that was not there, an alignment given no value, no
// unnamed colour to add) changed nothing: the slot takes the earlier record
// back, so the document is not marked modified and no step that undoes
// nothing goes on the undo list. A command that moved through the undo
// history itself, or put back the saved record, is left as it is.
bool kept_unchanged_document(DocumentSlot& slot, const DocumentRef& before, std::size_t undo_length,
                             std::size_t redo_length) {
  if (slot.undo_list.size() != undo_length || slot.redo_list.size() != redo_length) return false;
  if (slot.document.get() == slot.saved_document.get() || !same_content(*slot.document, *before)) return false;
  slot.document = before;
  return true;
}

// The refusal of a command its check refuses: a parameter fault first; a
// command given ids of objects that all exist runs although nothing is
// selected.
std::optional<CommandResult> refusal_by_check(Engine& engine, const CommandDescriptor& row, std::string_view id,
                                              const json::Value& params, const ParamFaultScope& faults) {
  std::optional<std::string> refusal = row.check(engine);
  if (!refusal) return std::nullopt;
  std::vector<std::uint64_t> ids;
  if (*refusal == "nothing selected") ids = selection_waiver_ids(row, params);
  if (faults.fault()) return fail(CommandError::invalid_params(std::string(id), *faults.fault()));
  if (ids.empty()) return refused_unrun(CommandError::not_available(std::string(id), *refusal));
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return refused_unrun(CommandError::no_active_document());
  for (std::uint64_t item : ids)
    if (!doc::item_by_id(*slot->document, ItemId{item}))
      return refused_unrun(CommandError::not_available(std::string(id), fmt::format("no object with id {}", item)));
  return std::nullopt;
}

// The document's active layer is one it has (its first where the one
// active went), and the caret stands on text that is there.
void settle_slot_after_command(DocumentSlot& slot) {
  keep_caret_on_existing_text(slot);
  const auto& layers = slot.document->layers;
  if (layers.empty()) {
    slot.active_layer = 0;
  } else if (std::none_of(layers.begin(), layers.end(),
                          [&](const doc::Layer& l) { return l.id.value == slot.active_layer; })) {
    slot.active_layer = layers.front().id.value;
  }
}

// The active document as it was before a command ran.
struct DocumentBefore {
  DocumentRef document;
  std::uint64_t uid = 0;
  std::size_t undo_length = 0, redo_length = 0;
};

// Typing at the keyboard: consecutive typed text in one story is one undo
// step.
thread_local int t_typed_at_keys = 0;

// Text just typed joins the typing step on top of the undo list when it was
// typed at the very caret and into the very document the last typed text
// left, with no typing format waiting and nothing to redo: the step keeps
// the document from before the first typed character, and the edit it was
// told grows by the one just made (or is dropped, when the two do not add
// up to one). Whether it joined.
bool join_typing_step(DocumentSlot& slot, const DocumentBefore& before, const SelectionState& selection_before,
                      std::string_view label) {
  if (!slot.typing_step || slot.undo_list.empty() || before.redo_length != 0 ||
      slot.undo_list.size() != before.undo_length || slot.undo_list.back().label != label)
    return false;
  // The saved state stays a step an undo reaches.
  if (!is_record(slot.typing_step->after, before.document) || slot.typing_step->selection != selection_before ||
      before.document.get() == slot.saved_document.get())
    return false;
  const std::optional<TextEditNote> told = std::exchange(slot.text_edit, std::nullopt);
  const std::optional<TextEditNote>& was = slot.undo_list.back().edit_after;
  std::optional<TextEditNote> joined;
  if (was && told && was->story == told->story && is_record(told->before, before.document) &&
      is_record(told->after, slot.document) && told->at >= was->at &&
      told->at + told->removed <= was->at + was->inserted) {
    joined = *was;
    joined->inserted = was->inserted - told->removed + told->inserted;
    joined->after = slot.document;
  }
  slot.undo_list.edit(slot.undo_list.size() - 1).edit_after = std::move(joined);
  return true;
}

// Whether the command's whole change is text edited in a live caption,
// which the caption refresh writes over (its text follows its source).
bool caption_takes_back(Engine& engine, const DocumentBefore& before) {
  const auto* slot = active_slot(engine);
  if (!slot || slot->uid != before.uid || slot->document.get() == before.document.get() || slot->interaction ||
      slot->undo_list.size() != before.undo_length || slot->redo_list.size() != before.redo_length ||
      !has_live_caption_items(*slot->document) || same_content(*slot->document, *before.document))
    return false;
  doc::Document clone = clone_document_snapshot(*slot->document);
  return engine.hooks().refresh_live_captions(clone) && same_content(clone, *before.document);
}

// Groups one inside another in an item tree: the most groups (or frames
// holding items) above any of its items, counted no further than one past
// what a document file holds.
int group_nesting(const doc::Item& item, int above) {
  const auto* group = item.content.group();
  if (!group) return above;
  int most = above + 1;
  for (const doc::ItemRef& child : group->items) {
    if (most > doc::kMaxSavedGroupDepth) break;
    most = std::max(most, group_nesting(*child, above + 1));
  }
  return most;
}

bool nests_too_deep(const std::vector<doc::ItemRef>& items) {
  return std::ranges::any_of(items,
                             [](const doc::ItemRef& item) { return group_nesting(*item, 0) > doc::kMaxSavedGroupDepth; });
}

bool story_nests_too_deep(const doc::Story& story, int level = 0) {
  for (const auto& object : story.extras->objects)
    if (group_nesting(object->item, 0) > doc::kMaxSavedGroupDepth) return true;
  if (level > 0) return false;  // a note's or a cell's text holds no notes or tables of its own
  for (const auto& notes : {&story.extras->notes, &story.extras->endnotes})
    for (const auto& note : *notes)
      if (story_nests_too_deep(note->text, level + 1)) return true;
  for (const auto& [id, table] : story.extras->tables)
    for (const doc::Cell& cell : table->cells)
      if (story_nests_too_deep(cell.text, level + 1)) return true;
  return false;
}

// Whether the edit left groups nested deeper than a document file holds
// (document.json nests at most 127 levels): such a document would never
// save. Only the spreads and stories the edit changed are looked through.
bool edit_nests_too_deep(const doc::Document& now, const doc::Document& was) {
  const auto changed_spreads_too_deep = [](const std::vector<doc::SpreadHandle>& spreads,
                                           const std::vector<doc::SpreadHandle>& before) {
    for (std::size_t i = 0; i < spreads.size(); ++i)
      if ((i >= before.size() || spreads[i].ptr() != before[i].ptr()) && nests_too_deep(spreads[i]->items))
        return true;
    return false;
  };
  if (changed_spreads_too_deep(now.spreads, was.spreads) || changed_spreads_too_deep(now.parents, was.parents))
    return true;
  for (const auto& [id, story] : now.stories) {
    const auto old = was.stories.find(id);
    if ((old == was.stories.end() || old->second.ptr() != story.ptr()) && story_nests_too_deep(*story)) return true;
  }
  return false;
}

// What follows an edit: Smart Text Reflow (its outcome told in the
// answer), and the live captions' text refreshed from their sources.
void after_edit(Engine& engine, CommandResult& result) {
  if (engine.prefs.smart_text_reflow && engine.hooks().smart_text_reflow)
    if (auto* slot = active_slot(engine); slot && !slot->interaction)
      if (std::optional<ReflowOutcome> reflowed = engine.hooks().smart_text_reflow(engine, *slot))
        answer_after_reflow(result, *reflowed);

  if (engine.hooks().refresh_live_captions)
    if (auto* slot = active_slot(engine); slot && !slot->interaction && has_live_caption_items(*slot->document)) {
      doc::Document clone = clone_document_snapshot(*slot->document);
      if (engine.hooks().refresh_live_captions(clone)) slot->document = std::make_shared<doc::Document>(std::move(clone));
    }
}

// ---- The gate's steps, in the order `run_guarded` takes them ----

// The refusal of an id the table has no row for, naming the commands like
// the one asked for, as `describe` lists them.
CommandError unknown_command_error(const CommandTable& table, std::string_view id) {
  CommandError unknown = CommandError::unknown_command(std::string(id));
  std::size_t named = 0;
  for (const CommandDescriptor& other : table.rows()) {
    if (!similar_command_id(other.id, id)) continue;
    if (++named > 24) {
      unknown.text += ", \u2026";
      break;
    }
    unknown.text += fmt::format("{}{}", unknown.text.empty() ? "" : ", ", other.id);
  }
  return unknown;
}

// The call as the command reads it: an id given twice once, a subnormal
// number as 0; the call given where it holds neither.
class NormalCall {
 public:
  NormalCall(const CommandDescriptor& row, const json::Value& given)
      : once_(without_repeated_ids(row, given)), flushed_(without_subnormal_numbers(once_ ? *once_ : given)),
        given_(given) {}
  const json::Value& value() const { return flushed_ ? *flushed_ : once_ ? *once_ : given_; }

 private:
  std::optional<json::Value> once_, flushed_;
  const json::Value& given_;
};

// A parameter the command needs, left out, would be read as its default
// and stand for something else: the empty text, the selection. It is
// noted as the run's parameter fault, so that whatever the command does is
// taken back and nothing it would write is written; the command's own
// refusal of that parameter keeps its words ("missing story").
std::optional<MissingParameter> missing_parameter(const CommandDescriptor& row, const json::Value& params) {
  std::optional<MissingParameter> missing =
      missing_required_parameter(described_required_parameters(row.params, row.defaulted), params);
  // Of a declared command, what is required is the declaration's: a
  // parameter it gives a default is not missing, whatever the description's
  // notation says (page.transition's `kind` is "none" when left out).
  if (missing && row.declared) {
    const auto defaulted = [&](const std::string& name) {
      const auto d = std::ranges::find(row.declared->members, name, &ParamDecl::name);
      return d != row.declared->members.end() && !d->required && !d->fallback.empty();
    };
    const bool first_defaulted = !missing->names.empty() && defaulted(missing->names.front());
    std::erase_if(missing->names, defaulted);
    if (missing->names.empty()) missing.reset();
    else if (first_defaulted) missing->message = fmt::format("missing `{}`", missing->names.front());
  }
  // A member left out is refused in the words its declaration gives.
  if (missing && row.declared && !missing->names.empty()) {
    const auto d = std::ranges::find(row.declared->members, missing->names.front(), &ParamDecl::name);
    if (d != row.declared->members.end() && !d->missing_words.empty()) missing->message = d->missing_words;
  }
  return missing;
}

// A call refused by its form before anything runs: a singular key beside
// its plural, an id that names no object.
std::optional<CommandResult> refusal_of_form(Engine& engine, const CommandDescriptor& row, std::string_view id,
                                             const json::Value& params) {
  if (std::optional<std::string> wrong = wrong_singular_beside_plural(row, params))
    return refused_unrun(CommandError::invalid_params(std::string(id), std::move(*wrong)));
  if (std::optional<std::string> unknown = unknown_object_id(engine, row, params))
    return refused_unrun(CommandError::not_available(std::string(id), std::move(*unknown)));
  return std::nullopt;
}

// A declared command's call checked against its declaration once the
// command can run, before anything runs: what its handler is handed (the
// call with the declared defaults filled in), the rules between values it
// breaks and the command keeps, and an own_check member's number past its
// range, as the declaration words it.
struct DeclaredCall {
  std::optional<json::Value> completed;
  std::vector<std::string> rule_warnings;
  std::optional<std::string> own_range_fault;
};
std::optional<CommandResult> refusal_by_declaration(Engine& engine, const CommandDescriptor& row,
                                                    std::string_view id, const json::Value& params,
                                                    const std::optional<MissingParameter>& missing,
                                                    DeclaredCall& call) {
  if (!row.declared) return std::nullopt;
  // A key the command does not take is refused by name before anything
  // runs, also where a required parameter is left out: the key is most
  // often that one misspelt ("paths" for "path"), and the handler would
  // run without either. A required parameter left out is refused first,
  // in its words.
  if (missing) {
    if (std::optional<std::string> unknown = undeclared_parameter(*row.declared, params))
      return refused_unrun(CommandError::invalid_params(std::string(id), std::move(*unknown)));
    return std::nullopt;
  }
  std::string_view refusal_id;
  auto checked = read_declared_params_for_handler(*row.declared, params, call.own_range_fault, refusal_id);
  if (!checked)
    return refused_unrun(
        CommandError::invalid_params(std::string(refusal_id.empty() ? id : refusal_id), std::move(checked.error())));
  call.completed = std::move(checked->values);
  for (const ValueRule& rule : row.declared->rules) {
    std::optional<RuleBreach> breach = rule.check(engine, DeclaredView(*call.completed));
    if (!breach) continue;
    if (!breach->kept) return refused_unrun(CommandError::invalid_params(std::string(id), std::move(breach->words)));
    call.rule_warnings.push_back(std::move(breach->words));
  }
  // With no document open, what no document holds (a language) is still
  // looked up.
  const DocumentSlot* slot = active_slot(engine);
  if (std::optional<std::string> unnamed =
          unnamed_lookup(slot ? slot->document.get() : nullptr, *row.declared, *call.completed))
    return refused_unrun(CommandError::invalid_params(std::string(id), std::move(*unnamed)));
  return std::nullopt;
}

// What the run is measured against once it has run: the active document
// before it, whether it is typing that may join the step the last typed
// text made (and the selection it joins by), whether it runs inside
// another command's edit.
struct RunStart {
  DocumentBefore before;
  bool typing = false;
  std::optional<SelectionState> selection_before;
  bool inside_an_edit = false;
};
RunStart note_run_start(Engine& engine, const GateRules& gate) {
  RunStart start;
  if (auto* slot = active_slot(engine))
    start.before = {slot->document, slot->uid, slot->undo_list.size(), slot->redo_list.size()};
  start.typing = gate.joins_typing && t_editing_runs == 0 && t_typed_at_keys > 0;
  if (start.typing && !current_typing_format(engine))
    if (auto* slot = active_slot(engine)) start.selection_before = slot->selection;
  start.inside_an_edit = t_editing_runs > 0;
  return start;
}

CommandResult run_handler(Engine& engine, const CommandDescriptor& row, const json::Value& handed) {
  EditingRun editing(row.edits_document);
  return row.run ? row.run(engine, DeclaredView(handed)) : CommandResult(fail(CommandError::message("command has no handler")));
}

// What the handler's answer is held to, each turning it into a refusal
// (with what the handler did taken back by the guard): the missing
// parameter's own refusal kept, a parameter fault noted while it ran, the
// rules' warnings added; an own_check member's number past its range the
// handler took without a word; groups nested past what a file holds;
// what a file would not open as it is on the state the edit leaves, the
// rules between values it now breaks said. True when the answer is final.
bool settle_answer(Engine& engine, const CommandDescriptor& row, std::string_view id,
                   const std::optional<MissingParameter>& missing, const ParamFaultScope& faults,
                   DeclaredCall& call, const RunStart& start, CommandResult& result) {
  if (missing && !result && result.error().kind == CommandError::Kind::InvalidParams &&
      names_parameter(result.error().text, *missing))
    return true;
  if (faults.fault()) {
    result = fail(CommandError::invalid_params(std::string(id), *faults.fault()));
    return true;
  }
  if (!result) return true;
  add_answer_warnings(*result, std::move(call.rule_warnings));
  if (call.own_range_fault) {
    note_param_fault(*call.own_range_fault);
    result = fail(CommandError::invalid_params(std::string(id), std::move(*call.own_range_fault)));
    return true;
  }
  const DocumentBefore& before = start.before;
  if (start.inside_an_edit || !before.document || !row.edits_document) return false;
  const auto* slot = active_slot(engine);
  if (!slot || slot->uid != before.uid || slot->document.get() == before.document.get()) return false;
  // Groups nested past what a document file holds are refused: the
  // document would open and never save.
  if (edit_nests_too_deep(*slot->document, *before.document)) {
    result = fail(CommandError::message(fmt::format(
        "groups would be nested deeper than {} levels, more than a document file holds", doc::kMaxSavedGroupDepth)));
    return true;
  }
  // An edit is held to what the document's records declare on the state it
  // leaves, whichever command made it: what a file would not open as it is
  // (a number past its record's range, more pages than a document holds)
  // is refused by name, and a rule between values the state now breaks
  // where the rule keeps it (insets wider than their frame) is said, as
  // setting the value directly says it.
  if (std::optional<std::string> fault = doc::new_stored_fault(*before.document, *slot->document)) {
    result = fail(CommandError::invalid_params(std::string(id), std::move(*fault)));
    return true;
  }
  std::vector<std::string> breaches = new_rule_breaches(*before.document, *slot->document);
  // What the command's own rule said already is not said twice.
  std::erase_if(breaches, [&](const std::string& words) { return breach_said(*result, words); });
  add_answer_warnings(*result, std::move(breaches));
  return false;
}

// The run recorded: the slot settled, a transform kept for Transform
// Again, the undo step pushed as soon as the command has changed the
// document (so that Smart Text Reflow finds the document from before the
// command on top of the undo list) and again for a change only the reflow
// or the caption refresh made, the typing step kept open or ended, the
// journal's entry. Where the caption refresh would take the whole change
// back, `result` becomes the refusal and nothing is recorded.
void record_run(Engine& engine, const CommandDescriptor& row, std::string_view id, const json::Value& params,
                const json::Value& handed, const GateRules& gate, bool state_changing, RunStart& start,
                CommandResult& result) {
  if (auto* slot = active_slot(engine)) settle_slot_after_command(*slot);
  if (gate.transform_again)
    if (auto* slot = active_slot(engine)) record_transform_again(engine, *slot, id, handed);

  const bool outermost = is_outermost_run(engine);
  const bool records_step = !start.inside_an_edit;
  DocumentBefore& before = start.before;
  // Text edited in a live caption is written over by the caption refresh
  // below (its text follows its source): a command whose whole change the
  // refresh takes back is refused, where it answered a success that left an
  // undo step and changed nothing.
  if (records_step && before.document && row.edits_document && engine.hooks().refresh_live_captions &&
      caption_takes_back(engine, before)) {
    result = fail(CommandError::not_available(std::string(id), "the text of a live caption follows its source"));
    return;
  }
  bool typed_step = false;
  auto record_step = [&] {
    if (records_step && before.document && row.edits_document)
      if (auto* slot = active_slot(engine);
          slot && slot->uid == before.uid && slot->document.get() != before.document.get() && !slot->interaction) {
        if (kept_unchanged_document(*slot, before.document, before.undo_length, before.redo_length)) return;
        typed_step = start.typing;
        if (start.selection_before && join_typing_step(*slot, before, *start.selection_before, row.label)) {
          before.document = nullptr;
          return;
        }
        push_undo_entry(*slot, UndoEntry{std::string(row.label), std::exchange(before.document, nullptr), slot->selection});
      }
  };
  record_step();

  if (row.edits_document) after_edit(engine, result);
  record_step();
  // The typing step stays open for the text typed next; any other command
  // that changes something ends every slot's.
  if (records_step && typed_step) {
    if (auto* slot = active_slot(engine)) slot->typing_step = DocumentSlot::TypingStep{slot->document, slot->selection};
  } else if (records_step && state_changing) {
    for (DocumentSlot& slot : engine.slots) slot.typing_step.reset();
  }

  if (outermost && row.changes_state) engine.journal.push_back({std::string(id), params});
  clear_stale_search_cursor(engine);
}

// The gate: a command's call checked, run and settled, each step above.
CommandResult run_guarded(Engine& engine, std::string_view id, const json::Value& given_params,
                          const ParamFaultScope& faults) {
  const CommandDescriptor* row = engine.table().find(id);
  if (!row) return fail(unknown_command_error(engine.table(), id));
  const NormalCall call_given(*row, given_params);
  const json::Value& params = call_given.value();
  const std::optional<MissingParameter> missing = missing_parameter(*row, params);
  if (std::optional<CommandResult> refused = refusal_of_form(engine, *row, id, params)) return std::move(*refused);
  const GateRules& gate = row->gate;
  const bool state_changing = row->changes_state || row->edits_document;
  if ((state_changing && !gate.keeps_interaction) || gate.writes_out) abort_pending_interaction(engine);
  if (row->check)
    if (std::optional<CommandResult> refused = refusal_by_check(engine, *row, id, params, faults)) return *refused;
  DeclaredCall call;
  if (std::optional<CommandResult> refused = refusal_by_declaration(engine, *row, id, params, missing, call))
    return std::move(*refused);
  const json::Value& handed = call.completed ? *call.completed : params;
  if (missing) note_param_fault(missing->message);
  if (state_changing && !gate.keeps_merge_preview)
    if (auto* slot = active_slot(engine)) leave_merge_preview(*slot);
  clear_stale_search_cursor(engine);

  RunStart start = note_run_start(engine, gate);
  CommandResult result = run_handler(engine, *row, handed);
  if (settle_answer(engine, *row, id, missing, faults, call, start, result)) return result;
  record_run(engine, *row, id, params, handed, gate, state_changing, start, result);
  return result;
}

}  // namespace

TypedAtKeys::TypedAtKeys() { ++t_typed_at_keys; }
TypedAtKeys::~TypedAtKeys() { --t_typed_at_keys; }

std::uint64_t unrun_refusals_on_this_thread() { return t_unrun_refusals; }

std::vector<std::uint64_t> selection_waiver_ids(const CommandDescriptor& row, const json::Value& params) {
  std::vector<std::uint64_t> ids;
  if (ids_of(row) == IdsOf::kNone || !params.is_object()) return ids;
  if (const json::Value* list = given_param(params, "ids")) {
    if (list->is_array()) {
      for (const auto& v : *list->as_array())
        if (auto n = v.as_u64()) ids.push_back(*n);
      return ids;
    }
    note_wrong_param_type("ids", "an array of object ids");
  }
  if (given_param(params, "id"))
    if (std::optional<std::uint64_t> n = read_uint_param(params, "id")) ids.push_back(*n);
  return ids;
}

void located_fault(const std::string& what, std::source_location where) { throw LocatedFault(what, where); }

namespace {

std::terminate_handler g_previous_terminate = nullptr;

// The text a fault carries; "unknown panic" for one that carries none.
std::string fault_message_text(const std::exception_ptr& fault) {
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown panic";
  }
}

void guard_hook() {
  if (std::exception_ptr fault = std::current_exception()) {
    try {
      std::rethrow_exception(fault);
    } catch (const LocatedFault& e) {
      log_fault(e.what(), &e.where());
    } catch (...) {
      log_fault(fault_message_text(fault), nullptr);
    }
  }
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

void install_guard_hook() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous_terminate = std::set_terminate(guard_hook); });
}

void abort_pending_interaction(Engine& engine) {
  if (!engine.pending_composition) return;
  PendingComposition pending = *engine.pending_composition;
  engine.pending_composition.reset();
  for (auto& slot : engine.slots) {
    if (slot.uid != pending.uid) continue;
    if (!slot.interaction) return;
    InteractionSnapshot snap = std::move(*slot.interaction);
    slot.interaction.reset();
    slot.document = std::move(snap.document);
    slot.selection = std::move(snap.selection);
    slot.generation = saturating_add(slot.generation, 1);
    return;
  }
}

CommandResult execute_command(Engine& engine, std::string_view id, const json::Value& params) {
  // An edit from outside a gesture under way (an agent's, a script's) ends
  // the gesture first, keeping what it showed: the gesture's release would
  // otherwise put back the document from before it and throw the edit away.
  // It is ended before anything is kept for a refusal, which leaves it ended.
  if (engine.command_depth == 0 && !applying_tool_actions() && gesture_is_live(engine))
    if (const CommandDescriptor* row = engine.table().find(id); row && row->edits_document)
      end_live_gesture(engine, true);
  GuardKeep keep;
  keep.slots = clone_document_slots(engine.slots);
  keep.active = engine.active;
  if (const DocumentSlot* slot = active_slot(engine)) keep.generation = slot->generation;
  keep.journal_length = engine.journal.size();
  keep.pending_composition = engine.pending_composition;
  keep.conveyor = engine.conveyor;
  keep.clipboard_text = engine.clipboard_text;
  keep.clipboard_document = engine.clipboard_document;
  keep.place_cursor = engine.place_cursor;
  keep.caret_format = engine.caret_format;
  keep.prefs = engine.prefs;
  RunningCommand running(engine);
  ParamFaultScope faults;
  // The command's changes to stories' texts, which its commit moves the
  // ranges kept beside those texts by.
  const doc::TextEditRecording text_edits;
  try {
    CommandResult result = run_guarded(engine, id, params, faults);
    if (faults.fault()) param_fault_restore(engine, keep);
    else if (!result && engine.command_depth <= 1 && documents_changed(engine, keep)) refusal_restore(engine, keep);
    // A number that is not finite has no JSON text: every caller (a script,
    // the MCP server, the control port) is given null in its place rather
    // than a result it cannot write.
    if (result) *result = json::with_null_for_non_finite(std::move(*result));
    else cut_echoed_values(result.error());
    return result;
  } catch (const LocatedFault& e) {
    log_fault(e.what(), &e.where());
    return fault_restore(engine, id, keep, e.what());
  } catch (...) {
    const std::string message = fault_message_text(std::current_exception());
    log_fault(message, nullptr);
    return fault_restore(engine, id, keep, message);
  }
}

}  // namespace qw::engine
