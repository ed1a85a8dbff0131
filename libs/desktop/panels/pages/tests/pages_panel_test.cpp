// The pages panel: what a drop, a menu entry and the footer send, how the
// rows are laid out, and the panel itself in a window without a display,
// driven by drags and clicks with the commands it ran recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/pages/page_thumbnails.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/page_options.hpp"
#include "qw/desktop/panels/pages/pages_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::pages {
namespace {

using json::Value;

// Six pages, facing, with the parents A-Parent and B-Facing.
AppState six_page_state() {
  // The new state has no document until `file.new` opens one, so the two commands below depend on
  // this order.
  AppState state = new_app_state(tools::make_engine(), {});
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so can't
  // stand in a function that returns one; a failed command is reported and the state is still
  // returned.
  EXPECT_TRUE(run_command_from_gui(state, "file.new", Value::object({{"pages", 6}, {"facingPages", true}})));
  EXPECT_TRUE(run_command_from_gui(state, "layout.parents.new", Value::object({{"prefix", "B"}, {"name", "Facing"}})));
  return state;
}

// Follows the active slot's pointers without a check, so a document must be open. The tests here
// take the reference after the edits whose result they want to read.
const doc::Document& document_of(const AppState& state) { return *engine::active_slot(state.engine)->document; }

// Calls `page_drop_command` directly, with no window. Pages and targets are indices counted from
// 0, so "page 5" in a case name is index 4.
TEST(PageDrop, EachPayloadGivesItsCommand) {
  AppState state = six_page_state();
  const doc::Document& d = document_of(state);
  // Facing pages: page 0 alone, then spreads of two.
  ASSERT_EQ(d.spreads.front()->pages.size(), 1u);
  // One drop and the command it must give. The payload holds a kind, a page index and a parent
  // prefix, and the field a kind doesn't use stays at 0 or empty. `expected` without a value means
  // that the drop sends nothing.
  struct Case {
    const char* name;
    PageDragPayload payload;
    std::size_t target;
    bool alt;
    std::optional<PanelCommand> expected;
  };
  // Alt copies only where the dragged page is alone in its spread. Page 0 is, so it gives
  // `duplicateSpread` with spread 0, even when dropped on itself. Page 1 shares its spread with
  // page 2, so the same key gives the plain move from 1 to 3. Without Alt, a page dropped on its
  // own place gives no command.
  const Case cases[] = {
      {"[None] on page 3", {PageDragPayload::Kind::no_parent, 0, ""}, 2, false,
       PanelCommand{"layout.pages.applyParent", Value::object({{"pages", Value::array({2})}, {"parent", Value()}})}},
      {"B on the first page", {PageDragPayload::Kind::parent, 0, "B"}, 0, false,
       PanelCommand{"layout.pages.applyParent", Value::object({{"pages", Value::array({0})}, {"parent", "B"}})}},
      {"page 5 on page 2", {PageDragPayload::Kind::page, 4, ""}, 1, false,
       PanelCommand{"layout.pages.move", Value::object({{"from", 4}, {"to", 1}})}},
      {"page 5 on itself", {PageDragPayload::Kind::page, 4, ""}, 4, false, std::nullopt},
      {"Alt: the one-page spread is copied", {PageDragPayload::Kind::page, 0, ""}, 3, true,
       PanelCommand{"layout.pages.duplicateSpread", Value::object({{"spread", 0}, {"to", 3}})}},
      {"Alt on itself still copies a one-page spread", {PageDragPayload::Kind::page, 0, ""}, 0, true,
       PanelCommand{"layout.pages.duplicateSpread", Value::object({{"spread", 0}, {"to", 0}})}},
      {"Alt: a page of a two-page spread moves", {PageDragPayload::Kind::page, 1, ""}, 3, true,
       PanelCommand{"layout.pages.move", Value::object({{"from", 1}, {"to", 3}})}},
  };
  // The cases share one loop, so the name streamed after the check tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(page_drop_command(d, c.payload, c.target, c.alt), c.expected) << c.name;
}

// Encoding followed by decoding must give an equal payload for all three kinds, since a drag
// carries the encoded form and the drop reads it back.
TEST(PageDrop, PayloadsReadBackAndOtherBytesDoNot) {
  for (const PageDragPayload& p : {PageDragPayload{PageDragPayload::Kind::page, 12, ""},
                                   PageDragPayload{PageDragPayload::Kind::parent, 0, "B"},
                                   PageDragPayload{PageDragPayload::Kind::no_parent, 0, ""}})
    EXPECT_EQ(decode_page_payload(encode_page_payload(p)), p);
  // Among the texts refused are the prefix with no kind, a page with no index, a negative index,
  // an index of twenty digits that is too large for 64 bits, and a payload with another prefix.
  // Each must give no value rather than a page 0 that a drop would then act on.
  for (std::string_view bad : {"", "qwpage:", "qwpage:p", "qwpage:p-1", "qwpage:p99999999999999999999", "swatch:x"})
    EXPECT_EQ(decode_page_payload(bad), std::nullopt) << bad;
}

TEST(PageMenu, EntriesFollowThePageAndItsSpread) {
  AppState state = new_app_state(tools::make_engine(), {});
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::object({{"pages", 4}})));
  // Spread 1 gets three pages (indices 1 to 3) and a fourth spread follows.
  ASSERT_TRUE(run_command_from_gui(state, "layout.pages.toSpread", Value::object({{"page", 3}, {"spread", 1}})));
  // `page` counts from 1 and `spread` from 0 in this command. Numbers 3 and 4 are therefore
  // indices 2 and 3, which join index 1 in spread 1 and leave page 0 alone in spread 0.
  ASSERT_TRUE(run_command_from_gui(state, "layout.pages.toSpread", Value::object({{"page", 4}, {"spread", 1}})));
  ASSERT_TRUE(run_command_from_gui(state, "layout.parents.new", Value::object({{"prefix", "B"}, {"name", "Facing"}})));
  const doc::Document& d = document_of(state);
  // ASSERT, because the next line indexes the second spread and the menu checks below rely on its
  // three pages.
  ASSERT_EQ(d.spreads.size(), 2u);
  ASSERT_EQ(d.spreads[1]->pages.size(), 3u);

  // Gives the first entry with this label, or null where the menu doesn't offer it. The pointer
  // leads into the vector passed in, so it may be used only while that vector lives.
  auto find = [](const std::vector<PageMenuEntry>& entries, std::string_view label) -> const PageMenuEntry* {
    for (const PageMenuEntry& e : entries)
      if (e.label == label) return &e;
    return nullptr;
  };
  // The arguments are the page index and the spread index. The first spread has a single page and
  // nothing before it, so the menu leaves out both entries looked for below.
  const std::vector<PageMenuEntry> first = page_menu_entries(d, 0, 0);
  EXPECT_EQ(find(first, "Delete Spread"), nullptr);
  EXPECT_EQ(find(first, "Add to Previous Spread"), nullptr);
  EXPECT_EQ(find(first, "Insert Pages\u2026")->command,
            (PanelCommand{"cmd:layout.pages.insert", Value::object({{"after", 0}, {"count", 1}})}));
  // The entry is a switch: it is checked while shuffling is allowed, and its command carries the
  // opposite value, here `allow` false.
  const PageMenuEntry* shuffle = find(first, "Allow Selected Spread to Shuffle");
  ASSERT_NE(shuffle, nullptr);
  EXPECT_TRUE(shuffle->checked);
  EXPECT_EQ(shuffle->command.params, Value::object({{"spread", 0}, {"allow", false}}));

  const std::vector<PageMenuEntry> third = page_menu_entries(d, 2, 1);
  // The click was on page index 2, yet the command lists the pages of the whole spread, 1 to 3, as
  // indices from 0. "Add to Previous Spread" sends the same page as number 3, counted from 1, so
  // the two must not be mixed up.
  EXPECT_EQ(find(third, "Delete Spread")->command.params, Value::object({{"pages", Value::array({1, 2, 3})}}));
  EXPECT_EQ(find(third, "Add to Previous Spread")->command,
            (PanelCommand{"layout.pages.toSpread", Value::object({{"page", 3}, {"spread", 0}})}));
  // Numbering & Section Options opens on the page clicked, numbered from 1.
  EXPECT_EQ(find(third, "Numbering & Section Options\u2026")->command,
            (PanelCommand{"cmd:layout.section", Value::object({{"page", 3}})}));
  // Page index 7 in spread 3 joins spread 2 as page number 8.
  EXPECT_EQ(find(page_menu_entries(d, 7, 3), "Add to Previous Spread")->command.params,
            Value::object({{"page", 8}, {"spread", 2}}));

  // The order matters as well as the labels: "[None]" comes first and the parents follow in
  // document order, which the fixed positions 2 and 0 below depend on.
  std::vector<std::string> labels;
  for (const PageMenuEntry& e : apply_parent_entries(d, 0)) labels.push_back(e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"[None]", "A-Parent", "B-Facing"}));
  EXPECT_EQ(apply_parent_entries(d, 0)[2].command.params,
            Value::object({{"pages", Value::array({0})}, {"parent", "B"}}));
  // "[None]" sends a null parent, not its label or an empty prefix.
  EXPECT_EQ(apply_parent_entries(d, 0)[0].command.params,
            Value::object({{"pages", Value::array({0})}, {"parent", Value()}}));
}

