#pragma once
// Generating the paragraphs of an index from the index markers of a
// document.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/long_document.hpp"
#include "qw/doc/story.hpp"

namespace qw::doc {

// (first page index, last page index), absolute; a single page has
// first == last.
using PageRange = std::pair<std::size_t, std::size_t>;

struct IndexMarker {
  IndexRef ref;
  std::optional<PageRange> pages;
};

struct IndexParagraph {
  std::string style;
  std::string text;
  bool operator==(const IndexParagraph&) const = default;
};

struct IndexNode {
  std::string text;  // display text of the topic
  std::vector<PageRange> pages;
  std::vector<std::string> see;
  std::vector<std::string> see_also;
  std::map<std::string, IndexNode> children;  // by key, byte order
};

using IndexTree = std::map<std::string, IndexNode>;
using PageLabel = std::function<std::string(std::size_t)>;

// Trimmed, leading non-alphanumerics dropped, lower-cased; the whole text
// lower-cased when that leaves nothing.
std::string index_sort_key(std::string_view text);
std::string strip_leading_non_alphanumeric(std::string_view text);

// The node of the last level, created with the levels above it when
// missing; `path` holds (key, display text) per level.
IndexNode& index_node_for_path(IndexTree& tree,
                               const std::vector<std::pair<std::string, std::string>>& path);

std::string format_index_entry(const IndexSpec& spec, const IndexNode& node,
                               const PageLabel& page_label);
void emit_index_node(const IndexSpec& spec, const IndexNode& node, unsigned level,
                     const PageLabel& page_label, std::vector<IndexParagraph>& out);

std::vector<IndexParagraph> generate_index(const IndexSpec& spec,
                                           const std::vector<IndexMarker>& markers,
                                           const PageLabel& page_label);

}  // namespace qw::doc
