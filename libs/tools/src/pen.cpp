// The pen tool: draws Bézier paths anchor by anchor. A click places a
// corner anchor, a drag pulls out symmetric handles, a press on the first
// anchor closes the path, Enter or Escape ends it. With no path in
// progress it edits the selected paths: a press on an anchor deletes it, on
// the outline adds one, on an open end continues that path. The path in
// progress is the tool's own; the document learns of it through the path
// commands.
#include <cmath>
#include <numbers>
#include <variant>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/lookup.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

constexpr double kClosePixels = 6.0;
constexpr double kEndPickPixels = 6.0;
constexpr double kPathPickPixels = 5.0;
constexpr engine::Rgb kBandColor{0x4F, 0x99, 0xFF};

struct PenAnchor {
  Point p, in, out;
};

json::Value pen_anchor_json(const PenAnchor& a) {
  return json::Value::object({{"p", json_point(a.p)}, {"in", json_point(a.in)}, {"out", json_point(a.out)}});
}

// What a press at a point does, as the press and the pointer both read it:
// with no path in progress, a selected path's anchor point is deleted and
// its outline takes an anchor; on the first anchor of a path in progress
// the path closes; anywhere else an anchor is placed (Plain).
struct PenPress {
  struct Plain {};
  struct Close {};
  struct DeleteAnchor {
    std::uint64_t item = 0;
    std::size_t subpath = 0;
    std::size_t anchor = 0;
  };
  struct AddAnchor {
    std::uint64_t item = 0;
  };
  std::variant<Plain, Close, DeleteAnchor, AddAnchor> kind;
};

class PenTool final : public Tool {
 public:
  std::string_view id() const override { return "pen"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point canvas{ev.x, ev.y};
    auto at = canvas_point_to_spread(ctx.layout, canvas);
    if (!at) {
      guides_.clear();
      return {};
    }
    hover_ = canvas;
    // A path in progress stays on its own spread even when the pointer
    // moves over another one.
    const Point p = (!spread_ || *spread_ == at->first) ? at->second : canvas_to_spread_of(ctx.layout, *spread_, canvas);
    const SpreadRef working = spread_ ? *spread_ : at->first;
    // "path.create" leaves the new path selected: that is the path the
    // following anchors extend. Only once it has run: until then the
    // selection is what was selected before (a filled shape the path
    // began over, whose closed outline takes no anchor).
    if (!target_ && created_) target_ = created_path(ctx);
    switch (ev.phase) {
      case PointerPhase::Down: return press(ctx, canvas, p, working, ev.mods);
      case PointerPhase::Drag: return drag(p);
      case PointerPhase::Up: return release();
      case PointerPhase::Move: {
        Point q = snap_pen_point(ctx, p, working, ev.mods.shift);
        hover_ = spread_transform(ctx.layout, working).apply(q);
        return {};
      }
      case PointerPhase::DoubleClick: return {};
    }
    return {};
  }

  ToolOutcome on_key(const ToolContext&, ToolKey key, const Mods&) override {
    if (key != ToolKey::Enter && key != ToolKey::Escape) return {};
    bool had = !anchors_.empty();
    reset();
    if (!had) return {};
    return {run_action("selection.set", json::Value::object({{"ids", json::Value::array({})}}))};
  }

  std::vector<OverlayShape> overlay(const ToolContext& ctx) const override {
    if (!spread_) return guides_;
    std::vector<OverlayShape> out;
    Transform m = spread_transform(ctx.layout, *spread_);
    if (!anchors_.empty() && !pressed_)
      out.push_back({OverlayShape::Line{kBandColor, true, m.apply(anchors_.back().p), hover_}});
    if (!target_ && anchors_.size() == 1)
      out.push_back({OverlayShape::Line{kBandColor, false, m.apply(anchors_.front().in), m.apply(anchors_.front().out)}});
    if (pressed_ && !anchors_.empty())
      out.push_back({OverlayShape::Line{kBandColor, false, m.apply(anchors_.back().in), m.apply(anchors_.back().out)}});
    out.insert(out.end(), guides_.begin(), guides_.end());
    return out;
  }

  CursorKind cursor_at(const ToolContext& ctx, Point canvas, const Mods&) const override {
    if (idle() && pick_open_path_end(ctx, canvas)) return CursorKind::PenContinue;
    const PenPress press = classify_pen_press(ctx, canvas);
    if (std::holds_alternative<PenPress::DeleteAnchor>(press.kind)) return CursorKind::PenDelete;
    if (std::holds_alternative<PenPress::AddAnchor>(press.kind)) return CursorKind::PenAdd;
    if (std::holds_alternative<PenPress::Close>(press.kind)) return CursorKind::PenClose;
    return refusal_at(ctx, canvas) ? CursorKind::NotAllowed : CursorKind::Draw;
  }
  // The first anchor of a new path, where no selected path is edited or
  // picked up, would put the path on the active layer.
  std::optional<std::string> refusal_at(const ToolContext& ctx, Point canvas) const override {
    if (!anchors_.empty() || !idle()) return std::nullopt;
    if (pick_open_path_end(ctx, canvas) || anchor_at(ctx, ctx.edit_state.items, canvas) ||
        path_outline_hit(ctx, ctx.edit_state.items, canvas))
      return std::nullopt;
    return new_item_refusal(ctx);
  }