TEST(PageLayout, SpineRowHeightAndScale) {
  // Builds a page 792 high from its left edge, width and side; the other fields keep their
  // defaults.
  auto page = [](double x, double w, doc::PageSide side) {
    doc::Page p;
    p.x = x;
    p.width = w;
    p.height = 792;
    p.side = side;
    return p;
  };
  doc::Spread right_only;
  right_only.pages = {page(0, 612, doc::PageSide::kRight)};
  doc::Spread facing;
  facing.pages = {page(0, 612, doc::PageSide::kLeft), page(612, 612, doc::PageSide::kRight)};
  doc::Spread single;
  single.pages = {page(100, 612, doc::PageSide::kSingle)};
  EXPECT_DOUBLE_EQ(spread_spine(right_only), 0);  // a lone right page starts at the centre
  EXPECT_DOUBLE_EQ(spread_spine(facing), 612);    // facing pages meet there
  // The page's left edge plus half its width: 100 + 612 / 2 = 406.
  EXPECT_DOUBLE_EQ(spread_spine(single), 406);    // a single page is centred
  // A spread without pages still takes up a row.
  EXPECT_DOUBLE_EQ(spread_row_height(doc::Spread{}, 1), 39.25);
  // At this scale the 792 point page is 37 high, and the row adds 30 to it, which gives 67.
  EXPECT_DOUBLE_EQ(spread_row_height(single, 37.0 / 792), 37 + 30);

  doc::Document d;
  // The default page height sets the normal scale: a page of 792 is drawn 37 high.
  d.settings.page_height = 792;
  doc::Spread tall;
  tall.pages = {page(0, 612, doc::PageSide::kSingle)};
  // 2376 points. At the normal scale this page would be 111 high, over the limit of 66.6, so the
  // scale for the whole document drops to 66.6 / 2376, about 0.028 in place of 0.047.
  tall.pages[0].height = 792 * 3;
  d.spreads = {doc::SpreadHandle(single)};
  EXPECT_DOUBLE_EQ(page_thumbnail_scale(d), 37.0 / 792);
  // A page taller than 66.6 ÷ 37 times the default shrinks every row.
  d.spreads.push_back(doc::SpreadHandle(tall));
  EXPECT_DOUBLE_EQ(page_thumbnail_scale(d), 66.6 / (792 * 3));
}

