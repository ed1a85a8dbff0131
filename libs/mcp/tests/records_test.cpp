// The JSON records of the back ends' answers.
#include <gtest/gtest.h>

#include "qw/mcp/records.hpp"

namespace qw::mcp {
namespace {

// Takes the value out without checking the parse, so a text passed here must itself be valid JSON;
// a refusal in these tests then comes from the reader under test.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(Records, ReadMods) {
  struct Case {
    const char* json;
    std::optional<Mods> mods;  // nothing: refused
  };
  // Modifiers come as an object by name or as an array by position. `[true]` sets shift and a
  // fifth `true` sets space; a shorter array leaves the rest false, and a sixth entry is refused.
  // With a repeated key the last value counts, so `cmd` true then false gives no modifiers.
  const Case cases[] = {
      {R"({"shift":true,"foo":1})", std::nullopt},
      {R"({"hyper":true})", std::nullopt},
      {R"({"shift":"yes"})", std::nullopt},
      {"[true]", Mods{.shift = true}},
      {"[false,false,false,false,true]", Mods{.space = true}},
      {"[]", Mods{}},
      {"{}", Mods{}},
      {R"({"cmd":true,"cmd":false})", Mods{}},
      {R"({"alt":"yes"})", std::nullopt},
      {"[1]", std::nullopt},
      {"[true,true,true,true,true,true]", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
  };
  for (const Case& c : cases) {
    auto mods = read_mods(parse(c.json));
    // An empty `Mods{}` is still a value, so `{}` must be accepted here and not count as a
    // refusal.
    if (c.mods) {
      ASSERT_TRUE(mods) << c.json << ": " << mods.error();
      EXPECT_EQ(*mods, *c.mods) << c.json;
    } else {
      EXPECT_FALSE(mods) << c.json;
    }
  }
}

TEST(Records, SelectionLeavesOutWhatIsNotSet) {
  engine::SelectionState empty;
  EXPECT_EQ(json::to_compact(selection_json(empty)).value(), R"({"content":false,"items":[]})");

  engine::SelectionState text;
  text.text = engine::TextCaret{StoryId{12}, 5, 9, std::nullopt, std::nullopt};
  EXPECT_EQ(json::to_compact(selection_json(text)).value(),
            R"({"content":false,"items":[],"text":{"anchor":5,"focus":9,"story":12}})");

  engine::SelectionState full;
  full.items = {7, 3};
  full.content = true;
  full.anchors = {{7, 0, 2}};
  full.text = engine::TextCaret{StoryId{4}, 1, 1, ItemId{7}, engine::CellRef{2, 1, 0}};
  full.cells = engine::CellSelection{StoryId{4}, 2, 0, 0, 1, 1};
  full.key = 3;
  // Page 0 must still be written: a field is left out for being unset, not for being zero.
  full.page = 0;
  EXPECT_EQ(json::to_compact(selection_json(full)).value(),
            R"({"anchors":[[7,0,2]],"cells":{"range":{"c0":0,"c1":1,"r0":0,"r1":1},"story":4,"table":2},)"
            R"("content":true,"items":[7,3],"key":3,"page":0,)"
            R"("text":{"anchor":1,"cell":{"col":0,"row":1,"table":2},"focus":1,"frame":7,"story":4}})");
}

}  // namespace
}  // namespace qw::mcp
