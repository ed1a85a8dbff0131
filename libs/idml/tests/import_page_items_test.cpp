// Page items read from IDML spreads: transforms, paint through object style
// chains, effects, groups, text frames and their threading, placed
// graphics and their links; and the table of contents and index entries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::idml {
namespace {

using testing::element;
using testing::imported;

// One spread of one page at IDML (0, -396): its items move by (612, 396)
// into the model's spread space when the page sits at (-612, -396).
std::string spread(std::string_view items) {
  // Items are pasted in after the page and keep their order, so a test finds the nth element it
  // wrote at items[n] of the first spread. A top-level item without a transform ends up at (612,
  // 396), and one moved by (100, 50) at (712, 446); tests that check an xf add that shift by hand.
  return fmt::format(
      "<Spread Self='sp'><Page Self='pg' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 -612 -396'/>{}"
      "</Spread>",
      items);
}

// Both lookups use at(), so an import that yields no spread or no item throws and fails the test
// instead of reading past the end. The reference points into ctx, which has to outlive it.
const doc::Item& first_item(const IdmlImportContext& ctx) { return *ctx.spreads.at(0).items.at(0); }

// Reads one rectangle full of incomplete path data and one oval with a malformed transform, and
// checks what each missing or odd value falls back to.
TEST(IdmlImportPageItems, GeometryTransformAndFlags) {
  auto ctx = imported(spread(
      "<Rectangle Self='r' ItemTransform='1 0 0 1 100 50' Name='$ID/' Locked='true' Visible='false'>"
      "<Properties><PathGeometry><GeometryPathType PathOpen='True'><PathPointArray>"
      "<PathPointType Anchor='0 0' LeftDirection='0 0' RightDirection='0 0'/>"
      "<PathPointType LeftDirection='5 5'/>"
      "<PathPointType Anchor='10 0'/><PathPointType Anchor='10 20'/></PathPointArray></GeometryPathType>"
      "<GeometryPathType><PathPointArray><PathPointType/></PathPointArray></GeometryPathType>"
      "</PathGeometry></Properties></Rectangle>"
      "<Oval Self='o' ItemTransform='1 0 0 1 2 3 4'/><Story Self='not an item'/>"));
  // The Story element inside the spread is no page item and adds nothing to the list.
  ASSERT_EQ(ctx.spreads.at(0).items.size(), 2u);
  const doc::Item& r = first_item(ctx);
  EXPECT_EQ(r.xf, (Transform{1, 0, 0, 1, 712, 446}));
  // The second GeometryPathType holds a single point with no Anchor, so nothing of it remains and
  // it makes no subpath.
  ASSERT_EQ(r.path.subpaths.size(), 1u);
  // PathOpen is written 'True' with a capital and the path still comes out closed: the flag counts
  // in lower case, as with Locked='true' above.
  EXPECT_TRUE(r.path.subpaths[0].closed);
  // Four points are written, but the second has just a LeftDirection. A point without an Anchor is
  // skipped, which leaves (0,0), (10,0) and (10,20).
  ASSERT_EQ(r.path.subpaths[0].anchors.size(), 3u);
  EXPECT_EQ(r.path.subpaths[0].anchors[1].p, (Point{10, 0}));
  // This point gives no LeftDirection, so its incoming handle falls back to the anchor itself and
  // the side stays straight.
  EXPECT_EQ(r.path.subpaths[0].anchors[1].in, (Point{10, 0}));
  // The name '$ID/' loses its prefix and leaves an empty string, which is still a name that is
  // present.
  EXPECT_EQ(r.name, "");
  EXPECT_TRUE(r.locked);
  EXPECT_TRUE(r.hidden);
  // ItemTransform holds seven numbers where a transform takes six. The whole value is dropped, not
  // cut short: the 2 and 3 leave no trace and the oval gets just the page shift.
  EXPECT_EQ(ctx.spreads.at(0).items[1]->xf, (Transform{1, 0, 0, 1, 612, 396}));
  EXPECT_EQ(ctx.spreads.at(0).items[1]->shape, doc::Shape::kOval);
}

// The first rectangle sets paint, shadow, feather and wrap explicitly; the second gives a shadow
// with no offset and a feather with no mode, to pin the values used when those are missing.
TEST(IdmlImportPageItems, PaintStrokeAndEffects) {
  auto ctx = imported(spread(
      "<Rectangle FillColor='Color/Black' FillTint=' 50 ' StrokeWeight='0' StrokeColor='Color/Black'"
      " GradientFillAngle='90' GradientFillStart='10 20' GradientFillLength='30'>"
      "<TransparencySetting><BlendingSetting BlendMode='Multiply' Opacity='40'/>"
      "<DropShadowSetting Mode='Drop' XOffset='3' YOffset='-4' Opacity='150'/><FeatherSetting Mode='Standard'/>"
      "</TransparencySetting><TextWrapPreference TextWrapMode='Contour' Inverse='true'><Properties>"
      "<TextWrapOffset Top='1' Left='2' Bottom='3' Right='4'/></Properties></TextWrapPreference></Rectangle>"
      "<Rectangle><TransparencySetting><DropShadowSetting Mode='Drop' XOffset='0' YOffset='0'/><FeatherSetting/>"
      "</TransparencySetting></Rectangle>"));
  const doc::Item& r = first_item(ctx);
  EXPECT_EQ(r.fill->swatch, "[Black]");
  EXPECT_EQ(r.fill->tint, 1.0f);  // surrounding spaces do not parse
  EXPECT_EQ(r.fill->gradient_angle, 90);
  // The vector is built from start, length and angle, with angles turning upwards while y grows
  // downwards: from (10, 20), 30 long at 90 degrees, the end is (10 + 30 cos 90, 20 - 30 sin 90) =
  // (10, -10). The x check allows a small error because the cosine does not come out as an exact
  // zero.
  ASSERT_TRUE(r.fill->gradient_vector);
  EXPECT_NEAR(r.fill->gradient_vector->end.x, 10, 1e-9);
  EXPECT_DOUBLE_EQ(r.fill->gradient_vector->end.y, -10);
  // A stroke of weight 0 is read as no stroke: the swatch becomes [None] although StrokeColor
  // names black, and the weight stays at its default of 1.
  EXPECT_EQ(r.stroke->swatch, "[None]");
  EXPECT_EQ(r.stroke->weight, 1);
  EXPECT_EQ(r.blend, doc::BlendMode::kMultiply);
  EXPECT_FLOAT_EQ(r.opacity, 0.4f);
  const auto& shadow = r.extras->effects->drop_shadow;
  EXPECT_TRUE(shadow.on);
  // The angle is where the light comes from, opposite to the offset and measured with y upwards.
  // The offset (3, -4) throws the shadow up and to the right, so the light stands at 180 + 53.13 =
  // 233.13 degrees; the distance is the hypotenuse of 3 and 4.
  EXPECT_NEAR(shadow.angle, 233.13, 0.01);
  EXPECT_DOUBLE_EQ(shadow.distance, 5);
  // An opacity beyond full cover is clamped.
  EXPECT_EQ(shadow.opacity, 1.0f);
  // The feather has a mode but no Width, so it takes the default width of 9. The second
  // rectangle's FeatherSetting has no Mode and stays off, which reads as 0 below.
  EXPECT_EQ(r.extras->effects->feather, 9);
  EXPECT_EQ(r.extras->wrap->mode, doc::WrapMode::kContour);
  EXPECT_TRUE(r.extras->wrap->invert);
  // Insets are ordered top, left, bottom, right; four different values would show two sides being
  // swapped.
  EXPECT_EQ(r.extras->wrap->offsets, (doc::Insets{1, 2, 3, 4}));
  const doc::Item& plain = *ctx.spreads.at(0).items[1];
  // An offset of (0, 0) has no direction to compute an angle from, so the angle is the default 135
  // with a distance of 0.
  EXPECT_EQ(plain.extras->effects->drop_shadow.angle, 135);
  EXPECT_EQ(plain.extras->effects->drop_shadow.distance, 0);
  EXPECT_EQ(plain.extras->effects->feather, 0);
}

// Covers stroke, gradient, shadow, feather and wrap in one rectangle, since each reads its numbers
// with defaults of its own.
TEST(IdmlImportPageItems, NumbersThatAreNotFiniteTakeTheirDefaults) {
  // An infinity or NaN kept in the document would be saved as null, and the
  // saved file could then not be opened again: such a value reads as absent.
  auto ctx = imported(spread(
      "<Rectangle StrokeColor='Color/Black' StrokeWeight='inf' MiterLimit='nan' GradientFillAngle='inf'"
      " GradientFillStart='0 0' GradientFillLength='inf'>"
      "<TransparencySetting><DropShadowSetting Mode='Drop' XOffset='inf' YOffset='nan' Size='nan' Spread='-inf'/>"
      "<FeatherSetting Mode='Standard' Width='inf'/></TransparencySetting>"
      "<TextWrapPreference TextWrapMode='BoundingBoxTextWrap'><Properties>"
      "<TextWrapOffset Top='nan' Left='2' Bottom='inf' Right='4'/></Properties></TextWrapPreference></Rectangle>"));
  const doc::Item& r = first_item(ctx);
  EXPECT_EQ(r.stroke->swatch, "[Black]");
  // An unreadable weight gives the default of 1 and keeps the black stroke, unlike a weight of 0,
  // which removes the stroke.
  EXPECT_EQ(r.stroke->weight, 1);
  EXPECT_EQ(r.stroke->miter_limit, 4);
  EXPECT_FALSE(r.fill->gradient_angle);
  // The start point is finite, but without a usable length there is no end point, so the whole
  // vector is left out and not kept in part.
  EXPECT_FALSE(r.fill->gradient_vector);
  const auto& shadow = r.extras->effects->drop_shadow;
  // With both offsets unusable the shadow takes its default offset of 4.95 in x and in y, a
  // distance of about 7.
  EXPECT_NEAR(shadow.distance, std::hypot(4.95, 4.95), 1e-9);
  EXPECT_EQ(shadow.size, 5);
  EXPECT_EQ(shadow.spread, 0);
  EXPECT_EQ(r.extras->effects->feather, 9);
  // Each side falls back by itself: top and bottom become 0 while the readable left and right keep
  // 2 and 4.
  EXPECT_EQ(r.extras->wrap->offsets, (doc::Insets{0, 2, 0, 4}));
}

// Checks object_style_chain directly, for its order and where it stops, and then the items whose
// paint and corners are resolved through such chains. A and B are based on each other on purpose,
// one link written as a bare name and the other as a full Self.
TEST(IdmlImportPageItems, ObjectStyleChainsCornersAndStrokes) {
  std::string styles = "<RootObjectStyleGroup><ObjectStyle Self='ObjectStyle/$ID/[None]' Name='$ID/[None]'"
                       " FillColor='Color/Paper' StrokeTint='30'/>"
                       "<ObjectStyle Self='ObjectStyle/A' Name='A' BasedOn='B' CornerOption='RoundedCorner'/>"
                       "<ObjectStyle Self='ObjectStyle/B' Name='B' BasedOn='ObjectStyle/A' FillColor='Color/Black'/>"
                       "<ObjectStyle Self='ObjectStyle/My%3ASub%251' Name='My:Sub%1'/>"
                       "<ObjectStyle Self='ObjectStyle/C' Name='C'><Properties><BasedOn> My:Sub%1 </BasedOn>"
                       "</Properties></ObjectStyle>";
  // L0 to L19 are each based on the next, a chain longer than the reader follows. L19 points to an
  // L20 that is not defined.
  for (int i = 0; i < 20; ++i)
    styles += fmt::format("<ObjectStyle Self='ObjectStyle/L{}' Name='L{}' BasedOn='L{}'/>", i, i, i + 1);
  styles += "</RootObjectStyleGroup>";
  auto ctx = imported(styles + spread("<Rectangle AppliedObjectStyle='ObjectStyle/A' OverprintStroke='True'/>"
                                      "<Rectangle AppliedObjectStyle='ObjectStyle/C' FillColor='Color/Black'/>"
                                      "<Rectangle TopLeftCornerOption='RoundedCorner' TopLeftCornerRadius='0'/>"));
  // The element is parsed on its own and is not part of ctx; the chain depends just on the style
  // it names and the styles held in ctx.
  const IdmlElement a = element("<Rectangle AppliedObjectStyle='ObjectStyle/A'/>");
  auto names = [&](const IdmlElement& e) {
    std::vector<std::string> out;
    // Names are copied into strings, so the result stays valid after the temporary elements passed
    // in below are gone.
    for (const IdmlElement* s : object_style_chain(ctx, e)) out.emplace_back(raw_attr(*s, "Name"));
    return out;
  };
  // The loop from B back to A ends the walk instead of repeating, and [None] still closes the
  // chain as the base of everything.
  EXPECT_EQ(names(a), (std::vector<std::string>{"A", "B", "$ID/[None]"}));
  // C names its base in a BasedOn child element with spaces around it, and that style's Self is
  // percent-encoded. Both spellings have to meet at My:Sub%1 for the link to be found.
  EXPECT_EQ(names(element("<Rectangle AppliedObjectStyle='ObjectStyle/C'/>")),
            (std::vector<std::string>{"C", "My:Sub%1", "$ID/[None]"}));
  const auto long_chain = names(element("<Rectangle AppliedObjectStyle='ObjectStyle/L0'/>"));
  // The walk is cut after 16 styles, L0 to L15, and [None] is added after the cut, which makes 17.
  ASSERT_EQ(long_chain.size(), 17u);
  EXPECT_EQ(long_chain[15], "L15");
  EXPECT_EQ(long_chain[16], "$ID/[None]");

  const auto& items = ctx.spreads.at(0).items;
  EXPECT_EQ(items[0]->object_style, "A");
  // A sets no fill, so the colour comes from its base B. B stands before [None] in the chain, so
  // its black wins over [None]'s Paper.
  EXPECT_EQ(items[0]->fill->swatch, "[Black]");
  // Neither the item, A nor B gives a stroke tint; the 30 percent comes from [None] at the far end
  // of the chain.
  EXPECT_EQ(items[0]->stroke->tint, 0.3f);
  // OverprintStroke='True' with a capital is not taken as true.
  EXPECT_FALSE(items[0]->stroke->overprint);
  // A gives CornerOption without a radius. The one option applies to all corners, and the missing
  // radius becomes the default of 12.
  for (const auto& corner : items[0]->extras->corners->corners)
    EXPECT_EQ(corner, (geom::Corner{geom::CornerShape::kRounded, 12}));
  // The item's own FillColor comes before the Paper that [None] would give through C.
  EXPECT_EQ(items[1]->fill->swatch, "[Black]");
  // A rounded corner with radius 0 rounds nothing, so the result equals the default corner
  // options.
  EXPECT_EQ(items[2]->extras->corners, geom::CornerOptions{});
}

// Mixes a real group, a polygon with another item inside it, two frames whose stories are not in
// the fixture, and a frame with a story that is.
TEST(IdmlImportPageItems, GroupsFramesAndOrphanStories) {
  auto ctx = imported(
      "<Story Self='st'><Content>t</Content></Story>" +
      spread("<Group Self='g' FillColor='Color/Black'><TransparencySetting><BlendingSetting Opacity='50'/>"
             "</TransparencySetting><Oval Self='go'/><Rectangle Self='gr'/></Group>"
             "<Polygon Self='p'><Rectangle Self='inner' ItemTransform='1 0 0 1 5 5'/></Polygon>"
             "<TextFrame Self='f1' ParentStory='missing'/><TextFrame Self='f2' ParentStory='gone'/>"
             "<TextFrame Self='f3' ParentStory='st'><TextFramePreference TextColumnCount='3.7'"
             " ColumnRuleStrokeColor='Color/Black'><Properties><InsetSpacing type='list'><ListItem>1</ListItem>"
             "<ListItem>2</ListItem><ListItem>3</ListItem><ListItem>4</ListItem></InsetSpacing></Properties>"
             "</TextFramePreference></TextFrame>"));
  const auto& items = ctx.spreads.at(0).items;
  ASSERT_EQ(items.size(), 5u);
  const auto* group = items[0]->content.group();
  ASSERT_TRUE(group);
  EXPECT_EQ(group->items.size(), 2u);
  // A group has no paint of its own: its FillColor is dropped, while the opacity from its
  // transparency setting is kept.
  EXPECT_EQ(items[0]->fill->swatch, "[None]");
  EXPECT_FLOAT_EQ(items[0]->opacity, 0.5f);
  // A shape that holds other items becomes a group in its content and still keeps its own shape,
  // here the polygon.
  const auto* holder = items[1]->content.group();
  ASSERT_TRUE(holder);
  EXPECT_EQ(items[1]->shape, doc::Shape::kPolygon);
  // The page shift of (612, 396) goes to the top-level item alone. A nested item keeps its
  // transform relative to its holder; shifting it too would move it twice.
  EXPECT_EQ(holder->items[0]->xf, (Transform{1, 0, 0, 1, 5, 5}));
  const auto s1 = items[2]->content.text()->story, s2 = items[3]->content.text()->story;
  // Each frame whose ParentStory is not found gets a new story of its own. If the two shared one,
  // text typed into one frame would run on into the other.
  EXPECT_NE(s1, s2);
  // The new story is registered under a key made from its id with a '#orphan' prefix, so it can be
  // looked up in story_ids like a story read from the file.
  EXPECT_TRUE(ctx.story_ids.contains(fmt::format("#orphan{}", s1.value)));
  EXPECT_TRUE(ctx.stories.contains(s2));
  const auto& options = items[4]->content.text()->options;
  // A fractional column count is cut down, not rounded: 3.7 gives 3.
  EXPECT_EQ(options->columns, 3u);
  EXPECT_EQ(options->inset, (doc::Insets{1, 2, 3, 4}));
  EXPECT_EQ(options->column_rule_color, "[Black]");
}

// The path of a 20 by 10 box at the origin, as a page item's Properties.
std::string box_20_by_10() {
  // The points carry no direction handles, so each handle falls back to its anchor and the sides
  // are straight. The path starts at its top left corner, so the box's own origin is (0, 0).
  return "<Properties><PathGeometry><GeometryPathType><PathPointArray>"
         "<PathPointType Anchor='0 0'/><PathPointType Anchor='0 10'/>"
         "<PathPointType Anchor='20 10'/><PathPointType Anchor='20 0'/>"
         "</PathPointArray></GeometryPathType></PathGeometry></Properties>";
}

// Three objects are anchored in one story: a rectangle with custom settings, one with no settings,
// and a group. Their places in the spread must not leak into the anchored items.
TEST(IdmlImportPageItems, AnchoredObjectsStartAtTheOriginOfTheirBox) {
  const std::string box = box_20_by_10();
  auto ctx = imported(
      "<Story Self='s'><Content>a</Content><Rectangle ItemTransform='1 0 0 1 300 400'>" + box +
      "<AnchoredObjectSetting AnchoredPosition='Anchored' VerticalAlignment='BottomAlign'"
      " HorizontalAlignment='CenterAlign' HorizontalReferencePoint='PageEdge' AnchorXoffset='5'"
      " PinPosition='True' AnchorPoint='TopRightAnchor'/></Rectangle>"
      "<Rectangle>" + box + "</Rectangle>"
      "<Group ItemTransform='1 0 0 1 50 60'><Rectangle>" + box + "</Rectangle>"
      "<TextFrame Self='cap' ParentStory='c' ItemTransform='1 0 0 1 0 12'>" + box + "</TextFrame></Group></Story>"
      "<Story Self='c'><Content>Caption</Content></Story>");
  const auto& s = testing::story(ctx, "s");
  // Each anchored object leaves one U+E00E marker in the text, and the markers stand in the same
  // order as the entries of extras->objects.
  EXPECT_EQ(s.text, "a" + testing::u8(0xE00E) + testing::u8(0xE00E) + testing::u8(0xE00E));
  ASSERT_EQ(s.extras->objects.size(), 3u);
  const auto& anchored = *s.extras->objects[0];
  // The (300, 400) from the file is dropped: an anchored object is placed by its anchor, so its
  // item starts at its own box's top left corner.
  EXPECT_EQ(anchored.item.xf, (Transform{1, 0, 0, 1, 0, 0}));
  const auto* custom = std::get_if<doc::CustomPosition>(&anchored.position);
  ASSERT_TRUE(custom);
  // Points are numbered row by row in a 3 by 3 grid from 0 at the top left to 8 at the bottom
  // right. Bottom is row 2 and centre is column 1, so 2 * 3 + 1 = 7; the top right anchor point
  // below is 0 * 3 + 2 = 2.
  EXPECT_EQ(custom->ref_point, 7);
  EXPECT_EQ(custom->object_point, 2);
  EXPECT_EQ(custom->x_relative, doc::AnchorRelative::kPageEdge);
  EXPECT_EQ(custom->x_offset, 5);
  // PinPosition is written 'True' with a capital, which does not count as true.
  EXPECT_FALSE(custom->keep_within_column);
  // An object without an AnchoredObjectSetting is inline with no offset. std::get throws if the
  // position is of another kind, so this line checks the kind as well.
  EXPECT_EQ(std::get<doc::InlinePosition>(s.extras->objects[1]->position).y_offset, 0);

  // A group with a caption frame comes with both members; the caption's
  // story, read after the story that anchors it, flows into the frame.
  const doc::Item& group = s.extras->objects[2]->item;
  // The group's own (50, 60) is dropped in the same way as the rectangle's (300, 400).
  EXPECT_EQ(group.xf, (Transform{1, 0, 0, 1, 0, 0}));
  ASSERT_TRUE(group.is_group());
  ASSERT_EQ(group.content.group()->items.size(), 2u);
  const doc::Item& caption = *group.content.group()->items[1];
  ASSERT_TRUE(caption.content.text());
  const auto& c = testing::story(ctx, "c");
  // The frame and the story are checked from both ends: the frame names the story here, and after
  // the ordering step below the story lists the frame.
  EXPECT_EQ(caption.content.text()->story.value, c.id);
  EXPECT_EQ(c.text, "Caption");
  // The story's frame list is read after this step, which also has to find frames that sit inside
  // a group anchored in another story's text.
  order_story_frames(ctx);
  EXPECT_EQ(testing::story(ctx, "c").frames, (std::vector<std::uint64_t>{caption.id.value}));
}

// A text frame anchored straight in the text, with no group around it, in
// running text and in a table cell: each becomes an anchored object whose
// frame shows its own story, inline or at its custom position.
TEST(IdmlImportPageItems, LoneTextFramesAnchoredInTextAndCells) {
  // The fixture holds four frames: f1 without settings, f2 at a custom position, one that shows
  // the story it stands in, and f3 inside a table cell.
  const std::string box = box_20_by_10();
  auto ctx = imported(
      "<Story Self='s'><ParagraphStyleRange><CharacterStyleRange><Content>a</Content>"
      "<TextFrame Self='f1' ParentStory='t1' ItemTransform='1 0 0 1 300 400'>" + box + "</TextFrame>"
      "<TextFrame Self='f2' ParentStory='t2' ItemTransform='1 0 0 1 0 0'>" + box +
      "<AnchoredObjectSetting AnchoredPosition='Anchored' AnchorPoint='TopLeftAnchor'"
      " HorizontalReferencePoint='PageMargins' VerticalReferencePoint='LineBaseline' AnchorYoffset='6'/>"
      "</TextFrame><TextFrame Self='loop' ParentStory='s'>" + box + "</TextFrame>"
      "<Br/></CharacterStyleRange></ParagraphStyleRange>"
      "<Table><Row/><Column/><Cell Name='0:0'><ParagraphStyleRange><CharacterStyleRange><Content>c</Content>"
      "<TextFrame Self='f3' ParentStory='t3' ItemTransform='1 0 0 1 0 0'>" + box + "</TextFrame>"
      "</CharacterStyleRange></ParagraphStyleRange></Cell></Table></Story>"
      "<Story Self='t1'><Content>One</Content></Story><Story Self='t2'><Content>Two</Content></Story>"
      "<Story Self='t3'><Content>Three</Content></Story>");
  order_story_frames(ctx);
  const auto& s = testing::story(ctx, "s");
  // Two objects for three frames in the running text: the frame that would show its own story is
  // not kept.
  ASSERT_EQ(s.extras->objects.size(), 2u);
  // The marker U+E00E takes three bytes in UTF-8, so the letter and two markers make 1 + 3 + 3 = 7
  // bytes.
  EXPECT_EQ(s.text.substr(0, 7), "a" + testing::u8(0xE00E) + testing::u8(0xE00E));
  const doc::Item& inline_frame = s.extras->objects[0]->item;
  EXPECT_EQ(inline_frame.xf, (Transform{1, 0, 0, 1, 0, 0}));
  EXPECT_TRUE(std::holds_alternative<doc::InlinePosition>(s.extras->objects[0]->position));
  const auto* custom = std::get_if<doc::CustomPosition>(&s.extras->objects[1]->position);
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->x_relative, doc::AnchorRelative::kPageMargin);
  // A vertical reference of LineBaseline is held as relative to the anchor.
  EXPECT_EQ(custom->y_relative, doc::AnchorRelative::kAnchor);
  EXPECT_EQ(custom->object_point, 0);
  EXPECT_EQ(custom->y_offset, 6);
  ASSERT_EQ(s.extras->tables.size(), 1u);
  // A cell's text is a story in itself, so f3 is recorded among the cell's objects and not among
  // those of the surrounding story.
  const doc::Story& cell = s.extras->tables.begin()->second->cells.at(0).text;
  ASSERT_EQ(cell.extras->objects.size(), 1u);
  // Pairs each anchored frame with the Self of the story it should show. The pointers lead into
  // ctx, which is not changed while they are in use.
  const std::pair<const doc::Item*, const char*> frames[] = {
      {&inline_frame, "t1"}, {&s.extras->objects[1]->item, "t2"}, {&cell.extras->objects[0]->item, "t3"}};
  // Checks the link in both directions: the frame names the story's id, and the story lists
  // exactly that one frame.
  for (const auto& [frame, self] : frames) {
    ASSERT_TRUE(frame->content.text()) << self;
    const doc::Story& shown = testing::story(ctx, self);
    EXPECT_EQ(frame->content.text()->story.value, shown.id) << self;
    EXPECT_EQ(shown.frames, (std::vector<std::uint64_t>{frame->id.value})) << self;
  }
  // A frame that would show the story it stands in is left out, and said so.
  EXPECT_EQ(ctx.warnings, (std::vector<std::string>{
                              "story s: the anchored TextFrame loop shows the story it is anchored in; not imported"}));
}

