#pragma once
// The parameters of a command, declared once in its row: each one's name,
// type, unit, whether a call must give it, the default its handler takes
// when it is left out, its range, its values and the members of a record it
// holds, and the length of a text. One reader checks a call against the
// declaration before the handler runs and refuses by name what is missing,
// of the wrong type, outside its range, of a length past its bounds or not
// a key of the command (or of a record inside it); `describe` shows the declaration as a JSON schema, which the MCP
// clients read, and the command harness draws its edges at each declared
// bound and one past it.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"

namespace qw::engine {

// What a parameter's value is.
enum class DeclaredType : std::uint8_t {
  kBool,
  kInteger,  // a whole number (in range)
  kNumber,   // any finite number (in range)
  kString,   // text; `values` lists the words when it is an enumeration
  kArray,    // of `element`s, each in range when numbers
  kObject,   // a record of `members`
  kAny,      // read by the handler itself (a colour in several notations)
};

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Which side of a number's range brings a number past it back to the bound
// instead of refusing it (a miter limit past 500 is 500): the side the
// command's own behaviour keeps. `describe` and the schema show it.
enum class Clamp : std::uint8_t { kNone, kBelow, kAbove, kBoth };

// What a text names in the document a call acts on: the gate looks it up
// there before the handler runs and refuses by name a text that names
// nothing of its kind ("`paragraphStyle`: no paragraph style `Ghost`"),
// the names the system holds built in ("[None]", "[Basic Paragraph]",
// "[Black]") and the empty text (none) excepted. `describe`, the schemas
// and the harness read it.
enum class Lookup : std::uint8_t {
  kNone,
  kParagraphStyle,
  kCharacterStyle,
  kObjectStyle,
  kTableStyle,
  kCellStyle,
  kSwatch,
  // A paragraph rule's colour: a swatch, or "Text Color", the colour of the
  // text the rule belongs to.
  kRuleColor,
  kLayer,
  kList,
  kCondition,
  kVariable,
  kParentPage,  // by its prefix ("A") or its full name ("A-Parent")
  // A text's language, which no document holds: a name or a tag the
  // language reader knows ("English: USA", "fr-CH"), or "[No Language]".
  // The empty text names none here either.
  kLanguage,
};

// What a language lookup takes, in the words of `describe` and of its
// refusal.
inline constexpr std::string_view kLanguageWords =
    "a language: a name such as English: USA or German: 2006 Reform, a tag such as en-US or fr-CH, or [No Language]";

// How a person types a value the handler reads in several forms (kAny):
// what the command form offers for it and how it reads what is typed.
enum class Entry : std::uint8_t {
  kByType,  // as its type says: a number in range or a list of them, else JSON
  kColour,  // "#rrggbb", C, M, Y and K (0-100) or R, G and B (0-255) typed as numbers
  kFlag,    // true or false (the record of its members given in JSON)
};

// The length of a text in characters (code points), from `minimum` to
// `maximum`; a `maximum` of 0 declares none. A name that must find its
// object again is at least one character long.
struct TextLength {
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  constexpr bool declared() const { return maximum != 0; }
};

// The number of elements of a list, from `minimum` to `maximum` (a point
// is two numbers, a rectangle four); a `maximum` of 0 declares none above.
struct ItemCount {
  std::uint32_t minimum = 0;
  std::uint32_t maximum = 0;
  constexpr bool declared() const { return minimum != 0 || maximum != 0; }
};

// What the ids of an `ids` list name, for the gate (set on the `ids`
// member, or on the `id` of a command that takes one object by it):
// objects of the document, each of which must be one, or the document's
// layers. Either way a list names each once (one given twice is kept at
// its first place), and a call that gives them runs with nothing selected
// where each is an object.
enum class IdsOf : std::uint8_t { kNone, kObjects, kLayers };

// What the command form starts a field at, where a person would expect it
// filled in before typing.
enum class FormStart : std::uint8_t {
  kEmpty,          // its hint, or its declared default
  kSelectionPage,  // the number of the page the selection is on
};

struct ParamDecl {
  std::string_view name;
  DeclaredType type = DeclaredType::kAny;
  bool required = false;
  // Numbers (and the numbers of an array): from `minimum` to `maximum`.
  double minimum = -kUnbounded;
  double maximum = kUnbounded;
  std::string_view unit = {};  // "pt", "s", "%", shown with the range
  // The default the handler takes when the parameter is left out, as JSON
  // text ("\"boundingBox\"", "1"); empty: none, or what the description says.
  std::string_view fallback = {};
  std::span<const std::string_view> values = {};  // the words of an enumeration
  // The members of a record (kObject), or of each record of an array whose
  // `element` is kObject.
  std::span<const ParamDecl> members = {};
  DeclaredType element = DeclaredType::kAny;  // of a kArray
  bool nullable = false;                      // null is a value (not "left out")
  // A record whose keys its own reader matches (the attribute sets, which
  // take setter keys too): its members are declared for the schema and the
  // edges, and a key not among them is left to that reader.
  bool open = false;
  // The handler checks this member's form itself, in its own words: the
  // declaration is what `describe`, the schemas and the harness's edges
  // read, and the reader leaves the member's type to the handler; its range
  // (of the number given, or of each number of a list) and its length the
  // reader still holds it to.
  bool own_check = false;
  // A text's length (of each text of a kArray of kString), checked by the
  // reader whenever the value is a text, an own_check member's too (the
  // handler's words are about its form, not its length).
  TextLength length = {};
  // The refusal, in the command's own words, of a number below `minimum`
  // ("record {} is out of range", "limit must be at least 1"), of a text
  // longer than its length ("the title is at most 1024 characters") or of
  // a text not among `values` ("unknown `to` `{}`: use front or back"):
  // "{}" standing for the number, the length or the text given; empty: the
  // declaration's words.
  std::string_view own_words = {};
  // A record (kObject) its reader also takes as an array of its members'
  // values in declaration order: each element is held to the member of its
  // place, and an array longer than the members is left to that reader.
  bool array_form = false;
  // An enumeration (kString with `values`) its reader also takes in the
  // map form, an object of one member named by the word, whose value is
  // null ({"points": null}).
  bool map_form = false;
  // An `ids` list whose entries that are no id (-1, 2.5, "44") the handler
  // passes over: the engine's check that the ids name objects looks only
  // at the entries that are ids, and refuses those that name nothing.
  bool skips_non_ids = false;
  // The side of the range a number past it is brought back from (the
  // reader hands the handler the bound); on the other sides it is refused,
  // an own_check member's too.
  Clamp clamp = Clamp::kNone;
  // A number outside the range that the command reads as a choice of its
  // own (a story of -1: the one the selection gives), taken as given and
  // named by `describe` and the schemas in `special_words`; NaN: none.
  double special = std::numeric_limits<double>::quiet_NaN();
  std::string_view special_words = {};
  // The records a text (or each text of a kArray of kString) names.
  Lookup lookup = Lookup::kNone;
  // A text that names what it is set on (object.rename's `name`), held to
  // the names rule as the names given to what is found by them again; the
  // empty text (no name) aside.
  bool given_name = false;
  // The words the command form shows in the parameter's empty field, in a
  // user's words ("a page number; starts a section there"), translated
  // there; empty: what its type, unit and default say ("in points;
  // default 12").
  std::string_view hint = {};
  // Values offered for a parameter that takes others too (a width of
  // "auto" or "fixed", or a number): the form offers them beside what is
  // typed, `describe` and the schemas list them as examples. A list that
  // takes no others is `values`.
  std::span<const std::string_view> suggested = {};
  Entry entry = Entry::kByType;
  // The forms a value read in several forms (kAny) takes (a number or a
  // record): one of another is refused by name ("`spread` must be a number
  // or an object"), and `describe` and the schemas list them; empty: any.
  std::span<const DeclaredType> forms = {};
  // An enumeration refused as the readers of records word a name that is
  // no variant ("`cap`: unknown variant `x`, expected one of `butt`,
  // `round`, `projecting`"), and a value that is no text by the kind found
  // ("invalid type: integer `3`, expected string or map" where the map form
  // is taken, "... expected variant identifier" for a record's tag); the
  // path is the record's that holds the member, as the record's reader
  // names it, or the member's own at the top.
  bool variant_words = false;
  // The refusal, in the command's own words, of any fault the reader finds
  // in the member's value but a number above its maximum: of another type,
  // fractional where whole, below its minimum on a side that does not
  // clamp, a text not among `values` or of a length past its bounds, a
  // list of a count it does not take, a record or an element of a list at
  // fault ("`story` must be a non-negative integer", "`width` required");
  // "{}" stands for the value given (a text as it is, anything else as
  // JSON). `own_words` comes first for the faults it words; empty: the
  // declaration's words.
  std::string_view fault_words = {};
  // The refusal of a number above `maximum` on a side that does not clamp,
  // in the command's own words ("`rows` must not exceed 1000", "`anchor`:
  // 0–8" as its other faults), "{}" standing for the number given; empty:
  // the declaration's words, the bound being the system's rather than the
  // command's.
  std::string_view above_words = {};
  // The refusal of a required member left out, in the command's own words
  // ("missing position", "orientation: horizontal|vertical"); empty:
  // "missing `position`".
  std::string_view missing_words = {};
  // Null is a value of the wrong type here (refused in the member's
  // words), not a member left out.
  bool refuses_null = false;
  // The number of elements a list takes (of a kArray, or of a kAny given
  // as an array): `describe` and the schemas show it as minItems and
  // maxItems.
  ItemCount items = {};
  // A text is matched against `values` with letter case, spaces, hyphens
  // and underscores aside ("Relative Colorimetric" is relativeColorimetric)
  // and handed to the handler as the word it matches.
  bool folds = false;
  // The id a refusal in the member's own words (not the declaration's)
  // names in place of the command's: the module word of a reader several
  // commands share ("anchored"); empty: the command's.
  std::string_view module = {};
  // The type word of the stored record's reader the handler reads the
  // member by ("u32", "f64", "a string", "a boolean"): a fault of its value
  // is refused as that reader words it, under the name of the call's
  // member that holds it ("`startAt`: invalid type: string \"x\", expected
  // u32", "`rule`: invalid type: integer `3`, expected a boolean"): another
  // type, null and a fraction where whole as an invalid type, a whole
  // number outside the range of an integer word as an invalid value ("…
  // integer `-1`, expected u32"); a number outside the range of a float
  // word keeps the declaration's range words. On a record, a key it does
  // not declare and a required member left out are worded as that reader
  // words them too ("`margins`: missing field `bottom`", "… unknown field
  // `left`, expected one of `top`, …").
  std::string_view reader_type = {};
  // That reader describes null as the engine's readers of parameters do,
  // "unit value" ("`startAt`: invalid type: unit value, expected u32"),
  // where the document's readers say "null".
  bool null_as_unit_value = false;
  // A list's form in the words of the reader the command shares ("an array
  // of four numbers [x0, y0, x1, y1]"): a value that is no list, a count it
  // does not take and an element of another type than `element` are
  // refused as "`rect` must be " those words; an element's number outside
  // its range keeps the declaration's words ("`rect[3]` must be from
  // -155520 to 155520 pt, not -1e+30").
  std::string_view shape_words = {};
  // What the ids of this `ids` (or `id`) name: see IdsOf.
  IdsOf ids_of = IdsOf::kNone;
  FormStart form_start = FormStart::kEmpty;
  // A size of type given in points ("pt"), which the command form takes
  // in points whatever the rulers measure in, where a length of the page
  // is shown and read in the document's units.
  bool type_size = false;
};

struct Engine;
class DeclaredView;

// What a rule between values says of a call that breaks it: refused by
// name, or kept (the command does what its description says it does with
// such a call) with the words as a warning of the answer.
struct RuleBreach {
  std::string words;
  bool kept = false;
};

// A rule between the values of a call, or between them and the document
// the call acts on, declared beside the values and checked by the same
// reader once each value passed its own declaration, before the handler
// runs: `text` says it (as `describe` lists it), `check` gives the breach
// of a call, or none.
struct ValueRule {
  std::string_view text;
  std::optional<RuleBreach> (*check)(const Engine& engine, const DeclaredView& call);
};

// A command's declaration. `members` empty: the command takes no parameter.
// An open list leaves keys it does not declare to the handler's own reader
// (type.char takes the attributes by their setter keys too).
struct ParamList {
  std::span<const ParamDecl> members;
  bool open = false;
  // The words a key the list does not declare (at any depth) is refused
  // in, before its dotted path, where the command has its own ("unknown
  // preference" gives "unknown preference baselineGrid.incremnt"); empty:
  // "unknown parameter `x` (the keys it takes)".
  std::string_view unknown_words = {};
  // The refusal of a call that is no object, where the command words it
  // itself ("`space`: cmyk or rgb"); empty: "parameters must be an object".
  std::string_view not_an_object = {};
  std::span<const ValueRule> rules = {};
};

inline constexpr ParamList kNoParams{};

// The objects a command acts on when it is not the selection: `ids`, or one
// `id`.
inline constexpr ParamDecl kIdsParam{.name = "ids", .type = DeclaredType::kArray, .minimum = 0,
                                     .element = DeclaredType::kInteger, .hint = "default: the selection",
                                     .ids_of = IdsOf::kObjects};
inline constexpr ParamDecl kIdParam{.name = "id", .type = DeclaredType::kInteger, .minimum = 0};
// A spread, by its index or as {kind: doc|parent, index}: read by
// read_spread_param (checks.hpp), in its words (null too is refused there,
// not taken for left out, and a record's other keys passed over); its
// forms are declared for `describe`.
inline constexpr std::string_view kSpreadKinds[] = {"doc", "parent"};
inline constexpr ParamDecl kSpreadRefMembers[] = {
    {.name = "kind", .type = DeclaredType::kString, .required = true, .values = kSpreadKinds},
    {.name = "index", .type = DeclaredType::kInteger, .required = true},
};
inline constexpr DeclaredType kSpreadForms[] = {DeclaredType::kInteger, DeclaredType::kObject};
inline constexpr ParamDecl kSpreadParam{.name = "spread", .type = DeclaredType::kAny, .members = kSpreadRefMembers,
                                        .open = true, .own_check = true,
                                        .hint = "a position, counted from 0, or {kind: doc or parent, index}",
                                        .forms = kSpreadForms};

// A call the one reader has checked, read by its keys: what a handler
// reads its declared parameters through. Each getter gives the value the
// reader let through (of its declared type and within its range) or the
// default the declaration filled in, and none when the call left it out;
// none too for a value of another type than the getter's, which the
// reader has already refused for a declared member. No getter fails, so
// a handler keeps no re-check of what its declaration refuses.
class DeclaredView {
 public:
  explicit DeclaredView(const json::Value& checked) : call_(&checked), values_(checked.as_object()) {}