// The panel in a window without a display.
class PagesPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Assigning the state replaces all of it, the command record included, so the record has to be
    // started afterwards. It then begins empty, without the commands that built the document.
    state = six_page_state();
    state.command_record.emplace();
  }
  void frame() { panel.frame(); }
  // Reads the rectangle recorded under this name, so the widget must have been drawn by an earlier
  // frame. A missing name fails the test and gives (-1, -1), which lets the calling helper run on
  // to its end.
  ImVec2 centre_of(std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r ? ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2) : ImVec2(-1, -1);
  }
  void drag(std::string_view from, std::string_view to) {
    // Both ends are fixed before the press, so a layout that changes during the drag doesn't move
    // the target.
    const ImVec2 a = centre_of(from), b = centre_of(to);
    window->inject({uikit::mouse_move(a.x, a.y)});
    frame();
    window->inject({uikit::mouse_press(a.x, a.y)});
    frame();
    // Six moves with a frame after each, so the panel sees the pointer travel with the button
    // held: from x 0 to x 60 it passes 10, 20 and so on up to 60. Where both names are the same
    // the pointer stays still.
    for (int i = 1; i <= 6; ++i) {
      const float t = static_cast<float>(i) / 6;
      window->inject({uikit::mouse_move(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)});
      frame();
    }
    // The release falls where the last move ended. The second frame after it lets the panel draw
    // once more before the checks read its state.
    window->inject({uikit::mouse_release(b.x, b.y)});
    frame();
    frame();
  }
  void click(std::string_view name) {
    const ImVec2 p = centre_of(name);
    // The three events go in as one batch, and the frames that follow give the panel time to take
    // them in and redraw.
    window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y)});
    for (int i = 0; i < 4; ++i) frame();
  }
  void double_click(std::string_view name) {
    const ImVec2 p = centre_of(name);
    // Both clicks are injected at one point with no frame between them, so they count as a double
    // click. More events are waiting than after a single click, hence six frames.
    window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y),
                    uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y)});
    for (int i = 0; i < 6; ++i) frame();
  }
  // The ids in the order the commands ran. It reads the record without a check, so it depends on
  // `SetUp` having started one.
  std::vector<std::string> commands() const {
    std::vector<std::string> ids;
    for (const CommandCallRecord& c : *state.command_record) ids.push_back(c.id);
    return ids;
  }
  // Declared before `state` and `window`, which are references to its members: members are
  // initialised in the order of their declaration. The assignment in `SetUp` therefore writes into
  // the state the panel draws from.
  testing::PanelWindow panel{[](AppState& s, uikit::Window& w) { show_pages_panel(s, w); }, 320, 880};
  AppState& state = panel.state;
  std::unique_ptr<uikit::Window>& window = panel.window;
};

