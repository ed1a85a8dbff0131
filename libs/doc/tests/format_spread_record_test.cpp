// The document.json form of the page structure: spreads, pages with their
// margins, columns and guides, parent information, page transitions and
// sections; defaults, omissions, positional forms and reading errors.
#include <gtest/gtest.h>

#include <string>

#include "format_fixture_support.hpp"
#include "format_item_support.hpp"
#include "qw/doc/spread_json.hpp"

namespace qw::doc {
namespace {

using item_test::check_cases;
using item_test::pretty;
using item_test::read_ok;

const std::string kMargins = R"({"top": 36, "bottom": 36, "inside": 36, "outside": 36})";
const std::string kColumns = R"({"count": 1, "gutter": 12})";
// This is built from the two texts above, which must stay defined before it, since globals in one
// source file are initialised in the order of their definitions.
const std::string kPageIn = R"({"id": 1, "width": 612, "height": 792, "x": 0, "margins": )" + kMargins +
                            R"(, "columns": )" + kColumns + "}";
// Side and showParentItems are written even at their defaults. showParentItems ends the text, and
// the tests rely on that when they cut from the end.
const std::string kPageOut =
    R"({"id":1,"width":612.0,"height":792.0,"x":0.0,)"
    R"("margins":{"top":36.0,"bottom":36.0,"inside":36.0,"outside":36.0},)"
    R"("columns":{"count":1,"gutter":12.0},"side":"single","showParentItems":true})";

// The page input with the given members added.
std::string page_with(const std::string& members) {
  // Drops the closing brace, appends the members and closes the object again. The members must be
  // keys that the base page lacks, and must not be empty, or a comma would be left before the
  // brace.
  return kPageIn.substr(0, kPageIn.size() - 1) + ", " + members + "}";
}

TEST(FormatSpreadRecord, PageWithOnlyItsRequiredMembers) {
  Page p = read_ok<Page>(kPageIn);
  EXPECT_EQ(p.side, PageSide::kSingle);
  EXPECT_TRUE(p.show_parent_items);
  EXPECT_EQ(p.liquid, LiquidRule::kOff);
  // Both optional members have to be unset for this to hold.
  EXPECT_FALSE(p.parent || p.transition);
  EXPECT_TRUE(p.guides.empty() && p.overridden.empty());
  EXPECT_EQ(p.view_rotation, 0);
  // The whole page text is printed on failure because the search itself would show nothing useful.
  EXPECT_NE(pretty(p).find("\"width\": 612.0,"), std::string::npos) << pretty(p);

  // These are the six required members in record order, with margins and columns in positional
  // form too.
  const std::string six = "[1, 612, 792, 0, [36, 36, 36, 36], [1, 12]]";
  // The page has 15 members. Six values are enough because the other nine have defaults; five stop
  // at the required columns. The long case drops the closing bracket and adds ten values: nine
  // fill the page and the last, 9, is the sixteenth. When several required members are missing,
  // the first in record order is named, so an object without id and width reports id.
  check_cases<Page>({
      {kPageIn, kPageOut},
      {six, kPageOut},
      {"[1, 612, 792, 0, " + kMargins + "]",
       "error: invalid length 5, expected struct Page with 15 elements"},
      {six.substr(0, six.size() - 1) + ", null, \"single\", [], [], true, \"off\", false, null, 0, 9]",
       "error: invalid length 16, expected fewer elements in array"},
      {R"({"id": 1, "width": 612, "height": 792, "x": 0, "columns": )" + kColumns + "}",
       "error: missing field `margins`"},
      {R"({"height": 792, "x": 0})", "error: missing field `id`"},
      {"true", "error: invalid type: boolean `true`, expected struct Page"},
  });
}

TEST(FormatSpreadRecord, PageMembersWrittenOnlyAwayFromTheirDefaults) {
  // Defaults that are spelled out in the input disappear again on writing. The size() - 5 cuts off
  // true and the closing brace, so false can take their place. The full case is cut at side
  // because parent is written before it. There the side given as a map comes back as a plain name,
  // and the transition gains its default duration and direction. The rotation is held in 8 bits: 7
  // is kept as given, and 256 is one past the largest value.
  check_cases<Page>({
      {page_with(R"("parent": null, "overridden": [], "guides": [], "showParentOverlay": false,
                    "liquid": "off", "viewRotation": 0, "transition": null)"),
       kPageOut},
      {page_with(R"("showParentItems": false)"),
       kPageOut.substr(0, kPageOut.size() - 5) + "false}"},
      {page_with(R"("parent": 40, "side": {"left": null}, "overridden": [8, 9], "liquid": "guideBased",
                    "showParentOverlay": true, "transition": {"kind": "push"}, "viewRotation": 7)"),
       kPageOut.substr(0, kPageOut.find(R"("side")")) +
           R"("parent":40,"side":"left","overridden":[8,9],"showParentItems":true,"liquid":"guideBased",)"
           R"("showParentOverlay":true,"transition":{"kind":"push","duration":1.0,"horizontal":false},"viewRotation":7})"},
      {page_with(R"("side": "Left")"), "error: unknown variant `Left`, expected one of `single`, `left`, `right`"},
      {page_with(R"("liquid": "fixed")"),
       "error: unknown variant `fixed`, expected one of `off`, `scale`, `reCenter`, `guideBased`, "
       "`objectBased`, `controlledByParent`"},
      {page_with(R"("viewRotation": 256)"), "error: invalid value: integer `256`, expected u8"},
      {page_with(R"("parent": -1)"), "error: invalid value: integer `-1`, expected u64"},
      {page_with(R"("overridden": [1.5])"), "error: invalid type: floating point `1.5`, expected u64"},
      {page_with(R"("guides": null)"), "error: invalid type: null, expected a sequence"},
  });
}

TEST(FormatSpreadRecord, MarginsColumnsAndGuides) {
  // All four margins are required, and a number written as a string is not converted.
  check_cases<Margins>({{"[1, 2, 3, 4]", R"({"top":1.0,"bottom":2.0,"inside":3.0,"outside":4.0})"},
                        {"[1, 2, 3]", "error: invalid length 3, expected struct Margins with 4 elements"},
                        {R"({"top": 1, "bottom": 2, "inside": 3})", "error: missing field `outside`"},
                        {R"({"top": "1", "bottom": 2, "inside": 3, "outside": 4})",
                         "error: invalid type: string \"1\", expected f64"}});
  // An empty position list differs from an unset one: [] is written back as [], while null leaves
  // the key out. Code that changes columns must not treat the two as equal if saved files are to
  // stay the same. The count is a 32-bit unsigned integer, so 4294967296, 2 to the power 32, is
  // the first value too large, and 2.0 is refused although whole.
  check_cases<Columns>({
      {R"({"count": 2, "gutter": 12.5})", R"({"count":2,"gutter":12.5})"},
      {R"({"count": 2, "gutter": 12, "positions": []})", R"({"count":2,"gutter":12.0,"positions":[]})"},
      {R"({"count": 2, "gutter": 12, "positions": null})", R"({"count":2,"gutter":12.0})"},
      {R"([2, 12, [0, 100, 110, 200]])", R"({"count":2,"gutter":12.0,"positions":[0.0,100.0,110.0,200.0]})"},
      {"[2]", "error: invalid length 1, expected struct Columns with 3 elements"},
      {R"({"count": 2.0, "gutter": 12})", "error: invalid type: floating point `2.0`, expected u32"},
      {R"({"count": -1, "gutter": 12})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"count": 4294967296, "gutter": 12})", "error: invalid value: integer `4294967296`, expected u32"},
  });
  // Spread and locked are written even when false, but liquid is left out when false, and the
  // layer when unset. Orientation and position are the required members, which is why an array
  // holding just the orientation reports length 1.
  check_cases<Guide>({
      {R"({"orientation": "vertical", "position": 100, "liquid": false, "layer": null})",
       R"({"orientation":"vertical","position":100.0,"spread":false,"locked":false})"},
      {R"(["horizontal", 50, true, true, 3, true])",
       R"({"orientation":"horizontal","position":50.0,"spread":true,"locked":true,"layer":3,"liquid":true})"},
      {R"(["horizontal"])", "error: invalid length 1, expected struct Guide with 6 elements"},
      {R"({"orientation": "diagonal", "position": 1})",
       "error: unknown variant `diagonal`, expected `horizontal` or `vertical`"},
      {R"({"position": 1})", "error: missing field `orientation`"},
  });
}

TEST(FormatSpreadRecord, TransitionsAndSections) {
  // The tail of the message is shared by the two cases with an unknown kind, so a new kind needs
  // one change here.
  const std::string kinds =
      "expected one of `blinds`, `box`, `comb`, `cover`, `dissolve`, `fade`, `push`, `split`, "
      "`uncover`, `wipe`, `zoomIn`, `zoomOut`";
  // There is no kind called none; a page without a transition leaves the member unset instead.
  // Duration and direction have defaults, so the kind alone is enough, and all three are written
  // back.
  check_cases<PageTransition>({
      {R"({"kind": "fade"})", R"({"kind":"fade","duration":1.0,"horizontal":false})"},
      {R"(["zoomOut", 120, true])", R"({"kind":"zoomOut","duration":120.0,"horizontal":true})"},
      {R"({"kind": "Fade"})", "error: unknown variant `Fade`, " + kinds},
      {R"({"kind": "none"})", "error: unknown variant `none`, " + kinds},
      {R"({"duration": 2})", "error: missing field `kind`"},
      {"[]", "error: invalid length 0, expected struct PageTransition with 3 elements"},
      {R"(["fade", 1, false, 0])", "error: invalid length 4, expected fewer elements in array"},
  });
  // Start is the one required member. An empty prefix or marker is treated as unset and left out,
  // while style and includePrefix are written even at their defaults. Start and startNumber have
  // different integer types, as their error messages show: usize and u32.
  check_cases<Section>({
      {R"({"start": 0})", R"({"start":0,"style":"arabic","includePrefix":false})"},
      {R"({"start": 3, "startNumber": null, "prefix": "", "marker": ""})",
       R"({"start":3,"style":"arabic","includePrefix":false})"},
      {R"([4, 1, "lowerRoman", "A-", "Front", true])",
       R"({"start":4,"startNumber":1,"style":"lowerRoman","prefix":"A-","marker":"Front","includePrefix":true})"},
      {"[]", "error: invalid length 0, expected struct Section with 6 elements"},
      {R"({"start": 2.0})", "error: invalid type: floating point `2.0`, expected usize"},
      {R"({"start": -1})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"start": 0, "startNumber": 4294967296})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"start": 0, "style": "greek"})",
       "error: unknown variant `greek`, expected one of `arabic`, `upperRoman`, `lowerRoman`, "
       "`upperLetters`, `lowerLetters`, `arabicLeadingZero`, `arabicThreeDigits`, "
       "`arabicFourDigits`, `symbols`"},
  });
}

TEST(FormatSpreadRecord, SpreadAndParentInfo) {
  // Pages and items are required even when empty, so [5, []] fails at position 2, the items.
  // Shuffling is allowed by default and the flag is written either way. The parent information
  // marks a parent spread and may itself be positional.
  check_cases<Spread>({
      {R"({"id": 5, "pages": [], "items": []})", R"({"id":5,"pages":[],"items":[],"allowShuffle":true})"},
      {R"({"id": 5, "pages": [], "items": [], "parent": null, "allowShuffle": false})",
       R"({"id":5,"pages":[],"items":[],"allowShuffle":false})"},
      {R"([5, [], [], ["A", "Parent"]])",
       R"({"id":5,"pages":[],"items":[],"parent":{"prefix":"A","name":"Parent"},"allowShuffle":true})"},
      {"[5, []]", "error: invalid length 2, expected struct Spread with 5 elements"},
      {R"({"id": 5, "pages": []})", "error: missing field `items`"},
      {R"({"id": 5, "pages": {}, "items": []})", "error: invalid type: map, expected a sequence"},
  });
  // The spread that a parent is based on is optional, and null means none. The prefix is a
  // required text, so null is an error there and not an empty prefix.
  check_cases<ParentInfo>({
      {R"({"prefix": "B", "name": "Chapter", "basedOn": 2})", R"({"prefix":"B","name":"Chapter","basedOn":2})"},
      {R"({"prefix": "B", "name": "Chapter", "basedOn": null})", R"({"prefix":"B","name":"Chapter"})"},
      {R"(["B"])", "error: invalid length 1, expected struct ParentInfo with 3 elements"},
      {R"({"prefix": "B"})", "error: missing field `name`"},
      {R"({"prefix": null, "name": "x"})", "error: invalid type: null, expected a string"},
  });
}

// The page structure members of the document record, described here so that
// a fixture can hold them together.
struct PageStructure {
  // Spreads are held through handles, so their members are reached with an arrow, as the test
  // below does.
  std::vector<SpreadHandle> spreads;
  std::vector<SpreadHandle> parents;
  std::vector<Section> sections;
  bool operator==(const PageStructure&) const = default;
};

// The unused parameter carries the type, so overload resolution can pick this description for
// PageStructure among those for other records.
const json::Record<PageStructure>& describe_json(json::Of<PageStructure>) {
  // The record is built on the first call and kept, so the returned reference stays valid. The
  // fields are listed in the order in which the fixture holds them, and reordering them would
  // change the written text.
  static const auto r = json::Record<PageStructure>("PageStructure")
                            .field("spreads", &PageStructure::spreads)
                            .field("parents", &PageStructure::parents)
                            .field("sections", &PageStructure::sections);
  return r;
}

// A facing-pages document: a first right-hand page, a spread of two pages
// with guides, overrides, column positions and a transition, a last left
// page, two parent spreads (one based on the other) and two sections.
TEST(FormatSpreadRecord, FacingDocumentRoundTrips) {
  PageStructure s = fixture_test::expect_round_trip<PageStructure>("format_spread_pages.json");
  // These two assertions guard the indexing below, which reaches the second spread and the second
  // parent.
  ASSERT_EQ(s.spreads.size(), 3u);
  ASSERT_EQ(s.parents.size(), 2u);
  EXPECT_EQ(s.spreads[1]->pages.size(), 2u);
  EXPECT_EQ(s.spreads[1]->pages[1].side, PageSide::kRight);
  EXPECT_FALSE(s.spreads[1]->allow_shuffle);
  EXPECT_EQ(s.spreads[1]->items.size(), 1u);
  // The second parent is the one based on another. Its parent information is itself optional,
  // hence the second arrow.
  EXPECT_EQ(s.parents[1]->parent->based_on, 1u);
  // Using at() makes a missing section raise an exception here, since the number of sections is
  // not asserted first.
  EXPECT_EQ(s.sections.at(1).prefix, "A-");
  // After the round trip no other handle still refers to the first spread, so what was read has a
  // single owner.
  EXPECT_FALSE(s.spreads[0].is_shared());
}

}  // namespace
}  // namespace qw::doc

namespace qw::doc {
namespace {

TEST(FormatSpreadRef, ReadsAndWritesTaggedIndex) {
  auto r = json::decode_text<SpreadRef>(R"({"kind": "parent", "index": 2})");
  // The assertion must come before the dereference below, and it prints the reading error if there
  // is one.
  ASSERT_TRUE(r) << r.error().message;
  // Comparing with the value made by parent(2) checks the kind and the index together.
  EXPECT_EQ(*r, SpreadRef::parent(2));
  EXPECT_EQ(*json::encode_compact(SpreadRef::doc(3)), R"({"kind":"doc","index":3})");
  auto bad = json::decode_text<SpreadRef>("7");
  ASSERT_FALSE(bad);
  // The test looks for part of the message, so it fixes what was expected but not the words around
  // it.
  EXPECT_NE(bad.error().message.find("expected adjacently tagged enum SpreadRef"), std::string::npos)
      << bad.error().message;
  // An index cannot be negative. Here the failure alone is checked, not its wording.
  auto negative = json::decode_text<SpreadRef>(R"({"kind": "doc", "index": -1})");
  EXPECT_FALSE(negative);
}

}  // namespace
}  // namespace qw::doc
