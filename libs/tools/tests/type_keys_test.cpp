// The type tool's keys in a table: Tab and Shift+Tab walk the cells as a
// user types a table in, through the engine's key path.
#include "qw/engine/interaction.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

// The caret's cell as "row,col", or "none" out of a table.
std::string caret_cell(Fixture& f) {
  const auto& text = f.slot().selection.text;
  // No text selection at all gives "none" too, so a lost caret fails a comparison with a cell
  // instead of being dereferenced.
  if (!text || !text->cell) return "none";
  return fmt::format("{},{}", text->cell->row, text->cell->column);
}

// Returns 0 when the reply holds no unsigned "id"; callers don't check for it, so a failed
// creation shows up in their later expectations.
std::uint64_t new_frame(Fixture& f, std::string_view params) {
  const json::Value made = parse(f.run("frame.create", params));
  const std::uint64_t* id = made["id"].as_u64();
  return id ? *id : 0;
}

// Empty on success, so that comparing with "" prints the error's own text when the key fails.
std::string press(Fixture& f, ToolKey key, engine::Mods mods) {
  auto r = engine::handle_tool_key_event(f.engine, key, mods, f.view);
  return r ? "" : r.error().display();
}

TEST(TypeToolKeys, TabAndShiftTabWalkTheCells) {
  Fixture f;
  const std::uint64_t frame = new_frame(f, R"({"rect": [72, 72, 400, 300], "content": "text"})");
  f.run("text.placeCaret", fmt::format(R"({{"frame": {}, "point": [80, 80]}})", frame));
  // No frame is named here: the caret has to be placed in the frame first.
  f.run("table.insert", R"({"rows": 2, "cols": 3})");
  engine::activate_tool(f.engine, "type");
  ASSERT_EQ(caret_cell(f), "0,0");

  // The cases share one fixture and run in order, each starting from the cell the last one left.
  // With 3 columns, Tab from 0,2 wraps to 1,0, and Shift+Tab from there returns to 0,2.
  struct Case {
    const char* name;
    engine::Mods mods;
    const char* cell;
  } cases[] = {
      {"Tab", {}, "0,1"},
      {"Tab", {}, "0,2"},
      {"Tab at a row's end", {}, "1,0"},
      {"Shift+Tab back over the row's start", shift(), "0,2"},
      {"Shift+Tab", shift(), "0,1"},
      {"Shift+Tab", shift(), "0,0"},
      {"Shift+Tab in the first cell", shift(), "0,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(press(f, ToolKey::Tab, c.mods), "") << c.name;
    EXPECT_EQ(caret_cell(f), c.cell) << c.name;
  }
  // Walking the cells types nothing into them.
  const std::string cells = f.run("table.get", "{}");
  // The reply is JSON text, where a tab is written as a backslash and a "t", so those two
  // characters are searched for, not a raw tab.
  EXPECT_EQ(cells.find("\\t"), std::string::npos) << cells;
}

TEST(TypeToolKeys, ShiftTabOutsideATableTypesATab) {
  Fixture f;
  const std::uint64_t frame = new_frame(f, R"({"rect": [72, 72, 400, 300], "content": "text", "text": "ab"})");
  f.run("text.placeCaret", fmt::format(R"({{"frame": {}, "point": [80, 80]}})", frame));
  engine::activate_tool(f.engine, "type");
  EXPECT_EQ(press(f, ToolKey::Tab, shift()), "");
  const std::string story = f.run("story.get", fmt::format(R"({{"frame": {}}})", frame));
  EXPECT_NE(story.find("\\t"), std::string::npos) << story;
}

// Home and End go to the line's ends; with Ctrl (or Cmd) to the story's,
// with Shift they extend the selection there.
TEST(TypeToolKeys, CtrlHomeAndCtrlEndGoToTheStorysEnds) {
  Fixture f;
  // In this raw literal \n stays two characters for the JSON parser to turn into a newline.
  const std::uint64_t frame = new_frame(f, R"({"rect": [72, 72, 200, 400], "content": "text",
                                              "text": "first line\nsecond line\nthird"})");
  f.run("text.placeCaret", fmt::format(R"({{"frame": {}, "point": [80, 80]}})", frame));
  engine::activate_tool(f.engine, "type");
  // Here \n is one character each, so the length is 10 + 1 + 11 + 1 + 5 = 28.
  const std::size_t length = std::string("first line\nsecond line\nthird").size();
  engine::Mods ctrl;
  ctrl.ctrl = true;
  engine::Mods cmd;
  cmd.cmd = true;
  engine::Mods ctrl_shift = ctrl;
  ctrl_shift.shift = true;
  // Order matters here as well: the extending case needs the caret left at 28 to get anchor 28 and
  // focus 0. The last End starts from 0 and stops at 10, before the newline.
  struct Case {
    const char* name;
    ToolKey key;
    engine::Mods mods;
    std::size_t anchor, focus;
  } cases[] = {
      {"Ctrl+End", ToolKey::End, ctrl, length, length},
      {"Ctrl+Home", ToolKey::Home, ctrl, 0, 0},
      {"Cmd+End", ToolKey::End, cmd, length, length},
      {"End of the line", ToolKey::End, {}, length, length},
      {"Ctrl+Shift+Home extends to the start", ToolKey::Home, ctrl_shift, length, 0},
      {"Home of the first line", ToolKey::Home, {}, 0, 0},
      {"End of the first line only", ToolKey::End, {}, 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(press(f, c.key, c.mods), "") << c.name;
    // Fatal, because the next two lines dereference the selection.
    ASSERT_TRUE(f.slot().selection.text) << c.name;
    EXPECT_EQ(f.slot().selection.text->anchor, c.anchor) << c.name;
    EXPECT_EQ(f.slot().selection.text->focus, c.focus) << c.name;
  }
}

}  // namespace
}  // namespace qw::tools::testing
