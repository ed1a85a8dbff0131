// A parameter given with a value of the wrong type is refused by name, by
// every command, and the refused command changes nothing: no edit, no undo
// step. JSON null still counts as a parameter left out.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"

namespace qw::commands {
namespace {

// The sample document after the setup steps (a script, one step a line).
struct Sample {
  engine::Engine engine = make_engine();

  explicit Sample(std::string_view setup) {
    run_ok("file.newSample", "{}");
    auto script = engine::parse_script_steps(setup);
    EXPECT_TRUE(script) << setup;
    if (!script) return;
    for (const engine::ScriptStep& step : *script) {
      auto r = engine::execute_command(engine, step.command, step.params);
      EXPECT_TRUE(r) << step.command << ": " << (r ? "" : r.error().display());
    }
  }
  void run_ok(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
  }
  engine::DocumentSlot& slot() { return *engine::active_slot(engine); }
  std::string story_text(std::uint64_t id) {
    const doc::Story* story = doc::story_by_id(*slot().document, StoryId{id});
    return story ? story->text : std::string();
  }
};

struct WrongType {
  std::string_view setup;
  std::string_view id;
  std::string_view params;
  std::string_view message;  // after "invalid parameters for `{id}`: "
};

constexpr std::string_view kSelectGrids = R"(text.select {"story": 26, "anchor": 0, "focus": 5})";
constexpr std::string_view kSelectFrame = R"(selection.set {"ids": [25]})";
constexpr std::string_view kCaretInTable = R"(text.select {"story": 26, "anchor": 5, "focus": 5}
table.insert {"rows": 2, "cols": 2})";

const WrongType kWrongTypes[] = {
    // The calls an agent made in the sample, each of which lost data or
    // did something else than asked before.
    {"", "story.replaceRange", R"({"story": 26, "start": 0, "end": 5, "text": 5})", "`text` must be a string"},
    {kSelectGrids, "text.insert", R"({"text": 5})", "`text` must be a string"},
    {"", "changes.acceptAll", R"({"story": "26"})", "`story` must be an integer"},
    {kSelectFrame, "form.clear", R"({"ids": "49"})", "`ids` must be an array of object ids"},
    {kSelectFrame, "object.fill", R"({"id": "25", "swatch": "[Black]"})", "`id` must be a non-negative integer"},
    {kCaretInTable, "table.insertRowBelow", R"({"count": "2"})", "`count` must be an integer"},
    {"", "layout.section", R"({"page": 1, "startNumber": "5"})", "`startNumber` must be an integer or null"},
    {kSelectGrids, "type.openType", R"({"figures": 5})", "`figures` must be a string"},
    {kSelectGrids, "note.new", R"({"text": 5})", "`text` must be a string"},
    {kSelectFrame, "object.caption", R"({"text": 5})", "`text` must be a string"},
    {"", "layout.spreadShuffle", R"({"spread": 1, "allow": {}})", "`allow` must be true or false"},
    {"", "gap.move", R"({"at": [166, 500], "dx": "10", "spread": 2})", "`dx` must be a number"},
    {"", "frame.create", R"({"rect": "abc"})", "`rect` must be an array of four numbers [x0, y0, x1, y1]"},
    {"", "frame.create", R"({"rect": [10, 10, "20", 20]})", "`rect` must be an array of four numbers [x0, y0, x1, y1]"},
    {kSelectFrame, "transform.move", R"({"dx": "10", "dy": 0})", "`dx` must be a number"},
    {kSelectFrame, "transform.set", R"({"x": "10"})", "`x` must be a number"},
    {kSelectFrame, "transform.move", R"({"dx": 10, "dy": 0, "copy": "yes"})", "`copy` must be true or false"},
    {"", "layout.pages.insert", R"({"count": "3"})", "`count` must be a non-negative integer"},
    {"", "style.group", R"({"kind": "paragraph", "names": "Body", "group": "Text"})", "`names` must be an array"},
    {"", "text.select", R"({"story": "26", "anchor": 0, "focus": 5})", "`story` must be a non-negative integer"},
    {"", "gap.move", R"({"at": {"x": 166, "y": 500}, "dx": 10, "spread": 2})",
     "`at` must be an array of two numbers [x, y]"},
    {kSelectFrame, "object.stroke", R"({"weight": "2"})", "`weight` must be a number"},
    {kSelectFrame, "object.opacity", R"({"opacity": "50"})", "`opacity` must be a number"},
    {kSelectGrids, "find.change", R"({"find": "Grids", "change": 7})", "`change` must be a string"},
    {"", "layout.pages.delete", R"({"pages": 2})", "`pages` must be an array"},
    {"", "file.new", R"({"pages": "3"})", "`pages` must be an integer"},
    {"", "file.new", R"({"facingPages": "no"})", "`facingPages` must be true or false"},
};

TEST(WrongTypeParams, AreRefusedByNameAndChangeNothing) {
  for (const WrongType& c : kWrongTypes) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Sample s(c.setup);
    const engine::DocumentRef before = s.slot().document;
    const std::size_t undo = s.slot().undo_list.size();
    const std::size_t documents = s.engine.slots.size();
    const std::size_t journal = s.engine.journal.size();
    auto r = engine::execute_command(s.engine, c.id, json::parse(c.params).value());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, engine::CommandError::Kind::InvalidParams);
    EXPECT_EQ(r.error().display(), "invalid parameters for `" + std::string(c.id) + "`: " + std::string(c.message));
    EXPECT_EQ(s.engine.slots.size(), documents);
    EXPECT_EQ(s.slot().document.get(), before.get());
    EXPECT_EQ(s.slot().undo_list.size(), undo);
    EXPECT_EQ(s.engine.journal.size(), journal);
  }
}

