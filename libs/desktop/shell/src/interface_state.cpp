#include "qw/desktop/shell/interface_state.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace qw::desktop {

namespace {

// Fixed seeds: ids must not change between runs.
constexpr std::uint64_t kTextSeed = 0x243F'6A88'85A3'08D3u;
constexpr std::uint64_t kChildSeed = 0x1319'8A2E'0370'7344u;
constexpr std::uint64_t kNumberSeed = 0xA409'3822'299F'31D0u;

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58'476D'1CE4'E5B9u;
  x ^= x >> 27;
  x *= 0x94D0'49BB'1331'11EBu;
  x ^= x >> 31;
  return x;
}

std::uint64_t hash_text(std::uint64_t seed, std::string_view text) {
  std::uint64_t h = 0xCBF2'9CE4'8422'2325u ^ seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x0000'0100'0000'01B3u;
  }
  return mix(h ^ text.size());
}

StateId nonzero(std::uint64_t h) { return h == 0 ? 1 : h; }

}  // namespace

StateId state_id(std::string_view key) { return nonzero(hash_text(kTextSeed, key)); }

StateId state_id(StateId parent, std::string_view key) {
  return nonzero(mix(hash_text(kChildSeed, key) ^ mix(parent + kChildSeed)));
}

StateId state_id(std::string_view key, std::uint64_t number) {
  return nonzero(mix(hash_text(kNumberSeed, key) ^ mix(number ^ kNumberSeed)));
}

ImGuiID toolkit_id(StateId id) {
  const auto folded = static_cast<ImGuiID>(id ^ (id >> 32));
  return folded == 0 ? 1 : folded;
}

ImVec2 window_drag_offset(uikit::WidgetStore& store, StateId id, std::uint64_t frame, ImVec2 available_min,
                          ImVec2 available_max, std::optional<ImVec2> content_size) {
  WindowDragOffset& r = store.get<WindowDragOffset>(id);
  const float aw = available_max.x - available_min.x, ah = available_max.y - available_min.y;
  const std::uint64_t next = r.frame == std::numeric_limits<std::uint64_t>::max() ? r.frame : r.frame + 1;
  if (next < frame || aw != r.width || ah != r.height) {
    r = WindowDragOffset{0, 0, frame, aw, ah, 0};
    return ImVec2(0, 0);
  }
  r.frame = frame;
  if (!content_size) return ImVec2(r.dx, r.dy);
  if (r.dx == 0 && r.dy == 0) return ImVec2(0, 0);

  const float inf = std::numeric_limits<float>::infinity();
  // The corner at which the content would sit centred.
  auto centred = [&](float lo, float hi, float size) {
    if (!std::isfinite(size)) return std::isfinite(lo) && std::isfinite(hi) ? -inf : lo;
    return lo + (hi - lo - size) / 2;
  };
  const ImVec2 size = *content_size;
  const float cx = centred(available_min.x, available_max.x, size.x);
  const float cy = centred(available_min.y, available_max.y, size.y);
  const float kx = std::min(size.x, 100.0f), ky = std::min(size.y, r.extra);
  const float lo_x = available_min.x + kx - size.x - cx, lo_y = available_min.y - cy;
  const float hi_x = available_max.x - kx - cx, hi_y = available_max.y - ky - cy;
  // A bound that is not a number leaves its side open.
  auto clamp = [](float v, float lo, float hi) {
    if (!std::isnan(lo)) v = std::max(v, lo);
    if (!std::isnan(hi)) v = std::min(v, hi);
    return v;
  };
  r.dx = clamp(r.dx, lo_x, hi_x);
  r.dy = clamp(r.dy, lo_y, hi_y);
  return ImVec2(r.dx, r.dy);
}

void title_bar_drag_update(uikit::WidgetStore& store, StateId id, ImVec2 delta, float edge, float limit) {
  WindowDragOffset& r = store.get<WindowDragOffset>(id);
  r.dx += delta.x;
  r.dy += delta.y;
  const float past = edge - limit;
  r.extra = past > 0 ? past : 0;
}

std::optional<AreaRect> area_rect(std::string_view area) {
  if (!ImGui::GetCurrentContext()) return std::nullopt;
  const std::string name(area);
  ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
  if (!w) return std::nullopt;
  return AreaRect{w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)};
}

}  // namespace qw::desktop
