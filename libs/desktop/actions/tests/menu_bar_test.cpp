// The menu bar in a window without a display: a title clicked opens its
// menu, the user's hidden items stay out until Show All Menu Items, and a
// clicked entry runs as a menu runs it.
#include <gtest/gtest.h>

#include <imgui.h>

#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

struct Bar {
  std::unique_ptr<uikit::Window> window;
  AppState state = new_app_state(tools::make_engine(), {});
  float bar_left = 0;  // where the bar's titles begin in the window

  Bar() {
    auto w = uikit::Window::open_offscreen(1000, 700);
    EXPECT_TRUE(w) << (w ? "" : w.error().message);
    if (w) window = std::move(*w);
    install_interface_actions(state);
    std::size_t i =
        engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
    engine::activate_document_slot(state.engine, i);
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& w) {
        // As the program's frame sets it.
        w.set_right_to_left(right_to_left_language(state.ui.language));
        ImGui::SetNextWindowPos(ImVec2(bar_left, 0));
        ImGui::SetNextWindowSize(ImVec2(1000 - bar_left, 40));
        ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
        show_menu_bar(state, w);
        ImGui::End();
      });
  }
  std::optional<WidgetRect> rect(std::string_view name) { return find_widget_rect(window->widget_store(), name); }
  void click(std::string_view name) {
    std::optional<WidgetRect> r = rect(name);
    ASSERT_TRUE(r) << name;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames(4);
  }
};

TEST(MenuBar, HiddenItemsAndShowAll) {
  Bar bar;
  ASSERT_TRUE(bar.window);
  bar.state.ui.hidden_menu_items = {"View/Zoom In"};
  bar.frames();
  ASSERT_TRUE(bar.rect("menu:View"));
  bar.click("menu:View");
  EXPECT_TRUE(bar.rect("menu:View/Zoom Out"));
  EXPECT_FALSE(bar.rect("menu:View/Zoom In"));
  // Show All Menu Items shows it from then on, still listed as hidden.
  bar.click("menu:View/Show All Menu Items");
  EXPECT_TRUE(bar.state.ui.show_full_menus);
  bar.click("menu:View");
  EXPECT_TRUE(bar.rect("menu:View/Zoom In"));
  EXPECT_EQ(bar.state.ui.hidden_menu_items, std::vector<std::string>{"View/Zoom In"});
}

// The Help menu's labels are short: its rows take the menu's least width,
// 240 points, 320 in Arabic alone (Hebrew keeps 240).
TEST(MenuBar, MenusKeepTheirLeastWidth) {
  for (const auto& [language, least] :
       {std::pair<std::string_view, float>{"en", 240}, {"ar", 320}, {"he", 240}}) {
    Bar bar;
    ASSERT_TRUE(bar.window);
    bar.state.ui.language = std::string(language);
    bar.frames();
    bar.click("menu:Help");
    float widest = 0;
    for (const auto& [name, r] : recent_widget_rects(bar.window->widget_store()))
      if (name.starts_with("menu:Help/")) widest = std::max(widest, r.max.x - r.min.x);
    // The rows are the menu's width less its margin on both sides.
    const float padding = 2 * uikit::kMenuMargin;
    EXPECT_GE(widest + padding, least) << language;
    EXPECT_LT(widest + padding, least + 40) << language << ": the rows are wider than the menu needs";
  }
}

TEST(MenuBar, AClickedEntryRuns) {
  Bar bar;
  ASSERT_TRUE(bar.window);
  bar.frames();
  const bool rulers = bar.state.ui.rulers;
  bar.click("menu:View");
  bar.click("menu:View/Show/Hide Rulers");
  EXPECT_NE(bar.state.ui.rulers, rulers);
}

TEST(MenuBar, InArabicAMenuOpensLeftwardsAndItsSubmenuEntriesRun) {
  Bar bar;
  ASSERT_TRUE(bar.window);
  bar.state.ui.language = "ar";
  // Titles far enough from the window's left edge for a submenu to open
  // on that side.
  bar.bar_left = 500;
  bar.frames();
  bar.click("menu:Edit");
  std::optional<WidgetRect> title = bar.rect("menu:Edit");
  std::optional<WidgetRect> entry = bar.rect("menu:Edit/Interface Language");
  ASSERT_TRUE(title && entry);
  // The popup's right edge is the title's: its entries end under it.
  EXPECT_LE(entry->max.x, title->max.x + 1);
  EXPECT_GT(entry->max.x, title->max.x - 20);
  EXPECT_LT(entry->min.x, title->min.x);
  bar.click("menu:Edit/Interface Language");
  std::optional<WidgetRect> english = bar.rect("menu:Edit/Interface Language/English");
  ASSERT_TRUE(english);
  // Its submenu opens leftwards too, beside the menu (overlapping it by
  // the menus' margin at most).
  EXPECT_LT(english->min.x, entry->min.x);
  EXPECT_LE(english->max.x, entry->min.x + 8);
  EXPECT_GT(english->max.x, entry->min.x - 20);
  bar.click("menu:Edit/Interface Language/English");
  EXPECT_EQ(bar.state.ui.language, "");
}

