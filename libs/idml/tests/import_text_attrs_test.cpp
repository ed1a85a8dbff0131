// IDML character and paragraph attributes read into override records, and
// the styles of a package: names, group paths, based-on links, table and
// cell strokes and fills, object styles and their defaults.
#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "import_test_support.hpp"
#include "qw/doc/table_styles.hpp"

namespace qw::idml {
namespace {

using testing::element;
using testing::imported;

// Attributes and styles are read from short XML strings and compared with the override records
// they should give. The character and paragraph helpers parse a single element and call the reader
// directly, so an unset field means that nothing overrides the inherited value. A caller can pass
// its own context where a value refers to something declared elsewhere, such as a condition, a
// swatch or a line-breaking table; otherwise a new context is used. The style tests import whole
// style groups instead and look the results up by name in the context. The last test also runs the
// two steps that deal with drop caps inherited from a based-on style.
doc::CharAttrs chars_of(std::string_view attrs, IdmlImportContext* ctx = nullptr) {
  IdmlImportContext local = new_import_context({});
  return read_char_attrs(ctx ? *ctx : local, element("<CharacterStyleRange " + std::string(attrs) + "/>"));
}

// Takes the whole element, not just its attributes, because many paragraph settings are written as
// children of Properties. The reader gets the element directly, so the short element name P in the
// cases below serves as well as the real one.
doc::ParaAttrs para_of(std::string_view xml, IdmlImportContext* ctx = nullptr) {
  IdmlImportContext local = new_import_context({});
  return read_para_attrs(ctx ? *ctx : local, element(xml));
}

// The other tests build on this: a default record equals an empty element, so a field that differs
// from the default must come from the attribute under test.
TEST(IdmlImportCharAttrs, NothingSetLeavesEverythingInherited) {
  EXPECT_EQ(chars_of(""), doc::CharAttrs{});
  EXPECT_EQ(para_of("<ParagraphStyleRange/>"), doc::ParaAttrs{});
}

TEST(IdmlImportCharAttrs, NumbersThatAreNotFiniteAreNotSet) {
  // An infinite point size drew no glyph at all, and the saved document
  // lost the value as null: such numbers read as not set.
  EXPECT_EQ(chars_of("PointSize='inf' Leading='nan' Tracking='nan' BaselineShift='-inf' HorizontalScale='inf'"
                     " Skew='nan' LeadingAki='nan' UnderlineOffset='inf'"),
            doc::CharAttrs{});
  EXPECT_EQ(para_of("<ParagraphStyleRange SpaceBefore='nan' LeftIndent='inf' FirstLineIndent='-inf'"
                    " AutoLeading='nan' MinimumWordSpacing='inf' HyphenWeight='inf'/>"),
            doc::ParaAttrs{});
}

// Numbers outside their range are mostly moved to the nearest limit: Tsume 150 gives 1.0 and -5
// gives 0.0, Jidori 20000 gives 10000, and one Warichu line becomes 2. A FillTint of 40 is 0.4,
// and both -1 and 250 give the full tint 1.0. Other odd numbers count as not set, such as the
// UnderlineWeight of -9999 and the KerningValue of 1e12.
TEST(IdmlImportCharAttrs, ValuesAndTheirFallbacks) {
  using doc::CharAttrs;
  // White space is not treated alike for all attributes. Capitalization is trimmed before it is
  // matched, LeadingModel is not, so its leading space leaves it unset. A change to a shared
  // trimming helper would show up here.
  struct Case {
    const char* attrs;
    CharAttrs expected;
  };
  // Starts from an empty record and lets the case set its fields, so each row names just what it
  // expects to differ from the default.
  auto with = [](auto&& set) {
    CharAttrs a;
    set(a);
    return a;
  };
  // Some results are set but empty, which is not the same as unset. LeadingAki -1 gives an outer
  // value with nothing inside, while 0 gives 0.0 inside it. A contextual alternates flag of true
  // gives an empty feature list, and false gives "-calt". OTFStylisticSets is a bit mask: 5 is 1 +
  // 4, the first and third bits, hence ss01 and ss03. Optical kerning ignores the KerningValue
  // next to it, and a font name is cut at the tab.
  const Case cases[] = {
      {"AppliedFont='Minion Pro\tBold'", with([](CharAttrs& a) { a.font_family = "Minion Pro"; })},
      {"AppliedFont='$ID/'", {}},
      {"Leading='Auto'", with([](CharAttrs& a) { a.leading = doc::Leading::automatic(); })},
      {"Leading=' 14.5 '", with([](CharAttrs& a) { a.leading = doc::Leading::points(14.5); })},
      {"Leading='tall'", {}},
      {"KerningMethod='$ID/Optical' KerningValue='40'", with([](CharAttrs& a) { a.kerning = doc::Kerning::optical(); })},
      {"KerningMethod='Metrics - Roman Only'", with([](CharAttrs& a) { a.kerning = doc::Kerning::metrics(); })},
      {"KerningMethod='Custom' KerningValue='-20'", with([](CharAttrs& a) { a.kerning = doc::Kerning::manual(-20); })},
      {"KerningValue='1e12'", {}},
      {"LeadingAki='-1'", with([](CharAttrs& a) { a.leading_aki.emplace(); })},
      {"LeadingAki='0'", with([](CharAttrs& a) { a.leading_aki.emplace(0.0); })},
      {"Tsume='150'", with([](CharAttrs& a) { a.tsume = 1.0; })},
      {"Tsume='-5'", with([](CharAttrs& a) { a.tsume = 0.0; })},
      {"Jidori='20000'", with([](CharAttrs& a) { a.jidori = 10000u; })},
      {"FillTint='-1'", with([](CharAttrs& a) { a.fill_tint = 1.0f; })},
      {"FillTint='250'", with([](CharAttrs& a) { a.fill_tint = 1.0f; })},
      {"FillTint='40'", with([](CharAttrs& a) { a.fill_tint = 0.4f; })},
      {"UnderlineWeight='-9999'", {}},
      {"UnderlineColor='Text Color'", with([](CharAttrs& a) { a.underline_color = ""; })},
      {"LeadingModel=' LeadingModelRoman'", {}},
      {"Capitalization=' AllCaps '", with([](CharAttrs& a) { a.capitalization = doc::Capitalization::kAllCaps; })},
      {"OTFContextualAlternate='false'", with([](CharAttrs& a) { a.otf_features = doc::TextList{"-calt"}; })},
      {"OTFFraction='true'", with([](CharAttrs& a) { a.otf_features = doc::TextList{"frac"}; })},
      {"OTFStylisticSets='5'", with([](CharAttrs& a) { a.otf_features = doc::TextList{"ss01", "ss03"}; })},
      {"OTFContextualAlternate='true'", with([](CharAttrs& a) { a.otf_features = doc::TextList{}; })},
      {"OTFFigureStyle='Fancy'", {}},
      {"WarichuLines='1'", with([](CharAttrs& a) { a.warichu_lines = 2u; })},
      {"WarichuAlignment='LeftJustify'",
       with([](CharAttrs& a) { a.warichu_alignment = doc::WarichuAlignment::kJustify; })},
      {"WarichuAlignment=''", {}},
      {"RubyFlag='false' RubyString='x'", with([](CharAttrs& a) { a.ruby = ""; })},
      {"RubyFlag='true'", with([](CharAttrs& a) { a.ruby = ""; })},
      {"RubyFlag='true' RubyString='kana'", with([](CharAttrs& a) { a.ruby = "kana"; })},
      {"KentenKind='None'", with([](CharAttrs& a) {
         // None is a setting of its own: it stores false and an empty character, so it can
         // override marks that a style would otherwise supply.
         a.kenten = false;
         a.kenten_character = "";
       })},
      {"KentenKind='KentenFisheye'", with([](CharAttrs& a) {
         a.kenten = true;
         // The bytes are U+25C9 in UTF-8, the character that belongs to this kind.
         a.kenten_character = "\xE2\x97\x89";
       })},
      {"KentenKind='Custom' KentenCustomCharacter='*'", with([](CharAttrs& a) {
         a.kenten = true;
         // For the Custom kind the character comes from the second attribute. The row after this
         // one shows that case matters: "none" is not None, so marks are on and no character is
         // set.
         a.kenten_character = "*";
       })},
      {"KentenKind='none'", with([](CharAttrs& a) { a.kenten = true; })},
      {"XOffsetDiacritic='inf'", {}},
      // Trimmed of Unicode white space (a no-break and an em space here),
      // then matched with its case.
      {"DiacriticPosition='\u00A0TightPosition\u2003'",
       with([](CharAttrs& a) { a.diacritic_position = doc::DiacriticPosition::kTight; })},
      {"DiacriticPosition=' OpentypePositionFromBaseline '",
       with([](CharAttrs& a) { a.diacritic_position = doc::DiacriticPosition::kOpenTypeFromBaseline; })},
      {"DiacriticPosition='tightposition'", {}},
      {"AppliedLanguage='$ID/$ID/English: UK'", with([](CharAttrs& a) { a.language = "English: UK"; })},
  };
  // No context is passed, so these rows hold just values that can be read without looking anything
  // up.
  for (const auto& c : cases) EXPECT_EQ(chars_of(c.attrs), c.expected) << c.attrs;
}

TEST(IdmlImportCharAttrs, KentenOnlyFromTheElementsOwnAttributes) {
  IdmlImportContext ctx = new_import_context({});
  auto a = read_char_attrs(ctx, element("<CharacterStyleRange><Properties><KentenKind>KentenSesameDot</KentenKind>"
                                        "<PointSize>9</PointSize></Properties></CharacterStyleRange>"));
  // Both values are written as children of Properties, but just the size is read from there. The
  // kind would have to be an attribute.
  EXPECT_FALSE(a.kenten);
  EXPECT_EQ(a.size, 9);
}

TEST(IdmlImportCharAttrs, ConditionsAndSwatchesResolveThroughTheContext) {
  IdmlImportContext ctx = imported(
      "<Condition Self='Condition/a' Name='Print'/><Condition Self='Condition/b' Name='Web'/>"
      "<Color Self='Color/Red' Model='Process' Space='RGB' ColorValue='255 0 0' Name='Red'/>");
  // The references are separated by two spaces and by a line end, and one of them names no known
  // condition. The result keeps the order of the references, not that of the declarations, and
  // holds names instead of Self values. The colour reference is trimmed first.
  auto a = chars_of("AppliedConditions='Condition/b  Condition/x&#10;Condition/a' FillColor=' Color/Red '", &ctx);
  EXPECT_EQ(a.conditions, (doc::TextList{"Web", "Print"}));
  EXPECT_EQ(a.fill, "Red");
  // When no reference is known the field stays unset. An empty list would instead say that the
  // text has no conditions.
  EXPECT_FALSE(chars_of("AppliedConditions='Condition/x'", &ctx).conditions);
}

using StartAt = std::optional<std::optional<std::uint32_t>>;

// The start number is an optional inside an optional. The outer one tells whether the paragraph
// says anything about numbering, the inner one whether it names a number. Not continuing without a
// number gives an outer value with nothing inside, and a start of 0 is raised to 1.
TEST(IdmlImportParaAttrs, NamedExamples) {
  IdmlImportContext ctx = imported("<KinsokuTable Self='KinsokuTable/mine' Name='Mine' CantBeginLineChars='abc'/>");
  struct Case {
    const char* xml;
    // Each row checks just the fields it is about, so other fields of the record are not covered
    // here.
    std::function<void(const doc::ParaAttrs&)> check;
  };
  // An unknown word mostly leaves its field unset, as Middle does, and so does a trailing space
  // after KinsokuHangRegular. The misspelt paragraph direction is different and reads as left to
  // right. A split into 1 column becomes 2, and spanning All is stored as 0. A bullet is taken
  // from its number just for UnicodeOnly: 8226 is U+2022. One shading offset sets all four, with 0
  // for the sides not given, and %3a in a list name is decoded to a colon.
  const Case cases[] = {
      {"<P Justification='LeftAlign'/>", [](const auto& a) { EXPECT_EQ(a.align, doc::Align::kLeft); }},
      {"<P Justification='Middle'/>", [](const auto& a) { EXPECT_FALSE(a.align); }},
      {"<P KinsokuHangType='KinsokuHangRegular '/>", [](const auto& a) { EXPECT_FALSE(a.kinsoku_hang); }},
      {"<P KinsokuSet='Nothing'/>",
       [](const auto& a) { EXPECT_EQ(a.kinsoku, std::optional<std::optional<doc::Kinsoku>>(doc::Kinsoku{})); }},
      {"<P KinsokuSet='KinsokuTable/mine'/>",
       [](const auto& a) { EXPECT_EQ((*a.kinsoku)->no_start, "abc"); }},
      {"<P KinsokuSet='KinsokuTable/$ID/HardKinsoku'/>",
       [](const auto& a) { ASSERT_TRUE(a.kinsoku && *a.kinsoku); EXPECT_FALSE((*a.kinsoku)->no_start.empty()); }},
      {"<P ParagraphDirection='RightToLeftDirectoin'/>",
       [](const auto& a) { EXPECT_EQ(a.direction, doc::TextDirection::kLeftToRight); }},
      {"<P AppliedNumberingList='NumberingList/$ID/[Default]'/>", [](const auto& a) { EXPECT_EQ(a.list_name, ""); }},
      {"<P AppliedNumberingList='NumberingList/Steps%3aMain'/>",
       [](const auto& a) { EXPECT_EQ(a.list_name, "Steps:Main"); }},
      {"<P NumberingContinue='false' NumberingStartAt='0'/>",
       [](const auto& a) { EXPECT_EQ(a.start_at, StartAt(std::in_place, 1u)); }},
      {"<P NumberingContinue='false'/>",
       [](const auto& a) { EXPECT_EQ(a.start_at, StartAt(std::in_place)); }},
      {"<P NumberingFormat='a, b, c, d...'/>",
       [](const auto& a) { EXPECT_EQ(a.number_style, doc::NumberStyle::kLowerLetters); }},
      {"<P DropcapDetail='3'/>", [](const auto& a) {
         // The detail is a bit mask: 1 aligns the left edge and 2 scales for descenders, so 3 sets
         // both.
         EXPECT_EQ(a.drop_cap_align_left, true);
         EXPECT_EQ(a.drop_cap_scale_descenders, true);
       }},
      {"<P DropcapDetail='2'/>", [](const auto& a) {
         // With 2 the lower bit is clear. The field is then false, not unset, so it can switch off
         // what a style has on. A negative number, in the next row, sets nothing.
         EXPECT_EQ(a.drop_cap_align_left, false);
         EXPECT_EQ(a.drop_cap_scale_descenders, true);
       }},
      {"<P DropcapDetail='-1'/>", [](const auto& a) { EXPECT_FALSE(a.drop_cap_align_left); }},
      {"<P GridAlignment='AlignToBaseline'/>", [](const auto& a) { EXPECT_EQ(a.grid_align, doc::GridAlign::kAllLines); }},
      {"<P SpanColumnType='SplitColumns' SpanSplitColumnCount='1'/>",
       [](const auto& a) { EXPECT_EQ(a.span_columns, doc::SpanColumns::split(2)); }},
      {"<P SpanColumnType='SpanColumns' SpanSplitColumnCount='All'/>",
       [](const auto& a) { EXPECT_EQ(a.span_columns, doc::SpanColumns::span(0)); }},
      {"<P><Properties><BulletChar BulletCharacterType='UnicodeOnly' BulletCharacterValue='8226'/></Properties></P>",
       [](const auto& a) { EXPECT_EQ(a.bullet_char, "\xE2\x80\xA2"); }},
      {"<P><Properties><BulletChar BulletCharacterType='GlyphWithFont' BulletCharacterValue='8226'/></Properties></P>",
       [](const auto& a) { EXPECT_FALSE(a.bullet_char); }},
      {"<P ParagraphShadingTopOffset='3'/>",
       [](const auto& a) { EXPECT_EQ(a.shading_offsets, (doc::FourNumbers{3, 0, 0, 0})); }},
      {"<P HyphenWeight='5' MinimumWordSpacing='80'/>", [](const auto& a) {
         // Hyphen weight is counted in tenths, so 5 becomes 0.5. Word spacing is a percentage, so
         // 80 becomes 0.8.
         EXPECT_DOUBLE_EQ(*a.hyph_weight, 0.5);
         EXPECT_DOUBLE_EQ(*a.word_space_min, 0.8);
       }},
      {"<P RuleAboveLineWeight='2'/>",
       [](const auto& a) {
         // One attribute is enough to create a rule. The rest of it has the default values, and
         // the rule below the paragraph is not created along with it.
         doc::Rule r;
         r.weight = 2;
         EXPECT_EQ(a.rule_above, r);
         EXPECT_FALSE(a.rule_below);
       }},
      {"<P RuleBelow='true' RuleBelowColor='Color/Black' RuleBelowWidth='TextWidth'/>",
       [](const auto& a) {
         ASSERT_TRUE(a.rule_below);
         EXPECT_TRUE(a.rule_below->on);
         // The reference becomes the bracketed name of the built-in swatch, although the snippet
         // for this context declares no colours.
         EXPECT_EQ(a.rule_below->color, "[Black]");
         // TextWidth is stored as the opposite of column width.
         EXPECT_FALSE(a.rule_below->column_width);
       }},
      {"<P><Properties><TabList type='list'><ListItem type='record'><Alignment type='enumeration'>CharacterAlign"
       "</Alignment><AlignmentCharacter type='string'>,</AlignmentCharacter><Leader type='string'>.</Leader>"
       "<Position type='unit'>36</Position></ListItem><ListItem type='record'><Alignment type='enumeration'>"
       "CharacterAlign</Alignment><AlignmentCharacter type='string'>.</AlignmentCharacter><Position type='unit'>72"
       "</Position></ListItem></TabList></Properties></P>",
       [](const auto& a) {
         // An assertion that fails in here leaves just this function, so the loop goes on with the
         // next row.
         ASSERT_TRUE(a.tabs);
         ASSERT_EQ(a.tabs->size(), 2u);
         // The last two fields are the leader and the character to align on. They are easy to
         // swap, so the row uses a different one for each.
         EXPECT_EQ((*a.tabs)[0], (doc::TabStop{36, doc::TabAlign::kChar, ".", ","}));
         // A full stop as the alignment character is stored as an empty string, and the missing
         // leader is empty too.
         EXPECT_EQ((*a.tabs)[1], (doc::TabStop{72, doc::TabAlign::kChar, "", ""}));
       }},
  };
  for (const auto& c : cases) c.check(para_of(c.xml, &ctx));
}

TEST(IdmlImportParaAttrs, NestedStylesAndDropCapStyle) {
  // Builds two nested styles. The first takes the delimiter and the repetition under test. The
  // second has no delimiter and writes its flag as "False" with a capital letter.
  auto nested = [](std::string_view delimiter, std::string_view repetition) {
    return fmt::format(
        "<P><Properties><AllNestedStyles><ListItem><AppliedCharacterStyle>CharacterStyle/Initial"
        "</AppliedCharacterStyle><Delimiter type='enumeration'>{}</Delimiter><Repetition>{}</Repetition>"
        "<Inclusive>true</Inclusive></ListItem><ListItem><AppliedCharacterStyle>CharacterStyle/Rest"
        "</AppliedCharacterStyle><Inclusive>False</Inclusive></ListItem></AllNestedStyles></Properties></P>",
        delimiter, repetition);
  };
  auto one = para_of(nested("Dropcap", "1"));
  // A first entry that runs to the end of the drop cap once is also the drop cap's style. The list
  // checked next still has both entries, so it is not taken out.
  EXPECT_EQ(one.drop_cap_style, "Initial");
  ASSERT_EQ(one.nested_styles->size(), 2u);
  EXPECT_EQ((*one.nested_styles)[1].style, "Rest");
  // Just the exact word "false" would switch this off, so "False" leaves it on.
  EXPECT_TRUE((*one.nested_styles)[1].through);
  // This is what an entry gets when it names no delimiter.
  EXPECT_EQ((*one.nested_styles)[1].until.kind, doc::NestedUntil::Kind::kWords);
  // With a repetition of 2 the entry no longer means the drop cap itself, so no drop cap style is
  // derived from it.
  EXPECT_FALSE(para_of(nested("Dropcap", "2")).drop_cap_style);
  // Spaces and a plus sign are accepted in the count. The -3 in the next check is raised to 1.
  EXPECT_EQ((*para_of(nested("AnyWord", " +3 ")).nested_styles)[0].count, 3u);
  EXPECT_EQ((*para_of(nested("AnyWord", "-3")).nested_styles)[0].count, 1u);
  // An element with nothing but white space sets an empty list, which differs from the unset field
  // when the element is missing.
  EXPECT_EQ(para_of("<P><Properties><AllNestedStyles> </AllNestedStyles></Properties></P>").nested_styles,
            std::vector<doc::NestedStyle>{});
}

TEST(IdmlImportStyles, NamesGroupsAndBasedOnLinks) {
  IdmlImportContext ctx = imported(
      "<RootParagraphStyleGroup>"
      "<ParagraphStyle Self='ParagraphStyle/$ID/[No paragraph style]' Name='$ID/[No paragraph style]'"
      " LeadingModel='LeadingModelAkiBelow'/>"
      "<ParagraphStyle Self='ParagraphStyle/$ID/NormalParagraphStyle' Name='$ID/NormalParagraphStyle'"
      " NextStyle='ParagraphStyle/$ID/NormalParagraphStyle' PointSize='11'>"
      "<Properties><BasedOn type='object'>ParagraphStyle/$ID/[No paragraph style]</BasedOn></Properties>"
      "</ParagraphStyle>"
      "<ParagraphStyleGroup Name='Book'><ParagraphStyleGroup Name='Heads'>"
      "<ParagraphStyle Self='ParagraphStyle/Book%3aHeads%3aH1' Name='Book:Heads:H1' NextStyle='ParagraphStyle/Body'>"
      "<Properties><BasedOn type='object'>ParagraphStyle/$ID/NormalParagraphStyle</BasedOn></Properties>"
      "</ParagraphStyle></ParagraphStyleGroup></ParagraphStyleGroup>"
      "<ParagraphStyle Self='ParagraphStyle/Body' Name='Body'/>"
      "<ParagraphStyle Self='ParagraphStyle/Body2' Name='Body' PointSize='10'/>"
      "</RootParagraphStyleGroup>"
      "<RootCharacterStyleGroup><CharacterStyle Self='CharacterStyle/Em' Name='Em' FontStyle='Italic'>"
      "<Properties><BasedOn type='object'>CharacterStyle/$ID/[No character style]</BasedOn></Properties>"
      "</CharacterStyle></RootCharacterStyleGroup>");
  const auto& p = ctx.styles.paragraph;
  // Records a failure and returns an empty style when the name is missing, so the checks that
  // follow can still run instead of reading past the end.
  auto find = [&](std::string_view name) {
    auto it = std::find_if(p.begin(), p.end(), [&](const auto& s) { return s.name == name; });
    EXPECT_NE(it, p.end()) << name;
    return it == p.end() ? doc::ParagraphStyle{} : *it;
  };
  EXPECT_FALSE(find("[No Paragraph Style]").based_on);
  // The style at the root carries a leading model in the snippet, and it is not taken over.
  // Otherwise every style based on it would inherit it.
  EXPECT_FALSE(find("[No Paragraph Style]").chars.leading_model);
  EXPECT_EQ(find("[Basic Paragraph]").based_on, "[No Paragraph Style]");
  // The style names itself as the next one, and that is stored as no next style.
  EXPECT_FALSE(find("[Basic Paragraph]").next_style);
  EXPECT_EQ(find("[Basic Paragraph]").chars.size, 11);
  // The groups are joined with slashes in the stored name, while the file writes colons, encoded
  // as %3a in a reference.
  EXPECT_EQ(find("Book/Heads/H1").based_on, "[Basic Paragraph]");
  // Body is declared after the style that refers to it, so the reference has to work regardless of
  // the order.
  EXPECT_EQ(find("Book/Heads/H1").next_style, "Body");
  // Two styles are called Body. They become one, and the size of 10 below comes from the second.
  EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const auto& s) { return s.name == "Body"; }), 1);
  EXPECT_EQ(find("Body").chars.size, 10);
  auto em = std::find_if(ctx.styles.character.begin(), ctx.styles.character.end(),
                         [](const auto& s) { return s.name == "Em"; });
  ASSERT_NE(em, ctx.styles.character.end());
  // The base named here is the absence of a character style, so no link is stored.
  EXPECT_FALSE(em->based_on);
  EXPECT_EQ(em->chars.font_style, "Italic");
  EXPECT_EQ(resolve_paragraph_style_ref(ctx, "ParagraphStyle/Book%3aHeads%3aH1"), "Book/Heads/H1");
  // For a style that was not imported the name is made from the reference: the prefix goes, %3a
  // becomes a slash, and %41 stays as written because it is not a separator.
  EXPECT_EQ(resolve_paragraph_style_ref(ctx, "ParagraphStyle/Not%3aHere%41"), "Not/Here%41");
  // The leading space keeps the prefix from being recognised, so the text comes back unchanged.
  // References to cell styles, in the next check, are trimmed.
  EXPECT_EQ(resolve_paragraph_style_ref(ctx, " ParagraphStyle/Body"), " ParagraphStyle/Body");
  EXPECT_EQ(resolve_cell_style_ref(ctx, " CellStyle/$ID/[None] "), "[None]");
  EXPECT_EQ(resolve_table_style_ref(ctx, "TableStyle/$ID/[Basic Table]"), "[Basic Table]");
}

