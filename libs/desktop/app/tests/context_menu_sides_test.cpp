// Context menus in English, Arabic and Hebrew, opened by a real secondary
// click in a window without a display: left to right a menu opens with its
// top-left corner at the pointer, right to left with its top-right corner
// there; near the window's edge the right-to-left menu goes where the
// left-to-right one goes near the other edge, mirrored; submenus open
// towards the reading start; entries are shaped against the menu's right
// edge; and a mirrored entry sends what it sends in English.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/canvas/canvas.hpp"
#include "qw/desktop/canvas/rulers.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/panels/layers/layers_panel.hpp"
#include "qw/desktop/panels/pages/pages_panel.hpp"
#include "qw/desktop/panels/styles/style_panels.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widgets.hpp"
#include "right_click_fixture.hpp"

namespace qw::desktop::testing {
namespace {

using Body = PanelDriver::Body;

constexpr int kWidth = 600, kHeight = 800;

// A panel button as wide as the window, so a click can open its menu
// anywhere across it.
void layers_button(AppState& state, uikit::Window& window) {
  layers_panel_button(state, window, ImVec2(static_cast<float>(window.width_points()) - 20, 0));
}

// The canvas with its rulers, the horizontal one standing for the row.
void canvas(AppState& state, uikit::Window& window) {
  show_canvas(state, window);
  if (state.canvas_rect)
    uikit::region({.name = "ruler"}, ImVec2(state.canvas_rect->x0, state.canvas_rect->y0 - kRulerThickness + 2),
                  ImVec2(state.canvas_rect->x1, state.canvas_rect->y0 - 2));
}

// The open menu at `depth` (0 the menu itself, 1 its submenu) as shown.
std::optional<ImRect> open_menu(int depth = 0) {
  const ImGuiContext& g = *GImGui;
  if (g.OpenPopupStack.Size <= depth) return std::nullopt;
  const ImGuiWindow* w = g.OpenPopupStack[depth].Window;
  if (!w || !w->Active || w->Hidden) return std::nullopt;
  return w->Rect();
}

// A panel body drawn in the driver's panel window, or a body that draws
// windows of its own (the canvas, which the panel window would cover)
// drawn bare.
struct Harness {
  PanelWindow p;
  Body bare;
  Harness(Body body, bool own_windows)
      : p(own_windows ? Body([](AppState&, uikit::Window&) {}) : body, kWidth, kHeight) {
    if (own_windows) bare = std::move(body);
  }
  void frames(int n) {
    if (!bare) return p.driver.frames(n);
    for (int i = 0; i < n; ++i)
      p.window->frame([&](uikit::Window& w) {
        w.set_right_to_left(right_to_left_language(p.state.ui.language));
        bare(p.state, w);
      });
  }
  std::optional<WidgetRect> widget(std::string_view name) {
    frames(2);
    return find_widget_rect(p.window->widget_store(), name);
  }
  void press(ImVec2 at, uikit::MouseButton button = uikit::MouseButton::left) {
    for (auto events : {std::vector{uikit::mouse_move(at.x, at.y)}, std::vector{uikit::mouse_press(at.x, at.y, button)},
                        std::vector{uikit::mouse_release(at.x, at.y, button)}}) {
      p.window->inject(events);
      frames(1);
    }
    frames(2);
  }
  bool click(std::string_view name, uikit::MouseButton button = uikit::MouseButton::left) {
    const std::optional<WidgetRect> r = widget(name);
    if (!r) return false;
    press(ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2), button);
    return true;
  }
  void hover(std::string_view name) {
    const std::optional<WidgetRect> r = widget(name);
    ASSERT_TRUE(r) << name;
    const ImVec2 at((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2);
    p.window->inject({uikit::mouse_move(at.x, at.y)});
    frames(4);
  }
};

std::string text_of(const CommandCallRecord& r) { return r.id + " " + compact(r.params); }

struct Menu {
  const char* what;
  Body body;
  bool own_windows;
  std::function<std::string(const AppState&)> row;  // right-clicked
  std::string entry;                                // then clicked
  std::function<void(PanelWindow&)> setup = {};     // after the shared document
  // Whether Hebrew draws it as English does, mirrored; the rulers' and a
  // condition's menus take shaped entries only right to left (and a
  // condition's menu a menu's padding).
  bool drawn_as_in_english = true;
};

std::vector<Menu> menus() {
  auto fixed = [](std::string name) { return [name](const AppState&) { return name; }; };
  return {
      {"a layer row's menu", [](AppState& s, uikit::Window& w) { layers::show_layers_panel(s, w); }, false,
       [](const AppState& s) { return "layers.layer." + std::to_string(layer_id(s, "Layer 1")); },
       "layer_menu.Hide Others"},
      {"a style row's menu", [](AppState& s, uikit::Window& w) { styles::show_style_list_panel(s, w, true); }, false,
       fixed("pstyle.Headline"), "style_menu.style.paragraph.apply"},
      {"a page thumbnail's menu", [](AppState& s, uikit::Window& w) { pages::show_pages_panel(s, w); }, false,
       fixed("pages.page.0"), "page_menu.Duplicate Spread"},
      {"a swatch row's menu", [](AppState& s, uikit::Window& w) { panels::show_swatches_panel(s, w); }, false,
       fixed("swatch_row:Teal"), "swatch_menu.delete"},
      {"a panel button's menu", layers_button, false, fixed("button"), "panel_menu.float"},
      {"a ruler's units menu", canvas, true, fixed("ruler"), "ruler_units.picas", {}, false},
      {"a condition's menu", [](AppState& s, uikit::Window& w) { interactive::show_conditions_panel(s, w); }, false,
       fixed("cond_name:Draft"), "cond_menu.delete",
       [](PanelWindow& p) { p.run("condition.new", R"({"name": "Draft"})"); }, false},
  };
}

const char* const kLanguages[] = {"", "ar", "he"};

// A menu of the table opened by a right click on its row at the x that
// `at` picks from the row's rectangle, in the middle of the row's height.
struct RightClicked {
  std::unique_ptr<Harness> h;
  std::string what;
  WidgetRect row;
  ImVec2 pointer;
  std::optional<ImRect> menu;  // as shown; none when none opened
};
RightClicked right_click(const Menu& m, const char* language, const std::function<float(const WidgetRect&)>& at) {
  RightClicked c{std::make_unique<Harness>(m.body, m.own_windows),
                 std::string(m.what) + " in " + (*language ? language : "English")};
  PanelWindow& p = c.h->p;
  p.state.ui.language = language;
  fill(p);
  if (m.setup) m.setup(p);
  (void)p.sent();
  const std::optional<WidgetRect> row = c.h->widget(m.row(p.state));
  if (!row) {
    ADD_FAILURE() << c.what << ": no row " << m.row(p.state);
    return c;
  }
  c.row = *row;
  c.pointer = ImVec2(std::round(at(*row)), std::round((row->min.y + row->max.y) / 2));
  c.h->press(c.pointer, uikit::MouseButton::right);
  c.menu = open_menu();
  return c;
}

// At the middle of its row each menu opens from the pointer towards the
// reading start; its entries are laid out against the menu's right edge in
// Arabic and Hebrew; and the entry clicked sends the same command in each
// language.
TEST(ContextMenuSides, MenusOpenFromThePointerTowardsTheReadingStart) {
  for (const Menu& m : menus()) {
    std::vector<std::string> english;
    for (const char* language : kLanguages) {
      const RightClicked c = right_click(m, language, [](const WidgetRect& r) { return (r.min.x + r.max.x) / 2; });
      const std::string& what = c.what;
      ASSERT_TRUE(c.menu) << what << ": no menu open";
      EXPECT_NEAR(c.menu->Min.y, c.pointer.y, 1.5f) << what;
      if (right_to_left_language(language)) {
        // A menu wider than the room left of the pointer stays inside the
        // window, against its left edge.
        if (c.menu->GetWidth() + 8 <= c.pointer.x) {
          EXPECT_NEAR(c.menu->Max.x, c.pointer.x, 1.5f) << what << ": its right edge is not at the pointer";
        } else {
          EXPECT_LE(c.menu->Min.x, 8.0f) << what << ": wider than its room, it is not against the window's edge";
          EXPECT_GE(c.menu->Min.x, 0.0f) << what << ": it runs out of the window";
        }
      } else {
        EXPECT_NEAR(c.menu->Min.x, c.pointer.x, 1.5f) << what << ": its left edge is not at the pointer";
      }
      const std::optional<WidgetRect> entry = c.h->widget(m.entry);
      ASSERT_TRUE(entry) << what << ": no entry " << m.entry;
      // A toolkit row reaches half its spacing past the menu's padding.
      EXPECT_GE(entry->min.x, c.menu->Min.x - 5) << what;
      EXPECT_LE(entry->max.x, c.menu->Max.x + 5) << what;
      if (right_to_left_language(language)) {
        const auto [left, right] = laid_out_span(*c.h->p.window, *entry, GImGui->OpenPopupStack[0].Window->DrawList);
        ASSERT_LT(left, right) << what << ": the entry is not laid out by the interface";
        EXPECT_LT(entry->max.x - right, left - entry->min.x) << what << ": the entry's text is not at its right";
      }
      EXPECT_EQ(c.h->p.sent().size(), 0u) << what << ": the right click itself sent a command";
      ASSERT_TRUE(c.h->click(m.entry)) << what;
      std::vector<std::string> got;
      for (const CommandCallRecord& r : c.h->p.sent()) got.push_back(text_of(r));
      EXPECT_FALSE(got.empty()) << what << ": the entry sent nothing";
      if (!*language) english = got;
      else EXPECT_EQ(got, english) << what << " sent otherwise than in English";
      EXPECT_FALSE(open_menu()) << what << ": the menu stayed open after the pick";
    }
  }
}

// Near the edge it would run past, a menu goes where the toolkit puts it:
// right to left near the left edge as left to right near the right edge,
// mirrored. Hebrew shows the English texts, so its menus are as wide as
// the English ones and each stands exactly where the English one stands
// reflected across the window.
TEST(ContextMenuSides, NearTheEdgeAMenuIsTheMirrorOfTheEnglishOne) {
  for (const Menu& m : menus()) {
    std::optional<ImRect> english;
    for (const char* language : {"", "he", "ar"}) {
      const bool rtl = right_to_left_language(language);
      // Near the edge the menu opens towards.
      const RightClicked c =
          right_click(m, language, [rtl](const WidgetRect& r) { return rtl ? r.min.x + 12 : r.max.x - 12; });
      const std::string& what = c.what;
      // A page thumbnail does not reach the window's edges.
      if (c.row.max.x - c.row.min.x < kWidth / 2) break;
      ASSERT_TRUE(c.menu) << what << ": no menu open";
      EXPECT_GE(c.menu->Min.x, 0) << what << ": the menu runs past the window's left edge";
      EXPECT_LE(c.menu->Max.x, kWidth) << what << ": the menu runs past the window's right edge";
      if (!*language) {
        english = c.menu;
        continue;
      }
      ASSERT_TRUE(english);
      EXPECT_NEAR(c.menu->Min.x, kWidth - english->Max.x, 1.5f) << what << ": not against the mirrored edge";
      if (language == std::string("he") && m.drawn_as_in_english) {
        EXPECT_NEAR(c.menu->Max.x, kWidth - english->Min.x, 1.5f) << what;
      }
      EXPECT_NEAR(c.menu->Min.y, english->Min.y, 1.5f) << what;
    }
  }
}

// The rulers' units menu, opened over the canvas (whose window has no
// padding), keeps a menu's margin right of its widest entry, so "Inches
// Decimal" shows whole rather than cut at the menu's edge.
TEST(ContextMenuSides, TheRulersUnitsMenuShowsItsWidestEntryWhole) {
  Harness h(canvas, true);
  fill(h.p);
  const std::optional<WidgetRect> ruler = h.widget("ruler");
  ASSERT_TRUE(ruler);
  h.press(ImVec2((ruler->min.x + ruler->max.x) / 2, (ruler->min.y + ruler->max.y) / 2), uikit::MouseButton::right);
  const std::optional<ImRect> menu = open_menu();
  ASSERT_TRUE(menu) << "no units menu open";
  const std::optional<WidgetRect> entry = h.widget("ruler_units.inchesDecimal");
  ASSERT_TRUE(entry);
  const std::vector<std::string> texts = ruler_units_menu_texts("", geom::Unit::kPicas);
  float width = 0;
  h.p.window->frame([&](uikit::Window&) { width = ImGui::CalcTextSize(texts[3].c_str()).x; });
  const ImGuiStyle style;
  // The toolkit's row starts half its item spacing before its text.
  const float text_start = entry->min.x + std::floor(style.ItemSpacing.x / 2);
  EXPECT_NEAR(menu->Max.x - (text_start + width), uikit::kMenuMargin, 1)
      << texts[3] << " ends at " << text_start + width << ", the menu at " << menu->Max.x;
  EXPECT_EQ(text_start - menu->Min.x, uikit::kMenuMargin) << "the entries do not keep the menu's margin";
}

// How far the entries of the open menu at `depth` stand inside its edges:
// where its rows start, left and top, and where its widest one ends.
struct Margins {
  float left = -1, top = -1, right = -1;
};
Margins open_menu_margins(int depth) {
  const ImGuiContext& g = *GImGui;
  if (g.OpenPopupStack.Size <= depth || !g.OpenPopupStack[depth].Window) return {};
  const ImGuiWindow* w = g.OpenPopupStack[depth].Window;
  return {w->DC.CursorStartPos.x - w->Pos.x, w->DC.CursorStartPos.y - w->Pos.y,
          w->Pos.x + w->Size.x - w->ContentRegionRect.Max.x};
}

// Every kind of menu keeps the menus' margin on each side, whatever
// padding the window it opens over set: the context menus of the panels
// and the canvas, a submenu, the menu bar's menus and their submenus, a
// dropdown's list and the tools' flyouts (inside panels they had none,
// elsewhere the toolkit's 8 points).
TEST(ContextMenuSides, EveryKindOfMenuKeepsTheMenusMargin) {
  auto expect_margins = [](const std::string& what, int depth) {
    const Margins m = open_menu_margins(depth);
    EXPECT_EQ(m.left, uikit::kMenuMargin) << what << ": left";
    EXPECT_EQ(m.top, uikit::kMenuMargin) << what << ": top";
    EXPECT_EQ(m.right, uikit::kMenuMargin) << what << ": right";
  };
  for (const Menu& m : menus()) {
    const RightClicked c = right_click(m, "", [](const WidgetRect& r) { return (r.min.x + r.max.x) / 2; });
    ASSERT_TRUE(c.menu) << c.what;
    expect_margins(c.what, 0);
  }
  {
    Harness h(layers_button, false);
    fill(h.p);
    const std::optional<WidgetRect> button = h.widget("button");
    ASSERT_TRUE(button);
    h.press(ImVec2(60, button->min.y + 5), uikit::MouseButton::right);
    h.hover("panel_menu.group");
    ASSERT_TRUE(open_menu(1)) << "no Group with submenu";
    expect_margins("the Group with submenu", 1);
  }
  {
    Harness h(show_menu_bar, false);
    fill(h.p);
    ASSERT_TRUE(h.click("menu:Window"));
    ASSERT_TRUE(open_menu(0)) << "no Window menu";
    expect_margins("the Window menu", 0);
    h.hover("menu:Window/Workspace");
    ASSERT_TRUE(open_menu(1)) << "no Workspace submenu";
    expect_margins("the Workspace submenu", 1);
  }
  {
    const std::vector<std::string> options = {"One", "Two"};
    Harness h([&](AppState&, uikit::Window& w) { (void)dropdown_select(w, "pick", uikit::AccessibleName("Pick"), "One", options, 0, 120); }, false);
    ASSERT_TRUE(h.click("pick"));
    ASSERT_TRUE(open_menu(0)) << "no dropdown list";
    expect_margins("a dropdown's list", 0);
  }
  {
    Harness h(
        [](AppState& s, uikit::Window& w) {
          ImRect region(ImVec2(0, 0), ImVec2(kWidth, kHeight));
          show_tools_panel(s, w, region);
        },
        true);
    fill(h.p);
    ASSERT_TRUE(h.click("tool_pen", uikit::MouseButton::right));
    ASSERT_TRUE(open_menu(0)) << "no flyout";
    expect_margins("the pen tools' flyout", 0);
    // Its rows are drawn by the interface, not the toolkit: they start at
    // the margin itself.
    const std::optional<WidgetRect> row = h.widget("flyout_tool_pen");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->min.x - open_menu()->Min.x, uikit::kMenuMargin);
  }
}

// The "Group with" submenu of a panel button's menu opened at `x` (its
// menu and itself as shown); and the commands a pick of the Pages panel in
// it sent.
struct Opened {
  std::optional<ImRect> menu, submenu;
  std::vector<std::string> sent;
};
Opened open_group_with(const char* language, float x) {
  Harness h(layers_button, false);
  h.p.state.ui.language = language;
  fill(h.p);
  Opened o;
  const std::optional<WidgetRect> button = h.widget("button");
  if (!button) return o;
  h.press(ImVec2(x, button->min.y + 5), uikit::MouseButton::right);
  h.hover("panel_menu.group");
  o.menu = open_menu(0);
  o.submenu = open_menu(1);
  if (h.click("panel_menu.group.pages"))
    for (const CommandCallRecord& r : h.p.sent()) o.sent.push_back(text_of(r));
  return o;
}

// A submenu opens on its menu's right left to right and on its left right
// to left, meeting its menu's edge and covering none of it; a pick in it
// sends what it sends in English. Without room on that side it flips to
// the other, as a left-to-right one does near the right edge.
TEST(ContextMenuSides, SubmenusOpenTowardsTheReadingStart) {
  std::vector<std::string> english;
  for (const char* language : kLanguages) {
    const bool rtl = right_to_left_language(language);
    const std::string what = *language ? language : "English";
    // Room on the reading start's side.
    const Opened roomy = open_group_with(language, rtl ? kWidth - 60 : 60);
    ASSERT_TRUE(roomy.menu && roomy.submenu) << what << ": no submenu open";
    if (rtl) EXPECT_NEAR(roomy.submenu->Max.x, roomy.menu->Min.x, 1.5f) << what;
    else EXPECT_NEAR(roomy.submenu->Min.x, roomy.menu->Max.x, 1.5f) << what;
    EXPECT_FALSE(roomy.sent.empty()) << what;
    if (!*language) english = roomy.sent;
    else EXPECT_EQ(roomy.sent, english) << what;
    // None there: it flips.
    const Opened cramped = open_group_with(language, rtl ? 60 : kWidth - 60);
    ASSERT_TRUE(cramped.menu && cramped.submenu) << what << ": no submenu open";
    if (rtl) EXPECT_NEAR(cramped.submenu->Min.x, cramped.menu->Max.x, 1.5f) << what << " did not flip";
    else EXPECT_NEAR(cramped.submenu->Max.x, cramped.menu->Min.x, 1.5f) << what << " did not flip";
  }
}

}  // namespace
}  // namespace qw::desktop::testing
