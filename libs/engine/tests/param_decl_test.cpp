// The one reader of declared parameters: a call is refused by name for what
// it leaves out, gives of the wrong type, gives past its range or gives
// that the command (or a record inside it) does not have; otherwise the
// handler reads it completed with the declared defaults. The schema the
// clients read shows the same declaration.
#include <gtest/gtest.h>

#include <string>

#include "qw/engine/param_decl.hpp"

namespace qw::engine {
namespace {

using T = DeclaredType;

// Both this table and the text table further down take their `mode` words from here. The order
// shows in results: refusals read "none, boundingBox" and the schema's `enum` lists them the same
// way, so reordering or adding a word changes several expected strings.
constexpr std::string_view kModes[] = {"none", "boundingBox"};
// Used in three places: by the closed record `rule`, by the open record `attrs`, and as the whole
// of the open list in the next test. A member added here therefore shifts the paths, the counts
// and the "(weight, on)" refusal checked below. Only `weight` carries a range; `on` is held to its
// type alone.
const ParamDecl kRuleMembers[] = {
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = 800, .unit = "pt"},
    {.name = "on", .type = T::kBool},
};
const ParamDecl kTabMembers[] = {{.name = "position", .type = T::kNumber, .minimum = -10, .maximum = 10}};
// Each row covers a different kind of declaration. The initializers must name the fields in the
// order ParamDecl declares them, as C++20 requires, and may skip some. A `.fallback` is written as
// JSON text, which is why the string default carries its own quotes inside the literal while the
// integer default is a bare 3. The row order is also the order of the names in the "unknown
// parameter" refusal and of the paths in the edge listing.
const ParamDecl kMembers[] = {
    {.name = "id", .type = T::kInteger, .required = true, .minimum = 0},
    {.name = "mode", .type = T::kString, .fallback = "\"boundingBox\"", .values = kModes},
    {.name = "count", .type = T::kInteger, .minimum = 1, .maximum = 25, .fallback = "3"},
    {.name = "start", .type = T::kInteger, .minimum = 1, .maximum = 999999, .nullable = true},
    {.name = "rule", .type = T::kObject, .members = kRuleMembers},
    {.name = "tabs", .type = T::kArray, .members = kTabMembers, .element = T::kObject},
    {.name = "pattern", .type = T::kArray, .minimum = 0, .maximum = 100, .element = T::kNumber},
    {.name = "inset", .type = T::kAny, .minimum = 0, .maximum = 50},
    {.name = "attrs", .type = T::kObject, .members = kRuleMembers, .open = true},
};
// Built without the second argument, so the list is closed: `parms` is refused and the schema says
// `additionalProperties` false.
const ParamList kList{kMembers};

TEST(DeclaredParams, RefusedByNameOrCompleted) {
  struct Case {
    const char* call;
    const char* answer;  // the refusal, or the completed call
  };
  // Null has three outcomes here. For `id`, which is required, it counts as missing; for `mode`,
  // which has a default, it counts as left out and "boundingBox" is filled in; for `start`, which
  // is nullable, it is kept as null. Refusals name the exact place with a zero-based index, so 11
  // in the second tab is `tabs[1].position`. 2147483648 is one past the largest signed 32-bit
  // integer and is printed whole, which shows the range is held against the full value and not a
  // narrowed one.
  const Case cases[] = {
      {R"({"id": 4})", R"({"count":3,"id":4,"mode":"boundingBox"})"},
      {R"({"id": 4, "mode": null, "count": 25})", R"({"count":25,"id":4,"mode":"boundingBox"})"},
      {"{}", "missing `id`"},
      {R"({"id": null})", "missing `id`"},
      {R"({"id": -1})", "`id` must be at least 0, not -1"},
      {R"({"id": 2.5})", "`id` must be an integer, not 2.5"},
      {R"({"id": "4"})", "`id` must be an integer"},
      {R"({"id": 4, "mode": "contour"})", "`mode` must be one of none, boundingBox, not \"contour\""},
      {R"({"id": 4, "count": 2147483648})", "`count` must be from 1 to 25, not 2147483648"},
      {R"({"id": 4, "count": 0})", "`count` must be from 1 to 25, not 0"},
      {R"({"id": 4, "start": null})", R"({"count":3,"id":4,"mode":"boundingBox","start":null})"},
      {R"({"id": 4, "start": "1"})", "`start` must be an integer or null"},
      {R"({"id": 4, "parms": {}})", "unknown parameter `parms` (id, mode, count, start, rule, tabs, pattern, inset, attrs)"},
      {R"({"id": 4, "rule": {"weight": 1e40}})", "`rule.weight` must be from 0 to 800 pt, not 1e+40"},
      {R"({"id": 4, "rule": {"hyper": true}})", "unknown key `rule.hyper` (weight, on)"},
      {R"({"id": 4, "rule": {"on": "yes"}})", "`rule.on` must be true or false"},
      {R"({"id": 4, "rule": 5})", "`rule` must be an object"},
      {R"({"id": 4, "tabs": [{"position": 1}, {"position": 11}]})", "`tabs[1].position` must be from -10 to 10, not 11"},
      {R"({"id": 4, "pattern": [12, -5]})", "`pattern[1]` must be from 0 to 100, not -5"},
      {R"({"id": 4, "inset": [0, 51]})", "`inset[1]` must be from 0 to 50, not 51"},
      {R"({"id": 4, "inset": -1})", "`inset` must be from 0 to 50, not -1"},
      // An open record leaves the keys it does not declare to its reader.
      {R"({"id": 4, "attrs": {"left_indent": 5}})", R"({"attrs":{"left_indent":5},"count":3,"id":4,"mode":"boundingBox"})"},
      {R"({"id": 4, "attrs": {"weight": 900}})", "`attrs.weight` must be from 0 to 800 pt, not 900"},
      {"[]", "parameters must be an object"},
  };
  // Refusal and completed call are folded into one string, so a call that is taken by mistake
  // shows its JSON in the failure. EXPECT_EQ does not stop the loop, and the call streamed after
  // it tells which row failed. The compact text has its keys in alphabetical order whatever order
  // the call used, so expected answers must be written that way.
  for (const Case& c : cases) {
    auto read = read_declared_params(kList, json::parse(c.call).value());
    const std::string got = read ? json::to_compact(read->values).value() : read.error();
    EXPECT_EQ(got, c.answer) << c.call;
  }
}

// An open list leaves to its handler the keys it does not declare and a
// call that is no object, but still checks what it declares.
TEST(DeclaredParams, AnOpenListLeavesTheRestToItsHandler) {
  // The `true` opens the list itself, as `.open` does for a single record. The members have no
  // defaults, so a call that is taken comes back exactly as given.
  const ParamList open{kRuleMembers, true};
  struct Case {
    const char* call;
    const char* answer;
  };
  // `[1]` passes through untouched, where the closed list above answers "parameters must be an
  // object". The undeclared `colour` passes as well, but `weight` at 900 is still past its 800 and
  // is refused with the same words as in a closed list.
  const Case cases[] = {
      {"[1]", "[1]"},
      {R"({"colour": "x"})", R"({"colour":"x"})"},
      {R"({"weight": 900})", "`weight` must be from 0 to 800 pt, not 900"},
  };
  for (const Case& c : cases) {
    auto read = read_declared_params(open, json::parse(c.call).value());
    const std::string got = read ? json::to_compact(read->values).value() : read.error();
    EXPECT_EQ(got, c.answer) << c.call;
  }
}

TEST(DeclaredParams, TheSchemaShowsTheDeclaration) {
  const json::Value schema = declared_params_schema(kList);
  // Being closed is stated outright in the schema, both here and for the nested `rule`. The open
  // `attrs` leaves the key out altogether, which is why that check uses find() and expects no
  // entry, instead of comparing a value.
  EXPECT_EQ(schema["additionalProperties"], json::Value(false));
  EXPECT_EQ(json::to_compact(schema["required"]).value(), R"(["id"])");
  const json::Value& p = schema["properties"];
  // Bounds come out as floating point, 25.0 and 1.0, even for an integer parameter, while the
  // default keeps the form of its JSON text, 3. An expected string with a plain 25 would fail.
  EXPECT_EQ(json::to_compact(p["count"]).value(), R"({"default":3,"maximum":25.0,"minimum":1.0,"type":"integer"})");
  EXPECT_EQ(json::to_compact(p["mode"]).value(), R"({"default":"boundingBox","enum":["none","boundingBox"],"type":"string"})");
  EXPECT_EQ(json::to_compact(p["rule"]["properties"]["weight"]).value(),
            R"({"maximum":800.0,"minimum":0.0,"type":"number","unit":"pt"})");
  EXPECT_EQ(p["rule"]["additionalProperties"], json::Value(false));
  EXPECT_EQ(p["attrs"].find("additionalProperties"), nullptr);
  EXPECT_EQ(json::to_compact(p["tabs"]["items"]["properties"]["position"]["maximum"]).value(), "10.0");
  // A nullable parameter of one plain type is shown as two alternatives: the type itself first,
  // then null.
  EXPECT_EQ(json::to_compact(p["start"]["anyOf"][1]).value(), R"({"type":"null"})");

  // Values offered beside any other are examples, not an enumeration; a
  // parent page is named as a record of the document.
  static constexpr std::string_view kSizes[] = {"auto", "fixed"};
  // `width` accepts any type and declares no `.values`, so its schema has neither a `type` nor an
  // `enum`; the suggested words appear under `examples`. `parent` gets its description from
  // `.lookup`, as the declaration gives no text of its own.
  const ParamDecl offered[] = {{.name = "width", .type = T::kAny, .minimum = 0, .unit = "pt", .suggested = kSizes},
                               {.name = "parent", .type = T::kString, .lookup = Lookup::kParentPage}};
  // Kept by value because the schema it comes from is a temporary that ends with this statement.
  // `p` above may be a reference since `schema` outlives it.
  const json::Value shown = declared_params_schema(ParamList{offered})["properties"];
  EXPECT_EQ(json::to_compact(shown["width"]).value(), R"({"examples":["auto","fixed"],"minimum":0.0,"unit":"pt"})");
  EXPECT_EQ(shown["parent"]["description"], json::Value("the name of a parent page of the document (or [None])"));
}

TEST(DeclaredParams, EveryDeclaredNumberIsListedForTheEdges) {
  std::vector<std::string> paths;
  // A path here stands for every element of a list, so it has empty brackets, `tabs[].position`,
  // where a refusal would give the index. Records are walked down to their members, and the
  // numbers inside the open `attrs` are listed too. The string `mode` and the booleans `on` are
  // not numbers and do not appear.
  for (const DeclaredBound& b : declared_numbers(kList)) paths.push_back(b.path);
  const std::vector<std::string> expected = {"id",          "count",  "start",      "rule.weight", "tabs[].position",
                                             "pattern[]",   "inset",  "attrs.weight"};
  EXPECT_EQ(paths, expected);
  DeclarationCounts counts;
  count_declaration(kList, counts);
  // Members of records count as well as the top level: nine parameters, plus two in `rule`, one in
  // `tabs` and two in `attrs`, make 14. The two defaulted ones are `mode` and `count`. Adding a
  // row to either shared table means updating these totals.
  EXPECT_EQ(counts.declared, 14u);
  EXPECT_EQ(counts.defaulted, 2u);
}

// Texts of a declared length, counted in characters (not bytes): too short
// or too long is refused by name, a member its handler checks for its form
// is still held to its length, and a command's own words replace the
// declaration's on the side of the range the command words itself.
const ParamDecl kTextMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .length = {1, 8}},
    {.name = "prefix", .type = T::kString, .own_check = true, .length = {0, 4}},
    {.name = "tags", .type = T::kArray, .element = T::kString, .length = {0, 3}},
    {.name = "code", .type = T::kString, .length = {2, 4}},
    {.name = "title", .type = T::kString, .length = {0, 5}, .own_words = "the title is at most 5 characters"},
    {.name = "one", .type = T::kInteger, .minimum = 1, .maximum = 10, .own_words = "record {} is out of range"},
    {.name = "note", .type = T::kString},
    {.name = "mode", .type = T::kString, .values = kModes},
};
const ParamList kTexts{kTextMembers};

