/*
 * Keeps the page structure of a document: it inserts, deletes, moves and regroups pages, and
 * answers questions about page positions, parent pages, page numbers and column boxes. Pages sit
 * in spreads, while callers mostly name them by one index running over all spreads, which
 * page_position turns into a spread and a local index. Items belong to the spread and use its
 * coordinates, so whatever moves a page sideways must shift its items too. Edits to the page order
 * anchor the sections to page ids first, change the spreads, then restore the sections; inserting,
 * deleting and moving finish with repaginate_spreads, which pairs pages by their section numbers
 * and so needs the sections restored.
 */
#include "qw/doc/pages.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/numbering.hpp"

namespace qw::doc {
namespace {

// An item counts as lying on the page that contains the middle of its bounds, however far it
// reaches over a neighbour.
double item_center_x(const Item& item) {
  Box b = item_bounds(item);
  return (b.x0 + b.x1) / 2;
}

void shift_item_x(ItemRef& ref, double dx) { ref.mut().xf.e += dx; }

Page new_page(std::uint64_t id, double width, double height, const Margins& margins,
              std::uint32_t columns, double gutter, std::optional<std::uint64_t> parent) {
  Page page;
  page.id = id;
  page.width = width;
  page.height = height;
  page.margins = margins;
  // A column count of 0 is raised to 1. The side and x stay at their defaults here and are set by
  // the caller or by layout_page_positions.
  page.columns = Columns{std::max<std::uint32_t>(1, columns), gutter, std::nullopt};
  page.parent = parent;
  return page;
}

// Sections start at page indexes, which every change of the page order
// would leave on other pages. Each section is anchored to the id of its
// start page before the change and put back on that page after it. The
// section at index 0 stays at the first page; a section whose start page
// is gone is removed, as the section commands remove one; a section past
// the last page is left as it is.
struct SectionAnchors {
  // Runs parallel to doc.sections by position; an empty entry means that the section keeps its
  // start as it is.
  std::vector<std::optional<std::uint64_t>> start_page;
};

std::vector<std::uint64_t> page_ids(const Document& doc) {
  std::vector<std::uint64_t> ids;
  for (const SpreadHandle& s : doc.spreads)
    for (const Page& p : s->pages) ids.push_back(p.id);
  return ids;
}

// With page ids 7, 8, 9 and sections starting at 0, 2 and 5, the anchors are none, 9 and none. It
// must run before the page order changes.
SectionAnchors anchor_sections(const Document& doc) {
  auto ids = page_ids(doc);
  SectionAnchors anchors;
  for (const Section& s : doc.sections)
    anchors.start_page.push_back(s.start != 0 && s.start < ids.size()
                                     ? std::optional{ids[static_cast<std::size_t>(s.start)]}
                                     : std::nullopt);
  return anchors;
}

// Matches anchors to sections by list position, so the section list must not be altered between
// the two calls. If page 8 of 7, 8, 9 was deleted, a section anchored to page 9 moves from start 2
// to start 1.
void restore_sections(Document& doc, const SectionAnchors& anchors) {
  auto ids = page_ids(doc);
  std::unordered_map<std::uint64_t, std::size_t> index_of;
  for (std::size_t i = 0; i < ids.size(); ++i) index_of.emplace(ids[i], i);
  std::vector<Section> kept;
  kept.reserve(doc.sections.size());
  for (std::size_t i = 0; i < doc.sections.size(); ++i) {
    Section s = doc.sections[i];
    if (i < anchors.start_page.size() && anchors.start_page[i]) {
      auto it = index_of.find(*anchors.start_page[i]);
      if (it == index_of.end()) continue;
      s.start = it->second;
    }
    kept.push_back(std::move(s));
  }
  doc.sections = std::move(kept);
}

// The section governing a page: the greatest start not above it, the last
// in the list among equal starts.
const Section* section_of(const Document& doc, std::uint64_t index) {
  // Stays null when no section starts at or before the page. The whole list is scanned, so the
  // sections need not be sorted.
  const Section* found = nullptr;
  for (const Section& s : doc.sections)
    if (s.start <= index && (!found || s.start >= found->start)) found = &s;
  return found;
}

}  // namespace

// ---- placing pages ----

void layout_page_positions(std::vector<Page>& pages) {
  // In a right-to-left pair the first page in reading order stands on the right. The list keeps
  // its reading order and only x is swapped: with a second page 400 wide, pages[1] gets x 0 and
  // pages[0] gets x 400.
  if (pages.size() == 2 && pages[0].side == PageSide::kRight && pages[1].side == PageSide::kLeft) {
    pages[1].x = 0;
    pages[0].x = pages[1].width;
    return;
  }
  double x = 0;
  for (Page& p : pages) {
    p.x = x;
    x += p.width;
  }
}

std::optional<std::size_t> spread_page_at_x(const Spread& spread, double x) {
  const auto& pages = spread.pages;
  if (pages.empty()) return std::nullopt;
  // The range is half open, so an x exactly on the seam belongs to the page that begins there.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].x <= x && x < pages[i].x + pages[i].width) return i;
  // Nothing contains x, so an end page takes it: the leftmost when x lies before it, otherwise the
  // rightmost. The ends are found by position, as list order runs the other way in a right-to-left
  // pair.
  std::size_t leftmost = 0, rightmost = 0;
  for (std::size_t i = 1; i < pages.size(); ++i) {
    if (pages[i].x < pages[leftmost].x) leftmost = i;
    if (pages[i].x > pages[rightmost].x) rightmost = i;
  }
  return x < pages[leftmost].x ? leftmost : rightmost;
}

std::size_t total_pages(const Document& doc) {
  std::size_t n = 0;
  for (const SpreadHandle& s : doc.spreads) n += s->pages.size();
  return n;
}

std::optional<std::pair<std::size_t, std::size_t>> page_position(const Document& doc,
                                                                 std::size_t index) {
  // Subtracts the page count of each spread passed. With spreads of 1, 2 and 2 pages, index 4
  // becomes 3, then 1, giving spread 2, page 1. A spread without pages is stepped over.
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    std::size_t n = doc.spreads[s]->pages.size();
    if (index < n) return std::pair{s, index};
    index -= n;
  }
  return std::nullopt;
}

