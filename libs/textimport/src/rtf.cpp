// RTF files: one forward pass over the characters with a stack of group
// states, keeping text, paragraph breaks, table cells and rows, a few
// special characters, character attributes and hyperlink fields.
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "qw/base/utf8.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/textimport/import.hpp"
#include "fields.hpp"
#include "story_build.hpp"
#include "text_util.hpp"

namespace qw::textimport {

namespace {

// Deeper groups are counted, not copied, so a file of nested braces cannot
// make the reader hold one state per brace.
constexpr std::size_t kMaxGroupDepth = 1000;
constexpr std::string_view kPicturesWarning = "Pictures in the RTF file were not imported";
constexpr std::string_view kFootnotesWarning = "Footnotes in the RTF file were not imported";
// What the story keeps of them is not what the file holds: each said,
// counted like the parts left out.
constexpr std::string_view kTablesWarning =
    "Tables in the RTF file were placed as text, their cells parted by tabs";
constexpr std::string_view kListsWarning =
    "Lists in the RTF file were placed as plain paragraphs, their numbers and bullets as text";
constexpr std::string_view kStylesWarning = "Paragraph styles in the RTF file were not imported";
constexpr std::string_view kChangesWarning = "Tracked changes in the RTF file were accepted";
// Hidden text is kept under a hidden condition of this name.
constexpr std::string_view kHiddenCondition = "Hidden";
constexpr std::string_view kHiddenWarning =
    "Hidden text in the RTF file came in under the condition \"Hidden\", which hides it";
constexpr std::string_view kReferencesWarning =
    "Cross-references in the RTF file (REF, PAGEREF and NOTEREF fields) came in as the text the file last "
    "showed";
// Fields nest only a few deep in real files; deeper ones are read as
// their result text alone.
constexpr std::size_t kMaxOpenFields = 32;

struct RtfGroupState {
  std::optional<double> font_size;
  std::uint64_t unicode_skip = 1;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  doc::Position position = doc::Position::kNormal;  // \super, \sub
  bool all_caps = false;                            // \caps
  bool small_caps = false;                          // \scaps
  bool hidden = false;                              // \v: under kHiddenCondition
  bool ignored = false;
  // Inside a field's instruction (\fldinst): its text is the field's.
  bool field_instruction = false;
  // Inside a list item's label as written for readers without lists.
  bool list_label = false;
  // Inside the properties of a nested table's row, which end with the
  // row's \nestrow: the group's text is skipped but the row's end is read.
  bool nested_row_props = false;
  // Inside \nonshppict: the picture again for readers without shapes,
  // not counted a second time.
  bool alternate_picture = false;
  // Text a tracked change deleted (\deleted): left out, as accepting the
  // change leaves it.
  bool deleted = false;
};

// Content left out, counted: told once, where the first was met, with the
// count of the whole file (of `unit`, when the count is not of the thing
// the warning names).
struct LeftOut {
  std::uint64_t count = 0;
  std::optional<std::size_t> warning_at;
  std::string_view unit = {};
};

// Windows-1252 for 0x80 to 0x9F; the five unassigned bytes stay C1 controls.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool is_skipped_destination(std::string_view w) {
  // nonesttables: the text written for readers without nested tables,
  // which are read here.
  static constexpr std::array<std::string_view, 20> kWords = {
      "info",      "pict",      "header",    "footer",     "object",         "fonttbl",
      "rsidtbl",   "fldinst",   "colortbl",  "footnote",   "xmlnstbl",       "listtable",
      "generator", "themedata", "datastore", "stylesheet", "latentstyles",   "listoverridetable",
      "colorschememapping", "nonesttables"};
  for (auto k : kWords)
    if (k == w) return true;
  return false;
}

// A control word as read: its letters and its number, if any.
struct RtfWord {
  std::string_view name;
  std::optional<std::int64_t> param;
  // On unless its number is 0 (\b and \b1 on, \b0 off).
  bool on() const { return !param || *param != 0; }
};

// The control words that write one character.
constexpr std::array<std::pair<std::string_view, char32_t>, 11> kCharacterWords = {{
    {"tab", U'\t'},
    {"line", U'\u2028'},
    {"page", doc::kPageBreak},
    {"column", doc::kColumnBreak},
    {"emdash", U'\u2014'},
    {"endash", U'\u2013'},
    {"bullet", U'\u2022'},
    {"lquote", U'\u2018'},
    {"rquote", U'\u2019'},
    {"ldblquote", U'\u201C'},
    {"rdblquote", U'\u201D'},
}};

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

class RtfReader {
 public:
  explicit RtfReader(std::string_view bytes) : source_(bytes), build_("the RTF file", bytes.size()) { decode(); }
  // Leading white space, then "{\rtf".
  bool looks_like_rtf() const;
  ImportResult run();

