#include "qw/desktop/canvas/canvas.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "qw/base/fnv.hpp"
#include "qw/desktop/canvas/canvas_image.hpp"
#include "qw/desktop/canvas/canvas_input.hpp"
#include "qw/desktop/canvas/cursor_images.hpp"
#include "qw/desktop/canvas/decorations.hpp"
#include "qw/desktop/canvas/overlays.hpp"
#include "qw/desktop/canvas/painter.hpp"
#include "qw/desktop/canvas/rulers.hpp"
#include "qw/desktop/canvas/text_overlays.hpp"
#include "qw/desktop/canvas/text_selection.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/shell/canvas_windows.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

float round32(float v) { return std::round(v * 32) / 32; }

// Where a view's page image is kept in the window's widget store: a name
// of its own, so that it is found also when the canvas is not shown.
uikit::WidgetStore::Id canvas_image_id(std::uint8_t view) {
  return fnv1a_64(view == 0 ? "quirewright.canvas-image" : "quirewright.canvas-image.second");
}

ImVec2 im(ScreenPoint p) { return {p.x, p.y}; }

// The views a canvas drew its frames with: that of the frame before, to
// tell the window how far this one scrolled, and this one's (a frame built
// twice draws twice).
struct DrawnViews {
  struct View {
    std::uint64_t frame = 0;
    ViewTransform transform;
    ScreenRect canvas;
    bool drawn = false;
  };
  View before, now;
};

// Tells the window that the canvas's area scrolled since the frame before,
// where it was drawn then at the same zoom, turn and place: the window
// moves the pixels it kept and draws what came into view (and what else
// changed, which it finds itself).
void tell_scroll(uikit::Window& window, std::uint8_t view, const ViewTransform& t, const ScreenRect& canvas) {
  DrawnViews& views = window.widget_store().get<DrawnViews>(
      fnv1a_64(view == 0 ? "quirewright.canvas-drawn-view" : "quirewright.canvas-drawn-view.second"));
  const std::uint64_t frame = window.frame_count();
  if (!views.now.drawn || views.now.frame != frame) views.before = views.now;
  views.now = {frame, t, canvas, true};
  const DrawnViews::View& last = views.before;
  if (!last.drawn || last.frame + 1 != frame || t.rotation != 0 || last.transform.rotation != 0 ||
      last.transform.zoom != t.zoom || !(last.transform.screen_origin == t.screen_origin) || !(last.canvas == canvas))
    return;
  const double dx = (last.transform.view_origin.x - t.view_origin.x) * t.zoom;
  const double dy = (last.transform.view_origin.y - t.view_origin.y) * t.zoom;
  if ((dx != 0 || dy != 0) && std::isfinite(dx) && std::isfinite(dy))
    window.scroll_area(ImVec2(canvas.x0, canvas.y0), ImVec2(canvas.x1, canvas.y1),
                       ImVec2(static_cast<float>(dx), static_cast<float>(dy)));
}

// The page image at its true place under the current view, stretched while
// a newer one is on its way; clipped to the spreads in the preview modes.
void paint_image(AppState& state, uikit::Window& window, DrawListPainter& painter, const CanvasImage& image,
                 const ViewTransform& t, std::span<const engine::SpreadPlacement> placements) {
  ImTextureID texture = window.textures().id(canvas_texture_name(state.window_in_use));
  if (!texture || !image.displayed) return;
  const RenderStamp& s = *image.displayed;
  Point far{s.origin.x + s.size.x / s.zoom, s.origin.y + s.size.y / s.zoom};
  ScreenPoint c[4] = {canvas_to_screen_point(t, s.origin), canvas_to_screen_point(t, {far.x, s.origin.y}),
                      canvas_to_screen_point(t, far), canvas_to_screen_point(t, {s.origin.x, far.y})};
  auto quad = [&] {
    painter.draw_list()->AddImageQuad(texture, im(c[0]), im(c[1]), im(c[2]), im(c[3]), ImVec2(0, 0), ImVec2(1, 0),
                                      ImVec2(1, 1), ImVec2(0, 1));
  };
  bool preview = state.ui.screen_mode == ScreenMode::preview || state.ui.screen_mode == ScreenMode::presentation;
  if (!preview) {
    quad();
    return;
  }
  for (const engine::SpreadPlacement& p : placements) {
    ScreenRect box = spread_screen_box(t, p);
    painter.push_clip(box);
    quad();
    painter.pop_clip();
  }
}

