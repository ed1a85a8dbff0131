#pragma once
// Long-document records of a document: footnote and endnote options,
// cross-reference formats, the index specification, tables of contents and
// text variables.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// The separator rule above the footnotes of a column.
struct NoteRule {
  static constexpr std::string_view kRecordName = "struct NoteRule";
  bool on = true;
  double weight = 1;
  std::string color = "[Black]";
  float tint = 1;
  double width = 72;
  double offset = 0;
  double left_indent = 0;
  bool operator==(const NoteRule&) const = default;
};

// The defaults are the footnote options of a new document.
struct FootnoteOptions {
  static constexpr std::string_view kRecordName = "struct FootnoteOptions";
  NumberStyle style = NumberStyle::kArabic;
  std::uint32_t start_at = 1;
  NoteRestart restart = NoteRestart::kNever;
  std::string prefix;
  std::string suffix;
  AffixIn affix_in = AffixIn::kNone;
  Position ref_position = Position::kSuperscript;
  std::string ref_char_style = "[None]";
  std::string para_style = "[Basic Paragraph]";
  std::string separator = "\t";
  double space_before = 0;
  double space_between = 0;
  FirstBaseline first_baseline = FirstBaseline::kLeading;
  double first_baseline_min = 0;
  bool span_columns = false;
  NoteRule rule;
  bool operator==(const FootnoteOptions&) const = default;
};

// The defaults are the endnote options of a new document.
struct EndnoteOptions {
  static constexpr std::string_view kRecordName = "struct EndnoteOptions";
  NumberStyle style = NumberStyle::kArabic;
  std::uint32_t start_at = 1;
  std::string prefix;
  std::string suffix;
  std::string heading = "Endnotes";
  std::string heading_style = "[Basic Paragraph]";
  std::string para_style = "[Basic Paragraph]";
  std::string separator = "\t";
  bool operator==(const EndnoteOptions&) const = default;
};

// A cross-reference format: literal text mixed with building blocks such
// as <fullPara /> and <pageNum />.
struct XrefFormat {
  static constexpr std::string_view kRecordName = "struct XrefFormat";
  std::string name;
  std::string definition;
  bool operator==(const XrefFormat&) const = default;
};

// Settings of the generated index; the defaults are those of a new index.
struct IndexSpec {
  static constexpr std::string_view kRecordName = "struct IndexSpec";
  std::uint64_t story = 0;  // story holding the generated index; 0 for none
  std::string title = "Index";
  bool section_headings = true;
  bool run_in = false;
  std::string following_topic = "  ";
  std::string between_pages = ", ";
  std::string page_range = "\xE2\x80\x93";  // en dash
  std::string between_entries = "; ";
  std::string before_cross_ref = ". ";
  bool operator==(const IndexSpec&) const = default;
};

enum class TocPageNumber : std::uint8_t { kAfter, kBefore, kNone };
QW_DOC_ENUM_NAMES(TocPageNumber, "after", "before", "none");

// One level of a table of contents.
struct TocEntry {
  static constexpr std::string_view kRecordName = "struct TocEntry";
  std::string style;  // paragraph style whose paragraphs become entries
  std::uint8_t level = 1;
  std::optional<std::string> entry_style;  // none: "TOC Level " + level
  TocPageNumber page_number = TocPageNumber::kAfter;
  std::optional<std::string> separator;  // none: a tab
  bool operator==(const TocEntry&) const = default;
};

struct Toc {
  static constexpr std::string_view kRecordName = "struct Toc";
  std::uint64_t story = 0;
  std::string title;
  std::vector<TocEntry> entries;
  bool page_numbers = false;
  std::optional<std::string> title_style;  // none: "TOC Title"
  bool operator==(const Toc&) const = default;
};

// ---- text variables ----

enum class RunningHeaderUse : std::uint8_t { FirstOnPage, LastOnPage };
QW_DOC_ENUM_NAMES(RunningHeaderUse, "firstOnPage", "lastOnPage");

struct Custom {
  static constexpr std::string_view kKindName = "custom";
  std::string text;
  bool operator==(const Custom&) const = default;
};
struct LastPageNumber {
  static constexpr std::string_view kKindName = "lastPageNumber";
  bool section = false;  // last page of the page's section
  bool operator==(const LastPageNumber&) const = default;
};
struct ChapterNumber {
  static constexpr std::string_view kKindName = "chapterNumber";
  bool operator==(const ChapterNumber&) const = default;
};
struct FileName {
  static constexpr std::string_view kKindName = "fileName";
  bool extension = false;
  bool operator==(const FileName&) const = default;
};
// The three date kinds carry a date pattern such as "MM/dd/yy".
struct CreationDate {
  static constexpr std::string_view kKindName = "creationDate";
  std::string format;
  bool operator==(const CreationDate&) const = default;
};
struct ModificationDate {
  static constexpr std::string_view kKindName = "modificationDate";
  std::string format;
  bool operator==(const ModificationDate&) const = default;
};
struct OutputDate {
  static constexpr std::string_view kKindName = "outputDate";
  std::string format;
  bool operator==(const OutputDate&) const = default;
};
struct RunningHeader {
  static constexpr std::string_view kKindName = "runningHeader";
  std::string style;
  RunningHeaderUse use = RunningHeaderUse::FirstOnPage;
  bool character = false;  // `style` names a character style
  bool operator==(const RunningHeader&) const = default;
};

// What a text variable shows, in the order of the kinds' indexes.
using VarKind = std::variant<Custom, LastPageNumber, ChapterNumber, FileName,
                             CreationDate, ModificationDate, OutputDate,
                             RunningHeader>;
inline constexpr std::string_view kVarKindRecordName = "internally tagged enum VarKind";

struct TextVariable {
  static constexpr std::string_view kRecordName = "struct TextVariable";
  std::string name;
  VarKind kind;
  std::string before;
  std::string after;
  bool operator==(const TextVariable&) const = default;
};

}  // namespace qw::doc
