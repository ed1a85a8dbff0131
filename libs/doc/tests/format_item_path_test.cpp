// An item's path (sub-paths of anchors with their handles) and its corner
// options in document.json.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "format_item_support.hpp"
#include "qw/doc/path_json.hpp"

namespace qw::doc {
namespace {

using item_test::check_cases;
using item_test::read_ok;
using item_test::reread;

// A handle is stored as an absolute point. If it is missing or null it takes the value of `p`, and
// a handle equal to `p` is dropped on writing, as is the kind `Corner`. In the fourth row `in`
// equals `p` [1,1] and disappears together with the kind, while `out` [2,1] stays.
TEST(FormatItemPath, AnchorsLeaveOutHandlesOnTheirPoint) {
  // The array form takes its elements in the order p, in, out, kind, so [[10,20],null,[12,20]]
  // leaves `in` on the point and sets `out`. Elements after `p` may be left off, but an empty
  // array fails because `p` is required.
  check_cases<AnchorRepr>({
      {R"({"p":[3,4]})", R"({"p":[3.0,4.0]})"},
      {R"({"p":{"x":3,"y":4}})", R"({"p":[3.0,4.0]})"},
      {R"({"p":[0,0],"in":null,"kind":"Smooth"})", R"({"p":[0.0,0.0],"kind":"Smooth"})"},
      {R"({"p":[1,1],"in":[1,1],"out":[2,1],"kind":"Corner"})", R"({"p":[1.0,1.0],"out":[2.0,1.0]})"},
      {R"([[10,20],null,[12,20]])", R"({"p":[10.0,20.0],"out":[12.0,20.0]})"},
      {R"({"p":[0,0],"kind":{"Smooth":null}})", R"({"p":[0.0,0.0],"kind":"Smooth"})"},
      {R"({"p":{"x":3}})", "error: missing field `y`"},
      {R"({"p":[3]})", "error: invalid length 1, expected a point as [x, y] or {\"x\": x, \"y\": y}"},
      {R"({"p":"3,4"})", "error: invalid type: string \"3,4\", expected a point as [x, y] or {\"x\": x, \"y\": y}"},
      {R"({"in":[1,1]})", "error: missing field `p`"},
      {"[]", "error: invalid length 0, expected struct AnchorRepr with 4 elements"},
      {R"({"p":[0,0],"kind":"corner"})", "error: unknown variant `corner`, expected `Corner` or `Smooth`"},
      {R"({"p":[0,0],"kind":""})", "error: unknown variant ``, expected `Corner` or `Smooth`"},
      {R"([[0,0],null,null,"Smooth",1])", "error: invalid length 5, expected fewer elements in array"},
      {"5", "error: invalid type: integer `5`, expected struct AnchorRepr"},
  });
  // Written text cannot show what an omitted handle holds in memory, so the struct itself is
  // compared here: the null `in` and the absent `out` both end up on the point.
  AnchorRepr a = read_ok<AnchorRepr>(R"({"p":[0,0],"in":null,"kind":"Smooth"})");
  EXPECT_EQ(a, (AnchorRepr{{0, 0}, {0, 0}, {0, 0}, AnchorKind::kSmooth}));
  // The writer compares exactly: a handle 1e-12 away is written.
  AnchorRepr near{{5, 5}, {5 + 1e-12, 5}, {5, 5}, AnchorKind::kCorner};
  // Doubles near 5 lie about 9e-16 apart, so 5 + 1e-12 is a distinct value. A comparison with a
  // tolerance would drop this handle and lose it on saving.
  std::string out = *json::encode_compact(near);
  EXPECT_NE(out.find(R"("in")"), std::string::npos) << out;
  // Equality after reading back also requires the number to be written with enough digits to
  // restore the same double.
  EXPECT_EQ(read_ok<AnchorRepr>(out), near);
}

TEST(FormatItemPath, PathsAndSubPaths) {
  PathData rect{{SubPath{{AnchorRepr::corner({0, 0}), AnchorRepr::corner({100, 0}),
                          AnchorRepr::corner({100, 50}), AnchorRepr::corner({0, 50})},
                         true}}};
  EXPECT_EQ(*json::encode_compact(rect),
            R"({"subpaths":[{"anchors":[{"p":[0.0,0.0]},{"p":[100.0,0.0]},{"p":[100.0,50.0]},{"p":[0.0,50.0]}],)"
            R"("closed":true}]})");
  // An empty path still writes its `subpaths` member, because the reader refuses `{}` for lack of
  // it.
  EXPECT_EQ(*json::encode_pretty(PathData{}), "{\n  \"subpaths\": []\n}");
  // The five opening brackets of the second row are, from outside in: the path as an array, its
  // list of sub-paths, one sub-path as an array, its list of anchors, and one anchor as an array
  // whose first element is the keyed point. `closed` is left out there and becomes false, yet an
  // explicit null for it is refused.
  check_cases<PathData>({
      {R"({"subpaths":[]})", R"({"subpaths":[]})"},
      {R"([[[[[{"x":1,"y":2}]]]]])", R"({"subpaths":[{"anchors":[{"p":[1.0,2.0]}],"closed":false}]})"},
      {R"({"subpaths":[{"anchors":[]}]})", R"({"subpaths":[{"anchors":[],"closed":false}]})"},
      {"{}", "error: missing field `subpaths`"},
      {"[]", "error: invalid length 0, expected struct PathData with 1 element"},
      {R"({"subpaths":[[]]})", "error: invalid length 0, expected struct SubPath with 2 elements"},
      {R"({"subpaths":[{"anchors":[],"closed":1}]})", "error: invalid type: integer `1`, expected a boolean"},
      {R"({"subpaths":[{"anchors":[],"closed":null}]})", "error: invalid type: null, expected a boolean"},
      {R"({"subpaths":{}})", "error: invalid type: map, expected a sequence"},
      {"null", "error: invalid type: null, expected struct PathData"},
  });
  EXPECT_EQ(read_ok<PathData>(*json::encode_pretty(rect)), rect);
}

TEST(FormatItemPath, CornerOptions) {
  // Corners with shape `none` and size 0 are written out in full, unlike an anchor's default
  // members. The integer 0 in the input comes back as 0.0.
  const std::string four_none =
      R"({"corners":[{"shape":"none","size":0.0},{"shape":"none","size":0.0},{"shape":"none","size":0.0},)"
      R"({"shape":"none","size":0.0}]})";
  // The list must hold exactly four corners, and too few and too many give different messages. A
  // corner lacking its size also fails differently by form: the keyed one names the field, the
  // array one reports its length.
  check_cases<CornerOptions>({
      {R"({"corners":[["none",0],["none",0],["none",0],["none",0]]})", four_none},
      {R"({"corners":[{"shape":"rounded","size":6},["bevel",2],["fancy",1],["inverseRounded",3]]})",
       R"({"corners":[{"shape":"rounded","size":6.0},{"shape":"bevel","size":2.0},{"shape":"fancy","size":1.0},)"
       R"({"shape":"inverseRounded","size":3.0}]})"},
      {R"({"corners":[["none",0],["none",0],["none",0]]})", "error: invalid length 3, expected an array of length 4"},
      {R"({"corners":[["none",0],["none",0],["none",0],["none",0],["none",0]]})",
       "error: invalid length 5, expected fewer elements in array"},
      {R"({"corners":[{"shape":"none"},["none",0],["none",0],["none",0]]})", "error: missing field `size`"},
      {R"({"corners":[["round",0],["none",0],["none",0],["none",0]]})",
       "error: unknown variant `round`, expected one of `none`, `rounded`, `inverseRounded`, `inset`, `bevel`, "
       "`fancy`"},
      {R"({"corners":[["none"],["none",0],["none",0],["none",0]]})",
       "error: invalid length 1, expected struct Corner with 2 elements"},
      {"[]", "error: invalid length 0, expected struct CornerOptions with 1 element"},
      {"{}", "error: missing field `corners`"},
  });
}

}  // namespace
}  // namespace qw::doc