// The text being edited: its frames, the selection as one tinted picture
// or as quads, selected cells and the caret, which places the input method's
// window and which the window blinks without building frames.
std::optional<CaretLine> paint_selected_text(AppState& state, uikit::Window& window, DrawListPainter& painter,
                                             const ViewTransform& t, const engine::DocumentSlot& slot,
                                             std::span<const engine::SpreadPlacement> placements) {
  TextSelectionInput input;
  input.text = slot.selection.text;
  input.cells = slot.selection.cells;
  if (const std::optional<engine::CompositionRange> composing = engine::get_composition_range(state.engine))
    input.composition = composing->end - composing->start;
  input.document = slot.uid;
  input.snapshot = slot.document.get();
  input.generation = slot.generation;
  input.time_seconds = ImGui::GetTime();
  std::optional<std::uint64_t>& kept = window.widget_store().get<std::optional<std::uint64_t>>(ImGui::GetID("inverse_sel_tex"));
  TextSelectionPaint shown = paint_text_selection(painter, t, *slot.document, placements,
                                                  engine::composition_cache_of(state.engine), input, kept);
  if (shown.inverse) {
    // One texture a view: the split view's two panes each show theirs.
    const std::string inverse_texture = kInverseSelectionTexture + std::to_string(state.window_in_use);
    const InverseVideo& v = *shown.inverse;
    if (!v.pixels.pixels.empty()) {
      if (window.textures().set(inverse_texture, static_cast<int>(v.pixels.width),
                                static_cast<int>(v.pixels.height), v.pixels.pixels.data(),
                                uikit::TextureFilter::kNearest))
        kept = v.key;
      else
        kept.reset();
    }
    if (kept == v.key)
      if (ImTextureID texture = window.textures().id(inverse_texture))
        painter.draw_list()->AddImage(texture, ImVec2(v.rect.x0, v.rect.y0), ImVec2(v.rect.x1, v.rect.y1));
  }
  state.caret_frame_rect = shown.caret_frame;
  if (shown.caret) {
    const CaretLine& caret = *shown.caret;
    window.set_ime_rect(caret.top.x, caret.top.y, 1, caret.bottom.y - caret.top.y);
  }
  return shown.caret;
}

// Text typed where its caret stands out of view (a press in an empty
// frame of a thread puts the caret at the story's end, maybe pages away)
// brings the caret to the middle of the view, so the typed text is seen.
void reveal_typed_caret(AppState& state, const CaretLine& caret, const ScreenRect& frame) {
  auto inside = [&](ScreenPoint p) { return p.x >= frame.x0 && p.x <= frame.x1 && p.y >= frame.y0 && p.y <= frame.y1; };
  if (inside(caret.top) && inside(caret.bottom)) return;
  CanvasView* view = active_view_mut(state);
  if (!view || (view->rotation & 3) != 0 || !(view->zoom > 0)) return;
  const double dx = (caret.top.x + caret.bottom.x) / 2 - (frame.x0 + frame.x1) / 2;
  const double dy = (caret.top.y + caret.bottom.y) / 2 - (frame.y0 + frame.y1) / 2;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  view->origin.x += dx / view->zoom;
  view->origin.y += dy / view->zoom;
}

