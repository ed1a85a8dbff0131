/*
 * Creates engines and document slots, and carries out the steps that move a slot from one document
 * record to the next. Adding, activating or closing a slot keeps `active` in step with the slot
 * list, drops the running search and takes the slot being left out of its merge preview.
 * commit_document publishes an edited document as a new record and raises the slot's generation,
 * by which a search cursor is found stale. The commit doesn't push the undo step; push_undo_entry
 * does that separately.
 */
#include "qw/engine/engine.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>

#include "qw/base/utf8.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/text_splices.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/undo_history.hpp"

namespace qw::engine {
namespace {

// Starts at 1, so 0 can stand for no slot. The counter is shared by all engines, and a uid isn't
// handed out again when its document is closed.
std::atomic<std::uint64_t> g_next_slot_uid{1};

}  // namespace

// An unsigned sum that wrapped is smaller than its operands, and the maximum is returned instead.
// A generation at the maximum stays there rather than going back to 0.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = a + b;
  return r < a ? std::numeric_limits<std::uint64_t>::max() : r;
}

const CommandTable& Engine::table() const { return *context->table; }

std::uint64_t next_document_uid() { return g_next_slot_uid.fetch_add(1); }

Engine create_engine(std::shared_ptr<const EngineContext> context) {
  install_guard_hook();
  Engine e;
  e.prefs = make_default_prefs();
  e.context = std::move(context);
  if (e.hooks().make_tool) e.tool = e.hooks().make_tool("selection");
  e.composition_cache = compose::make_composition_cache();
  return e;
}

compose::CompositionCache* composition_cache_of(const Engine& engine) { return engine.composition_cache.get(); }

// Borrows the engine's cache when there is one, so the engine must outlive this object; otherwise
// it owns a cache of its own.
ExportCache::ExportCache(const Engine& engine) : cache(composition_cache_of(engine)) {
  if (!cache) {
    own = compose::make_composition_cache();
    cache = own.get();
  }
}

Engine create_engine(const CommandTable& table) {
  auto context = std::make_shared<EngineContext>();
  context->table = std::make_shared<const CommandTable>(table);
  return create_engine(std::move(context));
}

Engine create_engine() {
  static const CommandTable core = build_command_table(core_command_groups());
  return create_engine(core);
}

DocumentSlot make_document_slot(doc::Document document, std::optional<std::string> path) {
  DocumentSlot slot;
  // Read before the move below, which may leave `document` without its layers. 0 stands for a
  // document with no layer.
  std::uint64_t first_layer = document.layers.empty() ? 0 : document.layers.front().id.value;
  slot.document = std::make_shared<doc::Document>(std::move(document));
  // Both point to one record, which is how the document counts as unmodified;
  // make_unsaved_document_slot clears this reference for the opposite.
  slot.saved_document = slot.document;
  slot.path = std::move(path);
  slot.uid = next_document_uid();
  slot.active_layer = first_layer;
  return slot;
}

DocumentSlot make_unsaved_document_slot(doc::Document document, std::optional<std::string> path) {
  DocumentSlot slot = make_document_slot(std::move(document), std::move(path));
  slot.saved_document.reset();
  return slot;
}

void leave_merge_preview(DocumentSlot& slot) {
  slot.merge_preview_record.reset();
  if (slot.merge_preview_original) {
    slot.document = std::move(*slot.merge_preview_original);
    // Moving the content out leaves the optional engaged; without the reset the next call would
    // put the emptied reference into the slot.
    slot.merge_preview_original.reset();
    slot.generation = saturating_add(slot.generation, 1);
  }
}

DocumentSlot* active_slot(Engine& engine) {
  if (!engine.active || *engine.active >= engine.slots.size()) return nullptr;
  return &engine.slots[*engine.active];
}

const DocumentSlot* active_slot(const Engine& engine) {
  if (!engine.active || *engine.active >= engine.slots.size()) return nullptr;
  return &engine.slots[*engine.active];
}

std::size_t add_document_slot(Engine& engine, DocumentSlot slot) {
  engine.find_state.reset();
  // Done before push_back, which can move the slots and leave `s` dangling.
  if (auto* s = active_slot(engine)) leave_merge_preview(*s);
  engine.slots.push_back(std::move(slot));
  engine.active = engine.slots.size() - 1;
  return *engine.active;
}

void activate_document_slot(Engine& engine, std::size_t index) {
  if (index >= engine.slots.size() || engine.active == index) return;
  engine.find_state.reset();
  if (auto* s = active_slot(engine)) leave_merge_preview(*s);
  engine.active = index;
}

void close_document_slot(Engine& engine, std::size_t index) {
  // The preview is left and the recovery hook run while the slot is still in the list, so `index`
  // still names it. The hook, when set, runs even for an index out of range.
  if (engine.active == index && index < engine.slots.size()) leave_merge_preview(engine.slots[index]);
  if (engine.hooks().discard_recovery_copies) {
    std::optional<std::string> folder = engine.recovery_dir;
    engine.hooks().discard_recovery_copies(engine, index, folder);
  }
  if (index >= engine.slots.size()) return;
  engine.find_state.reset();
  engine.slots.erase(engine.slots.begin() + static_cast<std::ptrdiff_t>(index));
  // The slot that moved into the closed one's place becomes active, or the last one when the end
  // was closed: closing index 2 of three activates 1.
  if (engine.slots.empty())
    engine.active.reset();
  else
    engine.active = std::min(index, engine.slots.size() - 1);
}

