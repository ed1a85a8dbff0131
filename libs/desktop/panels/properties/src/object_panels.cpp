#include "qw/desktop/panels/properties/object_panels.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/properties/action_rows.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/panel_rows.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/geom/flatten.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

constexpr std::string_view kTypeNames[12] = {"Solid",          "Dashed",       "Dotted",        "Thick - Thin",
                                             "Thin - Thick",   "Thin - Thin",  "Thick - Thick", "Thin - Thick - Thin",
                                             "Thick - Thin - Thick", "Wavy",   "Straight Hash", "Stripes"};
constexpr std::string_view kTypeKinds[11] = {"solid",      "dashed",        "dotted",         "thickThin",
                                             "thinThick",  "thinThin",      "thickThick",     "thinThickThin",
                                             "thickThinThick", "wavy",      "hashed"};

// A row of the arrowhead list: sent by the name the document's files and
// the commands read it by.
constexpr ArrowheadName arrowhead_row(doc::Arrowhead value, std::string_view shown) {
  return {value, shown, doc::enum_name(value)};
}
constexpr ArrowheadName kArrowheads[12] = {
    arrowhead_row(doc::Arrowhead::kNone, "None"),
    arrowhead_row(doc::Arrowhead::kSimple, "Simple"),
    arrowhead_row(doc::Arrowhead::kSimpleWide, "Simple - Wide"),
    arrowhead_row(doc::Arrowhead::kTriangle, "Triangle"),
    arrowhead_row(doc::Arrowhead::kTriangleWide, "Triangle - Wide"),
    arrowhead_row(doc::Arrowhead::kBarbed, "Barbed"),
    arrowhead_row(doc::Arrowhead::kCurved, "Curved"),
    arrowhead_row(doc::Arrowhead::kCircle, "Circle"),
    arrowhead_row(doc::Arrowhead::kCircleSolid, "Circle - Solid"),
    arrowhead_row(doc::Arrowhead::kSquare, "Square"),
    arrowhead_row(doc::Arrowhead::kSquareSolid, "Square - Solid"),
    arrowhead_row(doc::Arrowhead::kBar, "Bar"),
};

// The arrowhead's picture between x0 and x1 on the line y.
void paint_arrowhead_preview(ImU32 colour, float x0, float x1, float y, doc::Arrowhead kind, bool start) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (const PreviewStroke& p : arrowhead_preview(kind, start, x0, x1, y)) {
    std::vector<ImVec2> points;
    for (const Point& q : p.points) points.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y));
    if (points.size() < 2) continue;
    if (p.filled)
      dl->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), colour);
    else
      dl->AddPolyline(points.data(), static_cast<int>(points.size()), colour,
                      p.closed ? ImDrawFlags_Closed : ImDrawFlags_None, static_cast<float>(p.width));
  }
}

// The first selected object, copied: the commands sent below replace the
// document's records.
std::optional<doc::Item> first_selected(const AppState& state) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document || slot->selection.items.empty()) return std::nullopt;
  std::optional<doc::ItemRef> item = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()});
  if (!item) return std::nullopt;
  return **item;
}

geom::Unit unit_of(const AppState& state) {
  const engine::DocumentSlot* slot = active_slot(state);
  return slot && slot->document ? slot->document->settings.horizontal_units : geom::Unit::kPicas;
}


// The width of a label cell at least `width` wide.
float label_cell_width(AppState& state, uikit::Window& window, std::string_view english, float width) {
  return std::max(width, laid_width(window, tr(state, english), text_format(11, bar_colors(window).at(7))));
}

// A row label in a cell at least `width` wide, from the cell's reading
// start: its right end in Arabic and Hebrew.
void label_cell(AppState& state, uikit::Window& window, std::string_view english, float width) {
  const BarColors c = bar_colors(window);
  const std::string text(tr(state, english));
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11, c.at(7)));
  WidgetResponse r = allocate_space(std::max(width, laid->width), 21);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                        ImVec2(rtl(state) ? r.max.x - laid->width : r.min.x,
                               std::round((r.min.y + r.max.y - laid->height) / 2)));
}

