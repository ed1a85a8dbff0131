/*
 * Draws the panel in immediate mode, reading pointer input in the same pass that paints each row.
 * Once per frame `show_layers_panel` gathers the active document, the selection and the spread in
 * view into a `Frame`, which the layer rows, the item rows beneath them and the footer then share.
 * Whatever must outlast a frame (open layers, a running rename, the last selection seen, the
 * menu's layer) sits in the window's widget store under hashed keys. The selection is compared
 * before any row is drawn, because rows open and scroll by the result. A row only notes that its
 * menu was asked for, and the popup is opened after the list.
 */
#include "qw/desktop/panels/layers/layers_panel.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <functional>

#include "qw/base/utf8.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_colors.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/drawn_states.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::layers {

namespace {

constexpr float kRowHeight = 24;

using Ids = std::vector<std::uint64_t>;

std::uint64_t key(std::string_view text) { return ImHashStr(text.data(), text.size()); }
// Seeds the hash of the id's bytes with the hash of `text`, so item 5 and layer 5 get different
// keys although their numbers are equal. The result is a 32-bit hash widened to 64 bits, which is
// why the cast to int for ImGui's ID stack loses nothing.
std::uint64_t key(std::string_view text, std::uint64_t id) {
  return ImHashData(&id, sizeof id, static_cast<ImU32>(key(text)));
}

// The item being renamed, in the document it belongs to: a rename is
// dropped when another document becomes active, so it can never rename an
// item of the same id there.
struct Rename {
  // Compared with the active slot's uid at the start of each frame, before any row looks for a
  // rename.
  std::uint64_t document_uid = 0;
  std::uint64_t item = 0;
  std::string text;
  // False until the field has been active once. While it is false the field asks for the keyboard
  // every frame; afterwards it must stop asking, or it could never lose focus and finish.
  bool had_focus = false;
};

ImU32 layer_colour(const doc::Layer& layer) {
  return IM_COL32(layer.color.r, layer.color.g, layer.color.b, 0xFF);
}

// Which part of a row the pointer is over, by its distance from the row's
// reading edge (its right edge in Arabic and Hebrew) of `width`.
enum class Part : std::uint8_t { row, eye, lock, triangle, select };
// The tests run from the reading edge and the first match wins, so in a very narrow row the eye,
// lock and triangle take precedence over the select square. At width 200 the square's zone is 180
// to 196. The gap from 44 to 46 and everything else count as the row itself.
Part part_at(float from_edge, float width) {
  if (from_edge < 22) return Part::eye;
  if (from_edge < 44) return Part::lock;
  if (from_edge >= 46 && from_edge < 60) return Part::triangle;
  const float cx = width - 12;
  if (from_edge >= cx - 8 && from_edge <= cx + 8) return Part::select;
  return Part::row;
}

// A row's parts stand at fixed offsets from its reading edge: the eye, the
// lock, the triangle, the colour chip and the name, the select square at
// the far end. In Arabic and Hebrew the row is mirrored across its width.
struct RowState {
  ImVec2 min, max;
  // Turns an offset from the reading edge into a screen x. For a row from x = 100 to 300, the eye
  // column (offset 0, width 22) has its left corner at 100, or at 278 when mirrored.
  uikit::MirroredBlock across;
  bool hovered = false, clicked = false, double_clicked = false, secondary = false;
  Part part = Part::row;
  std::string eye_name, lock_name;  // the two toggles' records
  // The point `offset` from the reading edge at `y`, and the left and right
  // corners at `y` of the part from `offset` to `offset + width`.
  ImVec2 at(float offset, float y) const { return ImVec2(across.x(offset, 0), y); }
  // Takes the part's width because mirroring swaps its sides: the left corner on screen is then
  // the end farther from the reading edge. `corner_max` adds the width to that same x, so min
  // stays left of max in both directions.
  ImVec2 corner_min(float offset, float width, float y) const { return ImVec2(across.x(offset, width), y); }
  ImVec2 corner_max(float offset, float width, float y) const { return ImVec2(across.x(offset, width) + width, y); }
};

// A row's eye and lock toggles: whether each is on, and their names ("Show"
// and "Lock", pressed in while the row is visible or locked).
struct RowToggles {
  bool visible = false, locked = false;
  std::string_view show, lock;
};

// A row of the tree of layers and their objects, recorded as `as` says (a
// tree's row: see uikit::kind::tree_row), with its two toggles.
RowState allocate_row(std::string_view name, std::uint64_t id, const uikit::RecordedAs& as,
                      const uikit::AccessibleName& heard, const RowToggles& toggles, bool right_to_left) {
  RowState r;
  r.min = ImGui::GetCursorScreenPos();
  ImGui::PushID(static_cast<int>(key(name, id)));
  // The whole row is one button, and its parts are told apart afterwards by pointer position. The
  // width is kept at 1 or more because ImGui does not accept an invisible button of zero size.
  uikit::invisible_button(as, heard, "row", ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), kRowHeight),
                          ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  ImGui::PopID();
  r.max = ImGui::GetItemRectMax();
  r.across = {r.min.x, r.max.x - r.min.x, right_to_left};
  r.hovered = ImGui::IsItemHovered();
  // A left click counts on the press, while the secondary click counts on the release. The second
  // press of a double click sets both `clicked` and `double_clicked`, so callers that care must
  // test the double click first.
  r.clicked = r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  r.double_clicked = r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  r.secondary = r.hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  const float x = ImGui::GetIO().MousePos.x;
  // Measures from the right edge when mirrored, so `part_at` needs no knowledge of direction. The
  // part is worked out even when the pointer is elsewhere, so it means something only together
  // with `hovered` or a flag derived from it.
  r.part = part_at(right_to_left ? r.max.x - x : x - r.min.x, r.max.x - r.min.x);
  // The toggles' own places, for tests and control clients.
  const std::string_view record = as.name;
  // Splits a name of the form prefix.kind.id at its last two dots: "layers.item.42" gives the
  // suffix "42" and the base "layers.", hence "layers.eye.42" and "layers.lock.42". The row's name
  // must therefore contain two dots.
  const std::string suffix(record.substr(record.find_last_of('.') + 1));
  const std::string base(record.substr(0, record.rfind('.', record.find_last_of('.') - 1) + 1));
  r.eye_name = base + "eye." + suffix;
  r.lock_name = base + "lock." + suffix;
  uikit::region(uikit::made_as({.name = r.eye_name, .label = toggles.show}, uikit::kind::toggle(toggles.visible)),
                r.corner_min(0, 22, r.min.y), r.corner_max(0, 22, r.max.y));
  uikit::region(uikit::made_as({.name = r.lock_name, .label = toggles.lock}, uikit::kind::toggle(toggles.locked)),
                r.corner_min(22, 22, r.min.y), r.corner_max(22, 22, r.max.y));
  return r;
}