TEST_F(PagesPanel, DraggingParentBOntoTheThirdPageAppliesIt) {
  frame();
  frame();
  // The widget names count pages from 0, so this is the third page.
  drag("pages.parent.B", "pages.page.2");
  ASSERT_EQ(commands(), std::vector<std::string>{"layout.pages.applyParent"});
  EXPECT_EQ(state.command_record->front().params, Value::object({{"pages", Value::array({2})}, {"parent", "B"}}));
  const doc::Document& d = document_of(state);
  // Page index 2: spread 0 holds page 0 alone, and spread 1 holds pages 1 and 2.
  const doc::Page& third = d.spreads[1]->pages[1];
  ASSERT_TRUE(third.parent);
  // Makes sure that the second parent is B before its id is compared with the one the page now
  // has.
  EXPECT_EQ(d.parents[1]->parent->prefix, "B");
  EXPECT_EQ(*third.parent, d.parents[1]->id);
}

TEST_F(PagesPanel, APageDroppedElsewhereMovesAndOnItselfDoesNothing) {
  frame();
  frame();
  // The drop on itself comes first, while the record is still empty. The move after it is then the
  // first record, which `front()` reads.
  drag("pages.page.4", "pages.page.4");
  EXPECT_TRUE(commands().empty());
  drag("pages.page.4", "pages.page.1");
  EXPECT_EQ(commands(), std::vector<std::string>{"layout.pages.move"});
  EXPECT_EQ(state.command_record->front().params, Value::object({{"from", 4}, {"to", 1}}));
}

