/*
 * Supplies a table of named stories that tests build into a StoryPages document. A test takes the
 * list from fixtures() and calls an entry's build on its own StoryPages, after checking
 * needs_family. Most builders let p.story create story 1 and then adjust single paragraphs through
 * p.d.stories, so those edits have to follow the p.story call. The footnote and table builders
 * assemble a doc::Story by hand and pass it to p.add once it is complete. The builders capture
 * nothing, so each can run repeatedly and in any order.
 */
#pragma once
// Stories whose compositions tests compare: the sample text and richer
// fixtures (justification, tabs and drop caps, right-to-left text, columns
// with spanning and split paragraphs, footnotes, tables), each built into
// story 1 of a StoryPages document.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "story_pages.hpp"

namespace qw::compose {

// Held as a std::string because the builders cut it with substr and join it with +. Being inline,
// it is one object however many test files include this header.
inline const std::string kSample(doc::kSampleBodyText);

struct Fixture {
  std::string name;
  std::function<void(StoryPages&)> build;  // story 1 is recorded
  std::string needs_family;                // skipped when this family is not installed
};

// Lets a builder write a paragraph format inline as an argument. Fields that f leaves alone keep
// the values of a default-constructed ParaFormat.
inline doc::ParaFormat with(std::function<void(doc::ParaFormat&)> f) {
  doc::ParaFormat format;
  f(format);
  return format;
}

inline std::vector<Fixture> fixtures() {
  std::vector<Fixture> all;
  all.push_back({"sample", [](StoryPages& p) { p.story(1, kSample, {p.frame(0, {36, 36, 576, 756})}); }, ""});

  // Narrow justified columns: hyphenation, stretched and squeezed spacing,
  // a fully justified last line and single-word lines.
  all.push_back({"justified",
                 [](StoryPages& p) {
                   // Both frames are 160 points wide with 20 points between them. The braced list
                   // is evaluated left to right, so the left frame is created first and comes
                   // first in the thread.
                   p.story(1, kSample, {p.frame(0, {36, 36, 196, 756}), p.frame(0, {216, 36, 376, 756})},
                           with([](doc::ParaFormat& f) { f.para.align = doc::Align::kLeftJustified; }));
                   doc::Story& s = p.d.stories[StoryId(1)].mut();
                   // Paragraph 0 keeps the left-justified format given to p.story, as the case to
                   // compare with. The edits reach index 4, so the sample text must keep at least
                   // five paragraphs.
                   s.paras.edit(1).para.align = doc::Align::kFullyJustified;
                   s.paras.edit(2).para.align = doc::Align::kCenter;
                   s.paras.edit(3).para.align = doc::Align::kRight;
                   s.paras.edit(3).para.optical_margin = true;
                   s.paras.edit(4).para.first_line_indent = 18.0;
                   s.paras.edit(4).para.space_before = 9.0;
                 },
                 ""});

  // Tab stops of every alignment with leaders, a right indent tab, and a
  // drop cap over three lines.
  all.push_back({"tabs_drop_cap",
                 [](StoryPages& p) {
                   // Four lines that each end in a newline, so they are paragraphs 0 to 3 and the
                   // sample starts at paragraph 4. The literal is split before "end" because a hex
                   // escape takes every hex digit that follows, and the e would otherwise be read
                   // as part of it.
                   const std::string tabs =
                       "Contents\t1\nA longer chapter title\t12\nLeft\tCentre\tRight\tDecimal 3.25\n"
                       "Flush right\xEE\x80\x86"
                       "end\n";
                   p.story(1, tabs + kSample.substr(0, 700), {p.frame(0, {36, 36, 576, 756})});
                   doc::Story& s = p.d.stories[StoryId(1)].mut();
                   // The stop at 300 points lies well inside the 540-point frame, so the page
                   // number aligns there and not at the frame edge.
                   s.paras.edit(0).para.tabs = std::vector<doc::TabStop>{{300, doc::TabAlign::kRight, ".", ""}};
                   s.paras.edit(1).para.tabs = std::vector<doc::TabStop>{{300, doc::TabAlign::kRight, "- ", ""}};
                   // One stop for each of the three tabs in this line. The last aligns on a
                   // character, the full stop, so the point of 3.25 is what lands at 420.
                   s.paras.edit(2).para.tabs = std::vector<doc::TabStop>{{150, doc::TabAlign::kCenter, "", ""},
                                                                       {300, doc::TabAlign::kRight, "", ""},
                                                                       {420, doc::TabAlign::kChar, "", "."}};
                   s.paras.edit(3).para.tabs = std::vector<doc::TabStop>{{480, doc::TabAlign::kLeft, "_", ""}};
                   // First paragraph of the sample, behind the four tab lines. Adding or removing
                   // a line above means renumbering this index too.
                   s.paras.edit(4).para.drop_cap_lines = 3u;
                   s.paras.edit(4).para.drop_cap_chars = 2u;
                   s.paras.edit(4).para.align = doc::Align::kLeftJustified;
                 },
                 ""});

  // Hebrew set right to left, justified, with Latin words inside.
  all.push_back({"right_to_left_hebrew",
                 [](StoryPages& p) {
                   const std::string hebrew =
                       "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ";  // two words
                   std::string text;
                   // Every fifth round adds the Latin words, at i = 4, 9, 14 and 19, which puts
                   // four left-to-right runs with digits among twenty Hebrew pairs.
                   for (int i = 0; i < 20; ++i) text += hebrew + (i % 5 == 4 ? "Latin text 42 " : "");
                   // The right-hand side is built from the old text before anything is appended,
                   // so paragraph 1 is an exact copy of paragraph 0.
                   text += "\n" + text;
                   p.story(1, text, {p.frame(0, {36, 36, 256, 756})}, with([](doc::ParaFormat& f) {
                             f.para.direction = doc::TextDirection::kRightToLeft;
                             f.para.align = doc::Align::kRightJustified;
                             f.chars.font_family = std::string("Noto Sans Hebrew");
                             f.chars.font_style = std::string("Regular");
                           }));
                   // With the same words in both paragraphs, the second differs from the justified
                   // first one only in its alignment.
                   p.d.stories[StoryId(1)].mut().paras.edit(1).para.align = doc::Align::kRight;
                 },
                 "Noto Sans Hebrew"});

  // Arabic justified with kashidas.
  all.push_back({"right_to_left_arabic",
                 [](StoryPages& p) {
                   const std::string arabic =
                       "\xD8\xA8\xD8\xB3\xD9\x85 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 "
                       "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 ";  // three words
                   std::string text;
                   // Gives 75 words in a single paragraph. Full justification also stretches the
                   // last line, so no line of it is left at its natural width.
                   for (int i = 0; i < 25; ++i) text += arabic;
                   p.story(1, text, {p.frame(0, {36, 36, 236, 756})}, with([](doc::ParaFormat& f) {
                             f.para.align = doc::Align::kFullyJustified;
                             f.para.direction = doc::TextDirection::kRightToLeft;
                             f.chars.font_family = std::string("Noto Naskh Arabic");
                             f.chars.font_style = std::string("Regular");
                           }));
                 },
                 "Noto Naskh Arabic"});

  // Three columns over two threaded frames: a heading spanning the
  // columns, a paragraph split in two sub-columns, break characters and
  // overset text.
  all.push_back({"columns",
                 [](StoryPages& p) {
                   const std::string column_break = doc::marker_text(0xE002);
                   // Paragraph 0 is the heading, followed by the sample, the "Split:" paragraph,
                   // the one holding the column break, and the sample again to overfill the two
                   // frames.
                   const std::string text = "A heading across the columns\n" + kSample + "\nSplit: " +
                                            kSample.substr(0, 500) + "\nAfter" + column_break + "the break\n" +
                                            kSample;
                   p.story(1, text, {p.frame(0, {36, 36, 576, 300}, 3), p.frame(1, {36, 36, 576, 200}, 3)});
                   doc::Story& s = p.d.stories[StoryId(1)].mut();
                   s.paras.edit(0).para.span_columns = doc::SpanColumns::span(0);
                   // The number of newlines before "Split:" is the index of its paragraph, so the
                   // fixture keeps working when the sample gains or loses paragraphs. The search
                   // takes the first match, so the sample must not contain "Split:" itself.
                   const std::size_t split = static_cast<std::size_t>(
                       std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find("Split:")), '\n'));
                   s.paras.edit(split).para.span_columns = doc::SpanColumns::split(2);
                 },
                 ""});

  // Footnotes at the foot of two columns, with their separator rules.
  all.push_back({"footnotes",
                 [](StoryPages& p) {
                   const std::uint64_t f = p.frame(0, {36, 36, 576, 400}, 2);
                   doc::Story s = doc::new_story_with_text(1, kSample, {});
                   s.frames = {f};
                   std::vector<std::size_t> at;
                   // Takes the first four paragraphs longer than 20 bytes and marks a place 9
                   // bytes into each, which keeps the reference inside the text and clear of short
                   // headings.
                   for (const doc::ByteRange& r : doc::story_paragraph_ranges(s))
                     if (r.second > r.first + 20 && at.size() < 4) at.push_back(r.first + 9);
                   // Goes from the last place to the first, because each insertion moves the text
                   // behind it. Front to back, the offsets still waiting in the list would be out
                   // of date.
                   for (auto it = at.rbegin(); it != at.rend(); ++it)
                     doc::insert_footnote(s, *it, "A footnote with enough words to take a line or two of the column.",
                                          {});
                   // This setting belongs to the document rather than the story, so it is made on
                   // p.d.
                   p.d.footnote_options.space_before = 4;
                   p.add(s);
                 },
                 ""});

  // A table with a header row broken over two frames between text.
  all.push_back({"table",
                 [](StoryPages& p) {
                   // Both frames are 300 points wide, like the table. The first is only 200 points
                   // high and the second 500, which makes the rows run on into the second.
                   const std::uint64_t a = p.frame(0, {36, 36, 336, 236});
                   const std::uint64_t b = p.frame(1, {36, 36, 336, 536});
                   doc::Story s = doc::new_story_with_text(1, "Before the table.", {});
                   doc::Table t = doc::new_table(42, 12, 2, 1, 0, 300);
                   // Cells are stored row by row, so row 3, second column is cell 3 * 2 + 1 = 7,
                   // and the 2 must match the table's column count. Row 0 gets "Head" in both
                   // columns; below it the second column has text long enough to wrap.
                   for (std::size_t r = 0; r < t.rows.size(); ++r)
                     for (std::size_t col = 0; col < 2; ++col)
                       t.cells[r * 2 + col] = doc::cell_with_text(
                           r == 0 ? "Head" : "Cell " + std::to_string(r) + (col ? " with a longer text to wrap" : ""),
                           {});
                   // The table goes in at the end of the text. The next call asks for the size
                   // again, so its text lands behind the table whatever length the insertion
                   // added.
                   doc::insert_table_into_story(s, s.text.size(), t);
                   doc::insert_text_at(s, s.text.size(), "\nAfter the table. " + kSample.substr(0, 300));
                   s.frames = {a, b};
                   p.add(s);
                 },
                 ""});
  return all;
}

}  // namespace qw::compose
