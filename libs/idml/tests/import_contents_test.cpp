// The designmap contents read into the import context: preferences,
// footnote options, colours and tints, layers and sections, spreads and
// pages; and a document exported as IDML and imported again.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "import_context.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/layer.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/idml/export.hpp"
#include "qw/idml/import.hpp"
#include "qw/idml/names.hpp"

namespace qw::idml {
namespace {

// Parses a fragment as the children of one Document root, since XML allows a single root element.
// The children are copied out by value because the parsed tree is local and dies on return. On a
// parse error the test is marked failed and the list comes back empty.
std::vector<IdmlElement> contents(std::string_view xml) {
  auto root = read_idml_xml("<Document>" + std::string(xml) + "</Document>");
  EXPECT_TRUE(root) << root.error().message;
  std::vector<IdmlElement> out;
  // EXPECT lets the function go on after a failure, and ASSERT cannot be used in a function that
  // returns a value, so the root is tested again before it is read.
  if (root)
    for (const IdmlElement* e : root->elements()) out.push_back(*e);
  return out;
}

// Runs the designmap import over a fragment with a fresh context and hands the context back, so a
// test can look at settings, swatches, spreads and warnings before any finished document is made
// from them.
IdmlImportContext imported(std::string_view xml) {
  IdmlImportContext ctx = new_import_context({});
  import_designmap_contents(ctx, contents(xml));
  return ctx;
}

// The first swatch of that name, or null. The pointer leads into ctx.swatches, so it holds only
// while the context lives and the list does not grow; resolve_swatch_ref can add to it, so look
// the swatch up again after such a call.
const color::Swatch* swatch(const IdmlImportContext& ctx, std::string_view name) {
  for (const auto& s : ctx.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(IdmlImportContents, Preferences) {
  // Each preference element goes in with at least one ordinary value or one at the edge of what is
  // accepted: zero, negative, not finite, or a flag spelled another way. The checks below show
  // which are taken, which are corrected and which leave the setting as it was.
  auto ctx = imported(
      "<GridPreference BaselineStart='30' BaselineDivision='14' BaselineViewThreshold='50'"
      " BaselineGridRelativeOption='TopOfMarginOfBaselineGridRelativeOption' HorizontalGridSubdivision='0'"
      " GridsInBack='false'/>"
      "<ViewPreference HorizontalMeasurementUnits='Millimeters' VerticalMeasurementUnits='U' RulerOrigin='PageOrigin'"
      " CursorKeyIncrement='nan'/>"
      "<TextPreference SuperscriptSize='70'/>"
      "<DocumentPreference PageWidth='500' PageHeight='700' FacingPages='false' PageBinding='RightToLeft'"
      " DocumentBleedTopOffset='9' Intent='WebIntent' OverprintBlack='no' CreatePrimaryTextFrame='True'/>"
      "<DocumentPreference PageHeight='inf'/>"
      "<PasteboardPreference PasteboardMargins='100 -1'/>"
      "<TransparencyPreference BlendingSpace='RGB'/>");
  const auto& s = ctx.settings;
  EXPECT_EQ(s.baseline_grid.start, 30);
  EXPECT_EQ(s.baseline_grid.increment, 14);
  // Thresholds are written in percent and kept as a fraction: 50 becomes 0.5.
  EXPECT_DOUBLE_EQ(s.baseline_grid.view_threshold, 0.5);
  EXPECT_EQ(s.baseline_grid.relative_to, doc::GridRelative::kTopMargin);
  // A subdivision count of 0 is raised to 1, so code that divides the grid by it never meets a
  // zero from here.
  EXPECT_EQ(s.grid.subdivisions, 1u);
  EXPECT_FALSE(s.grid.in_back);
  EXPECT_EQ(s.horizontal_units, geom::Unit::kMillimeters);
  EXPECT_EQ(s.vertical_units, geom::Unit::kQ);
  EXPECT_EQ(ctx.ruler_origin, RulerOrigin::kPage);
  EXPECT_EQ(s.keyboard_increment, 1);  // a value that is not finite is absent
  EXPECT_EQ(s.advanced_type.superscript_size, 70);
  EXPECT_EQ(s.page_width, 500);
  EXPECT_EQ(s.page_height, 700);  // the later infinite height is ignored
  EXPECT_FALSE(s.facing_pages);
  EXPECT_TRUE(s.right_to_left_binding);
  EXPECT_EQ(s.bleed.top, 9);
  EXPECT_EQ(s.intent, doc::Intent::kWeb);
  EXPECT_TRUE(s.overprint_black);  // only "false" turns it off
  // Flags are compared with their case: the capitalised 'True' does not count as true, so this one
  // stays off.
  EXPECT_FALSE(s.primary_text_frame);
  // The two margins stand or fall together: the valid 100 is not kept when its partner is -1.
  EXPECT_EQ(s.pasteboard, (std::pair<double, double>{72, 72}));  // a negative margin leaves it
  EXPECT_EQ(s.blend_space, doc::BlendSpace::kRgb);
}

TEST(IdmlImportContents, FootnoteOptions) {
  // The first element has out-of-range, padded and unknown values; the second is there to show
  // that a later FootnoteOption does not replace the first.
  auto ctx = imported(
      "<Color Self='Color/u7' Name='Rule' Model='Process' Space='CMYK' ColorValue='0 100 0 0'/>"
      "<FootnoteOption StartAt='-3' Prefix='[' FootnoteTextStyle='ParagraphStyle/Notes%3aSmall'"
      " RuleTint='150' RuleColor=' Color/u7 ' FootnoteNumberingStyle='Asterisks' RestartNumbering='PageRestart'"
      " ShowPrefixSuffix='PrefixSuffixBoth' MarkerPositioning='Other' FootnoteFirstBaselineOffset='CapHeight'/>"
      "<FootnoteOption StartAt='9'/>");
  const auto& o = ctx.footnote_options;
  // The unsigned start cannot hold -3, so it is clamped to 0. A 9 here would mean the second
  // element had been read over the first.
  EXPECT_EQ(o.start_at, 0u);
  EXPECT_EQ(o.prefix, "[");
  EXPECT_EQ(o.suffix, "");
  // The ParagraphStyle/ prefix goes, and the escaped colon, which parts a style group from its
  // style, becomes a slash. In a composite font's name the same escape stays a colon, as the test
  // for those shows.
  EXPECT_EQ(o.para_style, "Notes/Small");
  // 150 percent would be 1.5; a tint is held to at most 1.
  EXPECT_EQ(o.rule.tint, 1.0f);
  // The reference is trimmed of its blanks and then resolved to the swatch's name, not kept as the
  // Self value Color/u7.
  EXPECT_EQ(o.rule.color, "Rule");
  EXPECT_EQ(o.style, doc::NumberStyle::kSymbols);
  EXPECT_EQ(o.restart, doc::NoteRestart::kPage);
  EXPECT_EQ(o.affix_in, doc::AffixIn::kBoth);
  // An unknown marker position falls back to normal instead of failing the import.
  EXPECT_EQ(o.ref_position, doc::Position::kNormal);
  EXPECT_EQ(o.first_baseline, doc::FirstBaseline::kCapHeight);
  // No rule width is given in the fragment, so this is the default.
  EXPECT_EQ(o.rule.width, 72);
}

TEST(IdmlImportContents, ColoursAndTints) {
  // Good colours stand beside ones that must be refused: too few components, an infinite one, and
  // ones too large for a float. The tints cover a named base, no base at all, and an unnamed base
  // shared by two of them.
  auto ctx = imported(
      "<Color Self='Color/o' Name='Orange' Model='Process' Space='RGB' ColorValue='255 128 0'/>"
      "<Color Self='Color/w' Name='White' Model='Spot' Space='LAB' ColorValue='100 0 0'/>"
      "<Color Self='Color/k2' Name='[Black]' Space='CMYK' ColorValue='0 0 0 100'/>"
      "<Color Self='Color/c' Name='C=100 M=0 Y=0 K=0' Space='CMYK' ColorValue='100 0 0 0'/>"
      "<Color Self='Color/u1' Name='$ID/' Space='CMYK' ColorValue='10 20 30 40'/>"
      "<Color Self='Color/bad' Name='Bad' Space='RGB' ColorValue='1 2'/>"
      "<Color Self='Color/inf' Name='Inf' Space='RGB' ColorValue='1 inf 2'/>"
      "<Color Self='Color/big' Name='Big' Space='CMYK' ColorValue='1e300 0 0 0'/>"
      "<Color Self='Color/lab' Name='Lab' Space='LAB' ColorValue='1e300 0 0'/>"
      "<Tint Self='Tint/a' BaseColor='Color/o' TintValue='50'/>"
      "<Tint Self='Tint/b' TintValue='25' Name='Quarter'/><Tint Self='Tint/e' TintValue='1e300' Name='Huge'/>"
      "<Tint Self='Tint/c' BaseColor='Color/u1' TintValue='30'/>"
      "<Tint Self='Tint/d' BaseColor='Color/u1' TintValue='60'/>"
      "<Ink Name='Orange' ConvertToProcess='true' AliasInkName='Warm'/><Ink Name='Process Cyan' ConvertToProcess='true'/>");
  const auto* orange = swatch(ctx, "Orange");
  ASSERT_TRUE(orange);
  const auto& oc = std::get<color::SwatchColor>(orange->value.value);
  // RGB components are written 0 to 255 and kept 0 to 1, so 255 128 0 becomes 1, 128/255, 0.
  EXPECT_EQ(oc.color, color::Color::rgb(1.0f, 128.0f / 255.0f, 0.0f));
  EXPECT_TRUE(orange->named);
  const auto* white = swatch(ctx, "White");
  ASSERT_TRUE(white);
  const auto& wc = std::get<color::SwatchColor>(white->value.value);
  EXPECT_EQ(wc.color_type, color::ColorType::kSpot);
  // A Lab colour is converted to RGB on the way in while its spot type is kept. L 100 with a and b
  // at 0 is white, and the tolerance allows for the rounding of that conversion.
  const auto& rgb = std::get<color::ColorRgb>(wc.color.value);
  EXPECT_NEAR(rgb.r, 1.0, 0.01);
  EXPECT_NEAR(rgb.g, 1.0, 0.01);
  EXPECT_NEAR(rgb.b, 1.0, 0.01);
  // A colour named like a special swatch gets a number.
  EXPECT_TRUE(swatch(ctx, "[Black] 2"));
  ASSERT_TRUE(swatch(ctx, "C=100 M=0 Y=0 K=0"));
  // The name is exactly what the values would give, so the swatch counts as unnamed although the
  // file writes a name for it. Orange above, whose name says nothing of its values, counts as
  // named.
  EXPECT_FALSE(swatch(ctx, "C=100 M=0 Y=0 K=0")->named);
  EXPECT_FALSE(swatch(ctx, "Bad"));
  EXPECT_FALSE(swatch(ctx, "Inf"));
  // Components beyond single precision are no colour either.
  EXPECT_FALSE(swatch(ctx, "Big"));
  EXPECT_FALSE(swatch(ctx, "Lab"));
  // Tints: named from the base and the value, or their own name.
  const auto* half = swatch(ctx, "Orange 50%");
  ASSERT_TRUE(half);
  EXPECT_EQ(std::get<color::SwatchTint>(half->value.value).tint, 0.5f);
  ASSERT_TRUE(swatch(ctx, "Huge"));
  EXPECT_EQ(std::get<color::SwatchTint>(swatch(ctx, "Huge")->value.value).tint, 1.0f);  // overflow: full
  ASSERT_TRUE(swatch(ctx, "Quarter"));
  // A tint without a BaseColor is taken as a tint of black; its own name is used as it stands, so
  // no percentage is added.
  EXPECT_EQ(std::get<color::SwatchTint>(swatch(ctx, "Quarter")->value.value).base, "[Black]");
  // An unnamed colour used twice makes one swatch named by its values.
  int unnamed = 0;
  // Color/u1 is declared once and is the base of two tints, so a swatch made per reference would
  // count up to three here.
  for (const auto& s : ctx.swatches) unnamed += s.name == "C=10 M=20 Y=30 K=40";
  EXPECT_EQ(unnamed, 1);
  // The tints of an unnamed colour build on its derived name: 10 20 30 40 gives the base, and
  // TintValue 30 adds 30%.
  EXPECT_TRUE(swatch(ctx, "C=10 M=20 Y=30 K=40 30%"));
  EXPECT_TRUE(swatch(ctx, "C=10 M=20 Y=30 K=40 60%"));
  // Both Ink elements ask for conversion, but Process Cyan is a process ink already and is left
  // out of the list.
  EXPECT_EQ(ctx.inks.to_process, std::vector<std::string>{"Orange"});
  ASSERT_EQ(ctx.inks.aliases.size(), 1u);
  EXPECT_EQ(ctx.inks.aliases[0].second, "Warm");
  // The reference n means no paint, and a reference to an undeclared colour ends the same way, so
  // an item never carries the name of a swatch that does not exist.
  EXPECT_EQ(resolve_swatch_ref(ctx, "n"), "[None]");
  EXPECT_EQ(resolve_swatch_ref(ctx, "Color/nothing"), "[None]");
}

// The file declares A before B, while the root group lists B alone. That makes the order of the
// result depend on the group and not on the declarations.
TEST(IdmlImportContents, GroupsOrderSwatchesAndGradientsWaitUntilUsed) {
  auto ctx = imported(
      "<Color Self='Color/a' Name='A' Space='RGB' ColorValue='0 0 0'/>"
      "<Color Self='Color/b' Name='B' Space='RGB' ColorValue='0 0 0'/>"
      "<Gradient Self='Gradient/g' Name='$ID/' Type='Radial'>"
      "<GradientStop StopColor='Color/a' Location='0'/><GradientStop StopColor='Color/Paper' Location='100' Midpoint='30'/>"
      "</Gradient>"
      "<ColorGroup Self='r' IsRootColorGroup='true'><ColorGroupSwatch SwatchItemRef='Color/b'/></ColorGroup>"
      "<ColorGroup Self='g1' Name='Mine'><ColorGroupSwatch SwatchItemRef='Color/a'/>"
      "<ColorGroupSwatch SwatchItemRef='Color/zz'/></ColorGroup>");
  std::vector<std::string> names;
  for (const auto& s : ctx.swatches) names.push_back(s.name);
  // The place of a name in the swatch order; a name that is not there gives names.size().
  auto pos = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(pos("B"), pos("A"));
  // The root group sets the order but is no group of its own, so Mine is the one that remains. Its
  // reference to the undeclared Color/zz is dropped from the list.
  ASSERT_EQ(ctx.color_groups.size(), 1u);
  EXPECT_EQ(ctx.color_groups[0].name, "Mine");
  EXPECT_EQ(ctx.color_groups[0].swatches, std::vector<std::string>{"A"});
  // This check must come before the next one: resolving the reference is what adds the gradient to
  // ctx.swatches.
  EXPECT_FALSE(swatch(ctx, "Gradient"));
  // The gradient's name is empty once the $ID/ prefix is taken off, so it is called Gradient.
  EXPECT_EQ(resolve_swatch_ref(ctx, "Gradient/g"), "Gradient");
  const auto& g = std::get<color::SwatchGradient>(swatch(ctx, "Gradient")->value.value).gradient;
  EXPECT_EQ(g.kind, color::GradientKind::kRadial);
  ASSERT_EQ(g.stops.size(), 2u);
  // The file writes the midpoint on the second stop, while the model keeps it on the stop where
  // the interval begins. The 30 of stop 1 therefore lands on stop 0 as 0.3.
  EXPECT_EQ(g.stops[0].midpoint, 0.3f);
  // Color/Paper is not declared in the fragment and still resolves, to white.
  EXPECT_EQ(g.stops[1].color, color::Color::rgb(1, 1, 1));
}

TEST(IdmlImportContents, CompositeFontsKinsokuAndMojikumi) {
  // Three kinds of named table are read in one go. Attributes compete with nested properties,
  // numbers overflow or are not finite, and stray text and an unknown element lie between the
  // entries of the font.
  auto ctx = imported(
      "<CompositeFont Self='cf' Name='Mix%3aJ'>"
      "<CompositeFontEntry Name='$ID/Kanji' FontStyle='$ID/$ID/W3' RelativeSize='80' BaselineShift='-10'"
      " ScaleOption='FALSE'><Properties><AppliedFont type='string'>Kozuka</AppliedFont></Properties>"
      "</CompositeFontEntry>text<Other/>"
      "<CompositeFontEntry CustomCharacters='abc' HorizontalScale='inf' ScaleOption='false'/></CompositeFont>"
      "<KinsokuTable Self='k1' Name='Hard' CantBeginLineChars='、' HangingPunctuationChars='。'/>"
      "<KinsokuTable Self='k2' Name='Empty'/>"
      "<MojikumiTable Self='m' Name='Set' BasedOnMojikumiSet='Base'><Properties><OverrideMojikumiAkiList>"
      "<OverrideMojikumiAkiType TargetMojikumiClass='40000' SideMojikumiClass='-2.5' SideIsAfterTarget='True'"
      " Minimum='-25' Desired='7' Maximum='nan' CompressionPriority='NaN' AkiDoesNotFloat='true'>"
      "<Properties><Desired>12.5</Desired><Maximum>50</Maximum></Properties></OverrideMojikumiAkiType>"
      "</OverrideMojikumiAkiList></Properties></MojikumiTable><MojikumiTable Name='Bare'/>");
  ASSERT_EQ(ctx.styles.composite_fonts.size(), 1u);
  const auto& font = ctx.styles.composite_fonts[0];
  EXPECT_EQ(font.name, "Mix:J");
  // The text and the Other element between the entries are passed over without ending the list.
  ASSERT_EQ(font.entries.size(), 2u);
  EXPECT_EQ(font.entries[0].family, "Kozuka");
  // The style carries the $ID/ prefix twice, and both are taken off.
  EXPECT_EQ(font.entries[0].style, "W3");
  // Sizes and shifts are percentages in the file: 80 becomes 0.8 and, below, -10 becomes -0.1.
  EXPECT_DOUBLE_EQ(font.entries[0].relative_size, 0.8);
  EXPECT_DOUBLE_EQ(font.entries[0].baseline_shift, -0.1);
  // A flag that is on by default is turned off by the exact lower-case false, as in the second
  // entry; FALSE leaves it on.
  EXPECT_TRUE(font.entries[0].scale_option);
  EXPECT_EQ(font.entries[1].characters, "abc");
  EXPECT_EQ(font.entries[1].style, "Regular");
  EXPECT_EQ(font.entries[1].horizontal_scale, 1);  // not finite: absent
  EXPECT_FALSE(font.entries[1].scale_option);
  // The second kinsoku table names no characters and is not kept, while the mojikumi table Bare
  // further down is kept although it has no overrides.
  ASSERT_EQ(ctx.kinsoku_tables.size(), 1u);
  EXPECT_EQ(ctx.kinsoku_tables.at("k1").no_start, "、");
  EXPECT_EQ(ctx.kinsoku_tables.at("k1").hanging, "。");
  ASSERT_EQ(ctx.styles.mojikumi_tables.size(), 2u);
  const auto& set = ctx.styles.mojikumi_tables[0];
  EXPECT_EQ(set.based_on, "Base");
  ASSERT_EQ(set.overrides.size(), 1u);
  const auto& aki = set.overrides[0];
  // 40000 does not fit a 16-bit signed class number and is clamped to its largest value.
  EXPECT_EQ(aki.target_class, 32767);
  // The fraction is cut off toward zero: -2.5 gives -2, where rounding down would give -3.
  EXPECT_EQ(aki.side_class, -2);
  EXPECT_FALSE(aki.after);
  // These amounts keep the file's numbers, so -25 stays -25 and is not made a fraction as the
  // font's sizes are.
  EXPECT_EQ(aki.minimum, -25);
  EXPECT_EQ(aki.desired, 7);  // the attribute wins over the property
  EXPECT_EQ(aki.maximum, 0);  // "nan" is absent; the property is not consulted
  EXPECT_EQ(aki.priority, 0);
  EXPECT_TRUE(aki.does_not_float);
  EXPECT_TRUE(ctx.styles.mojikumi_tables[1].overrides.empty());
}

TEST(IdmlImportContents, StrokeStyles) {
  auto ctx = imported(
      "<DashedStrokeStyle Self='d' Name='Dash' DashArray='12 4 x 2'/><DashedStrokeStyle Self='n'/>"
      "<DottedStrokeStyle Self='o' Name='Dots'/><StripedStrokeStyle Self='s' Name='Thick' StripeArray='0 25 75 100 90'/>");
  // Four elements give three styles: the dashed one with neither a name nor a dash array is left
  // out.
  ASSERT_EQ(ctx.stroke_styles.size(), 3u);
  // The x in the dash array is skipped and the numbers after it still count.
  EXPECT_EQ(ctx.stroke_styles[0].kind, doc::StrokeType::dashed({12, 4, 2}));
  EXPECT_EQ(ctx.stroke_styles[1].kind.kind(), doc::StrokeKind::kDotted);
  // Stripes are written as start and end in percent and kept as start and width: 0 25 gives {0,
  // 0.25} and 75 100 gives {0.75, 0.25}. The last 90 has no partner and is dropped.
  EXPECT_EQ(ctx.stroke_styles[2].kind, doc::StrokeType::stripes({{0, 0.25}, {0.75, 0.25}}));
}

TEST(IdmlImportContents, Layers) {
  // The four layers differ in how name and colour are given: a colour by name, by a list with
  // values out of range, by a list that is too short, and not at all.
  auto ctx = imported(
      "<Layer Self='ua' Name='Top' Visible='false' Locked='true'>"
      "<Properties><LayerColor type='enumeration'>Red</LayerColor></Properties></Layer>"
      "<Layer Self='ub' Printable='false' IgnoreWrap='true'>"
      "<Properties><LayerColor type='list'><ListItem type='double'>300</ListItem><ListItem type='double'>12.7</ListItem>"
      "<ListItem type='double'>-4</ListItem></LayerColor></Properties></Layer>"
      "<Layer Self='uc' Name=''><Properties><LayerColor type='list'><ListItem>1</ListItem></LayerColor></Properties></Layer>"
      "<Layer Self='ud' Name='Plain'/>");
  ASSERT_EQ(ctx.layers.size(), 4u);
  // The document lists them bottom first.
  EXPECT_EQ(ctx.layers[3].name, "Top");
  EXPECT_FALSE(ctx.layers[3].visible);
  EXPECT_TRUE(ctx.layers[3].locked);
  EXPECT_EQ(ctx.layers[3].color, *parse_ui_color("Red"));
  // A missing Name gives the default Layer, while a Name that is present but empty, as on the
  // third layer, stays empty.
  EXPECT_EQ(ctx.layers[2].name, "Layer");
  // Components are cut to whole numbers and held to 0 to 255: 300 gives 255, 12.7 gives 12 and -4
  // gives 0.
  EXPECT_EQ(ctx.layers[2].color, (doc::Rgb8{255, 12, 0}));
  EXPECT_FALSE(ctx.layers[2].printable);
  EXPECT_TRUE(ctx.layers[2].suppress_wrap_when_hidden);
  EXPECT_EQ(ctx.layers[1].name, "");
  // A list with one component is no colour, so a fallback is used instead of filling in the other
  // two.
  EXPECT_EQ(ctx.layers[1].color, (doc::Rgb8{43, 155, 255}));
  // With no colour given, the layer takes the palette entry at index 3, which matches its place as
  // the fourth layer in the file and not its index 0 here.
  EXPECT_EQ(ctx.layers[0].color, doc::layer_colors[3].rgb);
  // The map from the file's ids must still lead to the same layer after the list has been turned
  // round, as items find their layer by it.
  EXPECT_EQ(ctx.layer_ids.at("ua"), ctx.layers[3].id);

  // An empty Document still ends up with one layer and one section that starts at page number 1.
  auto none = imported("");
  ASSERT_EQ(none.layers.size(), 1u);
  EXPECT_EQ(none.layers[0].name, "Layer 1");
  ASSERT_EQ(none.sections.size(), 1u);
  EXPECT_EQ(none.sections[0].start_number, 1u);
}

// A 612 by 792 page, with bounds written top, left, bottom, right. The -396 is half the height,
// which puts the middle of the page on the spread's centre line; tx is where its left edge lies
// from the spine.
std::string page(std::string_view self, double tx) {
  return fmt::format("<Page Self='{}' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 {} -396'/>", self, tx);
}

// One parent spread and three document spreads give the pages p1 to p4. Guides, margins and
// sections with bad or clashing values hang on them, and the ruler origin is written last on
// purpose.
TEST(IdmlImportContents, SpreadsPagesAndSections) {
  auto ctx = imported(
      "<DocumentPreference FacingPages='true'/>"
      "<MasterSpread Self='m1' Name='B-Master'>" + page("mp1", -612) + page("mp2", 0) + "</MasterSpread>"
      "<Spread Self='s1'><Page Self='p1' AppliedMaster='m1' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 0 -396'>"
      "<MarginPreference ColumnCount='3.9' ColumnGutter='NaN' Top='10'/>"
      "<Guide Location='9999999.9'/><Guide Location='10000000'/><Guide Location='5' Orientation='Horizontal'/>"
      "</Page></Spread>"
      "<Spread Self='s2'>" + page("p2", -612) +
      "<Page Self='p3' GeometricBounds='0 0 792 612' ItemTransform='1 0 0 1 0 -396'>"
      "<Guide Location='10' FitToPage='false' Locked='true'/></Page></Spread>"
      "<Spread Self='s3'>" + page("p4", -612) + "</Spread>"
      "<Section Self='sa' PageStart='p2' PageNumberStart='5' ContinueNumbering='false' PageNumberStyle='LowerRoman'"
      " SectionPrefix='A-' IncludeSectionPrefix='true'/>"
      "<Section Self='sb' PageStart='p2' PageNumberStyle='UpperRoman'/>"
      "<Section Self='sc' PageStart='p4'/><Section Self='sd' PageStart='nowhere'/>"
      "<ViewPreference RulerOrigin='PageOrigin'/>");
  ASSERT_EQ(ctx.parents.size(), 1u);
  ASSERT_EQ(ctx.spreads.size(), 3u);
  const auto& parent = ctx.parents[0];
  ASSERT_TRUE(parent.parent);
  // B-Master is split at the hyphen into prefix and name.
  EXPECT_EQ(parent.parent->prefix, "B");
  EXPECT_EQ(parent.parent->name, "Master");
  ASSERT_EQ(parent.pages.size(), 2u);
  // Positions are counted from the leftmost page: -612 and 0 in the file become 0 and 612. The
  // side is still told by the spine, so the first page is a left one although its x is 0.
  EXPECT_EQ(parent.pages[0].x, 0);
  EXPECT_EQ(parent.pages[1].x, 612);
  EXPECT_EQ(parent.pages[0].side, doc::PageSide::kLeft);
  EXPECT_EQ(parent.pages[1].side, doc::PageSide::kRight);

  const auto& first = ctx.spreads[0].pages.at(0);
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.side, doc::PageSide::kRight);
  EXPECT_EQ(first.parent, parent.id);
  // The count is cut to a whole number, 3.9 to 3, and the gutter that is not a number falls back
  // to 12.
  EXPECT_EQ(first.columns.count, 3u);
  EXPECT_EQ(first.columns.gutter, 12);
  EXPECT_EQ(first.margins.top, 10);
  // Of the three guides the one at 10000000 is dropped, while 9999999.9 is still accepted.
  ASSERT_EQ(first.guides.size(), 2u);
  EXPECT_EQ(first.guides[0].orientation, doc::Orientation::kVertical);
  EXPECT_EQ(first.guides[1].orientation, doc::Orientation::kHorizontal);

  // The ruler origin is read with the preferences, before any spread: with
  // the page origin a vertical guide on the second page lies at 612 + 10.
  const auto& right = ctx.spreads[1].pages.at(1);
  ASSERT_EQ(right.guides.size(), 1u);
  EXPECT_EQ(right.guides[0].position, 622);
  // FitToPage false makes it a guide of the whole spread, which is why its position is given from
  // the spread's origin.
  EXPECT_TRUE(right.guides[0].spread);
  EXPECT_TRUE(right.guides[0].locked);
  // Indices run through the document's spreads from 0, so p4 has 3; the two parent pages ahead of
  // them in the file are not counted.
  EXPECT_EQ(ctx.page_indices.at("p4"), 3u);

  // No Section element starts on the first page, so one is added at 0. The second section on p2
  // and the one on an unknown page are dropped, which leaves starts at 0, 1 and 3.
  ASSERT_EQ(ctx.sections.size(), 3u);
  EXPECT_EQ(ctx.sections[0].start, 0u);
  EXPECT_EQ(ctx.sections[1].start, 1u);
  EXPECT_EQ(ctx.sections[1].start_number, 5u);
  // Lower roman comes from the first of the two sections on p2; the dropped one asked for upper
  // roman.
  EXPECT_EQ(ctx.sections[1].style, doc::NumberStyle::kLowerRoman);
  EXPECT_EQ(ctx.sections[1].prefix, "A-");
  EXPECT_TRUE(ctx.sections[1].include_prefix);
  EXPECT_EQ(ctx.sections[2].start, 3u);
  EXPECT_FALSE(ctx.sections[2].start_number);  // continues
}

TEST(IdmlImportContents, PageGeometryWithoutBoundsOrFacingPages) {
  auto ctx = imported(
      "<DocumentPreference FacingPages='false' PageWidth='400' PageHeight='500'/>"
      "<Spread Self='s1'><Page Self='p1' GeometricBounds='0 0 10'/>"
      "<Page Self='p2' GeometricBounds='0 0 792 612' ItemTransform='0 1 -1 0 0 0'/></Spread>");
  const auto& pages = ctx.spreads.at(0).pages;
  ASSERT_EQ(pages.size(), 2u);
  // Three numbers are not a full set of bounds, so the page takes the document's 400 by 500.
  EXPECT_EQ(pages[0].width, 400);
  EXPECT_EQ(pages[0].height, 500);
  EXPECT_EQ(pages[0].side, doc::PageSide::kSingle);
  // The rotated page spans x -792..0: the spread's origin moves there.
  EXPECT_EQ(pages[1].width, 792);
  // The matrix sends (x, y) to (-y, x), so a page 612 wide and 792 tall comes out 792 wide and 612
  // tall.
  EXPECT_EQ(pages[1].height, 612);
  EXPECT_EQ(pages[1].x, 0);
  EXPECT_EQ(pages[0].x, 792);

  // Bounds whose size overflows take the document's page size.
  auto huge = imported(
      "<DocumentPreference FacingPages='false' PageWidth='400' PageHeight='500'/>"
      "<Spread Self='s1'><Page Self='p1' GeometricBounds='-1e308 -1e308 1e308 1e308'/>"
      "<Page Self='p2' GeometricBounds='0 0 10 10' ItemTransform='1 0 0 1 1.7e308 0'/></Spread>");
  // Each bound is finite by itself, but 1e308 less -1e308 is beyond the largest double and gives
  // infinity. The second page's offset of 1.7e308 is near that limit too, so positions are checked
  // as well as sizes.
  for (const auto& p : huge.spreads.at(0).pages) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.width) && std::isfinite(p.height));
  }
  EXPECT_EQ(huge.spreads.at(0).pages[0].width, 400);
}

