// The document.json form of the data-merge set-up: sources, fields,
// fingerprints, placeholders and their anchors, the merge options with
// their defaults, and the rule that leaves an untouched set-up out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "format_fixture_support.hpp"
#include "format_item_support.hpp"
#include "qw/doc/data_merge_json.hpp"

namespace qw::doc {
namespace {

using item_test::check_cases;
using item_test::read_ok;

// Other tests cut pieces out of this text by position and by key, so its spacing and key order
// matter to them. It has no limit key because an unset limit is not written.
const std::string kDefaultOptions =
    R"({"records":"all","one":1,"range":"","perPage":"single","arrange":"rows",)"
    R"("insets":[36.0,36.0,36.0,36.0],"columnSpacing":0.0,"rowSpacing":0.0,)"
    R"("fitting":"fitProportionally","center":false,"linkImages":true})";

TEST(FormatDataMerge, UntouchedSetUpIsLeftOut) {
  DataMerge m;
  EXPECT_TRUE(data_merge_is_default(m));
  EXPECT_EQ(*json::encode_compact(m), "{}");
  // The array forms give the sources, placeholders and options by position. Empty lists and an
  // empty options object amount to the defaults, so all three inputs are written as an empty
  // object.
  check_cases<DataMerge>({{"{}", "{}"}, {"[]", "{}"}, {"[[], [], {}]", "{}"}});

  // One option away from the defaults brings the options back, whole but
  // for the unset limit.
  m.options.link_images = false;
  EXPECT_FALSE(data_merge_is_default(m));
  std::string want = kDefaultOptions;
  // The 17 is the length of the text being replaced: 12 characters for the quoted key, 1 for the
  // colon and 4 for true. Working on a copy leaves the shared default text unchanged for the other
  // tests.
  want.replace(want.find(R"("linkImages":true)"), 17, R"("linkImages":false)");
  EXPECT_EQ(*json::encode_compact(m), R"({"options":)" + want + "}");

  // The limit counts: 0 differs from none; a NaN spacing never equals the
  // default, so it is kept rather than silently dropped.
  m = {};
  // A default test that treated 0 as unset would lose this limit when the document is saved.
  m.options.limit = 0;
  EXPECT_FALSE(data_merge_is_default(m));
  m = {};
  m.options.row_spacing = std::nan("");
  EXPECT_FALSE(data_merge_is_default(m));
  m = {};
  // Negative zero compares equal to 0.0, so the set-up still counts as untouched and the sign is
  // not kept when it is written.
  m.options.column_spacing = -0.0;
  EXPECT_TRUE(data_merge_is_default(m));
  // The negative spacing above has just been shown to count as default, so the added source alone
  // changes the answer. Even a source with nothing filled in must be kept.
  m.sources.push_back(DataSource{});
  EXPECT_FALSE(data_merge_is_default(m));
}

TEST(FormatDataMerge, MergeOptions) {
  // The expected texts are cut from the defaults. The opening brace and the records member with
  // its value take 16 characters, so substr(16) starts at the comma after them. The limit is the
  // last member, so its case replaces the closing brace. The positional case gives 13 values for
  // 12 members and is refused, while a short array is filled from the defaults, as [] shows.
  // Insets need exactly four numbers, and null does not stand for their default.
  check_cases<MergeOptions>({
      {"{}", kDefaultOptions},
      {"[]", kDefaultOptions},
      {R"({"records": "one"})", R"({"records":"one")" + kDefaultOptions.substr(16)},
      {R"({"limit": null})", kDefaultOptions},
      {R"({"limit": 0})", kDefaultOptions.substr(0, kDefaultOptions.size() - 1) + R"(,"limit":0})"},
      // Texts are stored as given; the merge commands check them.
      {R"({"fitting": "stretch"})",
       kDefaultOptions.substr(0, kDefaultOptions.find(R"("fitting")")) +
           R"("fitting":"stretch","center":false,"linkImages":true})"},
      {R"({"insets": [1, 2, 3]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"insets": null})", "error: invalid type: null, expected an array of length 4"},
      {R"({"one": -1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"limit": 1.5})", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"center": "yes"})", "error: invalid type: string \"yes\", expected a boolean"},
      {"[" + std::string(R"("all",1,"","single","rows",[0,0,0,0],0,0,"none",false,true,null,1])"),
       "error: invalid length 13, expected fewer elements in array"},
      {"0", "error: invalid type: integer `0`, expected struct MergeOptions"},
  });
  // The fields are checked directly as well, so a default that was wrong in the record but right
  // in the text would be noticed.
  MergeOptions o = read_ok<MergeOptions>(R"({"limit": 12})");
  EXPECT_EQ(o.records, "all");
  EXPECT_EQ(o.per_page, "single");
  EXPECT_EQ(o.arrange, "rows");
  EXPECT_EQ(o.fitting, "fitProportionally");
  EXPECT_EQ(o.limit, 12u);
}