// At most one of the two is set for a row in a frame, since the pointer is over a single part.
struct ToggleClicks {
  bool eye = false, lock = false;
};

// The eye and lock columns of a row: painted, and which was clicked.
ToggleClicks show_visibility_lock_toggles(ImDrawList* painter, const RowState& r, bool visible, bool locked,
                                          ImU32 colour, ImU32 line) {
  const float cy = (r.min.y + r.max.y) / 2;
  // The icon appears only while the toggle is on. An empty column still takes clicks, because the
  // hit test goes by offset and not by what was painted.
  if (visible) {
    paint_icon(painter, r.corner_min(3.5f, 15, cy - 7.5f), r.corner_max(3.5f, 15, cy + 7.5f), "eye", colour);
    uikit::record_drawn_states(r.eye_name, uikit::access_state::checked);
  }
  painter->AddLine(r.at(22, r.min.y), r.at(22, r.max.y), line);
  if (locked) {
    paint_icon(painter, r.corner_min(26.5f, 13, cy - 6.5f), r.corner_max(26.5f, 13, cy + 6.5f), "lock", colour);
    uikit::record_drawn_states(r.lock_name, uikit::access_state::checked);
  }
  painter->AddLine(r.at(44, r.min.y), r.at(44, r.max.y), line);
  return {r.clicked && r.part == Part::eye, r.clicked && r.part == Part::lock};
}

