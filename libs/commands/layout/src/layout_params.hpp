#pragma once
// Parameter readers the layout rows share, over the call the declared
// reader checked. A value of the declared type and range is what they give;
// a member the handler checks itself (own_check) of another type is noted
// by name, so the command is refused with nothing changed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

std::optional<std::uint64_t> uint_param(const engine::DeclaredView& view, std::string_view key);
// The non-negative integers of the array (a negative one refused by name);
// empty when it is not one.
std::vector<std::uint64_t> uint_list_param(const engine::DeclaredView& view, std::string_view key);
std::optional<bool> bool_param(const engine::DeclaredView& view, std::string_view key);
std::optional<std::string> string_param(const engine::DeclaredView& view, std::string_view key);
// Any JSON number, as a 64-bit float.
std::optional<double> number_param(const engine::DeclaredView& view, std::string_view key);
const json::Array* array_param(const engine::DeclaredView& view, std::string_view key);

inline engine::CommandError from_doc(const doc::DocError& error) {
  return engine::command_error_from_doc_error(error);
}

// The declaration of layout.documentSetup, which its handler reads to tell
// the query (no member given) from a change.
extern const engine::ParamList kDocumentSetup;

// Menu paths of the layout rows.
inline constexpr std::string_view kPagesMenu[] = {"Rodove", "Pages"};
inline constexpr std::string_view kRodoveMenu[] = {"Rodove"};

// The edit transaction of a row: `body` changes a copy of the active
// document and answers the result; the copy becomes the document only when
// the body succeeds.
template <class Body>
engine::CommandResult edit_active_document(engine::Engine& engine, Body&& body) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  engine::CommandResult result = body(edited);
  if (!result) return result;
  engine::commit_document(engine, **slot, std::move(edited));
  return result;
}

// The same for an edit of pages' sides, margins or columns: one that
// leaves a page breaking a rule between its numbers (margins together
// past its side, gutters past its margins) is refused by that rule.
template <class Body>
engine::CommandResult edit_active_pages(engine::Engine& engine, std::string_view id, Body&& body) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  engine::CommandResult result = body(edited);
  if (!result) return result;
  if (std::optional<std::string> breach = doc::new_page_rule_breach(*(*slot)->document, edited))
    return fail(engine::invalid_params_error_owned(id, std::move(*breach)));
  engine::commit_document(engine, **slot, std::move(edited));
  return result;
}

// The `parent` parameter: absent (or not a string), explicitly none, or a
// parent spread named by its prefix or its full name "A-Parent".
struct ParentRef {
  enum class Kind : std::uint8_t { NotGiven, NoParent, Parent, Unknown };
  Kind kind = Kind::NotGiven;
  std::uint64_t id = 0;
};
ParentRef resolve_parent_param(const doc::Document& document, const engine::DeclaredView& view);

// ---- pages changing size ----

// A page's rectangle in spread coordinates (top at y 0).
struct PageBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  bool operator==(const PageBox&) const = default;
};

// Maps the item from the box `from` onto the box `to`. Through the
// transform (scaling, and always for groups) strokes and contents scale
// along; otherwise the outline is reshaped and the transform stays.
void map_item_between_boxes(doc::ItemRef& ref, const Box& from, const Box& to, bool through_transform);
// After the pages of the spread were placed anew, the objects over each
// page (the outer pages taking the pasteboard beside them) and its vertical
// guides move by the page's shift; `old_x` and `old_width` are the pages'
// places before.
void carry_items_with_pages(doc::Spread& spread, const std::vector<double>& old_x,
                            const std::vector<double>& old_width);
// Re-lays out the objects of the page at `position` of the document spread
// `spread_index` after its box changed from `old_box`, by its liquid rule.
void apply_liquid_rule_after_resize(doc::Document& document, std::size_t spread_index, std::size_t position,
                                    const PageBox& old_box);

// ---- handlers of the layout group, by file ----

// layers.cpp
engine::CommandResult cmd_layer_move(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_select_items(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_new(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_set(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_delete(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_merge(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_delete_unused(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_others(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_layer_activate(engine::Engine& engine, const engine::DeclaredView& params);

// spreads.cpp
engine::CommandResult cmd_rotate_spread_view(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_duplicate_spread(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_parents_edit(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_page_options(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_select_page(engine::Engine& engine, const engine::DeclaredView& params);

// page_setup.cpp
engine::CommandResult cmd_margins_and_columns(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_document_setup(engine::Engine& engine, const engine::DeclaredView& params);

// The slot's selection becomes exactly `ids`; the text selection, the
// other selection lists and the selected page are cleared.
void select_objects(engine::DocumentSlot& slot, std::vector<std::uint64_t> ids);

}  // namespace qw::commands
