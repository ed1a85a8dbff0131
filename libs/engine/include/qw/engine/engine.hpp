#pragma once
// The engine: the one object through which everything edits documents. It
// owns the open documents (one DocumentSlot each), the active index, the
// preferences and the state that commands keep between calls.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/shared.hpp"
#include "qw/base/shared_deque.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/library.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/prefs.hpp"

#include "qw/compose/composition_cache.hpp"

namespace qw::engine {

class CommandTable;
class Tool;
struct SpreadPlacement;

using DocumentRef = std::shared_ptr<const doc::Document>;

// A table cell of a story (its table's id, row and column), or one of the
// story's footnotes: `table` kFootnoteCellTable, `row` the footnote's id
// (any 64-bit id a document holds), `column` 0.
struct CellRef {
  std::uint64_t table = 0;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  bool operator==(const CellRef&) const = default;
};

// The text insertion point or text selection; the caret sits at `focus`.
struct TextCaret {
  StoryId story;
  std::size_t anchor = 0;
  std::size_t focus = 0;
  std::optional<ItemId> frame;
  std::optional<CellRef> cell;
  bool operator==(const TextCaret&) const = default;
};

struct CellSelection {
  StoryId story;
  std::uint64_t table = 0;
  std::uint32_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  bool operator==(const CellSelection&) const = default;
};

struct AnchorRef {
  std::uint64_t item = 0;
  std::uint64_t subpath = 0;
  std::uint64_t anchor = 0;
  bool operator==(const AnchorRef&) const = default;
};

struct SelectionState {
  std::vector<std::uint64_t> items;  // selection order
  bool content = false;
  std::vector<AnchorRef> anchors;
  std::optional<TextCaret> text;
  std::optional<CellSelection> cells;
  std::optional<std::uint64_t> key;
  std::optional<std::size_t> page;
  bool operator==(const SelectionState&) const = default;
};

// The character attributes the next typed text takes, recorded at a caret
// for one document slot; it applies only while that slot's text selection
// has the same story, cell and range.
struct TypingFormat {
  TextCaret selection;
  doc::CharAttrs attrs;
  // Attribute keys, as the caller wrote them, that the typed text clears.
  std::vector<std::string> clear;
  std::uint64_t slot = 0;  // the slot's document uid
  bool operator==(const TypingFormat&) const = default;
};

enum class SearchScopeKind : std::uint8_t { kDocument, kStory, kSelection, kStoryById };

struct SearchScope {
  SearchScopeKind kind = SearchScopeKind::kDocument;
  StoryId story;  // for kStoryById
  bool operator==(const SearchScope&) const = default;
};

struct SearchQuery {
  std::string find;  // as given, before its codes are translated
  bool grep = false;
  bool case_sensitive = false;
  bool whole_word = false;
  bool operator==(const SearchQuery&) const = default;
};

// One stretch of a story to search; on character boundaries.
struct SearchRange {
  StoryId story;
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const SearchRange&) const = default;
};

// Where the last text search stopped, so the next one can go on from there.
// It belongs to one slot, one document record (held weakly and compared by
// identity) and one selection; any edit or selection change ends it.
struct SearchCursor {
  SelectionState selection;
  std::optional<std::size_t> last_match_end;
  SearchScope scope;
  SearchQuery query;
  std::vector<SearchRange> ranges;
  std::vector<std::size_t> order;  // indexes into `ranges`, in visiting order
  std::weak_ptr<const doc::Document> document;
  std::uint64_t slot = 0;
  std::uint64_t generation = 0;
  std::size_t order_index = 0;
  std::size_t position = 0;  // absolute offset where the next search starts
};

// A long story's text an undo or redo entry leaves out of its document:
// the bytes where it differs from the same story's text in the entry above
// it on its list (the state after it, or for redo before it).
struct TextLeftOut {
  StoryId story;
  std::size_t at = 0;            // where the two texts begin to differ
  std::size_t above_length = 0;  // bytes of the text above that `bytes` replace
  std::size_t above_size = 0;    // the whole text above
  std::string bytes;
};