// An item's anchored-object setting names only what differs from its
// object style; the rest comes from the style and the styles it is based on.
TEST(IdmlImportPageItems, AnchoredSettingsInheritFromTheObjectStyle) {
  // Three layers are in play: the rectangle sets just its offsets, Side sets the kind and the
  // anchor point, and [None] sets everything else. Each attribute is looked up on its own, so one
  // AnchoredObjectSetting element does not hide the attributes of those below it.
  auto ctx = imported(
      "<RootObjectStyleGroup><ObjectStyle Self='ObjectStyle/$ID/[None]' Name='$ID/[None]'>"
      "<AnchoredObjectSetting AnchoredPosition='InlinePosition' AnchorPoint='BottomRightAnchor'"
      " HorizontalReferencePoint='TextFrame' VerticalAlignment='BottomAlign' PinPosition='true'/></ObjectStyle>"
      "<ObjectStyle Self='ObjectStyle/Side' Name='Side'><Properties><BasedOn type='object'>ObjectStyle/$ID/[None]"
      "</BasedOn></Properties><AnchoredObjectSetting AnchoredPosition='Anchored' AnchorPoint='TopLeftAnchor'/>"
      "</ObjectStyle></RootObjectStyleGroup>"
      "<Story Self='s'><Content>a</Content><Rectangle AppliedObjectStyle='ObjectStyle/Side'>"
      "<AnchoredObjectSetting AnchorXoffset='10' AnchorYoffset='20'/></Rectangle>"
      "<Rectangle><AnchoredObjectSetting AnchorYoffset='3'/></Rectangle></Story>");
  const auto& s = testing::story(ctx, "s");
  ASSERT_EQ(s.extras->objects.size(), 2u);
  const auto* custom = std::get_if<doc::CustomPosition>(&s.extras->objects[0]->position);
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->object_point, 0);                              // the style's
  // BottomAlign comes from [None]; no layer gives a horizontal alignment, so it defaults to left:
  // row 2, column 0, 2 * 3 + 0 = 6.
  EXPECT_EQ(custom->ref_point, 6);                                 // bottom left, from [None]
  EXPECT_EQ(custom->x_relative, doc::AnchorRelative::kTextFrame);  // from [None]
  EXPECT_EQ(custom->x_offset, 10);                                 // the item's own
  EXPECT_EQ(custom->y_offset, 20);
  // PinPosition is 'true' in lower case here and reaches the item from [None], two layers down.
  EXPECT_TRUE(custom->keep_within_column);
  // Without a style of its own the item takes [None]'s inline position.
  EXPECT_EQ(std::get<doc::InlinePosition>(s.extras->objects[1]->position).y_offset, 3);
}

