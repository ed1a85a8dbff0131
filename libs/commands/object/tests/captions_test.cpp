// Captions: the template's variables, where caption frames go, the refused
// calls, and live captions following their source.
#include "qw/doc/story_edit.hpp"
#include "special_test_support.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::expect_refused_unchanged;
using testing::Fixture;
using testing::id_of;
using testing::special_context;

// A graphic frame showing a 3000 × 2000 pixel JPEG of natural width 720 pt
// at half size.
ItemId place_photo(Fixture& f, bool pixels = true) {
  // The frame matches the picture's shown size: 720 by 480 pt at half scale is 360 by 240 pt. The
  // resolution follows from it: 3000 pixels over 360 pt, which is 5 inches, are 600 ppi.
  const ItemId frame = f.rect({0, 0, 360, 240});
  f.edit([&](doc::Document& d) {
    doc::Asset asset;
    asset.id = 900;
    asset.name = "photo.jpg";
    asset.mime = "image/jpeg";
    asset.link = "/pictures/photo.jpg";
    // Without a pixel size the asset stands for a drawing, for which dimensions and resolution
    // have no value.
    if (pixels) asset.pixels = std::pair<std::uint32_t, std::uint32_t>{3000, 2000};
    d.assets[900] = doc::AssetRef(std::move(asset));
    doc::Graphic g;
    // The graphic refers to its asset by id, so this has to match the key under which the asset
    // was stored.
    g.asset = 900;
    g.size = {720, 480};
    g.xf = Transform{0.5, 0, 0, 0.5, 0, 0};
    doc::Item* item = doc::item_by_id_mut(d, frame);
    item->content.value = g;
    item->extras.mut().label = "cover";
    item->extras.mut().alt_text = "a photo";
  });
  return frame;
}

TEST(CaptionTemplate, Variables) {
  Fixture f(special_context());
  const ItemId photo = place_photo(f);
  const ItemId plain = f.rect({0, 300, 10, 310});
  struct Case {
    ItemId item;
    Transform to_spread;
    const char* text;
    const char* expected;
  };
  const Transform none;
  // A quarter turn has zeros where an unrotated transform holds its scales. The resolution must
  // still be 600, so the scale can't be read from the first coefficient alone.
  const Transform turned{0, 1, -1, 0, 0, 0};
  // Doubling the size halves the resolution to 300. Stretching the width alone by 4 spreads 3000
  // pixels over 20 inches, giving 150, although the height still has 600. Unknown variables,
  // `{Name}` with its capital among them, expand to nothing, while a brace that is never closed
  // stays in the text as typed.
  const Case cases[] = {
      {photo, none, "{name} ({format})", "photo.jpg (JPEG)"},
      {plain, none, "{name} ({format})", " ()"},
      {photo, none, "{path}", "/pictures/photo.jpg"},
      {photo, none, "{dimensions}", "3000 \u00d7 2000"},
      {photo, none, "{ppi} ppi", "600 ppi"},
      {photo, turned, "{ppi}", "600"},
      {photo, Transform{2, 0, 0, 2, 0, 0}, "{ppi}", "300"},
      {photo, Transform{4, 0, 0, 1, 0, 0}, "{ppi}", "150"},
      {photo, none, "{label}/{altText}", "cover/a photo"},
      {plain, none, "{label}", ""},
      {photo, none, "{size}", ""},
      {photo, none, "50{", "50{"},
      {photo, none, "a}b {x", "a}b {x"},
      {photo, none, "", ""},
      {photo, none, "{Name}", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expand_caption_template(f.doc(), f.item(c.item), c.to_spread, c.text), c.expected) << c.text;

  Fixture vector(special_context());
  const ItemId drawing = place_photo(vector, false);
  // Both variables expand to nothing for a picture without pixels; the square brackets show that
  // no stray text is left between them.
  EXPECT_EQ(expand_caption_template(vector.doc(), vector.item(drawing), none, "[{dimensions}{ppi}]"), "[]");
}

TEST(CaptionCommand, PlacesFramesBesideTheObject) {
  Fixture f(special_context());
  const ItemId box = f.rect({100, 100, 200, 150});
  struct Case {
    const char* params;
    const char* rect;
  };
  // The box spans 100 to 200 by 100 to 150. Beside it a caption is 144 pt wide and as high as the
  // box: 200 + 6 = 206 to 350. Above or below it takes the box's width. The last two cases rely on
  // the defaults, below and 24 pt high: an offset of -5 gives 145 to 169. A height of 0.2 is
  // raised to 1.
  const Case cases[] = {
      {R"("position":"right","offset":6)", "206 100 350 150"},
      {R"("position":"left","offset":6)", "-50 100 94 150"},
      {R"("position":"above","height":10)", "100 90 200 100"},
      {R"("offset":-5)", "100 145 200 169"},
      {R"("height":0.2)", "100 150 200 151"},
  };
  testing::expect_refused_unchanged(f, "object.caption", fmt::format(R"({{"ids":[{}],"height":"30"}})", box.value),
                                    "invalid parameters for `object.caption`: `height` must be a number");
  for (const Case& c : cases) {
    const std::string out = f.run("object.caption", fmt::format(R"({{"ids":[{}],{}}})", box.value, c.params));
    auto v = json::parse(out);
    ASSERT_TRUE(v) << out;
    const ItemId caption((*v)["ids"][0].get_u64().value_or(0));
    EXPECT_EQ(box_text(f.bounds(caption)), c.rect) << c.params;
    // Captions from earlier cases stay in the document, so this also shows that the selection
    // moves to the newest one and does not grow.
    EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{caption.value}) << c.params;
    EXPECT_FALSE(f.item(caption).extras->live_caption) << c.params;
  }
}