// The select square at the row's far end: painted, and whether it was
// clicked.
bool show_select_square(ImDrawList* painter, const RowState& r, ImU32 colour, bool filled, bool small) {
  // Gives a square of 7 by 7 or 8 by 8, centred 12 from the far end. The zone that takes the click
  // is wider, 8 to either side of that centre.
  const float half = small ? 3.5f : 4.0f;
  const ImVec2 c = r.at(r.across.width - 12, (r.min.y + r.max.y) / 2);
  const ImVec2 a(c.x - half, c.y - half), b(c.x + half, c.y + half);
  // Filled when the caller says so; otherwise an outline shows only while the pointer is over the
  // square's zone, so an idle row displays nothing here.
  if (filled)
    painter->AddRectFilled(a, b, colour);
  else if (r.hovered && r.part == Part::select)
    painter->AddRect(a, b, colour, 0, 0, 1);
  return r.clicked && r.part == Part::select;
}

// The text names what a click would do, so a visible row says "Hide". Over the triangle or the
// rest of the row the text stays empty and no tooltip is shown.
void hover_text(const AppState& state, uikit::Window& window, const RowState& r, bool visible, bool locked) {
  if (!r.hovered) return;
  std::string_view text;
  if (r.part == Part::eye) text = visible ? "Hide" : "Show";
  else if (r.part == Part::lock) text = locked ? "Unlock" : "Lock";
  else if (r.part == Part::select) text = "Select";
  if (!text.empty()) show_tooltip(window, tr(state, text));
}

json::Value ids_value(const std::vector<doc::ItemRef>& items) {
  json::Value out = json::Value::empty_array();
  for (const doc::ItemRef& it : items) out.push(json::Value(it->id.value));
  return out;
}

// Built afresh each frame by positional initialisation in `show_layers_panel`, so a field added or
// moved here must be matched there. The references are valid only for that frame.
struct Frame {
  AppState& state;
  uikit::Window& window;
  const doc::Document& document;
  std::uint64_t document_uid = 0;
  std::uint64_t active_layer = 0;
  PanelColors c;
  const doc::Spread* spread = nullptr;
  // Ids of the top-level items that hold the selection: selecting something inside a group puts
  // the group's id here, and it is the group's row that is highlighted.
  Ids revealed;
  // The layers of the selected items themselves, possibly with repeats. A selected id that the
  // document does not contain adds nothing.
  std::vector<std::uint64_t> layers_with_selection;
  bool selection_changed = false;
  // Set by the first selected row that scrolls into view, so later selected rows in the same frame
  // do not pull the list away from it.
  bool scrolled = false;
  // Written by the row that received the secondary click and read after the list is finished.
  std::optional<std::uint64_t> menu_layer;
  bool right_to_left = false;
};

// Edits `rename.text` in place, where the stored rename keeps it between frames. The rename ends
// when the field loses focus, which commits it, or on Escape, which drops it.
void show_rename_field(Frame& f, const RowState& r, Rename& rename, const doc::Item& item) {
  // Runs from offset 72 to 28 short of the far end, so a row 240 wide gives a field of 140. The
  // floor of 10 keeps the width positive in a narrow panel.
  const float width = std::max(r.max.x - 28 - (r.min.x + 72), 10.0f);
  ImGui::SetCursorScreenPos(r.corner_min(72, width, r.min.y + 3));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, 1));
  ImGui::PushID(static_cast<int>(key("rename", item.id.value)));
  if (!rename.had_focus) ImGui::SetKeyboardFocusHere();
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  kit::input_text_in_place(f.window, {.name = "layers.rename"}, uikit::AccessibleName(tr(f.state, "Name")), "##name",
                           rename.text, width);
  const bool active = ImGui::IsItemActive();
  const bool lost = ImGui::IsItemDeactivated();
  ImGui::PopID();
  ImGui::PopStyleVar();
  // Placing the field moved the layout cursor into the row. It goes back to the row's lower left
  // corner so that the next row starts directly beneath.
  ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.max.y));
  if (active) rename.had_focus = true;
  uikit::WidgetStore& store = f.window.widget_store();
  // Must come before the test for lost focus: Escape itself deactivates the field, and that would
  // otherwise commit the text. Asking for `active || lost` ignores an Escape pressed while the
  // field is not in use.
  if (escape && (active || lost)) {
    store.remove<Rename>(key("layers_rename"));
    return;
  }
  if (lost) {
    // The text and id are copied out first, because `rename` refers to the stored entry that is
    // about to be removed. Surrounding white space is dropped, and a name that comes out equal to
    // the present one sends no command.
    const std::string typed(utf8::trim_white_space(rename.text));
    const std::uint64_t id = rename.item;
    store.remove<Rename>(key("layers_rename"));
    if (typed != item.name)
      (void)run_command_from_gui(f.state, "object.rename", json::Value::object({{"id", id}, {"name", typed}}));
  }
}

