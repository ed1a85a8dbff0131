/*
 * Grows a story at its end and keeps three parts in step: the text, the character runs whose
 * lengths add up to its bytes, and the paragraph records, one more than the line feeds. Text is
 * charged to the budget before the story is touched, so a refused append changes nothing. Format
 * records come from the pools, and the last record is reused where it already matches. The
 * paragraph splitter works on a story already built and replaces all three parts together.
 */
#include "story_build.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_memory.hpp"

namespace qw::textimport {

namespace {

// A shared record's own bytes and its reference counts.
constexpr std::uint64_t kRecordOverhead = 16;

}  // namespace

Shared<doc::CharFormat> StoryBuild::run_format(doc::CharFormat format) {
  bool made = false;
  Shared<doc::CharFormat> r = runs_.share(std::move(format), &made);
  // An overrun is kept by the budget, which the import reads (spent()) and refuses by.
  if (made) (void)charge(sizeof(doc::CharFormat) + kRecordOverhead);
  return r;
}

Shared<doc::ParaFormat> StoryBuild::para_format(doc::ParaFormat format) {
  bool made = false;
  Shared<doc::ParaFormat> r = paras_.share(std::move(format), &made);
  // An overrun is kept by the budget, which the import reads (spent()) and refuses by.
  if (made) (void)charge(sizeof(doc::ParaFormat) + kRecordOverhead);
  return r;
}

// The finished story is measured as well, so it can be refused although no single charge overran
// the budget.
Result<void, TextImportError> StoryBuild::check(const doc::Story& story) {
  if (!spent() && doc::story_heap_bytes(story) <= budget_.limit()) return {};
  return fail(TextImportError{TextImportError::Kind::kUnreadable, budget_.refusal()});
}

void append_text(StoryBuild& build, doc::Story& story, std::string_view text, const Shared<doc::CharFormat>& format) {
  if (text.empty() || build.spent()) return;
  const std::size_t feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // Charged before any change: "a\nb" costs 3 bytes, one paragraph handle and one run. The run is
  // counted even when the text then joins the last one.
  if (!build.charge(text.size() + feeds * sizeof(Shared<doc::ParaFormat>) + sizeof(doc::CharRun))) return;
  if (feeds > 0) {
    const Shared<doc::ParaFormat> last = doc::without_table(story.paras.ref(story.paras.size() - 1));
    story.paras.insert(story.paras.end(), feeds, last);
  }
  story.text.append(text);
  const auto& runs = std::as_const(story.chars);
  // A lone empty run is replaced, not followed, so no zero-length run stays in front of the text.
  if (runs.size() == 1 && runs.front().len == 0) {
    story.chars.front() = doc::CharRun{text.size(), format};
  } else if (!runs.empty() && runs.back().format == format) {
    story.chars.back().len += text.size();
  } else {
    story.chars.push_back(doc::CharRun{text.size(), format});
  }
}

void append_text(StoryBuild& build, doc::Story& story, std::string_view text, const doc::CharFormat& format) {
  if (text.empty() || build.spent()) return;
  const auto& runs = std::as_const(story.chars);
  // The run it joins needs no record of its own.
  if (!runs.empty() && *runs.back().format == format) return append_text(build, story, text, runs.back().format);
  append_text(build, story, text, build.run_format(format));
}

void append_line_feed(StoryBuild& build, doc::Story& story) {
  const Shared<doc::CharFormat> format =
      story.chars.empty() ? doc::plain_char_format_record() : std::as_const(story.chars).back().format;
  append_text(build, story, "\n", format);
}

// Acts on the paragraph that is last now, so it has to run before the line feed that starts the
// next one. The story must hold a paragraph, or `last` wraps around.
void set_last_paragraph_format(StoryBuild& build, doc::Story& story, doc::ParaFormat format) {
  const std::size_t last = story.paras.size() - 1;
  if (story.paras[last] == format) return;
  story.paras.set(last, build.para_format(std::move(format)));
}

bool drop_last_char(doc::Story& story, char c) {
  if (story.text.empty() || story.text.back() != c || story.chars.empty()) return false;
  story.text.pop_back();
  if (c == '\n' && story.paras.size() > 1) story.paras.pop_back();
  doc::CharRun& last = story.chars.back();
  if (last.len > 0) --last.len;
  // An emptied run goes unless it is the only one: runs of 5 and 1 become one of 5, while a single
  // run of 1 stays with length 0.
  if (last.len == 0 && story.chars.size() > 1) story.chars.pop_back();
  return true;
}

void split_paragraphs_after_breaks(doc::Story& story, std::vector<std::size_t>* inserted) {
  // The text as it was, held by a copy of its pieces (no bytes are copied):
  // it is read until the new text replaces it below.
  const doc::PieceText was = story.text;
  const std::string& t = was.flat();
  // Nothing to do in most stories: every break already ends its paragraph.
  bool needed = false;
  // `decode` moves `i` past the character it reads, so `t[i]` in the test is the byte after the
  // break.
  for (std::size_t i = 0; i < t.size() && !needed;) {
    const char32_t c = utf8::decode(t, i);
    needed = doc::is_break_char(c) && (i >= t.size() || t[i] != '\n');
  }
  if (!needed) return;

  std::string text;
  text.reserve(t.size() + 64);
  std::vector<doc::CharRun> runs;
  std::vector<Shared<doc::ParaFormat>> paras;
  std::size_t paragraph = 0;
  paras.push_back(story.paras.ref(0));
  std::size_t at = 0;
  for (const doc::CharRun& run : std::as_const(story.chars)) {
    doc::CharRun out = run;
    out.len = 0;
    const std::size_t end = at + run.len;
    while (at < end) {
      const std::size_t from = at;
      const char32_t c = utf8::decode(t, at);
      text.append(t, from, at - from);
      out.len += at - from;
      if (c == U'\n') {
        ++paragraph;
        // `paragraph` counts the old line feeds only, so added ones do not shift the lookup. The
        // clamp reuses the last record when there are too few.
        paras.push_back(story.paras.ref(std::min(paragraph, story.paras.size() - 1)));
      } else if (doc::is_break_char(c) && (at >= t.size() || t[at] != '\n')) {
        // `at` is an offset in the old text, which added feeds do not move: a three-byte break at
        // offset 1 reports 4.
        if (inserted) inserted->push_back(at);
        text.push_back('\n');
        ++out.len;
        paras.push_back(doc::without_table(paras.back()));
      }
    }
    runs.push_back(std::move(out));
  }
  story.text = std::move(text);
  story.chars = std::move(runs);
  story.paras = SharedList<doc::ParaFormat>(std::move(paras));
  doc::bump_rev(story);
}

}  // namespace qw::textimport