// Pages that carry only a transform and a name: each lies where its items
// are, about the spread's centre line, so a frame near the top of either
// page lands on that page, top included.
TEST(IdmlImportContents, PagesWithoutBoundsLieWhereTheirItemsAre) {
  // A rectangle 200 wide and 40 high with its top left corner at (x0, y0). Its transform is the
  // identity, so the anchors are spread coordinates as they stand.
  auto frame = [](std::string_view self, double x0, double y0) {
    return fmt::format(
        "<Rectangle Self='{}' ItemTransform='1 0 0 1 0 0'><Properties><PathGeometry><GeometryPathType "
        "PathOpen='false'><PathPointArray><PathPointType Anchor='{} {}'/><PathPointType Anchor='{} {}'/>"
        "<PathPointType Anchor='{} {}'/><PathPointType Anchor='{} {}'/></PathPointArray></GeometryPathType>"
        "</PathGeometry></Properties></Rectangle>",
        self, x0, y0, x0, y0 + 40, x0 + 200, y0 + 40, x0 + 200, y0);
  };
  // The two cases differ in the vertical offset alone, 0 or -396, and must give the same pages and
  // item positions.
  const struct {
    const char* name;
    const char* left_xf;
    const char* right_xf;
  } cases[] = {
      {"no vertical offset", "1 0 0 1 -612 0", "1 0 0 1 0 0"},
      {"the authoring program's offset", "1 0 0 1 -612 -396", "1 0 0 1 0 -396"},
  };
  for (const auto& c : cases) {
    auto ctx = imported(fmt::format(
        "<DocumentPreference FacingPages='true' PageWidth='612' PageHeight='792'/>"
        "<Spread Self='s1'><Page Self='p1' Name='2' ItemTransform='{}'/><Page Self='p2' Name='3' "
        "ItemTransform='{}'/>{}{}</Spread>",
        c.left_xf, c.right_xf, frame("top1", -560, -380), frame("top2", 50, -380)));
    const auto& spread = ctx.spreads.at(0);
    ASSERT_EQ(spread.pages.size(), 2u) << c.name;
    ASSERT_EQ(spread.items.size(), 2u) << c.name;
    for (std::size_t i = 0; i < 2; ++i) {
      const doc::Page& page = spread.pages[i];
      EXPECT_EQ(page.width, 612) << c.name;
      EXPECT_EQ(page.height, 792) << c.name;
      EXPECT_EQ(page.x, 612.0 * static_cast<double>(i)) << c.name;
      const Box box = doc::item_bounds(*spread.items[i]);
      // Half the page height is 396, so the centre line lies 396 below the top and a frame at -380
      // starts at -380 + 396 = 16.
      EXPECT_NEAR(box.y0, 16, 1e-9) << c.name << ", page " << i;
      // The origin moves 612 to the left page's edge: the frame at -560 goes to 52, inside 0 to
      // 612, and the one at 50 goes to 662, inside 612 to 1224.
      EXPECT_GE(box.x0, page.x) << c.name << ", page " << i;
      EXPECT_LE(box.x1, page.x + page.width) << c.name << ", page " << i;
    }
    EXPECT_EQ(spread.pages[0].side, doc::PageSide::kLeft) << c.name;
    EXPECT_EQ(spread.pages[1].side, doc::PageSide::kRight) << c.name;
  }
}

