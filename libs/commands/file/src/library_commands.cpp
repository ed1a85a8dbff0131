// Object libraries and the conveyor. Both carry page objects as snippets
// made from the selection and place them back through "snippet.place", so
// data-merge rows never travel with them and every placed package goes
// through the package loader's limits.
#include "qw/commands/file/library_commands.hpp"

#include <fmt/format.h>

#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/snippets.hpp"
#include "qw/doc/library_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "file_params.hpp"

namespace qw::commands {
namespace {

using engine::CommandResult;
using engine::Engine;

// Turns a formatted message into the invalid-parameters error of command `id`. The message is
// taken by value and moved on, so texts built with fmt::format can be passed directly.
CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

// `index` as a non-negative integer below `count`.
Result<std::size_t, CommandError> read_item_index(const engine::DeclaredView& params, std::size_t count, std::string_view id) {
  // The value is unsigned, so only the upper bound needs a test. With an empty library `count` is
  // 0 and every index is refused: index 0 gives "no item 0".
  const std::optional<std::uint64_t> index = read_id_param(params, "index");
  if (!index) return fail(invalid(id, "`index` required"));
  if (*index >= count) return fail(invalid(id, fmt::format("no item {}", *index)));
  return static_cast<std::size_t>(*index);
}

// Saves the changed copy first; it replaces the open library only when the
// file (if any) was written.
Result<void, CommandError> commit_library(Engine& engine, Engine::OpenLibrary changed) {
  if (auto saved = save_library_file(changed); !saved) return saved;
  engine.library = std::move(changed);
  return {};
}

// Copies the text out of the parameters into a string of its own. An absent key stays nullopt,
// which callers either test or replace through value_or.
std::optional<std::string> string_field(const engine::DeclaredView& params, std::string_view key) {
  return params.text(key).transform([](std::string_view s) { return std::string(s); });
}

// The name a new library item gets without `name`.
std::string default_item_name(const engine::DocumentSlot& slot) {
  // Needs at least one selected id, because front() below has no meaning on an empty selection;
  // cmd_library_add checks that before calling.
  const auto& ids = slot.selection.items;
  // Three selected objects give "3 objects". A single one is named by its own name, or by its
  // kind, such as "<image>", when that name is empty.
  if (ids.size() >= 2) return fmt::format("{} objects", ids.size());
  auto item = doc::item_by_id(*slot.document, ItemId{ids.front()});
  // An id the document does not hold gives an empty name, not an error.
  if (!item) return {};
  if (!(*item)->name.empty()) return (*item)->name;
  return object_kind_name(**item);
}

// The run of "snippet.place" with the stored snippet as `base64`: called
// directly, so its availability check does not run again and its errors
// keep its own id.
CommandResult place_snippet_text(Engine& engine, const engine::DeclaredView& params, std::string base64) {
  // The caller's parameters are copied with the snippet added, so spread, x and y reach the
  // placing code as they were given. The copy is a named local so that it outlives the view made
  // on it for the call.
  const json::Value call = engine::clone_params_with_field(params.call(), "base64", json::Value(std::move(base64)));
  return cmd_snippet_place(engine, engine::DeclaredView(call));
}

}  // namespace

// An availability check: nullopt means the command can run, a text says why it can't.
std::optional<std::string> require_open_library(const Engine& engine) {
  if (!engine.library) return "no library open";
  return std::nullopt;
}

// Content decides before shape: an oval holding an image is "<image>", and only an item with
// unassigned content is named by its shape.
std::string object_kind_name(const doc::Item& item) {
  switch (item.content.kind()) {
    case doc::ContentKind::kText: return "<text frame>";
    case doc::ContentKind::kGraphic: return "<image>";
    case doc::ContentKind::kGroup: return "<group>";
    case doc::ContentKind::kUnassigned: break;
  }
  switch (item.shape) {
    case doc::Shape::kRectangle: return "<rectangle>";
    case doc::Shape::kOval: return "<ellipse>";
    case doc::Shape::kPolygon: return "<polygon>";
    case doc::Shape::kGraphicLine: return "<line>";
    case doc::Shape::kPath:
    case doc::Shape::kGroup: break;
  }
  // Reached by plain paths, and by a group shape whose content is unassigned.
  return "<path>";
}

Result<void, CommandError> save_library_file(const Engine::OpenLibrary& library) {
  // A library without a path lives in memory only. That counts as saved, so commit_library goes on
  // to install the change.
  if (!library.path) return {};
  // The text comes from the argument and not from engine.library, which lets commit_library write
  // a changed copy before it becomes the open library.
  if (auto written = engine::write_file_checked(*library.path, doc::library_to_file_text(library.library)); !written)
    return fail(CommandError::message(std::move(written.error())));
  return {};
}

// Reduces a parse failure to its message, which cmd_library_open puts behind "not a library: ".
Result<doc::Library, std::string> parse_library_json(std::string_view text) {
  auto library = doc::library_from_text(text);
  if (!library) return fail(std::move(library.error().message));
  return std::move(*library);
}

// `index` is the item's position, the number library.place and library.remove take, so a listing
// is out of date once an earlier item is removed. The snippets are left out of the entries.
json::Value library_item_entries(const doc::Library& library) {
  json::Array out;
  for (std::size_t i = 0; i < library.items.size(); ++i) {
    const doc::LibraryItem& item = library.items[i];
    out.push_back(json::Value::object(
        {{"description", item.description}, {"index", std::uint64_t{i}}, {"name", item.name}}));
  }
  return json::Value(std::move(out));
}

CommandResult cmd_library_new(Engine& engine, const engine::DeclaredView& params) {
  Engine::OpenLibrary library{doc::Library{}, string_field(params, "path")};
  // With a path the empty library is written at once. If that fails, the library that was open
  // before stays open.
  if (auto saved = commit_library(engine, std::move(library)); !saved) return fail(saved.error());
  return json::Value();
}

CommandResult cmd_library_open(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "library.open";
  // Set only when the text is read from a file. For a library opened from `json` it stays nullopt,
  // so later changes to that library are kept in memory and written nowhere.
  std::optional<std::string> path;
  std::string text;
  // `json` wins when both are given; `path` is then not read at all.
  if (auto json_text = string_field(params, "json")) {
    text = std::move(*json_text);
  } else if ((path = string_field(params, "path"))) {
    auto read = engine::read_text_file_checked(*path);
    if (!read) return fail(CommandError::message(std::move(read.error())));
    text = std::move(*read);
  } else {
    return fail(invalid(kId, "`path` or `json` required"));
  }
  // Parsed before engine.library is touched, so a text that is no library leaves the open one as
  // it was.
  auto library = parse_library_json(text);
  if (!library) return fail(invalid(kId, fmt::format("not a library: {}", library.error())));
  // Counted before the next statement moves the library away.
  const std::uint64_t count = library->items.size();
  // Set directly and not through commit_library: the content has just been read, so there is
  // nothing to write back.
  engine.library = Engine::OpenLibrary{std::move(*library), std::move(path)};
  return json::Value::object({{"items", count}});
}

CommandResult cmd_library_list(Engine& engine, const engine::DeclaredView&) {
  if (!engine.library) return fail(invalid("library.list", "no library open"));
  return library_item_entries(engine.library->library);
}

CommandResult cmd_library_json(Engine& engine, const engine::DeclaredView&) {
  if (!engine.library) return fail(invalid("library.json", "no library open"));
  // The text is returned under `json`, the same key library.open reads a library from.
  return json::Value::object({{"json", doc::library_to_compact_text(engine.library->library)}});
}

CommandResult cmd_library_add(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "library.add";
  // Tested here because the descriptor of this command checks for a selection, not for an open
  // library.
  if (!engine.library) return fail(invalid(kId, "no library open"));
  auto snippet = selection_snippet_bytes(engine);
  if (!snippet) return fail(snippet.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::LibraryItem item;
  // The argument of value_or is evaluated even when `name` is given, so the test for an empty
  // selection is needed in both cases to keep default_item_name from being called without an item.
  item.name = string_field(params, "name").value_or(slot->selection.items.empty() ? std::string()
                                                                                   : default_item_name(*slot));
  item.description = string_field(params, "description").value_or("");
  // Library items hold their snippet as base64 text, ready for place_snippet_text; conveyor
  // entries hold the raw bytes and are encoded when placed.
  item.snippet = engine::encode_base64(*snippet);
  // The new item goes into a copy, so a failed save leaves the open library without it.
  Engine::OpenLibrary changed = *engine.library;
  changed.library.items.push_back(std::move(item));
  // Taken before `changed` is moved. The push just above makes the size at least 1, so the
  // subtraction can't wrap.
  const std::uint64_t index = changed.library.items.size() - 1;
  if (auto saved = commit_library(engine, std::move(changed)); !saved) return fail(saved.error());
  return json::Value::object({{"index", index}});
}

CommandResult cmd_library_place(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "library.place";
  if (!engine.library) return fail(invalid(kId, "no library open"));
  auto index = read_item_index(params, engine.library->library.items.size(), kId);
  if (!index) return fail(index.error());
  // The stored snippet is copied into the call, so the library is unchanged and the same item can
  // be placed again.
  return place_snippet_text(engine, params, engine.library->library.items[*index].snippet);
}

CommandResult cmd_library_remove(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "library.remove";
  if (!engine.library) return fail(invalid(kId, "no library open"));
  auto index = read_item_index(params, engine.library->library.items.size(), kId);
  if (!index) return fail(index.error());
  Engine::OpenLibrary changed = *engine.library;
  // Later items move down by one: after removing index 1 of four items, the former 2 and 3 are 1
  // and 2.
  changed.library.items.erase(changed.library.items.begin() + static_cast<std::ptrdiff_t>(*index));
  if (auto saved = commit_library(engine, std::move(changed)); !saved) return fail(saved.error());
  return json::Value();
}

CommandResult cmd_library_close(Engine& engine, const engine::DeclaredView&) {
  // Writes nothing: a library with a path was saved at each change. One without a path is gone
  // after this unless its text was fetched through library.json.
  engine.library.reset();
  return json::Value();
}

CommandResult cmd_conveyor_collect(Engine& engine, const engine::DeclaredView& params) {
  // Resolved before the loop below changes the selection, which is the default source of these
  // ids.
  auto ids = engine::resolve_target_ids(engine, params);
  if (!ids) return fail(ids.error());
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // Each object is made into a snippet of its own by selecting it alone;
  // the selection is put back afterwards, also when a snippet fails.
  const engine::SelectionState kept = slot->selection;
  // Starts as success and holds the error that ended the loop until the selection has been
  // restored.
  Result<void, CommandError> outcome;
  for (std::uint64_t id : *ids) {
    auto item = doc::item_by_id(*slot->document, ItemId{id});
    // Entries are named by kind alone, even when the object has a name of its own. An id that is
    // not found gets an empty name here, and making its snippet decides whether the command fails.
    std::string name = item ? object_kind_name(**item) : std::string();
    slot->selection = engine::SelectionState{};
    slot->selection.items = {id};
    auto snippet = selection_snippet_bytes(engine);
    if (!snippet) {
      outcome = fail(snippet.error());
      // Leaves the loop instead of returning, so that the line restoring the selection still runs.
      break;
    }
    // Entries pushed before a failure stay: if the second of three ids fails, the first remains on
    // the conveyor. The bytes are shared and const, so copying an entry does not copy its snippet.
    engine.conveyor.push_back(Engine::ConveyorEntry{
        std::move(name), std::make_shared<const std::vector<std::uint8_t>>(std::move(*snippet))});
  }
  slot->selection = kept;
  if (!outcome) return fail(outcome.error());
  // The size of the whole conveyor, not of this call: collecting 3 objects onto 2 earlier entries
  // returns 5.
  return json::Value::object({{"count", std::uint64_t{engine.conveyor.size()}}});
}

CommandResult cmd_conveyor_place(Engine& engine, const engine::DeclaredView& params) {
  const std::size_t index = static_cast<std::size_t>(read_id_param(params, "index").value_or(0));
  // Must come before the range check, whose message uses size() - 1 and would wrap to a huge
  // number on an empty conveyor.
  if (engine.conveyor.empty()) return fail(invalid("conveyor.place", "the conveyor is empty"));
  // Past the end of a conveyor that holds entries: the range, by name.
  if (index >= engine.conveyor.size())
    return fail(invalid("conveyor.place", fmt::format("the conveyor is empty past index {0}: `index` must be from 0 "
                                                      "to {0}, not {1}",
                                                      engine.conveyor.size() - 1, index)));
  const bool keep = params.flag("keep").value_or(false);
  auto placed = place_snippet_text(engine, params, engine::encode_base64(*engine.conveyor[index].snippet));
  // A failed placement keeps the entry, so the same index can be tried again.
  if (!placed) return placed;
  // Later entries move down by one, so repeated calls with the default index 0 place the objects
  // in the order they were collected.
  if (!keep) engine.conveyor.erase(engine.conveyor.begin() + static_cast<std::ptrdiff_t>(index));
  return placed;
}

CommandResult cmd_conveyor_list(Engine& engine, const engine::DeclaredView&) {
  json::Array names;
  // A name's position in the array is the `index` conveyor.place takes.
  for (const Engine::ConveyorEntry& entry : engine.conveyor) names.emplace_back(entry.name);
  return json::Value(std::move(names));
}

CommandResult cmd_conveyor_clear(Engine& engine, const engine::DeclaredView&) {
  engine.conveyor.clear();
  return json::Value();
}

namespace {

using namespace file_params;
// The descriptors point to these lists, which therefore live at namespace scope, each members
// array defined ahead of its list. Neither member here is marked required, since either one will
// do; cmd_library_open refuses a call with neither.
const engine::ParamDecl kOpenMembers[] = {kPath, {.name = "json", .type = T::kString}};
const engine::ParamList kOpen{kOpenMembers};
const engine::ParamDecl kAddMembers[] = {kName, {.name = "description", .type = T::kString,
    .length = engine::kHeadingLength}};
const engine::ParamList kAdd{kAddMembers};
// An item placed at its own position unless x and y are given.
const engine::ParamDecl kPlaceMembers[] = {kRequiredIndex, engine::kSpreadParam, kX, kY};
const engine::ParamList kPlace{kPlaceMembers};
const engine::ParamDecl kRemoveMembers[] = {kRequiredIndex};
const engine::ParamList kRemove{kRemoveMembers};
const engine::ParamDecl kCollectMembers[] = {engine::kIdsParam};
const engine::ParamList kCollect{kCollectMembers};
// Unlike library.place, `index` may be left out here. The fallbacks "0" and "false" state the same
// defaults as the value_or calls in cmd_conveyor_place and have to change together with them.
const engine::ParamDecl kConveyorPlaceMembers[] = {
    {.name = "index", .type = T::kInteger, .minimum = 0, .fallback = "0"},
    engine::kSpreadParam,
    kX,
    kY,
    {.name = "keep", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kConveyorPlace{kConveyorPlaceMembers};

}  // namespace

// Ties each command id to its availability check, function and parameter list. library.add and
// library.place are checked for a selection and a document, so their functions test for an open
// library themselves.
std::vector<engine::CommandDescriptor> library_commands() {
  // Static, so the array outlives this function for descriptors that refer to it.
  static constexpr std::string_view kNewMenu[] = {"File", "New"};
  return {
      {std::nullopt, "library.new", "New Library", kNewMenu,
       "{path?} \u2014 an empty Object Library (saved to `path` when given)", engine::always_available,
       cmd_library_new, true, false, {}, &kPathOnly},
      {std::nullopt, "library.open", "Open Library", {}, "{path | json} \u2192 {items}", engine::always_available,
       cmd_library_open, true, false, {}, &kOpen},
      {std::nullopt, "library.list", "Library Items", {}, "{} \u2192 [{index, name, description}]",
       require_open_library, cmd_library_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "library.json", "Library Contents", {},
       "{} \u2192 the library as JSON text (to save where there's no file system)", require_open_library,
       cmd_library_json, false, false, {}, &engine::kNoParams},
      {std::nullopt, "library.add", "Add Item", {}, "{name?, description?} \u2014 the selection \u2192 {index}",
       engine::require_selection, cmd_library_add, true, false, {}, &kAdd},
      {std::nullopt, "library.place", "Place Item", {},
       "{index, spread?, x?, y?} \u2014 at its original position unless x/y (top-left) are given",
       engine::require_document, cmd_library_place, true, true, {}, &kPlace},
      {std::nullopt, "library.remove", "Delete Item", {}, "{index}", require_open_library, cmd_library_remove, true,
       false, {}, &kRemove},
      {std::nullopt, "conveyor.collect", "Collect", {},
       "{ids? (default: the selection)} \u2014 each object onto the Content Collector conveyor \u2192 {count}",
       engine::require_selection, cmd_conveyor_collect, true, false, {}, &kCollect},
      {std::nullopt, "conveyor.place", "Place", {},
       "{index? (0), spread?, x?, y?, keep?: bool (stay on the conveyor)} \u2014 the Content Placer: the collected "
       "object at x/y (top-left)",
       engine::require_document, cmd_conveyor_place, true, true, {}, &kConveyorPlace},
      {std::nullopt, "conveyor.list", "Conveyor", {}, "{} \u2192 [name]", engine::always_available,
       cmd_conveyor_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "conveyor.clear", "Clear Conveyor", {}, "{}", engine::always_available, cmd_conveyor_clear,
       true, false, {}, &engine::kNoParams},
      {std::nullopt, "library.close", "Close Library", {}, "{}", require_open_library, cmd_library_close, true,
       false, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
