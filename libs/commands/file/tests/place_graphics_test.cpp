/*
 * Places pictures, PDFs, sounds and videos into an in-memory document and checks the resulting
 * frames, picture transforms and refusals. The helpers at the top build input as bytes, some of it
 * well formed but nested too deep or too large to draw. place() calls place_graphic_file directly
 * with such bytes, while run() sends place.load and place.drop through the command table. Both act
 * on slot 0, whose selected frame takes a file that comes with no point and no named frame.
 * engine_.place_cursor holds a loaded graphic until it is dropped or another tool is chosen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "qw/commands/file/place_graphics.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/placed.hpp"

namespace qw::commands {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes png(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 200);
  return *images::encode_rgba_png(rgba, w, h);
}

// A PNG whose header claims width × height pixels; its data holds one.
Bytes png_claiming(std::uint32_t w, std::uint32_t h) {
  Bytes b = png(1, 1);
  // Writes four bytes with the highest first, as PNG stores its numbers: 30000 is 0x7530 and
  // becomes 00 00 75 30.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  // The header's data begins at byte 16, after the 8-byte signature, the chunk length and the
  // chunk type; the width comes first, then the height.
  put(16, w);
  put(20, h);
  // The header chunk's CRC-32, over its type and data (bytes 12 to 28).
  std::uint32_t crc = 0xFFFFFFFFu;
  // Covers 17 bytes, 4 of type and 13 of data, and must follow the two puts. With the old checksum
  // a reader could refuse the file as corrupt before it looks at the size.
  for (std::size_t i = 12; i < 29; ++i) {
    crc ^= b[i];
    // 0u minus the low bit is all ones or zero, so the polynomial is applied just when the bit
    // shifted out is 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  put(29, ~crc);
  return b;
}

// An SVG of a rectangle inside groups nested `levels` deep.
Bytes deep_svg(int levels) {
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
  for (int i = 0; i < levels; ++i) text += "<g>";
  text += R"(<rect width="10" height="10"/>)";
  // As many closing tags as opening ones keep the text well formed, so that the depth is what gets
  // it refused.
  for (int i = 0; i < levels; ++i) text += "</g>";
  text += "</svg>";
  return Bytes(text.begin(), text.end());
}

// A one-page PDF whose media box is 600 × 800, cropped to 500 × 700 and
// trimmed to 400 × 600 (offset 40, 40 inside the crop box).
// A PDF of the objects (object i + 1) with its cross-reference table.
Bytes pdf_of(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The table wants the byte offset at which an object starts, so the length is noted before the
    // object is appended.
    offsets.push_back(out.size());
    out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  std::size_t xref = out.size();
  // Entry 0 is the head of the free list, hence one entry more than there are objects. An entry
  // has to be 20 bytes long, which is why a space stands before the newline.
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (std::size_t o : offsets) out += fmt::format("{:010} 00000 n \n", o);
  out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
  return Bytes(out.begin(), out.end());
}

// The boxes give left, bottom, right, top. The crop box spans 10 to 510 and 20 to 720, so 500 ×
// 700; the trim box spans 50 to 450 and 60 to 660, so 400 × 600. Seen from the crop box's top left
// corner, the trim box starts 50 - 10 = 40 in and 720 - 660 = 60 down.
Bytes boxed_pdf() {
  return pdf_of({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [10 20 510 720] "
      "/TrimBox [50 60 450 660] /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  });
}

// A page under a chain of `levels` page-tree nodes.
Bytes deep_pages_pdf(int levels) {
  // Nodes take object numbers 2 to levels + 1 and the page comes after them. With levels = 2,
  // objects 2 and 3 are nodes pointing to 3 and 4, and page 4 names 3 as its parent.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
  for (int i = 0; i < levels; ++i) objects.push_back(fmt::format("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>", i + 3));
  objects.push_back(fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 20 10] >>", levels + 1));
  return pdf_of(objects);
}

class PlaceGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    doc::NewDocumentOptions a4;
    a4.page_width = 595.276;
    a4.page_height = 841.89;
    engine::add_document_slot(engine_, engine::make_document_slot(doc::new_document(a4), std::nullopt));
  }
  // Goes round the command table and takes the bytes from memory, so the file name needs nothing
  // behind it on disk. Most refusals still name `file.place`.
  engine::CommandResult place(std::string name, Bytes bytes, json::Value params = json::Value::empty_object()) {
    return place_graphic_file(engine_, qw::engine::DeclaredView(params), name, std::move(bytes), std::nullopt);
  }
  engine::CommandResult run(std::string_view id, json::Value params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  const doc::Document& document() const { return *engine_.slots[0].document; }
  const doc::Item& item(std::uint64_t id) const { return **doc::item_by_id(document(), ItemId{id}); }
  Box frame_box(std::uint64_t id) const { return doc::path_box(item(id).path); }

  engine::CommandTable table_{place_cursor_commands()};
  engine::Engine engine_ = engine::create_engine(table_);
};

TEST_F(PlaceGraphics, NewFramesTakeTheNaturalSizeUpToSixTenthsOfThePage) {
  struct Case {
    const char* what;
    std::string name;
    Bytes bytes;
    json::Value params;
    Box frame;  // x0, y0, x1, y1
    bool media;
  };
  // 0.6 of the page width is 0.6 × 595.276 = 357.1656. The 600 × 400 picture is scaled by 357.1656
  // / 600, which makes it 400 × 0.595276 = 238.1104 high. A given width of 100 makes 400 × 100 /
  // 600 = 66.6667 high. Without x and y the corner is (36, 36). The sound's frame comes out as 200
  // × 48, the video's as 320 × 180.
  const Case cases[] = {
      {"wide PNG shrinks to 0.6 of A4", "photo.png", png(600, 400), json::Value::object({{"x", 72}, {"y", 72}}),
       {72, 72, 72 + 357.1656, 72 + 238.1104}, false},
      {"width given", "photo.png", png(600, 400), json::Value::object({{"x", 0}, {"y", 0}, {"width", 100}}),
       {0, 0, 100, 66.6667}, false},
      {"small image at its own size, corner from the margins", "dot.png", png(100, 50), json::Value::empty_object(),
       {36, 36, 136, 86}, false},
      {"sound", "tune.MP3", Bytes{1, 2, 3}, json::Value::object({{"x", 10}, {"y", 20}}), {10, 20, 210, 68}, true},
      {"video", "clip.mov", Bytes{4, 5, 6}, json::Value::empty_object(), {36, 36, 356, 216}, true},
      {"PDF trim box", "boxes.pdf", boxed_pdf(), json::Value::object({{"x", 0}, {"y", 0}, {"pdfCrop", "trim"}}),
       // natural 500 wide (the crop box) → s = 357.1656 / 500; the frame is the trim box's 400 × 600
       {0, 0, 400 * 357.1656 / 500, 600 * 357.1656 / 500}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.slots[0].selection = {};  // a selected graphic frame would take the file
    auto r = place(c.name, c.bytes, c.params);
    ASSERT_TRUE(r) << r.error().display();
    const std::uint64_t id = *(*r)["id"].as_u64();
    EXPECT_EQ((*r)["media"].get_bool().value_or(false), c.media);
    Box b = frame_box(id);
    EXPECT_NEAR(b.x0, c.frame.x0, 0.01);
    EXPECT_NEAR(b.y0, c.frame.y0, 0.01);
    EXPECT_NEAR(b.x1, c.frame.x1, 0.01);
    EXPECT_NEAR(b.y1, c.frame.y1, 0.01);
    EXPECT_EQ(engine_.slots[0].selection.items, std::vector<std::uint64_t>{id});
    const doc::Graphic* g = item(id).content.graphic();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->asset, *(*r)["asset"].as_u64());
    EXPECT_TRUE(document().assets.contains(g->asset));
    EXPECT_EQ(item(id).extras->media.has_value(), c.media);
  }
  // The trimmed page is drawn from the crop box's corner: the trim box
  // lies 40 points in from its left and 60 down from its top.
  engine_.slots[0].selection = {};
  auto pdf = place("boxes.pdf", boxed_pdf(), json::Value::object({{"x", 0}, {"y", 0}, {"pdfCrop", "trim"}}));
  ASSERT_TRUE(pdf);
  const doc::Graphic& g = *item(*(*pdf)["id"].as_u64()).content.graphic();
  const double s = 357.1656 / 500;
  // The graphic keeps the size of the crop box, though the frame is as big as the trim box. With s
  // about 0.7143 the offsets of 40 and 60 become -28.57 and -42.86, which brings the trim box's
  // corner to the frame's corner at (0, 0).
  EXPECT_NEAR(g.size.width, 500, 1e-6);
  EXPECT_NEAR(g.size.height, 700, 1e-6);
  EXPECT_NEAR(g.xf.a, s, 1e-4);
  EXPECT_NEAR(g.xf.e, -40 * s, 0.01);
  EXPECT_NEAR(g.xf.f, -60 * s, 0.01);
}

TEST_F(PlaceGraphics, RefusalsLeaveTheDocumentAlone) {
  struct Case {
    std::string name;
    Bytes bytes;
    json::Value params;
    const char* error;
  };
  // Pages count from 1, so 0 and 2 both miss in a one-page file. The nested files go to 2000
  // levels against a limit of 1024, and 30000 × 30000 is 900,000,000 pixels against 134,217,728.
  // The .odt begins with the ZIP signature, which is enough to tell it from a broken picture. A
  // missing frame, and a missing spread for a sound, are reported without the prefix of the other
  // rows.
  const Case cases[] = {
      {"boxes.pdf", boxed_pdf(), json::Value::object({{"pdfPage", 2}}),
       "invalid parameters for `file.place`: the PDF has 1 page(s)"},
      {"boxes.pdf", boxed_pdf(), json::Value::object({{"pdfPage", 0}}),
       "invalid parameters for `file.place`: the PDF has 1 page(s)"},
      {"boxes.pdf", boxed_pdf(), json::Value::object({{"pdfCrop", "paper"}}),
       "invalid parameters for `file.place`: unknown pdfCrop `paper` (crop, trim, bleed, art, media)"},
      {"deep.pdf", deep_pages_pdf(2000), json::Value::empty_object(),
       "invalid parameters for `file.place`: the page tree nests deeper than 1024 levels"},
      {"junk.png", Bytes{'n', 'o', 'p', 'e'}, json::Value::empty_object(),
       "invalid parameters for `file.place`: unsupported or corrupt image"},
      // Content that no reader draws: the PNG, which measures, made a frame
      // that stayed empty.
      {"deep.svg", deep_svg(2000), json::Value::empty_object(),
       "invalid parameters for `file.place`: elements nest deeper than 1024 levels"},
      {"huge.png", png_claiming(30000, 30000), json::Value::empty_object(),
       "invalid parameters for `file.place`: can't place `huge.png`: the picture is 30000 \u00d7 30000 pixels, more "
       "than can be decoded (134217728 pixels at most)"},
      // An OpenDocument text, say: a package, not a broken picture.
      {"letter.odt", Bytes{'P', 'K', 3, 4, 20, 0}, json::Value::empty_object(),
       "invalid parameters for `file.place`: can't place `letter.odt`: a package that is neither a picture nor a "
       "text file (.txt, .text, .md, .rtf, .docx, .xlsx) or IDML"},
      {"photo.png", png(10, 10), json::Value::object({{"frame", 999}}), "no such item i999"},
      {"photo.png", png(10, 10), json::Value::object({{"spread", 7}}),
       "invalid parameters for `file.place`: no such spread"},
      {"tune.mp3", Bytes{1}, json::Value::object({{"spread", 7}}), "no spread 7"},
  };
  const auto before = engine_.slots[0].document;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto r = place(c.name, c.bytes, c.params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(engine_.slots[0].document, before);
  }
}

// A picture named into a text frame or a group is refused: filling it would
// leave the story naming a frame without text, or drop the group's items.
TEST_F(PlaceGraphics, ATextFrameOrAGroupNamedAsTheFrameIsRefused) {
  std::uint64_t text_frame = 0, group = 0;
  {
    doc::Document d = *engine_.slots[0].document;
    const LayerId layer = d.layers.front().id;
    const StoryId story{++d.next_id};
    doc::Story text = doc::new_story_with_text(story.value, "kept", {});
    doc::Item frame = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kRectangle,
                                    geom::make_rect_path({36, 36}, {300, 200}));
    // Story and frame refer to each other: the story lists the frame's id, and the frame's content
    // names the story. The id has to be read before the frame is moved onto the spread.
    text.frames = {frame.id.value};
    doc::TextFrame content;
    content.story = story;
    frame.content.value = content;
    d.stories[story] = std::move(text);
    text_frame = doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(frame))->value;
    doc::Content::Group members;
    // Two members 50 wide at x 36 and 136 reach from 36 to 186, which is the box the group's own
    // path gets below.
    for (double x : {36.0, 136.0})
      members.items.push_back(doc::ItemRef(doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kRectangle,
                                                         geom::make_rect_path({x, 300}, {x + 50, 350}))));
    doc::Item g = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kGroup, geom::make_rect_path({36, 300}, {186, 350}));
    g.content.value = std::move(members);
    group = doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(g))->value;
    engine_.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
  }
  const std::string text_refusal = fmt::format(
      "invalid parameters for `file.place`: frame {} is a text frame: place the picture in an empty or graphic frame, "
      "or make this one a graphic frame first (object.content)",
      text_frame);
  const std::string group_refusal = fmt::format(
      "invalid parameters for `file.place`: item {} is a group: place the picture in an empty or graphic frame", group);
  const struct {
    const char* name;
    Bytes bytes;
    std::uint64_t frame;
    std::string error;
  } cases[] = {
      {"photo.png", png(10, 10), text_frame, text_refusal},
      {"photo.png", png(10, 10), group, group_refusal},
      {"tune.mp3", Bytes{1}, text_frame, text_refusal},
      {"tune.mp3", Bytes{1}, group, group_refusal},
  };
  const auto before = engine_.slots[0].document;
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} into {}", c.name, c.frame));
    auto r = place(c.name, c.bytes, json::Value::object({{"frame", c.frame}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(engine_.slots[0].document, before);
  }
}

TEST_F(PlaceGraphics, SelectedEmptyFrameIsCoveredAndCentred) {
  {
    doc::Document d = *engine_.slots[0].document;
    doc::Item frame = doc::new_item(ItemId{++d.next_id}, d.layers.front().id, doc::Shape::kRectangle,
                                    geom::make_rect_path({100, 100}, {400, 200}));
    ItemId id = *doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(frame));
    engine_.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
    engine_.slots[0].selection.items = {id.value};
  }
  const std::uint64_t frame = engine_.slots[0].selection.items.front();
  // The width of 50 has no effect here: it sizes a new frame, while the scale for a frame that
  // exists comes from that frame.
  auto r = place("photo.png", png(600, 400), json::Value::object({{"width", 50}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*(*r)["id"].as_u64(), frame);
  // The ratios are 300 / 600 = 0.5 and 100 / 400 = 0.25. At 0.5 the picture is 300 × 200, so 50
  // points stick out above and below the frame; the picture's corner lies at (100, 50).
  const doc::Graphic& g = *item(frame).content.graphic();
  // 300 × 100 frame: the larger ratio (0.5) covers it; centred at (250, 150).
  EXPECT_DOUBLE_EQ(g.xf.a, 0.5);
  EXPECT_DOUBLE_EQ(g.xf.e, 250 - 150);
  EXPECT_DOUBLE_EQ(g.xf.f, 150 - 100);
}

// After a place the new frame is selected: a picture placed at a point (a
// drop, a script's x/y) goes into a frame of its own there, one placed with
// no point and no frame replaces the selected frame's picture.
TEST_F(PlaceGraphics, APointMakesANewFrameWhereTheSelectedOneWouldTakeTheFile) {
  struct Case {
    const char* what;
    std::string name;
    Bytes bytes;
    json::Value params;
    // Whether the second file ends up in the first one's frame. One coordinate is enough to count
    // as a point, as the row with just y shows.
    bool replaces;
  };
  const Case cases[] = {
      {"picture at x/y", "a.png", png(60, 40), json::Value::object({{"x", 300}, {"y", 300}}), false},
      {"picture at y only", "a.png", png(60, 40), json::Value::object({{"y", 500}}), false},
      {"sound at x/y", "tune.mp3", Bytes{1, 2, 3}, json::Value::object({{"x", 10}, {"y", 600}}), false},
      {"picture with no point", "a.png", png(60, 40), json::Value::empty_object(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Placed at a point, so it gets a frame of its own on each turn even though the last turn left
    // a frame selected. That new frame is the selected one for the second placing.
    auto first = place("first.png", png(100, 50), json::Value::object({{"x", 20}, {"y", 20}}));
    ASSERT_TRUE(first) << first.error().display();
    const std::uint64_t frame = *(*first)["id"].as_u64();
    const std::uint64_t asset = *(*first)["asset"].as_u64();
    ASSERT_EQ(engine_.slots[0].selection.items, std::vector<std::uint64_t>{frame});
    auto second = place(c.name, c.bytes, c.params);
    ASSERT_TRUE(second) << second.error().display();
    EXPECT_EQ(*(*second)["id"].as_u64() == frame, c.replaces);
    const doc::Graphic* g = item(frame).content.graphic();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->asset == doc::AssetId{asset}, !c.replaces);
  }
}

TEST_F(PlaceGraphics, PlaceCursorLoadsThenDropsIntoADraggedRectangle) {
  auto loaded = place("photo.png", png(600, 400), json::Value::object({{"loadCursor", true}}));
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ((*loaded)["loaded"], json::Value(true));
  EXPECT_EQ((*loaded)["width"], json::Value(600));
  EXPECT_EQ((*loaded)["height"], json::Value(400));
  const std::uint64_t asset = *(*loaded)["asset"].as_u64();
  EXPECT_TRUE(document().assets.contains(asset));
  EXPECT_TRUE(document().spreads[0]->items.empty()) << "loading places no frame";
  ASSERT_TRUE(engine_.place_cursor);

  struct Drop {
    json::Value params;
    double scale;
    Point corner;
  };
  // In the first row the ratios are 300 / 600 = 0.5 and 100 / 400 = 0.25, and the smaller is
  // taken, so the picture fits inside the dragged box in a frame of 150 × 100. Filling an existing
  // frame takes the larger ratio instead. The second box is 2 wide, and the third runs from x 400
  // back to 100.
  const Drop drops[] = {
      {json::Value::object({{"rect", json::Value::array({100, 100, 400, 200})}}), 0.25, {100, 100}},
      // Too narrow, or drawn right to left: a click at x, y at scale 1.
      {json::Value::object({{"rect", json::Value::array({100, 100, 102, 300})}, {"x", 5}, {"y", 6}}), 1, {5, 6}},
      {json::Value::object({{"rect", json::Value::array({400, 100, 100, 300})}, {"x", 7}, {"y", 8}}), 1, {7, 8}},
  };
  for (const Drop& d : drops) {
    // A successful drop empties the cursor, so it is loaded by hand for each row, with the asset
    // from above at its size of 600 × 400.
    engine_.place_cursor = engine::Engine::PlaceCursor{asset, 600, 400, std::nullopt};
    auto r = run("place.drop", d.params);
    ASSERT_TRUE(r) << r.error().display();
    const doc::Item& frame = item(*(*r)["id"].as_u64());
    Box b = doc::path_box(frame.path);
    EXPECT_DOUBLE_EQ(frame.content.graphic()->xf.a, d.scale);
    EXPECT_DOUBLE_EQ(b.x0, d.corner.x);
    EXPECT_DOUBLE_EQ(b.y0, d.corner.y);
    EXPECT_DOUBLE_EQ(b.x1 - b.x0, 600 * d.scale);
    EXPECT_FALSE(engine_.place_cursor) << "a drop empties the cursor";
  }
  // A drop that fails (a frame that is not there) keeps the graphic loaded.
  engine_.place_cursor = engine::Engine::PlaceCursor{asset, 600, 400, std::nullopt};
  const std::size_t items = document().spreads[0]->items.size();
  EXPECT_FALSE(run("place.drop", json::Value::object({{"frame", 99999}})));
  EXPECT_TRUE(engine_.place_cursor);
  EXPECT_EQ(document().spreads[0]->items.size(), items);
  engine_.place_cursor.reset();

  auto empty = run("place.drop", json::Value::object({{"x", 1}, {"y", 1}}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "invalid parameters for `place.drop`: nothing loaded in the place cursor");

  // Another tool lets the graphic go; an asset gone from the document
  // empties the cursor with its own refusal.
  engine_.place_cursor = engine::Engine::PlaceCursor{asset, 600, 400, std::nullopt};
  engine::activate_tool(engine_, "hand");
  EXPECT_FALSE(engine_.place_cursor);
  // An id 1000 above the loaded one isn't in the document. Unlike the drop into a missing frame,
  // this refusal empties the cursor.
  engine_.place_cursor = engine::Engine::PlaceCursor{asset + 1000, 600, 400, std::nullopt};
  auto gone = run("place.drop", json::Value::object({{"x", 1}, {"y", 1}}));
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().display(),
            "invalid parameters for `place.drop`: the loaded graphic is no longer in the document");
  EXPECT_FALSE(engine_.place_cursor);
}


// A key place.load does not take is refused by name before anything runs,
// also when the parameter it stands for is then left out: {"paths": …}
// was refused as missing `path` with a warning that `paths` was ignored.
// A call that only leaves the source out keeps that refusal.
TEST_F(PlaceGraphics, PlaceLoadRefusesAKeyItDoesNotTakeByName) {
  struct Case {
    json::Value params;
    std::string refusal;
  };
  // Keys are matched by case, so `Path` is unknown too. In the first two rows the source is
  // missing as well, and the unknown key is the one reported. The empty call is refused under the
  // name `place`, not `place.load`.
  const Case cases[] = {
      {json::Value::object({{"paths", "/nonexistent/photo.png"}}),
       "invalid parameters for `place.load`: unknown parameter `paths` (path, base64, name)"},
      {json::Value::object({{"Path", "/nonexistent/photo.png"}, {"name", "photo.png"}}),
       "invalid parameters for `place.load`: unknown parameter `Path` (path, base64, name)"},
      {json::Value::object({{"base64", "iVBO"}, {"nam", "photo.png"}}),
       "invalid parameters for `place.load`: unknown parameter `nam` (path, base64, name)"},
      {json::Value::empty_object(), "invalid parameters for `place`: missing `path` or `base64`"},
  };
  const std::size_t assets = document().assets.size();
  for (const Case& c : cases) {
    // Made before the call and asked after it: a key that was refused by name must not be warned
    // about as ignored on top.
    const engine::ParameterCheck check(table_, "place.load", c.params);
    auto r = run("place.load", c.params);
    ASSERT_FALSE(r) << json::to_compact(c.params).value_or("");
    EXPECT_EQ(r.error().display(), c.refusal);
    EXPECT_EQ(check.warnings(false), std::vector<std::string>()) << c.refusal;
    EXPECT_FALSE(engine_.place_cursor);
    EXPECT_EQ(document().assets.size(), assets);
  }
}

}  // namespace
}  // namespace qw::commands