// The pointer reaches into the document's own spread, so it should not be held across an edit of
// the pages.
const Page* page_at(const Document& doc, std::size_t index) {
  auto pos = page_position(doc, index);
  return pos ? &doc.spreads[pos->first]->pages[pos->second] : nullptr;
}

// ---- parent spreads ----

std::uint64_t add_parent_spread(Document& doc, std::string prefix, std::string name,
                                std::uint32_t columns, double gutter, const Margins& margins) {
  // Two pages, left and right, when the document has facing pages, otherwise one. The returned id
  // is that of the spread, which is what Page::parent refers to, not that of a page.
  Spread spread;
  const DocSettings& st = doc.settings;
  if (st.facing_pages) {
    for (PageSide side : {PageSide::kLeft, PageSide::kRight}) {
      Page p = new_page(++doc.next_id, st.page_width, st.page_height, margins, columns, gutter,
                        std::nullopt);
      p.side = side;
      spread.pages.push_back(std::move(p));
    }
  } else {
    spread.pages.push_back(new_page(++doc.next_id, st.page_width, st.page_height, margins,
                                    columns, gutter, std::nullopt));
  }
  layout_page_positions(spread.pages);
  // Ids come from one counter shared by pages and spreads: if next_id was 10 with facing pages,
  // the pages get 11 and 12 and the spread 13.
  spread.id = ++doc.next_id;
  spread.parent = ParentInfo{std::move(prefix), std::move(name), std::nullopt};
  std::uint64_t id = spread.id;
  doc.parents.emplace_back(std::move(spread));
  return id;
}

// Takes the first letter from A to Z that no parent uses as its whole prefix; a longer prefix such
// as "AB" does not block "A". With 26 parents using all the letters, the answer is "27".
std::string next_parent_prefix(const Document& doc) {
  if (doc.parents.empty()) return "A";
  for (char c = 'A'; c <= 'Z'; ++c) {
    bool used = std::any_of(doc.parents.begin(), doc.parents.end(), [&](const SpreadHandle& s) {
      return s->parent && s->parent->prefix.size() == 1 && s->parent->prefix[0] == c;
    });
    if (!used) return std::string(1, c);
  }
  return std::to_string(doc.parents.size() + 1);
}

// ---- repagination ----

