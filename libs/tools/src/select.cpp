// The selection and direct selection tools: click and Shift-click
// selection, marquee selection, moving and Alt-duplicating the selection
// (also onto another spread), resizing and rotating by the selection's
// handles, overriding a parent-page item with Cmd+Shift-click, dragging
// path anchors (direct selection) and the brackets of text on a path,
// nudging with the arrow keys, deleting, text threading by the frames'
// ports, and a second click into a text frame to start typing.
#include <cmath>
#include <numbers>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// How far the pointer must travel from the press before a drag counts. It goes through pixels()
// before each use, and the tests are strict less-than, so a pointer exactly at the threshold
// already counts as dragging.
constexpr double kDragPixels = 3.0;

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The union of the selected items' snap bounds on the canvas.
std::optional<Box> selection_visual_bounds(const ToolContext& ctx) {
  // Stays empty when no selected item yields a finite box; move_step then still moves the
  // selection but has nothing to snap with.
  std::optional<Box> out;
  for (std::uint64_t id : ctx.edit_state.items) {
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{id});
    const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
    if (!item) continue;
    auto b = item_snap_bounds(*item);
    if (!b) continue;
    // The box from item_snap_bounds already includes the item's own transform, so only the
    // enclosing groups' transforms and then the spread's placement are added here.
    Transform t = doc::item_parent_transform(*ctx.document, *loc).then(spread_transform(ctx.layout, loc->spread));
    Box m = b->transformed(t);
    // One non-finite box would spoil the union for the whole selection, so such an item is left
    // out and the others still count.
    if (!std::isfinite(m.x0) || !std::isfinite(m.y0) || !std::isfinite(m.x1) || !std::isfinite(m.y1)) continue;
    out = out ? out->united(m) : m;
  }
  return out;
}

// Returns a pointer into ctx.layout, so it must not be kept past the call. Null means the spread
// is not placed on the canvas, and callers then assume no rotation.
const SpreadPlacement* placement_of(const ToolContext& ctx, const SpreadRef& spread) {
  for (const SpreadPlacement& p : ctx.layout)
    if (p.spread == spread) return &p;
  return nullptr;
}

// A small state machine around drag_: press() picks the gesture, drag() advances it, and release()
// returns it to Idle. Gestures that edit the document send a begin action, then updates, then a
// finish action. The move, resize, rotate and anchor updates carry the whole change since the
// press, not the change since the last update, so snapping errors don't add up.
class SelectionTool final : public Tool {
  // Pressed is the undecided state: the button is down but the pointer hasn't yet travelled far
  // enough to tell a click from a move or a marquee. ThreadPress is entered only by threading(),
  // with a thread already loaded.
  enum class SelectDrag { Idle, Pressed, Moving, MarqueeDrag, ThreadPress, Resizing, Rotating, AnchorDrag, BracketDrag };

 public:
  explicit SelectionTool(bool direct) : direct_(direct) {}

  std::string_view id() const override { return direct_ ? "directSelection" : "selection"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    Point p{ev.x, ev.y};
    // Ports and a loaded thread get the event before handles and items do. The direct selection
    // tool skips this step entirely.
    if (!direct_ && ctx.document)
      if (auto out = threading(ctx, ev)) return std::move(*out);
    switch (ev.phase) {
      case PointerPhase::Down:
      case PointerPhase::DoubleClick: {
        // The second click can arrive in two forms, as a Down with a count of 2 or as a
        // DoubleClick phase with a count up to 2. Both must be accepted, while a third click
        // matches neither.
        bool second = (ev.phase == PointerPhase::Down && ev.clicks == 2) ||
                      (ev.phase == PointerPhase::DoubleClick && ev.clicks <= 2);
        if (second)
          if (auto out = second_click(ctx, p)) return std::move(*out);
        // A DoubleClick that opened no text frame ends here, so it doesn't start a press. A Down
        // with a count of 2 goes on to press() as a normal click.
        if (ev.phase == PointerPhase::DoubleClick) return {};
        return press(ctx, p, ev.mods);
      }
      case PointerPhase::Drag: return drag(ctx, p, ev.mods);
      case PointerPhase::Up: return release(ctx, ev.mods);
      default: return {};
    }
  }