TEST(CaptionCommand, RotatedSourceUsesItsAxisAlignedBox) {
  Fixture f(special_context());
  const ItemId box = f.rect({0, 0, 100, 50});
  // The transform maps (x, y) to (200 - y, x), so the 100 by 50 frame covers 150 to 200 by 0 to
  // 100. The caption starts at the bottom of that box, y 100, and is 50 pt wide, not the 100 pt of
  // the unrotated frame.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, box)->xf = Transform{0, 1, -1, 0, 200, 0}; });
  const std::string out = f.run("object.caption", fmt::format(R"({{"ids":[{}],"offset":0}})", box.value));
  const ItemId made(json::parse(out).value()["ids"][0].get_u64().value());
  EXPECT_EQ(box_text(f.bounds(made)), "150 100 200 124");
}

TEST(CaptionCommand, RefusedCalls) {
  Fixture f(special_context());
  const ItemId box = f.rect({0, 0, 10, 10});
  const std::string ids = fmt::format(R"("ids":[{}])", box.value);
  const std::string p = "invalid parameters for `object.caption`: ";
  // Position names are matched with exact case, so `Below` is unknown although captions go below
  // by default.
  expect_refused_unchanged(f, "object.caption", "{" + ids + R"(,"position":"Below"})", p + "unknown position `Below`");
  expect_refused_unchanged(f, "object.caption", "{" + ids + R"(,"style":"Nope"})", p + "`style`: no paragraph style `Nope`");
  expect_refused_unchanged(f, "object.caption", R"({"ids":[4242]})",
                           "command `object.caption` is not available right now: no object with id 4242");
}

TEST(CaptionCommand, KeepsTargetOrder) {
  Fixture f(special_context());
  const ItemId a = f.rect({0, 0, 10, 10});
  const ItemId b = f.rect({50, 0, 60, 10});
  // The ids are given against the stacking order. The first caption in the answer has to start at
  // x 50, which is b's left edge.
  const std::string out = f.run("object.caption", fmt::format(R"({{"ids":[{},{}],"text":"x"}})", b.value, a.value));
  auto v = json::parse(out).value();
  ASSERT_EQ(v["ids"].as_array()->size(), 2u) << out;
  const ItemId first(v["ids"][0].get_u64().value());
  EXPECT_EQ(f.bounds(first).x0, 50);
  const doc::Story* story = doc::story_by_id(f.doc(), f.item(first).content.text()->story);
  ASSERT_TRUE(story);
  EXPECT_EQ(story->text, "x");
}

TEST(LiveCaptions, FollowTheSourceAfterEveryEdit) {
  Fixture f(special_context());
  const ItemId photo = place_photo(f);
  const std::string out =
      f.run("object.caption", fmt::format(R"({{"ids":[{}],"text":"{{label}}: {{ppi}}","live":true}})", photo.value));
  const ItemId caption(json::parse(out).value()["ids"][0].get_u64().value());
  ASSERT_TRUE(f.item(caption).extras->live_caption);
  EXPECT_EQ(f.item(caption).extras->live_caption->source, photo);
  // The doubled braces in the call are format escapes, so the command received `{label}: {ppi}`.
  // The template is stored unexpanded, because later refreshes have to fill it in again.
  EXPECT_EQ(f.item(caption).extras->live_caption->template_text, "{label}: {ppi}");
  // Goes through the document on each call, since edits change the story and a pointer kept from
  // before could show old text.
  auto text = [&] { return doc::story_by_id(f.doc(), f.item(caption).content.text()->story)->text; };
  EXPECT_EQ(text(), "cover: 600");

  f.run("object.label", fmt::format(R"({{"ids":[{}],"label":"back"}})", photo.value));
  EXPECT_EQ(text(), "back: 600");
  // Scaling the frame scales the picture in it, so the same 3000 pixels cover 10 inches and the
  // resolution falls to 300.
  f.run("transform.scale", fmt::format(R"({{"ids":[{}],"sx":2,"sy":2}})", photo.value));
  EXPECT_EQ(text(), "back: 300");

  // Text typed into a live caption is generated over on the next edit.
  f.edit([&](doc::Document& d) {
    doc::Story& s = doc::story_make_mut(*doc::story_ref_by_id(d, f.item(caption).content.text()->story));
    doc::replace_range_with_text(s, 0, s.text.size(), "typed");
  });
  // The label is already "back", so the source does not change here. Running the command is enough
  // to have the caption text generated again.
  f.run("object.label", fmt::format(R"({{"ids":[{}],"label":"back"}})", photo.value));
  EXPECT_EQ(text(), "back: 300");

  // Already current: the pass changes nothing.
  doc::Document copy = engine::clone_document_snapshot(f.doc());
  // Run on a copy so that the fixture's document is left alone. The return value tells whether any
  // text was changed.
  EXPECT_FALSE(refresh_live_captions(copy));

  // A deleted source leaves the last text.
  f.edit([&](doc::Document& d) { ASSERT_TRUE(doc::remove_item_by_id(d, photo)); });
  // With the source gone, the edit that triggers the refresh is made on the caption itself.
  f.run("object.label", fmt::format(R"({{"ids":[{}],"label":"still"}})", caption.value));
  EXPECT_EQ(text(), "back: 300");
}

}  // namespace
}  // namespace qw::commands
