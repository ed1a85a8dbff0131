// Random gestures and keys on every tool: nothing crashes, no parameter
// carries a non-finite number, and every interaction a gesture opens is
// closed by its release.
#include <cmath>
#include <random>

#include "qw/engine/execute.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

// Recursion reaches numbers nested at any depth. Strings, booleans, null and empty containers hold
// nothing to test and fall through to true.
bool all_finite(const json::Value& v) {
  if (auto d = v.get_f64(); v.is_number() && d) return std::isfinite(*d);
  if (const json::Array* a = v.as_array()) {
    for (const json::Value& e : *a)
      if (!all_finite(e)) return false;
  }
  if (const json::Object* o = v.as_object()) {
    for (const json::Member& m : *o)
      if (!all_finite(m.value)) return false;
  }
  return true;
}

// The four action kinds tested here are the ones whose params are looked at; other actions pass.
// get_if gives null for a kind that does not match, so at most one of the four tests applies to an
// action.
bool outcome_finite(const ToolOutcome& out) {
  for (const ToolAction& a : out) {
    if (auto* u = std::get_if<ToolAction::UpdateInteraction>(&a.action); u && !all_finite(u->params)) return false;
    if (auto* r = std::get_if<ToolAction::RunCommand>(&a.action); r && !all_finite(r->params)) return false;
    if (auto* d = std::get_if<ToolAction::OpenDialog>(&a.action); d && !all_finite(d->params)) return false;
    if (auto* v = std::get_if<ToolAction::ViewRequest>(&a.action); v && !all_finite(v->params)) return false;
  }
  return true;
}

// Every point an overlay shape carries is finite.
bool overlay_finite(const std::vector<OverlayShape>& shapes) {
  auto ok = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  for (const OverlayShape& shape : shapes) {
    const bool finite = std::visit(
        [&](const auto& s) {
          using T = std::decay_t<decltype(s)>;
          // The branches must be if constexpr: the lambda is compiled once for each shape type,
          // and a plain if would not compile where a type lacks min, from or at. A type named in
          // no branch counts as finite.
          if constexpr (std::is_same_v<T, OverlayShape::Marquee> || std::is_same_v<T, OverlayShape::HandleBox>)
            return ok(s.min) && ok(s.max);
          else if constexpr (std::is_same_v<T, OverlayShape::Line> || std::is_same_v<T, OverlayShape::GuideLine> ||
                             std::is_same_v<T, OverlayShape::MeasureLine>)
            return ok(s.from) && ok(s.to);
          else if constexpr (std::is_same_v<T, OverlayShape::Label> || std::is_same_v<T, OverlayShape::Caption> ||
                             std::is_same_v<T, OverlayShape::Tooltip>)
            return ok(s.at);
          else
            return true;
        },
        shape.shape);
    if (!finite) return false;
  }
  return true;
}