// The rulers over the top and left strips, with their ticks, labels and the
// pointer's place, and their units menus.
void paint_rulers(AppState& state, uikit::Window& window, DrawListPainter& p, const CanvasLayout& l,
                  const CanvasView& view, std::span<const engine::SpreadPlacement> placements, const doc::Document& d,
                  const CanvasColors& colors) {
  const ScreenRect& c = l.canvas;
  float k = kRulerThickness;
  p.fill_rect({c.x0, c.y0 - k}, {c.x1, c.y0}, colors.ruler_background);
  p.fill_rect({c.x0 - k, c.y0}, {c.x0, c.y1}, colors.ruler_background);
  p.fill_rect({c.x0 - k, c.y0 - k}, {c.x0, c.y0}, colors.ruler_background);
  p.line({c.x0, c.y0}, {c.x1, c.y0}, colors.ruler_ticks, 0.5f);
  p.line({c.x0, c.y0}, {c.x0, c.y1}, colors.ruler_ticks, 0.5f);
  ScreenPoint corner{c.x0 - k / 2, c.y0 - k / 2};
  p.line({corner.x - 4, corner.y}, {corner.x + 4, corner.y}, colors.ruler_ticks, 1);
  p.line({corner.x, corner.y - 4}, {corner.x, corner.y + 4}, colors.ruler_ticks, 1);

  std::optional<Point> zero = ruler_zero(placements, view, c);
  if (zero) {
    // The numbers in the font made for their size: the body font scaled
    // down to it lost the minus sign of the numbers before the zero.
    ImFont* numbers = window.widget_font("ruler");
    if (numbers) ImGui::PushFont(numbers);
    p.push_clip({c.x0, c.y0 - k, c.x1, c.y0});
    for (const RulerTick& tick :
         ruler_ticks(d.settings.horizontal_units, view.zoom, zero->x, view.origin.x, c.width())) {
      float x = c.x0 + static_cast<float>(tick.offset);
      p.line({x, c.y0 - tick.length}, {x, c.y0}, colors.ruler_ticks, 1);
      if (!tick.label.empty()) p.text({x + 2, c.y0 - k}, tick.label, 9, colors.ruler_numbers);
    }
    p.pop_clip();
    p.push_clip({c.x0 - k, c.y0, c.x0, c.y1});
    for (const RulerTick& tick : ruler_ticks(d.settings.vertical_units, view.zoom, zero->y, view.origin.y, c.height())) {
      float y = c.y0 + static_cast<float>(tick.offset);
      p.line({c.x0 - tick.length, y}, {c.x0, y}, colors.ruler_ticks, 1);
      for (std::size_t i = 0; i < tick.label.size(); ++i)
        p.text({c.x0 - k + 4, y + 1 + 8.5f * static_cast<float>(i)}, tick.label.substr(i, 1), 9, colors.ruler_numbers);
    }
    p.pop_clip();
    if (numbers) ImGui::PopFont();
  }
  ImVec2 mouse = ImGui::GetIO().MousePos;
  if (ImGui::IsMousePosValid() && c.contains(mouse.x, mouse.y)) {
    p.dashed_segment({mouse.x, c.y0 - k}, {mouse.x, c.y0}, colors.ruler_markers, 1, 1.5f, 1.5f);
    p.dashed_segment({c.x0 - k, mouse.y}, {c.x0, mouse.y}, colors.ruler_markers, 1, 1.5f, 1.5f);
  }

  // A secondary click on a ruler opens its units menu.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) && ImGui::IsMousePosValid() &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    if (mouse.y < c.y0 && mouse.y >= c.y0 - k && mouse.x >= c.x0 && mouse.x <= c.x1)
      ImGui::OpenPopup("ruler_units_horizontalUnits");
    else if (mouse.x < c.x0 && mouse.x >= c.x0 - k && mouse.y >= c.y0 && mouse.y <= c.y1)
      ImGui::OpenPopup("ruler_units_verticalUnits");
  }
  auto show_ruler_units_popup = [&](const char* id, std::string_view key, geom::Unit current) {
    if (!uikit::begin_context_menu(window, id)) return;
    show_ruler_units_menu(state, window, key, current);
    ImGui::EndPopup();
  };
  show_ruler_units_popup("ruler_units_horizontalUnits", "horizontalUnits", d.settings.horizontal_units);
  show_ruler_units_popup("ruler_units_verticalUnits", "verticalUnits", d.settings.vertical_units);
}

// What the scroll bars scroll over, in screen points: the pasteboard of
// every spread and the canvas itself; none when the view is not finite.
std::optional<ScreenRect> canvas_scroll_extent(const ViewTransform& t, const ScreenRect& c, const Box& pasteboard) {
  ScreenPoint a = canvas_to_screen_point(t, {pasteboard.x0, pasteboard.y0});
  ScreenPoint b = canvas_to_screen_point(t, {pasteboard.x1, pasteboard.y1});
  ScreenRect extent{std::min({a.x, b.x, c.x0}), std::min({a.y, b.y, c.y0}), std::max({a.x, b.x, c.x1}),
                    std::max({a.y, b.y, c.y1})};
  if (!std::isfinite(extent.x0) || !std::isfinite(extent.y0) || !std::isfinite(extent.x1) || !std::isfinite(extent.y1))
    return std::nullopt;
  return extent;
}

