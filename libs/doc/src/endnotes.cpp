/*
 * Orders stories by the page their first frame stands on and derives from that order the numbers
 * that run on from one story to the next: footnotes, continued lists and endnotes. Page positions
 * come from the item index together with a running count of pages per spread. The endnote story is
 * built anew from the notes of the ordered stories, and it replaces the stored one only when its
 * text or formats differ.
 */
#include "qw/doc/endnotes.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <span>

#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::doc {
namespace {

// Larger than any real page index, so stories without a place sort behind all placed ones, and by
// id among themselves.
constexpr std::size_t kUnplaced = std::numeric_limits<std::size_t>::max();

// The absolute index of the first page of every spread.
std::vector<std::size_t> spread_first_pages(const Document& doc) {
  // Spreads of 1, 2 and 2 pages give 0, 1 and 3: each entry is noted before its own pages are
  // added.
  std::vector<std::size_t> out;
  out.reserve(doc.spreads.size());
  std::size_t pages = 0;
  for (const SpreadHandle& spread : doc.spreads) {
    out.push_back(pages);
    pages += spread->pages.size();
  }
  return out;
}

// The absolute index of the page under the centre of the item found there.
std::optional<std::size_t> page_index_at(const Document& doc, const std::optional<ItemLocation>& loc,
                                         std::span<const std::size_t> first_pages) {
  // Only items on the document's own spreads have an absolute page; for any other kind of spread
  // the answer is empty.
  if (!loc || loc->spread.kind != SpreadRef::Kind::kDoc) return std::nullopt;
  const Item* found = item_at(doc, *loc);
  if (!found || loc->spread.index >= doc.spreads.size() || loc->spread.index >= first_pages.size())
    return std::nullopt;
  const std::size_t before = first_pages[loc->spread.index];
  const Spread& spread = *doc.spreads[loc->spread.index];
  Box b = item_bounds(*found);
  auto page = spread_page_at_x(spread, (b.x0 + b.x1) / 2);
  // When no page lies under the centre, the item counts as on the spread's first page. With 3
  // pages before the spread and the centre over its second page, the result is 4.
  return before + page.value_or(0);
}

// Through the item index: story order is asked for every story's
// composition, so one walk over the items serves all of them.
std::size_t order_page(const Document& doc, const ItemIndex& index, std::span<const std::size_t> first_pages,
                       const Story& story) {
  // The first frame alone decides; later frames of a threaded story have no say in the order.
  if (story.frames.empty()) return kUnplaced;
  return page_index_at(doc, index.locate(ItemId{story.frames.front()}), first_pages).value_or(kUnplaced);
}

// Stable by (page of the first frame, story id) over `stories`.
void sort_story_order(const Document& doc, std::vector<const Story*>& stories) {
  // The page of each story is worked out once, ahead of the sort, so the comparison needs no item
  // lookups.
  std::vector<std::pair<std::size_t, const Story*>> keyed;
  keyed.reserve(stories.size());
  const std::shared_ptr<const ItemIndex> index = item_index(doc);
  const std::vector<std::size_t> first_pages = spread_first_pages(doc);
  for (const Story* s : stories) keyed.emplace_back(order_page(doc, *index, first_pages, *s), s);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) stories[i] = keyed[i].second;
}

// The stories that come before `id` in story order.
std::vector<const Story*> stories_before(const Document& doc, StoryId id) {
  // If `id` is not in the document the loop never breaks and every story is returned, so callers
  // check that the story exists first.
  auto order = stories_in_story_order(doc);
  std::vector<const Story*> out;
  for (const Story* s : order) {
    if (s->id == id.value) break;
    out.push_back(s);
  }
  return out;
}

}  // namespace

std::optional<std::size_t> item_page_index(const Document& doc, ItemId item) {
  return page_index_at(doc, locate_item_by_id(doc, item), spread_first_pages(doc));
}

// The pointers refer to the document's own stories and are good only while those stay in place.
std::vector<const Story*> stories_in_story_order(const Document& doc) {
  std::vector<const Story*> out;
  out.reserve(doc.stories.size());
  for (const auto& [id, ref] : doc.stories) out.push_back(&*ref);
  sort_story_order(doc, out);
  return out;
}

std::uint32_t first_footnote_number(const Document& doc, StoryId story) {
  const std::uint32_t start = doc.footnote_options.start_at;
  // Without running numbers, or for an unknown story, numbering begins at the start value.
  // Otherwise a start of 1 with 3 and 2 notes in the stories before gives 6. The sum is 64 bits
  // wide and capped on return, so it cannot wrap.
  if (doc.footnote_options.restart != NoteRestart::kNever || !story_by_id(doc, story)) return start;
  std::uint64_t n = start;
  for (const Story* s : stories_before(doc, story)) n += s->extras->notes.size();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
}

