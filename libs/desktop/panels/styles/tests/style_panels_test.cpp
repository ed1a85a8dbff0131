// The style panels: their sections, header, row commands and menus, and
// the paragraph panel in a window without a display.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/styles/style_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::styles {
namespace {

using json::Value;

TEST(StyleSections, UngroupedFirstThenGroupsSorted) {
  const std::vector<std::string> names{"Heads/Title", "[No Paragraph Style]", "[Basic Paragraph]", "Heads/Display/Big",
                                       "Body", "Heads/Sub", "Aside/Note"};
  EXPECT_EQ(style_sections(names, true),
            (std::vector<StyleSection>{{std::nullopt, {"[Basic Paragraph]", "Body"}},
                                       {"Aside", {"Aside/Note"}},
                                       {"Heads", {"Heads/Title", "Heads/Sub"}},
                                       {"Heads/Display", {"Heads/Display/Big"}}}));
  // The character panel keeps every ungrouped name.
  EXPECT_EQ(style_sections({"[None]", "Em"}, false).front().names, (std::vector<std::string>{"[None]", "Em"}));
  EXPECT_EQ(style_short_name("Heads/Display/Big"), "Big");
  EXPECT_FALSE(style_is_editable(false, "[None]"));
  EXPECT_TRUE(style_is_editable(true, "[None]"));
  EXPECT_FALSE(style_is_editable(true, "[No Paragraph Style]"));
}

TEST(StyleHeader, NamesTheStyleWithOverridesOrNoText) {
  const Value attrs = Value::object({{"paragraphStyle", "Body"}, {"paraOverrides", 2}, {"characterStyle", "[None]"},
                                     {"charOverrides", 0}});
  EXPECT_EQ(style_header_text("en", current_style(attrs, true)), "Body+");
  EXPECT_EQ(style_header_text("en", current_style(attrs, false)), "[None]");
  EXPECT_EQ(style_header_text("en", current_style(std::nullopt, true)), "No text selected");
  EXPECT_EQ(style_header_text("en", current_style(Value::object({{"paragraphStyle", Value()}}), true)),
            "No text selected");
}

TEST(StyleMenus, EntriesByStyleAndKind) {
  auto labels = [](const std::vector<StyleCommand>& entries) {
    std::vector<std::string> out;
    for (const StyleCommand& e : entries) out.push_back(e.label);
    return out;
  };
  EXPECT_EQ(labels(style_context_entries("en", true, "[Basic Paragraph]", std::nullopt)),
            (std::vector<std::string>{"Edit \"[Basic Paragraph]\"\u2026", "Apply \"[Basic Paragraph]\""}));
  EXPECT_EQ(labels(style_context_entries("en", false, "[None]", std::string("[None]"))),
            (std::vector<std::string>{"Apply \"[None]\"", "Break Link to Style"}));
  const std::vector<StyleCommand> title = style_context_entries("en", true, "Heads/Title", std::nullopt);
  EXPECT_EQ(labels(title), (std::vector<std::string>{"Edit \"Title\"\u2026", "Apply \"Title\"", "Move to Group", "",
                                                     "Delete Paragraph Style\u2026"}));
  EXPECT_EQ(title[0].params, Value::object({{"name", "Heads/Title"}}));
  EXPECT_EQ(title[1].params, Value::object({{"name", "Heads/Title"}}));
  EXPECT_EQ(title[4].id, "deleteParagraphStyle");
  EXPECT_TRUE(title[4].dialog);
  const std::vector<StyleCommand> linked = style_context_entries("en", true, "Body", std::string("Body"));
  EXPECT_EQ(linked[2].params, Value::object({{"kind", "paragraph"}}));

  // Two levels deep: out of the group, or into the outer one; not into its own.
  const std::vector<StyleCommand> groups =
      style_group_entries("en", true, "Heads/Display/Big", {"Heads", "Heads/Display"});
  EXPECT_EQ(labels(groups), (std::vector<std::string>{"[No Group]", "Heads"}));
  EXPECT_EQ(groups[0].params,
            Value::object({{"kind", "paragraph"}, {"names", Value::array({"Heads/Display/Big"})}, {"group", ""}}));
  EXPECT_EQ(labels(style_group_entries("en", false, "Em", {"Heads"})), (std::vector<std::string>{"Heads"}));
}

class ParagraphStylePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
    ASSERT_TRUE(run_command_from_gui(state, "style.paragraph.create", Value::object({{"name", "Heads/Title"}})));
    ASSERT_TRUE(run_command_from_gui(
        state, "frame.create",
        Value::object({{"rect", Value::array({0, 0, 200, 100})}, {"content", "text"}, {"text", "Hello"}})));
    state.command_record.emplace();
  }
  void frame() { panel.frame(); }
  // A click with `mods` held; with `keys` off the modifiers come with the
  // press and release only, as a control request's click brings them.
  void click(std::string_view name, std::uint16_t mods = 0, bool keys = true) {
    auto r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    std::vector<uikit::Event> events{uikit::mouse_move(x, y)};
    if (mods && keys) events.push_back(uikit::key_press(226, mods));  // left Alt
    uikit::Event press = uikit::mouse_press(x, y), release = uikit::mouse_release(x, y);
    press.mods = release.mods = mods;
    events.push_back(press);
    events.push_back(release);
    if (mods && keys) events.push_back(uikit::key_release(226, 0));
    window->inject(events);
    for (int i = 0; i < 6; ++i) frame();
  }
  // Right-clicks the row of Heads/Title and rests the pointer on Move to
  // Group, so its submenu is open.
  void open_group_menu() {
    frame();
    frame();
    auto r = find_widget_rect(window->widget_store(), "pstyle.Heads/Title");
    ASSERT_TRUE(r);
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y, uikit::MouseButton::right),
                    uikit::mouse_release(x, y, uikit::MouseButton::right)});
    for (int i = 0; i < 4; ++i) frame();
    auto group = find_widget_rect(window->widget_store(), "style_menu.group");
    ASSERT_TRUE(group);
    window->inject({uikit::mouse_move((group->min.x + group->max.x) / 2, (group->min.y + group->max.y) / 2)});
    for (int i = 0; i < 6; ++i) frame();
  }
  testing::PanelWindow panel{[](AppState& s, uikit::Window& w) { show_style_list_panel(s, w, true); }, 300, 600};
  AppState& state = panel.state;
  std::unique_ptr<uikit::Window>& window = panel.window;
};