  ToolOutcome on_key(const ToolContext& ctx, ToolKey key, const Mods& mods) override {
    // Tested before the empty-selection exit below, so Escape drops a loaded thread even when
    // nothing is selected, and does so without clearing a selection.
    if (key == ToolKey::Escape && loaded_thread) {
      loaded_thread.reset();
      drag_ = SelectDrag::Idle;
      return {cancel_action()};
    }
    if (ctx.edit_state.items.empty()) return {};
    // Shift makes the step ten times larger: an increment of 1 moves by 1 on a plain arrow key and
    // by 10 with Shift.
    double step = ctx.document->settings.keyboard_increment * (mods.shift ? 10.0 : 1.0);
    // Each key press is a complete command of its own, with no begin and finish around it. Alt
    // makes the command copy instead of move, and a step that isn't finite is sent as null because
    // JSON has no such number.
    auto nudge = [&](double dx, double dy) {
      return ToolOutcome{run_action("transform.move", json::Value::object({{"dx", json::finite_or_null(dx)},
                                                                           {"dy", json::finite_or_null(dy)},
                                                                           {"copy", mods.alt}}))};
    };
    switch (key) {
      case ToolKey::Escape:
        return {run_action("selection.set", json::Value::object({{"ids", json::Value::empty_array()}}))};
      case ToolKey::Backspace:
      case ToolKey::Delete: return {run_action("edit.clear", json::Value::empty_object())};
      // Canvas y grows downwards, so up is the negative direction.
      case ToolKey::ArrowUp: return nudge(0, -step);
      case ToolKey::ArrowDown: return nudge(0, step);
      case ToolKey::ArrowLeft: return nudge(-step, 0);
      case ToolKey::ArrowRight: return nudge(step, 0);
      default: return {};
    }
  }

  std::vector<OverlayShape> overlay(const ToolContext& ctx) const override {
    if (drag_ == SelectDrag::ThreadPress) {
      // Below the drag threshold the gesture still looks like a click, so no frame outline is
      // shown yet.
      if (distance(current_, press_) < pixels(ctx, kDragPixels)) return {};
      auto dragged = thread_drag_rect(ctx, press_, current_);
      if (!dragged) return {};
      const auto& [spread, rect, shapes] = *dragged;
      // thread_drag_rect gives its rectangle in spread coordinates, while overlay shapes are drawn
      // in canvas coordinates.
      Box b = rect.transformed(spread_transform(ctx.layout, spread));
      std::vector<OverlayShape> out{{OverlayShape::Marquee{{b.x0, b.y0}, {b.x1, b.y1}}}};
      out.insert(out.end(), shapes.begin(), shapes.end());
      return out;
    }
    // The corners are sorted because the drag may go in any direction: a press at (10, 40) dragged
    // to (4, 50) gives the marquee (4, 40) to (10, 50).
    if (drag_ == SelectDrag::MarqueeDrag)
      return {{OverlayShape::Marquee{Point{std::min(press_.x, current_.x), std::min(press_.y, current_.y)},
                                     Point{std::max(press_.x, current_.x), std::max(press_.y, current_.y)}}}};
    // These shapes were worked out by the last drag step; overlay() is const and only hands them
    // on.
    if (drag_ == SelectDrag::Moving || drag_ == SelectDrag::Resizing || drag_ == SelectDrag::Rotating || drag_ == SelectDrag::AnchorDrag)
      return feedback_;
    if ((drag_ == SelectDrag::Idle || drag_ == SelectDrag::BracketDrag) && ctx.document) return bracket_shapes(ctx);
    return {};
  }

