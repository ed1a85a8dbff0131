// "media.options" and "media.get" on a video, a sound and a text frame.
#include <gtest/gtest.h>

#include "qw/commands/output/media_commands.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

// Runs the two media commands through a real engine on a one-page document built anew for each
// test. SetUp places a video, a sound and a plain text frame, each under a fixed id, and hands the
// document to the engine as its active slot. The tests then send JSON through run and compare the
// reply or the error text as a string, with get as the way to read a frame's settings back. State
// carries over between the calls of one test, so their order matters.
constexpr std::uint64_t kVideo = 901, kSound = 902, kText = 903;
// A 1 × 1 PNG.
constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

class MediaCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<engine::GroupBuilder> groups{media_commands};
    table_ = engine::build_command_table(groups);
    engine_ = std::make_unique<engine::Engine>(engine::create_engine(table_));
    doc::NewDocumentOptions o;
    o.pages = 1;
    doc::Document d = doc::new_document(o);
    // Adds one asset and one frame showing it to the first spread. It captures d by reference, so
    // each call has to come before d is moved into the slot. The three bytes are no real video or
    // sound, so the kind reported later cannot come from the content.
    auto media = [&](std::uint64_t id, std::uint64_t asset, const char* mime, const char* name) {
      doc::Asset a;
      a.id = asset;
      a.name = name;
      a.mime = mime;
      a.data = doc::AssetBytes(std::vector<std::uint8_t>{1, 2, 3});
      d.assets[a.id] = doc::AssetRef(a);
      doc::Item it = doc::new_item(ItemId(id), d.layers.front().id, doc::Shape::kRectangle,
                                   geom::make_rect_path({50, 50}, {200, 200}));
      doc::Graphic g;
      g.asset = asset;
      it.content.value = g;
      it.extras.mut().media = doc::MediaOptions{};
      d.spreads.front().mut().items.push_back(doc::ItemRef(it));
    };
    media(kVideo, 801, "video/mp4", "clip.mp4");
    media(kSound, 802, "audio/mpeg", "theme.mp3");
    doc::Item text = doc::new_item(ItemId(kText), d.layers.front().id, doc::Shape::kRectangle,
                                   geom::make_rect_path({300, 50}, {400, 200}));
    d.spreads.front().mut().items.push_back(doc::ItemRef(text));
    // Above every id picked by hand here, so new ids cannot collide with them. The first id a
    // command takes is then 1001.
    d.next_id = 1000;
    engine::add_document_slot(*engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  // Folds success and failure into one string: a result becomes compact JSON, so a command that
  // returns nothing reads "null", and an error becomes its display text. The params must be valid
  // JSON.
  std::string run(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(*engine_, id, json::parse(params).value());
    return r ? json::to_compact(*r).value_or("") : r.error().display();
  }
  // "media.get" runs on a selection; the frame asked for is another one.
  std::string get(std::uint64_t id) {
    (*engine::get_active_document_slot(*engine_))->selection.items = {kText};
    // Doubled braces are literal ones in fmt, so 901 gives {"id": 901}. The selection set above
    // stays behind, so a test that needs another one must set it after its last get.
    return run("media.get", fmt::format(R"({{"id": {}}})", id));
  }
  // The reference belongs to the slot's current document; fetch it again after a command instead
  // of keeping it.
  const doc::Document& document() { return *(*engine::get_active_document_slot(*engine_))->document; }

  engine::CommandTable table_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(MediaCommands, OptionsChangeOnlyMediaFrames) {
  EXPECT_EQ(get(kVideo), R"({"controls":false,"kind":"video","loop":false,"name":"clip.mp4","playOnPageLoad":false,"poster":null})");
  EXPECT_EQ(get(kSound), R"({"controls":false,"kind":"audio","loop":false,"name":"theme.mp3","playOnPageLoad":false,"poster":null})");
  EXPECT_EQ(run("media.options", R"({"ids": [901, 903], "loop": true, "controls": 1})"),
            "invalid parameters for `media.options`: `controls` must be true or false");
  EXPECT_EQ(run("media.options", R"({"ids": [901], "loop": "yes", "playOnPageLoad": true})"),
            "invalid parameters for `media.options`: `loop` must be true or false");
  // Both refused calls also carried a valid setting, loop in the first and playOnPageLoad in the
  // second. Both still read false, so a refusal applies no part of the call.
  EXPECT_EQ(get(kVideo), R"({"controls":false,"kind":"video","loop":false,"name":"clip.mp4","playOnPageLoad":false,"poster":null})");
  EXPECT_EQ(run("media.options", R"({"ids": [901, 903], "loop": true})"), "null");
  EXPECT_EQ(run("media.options", R"({"ids": [901], "playOnPageLoad": true})"), "null");
  // The second call named only playOnPageLoad, and loop is still true: a key left out keeps its
  // value.
  EXPECT_EQ(get(kVideo), R"({"controls":false,"kind":"video","loop":true,"name":"clip.mp4","playOnPageLoad":true,"poster":null})");
  EXPECT_EQ(get(kText), "invalid parameters for `media.get`: not a video or sound");
  EXPECT_EQ(get(777), "invalid parameters for `media.get`: not a video or sound");
  // Without "id" the first selected frame is read.
  (*engine::get_active_document_slot(*engine_))->selection.items = {kSound, kVideo};
  EXPECT_TRUE(run("media.get", "{}").starts_with(R"({"controls":false,"kind":"audio")"));
  (*engine::get_active_document_slot(*engine_))->selection.items.clear();
  // Calls the function directly instead of through run, so the message is its own answer to an
  // empty selection.
  auto none = cmd_media_get(*engine_, qw::engine::DeclaredView(json::Value::empty_object()));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "invalid parameters for `media.get`: no selection");
}