TEST_F(ParagraphStylePanel, AClickAppliesAndAltClearsOverrides) {
  frame();
  frame();
  // The grouped style is a row of its section; [No Paragraph Style] is none.
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "pstyle.Heads/Title"));
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "pstyle.[No Paragraph Style]"));
  click("pstyle.Heads/Title");
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->back().id, "style.paragraph.apply");
  EXPECT_EQ(state.command_record->back().params, Value::object({{"name", "Heads/Title"}, {"clearOverrides", false}}));
  click("pstyle.[Basic Paragraph]", uikit::kModAlt);
  EXPECT_EQ(state.command_record->back().params,
            Value::object({{"name", "[Basic Paragraph]"}, {"clearOverrides", true}}));
  // ui.click {"alt": true}: Alt with the click alone, never pressed as a
  // key; the row read the toolkit's live Alt and applied without clearing.
  click("pstyle.Heads/Title", uikit::kModAlt, false);
  EXPECT_EQ(state.command_record->back().params, Value::object({{"name", "Heads/Title"}, {"clearOverrides", true}}));
}

// The context menu's new-group field: a group name in Arabic typed there
// shows shaped once the caret leaves it, is edited in stored order when the
// caret is back, and Enter files the style in it under that name.
TEST_F(ParagraphStylePanel, AnArabicNewGroupShowsShapedAndIsSentAsTyped) {
  open_group_menu();
  if (HasFatalFailure()) return;
  click("style_menu.new_group");
  window->inject({uikit::typed_text("عناوين")});
  for (int i = 0; i < 3; ++i) frame();
  auto field = find_widget_rect(window->widget_store(), "style_menu.new_group");
  ASSERT_TRUE(field);
  EXPECT_EQ(testing::edited_text(), "عناوين");
  EXPECT_EQ(testing::laid_out_vertices_in(*window, *field), 0);

  // A click on the menu beside the field takes the caret out of it.
  const float beside = field->min.x - 3, middle = (field->min.y + field->max.y) / 2;
  window->inject({uikit::mouse_move(beside, middle), uikit::mouse_press(beside, middle),
                  uikit::mouse_release(beside, middle)});
  for (int i = 0; i < 3; ++i) frame();
  field = find_widget_rect(window->widget_store(), "style_menu.new_group");
  ASSERT_TRUE(field);
  EXPECT_EQ(ImGui::GetInputTextState(ImGui::GetActiveID()), nullptr);
  EXPECT_GT(testing::laid_out_vertices_in(*window, *field), 0);
  EXPECT_TRUE(state.command_record->empty());

  click("style_menu.new_group");
  window->inject({uikit::key_press(uikit::kKeyEnd), uikit::key_release(uikit::kKeyEnd),
                  uikit::key_press(uikit::kKeyReturn), uikit::key_release(uikit::kKeyReturn)});
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ(state.command_record->back().id, "style.group");
  EXPECT_EQ(state.command_record->back().params,
            Value::object({{"kind", "paragraph"}, {"names", Value::array({"Heads/Title"})}, {"group", "عناوين"}}));
}

