#pragma once
// What the object command files share: the parameter readers, the editing
// frame every body runs in, and small geometric helpers.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/item_changes.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_lists.hpp"
#include "qw/engine/record_params.hpp"

namespace qw::commands::object_detail {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// ---- declared parameters ----

using T = engine::DeclaredType;
using engine::joined;
inline constexpr double kSide = engine::kMaxPageSide;
// A place or a move on a spread: within the widest spread either way.
inline constexpr double kReach = engine::kMaxPageSide * engine::kMaxSpreadPages;

// The objects a command acts on when they are not the selection's: `ids`,
// or one `id`, read by the target reader in its own words.
inline constexpr engine::ParamDecl kTargetIds{
    .name = "ids", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true,
    .ids_of = engine::IdsOf::kObjects};
inline constexpr engine::ParamDecl kTargetId{.name = "id", .type = T::kInteger, .minimum = 0, .own_check = true};
inline constexpr engine::ParamDecl kTargetIdMembers[] = {kTargetIds, kTargetId};
inline constexpr engine::ParamList kTargetsOnly{kTargetIdMembers};
// The commands that act on the selection whatever they are given (the
// stacking shortcuts, the selection walks).
inline constexpr engine::ParamList kIgnoresParams{.open = true};

// ---- reading a checked call ----

using engine::DeclaredView;
// A member the handler checks itself (declared own_check, which the one
// reader leaves alone) is read by the engine's member readers
// (declared_members.hpp: number_member, uint_member, bool_member,
// text_member; number_params.hpp and record_params.hpp for a number held
// to a range or to 32 bits and a record in its document form): a value of
// another type is noted as the typed readers note it ("`on` must be true or
// false"), so the command is refused with nothing changed.
// A text the handler keeps, so read.
std::optional<std::string> own_string(const DeclaredView& view, std::string_view key);
// A declared text, as a string the handler keeps.
inline std::optional<std::string> text_param(const DeclaredView& view, std::string_view key) {
  const std::optional<std::string_view> text = view.text(key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// ---- parameters ----

// Four sides in the order top, left, bottom, right; a side none is kept as
// it was.
using SideValues = std::array<std::optional<double>, 4>;
// `key` as one number for every side or as four sides, each a number or
// null: a text, a list of another length or a side that is no number is
// refused in the record reader's words ("`inset`: invalid length 2,
// expected an array of length 4", "`inset[1]`: invalid type: string "2",
// expected f64"), and a number outside `minimum`..`maximum` by name
// ("`offset[3]` must be from -15552 to 15552 pt, not 1e+40"); with no
// finite `minimum` only one past `maximum` is (the caller brings one below
// 0 to none). A refusal is noted and reads as none.
std::optional<SideValues> read_sides(const DeclaredView& view, std::string_view key, double minimum, double maximum);

std::vector<ItemId> to_item_ids(const std::vector<std::uint64_t>& ids);
// A value in its document form (an enumeration's name or {"name": …}, a
// stroke type tagged by "kind"); nothing when it does not read.
template <class T>
std::optional<T> read_record(const json::Value* v) {
  if (!v) return std::nullopt;
  auto read = json::read_from_value<T>(*v);
  if (!read) return std::nullopt;
  return *read;
}
// The targets of a command: `ids`, else `id`, else the selection.
Result<std::vector<ItemId>, CommandError> resolve_targets(const Engine& engine, const engine::DeclaredView& params);
json::Value ids_json(const std::vector<ItemId>& ids);
json::Value changed_json(std::size_t n);

// The swatch must exist by that exact name; the refusal suggests a swatch
// whose name differs only in case, white space or brackets.
Result<void, CommandError> require_swatch_name(const doc::Document& d, std::string_view name, std::string_view command,
                                               std::string_view key);

// ---- the editing frame ----

// A body's working copy of the active document and its selection. Nothing
// reaches the slot until `commit`, so a body that fails changes nothing.
struct Edit {
  engine::DocumentSlot* slot = nullptr;
  doc::Document doc;
  engine::SelectionState selection;
};
Result<Edit, CommandError> begin_edit(Engine& engine);
// Installs the copy with its selection: the after-edit refreshes run, the
// generation rises.
void commit(Engine& engine, Edit& edit);
// Selects exactly `ids` (as "selection.set" does): the text selection,
// the key object and the anchor selection are cleared.
void select_items(engine::SelectionState& selection, const std::vector<ItemId>& ids, bool content = false);
void clear_selection(engine::SelectionState& selection);

// Commits the edit when it changed an item among `ids` (one it made
// counts) and answers how many it changed. When it changed none, the
// document, its undo list and its generation stay as they were; only a
// changed selection is taken.
std::size_t commit_changed(Engine& engine, Edit& edit, const std::vector<ItemId>& ids);

// The editing frame of the simple attribute bodies: `change` runs on every
// target that names an item; the answer is {key: number of targets whose
// record changed}.
template <class Change>
CommandResult change_each(Engine& engine, const std::vector<ItemId>& ids, std::string_view key, Change&& change) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids)
    if (doc::Item* item = doc::item_by_id_mut(edit->doc, id)) change(*item);
  return json::Value::object({{std::string(key), commit_changed(engine, *edit, ids)}});
}

// ---- geometry ----

inline constexpr std::string_view kNotInvertible = "the object's transform can't be inverted";
inline constexpr std::string_view kNonFinite = "the change would give the object coordinates that are not finite";
inline constexpr std::string_view kPastReach = "the change would take the object far past any page";

bool is_finite(const Transform& t);
bool is_finite(const doc::PathData& path);
// The inverse when the transform is finite and not singular.
std::optional<Transform> invert_checked(const Transform& t);
// Whether the item and everything in it has finite geometry.
bool item_is_finite(const doc::Item& item);
// Fails with kNonFinite when an item among `ids` (looked up in `doc`) got
// a coordinate that is not finite.
Result<void, CommandError> check_items_finite(const doc::Document& doc, const std::vector<ItemId>& ids);
// Fails when an item among `ids` that lay within reach of the pages in
// `before` (its box in its parent within ±kMaxPageSide × kMaxSpreadPages,
// every stroke weight in it within ±kMaxPageSide) no longer does in `doc`:
// a scale by 1e200 made its stroke infinite, which no saved file can hold,
// and its corners lay where no page ever will. Coordinates that are not
// finite fail with kNonFinite.
Result<void, CommandError> check_items_within_reach(const doc::Document& doc, const doc::Document& before,
                                                    const std::vector<ItemId>& ids);
// The item's transform into its spread: its own after those of the groups
// holding it.
std::optional<Transform> item_full_transform(const doc::Document& doc, ItemId id);
// Corner `r` (0..8, row by row from the top left) of a box.
Point reference_point(const Box& box, std::uint64_t r);
// Whether the layer with that id exists and is locked (a missing layer
// counts as unlocked).
bool layer_locked(const doc::Document& doc, LayerId layer);

}  // namespace qw::commands::object_detail
