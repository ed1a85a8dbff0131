/*
 * Checks the threading of text frames at three levels: where a frame's ports lie and what hits
 * them, which command a release turns into, and the whole gesture through the selection tool. In
 * the release test thread_release only answers with a command, so the link changes only where the
 * test itself runs text.thread or text.unthread. The last test sends pointer events through the
 * engine and reads the resulting link from the document. The ids that text_frame returns tie the
 * steps together.
 */
#include "qw/doc/pages.hpp"
#include "qw/doc/threading.hpp"
#include "tool_base.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// Reads the id from the last item of the first spread, so it must be called on a document where
// the new frame lands there. `rect` goes into the JSON as an array and `text` unescaped, so
// neither may hold a quote or backslash of its own.
std::uint64_t text_frame(Fixture& f, std::string_view rect, std::string_view text = "") {
  f.run("frame.create", fmt::format(R"({{"rect":{},"content":"text","text":"{}"}})", rect, text));
  return f.doc().spreads[0]->items.back()->id.value;
}

TEST(Threading, PortPositionsAndHits) {
  Fixture f;
  const std::uint64_t tall = text_frame(f, "[0,0,100,200]");
  const std::uint64_t low = text_frame(f, "[300,0,400,20]");
  auto at = [&](std::uint64_t id, ThreadSide side, double zoom) {
    auto p = thread_port_position(f.doc(), {}, id, side, zoom);
    return p ? fmt::format("({}, {})", p->x, p->y) : std::string("none");
  };
  // The in port lies on the left edge 14.5 below the top, the out port on the right edge 12 above
  // the bottom (200 - 12 = 188). Doubling the zoom halves the offset, 14.5 / 2 = 7.25, so the port
  // keeps its distance in screen pixels.
  EXPECT_EQ(at(tall, ThreadSide::In, 1), "(0, 14.5)");
  EXPECT_EQ(at(tall, ThreadSide::Out, 1), "(100, 188)");
  EXPECT_EQ(at(tall, ThreadSide::In, 2), "(0, 7.25)");
  EXPECT_EQ(at(low, ThreadSide::In, 1), "(300, 10)");  // half the edge at most
  EXPECT_EQ(at(999999, ThreadSide::In, 1), "none");

  // 6.25 screen pixels in x and y still hit; 6.3 does not.
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", tall));
  auto ctx = f.ctx();
  // Asked with the layout of the same context that the hit test gets, so the offsets below are
  // measured from the port it sees.
  const Point out = *thread_port_position(f.doc(), ctx.layout, tall, ThreadSide::Out, 1);
  auto hit = thread_port_at(ctx, {out.x + 6.25, out.y - 6.25});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first, tall);
  EXPECT_EQ(hit->second, ThreadSide::Out);
  // Only x is moved, so the miss comes from the x distance alone.
  EXPECT_FALSE(thread_port_at(ctx, {out.x + 6.3, out.y}));
}

