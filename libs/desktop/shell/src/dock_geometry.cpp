#include "qw/desktop/shell/dock_geometry.hpp"

#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"

#include <algorithm>
#include <cmath>

namespace qw::desktop {

namespace {

ImU32 color_of(const ImVec4& c) {
  auto channel = [](float v) {
    float scaled = v * 255.0f + 0.5f;
    if (!(scaled >= 0.0f)) return 0u;  // NaN and below zero
    return static_cast<unsigned>(std::min(scaled, 255.0f));
  };
  return IM_COL32(channel(c.x), channel(c.y), channel(c.z), channel(c.w));
}

// Heights from outside (panel sizes, window sizes) may be anything.
float sanitised(float v) {
  if (!std::isfinite(v)) return 0.0f;
  return std::clamp(v, 0.0f, 1e6f);
}

// One entry's height under a cap t.
float share_at(float v, float minimum, float t) {
  if (v <= minimum) return v;
  return std::min(v, std::max(minimum, t));
}

// Gives the entries of `order` their shares under the largest common cap
// whose total fits in `h`, found by 32 halvings.
void cap_into(const std::vector<float>& v, const std::vector<std::size_t>& order, float minimum, float h,
              StackHeights& out) {
  float largest = minimum;
  for (std::size_t i : order) largest = std::max(largest, v[i]);
  auto total = [&](float t) {
    float sum = 0;
    for (std::size_t i : order) sum += share_at(v[i], minimum, t);
    return sum;
  };
  float t = largest;
  if (total(largest) > h) {
    float lo = minimum, hi = largest;
    for (int k = 0; k < 32; ++k) {
      float mid = lo + (hi - lo) * 0.5f;
      if (total(mid) <= h) lo = mid;
      else hi = mid;
    }
    t = lo;
  }
  float left = h;
  for (std::size_t i : order) {
    float grant = std::min(share_at(v[i], minimum, t), left);
    out.sizes.emplace_back(i, grant);
    left = std::max(0.0f, left - grant);
  }
}

}  // namespace

DockStyle dock_style_from_visuals(const ImGuiStyle& style) {
  DockStyle s;
  s.separator = {style.WindowBorderSize, color_of(style.Colors[ImGuiCol_Separator])};
  s.fill = color_of(style.Colors[ImGuiCol_WindowBg]);
  s.tab_fill = color_of(style.Colors[ImGuiCol_Tab]);
  s.active_tab_fill = color_of(style.Colors[ImGuiCol_TabActive]);
  s.hovered_tab_fill = color_of(style.Colors[ImGuiCol_TabHovered]);
  s.text = color_of(style.Colors[ImGuiCol_Text]);
  auto radius = static_cast<std::uint32_t>(std::clamp(std::lround(style.TabRounding), 0l, 255l));
  s.corner_radii = radius | radius << 8 | radius << 16 | radius << 24;
  return s;
}

DockStyle interface_dock_style(const ImGuiStyle& style, std::string_view language, const UiPalette* palette) {
  DockStyle s = dock_style_from_visuals(style);
  auto label = [&](std::string_view english) { return std::string(translate_ui_text(language, english)); };
  s.float_label = label("Float Panel");
  s.close_label = label("Close Panel");
  s.move_to_group_label = label("Group with");
  s.panels_menu_title = label("Panels");
  s.resize_label = label("Resize panels");
  s.resize_window_label = label("Resize panel window");
  s.move_window_label = label("Move panel window");
  s.overflow_label = label("More Panels");
  s.tab_height = 27.0f;
  s.separator.width = 1.0f;
  if (palette) {
    const UiPalette& p = *palette;
    s.separator.color = p[kPaletteBorder];
    s.fill = p[kPalettePanel];
    s.tab_fill = p[kPaletteFaint];
    s.active_tab_fill = p[kPalettePanel];
    s.hovered_tab_fill = p[kPaletteHover];
    s.text = p[kPaletteText];
  }
  return s;
}

StackHeights distribute_stack_heights(const std::vector<float>& desired, std::size_t active, float available,
                                      float minimum, float reserve) {
  StackHeights out;
  const std::size_t n = desired.size();
  if (n == 0) return out;
  std::vector<float> v(n);
  std::transform(desired.begin(), desired.end(), v.begin(), sanitised);
  const float a = sanitised(available);
  const float m = sanitised(minimum);
  const float r = sanitised(reserve);

  float sum = 0, sum_min = 0;
  for (float x : v) {
    sum += x;
    sum_min += std::min(x, m);
  }
  if (sum <= a) {
    for (std::size_t i = 0; i < n; ++i) out.sizes.emplace_back(i, v[i]);
    return out;
  }
  if (n == 1) {
    out.sizes.emplace_back(0, a);
    return out;
  }
  std::vector<std::size_t> order;
  if (sum_min <= a) {
    for (std::size_t i = 0; i < n; ++i) order.push_back(i);
    cap_into(v, order, m, a, out);
    return out;
  }

  // Not even the minima fit: the active entry stays, then every other one
  // whose minimum still fits beside the reserve for the collapsed ones.
  const float d = std::min(r, a);
  const float room = a - d;
  const std::size_t keep = std::min(active, n - 1);
  std::vector<bool> open(n, false);
  open[keep] = true;
  float running = std::min(v[keep], m);
  for (std::size_t i = 0; i < n; ++i) {
    if (i == keep) continue;
    float need = std::min(v[i], m);
    if (running + need <= room) {
      open[i] = true;
      running += need;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (open[i]) order.push_back(i);
    else out.collapsed.push_back(i);
  }
  cap_into(v, order, m, room, out);
  out.reserve = d;
  return out;
}

std::optional<std::pair<SplitKind, float>> divider_drag_value(SplitGeometry geometry, SplitKind kind, float delta,
                                                              float lower, float upper) {
  if (!std::isfinite(delta) || !std::isfinite(lower) || !std::isfinite(upper) || lower > upper) return std::nullopt;
  if (!std::isfinite(geometry.available) || !std::isfinite(geometry.first_extent)) return std::nullopt;
  if (geometry.available <= 0) return std::nullopt;
  const float extent = std::clamp(geometry.first_extent, lower, upper);
  const float p = std::clamp(extent + delta, lower, upper);
  switch (kind) {
    case SplitKind::Ratio: return std::pair{kind, p / geometry.available};
    case SplitKind::FixedFirst: return std::pair{kind, p};
    case SplitKind::FixedSecond: return std::pair{kind, geometry.available - p};
  }
  return std::nullopt;
}

namespace {

bool usable_rect(const DockRect& r) {
  if (!std::isfinite(r.min_x) || !std::isfinite(r.min_y) || !std::isfinite(r.max_x) || !std::isfinite(r.max_y))
    return false;
  float w = r.width(), h = r.height();
  return w > 0 && w <= 1e6f && h > 0 && h <= 1e6f;
}

}  // namespace

std::optional<Zone> drop_zone_at(DockRect rect, float header_band, ImVec2 point) {
  if (!usable_rect(rect)) return std::nullopt;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
  if (point.x < rect.min_x || point.x > rect.max_x || point.y < rect.min_y || point.y > rect.max_y)
    return std::nullopt;
  if (!std::isfinite(header_band) || header_band < 0) return std::nullopt;
  const float w = rect.width(), h = rect.height();
  if (point.y - rect.min_y < std::min(header_band, h)) return Zone::Center;
  const float fx = (point.x - rect.min_x) / w;
  const float fy = (point.y - rect.min_y) / h;
  // Ties go to the earlier candidate: left, right, top, bottom.
  Zone zone = Zone::Left;
  float best = fx;
  auto consider = [&](Zone z, float d) {
    if (d < best) {
      best = d;
      zone = z;
    }
  };
  consider(Zone::Right, 1 - fx);
  consider(Zone::Top, fy);
  consider(Zone::Bottom, 1 - fy);
  return best > 0.25f ? Zone::Center : zone;
}

std::optional<DockRect> zone_preview_rect(Zone zone, DockRect rect) {
  if (!usable_rect(rect)) return std::nullopt;
  const float mid_x = rect.min_x + rect.width() * 0.5f;
  const float mid_y = rect.min_y + rect.height() * 0.5f;
  switch (zone) {
    case Zone::Center: return rect;
    case Zone::Left: rect.max_x = mid_x; return rect;
    case Zone::Right: rect.min_x = mid_x; return rect;
    case Zone::Top: rect.max_y = mid_y; return rect;
    case Zone::Bottom: rect.min_y = mid_y; return rect;
  }
  return std::nullopt;
}

IconColumnFit fit_icon_column(float room, std::size_t count, float spacing) {
  spacing = std::isfinite(spacing) ? std::max(spacing, 0.0f) : 0.0f;
  if (count == 0 || !std::isfinite(room)) return {28, spacing};
  // The height of one icon's row: its side, the point below it and the
  // spacing on either side of that point.
  const float row = room / static_cast<float>(count);
  const float side = std::clamp(std::floor(row) - 1, 12.0f, 28.0f);
  return {side, std::clamp(std::floor((row - side - 1) / 2), 0.0f, spacing)};
}

}  // namespace qw::desktop