// The two scroll bars: dragging a thumb scrolls, a click on the track
// pages by one view.
void scroll_bars(AppState& state, uikit::Window& window, DrawListPainter& p, const CanvasLayout& l, const CanvasColors& colors,
                 const Box& pasteboard) {
  const CanvasView* view = active_view(state);
  if (!view) return;
  ViewTransform t = make_view_transform(*view, l.view_frame);
  const ScreenRect& c = l.canvas;
  const std::optional<ScreenRect> scrollable = canvas_scroll_extent(t, c, pasteboard);
  if (!scrollable) return;
  const ScreenRect& extent = *scrollable;
  struct Bar {
    const char* id;
    const char* label;  // what a screen reader calls it: the bar has no caption
    bool vertical;
    ScreenRect strip;
  };
  const Bar bars[2] = {
      {"canvas_scroll_v", "Vertical Scroll Bar", true, {c.x1, c.y0, c.x1 + kScrollBarThickness, c.y1}},
      {"canvas_scroll_h", "Horizontal Scroll Bar", false, {c.x0, c.y1, c.x1, c.y1 + kScrollBarThickness}}};
  bool active[2] = {false, false};
  ScrollThumb thumbs[2];
  for (int i = 0; i < 2; ++i) {
    const Bar& bar = bars[i];
    float track = std::max(bar.vertical ? c.height() : c.width(), 0.0f);
    thumbs[i] = bar.vertical ? scroll_thumb(track, c.height(), extent.y0, extent.y1 - extent.y0, c.y0)
                             : scroll_thumb(track, c.width(), extent.x0, extent.x1 - extent.x0, c.x0);
    ImGui::SetCursorScreenPos(ImVec2(bar.strip.x0, bar.strip.y0));
    // Read as a scroll bar is: how far the view stands from the start of
    // what can be scrolled to, up to the end less the view, in points of
    // the screen; a step is a tenth of the view.
    const double view_length = bar.vertical ? c.height() : c.width();
    const double scrolled = bar.vertical ? c.y0 - extent.y0 : c.x0 - extent.x0;
    const double room = std::max((bar.vertical ? extent.y1 - extent.y0 : extent.x1 - extent.x0) - view_length, 0.0);
    const double step = std::max(view_length / 10, 1.0);
    uikit::invisible_button(
        uikit::made_as({.name = bar.id,
                        .range =
                            uikit::AccessRange{
                                .value = std::clamp(scrolled, 0.0, room), .minimum = 0, .maximum = room, .step = step}},
                       uikit::kind::slider(bar.vertical)),
        uikit::AccessibleName::shown(tr(state, bar.label)), bar.id,
        ImVec2(std::max(bar.strip.width(), 1.0f), std::max(bar.strip.height(), 1.0f)));
    float start = bar.vertical ? bar.strip.y0 : bar.strip.x0;
    ImVec2 mouse = ImGui::GetIO().MousePos;
    float along = bar.vertical ? mouse.y - start : mouse.x - start;
    bool on_thumb = along >= thumbs[i].offset && along <= thumbs[i].offset + thumbs[i].length;
    bool& from_thumb = window.widget_store().get<bool>(ImGui::GetID(bar.id));
    if (ImGui::IsItemActivated()) from_thumb = on_thumb;
    double delta = 0;
    // Assistive technology steps the bar or sets how far it stands.
    for (const uikit::AccessRequest& r : uikit::take_access_requests(window.widget_store(), ImGui::GetID(bar.id))) {
      const double to = r.action == uikit::AccessAction::increment   ? scrolled + step
                        : r.action == uikit::AccessAction::decrement ? scrolled - step
                        : r.action == uikit::AccessAction::set_value ? r.number
                                                                     : scrolled;
      if (std::isfinite(to)) delta -= std::clamp(to, 0.0, room) - std::clamp(scrolled, 0.0, room);
    }
    if (ImGui::IsItemActive() && from_thumb) {
      delta = -(bar.vertical ? ImGui::GetIO().MouseDelta.y : ImGui::GetIO().MouseDelta.x) * thumbs[i].drag_ratio;
    } else if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
      if (along < thumbs[i].offset) delta = track;
      if (along > thumbs[i].offset + thumbs[i].length) delta = -track;
    }
    if (!ImGui::IsItemActive()) from_thumb = false;
    if (delta != 0 && std::isfinite(delta)) {
      ScreenPoint d = bar.vertical ? ScreenPoint{0, static_cast<float>(delta)} : ScreenPoint{static_cast<float>(delta), 0};
      pan_view_by(state, d);
    }
    active[i] = (ImGui::IsItemActive() && from_thumb) || ImGui::IsItemHovered();
  }
  for (int i = 0; i < 2; ++i) {
    const Bar& bar = bars[i];
    p.fill_rect({bar.strip.x0, bar.strip.y0}, {bar.strip.x1, bar.strip.y1}, colors.scroll_track);
  }
  for (int i = 0; i < 2; ++i) {
    const Bar& bar = bars[i];
    Rgba thumb = scale_rgba(colors.scroll_thumb, active[i] ? 0.6 : 0.35);
    ScreenPoint lo = bar.vertical ? ScreenPoint{bar.strip.x0 + 2, bar.strip.y0 + thumbs[i].offset + 2}
                                  : ScreenPoint{bar.strip.x0 + thumbs[i].offset + 2, bar.strip.y0 + 2};
    ScreenPoint hi = bar.vertical ? ScreenPoint{bar.strip.x1 - 2, bar.strip.y0 + thumbs[i].offset + thumbs[i].length - 2}
                                  : ScreenPoint{bar.strip.x0 + thumbs[i].offset + thumbs[i].length - 2, bar.strip.y1 - 2};
    p.fill_rect(lo, hi, thumb, 3);
  }
}

