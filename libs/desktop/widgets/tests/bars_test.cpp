// The bars round the canvas: the rules they lay out and choose by, and the
// bars themselves in a window without a display, driven by clicks, with
// the commands they ran recorded.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <tuple>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/desktop/widgets/colour_actions.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

TEST(ToolsPanel, ColumnsFollowTheSettingAndTheRememberedHeight) {
  struct Case {
    bool double_column;
    std::optional<float> remembered;
    float available;
    ToolsColumns expected;
  };
  const Case cases[] = {
      {false, std::nullopt, 300, {1, 40, false}},  // the first frame
      {false, 700, 560, {2, 68, true}},            // one column did not fit
      {false, 700, 700, {1, 40, false}},           // fits again
      {true, 100, 900, {2, 68, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tools_columns(c.double_column, c.remembered, c.available), c.expected)
        << c.double_column << " " << c.remembered.value_or(-1) << " " << c.available;
}

TEST(ToolsPanel, TheProxyClickBringsTheSquareOnTopToTheFront) {
  struct Case {
    bool stroke_front, on_fill, on_stroke, in_fill, expected;
    const char* name;
  };
  const Case cases[] = {
      {false, false, true, true, false, "fill in front, click in the overlap"},
      {false, false, true, false, true, "fill in front, click on the stroke's own part"},
      {false, true, false, true, false, "fill in front, click on the fill"},
      {true, false, true, true, true, "stroke in front, click in the overlap"},
      {true, true, false, true, false, "stroke in front, click on the fill's own part"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stroke_front_after_click(c.stroke_front, c.on_fill, c.on_stroke, c.in_fill), c.expected) << c.name;
}

TEST(StatusBar, ZoomTextAndSpreadSteps) {
  EXPECT_EQ(status_zoom_text(1.5), "150% \u25BE");
  struct Case {
    std::optional<std::uint64_t> current;
    std::uint64_t count;
    std::uint64_t previous, next, last;
  };
  const Case cases[] = {{1, 3, 0, 2, 2}, {std::nullopt, 3, 0, 1, 2}, {0, 1, 0, 0, 0}, {2, 3, 1, 2, 2}};
  for (const Case& c : cases) {
    const SpreadSteps s = spread_steps(c.current, c.count);
    EXPECT_EQ(s.first, 0u);
    EXPECT_EQ(s.previous, c.previous);
    EXPECT_EQ(s.next, c.next);
    EXPECT_EQ(s.last, c.last);
  }
}

TEST(StatusBar, ErrorLabelAndDot) {
  struct Case {
    std::string_view language;
    std::size_t errors;
    std::string shown;
  } cases[] = {
      {"", 0, "No errors \u25BE"},
      {"", 1, "1 error \u25BE"},
      {"", 3, "3 errors \u25BE"},
      // Ukrainian hands the plural word to the count for one error too.
      {"uk", 1, translate_with_count("uk", "errors", 1) + " \u25BE"},
      {"uk", 5, translate_with_count("uk", "errors", 5) + " \u25BE"},
  };
  for (const Case& c : cases) EXPECT_EQ(status_errors_text(c.language, c.errors), c.shown) << c.language << c.errors;
  EXPECT_EQ(translate_with_count("uk", "errors", 1).find("1"), translate_with_count("uk", "errors", 1).size() - 1)
      << "the count after the word";
  EXPECT_EQ(status_error_dot_color(1), IM_COL32(235, 50, 50, 255));
  EXPECT_EQ(status_error_dot_color(0), IM_COL32(60, 200, 90, 255));
}

TEST(DocumentTabs, LabelsAndWidths) {
  EXPECT_EQ(tab_zoom_label(1.5, true, false), " @ 150%");
  EXPECT_EQ(tab_zoom_label(1.0, true, true), " @ 100% [Preview]");
  EXPECT_EQ(tab_zoom_label(0.5, false, true), " @ 50%");  // only the active tab says preview
  // Read from the right: the name, the zoom, the mode, each kept whole.
  EXPECT_EQ(right_to_left_tab_label("Untitled-1", true, 1.26, true, true),
            "\u200F*\u2068Untitled-1\u2069 \u2068@ 126%\u2069 \u2068[Preview]\u2069");
  EXPECT_EQ(right_to_left_tab_label("\u0645\u0644\u0641", false, 0.5, false, true), "\u200F\u2068\u0645\u0644\u0641\u2069 \u2068@ 50%\u2069");
  EXPECT_EQ(document_tab_width(20, 40, true, 260), 210);
  EXPECT_EQ(document_tab_width(20, 40, false, 260), 150);
  EXPECT_EQ(document_tab_width(400, 40, false, 260), 260);
  EXPECT_EQ(document_tab_width(20, 40, true, 120), 120);  // never wider than the strip
}

// The whole frame of bars in a window without a display.
class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = uikit::Window::open_offscreen(1000, 900);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
    state = new_app_state(tools::make_engine(), {});
    state.services.try_interface_command = [](AppState& s, std::string_view id, const json::Value& params) {
      return run_colour_action(s, id, params);
    };
  }
  void frame() {
    window->frame([&](uikit::Window& win) {
      ImRect region(ImVec2(0, 0), ImVec2(1000, 900));
      show_app_bar(state, win, region);
      show_status_bar(state, win, region);
      show_tools_panel(state, win, region);
      if (engine::active_slot(state.engine)) show_document_tabs(state, win, region);
      left = region;
      if (over) over();
    });
  }
  ImVec2 centre_of(std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r ? ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2) : ImVec2(-1, -1);
  }
  void click(std::string_view name, uikit::MouseButton button = uikit::MouseButton::left) {
    const ImVec2 p = centre_of(name);
    window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y, button),
                    uikit::mouse_release(p.x, p.y, button)});
    for (int i = 0; i < 4; ++i) frame();
  }
  // The commands run since the test started recording them.
  std::vector<std::string> commands() const {
    std::vector<std::string> ids;
    EXPECT_TRUE(state.command_record) << "the test records no commands";
    if (!state.command_record) return ids;
    for (const CommandCallRecord& c : *state.command_record) ids.push_back(c.id);
    return ids;
  }
  std::unique_ptr<uikit::Window> window;
  AppState state;
  ImRect left;
  // Drawn after the bars in each frame, in front of them.
  std::function<void()> over;
};