// A row of a label column and one control `control_width` wide after it,
// `gap` apart; from the right edge in Arabic and Hebrew, the label right
// of its control. The cursor is left at the control. Where the panel is
// too narrow for the label column and the control (a long label in a
// narrow flyout), the control stands on a line of its own under the label,
// from the row's start.
RowCursor labelled_row(AppState& state, uikit::Window& window, std::string_view english, float label_width,
                       float control_width, float gap) {
  RowCursor row(state);
  const float cell = label_cell_width(state, window, english, label_width);
  // A row keeps inside the window: the half item spacing it was let reach
  // past it put the Georgian cap buttons' last under the flyout's scroll bar.
  const float room = ImGui::GetContentRegionAvail().x;
  if (cell + gap + control_width > room) {
    if (!english.empty()) {
      row.next(cell);
      label_cell(state, window, english, cell);
      row.end(21);
    }
    RowCursor below(state);
    below.next(control_width);
    return below;
  }
  row.next(cell);
  label_cell(state, window, english, cell);
  row.next(control_width, gap);
  return row;
}

std::string_view wrap_mode_name(doc::WrapMode mode) {
  switch (mode) {
    case doc::WrapMode::kBoundingBox: return "boundingBox";
    case doc::WrapMode::kContour: return "contour";
    case doc::WrapMode::kJumpObject: return "jumpObject";
    case doc::WrapMode::kJumpToNextColumn: return "jumpToNextColumn";
    default: return "none";
  }
}

json::Value offsets_json(const WrapOffsets& o) {
  return json::Value::array({finite_or_null(o[0]), finite_or_null(o[1]), finite_or_null(o[2]), finite_or_null(o[3])});
}


}  // namespace

bool wrap_offsets_linked_by_default(const std::optional<WrapOffsets>& offsets) {
  if (!offsets) return true;
  for (double v : *offsets)
    if (!(std::abs(v - (*offsets)[0]) < 1e-9)) return false;
  return true;
}

WrapOffsets edited_wrap_offsets(const WrapOffsets& offsets, int field, double value, bool linked) {
  if (linked) return {value, value, value, value};
  WrapOffsets out = offsets;
  out[static_cast<std::size_t>(std::clamp(field, 0, 3))] = value;
  return out;
}

namespace {

struct WrapOffsetCell {
  const char* label;
  int field;
};

// What the two rows of offsets share while they are drawn.
struct WrapOffsetGrid {
  const std::optional<WrapOffsets>& offsets;
  geom::Unit unit;
  bool enabled;
  bool& linked;
  std::string_view link_id;
  ImGuiStorage* storage;
  ImGuiID link_key;
  float field_width;
  // Where the second column starts, set by the first row: "Right" stands
  // under "Left" though no link toggle stands before it.
  std::optional<float>& second_column;
  std::optional<WrapOffsets>& result;
};

// One row of two labelled fields; the first row has the link toggle after
// its first field.
void text_wrap_offset_row(AppState& state, uikit::Window& window, std::span<const WrapOffsetCell, 2> cells, int row,
                          WrapOffsetGrid& grid) {
  RowCursor line(state);
  for (int col = 0; col < 2; ++col) {
    const WrapOffsetCell& cell = cells[static_cast<std::size_t>(col)];
    const float label = label_cell_width(state, window, cell.label, col == 0 ? 56 : 40);
    float gap = 0;
    if (col == 1) {
      gap = 6;
      if (!grid.second_column)
        grid.second_column = line.advanced() + gap;
      else
        gap = std::max(gap, std::round((*grid.second_column - line.advanced()) * 32) / 32);
    }
    line.next(label, gap);
    label_cell(state, window, cell.label, label);
    line.next(grid.field_width, 4);
    SpinFieldSpec spec;
    if (grid.offsets) spec.value = (*grid.offsets)[static_cast<std::size_t>(cell.field)];
    spec.id_source = "wo" + std::to_string(cell.field);
    spec.format = LengthFormat{grid.unit};
    take_declared_bounds(spec, state.engine, "object.textWrap", "offset");
    spec.width = grid.field_width;
    spec.spin_buttons = false;
    spec.enabled = grid.enabled;
    if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(tr(state, cell.label)))))
      grid.result =
          edited_wrap_offsets(grid.offsets.value_or(WrapOffsets{0, 0, 0, 0}), cell.field, *v, grid.linked);
    if (row == 0 && col == 0) {
      line.next(22, 4);
      if (icon_toggle_button(window, std::string(grid.link_id), grid.linked ? "link" : "link-broken", grid.linked,
                             tr(state, "Make all settings the same"), 22, 21)
              .clicked) {
        grid.linked = !grid.linked;
        grid.storage->SetInt(grid.link_key, grid.linked ? 1 : 0);
      }
    }
  }
  line.end(21);
}

}  // namespace