TEST_F(PagesPanel, DoubleClickOnAParentEditsParentsAndAPageClickLeaves) {
  frame();
  frame();
  double_click("pages.parent.none");
  EXPECT_TRUE(commands().empty());  // "[None]" has no parent to edit
  // The edit command switches the document to its parents, and the click on a page below switches
  // it back.
  double_click("pages.parent.A");
  EXPECT_EQ(commands(), std::vector<std::string>{"layout.parents.edit"});
  EXPECT_TRUE(engine::active_slot(state.engine)->show_parents);
  click("pages.page.3");
  EXPECT_FALSE(engine::active_slot(state.engine)->show_parents);
}

// Leaving parent editing by a click on a page shows that page: the views
// set up afresh are fitted at the click, so the canvas, which fits a view
// it shows for the first time, leaves it where the click put it. The first
// spread came back in place of the page clicked.
TEST_F(PagesPanel, APageClickedToLeaveParentEditingStaysInView) {
  state.canvas_rect = ScreenRect{0, 0, 900, 700};
  frame();
  frame();
  double_click("pages.parent.A");
  ASSERT_TRUE(engine::active_slot(state.engine)->show_parents);
  click("pages.page.3");
  ASSERT_FALSE(engine::active_slot(state.engine)->show_parents);
  // What the canvas does with a view it shows for the first time.
  if (const CanvasView* view = active_view(state); !view || !view->fitted) fit_view(state, *state.canvas_rect, "spread");
  EXPECT_EQ(page_at_view_center(state), std::optional<std::uint64_t>(3));
}

TEST_F(PagesPanel, FooterButtonsActOnTheCurrentPage) {
  frame();
  frame();
  click("pages.new");
  ASSERT_EQ(commands(), std::vector<std::string>{"layout.pages.insert"});
  // Nothing has chosen a page, so the first one, index 0, is current and the new page goes after
  // it: six pages become seven.
  EXPECT_EQ(state.command_record->front().params, Value::object({{"after", 0}, {"count", 1}}));
  EXPECT_EQ(document_page_count(document_of(state)), 7u);
}

// The page size menu of the footer: a choice keeps the page's orientation;
// Custom opens the dialog with its size.
TEST_F(PagesPanel, ThePageSizeMenuKeepsTheOrientationAndCustomOpensTheDialog) {
  // `width` and `height` are given to the page before the menu opens; `want` is what choosing A4
  // must send. A page wider than it is high gets the two A4 sides swapped.
  struct Case {
    const char* name;
    double width, height;
    Value want;
  } cases[] = {
      {"portrait", 612, 792, Value::object({{"pages", Value::array({1})}, {"width", 595.276}, {"height", 841.89}})},
      {"landscape stays landscape", 792, 612,
       Value::object({{"pages", Value::array({1})}, {"width", 841.89}, {"height", 595.276}})},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(run_command_from_gui(state, "layout.pageSize",
                                     Value::object({{"pages", Value::array({1})}, {"width", c.width}, {"height", c.height}})));
    // Starts the record afresh, which drops the size command just run and, in the second pass, the
    // choice made in the first.
    state.command_record.emplace();
    frame();
    frame();
    click("pages.pageSize");
    ASSERT_TRUE(find_widget_rect(window->widget_store(), "page_size.Letter")) << c.name;
    // Letter is marked as current for 612 by 792 and for 792 by 612 alike, so the match ignores
    // orientation.
    EXPECT_EQ(find_widget_rect(window->widget_store(), "page_size.Letter")->value, "true") << c.name;
    click("page_size.A4");
    ASSERT_EQ(commands(), std::vector<std::string>{"layout.pageSize"}) << c.name;
    EXPECT_EQ(*json::to_compact(state.command_record->front().params), *json::to_compact(c.want)) << c.name;
  }
  // Depends on the loop's last case, which left the page as landscape A4; the dialog's fields
  // below show that size, 841.89 wide and 595.276 high.
  click("pages.pageSize");
  click("page_size.custom");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->id, "cmd:layout.pageSize");
  EXPECT_EQ(*json::to_compact(state.dialog->fields), R"({"height":595.276,"pages":[1],"width":841.89})");
}

