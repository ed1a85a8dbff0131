// Pictures anchored in their story's text with a Jump Object wrap, read
// from IDML and composed: the lines after the anchor's line start below
// the picture and its offset, whether the wrap is the picture's own or its
// object style's, and the line that holds the anchor stays where it is.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "qw/compose/compose.hpp"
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
IdmlImportContext manual_page(bool wrap_from_style) {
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
      "<Content>press it twice.</Content><Br/><Content>Press the root key and the number, then the equals"
      " key; the display shows the root of the number.</Content><Br/><Content>Press it again.</Content>"
      "</CharacterStyleRange></ParagraphStyleRange></Story>"
      "<Spread Self='sp'><Page Self='p' GeometricBounds='0 0 600 400' ItemTransform='1 0 0 1 0 -300'/>"
      "<TextFrame Self='f' ParentStory='body'><Properties><PathGeometry><GeometryPathType PathOpen='false'>"
      "<PathPointArray><PathPointType Anchor='40 -260'/><PathPointType Anchor='40 260'/>"
      "<PathPointType Anchor='360 260'/><PathPointType Anchor='360 -260'/></PathPointArray></GeometryPathType>"
      "</PathGeometry></Properties></TextFrame></Spread>",
      style, picture));
}

TEST(IdmlJumpWrap, LinesAfterTheAnchorStartBelowThePicture) {
  for (const bool from_style : {true, false}) {
    SCOPED_TRACE(from_style ? "wrap from the object style" : "wrap on the picture");
    IdmlImportContext ctx = manual_page(from_style);
    auto d = finish_document(ctx, {});
    ASSERT_TRUE(d);
    const compose::ComposedStory composed =
        compose::compose_story(*d, StoryId{ctx.story_ids.at("body")}, compose::ComposeOptions{});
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

}  // namespace
}  // namespace qw::idml