std::optional<WrapOffsets> text_wrap_offset_rows(AppState& state, uikit::Window& window, bool enabled,
                                                 const std::optional<WrapOffsets>& offsets, geom::Unit unit,
                                                 std::string_view link_id) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(std::string(link_id).c_str());
  // -1 until the user sets the link; then the stored choice holds.
  const int stored = storage->GetInt(key, -1);
  bool linked = stored < 0 ? wrap_offsets_linked_by_default(offsets) : stored == 1;
  std::optional<WrapOffsets> result;
  ImGui::BeginDisabled(!enabled);
  static constexpr WrapOffsetCell kRows[2][2] = {{{"Top", 0}, {"Left", 1}}, {{"Bottom", 2}, {"Right", 3}}};
  // The fields give up width to a narrow panel (down to 36 points), so
  // that the second column stays inside it: at 60 points the Left and
  // Right fields ran past the edge of the Text Wrap flyout.
  const float first_labels = std::max(label_cell_width(state, window, "Top", 56), label_cell_width(state, window, "Bottom", 56));
  const float second_labels = std::max(label_cell_width(state, window, "Left", 40), label_cell_width(state, window, "Right", 40));
  const float spare = ImGui::GetContentRegionAvail().x - first_labels - second_labels - (4 + 4 + 22 + 6 + 4);
  std::optional<float> second_column;
  const float field_width = std::clamp(std::floor(spare / 2), 36.0f, 60.0f);
  WrapOffsetGrid grid{offsets, unit, enabled, linked, link_id, storage, key, field_width, second_column, result};
  for (int row = 0; row < 2; ++row) text_wrap_offset_row(state, window, kRows[row], row, grid);
  ImGui::EndDisabled();
  return enabled ? result : std::nullopt;
}

std::string stroke_type_shown(const doc::StrokeType& type) {
  if (type.kind() == doc::StrokeKind::kStyle) return std::get<doc::StrokeType::Style>(type.value).name;
  return std::string(kTypeNames[std::min<std::size_t>(static_cast<std::size_t>(type.kind()), 11)]);
}

json::Value stroke_type_params(std::size_t entry) {
  entry = std::min<std::size_t>(entry, 10);
  json::Value type = json::Value::object({{"kind", std::string(kTypeKinds[entry])}});
  if (entry == 1) type.set("pattern", json::Value::array({12.0, 4.0}));
  return json::Value::object({{"type", std::move(type)}});
}

