#pragma once
// What the three text writers share: the marker characters and the text of
// an anchored table.
#include <algorithm>
#include <string>
#include <string_view>

#include "qw/doc/document.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::textimport {

using doc::is_page_number_marker;
// A right indent tab: written as a tab, which separates the words around it
// as the page does.
inline constexpr char32_t kRightIndentTab = 0xE006;
// A story marker (doc::is_story_marker) is never written as a character
// (a text variable's marker is written as the variable's value).
using doc::is_story_marker;
// Rows joined by the separator, cells by tabs; line feeds in cells become
// spaces and markers in them are dropped ("#" for page numbers, a text
// variable's value for its marker).
std::string table_text(const doc::Document& doc, const doc::Table& table, std::string_view row_separator);
// The table the paragraph anchors, when it is in the story's map.
const doc::Table* paragraph_table(const doc::Story& story, std::size_t paragraph);
// True when the run names conditions and every one is a hidden document
// condition.
bool hidden_by_conditions(const doc::Document& doc, const doc::TextList& conditions);

// The first run that can overlap a paragraph, found without walking the
// runs from the start for every paragraph (paragraphs come in order).
struct RunCursor {
  std::size_t run = 0;
  std::size_t at = 0;  // where `run` starts
  void skip_to(const doc::Story& story, std::size_t offset) {
    while (run < story.chars.size() && at + story.chars[run].len <= offset) {
      at += story.chars[run].len;
      ++run;
    }
  }
};

// Calls f(run, start, end) for each run's overlap with the byte range
// [from, to) of a paragraph, in order; a run spanning paragraphs is given
// to each of them.
template <class F>
void for_each_run_piece(const doc::Story& story, RunCursor& cursor, std::size_t from,
                        std::size_t to, F&& f) {
  cursor.skip_to(story, from);
  std::size_t at = cursor.at;
  for (std::size_t r = cursor.run; r < story.chars.size() && at < to; ++r) {
    const doc::CharRun& run = story.chars[r];
    const std::size_t start = std::max(at, from);
    const std::size_t end = std::min<std::size_t>(at + run.len, to);
    at += run.len;
    if (start < end) f(run, start, end);
  }
}

}  // namespace qw::textimport