// The pointer's shape over the canvas: the closed hand while panning, the
// open one with Space (Alt while typing), else the shape the active tool
// asks for (the program's own drawing where the kind has one). A pointer
// gesture of the type tool under way is not typing: Space shows the hand
// and Alt is the gesture's modifier. Off the canvas, and while a guide is
// dragged, the widgets choose. The kind chosen, where the canvas chose.
std::optional<CursorKind> set_cursor(AppState& state, uikit::Window& window, const ScreenRect& canvas,
                                     const ViewTransform& t, bool panning) {
  ImVec2 mouse = ImGui::GetIO().MousePos;
  bool over = ImGui::IsMousePosValid() && canvas.contains(mouse.x, mouse.y) &&
              ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
              !canvas_guide_drag(state, window);
  if (!over) return std::nullopt;
  const ImGuiIO& io = ImGui::GetIO();
  constexpr CursorKind kOpenHand = 17, kClosedHand = 18;
  const CanvasHand hand = canvas_hand(state, window);
  CursorKind kind;
  if (panning || hand.panning) {
    kind = kClosedHand;
  } else if (canvas_typing(state) && !hand.gesture ? io.KeyAlt : hand.space_key) {
    kind = kOpenHand;
  } else {
    Point at = screen_to_canvas_point(t, {mouse.x, mouse.y});
    kind = static_cast<CursorKind>(engine::query_tool_cursor(
        state.engine, at, {io.KeyShift, io.KeyAlt, io.KeyCtrl, io.KeyCtrl, false}, canvas_tool_view(state)));
  }
  // The frame's cursor, not an override: an override would hide the
  // kind's own image.
  CursorCache& cache = window.widget_store().get<CursorCache>(ImGui::GetID("canvas_cursors"));
  set_canvas_cursor(window, cache, kind);
  return kind;
}

}  // namespace

