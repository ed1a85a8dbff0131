// Form fields, live captions, media options and button actions of page
// items, and the document's hyperlinks and bookmarks, in document.json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_item_support.hpp"
#include "qw/doc/interactive_json.hpp"

namespace qw::doc {
namespace {

using item_test::check_cases;
using item_test::From;
using item_test::read_ok;
using item_test::reread;

// kind, name and fontSize are written every time, while value, options, multiline and required
// appear only when they are not empty or not false. The second row therefore loses four members
// that were given explicitly, yet reads back to the same field.
TEST(FormatItemInteractive, FormFields) {
  // The array order is kind, name, value, options, multiline, required, fontSize. Four elements
  // are enough for the listBox row, and one is too few because name has no default. Eight elements
  // are one too many. A negative fontSize passes through unchanged.
  check_cases<FormField>({
      {R"({"kind":"textField","name":"Email"})", R"({"kind":"textField","name":"Email","fontSize":0.0})"},
      {R"({"kind":"checkBox","name":"agree","value":"","options":[],"multiline":false,"required":false})",
       R"({"kind":"checkBox","name":"agree","fontSize":0.0})"},
      {R"({"kind":"textField","name":"n","multiline":true,"required":false,"fontSize":-2})",
       R"({"kind":"textField","name":"n","multiline":true,"fontSize":-2.0})"},
      {R"(["listBox","Colour","Red",["Red","Green"]])",
       R"({"kind":"listBox","name":"Colour","value":"Red","options":["Red","Green"],"fontSize":0.0})"},
      {R"(["listBox"])", "error: invalid length 1, expected struct FormField with 7 elements"},
      {"[]", "error: invalid length 0, expected struct FormField with 7 elements"},
      {R"(["listBox","a","",[],false,false,0,1])", "error: invalid length 8, expected fewer elements in array"},
      {R"({"kind":"checkBox"})", "error: missing field `name`"},
      {R"({"name":"x"})", "error: missing field `kind`"},
      {R"({"kind":"button","name":"x"})",
       "error: unknown variant `button`, expected one of `textField`, `checkBox`, `comboBox`, `listBox`, "
       "`signature`"},
      {R"({"kind":"textField","name":null})", "error: invalid type: null, expected a string"},
  });
}

TEST(FormatItemInteractive, CaptionsAndMedia) {
  // Both members are required. The template is stored as text with its braces untouched. The
  // source must be an integer of at least 0, and 12.0 is refused as floating point.
  check_cases<LiveCaption>({
      {R"({"source":12,"template":"{name}"})", R"({"source":12,"template":"{name}"})"},
      {R"([12,"{path}"])", R"({"source":12,"template":"{path}"})"},
      {R"({"source":12})", "error: missing field `template`"},
      {R"({"source":12.0,"template":"{name}"})", "error: invalid type: floating point `12.0`, expected u64"},
      {R"({"source":-1,"template":""})", "error: invalid value: integer `-1`, expected u64"},
      {"[12]", "error: invalid length 1, expected struct LiveCaption with 2 elements"},
  });
  // Only poster may be null, which counts as unset and is not written back. The three flags
  // default to false and are written even then, but they refuse null.
  check_cases<MediaOptions>({
      {"{}", R"({"playOnPageLoad":false,"loop":false,"controls":false})"},
      {"[]", R"({"playOnPageLoad":false,"loop":false,"controls":false})"},
      {R"({"poster":null})", R"({"playOnPageLoad":false,"loop":false,"controls":false})"},
      {R"([true,false,true,4])", R"({"playOnPageLoad":true,"loop":false,"controls":true,"poster":4})"},
      {R"({"loop":null})", "error: invalid type: null, expected a boolean"},
      {"true", "error: invalid type: boolean `true`, expected struct MediaOptions"},
  });
}

TEST(FormatItemInteractive, ButtonActions) {
  // The tag may stand after the members, as in the first row. Kinds without members ignore a stray
  // "page" in an object, but ["goToNextPage",1] fails because its element has nowhere to go. The
  // two kinds with a member require it, and the array error names the variant, with a length that
  // leaves out the tag.
  check_cases<ButtonAction>({
      {R"({"page":3,"kind":"goToPage"})", R"({"kind":"goToPage","page":3})"},
      {R"(["goToPage",4])", R"({"kind":"goToPage","page":4})"},
      {R"({"kind":"goToFirstPage","page":3})", R"({"kind":"goToFirstPage"})"},
      {R"({"kind":"goToPreviousPage"})", R"({"kind":"goToPreviousPage"})"},
      {R"({"kind":"goToUrl","url":"https://example.org/a?b=1"})", R"({"kind":"goToUrl","url":"https://example.org/a?b=1"})"},
      // Stored as given: which schemes an export writes is its own decision.
      {R"({"kind":"goToUrl","url":"javascript:run"})", R"({"kind":"goToUrl","url":"javascript:run"})"},
      {R"({"kind":"goToPage"})", "error: missing field `page`"},
      {R"({"kind":"goToUrl"})", "error: missing field `url`"},
      {R"({"page":2})", "error: missing field `kind`"},
      {"[]", "error: missing field `kind`"},
      {R"(["goToPage"])", "error: invalid length 0, expected struct variant ButtonAction::GoToPage with 1 element"},
      {R"(["goToUrl"])", "error: invalid length 0, expected struct variant ButtonAction::GoToUrl with 1 element"},
      {R"(["goToNextPage",1])", "error: invalid length 1, expected 0 elements in sequence"},
      {R"({"kind":"goToPage","page":-1})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"kind":"goToPage","page":1.5})", "error: invalid type: floating point `1.5`, expected usize"},
      {R"({"kind":2})", "error: invalid type: integer `2`, expected variant identifier"},
      {"\"goToNextPage\"", "error: invalid type: string \"goToNextPage\", expected internally tagged enum ButtonAction"},
  });
  // Read from the collected copy, the tag may be an index, so the {"kind":2} refused above now
  // gives goToLastPage. There are six kinds, with indexes 0 to 5, and 6 is the first one out of
  // range.
  check_cases<ButtonAction>(
      {
          {R"({"kind":2})", R"({"kind":"goToLastPage"})"},
          {R"({"kind":6})", "error: invalid value: integer `6`, expected variant index 0 <= i < 6"},
      },
      From::kCollected);
}

TEST(FormatItemInteractive, HyperlinksAndBookmarks) {
  // Source and destination each accept their array form inside either form of the link:
  // ["text",3,0,4] is story 3 from 0 to 4. Members are read in the order they stand, so the source
  // without "start" is reported although a complete destination follows it.
  check_cases<Hyperlink>({
      {R"({"id":1,"name":"Home","source":{"kind":"item","id":5},"dest":{"kind":"url","value":"https://x.org"}})",
       R"({"id":1,"name":"Home","source":{"kind":"item","id":5},"dest":{"kind":"url","value":"https://x.org"}})"},
      {R"([2,"Back",["text",3,0,4],["page",0]])",
       R"({"id":2,"name":"Back","source":{"kind":"text","story":3,"start":0,"end":4},"dest":{"kind":"page","value":0}})"},
      {R"({"id":1,"name":"a","source":{"kind":"text","story":3},"dest":["email","a@b.c"]})", "error: missing field `start`"},
      {R"({"id":1,"name":"a","source":{"kind":"item","id":5},"dest":{"kind":"page"}})", "error: missing field `value`"},
      {R"({"id":1,"name":"a","source":{"kind":"item","id":5}})", "error: missing field `dest`"},
      // Ids and stories are "u64" in messages, positions and pages "usize".
      {R"({"id":-1,"name":"a","source":{"kind":"item","id":5},"dest":["page",0]})",
       "error: invalid value: integer `-1`, expected u64"},
      {R"({"id":1,"name":"a","source":{"kind":"text","story":3,"start":-1,"end":4},"dest":["page",0]})",
       "error: invalid value: integer `-1`, expected usize"},
      {R"({"id":1,"name":"a","source":{"kind":"text","story":3,"start":0,"end":1.5},"dest":["page",0]})",
       "error: invalid type: floating point `1.5`, expected usize"},
      {R"({"id":1,"name":"a","source":{"kind":"item","id":5},"dest":{"kind":"page","value":-1}})",
       "error: invalid value: integer `-1`, expected usize"},
  });
  // Three levels, A over B over C, so that the recursion is checked below the first child. C gives
  // an explicit empty list, which must not come back when the tree is written.
  Bookmark tree = read_ok<Bookmark>(
      R"({"name":"A","page":0,"children":[{"name":"B","page":1,"children":[{"name":"C","page":2,"children":[]}]}]})");
  // Both size checks must stop the test on failure, since the lines below index children[0] at two
  // levels.
  ASSERT_EQ(tree.children.size(), 1u);
  ASSERT_EQ(tree.children[0].children.size(), 1u);
  EXPECT_EQ(*json::encode_compact(tree),
            R"({"name":"A","page":0,"children":[{"name":"B","page":1,"children":[{"name":"C","page":2}]}]})");
  // Equality after a pretty write and a read shows that leaving out C's empty "children" loses
  // nothing.
  EXPECT_EQ(read_ok<Bookmark>(*json::encode_pretty(tree)), tree);
  // Command results list keys in byte order.
  EXPECT_EQ(*json::to_compact(json::to_value(tree.children[0].children[0])), R"({"name":"C","page":2})");
  // The record writer above puts name and page before children, but a json value sorts its keys,
  // so children comes first here. Text from the two routes must not be compared with each other.
  EXPECT_EQ(*json::to_compact(json::to_value(tree.children[0])),
            R"({"children":[{"name":"C","page":2}],"name":"B","page":1})");
  EXPECT_EQ(reread<Bookmark>(R"({"name":"A"})"), "error: missing field `page`");
  EXPECT_EQ(reread<Bookmark>(R"({"name":"A","page":-2})"), "error: invalid value: integer `-2`, expected usize");
}

// The three shapes the link records take: a source tagged by its "kind"
// beside its members, a destination whose "kind" and "value" come in either
// order, and the bookmark's optional children; arrays go by position.
TEST(FormatItemInteractive, LinkSourcesDestinationsAndBookmarkArrays) {
  // The value may come before the kind that decides its type: page needs an unsigned integer, so
  // "3" in quotes fails, while url takes text. Unknown members are skipped on either side. The
  // array form is exactly two elements, and here the tag counts, so ["page",3,4] is length 3.
  check_cases<HyperlinkDest>({
      {R"({"value":2,"kind":"page"})", R"({"kind":"page","value":2})"},
      {R"({"note":0,"kind":"url","value":"x","after":[1]})", R"({"kind":"url","value":"x"})"},
      {R"({"value":"x"})", "error: missing field `kind`"},
      {R"({"kind":"url"})", "error: missing field `value`"},
      {R"({"kind":"page","value":"3"})", "error: invalid type: string \"3\", expected usize"},
      {R"({"kind":"link","value":"x"})", "error: unknown variant `link`, expected one of `url`, `email`, `page`"},
      {R"(["page",3])", R"({"kind":"page","value":3})"},
      {"[]", "error: invalid length 0, expected adjacently tagged enum HyperlinkDest"},
      {R"(["page"])", "error: invalid length 1, expected adjacently tagged enum HyperlinkDest"},
      {R"(["page",3,4])", "error: invalid length 3, expected fewer elements in array"},
      {"7", "error: invalid type: integer `7`, expected adjacently tagged enum HyperlinkDest"},
  });
  // Unlike the destination, a source keeps its members beside the tag. An empty array is therefore
  // reported as a missing "kind", and lengths leave out the tag: ["item",5,6] is length 2 where 1
  // is expected. A text source needs all three of story, start and end.
  check_cases<HyperlinkSource>({
      {R"({"id":5,"kind":"item"})", R"({"kind":"item","id":5})"},
      {R"({"kind":1,"id":5})", "error: invalid type: integer `1`, expected variant identifier"},
      {R"({"id":5})", "error: missing field `kind`"},
      {R"({"kind":"text","story":3,"start":1})", "error: missing field `end`"},
      {R"(["text",3,10,25])", R"({"kind":"text","story":3,"start":10,"end":25})"},
      {"[]", "error: missing field `kind`"},
      {R"(["item"])", "error: invalid length 0, expected struct variant HyperlinkSource::Item with 1 element"},
      {R"(["text",3])", "error: invalid length 1, expected struct variant HyperlinkSource::Text with 3 elements"},
      {R"(["item",5,6])", "error: invalid length 2, expected 1 element in sequence"},
      {R"(["text",3,10,25,1])", "error: invalid length 4, expected 3 elements in sequence"},
  });
  // Only children may be left off the end of the array. The error for ["Intro"] still speaks of 3
  // elements because it counts all members, not just the required ones.
  check_cases<Bookmark>({
      {R"(["Intro",0])", R"({"name":"Intro","page":0})"},
      {R"(["Intro"])", "error: invalid length 1, expected struct Bookmark with 3 elements"},
      {R"(["Intro",0,[],1])", "error: invalid length 4, expected fewer elements in array"},
  });
  // None of the four members has a default, so a link without its destination fails in the array
  // form as it does in the object form.
  check_cases<Hyperlink>({
      {R"([1,"a",["item",5]])", "error: invalid length 3, expected struct Hyperlink with 4 elements"},
      {R"([1,"a",["item",5],["page",0],0])", "error: invalid length 5, expected fewer elements in array"},
  });
}

}  // namespace
}  // namespace qw::doc