void repaginate_spreads(Document& doc) {
  // A page taken off its spread, with its items measured from the page's own left edge, so that
  // they can be set down at any new x. The flag tells whether its page number is odd.
  struct Loose {
    Page page;
    std::vector<ItemRef> items;
    bool odd = false;
  };
  // A spread that stays whole, with the number of loose pages collected ahead of it, which later
  // decides where it goes back in.
  struct Kept {
    SpreadHandle spread;
    std::size_t pages_before = 0;
  };
  std::vector<Loose> loose;
  std::vector<Kept> kept;
  std::vector<SpreadHandle> old = std::move(doc.spreads);
  doc.spreads.clear();

  // Odd and even page numbers over the page order before the change.
  std::vector<bool> odd;
  std::size_t index = 0;
  // odd.size() is the index of the page being numbered. section_page_number reads only the
  // sections, so it works although doc.spreads has just been emptied.
  for (const SpreadHandle& s : old)
    for (std::size_t p = 0; p < s->pages.size(); ++p)
      odd.push_back(section_page_number(doc, odd.size()) % 2 == 1);

  for (SpreadHandle& handle : old) {
    const Spread& s = *handle;
    // A spread without pages has nowhere to put its items: it is kept as it
    // is when it holds any, and dropped otherwise.
    if ((!s.allow_shuffle && s.pages.size() >= 2) || (s.pages.empty() && !s.items.empty())) {
      kept.push_back({handle, loose.size()});
      // Pages of kept spreads also have entries in the odd list, so they are skipped to keep the
      // index aligned for the next loose page.
      index += s.pages.size();
      continue;
    }
    std::size_t first = loose.size();
    for (const Page& p : s.pages) loose.push_back({p, {}, odd[index++]});
    for (const ItemRef& ref : s.items) {
      auto page = spread_page_at_x(s, item_center_x(*ref));
      if (!page) continue;
      ItemRef moved = ref;
      // From spread to page coordinates: an item at 450 on a page at x 400 is held at 50. The
      // closing step adds the new x back.
      shift_item_x(moved, -s.pages[*page].x);
      loose[first + *page].items.push_back(std::move(moved));
    }
  }

  const bool facing = doc.settings.facing_pages;
  const bool rtl = doc.settings.right_to_left_binding;
  std::vector<SpreadHandle> fresh;
  std::vector<Loose> group;
  auto close = [&] {
    if (group.empty()) return;
    Spread spread;
    // Pages keep their ids through repagination, but a rebuilt spread gets a new one, so a spread
    // id must not be remembered across this call.
    spread.id = ++doc.next_id;
    // For a full pair the sides follow the order in the group and the binding, replacing the side
    // set from the page number.
    if (group.size() == 2) {
      group[0].page.side = rtl ? PageSide::kRight : PageSide::kLeft;
      group[1].page.side = rtl ? PageSide::kLeft : PageSide::kRight;
    }
    for (Loose& l : group) spread.pages.push_back(l.page);
    // The new x values must exist before the items are shifted by them below.
    layout_page_positions(spread.pages);
    for (std::size_t i = 0; i < group.size(); ++i)
      for (ItemRef& ref : group[i].items) {
        shift_item_x(ref, spread.pages[i].x);
        spread.items.push_back(std::move(ref));
      }
    fresh.emplace_back(std::move(spread));
    group.clear();
  };
  // Pairing starts afresh behind each kept spread: a loose page never
  // pairs with the one in front of a kept spread, or repagination would
  // carry it (and its items) to the other side of that spread.
  auto boundary = kept.begin();
  for (std::size_t i = 0; i < loose.size(); ++i) {
    Loose& l = loose[i];
    // Several kept spreads may share one count; the loop passes them all, and closing an already
    // empty group does nothing.
    while (boundary != kept.end() && boundary->pages_before <= i) {
      if (boundary->pages_before == i) close();
      ++boundary;
    }
    if (facing) {
      // With left-to-right binding (rtl false) even pages go left and odd ones right; with rtl
      // true it is the reverse.
      l.page.side = l.odd == rtl ? PageSide::kLeft : PageSide::kRight;
      // An even page starts a new group and a following odd one fills it: pages numbered 1 to 5
      // become [1], [2, 3], [4, 5].
      if (!l.odd) close();
      group.push_back(std::move(l));
      if (group.size() == 2) close();
    } else {
      l.page.side = PageSide::kSingle;
      group.push_back(std::move(l));
      close();
    }
  }
  // A last page without a partner is still waiting in the group.
  close();

  // The kept spreads go back behind the pages that were taken apart before
  // them, the last one first.
  for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
    // Positions are found by counting loose pages from the front. Inserting from the back keeps
    // the kept spreads' own pages out of that count, and spreads with equal counts end up in their
    // old order.
    std::size_t pos = 0, before = 0;
    while (pos < fresh.size() && before < k->pages_before) before += fresh[pos++]->pages.size();
    if (before < k->pages_before) pos = fresh.size();
    fresh.insert(fresh.begin() + static_cast<std::ptrdiff_t>(pos), k->spread);
  }
  doc.spreads = std::move(fresh);
}