doc::Document clone_document_snapshot(const doc::Document& document) {
  // Copying the record shares its spreads, stories, styles and assets and
  // copies the rest.
  return document;
}

Result<DocumentSlot*, CommandError> get_active_document_slot(Engine& engine) {
  if (auto* s = active_slot(engine)) return s;
  return fail(CommandError::no_active_document());
}

Result<const DocumentSlot*, CommandError> get_active_document_slot(const Engine& engine) {
  if (auto* s = active_slot(engine)) return s;
  return fail(CommandError::no_active_document());
}

std::string get_document_display_name(const DocumentSlot& slot) {
  if (slot.path) {
    std::filesystem::path p(*slot.path);
    std::string name = p.filename().string();
    // A path ending in a separator has an empty file name; such a path falls back to the
    // document's title.
    if (!name.empty() && name != "." && name != "..") {
      if (utf8::is_valid(name)) return name;
      return utf8::from_u32(utf8::to_u32(name));  // malformed bytes become U+FFFD
    }
  }
  return slot.document ? slot.document->title : std::string();
}

void push_undo_entry(DocumentSlot& slot, UndoEntry entry) {
  // The command's text edit goes with its step when it is the step's whole
  // way from the entry's document to the slot's.
  std::optional<TextEditNote> told = std::exchange(slot.text_edit, std::nullopt);
  if (told && is_record(told->before, entry.document) && is_record(told->after, slot.document))
    entry.edit_after = std::move(told);
  push_history_entry(slot.undo_list, std::move(entry), slot.saved_document);
  slot.redo_list.clear();
  // A limit of 0 works as 1, so the step just pushed stays.
  if (slot.undo_list.size() > std::max<std::uint64_t>(slot.undo_limit, 1)) slot.undo_list.pop_front();
}

void end_typing_step(DocumentSlot& slot) { slot.typing_step.reset(); }

void note_text_edit(const Engine& engine, DocumentSlot& slot, const DocumentRef& before, StoryId story,
                    std::size_t at, std::size_t removed, std::size_t inserted, std::uint64_t rev) {
  slot.text_edit.reset();
  if (!before || !slot.document || before == slot.document) return;
  const auto was = before->stories.find(story);
  const auto now = slot.document->stories.find(story);
  if (was == before->stories.end() || now == slot.document->stories.end()) return;
  const std::size_t was_size = was->second->text.size();
  // The edit must explain the new text: a size of 10 with 2 removed and 5 inserted must become 13,
  // and the story must carry the given revision. `at` is tested before `was_size - at`, which
  // would otherwise wrap.
  if (now->second->rev != rev || at > was_size || removed > was_size - at ||
      now->second->text.size() != was_size - removed + inserted)
    return;
  slot.text_edit = TextEditNote{story, at, removed, inserted, before, slot.document};
  // The composition cache learns it too: the next drawing of the story
  // need not compare its text with the one composed before.
  if (compose::CompositionCache* cache = composition_cache_of(engine))
    compose::note_text_change(*cache, was->second.ptr(), now->second.ptr(), at, removed, inserted);
}

void run_after_edit_refreshes(const Engine& engine, doc::Document& edited) {
  const EngineHooks& hooks = engine.hooks();
  if (hooks.reconcile_merge_placeholders) hooks.reconcile_merge_placeholders(edited);
  if (hooks.refresh_flex_layouts) hooks.refresh_flex_layouts(edited);
  if (hooks.refresh_endnote_story) hooks.refresh_endnote_story(edited);
}

bool search_cursor_is_valid(const SearchCursor& cursor, const DocumentSlot& slot) {
  // The expired test matters when the slot has no document: a dead reference locks to null and
  // would compare equal.
  return cursor.slot == slot.uid && !cursor.document.expired() && cursor.document.lock().get() == slot.document.get() &&
         cursor.generation == slot.generation && cursor.selection == slot.selection;
}

void commit_document(Engine& engine, DocumentSlot& slot, doc::Document edited, SelectionState selection) {
  slot.selection = std::move(selection);
  commit_document(engine, slot, std::move(edited));
}

void commit_document(Engine& engine, DocumentSlot& slot, doc::Document edited) {
  // The ranges kept beside the stories' texts follow the edit before the
  // refreshes read them.
  if (slot.document) doc::follow_text_edits(*slot.document, edited);
  run_after_edit_refreshes(engine, edited);
  // A new record is made rather than the old one changed, because undo steps and the saved
  // document may still share the old one.
  slot.document = std::make_shared<doc::Document>(std::move(edited));
  slot.generation = saturating_add(slot.generation, 1);
  engine.find_state.reset();
}

}  // namespace qw::engine
