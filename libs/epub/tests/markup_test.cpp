// Escaping, data URIs, media types, resource paths and graphic markup.
#include <gtest/gtest.h>

#include "epub_fixture.hpp"
#include "parts.hpp"

namespace qw::epub {
namespace {

using testing::TestDoc;

// Checks the small text builders one by one with tables of input and expected output, then the
// markup of placed graphics. The fixture GraphicsTest gives graphic_markup and
// anchored_object_markup a document and an empty resource map. Each call returns markup and also
// records the files it refers to in that map, so the tests look at both: the text and what was
// packaged.
TEST(EpubMarkup, EscapesXmlText) {
  struct Case {
    std::string in;
    bool apos, br;
    std::string out;
  };
  // The two flags ask for an escaped apostrophe and for a line break element in place of U+2028.
  // Form feed and U+FFFF are not allowed in XML and vanish, as does the marker U+E100, while the
  // emoji stays.
  const Case cases[] = {
      {"a<b & 'c'", false, false, "a&lt;b &amp; 'c'"},
      {"a<b & 'c'", true, false, "a&lt;b &amp; &apos;c&apos;"},
      {"\"x\">", false, false, "&quot;x&quot;&gt;"},
      {"soft\u00ADhyphen", false, false, "soft&#173;hyphen"},
      {"form\ffeed\uFFFFend", false, false, "formfeedend"},
      {"var\U0000E100iable", false, false, "variable"},
      {"smile \U0001F600", false, false, "smile \U0001F600"},
      {"tab\tlf\ncr\r", false, false, "tab\tlf\ncr\r"},
      {"line\u2028sep", false, true, "line<br/>sep"},
      {"line\u2028sep", false, false, "line\u2028sep"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_xml_text(c.in, c.apos, c.br), c.out) << c.in;
}

TEST(EpubMarkup, EscapesCssStrings) {
  EXPECT_EQ(escape_css_string("Bob \"Sans\""), "Bob \\22 Sans\\22 ");
  // The space after each hex code ends it. Without it the b after \5c would be read as one more
  // hex digit.
  EXPECT_EQ(escape_css_string("a\\b<\x7f\xc2\x85"), "a\\5c b\\3c \\7f \\85 ");
  EXPECT_EQ(escape_css_string("Grüße"), "Grüße");
}

TEST(EpubMarkup, DataUrisPadToFourCharacters) {
  // Base64 writes three bytes as four characters, so one byte leaves two padding signs and two
  // bytes leave one.
  const std::vector<std::uint8_t> none, one{'M'}, two{'M', 'a'}, three{'M', 'a', 'n'};
  EXPECT_EQ(make_data_uri("image/png", none), "data:image/png;base64,");
  EXPECT_EQ(make_data_uri("image/png", one), "data:image/png;base64,TQ==");
  EXPECT_EQ(make_data_uri("image/png", two), "data:image/png;base64,TWE=");
  EXPECT_EQ(make_data_uri("image/png", three), "data:image/png;base64,TWFu");
}

TEST(EpubMarkup, CleansMediaTypes) {
  // The longest type accepted has 127 characters: "image/" with 121 more passes, with 122 it falls
  // back to image/png. Parameters after the semicolon are cut, and the case of letters is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"  image/jpeg ; q=1", "image/jpeg"},
      {"imagejpeg", "image/png"},
      {"/jpeg", "image/png"},
      {"image/", "image/png"},
      {"image/jp/eg", "image/png"},
      {"image/jp eg", "image/png"},
      {"image/" + std::string(122, 'x'), "image/png"},
      {"image/" + std::string(121, 'x'), "image/" + std::string(121, 'x')},
      {"Image/JPEG", "Image/JPEG"},
      {"video/mp4", "video/mp4"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(clean_media_type(in), out) << in;
  // The lookup is case-sensitive, so "Image/JPEG" gets the png fallback although clean_media_type
  // lets it through.
  const std::pair<std::string, std::string> extensions[] = {
      {"image/png", "png"},   {"image/tiff", "png"},  {"", "png"},           {"Image/JPEG", "png"},
      {"image/jpeg", "jpg"},  {"image/svg+xml", "svg"}, {"video/ogg", "ogv"}, {"audio/mp4", "m4a"},
  };
  for (const auto& [in, out] : extensions) EXPECT_EQ(media_type_extension(in), out) << in;
}

TEST(EpubMarkup, ResourceFileNamesAreSlugsWithTheAssetId) {
  struct Case {
    std::string name;
    std::uint64_t id;
    std::string type, path;
  };
  // Folders with either slash and the old extension are dropped, and the new extension comes from
  // the media type. Runs of other characters become one hyphen, the slug is cut at 40 characters,
  // and a name with nothing left gives the id alone.
  const Case cases[] = {
      {"C:\\Scans\\Photo  Final (2).PNG", 12, "image/png", "images/photo-final-2-12.png"},
      {".png", 7, "image/png", "images/7.png"},
      {"a/b/Été.jpeg", 3, "image/jpeg", "images/t-3.jpg"},
      {std::string(60, 'a') + ".gif", 4, "image/gif", "images/" + std::string(40, 'a') + "-4.gif"},
  };
  for (const Case& c : cases) {
    doc::Asset a;
    a.id = c.id;
    a.name = c.name;
    EXPECT_EQ(resource_file_name("images", a, c.type), c.path) << c.name;
  }
}

struct GraphicsTest : ::testing::Test {
  TestDoc t;
  ResourceMap resources;
  ResourceReferencer ref = PackagePathReference{};
  // Members are initialised in the order they are declared, so the context must come after the
  // document, the map and the referencer it is built from.
  ResourceContext ctx{t.d, resources, ref};

  std::vector<std::uint8_t> data(const std::string& name) { return testing::file_bytes(QW_TEST_DATA_DIR "/" + name); }
};

TEST_F(GraphicsTest, VideoWithControlsAndPosterPackagesBoth) {
  const auto video = t.asset("Clip.mp4", "video/mp4", {0, 0, 0, 0x18, 'f', 't', 'y', 'p'});
  const auto poster = t.asset("Still.png", "image/png", data("red.png"));
  doc::Item item = t.graphic_item({0, 0, 10, 10}, video);
  item.extras.mut().media = doc::MediaOptions{};
  item.extras.mut().media->controls = true;
  item.extras.mut().media->loop = true;
  item.extras.mut().media->poster = poster;
  const auto markup = graphic_markup(ctx, item);
  ASSERT_TRUE(markup);
  EXPECT_TRUE(markup->media);
  EXPECT_EQ(markup->text, fmt::format(R"(<video src="media/clip-{}.mp4" controls="controls" loop="loop" poster="images/still-{}.png">Clip.mp4</video>)",
                                      video, poster));
  // The poster is a resource of its own, stored in the images folder beside the video in media.
  EXPECT_EQ(resources.size(), 2u);
}

TEST_F(GraphicsTest, SameAssetTwiceIsOneResourceAndMissingAssetsGiveNothing) {
  const auto png = t.asset("Red.png", "image/png", data("red.png"));
  doc::Item item = t.graphic_item({0, 0, 10, 10}, png);
  item.extras.mut().alt_text = "a 'red' box";
  const auto markup = graphic_markup(ctx, item);
  ASSERT_TRUE(markup);
  // An image starts on a new line, unlike the video above, and the apostrophes in its alternative
  // text are escaped.
  EXPECT_EQ(markup->text, fmt::format("\n<img src=\"images/red-{}.png\" alt=\"a &apos;red&apos; box\"/>", png));
  ASSERT_TRUE(graphic_markup(ctx, item));
  // The map is keyed by path, and the path holds the asset id, so the second call finds the same
  // entry.
  EXPECT_EQ(resources.size(), 1u);
  // Alternative text of spaces is none: a decorative image, as the export
  // reports it.
  item.extras.mut().alt_text = " \t ";
  EXPECT_EQ(graphic_markup(ctx, item)->text, fmt::format("\n<img src=\"images/red-{}.png\" alt=\"\"/>", png));

  // Three ways to have no picture: an asset without bytes, an id that no asset has, and an item
  // that holds no graphic.
  const auto empty = t.asset("Empty.png", "image/png", {});
  EXPECT_FALSE(graphic_markup(ctx, t.graphic_item({0, 0, 1, 1}, empty)));
  EXPECT_FALSE(graphic_markup(ctx, t.graphic_item({0, 0, 1, 1}, 999999)));
  EXPECT_FALSE(graphic_markup(ctx, t.item({0, 0, 1, 1})));
}

// A reader shows PNG, JPEG, GIF and SVG only: a placed TIFF goes out as a
// real PNG (not TIFF bytes under a .png name), and bytes that cannot be
// drawn give no markup at all.
TEST_F(GraphicsTest, TiffBecomesRealPngAndUndrawableBytesGiveNoMarkup) {
  const auto tiff = t.asset("Scan.tif", "image/tiff", data("green.tif"));
  const auto markup = graphic_markup(ctx, t.graphic_item({0, 0, 10, 10}, tiff));
  ASSERT_TRUE(markup);
  const std::string path = fmt::format("images/scan-{}.png", tiff);
  ASSERT_TRUE(resources.contains(path));
  const Resource& r = resources.at(path);
  EXPECT_EQ(r.media_type, "image/png");
  // The size is checked first because the next line reads bytes 1 to 3. Byte 0 of a PNG is not a
  // letter, so the comparison starts after it.
  ASSERT_GE(r.data->size(), 8u);
  EXPECT_EQ(std::string(r.data->begin() + 1, r.data->begin() + 4), "PNG");

  // A JPEG labelled as PNG goes out under the type its bytes show.
  const auto jpeg = t.asset("Photo", "image/png", data("blue.jpg"));
  ASSERT_TRUE(graphic_markup(ctx, t.graphic_item({0, 0, 10, 10}, jpeg)));
  // The name has no extension and the label says PNG, so the .jpg can only come from the bytes.
  EXPECT_TRUE(resources.contains(fmt::format("images/photo-{}.jpg", jpeg)));

  const auto junk = t.asset("Junk.bmp", "image/bmp", {1, 2, 3, 4, 5});
  EXPECT_FALSE(graphic_markup(ctx, t.graphic_item({0, 0, 10, 10}, junk)));
}

TEST_F(GraphicsTest, AboveLineGroupsWrapTheirImagesInOneSpan) {
  const auto a = t.asset("A.png", "image/png", data("red.png"));
  const auto b = t.asset("B.jpg", "image/jpeg", data("blue.jpg"));
  doc::AnchoredObject object;
  object.item = t.item({0, 0, 20, 10});
  object.item.shape = doc::Shape::kGroup;
  // The group lists A before B, and the images must keep that order in the markup.
  object.item.content.value = doc::Content::Group{{doc::ItemRef(t.graphic_item({0, 0, 10, 10}, a)),
                                                   doc::ItemRef(t.graphic_item({10, 0, 20, 10}, b))}};
  object.position = doc::AboveLinePosition{doc::AnchorAlign::kCenter, 0, 0};
  const std::string above = anchored_object_markup(ctx, object);
  EXPECT_TRUE(above.starts_with(R"(<span class="anchored" style="display:block;text-align:center">)")) << above;
  EXPECT_LT(above.find("a-"), above.find("b-"));
  // The same object set inline gets no wrapper. Counting two opening brackets shows that there are
  // two img tags and nothing else.
  object.position = doc::InlinePosition{};
  const std::string inline_markup = anchored_object_markup(ctx, object);
  EXPECT_EQ(inline_markup.find("<span"), std::string::npos);
  EXPECT_EQ(std::count(inline_markup.begin(), inline_markup.end(), '<'), 2);
}

}  // namespace
}  // namespace qw::epub