std::vector<PreviewStroke> arrowhead_preview(doc::Arrowhead kind, bool start, double x0, double x1, double y) {
  geom::CurvePath line;
  line.move_to(Point{start ? x1 : x0, y});
  line.line_to(Point{start ? x0 : x1, y});
  doc::Stroke stroke;
  stroke.swatch = "[Black]";
  stroke.weight = 1.5;
  stroke.end = kind;
  std::vector<PreviewStroke> out;
  auto add = [&](const geom::CurvePath& path, bool filled, double width) {
    for (geom::Polyline& p : geom::flatten_path(path, 0.1))
      out.push_back({std::move(p.points), p.closed, filled && p.closed, width});
  };
  const std::optional<doc::ArrowheadOutline> outline = doc::arrowhead_outline(line, stroke, false);
  if (!outline) {
    add(line, false, 1.5);
    return out;
  }
  add(outline->path, false, 1.5);
  for (const doc::ArrowheadShape& head : outline->heads) add(head.path, head.filled, head.outline_width);
  return out;
}

std::string_view stroke_type_entry_name(std::size_t entry) { return kTypeNames[std::min<std::size_t>(entry, 10)]; }

std::span<const ArrowheadName> arrowhead_list() { return kArrowheads; }

AttributeChecks attribute_rows(const doc::Item& item) {
  return {AttributeRow{"overprintFill", "Overprint Fill", item.fill->overprint},
          AttributeRow{"overprintStroke", "Overprint Stroke", item.stroke->overprint},
          AttributeRow{"nonprinting", "Nonprinting", item.nonprinting},
          AttributeRow{"overprintGap", "Overprint Gap", item.stroke->gap_overprint}};
}

void show_text_wrap_panel(AppState& state, uikit::Window& window) {
  const std::optional<doc::Item> item = first_selected(state);
  const std::string mode(item ? wrap_mode_name(item->extras->wrap->mode) : "none");
  std::optional<WrapOffsets> offsets;
  if (item) {
    const doc::Insets& o = item->extras->wrap->offsets;
    offsets = WrapOffsets{o.top, o.left, o.bottom, o.right};
  }
  text_wrap_row(state, window, mode, item && item->extras->wrap->invert, wrap_panel_row_look());
  if (std::optional<WrapOffsets> edited =
          text_wrap_offset_rows(state, window, item && mode != "none", offsets, unit_of(state), "wrap_offsets_linked"))
    send(state, "object.textWrap", json::Value::object({{"mode", mode}, {"offset", offsets_json(*edited)}}));
}

namespace {

// The six edge buttons, one group in their order either way, from the
// row's start.
void align_edge_buttons(AppState& state, uikit::Window& window) {
  struct Edge {
    const char* edge;
    const char* glyph;
    const char* tip;
  };
  static constexpr Edge kEdges[6] = {
      {"left", "\u21E4", "Align left edges"},       {"hcenter", "\u2194", "Align horizontal centers"},
      {"right", "\u21E5", "Align right edges"},     {"top", "\u2912", "Align top edges"},
      {"vcenter", "\u2195", "Align vertical centers"}, {"bottom", "\u2913", "Align bottom edges"},
  };
  RowCursor edges(state);
  edges.next(button_group_width(std::size(kEdges), 4, 28));
  for (int i = 0; i < 6; ++i) {
    if (i) ImGui::SameLine(0, 4);
    const Edge& e = kEdges[i];
    const std::string id = std::string("align_") + e.edge;
    if (sized_bidi_button(window, id, uikit::AccessibleName(tr(state, e.tip)), e.glyph, 28, 22))
      send(state, "object.align", json::Value::object({{"edge", e.edge}}));
    control_tooltip(window, tr(state, e.tip), ImGui::IsItemHovered());
  }
  edges.end(22);
}

// The two distribute buttons, one after the other from the row's start.
void distribute_buttons(AppState& state, uikit::Window& window) {
  const std::string h = std::string(tr(state, "Distribute \u2194")), v = std::string(tr(state, "Distribute \u2195"));
  RowCursor distribute(state);
  distribute.next(100);
  if (flat_text_button(window, "distribute_h", uikit::AccessibleName(h), h, 100).clicked)
    send(state, "object.distribute", json::Value::object({{"axis", "horizontal"}}));
  distribute.next(100, 6);
  if (flat_text_button(window, "distribute_v", uikit::AccessibleName(v), v, 100).clicked)
    send(state, "object.distribute", json::Value::object({{"axis", "vertical"}}));
  distribute.end(20);
}

}  // namespace

