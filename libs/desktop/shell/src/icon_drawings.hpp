#pragma once
// The icon drawings, one function per drawing, in four families; a
// function shared by several names draws the detail its name asks for.
#include <numbers>
#include <span>
#include <string_view>

#include "qw/desktop/shell/icons.hpp"

namespace qw::desktop::icons {

using Drawing = void (*)(const IconPen& pen, std::string_view name);
struct Entry {
  std::string_view name;
  Drawing draw;
};

std::span<const Entry> command_icons();  // commands of bars and menus
std::span<const Entry> layout_icons();   // alignment, fitting, flex, wrap, shapes, paths
std::span<const Entry> panel_icons();
std::span<const Entry> tool_icons();

// ---- Shared pieces ----

inline constexpr float kPi = std::numbers::pi_v<float>;
using V = ImVec2;

// The pen with another stroke width.
inline IconPen with_width(const IconPen& pen, float width) {
  IconPen p = pen;
  p.width = width;
  return p;
}

// The outline of the selection tools' pointer arrow, tip first.
std::span<const ImVec2> selection_arrow_points();

// An open arrow head at `tip` for a shaft coming from `from`, `length`
// units long.
void arrow_head(const IconPen& pen, ImVec2 tip, ImVec2 from, float length = 2.8f);
// A line with an arrow head at its end, or at both ends.
void arrow(const IconPen& pen, ImVec2 from, ImVec2 to);
void double_arrow(const IconPen& pen, ImVec2 a, ImVec2 b);
// A stroked rectangle drawn as dashes.
void dashed_rect(const IconPen& pen, ImVec2 a, ImVec2 b, float dash = 2.0f, float gap = 1.5f);
// A stroked capsule (a link of a chain) along a..b with radius r.
void capsule(const IconPen& pen, ImVec2 a, ImVec2 b, float r);
// A stroked arc (six steps) about a centre.
void arc(const IconPen& pen, ImVec2 centre, float r, float start, float sweep);
// The pilcrow, in the box (x0, y0)–(x0 + 8 w, y0 + 14 w).
void pilcrow(const IconPen& pen, ImVec2 at, float w);
// A page with its top right corner folded.
void folded_page(const IconPen& pen, ImVec2 a, ImVec2 b, float fold);
// The capital A as strokes, in the box a–b.
void letter_a(const IconPen& pen, ImVec2 a, ImVec2 b);
// The selection arrow scaled by k with its tip moved to `tip`, filled.
void small_arrow(const IconPen& pen, ImVec2 tip, float k);

}  // namespace qw::desktop::icons
