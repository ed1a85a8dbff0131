// The flow of stories and pictures that the reflowable exports present.
#include <algorithm>
#include <cmath>

#include "parts.hpp"
#include "qw/base/saturate.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::epub {

namespace {

// A reading order entry with its sort key. The page counts through all spreads of the document;
// top and left are in tenths of a point, so 100.01 and 100.04 both become 1000 and the left edge
// then decides.
struct Collected {
  ReadingOrderEntry entry;
  std::uint64_t page = 0;
  std::int64_t top = 0;
  std::int64_t left = 0;
};

// Tenths of a point, truncated; not-a-number gives 0, beyond the range
// saturates.
std::int64_t tenths(double v) { return truncated_int64(v * 10); }

bool has_story(const std::vector<ReadingOrderEntry>& list, std::uint64_t id) {
  return std::ranges::any_of(list, [&](const ReadingOrderEntry& e) {
    return e.kind == ReadingOrderEntry::Kind::kStory && e.id == id;
  });
}

// Adds what an article member stands for: a graphic as an item, a text frame as its story, a group
// as its children in order. A story threaded through several member frames is added once, at the
// first of them. A group at kMaxItemDepth adds nothing.
void collect_article_member(const doc::Item& item, std::vector<ReadingOrderEntry>& out, int depth) {
  if (item.content.graphic()) {
    out.push_back({ReadingOrderEntry::Kind::kItem, item.id.value});
  } else if (const auto* text = item.content.text()) {
    if (!has_story(out, text->story.value)) out.push_back({ReadingOrderEntry::Kind::kStory, text->story.value});
  } else if (const auto* group = item.content.group()) {
    if (depth >= doc::kMaxItemDepth) return;
    for (const auto& child : group->items) collect_article_member(*child, out, depth + 1);
  }
}

struct Flat {
  const doc::Item* item;
  Transform to_spread;  // the item's container space to spread space
};

// Lists the parent before its children, so the list index follows document order. A child's
// coordinates go through the group's own transform first and then through the outer ones; swapping
// the two would misplace children of rotated or scaled groups.
void flatten_item_tree(const doc::Item& item, const Transform& to_spread, std::vector<Flat>& out, int depth) {
  out.push_back({&item, to_spread});
  if (depth >= doc::kMaxItemDepth) return;
  if (const auto* group = item.content.group())
    for (const auto& child : group->items) flatten_item_tree(*child, item.xf.then(to_spread), out, depth + 1);
}

Box bounds_in_spread(const Flat& flat) {
  const Box b = doc::item_bounds(*flat.item);
  if (flat.to_spread.is_identity()) return b;
  Box out{};
  bool first = true;
  // All four corners are needed, because under rotation any of them can become an extreme. A
  // quarter turn taking (x, y) to (-y, x) maps the box 0,0 to 10,20 onto -20,0 to 0,10.
  for (const Point p : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
    const Point q = flat.to_spread.apply(p);
    // The first corner seeds the box; starting from zeros would stretch it to the origin.
    if (first) out = {q.x, q.y, q.x, q.y};
    out = {std::min(out.x0, q.x), std::min(out.y0, q.y), std::max(out.x1, q.x), std::max(out.y1, q.y)};
    first = false;
  }
  return out;
}

// Returns an index into spread.pages, which need not run from left to right. The spread must have
// at least one page, which reading_order checks before the call.
std::size_t page_of_centre(const doc::Spread& spread, double x) {
  for (std::size_t i = 0; i < spread.pages.size(); ++i) {
    const doc::Page& p = spread.pages[i];
    // The right edge is exclusive, so pages side by side do not both claim it: with pages 600 wide
    // at 0 and 600, x = 600 belongs to the second.
    if (p.x <= x && x < p.x + p.width) return i;
  }
  std::size_t leftmost = 0, rightmost = 0;
  for (std::size_t i = 1; i < spread.pages.size(); ++i) {
    if (spread.pages[i].x < spread.pages[leftmost].x) leftmost = i;
    if (spread.pages[i].x > spread.pages[rightmost].x) rightmost = i;
  }
  // Outside all pages, x goes to the leftmost page if it lies before that page, otherwise to the
  // rightmost: with the same two pages, -20 gives the first and 1300 the second.
  return x < spread.pages[leftmost].x ? leftmost : rightmost;
}

}  // namespace

const doc::Item* find_item(const doc::Document& doc, std::uint64_t id) {
  const auto loc = doc::locate_item_by_id(doc, ItemId{id});
  if (!loc) return nullptr;
  return doc::item_at(doc, *loc);
}

