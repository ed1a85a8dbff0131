// Text threading on the canvas: the ports of selected text frames, the
// thread loaded from a port, and the commands a click or drag with a loaded
// thread becomes.
#include <cmath>

#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/threading.hpp"
#include "qw/geom/path_data.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Screen pixels measured along the frame's edge; thread_port_position divides them by the zoom, so
// a port keeps its on-screen distance from the corner at every zoom.
constexpr double kInPortPixels = 14.5;
constexpr double kOutPortPixels = 12.0;
constexpr double kPortHitPixels = 6.25;
// Text on a path: its ports stand this far past its brackets, beyond a
// bracket's reach of 9 and their own, so that each can be pressed.
constexpr double kPathPortPixels = 9.0 + kPortHitPixels + 1.0;
constexpr double kClickPixels = 3.0;
constexpr double kShortColumn = 12.0;
constexpr double kNewFrameHeight = 72.0;

// False also for an id the document no longer has, so callers can pass stale ids from a selection
// or a loaded thread without checking first.
bool is_text_frame(const doc::Document& d, std::uint64_t id) {
  auto item = doc::item_by_id(d, ItemId{id});
  return item && (*item)->content.kind() == doc::ContentKind::kText;
}

std::optional<std::uint64_t> neighbour(const doc::Document& d, std::uint64_t frame, ThreadSide side) {
  auto n = side == ThreadSide::Out ? doc::next_frame_in_thread(d, ItemId{frame}) : doc::previous_frame_in_thread(d, ItemId{frame});
  if (!n) return std::nullopt;
  return n->value;
}

std::optional<std::uint64_t> previous(const doc::Document& d, std::uint64_t frame) {
  return neighbour(d, frame, ThreadSide::In);
}

std::string_view side_name(ThreadSide side) { return side == ThreadSide::In ? "before" : "after"; }

// The new frame's command: after L (Out), or before it (In).
json::Value new_frame_params(const doc::Document& d, const LoadedThread& loaded) {
  // An In thread whose frame has a predecessor is phrased as "after that predecessor"; "to" is
  // used only when the loaded frame is the first of its thread. The caller adds "rect" and
  // "spread".
  json::Value params = json::Value::object({});
  if (loaded.side == ThreadSide::Out)
    params.set("from", loaded.frame);
  else if (auto prev = previous(d, loaded.frame))
    params.set("from", *prev);
  else
    params.set("to", loaded.frame);
  return params;
}

}  // namespace

std::optional<Point> thread_port_position(const doc::Document& d, std::span<const SpreadPlacement> layout,
                                          std::uint64_t frame, ThreadSide side, double zoom) {
  auto loc = doc::locate_item_by_id(d, ItemId{frame});
  const doc::Item* item = loc ? doc::item_at(d, *loc) : nullptr;
  if (!item) return std::nullopt;
  const Transform parent = doc::item_parent_transform(d, *loc).then(spread_transform(layout, loc->spread));
  // The floor keeps the divisions below finite when the zoom is zero or negative.
  const double z = std::max(zoom, 1e-9);
  // Text on a path: a bracket stands where the text starts and ends, to be
  // dragged along the path; the in port stands just before the start, the
  // out port just after the end, along the path's direction there, where
  // the box's corners could lie on a bracket and hide it.
  if (auto end = path_text_end(*item, parent, side == ThreadSide::In ? Bracket::Start : Bracket::End)) {
    const double step = (side == ThreadSide::In ? -kPathPortPixels : kPathPortPixels) / z;
    return Point{end->at.x + end->direction.x * step, end->at.y + end->direction.y * step};
  }
  const Transform t = item->xf.then(parent);
  // A path without bounds becomes an empty box at the item's origin; its edge has no length, so
  // the port falls on that corner.
  const Box b = geom::compute_path_data_bounds(item->path).value_or(Box{0, 0, 0, 0});
  // The in port runs down the left edge from the top-left corner; the out
  // port up the right edge from the bottom-right corner.
  const Point corner = side == ThreadSide::In ? t.apply({b.x0, b.y0}) : t.apply({b.x1, b.y1});
  // Both ends of the edge are transformed before the step is taken, so on a rotated, flipped or
  // scaled frame the port still runs along the frame's own edge, and the step stays in canvas
  // units.
  const Point towards = side == ThreadSide::In ? t.apply({b.x0, b.y1}) : t.apply({b.x1, b.y0});
  const double length = distance(corner, towards);
  // Written as !(length > 1e-9) to guard the division by length below.
  if (!std::isfinite(length) || !(length > 1e-9)) return corner;
  // The port never passes the middle of its edge. At zoom 1 an edge of 100 puts the in port 14.5
  // from the corner; an edge of 20 puts it at 10.
  const double step = std::min((side == ThreadSide::In ? kInPortPixels : kOutPortPixels) / z, length / 2);
  return Point{corner.x + (towards.x - corner.x) * step / length, corner.y + (towards.y - corner.y) * step / length};
}