 private:
  void decode();
  RtfGroupState& top() { return stack_.back(); }
  bool ignored() const { return stack_.back().ignored || overflow_ignored_; }
  doc::CharFormat current_format() const;
  void flush();
  void flush_hex();
  void add_char(char32_t c);  // reader-made characters
  void add_text_char(char32_t c);  // a character a control word writes
  void add_file_char(char32_t c);
  void open_group();
  void close_group();
  void mark_ignored();
  void control_word(std::size_t& i);
  // What a control word does in a group that is read, by its letters.
  using WordHandler = void (*)(RtfReader&, const RtfWord&);
  static const std::unordered_map<std::string_view, WordHandler>& word_handlers();
  // The pending text goes out in the group's format, then `f` changes it.
  template <class F>
  void change(F&& f) {
    flush();
    f(top());
  }
  void hex_escape(std::size_t& i);
  void unicode_escape(std::int64_t value);
  void paragraph_break();
  void end_row(bool nested);
  void end_cell();
  // \listtext and \pntext: the group holds a list's label as text.
  void list_label();
  void separate_nested_row();
  void set_code_page(std::int64_t cp);
  // \field opens a field in the group; \fldrslt starts its result, and
  // the group's end ends it: a HYPERLINK field links its result.
  void open_field();
  void start_field_result();
  void end_field();
  bool capturing_instruction() const {
    return overflow_ == 0 && top_const().field_instruction && !fields_.empty();
  }
  const RtfGroupState& top_const() const { return stack_.back(); }

  std::string_view source_;
  StoryBuild build_;
  std::u32string chars_;
  std::vector<std::size_t> offsets_;  // byte offset of each character, and the end
  std::vector<RtfGroupState> stack_{RtfGroupState{}};
  std::size_t overflow_ = 0;              // groups beyond the limit, open
  std::optional<std::size_t> overflow_ignored_from_;
  bool overflow_ignored_ = false;
  std::string pending_;
  std::optional<char16_t> pending_high_;
  std::uint64_t fallback_ = 0;
  bool first_brace_ = true;
  bool after_cell_ = false;
  // A nested table's row ended: a line break before what comes next in
  // the outer cell, none before the outer cell's end.
  bool after_nested_row_ = false;
  std::unique_ptr<UConverter, ConverterCloser> converter_;  // none: Windows-1252
  std::string hex_bytes_;
  doc::Story story_ = doc::new_story(0);
  std::vector<ImportedLink> links_;
  // The fields open around the text read: the depth of their group, their
  // instruction, and where their result starts once it does.
  struct OpenField {
    std::size_t depth = 0;
    std::string instruction;
    std::optional<std::size_t> result_start;
  };
  std::vector<OpenField> fields_;
  std::vector<std::string> warnings_;
  LeftOut pictures_, footnotes_;
  LeftOut tables_{.unit = "rows"}, lists_{.unit = "items"}, styles_{.unit = "paragraphs"}, changes_;
  LeftOut hidden_{.unit = "passages"}, references_;
  // The paragraph being read is a list item, or names a paragraph style.
  bool list_paragraph_ = false, styled_paragraph_ = false;
  void end_paragraph_marks();
  void count_left_out(LeftOut& kind, std::string_view warning);
  void tell_left_out(const LeftOut& kind, std::string_view warning);
};

void RtfReader::count_left_out(LeftOut& kind, std::string_view warning) {
  if (!kind.warning_at) {
    kind.warning_at = warnings_.size();
    warnings_.emplace_back(warning);
  }
  ++kind.count;
}

void RtfReader::tell_left_out(const LeftOut& kind, std::string_view warning) {
  if (!kind.warning_at) return;
  // The units are plurals of their own noun: one of them drops the "s".
  const std::string_view unit = kind.count == 1 ? kind.unit.substr(0, kind.unit.size() - 1) : kind.unit;
  warnings_[*kind.warning_at] =
      kind.unit.empty() ? fmt::format("{} ({} in the file).", warning, kind.count)
                        : fmt::format("{} ({} {} in the file).", warning, kind.count, unit);
}

// A paragraph ended: counted as a list item or a styled one once.
void RtfReader::end_paragraph_marks() {
  if (list_paragraph_) count_left_out(lists_, kListsWarning);
  if (styled_paragraph_) count_left_out(styles_, kStylesWarning);
  list_paragraph_ = styled_paragraph_ = false;
}

void RtfReader::decode() {
  const auto* s = reinterpret_cast<const std::uint8_t*>(source_.data());
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(source_.size(), INT32_MAX));
  std::int32_t i = 0;
  while (i < length) {
    offsets_.push_back(static_cast<std::size_t>(i));
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    chars_.push_back(static_cast<char32_t>(c));
  }
  offsets_.push_back(static_cast<std::size_t>(length));
}