TEST(FormatDataMerge, SourcesFieldsAndFingerprints) {
  // In a positional source, missing members with defaults are filled in, and the length in the
  // error is the position of the first required member that is absent. [2] passes over path and
  // relativePath and fails at name, position 3. With the name given, delimiter and sheet are
  // filled and it fails at fields, position 6. Delimiter and status are written even at their
  // defaults; unset texts, an unset fingerprint and empty warnings are left out.
  check_cases<DataSource>({
      {R"({"id": 2, "name": "people.csv", "fields": [], "rows": []})",
       R"({"id":2,"name":"people.csv","delimiter":"comma","fields":[],"rows":[],"status":"ok"})"},
      {R"({"id": 2, "path": null, "name": "p", "fields": [{"name": "Photo", "kind": "image"}],)"
       R"( "rows": [["a.png"]], "fingerprint": {"size": 10, "mtime": -5}, "warnings": ["short row 3"]})",
       R"({"id":2,"name":"p","delimiter":"comma","fields":[{"name":"Photo","kind":"image"}],"rows":[["a.png"]],)"
       R"("fingerprint":{"size":10,"mtime":-5},"status":"ok","warnings":["short row 3"]})"},
      {R"([2, "/d/p.tsv", "p.tsv", "p", "tab", "Sheet1", [["Code", "qr"]], [], null, "modified"])",
       R"({"id":2,"path":"/d/p.tsv","relativePath":"p.tsv","name":"p","delimiter":"tab","sheet":"Sheet1",)"
       R"("fields":[{"name":"Code","kind":"qr"}],"rows":[],"status":"modified"})"},
      {R"([2, null, null, "p"])", "error: invalid length 6, expected struct DataSource with 11 elements"},
      {"[2]", "error: invalid length 3, expected struct DataSource with 11 elements"},
      {"[]", "error: invalid length 0, expected struct DataSource with 11 elements"},
      {R"({"id": 2, "fields": [], "rows": []})", "error: missing field `name`"},
      {R"({"id": 2, "name": "p", "fields": [], "rows": [[1]]})", "error: invalid type: integer `1`, expected a string"},
      {R"({"id": 2, "name": "p", "fields": [], "rows": [], "delimiter": "pipe"})",
       "error: unknown variant `pipe`, expected one of `comma`, `tab`, `semicolon`"},
      {R"({"id": 2, "name": "p", "fields": [], "rows": [], "status": "gone"})",
       "error: unknown variant `gone`, expected one of `ok`, `missing`, `modified`"},
  });
  // The size is unsigned and the time signed, so a negative number fits the time but not the size.
  // 9223372036854775807 is the largest signed 64-bit value, and one more is refused instead of
  // wrapping round.
  check_cases<Fingerprint>({
      {R"({"size": 0, "mtime": 9223372036854775807})", R"({"size":0,"mtime":9223372036854775807})"},
      {R"({"size": -5, "mtime": 0})", "error: invalid value: integer `-5`, expected u64"},
      {R"({"size": 1, "mtime": 9223372036854775808})",
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"size": 1.0, "mtime": 0})", "error: invalid type: floating point `1.0`, expected u64"},
      {"[1]", "error: invalid length 1, expected struct Fingerprint with 2 elements"},
      {R"({"size": 1})", "error: missing field `mtime`"},
  });
  // Both members are required, so a field without a kind is an error and does not become a text
  // field.
  check_cases<DataField>({
      {R"(["Name", "text"])", R"({"name":"Name","kind":"text"})"},
      {R"({"name": "Clip", "kind": "video"})", "error: unknown variant `video`, expected one of `text`, `image`, `qr`"},
      {R"(["Name"])", "error: invalid length 1, expected struct DataField with 2 elements"},
  });
}

