#pragma once
// The vocabulary of the text attribute sets: closed enumerations whose value
// names are at once the names written to and read from document.json and
// command parameters, the four enumerations that carry a payload, and the
// small records that travel with them (paragraph rules, kinsoku sets).
//
// Every plain enumeration has an EnumTraits specialisation with its value
// names in declaration order, so that readers, writers and messages share
// one list.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qw::doc {

template <class E>
struct EnumTraits;  // names (value names in order), type_name

template <class E>
constexpr std::span<const std::string_view> enum_names() {
  return EnumTraits<E>::names;
}

// The value name of an enumeration value ("allCaps").
template <class E>
constexpr std::string_view enum_name(E value) {
  auto names = enum_names<E>();
  auto i = static_cast<std::size_t>(value);
  return i < names.size() ? names[i] : std::string_view{};
}

// The value named exactly (case-sensitive), or nothing.
template <class E>
constexpr std::optional<E> enum_from_name(std::string_view name) {
  auto names = enum_names<E>();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

#define QW_DOC_ENUM_NAMES(E, ...)                                              \
  template <>                                                                  \
  struct EnumTraits<E> {                                                       \
    static constexpr std::string_view type_name = #E;                          \
    static constexpr std::array names = std::to_array<std::string_view>(       \
        {__VA_ARGS__});                                                        \
  }

// ---- plain enumerations of the paragraph and character attributes ----

enum class TextDirection : std::uint8_t { kLeftToRight, kRightToLeft };
QW_DOC_ENUM_NAMES(TextDirection, "leftToRight", "rightToLeft");

enum class Digits : std::uint8_t { kDefault, kArabic, kHindi, kFarsi, kNative };
QW_DOC_ENUM_NAMES(Digits, "default", "arabic", "hindi", "farsi", "native");

enum class ChangeMark : std::uint8_t { kNone, kInserted, kDeleted };
QW_DOC_ENUM_NAMES(ChangeMark, "none", "inserted", "deleted");

enum class Capitalization : std::uint8_t { kNormal, kAllCaps, kSmallCaps, kOpenTypeAllSmallCaps };
QW_DOC_ENUM_NAMES(Capitalization, "normal", "allCaps", "smallCaps", "openTypeAllSmallCaps");

enum class ListType : std::uint8_t { kNone, kBullets, kNumbers };
QW_DOC_ENUM_NAMES(ListType, "none", "bullets", "numbers");

enum class NumberStyle : std::uint8_t {
  kArabic,
  kUpperRoman,
  kLowerRoman,
  kUpperLetters,
  kLowerLetters,
  kArabicLeadingZero,
  kArabicThreeDigits,
  kArabicFourDigits,
  kSymbols,
};
QW_DOC_ENUM_NAMES(NumberStyle, "arabic", "upperRoman", "lowerRoman", "upperLetters",
                  "lowerLetters", "arabicLeadingZero", "arabicThreeDigits",
                  "arabicFourDigits", "symbols");

enum class Position : std::uint8_t {
  kNormal,
  kSuperscript,
  kSubscript,
  kOtSuperscript,
  kOtSubscript,
  kOtNumerator,
  kOtDenominator,
};
QW_DOC_ENUM_NAMES(Position, "normal", "superscript", "subscript", "otSuperscript",
                  "otSubscript", "otNumerator", "otDenominator");

enum class Align : std::uint8_t {
  kLeft,
  kCenter,
  kRight,
  kLeftJustified,
  kCenterJustified,
  kRightJustified,
  kFullyJustified,
  kTowardsSpine,
  kAwayFromSpine,
};
QW_DOC_ENUM_NAMES(Align, "left", "center", "right", "leftJustified", "centerJustified",
                  "rightJustified", "fullyJustified", "towardsSpine", "awayFromSpine");

enum class Composer : std::uint8_t { kParagraph, kSingleLine };
QW_DOC_ENUM_NAMES(Composer, "paragraph", "singleLine");

enum class GridAlign : std::uint8_t { kNone, kAllLines, kFirstLineOnly };
QW_DOC_ENUM_NAMES(GridAlign, "none", "allLines", "firstLineOnly");

enum class StartParagraph : std::uint8_t {
  kAnywhere,
  kNextColumn,
  kNextFrame,
  kNextPage,
  kNextOddPage,
  kNextEvenPage,
};
QW_DOC_ENUM_NAMES(StartParagraph, "anywhere", "nextColumn", "nextFrame", "nextPage",
                  "nextOddPage", "nextEvenPage");

enum class TabAlign : std::uint8_t { kLeft, kCenter, kRight, kChar };
QW_DOC_ENUM_NAMES(TabAlign, "left", "center", "right", "char");

// Enumerations that belong to the character attribute set.
enum class CharacterAlignment : std::uint8_t {
  kBaseline,
  kEmTop,
  kEmCenter,
  kEmBottom,
  kIcfTop,
  kIcfBottom,
};
QW_DOC_ENUM_NAMES(CharacterAlignment, "baseline", "emTop", "emCenter", "emBottom", "icfTop",
                  "icfBottom");

enum class LeadingModel : std::uint8_t { kRoman, kAkiBelow, kAkiAbove, kCenter, kCenterDown };
QW_DOC_ENUM_NAMES(LeadingModel, "roman", "akiBelow", "akiAbove", "center", "centerDown");

enum class WarichuAlignment : std::uint8_t { kAuto, kLeft, kCenter, kRight, kJustify };
QW_DOC_ENUM_NAMES(WarichuAlignment, "auto", "left", "center", "right", "justify");

enum class CharacterDirection : std::uint8_t { kDefault, kLeftToRight, kRightToLeft };
QW_DOC_ENUM_NAMES(CharacterDirection, "default", "leftToRight", "rightToLeft");

enum class DiacriticPosition : std::uint8_t {
  kDefault,
  kOpenType,
  kOpenTypeFromBaseline,
  kLoose,
  kMedium,
  kTight,
};
QW_DOC_ENUM_NAMES(DiacriticPosition, "default", "openType", "openTypeFromBaseline", "loose",
                  "medium", "tight");

// Enumeration of the paragraph attribute `kinsokuHang`.
enum class KinsokuHang : std::uint8_t { kNone, kRegular, kForce };
QW_DOC_ENUM_NAMES(KinsokuHang, "none", "regular", "force");

// ---- enumerations of the note options ----

enum class NoteRestart : std::uint8_t { kNever, kPage, kSpread, kSection };
QW_DOC_ENUM_NAMES(NoteRestart, "never", "page", "spread", "section");

enum class AffixIn : std::uint8_t { kNone, kReference, kText, kBoth };
QW_DOC_ENUM_NAMES(AffixIn, "none", "reference", "text", "both");

// How the first baseline of a footnote area or a text frame is placed.
enum class FirstBaseline : std::uint8_t { kAscent, kCapHeight, kLeading, kXHeight, kFixed, kEmboxHeight };
QW_DOC_ENUM_NAMES(FirstBaseline, "ascent", "capHeight", "leading", "xHeight", "fixed",
                  "emboxHeight");

// ---- enumerations with a payload ----
// Each is a kind plus the payload of the kinds that have one; the payload
// of the other kinds stays at its zero value so that equality is by value.

struct Kerning {
  static constexpr std::string_view kRecordName = "adjacently tagged enum Kerning";
  static constexpr std::string_view kPayloadKey = "value";
  enum class Kind : std::uint8_t { kMetrics, kOptical, kNone, kManual };
  Kind kind = Kind::kMetrics;
  double value = 0;  // kManual only

  static Kerning metrics() { return {}; }
  static Kerning optical() { return {Kind::kOptical, 0}; }
  static Kerning none() { return {Kind::kNone, 0}; }
  static Kerning manual(double v) { return {Kind::kManual, v}; }
  bool operator==(const Kerning&) const = default;
};
QW_DOC_ENUM_NAMES(Kerning::Kind, "metrics", "optical", "none", "manual");

struct Leading {
  static constexpr std::string_view kRecordName = "adjacently tagged enum Leading";
  static constexpr std::string_view kPayloadKey = "value";
  enum class Kind : std::uint8_t { kAuto, kPoints };
  Kind kind = Kind::kAuto;
  double value = 0;  // kPoints only

  static Leading automatic() { return {}; }
  static Leading points(double v) { return {Kind::kPoints, v}; }
  bool operator==(const Leading&) const = default;
};
QW_DOC_ENUM_NAMES(Leading::Kind, "auto", "points");

struct NestedUntil {
  static constexpr std::string_view kRecordName = "adjacently tagged enum NestedUntil";
  static constexpr std::string_view kPayloadKey = "chars";
  enum class Kind : std::uint8_t {
    kSentences,
    kWords,
    kCharacters,
    kLetters,
    kDigits,
    kTab,
    kForcedLineBreak,
    kEmSpace,
    kEnSpace,
    kDropcap,
    kChars,
  };
  Kind kind = Kind::kWords;
  std::string chars;  // kChars only

  bool operator==(const NestedUntil&) const = default;
};
QW_DOC_ENUM_NAMES(NestedUntil::Kind, "sentences", "words", "characters", "letters", "digits",
                  "tab", "forcedLineBreak", "emSpace", "enSpace", "dropcap", "chars");

struct SpanColumns {
  static constexpr std::string_view kRecordName = "adjacently tagged enum SpanColumns";
  static constexpr std::string_view kPayloadKey = "columns";
  enum class Kind : std::uint8_t { kSingle, kSpan, kSplit };
  Kind kind = Kind::kSingle;
  std::uint32_t columns = 0;  // kSpan and kSplit only

  static SpanColumns single() { return {}; }
  static SpanColumns span(std::uint32_t n) { return {Kind::kSpan, n}; }
  static SpanColumns split(std::uint32_t n) { return {Kind::kSplit, n}; }
  bool operator==(const SpanColumns&) const = default;
};
QW_DOC_ENUM_NAMES(SpanColumns::Kind, "single", "span", "split");

// ---- records that travel with the enumerations ----

// A paragraph rule (ruleAbove, ruleBelow). The defaults are the root rule.
struct Rule {
  static constexpr std::string_view kRecordName = "struct Rule";
  bool on = false;
  double weight = 1;
  std::string color = "Text Color";
  float tint = 1;
  bool column_width = true;
  double offset = 0;
  double left_indent = 0;
  double right_indent = 0;
  bool operator==(const Rule&) const = default;
};

// A named set of line-breaking prohibitions.
struct Kinsoku {
  static constexpr std::string_view kRecordName = "struct Kinsoku";
  std::string name;
  std::string no_start;     // characters that may not begin a line
  std::string no_end;       // characters that may not end a line
  std::string inseparable;
  std::string hanging;
  bool operator==(const Kinsoku&) const = default;
};

}  // namespace qw::doc
