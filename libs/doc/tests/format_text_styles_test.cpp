// The JSON form of paragraph and character styles, composite fonts and
// mojikumi tables, and the check of a composite font set by a command.
#include <gtest/gtest.h>

#include "format_text_support.hpp"
#include "qw/doc/styles_json.hpp"

namespace qw::doc::test {
namespace {

// Sends JSON text through reread, which decodes a record and writes it back, so a row compares one
// string: the compact text or the error. Array rows fix the position of the fields; object rows
// fix which may be absent or null. The composite font check works on records built in memory, with
// one field altered per row, and the last test looks up built-in kinsoku sets by name. The tests
// share no state.
TEST(FormatTextStyles, ParagraphAndCharacterStyles) {
  // The array form is positional: name, basedOn, nextStyle, para, chars, shortcut. Trailing
  // elements may be left out, but name may not, and a seventh element is refused. Null leaves
  // basedOn or nextStyle unset, while an empty basedOn is kept and written; an empty shortcut is
  // dropped on writing.
  check_cases<ParagraphStyle>({
      {R"({"name":"Body"})", R"({"name":"Body","para":{},"chars":{}})"},
      {R"(["Body"])", R"({"name":"Body","para":{},"chars":{}})"},
      {R"(["Body",null,"Next",{"align":"center"},{"size":9},"^1"])",
       R"({"name":"Body","nextStyle":"Next","para":{"align":"center"},"chars":{"size":9.0},"shortcut":"^1"})"},
      {R"(["Body",null,null,{},{},"",7])", "error: invalid length 7, expected fewer elements in array"},
      {"[]", "error: invalid length 0, expected struct ParagraphStyle with 6 elements"},
      {R"({"name":"B","basedOn":null})", R"({"name":"B","para":{},"chars":{}})"},
      {R"({"name":"B","basedOn":""})", R"({"name":"B","basedOn":"","para":{},"chars":{}})"},
      {R"({"name":"B","shortcut":null})", "error: invalid type: null, expected a string"},
      {R"({"name":"B","shortcut":""})", R"({"name":"B","para":{},"chars":{}})"},
      {R"({"name":"B","para":null})", "error: invalid type: null, expected struct ParaAttrs"},
      {R"({"basedOn":"A"})", "error: missing field `name`"},
      {R"({"name":5})", "error: invalid type: integer `5`, expected a string"},
      {"5", "error: invalid type: integer `5`, expected struct ParagraphStyle"},
  });
  // Keys of ParagraphStyle that this record lacks are skipped whatever their values.
  check_cases<CharacterStyle>({
      {R"({"name":"Em","para":{"align":5},"nextStyle":3})", R"({"name":"Em","chars":{}})"},
      {R"(["Em",null,{},"",1])", "error: invalid length 5, expected fewer elements in array"},
      {"[]", "error: invalid length 0, expected struct CharacterStyle with 4 elements"},
      {R"({"name":"Em","chars":null})", "error: invalid type: null, expected struct CharAttrs"},
  });
}

TEST(FormatTextStyles, CompositeFontsAndMojikumi) {
  const std::string base_entry =
      R"({"name":"","characters":"","family":"X","style":"Regular","relativeSize":1.0,)"
      R"("horizontalScale":1.0,"verticalScale":1.0,"baselineShift":0.0,"scaleOption":true})";
  // Nine places are allowed, so ten elements fail. Values are not converted between kinds: the
  // text "1" is no number and 0 is no boolean.
  check_cases<CompositeFontEntry>({
      {R"({"family":"X"})", base_entry},
      {R"(["","","X"])", base_entry},
      {R"(["a","b","c","d",1,1,1,0,true,0])", "error: invalid length 10, expected fewer elements in array"},
      {R"({"style":null})", "error: invalid type: null, expected a string"},
      {R"({"relativeSize":"1"})", R"(error: invalid type: string "1", expected f64)"},
      {R"({"scaleOption":0})", "error: invalid type: integer `0`, expected a boolean"},
  });
  check_cases<CompositeFont>({
      {"{}", R"({"name":"","entries":[]})"},
      {R"({"entries":null})", "error: invalid type: null, expected a sequence"},
  });
  check_cases<MojikumiTable>({
      {"{}", R"({"name":"","basedOn":"","overrides":[]})"},
      {R"({"basedOn":null})", "error: invalid type: null, expected a string"},
  });
  // -32768 is the lowest i16 and must survive; 40000 is above 32767 and fails on its value, while
  // 3.0 fails on its type although it is whole.
  check_cases<MojikumiAki>({
      {R"({"targetClass":-32768})",
       R"({"targetClass":-32768,"sideClass":0,"after":false,"minimum":0.0,"desired":0.0,"maximum":0.0,)"
       R"("priority":0,"doesNotFloat":false})"},
      {R"({"targetClass":40000})", "error: invalid value: integer `40000`, expected i16"},
      {R"({"targetClass":3.0})", "error: invalid type: floating point `3.0`, expected i16"},
  });
}

TEST(FormatTextStyles, CompositeFontCheck) {
  // Only entry 0 has empty characters, which makes it the base entry the check asks for; font(0)
  // therefore has none.
  auto font = [](std::size_t entries) {
    CompositeFont f{"Mixed", {}};
    for (std::size_t i = 0; i < entries; ++i)
      f.entries.push_back(CompositeFontEntry{.name = "e", .characters = i ? "a" : "", .family = "F"});
    return f;
  };
  EXPECT_TRUE(check_composite_font(font(1)));
  EXPECT_TRUE(check_composite_font(font(1024)));
  const std::string refused = "invalid name, base entry, font, scale or baseline shift";
  EXPECT_EQ(check_composite_font(font(1025)).error().message, refused);
  EXPECT_EQ(check_composite_font(font(0)).error().message, refused);

  struct Row {
    const char* what;
    void (*change)(CompositeFont&);
    bool accepted;
  };
  // Limits are tried on both sides: 100 passes and 100.5 fails, and a shift of -100 passes where
  // -100.5 fails. The blank name includes a multi-byte character, so blankness covers more than
  // ASCII spaces. NaN compares false with every number, so a check that only looked for values
  // outside the limits would let it through.
  const Row rows[] = {
      {"blank name", [](CompositeFont& f) { f.name = " \xE3\x80\x80"; }, false},
      {"leading space kept", [](CompositeFont& f) { f.name = " Mixed"; }, true},
      {"no base entry", [](CompositeFont& f) { f.entries[0].characters = " "; }, false},
      {"blank family", [](CompositeFont& f) { f.entries[0].family = "  "; }, false},
      {"size 0", [](CompositeFont& f) { f.entries[0].relative_size = 0; }, false},
      {"size 100", [](CompositeFont& f) { f.entries[0].relative_size = 100; }, true},
      {"size 100.5", [](CompositeFont& f) { f.entries[0].horizontal_scale = 100.5; }, false},
      {"scale -1", [](CompositeFont& f) { f.entries[0].vertical_scale = -1; }, false},
      {"shift -100", [](CompositeFont& f) { f.entries[0].baseline_shift = -100; }, true},
      {"shift -100.5", [](CompositeFont& f) { f.entries[0].baseline_shift = -100.5; }, false},
      {"shift NaN", [](CompositeFont& f) { f.entries[0].baseline_shift = std::nan(""); }, false},
  };
  for (const Row& r : rows) {
    // Each row starts from a fresh font that passes, so a refusal comes from that row's change
    // alone.
    CompositeFont f = font(1);
    r.change(f);
    EXPECT_EQ(check_composite_font(f).has_value(), r.accepted) << r.what;
  }
}

}  // namespace
}  // namespace qw::doc::test