std::optional<std::pair<std::uint64_t, ThreadSide>> thread_port_at(const ToolContext& ctx, Point p) {
  if (!ctx.document) return std::nullopt;
  const double tolerance = pixels(ctx, kPortHitPixels);
  for (std::uint64_t id : ctx.edit_state.items) {
    if (!is_text_frame(*ctx.document, id)) continue;
    // The sides are tried frame by frame: where one small frame's ports overlap, its out port
    // wins, but an in port of an earlier selected frame still comes before the out port of a later
    // one.
    for (ThreadSide side : {ThreadSide::Out, ThreadSide::In}) {
      auto port = thread_port_position(*ctx.document, ctx.layout, id, side, ctx.zoom);
      if (port && std::fabs(port->x - p.x) <= tolerance && std::fabs(port->y - p.y) <= tolerance)
        return std::pair{id, side};
    }
  }
  return std::nullopt;
}

std::optional<ToolAction> unthread_command(const doc::Document& d, std::uint64_t frame, ThreadSide side) {
  if (!neighbour(d, frame, side)) return std::nullopt;
  return run_action("text.unthread", json::Value::object({{"frame", frame}, {"side", side_name(side)}}));
}

std::optional<LoadedThread> refresh_loaded_thread(LoadedThread loaded, const doc::Document& d) {
  // origin is the frame the thread stood on before it advanced. With Out, origin 7 and frame 9,
  // the link holds while 9 follows 7; once it doesn't, the thread returns to 7. A missing
  // neighbour counts as different too.
  if (loaded.origin && is_text_frame(d, *loaded.origin) && neighbour(d, *loaded.origin, loaded.side) != loaded.frame) {
    // The link the thread advanced over is gone (undone): back to its frame.
    loaded.frame = *loaded.origin;
    loaded.origin.reset();
    loaded.expect.reset();
  } else if (auto expect = std::exchange(loaded.expect, std::nullopt)) {
    // The expectation was taken out of the thread above, so it is tested once: if it isn't met
    // now, a later change to the document can't advance the thread by accident.
    auto n = neighbour(d, loaded.frame, loaded.side);
    if (n && is_text_frame(d, *n)) {
      // NewNeighbour compares with the neighbour from before the command. If 5 was followed by 8,
      // still finding 8 means no frame was inserted, while finding 12 advances the thread to 12.
      bool met = std::visit(
          [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, ThreadExpectation::AnyNeighbour>) return true;
            else if constexpr (std::is_same_v<T, ThreadExpectation::NewNeighbour>) return *n != e.before;
            else return *n == e.frame;
          },
          expect->value);
      if (met) {
        loaded.origin = loaded.frame;
        loaded.frame = *n;
      }
    }
  }
  // Checked last so that it covers the frame kept, advanced to or fallen back to.
  if (!is_text_frame(d, loaded.frame)) return std::nullopt;
  return loaded;
}

ThreadTarget thread_target_at(const ToolContext& ctx, const LoadedThread& loaded, Point p) {
  auto hit = hit_test_at(ctx, p);
  if (!hit || !ctx.document) return {ThreadTarget::Kind::NoFrame, 0};
  const doc::Document& d = *ctx.document;
  const std::uint64_t item = hit->second;
  // Tested before check_thread_frames, since a click on the linked neighbour is a request to
  // unlink and not to link.
  if (neighbour(d, loaded.frame, loaded.side) == item) return {ThreadTarget::Kind::AlreadyLinked, item};
  // The pair must match the "from" and "to" that thread_release builds for CanLink, or the check
  // would judge another link than the one made. For In on frame 5 with predecessor 3, a click on 8
  // checks 3 to 8; without a predecessor, 8 to 5.
  std::uint64_t from = loaded.frame, to = item;
  if (loaded.side == ThreadSide::In) {
    if (auto prev = previous(d, loaded.frame))
      from = *prev;
    else
      from = item, to = loaded.frame;
  }
  bool ok = bool(doc::check_thread_frames(d, ItemId{from}, ItemId{to}));
  return {ok ? ThreadTarget::Kind::CanLink : ThreadTarget::Kind::NotAllowed, item};
}

std::optional<std::tuple<SpreadRef, Box, std::vector<OverlayShape>>> thread_drag_rect(const ToolContext& ctx, Point press,
                                                                                      Point current) {
  auto at = canvas_point_to_spread(ctx.layout, press);
  if (!at) return std::nullopt;
  Point s = at->second;
  if (snapping_on(ctx)) s = snap_point(ctx, at->first, s).first;
  // The end point is expressed in the spread of the press, even when the pointer has moved over
  // another one, so both corners share one coordinate system.
  const Point c = canvas_to_spread_of(ctx.layout, at->first, current);
  // Empty modifiers: with a loaded thread, Shift means autoflow in thread_release, so it must not
  // also make the rectangle square.
  auto [rect, shapes] = drawn_rect_with_modifiers(ctx, at->first, s, c, Mods{});
  return std::tuple{at->first, rect, std::move(shapes)};
}