CanvasLayout layout_canvas(const ScreenRect& region, bool document, std::uint8_t rotation, bool rulers_on,
                           bool presentation) {
  CanvasLayout l;
  l.widget = region;
  l.canvas = region;
  if (!presentation && document) {
    l.scroll_bars = true;
    l.canvas.x1 -= kScrollBarThickness;
    l.canvas.y1 -= kScrollBarThickness;
  }
  if ((rotation & 3) == 0 && rulers_on && !presentation) {
    l.rulers = true;
    l.canvas.x0 += kRulerThickness;
    l.canvas.y0 += kRulerThickness;
  }
  l.canvas.x1 = std::max(l.canvas.x1, l.canvas.x0);
  l.canvas.y1 = std::max(l.canvas.y1, l.canvas.y0);
  l.widget.x1 = l.canvas.x1;
  l.widget.y1 = l.canvas.y1;
  l.view_frame = l.canvas;
  if (rotation & 1) {
    float cx = (l.canvas.x0 + l.canvas.x1) / 2, cy = (l.canvas.y0 + l.canvas.y1) / 2;
    float hw = l.canvas.height() / 2, hh = l.canvas.width() / 2;
    l.view_frame = {cx - hw, cy - hh, cx + hw, cy + hh};
  }
  return l;
}

ScrollThumb scroll_thumb(float track, float view, double range_start, double range_length, double canvas_start) {
  track = std::max(track, 0.0f);
  ScrollThumb s;
  double thumb = range_length > 0 ? view * track / range_length : track;
  s.length = static_cast<float>(std::max(thumb, static_cast<double>(std::min(track, 18.0f))));
  s.length = std::min(s.length, track);
  if (range_length > view && track > s.length) {
    s.offset = static_cast<float>((track - s.length) * (canvas_start - range_start) / (range_length - view));
    s.offset = std::clamp(s.offset, 0.0f, track - s.length);
    s.drag_ratio = (range_length - view) / (track - s.length);
  } else {
    s.offset = 0;
    s.length = track;
  }
  return s;
}

std::string canvas_selection_description(std::string_view language, const engine::DocumentSlot* slot) {
  auto shown = [&](std::string_view english) { return std::string(translate_ui_text(language, english)); };
  if (!slot) return shown("No document");
  const engine::SelectionState& s = slot->selection;
  if (s.text) return shown(s.text->anchor == s.text->focus ? "Text insertion point" : "Text selected");
  if (s.items.empty()) return shown("Nothing selected");
  if (s.items.size() == 1) return shown("1 object selected");
  return fill_placeholder(shown("{count} objects selected"), "count", std::to_string(s.items.size()));
}

void let_go_of_canvas_images(uikit::Window& window) {
  for (std::uint8_t view : {std::uint8_t{0}, std::uint8_t{1}})
    if (CanvasImage* image = window.widget_store().find<CanvasImage>(canvas_image_id(view)))
      let_go_of_canvas_image(window, *image, view);
}

