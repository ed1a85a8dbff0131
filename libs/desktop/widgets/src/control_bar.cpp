#include "qw/desktop/widgets/control_bar.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/object_buttons.hpp"
#include "qw/desktop/widgets/page_options.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

struct RegisteredGroup {
  ControlBarSlot slot;
  std::string id;
  ControlBarGroup draw;
  std::function<bool(const AppState&)> shown;
};
// The groups added in a state, in the order they were first added.
struct RegisteredGroups {
  std::vector<RegisteredGroup> groups;
};
std::vector<RegisteredGroup>& registered_groups(AppState& state) {
  return state.layer_services.get<RegisteredGroups>().groups;
}

std::string_view tool_id(const AppState& state) {
  return state.engine.tool ? state.engine.tool->id() : std::string_view("selection");
}


// A factor shown in percent: the text's scale read "1%" unscaled.
std::optional<double> percent_of(std::optional<double> factor) {
  return factor ? std::optional<double>(*factor * 100) : std::nullopt;
}

void send(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

json::Value attrs(std::string_view key, json::Value value) {
  json::Object inner;
  inner.set(std::string(key), std::move(value));
  return json::Value::object({{"attrs", json::Value(std::move(inner))}});
}

// One cell of a grid: a label right-aligned in its column, then the field.
struct FieldCell {
  const char* label;  // translated unless `glyph`
  bool glyph = false;
  const char* icon = nullptr;  // an icon with a hover text instead of a label
  const char* id;
  std::optional<double> value;
  FieldFormat format;
  float width;
  bool enabled = true;
  // The name its notices give (its label when it reads as a word).
  const char* name = nullptr;
};

// The number a cell's value is sent as, whose declared range the cell
// keeps to (see `take_declared_bounds`); none for a cell shown only.
struct SentAs {
  const char* command = nullptr;
  const char* parameter = nullptr;
  double shown_per_sent = 1;
};

// An icon 16 points square, in a cell as high as a field, that shows
// `hover_text` while the pointer is over it.
void hint_icon(uikit::Window& window, const char* icon, std::string_view hover_text, ImU32 colour) {
  WidgetResponse r = allocate_space(16, 21);
  paint_icon(ImGui::GetWindowDrawList(), ImVec2(r.min.x, r.min.y + 2.5f), ImVec2(r.min.x + 16, r.min.y + 18.5f), icon,
             colour);
  if (r.hovered) show_tooltip(window, hover_text);
}

// A cell's label or icon, right-aligned towards its field (left-aligned
// after it in a right-to-left bar).
void cell_label(uikit::Window& window, AppState& state, const FieldCell& cell, const BarColors& c, bool rtl) {
  if (cell.icon) {
    hint_icon(window, cell.icon, tr(state, cell.label), c.at(11));
    return;
  }
  const std::string_view text = cell.glyph ? std::string_view(cell.label) : tr(state, cell.label);
  uikit::BidiTextRef t = uikit::layout_bidi_text(window, text, text_format(11, c.at(7)));
  WidgetResponse r = allocate_space(std::max(t->width, 14.0f), 21);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *t,
                        ImVec2(rtl ? r.min.x : r.max.x - t->width, std::round((r.min.y + r.max.y - t->height) / 2)));
}

std::optional<double> field(uikit::Window& window, AppState& state, const FieldCell& cell, const SentAs& sent,
                            const BarColors& c) {
  const bool rtl = right_to_left_language(state.ui.language);
  ImGui::AlignTextToFramePadding();
  if (!rtl) {
    cell_label(window, state, cell, c, rtl);
    ImGui::SameLine(0, 4);
  }
  SpinFieldSpec spec;
  spec.value = cell.value;
  spec.id_source = cell.id;
  spec.format = cell.format;
  if (sent.command) {
    take_declared_bounds(spec, state.engine, sent.command, sent.parameter, sent.shown_per_sent);
  } else if (cell.value) {
    // Shown only: it takes no other value than the one it shows.
    spec.min = spec.max = *cell.value;
  }
  spec.width = cell.width;
  spec.enabled = cell.enabled;
  // A field shown only (the page's X and Y) has no arrows to change it.
  spec.spin_buttons = cell.enabled;
  if (cell.name) spec.name = tr(state, cell.name);
  else if (!cell.glyph) spec.name = tr(state, cell.label);
  // A field is heard as its label reads; one marked by an icon or a sign
  // has no words beside it: it is heard as the icon's hover text or by its
  // own name.
  std::string heard(cell.glyph ? std::string_view(cell.label) : tr(state, cell.label));
  if (cell.glyph && !spec.name.empty()) heard = spec.name;
  const SpinResult r = spin_field(window, spec, uikit::AccessibleName(heard));
  if (rtl) {
    ImGui::SameLine(0, 4);
    cell_label(window, state, cell, c, rtl);
  }
  if (const auto* set = std::get_if<SpinSet>(&r)) return set->value;
  return std::nullopt;
}