// In the Arabic interface's fonts an Arabic run and a Latin one on one row
// stand on the same baseline: the Latin letters stood on the row's foot
// and sank below the Arabic ones, so a file's name before its Arabic
// reason on the status line was cut by the bar.
TEST_F(Bars, RunsOfArabicAndLatinLettersShareTheBaseline) {
  fonts::ensure_font_catalogue(fonts::font_database());
  ASSERT_TRUE(setup_interface_fonts(*window, "ar"));
  struct Case {
    const char* text;
    float size;
  };
  // Letters without descenders: their ink ends on the baseline.
  const Case cases[] = {{"mmm \u0627\u0627\u0627", 10.5f}, {"\u0627\u0627\u0627 mmm", 13}, {"xx: \u0627\u0627", 18}};
  for (const Case& c : cases) {
    std::vector<float> bottoms;  // per piece, its ink's lowest point
    window->frame([&](uikit::Window& w) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(600, 200));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      const uikit::BidiTextRef t = uikit::layout_bidi_text(w, c.text, text_format(c.size, IM_COL32_WHITE));
      ImDrawList* dl = ImGui::GetWindowDrawList();
      if (t->rows.size() == 1 && t->rows[0].pieces.size() == 2)
        for (const uikit::TextPiece& p : t->rows[0].pieces) {
          const int first = dl->VtxBuffer.Size;
          uikit::BidiText one = *t;
          one.rows[0].pieces = {p};
          uikit::draw_bidi_text(w, dl, one, ImVec2(20, 40));
          float bottom = 0;
          for (int i = first; i < dl->VtxBuffer.Size; ++i) bottom = std::max(bottom, dl->VtxBuffer[i].pos.y);
          bottoms.push_back(bottom);
        }
      ImGui::End();
    });
    ASSERT_EQ(bottoms.size(), 2u) << c.text << ": not one row of two runs";
    EXPECT_NEAR(bottoms[0], bottoms[1], 1.5f) << c.text;
  }
}

TEST_F(Bars, TheBarsTakeTheirStripsAndTheTitleNamesTheDocument) {
  frame();
  frame();
  EXPECT_EQ(app_bar_title(state), "Omvex Rodove");
  // The app bar 43 high, the status bar 17, the tools panel 40 wide.
  EXPECT_EQ(left.Min.y, 43);
  EXPECT_EQ(left.Max.y, 900 - 17);
  EXPECT_EQ(left.Min.x, 40);
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  EXPECT_TRUE(app_bar_title(state).starts_with("Omvex Rodove \u2014 "));
  frame();
  EXPECT_EQ(left.Min.y, 43 + 28);  // and the tab strip
  frame();
  const std::optional<WidgetRect> dot = find_widget_rect(window->widget_store(), "status_error_dot");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->max.x - dot->min.x, 9);
  EXPECT_EQ(dot->value, std::optional<std::string>("No errors \u25BE"));
  // The preflight profile stands 12 points after the last spread step, the
  // dot 8 after the profile.
  const std::optional<WidgetRect> last = find_widget_rect(window->widget_store(), "status_last");
  const std::optional<WidgetRect> profile = find_widget_rect(window->widget_store(), "status_profile");
  ASSERT_TRUE(last && profile);
  EXPECT_FLOAT_EQ(profile->min.x - last->max.x, 12);
  EXPECT_FLOAT_EQ(dot->min.x - profile->max.x, 8);
}