// ---- page edits ----

DocResult<std::vector<std::uint64_t>> insert_pages(Document& doc,
                                                   std::optional<std::uint64_t> after,
                                                   std::uint64_t count,
                                                   std::optional<std::uint64_t> parent) {
  std::vector<std::uint64_t> ids;
  if (count == 0) return ids;
  // Taken before anything is inserted, while the section starts still match the page indexes.
  SectionAnchors sections = anchor_sections(doc);
  std::size_t total = total_pages(doc);
  std::size_t at = 0;
  // No page given means the front; page 2 gives position 3; an index at or past the end appends.
  // Comparing before adding 1 keeps the largest value from wrapping to 0.
  if (after) at = *after >= total ? total : static_cast<std::size_t>(*after) + 1;

  Margins margins{36, 36, 36, 36};
  std::uint32_t columns = 1;
  double gutter = 12;
  double width = doc.settings.page_width, height = doc.settings.page_height;
  // The new pages copy size, margins and columns from the page in front of the insertion point, or
  // from the first page when inserting at the front. The values above serve a document without
  // pages.
  if (total > 0) {
    const Page* tpl = page_at(doc, std::min(total - 1, at > 0 ? at - 1 : 0));
    margins = tpl->margins;
    columns = tpl->columns.count;
    gutter = tpl->columns.gutter;
    width = tpl->width;
    height = tpl->height;
  }
  std::vector<Page> pages;
  double added_width = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    pages.push_back(new_page(++doc.next_id, width, height, margins, columns, gutter, parent));
    ids.push_back(pages.back().id);
    added_width += width;
  }

  auto pos = page_position(doc, at);
  // Three cases: past the last page the new pages form a spread at the end; in front of a spread
  // that may not shuffle they form their own spread, so that one is not broken into; otherwise
  // they join the spread found.
  if (!pos) {
    Spread spread;
    spread.id = ++doc.next_id;
    spread.pages = std::move(pages);
    layout_page_positions(spread.pages);
    doc.spreads.emplace_back(std::move(spread));
  } else if (pos->second == 0 && !doc.spreads[pos->first]->allow_shuffle) {
    Spread spread;
    spread.id = ++doc.next_id;
    spread.pages = std::move(pages);
    layout_page_positions(spread.pages);
    doc.spreads.insert(doc.spreads.begin() + static_cast<std::ptrdiff_t>(pos->first),
                       SpreadHandle(std::move(spread)));
  } else {
    Spread& spread = doc.spreads[pos->first].mut();
    // The old x of the page being pushed aside. Items from there on are shifted by the full added
    // width before the layout overwrites that x.
    double x = spread.pages[pos->second].x;
    for (ItemRef& ref : spread.items)
      if (item_center_x(*ref) >= x) shift_item_x(ref, added_width);
    spread.pages.insert(spread.pages.begin() + static_cast<std::ptrdiff_t>(pos->second),
                        pages.begin(), pages.end());
    layout_page_positions(spread.pages);
  }
  // Sections come first, because the pairing in repaginate_spreads depends on odd and even page
  // numbers, which depend on section starts.
  restore_sections(doc, sections);
  repaginate_spreads(doc);
  return ids;
}