// A story "s" holding one rectangle anchored with the given settings,
// laid out with its top left corner at (x, -300) in the spread.
std::string anchored_note(double x, double width, std::string_view setting) {
  // Two opposite corners are enough to give the path a box of the asked width and 40 high. The
  // setting is pasted in as raw attributes, so it must not repeat AnchoredPosition or AnchorPoint.
  return fmt::format(
      "<Story Self='s'><Content>a</Content><Rectangle ItemTransform='1 0 0 1 {} -300'><Properties><PathGeometry>"
      "<GeometryPathType><PathPointArray><PathPointType Anchor='0 0'/><PathPointType Anchor='{} 40'/>"
      "</PathPointArray></GeometryPathType></PathGeometry></Properties><AnchoredObjectSetting"
      " AnchoredPosition='Anchored' AnchorPoint='TopLeftAnchor' {}/></Rectangle></Story>",
      x, width, setting);
}

// The custom position the one object of story "s" is imported with.
std::optional<doc::CustomPosition> note_position(const IdmlImportContext& ctx) {
  // Gives nothing when the story does not hold exactly one object, or when that object is inline;
  // callers assert on the result before they use it. The position is returned as a copy.
  const auto& s = testing::story(ctx, "s");
  if (s.extras->objects.size() != 1) return std::nullopt;
  const auto* custom = std::get_if<doc::CustomPosition>(&s.extras->objects[0]->position);
  return custom ? std::optional(*custom) : std::nullopt;
}

