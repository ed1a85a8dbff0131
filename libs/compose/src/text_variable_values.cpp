/*
 * Works out what text each document variable shows on a given page. Running headers take two
 * stages: an index is built once by composing the stories that hold matching styles and noting the
 * page where each text starts, and lookups then read that index without composing anything. The
 * per-page functions walk the document's variables in order, take running headers from the index
 * and leave the other kinds to the document library. Without an index or a page, a running header
 * has no text of its own.
 */
#include "text_variable_values.hpp"

#include <algorithm>
#include <tuple>
#include <variant>

#include "qw/base/utf8.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_values.hpp"
#include "text_scans.hpp"

namespace qw::compose {

namespace {

constexpr char32_t kFirstVariableMarker = doc::kFirstTextVariableMarker;
constexpr std::size_t kMaxVariables = doc::kMaxTextVariables;

const doc::RunningHeader* running_header_of(const doc::TextVariable& v) {
  return std::get_if<doc::RunningHeader>(&v.kind);
}

// One text found in a story, already cleaned, with the position of its first byte. Candidates live
// only while the index is being built.
struct Candidate {
  OffsetPage at;
  std::string text;
};

}  // namespace

bool story_uses_running_header(const doc::Document& d, const doc::Story& story) {
  for (std::size_t i = 0; i < d.text_variables.size() && i < kMaxVariables; ++i) {
    if (!running_header_of(d.text_variables[i])) continue;
    // The marker is the base character plus the variable's position in the document's list, so the
    // third variable is looked for as base plus 2. Reordering the list changes which marker
    // belongs to which variable.
    const char32_t marker = kFirstVariableMarker + static_cast<char32_t>(i);
    if (doc::find_marker_in(story.text, marker, 0, story.text.size())) return true;
  }
  return false;
}

RunningHeaderIndex build_running_header_index(const doc::Document& d, const ComposeStoryFn& compose,
                                              const LocateOffsetFn& locate) {
  // Two variables of one style and kind share their key.
  std::vector<RunningHeaderKey> keys;
  for (RunningHeaderEntry& e : running_header_entries(d)) {
    // The entries are a temporary that lasts as long as the loop, so the style can be moved out.
    RunningHeaderKey key{std::move(e.style), e.character};
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  RunningHeaderIndex index;
  // A document with no running headers composes no story here.
  if (keys.empty()) return index;

  auto has_key = [&](std::string_view style, bool character) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const RunningHeaderKey& k) { return k.character == character && k.style == style; });
  };

  std::map<RunningHeaderKey, std::vector<Candidate>> candidates;
  for (const doc::Story* story : doc::stories_in_story_order(d)) {
    // A header never reads the story it stands in.
    if (!story || story_uses_running_header(d, *story)) continue;
    // These two tests read only the story's formats, so a story without a wanted style is skipped
    // before the composition.
    const bool paragraph_match = std::any_of(story->paras.begin(), story->paras.end(),
                                             [&](const doc::ParaFormat& p) { return has_key(p.style, false); });
    const bool run_match = std::any_of(story->chars.begin(), story->chars.end(),
                                       [&](const doc::CharRun& r) { return has_key(r.format->style, true); });
    if (!paragraph_match && !run_match) continue;
    if (!compose) continue;
    const ComposedStoryRef composed = compose(StoryId(story->id));
    if (!composed) continue;

    // Files one stretch under its key. A text that is empty after cleaning, or whose start has no
    // page, is dropped. Only the start is located, so a paragraph running from page 3 to page 4
    // counts for page 3 alone.
    auto add = [&](std::string_view style, bool character, std::size_t start, std::size_t end) {
      std::string text = running_header_source_text(utf8::slice(story->text, start, end));
      if (text.empty()) return;
      std::optional<OffsetPage> at = locate ? locate(d, *composed, start) : std::nullopt;
      if (!at) return;
      candidates[RunningHeaderKey{std::string(style), character}].push_back({*at, std::move(text)});
    };

    if (paragraph_match) {
      const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(*story);
      for (std::size_t i = 0; i < ranges.size() && i < story->paras.size(); ++i)
        if (has_key(story->paras[i].style, false)) add(story->paras[i].style, false, ranges[i].first, ranges[i].second);
    }
    if (run_match) {
      std::size_t offset = 0;
      for (const doc::CharRun& run : story->chars) {
        const std::size_t start = offset;
        // Runs store lengths, so offsets are summed, for unwanted styles too. In a text of 10
        // bytes, runs of 6 and 8 give 0 to 6 and 6 to 10.
        offset = std::min<std::size_t>(offset + run.len, story->text.size());
        if (has_key(run.format->style, true)) add(run.format->style, true, start, offset);
      }
    }
  }

  for (auto& [key, list] : candidates) {
    // Top to bottom, then left to right, on each page.
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
      // Texts at the same position keep the order they were added in: story order, then text
      // order.
      return std::tie(a.at.page, a.at.y, a.at.x) < std::tie(b.at.page, b.at.y, b.at.x);
    });
    auto& pages = index[key];
    for (const Candidate& c : list) {
      // The sorted list makes the first insertion the page's first text, and each later one
      // replaces only the last. A, B, C on one page leave A and C; a lone text is both.
      auto [it, inserted] = pages.try_emplace(c.at.page, RunningHeaderTexts{c.text, c.text});
      if (!inserted) it->second.last = c.text;
    }
  }
  return index;
}

