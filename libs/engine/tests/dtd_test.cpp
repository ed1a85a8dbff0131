// DTD parsing, content-model matching and validation of XML texts.
#include <gtest/gtest.h>

#include <string>

#include "qw/engine/dtd.hpp"
#include "qw/engine/xml_tree.hpp"

namespace qw::engine {
namespace {

// `para` is used in the model of `chapter` but never declared, which the parser accepts. The tests
// below rely on `level` being optional and `id` being required.
const char* const kBook =
    "<!ELEMENT book (title, chapter+)> <!ELEMENT title (#PCDATA)> <!ELEMENT chapter (title, (para | note)*)> "
    "<!ELEMENT note EMPTY> <!ATTLIST chapter id ID #REQUIRED level CDATA #IMPLIED>";

TEST(Dtd, BookDeclarationsAndRequiredAttributes) {
  auto dtd = parse_dtd(kBook);
  ASSERT_TRUE(dtd) << dtd.error();
  ASSERT_EQ(dtd->elements.size(), 4u);
  EXPECT_EQ(dtd->elements[0].name, "book");
  EXPECT_EQ(dtd->elements[1].content.kind, ContentSpec::Kind::kMixed);
  EXPECT_EQ(dtd->elements[3].content.kind, ContentSpec::Kind::kEmpty);
  EXPECT_EQ(render_content_model(dtd->elements[2].content.model), "(title, (para | note)*)");
  // Only #REQUIRED attributes are listed, so `level`, which is #IMPLIED, is absent.
  EXPECT_EQ(dtd->required.at("chapter"), std::vector<std::string>{"id"});
}

// The message names the element and the token at which parsing stopped, with `end` when the
// declaration ran out. `(b,)` stops at `)` because a comma demands another particle, and `(a)+*`
// because only one occurrence sign may follow a group. Keywords are case-sensitive and comments
// are not searched, so those inputs simply hold no declarations.
TEST(Dtd, ParseErrors) {
  struct Case {
    const char* dtd;
    const char* error;
  } cases[] = {
      {"<!ELEMENT a (b, c | d)>", "<!ELEMENT a>: mixed `,` and `|` in one group"},
      {"<!ELEMENT a (b c)>", "<!ELEMENT a>: unexpected `c` in a content model"},
      {"<!ELEMENT a ()>", "<!ELEMENT a>: unexpected `)` in a content model"},
      {"<!ELEMENT a (b,)>", "<!ELEMENT a>: unexpected `)` in a content model"},
      {"<!ELEMENT a (b)) >", "<!ELEMENT a>: unexpected `)` after the content model"},
      {"<!ELEMENT a (a)+*>", "<!ELEMENT a>: unexpected `*` after the content model"},
      {"<!ELEMENT a>", "<!ELEMENT a>: unexpected `end` in a content model"},
      {"<!-- <!ELEMENT x ANY> -->", "no element declarations"},
      {"just text", "no element declarations"},
      {"<!element a ANY>", "no element declarations"},
  };
  for (const Case& c : cases) {
    auto dtd = parse_dtd(c.dtd);
    ASSERT_FALSE(dtd) << c.dtd;
    EXPECT_EQ(dtd.error(), c.error) << c.dtd;
  }
}

TEST(Dtd, ParameterEntitiesExpandAndAreBounded) {
  auto dtd = parse_dtd("<!ENTITY % inline \"b | c\"> <!ELEMENT a (%inline;)*>");
  ASSERT_TRUE(dtd) << dtd.error();
  EXPECT_EQ(render_content_model(dtd->elements[0].content.model), "(b | c)*");

  // Billion laughs: each entity holds ten references to the one before.
  std::string laughs = "<!ENTITY % e0 \"lol\">";
  // Each level is ten times the one before: from the 3 bytes of e0, e9 would grow to 3,000,000,000
  // bytes. The text itself stays short, so the size has to be bounded while expanding.
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY % e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "%e" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "<!ELEMENT a (%e9;)>";
  auto refused = parse_dtd(laughs);
  ASSERT_FALSE(refused);
  // The limit is the DTD's own length plus 1048576 bytes, so it bounds the growth and not the size
  // of the DTD as written.
  EXPECT_EQ(refused.error(),
            "parameter entities expand the DTD beyond " + std::to_string(laughs.size() + 1048576) + " bytes");
}

// Replacement is purely textual. `%b;%b;` with b as x joins into the single name xx, since no
// spaces are put around it. In `q%%b;` the first percent sign starts no reference and stays, while
// the second one does start one.
TEST(Dtd, ParameterEntitiesNestFirstDeclarationWinsAndUnknownReferencesStay) {
  struct Case {
    const char* dtd;
    const char* model;
  } cases[] = {
      // Entities used inside entities, each declared before its use.
      {"<!ENTITY % a \"x\"><!ENTITY % b \"%a; | y\"><!ENTITY % c \"(%b;), z\"><!ELEMENT e (%c;)>", "((x | y), z)"},
      {"<!ENTITY % a \"x\"><!ENTITY % a \"y\"><!ELEMENT e (%a;, %a;)>", "(x, x)"},
      // Only a whole "%name;" of a declared entity is replaced.
      {"<!ENTITY % b \"x\"><!ELEMENT e (%b;%b;)>", "(xx)"},
      {"<!ENTITY % b \"x\"><!ELEMENT e (q%%b;)>", "(q%x)"},
      {"<!ENTITY % b \"x\"><!ELEMENT e (%bb;, %b)>", "(%bb;, %b)"},
  };
  for (const Case& c : cases) {
    auto dtd = parse_dtd(c.dtd);
    ASSERT_TRUE(dtd) << c.dtd << ": " << dtd.error();
    EXPECT_EQ(render_content_model(dtd->elements.back().content.model), c.model) << c.dtd;
  }
}

// The attribute v takes up its name, its type, #FIXED and the quoted value. If the value were left
// over, it would be read as the next attribute's name, and w would no longer be found as required.
TEST(Dtd, FixedDefaultTakesFourTokens) {
  auto dtd = parse_dtd("<!ELEMENT a EMPTY><!ATTLIST a v CDATA #FIXED \"1\" w CDATA #REQUIRED>");
  ASSERT_TRUE(dtd);
  EXPECT_EQ(dtd->required.at("a"), std::vector<std::string>{"w"});
}

// A parser that recursed once per parenthesis could run out of stack at 100000 levels, so the
// depth has to be limited. Only the refusal is checked, not its text.
TEST(Dtd, DeepGroupsAreRefusedNotRecursedInto) {
  std::string deep = "<!ELEMENT a " + std::string(100000, '(') + "b" + std::string(100000, ')') + ">";
  EXPECT_FALSE(parse_dtd(deep));
}

// Wraps the text in a declaration of one element and returns a copy of its model, as the parsed
// DTD ends with this call.
ContentParticle model_of(const char* text) {
  auto dtd = parse_dtd(std::string("<!ELEMENT x ") + text + ">");
  EXPECT_TRUE(dtd) << text;
  return dtd->elements.front().content.model;
}

// The matcher returns every position at which the model can stop, in ascending order, and not just
// the longest match; a caller accepts the children when their count is among them.
TEST(Dtd, MatchingPositions) {
  // Position 0 is no round at all, 1 the first a, 2 both a's, and 3 both a's with the b.
  EXPECT_EQ(match_dtd_content_model(model_of("(a, b?)*"), {"a", "a", "b"}, 0), (Positions{0, 1, 2, 3}));
  // No positions means no match, which is not the same as {0}, a match that uses up no children.
  EXPECT_EQ(match_dtd_content_model(model_of("a+"), {}, 0), Positions{});
  // Zero is missing because the plus sign demands one round, and the c at index 2 ends the match.
  EXPECT_EQ(match_dtd_content_model(model_of("(a | b)+"), {"b", "a", "c"}, 0), (Positions{1, 2}));
  // Two ways to one position count once.
  EXPECT_EQ(match_dtd_content_model(model_of("(a?, a?, a?)"), {"a", "a"}, 0), (Positions{0, 1, 2}));
  EXPECT_EQ(match_dtd_content_model(model_of("(a?, (a | b)?, b?)"), {"a", "b"}, 0), (Positions{0, 1, 2}));
  // Taking as much as possible would fail here: a? takes the a, the group takes the b, and nothing
  // is left for the last b. Only by also trying the group as skipped is position 2 found.
  EXPECT_EQ(match_dtd_content_model(model_of("(a?, (a | b)?, b)"), {"a", "b"}, 0), Positions{2});
  // Nested stars over many children stay quick.
  Names many(1000, "a");
  // The inner star can match nothing, so the outer one must notice a round without progress or it
  // would repeat forever. The last position is the largest, which here is all 1000 children.
  EXPECT_EQ(match_dtd_content_model(model_of("((a*)*)"), many, 0).back(), 1000u);
}

// Turns the problems into pairs of path and message, keeping their order, so that a test can
// compare the whole list at once.
std::vector<std::pair<std::string, std::string>> problems_of(const char* dtd_text, const char* xml) {
  auto dtd = parse_dtd(dtd_text);
  EXPECT_TRUE(dtd);
  std::vector<std::pair<std::string, std::string>> out;
  for (const ValidationProblem& p : validate_xml_against_dtd(*dtd, xml)) out.emplace_back(p.path, p.message);
  return out;
}

TEST(Dtd, ValidationProblems) {
  using P = std::vector<std::pair<std::string, std::string>>;
  // The root's step has no index. Other steps count from 1 among siblings of the same name:
  // `chapter` is the second child of `book` but still chapter[1].
  EXPECT_EQ(problems_of(kBook, "<book><title>T</title><chapter id=\"1\"><title/>x</chapter></book>"),
            (P{{"book/chapter[1]", "`chapter` can't contain text"}}));
  // A parent's problems come before those of its children, and within one element the content is
  // reported before the attributes.
  EXPECT_EQ(problems_of(kBook, "<book><chapter/></book>"),
            (P{{"book", "`book` contains chapter; the DTD asks for (title, chapter+)"},
               {"book/chapter[1]", "`chapter` contains nothing; the DTD asks for (title, (para | note)*)"},
               {"book/chapter[1]", "`chapter` is missing the required attribute `id`"}}));
  // Plain white space is tolerated in an EMPTY element, but a CDATA section is not, even an empty
  // one, and neither is a space written as a character reference.
  EXPECT_EQ(problems_of(kBook, "<note> \n </note>"), P{});
  EXPECT_EQ(problems_of(kBook, "<note><![CDATA[]]></note>"), (P{{"note", "`note` should be empty"}}));
  EXPECT_EQ(problems_of(kBook, "<note>&#32;</note>"), (P{{"note", "`note` should be empty"}}));
  // One stray child gives two problems: its parent doesn't allow it, and it has no declaration of
  // its own.
  EXPECT_EQ(problems_of(kBook, "<title><b/></title>"),
            (P{{"title", "`b` isn't allowed in `title`"}, {"title/b[1]", "`b` isn't declared in the DTD"}}));
  EXPECT_EQ(problems_of(kBook, "<x/>"), (P{{"x", "`x` isn't declared in the DTD"}}));
  // Text that is not well-formed gives a single problem with an empty path, and no validation
  // results besides it.
  EXPECT_EQ(problems_of(kBook, "<book><title>a & b</title></book>").size(), 1u);
  EXPECT_EQ(problems_of(kBook, "<book><title>a & b</title></book>")[0].first, "");
  EXPECT_EQ(problems_of(kBook, "").at(0).second, "not well-formed XML: no root element");
  EXPECT_EQ(problems_of(kBook, "<book></chapter>").at(0).first, "");
}

// A named reference outside the five predefined ones is dropped, so `x&nbsp;y` gives xy, but an
// ampersand that forms no complete reference refuses the whole text. So do code 0, the surrogate
// D800 and a number beyond the Unicode range. Decimal 233 and hexadecimal E9 are the same
// character, two bytes in UTF-8.
TEST(XmlTree, StrictReferences) {
  struct Case {
    const char* raw;
    const char* decoded;  // nullptr: refused
  } cases[] = {
      {"a &lt;&gt;&amp;&quot;&apos; b", "a <>&\"' b"},
      {"&#233;&#xE9;", "\xC3\xA9\xC3\xA9"},
      {"x&nbsp;y", "xy"},
      {"a & b", nullptr},
      {"a &amp b", nullptr},
      {"&#0;", nullptr},
      {"&#xD800;", nullptr},
      {"&#99999999999;", nullptr},
  };
  for (const Case& c : cases) {
    auto got = decode_xml_references(c.raw);
    if (c.decoded) {
      ASSERT_TRUE(got) << c.raw;
      EXPECT_EQ(*got, c.decoded) << c.raw;
    } else {
      EXPECT_FALSE(got) << c.raw;
    }
  }
}

// The tree remembers whether an element was written as `<a/>` or as `<b></b>`, though both have no
// children. The third child has `/>` inside a quoted value, which must not end the tag early.
TEST(XmlTree, EmptyTagsAndUtf8) {
  auto tree = parse_xml_tree("<r><a/><b></b><c x=\"/>\"/></r>");
  ASSERT_TRUE(tree);
  const auto& kids = tree->front().children;
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_TRUE(kids[0].element.front().empty_tag);
  EXPECT_FALSE(kids[1].element.front().empty_tag);
  EXPECT_TRUE(kids[2].element.front().empty_tag);
  // The byte 0xFF can't occur in UTF-8. Only the start of the message is compared, so the detail
  // after it may vary.
  auto bad = parse_xml_tree("<r>\xFF</r>");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("cannot decode input using UTF-8: ")) << bad.error();
  // The text is well-formed, so it is refused for its depth of 5000 alone.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  EXPECT_FALSE(parse_xml_tree(deep));
}

}  // namespace
}  // namespace qw::engine
