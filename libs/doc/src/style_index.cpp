/*
 * Turns index markers into the finished paragraphs of an index. Each marker's topics become a path
 * of up to four levels in a tree whose keys carry the sort order, and markers with the same path
 * share a node that gathers their pages and cross-references. The tree is then walked in key
 * order, with section headings put in where the initial changes. Page labels come from a callback,
 * so the code itself deals only in page values.
 */
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "qw/base/fault.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/index_gen.hpp"
#include "text_unicode.hpp"

namespace qw::doc {

namespace {

bool is_alphabetic(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

bool is_alphanumeric(char32_t c) {
  return is_alphabetic(c) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The first character of the full upper-case mapping of c.
char32_t upper_first(char32_t c) {
  // One character can map to several: "ß" becomes "SS", of which "S" is kept. The root locale
  // makes the result independent of the user's language.
  icu::UnicodeString u(static_cast<UChar32>(c));
  u.toUpper(icu::Locale::getRoot());
  return u.isEmpty() ? c : static_cast<char32_t>(u.char32At(0));
}

bool is_georgian(char32_t c) {
  // Upper-casing would move modern Georgian letters into a separate block of capitals, so
  // generate_index uses this test to leave them as they are in headings.
  return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1C90 && c <= 0x1CBF) ||
         (c >= 0x2D00 && c <= 0x2D2F);
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

void collect_descendants(const IndexSpec& spec, const IndexNode& node,
                         const PageLabel& page_label, std::vector<std::string>& lines) {
  // Goes depth first, so each entry is followed directly by its own subentries, and all levels
  // land in one flat list.
  for (const auto& [key, child] : node.children) {
    lines.push_back(format_index_entry(spec, child, page_label));
    collect_descendants(spec, child, page_label, lines);
  }
}

}  // namespace

std::string strip_leading_non_alphanumeric(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Decoding moves i past the character, so its start has to be remembered. "(2) x" gives "2)
    // x", and a text without letters or digits gives an empty string.
    const std::size_t start = i;
    if (is_alphanumeric(utf8::decode(text, i))) return std::string(text.substr(start));
  }
  return {};
}

std::string index_sort_key(std::string_view text) {
  std::string key = unicode::full_lower(strip_leading_non_alphanumeric(unicode::trim_white(text)));
  // A topic made only of symbols, such as "***", would lose its whole key, so its full text is
  // used instead.
  if (key.empty()) return unicode::full_lower(text);
  return key;
}

IndexNode& index_node_for_path(IndexTree& tree,
                               const std::vector<std::pair<std::string, std::string>>& path) {
  IndexTree* level = &tree;
  IndexNode* node = nullptr;
  for (const auto& [key, display] : path) {
    // An existing node keeps the display text it was first given. The next level is searched in
    // that node's own children.
    auto [it, inserted] = level->try_emplace(key);
    if (inserted) it->second.text = display;
    node = &it->second;
    level = &node->children;
  }
  // An empty path has no node to return, so callers must pass at least one topic, as
  // generate_index does by skipping such markers.
  if (!node) qw::internal_fault("index node path is empty");
  return *node;
}

std::string format_index_entry(const IndexSpec& spec, const IndexNode& node,
                               const PageLabel& page_label) {
  std::vector<PageRange> pages = node.pages;
  // Sorting comes first because unique removes only neighbouring duplicates. It works on a copy,
  // as the node is const.
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  std::vector<PageRange> spans;
  for (const PageRange& p : pages)
    if (p.first != p.second) spans.push_back(p);
  // Drops single pages that a range already covers: 3, 5 and 4-6 leave 3 and 4-6. Ranges
  // themselves are kept even where they overlap.
  std::erase_if(pages, [&](const PageRange& p) {
    if (p.first != p.second) return false;
    return std::any_of(spans.begin(), spans.end(), [&](const PageRange& s) {
      return p.first >= s.first && p.first <= s.second;
    });
  });

  std::vector<std::string> labels;
  for (const PageRange& p : pages) {
    if (p.first == p.second) labels.push_back(page_label(p.first));
    else labels.push_back(page_label(p.first) + spec.page_range + page_label(p.second));
  }

  std::string text = node.text;
  if (!labels.empty()) {
    text += spec.following_topic;
    text += join(labels, spec.between_pages);
  }
  if (!node.see.empty()) {
    // Without page labels the reference comes straight after the topic and takes that separator.
    text += labels.empty() ? spec.following_topic : spec.before_cross_ref;
    text += "See ";
    text += join(node.see, spec.between_entries);
  }
  if (!node.see_also.empty()) {
    text += spec.before_cross_ref;
    text += "See also ";
    text += join(node.see_also, spec.between_entries);
  }
  return text;
}

void emit_index_node(const IndexSpec& spec, const IndexNode& node, unsigned level,
                     const PageLabel& page_label, std::vector<IndexParagraph>& out) {
  // In run-in style the whole subtree goes into the top-level paragraph, so there is no recursion
  // into children. The colon appears only when there are subentries.
  if (level == 1 && spec.run_in) {
    std::string text = format_index_entry(spec, node, page_label);
    std::vector<std::string> lines;
    collect_descendants(spec, node, page_label, lines);
    if (!lines.empty()) {
      text += ": ";
      text += join(lines, spec.between_entries);
    }
    out.push_back({"Index Level 1", std::move(text)});
    return;
  }
  out.push_back({"Index Level " + std::to_string(level), format_index_entry(spec, node, page_label)});
  for (const auto& [key, child] : node.children)
    emit_index_node(spec, child, std::min(level + 1, 4u), page_label, out);
}

std::vector<IndexParagraph> generate_index(const IndexSpec& spec,
                                           const std::vector<IndexMarker>& markers,
                                           const PageLabel& page_label) {
  IndexTree tree;
  for (const IndexMarker& marker : markers) {
    std::vector<std::pair<std::string, std::string>> path;
    // The limit counts topics that are kept, so blank ones use up no level.
    for (std::size_t i = 0; i < marker.ref.topics.size() && path.size() < 4; ++i) {
      const std::string display(unicode::trim_white(marker.ref.topics[i]));
      if (display.empty()) continue;
      // The sort entry belongs to the kept topic of the same position.
      const std::size_t kept = path.size();
      const std::string& source =
          kept < marker.ref.sort.size() && !marker.ref.sort[kept].empty() ? marker.ref.sort[kept]
                                                                          : marker.ref.topics[i];
      std::string key = index_sort_key(source);
      // The zero byte sorts before any other, so "art" comes before "artist". The display text
      // after it keeps topics apart that share a sort key, such as "Apple" and "apple".
      key += '\0';
      key += display;
      path.emplace_back(std::move(key), display);
    }
    if (path.empty()) continue;
    IndexNode& node = index_node_for_path(tree, path);
    const IndexRange& range = marker.ref.range;
    // A "see" entry adds no page, while "see also" adds both its topic and the marker's pages.
    switch (range.kind) {
      case IndexRange::Kind::kSuppressPageRange: break;
      case IndexRange::Kind::kSee: node.see.push_back(range.topic); break;
      case IndexRange::Kind::kSeeAlso:
        node.see_also.push_back(range.topic);
        if (marker.pages) node.pages.push_back(*marker.pages);
        break;
      default:
        if (marker.pages) node.pages.push_back(*marker.pages);
        break;
    }
  }

  std::vector<IndexParagraph> out;
  if (!spec.title.empty()) out.push_back({"Index Title", spec.title});
  std::optional<std::optional<char32_t>> previous;  // unset: none yet; nullopt: symbols
  for (const auto& [key, node] : tree) {
    if (spec.section_headings) {
      std::size_t i = 0;
      const char32_t first = key.empty() ? 0 : utf8::decode(key, i);
      std::optional<char32_t> group;
      const bool ascii_letter = (first >= U'a' && first <= U'z') || (first >= U'A' && first <= U'Z');
      // No character between the ASCII letters and 0xAA is alphabetic, so the library is asked
      // only from there on. Digits and signs leave the group unset and fall under "Symbols".
      if (ascii_letter || (first >= 0xAA && is_alphabetic(first)))
        group = is_georgian(first) ? first : upper_first(first);
      // A heading is written only when the group differs from the one before, which relies on the
      // tree's order. Keys starting with "3d", "apple", "avocado" and "banana" give Symbols, A and
      // B.
      if (!previous || *previous != group) {
        out.push_back({"Index Section Head", group ? utf8::encode(*group) : "Symbols"});
        previous = group;
      }
    }
    emit_index_node(spec, node, 1, page_label, out);
  }
  return out;
}

}  // namespace qw::doc