// The spreads' own scroll area, among the children the panel's window
// made this frame: the one standing where "pages_spreads" was recorded.
ImGuiWindow* spreads_area(uikit::Window& w) {
  // Must be called inside a frame, after the panel has drawn and while its window is the current
  // one, because the child list below belongs to that window. Gives null where the name was not
  // recorded or no child matches.
  const std::optional<WidgetRect> r = find_widget_rect(w.widget_store(), "pages_spreads");
  if (!r) return nullptr;
  // The positions are compared exactly, so the recorded corner has to be the child's own corner,
  // with no padding added.
  for (ImGuiWindow* child : ImGui::GetCurrentWindow()->DC.ChildWindows)
    if (child->Pos.x == r->min.x && child->Pos.y == r->min.y) return child;
  return nullptr;
}

// A long document draws only the rows in view; scrolled to its end, the
// last pages are drawn and the first are not, and the rows keep their
// place (the last page sits where a panel drawing every row puts it).
TEST(PagesPanelRows, OnlyTheRowsInViewAreDrawn) {
  // These variables stand before the panel because its draw function refers to them in every
  // frame.
  bool to_end = false;
  float scroll_max = 0;
  // The spreads scroll in their own area, found after a frame drew it.
  ImGuiWindow* area = nullptr;
  testing::PanelWindow panel{[&](AppState& s, uikit::Window& w) {
                               // The scroll is set before the panel draws, on the area found in
                               // the frame before, since ImGui applies it when that area begins
                               // again. The first frame has no area yet and skips this. While
                               // `to_end` is set the request is repeated, so it follows a changing
                               // extent.
                               if (area && to_end) ImGui::SetScrollY(area, area->ScrollMax.y);
                               show_pages_panel(s, w);
                               area = spreads_area(w);
                               // The extent is the height of the content less the height in view,
                               // so it is smaller than the sum of the rows. That is why the check
                               // below asks for more than 50 rows and not 60.
                               scroll_max = area ? area->ScrollMax.y : 0;
                             },
                             320, 600};
  panel.run("file.new", R"({"pages": 60, "facingPages": false})");
  for (int i = 0; i < 3; ++i) panel.frame();
  EXPECT_TRUE(panel.widget("pages.page.0"));
  EXPECT_FALSE(panel.widget("pages.page.30"));
  EXPECT_FALSE(panel.widget("pages.page.59"));
  EXPECT_TRUE(panel.widget("pages.new"));
  // The distance between the tops of two neighbouring pages, one to a spread here. It reads both
  // rectangles without a check, so both pages have to be in view.
  const float row = [&] {
    const auto a = panel.widget("pages.page.0"), b = panel.widget("pages.page.1");
    return b->min.y - a->min.y;
  }();
  // With a height of 0 the comparison with 50 rows would hold for almost any extent.
  ASSERT_GT(row, 0);
  // The scroll extent still holds every row.
  EXPECT_GT(scroll_max, 50 * row);
  to_end = true;
  // Several frames, because the new scroll position has to be applied and the rows then drawn at
  // it.
  for (int i = 0; i < 4; ++i) panel.frame();
  const auto last = panel.widget("pages.page.59"), before = panel.widget("pages.page.58");
  ASSERT_TRUE(last);
  ASSERT_TRUE(before);
  // The last two rows stand as far apart as the first two, although the rows skipped above them
  // were not drawn.
  EXPECT_FLOAT_EQ(last->min.y - before->min.y, row);
  EXPECT_FALSE(panel.widget("pages.page.0"));
  EXPECT_FALSE(panel.widget("pages.page.30"));
}