TEST(DeclaredParams, TextsOfADeclaredLength) {
  struct Case {
    const char* call;
    const char* answer;  // the refusal, or empty when taken
  };
  // The second row is eight two-byte characters in UTF-8, 16 bytes in all, and still fits the
  // limit of 8. The escapes stand in a raw literal, so it is the JSON parser that decodes them. A
  // minimum length of 1 is worded as "must not be empty", a larger one with its number. `prefix`
  // takes the number 5 because its type is left to the handler, yet a string of five characters is
  // refused. For `one`, 0 falls below the range and fills the {} of its own words, while 11 lies
  // above it and gets the declaration's words.
  const Case cases[] = {
      {R"({"name": "abcdefgh", "code": "ab", "title": "abcde", "tags": ["abc"]})", ""},
      {R"({"name": "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"})", ""},
      {R"({"name": ""})", "`name` must not be empty"},
      {R"({"name": "abcdefghi"})", "`name` must be at most 8 characters, not 9"},
      {R"({"name": "a", "code": "a"})", "`code` must be at least 2 characters, not 1"},
      {R"({"name": "a", "prefix": "abcde"})", "`prefix` must be at most 4 characters, not 5"},
      {R"({"name": "a", "prefix": 5})", ""},
      {R"({"name": "a", "tags": ["ab", "abcd"]})", "`tags[1]` must be at most 3 characters, not 4"},
      {R"({"name": "a", "title": "abcdef"})", "the title is at most 5 characters"},
      {R"({"name": "a", "one": 0})", "record 0 is out of range"},
      {R"({"name": "a", "one": 11})", "`one` must be from 1 to 10, not 11"},
      {R"({"name": "a", "note": "any length at all"})", ""},
  };
  // Only the refusal text is compared here; an accepted call counts as the empty string, and the
  // values it was completed with are not looked at.
  for (const Case& c : cases) {
    auto read = read_declared_params(kTexts, json::parse(c.call).value());
    EXPECT_EQ(read ? std::string() : read.error(), c.answer) << c.call;
  }
  const json::Value schema = declared_params_schema(kTexts);
  const json::Value& p = schema["properties"];
  // A lower length of 0 demands nothing and is left out of the schema, as the tags' elements show
  // with just `maxLength`. For a list of strings the length belongs to each element and so sits
  // under `items`, not on the list.
  EXPECT_EQ(json::to_compact(p["name"]).value(), R"({"maxLength":8,"minLength":1,"type":"string"})");
  EXPECT_EQ(json::to_compact(p["tags"]["items"]).value(), R"({"maxLength":3,"type":"string"})");
  EXPECT_EQ(json::to_compact(p["note"]).value(), R"({"type":"string"})");
  std::vector<std::string> paths;
  for (const DeclaredBound& b : declared_texts(kTexts)) paths.push_back(b.path);
  // `note` is missing because it declares no length, and `mode` because its words are enumerated.
  // The length on `tags` is reported for its elements, hence the brackets.
  EXPECT_EQ(paths, (std::vector<std::string>{"name", "prefix", "tags[]", "code", "title"}));
  DeclarationCounts counts;
  count_declaration(kTexts, counts);
  // The six texts are `name`, `prefix`, the elements of `tags`, `code`, `title` and `note`; the
  // enumerated `mode` is not counted as one. Five of them have a length, all but `note`.
  EXPECT_EQ(counts.texts, 6u);
  EXPECT_EQ(counts.lengthed, 5u);
}