// Two rows of two cells; each committed value goes to `commit` with the
// cell's index.
template <class Commit>
void grid(uikit::Window& window, AppState& state, const char* id, const FieldCell (&cells)[4],
          const SentAs (&sent)[4], const BarColors& c, Commit commit) {
  ImGui::BeginGroup();
  ImGui::PushID(id);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  const bool rtl = right_to_left_language(state.ui.language);
  for (int row = 0; row < 2; ++row) {
    for (int k = 0; k < 2; ++k) {
      // The first column holds cells 0 and 1; it is the right one in a
      // right-to-left bar.
      const int col = rtl ? 1 - k : k;
      const int i = row + col * 2;
      if (k > 0) ImGui::SameLine(0, 8);
      if (auto v = field(window, state, cells[i], sent[i], c)) commit(i, *v);
    }
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  ImGui::EndGroup();
}

void separator_then(uikit::Window& window) {
  ImGui::SameLine(0, 0);
  bar_separator(window);
  ImGui::SameLine(0, 0);
}

// The registered groups of a slot that are shown now, appended to a row's
// groups.
void add_slot_groups(std::vector<std::function<void()>>& groups, AppState& state, uikit::Window& window,
                     ControlBarSlot slot, const json::Value& selection_attrs) {
  for (const RegisteredGroup& g : registered_groups(state)) {
    if (g.slot != slot || (g.shown && !g.shown(state))) continue;
    groups.emplace_back([&state, &window, &g, &selection_attrs] {
      ImGui::BeginGroup();
      ImGui::PushID(g.id.c_str());
      g.draw(state, window, selection_attrs);
      ImGui::PopID();
      ImGui::EndGroup();
    });
  }
}

// The mode's groups in one row in the interface's direction: a separator
// between two groups, a gap of 6 after the reference point area.
void bar_groups(uikit::Window& window, AppState& state, std::string_view id,
                std::span<const std::function<void()>> groups, bool gap_first) {
  uikit::directed_row(id, right_to_left_language(state.ui.language), groups, [&](std::size_t i) {
    if (i == 1 && gap_first)
      ImGui::SameLine(0, 6);
    else
      separator_then(window);
  });
}

// A group of 20-point icon buttons in two rows, `per_row` on the first,
// their tooltips shown as stored; the buttons are named `id` and their
// index in the table.
void button_rows(AppState& state, uikit::Window& window, std::string_view id, std::span<const ActionButton> buttons,
                 std::size_t per_row, int selected) {
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  ImGui::PushID(std::string(id).c_str());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0 && i != per_row) ImGui::SameLine(0, 2);
    const ActionButton& b = buttons[i];
    const IconButtonResponse r = named_icon_button(window, std::string(id) + std::to_string(i), b.icon, static_cast<int>(i) == selected, b.tooltip, 20);
    if (r.clicked) {
      auto params = json::parse(b.params);
      send(state, b.command, params ? std::move(*params) : json::Value::empty_object());
    }
  }
  ImGui::PopID();
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