void show_canvas(AppState& state, uikit::Window& window, std::optional<ScreenRect> given) {
  std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  CanvasColors colors = canvas_colors(palette ? &*palette : nullptr);
  ScreenRect region = given ? *given
                            : ScreenRect{0, 0, static_cast<float>(window.width_points()),
                                         static_cast<float>(window.height_points())};
  region = {round32(region.x0), round32(region.y0), round32(region.x1), round32(region.y1)};
  const engine::DocumentSlot* slot = active_document_slot(state);
  const CanvasView* stored = active_view(state);
  std::uint8_t rotation = stored ? stored->rotation & 3 : 0;
  bool presentation = state.ui.screen_mode == ScreenMode::presentation;
  CanvasLayout l = layout_canvas(region, slot != nullptr, rotation, state.ui.rulers, presentation);
  state.canvas_rect = l.view_frame;
  state.caret_frame_rect.reset();

  ImGui::SetNextWindowPos(ImVec2(region.x0, region.y0));
  ImGui::SetNextWindowSize(ImVec2(region.width(), region.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // Each view's canvas is a window of its own (the split view draws both
  // in one frame), so their widgets and kept images never meet.
  ImGui::Begin(canvas_window_name(state.window_in_use), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoScrollWithMouse);
  uikit::describe_window(window.widget_store(), uikit::kind::canvas(), tr(state, "Canvas"));
  DrawListPainter painter(window, ImGui::GetWindowDrawList(), region);

  ImGui::SetCursorScreenPos(ImVec2(l.widget.x0, l.widget.y0));
  // The canvas is one node to assistive technology, named by what is
  // selected on it.
  uikit::invisible_button(
      uikit::made_as({.name = "canvas"}, uikit::kind::canvas()),
      uikit::AccessibleName::shown(canvas_selection_description(state.ui.language, slot)), "canvas-area",
      ImVec2(std::max(l.widget.width(), 1.0f), std::max(l.widget.height(), 1.0f)),
      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle | ImGuiButtonFlags_MouseButtonRight);
  if (slot && (!stored || !stored->fitted)) fit_view(state, l.view_frame, "spread");
  const bool typed = slot && handle_canvas_input(state, window, l.widget, l.view_frame);
  bool panning = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Middle);

  slot = active_document_slot(state);
  const CanvasView* view = active_view(state);
  paint_pasteboard(painter, l.canvas, state.ui.screen_mode, colors);
  if (slot && view) {
    const doc::Document& d = *slot->document;
    const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
    const tools::SpreadLayout& layout = *kept;
    ViewTransform t = make_view_transform(*view, l.view_frame);
    tell_scroll(window, state.window_in_use, t, l.canvas);
    painter.push_clip(l.canvas);
    paint_spread_boxes(painter, t, layout.placements);
    CanvasImage& image = window.widget_store().get<CanvasImage>(canvas_image_id(state.window_in_use));
    update_canvas_image(state, window, image, layout.placements, l.view_frame);
    paint_image(state, window, painter, image, t, layout.placements);
    paint_page_decorations(painter, t, d, layout.placements, state.ui, l.canvas, slot->show_parents);
    if (std::optional<GuideDrag> dragged = canvas_guide_drag(state, window))
      paint_dragged_guide(painter, l.canvas, *dragged, state.engine.tool && state.engine.tool->id() == "page");
    bool preview = state.ui.screen_mode == ScreenMode::preview || presentation;
    compose::CompositionCache* cache = engine::composition_cache_of(state.engine);
    if (state.ui.frame_edges && !preview) {
      paint_all_frame_edges(painter, t, d, layout.placements, l.canvas);
      if (!slot->show_parents) paint_parent_item_edges(painter, t, d, layout.placements, l.canvas);
      if (state.ui.tagged_frames) paint_tagged_frames(painter, t, d, layout.placements, l.canvas);
    }
    if (state.ui.hidden_characters && !preview) paint_hidden_characters(painter, t, d, layout.placements, cache, l.canvas);
    if (state.transients.flattener_preview) paint_flattener_preview(painter, t, d, layout.placements, l.canvas);
    if (state.ui.dynamic_spelling) {
      SpellingMemo& memo = window.widget_store().get<SpellingMemo>(ImGui::GetID("canvas_spelling"));
      paint_spelling(painter, t, d, layout.placements, cache, l.canvas, memo);
    }
    if (slot->selection.text || slot->selection.cells)
      if (std::optional<CaretLine> caret = paint_selected_text(state, window, painter, t, *slot, layout.placements))
        if (typed) reveal_typed_caret(state, *caret, l.view_frame);
    std::string tool = state.engine.tool ? std::string(state.engine.tool->id()) : std::string();
    // The selection box it gives back is for callers that place something by it.
    (void)paint_selection_overlays(painter, t, d, layout.placements, slot->selection, tool, cache);
    if (state.ui.text_threads) paint_text_threads(painter, t, d, layout.placements, slot->selection);
    if (state.power_zoom.active)
      paint_power_zoom_frame(painter, t, l.view_frame, state.power_zoom.zoom, state.power_zoom.at);
    std::vector<engine::OverlayShape> shapes = engine::query_tool_overlay(state.engine, canvas_tool_view(state));
    paint_tool_overlay(painter, t, shapes, state.ui.language, colors);
    painter.pop_clip();
    if (l.scroll_bars) scroll_bars(state, window, painter, l, colors, layout.bounds);
    view = active_view(state);
    if (l.rulers && view) paint_rulers(state, window, painter, l, *view, layout.placements, d, colors);
    if (std::optional<CursorKind> cursor = set_cursor(state, window, l.canvas, t, panning)) {
      const ImVec2 at = ImGui::GetIO().MousePos;
      paint_pointer_badge(painter, {at.x, at.y}, static_cast<engine::CursorKind>(*cursor), colors);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace qw::desktop
