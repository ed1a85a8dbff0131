#pragma once
// Building a story by appending at its end in amortised constant time, for
// readers that make whole documents run by run. The story services insert
// anywhere and so scan the text on every call; appending text that holds
// no record marker (the readers clean file text of them) needs none of it.
//
// A StoryBuild is what one reading keeps while it builds: pools that give
// equal run and paragraph formats one record, and the budget of the typed
// document, in proportion to the file read, that every appended piece is
// charged to. Once the budget is spent nothing more is appended, so the
// memory stays bounded, and the reading ends with the budget's refusal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/memory_budget.hpp"
#include "qw/base/record_pool.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/story.hpp"
#include "qw/textimport/import.hpp"

namespace qw::textimport {

class StoryBuild {
 public:
  // `what` names the input in the refusal; `input_bytes` sets the budget.
  StoryBuild(std::string_view what, std::uint64_t input_bytes) : budget_(what, input_bytes) {}

  // The pooled record of the format; a new record is charged.
  Shared<doc::CharFormat> run_format(doc::CharFormat format);
  Shared<doc::ParaFormat> para_format(doc::ParaFormat format);

  // Charges what a reader keeps beside the story (a table's cells, a note);
  // false once the budget is spent.
  bool charge(std::uint64_t bytes) { return budget_.charge(bytes); }
  bool spent() const { return budget_.exceeded(); }
  MemoryBudget& budget() { return budget_; }
  // The refusal once spent; also when the finished story, its notes and
  // cells counted whole, takes more than the budget.
  Result<void, TextImportError> check(const doc::Story& story);

 private:
  MemoryBudget budget_;
  RecordPool<doc::CharFormat> runs_;
  RecordPool<doc::ParaFormat> paras_;
};

// Appends text without record markers (U+E009 to U+E010) in the format;
// each line feed starts a paragraph with the last one's format.
void append_text(StoryBuild& build, doc::Story& story, std::string_view text, const Shared<doc::CharFormat>& format);
void append_text(StoryBuild& build, doc::Story& story, std::string_view text, const doc::CharFormat& format);
// A line feed in the format of the last run.
void append_line_feed(StoryBuild& build, doc::Story& story);
// Gives the last paragraph the format (pooled).
void set_last_paragraph_format(StoryBuild& build, doc::Story& story, doc::ParaFormat format);
// Removes the last byte of the text when it is this ASCII character (a
// line feed takes its paragraph with it); false when it is not there.
bool drop_last_char(doc::Story& story, char c);
// After every break character not followed by a line feed, one in the
// format of the break's run, starting a paragraph with the break's
// paragraph format (without a table). One pass over the story. Where
// `inserted` is given, it receives the offset in the text as it was of
// each line feed added (the offset just after its break), in order.
void split_paragraphs_after_breaks(doc::Story& story, std::vector<std::size_t>* inserted = nullptr);

}  // namespace qw::textimport
