#include "qw/desktop/panels/properties/object_panels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <imgui.h>

#include "panel_common.hpp"
#include "qw/desktop/panels/properties/action_rows.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/panel_rows.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/geom/flatten.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::properties {

namespace {

constexpr double kHuge = std::numeric_limits<double>::max();

constexpr std::string_view kTypeNames[12] = {"Solid",          "Dashed",       "Dotted",        "Thick - Thin",
                                             "Thin - Thick",   "Thin - Thin",  "Thick - Thick", "Thin - Thick - Thin",
                                             "Thick - Thin - Thick", "Wavy",   "Straight Hash", "Stripes"};
constexpr std::string_view kTypeKinds[11] = {"solid",      "dashed",        "dotted",         "thickThin",
                                             "thinThick",  "thinThin",      "thickThick",     "thinThickThin",
                                             "thickThinThick", "wavy",      "hashed"};

constexpr ArrowheadName kArrowheads[12] = {
    {doc::Arrowhead::kNone, "None", "none"},
    {doc::Arrowhead::kSimple, "Simple", "simple"},
    {doc::Arrowhead::kSimpleWide, "Simple - Wide", "simpleWide"},
    {doc::Arrowhead::kTriangle, "Triangle", "triangle"},
    {doc::Arrowhead::kTriangleWide, "Triangle - Wide", "triangleWide"},
    {doc::Arrowhead::kBarbed, "Barbed", "barbed"},
    {doc::Arrowhead::kCurved, "Curved", "curved"},
    {doc::Arrowhead::kCircle, "Circle", "circle"},
    {doc::Arrowhead::kCircleSolid, "Circle - Solid", "circleSolid"},
    {doc::Arrowhead::kSquare, "Square", "square"},
    {doc::Arrowhead::kSquareSolid, "Square - Solid", "squareSolid"},
    {doc::Arrowhead::kBar, "Bar", "bar"},
};

// The arrowhead's picture between x0 and x1 on the line y.
void paint_arrowhead_preview(uikit::Window& window, float x0, float x1, float y, doc::Arrowhead kind, bool start) {
  const ImU32 colour = bar_colors(window).at(7);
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


void label_cell(AppState& state, uikit::Window& window, std::string_view english, float width) {
  const BarColors c = bar_colors(window);
  const std::string text(tr(state, english));
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11, c.at(7)));
  WidgetResponse r = allocate({}, std::max(width, laid->width), 21);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                        ImVec2(r.min.x, std::round((r.min.y + r.max.y - laid->height) / 2)));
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

std::optional<WrapOffsets> wrap_offsets_editor(AppState& state, uikit::Window& window, bool enabled,
                                               const std::optional<WrapOffsets>& offsets, geom::Unit unit,
                                               std::string_view link_id) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(std::string(link_id).c_str());
  // -1 until the user sets the link; then the stored choice holds.
  const int stored = storage->GetInt(key, -1);
  bool linked = stored < 0 ? wrap_offsets_linked_by_default(offsets) : stored == 1;
  std::optional<WrapOffsets> result;
  ImGui::BeginDisabled(!enabled);
  struct Cell {
    const char* label;
    int field;
  };
  static constexpr Cell kRows[2][2] = {{{"Top", 0}, {"Left", 1}}, {{"Bottom", 2}, {"Right", 3}}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      const Cell& cell = kRows[row][col];
      if (col) ImGui::SameLine(0, 6);
      label_cell(state, window, cell.label, col == 0 ? 56 : 40);
      ImGui::SameLine(0, 4);
      SpinFieldSpec spec;
      if (offsets) spec.value = (*offsets)[static_cast<std::size_t>(cell.field)];
      spec.id_source = "wo" + std::to_string(cell.field);
      spec.format = LengthFormat{unit};
      spec.min = -kHuge;
      spec.max = kHuge;
      spec.width = 60;
      spec.spin_buttons = false;
      spec.enabled = enabled;
      if (auto v = committed(spin_field(window, spec)))
        result = edited_wrap_offsets(offsets.value_or(WrapOffsets{0, 0, 0, 0}), cell.field, *v, linked);
      if (row == 0 && col == 0) {
        ImGui::SameLine(0, 4);
        if (icon_toggle_button(window, std::string(link_id), linked ? "link" : "link-broken", linked,
                               tr(state, "Make all settings the same"), 22, 21)
                .clicked) {
          linked = !linked;
          storage->SetInt(key, linked ? 1 : 0);
        }
      }
    }
  }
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

std::array<AttributeRow, 4> attribute_rows(const doc::Item& item) {
  return {AttributeRow{"overprintFill", "Overprint Fill", item.fill.overprint},
          AttributeRow{"overprintStroke", "Overprint Stroke", item.stroke.overprint},
          AttributeRow{"nonprinting", "Nonprinting", item.nonprinting},
          AttributeRow{"overprintGap", "Overprint Gap", item.stroke.gap_overprint}};
}