// What a command that edited one story's text knows of its edit: bytes
// [at, at + removed) of the story's text in `before` became `inserted`
// bytes in `after`, and nothing else of that text changed. Held weakly, the
// two documents are told apart by identity alone; the undo list reads it
// instead of comparing the texts (a book's story is megabytes long).
struct TextEditNote {
  StoryId story;
  std::size_t at = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
  std::weak_ptr<const doc::Document> before;
  std::weak_ptr<const doc::Document> after;
};

// A step of the undo or redo list. Only the top entry of a list is sure to
// hold its whole document: one below it may hold its long stories without
// their texts, kept in `left_out` (undo_history.hpp).
struct UndoEntry {
  std::string label;
  DocumentRef document;
  SelectionState selection_state;
  std::vector<TextLeftOut> left_out;
  // The edit from this step's document to the one that followed it, when
  // the command that made the step told it.
  std::optional<TextEditNote> edit_after;
};

// An undo or redo list, oldest step first. The guard copies every slot
// before each command: the copy shares the steps, and the command's push
// copies none it does not change.
using UndoList = SharedDeque<UndoEntry>;

struct CommandCall {
  std::string id;
  json::Value params;
  bool operator==(const CommandCall&) const = default;
};
using JournalEntry = CommandCall;
using TransformAgainEntry = CommandCall;

// A request left for the interface, a JSON object whose "kind" says what
// it asks: a notice with its text, a dialog to open, a change of the view,
// or a file to pick (with its purpose, "place" for "file.place").
using InterfaceRequest = json::Value;

struct InteractionSnapshot {
  std::string label;
  DocumentRef document;
  SelectionState selection;
  std::optional<CommandCall> last_update;
};

// One recovery entry that holds a document: the folder as the caller gave
// it and the entry's uid.
struct RecoveryRecord {
  std::string folder;
  std::uint64_t uid = 0;
  bool operator==(const RecoveryRecord&) const = default;
};

struct PendingComposition {
  std::uint64_t uid = 0;
  std::size_t length = 0;
};

struct DocumentSlot {
  DocumentRef document;
  SelectionState selection;
  UndoList undo_list;
  UndoList redo_list;
  std::uint64_t undo_limit = 1000;
  std::optional<std::string> path;
  std::uint64_t generation = 1;
  std::uint64_t saved_generation = 1;
  DocumentRef saved_document;
  std::uint64_t active_layer = 0;
  std::optional<InteractionSnapshot> interaction;
  std::vector<RecoveryRecord> recovery_records;
  bool show_parents = false;
  std::uint64_t uid = 0;
  std::optional<DocumentRef> merge_preview_original;
  std::optional<std::uint32_t> merge_preview_record;
  // Keeps the fonts of the document's `Document Fonts` folder registered;
  // the set goes when its last holder drops it.
  std::shared_ptr<void> document_fonts;
  // The text edit of the command that made the document, told by it for
  // the undo step it records (see TextEditNote); read only while its
  // documents are the step's and the slot's.
  std::optional<TextEditNote> text_edit;
  // While text typed next joins the typing step on top of the undo list:
  // the document and the selection the last typed text left. Any other
  // command ends the step, and so does end_typing_step (the interface's
  // word for a pause in the typing).
  struct TypingStep {
    std::weak_ptr<const doc::Document> after;
    SelectionState selection;
  };
  std::optional<TypingStep> typing_step;

  // Modified exactly when the shown and the saved document are different
  // records (identity, not content).
  bool modified() const { return document.get() != saved_document.get(); }
};

// What Smart Text Reflow did after a command: the story it flowed, the
// pages it added (fewer than none when it gave pages back) and whether the
// story is still overset.
struct ReflowOutcome {
  std::uint64_t story = 0;
  std::int64_t pages = 0;
  bool overset = false;
};