// Reports the last restart in the story and how many items follow it, or just the count if there
// is none. Two items, one that starts at 5, then two more give restart 5 and added 2: the first
// two no longer matter. Paragraphs with an empty range are not counted.
ListCarry list_carry(const Document& doc, const Story& story, std::string_view list_name) {
  ListCarry carry;
  auto ranges = story_paragraph_ranges(story);
  // What a paragraph format gives the list: resolved once for each format
  // record, which the paragraphs of one format share (a manual's body
  // paragraphs resolved their styles again for every story after them).
  struct Counted {
    bool first_level = false;  // a paragraph of the list's first level
    std::optional<std::uint32_t> start_at;
  };
  // Keyed by the record's address, not its content, which holds because the story is not changed
  // during the walk.
  std::map<const ParaFormat*, Counted> formats;
  for (std::size_t i = 0; i < story.paras.size() && i < ranges.size(); ++i) {
    // The deeper levels of a list start again in each story.
    if (ranges[i].first == ranges[i].second) continue;
    const ParaFormat& format = story.paras[i];
    auto [it, fresh] = formats.try_emplace(&format);
    if (fresh) {
      const ParaProps p = resolve_paragraph_attrs(*doc.styles, format).para;
      it->second.first_level = p.list_type == ListType::kNumbers && p.list_name == list_name &&
                               list_level_of_expression(p.number_expression) == 1;
      it->second.start_at = p.start_at;
    }
    const Counted& counted = it->second;
    if (!counted.first_level) continue;
    if (counted.start_at) {
      // A start of 0 is raised to 1. The restarting paragraph itself bears this number, so the
      // count after it begins at 0.
      carry.restart = std::max<std::uint32_t>(1, *counted.start_at);
      carry.added = 0;
    } else if (carry.added < UINT32_MAX) {
      ++carry.added;
    }
  }
  return carry;
}

std::uint32_t list_number_before_story(const Document& doc, StoryId story,
                                       std::string_view list_name) {
  auto list = std::find_if(doc.settings.lists.begin(), doc.settings.lists.end(),
                           [&](const NumberedList& l) { return l.name == list_name; });
  if (list == doc.settings.lists.end() || !list->continue_across_stories ||
      !story_by_id(doc, story))
    return 0;
  // Holds the last number used so far. From 4, a story that adds 3 items gives 7; a next one with
  // restart 1 and 2 added gives 3, whatever came before.
  std::uint64_t count = 0;
  for (const Story* s : stories_before(doc, story)) {
    const ListCarry carry = list_carry(doc, *s, list_name);
    count = std::min<std::uint64_t>(carry.restart.value_or(count) + std::uint64_t{carry.added}, UINT32_MAX);
  }
  return static_cast<std::uint32_t>(count);
}

std::vector<const Story*> endnote_stories_in_page_order(const Document& doc) {
  std::vector<const Story*> out;
  // Stories without endnotes are dropped before sorting; the rest keep the relative order they
  // have in the full story order.
  for (const auto& [id, ref] : doc.stories)
    if (!ref->extras->endnotes.empty()) out.push_back(&*ref);
  sort_story_order(doc, out);
  return out;
}

// The heading is the first paragraph and each note becomes one paragraph after it, numbered on
// through all source stories from the start value.
Story build_endnote_story(const Document& doc, StoryId id) {
  const EndnoteOptions& o = doc.endnote_options;
  ParaFormat heading = default_para_format();
  heading.style = o.heading_style;
  Story story = new_story_with_text(id.value, o.heading, heading);
  ParaFormat para = default_para_format();
  para.style = o.para_style;
  std::uint32_t n = o.start_at;
  for (const Story* source : endnote_stories_in_page_order(doc)) {
    for (const auto& note : source->extras->endnotes) {
      // The break must come before the format is set, or the heading's paragraph would take the
      // note's style. With an empty heading there is no break, and the first note takes over the
      // opening paragraph.
      if (!story.text.empty()) insert_text_at(story, story.text.size(), "\n");
      story.paras.set(story.paras.size() - 1, para);
      insert_text_with_format_reconciled(
          story, story.text.size(),
          o.prefix + format_number_in_style(o.style, n) + o.suffix + o.separator,
          default_char_format());
      const Story& text = note->text;
      std::size_t taken = 0;
      for (const CharRun& run : text.chars) {
        // Runs that are empty or would reach past the end of the note's text are passed over,
        // which keeps substr within range.
        if (run.len == 0 || taken + run.len > text.text.size()) continue;
        std::string piece = text.text.substr(taken, run.len);
        // Line feeds separate paragraphs, so a note of several paragraphs is joined by spaces into
        // one. The piece keeps its length.
        std::replace(piece.begin(), piece.end(), '\n', ' ');
        insert_text_with_format_reconciled(story, story.text.size(), piece, char_format_of(run));
        taken += run.len;
      }
      // The count stays at the largest number it holds, as a list's does.
      if (n < UINT32_MAX) ++n;
    }
  }
  return story;
}

void refresh_endnote_story(Document& doc) {
  if (!doc.endnote_story) return;
  const StoryId id = *doc.endnote_story;
  // An id whose story is gone is cleared, so later refreshes return at once.
  const Story* stored = story_by_id(doc, id);
  if (!stored) {
    doc.endnote_story.reset();
    return;
  }
  Story built = build_endnote_story(doc, id);
  // Frames and revision are left out of the comparison; when nothing else differs the story is not
  // touched and its revision stays as it was.
  if (built.text == stored->text && built.paras == stored->paras && built.chars == stored->chars)
    return;
  Story* target = story_by_id_mut(doc, id);
  // The frames and revision must be taken over before the assignment overwrites the target.
  // Bumping from the stored revision makes the change follow on from the old state.
  built.frames = std::move(target->frames);
  built.rev = target->rev;
  bump_rev(built);
  *target = std::move(built);
}

}  // namespace qw::doc