doc::CharFormat RtfReader::current_format() const {
  const RtfGroupState& g = stack_.back();
  doc::CharFormat f;
  if (g.bold && g.italic)
    f.over.font_style = "Bold Italic";
  else if (g.bold)
    f.over.font_style = "Bold";
  else if (g.italic)
    f.over.font_style = "Italic";
  if (g.font_size) f.over.size = g.font_size;
  if (g.underline) f.over.underline = true;
  if (g.strikethrough) f.over.strikethrough = true;
  if (g.position != doc::Position::kNormal) f.over.position = g.position;
  if (g.all_caps)
    f.over.capitalization = doc::Capitalization::kAllCaps;
  else if (g.small_caps)
    f.over.capitalization = doc::Capitalization::kSmallCaps;
  if (g.hidden) f.over.conditions = doc::TextList{std::string(kHiddenCondition)};
  return f;
}

void RtfReader::flush_hex() {
  if (hex_bytes_.empty()) return;
  std::string bytes = std::move(hex_bytes_);
  hex_bytes_.clear();
  if (!converter_) return;
  UErrorCode status = U_ZERO_ERROR;
  std::u16string units(bytes.size() * 2 + 2, u'\0');
  const std::int32_t n =
      ucnv_toUChars(converter_.get(), reinterpret_cast<UChar*>(units.data()),
                    static_cast<std::int32_t>(units.size()), bytes.data(),
                    static_cast<std::int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return;
  for (std::int32_t k = 0; k < n; ++k) {
    char32_t c = units[static_cast<std::size_t>(k)];
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < n) {
      const char32_t low = units[static_cast<std::size_t>(k + 1)];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++k;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    append_utf8(pending_, clean_file_char(c));
  }
}

void RtfReader::flush() {
  flush_hex();
  if (pending_.empty()) return;
  append_text(build_, story_, pending_, current_format());
  pending_.clear();
}

void RtfReader::add_char(char32_t c) {
  flush_hex();
  separate_nested_row();
  append_utf8(pending_, c);
  after_cell_ = false;
}

void RtfReader::separate_nested_row() {
  if (!after_nested_row_) return;
  after_nested_row_ = false;
  append_utf8(pending_, U'\u2028');
}

void RtfReader::add_text_char(char32_t c) {
  if (!top().deleted) add_char(c);
}

void RtfReader::add_file_char(char32_t c) {
  if (top().deleted) return;
  // A list label's bullet is often a symbol font's private character,
  // which no text font draws: it becomes a bullet.
  if (top().list_label && c >= 0xE000 && c <= 0xF8FF) c = U'\u2022';
  add_char(clean_file_char(c));
}

void RtfReader::mark_ignored() {
  if (overflow_ == 0) {
    top().ignored = true;
  } else if (!overflow_ignored_from_) {
    overflow_ignored_from_ = overflow_;
    overflow_ignored_ = true;
  }
}

void RtfReader::open_group() {
  flush();
  if (!first_brace_) {
    if (stack_.size() < kMaxGroupDepth)
      stack_.push_back(stack_.back());
    else
      ++overflow_;
  }
  first_brace_ = false;
}

void RtfReader::close_group() {
  flush();
  if (overflow_ == 0 && !fields_.empty() && fields_.back().depth == stack_.size()) end_field();
  // Fallback characters left to skip after a \u end with its group.
  fallback_ = 0;
  if (overflow_ > 0) {
    if (overflow_ignored_from_ && overflow_ == *overflow_ignored_from_) {
      overflow_ignored_from_.reset();
      overflow_ignored_ = false;
    }
    --overflow_;
  } else if (stack_.size() > 1) {
    stack_.pop_back();
  }
}

void RtfReader::paragraph_break() {
  end_paragraph_marks();
  flush();
  append_text(build_, story_, "\n", current_format());
  after_cell_ = false;
  after_nested_row_ = false;
}

// The end of a table's row: the tab after its last cell would be a stray
// empty cell. An outer row ends its paragraph; a nested row, which stands
// in one cell of the outer row, ends its line.
void RtfReader::end_row(bool nested) {
  count_left_out(tables_, kTablesWarning);
  flush();
  if (after_cell_) drop_last_char(story_, '\t');
  after_cell_ = false;
  if (nested)
    after_nested_row_ = true;
  else
    paragraph_break();
}

void RtfReader::set_code_page(std::int64_t cp) {
  converter_.reset();
  if (cp == 1252) return;
  for (const std::string& name : {"windows-" + std::to_string(cp), "cp" + std::to_string(cp),
                                  "ibm-" + std::to_string(cp)}) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name.c_str(), &status);
    if (U_SUCCESS(status) && c) {
      converter_.reset(c);
      return;
    }
    if (c) ucnv_close(c);
  }
  // Unknown code pages read as Windows-1252.
}