// Pages with neither bounds nor a transform (an older format version), or
// counted by their spread without being listed, lie side by side about the
// spine: those before the spread's BindingLocation left of it. Without a
// BindingLocation, a document spread that starts on an even page has its
// first page left of the spine, as has a parent spread of two pages.
TEST(IdmlImportContents, PagesWithoutGeometryLieByOrderAndBinding) {
  using doc::PageSide;
  // Without a binding, the number of a spread's first page decides: page 1 goes right, while pages
  // 2 and 4 start their spreads on the left. With BindingLocation 1 and three pages, index 0 is
  // left and 1 and 2 are right. A count of 4000000000 is cut to 10 pages, and a binding of 7 on
  // two pages is ignored, so page 1 goes right again.
  const struct {
    const char* name;
    const char* spreads;
    std::vector<std::vector<PageSide>> sides;  // of each document spread
  } cases[] = {
      {"listed, with their binding",
       "<Spread Self='s1' BindingLocation='0'><Page Self='p1'/></Spread>"
       "<Spread Self='s2' BindingLocation='1'><Page Self='p2'/><Page Self='p3'/></Spread>",
       {{PageSide::kRight}, {PageSide::kLeft, PageSide::kRight}}},
      {"listed, no binding",
       "<Spread Self='s1'><Page Self='p1'/></Spread><Spread Self='s2'><Page Self='p2'/><Page Self='p3'/></Spread>"
       "<Spread Self='s3'><Page Self='p4'/></Spread>",
       {{PageSide::kRight}, {PageSide::kLeft, PageSide::kRight}, {PageSide::kLeft}}},
      {"counted, not listed", "<Spread Self='s1' BindingLocation='1' PageCount='3'/>",
       {{PageSide::kLeft, PageSide::kRight, PageSide::kRight}}},
      {"a count past what a spread holds", "<Spread Self='s1' PageCount='4000000000'/>",
       {std::vector<PageSide>(10, PageSide::kRight)}},
      {"a binding past the pages is none", "<Spread Self='s1' BindingLocation='7' PageCount='2'/>",
       {{PageSide::kRight, PageSide::kRight}}},
  };
  for (const auto& c : cases) {
    // The same parent spread leads every case. Its two pages must not shift the page numbers by
    // which the document's spreads choose their sides.
    auto ctx = imported(std::string("<DocumentPreference FacingPages='true' PageWidth='600' PageHeight='800'/>"
                                    "<MasterSpread Self='m1' Name='A-Parent'><Page Self='mp1'/><Page Self='mp2'/>"
                                    "</MasterSpread>") +
                        c.spreads);
    ASSERT_EQ(ctx.spreads.size(), c.sides.size()) << c.name;
    for (std::size_t s = 0; s < c.sides.size(); ++s) {
      const auto& pages = ctx.spreads[s].pages;
      ASSERT_EQ(pages.size(), c.sides[s].size()) << c.name << ", spread " << s;
      for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].side, c.sides[s][i]) << c.name << ", spread " << s << ", page " << i;
        // Whatever side a page has, x is counted from the first page of its spread, so pages 600
        // wide lie at 0, 600, 1200 and so on.
        EXPECT_EQ(pages[i].x, 600.0 * static_cast<double>(i)) << c.name << ", spread " << s << ", page " << i;
        EXPECT_EQ(pages[i].width, 600) << c.name;
        EXPECT_EQ(pages[i].height, 800) << c.name;
      }
    }
    const auto& parent = ctx.parents.at(0).pages;
    ASSERT_EQ(parent.size(), 2u) << c.name;
    EXPECT_EQ(parent[0].side, PageSide::kLeft) << c.name;
    EXPECT_EQ(parent[1].side, PageSide::kRight) << c.name;
    EXPECT_EQ(parent[1].x, 600) << c.name;
  }

  // The items of such a spread keep their place on their page: a frame
  // 54 pt right of the left page's edge and 40 pt below its top, in
  // coordinates about the spine and the spread's centre line.
  auto ctx = imported(
      "<DocumentPreference FacingPages='true' PageWidth='600' PageHeight='800'/>"
      "<Spread Self='s1' BindingLocation='1' PageCount='2'><Rectangle Self='r' ItemTransform='1 0 0 1 0 0'>"
      "<Properties><PathGeometry><GeometryPathType PathOpen='false'><PathPointArray>"
      "<PathPointType Anchor='-546 -360'/><PathPointType Anchor='-546 -300'/><PathPointType Anchor='-446 -300'/>"
      "<PathPointType Anchor='-446 -360'/></PathPointArray></GeometryPathType></PathGeometry></Properties>"
      "</Rectangle></Spread>");
  // The one page left of the spine spans x -600 to 0 and y -400 to 400, so the corner at (-546,
  // -360) becomes (-546 + 600, -360 + 400) = (54, 40).
  const Box box = doc::item_bounds(*ctx.spreads.at(0).items.at(0));
  EXPECT_NEAR(box.x0, 54, 1e-9);
  EXPECT_NEAR(box.y0, 40, 1e-9);
  // Pages made from a PageCount alone are a normal case and raise no warning.
  EXPECT_TRUE(ctx.warnings.empty());
}

