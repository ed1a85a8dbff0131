/*
 * Checks that color.sample reads the colour of a placed image at a point on the spread and applies
 * it to the selected item as a swatch. The fixture places a tiny picture scaled so that each pixel
 * covers 100 by 100 points, which makes the expected pixel easy to work out from the coordinates.
 * A point passes through the frame's position and then the picture's scale to reach a pixel. The
 * refusal cases cover points where no visible pixel is found.
 */
#include <fstream>
#include <iterator>

#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

// A 2 × 2 PNG made by ImageMagick: #FF8000 and #336699 on top, a
// transparent pixel and #00FF00 below.
std::vector<std::uint8_t> eyedropper_png() {
  // Binary mode matters, since newline translation would damage the PNG on platforms that do it.
  // If the file cannot be opened the result is an empty vector, not an error.
  std::ifstream in(QW_TEST_DATA_DIR "/eyedropper.png", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The corners are in the item's own coordinates, starting at the origin. The item's transform puts
// the shape on the spread.
doc::PathData rectangle(double w, double h) {
  doc::PathData path;
  doc::SubPath sp;
  sp.closed = true;
  for (Point p : {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}}) sp.anchors.push_back(doc::AnchorRepr::corner(p));
  path.subpaths.push_back(sp);
  return path;
}

// Image frame 20 at (100, 100), 200 points square, showing the PNG scaled
// to fill it; text frame 10 is selected.
class SampleFixture : public StyleFixture {
 protected:
  // Two transforms combine: the graphic is 2 by 2 units scaled by 100, giving 200 by 200, and the
  // frame moves that to (100, 100). The picture therefore spans 100 to 300 on both axes. The
  // selection is the text frame, so a sampled colour lands on an item other than the one it came
  // from.
  void SetUp() override {
    StyleFixture::SetUp();
    open();
    doc::Document& d = edit();
    doc::Asset asset;
    asset.id = 5;
    asset.name = "eyedropper.png";
    asset.mime = "image/png";
    asset.data = doc::AssetBytes(eyedropper_png());
    d.assets[5] = doc::AssetRef(std::move(asset));
    doc::Item frame = doc::new_item(ItemId{20}, d.layers.front().id, doc::Shape::kRectangle, rectangle(200, 200));
    frame.xf = Transform::translate(100, 100);
    doc::Graphic graphic;
    graphic.asset = 5;
    graphic.size = {2, 2};
    graphic.xf = Transform::scale(100, 100);
    frame.content.value = graphic;
    // The image frame is pushed last, and the group test relies on finding it at the back of the
    // list.
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(frame)));
    slot().selection.items = {10};
  }
  const doc::Item& text_frame() { return **doc::item_by_id(document(), ItemId{10}); }
};

// Point (120, 120) is 20 points into the frame, so 0.2 of a pixel: column 0, row 0. Point (299,
// 199) is at (1.99, 0.99), still column 1, row 0, and close enough to the edge that blending with
// neighbours would change the colour. Without a target the fill is set. The swatch name spells the
// 8-bit values, so #ff8000 gives 255, 128 and 0.
TEST_F(SampleFixture, SamplesTheExactPixelUnderThePoint) {
  EXPECT_EQ(ok("color.sample", Value::object({{"at", Value::array({120, 120})}})),
            Value::object({{"color", "#ff8000"}, {"from", 20}, {"swatch", "R=255 G=128 B=0"}}));
  EXPECT_EQ(text_frame().fill->swatch, "R=255 G=128 B=0");
  EXPECT_EQ(ok("color.sample", Value::object({{"at", Value::array({299, 199})}, {"target", "stroke"}}))["color"],
            Value("#336699"));
  EXPECT_EQ(text_frame().stroke->swatch, "R=51 G=102 B=153");
  EXPECT_EQ(ok("color.sample", Value::object({{"at", Value::array({250, 250})}}))["color"], Value("#00ff00"));
}

// Each miss gives the same message, whatever its cause. Point (120, 250) falls in column 0, row 1,
// the transparent pixel.
TEST_F(SampleFixture, TransparentPixelsHiddenLayersAndEmptyPlacesGiveNothing) {
  const std::string none = "invalid parameters for `color.sample`: no placed image under the point";
  const RefusedCase cases[] = {
      {"color.sample", Value::object({{"at", Value::array({120, 250})}}), none},  // transparent pixel
      {"color.sample", Value::object({{"at", Value::array({50, 50})}}), none},    // outside the frame
      {"color.sample", Value::object({{"at", Value::array({120, 120})}, {"spread", 7}}), none},
      {"color.sample", Value::empty_object(), "invalid parameters for `color.sample`: missing at"},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
  // The layer is hidden last because the point used here is one that gives orange while the layer
  // is visible.
  edit().layers.front().visible = false;
  expect_refused({"color.sample", Value::object({{"at", Value::array({120, 120})}}), none});
}

// The path is cut to 100 points wide but the graphic keeps its size, so at (250, 150) the picture
// has a pixel that the frame does not show. The answer names the image frame 20, not the enclosing
// group 30.
TEST_F(SampleFixture, SamplesInsideGroupsAndOnlyInsideTheFrame) {
  {
    // The frame cut to its left half, inside a group.
    doc::Document& d = edit();
    auto& items = d.spreads.front().mut().items;
    // The item is copied before pop_back, because the reference from back() ends with the removed
    // element.
    doc::Item frame = *items.back();
    items.pop_back();
    frame.path = rectangle(100, 200);
    doc::Item group = doc::new_item(ItemId{30}, d.layers.front().id, doc::Shape::kRectangle, {});
    group.content.value = doc::Content::Group{{doc::ItemRef(std::move(frame))}};
    items.push_back(doc::ItemRef(std::move(group)));
  }
  EXPECT_EQ(ok("color.sample", Value::object({{"at", Value::array({150, 150})}}))["from"], Value(20));
  EXPECT_FALSE(run("color.sample", Value::object({{"at", Value::array({250, 150})}})).has_value());
}

}  // namespace
}  // namespace qw::commands::testing