// Rotate 90° counterclockwise (the rotate tool's icon) and flip horizontal
// over rotate 90° clockwise and flip vertical, the last three as text
// buttons; named "ctl_rotflip" and their index.
void rotate_flip_rows(AppState& state, uikit::Window& window) {
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  const IconButtonResponse ccw = named_icon_button(window, "ctl_rotflip0", "tool-rotate", false, tr(state, "Rotate 90\u00B0 Counterclockwise"), 20);
  if (ccw.clicked) send(state, "transform.rotate", json::Value::object({{"angle", 90}}));
  struct Text {
    const char* caption;
    const char* tooltip;
    const char* command;
    json::Value params;
  };
  const Text texts[] = {
      {"\u21CB", "Flip Horizontal", "transform.flip", json::Value::object({{"axis", "horizontal"}})},
      {"\u21BB", "Rotate 90\u00B0 Clockwise", "transform.rotate", json::Value::object({{"angle", -90}})},
      {"\u21F5", "Flip Vertical", "transform.flip", json::Value::object({{"axis", "vertical"}})},
  };
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    if (i != 1) ImGui::SameLine(0, 2);
    const Text& t = texts[i];
    const std::string_view tooltip = tr(state, t.tooltip);
    const WidgetResponse r = caption_button(window, "ctl_rotflip" + std::to_string(i + 1), t.caption, {.spoken = tooltip});
    control_tooltip(window, tooltip, r.hovered);
    if (r.clicked) send(state, t.command, t.params);
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

// The document's swatch list below a fill or stroke chip, opened by a click
// on it; a pick is sent as `command` {"swatch": name}.
void chip_swatch_list(AppState& state, uikit::Window& window, const doc::Document* d, const WidgetResponse& chip,
                      std::string_view id, std::string_view current, std::string_view command) {
  const std::string popup = std::string(id) + "_popup";
  if (chip.clicked && d) ImGui::OpenPopup(popup.c_str());
  hang_popup_below(chip, window.right_to_left());
  if (!uikit::begin_menu_popup(popup.c_str())) return;
  std::optional<std::string> picked;
  if (d) swatch_picker_popup_body(window, {*d, current, SwatchChoice::every}, picked);
  ImGui::EndPopup();
  if (picked) send(state, command, json::Value::object({{"swatch", *picked}}));
}

// A swatch picker: the face (the current swatch's chip and a chevron, 30 by
// 18, centred on the row) opening the document's swatches below it.
void swatch_picker(AppState& state, uikit::Window& window, const doc::Document* d, const std::string& id,
                   const std::string& current, std::string_view command, std::string_view english) {
  if (!d) {
    // Only the room: without a document there is nothing to pick.
    (void)allocate_space(kSwatchPickerWidth, 21);
    return;
  }
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + (21 - kSwatchPickerHeight) / 2));
  const WidgetResponse chip = swatch_picker_face(window, id, *d, current, uikit::AccessibleName(tr(state, english)));
  chip_swatch_list(state, window, d, chip, id, current, command);
}

// The object's fill and stroke pickers: a pick runs "object.fill" or
// "object.stroke" {"swatch": name}.
void fill_swatch_picker(AppState& state, uikit::Window& window, const doc::Document* d, const std::string& id,
                        const std::string& current) {
  swatch_picker(state, window, d, id, current, "object.fill", "Fill");
}
void stroke_swatch_picker(AppState& state, uikit::Window& window, const doc::Document* d, const std::string& id,
                          const std::string& current) {
  swatch_picker(state, window, d, id, current, "object.stroke", "Stroke");
}

// A row's label (translated, 11 points, the palette's text colour) in
// `width`, aligned towards the widget it names.
float row_label_width(uikit::Window& window, AppState& state, std::string_view english) {
  return uikit::layout_bidi_text(window, tr(state, english), text_format(11, 0))->width;
}
void row_label(uikit::Window& window, AppState& state, std::string_view english, float width, const BarColors& c,
               bool rtl) {
  uikit::BidiTextRef t = uikit::layout_bidi_text(window, tr(state, english), text_format(11, c.at(7)));
  WidgetResponse r = allocate_space(std::max(width, 1.0f), 21);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *t,
                        ImVec2(rtl ? r.min.x : r.max.x - t->width, std::round((r.min.y + r.max.y - t->height) / 2)));
}

// Widgets of a line in reading order: left to right, or from the last to
// the first in a right-to-left bar, 4 points apart.
void in_reading_order(bool rtl, std::span<const std::function<void()>> items) {
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) ImGui::SameLine(0, 4);
    items[rtl ? items.size() - 1 - k : k]();
  }
}

// A number field's committed value, if any.
std::optional<double> spin_value(uikit::Window& window, const SpinFieldSpec& spec, const uikit::AccessibleName& heard) {
  const SpinResult r = spin_field(window, spec, heard);
  if (const auto* set = std::get_if<SpinSet>(&r)) return set->value;
  return std::nullopt;
}