// Settings relative to the spine are marked so: the composition mirrors
// them on whichever left-hand page the anchor lands on. With no page to
// tell which side they were written for, they read as written, for a
// right-hand page.
TEST(IdmlImportPageItems, SpineRelativeSettingsAreKeptForTheComposition) {
  // The two spine-relative cases differ just in where the note is laid out. Expecting the same
  // result from both shows that the place alone does not turn the settings when there are no
  // pages.
  const struct {
    const char* name;
    const char* spine_relative;
    double x;  // the item's place in the spread, the spine at 0
    bool marked;
  } cases[] = {
      {"laid out left of the spine", "true", -300, true},
      {"laid out right of the spine", "true", 200, true},
      {"not relative to the spine", "false", -300, false},
  };
  for (const auto& c : cases) {
    // Facing pages are switched on but the document has no spread, so there is no page that could
    // tell which side the note lies on.
    auto ctx = imported("<DocumentPreference FacingPages='true'/>" +
                        anchored_note(c.x, 80,
                                      fmt::format("SpineRelative='{}' HorizontalAlignment='RightAlign'"
                                                  " VerticalAlignment='CenterAlign' HorizontalReferencePoint="
                                                  "'TextFrame' AnchorXoffset='12'",
                                                  c.spine_relative)));
    const std::optional<doc::CustomPosition> custom = note_position(ctx);
    ASSERT_TRUE(custom) << c.name;
    // Right and centre in the 3 by 3 grid: row 1, column 2, 1 * 3 + 2 = 5. A mirrored setting
    // would give 3 here and an offset of -12 below.
    EXPECT_EQ(custom->ref_point, 5) << c.name;
    EXPECT_EQ(custom->object_point, 0) << c.name;
    EXPECT_EQ(custom->x_offset, 12) << c.name;
    EXPECT_EQ(custom->spine_relative, c.marked) << c.name;
  }
}

// The place where the file laid a note out tells which page side its
// settings relative to the spine are written for; settings for a left-hand
// page are kept turned into those of a right-hand one. A note laid out at
// the spread's origin (as files written without laying notes out give it),
// off the pages, or relative to the anchor alone keeps its settings as
// written.
TEST(IdmlImportPageItems, SpineRelativeSettingsSettledByTheLaidOutPlace) {
  // The left page runs from x = -612 to 0 and the right one from 0 to 612, with 31.3 for the
  // margin at the spine and 36 outside. At -551.3 the note starts 36 + 24.7 from the left page's
  // outer edge. Its mirror image on the right page ends at 612 - 36 - 24.7 = 551.3 and so starts
  // at 551.3 - 85 = 466.3. At 56 it starts 31.3 + 24.7 from the spine.
  const struct {
    const char* name;
    const char* reference;
    double x;  // the note's left edge in the spread, the spine at 0; it is 85 wide
    std::uint8_t ref_point, object_point;
    double x_offset;
  } cases[] = {
      {"left of the margins, laid out on the left page's outside", "PageMargins", -551.3, 2, 2, -24.7},
      {"left of the margins, laid out on the right page's outside", "PageMargins", 466.3, 2, 2, -24.7},
      {"left of the margins, laid out on the right page's inside", "PageMargins", 56, 0, 0, 24.7},
      {"left of the page edge, laid out on the left page's outside", "PageEdge", -587.3, 2, 2, -24.7},
      {"left of the margins, at the spread's origin", "PageMargins", 0, 0, 0, 24.7},
      {"left of the margins, on the pasteboard", "PageMargins", -900, 0, 0, 24.7},
      {"beside the anchor", "AnchorLocation", -551.3, 0, 0, 24.7},
  };
  for (const auto& c : cases) {
    // The story is written ahead of the spread whose pages decide the side, so the result must not
    // depend on the pages coming first in the input.
    auto ctx = imported(
        "<DocumentPreference PageWidth='612' PageHeight='792' FacingPages='true'/>" +
        anchored_note(c.x, 85,
                      fmt::format("SpineRelative='true' HorizontalAlignment='LeftAlign' VerticalAlignment='TopAlign'"
                                  " HorizontalReferencePoint='{}' AnchorXoffset='24.7'",
                                  c.reference)) +
        "<Spread Self='sp'><Page Self='pl' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 -612 -396'>"
        "<MarginPreference Left='31.3' Right='36'/></Page>"
        "<Page Self='pr' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 0 -396'>"
        "<MarginPreference Left='31.3' Right='36'/></Page></Spread>");
    const std::optional<doc::CustomPosition> custom = note_position(ctx);
    ASSERT_TRUE(custom) << c.name;
    // Turning swaps the left and right columns and leaves the row: 0 becomes 2 in both points, and
    // the offset changes sign from 24.7 to -24.7.
    EXPECT_EQ(custom->ref_point, c.ref_point) << c.name;
    EXPECT_EQ(custom->object_point, c.object_point) << c.name;
    EXPECT_DOUBLE_EQ(custom->x_offset, c.x_offset) << c.name;
    // The mark stays set whether or not the settings were turned, because the composition still
    // has to mirror them on left-hand pages.
    EXPECT_TRUE(custom->spine_relative) << c.name;
  }
}

