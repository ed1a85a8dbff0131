// Style chains, attribute resolution and the default style sheets.
#include <gtest/gtest.h>

#include "qw/doc/attr_ops.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::doc {
namespace {

// Sets only the name and the parent. Attributes stay unset, so a value seen after resolving comes
// from what a test assigns or from the root defaults. Passing nullopt makes a root style.
ParagraphStyle para_style(std::string name, std::optional<std::string> based_on) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.based_on = std::move(based_on);
  return s;
}

// Character counterpart of para_style, with the same rule that the caller fills in the attributes.
CharacterStyle char_style(std::string name, std::optional<std::string> based_on) {
  CharacterStyle s;
  s.name = std::move(name);
  s.based_on = std::move(based_on);
  return s;
}

// Keeps the chain's order, which runs from the most distant ancestor to the style asked for. The
// chain holds pointers to styles, hence the arrow.
std::vector<std::string> names(const auto& chain) {
  std::vector<std::string> out;
  for (const auto* s : chain) out.push_back(s->name);
  return out;
}

TEST(StyleChains, CyclesSelfReferencesAndMissingParents) {
  Styles styles;
  // A, B and C form a ring. From A the walk goes to B and C and stops when A comes up again, and
  // the result is listed ancestor first: C, B, A. A self-reference or a missing parent ends the
  // chain in the same way, leaving just the style itself.
  styles.paragraph = {para_style("A", "B"), para_style("B", "C"), para_style("C", "A"),
                      para_style("Self", "Self"), para_style("Orphan", "Missing")};
  using V = std::vector<std::string>;
  EXPECT_EQ(names(paragraph_style_chain(styles, "A")), (V{"C", "B", "A"}));
  EXPECT_EQ(names(paragraph_style_chain(styles, "Self")), (V{"Self"}));
  EXPECT_EQ(names(paragraph_style_chain(styles, "Orphan")), (V{"Orphan"}));
  // An unknown name gives an empty chain and not an error.
  EXPECT_TRUE(paragraph_style_chain(styles, "Nothing").empty());
  EXPECT_TRUE(paragraph_style_chain(styles, "a").empty());  // case-sensitive

  // A cycle resolves without looping, each style applied once.
  styles.paragraph[0].para.left_indent = 1;
  // C is applied before A, so A's left indent of 1 replaces C's 3, while C's right indent of 3
  // survives because A does not set one.
  styles.paragraph[2].para.left_indent = 3;
  styles.paragraph[2].para.right_indent = 3;
  ParaFormat format;
  format.style = "A";
  const ResolvedParagraph r = resolve_paragraph_attrs(styles, format);
  EXPECT_EQ(r.para.left_indent, 1);
  EXPECT_EQ(r.para.right_indent, 3);
}

// Names are not unique by force. The lookup by name and the lookup of a parent must pick the same
// entry, the first, so Child gets 6 and not 12.
TEST(StyleChains, FirstOfTwoEqualNamesWins) {
  Styles styles;
  styles.paragraph = {para_style("Body", std::nullopt), para_style("Body", std::nullopt),
                      para_style("Child", "Body")};
  styles.paragraph[0].para.space_before = 6;
  styles.paragraph[1].para.space_before = 12;
  EXPECT_EQ(resolve_paragraph_style(styles, "Child").para.space_before, 6);
  // Compares addresses, since the two styles share a name. The pointer leads into styles.paragraph
  // and is no longer valid once that vector reallocates.
  EXPECT_EQ(find_paragraph_style(styles.paragraph, "Body"), &styles.paragraph[0]);
}