  bool is_busy() const override { return !anchors_.empty(); }

 private:
  bool closes_at(const ToolContext& ctx, Point canvas) const {
    if (anchors_.size() < 2 || !spread_) return false;
    Point q = canvas_to_spread_of(ctx.layout, *spread_, canvas);
    return distance(q, anchors_.front().p) <= pixels(ctx, kClosePixels);
  }

  PenPress classify_pen_press(const ToolContext& ctx, Point canvas) const {
    if (idle()) {
      if (auto hit = anchor_at(ctx, ctx.edit_state.items, canvas); hit && hit->handle == AnchorHandle::None)
        return {PenPress::DeleteAnchor{hit->item, hit->subpath, hit->anchor}};
      if (auto id = path_outline_hit(ctx, ctx.edit_state.items, canvas)) return {PenPress::AddAnchor{*id}};
      return {PenPress::Plain{}};
    }
    if (closes_at(ctx, canvas)) return {PenPress::Close{}};
    return {PenPress::Plain{}};
  }

  ToolOutcome press(const ToolContext& ctx, Point canvas, Point p, const SpreadRef& working, const Mods& mods) {
    const PenPress press = classify_pen_press(ctx, canvas);
    if (const auto* hit = std::get_if<PenPress::DeleteAnchor>(&press.kind))
      return {run_action("path.deleteAnchor",
                         json::Value::object({{"id", hit->item}, {"subpath", hit->subpath}, {"anchor", hit->anchor}}))};
    if (const auto* add = std::get_if<PenPress::AddAnchor>(&press.kind))
      return {run_action("path.addAnchor", json::Value::object({{"id", add->item},
                                                                {"at", json_point(p)},
                                                                {"tolerance", json::finite_or_null(pixels(ctx, kPathPickPixels))}}))};
    if (std::holds_alternative<PenPress::Close>(press.kind)) {
      ToolOutcome out;
      if (target_) out.push_back(run_action("path.close", with_subpath(json::Value::object({{"id", *target_}}))));
      reset();
      return out;
    }
    if (idle())
      if (auto end = pick_open_path_end(ctx, canvas)) return continue_open_path(ctx, *end);
    Point q = snap_pen_point(ctx, p, working, mods.shift);
    if (anchors_.empty()) spread_ = working;
    anchors_.push_back({q, q, q});
    pressed_ = true;
    return {};
  }

  ToolOutcome drag(Point p) {
    if (picked_end) end_handles_dragged = true;
    if (anchors_.empty()) return {};
    PenAnchor& last = anchors_.back();
    last.out = p;
    last.in = Point{2 * last.p.x - p.x, 2 * last.p.y - p.y};
    return {};
  }

  ToolOutcome release() {
    if (!pressed_) return {};
    pressed_ = false;
    if (picked_end) {
      picked_end = false;
      if (anchors_.empty() || !subpath_ || !target_) return {};
      bool dragged = std::exchange(end_handles_dragged, false);
      const PenAnchor& last = anchors_.back();
      if (!dragged || distance(last.out, last.p) < 1e-9) return {};
      return {run_action("path.setAnchor", json::Value::object({{"id", *target_},
                                                                {"subpath", *subpath_},
                                                                {"anchor", "last"},
                                                                {"in", json_point(last.in)},
                                                                {"out", json_point(last.out)}}))};
    }
    if (!spread_ || anchors_.empty()) return {};
    if (target_)
      return {run_action("path.appendAnchor", with_subpath(json::Value::object(
                                                  {{"id", *target_}, {"anchor", pen_anchor_json(anchors_.back())}})))};
    if (anchors_.size() == 1) return {};  // a one-anchor path is never made
    created_ = true;
    json::Array list;
    for (const PenAnchor& a : anchors_) list.push_back(pen_anchor_json(a));
    return {run_action("path.create", json::Value::object({{"spread", json_spread_ref(*spread_)},
                                                           {"anchors", json::Value(std::move(list))},
                                                           {"closed", false}}))};
  }

  // Shift turns the segment from the last anchor to a multiple of 45°;
  // then the point snaps as a point.
  Point snap_pen_point(const ToolContext& ctx, Point p, const SpreadRef& spread, bool shift) {
    if (shift && !anchors_.empty()) p = constrain_to_octant(anchors_.back().p, p);
    auto [q, shapes] = snap_point(ctx, spread, p);
    guides_ = std::move(shapes);
    return q;
  }