// Each soft effect of an object's transparency settings, read into its
// record; effects left off or set on a part of the object are not.
TEST(IdmlImportPageItems, SoftEffects) {
  // The first rectangle switches on every soft effect with distinct numbers, so a value read into
  // the wrong field shows up. The second has one effect switched off and one set on its fill
  // alone.
  auto ctx = imported(spread(
      "<Rectangle><TransparencySetting>"
      "<OuterGlowSetting Applied='true' EffectColor='Color/Black' Opacity='60' Size='9' Spread='10'/>"
      "<InnerGlowSetting Applied='true' Opacity='40' Size='5' Choke='20' Source='CenterSourced'/>"
      "<InnerShadowSetting Applied='true' Opacity='50' Angle='45' Distance='3' Size='4' ChokeAmount='5'"
      " UseGlobalLight='true'/>"
      "<SatinSetting Applied='true' Opacity='30' Angle='10' Distance='2' Size='6' InvertEffect='true'/>"
      "<BevelAndEmbossSetting Applied='true' Style='Emboss' Direction='Down' Size='3' Depth='80' Angle='30'"
      " UseGlobalLight='false' HighlightOpacity='90' ShadowOpacity='20'/>"
      "<GradientFeatherSetting Applied='true' Type='Radial' Angle='90'>"
      "<OpacityGradientStop Opacity='0' Location='100'/><OpacityGradientStop Opacity='80' Location='0'/>"
      "</GradientFeatherSetting>"
      "<DirectionalFeatherSetting Applied='true' TopWidth='1' LeftWidth='2' BottomWidth='3' RightWidth='4'/>"
      "</TransparencySetting></Rectangle>"
      "<Rectangle><TransparencySetting><OuterGlowSetting Applied='false' Size='9'/></TransparencySetting>"
      "<FillTransparencySetting><InnerGlowSetting Applied='true'/></FillTransparencySetting></Rectangle>"));
  const doc::Effects& fx = first_item(ctx).extras->effects;
  EXPECT_TRUE(fx.outer_glow.on);
  EXPECT_EQ(fx.outer_glow.color, "[Black]");
  EXPECT_FLOAT_EQ(fx.outer_glow.opacity, 0.6f);
  EXPECT_EQ(fx.outer_glow.size, 9);
  EXPECT_EQ(fx.outer_glow.spread, 10);
  EXPECT_TRUE(fx.inner_glow.on);
  // The inner glow names no EffectColor and takes [Paper] as its default.
  EXPECT_EQ(fx.inner_glow.color, "[Paper]");
  EXPECT_EQ(fx.inner_glow.choke, 20);
  EXPECT_TRUE(fx.inner_glow.center);
  EXPECT_TRUE(fx.inner_shadow.on);
  EXPECT_EQ(fx.inner_shadow.angle, 45);
  EXPECT_EQ(fx.inner_shadow.distance, 3);
  // The inner shadow's choke is read from ChokeAmount, while the inner glow's comes from an
  // attribute named Choke.
  EXPECT_EQ(fx.inner_shadow.choke, 5);
  EXPECT_TRUE(fx.inner_shadow.global_light);
  EXPECT_TRUE(fx.satin.on);
  EXPECT_FLOAT_EQ(fx.satin.opacity, 0.3f);
  EXPECT_TRUE(fx.satin.invert);
  EXPECT_TRUE(fx.bevel.on);
  EXPECT_FALSE(fx.bevel.global_light);
  // Pressed down: the highlight and the shadow change places.
  EXPECT_EQ(fx.bevel.highlight, "[Black]");
  // The file gives the highlight 90 and the shadow 20; with Direction='Down' the highlight ends up
  // with 0.2 and the shadow with 0.9, swapped together with their colours.
  EXPECT_FLOAT_EQ(fx.bevel.highlight_opacity, 0.2f);
  EXPECT_FLOAT_EQ(fx.bevel.shadow_opacity, 0.9f);
  EXPECT_TRUE(fx.gradient_feather.on);
  EXPECT_TRUE(fx.gradient_feather.radial);
  // The stops are written with location 100 first. Sorted, location 0 with 80 percent is the start
  // and location 100 with 0 percent is the end.
  EXPECT_FLOAT_EQ(fx.gradient_feather.start, 0.8f);  // the stops in order of location
  EXPECT_FLOAT_EQ(fx.gradient_feather.end, 0.0f);
  EXPECT_TRUE(fx.directional_feather.on);
  EXPECT_EQ(fx.directional_feather.widths, (doc::Insets{1, 2, 3, 4}));

  const doc::Effects& off = ctx.spreads.at(0).items.at(1)->extras->effects;
  // Applied='false' keeps the glow off even though a size is given.
  EXPECT_FALSE(off.outer_glow.on);
  EXPECT_FALSE(off.inner_glow.on);
  // Notes are counted by their text. The whole map is compared, so a further note from any other
  // effect in the fixture would fail the test.
  EXPECT_EQ(ctx.partial_notes, (std::map<std::string, std::size_t>{
                                   {"bevel and emboss style Emboss is drawn as an inner bevel", 1},
                                   {"effects on an object's fill are not drawn", 1}}));
}

// Blending, effects and text wrap an object style gives hold on the objects
// that take the style, each setting until the object writes that setting
// itself, as the anchored settings do.
TEST(IdmlImportPageItems, TransparencyAndWrapInheritFromTheObjectStyle) {
  // The three rectangles are one that takes everything from the style, one that overrides some of
  // it, and one without the style, which shows that nothing carries over from its neighbours.
  auto ctx = imported(
      "<RootObjectStyleGroup><ObjectStyle Self='ObjectStyle/Tint' Name='Tint'><TransparencySetting>"
      "<BlendingSetting BlendMode='Multiply' Opacity='80'/><DropShadowSetting Mode='Drop' XOffset='3' YOffset='4'/>"
      "<OuterGlowSetting Applied='true' Size='6'/></TransparencySetting>"
      "<TextWrapPreference TextWrapMode='JumpObjectTextWrap'><Properties>"
      "<TextWrapOffset Top='4' Left='0' Bottom='6' Right='0'/></Properties></TextWrapPreference></ObjectStyle>"
      "</RootObjectStyleGroup>" +
      spread("<Rectangle AppliedObjectStyle='ObjectStyle/Tint'/>"
             "<Rectangle AppliedObjectStyle='ObjectStyle/Tint'><TransparencySetting><BlendingSetting Opacity='50'/>"
             "<OuterGlowSetting Applied='false'/></TransparencySetting>"
             "<TextWrapPreference TextWrapMode='None'/></Rectangle>"
             "<Rectangle/>"));
  const auto& items = ctx.spreads.at(0).items;
  ASSERT_EQ(items.size(), 3u);
  const doc::Item& styled = *items[0];
  EXPECT_EQ(styled.blend, doc::BlendMode::kMultiply);
  EXPECT_FLOAT_EQ(styled.opacity, 0.8f);
  EXPECT_TRUE(styled.extras->effects->drop_shadow.on);
  EXPECT_DOUBLE_EQ(styled.extras->effects->drop_shadow.distance, 5);
  EXPECT_TRUE(styled.extras->effects->outer_glow.on);
  EXPECT_EQ(styled.extras->wrap->mode, doc::WrapMode::kJumpObject);
  EXPECT_EQ(styled.extras->wrap->offsets, (doc::Insets{4, 0, 6, 0}));
  // The object's own opacity, glow and wrap; the style's mode and shadow.
  const doc::Item& own = *items[1];
  // The object's BlendingSetting writes just Opacity, so BlendMode still comes from the style:
  // inheritance works for each attribute and not for the element as a whole.
  EXPECT_EQ(own.blend, doc::BlendMode::kMultiply);
  EXPECT_FLOAT_EQ(own.opacity, 0.5f);
  EXPECT_TRUE(own.extras->effects->drop_shadow.on);
  // An explicit Applied='false' counts as a setting of the object's own and switches the style's
  // glow off. The drop shadow, which the object does not mention, stays on.
  EXPECT_FALSE(own.extras->effects->outer_glow.on);
  EXPECT_EQ(own.extras->wrap->mode, doc::WrapMode::kNone);
  const doc::Item& plain = *items[2];
  EXPECT_EQ(plain.blend, doc::BlendMode::kNormal);
  EXPECT_FLOAT_EQ(plain.opacity, 1.0f);
  EXPECT_EQ(plain.extras->wrap->mode, doc::WrapMode::kNone);
}