// An enumeration refused in the command's own words, or as the readers of
// records word a name that is no variant; a value read in several forms
// held to the forms it declares. The schema lists the same forms.
TEST(DeclaredParams, EnumerationsAndFormsAreRefusedInTheirDeclaredWords) {
  static constexpr std::string_view kTo[] = {"front", "back"};
  static constexpr std::string_view kCaps[] = {"butt", "round", "projecting"};
  static constexpr std::string_view kKinds[] = {"solid", "dashed"};
  // The order matters twice: it is the order of the words in "must be an integer or an object" and
  // of the schema's `anyOf`. `at` takes only the first entry through a span, so kInteger has to
  // stay in front for `at` to mean an integer or null.
  static constexpr DeclaredType kIndexOrRecord[] = {T::kInteger, T::kObject};
  static constexpr ParamDecl kSpreadMembers[] = {{.name = "kind", .type = T::kString, .values = kKinds},
                                                 {.name = "index", .type = T::kInteger, .minimum = 0}};
  static constexpr ParamDecl kTypeMembers[] = {
      {.name = "kind", .type = T::kString, .values = kKinds, .variant_words = true}};
  static constexpr ParamDecl kBandMembers[] = {
      {.name = "kind", .type = T::kString, .values = kKinds, .variant_words = true}};
  // `.own_words` on `to` covers a string that is not one of the values; a value that is no string
  // still gets the declaration's "must be a string". `.map_form` lets `cap` be given as a word or
  // as a map with that word as its single key and null as its value. On `spread` the minimum of 0
  // holds for the integer form, and the members describe the object form.
  const ParamDecl members[] = {
      {.name = "to", .type = T::kString, .values = kTo, .own_words = "unknown `to` `{}`: use front or back"},
      {.name = "cap", .type = T::kString, .values = kCaps, .map_form = true, .variant_words = true},
      {.name = "type", .type = T::kObject, .members = kTypeMembers},
      {.name = "bands", .type = T::kArray, .members = kBandMembers, .element = T::kObject},
      {.name = "spread", .type = T::kAny, .minimum = 0, .members = kSpreadMembers, .forms = kIndexOrRecord},
      {.name = "at", .type = T::kAny, .nullable = true, .forms = std::span(kIndexOrRecord).first(1)},
  };
  const ParamList list{members};
  struct Case {
    const char* call;
    const char* answer;  // the refusal, or empty when taken
  };
  // The list of expected words is phrased by its size: three variants give "expected one of" with
  // commas, two are joined by "or". Matching is exact in case here, so "Round" and "Solid" are
  // refused. For `spread`, 1.5 fails as a form, since it is neither an integer nor an object,
  // before any range is considered, whereas -1 has the right form and fails on the minimum.
  const Case cases[] = {
      {R"({"to": "back", "cap": {"round": null}, "type": {"kind": "dashed"}, "spread": 2})", ""},
      {R"({"to": "top"})", "unknown `to` `top`: use front or back"},
      {R"({"to": 3})", "`to` must be a string"},
      {R"({"cap": "Round"})", "`cap`: unknown variant `Round`, expected one of `butt`, `round`, `projecting`"},
      {R"({"cap": 3})", "`cap`: invalid type: integer `3`, expected string or map"},
      {R"({"cap": {}})", "`cap`: invalid value: map, expected map with a single key"},
      {R"({"cap": {"round": 1}})", "`cap`: invalid type: integer `1`, expected unit"},
      // A record's tag is named by the record, as its reader names it.
      {R"({"type": {"kind": "Solid"}})", "`type`: unknown variant `Solid`, expected `solid` or `dashed`"},
      {R"({"type": {"kind": 3}})", "`type`: invalid type: integer `3`, expected variant identifier"},
      {R"({"bands": [{"kind": "solid"}, {"kind": true}]})",
       "`bands[1]`: invalid type: boolean `true`, expected variant identifier"},
      {R"({"spread": {"kind": "solid", "index": 0}})", ""},
      {R"({"spread": "1"})", "`spread` must be an integer or an object"},
      {R"({"spread": 1.5})", "`spread` must be an integer or an object"},
      {R"({"spread": -1})", "`spread` must be at least 0, not -1"},
      {R"({"at": null})", ""},
      {R"({"at": [1]})", "`at` must be an integer or null"},
  };
  for (const Case& c : cases) {
    auto read = read_declared_params(list, json::parse(c.call).value());
    EXPECT_EQ(read ? std::string() : read.error(), c.answer) << c.call;
  }
  const json::Value p = declared_params_schema(list)["properties"];
  EXPECT_EQ(json::to_compact(p["spread"]["anyOf"][0]["type"]).value(), R"("integer")");
  // With a single form, null is added to a list of type names instead of forming an `anyOf` as it
  // does for `spread` with its two forms.
  EXPECT_EQ(json::to_compact(p["at"]["type"]).value(), R"(["integer","null"])");
}