// A document spread that neither lists nor counts a page is left out and
// said so, with the number of its objects.
TEST(IdmlImportContents, ASpreadWithoutAnyPageIsLeftOutAndSaid) {
  auto ctx = imported(
      "<DocumentPreference FacingPages='true' PageWidth='600' PageHeight='800'/>"
      "<Spread Self='s1'><Rectangle Self='r1'/><Oval Self='o1'/></Spread>"
      "<Spread Self='s2' PageCount='0'/><Spread Self='s3' PageCount='1'/>");
  // The spread with PageCount 1 is kept, as a count is enough to make its page.
  ASSERT_EQ(ctx.spreads.size(), 1u);
  EXPECT_EQ(ctx.spreads[0].pages.size(), 1u);
  // Warnings come in file order, and the wording depends on whether objects were lost: s1 names
  // its two, while s2 had none and is just said to be left out.
  EXPECT_EQ(ctx.warnings,
            (std::vector<std::string>{
                "spread s1: no page (neither a Page element nor a PageCount); its 2 objects were not imported",
                "spread s2: no page (neither a Page element nor a PageCount); it was not imported"}));
}

// Changes a new document in the places its title names, then exports and imports it, and compares
// the result with the source document, not with the text of the package.
TEST(IdmlImportRoundTrip, ExportedDocumentKeepsPagesLayersSectionsSwatchesAndSettings) {
  doc::NewDocumentOptions options;
  options.pages = 5;
  options.facing_pages = true;
  options.page_width = 500;
  options.page_height = 700;
  doc::Document d = doc::new_document(options);
  doc::Layer extra = d.layers.at(0);
  // The copy brings the first layer's id with it. It needs a fresh one from the document's
  // counter, or two layers would share an id.
  extra.id = LayerId{++d.next_id};
  extra.name = "Notes";
  extra.locked = true;
  extra.color = doc::layer_colors[5].rgb;
  d.layers.push_back(extra);
  doc::Section roman;
  // Page indices start at 0, so this section begins on the third page.
  roman.start = 2;
  roman.start_number = 1;
  roman.style = doc::NumberStyle::kUpperRoman;
  roman.prefix = "B";
  d.sections.push_back(roman);
  color::Swatch spot;
  spot.name = "Brand";
  spot.named = true;
  spot.value.value = color::SwatchColor{color::Color::cmyk(0.1f, 0.5f, 1, 0), color::ColorType::kSpot};
  d.swatches.push_back(spot);
  color::Swatch tint;
  tint.name = "Brand 40%";
  tint.named = true;
  // The base is given by name, so Brand must be among the swatches; the tint's own name has the
  // form the importer derives, base and percentage.
  tint.value.value = color::SwatchTint{"Brand", 0.4f};
  d.swatches.push_back(tint);
  d.settings.baseline_grid.increment = 15;
  d.settings.bleed.top = 9;
  d.settings.horizontal_units = geom::Unit::kMillimeters;

  auto bytes = export_idml(d, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto back = import_idml(*bytes, {});
  ASSERT_TRUE(back) << back.error().display();
  const doc::Document& r = back->document;
  EXPECT_TRUE(back->warnings.empty());

  // Flattens the pages of the document's spreads into comparable tuples of position, size, side
  // and top margin, in order.
  auto page_list = [](const doc::Document& doc) {
    std::vector<std::tuple<double, double, double, doc::PageSide, double>> out;
    for (const auto& s : doc.spreads)
      for (const auto& p : s->pages) out.emplace_back(p.x, p.width, p.height, p.side, p.margins.top);
    return out;
  };
  EXPECT_EQ(page_list(r), page_list(d));
  // The flattened list does not show where one spread ends and the next begins, so the number of
  // spreads is compared apart.
  EXPECT_EQ(r.spreads.size(), d.spreads.size());
  ASSERT_EQ(r.parents.size(), d.parents.size());
  EXPECT_EQ(r.parents[0]->parent->prefix, d.parents[0]->parent->prefix);
  ASSERT_EQ(r.layers.size(), d.layers.size());
  // Layers are compared by index, so their stacking order must survive as well. Ids are not
  // compared.
  for (std::size_t i = 0; i < d.layers.size(); ++i) {
    EXPECT_EQ(r.layers[i].name, d.layers[i].name);
    EXPECT_EQ(r.layers[i].locked, d.layers[i].locked);
    EXPECT_EQ(r.layers[i].color, d.layers[i].color);
  }
  ASSERT_EQ(r.sections.size(), d.sections.size());
  EXPECT_EQ(r.sections[1].start, 2u);
  EXPECT_EQ(r.sections[1].style, doc::NumberStyle::kUpperRoman);
  EXPECT_EQ(r.sections[1].prefix, "B");
  // Each source swatch is looked up by name in the result, so neither the order nor extra swatches
  // matter. Values are compared with ==, without a tolerance.
  for (const auto& s : d.swatches) {
    const color::Swatch* found = nullptr;
    for (const auto& t : r.swatches)
      if (t.name == s.name) found = &t;
    ASSERT_TRUE(found) << s.name;
    EXPECT_EQ(found->value, s.value) << s.name;
  }
  EXPECT_EQ(r.settings.page_width, 500);
  EXPECT_EQ(r.settings.page_height, 700);
  EXPECT_TRUE(r.settings.facing_pages);
  EXPECT_EQ(r.settings.baseline_grid.increment, 15);
  EXPECT_EQ(r.settings.bleed.top, 9);
  EXPECT_EQ(r.settings.horizontal_units, geom::Unit::kMillimeters);
  // The test leaves the footnote options as new_document made them, so this checks that the
  // defaults come back unchanged.
  EXPECT_EQ(r.footnote_options, d.footnote_options);
}

}  // namespace
}  // namespace qw::idml