  CursorKind cursor_at(const ToolContext& ctx, Point p, const Mods&) const override {
    // A drag in progress keeps its cursor wherever the pointer goes; the hit test applies only
    // while idle.
    if (drag_ == SelectDrag::BracketDrag || (drag_ == SelectDrag::Idle && bracket_at(ctx, p))) return CursorKind::ResizeColumn;
    if (direct_) return CursorKind::DirectArrow;
    // The refreshed thread is used only locally, as this method is const. The stored one is
    // brought up to date by threading() on the next pointer event.
    if (loaded_thread && ctx.document)
      if (auto loaded = refresh_loaded_thread(*loaded_thread, *ctx.document)) {
        if (thread_port_at(ctx, p)) return CursorKind::ThreadLoaded;
        ThreadTarget t = thread_target_at(ctx, *loaded, p);
        switch (t.kind) {
          case ThreadTarget::Kind::NoFrame: return CursorKind::ThreadLoaded;
          case ThreadTarget::Kind::CanLink: return CursorKind::ThreadLink;
          case ThreadTarget::Kind::AlreadyLinked: return CursorKind::ThreadUnlink;
          case ThreadTarget::Kind::NotAllowed: {
            auto hit = hit_test_at(ctx, p);
            // The frame the thread came from can't be its own target, but it keeps the loaded
            // cursor; any other frame that is not allowed shows the forbidden one.
            return hit && hit->second == loaded->frame ? CursorKind::ThreadLoaded : CursorKind::NotAllowed;
          }
        }
      }
    if (drag_ == SelectDrag::Moving) return CursorKind::Move;
    // Uses the handle as hit on screen, not handle_, so that on a turned spread the arrows still
    // point the way the pointer moves.
    if (drag_ == SelectDrag::Resizing) return handle_cursor(handle_screen_);
    if (drag_ == SelectDrag::Rotating) return CursorKind::Rotate;
    if (drag_ == SelectDrag::Idle) {
      if (auto h = handle_at(ctx, p)) return handle_cursor(*h);
      if (rotate_zone_at(ctx, p)) return CursorKind::Rotate;
    }
    return CursorKind::Arrow;
  }

  // A loaded thread alone does not make the tool busy: between clicks drag_ is Idle even though
  // the next click will be taken as a link.
  bool is_busy() const override { return drag_ != SelectDrag::Idle; }

 private:
  // Ports and the loaded thread, before any other press rule: an outcome
  // when the event was theirs.
  std::optional<ToolOutcome> threading(const ToolContext& ctx, const PointerEvent& ev) {
    const Point p{ev.x, ev.y};
    const bool second = (ev.phase == PointerPhase::Down && ev.clicks == 2) ||
                        (ev.phase == PointerPhase::DoubleClick && ev.clicks <= 2);
    // The first click of the pair has already loaded a thread from this port, so it is dropped
    // before unlinking. When unthread_command gives nothing, the empty outcome still claims the
    // event and keeps it from reaching the selection code.
    if (second)
      if (auto port = thread_port_at(ctx, p)) {
        loaded_thread.reset();
        drag_ = SelectDrag::Idle;
        if (auto cmd = unthread_command(*ctx.document, port->first, port->second)) return ToolOutcome{*cmd};
        return ToolOutcome{};
      }
    // The document may have changed since the thread was loaded. If the refresh comes back empty,
    // the rest of this method treats the event as if no thread had been loaded.
    if (loaded_thread) loaded_thread = refresh_loaded_thread(*loaded_thread, *ctx.document);
    if (ev.phase == PointerPhase::Down || ev.phase == PointerPhase::DoubleClick) {
      // Pressing a port loads its thread even when another is loaded already, replacing it. drag_
      // stays Idle so that the release of this same click isn't taken as a placement.
      if (auto port = thread_port_at(ctx, p)) {
        loaded_thread = LoadedThread{port->first, port->second, std::nullopt, std::nullopt};
        drag_ = SelectDrag::Idle;
        return ToolOutcome{};
      }
      // With a thread loaded, a press anywhere off the ports belongs to it, including one on a
      // frame or a handle.
      if (loaded_thread) {
        drag_ = SelectDrag::ThreadPress;
        press_ = current_ = p;
        return ToolOutcome{};
      }
      return std::nullopt;
    }
    // Drags and releases without a loaded thread are ordinary gestures and go on to on_pointer's
    // own switch.
    if (!loaded_thread) return std::nullopt;
    switch (ev.phase) {
      case PointerPhase::Drag:
        if (drag_ == SelectDrag::ThreadPress) current_ = p;
        return ToolOutcome{};
      case PointerPhase::Up: {
        const bool was = drag_ == SelectDrag::ThreadPress;
        drag_ = SelectDrag::Idle;
        // This is the release of the click that loaded the thread. It is swallowed and the thread
        // stays loaded for the next press.
        if (!was) return ToolOutcome{};
        auto r = thread_release(*loaded_thread, ctx, ev.mods, press_, p);
        // A release that leads to no command also leaves the thread loaded, so the user can try
        // another place.
        if (!r) return ToolOutcome{};
        // Alt without Shift keeps the thread loaded to go on from the new frame.
        if (ev.mods.alt && !ev.mods.shift)
          loaded_thread->expect = r->expect;
        else
          loaded_thread.reset();
        return ToolOutcome{run_action(r->command, std::move(r->params))};
      }
      default: return ToolOutcome{};
    }
  }

