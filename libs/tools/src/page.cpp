// The page tool: selects pages, resizes the selected page by its handles
// as a live preview that Alt keeps, and opens the page size dialog on a
// double click.
#include <cmath>

#include <fmt/format.h>

#include "qw/doc/endnotes.hpp"
#include "qw/geom/units.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

constexpr double kHandlePixels = 5.0;

struct PageRecord {
  const doc::Page* page = nullptr;
  std::size_t spread = 0;
};

// A page counted over all document spreads.
std::optional<PageRecord> page_record(const doc::Document& d, std::size_t index) {
  for (std::size_t s = 0; s < d.spreads.size(); ++s) {
    const auto& pages = d.spreads[s]->pages;
    if (index < pages.size()) return PageRecord{&pages[index], s};
    index -= pages.size();
  }
  return std::nullopt;
}

std::size_t page_count(const doc::Document& d) {
  std::size_t n = 0;
  for (const auto& s : d.spreads) n += s->pages.size();
  return n;
}

// The first page whose canvas rectangle holds the point.
std::optional<std::size_t> page_at(const ToolContext& ctx, Point p) {
  if (!ctx.document) return std::nullopt;
  for (std::size_t i = 0, n = page_count(*ctx.document); i < n; ++i) {
    auto r = page_rect_in_layout(ctx.layout, *ctx.document, i);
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
    const doc::Page& from = parent->pages.size() == 1 || page.side != doc::PageSide::kRight ? parent->pages.front()
                                                                                              : parent->pages.back();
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

// The handle of the selected page under the point: row × 3 + column.
std::optional<std::pair<std::size_t, int>> page_handle_at(const ToolContext& ctx, Point p) {
  if (!ctx.document || !ctx.edit_state.page) return std::nullopt;
  auto r = page_rect_in_layout(ctx.layout, *ctx.document, *ctx.edit_state.page);
  if (!r) return std::nullopt;
  const double tol = pixels(ctx, kHandlePixels);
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
        if (!resize_) return {};
        bool keep = resize_->alt_seen || ev.mods.alt;
        resize_.reset();
        // Without Alt the resize was a preview: the page goes back.
        return {keep ? finish_action() : cancel_action()};
      }
      case PointerPhase::DoubleClick: {
        auto page = page_at(ctx, p);
        if (!page) return {};
        auto rec = page_record(*ctx.document, *page);
        return {dialog_action("cmd:layout.pageSize",
                              json::Value::object({{"pages", json::Value::array({json::Value(*page + 1)})},
                                                   {"width", json_number(rec->page->width)},
                                                   {"height", json_number(rec->page->height)}}))};
      }
      case PointerPhase::Move: return {};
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
    if (resize_) {
      auto unit = static_cast<geom::Unit>(ctx.unit);
      out.push_back({OverlayShape::Label{resize_->current, fmt::format("W: {}\nH: {}", geom::format_length(unit, 3, rec->page->width),
                                                                      geom::format_length(unit, 3, rec->page->height))}});
    }
    return out;
  }

  CursorKind cursor_at(const ToolContext& ctx, Point p, const Mods&) const override {
    if (resize_) return handle_cursor(resize_->handle);
    if (auto h = page_handle_at(ctx, p)) return handle_cursor(h->second);
    return CursorKind::Arrow;
  }

  bool is_busy() const override { return resize_.has_value(); }

 private:
  struct Resize {
    std::size_t page = 0;
    int handle = 0;
    Point start, current;
    double w0 = 0, h0 = 0;
    bool alt_seen = false;
  };

  ToolOutcome press(const ToolContext& ctx, Point p, const Mods& mods) {
    if (!ctx.document) return {};
    if (auto h = page_handle_at(ctx, p)) {
      auto rec = page_record(*ctx.document, h->first);
      if (!rec) return {};
      resize_ = Resize{h->first, h->second, p, p, rec->page->width, rec->page->height, mods.alt};
      return {begin_action("Resize Page")};
    }
    auto page = page_at(ctx, p);
    std::vector<std::uint64_t> ids;
    // On an object-based page the object under the pointer is selected with
    // the page, when it lies on that page.
    if (page && page_is_object_based(*ctx.document, *page)) {
      if (auto hit = hit_test_at(ctx, p); hit && doc::item_page_index(*ctx.document, ItemId{hit->second}) == page)
        ids.push_back(hit->second);
    }
    if (page == ctx.edit_state.page && ids == ctx.edit_state.items) return {};
    return {run_action("layout.selectPage",
                       json::Value::object({{"page", page ? json::Value(*page + 1) : json::Value()}, {"ids", json_ids(ids)}}))};
  }

  ToolOutcome drag(const ToolContext& ctx, Point p, const Mods& mods) {
    if (!resize_) return {};
    Resize& r = *resize_;
    r.current = p;
    r.alt_seen = r.alt_seen || mods.alt;
    std::size_t spread = 0;
    if (auto rec = page_record(*ctx.document, r.page)) spread = rec->spread;
    // The pointer's movement in the page's own directions, so a quarter
    // turned view still moves the side that the handle controls.
    Point l = canvas_vector_to_spread_of(ctx.layout, SpreadRef::doc(spread), p - r.start);
    const int col = r.handle % 3, row = r.handle / 3;
    double dw = col == 0 ? -l.x : col == 2 ? l.x : 0.0;
    double dh = row == 0 ? -l.y : row == 2 ? l.y : 0.0;
    double w = std::max(r.w0 + dw, 1.0), h = std::max(r.h0 + dh, 1.0);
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
      w = std::max(r.w0 * s, 1.0);
      h = std::max(r.h0 * s, 1.0);
    }
    return {update_action("layout.pageSize",
                          json::Value::object({{"pages", json::Value::array({json::Value(r.page + 1)})},
                                               {"width", json_number(w)},
                                               {"height", json_number(h)},
                                               {"anchor", 8 - r.handle}}))};
  }

  std::optional<Resize> resize_;
};

}  // namespace

std::shared_ptr<Tool> make_page_tool() { return std::make_shared<PageTool>(); }

}  // namespace qw::tools
