/*
 * Turns a press on a guide or in the ruler bands into a drag, and the end of that drag into a
 * command that adds, moves or deletes a guide. The caller passes the drag of the last step back
 * into step_guide_drag, which starts one if there is none, follows the pointer while the button is
 * held and asks release for the command at the end. Nothing here changes the document: the result
 * is data for the caller to carry out. Screen points become spread coordinates through the view
 * transform and the active spread layout.
 */
#include "qw/desktop/canvas/guide_drag.hpp"

#include <cmath>

#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {

namespace {

std::string active_tool_id(const AppState& state) {
  return state.engine.tool ? std::string(state.engine.tool->id()) : std::string();
}

json::Value spread_json(doc::SpreadRef::Kind kind, std::uint64_t index) {
  return json::Value::object({{"kind", kind == doc::SpreadRef::Kind::kParent ? "parent" : "doc"}, {"index", index}});
}


// Judges by where the press began, not by where the pointer is now, so movement since the press
// can't change which guide is picked up. Existing guides need one of the two selection tools; new
// ones from the rulers work with any tool.
std::optional<GuideDrag> start_drag(const AppState& state, const ViewTransform& t, const GuideDragInput& in) {
  if (!in.pressed || !in.hovered || !state.ui.guides || state.ui.guides_locked || !in.press_origin) return std::nullopt;
  ScreenPoint o = *in.press_origin;
  if (!in.widget.contains(o.x, o.y)) return std::nullopt;
  if (in.canvas.contains(o.x, o.y)) {
    std::string tool = active_tool_id(state);
    if (tool != "selection" && tool != "directSelection") return std::nullopt;
    std::optional<GuideHit> hit = guide_at_point(state, t, o);
    // An item under the press wins over the guide, which leaves the press to whatever handles
    // items.
    if (!hit || item_under_screen_point(state, t, o)) return std::nullopt;
    return GuideDrag{hit->kind == doc::SpreadRef::Kind::kParent ? GuideDrag::kParentGuide : GuideDrag::kDocGuide,
                     hit->spread, hit->page, hit->guide, o, hit->vertical};
  }
  // With the canvas starting at (20, 20), a press at (100, 5) pulls a horizontal guide from the
  // top band and one at (5, 100) a vertical guide from the left band.
  if (o.x >= in.canvas.x0 && o.y < in.canvas.y0) return GuideDrag{GuideDrag::kNewGuide, 0, 0, 0, o, false};
  if (o.x < in.canvas.x0 && o.y >= in.canvas.y0) return GuideDrag{GuideDrag::kNewGuide, 0, 0, 0, o, true};
  return std::nullopt;  // the corner where the rulers meet
}

// Gives no command, so nothing changes, when there is no active document, when a new guide ends
// off the canvas or off every spread, or when an existing guide ends on the canvas but not on its
// own spread.
std::optional<GuideCommand> release(const AppState& state, const ViewTransform& t, const GuideDrag& drag,
                                    const GuideDragInput& in, ScreenPoint at) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return std::nullopt;
  const doc::Document& d = *slot->document;
  bool inside = in.canvas.contains(at.x, at.y);
  // Holds the shared layout for the whole call, since `layout` below is only a reference into it.
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  std::optional<std::pair<doc::SpreadRef, Point>> found =
      tools::canvas_point_to_spread(layout, screen_to_canvas_point(t, at));
  const doc::Spread* spread = found ? doc::spread_by_ref(d, found->first) : nullptr;
  std::optional<std::size_t> page;
  if (spread) {
    Point p = found->second;
    for (std::size_t i = 0; i < spread->pages.size(); ++i) {
      const doc::Page& pg = spread->pages[i];
      // The far edges are excluded, so a point on a shared edge has one owner: with pages 600 wide
      // at x 0 and 600, x = 600 falls on page 1.
      if (p.y >= 0 && p.y < pg.height && p.x >= pg.x && p.x < pg.x + pg.width) {
        page = i;
        break;
      }
    }
  }

