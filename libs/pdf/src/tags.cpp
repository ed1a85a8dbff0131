// The tag tree of tagged output: each story's paragraphs in story order at
// the place the story was first drawn, typed by their paragraph style's
// export tag, each followed by the paragraphs of the table cells it holds
// and the notes it calls, and the finished elements (figures) in drawing
// order.
#include <algorithm>
#include <set>

#include "exporter.hpp"
#include "qw/base/ascii.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::pdf {

std::uint64_t paragraph_of(PdfExporter& ex, std::uint64_t story, std::string_view text, std::uint64_t offset) {
  auto it = ex.line_feeds.find(story);
  if (it == ex.line_feeds.end()) {
    std::vector<std::size_t> feeds;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') feeds.push_back(i);
    it = ex.line_feeds.emplace(story, std::move(feeds)).first;
  }
  return static_cast<std::uint64_t>(std::lower_bound(it->second.begin(), it->second.end(), offset) - it->second.begin());
}

namespace {

// The element type and title of a paragraph of `story` (may be null).
StructElem paragraph_element(const doc::Document& document, const doc::Story* story, std::uint64_t paragraph) {
  StructElem e{"P", "", "", {}};
  if (!story || paragraph >= story->paras.size()) return e;
  const doc::ExportTag* tag = doc::style_export_tag(*document.styles, story->paras[paragraph].style, false);
  if (!tag) return e;
  const std::string& t = tag->tag;
  if (t == "blockquote") {
    e.type = "BlockQuote";
  } else if (t.size() == 2 && t[0] == 'h') {
    int level = t[1] >= '0' && t[1] <= '9' ? t[1] - '0' : 1;
    level = std::clamp(level, 1, 6);
    e.type = "H" + std::to_string(level);
    // The paragraph's text: the story text split at line feeds.
    std::string_view text = story->text;
    for (std::uint64_t i = 0; i < paragraph; ++i) {
      const std::size_t feed = text.find('\n');
      text = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
    }
    e.title = std::string(trim_ascii_space(text.substr(0, text.find('\n'))));
  }
  return e;
}

}  // namespace

bool tag_tree_comes(const PdfExporter& ex, std::size_t& looked_at) {
  // Every span belongs to a story with a node: each gives an element.
  if (!ex.paragraph_spans.empty() || !ex.attached_spans.empty()) return true;
  for (; looked_at < ex.tag_nodes.size(); ++looked_at)
    if (!ex.tag_nodes[looked_at].story) return true;
  return false;
}

std::vector<StructElem> build_tag_tree(PdfExporter& ex) {
  std::vector<StructElem> out;
  for (PdfExporter::TagNode& node : ex.tag_nodes) {
    if (!node.story) {
      out.push_back(std::move(node.element));
      continue;
    }
    const doc::Story* story = doc::story_by_id(ex.doc, StoryId(*node.story));
    // The story's paragraphs, each followed by the paragraphs of the cells
    // and notes it holds or calls.
    std::set<std::uint64_t> paragraphs;
    for (auto it = ex.paragraph_spans.lower_bound({*node.story, 0});
         it != ex.paragraph_spans.end() && it->first.first == *node.story; ++it)
      paragraphs.insert(it->first.second);
    for (auto it = ex.attached_spans.lower_bound({*node.story, 0});
         it != ex.attached_spans.end() && it->first.first == *node.story; ++it)
      paragraphs.insert(it->first.second);
    for (const std::uint64_t p : paragraphs) {
      if (auto own = ex.paragraph_spans.find({*node.story, p}); own != ex.paragraph_spans.end()) {
        StructElem e = paragraph_element(ex.doc, story, p);
        e.content = std::move(own->second);
        out.push_back(std::move(e));
        ex.paragraph_spans.erase(own);
      }
      if (auto attached = ex.attached_spans.find({*node.story, p}); attached != ex.attached_spans.end()) {
        for (auto& [place, content] : attached->second) out.push_back(StructElem{"P", "", "", std::move(content)});
        ex.attached_spans.erase(attached);
      }
    }
  }
  return out;
}

}  // namespace qw::pdf
