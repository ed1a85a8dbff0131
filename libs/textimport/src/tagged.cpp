// Tagged text: a plain-text markup of paragraph and character styles, fonts
// and sizes, read into one story and the style names it mentions.
#include <fmt/format.h>

#include <cmath>

#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/textimport/import.hpp"
#include "story_build.hpp"
#include "text_util.hpp"
#include "utf16.hpp"

namespace qw::textimport {

namespace {

// Keeps the names in the order of their first mention, each once; the comparison is exact, so case
// matters.
void add_name(std::vector<std::string>& list, std::string_view name) {
  for (const auto& n : list)
    if (n == name) return;
  list.emplace_back(name);
}

// Reads the text in one pass, appending to the story as it goes: the
// characters of a run wait in `pending_` until the format changes or the
// paragraph ends, and a paragraph takes its style when it ends.
class TaggedReader {
 public:
  TaggedReader(std::u32string text, std::uint64_t input_bytes)
      : text_(std::move(text)), build_("the tagged text", input_bytes) {}
  ImportResult run();

 private:
  void append_tagged_char(char32_t c);
  void flush();
  void finish_paragraph();
  void line_break();
  void tag(std::u32string_view body);
  void char_code(std::string_view hex);

  std::u32string text_;
  StoryBuild build_;
  doc::Story story_ = doc::new_story(0);
  std::size_t paragraphs_ = 1;
  std::string paragraph_style_;  // of the paragraph being read; the next one inherits it
  std::string pending_;          // characters in `pending_format_` not yet appended
  // Meaningful only while `pending_` holds characters; `current_` may already have moved on to the
  // format of the next ones.
  doc::CharFormat pending_format_;
  doc::CharFormat current_;
  std::vector<std::string> paragraph_style_list_, character_style_list_;
  std::int32_t unknown_tags_ = 0;
  bool paragraph_style_seen_ = false;
  // A high surrogate from one character-code tag, waiting for the low half in a later one; any
  // character appended in between discards it.
  std::optional<char32_t> pending_high_;
};

// Formats are compared when a character arrives, not when a tag is read, so a size that is changed
// and set back with no text between starts no new run.
void TaggedReader::append_tagged_char(char32_t c) {
  pending_high_.reset();
  if (!pending_.empty() && !(pending_format_ == current_)) flush();
  if (pending_.empty()) pending_format_ = current_;
  // Cleaning here meets the rule of `append_text` that its text holds no record markers.
  append_utf8(pending_, clean_file_char(c));
}

void TaggedReader::flush() {
  if (pending_.empty()) return;
  append_text(build_, story_, pending_, pending_format_);
  pending_.clear();
}

// The waiting characters go in first, because they may hold line feeds of their own and the style
// belongs to the paragraph that is last after them. The other fields of the paragraph format are
// kept.
void TaggedReader::finish_paragraph() {
  flush();
  if (paragraph_style_.empty()) return;
  doc::ParaFormat f = story_.paras.back();
  f.style = paragraph_style_;
  set_last_paragraph_format(build_, story_, std::move(f));
}

void TaggedReader::line_break() {
  // Line ends before any text or paragraph style add nothing, so "<ASCII-WIN>", a line end and
  // "<ParaStyle:Body>Hi" give one paragraph, not an empty one first.
  if (!paragraph_style_seen_ && paragraphs_ == 1 && story_.text.empty() && pending_.empty()) return;
  // The style must be set before the feed is appended, since the feed makes a new last paragraph
  // that copies this one's format.
  finish_paragraph();
  append_line_feed(build_, story_);
  ++paragraphs_;
}

void TaggedReader::char_code(std::string_view hex) {
  if (!hex.empty() && hex.front() == '+') hex.remove_prefix(1);
  if (hex.empty()) return;
  std::uint64_t v = 0;
  for (char c : hex) {
    const int d = hex_digit_value(c);
    if (d < 0) return;
    v = v * 16 + static_cast<std::uint64_t>(d);
    // Tested after every digit, so `v` cannot overflow however long the tag is, and leading zeros
    // do no harm.
    if (v > 0xFFFFFFFFu) return;
  }
  if (pending_high_ && v >= 0xDC00 && v <= 0xDFFF) {
    // Joins the two halves: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    const char32_t c = 0x10000 + ((*pending_high_ - 0xD800) << 10) + (static_cast<char32_t>(v) - 0xDC00);
    append_tagged_char(c);
  } else if (v >= 0xD800 && v <= 0xDBFF) {
    pending_high_ = static_cast<char32_t>(v);
  } else if (v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
    append_tagged_char(static_cast<char32_t>(v));
  } else {
    // A low surrogate without its high half, or a value above 0x10FFFF, writes nothing.
    pending_high_.reset();
  }
}

void TaggedReader::tag(std::u32string_view body) {
  // Only the first colon divides name from value, so "cFont:A:B" sets the font "A:B"; without a
  // colon the whole body is the name.
  const std::size_t colon = body.find(U':');
  const std::string name = to_utf8(body.substr(0, colon));
  const std::u32string_view value =
      colon == std::u32string_view::npos ? std::u32string_view{} : body.substr(colon + 1);
  const std::string raw = to_utf8(value);
  const std::string trimmed = to_utf8(trim_white(value));
  // Takes the name before the first equals sign, or the whole value if there is none; the
  // definition after it is not read.
  auto definition_name = [&] {
    const std::size_t eq = value.find(U'=');
    return to_utf8(trim_white(value.substr(0, eq)));
  };

  if (name == "ParaStyle") {
    if (!trimmed.empty()) add_name(paragraph_style_list_, trimmed);
    // Takes effect when the paragraph ends, so the last such tag in a paragraph decides its style.
    paragraph_style_ = trimmed;
    paragraph_style_seen_ = true;
  } else if (name == "CharStyle") {
    if (trimmed.empty()) {
      current_.style = std::string(doc::kNoCharacterStyle);
    } else {
      current_.style = trimmed;
      add_name(character_style_list_, trimmed);
    }
  } else if (name == "cFont") {
    if (raw.empty())
      current_.over.font_family.reset();
    else
      current_.over.font_family = raw;
  } else if (name == "cTypeface") {
    if (raw.empty())
      current_.over.font_style.reset();
    else
      current_.over.font_style = raw;
  } else if (name == "cSize") {
    // A size that is not a positive finite number leaves the size unset.
    auto n = parse_number(trimmed);
    if (n && std::isfinite(*n) && *n > 0)
      current_.over.size = *n;
    else
      current_.over.size.reset();
  } else if (name == "DefineParaStyle") {
    if (auto n = definition_name(); !n.empty()) add_name(paragraph_style_list_, n);
  } else if (name == "DefineCharStyle") {
    if (auto n = definition_name(); !n.empty()) add_name(character_style_list_, n);
  } else if (name.size() >= 2 && name.starts_with("0x")) {
    char_code(std::string_view(name).substr(2));
  } else if ((name.size() >= 6 && name.starts_with("ASCII-")) ||
             (name.size() >= 8 && name.starts_with("UNICODE-")) ||
             (name.size() >= 5 && name.starts_with("ANSI-")) || name == "Version") {
  } else if (unknown_tags_ < INT32_MAX) {
    // Tags matched by the empty branch above are recognised and so not counted. The count stops at
    // its maximum rather than overflowing.
    ++unknown_tags_;
  }
}

ImportResult TaggedReader::run() {
  const std::size_t n = text_.size();
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = text_[i];
    if (c == U'\r' || c == U'\n') {
      i += (c == U'\r' && i + 1 < n && text_[i + 1] == U'\n') ? 2 : 1;
      line_break();
    } else if (c == U'\\') {
      if (i + 1 < n) {
        append_tagged_char(text_[i + 1]);
        i += 2;
      } else {
        append_tagged_char(c);
        ++i;
      }
    } else if (c == U'<') {
      // Counts nested brackets, so "<DefineParaStyle:Body=<cSize:12>>" is one tag. The scan starts
      // on the opening bracket, which makes the depth 1 before any closing one is met.
      std::size_t depth = 0, j = i;
      for (; j < n; ++j) {
        if (text_[j] == U'\\') {
          ++j;
          continue;
        }
        if (text_[j] == U'<') ++depth;
        if (text_[j] == U'>' && --depth == 0) break;
      }
      // A backslash at the end of the text can carry `j` past `n`. An unclosed tag takes all the
      // remaining text as its body, and the loop then ends.
      const std::size_t end = std::min(j, n);
      tag(std::u32string_view(text_).substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      append_tagged_char(c);
      ++i;
    }
  }

  // The last paragraph has no line end to finish it, so its waiting text and style are applied
  // here, before the story is checked.
  finish_paragraph();
  if (auto c = build_.check(story_); !c) return fail(std::move(c.error()));
  ImportedText out;
  if (unknown_tags_ > 0)
    out.warnings.push_back(fmt::format("{} formatting tag(s) not kept", unknown_tags_));
  out.story = std::move(story_);
  split_paragraphs_after_breaks(out.story);
  for (const auto& name : paragraph_style_list_) out.paragraph_styles.push_back({name, {}, {}, {}});
  for (const auto& name : character_style_list_) out.character_styles.push_back({name, {}, {}, {}});
  return out;
}

// Removes repeated marks too. `k` advances only over a full match, so it never passes the end of
// the text, where `compare` would throw.
std::string strip_leading_boms(std::string text) {
  std::size_t k = 0;
  while (text.compare(k, 3, "\xEF\xBB\xBF") == 0) k += 3;
  return text.substr(k);
}

}  // namespace

std::string decode_tagged_text(Bytes bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    return decode_utf16(bytes.subspan(2), true);
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
    return decode_utf16(bytes.subspan(2), false);
  return strip_leading_boms(
      utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

bool is_tagged_text(Bytes bytes) {
  // Only the first 64 bytes are decoded; a character cut at that limit does not matter, as the
  // test looks at the start.
  const std::string head = decode_tagged_text(bytes.subspan(0, std::min<std::size_t>(64, bytes.size())));
  const std::string_view rest = trim_white(head);
  return rest.starts_with("<ASCII-") || rest.starts_with("<UNICODE-") || rest.starts_with("<ANSI-");
}

ImportResult import_tagged_text(Bytes bytes) {
  // The budget follows the size of the file's bytes, not that of the decoded text, which takes
  // four bytes a character.
  TaggedReader reader(decode_utf8_lossy(decode_tagged_text(bytes)), bytes.size());
  return reader.run();
}

}  // namespace qw::textimport