  bool idle() const { return !spread_ && anchors_.empty(); }

  // The path "path.create" made of the anchors so far: the last selected
  // item, when it is an empty-content path whose last subpath is open and
  // has as many anchors. None when the create was refused.
  std::optional<std::uint64_t> created_path(const ToolContext& ctx) const {
    if (!ctx.document || ctx.edit_state.items.empty()) return std::nullopt;
    const std::uint64_t id = ctx.edit_state.items.back();
    auto item = doc::item_by_id(*ctx.document, ItemId{id});
    if (!item || (*item)->content.kind() != doc::ContentKind::kUnassigned) return std::nullopt;
    const auto& subpaths = (*item)->path.subpaths;
    if (subpaths.empty() || subpaths.back().closed || subpaths.back().anchors.size() != anchors_.size())
      return std::nullopt;
    return id;
  }

  json::Value with_subpath(json::Value params) const {
    if (subpath_) params.set("subpath", *subpath_);
    return params;
  }

  struct OpenEnd {
    std::uint64_t id = 0;
    std::size_t subpath = 0;
    bool at_end = false;
  };

  // An open end of a selected path, or of the path under the pointer,
  // within 6 pixels: the last anchor is tried before the first.
  std::optional<OpenEnd> pick_open_path_end(const ToolContext& ctx, Point canvas) const {
    if (!ctx.document) return std::nullopt;
    std::vector<std::uint64_t> ids = ctx.edit_state.items;
    if (auto hit = hit_test_at(ctx, canvas); hit && std::ranges::find(ids, hit->second) == ids.end())
      ids.push_back(hit->second);
    const double tolerance = pixels(ctx, kEndPickPixels);
    for (std::uint64_t id : ids) {
      auto item = doc::item_by_id(*ctx.document, ItemId{id});
      if (!item || (*item)->locked || (*item)->content.kind() != doc::ContentKind::kUnassigned) continue;
      auto parent = item_parent_to_canvas(ctx, id);
      if (!parent) continue;
      const Transform t = (*item)->xf.then(*parent);
      const auto& subpaths = (*item)->path.subpaths;
      for (std::size_t s = 0; s < subpaths.size(); ++s) {
        if (subpaths[s].closed || subpaths[s].anchors.empty()) continue;
        if (distance(t.apply(subpaths[s].anchors.back().p), canvas) <= tolerance) return OpenEnd{id, s, true};
        if (distance(t.apply(subpaths[s].anchors.front().p), canvas) <= tolerance) return OpenEnd{id, s, false};
      }
    }
    return std::nullopt;
  }

  // Loads the picked subpath so that drawing goes on from the picked end;
  // a picked start is first made the end by reversing that subpath.
  ToolOutcome continue_open_path(const ToolContext& ctx, const OpenEnd& end) {
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{end.id});
    const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
    if (!item || end.subpath >= item->path.subpaths.size()) return {};
    const auto& anchors = item->path.subpaths[end.subpath].anchors;
    if (anchors.empty()) return {};
    const Transform t = item->xf.then(doc::item_parent_transform(*ctx.document, *loc));
    auto mapped = [&](const geom::AnchorRepr& a, bool swap) {
      PenAnchor out{t.apply(a.p), t.apply(a.in), t.apply(a.out)};
      if (swap) std::swap(out.in, out.out);
      return out;
    };
    target_ = end.id;
    subpath_ = end.subpath;
    spread_ = loc->spread;
    anchors_ = end.at_end ? std::vector{mapped(anchors.front(), false), mapped(anchors.back(), false)}
                          : std::vector{mapped(anchors.back(), true), mapped(anchors.front(), true)};
    pressed_ = picked_end = true;
    end_handles_dragged = false;
    if (end.at_end) return {};
    return {run_action("path.reverse", json::Value::object({{"ids", json::Value::array({json::Value(end.id)})},
                                                            {"subpath", end.subpath}}))};
  }

  void reset() {
    target_.reset();
    subpath_.reset();
    spread_.reset();
    anchors_.clear();
    guides_.clear();
    pressed_ = picked_end = end_handles_dragged = created_ = false;
  }

  std::optional<std::uint64_t> target_;
  std::optional<std::size_t> subpath_;
  std::optional<SpreadRef> spread_;
  std::vector<PenAnchor> anchors_;
  std::vector<OverlayShape> guides_;
  Point hover_;
  bool pressed_ = false;
  bool picked_end = false;
  bool end_handles_dragged = false;
  bool created_ = false;  // "path.create" was sent for the path in progress
};

}  // namespace

std::shared_ptr<Tool> make_pen_tool() { return std::make_shared<PenTool>(); }

}  // namespace qw::tools
