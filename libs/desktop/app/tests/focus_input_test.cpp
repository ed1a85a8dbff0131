// Keys go where the keyboard focus is, by real key and pointer events in
// the program's own frames: a drop-down of a panel opened over selected
// text takes what is typed next, and the story never sees it. The typed
// "-60" after Ctrl+A in the Kerning list replaced the story's 5,144
// characters, and every list of the Character section did the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "program_window.hpp"
#include "qw/desktop/actions/control_requests.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/tool.hpp"

namespace qw::desktop {
namespace {

constexpr std::uint64_t kStory = 38;  // the sample's two-frame story on page 2

std::uint64_t story_length(ProgramWindow& p) {
  auto inspected = engine::execute_command(p.state().engine, "document.inspect", json::Value::empty_object());
  if (!inspected) return 0;
  for (const json::Value& s : *(*inspected)["stories"].as_array())
    if (s["id"].get_u64() == kStory) return s["length"].get_u64().value_or(0);
  return 0;
}

void select_text(ProgramWindow& p) {
  p.run("tool.select", R"({"tool": "type"})");
  p.run("text.select", R"({"story": 38, "anchor": 0, "focus": 20})");
}

TEST(FocusInput, TypingInAPanelsDropDownNeverReachesTheStory) {
  ProgramWindow p;
  p.run("layout.selectPage", R"({"page": 1})");
  select_text(p);
  const std::uint64_t before = story_length(p);
  ASSERT_GT(before, 5000u);
  // The drop-downs of the Properties panel's character rows: the lists
  // with an entry field and the lists without one.
  for (const char* name : {"ckern", "cstyle", "clanguage", "csize.presets", "clead.presets", "ctrack.presets"}) {
    SCOPED_TRACE(name);
    select_text(p);
    p.click(name);
    p.key(uikit::kKeyA, uikit::kModCtrl);
    p.type("-60");
    EXPECT_EQ(story_length(p), before);
    EXPECT_EQ(p.state().engine.tool->id(), "type") << "a typed letter ran a tool shortcut";
    p.key(uikit::kKeyEscape);
  }
}

TEST(FocusInput, TheKerningListsFieldTakesAValueTypedAtOnce) {
  ProgramWindow p;
  p.run("layout.selectPage", R"({"page": 1})");
  select_text(p);
  p.click("ckern");
  p.key(uikit::kKeyA, uikit::kModCtrl);
  p.type("-60");
  p.key(uikit::kKeyReturn);
  auto attrs = engine::execute_command(p.state().engine, "type.selectionAttrs", json::Value::empty_object());
  ASSERT_TRUE(attrs);
  const json::Value& kerning = (*attrs)["chars"]["kerning"];
  EXPECT_EQ(kerning["kind"].get_string(), std::optional<std::string_view>("manual")) << json::to_compact(*attrs).value_or("");
  EXPECT_EQ(kerning["value"].get_f64(), std::optional<double>(-60));
}

// What ui.inspect says is focused is where the keys go: after Enter in the
// Properties panel's size field the next letters go to the story, and the
// field is no longer listed as focused (it was, the toolkit keeping its
// focus there); typed into again, it is.
TEST(FocusInput, AFieldLeftByEnterIsNotListedAsFocused) {
  ProgramWindow p;
  p.run("layout.selectPage", R"({"page": 1})");
  select_text(p);
  auto focused = [&](std::string_view name) {
    const json::Value states = inspect_interface(p.state(), p.window.get())["widgetStates"];
    const json::Value* of = states.find(name);
    return of && of->is_array() && std::ranges::count(*of->as_array(), json::Value("focused")) == 1;
  };
  p.click("csize");
  EXPECT_TRUE(focused("csize"));
  p.key(uikit::kKeyA, uikit::kModCtrl);
  p.type("18");
  p.key(uikit::kKeyReturn);
  EXPECT_FALSE(focused("csize"));
  const std::uint64_t before = story_length(p);
  p.type("z");
  EXPECT_EQ(story_length(p), before - 19) << "the letter did not replace the 20 characters selected";
  p.click("csize");
  EXPECT_TRUE(focused("csize"));
}

TEST(FocusInput, AClickOnTheSearchFieldOpensQuickApplyForWhatIsTypedNext) {
  ProgramWindow p;
  const ScreenMode mode = p.state().ui.screen_mode;
  p.click("app_search");
  ASSERT_TRUE(p.state().transients.quick_apply_query);
  p.type("swatch");
  EXPECT_EQ(*p.state().transients.quick_apply_query, "swatch");
  EXPECT_EQ(p.state().engine.tool->id(), "selection") << "the letters ran the tools' shortcuts";
  EXPECT_EQ(p.state().ui.screen_mode, mode) << "W switched the screen mode";
}

// A click on a number field changed by dragging, without a drag, opens it
// for typing: the Colour panel's C field took no keys from a click, and
// "-60" typed after Ctrl+A replaced the selected story's text.
TEST(FocusInput, AClickOnADraggedNumberFieldTakesWhatIsTypedNext) {
  ProgramWindow p;
  p.run("window.panel.dock", R"({"panel": "color"})");
  p.frames(4);
  select_text(p);
  const std::uint64_t before = story_length(p);
  p.click("color_value_C");
  p.key(uikit::kKeyA, uikit::kModCtrl);
  p.type("40");
  p.key(uikit::kKeyReturn);
  EXPECT_EQ(story_length(p), before);
  const std::optional<WidgetRect> field = p.rect("color_value_C");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->value, std::optional<std::string>("40"));
}

// The keys typed after a click on a row of a panel's list are the list's:
// none reaches the story, the tools or the plain-key shortcuts. With a
// frame selected, Backspace after a click on a row in the Layers panel
// deleted the frame, and after Ctrl+A every frame on the spread.
TEST(FocusInput, KeysTypedAfterAClickOnAListRowNeverReachTheCanvas) {
  struct Row {
    const char* panel;
    const char* row;
  } rows[] = {
      {"layers", "layers.layer.1"},    {"pages", "pages.page.0"},         {"swatches", "swatch_row:[Paper]"},
      {"paragraphStyles", "pstyle.[Basic Paragraph]"}, {"links", "link_row0"},
  };
  ProgramWindow p;
  p.run("layout.selectPage", R"({"page": 1})");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    p.run("window.panel.dock", std::string(R"({"panel": ")") + r.panel + R"("})");
    p.frames(4);
    select_text(p);
    const std::uint64_t before = story_length(p);
    p.click(r.row);
    p.type("w5v");
    p.key(uikit::kKeyBackspace);
    p.key(uikit::kKeyReturn);
    EXPECT_EQ(story_length(p), before);
    EXPECT_EQ(p.state().engine.tool->id(), "type") << "a typed letter ran a tool shortcut";
  }
  p.run("tool.select", R"({"tool": "selection"})");
  p.run("selection.set", R"({"ids": [37]})");
  const auto items = [&] { return engine::active_slot(p.state().engine)->document->spreads[1]->items.size(); };
  const std::size_t before = items();
  p.run("window.panel.dock", R"({"panel": "layers"})");
  p.frames(4);
  p.click("layers.layer.1");
  p.key(uikit::kKeyBackspace);
  EXPECT_EQ(items(), before) << "Backspace deleted the frame";
  // Shortcuts held with the command key still run from the list.
  p.key(uikit::kKeyA, uikit::kModCtrl);
  EXPECT_GT(engine::active_slot(p.state().engine)->selection.items.size(), 1u);
  // A click on the canvas gives the keys back to it.
  const std::optional<ScreenRect> canvas = p.state().canvas_rect;
  ASSERT_TRUE(canvas);
  p.click_at(ImVec2(canvas->x0 + 8, canvas->y1 - 8));
  p.key(uikit::kKeyA + ('m' - 'a'));
  EXPECT_EQ(p.state().engine.tool->id(), "rectangle");
  // So does the closing of the list's panel.
  p.click("layers.layer.1");
  p.run("window.panel.close", R"({"panel": "layers"})");
  p.frames(3);
  p.key(uikit::kKeyA + ('v' - 'a'));
  EXPECT_EQ(p.state().engine.tool->id(), "selection") << "the closed list still held the keys";
}

// A person types at once after choosing a menu item; a slow frame reads
// the keys with the click on the item (and the moves to it) together.
// Every key reaches the story, after what the item put there, whichever
// frame the menu closes in.
TEST(FocusInput, KeysTypedAtOnceAfterAMenuItemReachTheStoryInOrder) {
  constexpr const char* kItem = "menu:Type/Insert Special Character/Markers/Current Page Number";
  struct Case {
    const char* name;
    bool moved_first;      // the pointer seen on the item before the click
    bool from_submenu;     // the move from the submenu's row read with it
  };
  const Case cases[] = {
      {"click read with the keys", true, false},
      {"move, click and keys read together", false, false},
      {"moves from the submenu, click and keys read together", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramWindow p;
    auto frame =
        engine::execute_command(p.state().engine, "frame.create", json::parse(R"({"rect": [72, 72, 400, 200]})").value());
    ASSERT_TRUE(frame);
    const std::uint64_t id = (*frame)["id"].get_u64().value_or(0);
    p.run("tool.select", R"({"tool": "type"})");
    p.run("text.placeCaret", R"({"frame": )" + std::to_string(id) + R"(, "point": [80, 80]})");
    auto inspected = engine::execute_command(p.state().engine, "document.inspect", json::Value::empty_object());
    ASSERT_TRUE(inspected);
    const std::uint64_t story = (*inspected)["selection"]["text"]["story"].get_u64().value_or(0);
    ASSERT_NE(story, 0u);

    p.click("menu:Type");
    p.move_to(p.centre("menu:Type/Insert Special Character"));
    const ImVec2 markers = p.centre("menu:Type/Insert Special Character/Markers");
    p.move_to(markers);
    const ImVec2 item = p.centre(kItem);
    if (c.moved_first) p.move_to(item);
    std::vector<uikit::Event> events;
    if (c.from_submenu) events.push_back(uikit::mouse_move(markers.x, markers.y));
    if (!c.moved_first) events.push_back(uikit::mouse_move(item.x, item.y));
    const int n = uikit::kKeyA + ('n' - 'a');
    for (uikit::Event e : {uikit::mouse_press(item.x, item.y), uikit::mouse_release(item.x, item.y),
                           uikit::key_press(uikit::kKeySpace), uikit::typed_text(" "), uikit::key_release(uikit::kKeySpace),
                           uikit::typed_text("\u00B7"), uikit::typed_text(" "), uikit::key_press(n), uikit::typed_text("n"),
                           uikit::key_release(n)})
      events.push_back(e);
    p.window->inject(std::move(events));
    p.settle();
    auto text = engine::execute_command(p.state().engine, "story.get",
                                        json::parse(R"({"story": )" + std::to_string(story) + "}").value());
    ASSERT_TRUE(text);
    EXPECT_EQ((*text)["text"].get_string(), std::optional<std::string_view>("\uE000 \u00B7 n"));
  }
}

}  // namespace
}  // namespace qw::desktop
