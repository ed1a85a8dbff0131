#include "qw/desktop/canvas/canvas.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "qw/desktop/canvas/cursor_images.hpp"
#include "qw/desktop/shell/page_render.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/interaction.hpp"

namespace qw::desktop {

namespace {

constexpr ImU32 kPasteboard = IM_COL32(214, 214, 214, 255);

// The page pictures on the canvas's textures and what they show.
struct StandInPictures {
  const doc::Document* document = nullptr;  // identity only, never dereferenced
  std::uint64_t generation = 0;
  std::size_t spread = 0;
  float pixels_per_point = 0;
  std::size_t pages = 0;
};

const engine::DocumentSlot* active_document(const AppState& state) {
  const engine::Engine& e = state.engine;
  if (!e.active || *e.active >= e.slots.size() || !e.slots[*e.active].document) return nullptr;
  return &e.slots[*e.active];
}

std::string texture_name(std::size_t page) { return "canvas-page-" + std::to_string(page); }

// The pages of the spread drawn again when the document or the screen's
// pixels changed.
void update_pictures(AppState& state, uikit::Window& window, const engine::DocumentSlot& slot, std::size_t spread) {
  auto& kept = window.widget_store().get<StandInPictures>(ImGui::GetID("canvas-stand-in"));
  float ppp = window.pixels_per_point();
  if (kept.document == slot.document.get() && kept.generation == slot.generation && kept.spread == spread &&
      kept.pixels_per_point == ppp)
    return;
  const doc::Document& d = *slot.document;
  std::size_t first = 0;
  for (std::size_t i = 0; i < spread; ++i) first += d.spreads[i]->pages.size();
  for (std::size_t i = 0; i < kept.pages; ++i) window.textures().remove(texture_name(i));
  std::size_t count = d.spreads[spread]->pages.size();
  auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<images::Pixmap> picture = render_document_page(state, d, first + i, false, ppp);
    if (!picture) continue;
    // Pages are opaque on white, so their premultiplied pixels are also
    // the straight ones the painter takes.
    (void)window.textures().set(texture_name(i), static_cast<int>(picture->width), static_cast<int>(picture->height),
                                picture->pixels.data());
  }
  state.render_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  kept = StandInPictures{slot.document.get(), slot.generation, spread, ppp, count};
}

engine::ToolView tool_view(const AppState& state) {
  CanvasViewSettings s = canvas_view_settings(state);
  engine::ToolView v;
  v.zoom = std::max(s.zoom, 1e-6);
  v.snap_distance = s.snap_zone;
  v.snap = {s.snap_to_guides, s.snap_to_document_grid, s.guides_shown, s.smart_guides,
            s.align_edges,    s.align_centres,         s.smart_dimensions, s.smart_spacing};
  v.unit = static_cast<std::uint8_t>(s.units);
  v.stroke_front = s.stroke_in_front;
  const engine::DocumentSlot* slot = active_document(state);
  v.parents = slot && slot->show_parents;
  return v;
}

void send_pointer(AppState& state, engine::PointerPhase phase, ImVec2 at) {
  const CanvasView* view = active_view(state);
  if (!view || !state.canvas_rect) return;
  Point p = screen_to_canvas_point(make_view_transform(*view, *state.canvas_rect), {at.x, at.y});
  const ImGuiIO& io = ImGui::GetIO();
  engine::PointerEvent event{p.x, p.y, 1, phase, {io.KeyShift, io.KeyAlt, io.KeyCtrl, false, false}};
  if (auto applied = engine::handle_tool_pointer_event(state.engine, event, tool_view(state)); !applied)
    state.status = engine::format_command_error(applied.error());
  if (state.services.after_command) state.services.after_command(state);
}

// The pointer over the canvas takes the shape the active tool asks for.
void show_tool_cursor(AppState& state, uikit::Window& window) {
  const CanvasView* view = active_view(state);
  if (!view || !state.canvas_rect || !state.engine.tool) return;
  const ImVec2 at = ImGui::GetIO().MousePos;
  Point p = screen_to_canvas_point(make_view_transform(*view, *state.canvas_rect), {at.x, at.y});
  const ImGuiIO& io = ImGui::GetIO();
  const engine::CursorKind kind =
      engine::query_tool_cursor(state.engine, p, {io.KeyShift, io.KeyAlt, io.KeyCtrl, false, false}, tool_view(state));
  CursorCache& cache = window.widget_store().get<CursorCache>(ImGui::GetID("canvas-cursors"));
  set_canvas_cursor(window, cache, static_cast<CursorKind>(kind));
}

// Presses, drags and releases of the primary button over the canvas go to
// the active tool.
void handle_pointer(AppState& state) {
  bool pressed = ImGui::IsItemActivated();
  bool held = ImGui::IsItemActive();
  bool released = ImGui::IsItemDeactivated();
  ImVec2 at = ImGui::GetIO().MousePos;
  if (pressed) send_pointer(state, engine::PointerPhase::Down, at);
  if (held && !pressed && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f) &&
      (ImGui::GetIO().MouseDelta.x != 0 || ImGui::GetIO().MouseDelta.y != 0))
    send_pointer(state, engine::PointerPhase::Drag, at);
  if (released) send_pointer(state, engine::PointerPhase::Up, at);
}

}  // namespace

