#pragma once
// Pages and spreads: placing pages side by side, the page an item lies on,
// parent spreads, repagination, inserting, deleting and moving pages,
// applying parents; page numbers under the numbering sections; and the
// small geometric queries over pages and spreads.
//
// Pages are addressed by their absolute index over the pages of the
// document's spreads, counted from 0. Every page operation keeps the items
// on the pages they belong to, and the numbering sections on the pages
// they start at.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/doc/doc_error.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// ---- placing pages ----

// Sets every page's x: side by side from 0, except that a right page
// followed by a left page (a right-to-left pair) reads right page first.
void layout_page_positions(std::vector<Page>& pages);
// The page of the spread under x (the first whose band holds it; else the
// leftmost or rightmost page); nothing for a spread without pages.
std::optional<std::size_t> spread_page_at_x(const Spread& spread, double x);

std::size_t total_pages(const Document& doc);
// (spread index, page index in it) of an absolute page index.
std::optional<std::pair<std::size_t, std::size_t>> page_position(const Document& doc,
                                                                 std::size_t index);
const Page* page_at(const Document& doc, std::size_t index);

// ---- structure edits ----

// Appends a parent spread and returns its id; its pages take ids first.
std::uint64_t add_parent_spread(Document& doc, std::string prefix, std::string name,
                                std::uint32_t columns, double gutter, const Margins& margins);
// "A" to "Z", the first letter no parent uses as its prefix; then the
// number of parents + 1.
std::string next_parent_prefix(const Document& doc);
// Rebuilds the spreads after the page set or the numbering changed.
void repaginate_spreads(Document& doc);
DocResult<std::vector<std::uint64_t>> insert_pages(Document& doc,
                                                   std::optional<std::uint64_t> after,
                                                   std::uint64_t count,
                                                   std::optional<std::uint64_t> parent);
DocStatus delete_pages(Document& doc, const std::vector<std::uint64_t>& indices);
DocStatus move_page(Document& doc, std::uint64_t from, std::uint64_t to);
DocStatus apply_parent_to_pages(Document& doc, const std::vector<std::uint64_t>& indices,
                                std::optional<std::uint64_t> parent);
DocStatus move_page_to_spread(Document& doc, std::uint64_t page, std::uint64_t target);
// (parent spread index, page index in it) that the page shows.
std::optional<std::pair<std::size_t, std::size_t>> parent_page_of_page(const Document& doc,
                                                                       std::size_t index);
// The parent page's guides, vertical ones moved into the page's place.
std::vector<Guide> parent_page_guides(const Document& doc, std::size_t index);

// ---- page numbers ----

// The page number under the sections (unsigned 32-bit, wrapping).
std::uint32_t section_page_number(const Document& doc, std::size_t index);
// The number in its section's style, with the prefix when asked for.
std::string format_page_number(const Document& doc, std::size_t index);

// ---- geometry of pages ----

struct ColumnBoxes {
  std::vector<Box> columns;  // spread space
  double width = 0;
};
// At most 216 columns; a count of 0 is one column.
inline constexpr std::uint32_t kMaxColumns = 216;
ColumnBoxes page_columns(const Page& page);
std::vector<Box> split_columns(const Box& rect, std::uint32_t count, double gutter);
Box spread_pages_bounds(const Spread& spread);
// Items whose horizontal centre lies in [start, end) first, the rest second.
std::pair<std::vector<ItemRef>, std::vector<ItemRef>> partition_items_by_band(
    const std::vector<ItemRef>& items, double start, double end);

}  // namespace qw::doc