// The table styles Even and Odd differ in one value that matters: the tint of the left border, 100
// in the first and 50 in the second. Whether four sides become one border depends on it.
TEST(IdmlImportStyles, TableCellAndObjectStyles) {
  IdmlImportContext ctx = imported(
      "<RootCellStyleGroup><CellStyle Self='CellStyle/$ID/[None]' Name='$ID/[None]'/>"
      "<CellStyle Self='CellStyle/All' Name='All' TopInset='1' LeftInset='2' BottomInset='-3' RightInset='4'/>"
      "<CellStyle Self='CellStyle/Top' Name='Top' TopInset='5' TopEdgeStrokeWeight='-1'/></RootCellStyleGroup>"
      "<RootTableStyleGroup><TableStyle Self='TableStyle/Even' Name='Even' BodyRegionCellStyle='n'"
      " TopBorderStrokeWeight='2' TopBorderStrokeColor='Color/Black' TopBorderStrokeTint='100'"
      " TopBorderStrokeType='StrokeStyle/$ID/Solid'"
      " LeftBorderStrokeWeight='2' LeftBorderStrokeColor='Color/Black' LeftBorderStrokeTint='100'"
      " LeftBorderStrokeType='StrokeStyle/$ID/Solid'"
      " BottomBorderStrokeWeight='2' BottomBorderStrokeColor='Color/Black' BottomBorderStrokeTint='100'"
      " BottomBorderStrokeType='StrokeStyle/$ID/Solid'"
      " RightBorderStrokeWeight='2' RightBorderStrokeColor='Color/Black' RightBorderStrokeTint='100'"
      " RightBorderStrokeType='StrokeStyle/$ID/Solid' StartRowFillTint='-1' SkipFirstAlternatingFillRows='2.7'"
      " EndColumnStrokeType='StrokeStyle/$ID/Dotted' EndColumnLineStyle='StrokeStyle/$ID/Dashed'/>"
      "<TableStyle Self='TableStyle/Odd' Name='Odd' TopBorderStrokeWeight='2' TopBorderStrokeColor='Color/Black'"
      " TopBorderStrokeTint='100' TopBorderStrokeType='StrokeStyle/$ID/Solid' LeftBorderStrokeWeight='2'"
      " LeftBorderStrokeColor='Color/Black' LeftBorderStrokeTint='50' LeftBorderStrokeType='StrokeStyle/$ID/Solid'"
      " BottomBorderStrokeWeight='2' BottomBorderStrokeColor='Color/Black' BottomBorderStrokeTint='100'"
      " BottomBorderStrokeType='StrokeStyle/$ID/Solid' RightBorderStrokeWeight='2' RightBorderStrokeColor='Color/Black'"
      " RightBorderStrokeTint='100' RightBorderStrokeType='StrokeStyle/$ID/Solid'/></RootTableStyleGroup>"
      "<RootObjectStyleGroup><ObjectStyle Self='ObjectStyle/$ID/[None]' Name='$ID/[None]'/>"
      "<ObjectStyle Self='ObjectStyle/Off' Name='Off' EnableFill='false' FillColor='Color/Black'/>"
      "<ObjectStyle Self='ObjectStyle/Implicit' Name='Implicit' FillColor='Color/Black' FillTint='50'"
      " BasedOn='ObjectStyle/Off'/>"
      "<ObjectStyle Self='ObjectStyle/Empty' Name='Empty' EnableFill='true'/></RootObjectStyleGroup>");
  // The result of the search is used without a check, so the name has to be one that the snippet
  // declares. The two lookups further down rely on the same.
  auto cell = [&](std::string_view name) {
    return *std::find_if(ctx.styles.cell.begin(), ctx.styles.cell.end(), [&](const auto& s) { return s.name == name; });
  };
  EXPECT_FALSE(cell("[None]").based_on);
  // A cell style that names no base is linked to [None], while [None] itself has no base.
  EXPECT_EQ(cell("All").based_on, "[None]");
  // The order is top, left, bottom, right. All four are given, so they form one set, and the
  // negative bottom inset becomes 0.
  EXPECT_EQ(cell("All").insets, (doc::Insets{1, 2, 0, 4}));
  // With just the top inset given there is no full set. The value goes to the override of its
  // side, and the other sides stay inherited.
  EXPECT_FALSE(cell("Top").insets);
  EXPECT_EQ(cell("Top").inset_overrides[0], 5);
  EXPECT_FALSE(cell("Top").inset_overrides[1]);
  // A negative weight is stored as 0, not left unset.
  EXPECT_EQ(cell("Top").strokes[0].weight, 0);

  auto table = [&](std::string_view name) {
    return *std::find_if(ctx.styles.table.begin(), ctx.styles.table.end(), [&](const auto& s) { return s.name == name; });
  };
  const auto even = table("Even");
  EXPECT_EQ(even.based_on, "[No table style]");
  // The bare letter "n" in the snippet is read as a reference to no cell style.
  EXPECT_EQ(even.body, "[None]");
  // All four sides agree in weight, colour, tint and type, so they are stored once as the border,
  // and the separate sides are left empty.
  ASSERT_TRUE(even.border);
  EXPECT_EQ(even.border->weight, 2);
  for (const doc::CellStrokeAttrs& side : even.borders) EXPECT_TRUE(doc::cell_stroke_attrs_is_empty(side));
  // A tint of -1 gives the full tint, as it does for text.
  EXPECT_EQ(even.row_fills.first_tint, 1.0f);
  // The count 2.7 is cut to 2.
  EXPECT_EQ(even.row_fills.skip_first, 2u);
  // Two attributes name a line for the last columns, one dotted and one dashed, and the line style
  // wins over the stroke type.
  EXPECT_EQ(even.column_strokes.next_stroke.kind, doc::StrokeType::of(doc::StrokeKind::kDashed));
  const auto odd = table("Odd");
  // One differing tint is enough to keep the sides apart, so there is no common border and index
  // 1, the left side, has its 0.5.
  EXPECT_FALSE(odd.border);
  EXPECT_EQ(odd.borders[1].tint, 0.5f);

  auto object = [&](std::string_view name) {
    return *std::find_if(ctx.styles.object.begin(), ctx.styles.object.end(),
                         [&](const auto& s) { return s.name == name; });
  };
  // A colour is given, but the fill is switched off and so nothing is stored.
  EXPECT_FALSE(object("Off").fill);
  // Without the switch the colour alone brings the fill about, even though the base style has its
  // fill off.
  ASSERT_TRUE(object("Implicit").fill);
  EXPECT_EQ(object("Implicit").fill->tint, 0.5f);
  EXPECT_EQ(object("Implicit").based_on, "Off");
  // The fill is switched on but no colour is named, so it is an explicit fill with nothing instead
  // of an unset one.
  EXPECT_EQ(object("Empty").fill->swatch, "[None]");
}