std::optional<std::size_t> active_spread_index(const AppState& state) {
  const engine::DocumentSlot* slot = active_document(state);
  if (!slot || slot->document->spreads.empty()) return std::nullopt;
  if (slot->selection.page)
    if (auto position = doc::page_position(*slot->document, *slot->selection.page)) return position->first;
  return 0;
}

void show_canvas(AppState& state, uikit::Window& window) {
  ScreenRect rect{0, 0, static_cast<float>(window.width_points()), static_cast<float>(window.height_points())};
  state.canvas_rect = rect;
  ImGui::SetNextWindowPos(ImVec2(rect.x0, rect.y0));
  ImGui::SetNextWindowSize(ImVec2(rect.width(), rect.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("canvas", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), kPasteboard);

  const engine::DocumentSlot* slot = active_document(state);
  std::optional<std::size_t> spread = active_spread_index(state);
  if (slot && spread) {
    std::vector<engine::SpreadPlacement> layout = active_spread_layout(state);
    auto placement = std::find_if(layout.begin(), layout.end(), [&](const engine::SpreadPlacement& p) {
      return p.spread == doc::SpreadRef::doc(*spread);
    });
    if (placement != layout.end()) {
      // The stand-in's fixed view: zoom 1, the spread's corner at the inset.
      CanvasView* view = active_view_mut(state);
      *view = CanvasView{{placement->bounds.x0 - kCanvasInset, placement->bounds.y0 - kCanvasInset}, 1.0, 0, true};
      update_pictures(state, window, *slot, *spread);
      ViewTransform t = make_view_transform(*view, rect);
      const doc::Spread& s = *slot->document->spreads[*spread];
      for (std::size_t i = 0; i < s.pages.size(); ++i) {
        const doc::Page& page = s.pages[i];
        Box on_canvas = Box{page.x, 0, page.x + page.width, page.height}.transformed(placement->transform);
        ScreenPoint a = canvas_to_screen_point(t, {on_canvas.x0, on_canvas.y0});
        ScreenPoint b = canvas_to_screen_point(t, {on_canvas.x1, on_canvas.y1});
        ImVec2 lo(std::round(std::min(a.x, b.x)), std::round(std::min(a.y, b.y)));
        ImVec2 hi(lo.x + static_cast<float>(page.width), lo.y + static_cast<float>(page.height));
        if (ImTextureID tex = window.textures().id(texture_name(i)))
          dl->AddImage(tex, lo, hi);
        else
          dl->AddRectFilled(lo, hi, IM_COL32_WHITE);
      }
    }
  }
  ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
  ImGui::InvisibleButton("canvas-area", ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)));
  if (slot) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) show_tool_cursor(state, window);
    handle_pointer(state);
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
}

}  // namespace qw::desktop