Rc<RunningHeaderValues> resolve_running_headers(const doc::Document& d, const ComposeStoryFn& compose) {
  return std::make_shared<const RunningHeaderValues>(RunningHeaderValues{build_running_header_index(d, compose)});
}

std::string running_header_text(const RunningHeaderIndex& index, std::string_view style, bool character,
                                doc::RunningHeaderUse use, std::uint64_t page) {
  auto key = index.find(RunningHeaderKey{std::string(style), character});
  if (key == index.end()) return {};
  const auto& pages = key->second;
  if (auto it = pages.find(page); it != pages.end())
    return use == doc::RunningHeaderUse::FirstOnPage ? it->second.first : it->second.last;
  // A page without such text shows the last one of the nearest earlier page.
  auto after = pages.upper_bound(page);
  // With texts on pages 2 and 5, page 4 takes the last text of page 2 whatever the use asks for,
  // and page 1 gets nothing.
  if (after == pages.begin()) return {};
  return std::prev(after)->second.last;
}

VariableValues variable_values_for_page(const doc::Document& d, std::optional<std::uint64_t> page,
                                        const RunningHeaderIndex* index) {
  VariableValues values;
  values.reserve(d.text_variables.size());
  for (std::size_t i = 0; i < d.text_variables.size(); ++i) {
    const doc::TextVariable& v = d.text_variables[i];
    if (const doc::RunningHeader* rh = running_header_of(v)) {
      std::string text;
      if (index && page) text = running_header_text(*index, rh->style, rh->character, rh->use, *page);
      // The text before and after the variable is kept even when the header text is empty.
      values.push_back(v.before + text + v.after);
      continue;
    }
    std::optional<std::size_t> at;
    if (page) at = static_cast<std::size_t>(*page);
    // A variable without a value still adds an empty string, so that positions in the result match
    // those in the variable list.
    values.push_back(doc::text_variable_value(d, i, at).value_or(std::string{}));
  }
  return values;
}

VariableValues page_variable_values(const doc::Document& d, bool on_document_spread, std::uint64_t page_index,
                                    const VariableContext* context) {
  std::optional<std::uint64_t> page;
  // Off a document spread the page index is ignored.
  if (on_document_spread) page = page_index;
  return variable_values_for_page(d, page, context ? &context->running_headers : nullptr);
}

}  // namespace qw::compose