TEST(StyleChains, DepthIsCutAtThirtyTwo) {
  Styles styles;
  // S0 based on S1 ... S39 the root; each sets its own flag via dropCapLines.
  for (int i = 0; i < 40; ++i) {
    auto s = para_style("S" + std::to_string(i),
                        i < 39 ? std::optional<std::string>("S" + std::to_string(i + 1))
                               : std::nullopt);
    styles.paragraph.push_back(s);
  }
  // S39 lies past the cut, so its 9 must not show and space_after resolves to the default 0. S31
  // is the last style inside the cut, which its space_before of 4 proves.
  styles.paragraph[39].para.space_after = 9;  // most distant ancestor
  styles.paragraph[31].para.space_before = 4;  // the 32nd style of the chain
  const auto chain = paragraph_style_chain(styles, "S0");
  // The limit counts the requested style too: S0 to S31 make 32. The nearest styles are kept and
  // the distant ancestors dropped.
  ASSERT_EQ(chain.size(), 32u);
  EXPECT_EQ(chain.front()->name, "S31");
  EXPECT_EQ(chain.back()->name, "S0");
  const ResolvedParagraph r = resolve_paragraph_style(styles, "S0");
  EXPECT_EQ(r.para.space_after, 0);
  EXPECT_EQ(r.para.space_before, 4);
}

// Follows one value through the layers, from weakest to strongest: root defaults, the paragraph
// style chain, the paragraph's own overrides, the character style chain, the run's overrides.
TEST(StyleResolution, LayersInOrder) {
  Styles styles = default_styles();
  ParagraphStyle heading = para_style("Heading", "[Basic Paragraph]");
  heading.para.align = Align::kCenter;
  heading.chars.size = 18;
  heading.chars.font_style = "Bold";
  styles.paragraph.push_back(heading);
  CharacterStyle strong = char_style("Strong", std::nullopt);
  strong.chars.font_style = "Black";
  strong.chars.fill = "Red";
  // Accent replaces Strong's fill and inherits its font style, so both inheritance and replacement
  // are visible in one chain.
  CharacterStyle accent = char_style("Accent", "Strong");
  accent.chars.fill = "Blue";
  styles.character = {strong, accent};

  ParaFormat format;
  format.style = "Heading";
  format.para.align = Align::kRight;  // the override beats the style
  // Beats the style's 18. Font style has no override here, so Heading's Bold remains.
  format.chars.size = 20;
  const ResolvedParagraph p = resolve_paragraph_attrs(styles, format);
  EXPECT_EQ(p.para.align, Align::kRight);
  EXPECT_EQ(p.chars.size, 20);
  EXPECT_EQ(p.chars.font_style, "Bold");

  CharRun run;
  run.format.mut().style = "Accent";
  run.format.mut().over.fill = "Green";
  // Takes the paragraph's resolved characters as its base, so resolve_paragraph_attrs must run
  // first. Size is set by neither the run nor its style and comes through as 20.
  const CharProps c = resolve_char_attrs(styles, p.chars, run);
  EXPECT_EQ(c.fill, "Green");         // run override beats its style
  EXPECT_EQ(c.font_style, "Black");   // character style beats the paragraph's
  EXPECT_EQ(c.size, 20);
  // Clearing the override uncovers the style's own fill: Blue from Accent, not Red from Strong.
  run.format.mut().over = {};
  EXPECT_EQ(resolve_char_attrs(styles, p.chars, run).fill, "Blue");
  // A style name that is not found adds nothing. The override is already cleared, so the run
  // equals the paragraph's characters.
  run.format.mut().style = "No such style";
  EXPECT_EQ(resolve_char_attrs(styles, p.chars, run), p.chars);

  // Without a base, the result holds only what the chain sets. Fill is set by both styles but
  // counts once, so with font style the count is 2.
  const CharAttrs union_of_chain = resolve_character_style(styles, "Accent");
  EXPECT_EQ(count_char_attrs(union_of_chain), 2u);
  EXPECT_EQ(union_of_chain.fill, "Blue");
  EXPECT_EQ(union_of_chain.font_style, "Black");
}

TEST(StyleResolution, BasicParagraphIsTheRootDefaults) {
  const Styles styles = default_styles();
  // This style sets no attributes of its own, so resolving it must return the root defaults
  // unchanged.
  const ResolvedParagraph r = resolve_paragraph_style(styles, "[Basic Paragraph]");
  EXPECT_EQ(r.para, default_para_props());
  EXPECT_EQ(r.chars, default_char_props());
  CharRun run;  // "[None]"
  EXPECT_EQ(resolve_char_attrs(styles, r.chars, run), default_char_props());
}

