#pragma once
// Geometry lists of pages and guides taken before and after a page-setup
// change: margin areas, margin and column snapshots, the rectangles of
// pages with a liquid rule, liquid guide positions, the spreads holding
// given page numbers, and the page sizes of an exported PDF.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"

namespace qw::engine {

struct PageMarginBox {
  bool parent = false;  // false: document spreads, true: parent spreads
  std::size_t spread = 0;
  std::uint64_t page_id = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PageMarginBox&) const = default;
};
// Every page of the document spreads, then of the parent spreads.
std::vector<PageMarginBox> page_margin_boxes(const doc::Document& doc);
// One page's margin area in spread coordinates, inside and outside margins
// taken by the page's side; margins wider than the page give an empty box,
// never a negative one.
Box page_margin_box(const doc::Page& page);

struct PageMarginsSnapshot {
  doc::Margins margins;
  std::size_t page = 0;
  std::optional<std::vector<double>> positions;
  double gutter = 0;
  std::uint32_t count = 1;
  bool operator==(const PageMarginsSnapshot&) const = default;
};
// Indexes past the last page are skipped.
std::vector<PageMarginsSnapshot> snapshot_page_margins_and_columns(const std::vector<doc::Page>& pages,
                                                                   const std::vector<std::uint64_t>& indexes);

// For each 1-based page number the index of the spread holding it; 0 and
// numbers past the last page are skipped.
std::vector<std::size_t> spread_indices_of_page_numbers(const std::vector<std::uint64_t>& numbers,
                                                        const std::vector<doc::SpreadHandle>& spreads);

}  // namespace qw::engine