void show_text_wrap_panel(AppState& state, uikit::Window& window) {
  const std::optional<doc::Item> item = first_selected(state);
  const std::string mode(item ? wrap_mode_name(item->wrap.mode) : "none");
  std::optional<WrapOffsets> offsets;
  if (item) {
    const doc::Insets& o = item->wrap.offsets;
    offsets = WrapOffsets{o.top, o.left, o.bottom, o.right};
  }
  text_wrap_buttons_row(state, window, mode, item && item->wrap.invert);
  if (std::optional<WrapOffsets> edited =
          wrap_offsets_editor(state, window, item && mode != "none", offsets, unit_of(state), "wrap_offsets_linked"))
    send(state, "object.textWrap", json::Value::object({{"mode", mode}, {"offset", offsets_json(*edited)}}));
}

void show_align_panel(AppState& state, uikit::Window& window) {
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
  for (int i = 0; i < 6; ++i) {
    if (i) ImGui::SameLine(0, 4);
    const Edge& e = kEdges[i];
    const std::string id = std::string("align_") + e.edge;
    if (sized_bidi_button(window, id, e.glyph, 28, 22))
      send(state, "object.align", json::Value::object({{"edge", e.edge}}));
    record_widget_rect(window.widget_store(), id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(tr(state, e.tip)).c_str());
  }
  const std::string h = std::string(tr(state, "Distribute \u2194")), v = std::string(tr(state, "Distribute \u2195"));
  if (flat_text_button(window, "distribute_h", h, 100).clicked)
    send(state, "object.distribute", json::Value::object({{"axis", "horizontal"}}));
  ImGui::SameLine(0, 6);
  if (flat_text_button(window, "distribute_v", v, 100).clicked)
    send(state, "object.distribute", json::Value::object({{"axis", "vertical"}}));
}

