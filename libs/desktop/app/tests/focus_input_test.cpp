// Keys go where the keyboard focus is, by real key and pointer events in
// the program's own frames: a drop-down of a panel opened over selected
// text takes what is typed next, and the story never sees it. The typed
// "-60" after Ctrl+A in the Kerning list replaced the story's 5,144
// characters, and every list of the Character section did the same.
#include <gtest/gtest.h>

#include <string>

#include "program_window.hpp"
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

}  // namespace
}  // namespace qw::desktop