// A window in front of the status bar (a menu, a list or a tooltip that
// reaches down over it) shows whole across the bar's top edge: the edge
// was drawn over every window, a line through the menu's last rows.
TEST_F(Bars, TheStatusBarsEdgeStaysBehindWhatStandsInFront) {
  constexpr ImU32 kFill = IM_COL32(200, 40, 40, 255);
  over = [&] {
    ImGui::SetNextWindowPos(ImVec2(400, 860));
    ImGui::SetNextWindowSize(ImVec2(200, 40));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kFill);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("in_front", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
  };
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_EQ(left.Max.y, 900 - 17);
  auto shot = window->screenshot(1);
  ASSERT_TRUE(shot);
  for (int y = 900 - 17 - 3; y <= 900 - 17 + 3; ++y) {
    const std::uint8_t* px = &shot->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot->width) + 500) * 4];
    EXPECT_EQ(IM_COL32(px[0], px[1], px[2], 255), kFill) << "row " << y;
  }
  // Nothing in front, the edge shows.
  over = nullptr;
  for (int i = 0; i < 3; ++i) frame();
  shot = window->screenshot(1);
  ASSERT_TRUE(shot);
  bool edge = false;
  for (int y = 900 - 17 - 1; y <= 900 - 17 + 1; ++y) {
    const std::uint8_t* px = &shot->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot->width) + 500) * 4];
    const std::uint8_t* below = &shot->rgba[(static_cast<std::size_t>(y + 3) * static_cast<std::size_t>(shot->width) + 500) * 4];
    edge = edge || px[0] != below[0];
  }
  EXPECT_TRUE(edge) << "no edge drawn at the status bar's top";
}

// The menus open from the app bar's row, inside its scroll area, whose own
// window has no padding: a menu keeps the popups' padding all the same, so
// its entries stand clear of its border rather than on it.
// A command the engine refuses, and a file that does not open, are told
// on the status line in the interface's language, the command's name and
// the file's name as they are: the engine's words were English in every
// language.
TEST_F(Bars, ARefusalReadsInTheInterfacesLanguage) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  auto status_line = [&] {
    frame();
    frame();
    const uikit::AccessTree tree = uikit::build_access_tree(window->widget_store(), "t", ImVec2(1000, 900));
    const auto bar = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                  [](const uikit::AccessNode& n) { return n.role == uikit::AccessRole::status_bar; });
    return bar == tree.nodes.end() ? std::string("(no status bar)") : bar->name;
  };
  const std::string missing = (std::filesystem::temp_directory_path() / "qw-no-such-folder" / "gone.qwd").string();
  struct Case {
    const char* language;
    const char* undo;
    const char* open;
  };
  const Case cases[] = {
      // The command refused is named by its menu label, not its id.
      {"de", "\u201eRückgängig\u201c ist gerade nicht verfügbar: nichts zum Rückgängigmachen",
       ": Datei oder Ordner nicht gefunden"},
      {"ja", "「取り消し」は現在使用できません: 取り消す操作がありません",
       ": そのようなファイルやフォルダーはありません"},
  };
  for (const Case& c : cases) {
    state.ui.language = c.language;
    EXPECT_FALSE(run_command_from_gui(state, "edit.undo", Value::empty_object()));
    EXPECT_EQ(status_line(), c.undo) << c.language;
    EXPECT_FALSE(run_file_command(state, "file.open", Value::object({{"path", missing}})));
    EXPECT_EQ(status_line(), missing + c.open) << c.language;
    state.dialog.reset();
  }
}

TEST_F(Bars, MenusOpenedFromTheAppBarKeepThePopupPadding) {
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  ASSERT_GT(padding.x, 0);
  std::optional<ImVec2> title, inset;
  bar_services(state).menu_bar = [&](AppState&, uikit::Window&) {
    if (ImGui::Button("probe")) ImGui::OpenPopup("probe_menu");
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    title = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
    if (ImGui::BeginPopup("probe_menu")) {
      const ImVec2 at = ImGui::GetCursorScreenPos(), corner = ImGui::GetWindowPos();
      inset = ImVec2(at.x - corner.x, at.y - corner.y);
      ImGui::Selectable("entry");
      ImGui::EndPopup();
    }
  };
  frame();
  frame();
  ASSERT_TRUE(title);
  window->inject({uikit::mouse_move(title->x, title->y), uikit::mouse_press(title->x, title->y),
                  uikit::mouse_release(title->x, title->y)});
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_TRUE(inset) << "the menu did not open";
  EXPECT_EQ(inset->x, padding.x);
  EXPECT_EQ(inset->y, padding.y);
}