  if (drag.target == GuideDrag::kNewGuide) {
    if (!inside || !spread) return std::nullopt;
    Point p = found->second;
    // A vertical guide is placed by x, a horizontal one by y. Without a page under the point the
    // guide belongs to the spread, and the "page" key is left out.
    json::Value params = json::Value::object({
        {"spread", spread_json(found->first.kind, found->first.index)},
        {"orientation", drag.vertical ? "vertical" : "horizontal"},
        {"position", json::finite_or_null(drag.vertical ? p.x : p.y)},
        {"at", json::finite_or_null(p.x)},
        {"spreadGuide", !page},
        {"liquid", active_tool_id(state) == "page" && page.has_value()},
    });
    if (page) params.as_object()->set("page", static_cast<std::uint64_t>(*page));
    return GuideCommand{"guide.add", std::move(params)};
  }

  auto kind = drag.target == GuideDrag::kParentGuide ? doc::SpreadRef::Kind::kParent : doc::SpreadRef::Kind::kDoc;
  // Tested before the spread, because dropping a guide off the canvas deletes it wherever that
  // point would map to.
  if (!inside)
    return GuideCommand{"guide.delete", json::Value::object({{"spread", spread_json(kind, drag.spread)},
                                                             {"page", drag.page},
                                                             {"index", drag.index}})};
  // Page and index count within the guide's own spread, so a move is given only there; the kind is
  // compared too, as a parent and a document spread can share an index.
  if (!spread || found->first != doc::SpreadRef{kind, static_cast<std::size_t>(drag.spread)}) return std::nullopt;
  Point p = found->second;
  return GuideCommand{"guide.move", json::Value::object({{"spread", spread_json(kind, drag.spread)},
                                                         {"page", drag.page},
                                                         {"index", drag.index},
                                                         {"position", json::finite_or_null(drag.vertical ? p.x : p.y)}})};
}

}  // namespace

std::optional<std::uint64_t> item_under_screen_point(const AppState& state, const ViewTransform& t, ScreenPoint p) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return std::nullopt;
  const doc::Document& d = *slot->document;
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  std::optional<std::pair<doc::SpreadRef, Point>> at =
      tools::canvas_point_to_spread(layout, screen_to_canvas_point(t, p));
  if (!at) return std::nullopt;
  // Three screen points expressed in canvas units: 1.5 at zoom 2, 6 at zoom 0.5. The floor keeps a
  // zero zoom from dividing by zero.
  double tolerance = 3.0 / std::max(t.zoom, 1e-9);
  if (at->first.kind == doc::SpreadRef::Kind::kDoc) {
    if (at->first.index >= d.spreads.size()) return std::nullopt;
    std::optional<ItemId> id = doc::hit_test_spread(d, at->first.index, at->second, tolerance);
    if (id) return id->value;
    return std::nullopt;
  }
  const doc::Spread* spread = doc::spread_by_ref(d, at->first);
  if (!spread) return std::nullopt;
  // Runs backwards so that the later of two overlapping items is found first; hidden ones are
  // passed over.
  for (auto it = spread->items.rbegin(); it != spread->items.rend(); ++it)
    if (!(*it)->hidden && doc::item_contains_point(**it, at->second, tolerance)) return (*it)->id.value;
  return std::nullopt;
}

GuideDragStep step_guide_drag(const AppState& state, const ViewTransform& t, std::optional<GuideDrag> drag,
                              const GuideDragInput& input) {
  GuideDragStep step;
  // A drag that starts here goes on through the code below, so a press and release seen in the
  // same pass still give their command.
  if (!drag) drag = start_drag(state, t, input);
  if (!drag) return step;  // the pass goes on
  step.ends_pass = true;
  // When the pointer is unknown, the last position stands in for it, both for following and for
  // the release.
  std::optional<ScreenPoint> at = input.pointer ? input.pointer : drag->position;
  if (!input.released) {
    drag->position = at;
    step.cursor = drag->vertical ? GuideCursor::kResizeHorizontal : GuideCursor::kResizeVertical;
    step.drag = drag;
    return step;
  }
  // The returned step carries no drag, which is how the caller learns it is over, even if no
  // command came of it.
  if (at) step.command = release(state, t, *drag, input, *at);
  return step;
}

}  // namespace qw::desktop