void show_align_panel(AppState& state, uikit::Window& window) {
  align_edge_buttons(state, window);
  distribute_buttons(state, window);
}

namespace {

// Where the Stroke panel's rows put their fields: after one label column
// for every row, as wide as its widest label (at least 84), so that the
// fields line up in every language, and the gap after it.
struct StrokeColumns {
  float label = 84;
  float gap = 0;
};

// A number of the stroke, sent under `key` when committed.
void stroke_number_row(AppState& state, uikit::Window& window, const StrokeColumns& at, const char* text,
                       const char* id, double value, const char* suffix, std::uint16_t decimals, const char* key) {
  RowCursor row = labelled_row(state, window, text, at.label, 60, at.gap);
  SpinFieldSpec spec = spin_spec(id, value, NumberFormat{suffix, decimals}, -kHuge, kHuge, 60, {}, false);
  take_declared_bounds(spec, state.engine, "object.stroke", key);
  if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(tr(state, text)))))
    send(state, "object.stroke", one_key(key, finite_or_null(*v)));
  row.end(21);
}

// Cap, join or alignment: three choices that are one group, keeping their
// order either way; `buttons` draws the row's three in the room given.
template <class Buttons>
void stroke_option_row(AppState& state, uikit::Window& window, const StrokeColumns& at, const char* text,
                       StrokeOptionRow options, Buttons buttons) {
  const float room = ImGui::GetContentRegionAvail().x;
  RowCursor row =
      labelled_row(state, window, text, at.label, stroke_option_buttons_width(state, window, options, room), at.gap);
  buttons(room);
  row.end(21);
}

// The stroke's type: the built-in types, then the document's stroke styles.
void stroke_type_row(AppState& state, uikit::Window& window, const StrokeColumns& at, const doc::StrokeType& type) {
  RowCursor type_row = labelled_row(state, window, "Type:", at.label, 140, at.gap);
  const std::string shown = stroke_type_shown(type);
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < 11; ++i) entries.emplace_back(tr(state, kTypeNames[i]));
  std::vector<std::string> styles;
  if (const engine::DocumentSlot* slot = active_slot(state); slot && slot->document)
    for (const doc::StrokeStyleDef& def : slot->document->stroke_styles) styles.push_back(def.name);
  for (const std::string& name : styles) entries.push_back(name);
  std::optional<std::size_t> marked;
  const bool is_style = type.kind() == doc::StrokeKind::kStyle;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view english = i < 11 ? kTypeNames[i] : std::string_view(styles[i - 11]);
    if (english == shown && (i >= 11) == is_style) marked = i;
  }
  const std::string face = is_style ? shown : std::string(tr(state, shown));
  // The document's styles stand apart from the built-in types, under a line.
  const std::vector<std::size_t> line_before = styles.empty() ? std::vector<std::size_t>{} : std::vector<std::size_t>{11};
  if (auto pick = dropdown_select(window, "stype", uikit::AccessibleName(tr(state, "Type:")), face, entries, marked, 140,
                                  line_before)) {
    if (*pick < 11)
      send(state, "object.stroke", stroke_type_params(*pick));
    else
      send(state, "object.stroke",
           json::Value::object({{"type", json::Value::object({{"kind", "style"}, {"name", styles[*pick - 11]}})}}));
  }
  type_row.end(21);
}

