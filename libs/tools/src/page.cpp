// The page tool: selects pages, resizes the selected page by its handles
// as a live preview that Alt keeps, toggles the liquid-layout pins and
// springs of the object on an object-based page, and opens the page size
// dialog on a double click.
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/geom/units.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Turns pointer events over pages into document actions, and draws the matching handles, marks and
// labels. A press tries the resize handles first, then the liquid marks, then plain selection.
// Only the handle branch starts a gesture: it opens an action, drags send updated sizes, and the
// release finishes or cancels it. Hit tests run in canvas coordinates against rectangles computed
// afresh from the document and layout, so little is remembered between events beyond the running
// resize and the hovered mark. Pages are counted from 0 here and from 1 in the actions sent.
constexpr double kHandlePixels = 5.0;

struct PageRecord {
  // Points into the document's own page list, so it holds only until that list changes; look the
  // page up again by index after an edit.
  const doc::Page* page = nullptr;
  std::size_t spread = 0;
};

// A page counted over all document spreads.
std::optional<PageRecord> page_record(const doc::Document& d, std::size_t index) {
  for (std::size_t s = 0; s < d.spreads.size(); ++s) {
    const auto& pages = d.spreads[s]->pages;
    if (index < pages.size()) return PageRecord{&pages[index], s};
    // With spreads of 1, 2 and 2 pages, index 3 becomes 2, then 0, and so names the first page of
    // the third spread.
    index -= pages.size();
  }
  return std::nullopt;
}

// The first page whose canvas rectangle holds the point.
std::optional<std::size_t> page_at(const ToolContext& ctx, Point p) {
  if (!ctx.document) return std::nullopt;
  for (std::size_t i = 0, n = doc::total_pages(*ctx.document); i < n; ++i) {
    auto r = page_rect_in_layout(ctx.layout, *ctx.document, i);
    // Left and top edges count as inside, right and bottom ones do not, so a point on the edge
    // shared by two touching pages belongs to just one of them.
    if (r && r->x0 <= p.x && p.x < r->x1 && r->y0 <= p.y && p.y < r->y1) return i;
  }
  return std::nullopt;
}

bool page_is_object_based(const doc::Document& d, std::size_t index) {
  auto rec = page_record(d, index);
  if (!rec) return false;
  const doc::Page& page = *rec->page;
  if (page.liquid == doc::LiquidRule::kObjectBased) return true;
  if (page.liquid != doc::LiquidRule::kControlledByParent || !page.parent) return false;
  for (const auto& parent : d.parents) {
    if (parent->id != *page.parent) continue;
    if (parent->pages.empty()) return false;
    // A parent with a single page serves both sides. With more, a right-hand page follows the last
    // one and other pages the first.
    const doc::Page& from = parent->pages.size() == 1 || page.side != doc::PageSide::kRight ? parent->pages.front()
                                                                                              : parent->pages.back();
    // Parents are followed one level only: a parent page whose own rule is controlled by parent
    // counts as not object-based.
    return from.liquid == doc::LiquidRule::kObjectBased;
  }
  return false;
}

std::string_view liquid_rule_name(doc::LiquidRule rule) {
  switch (rule) {
    case doc::LiquidRule::kOff: return "Off";
    case doc::LiquidRule::kScale: return "Scale";
    case doc::LiquidRule::kReCenter: return "Re-center";
    case doc::LiquidRule::kGuideBased: return "Guide-Based";
    case doc::LiquidRule::kObjectBased: return "Object-Based";
    case doc::LiquidRule::kControlledByParent: return "Controlled by Parent";
  }
  return "Off";
}

// Handles are numbered 0 1 2 across the top, 3 and 5 at the sides and 6 7 8 along the bottom. The
// default serves corners 2 and 6; page_handle_at never yields 4, the page centre.
CursorKind handle_cursor(int handle) {
  switch (handle) {
    case 0:
    case 8: return CursorKind::ResizeNwSe;
    case 1:
    case 7: return CursorKind::ResizeVertical;
    case 3:
    case 5: return CursorKind::ResizeHorizontal;
    default: return CursorKind::ResizeNeSw;
  }
}

// The liquid-layout marks of an object, in the order they are tested.
enum class LiquidWidget : std::uint8_t { PinTop, PinRight, PinBottom, PinLeft, ResizeWidth, ResizeHeight };

// Indexed by LiquidWidget, so the order must follow the enum; press sends the entry as the name of
// the setting to change.
constexpr std::string_view kLiquidKeys[] = {"pinTop", "pinRight", "pinBottom", "pinLeft", "resizeWidth", "resizeHeight"};

