// document.json form of colours, swatch values, swatches, colour groups and
// gradients: the tagged forms, the variant index inside a swatch value and
// the exact errors.
#include <gtest/gtest.h>

#include "format_item_support.hpp"
#include "qw/doc/swatch_json.hpp"

namespace qw::doc {
namespace {

using item_test::check_cases;
using item_test::From;
using item_test::pretty;
using item_test::read_ok;

// A swatch value names its variant in the member kind, or in the first element of its array form.
// A colour does the same with model, so the two rules nest inside each other here.
TEST(FormatDocumentSwatch, SwatchesAndValues) {
  // Lengths in the errors leave out the tag: ["rgb", 1, 0] counts as 2 of 3. The tag may come
  // after the fields it governs, as in the tint row, and fields the variant does not use are
  // ignored. kind has to be a name, but the model of a colour inside the value may also be a
  // number, 2 being gray and 3 already out of range. hidden is written only when true.
  check_cases<Swatch>({
      {R"({"name": "R", "value": ["rgb"]})", "error: unknown variant `rgb`, expected one of `none`, `paper`, `registration`, `color`, `tint`, `gradient`"},
      {R"({"name": "[None]", "value": {"kind": "none", "color": 5}})",
       R"({"name":"[None]","value":{"kind":"none"},"locked":false,"named":false})"},
      {R"(["[None]", ["none"], true, true])", R"({"name":"[None]","value":{"kind":"none"},"locked":true,"named":true})"},
      {R"(["N", ["none", 1]])", "error: invalid length 1, expected 0 elements in sequence"},
      {R"({"name": "N", "value": []})", "error: missing field `kind`"},
      {R"({"name": "N", "value": {"kind": 3}})", "error: invalid type: integer `3`, expected variant identifier"},
      {R"({"name": "N", "value": {"kind": "Tint"}})",
       "error: unknown variant `Tint`, expected one of `none`, `paper`, `registration`, `color`, `tint`, `gradient`"},
      {R"({"name": "T", "value": ["tint", "Blue", 0.5], "hidden": true})",
       R"({"name":"T","value":{"kind":"tint","base":"Blue","tint":0.5},"locked":false,"named":false,"hidden":true})"},
      {R"({"name": "T", "value": {"tint": 0.5, "kind": "tint", "base": "Blue"}})",
       R"({"name":"T","value":{"kind":"tint","base":"Blue","tint":0.5},"locked":false,"named":false})"},
      {R"({"name": "Red", "value": {"kind": "color", "model": "rgb"}})", "error: missing field `color`"},
      {R"({"name": "R", "value": {"kind": "color", "color": {"model": "rgb", "r": 1.0, "g": 0.0, "b": 0.0}}})",
       "error: missing field `color_type`"},
      {R"({"name": "R", "value": {"kind": "color", "color": {"model": 2, "k": 0.25}, "color_type": {"spot": null}}})",
       R"({"name":"R","value":{"kind":"color","color":{"model":"gray","k":0.25},"color_type":"spot"},"locked":false,"named":false})"},
      {R"({"name": "R", "value": {"kind": "color", "color": {"model": 3, "k": 0.25}, "color_type": "spot"}})",
       "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"name": "R", "value": {"kind": "color", "color": {"model": "gray", "k": 1}, "color_type": "Spot"}})",
       "error: unknown variant `Spot`, expected `process` or `spot`"},
      {R"({"name": "R", "value": {"kind": "color", "color": {"model": "rgb", "r": 1, "g": 0}, "color_type": "spot"}})",
       "error: missing field `b`"},
      {R"({"name": "R", "value": {"kind": "color", "color": ["rgb", 1, 0], "color_type": "spot"}})",
       "error: invalid length 2, expected struct variant Color::Rgb with 3 elements"},
      {R"({"name": "R", "value": {"kind": "color", "color": ["rgb", 1, 0, 0, 0], "color_type": "spot"}})",
       "error: invalid length 4, expected 3 elements in sequence"},
      {R"({"name": "R", "value": ["color", ["cmyk", 0, 1, 1, 0], "process"]})",
       R"({"name":"R","value":{"kind":"color","color":{"model":"cmyk","c":0.0,"m":1.0,"y":1.0,"k":0.0},"color_type":"process"},"locked":false,"named":false})"},
      {R"({"name": "R", "value": {"kind": "registration", "color": {}}})",
       R"({"name":"R","value":{"kind":"registration"},"locked":false,"named":false})"},
      {"[\"A\"]", "error: invalid length 1, expected struct Swatch with 5 elements"},
      {"null", "error: invalid type: null, expected struct Swatch"},
      {R"({"name": "N", "value": 1})", "error: invalid type: integer `1`, expected internally tagged enum SwatchValue"},
  });
}

// Gradient kinds are capitalised, unlike the swatch kinds around them, and the spelling has to
// match exactly.
TEST(FormatDocumentSwatch, Gradients) {
  // A stop needs only an offset and a colour; opacity 1.0 and midpoint 0.5 are filled in and then
  // written out. The stop with a trailing 9 has five elements where four are allowed. The kind of
  // a gradient cannot be given as a number, although the model of a colour in the same value can.
  check_cases<Swatch>({
      {R"({"name": "G", "value": {"kind": "gradient", "gradient": {"kind": "Linear", "stops": [{"offset": 0, "color": {"model": "gray", "k": 0}}]}}})",
       R"({"name":"G","value":{"kind":"gradient","gradient":{"kind":"Linear","stops":[{"offset":0.0,"color":{"model":"gray","k":0.0},"opacity":1.0,"midpoint":0.5}]}},"locked":false,"named":false})"},
      {R"({"name": "G", "value": {"kind": "gradient", "gradient": {"kind": "linear", "stops": []}}})",
       "error: unknown variant `linear`, expected one of `Linear`, `Radial`, `Freeform`"},
      {R"({"name": "G", "value": {"kind": "gradient", "gradient": {"kind": 1, "stops": []}}})",
       "error: invalid type: integer `1`, expected string or map"},
      {R"({"name": "G", "value": ["gradient", ["Radial", [[0, ["rgb", 1, 0, 0], 1, 0.5, 9]]]]})",
       "error: invalid length 5, expected 4 elements in sequence"},
      {R"({"name": "G", "value": ["gradient", ["Radial"]]})",
       "error: invalid length 1, expected struct Gradient with 2 elements"},
  });
}

// Colour components are not clamped on the way through: 1.5 and -1 are read and written back
// unchanged.
TEST(FormatDocumentSwatch, WrittenForms) {
  // The three flags are locked, named and hidden, in that order. The last is false and therefore
  // missing from the text below.
  Swatch black{"[Black]", SwatchValue{SwatchValue::Color{Color::cmyk(0, 0, 0, 1), ColorType::kProcess}},
               true, true, false};
  // Compares the whole text, which fixes the order of the members, the indentation of two spaces
  // and the 0.0 spelling of whole numbers.
  EXPECT_EQ(pretty(black),
            "{\n  \"name\": \"[Black]\",\n  \"value\": {\n    \"kind\": \"color\",\n    \"color\": {\n"
            "      \"model\": \"cmyk\",\n      \"c\": 0.0,\n      \"m\": 0.0,\n      \"y\": 0.0,\n"
            "      \"k\": 1.0\n    },\n    \"color_type\": \"process\"\n  },\n  \"locked\": true,\n"
            "  \"named\": true\n}");
  // 0.1 is written by its 32-bit spelling and widened in command results.
  json::Value v = json::to_value(Color::rgb(0.1f, 0.5f, 0));
  // The tree gives its keys back in alphabetical order, whereas writing the colour directly, as on
  // the next line, starts with model. 0.5 is exact in binary and reads the same both ways; only
  // 0.1 shows the widening.
  EXPECT_EQ(json::to_compact(v).value(), R"({"b":0.0,"g":0.5,"model":"rgb","r":0.10000000149011612})");
  EXPECT_EQ(json::encode_compact(Color::rgb(0.1f, 0.5f, 0)).value(), R"({"model":"rgb","r":0.1,"g":0.5,"b":0.0})");
  // Outside a swatch value the colour's model must be a name.
  check_cases<Color>({{R"({"model": 2, "k": 1})", "error: invalid type: integer `2`, expected variant identifier"},
                      {R"({"k": 0.5, "model": "gray", "r": 3})", R"({"model":"gray","k":0.5})"},
                      {R"({"model": "rgb", "r": 1.5, "g": -1, "b": 0})", R"({"model":"rgb","r":1.5,"g":-1.0,"b":0.0})"}});
  // The text refused just above is accepted with this source and gives gray, in line with the
  // numeric model that the swatch rows accept inside a value.
  check_cases<Color>({{R"({"model": 2, "k": 1})", R"({"model":"gray","k":1.0})"}}, From::kCollected);
  // A non-finite component makes the writer fail rather than write null.
  EXPECT_FALSE(json::encode_pretty(Color::gray(std::numeric_limits<float>::quiet_NaN())));

  // The members are plain swatch names, so a number is refused, and neither the name nor the list
  // has a default.
  check_cases<ColorGroup>({{R"(["Brand", ["Red", "Blue"]])", R"({"name":"Brand","swatches":["Red","Blue"]})"},
                           {R"(["Brand"])", "error: invalid length 1, expected struct ColorGroup with 2 elements"},
                           {R"({"name": "B", "swatches": [1]})", "error: invalid type: integer `1`, expected a string"}});
  // Order and duplicates survive.
  std::vector<Swatch> list = {read_ok<Swatch>(R"(["A", ["none"]])"), read_ok<Swatch>(R"(["A", ["registration"]])")};
  // The two entries share the name "A" but differ in value, so sorting, merging by name or
  // swapping them would make the comparison fail.
  EXPECT_EQ(json::decode_text<std::vector<Swatch>>(json::encode_pretty(list).value()).value(), list);
}

}  // namespace
}  // namespace qw::doc