// One entry of the arrowhead list: the picture 56 wide, the name after it,
// from the entry's right end in Arabic and Hebrew; whether it was picked.
bool arrowhead_choice_row(AppState& state, uikit::Window& window, const char* id, const ArrowheadName& a,
                          bool selected, bool mirrored, bool start, ImU32 preview_color) {
  const ImVec2 entry_at = ImGui::GetCursorScreenPos();
  const std::string entry = "##" + std::string(a.sent);
  const std::string name = std::string(id) + ":" + std::string(a.sent);
  const bool picked = uikit::selectable({.name = name}, uikit::AccessibleName::shown(tr(state, a.shown)), entry.c_str(),
                                        selected, 0, ImVec2(170, 16));
  const uikit::MirroredBlock across{entry_at.x, 170, mirrored};
  const float picture_x = across.x(0, 56);
  paint_arrowhead_preview(preview_color, picture_x, picture_x + 56, entry_at.y + 8, a.value, start);
  const std::string_view shown_name = tr(state, a.shown);
  const uikit::TextFormat format = text_format(11, bar_colors(window).at(7));
  paint_bidi_text(window, ImGui::GetWindowDrawList(), shown_name, format,
                  ImVec2(across.x(62, laid_width(window, shown_name, format)), entry_at.y + 1));
  return picked;
}

// The open list of arrowheads: a pick sets the arrowhead under `key` and
// closes the list.
void arrowhead_choice_list(AppState& state, uikit::Window& window, const char* id, std::optional<std::size_t> current_row,
                           const char* key, bool mirrored, ImU32 preview_color) {
  const bool start = std::string_view(key) == "start";
  for (std::size_t i = 0; i < std::size(kArrowheads); ++i)
    if (arrowhead_choice_row(state, window, id, kArrowheads[i], current_row == i, mirrored, start, preview_color)) {
      send(state, "object.stroke", one_key(key, std::string(kArrowheads[i].sent)));
      ImGui::CloseCurrentPopup();
    }
}

// The arrowhead at the start or the end: a face showing its picture and a
// list of pictures with their names.
void arrowhead_row(AppState& state, uikit::Window& window, const StrokeColumns& at, const char* text, const char* id,
                   doc::Arrowhead current, const char* key, ImU32 preview_color) {
  RowCursor row = labelled_row(state, window, text, at.label, 140, at.gap);
  const bool start = std::string_view(key) == "start";
  std::optional<std::size_t> current_row;
  for (std::size_t i = 0; i < std::size(kArrowheads); ++i)
    if (kArrowheads[i].value == current) current_row = i;
  const std::string popup = std::string(id) + "_popup";
  // The face names the current head; the list shows each head's picture.
  // Named for the end it sets: the one label "Start/End:" stands for both.
  WidgetResponse face =
      combo_button_face(window, id, uikit::AccessibleName(tr(state, start ? "Start" : "End")),
                        current_row ? tr(state, kArrowheads[*current_row].shown) : "", 140, 21);
  row.end(21);
  const bool mirrored = face_mirrored(window);
  if (face.clicked) ImGui::OpenPopup(popup.c_str());
  hang_popup_below(face, mirrored);
  if (!uikit::begin_menu_popup(popup.c_str())) return;
  arrowhead_choice_list(state, window, id, current_row, key, mirrored, preview_color);
  ImGui::EndPopup();
}

using StrokeSwatchPicker = std::optional<PickedCommand> (*)(AppState&, uikit::Window&, const std::string&,
                                                            const std::string&, std::string_view);

// A swatch of the stroke (its colour or its gap's), picked by `picker`.
void stroke_swatch_row(AppState& state, uikit::Window& window, const StrokeColumns& at, const char* text,
                       const char* id, StrokeSwatchPicker picker, const std::string& swatch) {
  RowCursor row = labelled_row(state, window, text, at.label, kSwatchPickerWidth, at.gap);
  if (auto pick = picker(state, window, id, swatch, tr(state, text))) send(state, pick->id, std::move(pick->params));
  row.end(21);
}

// What the stroke panel's rows show, read from the first selected object
// each frame.
struct StrokeView {
  AppState& state;
  std::string swatch;
  double weight = 0;
  doc::StrokeType type;
  doc::StrokeAlign align{};
  doc::Cap cap{};
  doc::Join join{};
  double miter_limit = 0;
  doc::Arrowhead start{}, end{};
  std::string gap_swatch;
  ImU32 preview_color = 0;  // the arrowhead pictures' colour
};

