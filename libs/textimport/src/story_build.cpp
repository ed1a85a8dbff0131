#include "story_build.hpp"

#include <algorithm>

#include "qw/base/utf8.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::textimport {

namespace {

bool same_format(const doc::CharRun& run, const doc::CharFormat& format) {
  return run.style == format.style && run.over == format.over;
}

}  // namespace

void append_text(doc::Story& story, std::string_view text, const doc::CharFormat& format) {
  if (text.empty()) return;
  const std::size_t feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  for (std::size_t i = 0; i < feeds; ++i) {
    doc::ParaFormat copy = story.paras.back();
    copy.table.reset();
    story.paras.push_back(std::move(copy));
  }
  story.text.append(text);
  if (story.chars.size() == 1 && story.chars.front().len == 0) {
    story.chars.front() = doc::CharRun{text.size(), format.style, format.over};
  } else if (!story.chars.empty() && same_format(story.chars.back(), format)) {
    story.chars.back().len += text.size();
  } else {
    story.chars.push_back(doc::CharRun{text.size(), format.style, format.over});
  }
}

void append_line_feed(doc::Story& story) {
  const doc::CharFormat format =
      story.chars.empty() ? doc::default_char_format() : doc::char_format_of(story.chars.back());
  append_text(story, "\n", format);
}

bool drop_last_char(doc::Story& story, char c) {
  if (story.text.empty() || story.text.back() != c || story.chars.empty()) return false;
  story.text.pop_back();
  if (c == '\n' && story.paras.size() > 1) story.paras.pop_back();
  doc::CharRun& last = story.chars.back();
  if (last.len > 0) --last.len;
  if (last.len == 0 && story.chars.size() > 1) story.chars.pop_back();
  return true;
}

void split_paragraphs_after_breaks(doc::Story& story) {
  const std::string& t = story.text;
  // Nothing to do in most stories: every break already ends its paragraph.
  bool needed = false;
  for (std::size_t i = 0; i < t.size() && !needed;) {
    const char32_t c = utf8::decode(t, i);
    needed = doc::is_break_char(c) && (i >= t.size() || t[i] != '\n');
  }
  if (!needed) return;

  std::string text;
  text.reserve(t.size() + 64);
  std::vector<doc::CharRun> runs;
  std::vector<doc::ParaFormat> paras;
  std::size_t paragraph = 0;
  paras.push_back(story.paras.front());
  std::size_t at = 0;
  for (const doc::CharRun& run : story.chars) {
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
        paras.push_back(paragraph < story.paras.size() ? story.paras[paragraph] : story.paras.back());
      } else if (doc::is_break_char(c) && (at >= t.size() || t[at] != '\n')) {
        text.push_back('\n');
        ++out.len;
        doc::ParaFormat copy = paras.back();
        copy.table.reset();
        paras.push_back(std::move(copy));
      }
    }
    runs.push_back(std::move(out));
  }
  story.text = std::move(text);
  story.chars = std::move(runs);
  story.paras = std::move(paras);
  doc::bump_rev(story);
}

}  // namespace qw::textimport