// A path written with the element names short of their "Type"
// (GeometryPath, PathPoint) is read as the format's own: the frame keeps its
// size and its story a place to show in.
TEST(IdmlImportPageItems, PathElementsNamedWithoutTheirTypeAreRead) {
  // Works on its own copy of the box text, which the loops below rewrite.
  std::string box = box_20_by_10();
  // Drops the last four letters, "Type", from each occurrence. The shortened name no longer
  // matches the search, so the inner loop comes to an end.
  for (const std::string_view from : {"GeometryPathType", "PathPointType"})
    for (std::size_t at; (at = box.find(from)) != std::string::npos;)
      box.replace(at, from.size(), from.substr(0, from.size() - 4));
  // Makes sure the rewrite took effect; if a long name were left, the test could pass without
  // trying the short form.
  ASSERT_EQ(box.find("Type"), std::string::npos);
  auto ctx = imported(spread("<Rectangle>" + box + "</Rectangle>"));
  // The bounds are optional and would be missing if no path had been read, so their presence is
  // asserted before the value is used.
  const auto bounds = geom::compute_path_data_bounds(first_item(ctx).path);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(*bounds, (Box{0, 0, 20, 10}));
}

// Two lines carry the same story on their paths, and two rectangles claim to override an item: one
// names an item on the parent spread, the other an item on the spread itself.
TEST(IdmlImportPageItems, TextOnAPathAndOverriddenParentItems) {
  // An open path, with the flag in lower case, that runs 100 points straight to the right; the
  // bracket values below are distances along it.
  const std::string line = "<Properties><PathGeometry><GeometryPathType PathOpen='true'><PathPointArray>"
                           "<PathPointType Anchor='0 0'/><PathPointType Anchor='100 0'/>"
                           "</PathPointArray></GeometryPathType></PathGeometry></Properties>";
  auto ctx = imported(
      "<Story Self='s'><Content>on a path</Content></Story>"
      "<MasterSpread Self='ms' Name='A-Parent'><Page Self='mp' GeometricBounds='0 0 792 612'/>"
      "<Rectangle Self='parentItem'/></MasterSpread>" +
      fmt::format("<Spread Self='sp'><Page Self='pg' GeometricBounds='0 0 792 612' OverrideList='parentItem other'/>"
                  "<GraphicLine Self='gl'>{}<TextPath ParentStory='s' StartBracket='10' EndBracket='100'"
                  " FlipPathEffect='Flipped' TextAlignment='CenterAlignment'/></GraphicLine>"
                  "<GraphicLine>{}<TextPath ParentStory='s' EndBracket='50'/></GraphicLine>"
                  "<Rectangle OverriddenPageItem='parentItem'/><Rectangle OverriddenPageItem='gl'/></Spread>",
                  line, line));
  const auto& items = ctx.spreads.at(0).items;
  ASSERT_EQ(items.size(), 4u);
  const auto* text = items[0]->content.text();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->story.value, ctx.story_ids.at("s"));
  ASSERT_TRUE(text->options->path);
  EXPECT_EQ(text->options->path->start, 10);
  EXPECT_FALSE(text->options->path->end);  // the whole path is 100 long
  EXPECT_TRUE(text->options->path->flip);
  EXPECT_EQ(text->options->path->align, doc::PathAlign::kCenter);
  // A bracket that stops short of the path's length is kept, unlike the one at 100 that falls on
  // its end.
  EXPECT_EQ(items[1]->content.text()->options->path->end, 50);
  const std::uint64_t parent_item = ctx.parents.at(0).items.at(0)->id.value;
  EXPECT_EQ(items[2]->extras->overrides, ItemId{parent_item});
  // 'gl' is an item of this spread and not of a parent, so it is no valid override target and the
  // link is left empty.
  EXPECT_FALSE(items[3]->extras->overrides);
  // OverrideList also names 'other', which matches no item; that entry is dropped and the rest of
  // the list is kept.
  EXPECT_EQ(ctx.spreads.at(0).pages.at(0).overridden, (std::vector<ItemId>{ItemId{parent_item}}));
  // Lines with text on their path count as frames of the story just as text frames do.
  EXPECT_EQ(testing::story(ctx, "s").frames.size(), 2u);
}

// Calls read_text_frame_preferences directly on a list of elements ordered from highest to lowest
// priority, without a document around them.
TEST(IdmlImportTextFrames, PreferencesInPriorityOrder) {
  struct Case {
    std::vector<std::string> prefs;
    std::function<void(const doc::TextFrameOptions&)> check;
  };
  // Column counts are held to 1..216: 0 gives 1 and 500 gives 216, while unreadable text gives 1.
  // With 'x' ahead of '2' the result is 1: the first element that has the attribute decides, even
  // when its value cannot be read, and the next one is not tried.
  const Case cases[] = {
      {{}, [](const auto& o) { EXPECT_EQ(o, doc::TextFrameOptions{}); }},
      {{"TextColumnCount='0'"}, [](const auto& o) { EXPECT_EQ(o.columns, 1u); }},
      {{"TextColumnCount='500'"}, [](const auto& o) { EXPECT_EQ(o.columns, 216u); }},
      {{"TextColumnCount='3.7'"}, [](const auto& o) { EXPECT_EQ(o.columns, 3u); }},
      {{"TextColumnCount='abc'"}, [](const auto& o) { EXPECT_EQ(o.columns, 1u); }},
      {{"TextColumnCount='x'", "TextColumnCount='2'"}, [](const auto& o) { EXPECT_EQ(o.columns, 1u); }},
      {{"UseFixedColumnWidth='false' UseFlexibleColumnWidth='true' TextColumnFixedWidth='150'"},
       [](const auto& o) {
         // With the fixed width off and the flexible width on, the kind becomes flexible and the
         // width is still taken from TextColumnFixedWidth.
         EXPECT_EQ(o.columns_kind, doc::ColumnsKind::kFlexibleWidth);
         EXPECT_EQ(o.column_width, 150);
       }},
      {{"InsetSpacing='6'"}, [](const auto& o) { EXPECT_EQ(o.inset, (doc::Insets{6, 6, 6, 6})); }},
      {{"ColumnRuleStrokeTint='-1' ColumnRuleOffset='5000' ColumnRuleStrokeWidth='-3'"},
       [](const auto& o) {
         // Three ways out of range: a negative tint gives the default of full strength and not 0,
         // an offset of 5000 is cut to 1440, and a negative weight is raised to 0.
         EXPECT_EQ(o.column_rule_tint, 1.0f);
         EXPECT_EQ(o.column_rule_offset, 1440);
         EXPECT_EQ(o.column_rule_weight, 0);
       }},
      {{"ColumnRuleStrokeTint='50'"}, [](const auto& o) { EXPECT_EQ(o.column_rule_tint, 0.5f); }},
      {{"ColumnRuleStrokeTint='250'"}, [](const auto& o) { EXPECT_EQ(o.column_rule_tint, 1.0f); }},
      {{"AutoSizingReferencePoint='BottomRightPoint'"}, [](const auto& o) { EXPECT_EQ(o.auto_size_ref, 8); }},
      {{"AutoSizingReferencePoint='Middle'"}, [](const auto& o) { EXPECT_EQ(o.auto_size_ref, 1); }},
      {{"VerticalJustification=' CenterAlign '"},
       [](const auto& o) { EXPECT_EQ(o.vertical_justification, doc::VerticalJustification::kCenter); }},
  };
  for (const auto& c : cases) {
    std::vector<IdmlElement> elements;
    for (const auto& p : c.prefs) elements.push_back(element("<TextFramePreference " + p + "/>"));
    // The pointers are collected after the elements are all in place, because push_back may move
    // the elements and leave earlier pointers dangling.
    std::vector<const IdmlElement*> list;
    for (const auto& e : elements) list.push_back(&e);
    c.check(read_text_frame_preferences(list));
  }
  auto four = element("<P><Properties><InsetSpacing type='list'><ListItem>1</ListItem><ListItem>2</ListItem>"
                      "<ListItem>3</ListItem><ListItem>4</ListItem></InsetSpacing></Properties></P>");
  EXPECT_EQ(read_text_frame_preferences({&four}).inset, (doc::Insets{1, 2, 3, 4}));
  auto three = element("<P><Properties><InsetSpacing type='list'><ListItem>1</ListItem><ListItem>2</ListItem>"
                       "<ListItem>3</ListItem></InsetSpacing></Properties></P>");
  // A list needs four values. Three are not spread over the sides or filled up; the inset stays at
  // its default.
  EXPECT_EQ(read_text_frame_preferences({&three}).inset, doc::Insets{});
}