#include "qw/base/utf8.hpp"
#include "qw/doc/kinsoku_sets.hpp"

namespace qw::doc::test {
namespace {

TEST(FormatTextStyles, BuiltinKinsokuSets) {
  auto hard = builtin_kinsoku_set("KinsokuTable/$ID/HardKinsoku");
  ASSERT_TRUE(hard);
  EXPECT_EQ(hard->name, "HardKinsoku");
  // Characters and UTF-8 bytes are counted apart: here 60 characters take 162 bytes, so a swap for
  // a character of another length shows even when the character count holds.
  EXPECT_EQ(utf8::count_chars(hard->no_start), 60u);
  EXPECT_EQ(hard->no_start.size(), 162u);
  EXPECT_EQ(hard->no_end.size(), 42u);
  EXPECT_EQ(utf8::count_chars(hard->no_end), 16u);
  EXPECT_EQ(hard->hanging.size(), 14u);
  EXPECT_EQ(hard->inseparable, "");
  // Cut after conversion to UTF-32, where 30 and 3 count characters; on the UTF-8 string they
  // would count bytes and could split one.
  EXPECT_EQ(utf8::to_u32(hard->no_start).substr(30, 3), U"}ーぁ");

  auto soft = builtin_kinsoku_set("KinsokuTable/KinsokuTable/SoftKinsoku");
  ASSERT_TRUE(soft);
  EXPECT_EQ(soft->name, "SoftKinsoku");
  EXPECT_EQ(soft->no_start.size(), 75u);
  EXPECT_EQ(utf8::count_chars(soft->no_start), 31u);
  auto korean = builtin_kinsoku_set("kKoreanKinsokuName");
  ASSERT_TRUE(korean);
  EXPECT_EQ(korean->name, "kKoreanKinsokuName");
  EXPECT_EQ(korean->no_start, soft->no_start);
  EXPECT_EQ(builtin_kinsoku_set("$ID/HardKinsoku")->name, "HardKinsoku");

  // Names match exactly, case and trailing space included. The prefixes are ordered too:
  // KinsokuTable/ before $ID/ is accepted above, the reverse is not.
  for (std::string_view unknown : {"hardkinsoku", "HardKinsoku ", "", "$ID/KinsokuTable/HardKinsoku"})
    EXPECT_FALSE(builtin_kinsoku_set(unknown)) << unknown;
}

}  // namespace
}  // namespace qw::doc::test
