// The record codec on small records made for these tests: object and array
// forms, the error texts, enumerations, tagged records, three-state members,
// the writers and command-result values, and records read from the bytes
// through a cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "qw/base/json_codec.hpp"
#include "qw/base/json_failed_member.hpp"
#include "qw/base/json_cursor.hpp"

namespace qw::json::test {

// ---- test records ----

enum class Cap : std::uint8_t { kButt, kRound, kProjecting };
// The position of a name is the value of its enumerator: "round" stands at 1 and reads as kRound.
// A new enumerator needs its name at the same position here. The array is static because the
// returned span only points at it.
std::span<const std::string_view> describe_json(Of<Cap>) {
  static constexpr std::string_view kNames[] = {"butt", "round", "projecting"};
  return kNames;
}

enum class Relative : std::uint8_t { kTopOfPage, kTopMargin };
// A list of two names also serves the error text that joins them with "or"; Cap, with three, gives
// the "one of" wording.
std::span<const std::string_view> describe_json(Of<Relative>) {
  static constexpr std::string_view kNames[] = {"topOfPage", "topMargin"};
  return kNames;
}

// None of the members is defaulted in the record below, so an object that leaves one out fails
// even where the struct has an initialiser: `visible = true` here does not stand in for a missing
// key.
struct Condition {
  std::string name;
  std::array<std::uint8_t, 3> color{};
  bool visible = true;
  bool operator==(const Condition&) const = default;
};
// The record is built on the first call and kept, so the reference handed out stays valid. The
// order of the field calls is the order of the keys in written text.
const Record<Condition>& describe_json(Of<Condition>) {
  static const auto r = Record<Condition>("Condition")
                            .field("name", &Condition::name)
                            .field("color", &Condition::color)
                            .field("visible", &Condition::visible);
  return r;
}

// The initialisers matter to the tests: they are what a left-out defaulted member keeps. An object
// without "printable" reads as printable, one without "locked" as not locked.
struct Layer {
  std::uint64_t id = 0;
  std::string name;
  std::array<std::uint8_t, 3> color{};
  bool visible = true;
  bool locked = false;
  bool printable = true;
  bool show_guides = true;
  bool suppress_wrap = false;
  bool operator==(const Layer&) const = default;
};
// The three required members come first and the five defaulted ones last. The array form relies on
// that order, as it can stop early just where what remains is defaulted: [1, "L", [0, 0, 0]] is a
// full Layer, [1, "L"] is not.
const Record<Layer>& describe_json(Of<Layer>) {
  static const auto r = Record<Layer>("Layer")
                            .field("id", &Layer::id)
                            .field("name", &Layer::name)
                            .field("color", &Layer::color)
                            .field("visible", &Layer::visible, defaulted)
                            .field("locked", &Layer::locked, defaulted)
                            .field("printable", &Layer::printable, defaulted)
                            .field("showGuides", &Layer::show_guides, defaulted)
                            .field("suppressWrapWhenHidden", &Layer::suppress_wrap, defaulted);
  return r;
}

// The smallest record with two required members. It stands inside maps, optionals and shared lists
// further down, where it is given both as ["round", 4] and as {"shape": "butt", "size": 2}.
struct Corner {
  Cap shape = Cap::kButt;
  double size = 0;
  bool operator==(const Corner&) const = default;
};
const Record<Corner>& describe_json(Of<Corner>) {
  static const auto r = Record<Corner>("Corner").field("shape", &Corner::shape).field("size", &Corner::size);
  return r;
}

struct Sample {
  std::string title;
  std::optional<std::string> note;
  std::vector<double> list;
  float tint = 1.0f;
  // The outer optional is empty when the key was left out; the inner one is empty when the key was
  // there with null. A number fills both.
  std::optional<std::optional<double>> aki;  // three states
  std::pair<double, double> pasteboard{72, 72};
  // JSON keys are strings, so the ids are read from quoted numbers. The map sorts them as numbers,
  // which puts 2 before 10 in written text, where strings would sort the other way round.
  std::map<std::uint64_t, Corner> corners;
  std::uint64_t page = 0;
  Relative relative = Relative::kTopOfPage;
  std::optional<std::uint32_t> count;
  bool operator==(const Sample&) const = default;
};
// The options decide what an unset member leaves in the text. `note` and `aki` are left out when
// empty, `list` and `corners` when they hold nothing, `page` when it is 0, while `count` is
// written as null because of `always`. `note` and `count` have no default, which counts in the
// array form.
const Record<Sample>& describe_json(Of<Sample>) {
  static const auto r = Record<Sample>("Sample")
                            .field("title", &Sample::title)
                            .field("note", &Sample::note)
                            .field("list", &Sample::list, defaulted, omit_if_empty)
                            .field("tint", &Sample::tint, defaulted)
                            .field("aki", &Sample::aki, defaulted)
                            .field("pasteboard", &Sample::pasteboard, defaulted)
                            .field("corners", &Sample::corners, defaulted, omit_if_empty)
                            .field("page", &Sample::page, defaulted, omit_if_default, as<Usize>)
                            .field("relativeTo", &Sample::relative, defaulted)
                            .field("count", &Sample::count, always);
  return r;
}

// Internally tagged: tag "model", variants read from a buffered copy accept
// a variant index.
// Alternatives are declared outside their record so that their member
// defaults make them default-constructible inside its variant.
struct ColorRgb {
  float r = 0, g = 0, b = 0;
  bool operator==(const ColorRgb&) const = default;
};
struct ColorGray {
  float k = 0;
  bool operator==(const ColorGray&) const = default;
};
struct Color {
  using Rgb = ColorRgb;
  using Gray = ColorGray;
  // The first alternative is what a default-made Color holds, so Color{} is an rgb of three zeros.
  std::variant<Rgb, Gray> value;
  bool operator==(const Color&) const = default;
};
// The variants are listed in the order of the alternatives in `value`. Where an index may stand
// for the tag it counts in this order: "model": 1 means gray. Keep the two lists in step when
// adding one.
const Tagged<Color>& describe_json(Of<Color>) {
  static const auto t = Tagged<Color>("Color", "model")
                            .variant("rgb", Record<Color::Rgb>()
                                                .field("r", &Color::Rgb::r)
                                                .field("g", &Color::Rgb::g)
                                                .field("b", &Color::Rgb::b))
                            .variant("gray", Record<Color::Gray>().field("k", &Color::Gray::k));
  return t;
}

// It has no members, so it is described by `unit` below and its written form is the tag alone:
// {"kind":"process"}.
struct SwatchProcess {
  bool operator==(const SwatchProcess&) const = default;
};
struct SwatchTint {
  std::string base;
  float tint = 1;
  bool operator==(const SwatchTint&) const = default;
};
struct SwatchSpot {
  Color color;
  std::vector<std::uint8_t> bytes;
  Cap cap = Cap::kButt;
  bool operator==(const SwatchSpot&) const = default;
};
struct SwatchValue {
  using Process = SwatchProcess;
  using Tint = SwatchTint;
  using Spot = SwatchSpot;
  // Process stands first so that SwatchValue{} is the process swatch; several tests below use
  // SwatchValue{} with that meaning.
  std::variant<Process, Tint, Spot> value;
  bool operator==(const SwatchValue&) const = default;
};
// Both members of "tint" are required, though the struct gives `tint` an initialiser: ["tint",
// "Blue"] fails. In "spot" just the colour is required, so ["spot", ["rgb", 1, 0, 0]] reads with
// no bytes and a butt cap.
const Tagged<SwatchValue>& describe_json(Of<SwatchValue>) {
  static const auto t = Tagged<SwatchValue>("SwatchValue", "kind")
                            .unit("process")
                            .variant("tint", Record<SwatchValue::Tint>()
                                                 .field("base", &SwatchValue::Tint::base)
                                                 .field("tint", &SwatchValue::Tint::tint))
                            .variant("spot", Record<SwatchValue::Spot>()
                                                 .field("color", &SwatchValue::Spot::color)
                                                 .field("bytes", &SwatchValue::Spot::bytes, defaulted)
                                                 .field("cap", &SwatchValue::Spot::cap, defaulted));
  return t;
}

// Adjacently tagged from a kind member.
struct Kerning {
  // The numbers of the kinds are also the indexes a buffered tag may use: 0 is metrics and 3 is
  // manual.
  enum class Kind : std::uint8_t { kMetrics, kOptical, kNone, kManual };
  Kind kind = Kind::kMetrics;
  // Carries meaning for kManual alone. The other kinds are written without it, so a Kerning of
  // another kind with a value other than 0 would not come back equal after a round trip.
  double value = 0;
  bool operator==(const Kerning&) const = default;
};
std::span<const std::string_view> describe_json(Of<Kerning::Kind>) {
  static constexpr std::string_view kNames[] = {"metrics", "optical", "none", "manual"};
  return kNames;
}
// `by_kind` takes the tag from an ordinary enumeration member instead of a variant. Kinds without
// a `content` line are unit kinds: they accept a missing or null "value" and refuse anything else
// there.
const Adjacent<Kerning>& describe_json(Of<Kerning>) {
  static const auto a = Adjacent<Kerning>::by_kind("Kerning", "kind", "value", &Kerning::kind)
                            .content(Kerning::Kind::kManual, &Kerning::value);
  return a;
}

// A record holding an adjacently tagged one.
struct Spacing {
  // Wrapping the pair in one more record gives failure paths of two steps, such as
  // "kerning.value".
  Kerning kerning;
  bool operator==(const Spacing&) const = default;
};
const Record<Spacing>& describe_json(Of<Spacing>) {
  static const auto r = Record<Spacing>("Spacing").field("kerning", &Spacing::kerning);
  return r;
}

// Adjacently tagged from a variant, content key sorting before the tag.
struct UntilWords {
  bool operator==(const UntilWords&) const = default;
};
struct UntilChars {
  std::string chars;
  bool operator==(const UntilChars&) const = default;
};
struct UntilPage {
  std::uint64_t page = 0;
  bool operator==(const UntilPage&) const = default;
};
struct Until {
  using Words = UntilWords;
  using Chars = UntilChars;
  using Page = UntilPage;
  // Words comes first, which makes Until{} equal to what {"kind": "words"} reads as.
  std::variant<Words, Chars, Page> value;
  bool operator==(const Until&) const = default;
};
// "chars" is both the content key and the name of one variant. The content key is the same for all
// variants, so a page is {"kind": "page", "chars": 3}. As "chars" sorts before "kind", the content
// is met before the tag that says how to read it.
const Adjacent<Until>& describe_json(Of<Until>) {
  static const auto a = Adjacent<Until>("Until", "kind", "chars")
                            .unit("words")
                            .variant("chars", &Until::Chars::chars)
                            .variant("page", &Until::Page::page, as<Usize>);
  return a;
}

// A record carrying a tagged record's members in its own object.
struct Variable {
  std::string name;
  Color kind;
  std::string before;
  bool operator==(const Variable&) const = default;
};
// `flatten` places the colour's tag and members between "name" and "before" in the same object.
// The price is the array form, which this record refuses: the number of flattened members depends
// on the tag.
const Record<Variable>& describe_json(Of<Variable>) {
  static const auto r = Record<Variable>("Variable")
                            .field("name", &Variable::name)
                            .flatten(&Variable::kind)
                            .field("before", &Variable::before, defaulted, omit_if_empty);
  return r;
}

struct Anchor {
  Point p;
  std::optional<Point> in;
  bool operator==(const Anchor&) const = default;
};
// The two points differ in what they accept. `p` goes through FlexPoint and takes [1, 2] or {"x":
// 1, "y": 2}; `in` is read as a plain point and takes the array alone.
const Record<Anchor>& describe_json(Of<Anchor>) {
  static const auto r = Record<Anchor>("Anchor")
                            .field("p", &Anchor::p, as<FlexPoint>)
                            .field("in", &Anchor::in, defaulted);
  return r;
}

// ---- helpers ----

template <class T>
std::string read_error(std::string_view text, ReadContext ctx = {}) {
  // Goes through the value tree in two steps, so that a fault of the text, marked "parse: ",
  // cannot be taken for a fault of a member. A successful reading gives "ok", which tables and
  // checks below compare like a message.
  auto v = parse(text);
  if (!v) return "parse: " + v.error().message;
  auto r = read_from_value<T>(std::move(*v), ctx);
  if (r) return "ok";
  return r.error().message;
}

// A failed reading is recorded as a test failure with its text and message, and an empty T is
// returned so the test goes on. T must therefore be default-constructible. Checks that follow such
// a failure may fail too; the first one is the one to look at.
template <class T>
T read_ok(std::string_view text, ReadContext ctx = {}) {
  auto r = decode_text<T>(text, ctx);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : T{};
}

// `message` is compared in full, so a changed word in an error text fails the test.
struct ErrorCase {
  std::string text;
  std::string message;
};

// ---- records ----

TEST(JsonCodecRecord, ObjectFormErrors) {
  // Too few and too many elements have different wordings: [255, 0] names the length 3 that was
  // expected, while [255, 0, 0, 0] reports its own length 4 and asks for fewer. Whole floats are
  // not integers here: 255.0 is refused for a u8.
  const ErrorCase cases[] = {
      // Members are visited in byte order of their keys.
      {R"({"visible": 1, "name": 2})", "invalid type: integer `2`, expected a string"},
      {R"({"visible": true})", "missing field `name`"},
      {R"({"name": "A", "color": [255, 0, 256], "visible": true})", "invalid value: integer `256`, expected u8"},
      {R"({"name": "A", "color": [255, 0], "visible": true})", "invalid length 2, expected an array of length 3"},
      {R"({"name": "A", "color": [255, 0, 0, 0], "visible": true})",
       "invalid length 4, expected fewer elements in array"},
      {R"({"name": "A", "color": [255.0, 0, 0], "visible": true})",
       "invalid type: floating point `255.0`, expected u8"},
      {R"({"name": "A", "color": [-1, 0, 0], "visible": true})", "invalid value: integer `-1`, expected u8"},
      {R"({"name": "A", "color": {}, "visible": true})", "invalid type: map, expected an array of length 3"},
      {R"({"name": null, "color": [0, 0, 0], "visible": true})", "invalid type: null, expected a string"},
      {R"({"name": "A", "color": [0, 0, 0], "visible": 0})", "invalid type: integer `0`, expected a boolean"},
      // A bad member is reported before a missing one.
      {R"({"visible": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"("abc")", "invalid type: string \"abc\", expected struct Condition"},
      {R"(null)", "invalid type: null, expected struct Condition"},
      {R"(3)", "invalid type: integer `3`, expected struct Condition"},
      {R"(true)", "invalid type: boolean `true`, expected struct Condition"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Condition>(c.text), c.message) << c.text;

  // Keys are matched by exact case. "Name" is an unknown key and is skipped, so `name` counts as
  // missing.
  EXPECT_EQ(read_error<Layer>(R"({"id": 1, "Name": "A", "color": [0, 0, 0]})"), "missing field `name`");
  EXPECT_EQ(read_error<Layer>(R"({"id": -1, "name": "A", "color": [0, 0, 0]})"),
            "invalid value: integer `-1`, expected u64");
}

// The member a failed reading stood in is kept for the file readers that
// name it; a reading that fails in no member (a record's own missing
// member) or a member read since leaves none.
TEST(JsonCodecRecord, TheMemberAFailureStoodInIsKept) {
  // failed_member_path() takes no argument and tells about the latest reading. Each check of the
  // path must come straight after the reading it belongs to; another reading in between would
  // replace the answer.
  EXPECT_NE(read_error<Condition>(R"({"name": "A", "color": [0, 0, 0], "visible": 0})"), "ok");
  EXPECT_EQ(failed_member_path(), "visible");
  EXPECT_EQ(read_error<Condition>(R"({"name": "A", "color": [0, 0, 256], "visible": true})"),
            "invalid value: integer `256`, expected u8");
  EXPECT_EQ(failed_member_path(), "color");
  EXPECT_EQ(read_error<Condition>(R"({"visible": true})"), "missing field `name`");
  // The path from the reading before, "color", must be gone: a missing member is a fault of the
  // record itself, which here is the outermost one.
  EXPECT_EQ(failed_member_path(), "");
  EXPECT_EQ(read_error<Condition>(R"({"name": "A", "color": [0, 0, 0], "visible": true})"), "ok");
  EXPECT_EQ(failed_member_path(), "");
  // An adjacently tagged record's tag and content are its members; the
  // elements of its array form are not.
  const struct {
    // The path ends at the last member that was being read. A bad "value" gives "kerning.value",
    // but a missing one gives "kerning", since there was no member to stand in. In the array form
    // the bad element has no key, so the path ends at "kerning" as well.
    const char* text;
    std::string_view message;
    std::string_view path;
  } tagged[] = {
      {R"({"kerning": {"kind": "manual", "value": "x"}})", "invalid type: string \"x\", expected f64", "kerning.value"},
      {R"({"kerning": {"kind": "optical", "value": 3}})", "invalid type: integer `3`, expected unit variant Kerning::Optical",
       "kerning.value"},
      {R"({"kerning": {"kind": "tight"}})",
       "unknown variant `tight`, expected one of `metrics`, `optical`, `none`, `manual`", "kerning.kind"},
      {R"({"kerning": {"kind": "manual"}})", "missing field `value`", "kerning"},
      {R"({"kerning": ["manual", "x"]})", "invalid type: string \"x\", expected f64", "kerning"},
  };
  for (const auto& c : tagged) {
    EXPECT_EQ(read_error<Spacing>(c.text), c.message) << c.text;
    EXPECT_EQ(failed_member_path(), c.path) << c.text;
  }
}

TEST(JsonCodecRecord, ObjectFormReading) {
  // Unknown keys are skipped unexamined; a repeated key keeps its last value.
  Condition c = read_ok<Condition>(
      R"({"zzz": [1, {"x": null}], "name": "A", "color": [1, 2, 3], "visible": false, "name": "B"})");
  // The second "name" replaces the first, so "A" leaves no trace.
  EXPECT_EQ(c, (Condition{"B", {1, 2, 3}, false}));
  Layer l = read_ok<Layer>(R"({"id": 4, "name": "L", "color": [0, 0, 255], "locked": true})");
  // Just `locked` comes from the text among the last five; the other four show the struct's
  // initialisers.
  EXPECT_EQ(l, (Layer{4, "L", {0, 0, 255}, true, true, true, true, false}));
}

TEST(JsonCodecRecord, ArrayForm) {
  Layer l = read_ok<Layer>(R"([1, "L", [0, 0, 0]])");
  EXPECT_EQ(l, (Layer{1, "L", {0, 0, 0}}));
  EXPECT_EQ(read_ok<Layer>(R"([1, "L", [0, 0, 0], false, true, false, false, true])"),
            (Layer{1, "L", {0, 0, 0}, false, true, false, false, true}));
  // The expected length counts all eight members, the defaulted ones too, although three elements
  // are enough to read a Layer.
  const ErrorCase cases[] = {
      {R"([1, "L"])", "invalid length 2, expected struct Layer with 8 elements"},
      {R"([])", "invalid length 0, expected struct Layer with 8 elements"},
      {R"([1, "L", [0, 0, 0], true, true, true, true, true, 9])", "invalid length 9, expected fewer elements in array"},
      // An element error comes before the surplus check.
      {R"([1, "L", [0, 0, 0], 5, true, true, true, true, 9])", "invalid type: integer `5`, expected a boolean"},
      // null for a defaulted member is not taken as absent.
      {R"([1, "L", [0, 0, 0], null])", "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Layer>(c.text), c.message) << c.text;
  EXPECT_EQ(read_error<Corner>(R"(["butt"])"), "invalid length 1, expected struct Corner with 2 elements");
  EXPECT_EQ(read_error<Corner>(R"(["butt", 4, 0])"), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(read_ok<Corner>(R"(["round", 4])"), (Corner{Cap::kRound, 4}));

  // An optional member without a default has a position that must be
  // filled in the array form (null gives none); defaulted ones may be left out.
  EXPECT_EQ(read_error<Sample>(R"(["t"])"), "invalid length 1, expected struct Sample with 10 elements");
  // The length in the message is the position where reading stopped, not the number of elements
  // given. After "t" and null the seven defaulted members at positions 2 to 8 are passed over;
  // `count`, at position 9, has no default, so the message says 9.
  EXPECT_EQ(read_error<Sample>(R"(["t", null])"), "invalid length 9, expected struct Sample with 10 elements");
  EXPECT_EQ(read_error<Sample>(R"(["t", null, [], 1, null, [1, 2], {}, 0, "topOfPage"])"),
            "invalid length 9, expected struct Sample with 10 elements");
  EXPECT_FALSE(read_ok<Sample>(R"(["t", null, [], 1, null, [1, 2], {}, 0, "topOfPage", null])").note);
  // The tenth element is needed whatever it holds: null leaves `count` empty, as in the line above
  // for `note`, and 5 fills it.
  EXPECT_EQ(read_ok<Sample>(R"(["t", null, [], 1, null, [1, 2], {}, 0, "topOfPage", 5])").count, 5u);
}

TEST(JsonCodecRecord, NumbersAndWidths) {
  struct Case {
    std::string text;
    std::string message;
  };
  // An integer member looks at how the number is written, not at its value: 1e2 is a float of
  // 100.0 and is refused. 4294967296 is 2^32, one past the largest u32. In [true] both the length
  // and the element are wrong, and the element is reported because it is read before the end of
  // the array is found.
  const Case cases[] = {
      {R"({"title": "t", "count": 7.0})", "invalid type: floating point `7.0`, expected u32"},
      {R"({"title": "t", "count": 1e2})", "invalid type: floating point `100.0`, expected u32"},
      {R"({"title": "t", "count": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"title": "t", "count": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"title": "t", "count": "7"})", "invalid type: string \"7\", expected u32"},
      {R"({"title": "t", "page": -1})", "invalid value: integer `-1`, expected usize"},
      {R"({"title": "t", "tint": "x"})", "invalid type: string \"x\", expected f32"},
      {R"({"title": "t", "tint": 1e39})", "invalid value: floating point `1e+39`, expected a finite f32"},
      {R"({"title": "t", "tint": -3.5e38})", "invalid value: floating point `-3.5e+38`, expected a finite f32"},
      {R"({"title": "t", "pasteboard": [1]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"title": "t", "pasteboard": [true]})", "invalid type: boolean `true`, expected f64"},
      {R"({"title": "t", "pasteboard": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"title": "t", "pasteboard": "1,2"})", "invalid type: string \"1,2\", expected a tuple of size 2"},
      {R"({"title": "t", "list": null})", "invalid type: null, expected a sequence"},
      {R"({"title": "t", "list": {}})", "invalid type: map, expected a sequence"},
      {R"({"title": "t", "list": [1, "x"]})", "invalid type: string \"x\", expected f64"},
      {R"({"title": "t", "note": 3})", "invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Sample>(c.text), c.message) << c.text;

  // 16777217 is 2^24 + 1, which a 32-bit float cannot hold; it reads as 16777216 and is no error.
  // 18446744073709551615 is the largest u64 and becomes the nearest double. Rounding is accepted
  // for floats, while a value beyond their range is refused.
  Sample s = read_ok<Sample>(R"({"title": "t", "tint": 16777217, "list": [3, 18446744073709551615, -2], "page": 9})");
  EXPECT_EQ(s.tint, 16777216.0f);
  EXPECT_EQ(s.list, (std::vector<double>{3.0, 18446744073709551615.0, -2.0}));
  EXPECT_EQ(s.page, 9u);
  EXPECT_EQ(read_ok<Sample>(R"({"title": "t", "tint": 0.1})").tint, 0.1f);
  // This is the largest finite float written out with the digits of a double, so it has to be
  // accepted with its sign; -3.5e38 in the table above lies beyond it.
  EXPECT_EQ(read_ok<Sample>(R"({"title": "t", "tint": -3.4028234663852886e38})").tint,
            -std::numeric_limits<float>::max());

  // A value built by code may hold a non-finite number: refused on reading.
  Value built = Value::object({{"title", "t"}, {"list", Value::array({std::nan("")})}});
  // The tree is passed without a move, so reading works on a value the caller keeps.
  auto r = read_from_value<Sample>(built);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "invalid value: floating point `NaN`, expected a finite f64");
}

TEST(JsonCodecRecord, Transforms) {
  // A transform is a bare array of six numbers and has no object form. Its default is the
  // identity, which the last check of this test writes out.
  EXPECT_EQ(decode_text<Transform>("[2, 0, 0, 2, 10, -5]").value(), (Transform{2, 0, 0, 2, 10, -5}));
  EXPECT_EQ(decode_text<Transform>("[1, 0, 0, 1, 0]").error().message, "invalid length 5, expected an array of length 6");
  EXPECT_EQ(decode_text<Transform>("{}").error().message, "invalid type: map, expected an array of length 6");
  EXPECT_EQ(encode_compact(Transform{}).value(), "[1.0,0.0,0.0,1.0,0.0,0.0]");
}

TEST(JsonCodecRecord, FirstErrorWins) {
  // Two bad members: the smaller key is reported, whatever the text order.
  struct Box {
    double height = 0, width = 0;
  };
  // `width` is declared first but "height" sorts first, so the two rules give different answers
  // and cannot be mixed up: bad members are found in key order, missing ones in the order of
  // declaration. The record is used directly here, without a describe_json for the local type.
  static const auto box = Record<Box>("Box").field("width", &Box::width).field("height", &Box::height);
  Value v = *parse(R"({"width": "a", "height": "b"})");
  Box b;
  auto s = box.read(v, b, {});
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().message, "invalid type: string \"b\", expected f64");
  // Two missing required members: the first declared.
  Value e = Value::empty_object();
  auto s2 = box.read(e, b, {});
  EXPECT_EQ(s2.error().message, "missing field `width`");
}

TEST(JsonCodecRecord, IdKeyedMapsAndShared) {
  // "10" stands before "2" in the text and would also sort first as a string. The two values use
  // different forms, array and object, since the form is chosen anew for each record.
  Sample s = read_ok<Sample>(R"({"title": "t", "corners": {"10": ["round", 1], "2": {"shape": "butt", "size": 2}}})");
  ASSERT_EQ(s.corners.size(), 2u);
  EXPECT_EQ(s.corners.at(10).shape, Cap::kRound);
  // Written in ascending id order.
  EXPECT_EQ(encode_compact(s).value(),
            R"({"title":"t","tint":1.0,"pasteboard":[72.0,72.0],"corners":{"2":{"shape":"butt","size":2.0},"10":{"shape":"round","size":1.0}},"relativeTo":"topOfPage","count":null})");

  // A key is read as a JSON number between quotes, so JSON's number rules apply. In "07" a digit
  // follows a leading zero, which is a fault at column 2. "-1" and "1.5" are sound numbers of the
  // wrong type and get the type errors. A key that starts with something else, or has characters
  // left over, gets the general message.
  const ErrorCase keys[] = {
      {"12", "ok"},
      {"07", "invalid number at line 1 column 2"},
      {" 7", "invalid value: expected key to be a number in quotes"},
      {"7 ", "invalid value: expected key to be a number in quotes"},
      {"7a", "invalid value: expected key to be a number in quotes"},
      {"12a", "invalid value: expected key to be a number in quotes"},
      {"abc", "invalid value: expected key to be a number in quotes"},
      {"", "invalid value: expected key to be a number in quotes"},
      {"+7", "invalid value: expected key to be a number in quotes"},
      {"0x1f", "invalid value: expected key to be a number in quotes"},
      {"-1", "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"1.5", "invalid type: floating point `1.5`, expected u64 at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
  };
  for (const auto& k : keys) {
    auto r = parse_integer_map_key(k.text);
    EXPECT_EQ(r ? std::string("ok") : r.error().message, k.message) << k.text;
  }
  EXPECT_EQ(parse_integer_map_key("12").value(), 12u);
  // The same key error must come out of a whole record, not just out of the key parser called
  // alone.
  EXPECT_EQ(read_error<Sample>(R"({"title": "t", "corners": {"7a": ["round", 1]}})"),
            "invalid value: expected key to be a number in quotes");
  EXPECT_EQ(read_error<Sample>(R"({"title": "t", "corners": []})"), "invalid type: sequence, expected a map");

  auto list = decode_text<std::vector<Shared<Corner>>>(R"([["butt", 1], ["round", 2]])");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->size(), 2u);
  // Each element read gets a record of its own; nothing else holds it yet, so it does not count as
  // shared.
  EXPECT_FALSE((*list)[0].is_shared());
  EXPECT_EQ((*list)[1]->size, 2.0);
  // A failing element ends the list with its own message.
  EXPECT_EQ(read_error<std::vector<Shared<Corner>>>(R"([["butt", 1], ["round"]])"),
            "invalid length 1, expected struct Corner with 2 elements");
}

// A record whose lists are read on several threads.
struct Mark {
  // The switch sits on the element type, not on the list that holds it. Lists of Mark and of
  // Shared<Mark> are both read below.
  static constexpr bool kReadElementsOnThreads = true;
  std::uint64_t id = 0;
  std::string name;
};
const Record<Mark>& describe_json(Of<Mark>) {
  static const auto r = Record<Mark>("Mark").field("id", &Mark::id).field("name", &Mark::name);
  return r;
}

TEST(JsonCodecRecord, ListsReadOnThreadsKeepTheirOrderAndTheFirstError) {
  // Builds a list of n marks, with the elements named in `bad` made wrong by a name without
  // quotes. Element 37 becomes {"id": 37, "name": 37}, so the error text, which quotes the
  // integer, also tells which element failed. The doubled braces are how fmt writes a single one.
  auto text = [](std::size_t n, std::initializer_list<std::size_t> bad) {
    std::string t = "[";
    for (std::size_t i = 0; i < n; ++i) {
      if (i) t += ", ";
      const bool wrong = std::find(bad.begin(), bad.end(), i) != bad.end();
      t += wrong ? fmt::format(R"({{"id": {}, "name": {}}})", i, i) : fmt::format(R"({{"id": {}, "name": "m{}"}})", i, i);
    }
    return t + "]";
  };
  for (std::size_t n : {3u, 200u}) {
    auto list = decode_text<std::vector<Shared<Mark>>>(text(n, {}));
    ASSERT_TRUE(list.has_value()) << n;
    ASSERT_EQ(list->size(), n);
    // Names and ids both follow the position, so an element that landed in another's place shows
    // up twice over.
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ((*list)[i]->id, i);
      EXPECT_EQ((*list)[i]->name, fmt::format("m{}", i));
    }
  }
  // Two bad elements far apart: the earlier one is reported, however the
  // threads met them, with the member it failed in, whichever thread read
  // it.
  for (int round = 0; round < 20; ++round) {
    // 37 comes after 150 in the argument but earlier in the list, and the list position decides.
    // The reading is repeated because the order in which threads finish differs from run to run,
    // and one lucky pass would prove little.
    EXPECT_EQ(read_error<std::vector<Mark>>(text(200, {150, 37})),
              "invalid type: integer `37`, expected a string");
    // The path is asked for on the thread that called the reading, so a failure met on a worker
    // has to be carried over to the caller.
    EXPECT_EQ(failed_member_path(), "name");
  }
}

// The same record, written on several threads in lists and in turn.
template <bool Threads>
struct Spot {
  // The flag is the one difference between the two types. Names and members are the same, so the
  // text of a Spots<true> can be compared byte for byte with that of a Spots<false>.
  static constexpr bool kReadElementsOnThreads = Threads;
  std::uint64_t id = 0;
  std::vector<double> at;
};
template <bool Threads>
const Record<Spot<Threads>>& describe_json(Of<Spot<Threads>>) {
  using R = Spot<Threads>;
  static const auto r = Record<R>("Spot").field("id", &R::id).field("at", &R::at);
  return r;
}
// Two lists one after the other: the second shows that writing goes on correctly, commas and
// indentation included, after a list that was put together from several threads.
template <bool Threads>
struct Spots {
  std::vector<Spot<Threads>> spots;
  std::vector<Spot<Threads>> more;
};
template <bool Threads>
const Record<Spots<Threads>>& describe_json(Of<Spots<Threads>>) {
  using R = Spots<Threads>;
  static const auto r = Record<R>("Spots").field("spots", &R::spots).field("more", &R::more);
  return r;
}
template <bool Threads>
Spots<Threads> spots(std::size_t bad_first, std::size_t bad_second) {
  // An index of 200 or more means no bad element, which is why callers pass 999. The first index
  // gets an infinity in `at[0]`, the second a NaN in `at[1]`.
  Spots<Threads> s;
  // Element 3 is {3, {1.5, -3.0}}. Element 0 ends with -0.0, because -1.0 * 0 keeps the minus, so
  // the sign of zero is part of the compared text.
  for (std::uint64_t i = 0; i < 200; ++i) s.spots.push_back({i, {i * 0.5, -1.0 * i}});
  // A short list whose elements hold empty lists.
  for (std::uint64_t i = 0; i < 3; ++i) s.more.push_back({i, {}});
  if (bad_first < 200) s.spots[bad_first].at[0] = std::numeric_limits<double>::infinity();
  if (bad_second < 200) s.spots[bad_second].at[1] = std::nan("");
  return s;
}

// Lists written an element a thread give the text written in turn, at every
// depth and in both styles, and the first element that cannot be written
// gives the error.
TEST(JsonCodecRecord, ListsWrittenOnThreadsGiveTheTextWrittenInTurn) {
  // Spots<true> and Spots<false> are different types and cannot be compared as records; their
  // texts can. Pretty text depends on the nesting depth for its indentation, which compact text
  // does not, so both are checked.
  EXPECT_EQ(encode_pretty(spots<true>(999, 999)).value(), encode_pretty(spots<false>(999, 999)).value());
  EXPECT_EQ(encode_compact(spots<true>(999, 999)).value(), encode_compact(spots<false>(999, 999)).value());
  EXPECT_EQ(decode_text<Spots<true>>(encode_pretty(spots<true>(999, 999)).value()).value().spots.size(), 200u);
  for (int round = 0; round < 10; ++round) {
    // Two bad elements, 37 and 150, compete here. The expected message is taken from the writer
    // that goes in turn, so the two must agree whatever the wording is.
    auto written = encode_pretty(spots<true>(150, 37));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, encode_pretty(spots<false>(150, 37)).error().message);
  }
}

TEST(JsonCodecRecord, Points) {
  // The members of a point may come in either order, and an unknown "z" is passed over like an
  // unknown key of a record.
  EXPECT_EQ(read_ok<Anchor>(R"({"p": {"y": 2, "x": 1, "z": 3}})").p, (Point{1, 2}));
  EXPECT_EQ(read_ok<Anchor>(R"({"p": [1, 2], "in": [3, 4]})").in, (Point{3, 4}));
  // An empty object reports `x`, the first of the two missing members. A wrong kind of value or a
  // single number names both accepted forms; three numbers get the general message for arrays that
  // are too long.
  const ErrorCase cases[] = {
      {R"({"p": {"x": 1}})", "missing field `y`"},
      {R"({"p": {}})", "missing field `x`"},
      {R"({"p": {"x": "1", "y": 2}})", "invalid type: string \"1\", expected f64"},
      {R"({"p": "1,2"})", "invalid type: string \"1,2\", expected a point as [x, y] or {\"x\": x, \"y\": y}"},
      {R"({"p": [1]})", "invalid length 1, expected a point as [x, y] or {\"x\": x, \"y\": y}"},
      {R"({"p": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      // Plain points take the array form only.
      {R"({"p": [1, 2], "in": {"x": 1, "y": 2}})", "invalid type: map, expected a tuple of size 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Anchor>(c.text), c.message) << c.text;
}

// ---- enumerations ----

TEST(JsonCodecEnum, ReadingForms) {
  struct Case {
    std::string text;
    // Sets ReadContext::buffered, the mode in which members of a tagged variant are read. In this
    // table it changes the outcome for {"round": {}} and for nothing else that is tried both ways.
    bool buffered;
    std::string message;  // "ok:<index>" when read
  };
  // An enumeration is a name, or an object whose one key is the name and whose content is null. An
  // index such as 2 is refused in both modes, which differs from the tag of a tagged record: that
  // one takes an index on a buffered copy. Names are matched exactly, without trimming or change
  // of case.
  const Case cases[] = {
      {R"("round")", false, "ok:1"},
      {R"({"round": null})", false, "ok:1"},
      {R"({"round": {}})", false, "invalid type: map, expected unit"},
      {R"({"round": {}})", true, "ok:1"},
      {R"({"round": 1})", false, "invalid type: integer `1`, expected unit"},
      {R"({"round": 1})", true, "invalid type: integer `1`, expected unit"},
      {R"({})", false, "invalid value: map, expected map with a single key"},
      {R"({"butt": null, "round": null})", false, "invalid value: map, expected map with a single key"},
      {R"({"zzz": 1})", false, "unknown variant `zzz`, expected one of `butt`, `round`, `projecting`"},
      {R"("Round")", false, "unknown variant `Round`, expected one of `butt`, `round`, `projecting`"},
      {R"(" round")", false, "unknown variant ` round`, expected one of `butt`, `round`, `projecting`"},
      {R"("")", false, "unknown variant ``, expected one of `butt`, `round`, `projecting`"},
      {R"(2)", false, "invalid type: integer `2`, expected string or map"},
      {R"(2)", true, "invalid type: integer `2`, expected string or map"},
      {R"(1.5)", false, "invalid type: floating point `1.5`, expected string or map"},
      {R"(true)", false, "invalid type: boolean `true`, expected string or map"},
      {R"(["round"])", false, "invalid type: sequence, expected string or map"},
      {R"(null)", false, "invalid type: null, expected string or map"},
  };
  for (const auto& c : cases) {
    ReadContext ctx;
    ctx.buffered = c.buffered;
    auto r = decode_text<Cap>(c.text, ctx);
    // The index of the enumerator is shown rather than "ok" alone, so that a name read as the
    // wrong enumerator fails as well.
    std::string got = r ? "ok:" + std::to_string(static_cast<int>(*r)) : r.error().message;
    EXPECT_EQ(got, c.message) << c.text << (c.buffered ? " (buffered)" : "");
  }
  EXPECT_EQ(read_error<Relative>(R"("top")"), "unknown variant `top`, expected `topOfPage` or `topMargin`");
  ReadContext engine;
  // With this flag null is still refused by the enumeration; the message calls it "unit value"
  // instead of "null".
  engine.null_as_unit_value = true;
  EXPECT_EQ(read_error<Cap>("null", engine), "invalid type: unit value, expected string or map");
  EXPECT_EQ(encode_compact(Cap::kProjecting).value(), "\"projecting\"");
  EXPECT_EQ(to_value(Relative::kTopMargin), Value("topMargin"));

  // With a single name there is neither "one of" nor "or" in the text. The function is called
  // directly since no enumeration here has just one name.
  std::string_view one[] = {"only"};
  EXPECT_EQ(unknown_variant("x", one).message, "unknown variant `x`, expected `only`");
}

// ---- tagged records ----

TEST(JsonCodecTagged, ObjectAndArrayFormsInTreeAndBufferedMode) {
  // 50 is written as an integer in the texts and fills a float member. The three texts below must
  // give this same value, whether the tag comes first, last or at the head of an array.
  SwatchValue tint{SwatchValue::Tint{"Blue", 50}};
  EXPECT_EQ(read_ok<SwatchValue>(R"({"kind": "tint", "base": "Blue", "tint": 50})"), tint);
  EXPECT_EQ(read_ok<SwatchValue>(R"({"tint": 50, "base": "Blue", "kind": "tint"})"), tint);
  EXPECT_EQ(read_ok<SwatchValue>(R"(["tint", "Blue", 50])"), tint);
  // A unit variant skips unknown members in the object form. The array form is stricter:
  // ["process", 1] fails in the table below.
  EXPECT_EQ(read_ok<SwatchValue>(R"({"kind": "process", "junk": [1]})"), SwatchValue{});
  // Inside the members of a variant (a buffered copy) {"round": {}} is a unit value.
  SwatchValue capped = read_ok<SwatchValue>(R"({"kind": "spot", "color": ["gray", 0], "cap": {"round": {}}})");
  EXPECT_EQ(std::get<SwatchValue::Spot>(capped.value).cap, Cap::kRound);

  // Colours nested in a variant are read from a buffered copy: the tag may be an index.
  SwatchValue spot = read_ok<SwatchValue>(R"({"kind": "spot", "color": {"model": 1, "k": 0.5}})");
  EXPECT_EQ(std::get<SwatchValue::Spot>(spot.value).color, (Color{Color::Gray{0.5f}}));
  // The array form works at both levels. The tag is the first element and the members follow in
  // the order they were declared, so the inner array is rgb with r = 1.
  EXPECT_EQ(read_ok<SwatchValue>(R"(["spot", ["rgb", 1, 0, 0]])"),
            (SwatchValue{SwatchValue::Spot{Color{Color::Rgb{1, 0, 0}}, {}, Cap::kButt}}));

  // Lengths in these messages leave the tag out: ["tint", "Blue", 50, 7] has four elements, is
  // reported as length 3 and should have had 2. Index 3 for a colour is past the two variants, so
  // the valid range is given. A tag that is an index at the top level, as in {"kind": 0}, is
  // refused before its range is looked at.
  const ErrorCase cases[] = {
      {R"([])", "missing field `kind`"},
      {R"({})", "missing field `kind`"},
      {R"({"base": "B"})", "missing field `kind`"},
      {R"([5])", "invalid type: integer `5`, expected variant identifier"},
      {R"({"kind": 0})", "invalid type: integer `0`, expected variant identifier"},
      {R"({"kind": "Tint"})", "unknown variant `Tint`, expected one of `process`, `tint`, `spot`"},
      {R"(["tint", "Blue", 50, 7])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["tint", "Blue"])", "invalid length 1, expected struct variant SwatchValue::Tint with 2 elements"},
      {R"({"kind": "tint", "base": "Blue"})", "missing field `tint`"},
      {R"(["process", 1])", "invalid length 1, expected 0 elements in sequence"},
      {R"("tint")", "invalid type: string \"tint\", expected internally tagged enum SwatchValue"},
      {R"({"kind": "spot", "color": {"model": 3, "k": 0.5}})",
       "invalid value: integer `3`, expected variant index 0 <= i < 2"},
      {R"({"kind": "spot", "color": ["gray", 1, 2]})", "invalid length 2, expected 1 element in sequence"},
      {R"({"kind": "spot", "color": ["gray"]})", "invalid length 0, expected struct variant Color::Gray with 1 element"},
      // "bytes" sorts before "color": its error comes first.
      {R"({"kind": "spot", "color": {"model": "rgb"}, "bytes": [1, 2, 300]})", "invalid value: integer `300`, expected u8"},
      {R"({"kind": "spot", "color": {"model": "rgb"}, "bytes": [1, 2]})", "missing field `r`"},
      {R"({"kind": "spot", "color": {"model": "gray", "k": 1}, "bytes": [300]})",
       "invalid value: integer `300`, expected u8"},
      {R"({"kind": "spot", "color": {"model": "gray", "k": 1}, "bytes": 7})", "invalid type: integer `7`, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<SwatchValue>(c.text), c.message) << c.text;

  // At the top of the tree a colour's tag must be a name.
  EXPECT_EQ(read_error<Color>(R"({"model": 1, "k": 0.5})"), "invalid type: integer `1`, expected variant identifier");
  // The text is the one refused in the line above; the context alone turns the refusal into a
  // reading.
  EXPECT_EQ(read_error<Color>(R"({"model": 1, "k": 0.5})", ReadContext{.buffered = true}), "ok");
}

TEST(JsonCodecTagged, Writing) {
  SwatchValue tint{SwatchValue::Tint{"Blue", 0.5f}};
  // The tag goes first, before the members in the order they were declared, although "base" would
  // sort before "kind".
  EXPECT_EQ(encode_pretty(tint).value(), "{\n  \"kind\": \"tint\",\n  \"base\": \"Blue\",\n  \"tint\": 0.5\n}");
  EXPECT_EQ(encode_compact(SwatchValue{}).value(), R"({"kind":"process"})");
  // Command results: keys in byte order, 32-bit floats widened.
  Color c{Color::Rgb{0.1f, 0.5f, 1}};
  // The value tree holds doubles, so 0.1f shows the digits of its widened value,
  // 0.10000000149011612. Text written directly from the record knows the member is 32 bits wide
  // and gives the short 0.1, as the next check shows.
  EXPECT_EQ(to_compact(to_value(c)).value(), R"({"b":1.0,"g":0.5,"model":"rgb","r":0.10000000149011612})");
  EXPECT_EQ(encode_compact(c).value(), R"({"model":"rgb","r":0.1,"g":0.5,"b":1.0})");
  // A variant with members, one without and one with a nested tagged record go through both ways
  // back, by text and by value tree. The widened floats of the tree must narrow to the same 32-bit
  // value for the second check to hold.
  for (const SwatchValue& v : {tint, SwatchValue{}, SwatchValue{SwatchValue::Spot{c, {1, 2}, Cap::kProjecting}}}) {
    EXPECT_EQ(decode_text<SwatchValue>(encode_pretty(v).value()).value(), v);
    EXPECT_EQ(read_from_value<SwatchValue>(to_value(v)).value(), v);
  }
}

TEST(JsonCodecAdjacent, KindValuePairs) {
  // 20 is the value all the accepted forms of the manual pair have to give.
  const Kerning manual{Kerning::Kind::kManual, 20};
  const Kerning optical{Kerning::Kind::kOptical, 0};
  EXPECT_EQ(read_ok<Kerning>(R"({"kind": "manual", "value": 20})"), manual);
  // The content stands before the tag, the tag is in its object form {"manual": null}, and "x" is
  // unknown; none of this changes the result.
  EXPECT_EQ(read_ok<Kerning>(R"({"value": 20, "kind": {"manual": null}, "x": 1})"), manual);
  EXPECT_EQ(read_ok<Kerning>(R"(["manual", 20])"), manual);
  EXPECT_EQ(read_ok<Kerning>(R"({"kind": "optical"})"), optical);
  EXPECT_EQ(read_ok<Kerning>(R"({"kind": "optical", "value": null})"), optical);
  EXPECT_EQ(read_ok<Kerning>(R"(["optical", null])"), optical);
  // Which message appears depends on how far the reading gets. An empty or one-element array is
  // too short, even for a kind that needs its value; a third element is a surplus; and a first
  // element that is no name fails as a tag. In the object form the missing key is named instead.
  const ErrorCase cases[] = {
      {R"({"kind": "optical", "value": 3})", "invalid type: integer `3`, expected unit variant Kerning::Optical"},
      {R"({"value": 1})", "missing field `kind`"},
      {R"({})", "missing field `kind`"},
      {R"({"kind": "manual"})", "missing field `value`"},
      {R"({"kind": "Optical"})", "unknown variant `Optical`, expected one of `metrics`, `optical`, `none`, `manual`"},
      {R"({"kind": {"optical": 0}})", "invalid type: integer `0`, expected unit"},
      {R"({"kind": {}})", "invalid value: map, expected map with a single key"},
      {R"({"kind": {"optical": null, "manual": null}})", "invalid value: map, expected map with a single key"},
      {R"([])", "invalid length 0, expected adjacently tagged enum Kerning"},
      {R"(["manual"])", "invalid length 1, expected adjacently tagged enum Kerning"},
      {R"(["manual", 1, 2])", "invalid length 3, expected fewer elements in array"},
      {R"([1, 2])", "invalid type: integer `1`, expected variant identifier"},
      {R"("manual")", "invalid type: string \"manual\", expected adjacently tagged enum Kerning"},
      {R"({"kind": "manual", "value": "x"})", "invalid type: string \"x\", expected f64"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Kerning>(c.text), c.message) << c.text;
  // On a buffered copy the tag may be the variant's index.
  ReadContext held{.buffered = true};
  EXPECT_EQ(read_ok<Kerning>(R"([3, 20])", held), manual);
  EXPECT_EQ(read_ok<Kerning>(R"({"kind": 3, "value": 20})", held), manual);
  EXPECT_EQ(read_ok<Kerning>(R"({"kind": {"optical": {}}})", held), optical);
  // There are four kinds, 0 to 3, so 4 is the first index out of range.
  EXPECT_EQ(read_error<Kerning>(R"([4, 20])", held), "invalid value: integer `4`, expected variant index 0 <= i < 4");
  // The same surplus element gives "fewer elements in array" on a tree and "2 elements in
  // sequence" on a buffered copy. The wordings belong to the two modes, so a change to one must
  // leave the other alone.
  EXPECT_EQ(read_error<Kerning>(R"(["manual", 1, 2])", held), "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(read_error<Kerning>(R"({"kind": 3, "value": 20})"), "invalid type: integer `3`, expected string or map");
  EXPECT_EQ(encode_compact(manual).value(), R"({"kind":"manual","value":20.0})");
  // A unit kind leaves the content key out altogether; it is not written as null.
  EXPECT_EQ(encode_compact(optical).value(), R"({"kind":"optical"})");

  // Here the first "chars" is the content key and the last one the name of the variant.
  EXPECT_EQ(read_ok<Until>(R"({"chars": "ab", "kind": "chars"})"), (Until{Until::Chars{"ab"}}));
  EXPECT_EQ(read_ok<Until>(R"({"kind": "words"})"), Until{});
  EXPECT_EQ(read_ok<Until>(R"({"kind": "page", "chars": 3})"), (Until{Until::Page{3}}));
  EXPECT_EQ(read_error<Until>(R"({"kind": "page", "chars": -3})"), "invalid value: integer `-3`, expected usize");
  // A unit variant refuses content other than null and names itself in the message, even though
  // the same key is right for its two neighbours.
  EXPECT_EQ(read_error<Until>(R"({"kind": "words", "chars": 1})"), "invalid type: integer `1`, expected unit variant Until::Words");
  EXPECT_EQ(encode_compact(Until{Until::Chars{"x"}}).value(), R"({"kind":"chars","chars":"x"})");
  EXPECT_EQ(to_value(Until{Until::Page{4}}), Value::object({{"kind", "page"}, {"chars", 4}}));
}

TEST(JsonCodecRecord, FlattenedMembers) {
  // "model" and "k" belong to the colour and the other two to the variable itself, all in one
  // object.
  Variable v = read_ok<Variable>(R"({"name": "V", "model": "gray", "k": 1, "before": "<"})");
  EXPECT_EQ(v, (Variable{"V", Color{Color::Gray{1}}, "<"}));
  // The flattened members come from a buffered copy: an index tag is accepted.
  EXPECT_EQ(read_ok<Variable>(R"({"name": "V", "model": 1, "k": 1})").kind, (Color{Color::Gray{1}}));
  // The colour is complete here, so the missing `name` is the one fault. In the next line it is
  // the colour's tag that is missing, and the message names it as if it were a member of the outer
  // record.
  EXPECT_EQ(read_error<Variable>(R"({"model": "gray", "k": 1})"), "missing field `name`");
  EXPECT_EQ(read_error<Variable>(R"({"name": "V", "k": 1})"), "missing field `model`");
  EXPECT_EQ(read_error<Variable>(R"(["V", "gray", 1])"), "invalid type: sequence, expected struct Variable");
  // The text puts the colour's members where `flatten` stands among the fields. The value tree,
  // checked next, sorts all keys by bytes, so "before" moves to the front and "model" lands
  // between "k" and "name".
  EXPECT_EQ(encode_compact(v).value(), R"({"name":"V","model":"gray","k":1.0,"before":"<"})");
  EXPECT_EQ(to_compact(to_value(v)).value(), R"({"before":"<","k":1.0,"model":"gray","name":"V"})");
}

// ---- three states, writers and values ----

TEST(JsonCodecRecord, ThreeStateMembersSurviveARoundTrip) {
  // The three texts differ in "aki" alone: left out, null and a number.
  Sample unset = read_ok<Sample>(R"({"title": "t"})");
  Sample none = read_ok<Sample>(R"({"title": "t", "aki": null})");
  Sample set = read_ok<Sample>(R"({"title": "t", "aki": 3})");
  EXPECT_FALSE(unset.aki.has_value());
  ASSERT_TRUE(none.aki.has_value());
  // The outer optional was just asserted to hold something, which makes it valid to look inside
  // it.
  EXPECT_FALSE(none.aki->has_value());
  EXPECT_EQ(set.aki, std::optional<std::optional<double>>(3.0));
  // The states have to survive both ways back. If an empty inner optional were left out on
  // writing, `none` would come back as `unset` and the comparison would fail.
  for (const Sample& s : {unset, none, set}) {
    EXPECT_EQ(decode_text<Sample>(encode_pretty(s).value()).value(), s);
    EXPECT_EQ(read_from_value<Sample>(to_value(s)).value(), s);
  }
  // "aki" appears as null because the state was set, while the empty `note` does not appear at
  // all.
  EXPECT_EQ(encode_compact(none).value(),
            R"({"title":"t","tint":1.0,"aki":null,"pasteboard":[72.0,72.0],"relativeTo":"topOfPage","count":null})");
}

TEST(JsonCodecWrite, PrettyLayoutOfARecord) {
  // The values cover the points where layouts go wrong: an escaped tab, a character outside ASCII
  // that stays as its UTF-8 bytes, a small number written without an exponent, and a 32-bit float
  // with its short spelling. `aki` and `corners` stay unset and must leave no line behind.
  Sample s;
  s.title = "Tab\there";
  s.note = "é";
  s.list = {1, 0.00001};
  s.tint = 0.1f;
  s.page = 3;
  s.count = 2;
  // Lists and pairs put one number on a line, two spaces deeper than their key. Doubles keep a
  // decimal part even when whole, as in 1.0 and 72.0, while integers such as `page` have none.
  EXPECT_EQ(encode_pretty(s).value(),
            "{\n"
            "  \"title\": \"Tab\\there\",\n"
            "  \"note\": \"\xc3\xa9\",\n"
            "  \"list\": [\n"
            "    1.0,\n"
            "    0.00001\n"
            "  ],\n"
            "  \"tint\": 0.1,\n"
            "  \"pasteboard\": [\n"
            "    72.0,\n"
            "    72.0\n"
            "  ],\n"
            "  \"page\": 3,\n"
            "  \"relativeTo\": \"topOfPage\",\n"
            "  \"count\": 2\n"
            "}");
  // Equal records always give the same bytes.
  EXPECT_EQ(encode_pretty(s).value(), encode_pretty(Sample(s)).value());
  // The command-result value: byte order of keys, widened 32-bit floats.
  EXPECT_EQ(to_compact(to_value(s)).value(),
            R"({"count":2,"list":[1.0,0.00001],"note":"é","page":3,"pasteboard":[72.0,72.0],"relativeTo":"topOfPage","tint":0.10000000149011612,"title":"Tab\there"})");
}

TEST(JsonCodecWrite, NonFiniteMembersFailTheWrite) {
  Sample s;
  s.title = "t";
  // The first element is fine and the second is not. The message names the member `list`, without
  // the position of the element.
  s.list = {1, std::numeric_limits<double>::infinity()};
  auto r = encode_pretty(s);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "the number in `list` is not finite (NaN or infinity) and cannot be written as JSON");
  // The list is emptied first, so the failure that follows can come from `tint` alone. This time
  // it is a 32-bit member, a NaN and the compact style.
  s.list = {};
  s.tint = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(encode_compact(s).has_value());
}

TEST(JsonCodecRecord, RandomRecordsRoundTrip) {
  // The seed is fixed and printed with the record number, so a failing record can be made again.
  // Adding or moving a call to `rng` changes the records that follow it.
  const unsigned seed = 20261217;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> real(-1e20, 1e20);
  std::uniform_int_distribution<int> small(0, 5);
  for (int n = 0; n < 300; ++n) {
    Sample s;
    // Zero to five copies of one letter from a to f, so the empty title occurs too.
    s.title = std::string(static_cast<std::size_t>(small(rng)), static_cast<char>('a' + small(rng)));
    // A control character, a quote and a backslash need escaping on writing and have to come back
    // unchanged. About half the records have no note.
    if (small(rng) > 2) s.note = "\x01\"\\" + std::to_string(n);
    // The factor is 1, 1e-5 and so on down to 1e-25, which spreads the numbers over many sizes.
    // The comparison below is exact, so the written digits have to be enough to give back the same
    // double.
    for (int i = small(rng); i > 0; --i) s.list.push_back(real(rng) * std::pow(10.0, -small(rng) * 5));
    // Dividing by 1e10 keeps the number within 1e10 either way, far inside the range of a float.
    s.tint = static_cast<float>(real(rng) / 1e10);
    int three = small(rng) % 3;
    // emplace builds the outer optional around an empty inner one, the null state. Assigning
    // std::nullopt would clear the outer one instead and give the unset state. The third case, 0,
    // leaves `aki` untouched.
    if (three == 1) s.aki.emplace(std::nullopt);
    if (three == 2) s.aki.emplace(real(rng));
    // Ids are random and may repeat; a repeated id just replaces the corner, so the map can hold
    // fewer entries than the loop makes rounds.
    for (int i = small(rng); i > 0; --i) s.corners[static_cast<std::uint64_t>(rng())] = Corner{Cap::kRound, real(rng)};
    s.page = rng();
    s.relative = small(rng) > 2 ? Relative::kTopMargin : Relative::kTopOfPage;
    if (small(rng) > 1) s.count = static_cast<std::uint32_t>(rng());
    EXPECT_EQ(decode_text<Sample>(encode_pretty(s).value()).value(), s) << "seed " << seed << " record " << n;
    EXPECT_EQ(decode_text<Sample>(encode_compact(s).value()).value(), s) << "seed " << seed << " record " << n;
  }
}

}  // namespace qw::json::test

namespace qw::json::test {

// ---- compact text of a story and its fingerprint ----

struct Attrs {
  // Neither member has a default option, yet both may be left out of an object, because they are
  // optional: {"tint":0.1} is a whole Attrs.
  std::optional<double> size;
  std::optional<float> tint;
  bool operator==(const Attrs&) const = default;
};
const Record<Attrs>& describe_json(Of<Attrs>) {
  static const auto r = Record<Attrs>("Attrs").field("size", &Attrs::size).field("tint", &Attrs::tint);
  return r;
}
// Given to omit_if below, which drops a member when this is true. Attributes set to 0 are still
// attributes: they differ from an empty Attrs and are written.
bool no_attrs(const Attrs& a) { return a == Attrs{}; }

struct Para {
  std::string style;
  Attrs para;
  Attrs chars;
  std::optional<std::uint64_t> table;
};
// `para` and `chars` have the same type and can both be dropped, so the key is what tells them
// apart in the text. They need `defaulted` beside omit_if, or a paragraph written without them
// could not be read back.
const Record<Para>& describe_json(Of<Para>) {
  static const auto r = Record<Para>("Para")
                            .field("style", &Para::style)
                            .field("para", &Para::para, defaulted, omit_if(no_attrs))
                            .field("chars", &Para::chars, defaulted, omit_if(no_attrs))
                            .field("table", &Para::table, defaulted);
  return r;
}

struct CharRun {
  std::uint64_t len = 0;
  std::string style;
  Attrs over;
};
// `len` and `style` are written in all cases, `over` just when it holds something. A plain run is
// therefore {"len":5,"style":"[None]"}.
const Record<CharRun>& describe_json(Of<CharRun>) {
  static const auto r = Record<CharRun>("CharRun")
                            .field("len", &CharRun::len)
                            .field("style", &CharRun::style)
                            .field("over", &CharRun::over, defaulted, omit_if(no_attrs));
  return r;
}

// Writes one array with three entries in a set order: the text, the paragraphs, the runs. Calls to
// the writer must be balanced, each begin with its end, and finish() is called on the moved
// writer, which is not used again. The fingerprint is taken over these exact bytes, so a change to
// the order, the spacing or an omit rule changes it.
std::string content_text(std::string_view text, const std::vector<Para>& paras, const std::vector<CharRun>& runs) {
  Writer w(Style::compact);
  w.begin_array();
  w.string(text);
  write(w, paras);
  write(w, runs);
  w.end_array();
  return std::move(w).finish().value();
}

TEST(JsonCodecCompact, StoryContentTextAndFingerprint) {
  // A story without characters still has one paragraph; its empty attributes and its unset table
  // leave just the style in the text.
  std::string empty = content_text("", {Para{"[Basic Paragraph]"}}, {});
  EXPECT_EQ(empty, R"(["",[{"style":"[Basic Paragraph]"}],[]])");
  EXPECT_EQ(fnv1a_64_hex(empty), fnv1a_64_hex(R"(["",[{"style":"[Basic Paragraph]"}],[]])"));

  EXPECT_EQ(encode_compact(CharRun{5, "[None]"}).value(), R"({"len":5,"style":"[None]"})");
  // `tint` is unset inside `over` and is left out there as well, so the nested object holds the
  // size alone.
  EXPECT_EQ(encode_compact(CharRun{5, "[None]", Attrs{12.0, std::nullopt}}).value(),
            R"({"len":5,"style":"[None]","over":{"size":12.0}})");
  // A 32-bit attribute keeps its 32-bit shortest text in compact text.
  EXPECT_EQ(encode_compact(Para{"P", Attrs{std::nullopt, 0.1f}, {}, 7}).value(),
            R"({"style":"P","para":{"tint":0.1},"table":7})");
  EXPECT_EQ(content_text("a\n\t\"\x01\xc3\xa9", {}, {}), "[\"a\\n\\t\\\"\\u0001\xc3\xa9\",[],[]]");

  // Any change of the content changes the fingerprint.
  std::string a = content_text("abc", {Para{"P"}}, {CharRun{3, "[None]"}});
  // Differs from `a` by one attribute of one run, with the same characters and paragraphs.
  std::string b = content_text("abc", {Para{"P"}}, {CharRun{3, "[None]", Attrs{12.0, std::nullopt}}});
  EXPECT_NE(fnv1a_64_hex(a), fnv1a_64_hex(b));
  // 64 bits written in hexadecimal take 16 digits.
  EXPECT_EQ(fnv1a_64_hex(a).size(), 16u);
}

// ---- aliases and explicit defaults ----

struct Named {
  std::string name;
  // This 0 is not what a missing "size" gives: the record below sets its own default of 12.
  double size = 0;
  std::string unit;
};
// The default and the omit rule of `size` use the same 12.0 and have to change together. A size of
// 12 is dropped on writing and comes back through the default; with different numbers it would
// come back changed. `unit` has a default but no omit rule, so "pt" is written out.
const Record<Named>& describe_json(Of<Named>) {
  static const auto r = Record<Named>("Named")
                            .field("name", &Named::name, alias("title"))
                            .field("size", &Named::size, default_to(12.0), omit_if_equal(12.0))
                            .field("unit", &Named::unit, default_to(std::string("pt")));
  return r;
}

TEST(JsonCodecRecord, AliasesAndExplicitDefaults) {
  auto n = decode_text<Named>(R"({"title": "A"})");
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->name, "A");
  EXPECT_EQ(n->size, 12.0);
  EXPECT_EQ(n->unit, "pt");
  // A key and its alias in one object are an error. That differs from the same key given twice,
  // where the later value is kept.
  EXPECT_EQ(read_error<Named>(R"({"name": "A", "title": "B"})"), "duplicate field `name`");
  EXPECT_EQ(encode_compact(*n).value(), R"({"name":"A","unit":"pt"})");
  // The explicit default also fills positions left out at the end of an array.
  EXPECT_EQ(decode_text<Named>(R"(["A"])").value().unit, "pt");
}

// ---- records read from the bytes ----
//
// What a cursor's reading gives is what the value tree's reading gives, and
// where the two could differ (a key given twice, a fault of the text or of a
// member) the cursor's reading gives up instead, for the tree to read.

// A member of every kind the cursor opens, and some it reads as values.
struct Frame {
  // The one required member; the others are defaulted, which lets the cases below be as short as
  // {"id": 1} plus the member under test.
  std::uint64_t id = 0;
  std::vector<Anchor> anchors;
  Transform xf;
  float tint = 1;
  double size = 0;
  std::optional<Corner> corner;
  std::vector<Shared<Corner>> corners;
  std::array<double, 2> offset{};
  Color color;
  std::string name;
  bool operator==(const Frame&) const = default;
};
// `offset` is read as a tuple, `color` brings in a tagged record, and `name` also answers to
// "label". The alias matters for the cursor, which has to notice that "name" and "label" are the
// same member given twice.
const Record<Frame>& describe_json(Of<Frame>) {
  static const auto r = Record<Frame>("Frame")
                            .field("id", &Frame::id)
                            .field("anchors", &Frame::anchors, defaulted)
                            .field("xf", &Frame::xf, defaulted)
                            .field("tint", &Frame::tint, defaulted)
                            .field("size", &Frame::size, defaulted)
                            .field("corner", &Frame::corner, defaulted)
                            .field("corners", &Frame::corners, defaulted)
                            .field("offset", &Frame::offset, defaulted, as<Tuple>)
                            .field("color", &Frame::color, defaulted)
                            .field("name", &Frame::name, defaulted, alias("label"));
  return r;
}

// Each member gets a value other than its default, so one that was skipped in reading shows in the
// comparison. One anchor has the optional point and the other does not, and the quotes in the name
// force escapes in the written text.
Frame sample_frame() {
  Frame f;
  f.id = 7;
  f.anchors = {Anchor{{1, 2}, std::nullopt}, Anchor{{3.5, -4}, Point{1, 1}}};
  f.xf = Transform{1, 0, 0, 1, 10, 20};
  f.tint = 0.5f;
  f.size = 12.25;
  f.corner = Corner{Cap::kRound, 3};
  f.corners = {Shared<Corner>(Corner{Cap::kButt, 1}), Shared<Corner>(Corner{Cap::kRound, 2})};
  f.offset = {4, 5};
  f.color.value = Color::Rgb{0.25f, 0.5f, 1};
  f.name = "Frame \"one\"";
  return f;
}

TEST(JsonCursor, RecordsReadFromTheBytesAreThoseTheTreeGives) {
  const std::string written = encode_pretty(sample_frame()).value();
  // 140 arrays, one inside the other. They sit under an unknown key in the case that uses them, so
  // the nesting bound has to hold for skipped values too.
  const std::string deep = std::string(140, '[') + std::string(140, ']');
  struct Case {
    std::string text;
    bool streams;  // the cursor reads it (else it leaves it to the tree)
    const char* what;
  };
  const Case cases[] = {
      {written, true, "the written layout"},
      {encode_compact(sample_frame()).value(), true, "the compact layout"},
      {"\t{\r\n\"size\" : 2 , \"id\":1 }", true, "members out of order, white space of every kind"},
      {R"({"id": 1, "future": [1, {"a": [null, true, "x"]}], "size": 2})", true, "an unknown member"},
      {R"({"id": 1, "t\u0069nt": 0.25, "label": "L"})", true, "an escaped key and an alias"},
      {R"({"id": 1, "size": 3, "tint": 2})", true, "integers where floats stand"},
      {R"({"id": 1, "tint": 3.4028235e38})", true, "the largest float's own spelling"},
      {R"({"id": 1, "corner": null, "anchors": [{"p": {"x": 1, "y": 2}}]})", true, "null and a point as an object"},
      {R"({"id": 1, "color": {"model": "gray", "k": 0.5}})", true, "a tagged member"},
      {R"({"id": 1, "corners": [], "anchors": []})", true, "empty lists"},
      {R"({"id": 1, "size": 2, "size": 3})", false, "a key given twice (the tree keeps the later)"},
      {R"({"id": 1, "name": "a", "label": "b"})", false, "a key and its alias"},
      {R"({"id": 1, "tint": 3.5e38})", false, "a float past the largest"},
      {R"({"size": 2})", false, "a required member left out"},
      {R"({"id": -1})", false, "a member that does not read"},
      {R"({"id": 1, "xf": [1, 0, 0, 1, 0]})", false, "a transform short of a number"},
      {R"({"id": 1, "xf": [1, 0, 0, 1, 0, 0, 0]})", false, "a transform with a number too many"},
      {R"({"id": 1, "offset": [1]})", false, "a tuple short of a number"},
      {R"({"id": 1, "anchors": [{"p": [1, 2]},]})", false, "a trailing comma"},
      {R"({"id": 1,})", false, "a trailing comma in the object"},
      {R"({"id": 1 "size": 2})", false, "a missing comma"},
      {R"({"id": 1, "size": 2)", false, "a text cut short"},
      {"{\"id\": 1, \"n\xff\": 2}", false, "a key that is not UTF-8"},
      {R"({"id": 1, "future": )" + deep + "}", false, "nesting past the reader's bound"},
      {R"([7])", true, "the array form, read through its value"},
  };
  for (const Case& c : cases) {
    // The tree's reading is made for each case but asserted later, and just where the cursor read
    // the text: several of the texts are faulty and fail here as well.
    auto tree = decode_text<Frame>(c.text);
    Cursor cursor(c.text);
    Frame streamed;
    const bool read = Streamed<Codec<Frame>>::read(cursor, streamed, {});
    EXPECT_EQ(read, c.streams) << c.what;
    // After a reading that was given up, nothing is checked about the record or the cursor.
    if (!read) continue;
    // What the cursor read, the tree reads the same.
    ASSERT_TRUE(tree) << c.what;
    // Both records are turned into value trees, so they are compared as the JSON they stand for.
    EXPECT_EQ(to_value(streamed), to_value(*tree)) << c.what;
    // At the end of the text peek() gives '\0', so this shows that the whole text was used and
    // nothing was left behind the record.
    EXPECT_EQ(cursor.peek(), '\0') << c.what;
    EXPECT_FALSE(cursor.failed()) << c.what;
  }
}

// A cursor stands where the reader of the whole text would: at a depth of
// its own, within the one nesting bound.
TEST(JsonCursor, DepthCountsFromWhereTheReadingStarts) {
  const std::string nested = std::string(120, '[') + std::string(120, ']');
  // The starting depth adds to the nesting of the text: 120 + 7 is 127 levels and is read, 120 + 8
  // is 128 and is refused.
  for (const auto& [depth, reads] : {std::pair{std::size_t{0}, true}, std::pair{std::size_t{7}, true},
                                     std::pair{std::size_t{8}, false}}) {
    // The second argument is the place in the text where the cursor starts, the third the depth it
    // is taken to be at already.
    Cursor c(nested, 0, depth);
    Value v;
    EXPECT_EQ(c.value(v), reads) << depth;
    EXPECT_EQ(c.failed(), !reads) << depth;
    // After a failure every step fails.
    if (!reads) {
      // The failure stays with the cursor, so a caller may take several steps and check once at
      // the end.
      EXPECT_FALSE(c.begin_array()) << depth;
    }
  }
}

}  // namespace qw::json::test
