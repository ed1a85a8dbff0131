/*
 * Draws named icons into an ImGui draw list and builds the icon buttons on top of them. Drawings
 * are written in a box of 20 by 20 units, and icon_scale and icon_point fit that box into the
 * pen's rectangle, so the same drawing serves any size. paint_icon looks the name up in a sorted
 * table, merged once from the icon families, and hands the pen to the function found, which calls
 * back into the icon_* primitives here. The buttons lay out and sense a square first, then paint
 * background, icon and tooltip from the result.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <imgui_internal.h>

#include "icon_drawings.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/uikit/drawn_states.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Guards the outline primitives. The filled ones test only the painter and the scale, since a
// pen's width means nothing to them.
bool strokes(const IconPen& pen) { return pen.painter && pen.color != 0 && pen.width * icon_scale(pen) > 0; }

// Maps the points into the painter's path buffer, which is reused from
// call to call, so drawing allocates nothing once it has grown.
template <class Points>
void path_of(const IconPen& pen, const Points& points) {
  // Points left over from an earlier path would otherwise be joined to this one.
  pen.painter->PathClear();
  for (const ImVec2& p : points) pen.painter->PathLineTo(icon_point(pen, p));
}

void stroke(const IconPen& pen, std::span<const ImVec2> points, bool closed) {
  // A single point makes no line. The width is in box units like the points, so 1.3 in a 40 pixel
  // box, where the scale is 2, is stroked 2.6 pixels wide.
  if (!strokes(pen) || points.size() < 2) return;
  path_of(pen, points);
  pen.painter->PathStroke(pen.color, closed ? ImDrawFlags_Closed : ImDrawFlags_None, pen.width * icon_scale(pen));
}

// The semibold interface font when the toolkit has it, else its current one.
ImFont* semibold_font() {
  // ImGui's font and io calls need a current context, so without one there is no font to give.
  if (!ImGui::GetCurrentContext()) return nullptr;
  // The names are the outer loop, so a font called icon-text wins over one called semibold
  // wherever the two stand in the atlas. The match is exact.
  for (const char* want : {"icon-text", "semibold", "heading"})
    for (ImFont* f : ImGui::GetIO().Fonts->Fonts)
      if (f->ConfigData && std::strcmp(f->ConfigData->Name, want) == 0) return f;
  ImFont* current = ImGui::GetFont();
  if (current) return current;
  return ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
}

// Corners in box units, in drawing order. The first must remain the tip, because small_arrow
// measures the others from it, and that function copies no more than seven.
const std::array<ImVec2, 7> kArrow = {
    ImVec2(5, 2.5f), ImVec2(5, 16), ImVec2(8.4f, 12.8f), ImVec2(10.8f, 18), ImVec2(13, 17), ImVec2(10.6f, 11.9f),
    ImVec2(15, 11.6f)};

}  // namespace

std::span<const ImVec2> icons::selection_arrow_points() { return kArrow; }

namespace {

// The merged icons, sorted by name, with `names` in the same order as `entries`. Only the first
// `size` slots are filled; entries beyond the 200 slots are not taken in, so both arrays must grow
// as icons are added.
struct IconTable {
  std::array<icons::Entry, 200> entries{};
  std::array<std::string_view, 200> names{};
  std::size_t size = 0;
};

const IconTable& icon_table() {
  // Built on first use and constant afterwards. The language runs this initialiser once even if
  // several threads arrive together, and the spans given out by icon_names stay valid.
  static const IconTable table = [] {
    IconTable t;
    for (auto family : {icons::command_icons(), icons::layout_icons(), icons::panel_icons(), icons::tool_icons()})
      for (const auto& e : family)
        if (t.size < t.entries.size()) t.entries[t.size++] = e;
    // find_icon's binary search relies on this order. Only the filled part is sorted, as the empty
    // slots would otherwise move to the front.
    std::sort(t.entries.begin(), t.entries.begin() + static_cast<std::ptrdiff_t>(t.size),
              [](const icons::Entry& a, const icons::Entry& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < t.size; ++i) t.names[i] = t.entries[i].name;
    return t;
  }();
  return table;
}

const icons::Entry* find_icon(std::string_view name) {
  // Lengths outside 2 to 23 are turned away before the search, so an icon with a longer name could
  // not be found until this limit is raised.
  if (name.size() < 2 || name.size() > 23) return nullptr;
  const auto& t = icon_table();
  auto end = t.entries.begin() + static_cast<std::ptrdiff_t>(t.size);
  auto it = std::lower_bound(t.entries.begin(), end, name,
                             [](const icons::Entry& e, std::string_view n) { return e.name < n; });
  // lower_bound gives the first entry not less than the name, which may be a different icon or the
  // end, hence both tests.
  return it != end && it->name == name ? &*it : nullptr;
}

}  // namespace

// Pixels per box unit, taken from the shorter side: a 40 by 30 box gives 1.5. An empty, inverted
// or non-finite box gives 0, which the primitives take as a sign to draw nothing.
float icon_scale(const IconPen& pen) {
  float s = std::min(pen.max.x - pen.min.x, pen.max.y - pen.min.y) / 20.0f;
  return std::isfinite(s) && s > 0 ? s : 0.0f;
}

// Maps (10, 10) to the middle of the rectangle, so the spare room of an oblong one is split
// evenly. In a 40 by 30 box at the origin, (0, 0) lands on (5, 0).
ImVec2 icon_point(const IconPen& pen, ImVec2 box) {
  const float s = icon_scale(pen);
  const float cx = (pen.min.x + pen.max.x) * 0.5f, cy = (pen.min.y + pen.max.y) * 0.5f;
  return ImVec2(cx + (box.x - 10) * s, cy + (box.y - 10) * s);
}

void icon_polyline(const IconPen& pen, std::span<const ImVec2> points) { stroke(pen, points, false); }
void icon_polyline(const IconPen& pen, std::initializer_list<ImVec2> points) {
  stroke(pen, std::span(points.begin(), points.size()), false);
}
void icon_polygon(const IconPen& pen, std::span<const ImVec2> points) { stroke(pen, points, true); }
void icon_polygon(const IconPen& pen, std::initializer_list<ImVec2> points) {
  stroke(pen, std::span(points.begin(), points.size()), true);
}

void icon_fill_triangle(const IconPen& pen, ImVec2 a, ImVec2 b, ImVec2 c) {
  if (!pen.painter || icon_scale(pen) <= 0) return;
  pen.painter->AddTriangleFilled(icon_point(pen, a), icon_point(pen, b), icon_point(pen, c), pen.color);
}

void icon_rect(const IconPen& pen, ImVec2 a, ImVec2 b) {
  icon_polygon(pen, {a, ImVec2(b.x, a.y), b, ImVec2(a.x, b.y)});
}

void icon_fill_rect(const IconPen& pen, ImVec2 a, ImVec2 b) {
  if (!pen.painter || icon_scale(pen) <= 0) return;
  // ImGui wants the upper left corner first, so the corners are sorted and callers may give any
  // two opposite ones.
  ImVec2 p = icon_point(pen, a), q = icon_point(pen, b);
  pen.painter->AddRectFilled(ImVec2(std::min(p.x, q.x), std::min(p.y, q.y)), ImVec2(std::max(p.x, q.x), std::max(p.y, q.y)),
                             pen.color);
}

void icon_circle(const IconPen& pen, ImVec2 centre, float radius) {
  if (!strokes(pen)) return;
  const float s = icon_scale(pen);
  // Zero segments lets ImGui choose the count from the radius in pixels.
  pen.painter->AddCircle(icon_point(pen, centre), radius * s, pen.color, 0, pen.width * s);
}

void icon_fill_circle(const IconPen& pen, ImVec2 centre, float radius) {
  if (!pen.painter || icon_scale(pen) <= 0) return;
  pen.painter->AddCircleFilled(icon_point(pen, centre), radius * icon_scale(pen), pen.color);
}

// The centre is fixed at (10, 10). The 32 points stop one step short of the full turn, and closing
// the polygon draws the last edge.
void icon_ellipse(const IconPen& pen, float rx, float ry) {
  std::array<ImVec2, 32> points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    float t = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 32;
    points[i] = ImVec2(10 + rx * std::cos(t), 10 + ry * std::sin(t));
  }
  icon_polygon(pen, points);
}

// Centres the text on `at`, with the size in box units: 8 in a 40 pixel box gives 16 pixel text.
// The end pointer is passed on because a string_view need not end in a zero.
void icon_text(const IconPen& pen, ImVec2 at, float size, std::string_view text) {
  const float s = icon_scale(pen);
  ImFont* font = pen.font ? pen.font : semibold_font();
  if (!pen.painter || !font || s <= 0 || text.empty()) return;
  const float px = size * s;
  const char* b = text.data();
  const char* e = text.data() + text.size();
  ImVec2 extent = font->CalcTextSizeA(px, FLT_MAX, 0, b, e);
  ImVec2 c = icon_point(pen, at);
  pen.painter->AddText(font, px, ImVec2(c.x - extent.x * 0.5f, c.y - extent.y * 0.5f), pen.color, b, e);
}

void icon_fill_path(const IconPen& pen, std::span<const ImVec2> points) {
  if (!pen.painter || icon_scale(pen) <= 0 || points.size() < 3) return;
  path_of(pen, points);
  auto& path = pen.painter->_Path;
  // The span looks straight into the draw list's path buffer, so the buffer may be cleared only
  // after the fill.
  uikit::fill_polygon(pen.painter, std::span<const ImVec2>(path.Data, static_cast<std::size_t>(path.Size)), pen.color);
  pen.painter->PathClear();
}

void icon_fill_path(const IconPen& pen, std::initializer_list<ImVec2> points) {
  icon_fill_path(pen, std::span(points.begin(), points.size()));
}

void paint_selection_arrow(const IconPen& pen, bool outlined) {
  if (outlined) icon_polygon(pen, kArrow);
  else icon_fill_path(pen, kArrow);
}

// An unknown name gets a plain square, so a missing drawing shows up instead of leaving a blank.
// The name is passed on to the drawing function, since one function may serve several icons. The
// null font makes icon_text look for the semibold one.
void paint_icon(ImDrawList* painter, ImVec2 min, ImVec2 max, std::string_view name, ImU32 color) {
  IconPen pen{painter, min, max, color, 1.3f, nullptr};
  if (!painter || icon_scale(pen) <= 0) return;
  if (const icons::Entry* e = find_icon(name)) {
    e->draw(pen, name);
    return;
  }
  icon_rect(pen, ImVec2(4, 4), ImVec2(16, 16));
}

std::span<const std::string_view> icon_names() {
  const auto& t = icon_table();
  return std::span(t.names.data(), t.size);
}

bool icon_has_drawing(std::string_view name) { return find_icon(name) != nullptr; }

// ---- The icon button ----

IconButtonColors icon_button_colors(uikit::WidgetStore& store) {
  IconButtonColors c;
  // Without a palette the colours keep the defaults of IconButtonColors.
  if (auto p = load_ui_palette(store)) {
    c.icon = (*p)[kPaletteIcon];
    c.selected_icon = (*p)[kPaletteStrongText];
    c.hover_background = (*p)[kPaletteHover];
    c.selected_background = (*p)[kPalettePressed];
  }
  return c;
}

std::pair<ImVec2, ImVec2> icon_button_icon_rect(ImVec2 min, float side) {
  // A margin of 16 percent on each side: a 25 pixel button has an inset of 4 and a 17 pixel icon.
  const float inset = side * 0.16f;
  return {ImVec2(min.x + inset, min.y + inset), ImVec2(min.x + side - inset, min.y + side - inset)};
}

namespace {

// The button under the toolkit id `id_text`, showing the icon `name`.
IconButtonResponse icon_button_of(uikit::WidgetStore& store, std::string_view id_text, std::string_view name,
                                  bool selected, std::optional<std::string_view> tooltip, float size,
                                  const uikit::RecordedAs& as = {},
                                  const uikit::AccessibleName& heard = uikit::AccessibleName({})) {
  IconButtonResponse out;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return out;
  const float side = std::isfinite(size) && size > 0 ? size : 0.0f;
  const ImGuiID id = window->GetID(id_text.data(), id_text.data() + id_text.size());
  // Read before ItemSize, which moves the cursor on to the next item.
  const ImVec2 at = window->DC.CursorPos;
  const ImRect bb(at, ImVec2(at.x + side, at.y + side));
  ImGui::ItemSize(bb);
  // The rectangle is filled in before the visibility test, so a caller can still use it when the
  // button is not drawn. The item id is set only after that test.
  out.min = bb.Min;
  out.max = bb.Max;
  const uikit::Press press = uikit::button_at(as, heard, id, bb.Min, bb.Max);
  if (!press.visible) return out;
  out.item = id;
  const bool hovered = press.hovered;
  out.clicked = press.pressed;
  out.hovered = hovered;

  const IconButtonColors colors = icon_button_colors(store);
  ImDrawList* dl = window->DrawList;
  if (selected) {
    dl->AddRectFilled(bb.Min, bb.Max, colors.selected_background, 3.0f);
    uikit::record_drawn_states(store, as.name, uikit::access_state::selected);
  } else if (hovered) dl->AddRectFilled(bb.Min, bb.Max, colors.hover_background, 3.0f);
  auto [icon_min, icon_max] = icon_button_icon_rect(bb.Min, side);
  // A disabled button (inside BeginDisabled) shows its icon faded, as the
  // toolkit fades its own widgets.
  ImU32 icon = selected ? colors.selected_icon : colors.icon;
  // Scales only the alpha byte and keeps the colour bits: an icon alpha of 200 under a style alpha
  // of 0.5 becomes 100.
  if (const float alpha = ImGui::GetStyle().Alpha; alpha < 1) {
    const auto faded = static_cast<ImU32>(static_cast<float>((icon >> IM_COL32_A_SHIFT) & 0xFF) * std::max(alpha, 0.0f));
    icon = (icon & ~IM_COL32_A_MASK) | (faded << IM_COL32_A_SHIFT);
  }
  paint_icon(dl, icon_min, icon_max, name, icon);
  if (hovered && tooltip && !tooltip->empty()) {
    ImGui::BeginTooltip();
    uikit::text(*tooltip);
    ImGui::EndTooltip();
  }
  return out;
}

}  // namespace

IconButtonResponse icon_button(uikit::WidgetStore& store, std::string_view name, bool selected,
                               std::optional<std::string_view> tooltip, float size) {
  // The icon's name is also the widget id, so two buttons with the same icon in one id scope would
  // clash. named_icon_button takes a separate id for that case.
  return icon_button_of(store, name, name, selected, tooltip, size);
}

IconButtonResponse icon_button(uikit::Window& window, std::string_view name, bool selected,
                               std::optional<std::string_view> tooltip, float size) {
  // No tooltip is passed down, because control_tooltip shows it instead and it would otherwise
  // appear twice. That call is made on every frame with a tooltip, hovered or not.
  IconButtonResponse out = icon_button(window.widget_store(), name, selected, std::nullopt, size);
  if (tooltip) control_tooltip(window, *tooltip, out.hovered);
  return out;
}

IconButtonResponse named_icon_button(uikit::Window& window, std::string_view id, std::string_view icon, bool selected,
                                     std::optional<std::string_view> tooltip, float size) {
  // A button named by its tooltip, selected while on, pressed as it is
  // clicked: the toolkit item it is made as senses the press.
  IconButtonResponse out =
      icon_button_of(window.widget_store(), id, icon, selected, std::nullopt, size,
                     {.name = id, .states = selected ? uikit::access_state::selected : std::uint16_t{0}},
                     uikit::AccessibleName::shown(tooltip.value_or(std::string_view())));
  if (tooltip) control_tooltip(window, *tooltip, out.hovered);
  return out;
}

}  // namespace qw::desktop