TEST_F(MediaCommands, PostersAreAssetsOfTheirOwn) {
  const std::string set = fmt::format(R"({{"ids": [902], "poster": {{"base64": "{}", "name": "still.png"}}}})", kPng);
  EXPECT_EQ(run("media.options", set), "null");
  // The same picture again is not merged with the first: the counter goes from 1000 to 1001, then
  // 1002.
  EXPECT_EQ(run("media.options", set), "null");
  // Each poster took the next id; the first stays in the document.
  EXPECT_EQ(get(kSound), R"({"controls":false,"kind":"audio","loop":false,"name":"theme.mp3","playOnPageLoad":false,"poster":1002})");
  ASSERT_TRUE(document().assets.contains(1001));
  EXPECT_EQ(document().assets.at(1002)->name, "still.png");
  EXPECT_EQ(document().assets.at(1002)->mime, "image/png");
  EXPECT_EQ(document().assets.at(1002)->pixels, (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
  EXPECT_EQ(run("media.options", R"({"ids": [902], "poster": null})"), "null");
  EXPECT_TRUE(get(kSound).ends_with(R"("poster":null})"));

  // Refusals change nothing, not even the id counter.
  struct Case {
    const char* params;
    const char* want;
  };
  // The first row aims a bad poster at a text frame and gets the poster error, so the picture is
  // checked before the frame's kind.
  const Case cases[] = {
      {R"({"ids": [903], "poster": {"base64": "iVBORw0KGgo=", "name": "x.png"}})",
       "invalid parameters for `media.options`: the poster isn't a readable image"},
      {R"({"ids": [903], "loop": true})", "invalid parameters for `media.options`: select a video or sound"},
      {R"({"ids": [777], "loop": true})", "command `media.options` is not available right now: no object with id 777"},
  };
  const std::uint64_t next = document().next_id;
  const std::size_t assets = document().assets.size();
  for (const Case& c : cases) EXPECT_EQ(run("media.options", c.params), c.want) << c.params;
  EXPECT_EQ(document().next_id, next);
  EXPECT_EQ(document().assets.size(), assets);
}

}  // namespace
}  // namespace qw::commands