// The menu bar is drawn in a row whose buttons have an inner margin of
// 7 × 3 and whose items stand with no spacing between them, inside them or
// of an indent; a menu's entries take the interface's own style back.
TEST_F(Bars, TheMenuRowHasItsMarginAndNoSpacingAndItsMenusTheInterfacesOwn) {
  struct Seen {
    ImVec2 padding, spacing, inner;
    float indent = -1;
  };
  const auto seen_now = [] {
    const ImGuiStyle& s = ImGui::GetStyle();
    return Seen{s.FramePadding, s.ItemSpacing, s.ItemInnerSpacing, s.IndentSpacing};
  };
  const Seen own = seen_now();
  std::optional<Seen> row, body;
  bar_services(state).menu_bar = [&](AppState&, uikit::Window&) {
    row = seen_now();
    const uikit::MenuBodyStyle body_style;
    body = seen_now();
  };
  frame();
  ASSERT_TRUE(row && body) << "the bar drew no menu bar";
  EXPECT_EQ(row->padding.x, 7);
  EXPECT_EQ(row->padding.y, 3);
  EXPECT_EQ(row->spacing.x, 0);
  EXPECT_EQ(row->spacing.y, 0);
  EXPECT_EQ(row->inner.x, 0);
  EXPECT_EQ(row->inner.y, 0);
  EXPECT_EQ(row->indent, 0);
  ASSERT_GT(own.spacing.y, 0);
  ASSERT_GT(own.indent, 0);
  for (const auto& [what, value, expected] :
       {std::tuple{"padding", body->padding, own.padding}, std::tuple{"spacing", body->spacing, own.spacing},
        std::tuple{"inner spacing", body->inner, own.inner}}) {
    EXPECT_EQ(value.x, expected.x) << what;
    EXPECT_EQ(value.y, expected.y) << what;
  }
  EXPECT_EQ(body->indent, own.indent);
  // Nothing of the row's style outlives the bar.
  const Seen after = seen_now();
  EXPECT_EQ(after.spacing.y, own.spacing.y);
  EXPECT_EQ(after.padding.x, own.padding.x);
}

TEST_F(Bars, TabsActivateAndADirtyTabsCrossAsks) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 10, 10})}})));
  state.command_record.emplace();
  frame();
  frame();
  click("doctab0");
  EXPECT_EQ(commands(), std::vector<std::string>{"file.activate"});
  EXPECT_EQ(state.engine.active, 0u);
  // The second document has unsaved changes: its cross asks first.
  click("docclose1");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->id, "closeDocument");
  EXPECT_EQ(state.engine.slots.size(), 2u);
  // The question names the tab's document, so that its Don't Save closes
  // that one (and not the active one).
  const std::uint64_t asked = state.engine.slots[1].uid;
  EXPECT_EQ(state.dialog->fields["uid"].get_u64(), asked);
  ASSERT_TRUE(commit_close_document(state, true));
  ASSERT_EQ(state.engine.slots.size(), 1u);
  EXPECT_NE(state.engine.slots[0].uid, asked);
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  frame();
  frame();
  // The first has none: its cross closes it, and activates nothing.
  state.dialog.reset();
  state.command_record->clear();
  click("docclose0");
  EXPECT_EQ(commands(), std::vector<std::string>{"file.close"});
  EXPECT_EQ(state.engine.slots.size(), 1u);
}

// In Arabic the bars run from the right: Home and the menus at the right
// end of the application bar, the language toggle and the workspace at the
// left; the first tab at the right edge with its cross at its right; the
// status bar's zoom rightmost. A click on a mirrored control does what it
// did before.
TEST_F(Bars, InArabicTheBarsRunFromTheRight) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  auto rect = [&](std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  };
  // Pairs that swap sides: the first stands left of the second left to
  // right, right of it in Arabic.
  const std::pair<const char*, const char*> pairs[] = {
      {"app_home", "app_language"}, {"app_language", "app_workspace"}, {"doctab0", "doctab1"},
      {"docclose0", "doctab1"},     {"status_zoom", "status_page"},    {"status_first", "status_last"},
  };
  for (const char* language : {"", "ar"}) {
    state.ui.language = language;
    for (int i = 0; i < 3; ++i) frame();
    const bool rtl = *language != 0;
    for (const auto& [first, second] : pairs)
      EXPECT_EQ(rect(first).min.x > rect(second).min.x, rtl) << first << " and " << second << " in " << language;
    const WidgetRect tab = rect("doctab0"), cross = rect("docclose0");
    EXPECT_EQ(cross.min.x > (tab.min.x + tab.max.x) / 2, rtl) << "the cross at the tab's start";
    if (rtl) {
      EXPECT_NEAR(tab.max.x, 1000, 1);
      EXPECT_GT(rect("app_home").max.x, 1000 - 20);
      EXPECT_LT(rect("app_language").min.x, 300);
    }
  }
  // The second document has no unsaved changes: its mirrored cross closes it.
  state.command_record.emplace();
  click("docclose1");
  EXPECT_EQ(commands(), std::vector<std::string>{"file.close"});
  EXPECT_EQ(state.engine.slots.size(), 1u);
}