void RtfReader::hex_escape(std::size_t& i) {
  // i is at the apostrophe; the two characters after it are taken anyway.
  const std::size_t from = i + 1;
  const std::size_t to = std::min(chars_.size(), from + 2);
  i = to;
  if (fallback_ > 0) {
    --fallback_;
    return;
  }
  std::string digits;
  for (std::size_t k = from; k < to; ++k) {
    if (chars_[k] > 0x7F) return;
    digits.push_back(static_cast<char>(chars_[k]));
  }
  if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
  if (digits.empty() || ignored() || top().deleted) return;
  unsigned value = 0;
  for (char c : digits) {
    const int d = hex_digit_value(c);
    if (d < 0) return;
    value = value * 16 + static_cast<unsigned>(d);
  }
  pending_high_.reset();
  after_cell_ = false;
  separate_nested_row();
  if (converter_) {
    hex_bytes_.push_back(static_cast<char>(value));
    return;
  }
  const char32_t c = (value >= 0x80 && value <= 0x9F) ? kCp1252High[value - 0x80] : value;
  append_utf8(pending_, c);
}

void RtfReader::unicode_escape(std::int64_t value) {
  const std::optional<char16_t> high = pending_high_;
  pending_high_.reset();
  if (value >= 0xDC00 && value <= 0xDFFF && high) {
    add_file_char(0x10000 + ((static_cast<char32_t>(*high) - 0xD800) << 10) +
                  (static_cast<char32_t>(value) - 0xDC00));
  } else if (value >= 0xD800 && value <= 0xDBFF) {
    pending_high_ = static_cast<char16_t>(value);
  } else if (value >= 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
    add_file_char(static_cast<char32_t>(value));
  }
  fallback_ = top().unicode_skip;
}