// The first item's fill and stroke as chips, each opening the swatch list,
// and the stroke weight.
void fill_stroke_row(AppState& state, uikit::Window& window, const std::optional<SelectionSummary>& summary,
                     const BarColors& c) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const doc::Document* d = slot ? slot->document.get() : nullptr;
  const bool rtl = right_to_left_language(state.ui.language);
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 2));
  const float label_width = std::max(row_label_width(window, state, "Fill"), row_label_width(window, state, "Stroke"));
  constexpr float kWeightWidth = 46;
  const std::function<void()> fill_row[] = {
      [&] { row_label(window, state, "Fill", label_width, c, rtl); },
      [&] { fill_swatch_picker(state, window, d, "ctlfill", summary ? summary->fill : ""); }};
  // Right to left the fill's chip stands over the stroke's, past the weight.
  if (rtl) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kWeightWidth + 4);
  in_reading_order(rtl, fill_row);
  const std::function<void()> stroke_row[] = {
      [&] { row_label(window, state, "Stroke", label_width, c, rtl); },
      [&] { stroke_swatch_picker(state, window, d, "ctlstroke", summary ? summary->stroke : ""); },
      [&] {
        SpinFieldSpec weight;
        weight.value = summary ? std::optional<double>(summary->stroke_weight) : std::nullopt;
        weight.id_source = "csw";
        weight.format = NumberFormat{" pt", 3};
        weight.width = kWeightWidth;
        weight.spin_buttons = false;
        weight.name = tr(state, "Stroke Weight");
        take_declared_bounds(weight, state.engine, "object.stroke", "weight");
        // Beside the stroke's chip, with no label of its own.
        if (auto v = spin_value(window, weight, uikit::AccessibleName(weight.name)))
          send(state, "object.stroke", json::Value::object({{"weight", json::finite_or_null(*v)}}));
      }};
  in_reading_order(rtl, stroke_row);
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

// Opacity in percent over the Drop Shadow switch.
void opacity_shadow_row(AppState& state, uikit::Window& window, const std::optional<SelectionSummary>& summary,
                        const BarColors& c) {
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 2));
  const bool rtl = right_to_left_language(state.ui.language);
  if (!rtl) {
    row_label(window, state, "Opacity", row_label_width(window, state, "Opacity"), c, rtl);
    ImGui::SameLine(0, 4);
  }
  SpinFieldSpec opacity;
  opacity.value = summary ? std::optional<double>(summary->opacity * 100) : std::nullopt;
  opacity.id_source = "cop";
  opacity.format = NumberFormat{"%", 0};
  take_declared_bounds(opacity, state.engine, "object.opacity", "opacity", 100);
  opacity.width = 42;
  opacity.spin_buttons = false;
  opacity.name = tr(state, "Opacity");
  if (auto v = spin_value(window, opacity, uikit::AccessibleName(opacity.name)))
    send(state, "object.opacity", json::Value::object({{"opacity", json::finite_or_null(*v / 100)}}));
  if (rtl) {
    ImGui::SameLine(0, 4);
    row_label(window, state, "Opacity", row_label_width(window, state, "Opacity"), c, rtl);
  }
  // Each selected item's shadow switches from its own state.
  const bool on = summary && summary->drop_shadow;
  const IconButtonResponse shadow = named_icon_button(window, "ctl_shadow", "panel-effects", on, tr(state, "Drop Shadow"), 20);
  if (shadow.clicked) send(state, "object.dropShadow", json::Value::empty_object());
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

// The page's X, Y, W and H: X and Y read only; W and H resize the page
// about the reference point.
void page_geometry_grid(uikit::Window& window, AppState& state, const PageGeometry& page, geom::Unit unit,
                        const BarColors& c) {
  const FieldCell cells[4] = {
      {"X:", false, nullptr, "cpx", page.x, LengthFormat{unit}, 64, false},
      {"Y:", false, nullptr, "cpy", page.y, LengthFormat{unit}, 64, false},
      {"W:", false, nullptr, "cpw", page.width, LengthFormat{unit}, 64, true},
      {"H:", false, nullptr, "cph", page.height, LengthFormat{unit}, 64, true},
  };
  const SentAs sent[4] = {{}, {}, {"layout.pageSize", "width"}, {"layout.pageSize", "height"}};
  grid(window, state, "ctl_page_xywh", cells, sent, c, [&](int i, double v) {
    if (i < 2) return;
    send(state, "layout.pageSize",
         json::Value::object({{"pages", json::Value::array({page.number})},
                              {i == 2 ? "width" : "height", json::finite_or_null(v)},
                              {"anchor", static_cast<std::uint64_t>(page.reference)}}));
  });
}