  // Handles run clockwise from 0 at the top left to 7 at the left middle. Opposite handles are
  // four apart and share a cursor: 1 (top middle) and 5 (bottom middle) both give the vertical
  // one.
  static CursorKind handle_cursor(int h) {
    switch (h % 4) {
      case 0: return CursorKind::ResizeNwSe;
      case 1: return CursorKind::ResizeVertical;
      case 2: return CursorKind::ResizeNeSw;
      default: return CursorKind::ResizeHorizontal;
    }
  }

  // Returns nothing when there is no selection, no bounds or no locatable first item; press() then
  // goes on to the rotation zone and the items.
  std::optional<ToolOutcome> start_resize(const ToolContext& ctx, int hit) {
    auto bounds = selection_canvas_bounds(ctx);
    if (ctx.edit_state.items.empty() || !bounds) return std::nullopt;
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{ctx.edit_state.items.front()});
    if (!loc) return std::nullopt;
    // The first selected item's spread sets the units and axes for the whole resize, even if other
    // selected items lie elsewhere.
    origin_ = loc->spread;
    const SpreadPlacement* pl = placement_of(ctx, origin_);
    // Each quarter turn shifts the handle number by two. Handle 1 under one quarter turn becomes 1
    // - 2 = -1, and adding 8 before the second remainder brings it to 7, since C++ keeps the sign
    // in a remainder.
    const int quarter = pl ? pl->rotation % 4 : 0;
    // The handle in the spread's own orientation: on a quarter-turned view
    // the top-middle handle on screen is the spread's left-middle one.
    handle_ = ((hit - 2 * quarter) % 8 + 8) % 8;
    handle_screen_ = hit;
    const Transform t = spread_transform(ctx.layout, origin_);
    auto inverse = t.invert();
    // The reference box for every later step, in the spread's coordinates. Only if the placement
    // can't be inverted does it remain the canvas box.
    from_ = inverse ? bounds->transformed(*inverse) : *bounds;
    drag_ = SelectDrag::Resizing;
    return ToolOutcome{begin_action("Resize")};
  }

  ToolAction resize_step(const ToolContext& ctx, Point p, const Mods& mods) {
    const Point q = canvas_to_spread_of(ctx.layout, origin_, p);
    // The box without modifiers is kept beside the real one: it shows which axis the pointer
    // itself is driving, which the proportional box would hide.
    const Box plain = plain_resize_box(from_, handle_, q);
    Box n = resize_box(from_, handle_, mods, q);
    // Distributing needs at least two items. While it is on, snapping is skipped for the whole
    // step.
    const bool distribute = mods.space && ctx.edit_state.items.size() >= 2;
    feedback_.clear();
    if (!distribute && snapping_on(ctx)) {
      const bool x_drives = resize_x_drives(handle_, from_, plain);
      auto edges = resize_edge_switches(handle_);
      // A proportional resize has one free axis. Only the driving one may snap, because the other
      // follows from it and a second snap would break the proportion. Entries 0 to 2 are the x
      // edges and 3 to 5 the y edges.
      if (mods.shift) {
        if (x_drives)
          edges[3] = edges[4] = edges[5] = false;
        else
          edges[0] = edges[1] = edges[2] = false;
      }
      SnapRequest req;
      req.spread = origin_;
      // The sizes matched are visual ones, so the stroke's reach counts.
      const Point extent = selection_stroke_allowance(ctx);
      // The absolute difference is needed because dragging a handle past the opposite side can
      // turn the box over.
      const double w = std::fabs(n.x1 - n.x0) + extent.x, h = std::fabs(n.y1 - n.y0) + extent.y;
      // A size is offered for matching only on an axis where an outer edge moves; otherwise there
      // is nothing to adjust.
      if ((edges[0] || edges[2]) && std::isfinite(w)) req.match_width = w;
      if ((edges[3] || edges[5]) && std::isfinite(h)) req.match_height = h;
      req.exclude = ctx.edit_state.items;
      req.box = n;
      req.label_at = q;
      req.edges = edges;
      req.mode = SnapMode::SnapResize;
      if (finite_box(n)) {
        SnapResult r = snap_rect(ctx, req);
        // Kept so that the dimension lines can be corrected by comparing the box asked for with
        // the one that came out.
        const Box requested = n;
        n = apply_resize_snap(from_, handle_, n, mods, x_drives, edges, r);
        feedback_ = std::move(r.shapes);
        // The dimension lines follow the box that Shift or Alt finally gave.
        update_size_match_lines(feedback_, spread_transform(ctx.layout, origin_), requested, n,
                                {edges[0], edges[1], edges[2]}, {edges[3], edges[4], edges[5]}, r.width_fix,
                                r.height_fix);
      }
    }
    return update_action("transform.resize", json::Value::object({{"from", json_rect(from_)},
                                                                   {"to", json_rect(n)},
                                                                   {"content", mods.cmd},
                                                                   {"distribute", distribute}}));
  }

  ToolOutcome start_anchor_drag(const ToolContext& ctx, const AnchorHit& hit) {
    anchor_ = hit;
    // Cleared first so that an anchor that can't be resolved doesn't inherit the previous drag's
    // spread. Such a drag still starts, but anchor_step won't snap it.
    anchor_spread_.reset();
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{hit.item});
    const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
    if (item && hit.subpath < item->path.subpaths.size() && hit.anchor < item->path.subpaths[hit.subpath].anchors.size()) {
      anchor_spread_ = loc->spread;
      // The anchor's place on its spread at the press: the path's own coordinates go through the
      // item's transform and then its groups'.
      anchor_spread_point = item->xf.then(doc::item_parent_transform(*ctx.document, *loc))
                          .apply(item->path.subpaths[hit.subpath].anchors[hit.anchor].p);
    }
    drag_ = SelectDrag::AnchorDrag;
    return {begin_action(hit.handle == AnchorHandle::None ? "Move Anchor" : "Move Direction Handle")};
  }

  // The anchor's movement in its spread's units (a quarter-turned view moves
  // it along the spread's own axes, as a move of the selection does).
  ToolAction anchor_step(const ToolContext& ctx, Point p) {
    feedback_.clear();
    const SpreadRef spread = anchor_spread_.value_or(SpreadRef::doc(0));
    Point d = canvas_vector_to_spread_of(ctx.layout, spread, p - press_);
    // Only the anchor itself snaps; direction handles follow the pointer freely.
    if (anchor_.handle == AnchorHandle::None && anchor_spread_ && snapping_on(ctx)) {
      const Point moved = anchor_spread_point + d;
      SnapRequest req;
      req.spread = spread;
      // The request's exclusion list is a view, not a copy, so this variable must live until
      // snap_rect has returned.
      const std::uint64_t self = anchor_.item;
      req.exclude = std::span(&self, 1);
      // A box of no size, so its minimum, centre and maximum all fall on the anchor and the
      // resulting shift can be added to d directly.
      req.box = Box{moved.x, moved.y, moved.x, moved.y};
      req.label_at = moved;
      req.mode = SnapMode::SnapPoint;
      SnapResult r = snap_rect(ctx, req);
      if (std::isfinite(r.dx) && std::isfinite(r.dy)) d = d + Point{r.dx, r.dy};
      feedback_ = std::move(r.shapes);
    }
    // Anchors are addressed as a list of pairs of subpath and anchor index; this tool sends just
    // one pair.
    json::Value params = json::Value::object(
        {{"id", anchor_.item},
         {"anchors", json::Value::array({json::Value::array({json::Value(anchor_.subpath), json::Value(anchor_.anchor)})})},
         {"dx", json::finite_or_null(d.x)},
         {"dy", json::finite_or_null(d.y)}});
    if (anchor_.handle != AnchorHandle::None) params.set("handle", anchor_.handle == AnchorHandle::In ? "in" : "out");
    return update_action("path.moveAnchors", std::move(params));
  }

  // Gives nothing for a hit that isn't a text frame, so the second click is then handled as an
  // ordinary one.
  std::optional<ToolOutcome> second_click(const ToolContext& ctx, Point p) {
    auto hit = hit_test_at(ctx, p);
    if (!hit) return std::nullopt;
    auto item = doc::item_by_id(*ctx.document, ItemId{hit->second});
    if (!item || (*item)->content.kind() != doc::ContentKind::kText) return std::nullopt;
    drag_ = SelectDrag::Idle;
    // The order matters: the type tool is made active first, then the caret is placed in the frame
    // that was hit.
    return ToolOutcome{activate_action("type"),
                       run_action("text.placeCaret", json::Value::object({{"frame", hit->second},
                                                                          {"point", json_point(spread_point_or_canvas(ctx, p))}}))};
  }

  ToolOutcome press(const ToolContext& ctx, Point p, const Mods& mods) {
    pending_toggle.reset();
    press_ = current_ = p;
    feedback_.clear();
    // Brackets come before anchors, handles and items because they lie on top of them. With Shift
    // held they are passed over.
    if (!mods.shift)
      if (auto hit = bracket_at(ctx, p)) {
        bracket_ = *hit;
        drag_ = SelectDrag::BracketDrag;
        return {begin_action("Move Bracket")};
      }
    if (direct_) {
      if (auto hit = anchor_at(ctx, ctx.edit_state.items, p)) return start_anchor_drag(ctx, *hit);
    } else {
      // A handle wins over an item beneath it. If start_resize declines, the press continues as if
      // no handle had been hit.
      if (auto h = handle_at(ctx, p))
        if (auto out = start_resize(ctx, *h)) return std::move(*out);
      if (auto centre = rotate_zone_at(ctx, p)) {
        drag_ = SelectDrag::Rotating;
        centre_ = *centre;
        // Empty when the first item has no usable rotation; the drag then turns freely, without
        // snapping to other objects' angles.
        start_rotation_ = selection_rotation(ctx);
        return {begin_action("Rotate")};
      }
    }
    // The selection is changed at the press already, but whether this is a click, a move or a
    // marquee is left to drag() and release().
    drag_ = SelectDrag::Pressed;
    auto hit = hit_test_at(ctx, p);
    // Cmd+Shift on a parent-page item shown on a document page overrides it
    // there; the copy is then selected and can be dragged at once.
    if (!hit && mods.cmd && mods.shift)
      if (auto parent_item = parent_item_at(ctx, p)) {
        on_item_ = true;
        return {run_action("layout.overrideParentItems",
                           json::Value::object({{"page", json::Value(parent_item->first)},
                                                {"ids", json::Value::array({json::Value(parent_item->second)})}}))};
      }
    if (!hit) {
      on_item_ = false;
      // Shift on an empty place keeps the selection, so that the marquee that may follow can add
      // to it.
      if (mods.shift) return {};
      return {run_action("selection.set", json::Value::object({{"ids", json::Value::empty_array()}}))};
    }
    on_item_ = true;
    std::uint64_t id = hit->second;
    // The selection tool takes the outermost group around the hit item; direct selection keeps the
    // item itself.
    if (!direct_)
      if (auto top = doc::top_level_item_id(*ctx.document, ItemId{id})) id = top->value;
    const bool selected = contains(ctx.edit_state.items, id);
    if (mods.shift) {
      // Deselecting waits for the release. Done at once, it would make a Shift-drag of an already
      // selected item lose that item; drag() cancels the pending toggle once the threshold is
      // passed.
      if (selected) {
        pending_toggle = id;
        return {};
      }
      return {run_action("selection.toggle", json::Value::object({{"id", id}}))};
    }
    // Pressing an item that is already selected leaves the selection whole, so several items can
    // be dragged together.
    if (selected) return {};
    return {run_action("selection.set",
                       json::Value::object({{"ids", json::Value::array({json::Value(id)})}, {"content", direct_}}))};
  }

  ToolOutcome drag(const ToolContext& ctx, Point p, const Mods& mods) {
    switch (drag_) {
      case SelectDrag::Pressed: {
        if (distance(p, press_) < pixels(ctx, kDragPixels)) return {};
        pending_toggle.reset();
        // The selection is read again here because the press may have changed it, for instance by
        // selecting an item or overriding a parent-page item.
        if (on_item_ && !ctx.edit_state.items.empty()) {
          drag_ = SelectDrag::Moving;
          origin_ = SpreadRef::doc(0);
          if (auto loc = doc::locate_item_by_id(*ctx.document, ItemId{ctx.edit_state.items.front()}))
            origin_ = loc->spread;
          // Taken once, before the first step, because move_step adds the full distance from the
          // press to it.
          start_bounds_ = selection_visual_bounds(ctx);
          moving_ids_ = ctx.edit_state.items;
          // The name is fixed by Alt at the start of the drag, while the copy flag follows Alt on
          // every step. The first step goes out together with the begin action, so the distance
          // already travelled isn't lost.
          ToolOutcome out{begin_action(mods.alt ? "Duplicate" : "Move")};
          out.push_back(move_step(ctx, p, mods));
          return out;
        }
        drag_ = SelectDrag::MarqueeDrag;
        current_ = p;
        return {};
      }
      case SelectDrag::Moving: return {move_step(ctx, p, mods)};
      case SelectDrag::MarqueeDrag: current_ = p; return {};
      case SelectDrag::Resizing: return {resize_step(ctx, p, mods)};
      case SelectDrag::Rotating: {
        // The turn is the difference between two directions seen from the centre. From (10, 0) to
        // (0, 10) around the origin it is 90, clockwise on screen because y grows downwards. The
        // result may pass 180: from 170 to -170 it is -340, the same position as 20.
        double a = (std::atan2(p.y - centre_.y, p.x - centre_.x) - std::atan2(press_.y - centre_.y, press_.x - centre_.x)) *
                   (180.0 / std::numbers::pi);
        feedback_.clear();
        // Shift rounds the turn itself to steps of 45 degrees, not the angle the item ends up
        // with, and takes the place of snapping to other objects.
        if (mods.shift)
          a = round_to_step(a, 45.0);
        else if (start_rotation_)
          a = snap_rotation_drag(ctx, *start_rotation_, a, p, centre_, feedback_);
        // The sign is reversed because the command counts counter-clockwise turns as positive.
        return {update_action("transform.rotate", json::Value::object({{"angle", json::finite_or_null(-a)}}))};
      }
      case SelectDrag::AnchorDrag: return {anchor_step(ctx, p)};
      case SelectDrag::BracketDrag: {
        // An item that lost its path text sends nothing until the release.
        if (auto step = bracket_drag_step(ctx, bracket_, p)) return {std::move(*step)};
        return {};
      }
      default: return {};
    }
  }

  ToolAction move_step(const ToolContext& ctx, Point p, const Mods& mods) {
    Point delta = p - press_;
    bool lock_x = false, lock_y = false;
    if (mods.shift) {
      // The larger movement on the canvas wins, and equal movements leave the vertical one. The
      // lock flags later keep snapping from bringing the suppressed axis back.
      if (std::fabs(delta.x) > std::fabs(delta.y)) {
        delta.y = 0;
        lock_y = true;
      } else {
        delta.x = 0;
        lock_x = true;
      }
    }
    // The spread under the pointer becomes the target; between spreads the move stays on the one
    // it began on.
    SpreadRef target = origin_;
    if (auto at = canvas_point_to_spread(ctx.layout, p)) target = at->first;
    const SpreadPlacement* target_pl = placement_of(ctx, target);
    // The locks were chosen along the canvas axes. On a spread turned by an odd number of quarters
    // its x runs along canvas y, so they change places.
    if (target_pl && target_pl->rotation % 2 == 1) std::swap(lock_x, lock_y);
    feedback_.clear();
    Point d = canvas_vector_to_spread_of(ctx.layout, origin_, delta);
    const Transform origin_t = spread_transform(ctx.layout, origin_);
    std::optional<Box> b;
    if (start_bounds_)
      if (auto inv = origin_t.invert()) b = start_bounds_->transformed(*inv);
    const Point bmin = b ? Point{b->x0, b->y0} : Point{0, 0};
    const bool same = target == origin_;
    // Where the box's first corner lands, in the target's coordinates: out to the canvas through
    // the origin spread, then into the target.
    Point t = canvas_to_spread_of(ctx.layout, target, origin_t.apply(bmin + d));
    if (!mods.cmd && snapping_on(ctx) && b) {
      SnapRequest req;
      req.spread = target;
      req.exclude = moving_ids_;
      // The shift that carries the starting box into the target's coordinates. With its corner at
      // (100, 50) and t at (20, 50), it is (-80, 0).
      Point shift = same ? d : t - bmin;
      req.box = Box{b->x0 + shift.x, b->y0 + shift.y, b->x1 + shift.x, b->y1 + shift.y};
      req.label_at = canvas_to_spread_of(ctx.layout, target, p);
      req.edges = {!lock_x, !lock_x, !lock_x, !lock_y, !lock_y, !lock_y};
      req.exclude_mode = mods.alt;
      req.mode = SnapMode::SnapMove;
      SnapResult r = snap_rect(ctx, req);
      // The correction must go into the value that is sent below, which is d on the same spread
      // and t on another.
      Point& adjust = same ? d : t;
      if (!lock_x) adjust.x += r.dx;
      if (!lock_y) adjust.y += r.dy;
      feedback_ = std::move(r.shapes);
    }
    if (same)
      return update_action("transform.move", json::Value::object({{"dx", json::finite_or_null(d.x)},
                                                                  {"dy", json::finite_or_null(d.y)},
                                                                  {"copy", mods.alt}}));
    // On another spread the distance is measured between the box's old coordinates on its own
    // spread and the new ones on the target, so it is meaningless without toSpread.
    return update_action("transform.move", json::Value::object({{"dx", json::finite_or_null(t.x - bmin.x)},
                                                                {"dy", json::finite_or_null(t.y - bmin.y)},
                                                                {"copy", mods.alt},
                                                                {"toSpread", json_spread_ref(target)}}));
  }

  ToolOutcome release(const ToolContext& ctx, const Mods& mods) {
    feedback_.clear();
    // The pending state is copied and cleared before the switch, so every way out leaves the tool
    // idle with no toggle waiting.
    std::optional<std::uint64_t> toggle = pending_toggle;
    pending_toggle.reset();
    SelectDrag was = drag_;
    drag_ = SelectDrag::Idle;
    switch (was) {
      case SelectDrag::Pressed:
        if (toggle) return {run_action("selection.toggle", json::Value::object({{"id", *toggle}}))};
        return {};
      case SelectDrag::MarqueeDrag: return marquee(ctx, mods);
      case SelectDrag::Moving:
      case SelectDrag::Resizing:
      case SelectDrag::Rotating:
      case SelectDrag::AnchorDrag:
      case SelectDrag::BracketDrag: return {finish_action()};
      default: return {};
    }
  }

  ToolOutcome marquee(const ToolContext& ctx, const Mods& mods) {
    Box r{std::min(press_.x, current_.x), std::min(press_.y, current_.y), std::max(press_.x, current_.x),
          std::max(press_.y, current_.y)};
    json::Array ids;
    const doc::Document& d = *ctx.document;
    for (const SpreadPlacement& pl : ctx.layout) {
      const doc::Spread* spread = doc::spread_by_ref(d, pl.spread);
      if (!spread) continue;
      // Only the spread's top-level items are tried, so a group is picked as a whole and never by
      // its children.
      for (const doc::ItemRef& ref : spread->items) {
        const doc::Item& item = *ref;
        if (item.locked || item.hidden) continue;
        bool layer_ok = true;
        // An item whose layer isn't found in the document stays selectable.
        for (const doc::Layer& layer : d.layers)
          if (layer.id == item.layer) layer_ok = layer.visible && !layer.locked;
        if (!layer_ok) continue;
        Box b = doc::item_bounds(item).transformed(pl.transform);
        // Overlap is enough; the item needn't lie wholly inside. The comparisons are strict, so
        // merely sharing an edge doesn't count.
        if (r.x1 > b.x0 && r.x0 < b.x1 && r.y1 > b.y0 && r.y0 < b.y1) ids.emplace_back(item.id.value);
      }
    }
    // Sent even when nothing was caught, so a marquee over an empty area clears the selection
    // unless Shift asks to add.
    return {run_action("selection.set", json::Value::object({{"ids", json::Value(std::move(ids))}, {"add", mods.shift}}))};
  }

  bool direct_;
  SelectDrag drag_ = SelectDrag::Idle;
  // Set by press() and read once the drag threshold is passed, to choose between moving the
  // selection and drawing a marquee.
  bool on_item_ = false;
  // Both in canvas coordinates. press_ stays put for the whole gesture; current_ is kept up to
  // date only for the marquee and for a thread press.
  Point press_, current_;
  SpreadRef origin_;
  std::optional<Box> start_bounds_;
  std::vector<std::uint64_t> moving_ids_;
  // The item to take out of the selection if the current Shift press ends as a click.
  std::optional<std::uint64_t> pending_toggle;
  std::vector<OverlayShape> feedback_;
  // Outlives a single gesture: it stays from the click on a port until it is placed, cancelled,
  // unlinked or found stale.
  std::optional<LoadedThread> loaded_thread;
  int handle_ = 0;         // in the spread's orientation
  int handle_screen_ = 0;  // as hit on screen
  Box from_;
  Point centre_;
  std::optional<double> start_rotation_;
  AnchorHit anchor_;
  BracketHit bracket_;
  std::optional<SpreadRef> anchor_spread_;
  Point anchor_spread_point;
};

}  // namespace

std::shared_ptr<Tool> make_selection_tool(bool direct) { return std::make_shared<SelectionTool>(direct); }

}  // namespace qw::tools
