#pragma once
// Building a story by appending at its end in amortised constant time, for
// readers that make whole documents run by run. The story services insert
// anywhere and so scan the text on every call; appending text that holds
// no record marker (the readers clean file text of them) needs none of it.
#include <string_view>

#include "qw/doc/story.hpp"

namespace qw::textimport {

// Appends text without record markers (U+E009 to U+E010) in the format;
// each line feed starts a paragraph with a copy of the last one's format.
void append_text(doc::Story& story, std::string_view text, const doc::CharFormat& format);
// A line feed in the format of the last run.
void append_line_feed(doc::Story& story);
// Removes the last byte of the text when it is this ASCII character (a
// line feed takes its paragraph with it); false when it is not there.
bool drop_last_char(doc::Story& story, char c);
// After every break character not followed by a line feed, one in the
// format of the break's run, starting a paragraph with a copy of the
// break's paragraph format (without a table). One pass over the story.
void split_paragraphs_after_breaks(doc::Story& story);

}  // namespace qw::textimport