// A value read as a number or a list of them (insets) lists the list's
// elements in its schema, held to the same range, and one read as a text
// or a list lists them of its element type.
TEST(DeclaredParams, AListAmongTheFormsListsItsElements) {
  static constexpr DeclaredType kNumberOrList[] = {T::kNumber, T::kArray};
  static constexpr DeclaredType kTextOrList[] = {T::kString, T::kArray};
  // `insets` gives a range, a unit and an element type, so its elements inherit the range and the
  // unit but not the default of 4, which belongs to the parameter as a whole. `spread` allows a
  // list without saying what is in it, so no `items` is shown for it.
  const ParamDecl members[] = {
      {.name = "insets", .type = T::kAny, .minimum = 0, .maximum = 100, .unit = "pt", .fallback = "4",
       .element = T::kNumber, .forms = kNumberOrList},
      {.name = "pages", .type = T::kAny, .element = T::kInteger, .forms = kTextOrList},
      {.name = "spread", .type = T::kAny, .forms = kNumberOrList},
  };
  const json::Value p = declared_params_schema(ParamList{members})["properties"];
  EXPECT_EQ(json::to_compact(p["insets"]["items"]).value(),
            R"({"maximum":100.0,"minimum":0.0,"type":"number","unit":"pt"})");
  EXPECT_EQ(json::to_compact(p["pages"]["items"]).value(), R"({"type":"integer"})");
  EXPECT_EQ(p["spread"]["items"].is_null(), true);
}