void show_page_controls(AppState& state, uikit::Window& window, const BarColors& c) {
  std::optional<PageGeometry> page = current_page_geometry(state);
  if (!page) return;
  const geom::Unit unit = display_unit(state);
  const PageOptions options{page->width, page->height, page->number, page->rule, page->show_parent_overlay,
                            page->reference};
  const std::function<void()> groups[] = {
      [&] {
        ImGui::BeginGroup();
        WidgetResponse area = allocate_space(30, 44);
        const ImVec2 centre((area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2);
        if (auto picked = reference_point_selector(window, ImVec2(centre.x - 13.5f, centre.y - 13.5f),
                                                 ImVec2(centre.x + 13.5f, centre.y + 13.5f), page->reference))
          state.ui.ref_point = *picked;
        ImGui::EndGroup();
      },
      [&] { page_geometry_grid(window, state, *page, unit, c); },
      [&] {
        ImGui::BeginGroup();
        page_preset_combo(state, window, options);
        parent_overlay_checkbox(state, window, options);
        ImGui::EndGroup();
      },
      [&] { liquid_page_rule_combo(state, window, options); },
  };
  bar_groups(window, state, "ctl_page_row", groups, true);
}

// The text mode's sign: "A" over "¶", 15 points semibold, in two colours.
void type_mode_glyphs(uikit::Window& window, ImU32 first, ImU32 second) {
  ImGui::BeginGroup();
  uikit::BidiTextRef a = uikit::layout_bidi_text(window, "A", semibold_format(15, first));
  uikit::BidiTextRef p = uikit::layout_bidi_text(window, "\u00B6", semibold_format(15, second));
  WidgetResponse glyphs = allocate_space(20, 44);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *a, ImVec2(glyphs.min.x + 4, glyphs.min.y + 2));
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *p, ImVec2(glyphs.min.x + 4, glyphs.min.y + 24));
  ImGui::EndGroup();
}

// Font size, leading, tracking and horizontal scale.
void character_fields_grid(uikit::Window& window, AppState& state, const json::Value& chars, const json::Value& para,
                           const BarColors& c) {
  const FieldCell chars_cells[4] = {
      {"\U0001D413", true, nullptr, "csize", json_number(chars, "size"), NumberFormat{" pt", 2}, 54, true, "Font Size"},
      {"\u0100", true, nullptr, "clead", leading_field_value(chars, para), NumberFormat{" pt", 2}, 54, true, "Leading"},
      {"VA", false, nullptr, "ctrack", json_number(chars, "tracking"), NumberFormat{"", 0}, 48},
      {"IT", false, nullptr, "chs", percent_of(json_number(chars, "hScale")), NumberFormat{"%", 0}, 48},
  };
  const SentAs sent[4] = {{"type.char", "attrs.size"},
                          {"type.char", "attrs.leading"},
                          {"type.char", "attrs.tracking"},
                          {"type.char", "attrs.hScale", 100}};
  // Listed apart from the Properties panel's fields of the same ids (its
  // size, leading and tracking), so that with both shown a client finds
  // each by its own name: "ctl_csize" is the bar's size field.
  const uikit::RecordedNamePrefix apart("ctl_");
  grid(window, state, "ctl_char", chars_cells, sent, c, [&](int i, double v) {
    if (i == 1) {
      send(state, "type.char", attrs("leading", json::Value::object({{"kind", "points"}, {"value", json::finite_or_null(v)}})));
      return;
    }
    static constexpr const char* kKeys[4] = {"size", "leading", "tracking", "hScale"};
    // The scale is kept as a factor (1 unscaled) and shown in percent.
    send(state, "type.char", attrs(kKeys[i], json::finite_or_null(i == 3 ? v / 100 : v)));
  });
}

// Left and first-line indents, space before and after.
void paragraph_fields_grid(uikit::Window& window, AppState& state, const json::Value& para, geom::Unit unit,
                           const BarColors& c) {
  const FieldCell para_cells[4] = {
      {"\u2192|", true, nullptr, "cli", json_number(para, "leftIndent"), LengthFormat{unit}, 54, true, "Left Indent:"},
      {"\u2192\u00B6", true, nullptr, "cfi", json_number(para, "firstLineIndent"), LengthFormat{unit}, 54, true,
       "First Line Indent:"},
      {"\u2191\u00B6", true, nullptr, "csb", json_number(para, "spaceBefore"), LengthFormat{unit}, 54, true,
       "Space Before:"},
      {"\u2193\u00B6", true, nullptr, "csa", json_number(para, "spaceAfter"), LengthFormat{unit}, 54, true,
       "Space After:"},
  };
  const SentAs sent[4] = {{"type.para", "attrs.leftIndent"},
                          {"type.para", "attrs.firstLineIndent"},
                          {"type.para", "attrs.spaceBefore"},
                          {"type.para", "attrs.spaceAfter"}};
  grid(window, state, "ctl_para", para_cells, sent, c, [&](int i, double v) {
    static constexpr const char* kKeys[4] = {"leftIndent", "firstLineIndent", "spaceBefore", "spaceAfter"};
    send(state, "type.para", attrs(kKeys[i], json::finite_or_null(v)));
  });
}