struct LiquidTarget {
  std::uint64_t id = 0;
  Box box;                      // canvas
  std::array<bool, 6> on{};     // by LiquidWidget
  Box page;                     // canvas
};

// The single selected object on the selected object-based page.
std::optional<LiquidTarget> liquid_target(const ToolContext& ctx) {
  if (!ctx.document || !ctx.edit_state.page || ctx.edit_state.items.size() != 1) return std::nullopt;
  const doc::Document& d = *ctx.document;
  const std::size_t page = *ctx.edit_state.page;
  const std::uint64_t id = ctx.edit_state.items.front();
  auto rec = page_record(d, page);
  if (!rec || !page_is_object_based(d, page) || doc::item_page_index(d, ItemId{id}) != page) return std::nullopt;
  auto loc = doc::locate_item_by_id(d, ItemId{id});
  const doc::Item* item = loc ? doc::item_at(d, *loc) : nullptr;
  auto page_rect = page_rect_in_layout(ctx.layout, d, page);
  if (!item || !page_rect) return std::nullopt;
  // An object without liquid settings of its own gets this default. The values are matched to the
  // fields by position, so reordering the fields of ObjectLiquid would change its meaning.
  const doc::ObjectLiquid l = item->extras->liquid.value_or(doc::ObjectLiquid{true, true, false, false, false, false});
  const Transform t = spread_transform(ctx.layout, SpreadRef::doc(rec->spread));
  const Box b = doc::item_bounds(*item);
  Box box;
  bool first = true;
  // All four corners are mapped because a turned spread moves the extremes to other corners. If
  // (x, y) goes to (-y, x), the box from (0, 0) to (10, 20) becomes x -20 to 0 and y 0 to 10.
  for (Point c : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
    Point q = t.apply(c);
    // The first corner seeds the box, so its starting value never enters the minimum and maximum.
    box = first ? Box{q.x, q.y, q.x, q.y} : Box{std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x), std::max(box.y1, q.y)};
    first = false;
  }
  return LiquidTarget{id, box, {l.pin_top, l.pin_right, l.pin_bottom, l.pin_left, l.resize_width, l.resize_height}, *page_rect};
}

std::optional<std::pair<LiquidTarget, LiquidWidget>> liquid_widget_at(const ToolContext& ctx, Point p) {
  auto t = liquid_target(ctx);
  if (!t) return std::nullopt;
  const double r = pixels(ctx, 6.0), pin = pixels(ctx, 14.0), spring = pixels(ctx, 10.0);
  const Box& b = t->box;
  const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  // Listed in LiquidWidget order, since the index is cast to it below. At one canvas unit per
  // pixel, a box from (0, 0) to (100, 60) has pins at (50, -14), (114, 30), (50, 74) and (-14,
  // 30), and springs at (60, 30) and (50, 20). On a very small object the circles can overlap, and
  // then the pin wins.
  const Point marks[] = {{cx, b.y0 - pin}, {b.x1 + pin, cy}, {cx, b.y1 + pin}, {b.x0 - pin, cy}, {cx + spring, cy}, {cx, cy - spring}};
  for (std::size_t i = 0; i < 6; ++i)
    if (distance(marks[i], p) <= r) return std::pair{*t, static_cast<LiquidWidget>(i)};
  return std::nullopt;
}

std::string_view liquid_tooltip(LiquidWidget w, bool on) {
  switch (w) {
    case LiquidWidget::ResizeWidth:
      return on ? "The object changes width as the page changes width. Click to lock the object width."
                : "The object's width is locked. Click to let the object change width as the page changes width.";
    case LiquidWidget::ResizeHeight:
      return on ? "The object changes height as the page changes height. Click to lock the object height."
                : "The object's height is locked. Click to let the object change height as the page changes height.";
    default:
      return on ? "Object is pinned relative to the page edge. Click to release."
                : "Click to pin the object relative to the page edge.";
  }
}