// A member whose command words its every fault alike is refused in those
// words whatever the fault; a list of a fixed count is held to it; a word
// of a folding enumeration is found whatever its case and separators and
// handed on as the word it names.
TEST(DeclaredParams, AMembersOwnWordsCoverEveryFault) {
  static constexpr std::string_view kSides[] = {"horizontal", "vertical"};
  // "relative" is also the start of "relativeColorimetric", so folding has to compare whole words:
  // "Relative Colorimetric" must come out as the longer name and not as the first one it begins
  // with.
  static constexpr std::string_view kIntents[] = {"perceptual", "relative", "relativeColorimetric"};
  static constexpr std::string_view kRules[] = {"off", "scale"};
  static constexpr DeclaredType kPointOrRecord[] = {T::kArray, T::kObject};
  static constexpr ParamDecl kEdges[] = {
      {.name = "top", .type = T::kNumber, .required = true, .minimum = 0, .maximum = 100, .reader_type = "f64"},
      {.name = "bottom", .type = T::kNumber, .required = true, .minimum = 0, .maximum = 100, .reader_type = "f64"},
  };
  // The wordings split by fault. `.above_words` speaks for a number past the maximum and
  // `.missing_words` for a required one left out or null. `.own_words` speaks for a number below
  // the minimum or an unknown word, and `.fault_words` for a wrong type, and for a number below
  // the minimum when there are no own words. Without `.above_words` the upper side falls back to
  // the declaration's text, as `size` at 300 shows. In `.items` the pair is the least and greatest
  // count, and a greatest of 0 sets no upper limit.
  const ParamDecl members[] = {
      {.name = "anchor", .type = T::kInteger, .minimum = 0, .maximum = 8, .fault_words = "`anchor`: 0\u20138",
       .above_words = "`anchor`: 0\u20138"},
      {.name = "story", .type = T::kInteger, .minimum = 0, .fault_words = "`story` must be a non-negative integer"},
      {.name = "size", .type = T::kNumber, .minimum = 0.01, .maximum = 216, .clamp = Clamp::kBelow,
       .fault_words = "size {} out of range"},
      {.name = "orientation", .type = T::kString, .values = kSides,
       .fault_words = "orientation: horizontal|vertical", .missing_words = "orientation: horizontal|vertical"},
      {.name = "position", .type = T::kNumber, .required = true, .missing_words = "missing position"},
      {.name = "rule", .type = T::kString, .values = kRules, .map_form = true,
       .fault_words = "`rule`: off|scale", .refuses_null = true},
      {.name = "ids", .type = T::kArray, .minimum = 0, .element = T::kInteger,
       .fault_words = "`ids` must be non-negative integers"},
      {.name = "at", .type = T::kArray, .element = T::kNumber, .items = {2, 2}},
      {.name = "rect", .type = T::kAny, .minimum = -100, .maximum = 100, .forms = kPointOrRecord,
       .items = {4, 4}},
      {.name = "pages", .type = T::kArray, .minimum = 1, .element = T::kInteger, .items = {1, 0}},
      {.name = "bleed", .type = T::kAny, .minimum = 0, .maximum = 50, .element = T::kNumber, .forms = kPointOrRecord,
       .items = {4, 4}},
      {.name = "intent", .type = T::kString, .values = kIntents, .own_words = "unknown intent `{}`", .folds = true},
      {.name = "rows", .type = T::kInteger, .minimum = 0, .maximum = 1000, .fault_words = "`rows` must be an integer",
       .above_words = "`rows` must not exceed 1000"},
      {.name = "gutters", .type = T::kArray, .minimum = 0, .maximum = 10, .element = T::kNumber,
       .own_words = "gutter {} below 0", .fault_words = "`gutters` must be numbers", .above_words = "gutter {} past 10"},
      // Read by a stored record's reader, and refused in its words.
      {.name = "startAt", .type = T::kInteger, .minimum = 0, .maximum = 4294967295.0, .reader_type = "u32",
       .null_as_unit_value = true},
      {.name = "prefix", .type = T::kString, .reader_type = "a string", .null_as_unit_value = true},
      {.name = "margins", .type = T::kObject, .members = kEdges, .reader_type = "struct Margins"},
      {.name = "fonts", .type = T::kArray, .element = T::kString, .reader_type = "a sequence"},
      {.name = "frame", .type = T::kArray, .minimum = -100, .maximum = 100, .element = T::kNumber, .items = {4, 0},
       .shape_words = "an array of four numbers [x0, y0, x1, y1]"},
  };
  const ParamList list{members};
  struct Case {
    const char* call;
    const char* answer;  // the refusal, or the call as the handler reads it
  };
  // Most rows carry `position` because it is required and would otherwise be the fault reported.
  // In the first row `size` 0 is raised to its minimum of 0.01 by Clamp::kBelow, not refused; the
  // clamp does not work upwards. 4294967296 is one past the largest unsigned 32-bit value, and as
  // an integer with a `.reader_type` it is refused in the reader's words. Null is called "unit
  // value" for `startAt`, which sets `.null_as_unit_value`, and plain "null" for the edges of
  // `margins`, which do not.
  const Case cases[] = {
      {R"({"position": 1, "anchor": 8, "story": 0, "size": 0, "at": [1, 2], "pages": [1]})",
       R"({"anchor":8,"at":[1,2],"pages":[1],"position":1,"size":0.01,"story":0})"},
      {R"({"position": 1, "anchor": 9})", "`anchor`: 0\u20138"},
      {R"({"position": 1, "anchor": -1})", "`anchor`: 0\u20138"},
      {R"({"position": 1, "anchor": 1.5})", "`anchor`: 0\u20138"},
      {R"({"position": 1, "anchor": "1"})", "`anchor`: 0\u20138"},
      {R"({"position": 1, "story": -2})", "`story` must be a non-negative integer"},
      {R"({"position": 1, "story": true})", "`story` must be a non-negative integer"},
      // A number past a bound the system sets, not the command, is refused
      // in the declaration's words.
      {R"({"position": 1, "size": 300})", "`size` must be from 0.01 to 216, not 300"},
      {R"({"position": 1, "size": "big"})", "size big out of range"},
      {R"({"position": 1, "orientation": "diagonal"})", "orientation: horizontal|vertical"},
      {R"({"position": 1, "orientation": 0})", "orientation: horizontal|vertical"},
      {R"({"orientation": "vertical"})", "missing position"},
      {R"({"position": null})", "missing position"},
      {R"({"position": 1, "rule": null})", "`rule`: off|scale"},
      {R"({"position": 1, "rule": {"scale": 1}})", "`rule`: off|scale"},
      {R"({"position": 1, "rule": {"scale": null}})", R"({"position":1,"rule":{"scale":null}})"},
      {R"({"position": 1, "ids": [1, -1]})", "`ids` must be non-negative integers"},
      {R"({"position": 1, "ids": 3})", "`ids` must be non-negative integers"},
      {R"({"position": 1, "at": [1]})", "`at` must have 2 elements, not 1"},
      {R"({"position": 1, "at": [1, 2, 3]})", "`at` must have 2 elements, not 3"},
      {R"({"position": 1, "at": [1, "2"]})", "`at[1]` must be a number"},
      {R"({"position": 1, "rect": [0, 0, 10]})", "`rect` must have 4 elements, not 3"},
      {R"({"position": 1, "rect": [0, 0, 10, 101]})", "`rect[3]` must be from -100 to 100, not 101"},
      {R"({"position": 1, "pages": []})", "`pages` must have at least 1 element, not 0"},
      // The elements of a list form of a fixed count are of its element type.
      {R"({"position": 1, "bleed": [1, 2, "3", 4]})", "`bleed[2]` must be a number"},
      {R"({"position": 1, "bleed": [1, 2, 3, 51]})", "`bleed[3]` must be from 0 to 50, not 51"},
      {R"({"position": 1, "intent": "Relative Colorimetric"})", R"({"intent":"relativeColorimetric","position":1})"},
      {R"({"position": 1, "intent": "PERCEPTUAL"})", R"({"intent":"perceptual","position":1})"},
      {R"({"position": 1, "intent": "vivid"})", "unknown intent `vivid`"},
      {R"({"position": 1, "rows": 1001})", "`rows` must not exceed 1000"},
      {R"({"position": 1, "rows": -1})", "`rows` must be an integer"},
      {R"({"position": 1, "rows": 2.5})", "`rows` must be an integer"},
      // An element past a side keeps that side's words; the rest of the
      // list's faults are the list's.
      {R"({"position": 1, "gutters": [1, 11]})", "gutter 11 past 10"},
      {R"({"position": 1, "gutters": [-1]})", "gutter -1 below 0"},
      {R"({"position": 1, "gutters": [1, "2"]})", "`gutters` must be numbers"},
      {R"({"position": 1, "startAt": "x"})", "`startAt`: invalid type: string \"x\", expected u32"},
      {R"({"position": 1, "startAt": 1.5})", "`startAt`: invalid type: floating point `1.5`, expected u32"},
      {R"({"position": 1, "startAt": -1})", "`startAt`: invalid value: integer `-1`, expected u32"},
      {R"({"position": 1, "startAt": 4294967296})", "`startAt`: invalid value: integer `4294967296`, expected u32"},
      {R"({"position": 1, "startAt": null})", "`startAt`: invalid type: unit value, expected u32"},
      {R"({"position": 1, "prefix": 5})", "`prefix`: invalid type: integer `5`, expected a string"},
      {R"({"position": 1, "margins": {"top": null, "bottom": 1}})", "`margins`: invalid type: null, expected f64"},
      {R"({"position": 1, "margins": {"top": true, "bottom": 1}})",
       "`margins`: invalid type: boolean `true`, expected f64"},
      {R"({"position": 1, "margins": {"top": 1}})", "`margins`: missing field `bottom`"},
      {R"({"position": 1, "margins": {"top": 1, "bottom": 1, "left": 1}})",
       "`margins`: unknown field `left`, expected `top` or `bottom`"},
      // A float's range is the declaration's, not its reader's.
      {R"({"position": 1, "margins": {"top": -1, "bottom": 1}})", "`margins.top` must be from 0 to 100, not -1"},
      {R"({"position": 1, "margins": null})", R"({"margins":null,"position":1})"},
      {R"({"position": 1, "fonts": "x"})", "`fonts`: invalid type: string \"x\", expected a sequence"},
      {R"({"position": 1, "fonts": ["a", 3]})", "`fonts`: invalid type: integer `3`, expected a string"},
      {R"({"position": 1, "fonts": [null]})", "`fonts`: invalid type: null, expected a string"},
      // A list's form in its reader's words, its numbers' ranges in the
      // declaration's; further elements are passed over.
      {R"({"position": 1, "frame": "x"})", "`frame` must be an array of four numbers [x0, y0, x1, y1]"},
      {R"({"position": 1, "frame": [1, 2, 3]})", "`frame` must be an array of four numbers [x0, y0, x1, y1]"},
      {R"({"position": 1, "frame": [1, 2, 3, "4"]})", "`frame` must be an array of four numbers [x0, y0, x1, y1]"},
      {R"({"position": 1, "frame": [1, 2, 3, 101]})", "`frame[3]` must be from -100 to 100, not 101"},
      {R"({"position": 1, "frame": [1, 2, 3, 4, 5]})", R"({"frame":[1,2,3,4,5],"position":1})"},
  };
  // Unlike the two tests before that compare an accepted call with an empty string, this one
  // compares the completed call, because clamping and folding change what the handler receives.
  for (const Case& c : cases) {
    auto read = read_declared_params(list, json::parse(c.call).value());
    EXPECT_EQ(read ? json::to_compact(read->values).value() : read.error(), c.answer) << c.call;
  }
  const json::Value p = declared_params_schema(list)["properties"];
  // A fixed count of {2, 2} appears as equal `minItems` and `maxItems`.
  EXPECT_EQ(json::to_compact(p["at"]).value(), R"({"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"})");
  EXPECT_EQ(json::to_compact(p["rect"]["minItems"]).value(), "4");
  EXPECT_EQ(json::to_compact(p["pages"]["minItems"]).value(), "1");
  // The 0 that means no upper limit must not reach the schema: a `maxItems` of 0 would tell
  // clients that the list has to be empty. `frame` with {4, 0} is checked for the same reason, and
  // its row with five numbers shows the reader accepting what the schema allows.
  EXPECT_FALSE(p["pages"].as_object()->find("maxItems"));
  EXPECT_EQ(json::to_compact(p["frame"]["minItems"]).value(), "4");
  EXPECT_FALSE(p["frame"].as_object()->find("maxItems"));
}

}  // namespace
}  // namespace qw::engine