void show_text_controls(AppState& state, uikit::Window& window, const BarColors& c) {
  json::Value chars, para, selection_attrs;
  auto result = engine::execute_command(state.engine, "type.selectionAttrs", json::Value::empty_object());
  if (result && result->is_object()) {
    chars = (*result)["chars"];
    para = (*result)["para"];
    selection_attrs = *result;
  }
  const geom::Unit unit = display_unit(state);
  // The glyphs, the character fields and the paragraph fields, with the
  // registered character groups after the glyphs and the paragraph groups
  // at the end.
  const std::function<void()> own[] = {
      [&] { type_mode_glyphs(window, c.at(8), c.at(9)); },
      [&] { character_fields_grid(window, state, chars, para, c); },
      [&] { paragraph_fields_grid(window, state, para, unit, c); }};
  std::vector<std::function<void()>> groups{own[0]};
  add_slot_groups(groups, state, window, ControlBarSlot::character, selection_attrs);
  groups.insert(groups.end(), {own[1], own[2]});
  add_slot_groups(groups, state, window, ControlBarSlot::paragraph, selection_attrs);
  bar_groups(window, state, "ctl_text_row", groups, false);
}

// The selection's X, Y, W and H.
void object_geometry_grid(uikit::Window& window, AppState& state, std::optional<double> x, std::optional<double> y,
                          std::optional<double> w, std::optional<double> h, geom::Unit unit, const BarColors& c) {
  const FieldCell geometry[4] = {
      {"X:", false, nullptr, "cx", x, LengthFormat{unit}, 64},
      {"Y:", false, nullptr, "cy", y, LengthFormat{unit}, 64},
      {"W:", false, nullptr, "cw", w, LengthFormat{unit}, 64},
      {"H:", false, nullptr, "ch", h, LengthFormat{unit}, 64},
  };
  const SentAs sent[4] = {{"transform.set", "x"}, {"transform.set", "y"}, {"transform.set", "width"},
                          {"transform.set", "height"}};
  grid(window, state, "ctl_xywh", geometry, sent, c, [&](int i, double v) {
    static constexpr const char* kKeys[4] = {"x", "y", "width", "height"};
    json::Object params;
    params.set(kKeys[i], json::finite_or_null(v));
    send(state, "transform.set", json::Value(std::move(params)));
  });
}

// The selection's scales, rotation and shear, from "transform.info".
void transform_fields_grid(uikit::Window& window, AppState& state, const json::Value& info, const BarColors& c) {
  const FieldCell transform[4] = {
      {"Scale X Percentage", false, "tool-scale", "csx", json_number(info, "scaleX"), NumberFormat{"%", 1}, 56},
      {"Scale Y Percentage", false, "tool-scale", "csy", json_number(info, "scaleY"), NumberFormat{"%", 1}, 56},
      {"Rotation Angle", false, "tool-rotate", "crot", json_number(info, "rotation"), NumberFormat{"\u00B0", 1}, 50},
      {"Shear X Angle", false, "tool-shear", "cshr", json_number(info, "shear"), NumberFormat{"\u00B0", 1}, 50},
  };
  const SentAs sent[4] = {{"transform.set", "scaleX"}, {"transform.set", "scaleY"}, {"transform.set", "rotation"},
                          {"transform.set", "shear"}};
  grid(window, state, "ctl_srs", transform, sent, c, [&](int i, double v) {
    static constexpr const char* kKeys[4] = {"scaleX", "scaleY", "rotation", "shear"};
    json::Object params;
    params.set(kKeys[i], json::finite_or_null(v));
    send(state, "transform.set", json::Value(std::move(params)));
  });
}

