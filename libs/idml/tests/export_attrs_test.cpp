// The paragraph and character attribute writers: what a set attribute
// becomes, what an unset one leaves out, and the fonts they record.
#include <gtest/gtest.h>

#include "idml_test_support.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

struct Written {
  std::string text;
  ExportContext* ctx;
};

// The element the writers make for the attributes, on one line per node.
std::string para_text(const doc::Document& d, const doc::ParaAttrs& p, std::optional<std::string_view> base,
                      const doc::CharAttrs& c = {}, ExportContext* shared = nullptr) {
  // The local context serves callers that look at the text alone. A test that also checks the
  // recorded fonts passes its own, which outlives the call.
  ExportContext local(d, true);
  ExportContext& ctx = shared ? *shared : local;
  return testing::element_text([&](XmlElement h) {
    XmlElement e = append_element(h, "E");
    // Both writers fill the same list, so paragraph and character properties end up in one
    // Properties element under E.
    PropertyList props(e);
    write_para_attrs(ctx, e, props, p, base);
    write_char_attrs(ctx, e, props, c);
  });
}

TEST(IdmlAttributes, EmptyRecordsWriteNothing) {
  doc::Document d;
  ExportContext ctx(d, true);
  // The shared context shows that empty records leave no trace in the font usage either.
  EXPECT_EQ(para_text(d, {}, std::nullopt, {}, &ctx), "<E/>\n");
  EXPECT_TRUE(ctx.font_usage.empty());
}

TEST(IdmlAttributes, ParagraphValues) {
  doc::Document d;
  struct Case {
    const char* name;
    std::function<void(doc::ParaAttrs&)> set;
    std::string expected;  // a part of the written text
  };
  // Some values have two levels of "unset": assigning an empty inner optional makes start_at set
  // without a number, which writes NumberingContinue, whereas leaving it alone writes nothing.
  // Worked numbers: a hyphen weight of 0.55 is 5.5 on a scale of ten and rounds to 6; the float
  // 0.3 widens to 0.30000001192 and is written times 100; U+2022 is 8226, and the "x" behind it is
  // ignored.
  const Case cases[] = {
      {"continue numbering", [](auto& p) { p.start_at = std::optional<std::uint32_t>(); },
       "<E NumberingContinue=\"true\"/>"},
      {"start at 5", [](auto& p) { p.start_at = std::optional<std::uint32_t>(5); },
       "<E NumberingContinue=\"false\" NumberingStartAt=\"5\"/>"},
      {"default list", [](auto& p) { p.list_name = ""; }, "AppliedNumberingList=\"NumberingList/$ID/[Default]\""},
      {"named list", [](auto& p) { p.list_name = "a:b"; }, "AppliedNumberingList=\"NumberingList/a%3ab\""},
      {"no grid", [](auto& p) { p.grid_align = doc::GridAlign::kNone; }, "<E GridAlignment=\"None\"/>"},
      {"split all", [](auto& p) { p.span_columns = doc::SpanColumns::split(0); },
       "SpanColumnType=\"SplitColumns\">\n\t<Properties>\n\t\t<SpanSplitColumnCount type=\"enumeration\">All</"},
      {"single keeps no count", [](auto& p) { p.span_columns = doc::SpanColumns{doc::SpanColumns::Kind::kSingle, 3}; },
       "<E SpanColumnType=\"SingleColumn\"/>"},
      {"hyphen weight", [](auto& p) { p.hyph_weight = 0.55; }, "<E HyphenWeight=\"6\"/>"},
      {"word spacing", [](auto& p) { p.word_space_desired = 1; }, "<E DesiredWordSpacing=\"100\"/>"},
      {"widened tint", [](auto& p) { p.shading_tint = 0.3f; }, "<E ParagraphShadingTint=\"30.000001192\"/>"},
      {"expression tabs", [](auto& p) { p.number_expression = "^#.\t"; }, "<E NumberingExpression=\"^#.^t\"/>"},
      {"bullet", [](auto& p) { p.bullet_char = "\xe2\x80\xa2x"; }, "BulletCharacterValue=\"8226\""},
      {"unnamed kinsoku", [](auto& p) { p.kinsoku = std::optional<doc::Kinsoku>(doc::Kinsoku{}); },
       "<KinsokuSet type=\"enumeration\">Nothing</KinsokuSet>"},
      {"no kinsoku", [](auto& p) { p.kinsoku = std::optional<doc::Kinsoku>(); }, "<E/>"},
      {"empty nested list", [](auto& p) { p.nested_styles = std::vector<doc::NestedStyle>{}; },
       "<AllNestedStyles type=\"list\"/>"},
      {"tab without alignment character",
       [](auto& p) { p.tabs = std::vector<doc::TabStop>{{36, doc::TabAlign::kChar, "", ""}}; },
       "<AlignmentCharacter type=\"string\">.</AlignmentCharacter>\n\t\t\t\t<Leader type=\"string\"></Leader>"},
      {"rule colour", [](auto& p) { p.rule_above = doc::Rule{}; }, "<RuleAboveColor type=\"string\">Text Color<"},
  };
  for (const auto& c : cases) {
    // Each case starts from fresh attributes, so none sees what an earlier one set.
    doc::ParaAttrs p;
    c.set(p);
    std::string text = para_text(d, p, std::nullopt);
    // The search is for a part of the text, but an expected string that runs from "<E" to "/>"
    // pins the whole element and so proves that nothing else was written.
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << "\n" << text;
  }
}