// The Share button is a control like its neighbours: listed and named for
// assistive technology, and a click says how to share.
TEST_F(Bars, TheShareButtonIsNamedAndTellsHowToShare) {
  for (int i = 0; i < 3; ++i) frame();
  const uikit::AccessTree tree = uikit::build_access_tree(window->widget_store(), "t", ImVec2(1000, 900));
  const auto share = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                  [](const uikit::AccessNode& n) { return n.id == "app_share"; });
  ASSERT_NE(share, tree.nodes.end());
  EXPECT_EQ(share->name, "Share");
  click("app_share");
  EXPECT_EQ(state.last_command_error, "Export a PDF, IDML or package to share \u2014 no cloud account needed.");
}

// The application bar is mirrored in Arabic alone: in Hebrew Home and the
// menus stay at the left and the language toggle at the right.
TEST_F(Bars, TheApplicationBarIsMirroredInArabicAlone) {
  for (const char* language : {"", "he", "ar"}) {
    state.ui.language = language;
    for (int i = 0; i < 3; ++i) frame();
    const auto home = find_widget_rect(window->widget_store(), "app_home");
    const auto toggle = find_widget_rect(window->widget_store(), "app_language");
    ASSERT_TRUE(home && toggle);
    EXPECT_EQ(home->min.x > toggle->min.x, std::string_view(language) == "ar") << language;
  }
}

// The workspace menu names a built-in workspace in the interface's
// language and one the user saved as it was saved, also when its name is a
// word the interface translates.
TEST_F(Bars, TheWorkspaceMenuTranslatesOnlyTheBuiltInWorkspaces) {
  window->keep_plain_texts(true);
  state.ui.language = "de";
  const auto label = [&](const char* workspace) {
    state.ui.workspace = workspace;
    for (int i = 0; i < 3; ++i) frame();
    const uikit::AccessTree tree = uikit::build_access_tree(window->widget_store(), "t", ImVec2(1000, 900));
    const auto menu = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                   [](const uikit::AccessNode& n) { return n.id == "app_workspace"; });
    return menu == tree.nodes.end() ? std::string("(no workspace menu)") : menu->name;
  };
  EXPECT_EQ(label("Essentials"), "Grundlagen \u25BE");
  EXPECT_EQ(label("Share"), "Share \u25BE");
  EXPECT_EQ(label("Home"), "Home \u25BE");
}

// The workspace menu hangs below its button and the zoom menu, at the foot
// of the window, stands on its button, in both reading directions: opened
// at the pointer, each covered its own button.
TEST_F(Bars, TheBarsMenusOpenBesideTheirButtons) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ImRect menu;
  const auto body = [&](AppState&, uikit::Window&) {
    for (const char* entry : {"Advanced", "Book", "Essentials", "Typography", "Reset Essentials"}) ImGui::MenuItem(entry);
    menu = ImGui::GetCurrentWindow()->Rect();
  };
  bar_services(state).workspace_menu = body;
  bar_services(state).zoom_level_menu = body;
  for (const char* language : {"", "ar"}) {
    state.ui.language = language;
    for (int i = 0; i < 3; ++i) frame();
    for (const char* button : {"app_workspace", "status_zoom"}) {
      menu = ImRect();
      click(button);
      const WidgetRect r = *find_widget_rect(window->widget_store(), button);
      ASSERT_GT(menu.GetHeight(), 40) << button << " in '" << language << "'";
      const bool below = std::string_view(button) == "app_workspace";
      EXPECT_NEAR(below ? menu.Min.y : menu.Max.y, below ? r.max.y : r.min.y, 0.5)
          << button << " in '" << language << "': the menu " << menu.Min.y << "–" << menu.Max.y << ", its button "
          << r.min.y << "–" << r.max.y;
      EXPECT_TRUE(menu.Max.x >= r.min.x && menu.Min.x <= r.max.x) << button << " stands beside its menu";
      // A click away closes it.
      window->inject({uikit::mouse_move(500, 450), uikit::mouse_press(500, 450, uikit::MouseButton::left),
                      uikit::mouse_release(500, 450, uikit::MouseButton::left)});
      for (int i = 0; i < 3; ++i) frame();
    }
  }
}