// A renderer that counts its pictures and can be held back.
struct CountingRender {
  // Shared and atomic: the worker thread changes the count while the test reads it, and the test
  // changes `hold` while the worker reads it.
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> hold = std::make_shared<std::atomic<bool>>(false);
  // The function returned captures copies of the two shared pointers, so it may be copied to the
  // worker and may outlive this object.
  PageThumbnails::RenderPage fn() const {
    return [calls = calls, hold = hold](const doc::Document&, std::size_t, double scale) {
      while (hold->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Counted once the hold is lifted, so a picture held back is not in the count yet.
      ++*calls;
      images::Pixmap p;
      // Adding 0.5 before the cut rounds to the nearest pixel. At a scale of 0.1 the picture is 61
      // by 79, and at four bytes a pixel its buffer has 19276 bytes. The document and the page are
      // ignored, so the tests tell pictures apart by count and generation and not by content.
      p.height = static_cast<std::uint32_t>(792 * scale + 0.5);
      p.width = static_cast<std::uint32_t>(612 * scale + 0.5);
      p.pixels.assign(std::size_t{p.width} * p.height * 4, 0xFF);
      return std::optional<images::Pixmap>(std::move(p));
    };
  }
};

void wait_idle(PageThumbnails& t, uikit::Window& w, const std::set<std::uint64_t>& open) {
  // Waits for at most 2000 turns of a millisecond or more, so a worker that hangs can't block the
  // test for ever. Running out is not reported here; the checks after the call show it.
  for (int i = 0; i < 2000 && t.busy(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t.collect(w, open);
  }
  // Takes in a picture that was finished after the last turn's `collect`, or before the loop ran
  // at all. `open` must name the documents in use, because `collect` drops the thumbnails of the
  // others.
  t.collect(w, open);
}

TEST_F(PagesPanel, ThumbnailsComeFromTheWorkerAndKeepTheLastPictureUntilTheNewOne) {
  CountingRender counting;
  PageThumbnails thumbs(counting.fn());
  engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  const std::set<std::uint64_t> open{slot.uid};
  // The first lookup asks and shows nothing yet; the worker draws it.
  EXPECT_EQ(thumbs.lookup(*window, slot.uid, slot.generation, slot.document, 2), std::nullopt);
  wait_idle(thumbs, *window, open);
  EXPECT_EQ(*counting.calls, 1);
  EXPECT_TRUE(thumbs.lookup(*window, slot.uid, slot.generation, slot.document, 2));
  EXPECT_EQ(thumbs.shown_generation(slot.uid, 2), slot.generation);
  EXPECT_TRUE(window->textures().contains(thumbnail_texture_name(slot.uid, 2)));
  // Asking again for the same state draws nothing more.
  (void)thumbs.lookup(*window, slot.uid, slot.generation, slot.document, 2);
  // Gives the worker the chance to draw, so an unwanted second request would show up in the count.
  wait_idle(thumbs, *window, open);
  EXPECT_EQ(*counting.calls, 1);
  // After an edit the old picture shows until the new one is in.
  const std::uint64_t old_generation = slot.generation;
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 10, 10})}})));
  // The slot is looked up again after the command rather than through the reference taken before
  // it.
  engine::DocumentSlot& edited = *engine::active_slot(state.engine);
  ASSERT_NE(edited.generation, old_generation);
  *counting.hold = true;
  // The renderer is held, so no new picture can arrive before the next checks. The lookup asks for
  // one and still returns the old picture, and `collect` has nothing newer to put in its place.
  EXPECT_TRUE(thumbs.lookup(*window, edited.uid, edited.generation, edited.document, 2));
  thumbs.collect(*window, open);
  EXPECT_EQ(thumbs.shown_generation(edited.uid, 2), old_generation);
  *counting.hold = false;
  wait_idle(thumbs, *window, open);
  EXPECT_EQ(thumbs.shown_generation(edited.uid, 2), edited.generation);
  // One picture for each of the two generations; the lookup during the hold added a single
  // request.
  EXPECT_EQ(*counting.calls, 2);
  // A closed document's thumbnails go.
  thumbs.collect(*window, {});
  EXPECT_FALSE(window->textures().contains(thumbnail_texture_name(slot.uid, 2)));
  EXPECT_EQ(thumbs.shown_generation(edited.uid, 2), std::nullopt);
}