TEST(Threading, ReleasesBecomeThreadCommands) {
  Fixture f;
  const std::uint64_t a = text_frame(f, "[50,50,250,150]", "Some text");
  const std::uint64_t b = text_frame(f, "[300,50,500,150]");
  const std::uint64_t c = text_frame(f, "[50,300,250,400]");
  auto ctx = f.ctx();
  // Takes points on the first spread and turns them into canvas points. The context is made anew
  // for each release, so the later calls see the link that text.thread has made in between.
  auto release = [&](LoadedThread loaded, Point from, Point to, engine::Mods mods = {}) {
    Point p = f.canvas(from.x, from.y), q = f.canvas(to.x, to.y);
    auto r = thread_release(loaded, f.ctx(), mods, p, q);
    return r ? r->command + " " + compact(r->params) : std::string("none");
  };
  // Loaded from a port of frame a, with no expected neighbour and no origin yet.
  const LoadedThread out_of_a{a, ThreadSide::Out, std::nullopt, std::nullopt};
  const LoadedThread into_a{a, ThreadSide::In, std::nullopt, std::nullopt};
  EXPECT_EQ(release(out_of_a, {400, 100}, {400, 100}), fmt::format(R"(text.thread {{"from":{},"to":{}}})", a, b));
  // From the in port the roles swap: the clicked frame b becomes the source. Moving by one point
  // in x and y still counts as a click.
  EXPECT_EQ(release(into_a, {400, 100}, {401, 101}), fmt::format(R"(text.thread {{"from":{},"to":{}}})", b, a));
  // A click on empty page space: the column from the click down.
  const doc::Page& page = f.doc().spreads[0]->pages[0];
  // The column's edges are read from the page, so the expected rectangles do not depend on the
  // default margins. Shift is what adds autoflow.
  const Box col = doc::page_columns(page).columns.at(0);
  EXPECT_EQ(release(out_of_a, {300, 500}, {300, 500}, shift()),
            fmt::format(R"(text.thread {{"autoflow":true,"from":{},"rect":[{},500,{},{}],"spread":{{"index":0,"kind":"doc"}}}})", a,
                        col.x0, col.x1, col.y1));
  // Near the column's bottom the new frame is 72 points tall.
  EXPECT_EQ(release(out_of_a, {300, col.y1 - 5}, {300, col.y1 - 5}),
            fmt::format(R"(text.thread {{"from":{},"rect":[{},{},{},{}],"spread":{{"index":0,"kind":"doc"}}}})", a, col.x0,
                        col.y1 - 5, col.x1, col.y1 + 67));
  // A drag draws the new frame; 3 pixels is already a drag.
  EXPECT_EQ(release(into_a, {300, 500}, {400, 600}),
            fmt::format(R"(text.thread {{"rect":[300,500,400,600],"spread":{{"index":0,"kind":"doc"}},"to":{}}})", a));
  // Searches for the rectangle alone: it has no height, yet the release is taken as a drag.
  EXPECT_EQ(release(out_of_a, {300, 500}, {303, 500}).find("[300,500,303,500]") != std::string::npos, true);

  // Threaded: a click on the next frame unthreads; the loaded thread moves on
  // to the new frame, and falls back when the link is undone.
  ASSERT_EQ(f.run("text.thread", fmt::format(R"({{"from":{},"to":{}}})", a, c)).find("rror"), std::string::npos);
  EXPECT_EQ(release(out_of_a, {150, 350}, {150, 350}), fmt::format(R"(text.unthread {{"frame":{},"side":"after"}})", a));
  LoadedThread advancing = out_of_a;
  // The neighbour expected after a is c, and the document already links them, so the refresh moves
  // the loaded thread to c and keeps a as its origin.
  advancing.expect = ThreadExpectation{ThreadExpectation::Neighbour{c}};
  auto moved = refresh_loaded_thread(advancing, f.doc());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->frame, c);
  EXPECT_EQ(moved->origin, a);
  // Here the link is really removed, so the refresh of the moved thread returns to a and clears
  // the origin.
  f.run("text.unthread", fmt::format(R"({{"frame":{},"side":"after"}})", a));
  auto back = refresh_loaded_thread(*moved, f.doc());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->frame, a);
  EXPECT_FALSE(back->origin);
  (void)ctx;
}

TEST(Threading, SelectionToolLoadsAPortAndThreadsOnClick) {
  Fixture f;
  const std::uint64_t a = text_frame(f, "[50,50,250,150]", "Some text");
  const std::uint64_t b = text_frame(f, "[300,50,500,150]");
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", a));
  ASSERT_EQ(f.run("tool.select", R"({"tool":"selection"})"), R"({"tool":"selection"})");
  // A point on the first spread, not on the canvas: pointer() does the conversion itself.
  const Point port = *thread_port_position(f.doc(), {}, a, ThreadSide::Out, 1);
  EXPECT_EQ(f.pointer(P::Down, port.x, port.y), "");
  EXPECT_EQ(f.pointer(P::Up, port.x, port.y), "");
  // The cursor over frame b shows that the click on the port has loaded the thread before the next
  // click uses it.
  EXPECT_EQ(f.engine.tool->cursor_at(f.ctx(), f.canvas(400, 100), {}), engine::CursorKind::ThreadLink);
  EXPECT_EQ(f.pointer(P::Down, 400, 100), "");
  EXPECT_EQ(f.pointer(P::Up, 400, 100), "");
  EXPECT_EQ(doc::next_frame_in_thread(f.doc(), ItemId{a}), ItemId{b});
  // A double click on the out port unthreads at once.
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", a));
  // The link is checked after the press alone, with no release sent, so the press has to do the
  // unthreading.
  EXPECT_EQ(f.pointer(P::Down, port.x, port.y, {}, 2), "");
  EXPECT_FALSE(doc::next_frame_in_thread(f.doc(), ItemId{a}));
  // Escape with a thread loaded only unloads it.
  EXPECT_EQ(f.pointer(P::Down, port.x, port.y), "");
  EXPECT_EQ(f.pointer(P::Up, port.x, port.y), "");
  // Calls the tool directly, so its actions are only compared as text. The first Escape uses up
  // the loaded thread; the second, with none left, asks to clear the selection.
  auto out = f.engine.tool->on_key(f.ctx(), ToolKey::Escape, {});
  EXPECT_EQ(outcome_text(out), "Cancel");
  EXPECT_EQ(outcome_text(f.engine.tool->on_key(f.ctx(), ToolKey::Escape, {})), R"(Run(selection.set {"ids":[]}))");
}

}  // namespace
}  // namespace qw::tools::testing
