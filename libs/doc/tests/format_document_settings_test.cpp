// document.json form of the document settings and the document-level
// records beside them: defaults of missing keys, omissions, array forms and
// the exact error texts.
#include <gtest/gtest.h>

#include "format_item_support.hpp"
#include "qw/doc/document_records_json.hpp"
#include "qw/doc/settings_json.hpp"

namespace qw::doc {
namespace {

using item_test::Case;
using item_test::check_cases;
using item_test::read_ok;

// Holds 24 keys; the right-to-left binding, the lists and the primary story are absent because
// they are written only when set. The test below cuts this text by position, so intent has to stay
// first and glyphFallback last.
constexpr std::string_view kDefaultSettings =
    R"({"intent":"print","pageWidth":612.0,"pageHeight":792.0,"facingPages":true,)"
    R"("primaryTextFrame":false,"bleed":[0.0,0.0,0.0,0.0],"slug":[0.0,0.0,0.0,0.0],)"
    R"("horizontalUnits":"picas","verticalUnits":"picas",)"
    R"("baselineGrid":{"start":36.0,"increment":12.0,"relativeTo":"topOfPage","color":[140,205,230],"viewThreshold":0.75},)"
    R"("grid":{"horizontal":72.0,"vertical":72.0,"subdivisions":8,"color":[200,200,200],"inBack":true},)"
    R"("pasteboard":[72.0,72.0],"marginColor":[255,56,255],"columnColor":[166,40,255],)"
    R"("bleedColor":[255,72,103],"slugColor":[100,188,221],"keyboardIncrement":1.0,)"
    R"("chapterNumber":1,"globalLight":120.0,)"
    R"("advancedType":{"superscriptSize":58.3,"superscriptPosition":33.3,"subscriptSize":58.3,"subscriptPosition":33.3},)"
    R"("blendSpace":"cmyk","overprintBlack":true,"trackChanges":false,"glyphFallback":true})";

// Each row pairs an input with the compact text written back after reading, or with "error: " and
// the message.
TEST(FormatDocumentSettings, DefaultsOmissionsAndErrors) {
  // A string copy, so rows can be assembled from pieces. The opening brace with the print intent
  // takes 17 characters, so substr(17) continues at the comma after it; dropping the last 5
  // removes "true}" to make room for "false}".
  const std::string d(kDefaultSettings);
  // An empty object and an empty array both give the defaults, and the unknown key pageSize is
  // ignored. An enum may also be a map with a single key, but its spelling is case-sensitive.
  // Fixed-size arrays must have the exact length. Integer fields refuse 255.0 and 2.0 although
  // these are whole, while the length fields accept integers in the array form below. Null is
  // accepted for the optional primaryStory but not for a record such as baselineGrid.
  check_cases<DocSettings>({
      {"{}", d},
      {"[]", d},
      {R"({"pageSize": [1, 2], "glyphFallback": false})",
       d.substr(0, d.size() - 5) + "false}"},
      {R"({"intent": {"web": null}})", R"({"intent":"web")" + d.substr(17)},
      {R"({"intent": "Web"})",
       "error: unknown variant `Web`, expected one of `print`, `web`, `mobile`"},
      {R"({"primaryStory": null})", d},
      {R"({"pageWidth": "612"})", "error: invalid type: string \"612\", expected f64"},
      {R"({"marginColor": [255, 0]})", "error: invalid length 2, expected an array of length 3"},
      {R"({"marginColor": [255, 0, 0, 0]})", "error: invalid length 4, expected fewer elements in array"},
      {R"({"marginColor": [256, 0, 0]})", "error: invalid value: integer `256`, expected u8"},
      {R"({"marginColor": [255.0, 0, 0]})", "error: invalid type: floating point `255.0`, expected u8"},
      {R"({"bleed": [3, 3, 3]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"pasteboard": 72})", "error: invalid type: integer `72`, expected a tuple of size 2"},
      {R"({"chapterNumber": 2.0})", "error: invalid type: floating point `2.0`, expected u32"},
      {R"({"chapterNumber": -1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"lists": {}})", "error: invalid type: map, expected a sequence"},
      {R"({"baselineGrid": null})", "error: invalid type: null, expected struct BaselineGrid"},
      {"5", "error: invalid type: integer `5`, expected struct DocSettings"},
  });
  // The array form: 27 elements read every field, 28 are one too many, and a
  // short array leaves glyph fallback on.
  const std::string all27 =
      R"(["web",612,792,true,true,false,[0,0,0,0],[0,0,0,0],"picas","picas",{},{},[72,72],)"
      R"([1,2,3],[1,2,3],[1,2,3],[1,2,3],1,[],7,1,120,{},"rgb",true,false,false)";
  // The closing bracket is left off the shared text so that it can be closed here or extended by
  // one element below. The last value is false, the opposite of the default, which proves that the
  // 27th element is really read.
  EXPECT_FALSE(read_ok<DocSettings>(all27 + "]").glyph_fallback);
  // The story is the 20th element, after the empty list, so a field read out of place would show
  // up here.
  EXPECT_EQ(read_ok<DocSettings>(all27 + "]").primary_story, StoryId{7});
  check_cases<DocSettings>({{all27 + ",0]", "error: invalid length 28, expected fewer elements in array"}});
  // The same values with the last one gone, leaving 26, and null in the story's place. A missing
  // trailing element takes the field's own default, true, and not the false of an empty boolean.
  EXPECT_TRUE(read_ok<DocSettings>(R"(["web",612,792,true,true,false,[0,0,0,0],[0,0,0,0],"picas","picas",{},{},[72,72],[1,2,3],[1,2,3],[1,2,3],[1,2,3],1,[],null,1,120,{},"rgb",true,false])").glyph_fallback);
}

TEST(FormatDocumentSettings, ConditionalKeysAndMemberRecords) {
  DocSettings s;
  // The three conditional keys are absent here. Once all of them are set the count rises to 27,
  // the length of the array form.
  EXPECT_EQ(json::to_value(s).size(), 24u);
  s.right_to_left_binding = true;
  s.lists = {NumberedList{"Figures", true}};
  s.primary_story = StoryId{9};
  json::Value v = json::to_value(s);
  EXPECT_EQ(v.size(), 27u);
  EXPECT_EQ(v["primaryStory"], json::Value(9));
  // Reads from the tree instead of from text, so the three added fields have to survive without a
  // trip through the parser.
  auto back = doc_settings_from_value(v);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);