// The rows of the stroke panel's two-column grid, a label and its control
// each.
void draw_stroke_grid(const StrokeView& view, uikit::Window& window) {
  AppState& state = view.state;
  StrokeColumns at;
  for (const char* text : {"Weight:", "Cap:", "Join:", "Miter Limit:", "Align Stroke:", "Type:", "Start/End:",
                           "Gap Color:", "Color:"})
    at.label = label_cell_width(state, window, text, at.label);
  at.gap = ImGui::GetStyle().ItemSpacing.x;
  stroke_number_row(state, window, at, "Weight:", "sw", view.weight, " pt", 3, "weight");
  stroke_option_row(state, window, at, "Cap:", StrokeOptionRow::cap,
                    [&](float room) { stroke_cap_buttons(state, window, static_cast<std::uint8_t>(view.cap), room); });
  stroke_option_row(state, window, at, "Join:", StrokeOptionRow::join,
                    [&](float room) { stroke_join_buttons(state, window, static_cast<std::uint8_t>(view.join), room); });
  stroke_number_row(state, window, at, "Miter Limit:", "smiter", view.miter_limit, " x", 0, "miterLimit");
  stroke_option_row(state, window, at, "Align Stroke:", StrokeOptionRow::align,
                    [&](float room) { stroke_align_buttons(state, window, static_cast<std::uint8_t>(view.align), room); });
  stroke_type_row(state, window, at, view.type);
  arrowhead_row(state, window, at, "Start/End:", "start", view.start, "start", view.preview_color);
  arrowhead_row(state, window, at, "", "end", view.end, "end", view.preview_color);
  stroke_swatch_row(state, window, at, "Gap Color:", "sgap", stroke_gap_swatch_picker, view.gap_swatch);
  stroke_swatch_row(state, window, at, "Color:", "spick", panel_stroke_swatch_picker, view.swatch);
}

}  // namespace