void RtfReader::control_word(std::size_t& i) {
  // i is at the first letter.
  std::string word;
  while (i < chars_.size() && chars_[i] < 0x80 &&
         std::isalpha(static_cast<unsigned char>(chars_[i]))) {
    word.push_back(static_cast<char>(chars_[i]));
    ++i;
  }
  std::optional<std::int64_t> param;
  if (i < chars_.size() && (chars_[i] == U'-' || (chars_[i] >= U'0' && chars_[i] <= U'9'))) {
    std::string digits;
    digits.push_back(static_cast<char>(chars_[i++]));
    while (i < chars_.size() && chars_[i] >= U'0' && chars_[i] <= U'9')
      digits.push_back(static_cast<char>(chars_[i++]));
    param = parse_signed(digits);
  }
  if (i < chars_.size() && chars_[i] == U' ') ++i;

  if (word == "bin") {
    // Binary data: skipped byte by byte whatever the group, so its bytes
    // are never read as braces or text.
    flush();
    if (param && *param > 0) {
      const std::size_t target =
          offsets_[i] + static_cast<std::size_t>(std::min<std::int64_t>(*param, INT64_MAX / 2));
      while (i < chars_.size() && offsets_[i] < target) ++i;
    }
    return;
  }
  if (is_skipped_destination(word)) {
    flush();
    mark_ignored();
    // Skipped content the user would miss is named, once each, counted.
    if (word == "pict" && !top().alternate_picture) count_left_out(pictures_, kPicturesWarning);
    if (word == "fldinst" && overflow_ == 0 && !fields_.empty() && fields_.back().depth + 1 == stack_.size())
      top().field_instruction = true;
    if (word == "footnote") count_left_out(footnotes_, kFootnotesWarning);
    return;
  }
  if (word == "nonshppict") {
    top().alternate_picture = true;
    return;
  }
  if (word == "nesttableprops") {
    // Read only for the \nestrow it holds, when the group around it is read.
    top().nested_row_props =
        overflow_ == 0 && stack_.size() > 1 && !stack_[stack_.size() - 2].ignored && !overflow_ignored_;
    return;
  }
  if (word == "nestrow") {
    if (!ignored() || (overflow_ == 0 && top().nested_row_props)) end_row(true);
    return;
  }
  if (ignored()) return;

  const RtfWord read{word, param};
  const auto& handlers = word_handlers();
  if (auto it = handlers.find(read.name); it != handlers.end()) {
    it->second(*this, read);
    return;
  }
  for (const auto& [name, c] : kCharacterWords)
    if (name == read.name) {
      add_text_char(c);
      return;
    }
}