DocStatus delete_pages(Document& doc, const std::vector<std::uint64_t>& indices) {
  std::size_t total = total_pages(doc);
  if (indices.size() >= total)
    return doc_fail(DocError::message("a document needs at least one page"));
  SectionAnchors sections = anchor_sections(doc);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  // Indexes outside the document are skipped without an error.
  for (std::uint64_t i : indices)
    if (i < total)
      if (auto pos = page_position(doc, static_cast<std::size_t>(i))) pairs.push_back(*pos);
  // Sorted and without duplicates, the pairs can be erased from the back, each page once, while
  // the positions still to come stay valid.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  // The items on the deleted pages go first, through the item removal that
  // keeps the stories in step.
  std::vector<ItemId> doomed;
  for (auto [s, p] : pairs) {
    const Spread& spread = *doc.spreads[s];
    // Ids are collected first and removed afterwards, so the item lists are not changed while they
    // are being walked. An item beyond the outer pages counts with the end page nearest to it.
    for (const ItemRef& ref : spread.items)
      if (spread_page_at_x(spread, item_center_x(*ref)) == p) doomed.push_back(ref->id);
  }
  // Each id was just read off its spread, so no removal misses.
  for (ItemId id : doomed) (void)remove_item_by_id(doc, id);

  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    Spread& spread = doc.spreads[it->first].mut();
    if (it->second >= spread.pages.size()) continue;
    Page gone = spread.pages[it->second];
    spread.pages.erase(spread.pages.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Closes the gap for items right of the deleted page. With three pages 100 wide and the middle
    // one gone, right is 200 and an item centred at 250 moves to 150.
    double right = gone.x + gone.width;
    for (ItemRef& ref : spread.items)
      if (item_center_x(*ref) >= right) shift_item_x(ref, -gone.width);
    layout_page_positions(spread.pages);
  }
  // Emptied spreads go only now; removing them inside the loop would change the spread indexes
  // that the pairs hold.
  std::erase_if(doc.spreads, [](const SpreadHandle& s) { return s->pages.empty(); });
  restore_sections(doc, sections);
  repaginate_spreads(doc);
  return {};
}

DocStatus move_page(Document& doc, std::uint64_t from, std::uint64_t to) {
  std::size_t total = total_pages(doc);
  if (doc.spreads.empty() || from >= total || to >= total)
    return doc_fail(DocError::no_such_page(std::max(from, to)));
  if (from == to) return {};
  SectionAnchors sections = anchor_sections(doc);
  bool facing = doc.settings.facing_pages;
  // Switched off for a moment so that repaginate_spreads gives each loose page its own spread.
  // Whatever leaves this function after this point must first pass the line that puts the setting
  // back.
  doc.settings.facing_pages = false;
  repaginate_spreads(doc);
  // Every page that may shuffle is now a spread of its own; a spread that
  // keeps its pages together moves as a whole, so page indexes are turned
  // into positions in the spread list.
  auto from_pos = page_position(doc, static_cast<std::size_t>(from));
  auto to_pos = page_position(doc, static_cast<std::size_t>(to));
  // Two pages still in the same spread here belong to one that is kept together, so nothing is
  // moved.
  if (from_pos && to_pos && from_pos->first != to_pos->first) {
    SpreadHandle moving = doc.spreads[from_pos->first];
    doc.spreads.erase(doc.spreads.begin() + static_cast<std::ptrdiff_t>(from_pos->first));
    // Taking the spread out first makes the page land on the wanted index: moving 0 to 2 in A, B,
    // C leaves B, C, and inserting at 2 gives B, C, A.
    std::size_t at = std::min(to_pos->first, doc.spreads.size());
    doc.spreads.insert(doc.spreads.begin() + static_cast<std::ptrdiff_t>(at), std::move(moving));
  }
  doc.settings.facing_pages = facing;
  restore_sections(doc, sections);
  repaginate_spreads(doc);
  return {};
}

DocStatus apply_parent_to_pages(Document& doc, const std::vector<std::uint64_t>& indices,
                                std::optional<std::uint64_t> parent) {
  // An empty parent is accepted and clears the assignment; a given id must be that of a parent
  // spread.
  if (parent && std::none_of(doc.parents.begin(), doc.parents.end(),
                             [&](const SpreadHandle& s) { return s->id == *parent; }))
    return doc_fail(DocError::message(fmt::format("no parent {}", *parent)));
  for (std::uint64_t i : indices) {
    // Clamped before narrowing: where size_t has 32 bits, a huge index would otherwise wrap round
    // to an existing page.
    auto pos = page_position(doc, static_cast<std::size_t>(std::min<std::uint64_t>(
                                      i, std::numeric_limits<std::size_t>::max())));
    if (!pos) return doc_fail(DocError::no_such_page(i));
    doc.spreads[pos->first].mut().pages[pos->second].parent = parent;
  }
  return {};
}