  // The whole call, as checked: for a command whose parameters are one
  // record its own reader takes (a preferences patch, an attribute set by
  // its setter keys), and for a call handed on to another command.
  const json::Value& call() const;

  // The value as given (a member the handler reads in its several forms);
  // null counts as left out.
  const json::Value* value(std::string_view key) const;
  bool has(std::string_view key) const { return value(key) != nullptr; }
  // Whether the call gives `key` as null: where the declaration lets null
  // through (nullable), a value of its own (a section's start number of
  // null numbers on from the section before, a based-on style of null is
  // none), which the other getters read as left out.
  bool given_as_null(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  // A whole number, in the type the handler keeps it in; none when it is
  // not one or does not fit (which its declared range rules out).
  template <class Int>
  std::optional<Int> integer(std::string_view key) const {
    const json::Value* v = value(key);
    if (!v) return std::nullopt;
    if constexpr (std::is_signed_v<Int>) {
      const std::optional<std::int64_t> n = v->get_i64();
      if (!n || *n < std::numeric_limits<Int>::min() || *n > std::numeric_limits<Int>::max()) return std::nullopt;
      return static_cast<Int>(*n);
    } else {
      const std::optional<std::uint64_t> n = v->get_u64();
      if (!n || *n > std::numeric_limits<Int>::max()) return std::nullopt;
      return static_cast<Int>(*n);
    }
  }
  std::optional<std::string_view> text(std::string_view key) const;
  std::optional<bool> flag(std::string_view key) const;
  // A record inside the call, read the same way: an empty one when left out.
  DeclaredView record(std::string_view key) const;
  // The elements of a list: none when left out.
  std::span<const json::Value> list(std::string_view key) const;
  // The members of a record whose keys are the caller's (a style map).
  const json::Object* members(std::string_view key) const;

 private:
  explicit DeclaredView(const json::Value* record) : call_(record), values_(record ? record->as_object() : nullptr) {}
  const json::Value* call_ = nullptr;
  const json::Object* values_ = nullptr;
};

// The parameters of a call completed with the declared defaults of what it
// left out: what the handler reads.
struct DeclaredParams {
  json::Value values;
  DeclaredView view() const { return DeclaredView(values); }
};

// Checks a call against the declaration: the first fault, by name
// ("missing `mode`", "`attrs.wordSpaceMin` must be from 0 to 10, not 1e+40",
// "unknown parameter `parms` (id, params)", "`mods.shift` must be true or
// false"), or the call completed with the defaults. Parameters given as
// null (where null is not a value) count as left out.
Result<DeclaredParams, std::string> read_declared_params(const ParamList& declared, const json::Value& params);

// The refusal of the first key of the call that the declaration does not
// take at its top level, worded as read_declared_params words it; none when
// it takes every one (or is open, or the call is no object).
std::optional<std::string> undeclared_parameter(const ParamList& declared, const json::Value& params);

// What a declared clamp does, as `describe` and the schemas show it
// ("clamped to 1..216", "clamped to at least 0 pt"); none for a range
// that refuses on both sides.
std::optional<std::string> clamp_words(const ParamDecl& d);

// The declaration as a JSON schema: {type: object, properties, required,
// additionalProperties: false}, with minimum, maximum, enum and default
// for each member, and the same for the records inside.
json::Value declared_params_schema(const ParamList& declared);

// Every declared number (nested ones by their path, "attrs.wordSpaceMin",
// "tabs[].position"): what the harness edges.
struct DeclaredBound {
  std::string path;
  const ParamDecl* decl = nullptr;
};
std::vector<DeclaredBound> declared_numbers(const ParamList& declared);
// Every declared text with a length, by its path the same way ("name",
// "prefix", "names[]"): what the harness edges at its lengths.
std::vector<DeclaredBound> declared_texts(const ParamList& declared);
// Every declared lookup, by its path the same way: what the harness draws
// names that name nothing for.
std::vector<DeclaredBound> declared_lookups(const ParamList& declared);
// What a lookup names, as the refusal words it ("paragraph style").
std::string_view lookup_words(Lookup lookup);
// The names of its kind the system holds built in, found in every
// document ("[None]", "[Black]").
std::span<const std::string_view> built_in_names(Lookup lookup);

// The counts a closing note gives: parameters and members declared, those
// with a range, those optional by a default, the texts (a kString, or a
// kArray of them) and those of them with a length, and the ranges that
// clamp.
struct DeclarationCounts {
  std::size_t rules = 0;  // rules between values
  std::size_t declared = 0;
  std::size_t ranged = 0;
  std::size_t defaulted = 0;
  std::size_t texts = 0;
  std::size_t lengthed = 0;
  std::size_t clamped = 0;  // of those with a range, the ones clamped on a side
  std::size_t lookups = 0;  // texts that name a record of the document
};
void count_declaration(const ParamList& declared, DeclarationCounts& counts);

}  // namespace qw::engine