void show_item_row(Frame& f, const doc::Item& item, const doc::Layer& layer) {
  // Compares with the revealed top-level ids and not the raw selection, since only top-level items
  // have rows.
  const bool selected = std::find(f.revealed.begin(), f.revealed.end(), item.id.value) != f.revealed.end();
  const RowState r = allocate_row(
      "item", item.id.value,
      uikit::made_as({.name = "layers.item." + std::to_string(item.id.value)}, uikit::kind::tree_row(selected)),
      uikit::AccessibleName::shown(layer_item_label(f.document, item, f.state.ui.language)),
      {!item.hidden, item.locked, tr(f.state, "Show"), tr(f.state, "Lock")}, f.right_to_left);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (selected) {
    painter->AddRectFilled(r.min, r.max, f.c.selection);
    // Scrolls only in the frame where the selection changed. Doing so on every frame would stop
    // the user from scrolling away from a selected row.
    if (f.selection_changed && !f.scrolled) {
      ImGui::SetScrollHereY(0.5f);
      f.scrolled = true;
    }
  } else if (r.hovered) {
    painter->AddRectFilled(r.min, r.max, f.c.hover);
  }
  // In a hidden layer the icons are dimmed, whatever the item's own flags say; the toggles keep
  // working.
  const ImU32 toggles = layer.visible ? f.c.icon : f.c.dim;
  const ToggleClicks toggled = show_visibility_lock_toggles(painter, r, !item.hidden, item.locked, toggles, f.c.line);
  hover_text(f.state, f.window, r, !item.hidden, item.locked);
  uikit::WidgetStore& store = f.window.widget_store();
  Rename* rename = store.find<Rename>(key("layers_rename"));
  // The field takes the place of the label in the row being renamed. The rest of the row, toggles
  // and square included, is drawn and handled as usual.
  if (rename && rename->item == item.id.value) {
    show_rename_field(f, r, *rename, item);
  } else {
    const std::string label = layer_item_label(f.document, item, f.state.ui.language);
    const uikit::BidiTextRef laid = uikit::layout_truncated_label(
        f.window, label, text_format(11, item.hidden ? f.c.weak : f.c.text), std::max(r.max.x - 26 - (r.min.x + 74), 0.0f));
    uikit::draw_bidi_text(f.window, painter, *laid, r.corner_min(74, laid->width, (r.min.y + r.max.y - laid->height) / 2));
  }
  // The square of an object's row selects it as the row does.
  // The row's click, read below, is the square's too.
  (void)show_select_square(painter, r, layer_colour(layer), selected, true);
  if (!r.clicked && !r.double_clicked) return;
  const json::Value ids = json::Value::array({json::Value(item.id.value)});
  // The toggle columns are tested before the double click, so two quick presses on an eye flip it
  // twice and never start a rename.
  if (r.part == Part::eye) {
    if (toggled.eye)
      (void)run_command_from_gui(f.state, "object.setFlags", json::Value::object({{"ids", ids}, {"hidden", !item.hidden}}));
  } else if (r.part == Part::lock) {
    if (toggled.lock)
      (void)run_command_from_gui(f.state, "object.setFlags", json::Value::object({{"ids", ids}, {"locked", !item.locked}}));
  } else if (r.double_clicked) {
    // The label of this row is already painted, so the field first appears in the next frame.
    // Inserting under the single rename key means only one item can be in rename at a time.
    Rename started;
    started.document_uid = f.document_uid;
    started.item = item.id.value;
    started.text = rename_start_text(f.document, item, f.state.ui.language);
    store.insert(key("layers_rename"), started);
  } else if (r.clicked) {
    const ImGuiIO& io = ImGui::GetIO();
    // The modifiers reported with the press itself are preferred; ImGui's current key state is the
    // fallback when the frame's events give none. Shift or Ctrl adds to the selection, and in the
    // fallback so does the Super key.
    const std::optional<uikit::Modifiers> held = uikit::press_modifiers(f.window.frame_events());
    const bool add = held ? held->shift || held->ctrl : io.KeyShift || io.KeySuper || io.KeyCtrl;
    (void)run_command_from_gui(f.state, "selection.set", json::Value::object({{"ids", ids}, {"add", add}}));
  }
}

