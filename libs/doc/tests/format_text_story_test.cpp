// The JSON form of stories and of what they hold: paragraph formats,
// character runs, the text-file link, notes, anchors, cross-references,
// index markers, tables and anchored objects; the story fingerprint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "format_text_support.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/story_json.hpp"

namespace qw::doc::test {
namespace {

// ---- the fixture: a story that sets every attribute ----

// A value for each attribute kind that differs from its root default.
template <class T>
T sample() {
  // The branches return T itself, so for an optional type the nullopt becomes an empty T and not a
  // bare nullopt. Assigned to an attribute that wraps T in another optional, it sets the attribute
  // to "explicitly none", where a bare nullopt would leave it unset.
  if constexpr (std::is_same_v<T, std::string>) return "Sample";
  else if constexpr (std::is_same_v<T, double>) return 2.5;
  else if constexpr (std::is_same_v<T, float>) return 0.1f;  // keeps its 32-bit text
  else if constexpr (std::is_same_v<T, std::uint32_t>) return 7;
  else if constexpr (std::is_same_v<T, bool>) return false;
  else if constexpr (std::is_same_v<T, AutoNumber>) return std::nullopt;  // explicitly empty
  else if constexpr (std::is_same_v<T, TextList>) return TextList{"liga", "ss01"};
  else if constexpr (std::is_same_v<T, FourNumbers>) return FourNumbers{1, 2, 3, 4.25};
  else if constexpr (std::is_same_v<T, Kerning>) return Kerning::manual(-20);
  else if constexpr (std::is_same_v<T, Leading>) return Leading::points(14.5);
  else if constexpr (std::is_same_v<T, SpanColumns>) return SpanColumns::split(2);
  else if constexpr (std::is_same_v<T, Rule>)
    return Rule{true, 0.5, "Rule Red", 0.5f, false, 3, 1, 2};
  else if constexpr (std::is_same_v<T, std::vector<NestedStyle>>)
    return {NestedStyle{"Bold", false, 2, NestedUntil{NestedUntil::Kind::kChars, ".:"}},
            NestedStyle{"Italic", true, 1, NestedUntil{NestedUntil::Kind::kSentences, ""}}};
  else if constexpr (std::is_same_v<T, std::vector<GrepStyle>>)
    return {GrepStyle{"Digits", "[0-9]+"}};
  else if constexpr (std::is_same_v<T, std::vector<NestedLineStyle>>)
    return {NestedLineStyle{"Caps", 2}};
  else if constexpr (std::is_same_v<T, std::vector<TabStop>>)
    return {TabStop{72.5, TabAlign::kChar, ".", ","}, TabStop{36, TabAlign::kLeft, "", ""}};
  else if constexpr (std::is_same_v<T, std::optional<double>>) return std::nullopt;
  else if constexpr (std::is_same_v<T, std::optional<std::uint32_t>>) return 3u;
  else if constexpr (std::is_same_v<T, std::optional<Kinsoku>>)
    return Kinsoku{"HardKinsoku", "\xE3\x80\x81\xE3\x80\x82", "\xEF\xBC\x88", "\xE2\x80\x94", "\xE3\x80\x82"};
  else {
    // The assertion depends on T, so it is checked just for types that no branch above names. A
    // new attribute type that is not an enum stops the build here until it gets a sample of its
    // own.
    static_assert(std::is_enum_v<T>);
    // This relies on the enumerators running from zero without gaps in the order of the name list.
    // With three names the result is the enumerator of value 2.
    return static_cast<T>(enum_names<T>().size() - 1);  // the last variant
  }
}

// Visits the attribute table, which hands over two member pointers for each attribute: one into
// CharAttrs, where the override is stored, and one into CharProps. An attribute added to the table
// is filled in with no change here, but it alters the golden file and the count checked against
// it.
CharAttrs every_char_attr() {
  CharAttrs a;
  for_each_char_attr([&](const AttrInfo&, auto attr, auto prop) {
    using T = std::remove_cvref_t<decltype(CharProps{}.*prop)>;
    // T comes from the CharProps member, whose type is the plain value, and the assignment then
    // marks the override as set. The expression inside decltype is never evaluated, so no
    // CharProps is built.
    a.*attr = sample<T>();
  });
  // This must follow the loop, which would otherwise overwrite it with the empty sample. Other
  // members of this type stay explicitly empty, so the golden text covers both the number and the
  // empty form.
  a.trailing_aki = AutoNumber{0.25};  // one three-state number holds a number
  return a;
}

// Works as every_char_attr does, over the paragraph table. Here too the result has each visited
// attribute set, so none is left out when the story is written.
ParaAttrs every_para_attr() {
  ParaAttrs a;
  for_each_para_attr([&](const AttrInfo&, auto attr, auto prop) {
    using T = std::remove_cvref_t<decltype(ParaProps{}.*prop)>;
    a.*attr = sample<T>();
  });
  return a;
}

// Builds a story around the single run that a new Story already holds. The text should have no
// line break, since the story keeps its one default paragraph format and the stories here carry
// one format per line.
Story cell_story(std::string text) {
  Story s;
  // The length is taken before the text is moved away, because a moved-from string has no
  // dependable size. Lengths count bytes, so "Head" gives 4.
  s.chars[0].len = text.size();
  s.text = std::move(text);
  return s;
}

// A table of two rows and two columns whose header cell spans both columns. It mixes set and
// default members, so that both written and omitted ones show up in the golden text.
Table merged_table() {
  Table t;
  t.id = 7;
  t.rows = {Row{12, RowHeightMode::kExactly, RowKind::kHeader}, Row{}};
  t.columns = {Column{100}, Column{80.5}};
  Cell merged;
  merged.col_span = 2;  // covers both columns of the header row
  merged.text = cell_story("Head");
  merged.fill = "Paper Tint";
  // The stroke, its override flag, its defined flag and its priority sit in parallel arrays, so
  // all four lines use index 2 to describe the same edge.
  merged.strokes[2].weight = 2;
  merged.border_overrides[2] = true;
  merged.stroke_defined[2] = true;
  merged.stroke_priorities[2] = 1;
  merged.style = "Header Cell";
  // A cell hidden under a span still takes its place in the list. Cells are stored row by row, so
  // with two columns the hidden one is at index 1 and the body row starts at index 2.
  Cell covered;
  covered.text = cell_story("");
  t.cells = {merged, covered, Cell{.text = cell_story("a")}, Cell{.text = cell_story("b")}};
  // One entry is set and the others are left empty, which makes the writer put null in the unset
  // places to keep this one at index 1.
  t.options.borders[1] = CellStroke{.weight = 0.5, .color = "Blue"};
  t.options.alt_rows = AltFills{};
  t.style = "Grid";
  return t;
}

// The markers are three-byte UTF-8 sequences, so offsets into this text count more bytes than
// characters: the first line is 7 + 3 + 1 = 11 bytes and the whole text 53. A hex escape takes in
// any hex digits right after it, so a marker directly before a letter from a to f would need the
// literal split.
const char kText[] =
    "Heading\xEE\x80\x8B\n"  // a text anchor
    "Body\xEE\x80\x8A with\xEE\x80\x8C an entry\xEE\x80\x8D end\xEE\x80\x8F\xEE\x80\x90.\n"
    "\xEE\x80\x89";  // the table anchor

// Puts together the story behind the golden file. Its parts must agree with each other: three
// paragraph formats for three lines, run lengths that add up to the text size, and a table key
// that matches the table's id and the number in the anchor paragraph. A change to a value here
// needs a new golden file.
Story fixture_story() {
  Story s;
  s.id = 12;
  s.text = kText;
  ParaFormat heading{"Heading", every_para_attr(), CharAttrs{}, std::nullopt};
  heading.chars.size = 18;
  ParaFormat body{"[Basic Paragraph]", ParaAttrs{}, CharAttrs{}, std::nullopt};
  // Assigning an empty inner optional sets the attribute to "none". Assigning std::nullopt would
  // clear the override instead, and the member would vanish from the output.
  body.para.kinsoku = std::optional<Kinsoku>{};  // explicitly none
  body.para.start_at = std::optional<std::uint32_t>{};
  // The last member, 7, names the table that this paragraph stands for. It is the key used for
  // merged_table() below and the id that function sets.
  ParaFormat anchor{"[Basic Paragraph]", ParaAttrs{}, CharAttrs{}, 7};
  s.paras = {heading, body, anchor};
  // The first run covers the heading line with its marker and line break, 11 bytes, and the
  // emphasis run takes the remaining 42 of 53. Computing the split from the literal keeps the sum
  // right when the later text changes, but this copy of the first line must stay equal to the
  // start of kText.
  const std::uint64_t first = std::string_view("Heading\xEE\x80\x8B\n").size();
  CharRun emphasis{s.text.size() - first, CharFormat{"Emphasis", CharAttrs{}}};
  emphasis.format.mut().over.kerning = Kerning::optical();
  s.chars = {CharRun{first, CharFormat{"[None]", every_char_attr()}}, emphasis};
  s.frames = {3, 4};
  s.direction = TextDirection::kRightToLeft;
  s.vertical = true;
  s.rev = 9;
  // The extras and the table map inside them are separate holders, so each needs its own mut()
  // before it can be changed.
  s.extras.mut().tables.mut().emplace(7, merged_table());
  Footnote note{1, cell_story("A note.")};
  s.extras.mut().notes = {note};
  s.extras.mut().endnotes = {Footnote{2, cell_story("An endnote.")}};
  s.extras.mut().anchors = {TextAnchor{5, "Top"}};
  s.extras.mut().xrefs = {CrossRef{5, "Page Number"}};
  s.extras.mut().index_refs = {IndexRef{{"Fonts", "Serif"}, {"fonts"}, IndexRange{IndexRange::Kind::kSee, 0, "Type"}}};
  s.extras.mut().editorial = {EditorialNote{3, "Ann", "Check \"this\"."}};
  s.extras.mut().link = std::pair<std::uint64_t, std::uint64_t>{3, 12};
  // The style map is written in key order, so "B" comes before "Body" in the golden text although
  // it is listed second here.
  s.extras.mut().file_link = TextFileLink{"chapters/one.txt", 120, "0123456789abcdef", 1700000000,
                             {{"Body", "[Basic Paragraph]"}, {"B", "Bold"}}, "redefine", true,
                             "fedcba9876543210"};
  return s;
}

// Reads in binary mode so that line endings reach the comparison unchanged. A file that can't be
// opened yields an empty string, which makes the golden comparison fail instead of stopping the
// program.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FormatTextStory, FixtureMatchesGoldenTextAndRoundTrips) {
  const std::string path = std::string(QW_TEST_DATA_DIR) + "/format_text_story.json";
  Story story = fixture_story();
  // The first run and the first paragraph carry every attribute of their kind, so the sum is the
  // number of attributes known to both tables. Adding or removing one fails here first, as a
  // reminder to renew the golden file along with the count.
  EXPECT_EQ(count_char_attrs(story.chars[0].format->over) + count_para_attrs(story.paras[0].para), 143u);
  std::string written = json::encode_pretty(story).value();
  // Setting the variable rewrites the golden file before it is compared. The stream is a temporary
  // that is closed at the end of this statement, so the read on the next line sees the full text.
  // A run with the variable set therefore compares the output with itself and proves nothing about
  // the earlier file.
  if (std::getenv("QW_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
  EXPECT_EQ(written, read_file(path));

  auto read = json::decode_text<Story>(written);
  ASSERT_TRUE(read) << read.error().message;
  // Equality shows that no value was lost in reading. Writing the result again then shows that the
  // text form is stable, including details that equality may pass over, such as how a number is
  // spelled.
  EXPECT_EQ(*read, story);
  EXPECT_EQ(json::encode_pretty(*read).value(), written);
  // Every shared element is a holder of its own after reading.
  EXPECT_FALSE(read->extras->tables.at(7).is_shared());
  EXPECT_FALSE(read->extras->notes[0].is_shared());
}

// ---- the story record ----

constexpr std::string_view kEmptyStory =
    R"({"id":5,"text":"","paras":[{"style":"[Basic Paragraph]"}],"chars":[{"len":0,"style":"[None]"}],)"
    R"("frames":[],"direction":"leftToRight","rev":0})";

TEST(FormatTextStory, StoryRecord) {
  // The five required members in positional form, without the brackets, so that each case can add
  // further elements and close the array itself.
  const std::string five = R"(5,"",[["[Basic Paragraph]"]],[{"len":0,"style":"[None]"}],[])";
  // Each pair holds an input and the compact text expected after reading and writing it, or the
  // message after "error: ". The array form needs the first five of 18 elements: four are refused,
  // 19 are too many, and those left out take their defaults. Member names are case-sensitive, so
  // "Text" counts as unknown and `text` is reported missing.
  check_cases<Story>({
      {"[" + five + "]", kEmptyStory},
      {R"({"id":5,"text":"","paras":[["[Basic Paragraph]"]],"chars":[{"len":0,"style":"[None]"}],"frames":[]})",
       kEmptyStory},
      {R"({"id":5,"text":"","paras":[],"chars":[]})", "error: missing field `frames`"},
      {R"({"id":5,"Text":"","paras":[],"chars":[],"frames":[]})", "error: missing field `text`"},
      {R"([5,"",[],[]])", "error: invalid length 4, expected struct Story with 18 elements"},
      {"[" + five + ",\"leftToRight\",false,0,{},[],[],[],[],[],[],[],null,null,1]",
       "error: invalid length 19, expected fewer elements in array"},
      {"[" + five + ",\"leftToRight\",false,0,{},[],[],[],[],[],[],[],null,null]", kEmptyStory},
      {"[" + five + ",\"leftToRight\",true]",
       R"({"id":5,"text":"","paras":[{"style":"[Basic Paragraph]"}],"chars":[{"len":0,"style":"[None]"}],)"
       R"("frames":[],"direction":"leftToRight","vertical":true,"rev":0})"},
      {"[" + five + ",\"leftToRight\",false,0,null]", "error: invalid type: null, expected a map"},
      {"[" + five + ",\"leftToRight\",false,0,{\"x7\":{}}]",
       "error: invalid value: expected key to be a number in quotes"},
      {"[" + five + ",\"leftToRight\",false,0,{},null]", "error: invalid type: null, expected a sequence"},
      {"[" + five + ",\"leftToRight\",false,0,{},[]]", kEmptyStory},
      {"[" + five + ",\"leftToRight\",false,0,{},[],[],[],[],[],[],[],[3,12]]",
       std::string(kEmptyStory.substr(0, kEmptyStory.size() - 1)) + R"(,"link":[3,12]})"},
      {"[" + five + ",\"leftToRight\",false,0,{},[],[],[],[],[],[],[],[3]]",
       "error: invalid length 1, expected a tuple of size 2"},
      {"[" + five + ",\"leftToRight\",false,0,{},[],[],[],[],[],[],[],{}]",
       "error: invalid type: map, expected a tuple of size 2"},
      {"[" + five + ",\"leftToRight\",false,0,{},[],[],[],[],[],[],[],[3,4,5]]",
       "error: invalid length 3, expected fewer elements in array"},
      {"[-1,\"\",[],[],[]]", "error: invalid value: integer `-1`, expected u64"},
      {"5", "error: invalid type: integer `5`, expected struct Story"},
  });
  // A table keyed "7" is read under that key.
  Story s = json::decode_text<Story>(kEmptyStory).value();
  // JSON object keys are strings, so the number 7 is written as "7" and has to be turned back into
  // a number on reading. The cases above show that a key such as "x7" is refused.
  s.extras.mut().tables.mut().emplace(7, merged_table());
  auto back = json::decode_text<Story>(json::encode_compact(s).value());
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->extras->tables.begin()->first, 7u);
  EXPECT_EQ(back->extras->tables.begin()->second->cells[0].col_span, 2u);
}

TEST(FormatTextStory, NewStoryIsWrittenWithTheRequiredMembersOnly) {
  Story s;
  s.id = 5;
  // The expected text also fixes what a new story contains: one basic paragraph and one run of
  // length 0. Other tests build on the same constant, so a changed default shows up in several
  // places.
  EXPECT_EQ(json::encode_compact(s).value(), kEmptyStory);
}

TEST(FormatTextStory, ParagraphFormatsAndRuns) {
  // Null is handled by level. A null attribute inside `chars` means "not set", and the then empty
  // record is left out, while null in place of the whole `para` or `chars` record is an error. For
  // `table`, null is the same as leaving it out.
  check_cases<ParaFormat>({
      {R"(["[Basic Paragraph]"])", R"({"style":"[Basic Paragraph]"})"},
      {R"({"style":"P","para":{},"chars":{"size":null}})", R"({"style":"P"})"},
      {R"({"style":"P","table":null})", R"({"style":"P"})"},
      {R"({"style":"P","table":4})", R"({"style":"P","table":4})"},
      {R"({"style":"P","table":-4})", "error: invalid value: integer `-4`, expected u64"},
      {R"(["P",{},{},null,1])", "error: invalid length 5, expected fewer elements in array"},
      {"[]", "error: invalid length 0, expected struct ParaFormat with 4 elements"},
      {R"({"para":{}})", "error: missing field `style`"},
      {R"({"style":"P","para":null})", "error: invalid type: null, expected struct ParaAttrs"},
      {R"({"style":"P","chars":"x"})", R"(error: invalid type: string "x", expected struct CharAttrs)"},
      {"true", "error: invalid type: boolean `true`, expected struct ParaFormat"},
  });
  // The style and overrides are written beside `len` instead of in an object of their own, and a
  // run has no array form. The run's own members are checked first: with both a bad `over` and no
  // `len`, the missing `len` is what gets reported.
  check_cases<CharRun>({
      {R"({"len":3,"style":"[None]","fontFamily":"x"})", R"({"len":3,"style":"[None]"})"},
      {R"({"over":{"size":12},"style":"S","len":3})", R"({"len":3,"style":"S","over":{"size":12.0}})"},
      {R"(["Body",3])", "error: invalid type: sequence, expected struct CharRun"},
      {R"({"len":3})", "error: missing field `style`"},
      {R"({"style":"S"})", "error: missing field `len`"},
      {R"({"style":"S","over":5})", "error: missing field `len`"},
      {R"({"len":-1,"style":"S"})", "error: invalid value: integer `-1`, expected usize"},
      {R"({"len":1,"style":"S","over":null})", "error: invalid type: null, expected struct CharAttrs"},
  });
}

TEST(FormatTextStory, TextFileLink) {
  // Path, size and hash are required, and the other five are left out when they hold their
  // defaults. The size is unsigned, but `mtime` is signed, so -5 is valid and 9223372036854775808,
  // one past the largest 64-bit signed value, is not. Style map keys come back in byte order,
  // capitals first.
  check_cases<TextFileLink>({
      {R"({"path":"a.txt","size":1,"hash":"h"})", R"({"path":"a.txt","size":1,"hash":"h"})"},
      {R"(["a.txt",1,"h"])", R"({"path":"a.txt","size":1,"hash":"h"})"},
      {R"(["a.txt",1])", "error: invalid length 2, expected struct TextFileLink with 8 elements"},
      {R"(["a.txt",1,"h",0,{},"",false,"",1])", "error: invalid length 9, expected fewer elements in array"},
      {R"({"path":"a","size":1,"hash":"h","mtime":0,"styleConflicts":"","removeStyles":false,"storyHash":""})",
       R"({"path":"a","size":1,"hash":"h"})"},
      {R"({"path":"a","size":1,"hash":"h","mtime":-5})", R"({"path":"a","size":1,"hash":"h","mtime":-5})"},
      {R"({"path":"a","size":1,"hash":"h","styleMap":{"b":"1","B":"2","a":"3"}})",
       R"({"path":"a","size":1,"hash":"h","styleMap":{"B":"2","a":"3","b":"1"}})"},
      {R"({"path":"a","size":1,"hash":"h","styleMap":{"a":1}})", "error: invalid type: integer `1`, expected a string"},
      {R"({"path":"a","size":1,"hash":"h","styleMap":[]})", "error: invalid type: sequence, expected a map"},
      {R"({"path":"a","size":1,"hash":"h","styleConflicts":null})", "error: invalid type: null, expected a string"},
      {R"({"path":"a","size":-1,"hash":"h"})", "error: invalid value: integer `-1`, expected u64"},
      {R"({"path":"a","hash":"h"})", "error: missing field `size`"},
      {R"({"path":"a","size":1,"hash":"h","mtime":9223372036854775808})",
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {"null", "error: invalid type: null, expected struct TextFileLink"},
  });
}

TEST(FormatTextStory, Notes) {
  // A std::string is needed because the cases join it to other text with +, which a string_view
  // does not offer here.
  const std::string story = std::string(kEmptyStory);
  // The note's text is a whole story, so errors inside it surface unchanged: in the case with
  // `"text":{"text":""}` the missing `id` is the inner story's, since the note has its own. When
  // both members are missing, the first in declaration order is named.
  check_cases<Footnote>({
      {R"({"id":1})", "error: missing field `text`"},
      {R"({"text":)" + story + "}", "error: missing field `id`"},
      {"{}", "error: missing field `id`"},
      {"[1]", "error: invalid length 1, expected struct Footnote with 2 elements"},
      {"[1," + story + ",3]", "error: invalid length 3, expected fewer elements in array"},
      {R"({"id":1,"text":"x"})", R"(error: invalid type: string "x", expected struct Story)"},
      {R"({"id":1,"text":{"text":""}})", "error: missing field `id`"},
      {R"({"Id":1,"text":)" + story + "}", "error: missing field `id`"},
      {"[1," + story + "]", R"({"id":1,"text":)" + story + "}"},
  });
  // Unlike a footnote, an editorial note keeps its text as a plain string, so an object there is
  // refused.
  check_cases<EditorialNote>({
      {R"({"id":1,"author":"A","text":{}})", "error: invalid type: map, expected a string"},
      {R"([1,"A"])", "error: invalid length 2, expected struct EditorialNote with 3 elements"},
      {R"({"id":1,"text":"t"})", "error: missing field `author`"},
      {R"([1,"A","t"])", R"({"id":1,"author":"A","text":"t"})"},
  });
}

TEST(FormatTextStory, NoteOptions) {
  // Note options are written in full, with empty strings and zeros included, so this literal pins
  // every default. The cases below compare with it or with the encoded form of a changed copy.
  const std::string defaults = json::encode_compact(FootnoteOptions{}).value();
  EXPECT_EQ(defaults,
            R"({"style":"arabic","startAt":1,"restart":"never","prefix":"","suffix":"","affixIn":"none",)"
            R"("refPosition":"superscript","refCharStyle":"[None]","paraStyle":"[Basic Paragraph]",)"
            R"("separator":"\t","spaceBefore":0.0,"spaceBetween":0.0,"firstBaseline":"leading",)"
            R"("firstBaselineMin":0.0,"spanColumns":false,"rule":{"on":true,"weight":1.0,"color":"[Black]",)"
            R"("tint":1.0,"width":72.0,"offset":0.0,"leftIndent":0.0}})");
  // A partial `rule` object keeps the defaults of the members it does not name, so switching the
  // rule off must leave its weight, color and the rest as they were.
  FootnoteOptions rule_off;
  rule_off.rule.on = false;
  FootnoteOptions spaced;
  spaced.space_before = 3;
  // Reading passes over unknown members, so the miscased "StartAt" has no effect. 4294967296 is
  // one more than 32 bits can hold. The options have 16 members, and nulls(17) goes one past that,
  // yet the expected message concerns the type of the first element and not the length.
  check_cases<FootnoteOptions>({
      {"{}", defaults},
      {"[]", defaults},
      {R"({"rule":{"on":false}})", json::encode_compact(rule_off).value()},
      {R"({"spaceBefore":3,"StartAt":9})", json::encode_compact(spaced).value()},
      {R"({"startAt":4294967296})", "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"startAt":1.5})", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"rule":null})", "error: invalid type: null, expected struct NoteRule"},
      {R"({"refPosition":"lowered"})",
       "error: unknown variant `lowered`, expected one of `normal`, `superscript`, `subscript`, "
       "`otSuperscript`, `otSubscript`, `otNumerator`, `otDenominator`"},
      {nulls(17), "error: invalid type: null, expected string or map"},
      {"null", "error: invalid type: null, expected struct FootnoteOptions"},
  });
  EXPECT_EQ(json::decode_text<EndnoteOptions>("{}").value(), EndnoteOptions{});
  EXPECT_EQ(json::decode_text<EndnoteOptions>("[]").value(), EndnoteOptions{});
  EXPECT_EQ(json::decode_text<EndnoteOptions>(R"({"prefix":null})").error().message,
            "invalid type: null, expected a string");
  EXPECT_EQ(json::decode_text<NoteRule>(nulls(8)).error().message, "invalid type: null, expected a boolean");
}

TEST(FormatTextStory, NoteOptionsEditedThroughTheirJsonForm) {
  auto params = [](std::string_view text) { return json::parse(text).value(); };
  // The prefix differs from its default so that the edits below can show that members they don't
  // mention are kept. Plain decoding would reset it to an empty string.
  FootnoteOptions current;
  current.prefix = "(";
  FootnoteOptions weighted = current;
  weighted.rule.weight = 2;
  // The rule is merged member by member: the weight becomes 2 while the other rule members and the
  // prefix stay as they were in `current`.
  EXPECT_EQ(footnote_options_with(current, params(R"({"rule":{"weight":2}})")).value(), weighted);
  // A member the options do not have is refused by name, at the top and
  // inside the rule alike, where it was passed over.
  EXPECT_EQ(footnote_options_with(current, params(R"({"colour":"x"})")).error().message, "unknown option colour");
  EXPECT_EQ(footnote_options_with(current, params(R"({"rule":{"wieght":2}})")).error().message,
            "`rule`: unknown field `wieght`, expected one of `on`, `weight`, `color`, `tint`, `width`, `offset`, "
            "`leftIndent`");
  EXPECT_EQ(footnote_options_with(current, params("[]")).value(), current);
  // Zero is accepted as a start number; the type sets the lower bound, and -1 falls below it.
  EXPECT_EQ(footnote_options_with(current, params(R"({"startAt":0})")).value().start_at, 0u);
  // The parameters are a parsed value here and not text, and the message for null then says "unit
  // value" where decoding from text says "null". The name of the member at fault is put in front.
  EXPECT_EQ(footnote_options_with(current, params(R"({"rule":null})")).error().message,
            "`rule`: invalid type: unit value, expected struct NoteRule");
  EXPECT_EQ(footnote_options_with(current, params(R"({"startAt":-1})")).error().message,
            "`startAt`: invalid value: integer `-1`, expected u32");

  // An enum may also be given as an object with the variant as its key and null as its value. The
  // result carries two things: the options with the enum resolved, and the merged JSON, which
  // keeps the style just as it was passed.
  auto edit = endnote_options_with(EndnoteOptions{}, params(R"({"heading":"Notes","style":{"upperRoman":null}})"));
  ASSERT_TRUE(edit) << edit.error().message;
  EXPECT_EQ(edit->options.heading, "Notes");
  EXPECT_EQ(edit->options.style, NumberStyle::kUpperRoman);
  EXPECT_EQ(edit->laid_over["style"], params(R"({"upperRoman":null})"));
  // Two members were passed but eight come back, so the merged JSON is the full set of options
  // with the parameters laid over it.
  EXPECT_EQ(edit->laid_over.size(), 8u);
  EXPECT_EQ(endnote_options_with(EndnoteOptions{}, params(R"({"heading":"N","colour":"x"})")).error().message,
            "unknown option colour");
  EXPECT_EQ(endnote_options_with(EndnoteOptions{}, params(R"({"a\"b\\c\nd\u0001":1})")).error().message,
            R"(unknown option a"b\c\nd\u{1})");
  EXPECT_EQ(endnote_options_with(EndnoteOptions{}, params(R"({"startAt":1.5})")).error().message,
            "`startAt`: invalid type: floating point `1.5`, expected u32");
  EXPECT_EQ(endnote_options_with(EndnoteOptions{}, params("{}"))->options, EndnoteOptions{});
}

TEST(FormatTextStory, AnchorsCrossReferencesAndIndex) {
  check_cases<TextAnchor>({
      {R"({"name":"x"})", "error: missing field `id`"},
      {"[5]", "error: invalid length 1, expected struct TextAnchor with 2 elements"},
  });
  // Target 99 has no anchor in this input and is read all the same: the reader checks the shape of
  // a reference, not whether it leads anywhere.
  check_cases<CrossRef>({
      {"[7]", "error: invalid length 1, expected struct CrossRef with 2 elements"},
      {R"({"target":99,"format":"Nowhere"})", R"({"target":99,"format":"Nowhere"})"},
      {R"({"target":1})", "error: missing field `format`"},
  });
  check_cases<XrefFormat>({
      {R"(["Page","page <pageNum />"])", R"({"name":"Page","definition":"page <pageNum />"})"},
      {R"({"name":"Page"})", "error: missing field `definition`"},
  });
  // A missing range becomes the current page and is then written out, while an empty `sort` list
  // is dropped. Both short inputs therefore gain a `range` member on the way back.
  check_cases<IndexRef>({
      {R"({"topics":["Fonts"]})", R"({"topics":["Fonts"],"range":{"type":"currentPage"}})"},
      {R"([["Fonts"]])", R"({"topics":["Fonts"],"range":{"type":"currentPage"}})"},
      {R"({"topics":["Fonts"],"sort":[]})", R"({"topics":["Fonts"],"range":{"type":"currentPage"}})"},
      {R"(["Fonts"])", R"(error: invalid type: string "Fonts", expected a sequence)"},
      {R"({"sort":[],"range":{"type":"see","value":"x"}})", "error: missing field `topics`"},
      {"[]", "error: invalid length 0, expected struct IndexRef with 3 elements"},
  });
  // The kind is in `type` and its payload in `value`, in either order. Kinds without a payload
  // accept a missing or null `value` in the object form, but the array form needs two elements
  // even for them, so ["currentPage"] fails and ["currentPage",null] is read.
  check_cases<IndexRange>({
      {R"({"type":"see"})", "error: missing field `value`"},
      {R"({"type":"currentPage"})", R"({"type":"currentPage"})"},
      {R"({"type":"currentPage","value":null})", R"({"type":"currentPage"})"},
      {R"({"value":null,"type":"currentPage"})", R"({"type":"currentPage"})"},
      {R"({"type":"currentPage","value":5})",
       "error: invalid type: integer `5`, expected unit variant IndexRange::CurrentPage"},
      {R"({"type":"toEndOfStory","value":1})",
       "error: invalid type: integer `1`, expected unit variant IndexRange::ToEndOfStory"},
      {R"(["currentPage"])", "error: invalid length 1, expected adjacently tagged enum IndexRange"},
      {"[]", "error: invalid length 0, expected adjacently tagged enum IndexRange"},
      {R"(["currentPage",null])", R"({"type":"currentPage"})"},
      {R"(["nextParagraphs",2])", R"({"type":"nextParagraphs","value":2})"},
      {R"(["seeAlso","Type"])", R"({"type":"seeAlso","value":"Type"})"},
      {R"(["see","a",1])", "error: invalid length 3, expected fewer elements in array"},
      {R"({"type":"nextParagraphs","value":-1})", "error: invalid value: integer `-1`, expected u32"},
      {R"({"type":"nextParagraphs","value":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {R"({"type":"see","value":3})", "error: invalid type: integer `3`, expected a string"},
      {R"({"type":{"see":null},"value":"x"})", R"({"type":"see","value":"x"})"},
      {R"({"type":3})", "error: invalid type: integer `3`, expected string or map"},
      {R"([3,null])", "error: invalid type: integer `3`, expected variant identifier"},
      {R"({"type":"CurrentPage"})",
       "error: unknown variant `CurrentPage`, expected one of `currentPage`, `toEndOfStory`, "
       "`nextParagraphs`, `suppressPageRange`, `see`, `seeAlso`"},
      {R"("currentPage")", R"(error: invalid type: string "currentPage", expected adjacently tagged enum IndexRange)"},
  });
  EXPECT_EQ(json::decode_text<IndexSpec>("{}").value(), IndexSpec{});
  EXPECT_EQ(json::decode_text<IndexSpec>("[]").value(), IndexSpec{});
  // An ordinary literal is used because the page range default is given by byte escapes, which a
  // raw string would keep as typed characters.
  EXPECT_EQ(json::encode_compact(IndexSpec{}).value(),
            "{\"story\":0,\"title\":\"Index\",\"sectionHeadings\":true,\"runIn\":false,\"followingTopic\":\"  \","
            "\"betweenPages\":\", \",\"pageRange\":\"\xE2\x80\x93\",\"betweenEntries\":\"; \",\"beforeCrossRef\":\". \"}");
}

TEST(FormatTextStory, AnchoredObjects) {
  // The kind stands beside the members it governs, and their names use underscores, so "xOffset"
  // is ignored and the offset stays 0. In the array form the first element is the kind and the
  // others follow in order: after "aboveLine" come the alignment and the two spaces. "inline"
  // takes one value, so two are refused.
  check_cases<AnchorPosition>({
      {R"({"kind":"custom","x_offset":12})",
       R"({"kind":"custom","x_relative":"anchor","y_relative":"anchor","x_offset":12.0,"y_offset":0.0,)"
       R"("object_point":0,"ref_point":0,"keep_within_column":false})"},
      {R"({"kind":"custom","xOffset":12})",
       R"({"kind":"custom","x_relative":"anchor","y_relative":"anchor","x_offset":0.0,"y_offset":0.0,)"
       R"("object_point":0,"ref_point":0,"keep_within_column":false})"},
      // Relative to the spine is written only when set, so records without
      // it read and write as before.
      {R"({"kind":"custom","spine_relative":true})",
       R"({"kind":"custom","x_relative":"anchor","y_relative":"anchor","x_offset":0.0,"y_offset":0.0,)"
       R"("object_point":0,"ref_point":0,"keep_within_column":false,"spine_relative":true})"},
      {R"({"y_offset":4})", "error: missing field `kind`"},
      {"{}", "error: missing field `kind`"},
      {"[]", "error: missing field `kind`"},
      {R"({"kind":"Inline"})", "error: unknown variant `Inline`, expected one of `inline`, `aboveLine`, `custom`"},
      {R"(["aboveLine","center",6,6])",
       R"({"kind":"aboveLine","align":"center","space_before":6.0,"space_after":6.0})"},
      {R"(["inline",1,2])", "error: invalid length 2, expected 1 element in sequence"},
      {R"({"kind":"custom","object_point":256})", "error: invalid value: integer `256`, expected u8"},
      {R"({"kind":"inline","y_offset":null})", "error: invalid type: null, expected f64"},
      {"5", "error: invalid type: integer `5`, expected internally tagged enum AnchorPosition"},
  });
  AnchoredObject object;
  object.item.id = ItemId{40};
  // The numbers all differ, so two members swapped between writing and reading would break the
  // equality check.
  object.position = CustomPosition{AnchorRelative::kPageEdge, AnchorRelative::kTextFrame, 1, 2, 4, 8, true};
  std::string text = json::encode_pretty(object).value();
  auto back = json::decode_text<AnchoredObject>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, object);
  // Without a position the object sits inline with no offset.
  json::Value v = json::parse(text).value();
  // Taking the member out of a complete record tests the default for `position` without spelling
  // out the rest of the item.
  v.as_object()->erase("position");
  EXPECT_EQ(json::read_from_value<AnchoredObject>(v).value().position, AnchorPosition{InlinePosition{}});
  EXPECT_EQ(json::decode_text<AnchoredObject>("[]").error().message,
            "invalid length 0, expected struct AnchoredObject with 2 elements");
}

TEST(FormatTextStory, TableRecords) {
  check_cases<Row>({{"{}", R"({"height":3.0,"mode":"atLeast","kind":"body"})"},
                    {R"({"kind":"middle"})", "error: unknown variant `middle`, expected one of `header`, `body`, `footer`"}});
  check_cases<Column>({{"{}", "error: missing field `width`"},
                       {"[]", "error: invalid length 0, expected struct Column with 1 element"}});
  check_cases<Table>({{"{}", "error: missing field `id`"},
                      {R"({"id":1,"rows":[],"columns":[]})", "error: missing field `cells`"}});
  // The expected cell text is taken from the encoder, so the cases show that an input reads as
  // this cell but not what the encoder writes. The two searches below pin part of that: unset
  // members are left out.
  Cell text_only;
  text_only.text = cell_story("x");
  const std::string cell_text = json::encode_compact(text_only.text).value();
  std::string cell = json::encode_compact(text_only).value();
  EXPECT_EQ(cell.find("strokeDefined"), std::string::npos);
  EXPECT_EQ(cell.find("graphic"), std::string::npos);
  // Null is accepted for `graphic`, which may be absent, but not for `style`, which is a string,
  // nor for a single entry of `strokes`. Lists of fixed size must be complete, so three insets are
  // refused.
  check_cases<Cell>({
      {"{}", "error: missing field `text`"},
      {R"({"text":)" + cell_text + "}", cell},
      {R"({"graphic":null,"text":)" + cell_text + "}", cell},
      {R"({"style":null,"text":)" + cell_text + "}", "error: invalid type: null, expected a string"},
      {R"({"rowSpan":1.5,"text":)" + cell_text + "}", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"insets":[1,2,3],"text":)" + cell_text + "}", "error: invalid length 3, expected an array of length 4"},
      {R"({"strokes":[{},{},null,{}],"text":)" + cell_text + "}", "error: invalid type: null, expected struct CellStroke"},
  });
  TableOptions one_side;
  one_side.borders[1] = CellStroke{};
  std::string options = json::encode_compact(one_side).value();
  // The null in front keeps the border at index 1. When no side is set the whole member is left
  // out, as the next check shows.
  EXPECT_NE(options.find(R"("borders":[null,{"weight":1.0)"), std::string::npos) << options;
  EXPECT_EQ(json::encode_compact(TableOptions{}).value().find("borders"), std::string::npos);
  EXPECT_EQ(json::decode_text<TableOptions>(options).value(), one_side);
  // This default is not zero, so a reader that filled missing members with zeros would be caught
  // here.
  EXPECT_EQ(json::decode_text<TableOptions>("{}").value().space_after, -4);
  EXPECT_EQ(json::decode_text<AltStrokes>("{}").value().next_stroke.weight, 0.25);
}

// ---- the content text and the fingerprint ----

TEST(FormatTextStory, ContentTextAndFingerprint) {
  Story empty;
  // A new story starts with one run of length 0, which has to go for the run list in the content
  // text to be empty.
  empty.chars.clear();
  // The content text is an array of just the text, the paragraph formats and the runs. The id,
  // frames and revision are not part of it, so they have no effect on the fingerprint, which is
  // the hash of these bytes.
  EXPECT_EQ(story_content_text(empty).value(), R"(["",[{"style":"[Basic Paragraph]"}],[]])");
  EXPECT_EQ(story_fingerprint(empty), json::fnv1a_64_hex(R"(["",[{"style":"[Basic Paragraph]"}],[]])"));

  Story s;
  // Six characters but seven bytes, as the last one takes two in UTF-8; hence the 7 for `len` in
  // the expected text. The line break is the reason for two paragraph formats.
  s.text = "a\n\t\"\x01\xC3\xA9";
  s.paras = {ParaFormat{}, ParaFormat{}};
  s.chars = {CharRun{s.text.size(), CharFormat{"[None]", CharAttrs{}}}};
  s.chars[0].format.mut().over.size = 12;
  // A float must be written with the shortest digits that give back the same 32-bit value, which
  // is 0.1. Widened to double first, it would come out as 0.10000000149011612 and change the
  // fingerprint.
  s.chars[0].format.mut().over.fill_tint = 0.1f;
  const std::string expected =
      "[\"a\\n\\t\\\"\\u0001\xC3\xA9\",[{\"style\":\"[Basic Paragraph]\"},{\"style\":\"[Basic Paragraph]\"}],"
      "[{\"len\":7,\"style\":\"[None]\",\"over\":{\"size\":12.0,\"fillTint\":0.1}}]]";
  EXPECT_EQ(story_content_text(s).value(), expected);

  // An independent FNV-1a of those bytes.
  std::uint64_t h = 14695981039346656037ull;
  // FNV-1a mixes in the byte first and multiplies after; the other order gives a different hash.
  // The bytes are taken as unsigned char because a signed 0xC3 would be sign-extended and flip the
  // upper bits. The product wraps at 64 bits, which is well defined for unsigned numbers.
  for (unsigned char c : expected) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen hex digits and the terminating zero. The format pads with zeros, so a hash with a
  // small leading part still has its full width.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  EXPECT_EQ(story_fingerprint(s), hex);
  EXPECT_EQ(json::fnv1a_64_hex("abc"), "e71fa2190541574b");

  // Whatever the content, a change shows.
  Story changed = s;
  // The copy is changed through mut(), and `s` must stay as it was. If both still shared one
  // format after this, the fingerprints would be equal and the check below would fail.
  changed.chars[0].format.mut().style = "Emphasis";
  EXPECT_NE(story_fingerprint(changed), story_fingerprint(s));

  // A number that is not finite stands as null, so such a story has a
  // fingerprint of its own and its changes still show.
  Story odd = s;
  odd.chars[0].format.mut().over.size = std::numeric_limits<double>::infinity();
  const std::string with_null =
      "[\"a\\n\\t\\\"\\u0001\xC3\xA9\",[{\"style\":\"[Basic Paragraph]\"},{\"style\":\"[Basic Paragraph]\"}],"
      "[{\"len\":7,\"style\":\"[None]\",\"over\":{\"size\":null,\"fillTint\":0.1}}]]";
  EXPECT_EQ(story_content_text(odd).value(), with_null);
  EXPECT_EQ(story_fingerprint(odd), json::fnv1a_64_hex(with_null));
  Story odd_edited = odd;
  odd_edited.text.replace(0, 1, "b");
  // Both stories hold the infinite size. If such a number made the fingerprint fall back to one
  // fixed value, the edited text would go unnoticed here.
  EXPECT_NE(story_fingerprint(odd_edited), story_fingerprint(odd));
}

}  // namespace
}  // namespace qw::doc::test