const std::unordered_map<std::string_view, RtfReader::WordHandler>& RtfReader::word_handlers() {
  static const std::unordered_map<std::string_view, WordHandler> handlers = {
      {"b", [](RtfReader& r, const RtfWord& w) { r.change([&](RtfGroupState& g) { g.bold = w.on(); }); }},
      {"i", [](RtfReader& r, const RtfWord& w) { r.change([&](RtfGroupState& g) { g.italic = w.on(); }); }},
      {"ul", [](RtfReader& r, const RtfWord& w) { r.change([&](RtfGroupState& g) { g.underline = w.on(); }); }},
      {"strike",
       [](RtfReader& r, const RtfWord& w) { r.change([&](RtfGroupState& g) { g.strikethrough = w.on(); }); }},
      {"ulnone", [](RtfReader& r, const RtfWord&) { r.change([](RtfGroupState& g) { g.underline = false; }); }},
      {"listtext", [](RtfReader& r, const RtfWord&) { r.list_label(); }},
      {"pntext", [](RtfReader& r, const RtfWord&) { r.list_label(); }},
      {"ls",
       [](RtfReader& r, const RtfWord& w) {
         if (w.param && *w.param > 0) r.list_paragraph_ = true;
       }},
      {"pnlvlblt", [](RtfReader& r, const RtfWord&) { r.list_paragraph_ = true; }},
      {"pnlvlbody", [](RtfReader& r, const RtfWord&) { r.list_paragraph_ = true; }},
      // Style 0 is the file's Normal, which the story's own style stands for.
      {"s",
       [](RtfReader& r, const RtfWord& w) {
         if (w.param && *w.param > 0) r.styled_paragraph_ = true;
       }},
      {"deleted",
       [](RtfReader& r, const RtfWord& w) {
         if (w.on()) r.count_left_out(r.changes_, kChangesWarning);
         r.change([&](RtfGroupState& g) { g.deleted = w.on(); });
       }},
      {"revised",
       [](RtfReader& r, const RtfWord& w) {
         if (w.on()) r.count_left_out(r.changes_, kChangesWarning);
       }},
      {"plain",
       [](RtfReader& r, const RtfWord&) {
         r.change([](RtfGroupState& g) {
           g.font_size.reset();
           g.bold = g.italic = g.underline = g.strikethrough = g.deleted = false;
           g.position = doc::Position::kNormal;
           g.all_caps = g.small_caps = g.hidden = false;
         });
       }},
      {"super",
       [](RtfReader& r, const RtfWord& w) {
         r.change([&](RtfGroupState& g) { g.position = w.on() ? doc::Position::kSuperscript : doc::Position::kNormal; });
       }},
      {"sub",
       [](RtfReader& r, const RtfWord& w) {
         r.change([&](RtfGroupState& g) { g.position = w.on() ? doc::Position::kSubscript : doc::Position::kNormal; });
       }},
      {"nosupersub",
       [](RtfReader& r, const RtfWord&) { r.change([](RtfGroupState& g) { g.position = doc::Position::kNormal; }); }},
      {"caps", [](RtfReader& r, const RtfWord& w) { r.change([&](RtfGroupState& g) { g.all_caps = w.on(); }); }},
      {"scaps", [](RtfReader& r, const RtfWord& w) { r.change([&](RtfGroupState& g) { g.small_caps = w.on(); }); }},
      {"v",
       [](RtfReader& r, const RtfWord& w) {
         if (w.on() && !r.top().hidden) r.count_left_out(r.hidden_, kHiddenWarning);
         r.change([&](RtfGroupState& g) { g.hidden = w.on(); });
       }},
      {"field", [](RtfReader& r, const RtfWord&) { r.open_field(); }},
      {"fldrslt", [](RtfReader& r, const RtfWord&) { r.start_field_result(); }},
      {"fs",
       [](RtfReader& r, const RtfWord& w) {
         r.change([&](RtfGroupState& g) {
           // A size that is not positive stays unset.
           if (w.param && *w.param > 0)
             g.font_size = static_cast<double>(*w.param) / 2;
           else
             g.font_size.reset();
         });
       }},
      {"uc",
       [](RtfReader& r, const RtfWord& w) {
         if (w.param) r.top().unicode_skip = *w.param < 1 ? 0 : static_cast<std::uint64_t>(*w.param);
       }},
      {"u",
       [](RtfReader& r, const RtfWord& w) {
         if (w.param) r.unicode_escape(*w.param < 0 ? *w.param + 65536 : *w.param);
       }},
      {"ansicpg",
       [](RtfReader& r, const RtfWord& w) {
         if (!w.param) return;
         r.flush_hex();
         r.set_code_page(*w.param);
       }},
      {"par", [](RtfReader& r, const RtfWord&) { r.paragraph_break(); }},
      {"sect", [](RtfReader& r, const RtfWord&) { r.paragraph_break(); }},
      // A cell that ends right after a nested table's row needs no line
      // break before its tab.
      {"cell",
       [](RtfReader& r, const RtfWord&) {
         r.after_nested_row_ = false;
         r.end_cell();
       }},
      {"nestcell", [](RtfReader& r, const RtfWord&) { r.end_cell(); }},
      {"row", [](RtfReader& r, const RtfWord&) { r.end_row(false); }},
  };
  return handlers;
}

void RtfReader::list_label() {
  change([](RtfGroupState& g) { g.list_label = true; });
  list_paragraph_ = true;
}

void RtfReader::end_cell() {
  add_char(U'\t');
  after_cell_ = true;
}

void RtfReader::open_field() {
  if (overflow_ == 0 && fields_.size() < kMaxOpenFields) fields_.push_back(OpenField{stack_.size(), {}, std::nullopt});
}

void RtfReader::start_field_result() {
  if (overflow_ != 0 || fields_.empty() || fields_.back().depth + 1 != stack_.size()) return;
  flush();
  fields_.back().result_start = story_.text.size();
}