void show_stroke_panel(AppState& state, uikit::Window& window) {
  const std::optional<doc::Item> item = first_selected(state);
  if (!item) {
    bidi_label(window, tr(state, "Select an object."), text_format(11.5f, bar_colors(window).at(9)));
    return;
  }
  const doc::Stroke& s = item->stroke;
  ImGui::PushID("stroke_panel");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  const float label = 84;
  auto number_row = [&](const char* text, const char* id, double value, const char* suffix, std::uint16_t decimals,
                        const char* key) {
    label_cell(state, window, text, label);
    ImGui::SameLine();
    SpinFieldSpec spec;
    spec.value = value;
    spec.id_source = id;
    spec.format = NumberFormat{suffix, decimals};
    spec.min = -kHuge;
    spec.max = kHuge;
    spec.width = 60;
    spec.spin_buttons = false;
    if (auto v = committed(spin_field(window, spec))) send(state, "object.stroke", one_key(key, finite_or_null(*v)));
  };
  number_row("Weight:", "sw", s.weight, " pt", 3, "weight");
  label_cell(state, window, "Cap:", label);
  ImGui::SameLine();
  stroke_option_buttons(state, window, StrokeOptionRow::cap, static_cast<std::uint8_t>(s.cap));
  label_cell(state, window, "Join:", label);
  ImGui::SameLine();
  stroke_option_buttons(state, window, StrokeOptionRow::join, static_cast<std::uint8_t>(s.join));
  number_row("Miter Limit:", "smiter", s.miter_limit, " x", 0, "miterLimit");
  label_cell(state, window, "Align Stroke:", label);
  ImGui::SameLine();
  stroke_option_buttons(state, window, StrokeOptionRow::align, static_cast<std::uint8_t>(s.align));

  label_cell(state, window, "Type:", label);
  ImGui::SameLine();
  const std::string shown = stroke_type_shown(s.type);
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < 11; ++i) entries.emplace_back(tr(state, kTypeNames[i]));
  std::vector<std::string> styles;
  if (const engine::DocumentSlot* slot = active_slot(state); slot && slot->document)
    for (const doc::StrokeStyleDef& def : slot->document->stroke_styles) styles.push_back(def.name);
  for (const std::string& name : styles) entries.push_back(name);
  std::optional<std::size_t> marked;
  const bool is_style = s.type.kind() == doc::StrokeKind::kStyle;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view english = i < 11 ? kTypeNames[i] : std::string_view(styles[i - 11]);
    if (english == shown && (i >= 11) == is_style) marked = i;
  }
  const std::string face = is_style ? shown : std::string(tr(state, shown));
  if (auto pick = dropdown_select(window, "stype", face, entries, marked, 140)) {
    if (*pick < 11)
      send(state, "object.stroke", stroke_type_params(*pick));
    else
      send(state, "object.stroke",
           json::Value::object({{"type", json::Value::object({{"kind", "style"}, {"name", styles[*pick - 11]}})}}));
  }

  auto head_row = [&](const char* text, const char* id, doc::Arrowhead current, const char* key) {
    label_cell(state, window, text, label);
    ImGui::SameLine();
    const bool start = std::string_view(key) == "start";
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < std::size(kArrowheads); ++i)
      if (kArrowheads[i].value == current) at = i;
    const std::string popup = std::string(id) + "_popup";
    WidgetResponse face = combo_button_face(window, id, {}, 140, 21);
    record_widget_value(window.widget_store(), id, at ? kArrowheads[*at].shown : "");
    paint_arrowhead_preview(window, face.min.x + 4, face.max.x - 22, (face.min.y + face.max.y) / 2, current, start);
    if (face.clicked) ImGui::OpenPopup(popup.c_str());
    ImGui::SetNextWindowPos(ImVec2(face.min.x, face.max.y));
    if (!ImGui::BeginPopup(popup.c_str())) return;
    for (std::size_t i = 0; i < std::size(kArrowheads); ++i) {
      const ArrowheadName& a = kArrowheads[i];
      const ImVec2 row = ImGui::GetCursorScreenPos();
      const std::string entry = "##" + std::string(a.sent);
      const bool picked = ImGui::Selectable(entry.c_str(), at == i, 0, ImVec2(170, 16));
      const std::string name = std::string(id) + ":" + std::string(a.sent);
      record_widget_rect(window.widget_store(), name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      // The picture 56 wide, the name after it.
      paint_arrowhead_preview(window, row.x, row.x + 56, row.y + 8, a.value, start);
      paint_bidi_text(window, ImGui::GetWindowDrawList(), tr(state, a.shown), text_format(11, bar_colors(window).at(7)),
                      ImVec2(row.x + 62, row.y + 1));
      if (picked) {
        send(state, "object.stroke", one_key(key, std::string(a.sent)));
        ImGui::CloseCurrentPopup();
      }
    }
    ImGui::EndPopup();
  };
  head_row("Start/End:", "start", s.start, "start");
  head_row("", "end", s.end, "end");
  label_cell(state, window, "Gap Color:", label);
  ImGui::SameLine();
  if (auto pick = swatch_chip_picker(state, window, "sgap", SwatchTarget::stroke_gap, s.gap_swatch))
    send(state, pick->id, std::move(pick->params));
  label_cell(state, window, "Color:", label);
  ImGui::SameLine();
  if (auto pick = swatch_chip_picker(state, window, "spick", SwatchTarget::object_stroke, s.swatch))
    send(state, pick->id, std::move(pick->params));
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void show_attributes_panel(AppState& state, uikit::Window& window) {
  const std::optional<doc::Item> item = first_selected(state);
  if (!item) {
    bidi_label(window, tr(state, "Select an object."), text_format(11.5f, bar_colors(window).at(9)));
    return;
  }
  ImGui::PushID("attributes_panel");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(16, 6));
  const std::array<AttributeRow, 4> rows = attribute_rows(*item);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i % 2 == 1) ImGui::SameLine(150);
    bool on = rows[i].state;
    if (check_box(window, "attr_" + std::string(rows[i].key), on, tr(state, rows[i].label)).changed)
      send(state, "object.attributes", one_key(rows[i].key, on));
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void show_pathfinder_panel(AppState& state, uikit::Window& window) {
  static constexpr ActionButton kPaths[] = {
      {"path-join", "Join Path", "path.join", "{}"},
      {"path-open", "Open Path", "object.convertShape", R"({"to": "openPath"})"},
      {"path-close", "Close Path", "object.convertShape", R"({"to": "closedPath"})"},
      {"path-reverse", "Reverse Path", "path.reverse", "{}"},
  };
  static constexpr ActionButton kShapes[] = {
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
  static constexpr ActionButton kPoints[] = {
      {"point-plain", "Plain", "path.convertPoints", R"({"kind": "plain"})"},
      {"point-corner", "Corner", "path.convertPoints", R"({"kind": "corner"})"},
      {"point-smooth", "Smooth", "path.convertPoints", R"({"kind": "smooth"})"},
      {"point-symmetrical", "Symmetrical", "path.convertPoints", R"({"kind": "symmetrical"})"},
  };
  struct Section {
    const char* label;
    const char* id;
    std::span<const ActionButton> buttons;
  };
  const Section sections[4] = {{"Paths:", "pf_paths", kPaths},
                               {"Pathfinder:", "pf_ops", pathfinder_buttons()},
                               {"Convert Shape:", "pf_shapes", kShapes},
                               {"Convert Point:", "pf_points", kPoints}};
  const float width = ImGui::GetContentRegionAvail().x;
  for (const Section& s : sections) {
    ImGui::Dummy(ImVec2(1, 4));
    bidi_label(window, tr(state, s.label), text_format(11, bar_colors(window).at(7)));
    ImGui::Dummy(ImVec2(1, 2));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(12, 8));
    // The row wraps where the panel ends.
    const std::size_t per_row = std::max<std::size_t>(1, static_cast<std::size_t>((width + 12) / 35));
    for (std::size_t i = 0; i < s.buttons.size(); i += per_row)
      action_button_row(state, window, std::string(s.id) + std::to_string(i / per_row) + "_",
                        s.buttons.subspan(i, std::min(per_row, s.buttons.size() - i)), 12);
    ImGui::PopStyleVar();
  }
}

}  // namespace qw::desktop::properties