void show_layer_row(Frame& f, const doc::Layer& layer) {
  uikit::WidgetStore& store = f.window.widget_store();
  const std::uint64_t open_key = key("layer_open", layer.id.value);
  const bool holds_selection = std::find(f.layers_with_selection.begin(), f.layers_with_selection.end(),
                                         layer.id.value) != f.layers_with_selection.end();
  std::optional<bool> stored = store.copy<bool>(open_key);
  // Without a stored flag a layer is open exactly while it is the active one. Once the triangle or
  // a selection change has stored a flag, that flag decides and activating another layer no longer
  // matters.
  bool open = stored.value_or(layer.id.value == f.active_layer);
  // Opens the layer before its row is drawn, so that the selected item's row exists in this frame
  // and can scroll into view. The user may close the layer again, and it stays closed until the
  // selection next changes.
  if (f.selection_changed && holds_selection) {
    open = true;
    store.insert(open_key, true);
  }
  const bool active = layer.id.value == f.active_layer;
  const RowState r = allocate_row(
      "layer", layer.id.value,
      uikit::made_as({.name = "layers.layer." + std::to_string(layer.id.value)}, uikit::kind::tree_row(active, open)),
      uikit::AccessibleName::shown(layer.name), {layer.visible, layer.locked, tr(f.state, "Show"), tr(f.state, "Lock")},
      f.right_to_left);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (active)
    painter->AddRectFilled(r.min, r.max, f.c.selection);
  else if (r.hovered)
    painter->AddRectFilled(r.min, r.max, f.c.hover);
  const ToggleClicks toggled = show_visibility_lock_toggles(painter, r, layer.visible, layer.locked, f.c.icon, f.c.line);
  const float cy = (r.min.y + r.max.y) / 2;
  // Offset 53 is the middle of the zone from 46 to 60 that `part_at` reports as the triangle. The
  // two must be moved together.
  const float tx = r.at(53, cy).x;
  // Closed, it points along the reading direction: leftwards when mirrored
  // (its corners still clockwise, as the toolkit's smoothed fill wants).
  if (open)
    painter->AddTriangleFilled(ImVec2(tx - 4, cy - 2.5f), ImVec2(tx + 4, cy - 2.5f), ImVec2(tx, cy + 2.5f), f.c.icon);
  else if (f.right_to_left)
    painter->AddTriangleFilled(ImVec2(tx + 2.5f, cy + 4), ImVec2(tx - 2.5f, cy), ImVec2(tx + 2.5f, cy - 4), f.c.icon);
  else
    painter->AddTriangleFilled(ImVec2(tx - 2.5f, cy - 4), ImVec2(tx + 2.5f, cy), ImVec2(tx - 2.5f, cy + 4), f.c.icon);
  painter->AddRectFilled(r.corner_min(62, 4, r.min.y + 7), r.corner_max(62, 4, r.min.y + 17), layer_colour(layer));
  const uikit::BidiTextRef name = uikit::layout_truncated_label(f.window, layer.name, text_format(11.5f, f.c.bright),
                                                                 std::max(r.max.x - 40 - (r.min.x + 72), 0.0f));
  uikit::draw_bidi_text(f.window, painter, *name, r.corner_min(72, name->width, cy - name->height / 2));
  if (active) {
    // The pen marks the active layer. In a row 240 wide it spans 201.5 to 214.5, clear of the
    // name, which is cut at 200, and of the select square's zone, which begins at 220.
    const float far = r.across.width - 38.5f;
    paint_icon(painter, r.corner_min(far, 13, cy - 6.5f), r.corner_max(far, 13, cy + 6.5f), "tool-pen", f.c.icon);
  }
  const bool select_clicked = show_select_square(painter, r, layer_colour(layer), holds_selection, false);
  hover_text(f.state, f.window, r, layer.visible, layer.locked);
  const json::Value id(layer.id.value);
  if (toggled.eye) {
    (void)run_command_from_gui(f.state, "layer.set", json::Value::object({{"id", id}, {"visible", !layer.visible}}));
  } else if (toggled.lock) {
    (void)run_command_from_gui(f.state, "layer.set", json::Value::object({{"id", id}, {"locked", !layer.locked}}));
  } else if (select_clicked) {
    // Collects the layer's top-level items on the spread in view only. Without a spread, or with
    // no items there, the command goes out with an empty id list.
    const std::vector<doc::ItemRef> items =
        f.spread ? layer_items_on_spread(*f.spread, layer.id.value) : std::vector<doc::ItemRef>{};
    (void)run_command_from_gui(f.state, "selection.set", json::Value::object({{"ids", ids_value(items)}}));
  } else if (r.clicked && r.part == Part::triangle) {
    // Stores the flag for the next frame; the rows below still follow the local `open`, so this
    // frame stays consistent with the triangle already drawn.
    store.insert(open_key, !open);
  } else if (r.clicked && r.part == Part::row) {
    (void)run_command_from_gui(f.state, "layer.activate", json::Value::object({{"id", id}}));
  }
  if (r.secondary) f.menu_layer = layer.id.value;
  // The item rows come after the layer's own row because each row takes its place from the layout
  // cursor. Without a spread an open layer shows no items.
  if (open && f.spread)
    for (const doc::ItemRef& item : layer_items_on_spread(*f.spread, layer.id.value)) show_item_row(f, *item, layer);
}