// The Move to Group entries are laid out as the menu's others are, so an
// Arabic group reads joined (the toolkit's own items showed it unshaped in
// their small font): out of the group, into another group, never into its
// own; a pick files the style under the group's stored name.
TEST_F(ParagraphStylePanel, MoveToGroupEntriesAreShapedAndFileTheStyle) {
  const std::string arabic = "\u0645\u0644\u0627\u062d\u0638\u0627\u062a";
  ASSERT_TRUE(run_command_from_gui(state, "style.paragraph.create", Value::object({{"name", arabic + "/Small"}})));
  state.command_record->clear();
  open_group_menu();
  if (HasFatalFailure()) return;
  for (const std::string& name : {std::string("style_menu.no_group"), "style_menu.to_group." + arabic}) {
    auto entry = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(entry) << name;
    EXPECT_GT(testing::laid_out_vertices_in(*window, *entry, false), 0) << name;
  }
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "style_menu.to_group.Heads"));
  click("style_menu.to_group." + arabic);
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ(state.command_record->back().id, "style.group");
  EXPECT_EQ(state.command_record->back().params,
            Value::object({{"kind", "paragraph"}, {"names", Value::array({"Heads/Title"})}, {"group", arabic}}));
}

// With more groups than the screen is tall, the submenu stays beside its
// entry, its first row level with it, and scrolls within the screen, where
// the toolkit moved it to the top of the screen.
TEST_F(ParagraphStylePanel, ATallGroupMenuScrollsBesideItsEntry) {
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(run_command_from_gui(state, "style.paragraph.create",
                                     Value::object({{"name", fmt::format("Later {:02}/Body", i)}})));
  open_group_menu();
  if (HasFatalFailure()) return;
  auto entry = find_widget_rect(window->widget_store(), "style_menu.group");
  auto first = find_widget_rect(window->widget_store(), "style_menu.no_group");
  ASSERT_TRUE(entry && first);
  EXPECT_NEAR(first->min.y, entry->min.y, 3.0f);
  const ImGuiWindow* submenu = nullptr;
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if ((w->Flags & ImGuiWindowFlags_ChildMenu) && w->Active) submenu = w;
  ASSERT_NE(submenu, nullptr);
  EXPECT_LE(submenu->Pos.y + submenu->Size.y, 600.0f);
  EXPECT_GT(submenu->ScrollMax.y, 0.0f);
}

// A group's heading shows its name shaped, as the rows do (the toolkit's
// own heading drew it unshaped and in its small font); a click closes the
// section, and the character panel, drawn in the same window, keeps its
// own state for a group of the same name.
TEST(StylePanels, GroupHeadingsAreShapedAndOpenAndCloseByKind) {
  testing::PanelWindow both{[](AppState& s, uikit::Window& w) {
                              show_style_list_panel(s, w, true);
                              show_style_list_panel(s, w, false);
                            },
                            300, 600};
  const std::string group = "عناوين";
  both.run("file.new");
  both.run("style.paragraph.create", Value::object({{"name", group + "/Lead"}}));
  both.run("style.character.create", Value::object({{"name", group + "/Em"}}));
  both.state.command_record.emplace();
  both.frame();
  both.frame();
  const std::string heading = style_group_heading_id(true, group);
  auto r = both.widget(heading);
  ASSERT_TRUE(r) << heading;
  EXPECT_GT(testing::laid_out_vertices_in(*both.window, *r), 0);
  EXPECT_TRUE(both.widget("pstyle." + group + "/Lead"));
  ASSERT_TRUE(both.click(heading));
  EXPECT_FALSE(both.widget("pstyle." + group + "/Lead"));
  EXPECT_TRUE(both.widget(style_group_heading_id(false, group)));
  EXPECT_TRUE(both.widget("cstyle." + group + "/Em"));
  EXPECT_TRUE(both.sent().empty());
  ASSERT_TRUE(both.click(heading));
  EXPECT_TRUE(both.widget("pstyle." + group + "/Lead"));
}

}  // namespace
}  // namespace qw::desktop::styles