TEST(RandomInput, EveryToolSurvivesAndClosesItsInteractions) {
  std::vector<std::string> ids;
  for (const engine::ToolInfo& row : engine::tool_registry()) ids.emplace_back(row.id);
  // The registry has no row for placeGun although it can be selected, so it is added by hand.
  ids.emplace_back("placeGun");
  // The fixed seed repeats the same gestures on each run with the same standard library. All tools
  // draw from this one generator, so an extra draw or a new registry row changes every gesture
  // after it.
  std::mt19937_64 rng(20261218);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  for (const std::string& id : ids) {
    // Each tool gets a new document, so edits made by one tool cannot affect the next.
    Fixture f(3, true);
    f.run("frame.create", R"({"rect":[100,100,300,250],"content":"text","text":"Some words here"})");
    f.run("frame.create", R"({"rect":[350,400,500,600],"content":"graphic"})");
    f.run("line.create", R"({"a":[50,650],"b":[400,700]})");
    // The line carries text (its brackets can be dragged), and the parent
    // shows a frame on every page (snapping looks at it).
    const std::uint64_t on_path = f.doc().spreads[0]->items.back()->id.value;
    f.run("type.onPath", fmt::format(R"({{"id":{},"text":"Along the line","start":20}})", on_path));
    f.run("frame.create", R"({"spread":{"kind":"parent","index":0},"rect":[120,500,220,560],"content":"graphic"})");
    f.run("selection.set", R"({"ids":[]})");
    // A quarter-turned second spread.
    {
      // The turn is written straight into the document: copy the spread, change the copy, wrap it
      // in a new handle, then swap in the new document.
      doc::Document d = engine::clone_document_snapshot(f.doc());
      doc::Spread s = *d.spreads[1];
      s.pages[0].view_rotation = 1;
      d.spreads[1] = doc::SpreadHandle(std::move(s));
      f.slot().document = std::make_shared<doc::Document>(std::move(d));
    }
    engine::activate_tool(f.engine, id);
    // Computed after the turn above and once per tool, so the points keep coming from the same
    // area even when gestures change the document.
    const Box area = compute_spread_layout(f.doc(), false).bounds;
    for (int gesture = 0; gesture < 60; ++gesture) {
      f.view.zoom = std::array{0.25, 1.0, 3.0}[rng() % 3];
      f.view.snap = chance(0.5) ? engine::SnapSwitches{} : engine::SnapSwitches{false, false, false, false, false, false, false, false};
      // Drawn anew for each event, so modifiers can change in the middle of a drag.
      auto mods = [&] { return engine::Mods{chance(0.3), chance(0.3), chance(0.1), chance(0.1), false}; };
      auto point = [&] { return Point{uniform(area.x0, area.x1), uniform(area.y0, area.y1)}; };
      // Holds the tool that starts the gesture, so it stays alive until the gesture ends even if
      // an outcome activates another one.
      std::shared_ptr<engine::Tool> tool = f.engine.tool;
      auto send = [&](PointerPhase phase, Point p, std::uint8_t clicks = 1) {
        PointerEvent e = ev(phase, p.x, p.y, mods(), clicks);
        // The context is rebuilt for each event because the previous outcome may have changed the
        // document or the selection.
        auto ctx = engine::make_tool_context(f.engine, f.view);
        // Inside a lambda this leaves only send; the gesture loop goes on with the failure
        // recorded.
        ASSERT_TRUE(ctx);
        ToolOutcome out = f.engine.tool->on_pointer(*ctx, e);
        // Must come before the outcome is moved into apply_tool_outcome. Whether applying succeeds
        // is ignored, since random input may ask for something that is refused.
        EXPECT_TRUE(outcome_finite(out)) << id << ": " << outcome_text(out);
        (void)engine::apply_tool_outcome(f.engine, std::move(out));
      };
      // One gesture in ten is a lone double click without press or release, so the check after Up
      // does not apply to it.
      if (chance(0.1)) {
        send(PointerPhase::DoubleClick, point(), static_cast<std::uint8_t>(1 + rng() % 3));
        continue;
      }
      Point p = point();
      if (chance(0.3)) {
        f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", on_path));
        // Near one of the text's brackets, as a spread point.
        const Point end = chance(0.5) ? Point{70, 654} : Point{400, 700};
        // The line runs from (50,650) to (400,700), so 20 points along it is about (69.8,652.8),
        // close to the first choice; the second is the line's end. The offset of up to 3 gives
        // both hits and near misses.
        p = f.canvas(end.x + uniform(-3, 3), end.y + uniform(-3, 3));
      }
      send(PointerPhase::Down, p, static_cast<std::uint8_t>(1 + rng() % 3));
      // From 0 to 5 drags; with 0 the gesture is a plain click.
      const int drags = static_cast<int>(rng() % 6);
      for (int i = 0; i < drags; ++i) {
        // Steps add up from the last position, so the pointer can leave the area; one in five
        // jumps to a new random point instead.
        p = chance(0.2) ? point() : Point{p.x + uniform(-40, 40), p.y + uniform(-40, 40)};
        send(PointerPhase::Drag, p);
        if (chance(0.2)) {
          auto ctx = engine::make_tool_context(f.engine, f.view);
          // During a drag only key values 4 to 7 are sent; after the release, all of 0 to 10 can
          // occur.
          ToolOutcome out = f.engine.tool->on_key(*ctx, static_cast<ToolKey>(4 + rng() % 4), mods());
          EXPECT_TRUE(outcome_finite(out)) << id;
          (void)engine::apply_tool_outcome(f.engine, std::move(out));
        }
      }
      send(PointerPhase::Up, p);
      // Holds whatever happened in between, including keys, refused outcomes or a change of tool
      // during the drag.
      EXPECT_FALSE(f.slot().interaction) << id << " left an interaction open after gesture " << gesture;
      send(PointerPhase::Move, point());
      if (chance(0.3)) {
        auto ctx = engine::make_tool_context(f.engine, f.view);
        ToolOutcome out = f.engine.tool->on_key(*ctx, static_cast<ToolKey>(rng() % 11), mods());
        EXPECT_TRUE(outcome_finite(out)) << id;
        (void)engine::apply_tool_outcome(f.engine, std::move(out));
      }
      // The queries never fail.
      auto ctx = engine::make_tool_context(f.engine, f.view);
      EXPECT_TRUE(overlay_finite(f.engine.tool->overlay(*ctx))) << id;
      (void)f.engine.tool->cursor_at(*ctx, point(), mods());
      (void)f.engine.tool->takes_keyboard(*ctx);
      f.engine.interface_requests.clear();
      // Keys may have switched tools; go back to the one under test.
      engine::activate_tool(f.engine, id);
      (void)tool;
    }
  }
}

}  // namespace
}  // namespace qw::tools::testing