// The frame fitting buttons, three a row.
void fitting_buttons(AppState& state, uikit::Window& window) {
  button_rows(state, window, "ctl_fit", frame_fitting_actions(), 3, -1);
}

// The text wrap buttons, three a row, the selection's mode selected.
void text_wrap_buttons(AppState& state, uikit::Window& window, const std::optional<SelectionSummary>& summary) {
  button_rows(state, window, "ctl_wrap", text_wrap_actions(), 3, summary ? text_wrap_action_index(summary->wrap_mode) : -1);
}

void show_object_controls(AppState& state, uikit::Window& window, const BarColors& c) {
  const geom::Unit unit = display_unit(state);
  const std::optional<SelectionSummary> summary = selection_queries(state).summarize_selection(state);
  std::optional<double> x, y, w, h;
  if (summary) {
    x = summary->left;
    y = summary->top;
    w = summary->right - summary->left;
    h = summary->bottom - summary->top;
  }
  json::Value info;
  if (summary)
    if (auto r = engine::execute_command(state.engine, "transform.info", json::Value::empty_object())) info = *r;
  std::vector<std::function<void()>> groups = {
      [&] {
        WidgetResponse area = allocate_space(30, 44);
        const ImVec2 centre((area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        paint_icon(dl, ImVec2(centre.x - 13, centre.y - 13), ImVec2(centre.x + 13, centre.y + 13), "ref-point",
                   c.at(11));
        dl->AddRectFilled(ImVec2(centre.x - 7.8f - 2, centre.y - 7.8f - 2),
                          ImVec2(centre.x - 7.8f + 2, centre.y - 7.8f + 2), c.at(8));
      },
      [&] { object_geometry_grid(window, state, x, y, w, h, unit, c); },
      [&] { transform_fields_grid(window, state, info, c); },
      [&] { rotate_flip_rows(state, window); },
      [&] { fill_stroke_row(state, window, summary, c); },
      [&] { opacity_shadow_row(state, window, summary, c); },
      [&] { fitting_buttons(state, window); },
      [&] { text_wrap_buttons(state, window, summary); }};
  const json::Value no_attrs;
  add_slot_groups(groups, state, window, ControlBarSlot::text_frame, no_attrs);
  bar_groups(window, state, "ctl_object_row", groups, true);
}

// The bar's row in the mode of the moment.
void control_bar_contents(AppState& state, uikit::Window& window, const BarColors& c) {
  switch (control_bar_mode(state)) {
    case ControlBarMode::page:
      show_page_controls(state, window, c);
      break;
    case ControlBarMode::text:
      show_text_controls(state, window, c);
      break;
    case ControlBarMode::object:
      show_object_controls(state, window, c);
      break;
  }
}

}  // namespace

void register_control_bar_group(AppState& state, ControlBarSlot slot, std::string id, ControlBarGroup draw,
                                std::function<bool(const AppState&)> shown) {
  std::vector<RegisteredGroup>& groups = registered_groups(state);
  for (RegisteredGroup& g : groups)
    if (g.id == id) {
      g = {slot, std::move(id), std::move(draw), std::move(shown)};
      return;
    }
  groups.push_back({slot, std::move(id), std::move(draw), std::move(shown)});
}

ControlBarMode control_bar_mode(const AppState& state) {
  const std::string_view tool = tool_id(state);
  if (tool == "page") return ControlBarMode::page;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (tool == "type" || tool == "verticalType" || (slot && slot->selection.text)) return ControlBarMode::text;
  return ControlBarMode::object;
}

geom::Unit display_unit(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot ? slot->document->settings.horizontal_units : geom::Unit::kPicas;
}

std::optional<PageGeometry> current_page_geometry(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return std::nullopt;
  std::optional<std::uint64_t> index;
  if (slot->selection.page) index = *slot->selection.page;
  if (!index) index = page_at_view_center(state);
  if (!index) return std::nullopt;
  std::uint64_t first = 0;
  for (const auto& spread : slot->document->spreads) {
    const std::vector<doc::Page>& pages = spread->pages;
    if (*index >= first + pages.size()) {
      first += pages.size();
      continue;
    }
    const doc::Page& page = pages[*index - first];
    double spine = 0;
    auto right = std::find_if(pages.begin(), pages.end(), [](const doc::Page& p) { return p.side == doc::PageSide::kRight; });
    double lo = kHuge, hi = -kHuge;
    bool any_not_left = false;
    for (const doc::Page& p : pages) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x + p.width);
      any_not_left = any_not_left || p.side != doc::PageSide::kLeft;
    }
    if (right != pages.end())
      spine = right->x;
    else if (any_not_left)
      spine = (lo + hi) / 2;
    else
      spine = hi;
    PageGeometry g;
    g.reference = std::min<std::uint8_t>(state.ui.ref_point, 8);
    const int column = g.reference % 3, row = g.reference / 3;
    g.width = page.width;
    g.height = page.height;
    g.x = column * 0.5 * page.width + (page.x - spine);
    g.y = row * 0.5 * page.height;
    g.number = *index + 1;
    g.rule = page.liquid;
    g.show_parent_overlay = page.show_parent_overlay;
    return g;
  }
  return std::nullopt;
}

