// "type.fillWithPlaceholder": the frame filled with whole sentences that
// fit, cut after the last full stop, after the text it holds; refused
// without a text frame.
#include <algorithm>

#include "text_fixture.hpp"

namespace qw::commands {
namespace {

TEST_F(TextFixture, PlaceholderFillsTheFrameUpToTheLastFullStopThatFits) {
  open("old text", {}, 200);
  slot().selection.items = {10};
  ASSERT_TRUE(run("type.fillWithPlaceholder"));
  // The text typed before stays, the sentences in a paragraph after it: a
  // heading typed into the frame was replaced by the placeholder.
  const std::string text = story().text;
  EXPECT_TRUE(text.starts_with("old text\nOvid ellum quisque arcet velut tempora sint, ne veriora pareant laudemque fieri.  Lorem"))
      << text;
  EXPECT_EQ(story().paras.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1));
  EXPECT_EQ(text.back(), '.') << text;
  EXPECT_GT(text.size(), 200u);
  EXPECT_LT(text.size(), 5000u);
  EXPECT_EQ(slot().undo_list.size(), 1u);
  EXPECT_EQ(slot().undo_list.back().label, "Fill with Placeholder Text");

  // Filled again, through the caret's frame with nothing selected: the
  // frames are full, so the story stays as it is.
  slot().selection = {};
  slot().selection.text = engine::TextCaret{StoryId{1}, 0, 0, ItemId{10}, std::nullopt};
  ASSERT_TRUE(run("type.fillWithPlaceholder"));
  EXPECT_EQ(story().text, text);

  // An empty frame's story is the sentences alone.
  open("", {}, 200);
  slot().selection.items = {10};
  ASSERT_TRUE(run("type.fillWithPlaceholder"));
  EXPECT_TRUE(story().text.starts_with("Ovid ellum quisque")) << story().text;
}

// A frame of one short line, where not even the first sentence fits: the
// text is cut where the fitting ends, in the middle of a word; a `story`
// given is the one filled when no frame is named or selected.
TEST_F(TextFixture, PlaceholderCutsMidWordWhenNoFullStopFits) {
  open("", {}, 164);
  doc::Item& frame = const_cast<doc::Document&>(*slot().document).spreads.front().mut().items.front().mut();
  for (auto& a : frame.path.subpaths[0].anchors)
    if (a.p.y > 36) a = doc::AnchorRepr::corner(Point{a.p.x, 60});
  slot().selection.items = {10};
  ASSERT_TRUE(run("type.fillWithPlaceholder"));
  const std::string text = story().text;
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find('.'), std::string::npos) << text;
  EXPECT_TRUE(std::string_view("Ovid ellum quisque arcet velut tempora sint, ne veriora").starts_with(text)) << text;

  open("", {}, 200);
  slot().selection = {};
  slot().selection.text = engine::TextCaret{StoryId{1}, 0, 0, std::nullopt, std::nullopt};
  ASSERT_TRUE(run("type.fillWithPlaceholder", json::Value::object({{"story", 1}})));
  EXPECT_TRUE(story().text.starts_with("Ovid ellum quisque")) << story().text;
}

TEST_F(TextFixture, PlaceholderRefusals) {
  open("x", {}, 200);
  slot().selection = {};
  auto r = run("type.fillWithPlaceholder");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "command `type.fillWithPlaceholder` is not available right now: select text or a text frame");
  // A caret in a story without a frame named and none selected.
  slot().selection.text = engine::TextCaret{StoryId{9}, 0, 0, std::nullopt, std::nullopt};
  r = run("type.fillWithPlaceholder");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "no such story s9");
}

}  // namespace
}  // namespace qw::commands