  // This is the largest 32-bit unsigned value, 2^32 - 1, and it must come through without
  // wrapping.
  EXPECT_EQ(read_ok<DocSettings>(R"({"chapterNumber": 4294967295})").chapter_number, 4294967295u);
  // Elements fill the fields in order and the rest keep their defaults, as view_threshold shows.
  // This works because every field of the record has a default; records with required fields
  // refuse a short array.
  const BaselineGrid g = read_ok<BaselineGrid>("[24, 14]");
  EXPECT_EQ(g.start, 24);
  EXPECT_EQ(g.increment, 14);
  EXPECT_EQ(g.view_threshold, 0.75);
  EXPECT_EQ(read_ok<NumberedList>("{}"), NumberedList{});
  EXPECT_EQ(read_ok<AdvancedType>(R"({"superscriptSize": 60})").superscript_size, 60.0);
  // The record has five fields, so a sixth element is an error and is not ignored, unlike an
  // unknown key in the object form.
  check_cases<DocumentGrid>({
      {R"({"subdivisions": 8.0})", "error: invalid type: floating point `8.0`, expected u32"},
      {"[1,2,3,[1,2,3],true,6]", "error: invalid length 6, expected fewer elements in array"},
  });
  // With two variants the message joins the names with "or"; with three or more, as for intent, it
  // says "expected one of".
  check_cases<BaselineGrid>({
      {R"({"relativeTo": "TopOfPage"})",
       "error: unknown variant `TopOfPage`, expected `topOfPage` or `topMargin`"},
  });
}

TEST(FormatDocumentRecords, LayersConditionsInksXmlArticles) {
  // The flags have defaults, the name does not. In the array form its absence is reported as
  // length 1, the index of the missing name, along with the total of 8 elements.
  check_cases<Layer>({
      {R"({"id": 3, "name": "Text", "color": [1, 2, 3]})",
       R"({"id":3,"name":"Text","color":[1,2,3],"visible":true,"locked":false,"printable":true,"showGuides":true,"suppressWrapWhenHidden":false})"},
      {R"({"id": 3})", "error: missing field `name`"},
      {"[3]", "error: invalid length 1, expected struct Layer with 8 elements"},
      {"true", "error: invalid type: boolean `true`, expected struct Layer"},
  });
  // Unlike a layer, a condition has no default for visible and must state it.
  check_cases<Condition>({
      {R"({"name": "A", "color": [1, 2, 3]})", "error: missing field `visible`"},
      {R"(["A", [1, 2, 3], false])", R"({"name":"A","color":[1,2,3],"visible":false})"},
  });
  // Aliases are a list of pairs and not a map, so two pairs that start with "A" both survive, in
  // their order.
  check_cases<InkManager>({
      {"[]", R"({"allToProcess":false,"toProcess":[],"aliases":[]})"},
      {R"({"aliases": [["A", "B"], ["A", "C"]]})",
       R"({"allToProcess":false,"toProcess":[],"aliases":[["A","B"],["A","C"]]})"},
      {R"({"aliases": [["A"]]})", "error: invalid length 1, expected a tuple of size 2"},
  });
  // The dtd is written only when there is one; the other three members appear even when empty.
  check_cases<XmlSettings>({
      {"{}", R"({"root":"","tags":[],"styleMap":[]})"},
      {R"({"dtd": "<!ELEMENT a ANY>"})", R"({"root":"","tags":[],"styleMap":[],"dtd":"<!ELEMENT a ANY>"})"},
  });
  check_cases<XmlTag>({{"[\"p\"]", "error: invalid length 1, expected struct XmlTag with 2 elements"}});
  // The export flag defaults to true and is always written, while a missing items list is an error
  // and not an empty article.
  check_cases<Article>({
      {R"(["Story", [4, 5]])", R"({"name":"Story","items":[4,5],"export":true})"},
      {R"({"name": "A"})", "error: missing field `items`"},
  });
}

TEST(FormatDocumentRecords, Assets) {
  // Page 0 and a null link are dropped on writing, so a file that states them comes back shorter.
  // When present, pixels is written before page whatever the order read. In the last row the wrong
  // type of the first element is reported before the missing ones are noticed.
  check_cases<Asset>({
      {R"({"id": 7, "name": "a.png", "mime": "image/png", "page": 0, "link": null})",
       R"({"id":7,"name":"a.png","mime":"image/png"})"},
      {R"({"id": 7, "name": "a.pdf", "mime": "application/pdf", "page": 2, "pixels": [10, 20]})",
       R"({"id":7,"name":"a.pdf","mime":"application/pdf","pixels":[10,20],"page":2})"},
      {R"({"id": 7, "name": "a", "mime": "x", "page": -1})",
       "error: invalid value: integer `-1`, expected u32"},
      {R"({"id": 7, "name": "a", "mime": "x", "pixels": [1]})",
       "error: invalid length 1, expected a tuple of size 2"},
      {R"(["7"])", "error: invalid type: string \"7\", expected u64"},
  });
  EXPECT_FALSE(read_ok<Asset>(R"({"id": 7, "name": "a", "mime": "x"})").link.has_value());
}

TEST(FormatDocumentRecords, TableOfContents) {
  // Two elements stop before entries, which is required, so the index 2 is reported. titleStyle is
  // written only when set.
  check_cases<Toc>({
      {R"({"story": 5, "title": "Contents", "entries": []})",
       R"({"story":5,"title":"Contents","entries":[],"pageNumbers":false})"},
      {R"([5, "Contents"])", "error: invalid length 2, expected struct Toc with 5 elements"},
      {R"({"story": 5, "title": "C", "entries": [], "titleStyle": "T"})",
       R"({"story":5,"title":"C","entries":[],"pageNumbers":false,"titleStyle":"T"})"},
  });
  // Only style is required, so a one-element array is complete and an empty one fails at index 0.
  // The level is an 8-bit unsigned value: 256 is one past its range, and 2.5 is refused and not
  // rounded.
  check_cases<TocEntry>({
      {R"({"style": "Heading"})", R"({"style":"Heading","level":1,"pageNumber":"after"})"},
      {R"({"style": "H", "entryStyle": null, "pageNumber": "none"})",
       R"({"style":"H","level":1,"pageNumber":"none"})"},
      {R"({"style": "H", "level": 256})", "error: invalid value: integer `256`, expected u8"},
      {R"({"style": "H", "level": 2.5})", "error: invalid type: floating point `2.5`, expected u8"},
      {"[]", "error: invalid length 0, expected struct TocEntry with 5 elements"},
      {"{}", "error: missing field `style`"},
      {R"(["[Basic Paragraph]"])", R"({"style":"[Basic Paragraph]","level":1,"pageNumber":"after"})"},
  });
}

TEST(FormatDocumentRecords, TextVariables) {
  // The fields of the chosen type sit beside name in one object, so there is no array form. Keys
  // of another type are ignored without a check of their value: "text": 5 passes for
  // chapterNumber. The type may be a number from 0 to 7, where 4 gives creationDate, but use takes
  // only a name or a map with one key. before may be missing, yet an explicit null is an error.
  check_cases<TextVariable>({
      {R"({"name": "Updated", "type": "modificationDate", "format": "MM/dd/yy"})",
       R"({"name":"Updated","type":"modificationDate","format":"MM/dd/yy"})"},
      {R"({"name": "X", "type": 4, "format": "yy"})", R"({"name":"X","type":"creationDate","format":"yy"})"},
      {R"({"name": "X", "type": 8})", "error: invalid value: integer `8`, expected variant index 0 <= i < 8"},
      {R"({"name": "X", "type": "custom"})", "error: missing field `text`"},
      {R"({"name": "X", "type": "lastPageNumber"})", R"({"name":"X","type":"lastPageNumber","section":false})"},
      {R"({"type": "custom", "text": "a"})", "error: missing field `name`"},
      {R"({"name": "X", "text": "a"})", "error: missing field `type`"},
      {R"(["X", "custom", "a"])", "error: invalid type: sequence, expected struct TextVariable"},
      {R"({"name": "C", "type": "chapterNumber", "text": 5})", R"({"name":"C","type":"chapterNumber"})"},
      {R"({"name": "F", "type": "fileName", "format": 1})", R"({"name":"F","type":"fileName","extension":false})"},
      {R"({"name": "X", "type": "custom", "text": "a", "after": "!"})",
       R"({"name":"X","type":"custom","text":"a","after":"!"})"},
      {R"({"name": "X", "type": "custom", "text": "a", "before": null})",
       "error: invalid type: null, expected a string"},
      {R"({"name": "H", "type": "runningHeader", "style": "Heading", "use": "lastOnPage", "character": true, "before": "— "})",
       R"({"name":"H","type":"runningHeader","style":"Heading","use":"lastOnPage","character":true,"before":"— "})"},
      {R"({"name": "H", "type": "runningHeader", "style": "S", "use": {"lastOnPage": {}}})",
       R"({"name":"H","type":"runningHeader","style":"S","use":"lastOnPage","character":false})"},
      {R"({"name": "H", "type": "runningHeader", "style": "S", "use": {}})",
       "error: invalid value: map, expected map with a single key"},
      {R"({"name": "H", "type": "runningHeader", "style": "S", "use": 1})",
       "error: invalid type: integer `1`, expected string or map"},
  });
}

}  // namespace
}  // namespace qw::doc