// The right-hand group keeps its width from the frame before: a workspace
// of a longer name widens it, and that frame is built again once, after
// which the bar stays still. Where the bar is narrower than the menus and
// the group together, the group stands past the menus, not over them (the
// bar then scrolls).
TEST_F(Bars, TheRightHandGroupFollowsItsWidth) {
  for (int i = 0; i < 3; ++i) frame();
  const WidgetRect before = *find_widget_rect(window->widget_store(), "app_language");
  EXPECT_EQ(window->discard_reason(), "");
  state.ui.workspace = "Printing and Proofing";
  frame();
  EXPECT_EQ(window->discard_reason(), "app bar: the right-hand controls changed width");
  const WidgetRect after = *find_widget_rect(window->widget_store(), "app_language");
  EXPECT_LT(after.min.x, before.min.x - 50);
  frame();
  EXPECT_EQ(window->discard_reason(), "");

  // Menus 700 wide in a bar of 1000: no room for both.
  bar_services(state).menu_bar = [](AppState&, uikit::Window& w) {
    (void)allocate("wide_menus", 700, 22, {.heard = uikit::AccessibleName("Menus")});
    (void)w;
  };
  for (int i = 0; i < 3; ++i) frame();
  const WidgetRect menus = *find_widget_rect(window->widget_store(), "wide_menus");
  const WidgetRect toggle = *find_widget_rect(window->widget_store(), "app_language");
  EXPECT_GE(toggle.min.x, menus.max.x);
}

TEST(BarScroll, TheFloatingHandleShowsWhatPartOfTheBarIsInView) {
  struct Case {
    float visible, content, scroll;
    FloatingHandle expected;
  };
  const Case cases[] = {
      {1000, 1000, 0, {4, 996}},        // everything shows: the whole track
      {1000, 2000, 0, {4, 500}},        // half in view, at the start
      {1000, 2000, 1000, {500, 996}},   // at the end
      {1000, 2000, 5000, {500, 996}},   // a scroll past the end stays at it
      {1000, 1e6f, 0, {4, 16}},         // never shorter than 12
  };
  for (const Case& c : cases) {
    const FloatingHandle h = floating_handle(4, 996, c.visible, c.content, c.scroll);
    EXPECT_FLOAT_EQ(h.min, c.expected.min) << c.content << " " << c.scroll;
    EXPECT_FLOAT_EQ(h.max, c.expected.max) << c.content << " " << c.scroll;
  }
}

// Where the menus and the group are wider than the window, a drag on the
// floating bar along the app bar's foot scrolls them: the wheel was the
// only way.
TEST_F(Bars, TheAppBarsFloatingScrollBarScrollsItByDrag) {
  bar_services(state).menu_bar = [](AppState&, uikit::Window&) {
    (void)allocate("wide_menus", 1800, 22, {.heard = uikit::AccessibleName("Menus")});
  };
  state.command_record.emplace();
  ImRect area;
  over = [&] {
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).find("/app_bar_scroll") != std::string_view::npos) area = w->Rect();
  };
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_GT(area.GetWidth(), 0);
  const float before = find_widget_rect(window->widget_store(), "wide_menus")->min.x;
  const ImVec2 at(area.Min.x + 10, area.Max.y - 1);
  window->inject({uikit::mouse_move(at.x, at.y), uikit::mouse_press(at.x, at.y, uikit::MouseButton::left)});
  for (int i = 0; i < 2; ++i) frame();
  window->inject({uikit::mouse_move(at.x + 100, at.y)});
  for (int i = 0; i < 2; ++i) frame();
  window->inject({uikit::mouse_release(at.x + 100, at.y, uikit::MouseButton::left)});
  for (int i = 0; i < 3; ++i) frame();
  const float after = find_widget_rect(window->widget_store(), "wide_menus")->min.x;
  EXPECT_LT(after, before - 100);  // the contents move faster than the handle
  EXPECT_TRUE(commands().empty());
}

TEST_F(Bars, ToolButtonsAndTheFooterRunTheirCommands) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  state.command_record.emplace();
  frame();
  frame();
  click("tool_type");
  EXPECT_EQ(commands(), std::vector<std::string>{"tool.select"});
  EXPECT_EQ((*state.command_record)[0].params, Value::object({{"tool", "type"}}));
  state.command_record->clear();
  click("proxy_swap_btn");
  click("proxy_apply");
  // Nothing selected: the fill shows "[None]", so the one apply button
  // applies none.
  EXPECT_EQ(commands(), (std::vector<std::string>{"object.swapFillStroke", "color.swapFillStroke", "object.fill",
                                                   "color.applyNone"}));
  // The stroke square's own corner brings the stroke to the front.
  auto stroke = find_widget_rect(window->widget_store(), "proxy_stroke");
  ASSERT_TRUE(stroke);
  const ImVec2 corner(stroke->max.x - 3, stroke->max.y - 3);
  window->inject({uikit::mouse_move(corner.x, corner.y), uikit::mouse_press(corner.x, corner.y),
                  uikit::mouse_release(corner.x, corner.y)});
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_TRUE(state.transients.stroke_front);
}