void show_stroke_panel(AppState& state, uikit::Window& window) {
  const std::optional<doc::Item> item = first_selected(state);
  if (!item) {
    // A selection whose first id names nothing shows nothing at all.
    const engine::DocumentSlot* slot = active_slot(state);
    if (!slot || !slot->document || slot->selection.items.empty())
      line_label(state, window, tr(state, "Select an object."), text_format(11.5f, bar_colors(window).at(9)));
    return;
  }
  const doc::Stroke& s = item->stroke;
  const StrokeView view{.state = state,
                        .swatch = s.swatch,
                        .weight = s.weight,
                        .type = s.type,
                        .align = s.align,
                        .cap = s.cap,
                        .join = s.join,
                        .miter_limit = s.miter_limit,
                        .start = s.start,
                        .end = s.end,
                        .gap_swatch = s.gap_swatch,
                        .preview_color = bar_colors(window).at(7)};
  ImGui::PushID("stroke_panel");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  draw_stroke_grid(view, window);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void draw_attribute_checks(const AttributeChecks& checks, AppState& state, uikit::Window& window) {
  // One check box a row, from the row's start (the right edge in Arabic and
  // Hebrew).
  for (const AttributeRow& row : checks) {
    const RowBlock block(state);
    bool on = row.state;
    const std::string_view text = tr(state, row.label);
    block.at(0, 0, check_box_width(window, text));
    if (check_box(window, "attr_" + std::string(row.key), on, text, block.right_to_left()).changed)
      send(state, "object.attributes", one_key(row.key, on));
    block.end(21);
  }
}

void show_attributes_panel(AppState& state, uikit::Window& window) {
  const std::optional<doc::Item> item = first_selected(state);
  if (!item) {
    line_label(state, window, tr(state, "Select an object."), text_format(11.5f, bar_colors(window).at(9)));
    return;
  }
  ImGui::PushID("attributes_panel");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(16, 6));
  draw_attribute_checks(attribute_rows(*item), state, window);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

namespace {

constexpr ActionButton kPaths[] = {
    {"path-join", "Join Path", "path.join", "{}"},
    {"path-open", "Open Path", "object.convertShape", R"({"to": "openPath"})"},
    {"path-close", "Close Path", "object.convertShape", R"({"to": "closedPath"})"},
    {"path-reverse", "Reverse Path", "path.reverse", "{}"},
};
constexpr ActionButton kShapes[] = {
    {"shape-rect", "Rectangle", "object.convertShape", R"({"to": "rectangle"})"},
    {"shape-rounded", "Rounded Rectangle", "object.convertShape", R"({"to": "roundedRectangle"})"},
    {"shape-beveled", "Beveled Rectangle", "object.convertShape", R"({"to": "beveledRectangle"})"},
    {"shape-inverse", "Inverse Rounded Rectangle", "object.convertShape", R"({"to": "inverseRoundedRectangle"})"},
    {"shape-ellipse", "Ellipse", "object.convertShape", R"({"to": "ellipse"})"},
    {"shape-triangle", "Triangle", "object.convertShape", R"({"to": "triangle"})"},
    {"shape-polygon", "Polygon", "object.convertShape", R"({"to": "polygon"})"},
    {"shape-line", "Line", "object.convertShape", R"({"to": "line"})"},
    {"shape-orthogonal", "Orthogonal Line", "object.convertShape", R"({"to": "orthogonalLine"})"},
};
constexpr ActionButton kPoints[] = {
    {"point-plain", "Plain", "path.convertPoints", R"({"kind": "plain"})"},
    {"point-corner", "Corner", "path.convertPoints", R"({"kind": "corner"})"},
    {"point-smooth", "Smooth", "path.convertPoints", R"({"kind": "smooth"})"},
    {"point-symmetrical", "Symmetrical", "path.convertPoints", R"({"kind": "symmetrical"})"},
};

// The Pathfinder panel's sections besides the pathfinder operations.
std::span<const ActionButton> paths_buttons() { return kPaths; }
std::span<const ActionButton> convert_shape_buttons() { return kShapes; }
std::span<const ActionButton> convert_point_buttons() { return kPoints; }

// One section's buttons, 12 apart across and 8 down, in lines that wrap
// where the panel ends; each line starts at the row's start and keeps the
// section's order.
void pathfinder_section_row(AppState& state, uikit::Window& window, std::string_view id,
                            std::span<const ActionButton> buttons, float width) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(12, 8));
  const std::size_t per_row = std::max<std::size_t>(1, static_cast<std::size_t>((width + 12) / 35));
  for (std::size_t i = 0; i < buttons.size(); i += per_row) {
    const std::span<const ActionButton> line = buttons.subspan(i, std::min(per_row, buttons.size() - i));
    button_group_row(state, window, std::string(id) + std::to_string(i / per_row) + "_", line, 12);
  }
  ImGui::PopStyleVar();
}

}  // namespace

void show_pathfinder_panel(AppState& state, uikit::Window& window) {
  struct Section {
    const char* label;
    const char* id;
    std::span<const ActionButton> buttons;
  };
  const Section sections[4] = {{"Paths:", "pf_paths", paths_buttons()},
                               {"Pathfinder:", "pf_ops", pathfinder_buttons()},
                               {"Convert Shape:", "pf_shapes", convert_shape_buttons()},
                               {"Convert Point:", "pf_points", convert_point_buttons()}};
  const float width = ImGui::GetContentRegionAvail().x;
  const uikit::TextFormat format = text_format(11, bar_colors(window).at(7));
  for (const Section& s : sections) {
    ImGui::Dummy(ImVec2(1, 4));
    line_label(state, window, tr(state, s.label), format);
    ImGui::Dummy(ImVec2(1, 2));
    pathfinder_section_row(state, window, s.id, s.buttons, width);
  }
}

}  // namespace qw::desktop::properties
