/*
 * Checks which ids, shortcuts and cursors the tools answer to, and how the engine carries out the
 * actions a tool returns. An unknown id is treated in two ways: make_tool and activate_tool fall
 * back to the selection tool, while the tool.select command reports an error and changes nothing.
 * The outcome tests build action lists by hand and apply them without any tool event. Each test
 * has its own fixture or engine, so the active tool never carries over.
 */
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

TEST(ToolRegistry, RowsGroupsAndShortcuts) {
  // Both counts are exact: adding or removing a tool or group means updating them.
  EXPECT_EQ(engine::tool_registry().size(), 37u);
  EXPECT_EQ(engine::tool_groups().size(), 22u);
  struct Case {
    std::string_view key;
    // Empty means that no tool has the shortcut. The match is case-sensitive, so "V" finds the
    // selection tool and "v" finds nothing.
    std::optional<std::string_view> tool;
  } cases[] = {{"B", "contentCollector"}, {"v", std::nullopt}, {"V", "selection"}, {"Shift+P", "page"},
               {"P", "pen"},             {"\\", "line"},     {"F", "rectangleFrame"}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(engine::tool_for_shortcut(c.key), c.tool) << c.key;
  EXPECT_FALSE(engine::tool_info("placeGun"));
  EXPECT_TRUE(engine::is_selectable_tool("placeGun"));
  EXPECT_FALSE(engine::is_selectable_tool("Selection"));
}

TEST(ToolRegistry, MakeToolIdsAndCursors) {
  Fixture f;
  struct Case {
    std::string_view id;
    // The id the new tool reports, which differs from the requested one when make_tool falls back.
    std::string_view made;
    engine::CursorKind cursor;
  } cases[] = {
      {"selection", "selection", engine::CursorKind::Arrow},
      {"directSelection", "directSelection", engine::CursorKind::DirectArrow},
      {"line", "line", engine::CursorKind::Crosshair},
      {"ellipseFrame", "ellipseFrame", engine::CursorKind::Crosshair},
      {"type", "type", engine::CursorKind::Text},
      {"verticalType", "verticalType", engine::CursorKind::Text},
      {"hand", "hand", engine::CursorKind::Grab},
      {"zoom", "zoom", engine::CursorKind::ZoomIn},
      {"freeTransform", "freeTransform", engine::CursorKind::Arrow},
      {"measure", "measure", engine::CursorKind::Arrow},
      // Outside the registry (also by case or a trailing blank): the
      // working selection tool, not an inert stand-in.
      {"bogus", "selection", engine::CursorKind::Arrow},
      {"Selection", "selection", engine::CursorKind::Arrow},
      {"type ", "selection", engine::CursorKind::Arrow},
  };
  for (const Case& c : cases) {
    auto tool = make_tool(c.id);
    ASSERT_TRUE(tool) << c.id;
    EXPECT_EQ(tool->id(), c.made) << c.id;
    // The point lies far from the page, so the answer is the tool's resting cursor and not one for
    // an object or handle under the pointer.
    EXPECT_EQ(tool->cursor_at(f.ctx(), {-5000, -5000}, {}), c.cursor) << c.id;
  }
}

TEST(ToolRegistry, UnknownIdStillGivesAWorkingSelectionTool) {
  Fixture f;
  // A new fixture already starts with the selection tool, so another tool is activated first;
  // otherwise the check would pass even if the unknown id were ignored.
  engine::activate_tool(f.engine, "rectangleFrame");
  engine::activate_tool(f.engine, "noSuchTool");
  ASSERT_EQ(engine::active_tool(f.engine)->id(), "selection");
  // It selects: a click on a frame selects it.
  const std::string made = f.run("frame.create", R"({"rect":[100,100,200,200]})");
  const std::uint64_t id = parse(made)["id"].get_u64().value();
  // Emptied so that the selection compared at the end can only come from the click.
  ASSERT_EQ(f.run("selection.set", R"({"ids":[]})").find("error"), std::string::npos);
  EXPECT_EQ(f.pointer(PointerPhase::Down, 150, 150), "");
  EXPECT_EQ(f.pointer(PointerPhase::Up, 150, 150), "");
  EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{id});
}

TEST(ToolRegistry, ToolSelectTakesEveryRegistryIdAndPlaceGun) {
  Fixture f;
  for (const engine::ToolInfo& row : engine::tool_registry()) {
    EXPECT_EQ(f.run("tool.select", fmt::format(R"({{"tool":"{}"}})", row.id)),
              fmt::format(R"({{"tool":"{}"}})", row.id));
  }
  EXPECT_EQ(f.run("tool.select", R"({"tool":"placeGun"})"), R"({"tool":"placeGun"})");
  EXPECT_EQ(f.run("tool.select", R"({"tool":"nope"})"), "invalid parameters for `tool.select`: unknown tool `nope`");
  // The refused id has left the earlier choice active.
  EXPECT_EQ(engine::active_tool(f.engine)->id(), "placeGun");
  // Without a tool parameter the command goes back to the selection tool.
  EXPECT_EQ(f.run("tool.select", "{}"), R"({"tool":"selection"})");
  // 86 is the length of the expected text, so only the first group is compared, including its end:
  // it holds the selection tool alone. Change the number together with the text.
  EXPECT_EQ(compact(engine::tool_groups_json()).substr(0, 86),
            R"([[{"icon":"tool-selection","id":"selection","label":"Selection Tool","shortcut":"V"}],)");
}

TEST(ToolOutcomes, FailingActionStopsTheWalkAndKeepsTheTool) {
  Fixture f;
  // The first action fails, so the second must not run; if it did, the active tool would be "hand"
  // below.
  ToolOutcome out{{ToolAction::RunCommand{"no.such.command", json::Value::empty_object()}},
                  {ToolAction::ActivateTool{"hand"}}};
  auto r = engine::apply_tool_outcome(f.engine, std::move(out));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().display().find("no.such.command"), std::string::npos) << r.error().display();
  EXPECT_EQ(engine::active_tool(f.engine)->id(), "selection");
  // An update without a begin fails with "no interaction".
  auto u = engine::apply_tool_outcome(f.engine, {{ToolAction::UpdateInteraction{"frame.create", parse("{}")}}});
  ASSERT_FALSE(u);
  EXPECT_EQ(u.error().display(), "no interaction");
}

TEST(ToolOutcomes, NoDocumentAnswersDefaults) {
  // Unlike the fixture, this engine has no document. Events then succeed without effect, and
  // queries give the arrow, an empty overlay and no keyboard capture.
  engine::Engine e = make_engine();
  engine::ViewSettings view;
  EXPECT_TRUE(engine::handle_tool_pointer_event(e, ev(PointerPhase::Down, 0, 0), view));
  EXPECT_EQ(engine::handle_tool_key_event(e, ToolKey::Escape, {}, view).value(), false);
  EXPECT_EQ(engine::query_tool_cursor(e, {0, 0}, {}, view), engine::CursorKind::Arrow);
  EXPECT_TRUE(engine::query_tool_overlay(e, view).empty());
  EXPECT_FALSE(engine::check_tool_captures_keyboard(e));
  Fixture f;
  f.view.zoom = 0;
  // A zoom of 0 reaches tools as 1e-6, so dividing by it stays finite.
  EXPECT_EQ(f.ctx().zoom, 1e-6);
}

}  // namespace
}  // namespace qw::tools::testing