std::optional<double> json_number(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const json::Value& v = object[key];
  if (!v.is_number()) return std::nullopt;
  return v.get_f64();
}

std::optional<double> leading_field_value(const json::Value& chars, const json::Value& para) {
  if (chars.is_object()) {
    const json::Value& leading = chars["leading"];
    if (leading.is_object() && leading["kind"].get_string() == std::optional<std::string_view>("points"))
      return json_number(leading, "value");
  }
  std::optional<double> size = json_number(chars, "size");
  if (!size) return std::nullopt;
  return *size * json_number(para, "autoLeading").value_or(1.2);
}

std::optional<std::uint8_t> reference_point_selector(uikit::Window& window, ImVec2 min, ImVec2 max,
                                                     std::uint8_t current) {
  const BarColors c = bar_colors(window);
  const ImU32 normal = c.at(11), hover = c.at(8);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cell = (max.x - min.x) / 3;
  auto centre = [&](int i) {
    return ImVec2(min.x + cell * (static_cast<float>(i % 3) + 0.5f), min.y + cell * (static_cast<float>(i / 3) + 0.5f));
  };
  std::optional<std::uint8_t> picked;
  const ImVec2 back = ImGui::GetCursorScreenPos();
  for (std::uint8_t i = 0; i < 9; ++i) {
    const ImVec2 p = centre(i);
    // Each point takes clicks on its square grown by 1.5 points.
    ImGui::SetCursorScreenPos(ImVec2(p.x - 4.5f, p.y - 4.5f));
    const std::string id = "refpt" + std::to_string(i);
    // Each point named by where it stands, the one in use selected.
    WidgetResponse r = allocate(
        id, 9, 9,
        {.heard = uikit::AccessibleName::shown(translate_ui_text(window_language(window), reference_point_name(i))),
         .kind = uikit::kind::choice_button(i == current)});
    if (i == current)
      dl->AddRectFilled(ImVec2(p.x - 3.5f, p.y - 3.5f), ImVec2(p.x + 3.5f, p.y + 3.5f), IM_COL32(255, 255, 255, 255));
    else
      dl->AddRect(ImVec2(p.x - 3, p.y - 3), ImVec2(p.x + 3, p.y + 3), r.hovered ? hover : normal);
    if (r.clicked) picked = i;
  }
  // The grid lines join each point to its right and lower neighbours, from
  // square edge to square edge.
  for (int i = 0; i < 9; ++i) {
    const ImVec2 p = centre(i);
    if (i % 3 < 2) {
      const ImVec2 q = centre(i + 1);
      dl->AddLine(ImVec2(p.x + 3, p.y), ImVec2(q.x - 3, q.y), normal);
    }
    if (i / 3 < 2) {
      const ImVec2 q = centre(i + 3);
      dl->AddLine(ImVec2(p.x, p.y + 3), ImVec2(q.x, q.y - 3), normal);
    }
  }
  ImGui::SetCursorScreenPos(back);
  return picked;
}

void show_control_bar(AppState& state, uikit::Window& window, ImRect& region) {
  const BarColors c = bar_colors(window);
  BarPanel panel{"control_bar", BarSide::top, 59, bar_fill(c.palette), 1.0f, c.at(2), 8, 8, 5, 3};
  const auto control_bar_scroll_area = [&](const ImRect& content) {
    uikit::describe_window(window.widget_store(), uikit::kind::pane(), tr(state, "Control"));
    bar_scroll_area("control_bar_scroll", content, [&] {
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
      control_bar_contents(state, window, c);
      ImGui::PopStyleVar();
    });
  };
  show_flyout_panel(panel, region, control_bar_scroll_area);
}

}  // namespace qw::desktop