// Checks the order of a story's frames for chains written out of order, split, closed into a ring
// or broken.
TEST(IdmlImportThreading, FramesFollowNextTextFrame) {
  struct Case {
    const char* name;
    const char* frames;  // TextFrame elements of story s
    std::vector<const char*> order;
  };
  // A chain starts at a frame that no other frame of the story links to, and separate chains
  // follow one another in the order their first frames are written, hence C, D, A, B. A ring has
  // no such start, so it begins at its first written frame and lists each once. A link to an
  // unknown frame or to another story's frame ends the chain there.
  const Case cases[] = {
      {"chain recorded out of order",
       "<TextFrame Self='C' ParentStory='s'/><TextFrame Self='A' ParentStory='s' NextTextFrame='B'/>"
       "<TextFrame Self='B' ParentStory='s' NextTextFrame='C'/>",
       {"A", "B", "C"}},
      {"two chains",
       "<TextFrame Self='C' ParentStory='s' NextTextFrame='D'/><TextFrame Self='D' ParentStory='s'/>"
       "<TextFrame Self='A' ParentStory='s' NextTextFrame='B'/><TextFrame Self='B' ParentStory='s'/>",
       {"C", "D", "A", "B"}},
      {"closed loop",
       "<TextFrame Self='A' ParentStory='s' NextTextFrame='B'/><TextFrame Self='B' ParentStory='s' NextTextFrame='A'/>",
       {"A", "B"}},
      {"links to nothing or to another story",
       "<TextFrame Self='A' ParentStory='s' NextTextFrame='n'/><TextFrame Self='B' ParentStory='s' NextTextFrame='X'/>"
       "<TextFrame Self='X' ParentStory='other'/>",
       {"A", "B"}},
  };
  for (const auto& c : cases) {
    auto ctx = imported(std::string("<Story Self='s'/><Story Self='other'/>") + spread(c.frames));
    // Items keep the order of their elements: map each Self to its id.
    std::map<std::string, std::uint64_t> by_self;
    std::size_t k = 0;
    // The same text is parsed a second time to recover the Self names, which the test pairs with
    // the imported items by position.
    const IdmlElement written = element(spread(c.frames));
    // The spread's children also include the Page, which makes no item. Counting just the
    // TextFrame elements keeps k in step with the item list.
    for (const IdmlElement* e : written.elements())
      if (element_local_name(*e) == "TextFrame")
        by_self[std::string(raw_attr(*e, "Self"))] = ctx.spreads.at(0).items.at(k++)->id.value;
    std::vector<std::uint64_t> expected;
    for (const char* self : c.order) expected.push_back(by_self.at(self));
    EXPECT_EQ(testing::story(ctx, "s").frames, expected) << c.name;
  }
}

// One chain through a frame on the spread, a frame in a group on it, a
// frame anchored in another story's table cell and one on a parent spread:
// each frame is found wherever it stands, and the chain keeps its order.
TEST(IdmlImportThreading, ChainsReachFramesInGroupsAnchoredAndOnParents) {
  // The frames are written in the order C, D, B, A, so the expected order can come from the
  // NextTextFrame links alone.
  auto ctx = imported(
      "<Story Self='s'/><Story Self='host'><Table><Row/><Column/><Cell Name='0:0'><ParagraphStyleRange>"
      "<CharacterStyleRange><Content>c</Content><TextFrame Self='C' ParentStory='s' NextTextFrame='D'/>"
      "</CharacterStyleRange></ParagraphStyleRange></Cell></Table></Story>"
      "<MasterSpread Self='m'><TextFrame Self='D' ParentStory='s'/></MasterSpread>" +
      spread("<Group Self='g'><TextFrame Self='B' ParentStory='s' NextTextFrame='C'/></Group>"
             "<TextFrame Self='A' ParentStory='s' NextTextFrame='B'/>"));
  const auto& items = ctx.spreads.at(0).items;
  // The group is the first item and A the second, which is why items[1] opens the expected list
  // and the group's member comes after it.
  ASSERT_EQ(items.size(), 2u);
  ASSERT_TRUE(items[0]->content.group());
  const auto& host = testing::story(ctx, "host");
  ASSERT_EQ(host.extras->tables.size(), 1u);
  const auto& cell = host.extras->tables.begin()->second->cells.at(0).text;
  ASSERT_EQ(cell.extras->objects.size(), 1u);
  ASSERT_EQ(ctx.parents.size(), 1u);
  ASSERT_EQ(ctx.parents[0].items.size(), 1u);
  const std::vector<std::uint64_t> expected = {items[1]->id.value, items[0]->content.group()->items.at(0)->id.value,
                                               cell.extras->objects[0]->item.id.value, ctx.parents[0].items[0]->id.value};
  EXPECT_EQ(testing::story(ctx, "s").frames, expected);
}

