// Pictures anchored in their story's text with a Jump Object wrap, read
// from IDML and composed: the lines after the anchor's line start below
// the picture and its offset, whether the wrap is the picture's own or its
// object style's, and the line that holds the anchor stays where it is.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/idml/import.hpp"

namespace qw::idml {
namespace {

using testing::imported;

constexpr const char* kWrap =
    "<TextWrapPreference TextWrapMode='JumpObjectTextWrap' TextWrapSide='BothSides'><Properties>"
    "<TextWrapOffset Top='0' Left='0' Bottom='0' Right='0'/></Properties></TextWrapPreference>";

// A calculator manual's page: each display picture a Rectangle anchored in
// the text whose link is missing, placed with its top-left corner at the
// anchor, bottom-aligned to the line's baseline and 13.263 pt up, so that
// it starts at the top of its own line.
// `after` follows the anchor's paragraph: by default two more paragraphs.
IdmlImportContext manual_page(bool wrap_from_style, const std::string& after = "") {
  const std::string setting =
      "<AnchoredObjectSetting AnchoredPosition='Anchored' AnchorPoint='TopLeftAnchor'"
      " HorizontalReferencePoint='AnchorLocation' VerticalAlignment='BottomAlign' VerticalReferencePoint='LineBaseline'"
      " AnchorYoffset='-13.263' PinPosition='true'/>";
  const std::string style = fmt::format(
      "<RootObjectStyleGroup><ObjectStyle Self='ObjectStyle/Display' Name='Display' EnableTextWrapAndOthers='true'"
      " EnableAnchoredObjectOptions='true'>{}{}</ObjectStyle></RootObjectStyleGroup>",
      wrap_from_style ? kWrap : "", setting);
  const std::string picture = fmt::format(
      "<Rectangle Self='pic' AppliedObjectStyle='ObjectStyle/Display' ItemTransform='1 0 0 1 0 0'>"
      "<Properties><PathGeometry><GeometryPathType PathOpen='false'><PathPointArray>"
      "<PathPointType Anchor='0 0'/><PathPointType Anchor='0 60'/><PathPointType Anchor='150 60'/>"
      "<PathPointType Anchor='150 0'/></PathPointArray></GeometryPathType></PathGeometry></Properties>{}"
      "<Image Self='img' ItemTransform='1 0 0 1 0 0'><Properties><GraphicBounds Left='0' Top='0' Right='150'"
      " Bottom='60'/></Properties><Link Self='lk' LinkResourceURI='file:/nowhere/display.png'/></Image></Rectangle>",
      wrap_from_style ? "" : kWrap);
  return imported(fmt::format(
      "<DocumentPreference PageWidth='400' PageHeight='600' FacingPages='false'/>{}"
      "<Story Self='body'><ParagraphStyleRange><CharacterStyleRange PointSize='11' Leading='13.2'>"
      "<Content>Press the key:</Content><Br/><Content>To clear the display </Content>{}"
      "<Content>press it twice.</Content><Br/>{}"
      "</CharacterStyleRange></ParagraphStyleRange></Story>"
      "<Spread Self='sp'><Page Self='p' GeometricBounds='0 0 600 400' ItemTransform='1 0 0 1 0 -300'/>"
      "<TextFrame Self='f' ParentStory='body'><Properties><PathGeometry><GeometryPathType PathOpen='false'>"
      "<PathPointArray><PathPointType Anchor='40 -260'/><PathPointType Anchor='40 260'/>"
      "<PathPointType Anchor='360 260'/><PathPointType Anchor='360 -260'/></PathPointArray></GeometryPathType>"
      "</PathGeometry></Properties></TextFrame></Spread>",
      style, picture,
      after.empty() ? "<Content>Press the root key and the number, then the equals key; the display shows the root"
                      " of the number.</Content><Br/><Content>Press it again.</Content>"
                    : after));
}

// A second picture with the manual's wrap, 40 pt tall, from the top of
// its line's leading.
std::string second_picture() {
  return fmt::format(
      "<Rectangle Self='pic2' AppliedObjectStyle='ObjectStyle/Display' ItemTransform='1 0 0 1 0 0'>"
      "<Properties><PathGeometry><GeometryPathType PathOpen='false'><PathPointArray>"
      "<PathPointType Anchor='0 0'/><PathPointType Anchor='0 40'/><PathPointType Anchor='150 40'/>"
      "<PathPointType Anchor='150 0'/></PathPointArray></GeometryPathType></PathGeometry></Properties>{}"
      "<AnchoredObjectSetting AnchoredPosition='Anchored' AnchorPoint='TopLeftAnchor'"
      " HorizontalReferencePoint='AnchorLocation' VerticalAlignment='BottomAlign'"
      " VerticalReferencePoint='LineBaseline' AnchorYoffset='-13.2' PinPosition='true'/></Rectangle>",
      kWrap);
}

// The page's body story composed; none when the document is not made.
std::optional<compose::ComposedStory> composed_body(IdmlImportContext ctx) {
  auto d = finish_document(ctx, {});
  if (!d) return std::nullopt;
  return compose::compose_story(*d, StoryId{ctx.story_ids.at("body")}, compose::ComposeOptions{});
}

TEST(IdmlJumpWrap, LinesAfterTheAnchorStartBelowThePicture) {
  for (const bool from_style : {true, false}) {
    SCOPED_TRACE(from_style ? "wrap from the object style" : "wrap on the picture");
    const std::optional<compose::ComposedStory> composed_page = composed_body(manual_page(from_style));
    ASSERT_TRUE(composed_page);
    const compose::ComposedStory& composed = *composed_page;
    ASSERT_EQ(composed.frames.size(), 1u);
    EXPECT_FALSE(composed.overset);
    const compose::ComposedFrame& frame = composed.frames[0];
    ASSERT_EQ(frame.anchors.size(), 1u);
    const compose::AnchorPlacement& pic = frame.anchors[0];
    ASSERT_LT(pic.line, frame.lines.size());
    const compose::ComposedLine& anchor_line = frame.lines[pic.line];
    // The picture's top 13.263 pt above its line's baseline, its left
    // edge at the anchor.
    EXPECT_NEAR(pic.y, anchor_line.baseline - 13.263, 1e-6);
    EXPECT_NEAR(pic.x, pic.anchor_x, 1e-6);
    // Its line stands one line below the first, where it would without
    // the picture.
    EXPECT_NEAR(anchor_line.baseline, frame.lines[0].baseline + 13.2, 1e-6);
    ASSERT_GT(frame.lines.size(), pic.line + 1);
    for (std::size_t i = pic.line + 1; i < frame.lines.size(); ++i)
      EXPECT_GE(frame.lines[i].baseline - frame.lines[i].ascent, pic.y + pic.height - 1e-6) << "line " << i;
  }
}

// What follows the anchor's paragraph moves below a picture that jumps
// text whatever it is: a table (its top, and its rows), or a paragraph
// that anchors a second such picture (the picture and every line after
// the first picture's line).
TEST(IdmlJumpWrap, ATableOrASecondPictureAfterTheAnchorStartsBelowThePicture) {
  const std::string table =
      "<Table HeaderRowCount='0' BodyRowCount='3' ColumnCount='2'><Row Name='0' SingleRowHeight='14'/>"
      "<Row Name='1' SingleRowHeight='14'/><Row Name='2' SingleRowHeight='14'/>"
      "<Column Name='0' SingleColumnWidth='120'/><Column Name='1' SingleColumnWidth='120'/>"
      "<Cell Name='0:0'><Content>Key</Content></Cell><Cell Name='1:0'><Content>Shows</Content></Cell>"
      "<Cell Name='0:1'><Content>C</Content></Cell><Cell Name='1:1'><Content>0</Content></Cell>"
      "<Cell Name='0:2'><Content>ON</Content></Cell><Cell Name='1:2'><Content>0.</Content></Cell></Table>"
      "<Br/><Content>Below the table.</Content>";
  const std::string picture = "<Content>The second display </Content>" + second_picture() +
                              "<Content>shows the memory.</Content><Br/><Content>Below both.</Content>";
  for (const auto& [name, after] : {std::pair{"a table", table}, std::pair{"a second picture", picture}}) {
    SCOPED_TRACE(name);
    const std::optional<compose::ComposedStory> composed_page = composed_body(manual_page(false, after));
    ASSERT_TRUE(composed_page);
    const compose::ComposedStory& composed = *composed_page;
    ASSERT_EQ(composed.frames.size(), 1u);
    EXPECT_FALSE(composed.overset);
    const compose::ComposedFrame& frame = composed.frames[0];
    ASSERT_FALSE(frame.anchors.empty());
    const compose::AnchorPlacement& pic = frame.anchors[0];
    ASSERT_LT(pic.line, frame.lines.size());
    const double foot = pic.y + pic.height;
    for (const Rc<compose::PlacedTable>& t : frame.tables) {
      EXPECT_GE(t->top, foot - 1e-6);
      for (const compose::PlacedCell& cell : t->cells) EXPECT_GE(cell.box.y0, foot - 1e-6) << "row " << cell.row;
    }
    for (std::size_t a = 1; a < frame.anchors.size(); ++a) EXPECT_GE(frame.anchors[a].y, foot - 1e-6) << "picture " << a;
    for (std::size_t i = pic.line + 1; i < frame.lines.size(); ++i)
      EXPECT_GE(frame.lines[i].baseline - frame.lines[i].ascent, foot - 1e-6) << "line " << i;
    EXPECT_EQ(frame.tables.size(), std::string(name) == "a table" ? 1u : 0u);
    EXPECT_EQ(frame.anchors.size(), std::string(name) == "a table" ? 1u : 2u);
  }
}

}  // namespace
}  // namespace qw::idml