// The handle of the selected page under the point: row × 3 + column.
std::optional<std::pair<std::size_t, int>> page_handle_at(const ToolContext& ctx, Point p) {
  if (!ctx.document || !ctx.edit_state.page) return std::nullopt;
  auto r = page_rect_in_layout(ctx.layout, *ctx.document, *ctx.edit_state.page);
  if (!r) return std::nullopt;
  const double tol = pixels(ctx, kHandlePixels);
  // The centre, 4, is left out so that a press there can still reach the marks or select. Handle 5
  // has column 2 and row 1, which puts it on the right edge at half height.
  for (int h : {0, 1, 2, 3, 5, 6, 7, 8}) {
    double hx = r->x0 + (r->x1 - r->x0) * (h % 3) / 2.0, hy = r->y0 + (r->y1 - r->y0) * (h / 3) / 2.0;
    if (std::fabs(hx - p.x) <= tol && std::fabs(hy - p.y) <= tol) return std::pair{*ctx.edit_state.page, h};
  }
  return std::nullopt;
}

class PageTool final : public Tool {
 public:
  std::string_view id() const override { return "page"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: return press(ctx, p, ev.mods);
      case PointerPhase::Drag: return drag(ctx, p, ev.mods);
      case PointerPhase::Up: {
        if (!resize) return {};
        // Alt counts if it was down at the press, during any drag or at the release; letting go of
        // it early does not turn the resize back into a preview.
        bool keep = resize->alt_seen || ev.mods.alt;
        resize.reset();
        // Without Alt the resize was a preview: the page goes back.
        return {keep ? finish_action() : cancel_action()};
      }
      case PointerPhase::DoubleClick: {
        auto page = page_at(ctx, p);
        if (!page) return {};
        auto rec = page_record(*ctx.document, *page);
        return {dialog_action("cmd:layout.pageSize",
                              json::Value::object({{"pages", json::Value::array({json::Value(*page + 1)})},
                                                   {"width", json::finite_or_null(rec->page->width)},
                                                   {"height", json::finite_or_null(rec->page->height)}}))};
      }
      case PointerPhase::Move: {
        // Only a move refreshes the hovered mark. The overlay is const and merely reads it,
        // looking up the on state again so that the tooltip follows a toggle made by a click.
        auto w = liquid_widget_at(ctx, p);
        hover_widget = w ? std::optional(w->second) : std::nullopt;
        hover_point = p;
        return {};
      }
    }
    return {};
  }

  std::vector<OverlayShape> overlay(const ToolContext& ctx) const override {
    if (!ctx.document || !ctx.edit_state.page) return {};
    auto r = page_rect_in_layout(ctx.layout, *ctx.document, *ctx.edit_state.page);
    auto rec = page_record(*ctx.document, *ctx.edit_state.page);
    if (!r || !rec) return {};
    std::vector<OverlayShape> out;
    out.push_back({OverlayShape::HandleBox{{r->x0, r->y0}, {r->x1, r->y1}}});
    out.push_back({OverlayShape::Caption{{r->x0, r->y0 - pixels(ctx, 6.0)}, std::string(liquid_rule_name(rec->page->liquid))}});
    if (auto t = liquid_target(ctx)) {
      const auto& on = t->on;
      // LiquidMarks takes the two springs before the four pins, unlike LiquidWidget, hence the
      // shuffled indexes.
      out.push_back({OverlayShape::LiquidMarks{{on[4], on[5], on[0], on[1], on[2], on[3]}, t->box, t->page}});
      if (hover_widget)
        out.push_back({OverlayShape::Tooltip{hover_point, std::string(liquid_tooltip(*hover_widget, on[static_cast<std::size_t>(*hover_widget)]))}});
    }
    if (resize) {
      // The label reads the size from the document, not from the gesture, so it shows what the
      // updates have actually produced.
      auto unit = static_cast<geom::Unit>(ctx.unit);
      out.push_back({OverlayShape::Label{resize->current_point, fmt::format("W: {}\nH: {}", geom::format_length(unit, 3, rec->page->width),
                                                                      geom::format_length(unit, 3, rec->page->height))}});
    }
    return out;
  }

  CursorKind cursor_at(const ToolContext& ctx, Point p, const Mods&) const override {
    // A running resize keeps its cursor even when the pointer strays from the handle, as it does
    // once a side stops at its minimum.
    if (resize) return handle_cursor(resize->handle);
    if (liquid_widget_at(ctx, p)) return CursorKind::Grab;
    if (auto h = page_handle_at(ctx, p)) return handle_cursor(h->second);
    return CursorKind::Arrow;
  }

  bool is_busy() const override { return resize.has_value(); }

 private:
  // The state of one resize from press to release. w0 and h0 stay as they were at the press, and
  // drags compute from them, so rounding and earlier updates never add up.
  struct Resize {
    std::size_t page = 0;
    int handle = 0;
    Point start_point, current_point;
    double w0 = 0, h0 = 0;
    bool alt_seen = false;
  };

  ToolOutcome press(const ToolContext& ctx, Point p, const Mods& mods) {
    if (!ctx.document) return {};
    if (auto h = page_handle_at(ctx, p)) {
      auto rec = page_record(*ctx.document, h->first);
      if (!rec) return {};
      // The size is captured before the action begins, because later updates change the page that
      // rec points to.
      resize = Resize{h->first, h->second, p, p, rec->page->width, rec->page->height, mods.alt};
      return {begin_action("Resize Page")};
    }
    if (auto w = liquid_widget_at(ctx, p)) {
      const auto i = static_cast<std::size_t>(w->second);
      // Sends the opposite of the current flag, which makes the click a toggle; no gesture stays
      // open.
      return {run_action("liquid.object", json::Value::object({{"ids", json_ids(std::span(&w->first.id, 1))},
                                                               {std::string(kLiquidKeys[i]), !w->first.on[i]}}))};
    }
    auto page = page_at(ctx, p);
    std::vector<std::uint64_t> ids;
    // On an object-based page the object under the pointer is selected with
    // the page, when it lies on that page.
    if (page && page_is_object_based(*ctx.document, *page)) {
      if (auto hit = hit_test_at(ctx, p); hit && doc::item_page_index(*ctx.document, ItemId{hit->second}) == page)
        ids.push_back(hit->second);
    }
    // Pressing what is already selected sends nothing. Off all pages, page is empty and goes out
    // as null with no ids, which differs from any existing selection and so still gets sent.
    if (page == ctx.edit_state.page && ids == ctx.edit_state.items) return {};
    return {run_action("layout.selectPage",
                       json::Value::object({{"page", page ? json::Value(*page + 1) : json::Value()}, {"ids", json_ids(ids)}}))};
  }

  ToolOutcome drag(const ToolContext& ctx, Point p, const Mods& mods) {
    if (!resize) return {};
    Resize& r = *resize;
    r.current_point = p;
    r.alt_seen = r.alt_seen || mods.alt;
    std::size_t spread = 0;
    if (auto rec = page_record(*ctx.document, r.page)) spread = rec->spread;
    // The pointer's movement in the page's own directions, so a quarter
    // turned view still moves the side that the handle controls.
    Point l = canvas_vector_to_spread_of(ctx.layout, SpreadRef::doc(spread), p - r.start_point);
    const int col = r.handle % 3, row = r.handle / 3;
    // Left and top handles grow the page against the axis, so the sign flips; middle handles leave
    // the other dimension alone. Handle 0 moved by (-10, 5) gives dw 10 and dh -5.
    double dw = col == 0 ? -l.x : col == 2 ? l.x : 0.0;
    double dh = row == 0 ? -l.y : row == 2 ? l.y : 0.0;
    double w = std::max(r.w0 + dw, 1.0), h = std::max(r.h0 + dh, 1.0);
    // Shift applies one scale to both sides. Edge handles take it from the side they move, corners
    // from the ratio farther from 1, with width winning a tie. A 600 × 800 page dragged at handle
    // 8 by (60, 40) has ratios 1.1 and 1.05, so it becomes 660 × 880.
    if (mods.shift) {
      double s;
      if (r.handle == 1 || r.handle == 7)
        s = h / r.h0;
      else if (r.handle == 3 || r.handle == 5)
        s = w / r.w0;
      else {
        double rw = w / r.w0, rh = h / r.h0;
        s = std::fabs(rh - 1) > std::fabs(rw - 1) ? rh : rw;
      }
      // The common scale can push the other side below the minimum again: 600 × 400 narrowed to 1
      // gives a height of 0.67, which is raised to 1 at the cost of the proportions.
      w = std::max(r.w0 * s, 1.0);
      h = std::max(r.h0 * s, 1.0);
    }
    // Each update carries the whole new size, not a step. The anchor is the handle opposite the
    // dragged one, such as 3 for 5 or 8 for 0.
    return {update_action("layout.pageSize",
                          json::Value::object({{"pages", json::Value::array({json::Value(r.page + 1)})},
                                               {"width", json::finite_or_null(w)},
                                               {"height", json::finite_or_null(h)},
                                               {"anchor", 8 - r.handle}}))};
  }

  // Empty means no gesture is running; is_busy, the drag and the release all go by this.
  std::optional<Resize> resize;
  std::optional<LiquidWidget> hover_widget;
  Point hover_point;
};

}  // namespace

std::shared_ptr<Tool> make_page_tool() { return std::make_shared<PageTool>(); }

}  // namespace qw::tools