TEST(ViewOptionsMenu, EntriesShowTheirStateAndAPickRunsTheAction) {
  Bar bar;
  ASSERT_TRUE(bar.window);
  bar.state.ui.rulers = true;
  bar.state.ui.baseline_grid = false;
  EXPECT_EQ(view_options_entry_text(bar.state, {"view.rulers", "Rulers"}), "\u2713  Rulers");
  EXPECT_EQ(view_options_entry_text(bar.state, {"view.baselineGrid", "Baseline Grid"}), "     Baseline Grid");
  EXPECT_EQ(view_options_entries().size(), 8u);
  bool open = false;
  auto frame = [&](bool open_it) {
    bar.window->frame([&](uikit::Window& w) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1000, 700));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      if (open_it) ImGui::OpenPopup("view options");
      open = ImGui::BeginPopup("view options");
      if (open) {
        show_view_options_menu(bar.state, w);
        ImGui::EndPopup();
      }
      ImGui::End();
    });
  };
  frame(true);
  frame(false);
  std::optional<WidgetRect> r = bar.rect("view_options:view.rulers");
  ASSERT_TRUE(r);
  const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
  for (auto events : {std::vector{uikit::mouse_move(x, y)}, std::vector{uikit::mouse_press(x, y)},
                      std::vector{uikit::mouse_release(x, y)}}) {
    bar.window->inject(events);
    frame(false);
  }
  frame(false);
  EXPECT_FALSE(bar.state.ui.rulers);
  EXPECT_FALSE(open);
}

// The Quick Apply palette opened while nothing else happens (a control
// request, a menu entry) takes the keyboard on its own frames, so the first
// key typed lands in its field instead of being spent on focusing it.
TEST(QuickApply, TheFirstKeyTypedAfterItOpensGoesIntoTheField) {
  Bar bar;
  bar.frames(2);
  bar.state.transients.quick_apply_query = "";
  // Frames as the main loop draws them: while input or a repaint waits.
  auto settle = [&] {
    for (int i = 0; i < 10; ++i) {
      bar.window->frame([&](uikit::Window& w) { show_quick_apply_palette(bar.state, w); });
      if (!bar.window->needs_frame()) break;
    }
  };
  settle();
  bar.window->inject({uikit::typed_text("z")});
  settle();
  EXPECT_EQ(bar.state.transients.quick_apply_query, "z");
}

// A style's row is laid out by the interface, so an Arabic name is shaped
// (the toolkit showed it as separate unjoined letters); in Arabic it
// stands at the row's right end with its kind at the left, in English at
// the left; the row keeps its 460 x 22.
TEST(QuickApply, AStyleRowIsShapedAndReadsFromTheRightInArabic) {
  for (const char* language : {"", "ar"}) {
    Bar bar;
    bar.state.ui.language = language;
    ASSERT_TRUE(engine::execute_command(bar.state.engine, "style.paragraph.create",
                                        json::parse(R"({"name": "\u0639\u0646\u0648\u0627\u0646"})").value()));
    bar.state.transients.quick_apply_query = "\u0639\u0646\u0648\u0627\u0646";
    auto frame = [&] { bar.window->frame([&](uikit::Window& w) { show_quick_apply_palette(bar.state, w); }); };
    for (int i = 0; i < 4; ++i) frame();
    std::optional<std::pair<std::string, WidgetRect>> row;
    for (const auto& [name, r] : recent_widget_rects(bar.window->widget_store()))
      if (name.starts_with("quickApply:") && name != "quickApply:query") row = {name, r};
    ASSERT_TRUE(row) << language << ": no row for the style";
    const WidgetRect& r = row->second;
    // The toolkit's row reaches half its item spacing past the row.
    const float spacing = (r.max.x - r.min.x - 460) / 2;
    EXPECT_GE(spacing, 0) << language;
    EXPECT_LE(spacing, 4) << language;
    EXPECT_GE(r.max.y - r.min.y, 22) << language;
    EXPECT_LE(r.max.y - r.min.y, 26) << language;
    const float middle = (r.min.x + r.max.x) / 2;
    const auto [left, right] = testing::laid_out_span(*bar.window, {r.min, ImVec2(middle, r.max.y)});
    const auto [left2, right2] = testing::laid_out_span(*bar.window, {ImVec2(middle, r.min.y), r.max});
    ASSERT_LT(left, right) << language << ": nothing laid out by the interface at the row's left";
    ASSERT_LT(left2, right2) << language << ": nothing laid out by the interface at the row's right";
    // Glyphs stand a point or two inside their pen's advance.
    if (*language) EXPECT_GE(right2, r.max.x - spacing - 4) << "the name does not end at the row's right end";
    else EXPECT_LE(left, r.min.x + spacing + 4) << "the name does not start at the row's left end";
  }
}

}  // namespace
}  // namespace qw::desktop