// Services of higher subsystems that the engine calls at fixed points of a
// command. Each may be left empty; the step it serves is then skipped.
struct EngineHooks {
  // After a fault inside a command: write recovery copies.
  std::function<Status(Engine&, const std::string& folder)> recovery_save_after_failure;
  // When a slot closes: remove its recovery copies.
  std::function<void(Engine&, std::size_t index, const std::optional<std::string>& folder)>
      discard_recovery_copies;
  // Keeps the primary story flowing through pages; what it did when it
  // changed the given document, so that the command's answer can say it.
  std::function<std::optional<ReflowOutcome>(Engine&, DocumentSlot&)> smart_text_reflow;
  // Refreshes live captions in `doc`; true when something changed.
  std::function<bool(doc::Document& doc)> refresh_live_captions;
  // Makes the canvas tool with the given id (never null when set).
  std::function<std::shared_ptr<Tool>(std::string_view tool_id)> make_tool;
  // Where each spread of `doc` (or each parent spread) sits on the canvas.
  std::function<std::vector<SpreadPlacement>(const doc::Document& doc, bool parents)> spread_layout;
  // The after-edit refreshes that every committing handler runs on its
  // copy, in this order: data-merge placeholders, flex layouts, the
  // endnote story.
  std::function<void(doc::Document&)> reconcile_merge_placeholders;
  std::function<void(doc::Document&)> refresh_flex_layouts;
  std::function<void(doc::Document&)> refresh_endnote_story;
  // Places a file that is not text (image, PDF page, SVG, EPS, video or
  // sound) for "file.place": the parameters, the source name, its bytes
  // and the path it was read from (none for inline content).
  std::function<Result<json::Value, CommandError>(Engine&, const DeclaredView& params, const std::string& name,
                                                  std::vector<std::uint8_t> bytes,
                                                  const std::optional<std::string>& path)>
      place_graphic_file;
};

// What an engine is made with: the command table it runs and the services
// of the layers above it. The command layer builds one for the process
// (its table holds every command module's rows); tests build their own.
struct EngineContext {
  std::shared_ptr<const CommandTable> table;
  EngineHooks hooks;
};

// A request a command leaves for the interface, in its JSON form: an object
// whose "kind" is "dialog" (with "id" and "params"), "view" (with "params"),
// "pick" (with "purpose" and "params") or "notice" (with "text").
using InterfaceRequest = json::Value;

// The state of the other subsystems that the engine carries for them; each
// is created empty here and given meaning by the commands that use it.
struct Engine {
  std::vector<DocumentSlot> slots;
  std::optional<std::size_t> active;
  Prefs prefs;
  compose::CompositionCacheRef composition_cache;
  std::shared_ptr<Tool> tool;
  std::vector<JournalEntry> journal;
  std::optional<TypingFormat> caret_format;
  std::optional<SearchCursor> find_state;
  std::optional<std::string> recovery_dir;
  std::vector<InterfaceRequest> interface_requests;
  // The transform steps "transform.again" repeats, each a command with its
  // parameters less the target ids, and the selection they were applied to.
  std::vector<TransformAgainEntry> transform_history;
  std::vector<std::uint64_t> transform_selection;
  bool transform_in_interaction = false;
  std::optional<PendingComposition> pending_composition;
  // A press landed inside the selected text: the release decides between
  // a click and a drag of that text.
  bool press_in_selection = false;
  // Names new documents ("Untitled-N"); raised by every "file.new".
  std::uint32_t new_document_count = 0;
  // The engine's own clipboard, shared by all its documents and outliving
  // them: the last copied text (with its formats) and its plain text, and
  // the last copied items as a small document of their own.
  struct TextClipboard {
    std::shared_ptr<const doc::Story> slice;
    std::string plain;
    // The text variables of the document it was copied from: its markers
    // name them by their places in this list.
    std::vector<doc::TextVariable> variables;
  };
  std::optional<TextClipboard> clipboard_text;
  using ObjectClipboard = std::shared_ptr<const doc::Document>;
  ObjectClipboard clipboard_document;
  // The open book and the file it is saved to; the book commands' own.
  struct OpenBook {
    std::string path;
    doc::Book book;
  };
  std::optional<OpenBook> book;
  // A graphic loaded for placing and not yet put down: an asset of the
  // active document named by id, its natural size in points and the part
  // of it shown. Emptied by a drop and by switching to another tool.
  struct PlaceCursor {
    doc::AssetId asset = 0;
    double width = 0;
    double height = 0;
    std::optional<Box> crop;  // x0, y0 and x1, y1 within the natural size
  };
  std::optional<PlaceCursor> place_cursor;
  // The open object library, shared by all documents: its items and the
  // file it is written to after every change (none for a library read
  // from JSON text, which lives only here).
  struct OpenLibrary {
    doc::Library library;
    std::optional<std::string> path;
  };
  std::optional<OpenLibrary> library;
  // Objects collected to be placed again, oldest first: each the snippet
  // package of one object and a name for its kind. Never saved. The bytes
  // are shared, so that a command's run keeps the conveyor as it found it
  // (to put it back when the command is refused) without copying them.
  struct ConveyorEntry {
    std::string name;
    std::shared_ptr<const std::vector<std::uint8_t>> snippet;
  };
  std::vector<ConveyorEntry> conveyor;
  // Command runs in progress on this engine, the outermost included; a
  // run started from inside another records no undo step of its own.
  int command_depth = 0;

