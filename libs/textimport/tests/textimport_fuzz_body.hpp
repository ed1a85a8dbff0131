#pragma once
// One input of the text import's fuzz target: the first byte picks the file
// name's ending, the rest is the file. Whatever the bytes, the entry gives
// a story that passes the story check or an error, and the story's exports
// hold no story marker characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "qw/base/utf8.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/textimport/export.hpp"
#include "qw/textimport/import.hpp"

namespace qw::textimport::test {

inline void require_no_markers(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (c >= 0xE000 && c <= 0xE1FF) {
      std::fprintf(stderr, "U+%04X in exported text\n", static_cast<unsigned>(c));
      std::abort();
    }
  }
}

inline void fuzz_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  static constexpr const char* kNames[] = {"f.txt", "f.rtf", "f.docx", "f.xlsx", "f.doc", "f.md", ""};
  const char* name = kNames[data[0] % std::size(kNames)];
  const Bytes bytes(data + 1, size - 1);
  auto imported = import_text_file(name, bytes);
  if (imported) {
    if (auto valid = doc::validate_story(imported->story); !valid) {
      std::fprintf(stderr, "invalid story: %s\n", valid.error().message.c_str());
      std::abort();
    }
    const doc::Document document;
    require_no_markers(export_story_plain_text(document, imported->story));
    require_no_markers(export_story_rtf(document, imported->story));
    require_no_markers(export_tagged_text(document, imported->story));
  } else {
    (void)imported.error().display();
  }
  if (data[0] % std::size(kNames) == 3) (void)read_xlsx_rows(bytes);
}

}  // namespace qw::textimport::test
