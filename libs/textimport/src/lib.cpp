// The text import entry: the choice of reader, and plain text.
#include <array>

#include <fmt/format.h>

#include "qw/doc/held_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/textimport/import.hpp"
#include "story_build.hpp"
#include "text_util.hpp"
#include "utf16.hpp"

namespace qw::textimport {

std::string TextImportError::display() const {
  return (kind == Kind::kUnsupported ? "unsupported text file: " : "can't read the file: ") +
         message;
}

// Goes by the end of the name alone, after lower-casing, so "NOTES.TXT" passes whatever the file
// holds.
bool is_text_file_name(std::string_view name) {
  const std::string lower = lower_ascii(name);
  for (std::string_view end : {".txt", ".text", ".md", ".rtf", ".docx", ".xlsx"})
    if (ends_with(lower, end)) return true;
  return false;
}

std::string decode_utf16(Bytes bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    return little_endian ? static_cast<char32_t>(bytes[i] | (bytes[i + 1] << 8))
                         : static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]);
  };
  // An odd last byte is dropped (5 bytes give n = 4), so unit() never reads past the end.
  const std::size_t n = bytes.size() / 2 * 2;
  for (std::size_t i = 0; i < n; i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n) {
      char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i keeps
        // the low half from being read again as a lone one.
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner becomes U+FFFD by itself; the unit after it is still decoded
    // in its own right.
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? U'\uFFFD' : u);
  }
  return out;
}

// Only a byte order mark selects UTF-16, and it is cut off before decoding; text without one is
// read as UTF-8.
std::string decode_plain_text(Bytes bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    return decode_utf16(bytes.subspan(2), true);
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
    return decode_utf16(bytes.subspan(2), false);
  return utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ImportResult import_plain_text(std::string_view text) {
  StoryBuild build("the text file", text.size());
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both "\r\n" and a lone "\r" become one "\n": "a\r\nb\rc" gives "a\nb\nc".
    if (text[i] == '\r') {
      lines.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines.push_back(text[i]);
    }
  }
  ImportedText out;
  out.story = doc::new_story_with_text(0, clean_file_text(lines), doc::default_para_format());
  // A break character from the file ends its paragraph, as in the story.
  split_paragraphs_after_breaks(out.story);
  // Checked after the split, so that the line feeds it put in are part of what is checked.
  if (auto c = build.check(out.story); !c) return fail(std::move(c.error()));
  return out;
}

namespace {

// What a file brings, held to what a document stores: a number past its
// attribute's range is read at the end of it, and said.
ImportResult held(ImportResult imported) {
  // A failed import holds no story to go through, so its error is passed on as it is.
  if (!imported) return imported;
  for (std::string& change : doc::hold_text_fields(imported->story, "the text"))
    imported->warnings.push_back(std::move(change));
  // The lists are taken by pointer, so the styles handled are those of the result and not copies.
  for (auto [list, kind] : {std::pair{&imported->paragraph_styles, "paragraph style"},
                            std::pair{&imported->character_styles, "character style"}})
    for (ImportedStyle& style : *list)
      for (std::string& change : doc::hold_attr_fields(style.para, style.chars, fmt::format("{} {}", kind, style.name)))
        imported->warnings.push_back(std::move(change));
  return imported;
}

ImportResult read_text_file(std::string_view name, Bytes bytes);

}  // namespace

ImportResult import_text_file(std::string_view name, Bytes bytes) { return held(read_text_file(name, bytes)); }

namespace {

// The order of the tests matters. A workbook is a Zip file too, so its name is tested before the
// Zip signature, which sends any other archive to the Word reader whatever its name. The content
// tests stand before the ".doc" test, so an RTF file named "letter.doc" is still read and only
// what no earlier test claimed is refused.
ImportResult read_text_file(std::string_view name, Bytes bytes) {
  const std::string lower = lower_ascii(name);
  auto begins = [&](std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  };
  if (ends_with(lower, ".xlsx")) return import_xlsx(bytes);
  if (ends_with(lower, ".docx")) return import_docx(bytes);
  if (begins(std::string_view("PK\x03\x04", 4))) return import_docx(bytes);
  if (ends_with(lower, ".rtf") || begins("{\\rtf")) return import_rtf(bytes);
  if (is_tagged_text(bytes)) return import_tagged_text(bytes);
  if (ends_with(lower, ".doc"))
    return fail(TextImportError{TextImportError::Kind::kUnsupported,
                                "legacy Word .doc (save it as .docx)"});
  return import_plain_text(decode_plain_text(bytes));
}

}  // namespace

}  // namespace qw::textimport