// The top of a widget drawn in the last frame; 0, and a failure, when it
// was not drawn.
float widget_top(uikit::Window& window, std::string_view name) {
  const std::optional<WidgetRect> r = find_widget_rect(window.widget_store(), name);
  EXPECT_TRUE(r) << name;
  return r ? r->min.y : 0.f;
}

// The tool buttons stand in rows 25 points apart (24 and the column's one
// point of spacing), 3 points under the column toggle; a separator adds 5;
// the footer begins 8 under the last row.
TEST_F(Bars, ToolRowsAreOnePointApart) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  frame();
  frame();
  auto top = [&](std::string_view name) { return widget_top(*window, name); };
  const std::optional<WidgetRect> toggle = find_widget_rect(window->widget_store(), "tools_column_toggle");
  ASSERT_TRUE(toggle);
  EXPECT_FLOAT_EQ(top("tool_selection"), toggle->max.y + 1 + 2);
  EXPECT_FLOAT_EQ(top("tool_directSelection") - top("tool_selection"), 25);
  // After Content Collector a separator, then the type tools.
  EXPECT_FLOAT_EQ(top("tool_type") - top("tool_contentCollector"), 25 + 5);
  EXPECT_FLOAT_EQ(top("proxy_default"), top("tool_zoom") + 25 + 8);
}

// Across a row the buttons stand 8 points in from the panel's left and 4
// apart, in one column and in two (where they stood centred in 30-point
// cells, at 7 and 37); with two columns the content tools take a button
// each.
TEST_F(Bars, ToolButtonsStandEightInAndFourApart) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  struct Case {
    bool two_columns;
    float panel_width;
    std::vector<std::pair<const char*, float>> lefts;
  } cases[] = {{false, 40, {{"tool_selection", 8}, {"tool_type", 8}, {"tool_zoom", 8}}},
               {true,
                68,
                {{"tool_selection", 8},
                 {"tool_directSelection", 36},
                 {"tool_contentCollector", 8},
                 {"tool_contentPlacer", 36},
                 {"tool_type", 8},
                 {"tool_line", 36}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.two_columns ? "two columns" : "one column");
    state.ui.tools_double_column = c.two_columns;
    frame();
    frame();
    EXPECT_FLOAT_EQ(left.Min.x, c.panel_width);
    for (const auto& [name, x] : c.lefts) {
      const std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
      ASSERT_TRUE(r) << name;
      EXPECT_FLOAT_EQ(r->min.x, x) << name;
      EXPECT_FLOAT_EQ(r->max.x - r->min.x, 24) << name;
    }
  }
}

// The footer's rows stand one under another at their heights and gaps; a
// separator is a line that takes no room.
TEST_F(Bars, TheFootersRowsKeepTheirHeightsAndGaps) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  frame();
  frame();
  auto top = [&](std::string_view name) { return widget_top(*window, name); };
  const float y = top("proxy_default");
  EXPECT_FLOAT_EQ(top("proxy_fill"), y + 11 + 2);
  EXPECT_FLOAT_EQ(top("proxy_fmt0"), y + 11 + 2 + 31 + 3);
  const float apply = y + 11 + 2 + 31 + 3 + 13 + 5;
  EXPECT_FLOAT_EQ(top("proxy_apply"), apply);
  // The View Options area after 6, 4, the line and 5; the screen modes
  // after 4, the line and 5, a 21-high button centred in its 22.
  EXPECT_FLOAT_EQ(top("view_options"), apply + 21 + 15);
  EXPECT_FLOAT_EQ(top("screen_mode"), apply + 21 + 15 + 24 + 9 + 0.5f);
}

// The first frame of a window too short for one column is laid out again
// before it is shown: that same frame has two columns; the next is built
// once.
TEST_F(Bars, AShortWindowTurnsTheToolsToTwoColumns) {
  auto short_frame = [&] {
    ImRect region;
    window->frame([&](uikit::Window& win) {
      region = ImRect(ImVec2(0, 0), ImVec2(900, 560));
      show_tools_panel(state, win, region);
    });
    return region.Min.x;
  };
  EXPECT_EQ(short_frame(), 68);
  EXPECT_EQ(window->discard_reason(), "tools panel: one column does not fit");
  EXPECT_EQ(short_frame(), 68);
  EXPECT_EQ(window->discard_reason(), "");
  // A tall window keeps one column and is built once.
  ImRect tall;
  window->frame([&](uikit::Window& win) {
    tall = ImRect(ImVec2(0, 0), ImVec2(900, 900));
    show_tools_panel(state, win, tall);
  });
  EXPECT_EQ(tall.Min.x, 40);
  EXPECT_EQ(window->discard_reason(), "");
}