// Uses one of two orders. If at least one article is marked for export, the exported articles and
// their members set the order, and content outside them is left out. Otherwise stories and
// graphics from the spreads are sorted by page, then top, then left edge.
std::vector<ReadingOrderEntry> reading_order(const doc::Document& doc) {
  std::vector<ReadingOrderEntry> out;
  if (std::ranges::any_of(doc.articles, [](const doc::Article& a) { return a.export_; })) {
    for (const doc::Article& article : doc.articles) {
      if (!article.export_) continue;
      for (const ItemId member : article.items)
        if (const doc::Item* item = find_item(doc, member.value)) collect_article_member(*item, out, 0);
    }
    return out;
  }

  std::vector<Collected> collected;
  std::uint64_t first_page = 0;
  for (const auto& spread : doc.spreads) {
    std::vector<Flat> items;
    for (const auto& item : spread->items) flatten_item_tree(*item, Transform{}, items, 0);
    for (const Flat& flat : items) {
      const doc::Item* item = flat.item;
      if (item->hidden || spread->pages.empty()) continue;
      const Box b = bounds_in_spread(flat);
      const std::size_t page = page_of_centre(*spread, (b.x0 + b.x1) / 2);
      // first_page is the number of pages in the earlier spreads: after spreads of 1 and 2 pages,
      // the second page of the third spread gets 3 + 1 = 4.
      const Collected key{{}, first_page + page, tenths(b.y0), tenths(b.x0)};
      if (const auto* text = item->content.text()) {
        const doc::Story* story = doc::story_by_id(doc, text->story);
        // A story is placed by its first frame; later frames of the thread are passed over, so the
        // text is not repeated. Blank stories are left out.
        if (!story || story->frames.empty() || story->frames.front() != item->id.value || is_blank(story->text)) continue;
        if (std::ranges::any_of(collected, [&](const Collected& c) {
              return c.entry.kind == ReadingOrderEntry::Kind::kStory && c.entry.id == text->story.value;
            }))
          continue;
        Collected c = key;
        c.entry = {ReadingOrderEntry::Kind::kStory, text->story.value};
        collected.push_back(c);
      } else if (item->content.graphic()) {
        Collected c = key;
        c.entry = {ReadingOrderEntry::Kind::kItem, item->id.value};
        collected.push_back(c);
      }
    }
    first_page += spread->pages.size();
  }
  // Being stable, the sort keeps items with equal keys in the order they were collected, so the
  // result is reproducible.
  std::ranges::stable_sort(collected, [](const Collected& a, const Collected& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.top != b.top) return a.top < b.top;
    return a.left < b.left;
  });
  for (const Collected& c : collected) out.push_back(c.entry);
  return out;
}

// Returns one asset name per placed image, in reading order, so an asset placed twice without
// alternative text is named twice.
std::vector<std::string> images_without_alt_text(const doc::Document& doc) {
  std::vector<std::string> out;
  for (const ReadingOrderEntry& entry : reading_order(doc)) {
    if (entry.kind != ReadingOrderEntry::Kind::kItem) continue;
    const doc::Item* item = find_item(doc, entry.id);
    if (!item || !item->content.graphic()) continue;
    const auto it = doc.assets.find(item->content.graphic()->asset);
    // Assets that are missing or empty get no markup from graphic_markup either, so there is
    // nothing to report for them.
    if (it == doc.assets.end() || it->second->data->empty()) continue;
    const std::string type = clean_media_type(it->second->mime);
    if (type.starts_with("video/") || type.starts_with("audio/")) continue;
    if (!is_blank(item->extras->alt_text)) continue;
    out.push_back(it->second->name);
  }
  return out;
}

namespace {

bool is_fill(const std::string& swatch) { return !swatch.empty() && swatch != "[None]"; }

// The cell's own fill is tested first, then the fill of the cell style it names.
bool cell_is_filled(const doc::Document& doc, const doc::Cell& cell) {
  if (is_fill(cell.fill)) return true;
  if (cell.style.empty()) return false;
  for (const doc::CellStyle& style : doc.styles->cell)
    if (style.name == cell.style && style.fill && is_fill(*style.fill)) return true;
  return false;
}

bool table_is_filled(const doc::Document& doc, const doc::Table& table) {
  // A table with an alternating pattern counts as filled if either colour of the pattern is a
  // fill, whatever its cells hold. Each of the two patterns may be unset.
  for (const auto* alternating : {&table.options.alt_rows, &table.options.alt_cols})
    if (*alternating && (is_fill((*alternating)->first_color) || is_fill((*alternating)->next_color))) return true;
  return std::any_of(table.cells.begin(), table.cells.end(),
                     [&](const doc::Cell& cell) { return cell_is_filled(doc, cell); });
}

// The stories of the reading order, in its order.
std::vector<const doc::Story*> stories_in_reading_order(const doc::Document& doc) {
  std::vector<const doc::Story*> out;
  for (const ReadingOrderEntry& entry : reading_order(doc)) {
    if (entry.kind != ReadingOrderEntry::Kind::kStory) continue;
    // An id without a story in the document is skipped, so the returned pointers are not null.
    if (const auto story = doc.stories.find(StoryId{entry.id}); story != doc.stories.end())
      out.push_back(&*story->second);
  }
  return out;
}

}  // namespace

// Counts tables, not cells: the bool adds 0 or 1, so a table with ten filled cells adds 1.
std::size_t tables_with_cell_fills(const doc::Document& doc) {
  std::size_t count = 0;
  for (const doc::Story* story : stories_in_reading_order(doc))
    for (const auto& [id, table] : story->extras->tables) count += table_is_filled(doc, *table);
  return count;
}

std::size_t paragraphs_with_unexported_bullets(const doc::Document& doc) {
  std::size_t count = 0;
  for (const doc::Story* story : stories_in_reading_order(doc)) {
    const std::size_t paragraphs = doc::story_paragraph_ranges(*story).size();
    for (std::size_t p = 0; p < paragraphs; ++p) {
      // The list of formats may be shorter than the number of paragraphs. With 5 paragraphs and 3
      // formats, the last two use the default format instead of reading past the end.
      const doc::ParaFormat format = p < story->paras.size() ? story->paras[p] : doc::default_para_format();
      // The resolved attributes are tested, so bullets that come from the paragraph's style count
      // as well as those set on it directly.
      if (doc::resolve_paragraph_attrs(*doc.styles, format).para.list_type != doc::ListType::kBullets) continue;
      const doc::ExportTag* tag = doc::style_export_tag(*doc.styles, format.style, false);
      // A bulleted paragraph counts unless its style has an export tag of exactly "li"; a style
      // without a tag counts too.
      count += !tag || tag->tag != "li";
    }
  }
  return count;
}

}  // namespace qw::epub
