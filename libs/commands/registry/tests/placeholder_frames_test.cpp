// Fill with Placeholder Text on frames that hold no text yet: a selected
// empty frame becomes a text frame and is filled (the command was not
// offered for it), and a frame holding a picture is never made a text
// frame (its picture was dropped and nothing was filled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qw/doc/lookup.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/png_encode.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

doc::ItemRef item(Sample& s, std::uint64_t id) { return *doc::item_by_id(*s.slot().document, ItemId{id}); }

std::uint64_t id_of(const engine::CommandResult& r) { return *(*r)["id"].as_u64(); }

TEST(PlaceholderFrames, ASelectedEmptyFrameIsMadeATextFrameAndFilled) {
  Sample s;
  ASSERT_TRUE(s.run("file.new", "{}"));
  auto frame = s.run("frame.create", R"({"rect": [72, 72, 300, 200]})");
  ASSERT_TRUE(frame);
  const std::uint64_t id = id_of(frame);
  ASSERT_EQ(item(s, id)->content.kind(), doc::ContentKind::kUnassigned);
  ASSERT_TRUE(s.run("selection.set", R"({"ids": [)" + std::to_string(id) + "]}"));

  auto filled = s.run("type.fillWithPlaceholder", "{}");
  ASSERT_TRUE(filled) << filled.error().display();
  const doc::ItemRef filled_frame = item(s, id);
  const doc::TextFrame* text = filled_frame->content.text();
  ASSERT_NE(text, nullptr);
  const doc::Story* story = doc::story_by_id(*s.slot().document, text->story);
  ASSERT_NE(story, nullptr);
  EXPECT_TRUE(story->text.starts_with("Ovid ellum quisque")) << story->text;
  EXPECT_EQ(story->text.back(), '.') << story->text;
}

TEST(PlaceholderFrames, AFrameHoldingAPictureKeepsIt) {
  Sample s;
  ASSERT_TRUE(s.run("file.new", "{}"));
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 16 * 16; ++i) rgba.insert(rgba.end(), {0, 255, 0, 255});
  const auto png = images::encode_rgba_png(rgba, 16, 16, images::PngEffort::kFast);
  ASSERT_TRUE(png);
  json::Value params = json::Value::empty_object();
  params.set("base64", engine::encode_base64(std::string_view(reinterpret_cast<const char*>(png->data()), png->size())));
  params.set("name", "green.png");
  params.set("x", 72);
  params.set("y", 72);
  auto placed = s.run("file.place", json::to_compact(params).value());
  ASSERT_TRUE(placed) << placed.error().display();
  const std::uint64_t picture = id_of(placed);
  auto frame = s.run("frame.create", R"({"rect": [72, 300, 300, 500], "content": "text"})");
  ASSERT_TRUE(frame);
  const std::string both = "[" + std::to_string(picture) + ", " + std::to_string(id_of(frame)) + "]";

  // The picture named or selected first: refused, the picture kept.
  for (const std::string& step : {R"({"frame": )" + std::to_string(picture) + "}", std::string("{}")}) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(s.run("selection.set", R"({"ids": )" + both + "}"));
    auto r = s.run("type.fillWithPlaceholder", step);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `type.fillWithPlaceholder`: select a text frame");
    EXPECT_EQ(item(s, picture)->content.kind(), doc::ContentKind::kGraphic);
  }
}

}  // namespace
}  // namespace qw::commands