void show_layer_context_menu(AppState& state, uikit::Window& window, const doc::Document& document, std::uint64_t layer_id,
                     std::optional<std::uint64_t> active_layer) {
  // Looked up by id every frame, since the menu can stay open while the document changes. If the
  // layer has gone, the popup closes itself.
  auto layer = std::find_if(document.layers.begin(), document.layers.end(),
                            [&](const doc::Layer& l) { return l.id.value == layer_id; });
  if (layer == document.layers.end()) {
    ImGui::CloseCurrentPopup();
    return;
  }
  for (const LayerCommand& e : layer_context_entries(*layer, active_layer)) {
    if (e.label.empty()) {
      ImGui::Separator();
      continue;
    }
    // Named by the English label, for real input aimed at the entry.
    const PreparedMenuEntry entry{"layer_menu." + e.label, std::string(tr(state, e.label)),
                                  {}, true, right_to_left_language(state.ui.language)};
    if (add_prepared_widget(window, entry).clicked) {
      (void)run_command_from_gui(state, e.id, e.params);
      ImGui::CloseCurrentPopup();
    }
  }
}

// The count, then Delete and New, from the reading edge.
void layers_panel_footer(Frame& f, std::size_t page) {
  // `directed_row` takes the parts as callbacks, so the reading order is written once here for
  // both directions. Delete acts on the active layer, whichever row the pointer last touched.
  const std::array<std::function<void()>, 3> items = {
      [&] {
        ImGui::AlignTextToFramePadding();
        // A label: what the pointer did over it is not asked.
        (void)bidi_label(f.window, layers_footer_text(f.state, f.document, page), text_format(11, f.c.weak));
      },
      [&] {
        if (named_icon_button(f.window, "layers.delete", "trash", false, tr(f.state, "Delete Layer"), 20).clicked)
          (void)run_command_from_gui(f.state, "layer.delete", json::Value::object({{"id", f.active_layer}}));
      },
      [&] {
        if (named_icon_button(f.window, "layers.new", "plus", false, tr(f.state, "Create New Layer"), 20).clicked)
          (void)run_command_from_gui(f.state, "layer.new", json::Value::empty_object());
      }};
  uikit::directed_row("layers_footer", f.right_to_left, items, [](std::size_t i) { ImGui::SameLine(0, i == 1 ? 8 : 2); });
}

}  // namespace