// The story keeps "Grids" (the text of 5 was read as no text and deleted
// it), and the text typed over a selection is not lost.
TEST(WrongTypeParams, KeepTheTextThatLenientReadingDeleted) {
  Sample s(kSelectGrids);
  const std::string text = s.story_text(26);
  ASSERT_TRUE(text.starts_with("Grids"));
  EXPECT_FALSE(engine::execute_command(s.engine, "story.replaceRange",
                                       json::parse(R"({"story": 26, "start": 0, "end": 5, "text": 5})").value()));
  EXPECT_FALSE(engine::execute_command(s.engine, "text.insert", json::parse(R"({"text": 5})").value()));
  EXPECT_EQ(s.story_text(26), text);
}

// null is a parameter left out: the command runs as without it.
TEST(WrongTypeParams, NullCountsAsAbsent) {
  Sample s(kSelectFrame);
  const std::size_t undo = s.slot().undo_list.size();
  auto moved =
      engine::execute_command(s.engine, "transform.move", json::parse(R"({"dx": 0, "dy": 12, "copy": null})").value());
  ASSERT_TRUE(moved) << moved.error().display();
  EXPECT_EQ(s.slot().undo_list.size(), undo + 1);
  auto made = engine::execute_command(
      s.engine, "frame.create", json::parse(R"({"rect": [10, 10, 80, 80], "content": "text", "text": null})").value());
  ASSERT_TRUE(made) << made.error().display();
  auto inserted = engine::execute_command(s.engine, "layout.pages.insert", json::parse(R"({"count": null})").value());
  ASSERT_TRUE(inserted) << inserted.error().display();
}

// Numbers of the right type out of range are still brought into range, not
// refused: a new document of 0 pages has one.
TEST(WrongTypeParams, NumbersOutOfRangeAreStillClamped) {
  engine::Engine engine = make_engine();
  auto made = engine::execute_command(engine, "file.new", json::parse(R"({"pages": 0})").value());
  ASSERT_TRUE(made) << made.error().display();
  EXPECT_EQ(engine::active_slot(engine)->document->spreads.size(), 1u);
}

// In a script the refused step stops it, and the steps before it are
// taken back with it.
TEST(WrongTypeParams, InsideAScriptStopTheScriptWithNothingChanged) {
  Sample s("");
  const engine::DocumentRef before = s.slot().document;
  const std::size_t undo = s.slot().undo_list.size();
  auto r = engine::execute_command(
      s.engine, "script.run",
      json::parse(R"({"text": "frame.create {\"rect\": [10, 10, 80, 80]}\nlayout.pages.insert {\"count\": \"3\"}"})")
          .value());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "invalid parameters for `script.run`: step 1 (layout.pages.insert): invalid parameters for "
            "`layout.pages.insert`: `count` must be a non-negative integer");
  EXPECT_EQ(s.slot().document.get(), before.get());
  EXPECT_EQ(s.slot().undo_list.size(), undo);
}

}  // namespace
}  // namespace qw::commands