std::optional<Box> new_frame_rect_at(const doc::Document& d, const SpreadRef& ref, Point p) {
  const doc::Spread* spread = doc::spread_by_ref(d, ref);
  if (!spread) return std::nullopt;
  auto index = doc::spread_page_at_x(*spread, p.x);
  if (!index) return std::nullopt;
  const doc::Page& page = spread->pages[*index];
  // Held in a local because nearest points into it until the end of the function.
  const auto columns = doc::page_columns(page).columns;
  const Box* nearest = nullptr;
  double best = 0;
  for (const Box& col : columns) {
    // Zero inside a column, else the horizontal gap to it. The strict comparison below keeps the
    // first column on a tie.
    double dist = p.x < col.x0 ? col.x0 - p.x : p.x > col.x1 ? p.x - col.x1 : 0.0;
    if (!nearest || dist < best) nearest = &col, best = dist;
  }
  if (!nearest) return std::nullopt;
  const double width = nearest->x1 - nearest->x0;
  Box r;
  // Beside the page, the frame starts at the click and only borrows the nearest column's width.
  const bool on_page = page.x <= p.x && p.x <= page.x + page.width;
  r.x0 = on_page ? nearest->x0 : p.x;
  r.x1 = std::max(on_page ? nearest->x1 : p.x + width, r.x0 + 1);
  r.y0 = p.y;
  // With a column ending at 700, a click at 650 gives a frame down to 700; a click at 690 leaves
  // less than 12, so the frame runs 72 down to 762, past the column.
  r.y1 = nearest->y1 >= p.y + kShortColumn ? nearest->y1 : p.y + kNewFrameHeight;
  if (!std::isfinite(r.x0) || !std::isfinite(r.x1) || !std::isfinite(r.y0) || !std::isfinite(r.y1)) return std::nullopt;
  return r;
}

std::optional<ThreadRelease> thread_release(const LoadedThread& loaded, const ToolContext& ctx, const Mods& mods,
                                            Point press, Point release) {
  if (!ctx.document) return std::nullopt;
  const doc::Document& d = *ctx.document;
  const auto before = neighbour(d, loaded.frame, loaded.side);
  std::optional<ThreadRelease> out;
  auto new_frame = [&](const SpreadRef& spread, const Box& rect, ThreadExpectation expect) {
    json::Value params = new_frame_params(d, loaded);
    params.set("rect", json_rect(rect));
    params.set("spread", json_spread_ref(spread));
    return ThreadRelease{"text.thread", std::move(params), expect};
  };
  // The limit is in screen pixels: at zoom 2 a move under 1.5 canvas points is still a click. A
  // click acts at the release point; a drag spans both points.
  if (distance(release, press) < pixels(ctx, kClickPixels)) {
    ThreadTarget target = thread_target_at(ctx, loaded, release);
    switch (target.kind) {
      case ThreadTarget::Kind::NotAllowed: return std::nullopt;
      case ThreadTarget::Kind::AlreadyLinked:
        // No expectation goes with an unlink, as there is no new neighbour to advance to.
        return ThreadRelease{"text.unthread",
                             json::Value::object({{"frame", loaded.frame}, {"side", side_name(loaded.side)}}),
                             std::nullopt};
      case ThreadTarget::Kind::CanLink: {
        json::Value params = json::Value::object({});
        if (loaded.side == ThreadSide::Out) {
          params.set("from", loaded.frame);
          params.set("to", target.frame);
        } else if (auto prev = previous(d, loaded.frame)) {
          params.set("from", *prev);
          params.set("to", target.frame);
        } else {
          params.set("from", target.frame);
          params.set("to", loaded.frame);
        }
        // The clicked frame is known, so the thread advances only if that very frame becomes the
        // neighbour.
        out = ThreadRelease{"text.thread", std::move(params), ThreadExpectation{ThreadExpectation::Neighbour{target.frame}}};
        break;
      }
      case ThreadTarget::Kind::NoFrame: {
        auto at = canvas_point_to_spread(ctx.layout, release);
        if (!at) return std::nullopt;
        auto rect = new_frame_rect_at(d, at->first, at->second);
        if (!rect) return std::nullopt;
        // A new frame's id isn't known yet, so it is recognised as a neighbour differing from
        // before, or as any neighbour if there was none.
        out = new_frame(at->first, *rect,
                        before ? ThreadExpectation{ThreadExpectation::NewNeighbour{*before}}
                               : ThreadExpectation{ThreadExpectation::AnyNeighbour{}});
        break;
      }
    }
  } else {
    auto dragged = thread_drag_rect(ctx, press, release);
    if (!dragged) return std::nullopt;
    out = new_frame(std::get<0>(*dragged), std::get<1>(*dragged),
                    before ? ThreadExpectation{ThreadExpectation::NewNeighbour{*before}}
                           : ThreadExpectation{ThreadExpectation::AnyNeighbour{}});
  }
  // Applies to existing and new frames alike, but not to an unlink.
  if (out && out->command == "text.thread" && mods.shift) out->params.set("autoflow", true);
  return out;
}

}  // namespace qw::tools