DocStatus move_page_to_spread(Document& doc, std::uint64_t index, std::uint64_t target) {
  auto pos = index < total_pages(doc) ? page_position(doc, static_cast<std::size_t>(index))
                                      : std::nullopt;
  if (!pos) return doc_fail(DocError::no_such_page(index));
  if (target >= doc.spreads.size())
    return doc_fail(DocError::message(fmt::format("no spread {}", target)));
  auto [source, local] = *pos;
  if (target == source) return {};
  // The limit is tested before the first change, so a refusal leaves the document as it was.
  if (doc.spreads[target]->pages.size() >= 10)
    return doc_fail(DocError::message("a spread holds at most 10 pages"));
  SectionAnchors sections = anchor_sections(doc);

  Spread& src = doc.spreads[source].mut();
  // Copied out, because its x and width are still needed after the page is erased from the source.
  Page page = src.pages[local];
  // The last page of a spread takes every item of the spread with it (those
  // on the pasteboard too): the emptied spread is removed below.
  auto [leaving, staying] = src.pages.size() == 1
                                ? std::pair{src.items, std::vector<ItemRef>{}}
                                : partition_items_by_band(src.items, page.x, page.x + page.width);
  src.items = std::move(staying);
  src.pages.erase(src.pages.begin() + static_cast<std::ptrdiff_t>(local));
  layout_page_positions(src.pages);

  Spread& dst = doc.spreads[target].mut();
  // The right edge of the target before the page arrives, where the page will be appended.
  double right = dst.pages.empty() ? 0 : dst.pages.back().x + dst.pages.back().width;
  double old_x = page.x;
  dst.pages.push_back(std::move(page));
  layout_page_positions(dst.pages);
  // Without this the next repagination would take the spread apart again and undo the move.
  dst.allow_shuffle = false;
  for (ItemRef& ref : leaving) {
    // The items travel as far as their page: from x 0 to a right edge of 800 they shift by 800.
    shift_item_x(ref, right - old_x);
    dst.items.push_back(std::move(ref));
  }
  // Done last, since erasing a spread earlier would shift the target index and invalidate the
  // references into the list.
  if (doc.spreads[source]->pages.empty())
    doc.spreads.erase(doc.spreads.begin() + static_cast<std::ptrdiff_t>(source));
  restore_sections(doc, sections);
  return {};
}

std::optional<std::pair<std::size_t, std::size_t>> parent_page_of_page(const Document& doc,
                                                                       std::size_t index) {
  // Gives a position in doc.parents and a page in that spread. It is empty when the page has no
  // parent, the id is not found, or the parent has no pages.
  const Page* page = page_at(doc, index);
  if (!page || !page->parent) return std::nullopt;
  for (std::size_t s = 0; s < doc.parents.size(); ++s) {
    const Spread& parent = *doc.parents[s];
    if (parent.id != *page->parent) continue;
    if (parent.pages.empty()) return std::nullopt;
    // A right page takes the last page of a parent with two or more; other pages take the first.
    std::size_t p = parent.pages.size() >= 2 && page->side == PageSide::kRight
                        ? parent.pages.size() - 1
                        : 0;
    return std::pair{s, p};
  }
  return std::nullopt;
}

std::vector<Guide> parent_page_guides(const Document& doc, std::size_t index) {
  auto found = parent_page_of_page(doc, index);
  if (!found) return {};
  const Page& parent = doc.parents[found->first]->pages[found->second];
  // Guides sit in spread coordinates, so vertical ones move with the page: with the page at x 400
  // and its parent page at 0, a guide at 50 lands at 450. The page exists, or the lookup above
  // would have failed.
  double dx = page_at(doc, index)->x - parent.x;
  std::vector<Guide> guides = parent.guides;
  for (Guide& g : guides)
    if (g.orientation == Orientation::kVertical) g.position += dx;
  return guides;
}

// ---- page numbers ----