TEST(IdmlAttributes, DropCapStylesBecomeTheFirstNestedStyle) {
  doc::Document d;
  doc::ParaAttrs p;
  // The document defines no nested style here. The entry comes from the drop cap alone: it applies
  // the style up to the Dropcap delimiter, once and inclusive.
  p.drop_cap_style = "Initial";
  std::string text = para_text(d, p, std::string_view("[Basic Paragraph]"));
  EXPECT_NE(text.find("<AppliedCharacterStyle type=\"object\">CharacterStyle/Initial</AppliedCharacterStyle>\n"
                      "\t\t\t\t<Delimiter type=\"enumeration\">Dropcap</Delimiter>\n"
                      "\t\t\t\t<Repetition type=\"long\">1</Repetition>\n"
                      "\t\t\t\t<Inclusive type=\"boolean\">true</Inclusive>"),
            std::string::npos)
      << text;
  // "[None]" means no character style, so no nested style is made and the element stays empty.
  p.drop_cap_style = "[None]";
  EXPECT_EQ(para_text(d, p, std::string_view("[Basic Paragraph]")), "<E/>\n");
}

TEST(IdmlAttributes, CharacterValuesAndFontUsage) {
  doc::Document d;
  ExportContext ctx(d, true);
  doc::CharAttrs c;
  // The same automatic value is written differently by attribute: -1 for LeadingAki and -9999 for
  // UnderlineWeight.
  c.leading_aki = doc::AutoNumber{};
  c.underline_weight = doc::AutoNumber{};
  c.kerning = doc::Kerning::manual(25);
  // The flag is false, yet the custom character set below turns the kind into Custom. The order
  // checks further down rely on both being set.
  c.kenten = false;
  c.font_family = "Source Serif 4";
  // Stylistic sets are written as a bit mask: ss01 is bit 0 (1) and ss03 is bit 2 (4), together 5.
  c.otf_features = doc::TextList{"ss01", "ss03"};
  c.kenten_character = "\xe2\x97\x8f";
  c.conditions = doc::TextList{"A", "b:c"};
  c.language = "English: USA";
  // An empty ruby is not an unset one: it writes the flag as false and an empty string.
  c.ruby = "";
  c.fill_tint = 0.3f;
  c.h_scale = 0.9;
  std::string text = para_text(d, {}, std::nullopt, c, &ctx);
  for (std::string_view part : {"LeadingAki=\"-1\"", "UnderlineWeight=\"-9999\"", "KerningValue=\"25\"",
                                "OTFStylisticSets=\"5\"", "AppliedConditions=\"Condition/A Condition/b%3ac\"",
                                "AppliedLanguage=\"$ID/English: USA\"", "RubyFlag=\"false\" RubyString=\"\"",
                                "FillTint=\"30.000001192\"", "HorizontalScale=\"90\"",
                                "<AppliedFont type=\"string\">Source Serif 4</AppliedFont>"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // Manual kerning writes its value without a method, and a family set without a style writes no
  // FontStyle.
  EXPECT_EQ(text.find("KerningMethod"), std::string::npos);
  EXPECT_EQ(text.find("FontStyle="), std::string::npos);
  // KentenKind keeps the place where the flag wrote it.
  EXPECT_LT(text.find("KentenKind=\"Custom\""), text.find("KentenCustomCharacter"));
  EXPECT_LT(text.find("RubyString"), text.find("KentenKind"));
  // Although no style was written, the font is recorded as Regular, so the usage has a style to go
  // with the family.
  EXPECT_EQ(ctx.font_usage, (std::map<std::string, std::set<std::string>>{{"Source Serif 4", {"Regular"}}}));
}

TEST(IdmlResources, FontsPartFamiliesAndCompositeFonts) {
  doc::Document d;
  // Fixes the generated ids that the test looks for. Exporting starts 256 above this, so the first
  // new id is 1257, which is 4e9 in hexadecimal and goes to Kozuka. Test Sans has 4eb, two further
  // on.
  d.next_id = 1000;
  doc::Styles styles;
  doc::CompositeFont mix{"Mix:1", {}};
  doc::CompositeFontEntry entry;
  entry.family = "Kozuka";
  // Written as a percentage: -0.05 becomes -5. RelativeSize is left at its default and comes out
  // as 100.
  entry.baseline_shift = -0.05;
  mix.entries = {entry, entry};
  styles.composite_fonts.push_back(mix);
  d.styles = qw::Shared<doc::Styles>(styles);
  ExportContext ctx(d, true);
  ctx.font_usage["Test Sans"] = {"Regular", "Bold"};
  // The style has a space on purpose: the PostScript name drops the spaces of family and style and
  // joins them with a hyphen, while the display name keeps them.
  ctx.font_usage["Source Serif 4"] = {"Semibold Italic"};
  std::string text = testing::element_text([&](XmlElement h) { write_fonts_part(ctx, h); });
  for (std::string_view part :
       {"CompositeFont Self=\"CompositeFont/Mix%3a1\"", "Self=\"qwCompositeMix%3a1_1\"", "BaselineShift=\"-5\"",
        "RelativeSize=\"100\"", "FontFamily Self=\"di4e9\" Name=\"Kozuka\"", "FontFamily Self=\"di4eb\" Name=\"Test Sans\"",
        "Self=\"di4ebFontnTest Sans Bold\"", "PostScriptName=\"$ID/SourceSerif4-SemiboldItalic\"",
        "Name=\"Source Serif 4 Semibold Italic\""})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The styles of a family are held in a sorted set, so Bold comes before Regular although it was
  // listed second.
  EXPECT_LT(text.find("Test Sans Bold"), text.find("Test Sans Regular"));
}

}  // namespace
}  // namespace qw::idml