// Runs once per frame. Without an active document it draws nothing and drops any rename still in
// progress.
void show_layers_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  uikit::WidgetStore& store = window.widget_store();
  if (!slot) {
    store.remove<Rename>(key("layers_rename"));
    return;
  }
  if (const Rename* rename = store.find<Rename>(key("layers_rename")); rename && rename->document_uid != slot->uid)
    store.remove<Rename>(key("layers_rename"));
  // This shared pointer keeps the document alive for the whole call. The rows hold references into
  // it and send commands while drawing, so they must not depend on the slot still holding the same
  // document.
  const std::shared_ptr<const doc::Document> document = slot->document;
  Frame f{state,        window, *document, slot->uid, slot->active_layer, panel_colors(window), nullptr, {}, {}, false,
          false,        std::nullopt, right_to_left_language(state.ui.language)};
  // Whether the selection changed since the last frame, by the top-level
  // items it reveals.
  for (std::uint64_t raw : slot->selection.items) {
    // An id that cannot be found names no layer, but it still goes into `revealed` as it is, so a
    // change in such ids is noticed too.
    if (auto item = doc::item_by_id(*document, ItemId{raw})) f.layers_with_selection.push_back((*item)->layer.value);
    f.revealed.push_back(doc::top_level_item_id(*document, ItemId{raw}).value_or(ItemId{raw}).value);
  }
  // With nothing stored yet the selection counts as changed, so the first frame already opens and
  // scrolls to it. The comparison respects order: 3, 7 followed by 7, 3 is a change.
  const std::optional<Ids> previous = store.copy<Ids>(key("layers_revealed_selection"));
  f.selection_changed = !previous || *previous != f.revealed;
  // Stored on every frame, and only after the comparison, which would otherwise always find the
  // two equal.
  store.insert(key("layers_revealed_selection"), f.revealed);
  const std::size_t page = page_at_view_center(state).value_or(0);
  if (auto s = layers_panel_spread(*document, page)) f.spread = document->spreads[*s].operator->();
  // No vertical spacing, so that the rows touch and the column lines run on from row to row.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  // The document keeps its layers topmost first (a new layer goes to the
  // front, and the renderer draws from the back of the list). The list
  // scrolls above the footer, which stays in view.
  list_above_footer(window, "layers_list", 6 + std::max(ImGui::GetFrameHeight(), 20.0f),
                    [&] { for (const doc::Layer& layer : document->layers) show_layer_row(f, layer); });
  // This gap of 6 is the 6 added to the footer height that the list leaves free; change both
  // together. With a frame height of 19 the reserve is 26, as the 20 of the icon buttons is the
  // larger.
  ImGui::Dummy(ImVec2(1, 6));
  ImGui::PopStyleVar();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
  layers_panel_footer(f, page);
  ImGui::PopStyleVar();
  static const std::uint64_t menu_key = key("layers_menu_layer");
  // The id moves into the store because `Frame` lasts one frame while the popup stays open over
  // many. ImGui finds a popup by the ID stack, so it is opened here, at the level where it is
  // begun, and not inside a row.
  if (f.menu_layer) {
    store.insert(menu_key, *f.menu_layer);
    ImGui::OpenPopup("layer_menu");
  }
  if (uikit::begin_context_menu(window, "layer_menu")) {
    if (const std::uint64_t* layer = store.find<std::uint64_t>(menu_key))
      show_layer_context_menu(state, window, *document, *layer, slot->active_layer);
    ImGui::EndPopup();
  }
}

void install_layers_panel(AppState& state) {
  // The callback captures nothing and is handed the state and window on each call, so the
  // registration holds no reference of its own.
  docking::register_panel_body(state, "layers", [](AppState& state, uikit::Window& window, std::string_view) {
    show_layers_panel(state, window);
  });
}

}  // namespace qw::desktop::layers