TEST_F(Bars, ToolGroupsFlyOutToggleColumnsAndOpenPolygonSettings) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  state.command_record.emplace();
  frame();
  frame();
  // The column toggle asks for two columns, and again for one.
  click("tools_column_toggle");
  EXPECT_TRUE(state.ui.tools_double_column);
  frame();
  EXPECT_EQ(left.Min.x, 68);
  click("tools_column_toggle");
  EXPECT_FALSE(state.ui.tools_double_column);

  // Holding the pen group's button opens its flyout; a tool picked there
  // is selected and then shown by the group's button.
  const ImVec2 pen = centre_of("tool_pen");
  window->inject({uikit::mouse_move(pen.x, pen.y), uikit::mouse_press(pen.x, pen.y)});
  for (int i = 0; i < 30 && !find_widget_rect(window->widget_store(), "flyout_tool_deleteAnchor"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frame();
  }
  window->inject({uikit::mouse_release(pen.x, pen.y)});
  frame();
  ASSERT_TRUE(find_widget_rect(window->widget_store(), "flyout_tool_deleteAnchor")) << "the flyout did not open";
  // Each tool a row 24 high with its icon, label and shortcut, one under
  // the other (they were selectable texts as wide as the longest), all at
  // least 210 wide and as wide as the widest label needs: "Convert
  // Direction Point Tool" shows whole beside its Shift+C.
  const WidgetRect pen_row = *find_widget_rect(window->widget_store(), "flyout_tool_pen");
  const WidgetRect delete_row = *find_widget_rect(window->widget_store(), "flyout_tool_deleteAnchor");
  const WidgetRect convert_row = *find_widget_rect(window->widget_store(), "flyout_tool_convertDirection");
  EXPECT_GE(delete_row.max.x - delete_row.min.x, 210);
  EXPECT_EQ(convert_row.max.x - convert_row.min.x, delete_row.max.x - delete_row.min.x);
  EXPECT_EQ(delete_row.max.y - delete_row.min.y, 24);
  EXPECT_EQ(delete_row.min.x, pen_row.min.x);
  EXPECT_GE(delete_row.min.y, pen_row.max.y);
  EXPECT_EQ(delete_row.label, "Delete Anchor Point Tool");
  state.command_record->clear();
  click("flyout_tool_deleteAnchor");
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->back().params, Value::object({{"tool", "deleteAnchor"}}));
  frame();
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "tool_deleteAnchor"));

  // A double click on the Polygon tool opens its settings, filled from the
  // tool's own.
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", "polygon"}})));
  frame();
  frame();
  const ImVec2 poly = centre_of("tool_polygon");
  window->inject({uikit::mouse_move(poly.x, poly.y), uikit::mouse_press(poly.x, poly.y),
                  uikit::mouse_release(poly.x, poly.y)});
  frame();
  window->inject({uikit::mouse_press(poly.x, poly.y), uikit::mouse_release(poly.x, poly.y)});
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->id, "polygonSettings");

  // A double click on a transform tool opens its command's form, as the
  // Object menu does, and runs nothing: the command needs its amounts.
  const std::pair<const char*, const char*> transforms[] = {
      {"selection", "cmd:transform.move"}, {"rotate", "cmd:transform.rotate"},
      {"scale", "cmd:transform.scale"}, {"shear", "cmd:transform.shear"}};
  for (const auto& [tool, form] : transforms) {
    // A click away first, so that this tool's clicks are not counted with
    // the last tool's at the same place.
    window->inject({uikit::mouse_move(600, 500), uikit::mouse_press(600, 500), uikit::mouse_release(600, 500)});
    frame();
    state.dialog.reset();
    ASSERT_TRUE(run_command_from_gui(state, "tool.select", Value::object({{"tool", tool}})));
    frame();
    frame();
    state.command_record->clear();
    const ImVec2 at = centre_of("tool_" + std::string(tool));
    window->inject({uikit::mouse_move(at.x, at.y), uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y)});
    frame();
    window->inject({uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y)});
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_TRUE(state.dialog) << tool;
    EXPECT_EQ(state.dialog->id, form);
    for (const CommandCallRecord& call : *state.command_record) EXPECT_FALSE(call.id.starts_with("transform.")) << call.id;
  }
}

TEST_F(Bars, TheColumnToggleIsInertWhileOneColumnDoesNotFit) {
  auto short_frame = [&] {
    window->frame([&](uikit::Window& win) {
      ImRect region(ImVec2(0, 0), ImVec2(900, 560));
      show_tools_panel(state, win, region);
    });
  };
  for (int i = 0; i < 3; ++i) short_frame();
  auto toggle = find_widget_rect(window->widget_store(), "tools_column_toggle");
  ASSERT_TRUE(toggle);
  const ImVec2 p((toggle->min.x + toggle->max.x) / 2, (toggle->min.y + toggle->max.y) / 2);
  window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y)});
  for (int i = 0; i < 3; ++i) short_frame();
  EXPECT_FALSE(state.ui.tools_double_column);
}

}  // namespace
}  // namespace qw::desktop