void RtfReader::end_field() {
  const OpenField field = std::move(fields_.back());
  fields_.pop_back();
  if (!field.result_start) return;
  const std::string kind = field_kind(field.instruction);
  if (kind == "hyperlink") {
    const auto address = hyperlink_field_address(field.instruction);
    const auto dest = address ? link_destination(*address) : std::nullopt;
    if (dest && story_.text.size() > *field.result_start)
      links_.push_back(ImportedLink{*field.result_start, story_.text.size(), *dest});
  } else if (is_reference_field(kind)) {
    count_left_out(references_, kReferencesWarning);
  }
}

bool RtfReader::looks_like_rtf() const {
  std::size_t i = 0;
  while (i < chars_.size() && is_white_space(chars_[i])) ++i;
  return std::u32string_view(chars_).substr(i).starts_with(U"{\\rtf");
}

ImportResult RtfReader::run() {
  std::size_t i = 0;
  while (i < chars_.size()) {
    const char32_t c = chars_[i];
    if (c == U'\r' || c == U'\n') {
      ++i;
    } else if (c == U'{') {
      ++i;
      open_group();
      if (i + 1 < chars_.size() && chars_[i] == U'\\' && chars_[i + 1] == U'*') {
        mark_ignored();
        // Data a field keeps beside its instruction (\datafield) is not
        // its instruction.
        top().field_instruction = false;
      }
    } else if (c == U'}') {
      ++i;
      close_group();
    } else if (c == U'\\') {
      if (i + 1 >= chars_.size()) {
        ++i;
        continue;
      }
      const char32_t n = chars_[i + 1];
      if (n == U'\'') {
        ++i;
        hex_escape(i);
      } else if (n < 0x80 && std::isalpha(static_cast<unsigned char>(n))) {
        ++i;
        flush_hex();
        control_word(i);
      } else {
        i += 2;
        flush_hex();
        if (ignored()) {
          if (capturing_instruction() && (n == U'\\' || n == U'{' || n == U'}'))
            append_utf8(fields_.back().instruction, n);
          continue;
        }
        if (n == U'\r' || n == U'\n') {
          flush();
          append_line_feed(build_, story_);
          after_cell_ = false;
          after_nested_row_ = false;
        } else if (n == U'-') add_text_char(U'\u00AD');
        else if (n == U'_') add_text_char(U'\u2011');
        else if (n == U'~') add_text_char(U'\u00A0');
        else if (n == U'\\' || n == U'{' || n == U'}') add_text_char(n);
      }
    } else {
      ++i;
      if (fallback_ > 0) {
        --fallback_;
        continue;
      }
      if (!ignored()) {
        pending_high_.reset();
        add_file_char(c);
      } else if (capturing_instruction()) {
        append_utf8(fields_.back().instruction, c);
      }
    }
  }
  end_paragraph_marks();
  flush();
  while (!fields_.empty()) end_field();
  if (auto c = build_.check(story_); !c) return fail(std::move(c.error()));
  drop_last_char(story_, '\n');
  for (ImportedLink& link : links_) link.end = std::min<std::uint64_t>(link.end, story_.text.size());
  std::erase_if(links_, [](const ImportedLink& link) { return link.end <= link.start; });
  std::vector<std::size_t> inserted;
  split_paragraphs_after_breaks(story_, &inserted);
  shift_links_past_inserted(links_, inserted);
  tell_left_out(pictures_, kPicturesWarning);
  tell_left_out(footnotes_, kFootnotesWarning);
  tell_left_out(tables_, kTablesWarning);
  tell_left_out(lists_, kListsWarning);
  tell_left_out(styles_, kStylesWarning);
  tell_left_out(changes_, kChangesWarning);
  tell_left_out(hidden_, kHiddenWarning);
  tell_left_out(references_, kReferencesWarning);
  ImportedText out;
  out.story = std::move(story_);
  out.links = std::move(links_);
  if (hidden_.count > 0)
    out.conditions.push_back(doc::Condition{std::string(kHiddenCondition), doc::Rgb8{79, 153, 255}, false});  // marked blue when shown
  out.warnings = std::move(warnings_);
  return out;
}

}  // namespace

ImportResult import_rtf(Bytes bytes) {
  RtfReader reader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!reader.looks_like_rtf())
    return fail(TextImportError{TextImportError::Kind::kUnreadable, "not an RTF file"});
  return reader.run();
}

}  // namespace qw::textimport