// Seven frames show four different links, one of them also at another page, through a reader that
// counts how often it is asked for each path.
TEST(IdmlImportGraphics, LinksAreReadOncePerFileAndPageAndOnlyPlaceableBytesKept) {
  // A 1 × 1 PNG.
  const std::vector<std::uint8_t> png = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
      0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
      0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::map<std::string, int> calls;
  // An empty optional means that the file is not found. The lambda refers to calls and png by
  // reference, so both must stay alive while the import runs.
  LinkReader links = [&](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
    ++calls[std::string(path)];
    if (path == "C:/Images/a b.png") return png;
    if (path == "/home/me/.ssh/id_rsa") return std::vector<std::uint8_t>{'s', 'e', 'c', 'r', 'e', 't'};
    return std::nullopt;
  };
  // All frames share the same bounds, transform and fitting and differ just in the link and an
  // optional page attribute, so differences between the assets come from those two.
  auto frame = [](std::string_view uri, std::string_view extra = "") {
    return fmt::format("<Rectangle><Image ItemTransform='0.5 0 0 0.5 10 20'><Properties><GraphicBounds Left='-10'"
                       " Top='-20' Right='190' Bottom='80'/></Properties><Link LinkResourceURI='{}'/>{}</Image>"
                       "<FrameFittingOption AutoFit='true' FittingAlignment='BottomRightAnchor'/></Rectangle>",
                       uri, extra);
  };
  auto ctx = imported(spread(frame("file:///C:/Images/a%20b.png") + frame("file:///C:/Images/a%20b.png") +
                             frame("file:///C:/Images/a%20b.png", "<PDFAttribute PageNumber='+3'/>") +
                             frame("file:/home/me/.ssh/id_rsa") + frame("https://example.invalid/x.png") +
                             frame("pic.jpg") + frame("pic.jpg")),
                      links);
  // Three frames show this file but it is read twice: once for the two frames without a page
  // number and once for the one that asks for page 3.
  EXPECT_EQ(calls["C:/Images/a b.png"], 2);
  // A web address is not handed to the reader at all. count() is used because operator[] would add
  // the key it is asked about.
  EXPECT_EQ(calls.count("https://example.invalid/x.png"), 0u);
  const auto& items = ctx.spreads.at(0).items;
  ASSERT_EQ(items.size(), 7u);
  const doc::Graphic* g = items[0]->content.graphic();
  ASSERT_TRUE(g);
  // Frames with the same file and page share one asset, while the frame with another page gets an
  // asset of its own.
  EXPECT_EQ(g->asset, items[1]->content.graphic()->asset);
  EXPECT_NE(g->asset, items[2]->content.graphic()->asset);
  // The size is the extent of GraphicBounds: 190 - (-10) = 200 wide and 80 - (-20) = 100 high.
  EXPECT_EQ(g->size, (doc::Size{200, 100}));
  // The bounds start at (-10, -20) and the model's graphic starts at its own origin, so the scaled
  // corner moves into the translation: 10 + 0.5 * -10 = 5 and 20 + 0.5 * -20 = 10.
  EXPECT_EQ(g->xf, (Transform{0.5, 0, 0, 0.5, 5, 10}));
  // Bottom right in the 3 by 3 grid: 2 * 3 + 2 = 8.
  EXPECT_EQ(g->fit_align, 8);
  EXPECT_EQ(g->auto_fit, doc::Fitting::kFillProportionally);
  const auto& asset = *ctx.assets.at(g->asset);
  EXPECT_EQ(asset.name, "a b.png");
  // The link is the decoded path. A drive letter loses the slash in front of it, while the path of
  // the fourth frame below keeps its leading slash.
  EXPECT_EQ(asset.link, "C:/Images/a b.png");
  EXPECT_EQ(asset.mime, "image/png");
  EXPECT_EQ(asset.pixels, (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
  // Pages are counted from 0 in the asset and from 1 in the file, so '+3' gives 2; the plus sign
  // is accepted.
  EXPECT_EQ(ctx.assets.at(items[2]->content.graphic()->asset)->page, 2u);
  // A file that is no graphic is never copied into the document.
  const auto& secret = *ctx.assets.at(items[3]->content.graphic()->asset);
  // The reader did return bytes for this path. They are left out because they are no graphic, and
  // the asset keeps the name of the link without its data.
  EXPECT_TRUE(secret.data->empty());
  EXPECT_EQ(secret.link, "/home/me/.ssh/id_rsa");
  // Every link that gave no picture is named once, however many frames
  // show it; one never asked for (a web address) counts as not found.
  EXPECT_EQ(ctx.warnings, (std::vector<std::string>{
                              "/home/me/.ssh/id_rsa: not a placeable graphic; imported as a missing link",
                              "linked file `https://example.invalid/x.png` not found; its frame shows a placeholder",
                              "linked file `pic.jpg` not found; its frame shows a placeholder"}));
  const auto& bare = *ctx.assets.at(items[5]->content.graphic()->asset);
  EXPECT_EQ(bare.name, "pic.jpg");
  // A bare file name gives the asset its name but no link path.
  EXPECT_FALSE(bare.link);
}

// An embedded SVG whose root gives a relative size is as large as its root's
// viewBox, read from the root tag alone: a fault later in its body (here an
// unclosed rect, after a prolog with a comment and a document type holding
// ">", and an attribute value holding ">") leaves the size the root gives.
TEST(IdmlImportGraphics, AnSvgIsSizedByItsRootTagAlone) {
  // GraphicBounds says 50 by 50, which differs from the picture's own size, so the 200 by 100
  // expected below can come just from the SVG itself.
  auto frame = [](std::string_view base64) {
    return fmt::format("<Rectangle><SVG ItemTransform='1 0 0 1 0 0'><Properties><GraphicBounds Left='0' Top='0'"
                       " Right='50' Bottom='50'/><Contents><![CDATA[{}]]></Contents></Properties></SVG></Rectangle>",
                       base64);
  };
  // <svg … width="100%" viewBox="0 0 200 100"><rect …/></svg>
  const char* whole =
      "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSIxMDAlIiB2aWV3Qm94PSIwIDAgMjAwIDEwMCI+PHJlY3Qgd2lk"
      "dGg9IjEwIiBoZWlnaHQ9IjEwIi8+PC9zdmc+";
  // <?xml …?><!-- a comment > --><!DOCTYPE svg [<!ENTITY w "1">]><svg … data-x="a>b" width="100%"
  // viewBox="0 0 200 100"><rect …></svg>
  const char* broken =
      "PD94bWwgdmVyc2lvbj0iMS4wIj8+PCEtLSBhIGNvbW1lbnQgPiAtLT48IURPQ1RZUEUgc3ZnIFs8IUVOVElUWSB3ICIxIj5dPjxzdmcgeG1sbnM9"
      "Imh0dHA6Ly93d3cudzMub3JnLzIwMDAvc3ZnIiBkYXRhLXg9ImE+YiIgd2lkdGg9IjEwMCUiIHZpZXdCb3g9IjAgMCAyMDAgMTAwIj48cmVjdCB3"
      "aWR0aD0iMTAiIGhlaWdodD0iMTAiPjwvc3ZnPg==";
  auto ctx = imported(spread(frame(whole) + frame(broken)));
  const auto& items = ctx.spreads.at(0).items;
  ASSERT_EQ(items.size(), 2u);
  for (const auto& item : items) {
    const doc::Graphic* g = item->content.graphic();
    ASSERT_TRUE(g);
    // The width of 100% gives no absolute size, so the last two numbers of the viewBox are used.
    // The broken picture must give the same size as the whole one.
    EXPECT_EQ(g->size, (doc::Size{200, 100}));
  }
}

// One fixture for the parts that tie stories together: cross-reference formats, index topics with
// a see-also entry, and the contents style that a story applies.
TEST(IdmlImportLinks, CrossReferenceFormatsIndexTopicsAndContents) {
  std::string entries;
  // Seventy entries go past the limit on entries. The first two carry the levels "12" and "0004",
  // to test clamping and leading zeros.
  for (int i = 0; i < 70; ++i) entries += fmt::format("<TOCStyleEntry Name='S{}' Level='{}'/>", i, i == 0 ? "12" : i == 1 ? "0004" : "2");
  auto ctx = imported(
      "<CrossReferenceFormat Self='f1' Name='Page Number'><BuildingBlock BlockType='CustomStringBuildingBlock'"
      " CustomText='page '/><BuildingBlock BlockType='PageNumberBuildingBlock'/></CrossReferenceFormat>"
      "<CrossReferenceFormat Self='f2'><BuildingBlock BlockType='PartialParagraphBuildingBlock'"
      " AppliedDelimiter=',' IncludeDelimiter='false'/></CrossReferenceFormat>"
      "<Index Self='ix'><Topic Self='an' Name='Animals'><Topic Self='ca' Name='Cats' SortOrder='cat'>"
      "<CrossReference CrossReferenceType='SeeAlso' ReferencedTopic='do'/></Topic>"
      "<Topic Self='do' Name='Dogs'/></Topic></Index>"
      "<RootParagraphStyleGroup><ParagraphStyle Self='ParagraphStyle/TOC Level 2' Name='TOC Level 2'/>"
      "</RootParagraphStyleGroup>"
      "<TOCStyle Self='toc1' Title='unused'/><TOCStyle Self='toc2' Title='Con&#10;tents'"
      " TitleStyle='ParagraphStyle/TOC Title'><TOCStyleEntry Name='$ID/NormalParagraphStyle' Level='300'"
      " Separator='^t' FormatStyle='ParagraphStyle/TOC Level 2'/><TOCStyleEntry Name='Head' Level=' 3 '"
      " Separator='^t^t' FormatStyle='ParagraphStyle/TOC Level 2'/>" +
      entries +
      "</TOCStyle><Story Self='empty'/><Story Self='s' AppliedTOCStyle='toc2'><Content>Hello</Content></Story>");
  auto format = std::find_if(ctx.xref_formats.begin(), ctx.xref_formats.end(),
                             [](const auto& f) { return f.name == "Page Number"; });
  ASSERT_NE(format, ctx.xref_formats.end());
  EXPECT_EQ(format->definition, "page <pageNum />");
  // The name must occur once in the list, so a format read from the file does not stand beside
  // another one with the same name.
  EXPECT_EQ(std::count_if(ctx.xref_formats.begin(), ctx.xref_formats.end(),
                          [](const auto& f) { return f.name == "Page Number"; }),
            1);
  // The second format has no Name and is listed under "Format"; it comes last, after the named
  // one.
  EXPECT_EQ(ctx.xref_formats.back().name, "Format");
  EXPECT_EQ(ctx.xref_formats.back().definition, "<partialPara delim=\",\" includeDelim=\"false\" />");

  // Each topic is kept with its full path from the top-level topic down, as one list of names and
  // a parallel list of sort orders. A level without a SortOrder has an empty string there, so the
  // two lists stay equally long.
  EXPECT_EQ(ctx.topics.at("ca").first, (std::vector<std::string>{"Animals", "Cats"}));
  EXPECT_EQ(ctx.topics.at("ca").second, (std::vector<std::string>{"", "cat"}));
  const auto& s = testing::story(ctx, "s");
  // The see-also entry belongs to a topic and not to a place in the text, so it needs a marker to
  // hang on: U+E00D is put in front of "Hello".
  EXPECT_EQ(s.text, testing::u8(0xE00D) + "Hello");
  ASSERT_EQ(s.extras->index_refs.size(), 1u);
  EXPECT_EQ(s.extras->index_refs[0]->range.kind, doc::IndexRange::Kind::kSeeAlso);
  // The topic referred to is written after the one that refers to it, so the reference can be
  // resolved just once all topics are known. Its path is joined with ": ".
  EXPECT_EQ(s.extras->index_refs[0]->range.topic, "Animals: Dogs");

  ASSERT_TRUE(ctx.toc);
  // Two contents styles are defined; toc2 is the one used because story s applies it, and that
  // story is the one the contents flow into.
  EXPECT_EQ(ctx.toc->story, ctx.story_ids.at("s"));
  // The line break inside the title is taken out and nothing is put in its place.
  EXPECT_EQ(ctx.toc->title, "Contents");
  // TitleStyle names a paragraph style that the fixture does not define, so it is left empty and
  // does not point at nothing.
  EXPECT_FALSE(ctx.toc->title_style);
  // The style has 2 + 70 = 72 entries and the list is cut at 64.
  ASSERT_EQ(ctx.toc->entries.size(), 64u);
  const auto& first = ctx.toc->entries[0];
  EXPECT_EQ(first.style, "[Basic Paragraph]");
  // A level of 300 is not cut down to 9 as 12 is below; it counts as unreadable and gives 1.
  EXPECT_EQ(first.level, 1);
  // A single tab is what an entry without a separator uses, so '^t' is stored as absent; two tabs
  // differ from that and are kept on the next entry.
  EXPECT_FALSE(first.separator);
  EXPECT_EQ(first.entry_style, "TOC Level 2");
  const auto& head = ctx.toc->entries[1];
  // The spaces around the 3 are ignored here, unlike those around a fill tint.
  EXPECT_EQ(head.level, 3);
  EXPECT_EQ(head.separator, "\t\t");
  // Two entries are written ahead of the generated ones, so index 2 is S0, whose level 12 is cut
  // to the highest level, 9.
  EXPECT_EQ(ctx.toc->entries[2].level, 9);
  EXPECT_FALSE(ctx.toc->entries[3].entry_style);
  // Zeros before the digits do not make a level unreadable.
  EXPECT_EQ(ctx.toc->entries[3].level, 4);
}

}  // namespace
}  // namespace qw::idml