TEST(StyleResolution, ExportTags) {
  Styles styles;
  // Paragraph and character styles share one map and are told apart by the prefix in the key. The
  // bool of style_export_tag picks the prefix, so "Heading 1" asked for as a character style finds
  // nothing and returns null.
  styles.export_tags["p:Heading 1"] = {"h1", ""};
  styles.export_tags["c:Emphasis"] = {"em", "x"};
  ASSERT_NE(style_export_tag(styles, "Heading 1", false), nullptr);
  EXPECT_EQ(style_export_tag(styles, "Heading 1", false)->tag, "h1");
  EXPECT_EQ(style_export_tag(styles, "Heading 1", true), nullptr);
  EXPECT_EQ(style_export_tag(styles, "Emphasis", true)->class_name, "x");
}

TEST(DefaultStyles, NewDocumentSheets) {
  const Styles s = default_styles();
  ASSERT_EQ(s.paragraph.size(), 2u);
  EXPECT_EQ(s.paragraph[0].name, "[No Paragraph Style]");
  EXPECT_EQ(s.paragraph[1].name, "[Basic Paragraph]");
  // The style names itself as the next one, so the paragraph that follows keeps it.
  EXPECT_EQ(s.paragraph[1].next_style, "[Basic Paragraph]");
  EXPECT_TRUE(para_attrs_is_empty(s.paragraph[1].para));
  ASSERT_EQ(s.character.size(), 1u);
  EXPECT_EQ(s.character[0].name, "[None]");
  ASSERT_EQ(s.object.size(), 3u);
  EXPECT_EQ(s.object[1].name, "[Basic Graphics Frame]");
  EXPECT_EQ(s.object[1].stroke->swatch, "[Black]");
  // An unset fill differs from a fill with the "[None]" swatch: the graphics frame leaves fill
  // open, while the next object style explicitly sets none.
  EXPECT_FALSE(s.object[1].fill.has_value());
  EXPECT_EQ(s.object[2].fill->swatch, "[None]");
  EXPECT_EQ(s.object[2].stroke->swatch, "[None]");
  EXPECT_EQ(s.object[2].paragraph_style, "[Basic Paragraph]");
  EXPECT_EQ(s.cell.size(), 1u);
  EXPECT_EQ(s.table.at(0).name, "[Basic Table]");
  EXPECT_EQ(s.default_text_frame, "[Basic Text Frame]");
  // Defaults are held by name, so this string must go on matching the name of s.object[1] if that
  // style is renamed.
  EXPECT_EQ(s.default_graphic_frame, "[Basic Graphics Frame]");
  EXPECT_TRUE(s.export_tags.empty());
}

TEST(NoteOptions, NumbersWithAffixes) {
  FootnoteOptions o = default_footnote_options();
  // The bool is false for the number in the running text and true for the one in the note itself.
  // Both read "1" while the options still have their default affixes.
  EXPECT_EQ(format_note_number(o, 1, false), "1");
  EXPECT_EQ(format_note_number(o, 1, true), "1");
  o.prefix = "[";
  o.suffix = "]";
  struct Case {
    AffixIn affix;
    const char* in_text;
    const char* in_note;
  };
  // kReference puts the affixes on the mark in the running text, and kText puts them on the number
  // in the note.
  const Case cases[] = {{AffixIn::kNone, "3", "3"},
                        {AffixIn::kReference, "[3]", "3"},
                        {AffixIn::kText, "3", "[3]"},
                        {AffixIn::kBoth, "[3]", "[3]"}};
  for (const Case& c : cases) {
    o.affix_in = c.affix;
    EXPECT_EQ(format_note_number(o, 3, false), c.in_text) << enum_name(c.affix);
    EXPECT_EQ(format_note_number(o, 3, true), c.in_note) << enum_name(c.affix);
  }
  o.style = NumberStyle::kLowerRoman;
  // The loop leaves affix_in at kBoth, which would turn the result into "[iv]".
  o.affix_in = AffixIn::kNone;
  EXPECT_EQ(format_note_number(o, 4, false), "iv");
  const EndnoteOptions e = default_endnote_options();
  EXPECT_EQ(e.heading, "Endnotes");
  EXPECT_EQ(e.heading_style, "[Basic Paragraph]");
}

}  // namespace
}  // namespace qw::doc