TEST(IdmlImportStyles, ConditionsListsAndInheritedDropCaps) {
  // Both Next and the paragraph in the story depend on Lead, whose first nested style is the drop
  // cap's style. Each has a nested style list of its own without such an entry, which is the
  // situation the two steps at the end deal with.
  IdmlImportContext ctx = imported(
      "<Condition Self='Condition/a' Name='A' IndicatorColor='10 20 30' Visible='false'/>"
      "<Condition Self='Condition/b' Name='B' IndicatorColor='LightBlue'/><Condition Name='NoSelf'/>"
      "<NumberingList Self='n1' Name='$ID/[Default]'/><NumberingList Self='n2' Name='Steps'"
      " ContinueNumbersAcrossStories='true'/><NumberingList Self='n3' Name='Steps'/>"
      "<RootParagraphStyleGroup>"
      "<ParagraphStyle Self='ParagraphStyle/Lead' Name='Lead'><Properties><AllNestedStyles><ListItem>"
      "<AppliedCharacterStyle>CharacterStyle/Initial</AppliedCharacterStyle><Delimiter>Dropcap</Delimiter>"
      "</ListItem></AllNestedStyles></Properties></ParagraphStyle>"
      "<ParagraphStyle Self='ParagraphStyle/Next' Name='Next'><Properties><BasedOn>ParagraphStyle/Lead</BasedOn>"
      "<AllNestedStyles><ListItem><AppliedCharacterStyle>CharacterStyle/Em</AppliedCharacterStyle></ListItem>"
      "</AllNestedStyles></Properties></ParagraphStyle></RootParagraphStyleGroup>"
      "<Story Self='s'><ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/Lead'><Properties>"
      "<AllNestedStyles><ListItem><AppliedCharacterStyle>CharacterStyle/Em</AppliedCharacterStyle></ListItem>"
      "</AllNestedStyles></Properties><Content>x</Content></ParagraphStyleRange></Story>");
  // Three conditions are declared, but the one without a Self cannot be referred to and is left
  // out.
  ASSERT_EQ(ctx.conditions.size(), 2u);
  EXPECT_EQ(ctx.conditions[0].color, (doc::Rgb8{10, 20, 30}));
  EXPECT_FALSE(ctx.conditions[0].visible);
  // A colour given by name is turned into its three components.
  EXPECT_EQ(ctx.conditions[1].color, (doc::Rgb8{79, 153, 255}));
  // The default list gets no record, and the second list called Steps is not added. The flag below
  // is the one from the first.
  ASSERT_EQ(ctx.lists.size(), 1u);
  EXPECT_TRUE(ctx.lists[0].continue_across_stories);
  switch_off_inherited_drop_caps(ctx.styles);
  auto next = std::find_if(ctx.styles.paragraph.begin(), ctx.styles.paragraph.end(),
                           [](const auto& s) { return s.name == "Next"; });
  // Its own nested styles say nothing about a drop cap, so Next would otherwise show the Initial
  // style of Lead. The step writes an explicit [None] to stop that.
  EXPECT_EQ(next->para.drop_cap_style, "[None]");
  // A copy, because the context gives out its stories as constant and the next call changes the
  // paragraphs.
  doc::Story story = testing::story(ctx, "s");
  clear_inherited_drop_caps(ctx.styles, story, 0);
  // The same rule applies to a paragraph that overrides the nested styles of its style directly.
  EXPECT_EQ(story.paras[0].para.drop_cap_style, "[None]");
}

}  // namespace
}  // namespace qw::idml