TEST(FormatDataMerge, PlaceholdersAndAnchors) {
  // The kind decides which other members are read. It may stand anywhere in an object but must
  // come first in an array, and it is written first. The length in an error leaves it out:
  // ["text", 3, 10] reports 2, because two of the three members after the kind were given.
  check_cases<PlaceholderAnchor>({
      {R"({"kind": "item", "id": 41})", R"({"kind":"item","id":41})"},
      {R"(["item", 41])", R"({"kind":"item","id":41})"},
      {R"({"end": 14, "story": 3, "kind": "text", "start": 10})", R"({"kind":"text","story":3,"start":10,"end":14})"},
      {R"(["text", 3, 10, 14])", R"({"kind":"text","story":3,"start":10,"end":14})"},
      {R"({"kind": "text", "story": 3, "start": 10})", "error: missing field `end`"},
      {R"(["text", 3, 10])", "error: invalid length 2, expected struct variant PlaceholderAnchor::Text with 3 elements"},
      {R"(["item"])", "error: invalid length 0, expected struct variant PlaceholderAnchor::Item with 1 element"},
      {R"({"id": 41})", "error: missing field `kind`"},
      {"[]", "error: missing field `kind`"},
      {R"({"kind": "frame", "id": 41})", "error: unknown variant `frame`, expected `text` or `item`"},
      {R"("item")", "error: invalid type: string \"item\", expected internally tagged enum PlaceholderAnchor"},
  });
  // A positional anchor can sit inside a positional placeholder. The roles include hyperlink,
  // which is not among the field kinds, so the two lists of names must be kept apart.
  check_cases<Placeholder>({
      {R"([8, 2, "Photo", "image", ["item", 41]])",
       R"({"id":8,"sourceId":2,"field":"Photo","role":"image","anchor":{"kind":"item","id":41}})"},
      {R"({"id": 8, "sourceId": 2, "field": "Photo", "role": "image"})", "error: missing field `anchor`"},
      {R"([8, 2, "Photo", "image"])", "error: invalid length 4, expected struct Placeholder with 5 elements"},
      {R"([8, 2, "Photo", "video", ["item", 41]])",
       "error: unknown variant `video`, expected one of `text`, `image`, `qr`, `hyperlink`"},
  });
  // A list may be left out, but null does not stand for an empty one. The fourth element is
  // refused because the set-up has three members.
  check_cases<DataMerge>({
      {R"({"sources": null})", "error: invalid type: null, expected a sequence"},
      {R"({"placeholders": {}})", "error: invalid type: map, expected a sequence"},
      {"[[], [], {}, 1]", "error: invalid length 4, expected fewer elements in array"},
      {"null", "error: invalid type: null, expected struct DataMerge"},
  });
}

TEST(FormatDataMerge, FullySetSetUpRoundTripsByteForByte) {
  // The helper hands back the record it read, so the checks below look at values that came from
  // the fixture.
  DataMerge m = fixture_test::expect_round_trip<DataMerge>("format_spread_data_merge.json");
  // The assertion stops the test before the next line would index an empty list.
  ASSERT_EQ(m.sources.size(), 1u);
  // An unset sheet must stay unset, not become an empty name.
  EXPECT_FALSE(m.sources[0].sheet);
  EXPECT_EQ(m.placeholders.at(0).anchor.kind(), PlaceholderAnchorKind::kText);
  EXPECT_EQ(m.options.limit, 20u);
}

}  // namespace
}  // namespace qw::doc