  // The table and hooks this engine was made with; never null.
  std::shared_ptr<const EngineContext> context;

  const CommandTable& table() const;
  const EngineHooks& hooks() const { return context->hooks; }
};

// A new engine: no documents, default preferences, the selection tool when
// the context has a tool maker, and an empty composition cache of its own.
Engine create_engine(std::shared_ptr<const EngineContext> context);
// An engine over the given table without hooks (the table is copied).
Engine create_engine(const CommandTable& table);
// An engine over the engine core's own command groups, without hooks.
Engine create_engine();

// The process-wide document uid counter: 1 first, never the same value twice.
std::uint64_t next_document_uid();

DocumentSlot make_document_slot(doc::Document document, std::optional<std::string> path);
// The same for a document that holds work kept in no file yet (a merged
// document, a copy reopened from recovery): unsaved from the start, so
// that closing asks and recovery keeps it. Its saved record is none.
DocumentSlot make_unsaved_document_slot(doc::Document document, std::optional<std::string> path);
std::size_t add_document_slot(Engine& engine, DocumentSlot slot);
void activate_document_slot(Engine& engine, std::size_t index);
void close_document_slot(Engine& engine, std::size_t index);
void leave_merge_preview(DocumentSlot& slot);

// A snapshot copy: shares spreads, stories, styles and assets.
doc::Document clone_document_snapshot(const doc::Document& document);

Result<DocumentSlot*, CommandError> get_active_document_slot(Engine& engine);
Result<const DocumentSlot*, CommandError> get_active_document_slot(const Engine& engine);
DocumentSlot* active_slot(Engine& engine);
const DocumentSlot* active_slot(const Engine& engine);

std::string get_document_display_name(const DocumentSlot& slot);
void push_undo_entry(DocumentSlot& slot, UndoEntry entry);
// Text typed next into the slot starts an undo step of its own.
void end_typing_step(DocumentSlot& slot);

// The cursor still belongs to the slot: same slot, the very document
// record, the same generation and the same selection.
bool search_cursor_is_valid(const SearchCursor& cursor, const DocumentSlot& slot);

// Runs the after-edit refreshes on an edited copy.
void run_after_edit_refreshes(const Engine& engine, doc::Document& edited);

// The commit of an editing handler: runs the after-edit refreshes on the
// edited copy, puts it into the slot as a new record, raises the
// generation and drops the search cursor.
void commit_document(Engine& engine, DocumentSlot& slot, doc::Document edited);
// The same, with the selection the handler made on its copy.
void commit_document(Engine& engine, DocumentSlot& slot, doc::Document edited, SelectionState selection);

// Tells the undo step the running command records what it did to one
// story's text, after its commit: in `before` (the document it edited),
// bytes [at, at + removed) of the story became `inserted` bytes, and the
// edit left the story at edit counter `rev`. Noted only when the slot's
// document holds the story at that counter with the length the edit gives
// (nothing after the edit changed it); the step compares the texts
// otherwise. The engine's composition cache is told the same.
void note_text_edit(const Engine& engine, DocumentSlot& slot, const DocumentRef& before, StoryId story,
                    std::size_t at, std::size_t removed, std::size_t inserted, std::uint64_t rev);

// The engine's composition cache, or nullptr for an engine made without one.
compose::CompositionCache* composition_cache_of(const Engine& engine);

// The composition cache of the engine, or one of the command's own.
struct ExportCache {
  compose::CompositionCacheRef own;
  compose::CompositionCache* cache = nullptr;
  explicit ExportCache(const Engine& engine);
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

}  // namespace qw::engine
