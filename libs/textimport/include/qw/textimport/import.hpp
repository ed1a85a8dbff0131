#pragma once
// Text files placed as stories: one entry that recognises the file by the
// ending of its name and its first bytes, and the readers for plain text,
// RTF, Word documents, tagged text and spreadsheets. Every reader is a pure
// function of the bytes and returns a story with id 0, the styles the file
// brings and one warning sentence per kind of content left out.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/doc/settings.hpp"
#include "qw/doc/story.hpp"

namespace qw::textimport {

using Bytes = std::span<const std::uint8_t>;

// One style brought by a file.
struct ImportedStyle {
  std::string name;
  std::optional<std::string> based_on;
  doc::ParaAttrs para;
  doc::CharAttrs chars;
  bool operator==(const ImportedStyle&) const = default;
};

// A hyperlink the file gives a stretch of the story's text: byte offsets
// into the imported story's text and where the link leads. Placing the
// text makes it a hyperlink of the document.
struct ImportedLink {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  doc::HyperlinkDest dest;
  bool operator==(const ImportedLink&) const = default;
};

struct ImportedText {
  doc::Story story;
  std::vector<ImportedLink> links;
  std::vector<ImportedStyle> paragraph_styles;
  std::vector<ImportedStyle> character_styles;
  // The conditions the text's runs are under (hidden text is under a
  // hidden one); placing the text makes each one the document has none of
  // by its name.
  std::vector<doc::Condition> conditions;
  std::vector<std::string> warnings;
};

struct TextImportError {
  enum class Kind : std::uint8_t { kUnsupported, kUnreadable };
  Kind kind = Kind::kUnreadable;
  std::string message;
  // "unsupported text file: …" or "can't read the file: …"
  std::string display() const;
  bool operator==(const TextImportError&) const = default;
};

using ImportResult = Result<ImportedText, TextImportError>;

// Chooses the reader by the name's ending (ASCII case ignored) and the
// leading bytes; only the ending of the name is looked at.
ImportResult import_text_file(std::string_view name, Bytes bytes);
// Ends with .txt, .text, .md, .rtf, .docx or .xlsx, ignoring ASCII case.
bool is_text_file_name(std::string_view name);

// UTF-8 with ill-formed sequences as U+FFFD; a UTF-16 byte-order mark makes
// the rest UTF-16 of that byte order.
std::string decode_plain_text(Bytes bytes);
// A paragraph for every line; refused only when the document would be out
// of proportion to the text (never for text a person wrote).
ImportResult import_plain_text(std::string_view text);

ImportResult import_rtf(Bytes bytes);
ImportResult import_docx(Bytes bytes);
ImportResult import_xlsx(Bytes bytes);

bool is_tagged_text(Bytes bytes);
std::string decode_tagged_text(Bytes bytes);
ImportResult import_tagged_text(Bytes bytes);

// Header row first, then the data rows, for data merge; `sheet` picks a
// worksheet by its exact name, the first one otherwise.
Result<std::vector<std::vector<std::string>>, TextImportError> read_xlsx_rows(
    Bytes bytes, const std::optional<std::string>& sheet = std::nullopt);

inline Bytes as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace qw::textimport