TEST_F(PagesPanel, AnEditDrawsAgainOnlyTheThumbnailsOfTheSpreadsItChanged) {
  CountingRender counting;
  PageThumbnails thumbs(counting.fn());
  // Shares the engine's composition cache with the thumbnails. The test above, which has no shared
  // cache, looks at a single page and doesn't cover this.
  thumbs.use_composition_cache(state.engine.composition_cache);
  const std::uint64_t uid = engine::active_slot(state.engine)->uid;
  const std::set<std::uint64_t> open{uid};
  // Takes the slot anew at each call, so that a lookup after an edit asks with the new generation.
  // The result is dropped: the call is made for its request.
  auto look = [&](std::size_t page) {
    const engine::DocumentSlot& slot = *engine::active_slot(state.engine);
    (void)thumbs.lookup(*window, slot.uid, slot.generation, slot.document, page);
  };
  look(0);
  look(2);
  wait_idle(thumbs, *window, open);
  ASSERT_EQ(*counting.calls, 2);
  // A frame made on the first page: only that page is drawn again, the
  // third page's picture stands for the new state.
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 10, 10})}})));
  const engine::DocumentSlot& edited = *engine::active_slot(state.engine);
  look(0);
  look(2);
  wait_idle(thumbs, *window, open);
  // Two pictures from the start and one for page 0. Page 2 lies in the next spread, and its
  // generation moves on below without a drawing.
  EXPECT_EQ(*counting.calls, 3);
  EXPECT_EQ(thumbs.shown_generation(uid, 0), edited.generation);
  EXPECT_EQ(thumbs.shown_generation(uid, 2), edited.generation);
  // Undoing it draws the first page again, alone.
  ASSERT_TRUE(run_command_from_gui(state, "edit.undo", Value::empty_object()));
  look(0);
  look(2);
  wait_idle(thumbs, *window, open);
  EXPECT_EQ(*counting.calls, 4);
}

TEST_F(PagesPanel, TwoDocumentsKeepTheirOwnThumbnailsAndATallPageIsDrawnAtHalfTheScale) {
  // A page twice as high at half the scale gives a picture of the same height in pixels.
  EXPECT_DOUBLE_EQ(thumbnail_scale(1584, 2), thumbnail_scale(792, 2) / 2);
  CountingRender counting;
  PageThumbnails thumbs(counting.fn());
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::object({{"pages", 2}})));
  // Both references are taken after the second document is open, so adding its slot can't affect
  // them.
  const engine::DocumentSlot& first = state.engine.slots[0];
  const engine::DocumentSlot& second = state.engine.slots[1];
  ASSERT_NE(first.uid, second.uid);
  const std::set<std::uint64_t> open{first.uid, second.uid};
  (void)thumbs.lookup(*window, first.uid, first.generation, first.document, 0);
  (void)thumbs.lookup(*window, second.uid, second.generation, second.document, 0);
  wait_idle(thumbs, *window, open);
  EXPECT_EQ(*counting.calls, 2);
  // The page index is 0 in both, so the document's uid has to be part of the texture name, or one
  // picture would replace the other.
  EXPECT_NE(thumbnail_texture_name(first.uid, 0), thumbnail_texture_name(second.uid, 0));
  EXPECT_TRUE(window->textures().contains(thumbnail_texture_name(first.uid, 0)));
  EXPECT_TRUE(window->textures().contains(thumbnail_texture_name(second.uid, 0)));
}

TEST_F(PagesPanel, AnImageWiderThanTheLargestTextureIsShrunk) {
  images::Pixmap wide;
  // Twice the limit, so the picture must be halved. The height goes with it, from 4 to 2, which
  // keeps the proportions.
  wide.width = static_cast<std::uint32_t>(window->max_texture_side()) * 2;
  wide.height = 4;
  wide.pixels.assign(std::size_t{wide.width} * wide.height * 4, 0x80);
  load_texture_fitted(*window, "wide", wide);
  // The fitted picture is read back under the name it was loaded with; the checks below look at
  // its size and not at the colours.
  const uikit::Image* pixels = window->textures().pixels(window->textures().id("wide"));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->width, window->max_texture_side());
  EXPECT_EQ(pixels->height, 2);
}

}  // namespace
}  // namespace qw::desktop::pages