std::uint32_t section_page_number(const Document& doc, std::size_t index) {
  // Walks back through the sections that continue the numbering; each step
  // lands before a smaller start, so the walk ends.
  std::uint32_t acc = 0;
  // Example: one section starts at 0 with number 5, the next at 3 without a number. For index 4
  // the second adds 2 and the walk goes on at index 2; the first then gives 2 + 2 + 5 = 9.
  std::uint64_t i = index;
  while (true) {
    const Section* s = section_of(doc, i);
    if (!s) return acc + static_cast<std::uint32_t>(i + 1);
    if (s->start_number)
      return acc + static_cast<std::uint32_t>(i - s->start) + *s->start_number;
    // Must come before the subtraction below, which would wrap round for a start of 0.
    if (s->start == 0) return acc + static_cast<std::uint32_t>(i + 1);
    acc += static_cast<std::uint32_t>(i - s->start + 1);
    i = s->start - 1;
  }
}

// The number takes the style of the governing section and its prefix if the section asks for it;
// without a section it is the plain index plus 1.
std::string format_page_number(const Document& doc, std::size_t index) {
  const Section* s = section_of(doc, index);
  if (!s) return std::to_string(index + 1);
  std::string text = format_number_in_style(s->style, section_page_number(doc, index));
  return s->include_prefix ? s->prefix + text : text;
}

// ---- geometry of pages ----

std::vector<Box> split_columns(const Box& r, std::uint32_t count, double g) {
  std::uint32_t n = std::min(std::max<std::uint32_t>(1, count), kMaxColumns);
  // A box 210 wide with 2 columns and a gutter of 10 gives columns of 100, at 0 and 110. Gutters
  // wider than the box give a width of 0, not a negative one.
  double w = std::max(0.0, (r.x1 - r.x0 - (n - 1) * g) / n);
  std::vector<Box> out;
  out.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    double x = r.x0 + i * (w + g);
    out.push_back({x, r.y0, x + w, r.y1});
  }
  return out;
}

ColumnBoxes page_columns(const Page& page) {
  std::uint32_t n = std::min(std::max<std::uint32_t>(1, page.columns.count), kMaxColumns);
  double g = page.columns.gutter;
  const Margins& m = page.margins;
  double left, right;
  // Inside and outside margins mirror: a left page has its outside margin on the left, while right
  // and single pages have the inside one there.
  if (page.side == PageSide::kLeft) {
    left = page.x + m.outside;
    right = page.x + page.width - m.inside;
  } else {
    left = page.x + m.inside;
    right = page.x + page.width - m.outside;
  }
  // Side margins that cross count as no room, giving columns of width 0.
  double w = std::max(0.0, (std::max(right, left) - left - (n - 1) * g) / n);
  double top = m.top;
  // The bottom never rises above the top: height 100 with margins 80 and 30 gives 80 for both. A
  // NaN top has no say in the bottom edge.
  double bottom = std::isnan(top) ? page.height - m.bottom : std::max(page.height - m.bottom, top);
  ColumnBoxes out;
  out.width = w;
  for (std::uint32_t i = 0; i < n; ++i) {
    double x = left + i * (w + g);
    out.columns.push_back({x, top, x + w, bottom});
  }
  return out;
}

Box spread_pages_bounds(const Spread& spread) {
  if (spread.pages.empty()) return {};
  const Page& first = spread.pages.front();
  // The top is always 0. On the pages after the first, NaN positions and sizes are skipped so that
  // they do not spoil the box.
  Box b{first.x, 0, first.x + first.width, first.height};
  for (std::size_t i = 1; i < spread.pages.size(); ++i) {
    const Page& p = spread.pages[i];
    if (!std::isnan(p.x)) b.x0 = std::min(b.x0, p.x);
    if (!std::isnan(p.x + p.width)) b.x1 = std::max(b.x1, p.x + p.width);
    if (!std::isnan(p.height)) b.y1 = std::max(b.y1, p.height);
  }
  return b;
}

std::pair<std::vector<ItemRef>, std::vector<ItemRef>> partition_items_by_band(
    const std::vector<ItemRef>& items, double start, double end) {
  // Both halves keep the order of the input. The band is half open, and an item whose centre is
  // NaN falls into the second half.
  std::pair<std::vector<ItemRef>, std::vector<ItemRef>> out;
  for (const ItemRef& ref : items) {
    double c = item_center_x(*ref);
    (start <= c && c < end ? out.first : out.second).push_back(ref);
  }
  return out;
}

}  // namespace qw::doc
