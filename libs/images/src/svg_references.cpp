// How far an SVG's references reach, checked before librsvg reads it.
// librsvg draws a referenced element (a <use>'s, a pattern's content, a
// mask, a marker, a filter's image) by recursing into it, once for every
// reference, so a chain of references a few hundred long exhausts its
// stack and references that fan out multiply the drawing (ten <use>s of a
// group of ten <use>s, and so on). This walk follows the references as
// librsvg would, without recursion: a reference to an element already
// being drawn through a reference is a loop, which librsvg draws as
// nothing, and is not followed here either. It stops at whichever bound
// is passed first.
//
// References are "href" and "xlink:href" attributes naming "#id", and
// "url(#id)" in any attribute (style attributes included) and in the
// document's style sheets; a sheet's rule may apply to any element, so its
// references count as made by every element. A gradient draws no elements:
// only its chain of templates is followed, once for each gradient.
#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qw/images/svg.hpp"
#include "svg_checks.hpp"

namespace qw::images::detail {

namespace {

std::string_view local_name(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(name);
}

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f");
  return s.substr(first, last - first + 1);
}

// The ids named by "url(#id)" in a value, in order.
template <typename F>
void for_each_url_id(std::string_view text, F&& visit) {
  std::size_t at = 0;
  while ((at = text.find("url(", at)) != std::string_view::npos) {
    at += 4;
    const std::size_t close = text.find(')', at);
    std::string_view inner = trim(text.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at));
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front())
      inner = trim(inner.substr(1, inner.size() - 2));
    if (inner.size() > 1 && inner.front() == '#') visit(inner.substr(1));
    if (close == std::string_view::npos) break;
    at = close + 1;
  }
}

bool is_gradient(std::string_view name) { return name == "linearGradient" || name == "radialGradient"; }

class ReferenceWalk {
 public:
  explicit ReferenceWalk(const pugi::xml_document& doc) { index(doc); }

  std::optional<std::string> run() {
    if (root_ < 0) return std::nullopt;
    // The document's own tree is drawn once, outside any reference.
    std::vector<Step> stack{{root_, Step::kElement}};
    std::vector<char> drawing(elements_.size(), 0);  // drawn through a reference now
    int depth = 0;
    while (!stack.empty()) {
      const Step step = stack.back();
      stack.pop_back();
      const std::size_t at = std::size_t(step.element);
      if (step.kind == Step::kLeave) {
        drawing[at] = 0;
        --depth;
        continue;
      }
      if (step.kind == Step::kReference) {
        if (drawing[at]) continue;  // a loop: librsvg draws nothing for it
        if (depth + 1 > kMaxSvgReferenceDepth) return depth_refusal();
        drawing[at] = 1;
        ++depth;
        stack.push_back({step.element, Step::kLeave});
      }
      const Element& e = elements_[at];
      if (depth > 0 && ++expanded_ > kMaxSvgExpandedElements)
        return fmt::format("references repeat its elements more than {} times", kMaxSvgExpandedElements);
      // A filter's primitives, each time an element is drawn through it.
      if (depth > 0 && e.primitive && ++primitives_ > kMaxSvgFilterPrimitives)
        return fmt::format("filters in the drawing apply more than {} primitives", kMaxSvgFilterPrimitives);
      for (int c = e.first_child; c >= 0; c = elements_[std::size_t(c)].next_sibling)
        stack.push_back({c, Step::kElement});
      // Each reference is walked to its end before the next (its steps sit
      // above the next one's), as librsvg draws them.
      const auto follow = [&](int target) {
        if (target < 0) return true;
        if (elements_[std::size_t(target)].gradient) return depth + gradient_chain(target) <= kMaxSvgReferenceDepth;
        stack.push_back({target, Step::kReference});
        return true;
      };
      for (int target : e.refs)
        if (!follow(target)) return depth_refusal();
      if (!e.in_gradient)
        for (int target : sheet_refs_)
          if (!follow(target)) return depth_refusal();
    }
    return std::nullopt;
  }

 private:
  struct Element {
    int first_child = -1;
    int next_sibling = -1;
    bool gradient = false;
    bool in_gradient = false;  // a gradient or inside one (its stops refer to nothing)
    bool primitive = false;    // a child of a filter
    std::vector<int> refs;   // elements it refers to, -1 for a missing id
    int template_ref = -1;   // a gradient's template, when that is a gradient
  };
  struct Step {
    enum Kind { kElement, kReference, kLeave };
    int element;
    Kind kind;
  };

  static std::string depth_refusal() {
    return fmt::format("references chain deeper than {} levels", kMaxSvgReferenceDepth);
  }

  // The element tree in document order, with each element's references;
  // walked without recursion (the depth was checked before).
  void index(const pugi::xml_document& doc) {
    std::unordered_map<const void*, int> number;
    std::vector<std::pair<pugi::xml_node, int>> todo;  // node, parent element
    std::vector<int> last_child;
    for (pugi::xml_node n = doc.last_child(); n; n = n.previous_sibling()) todo.push_back({n, -1});
    while (!todo.empty()) {
      auto [node, parent] = todo.back();
      todo.pop_back();
      if (node.type() != pugi::node_element) continue;
      const int me = int(elements_.size());
      elements_.emplace_back();
      last_child.push_back(-1);
      nodes_.push_back(node);
      number[node.internal_object()] = me;
      Element& e = elements_.back();
      e.gradient = is_gradient(local_name(node.name()));
      e.in_gradient = e.gradient || (parent >= 0 && elements_[std::size_t(parent)].in_gradient);
      e.primitive = parent >= 0 && local_name(nodes_[std::size_t(parent)].name()) == "filter";
      if (parent < 0) {
        if (root_ < 0) root_ = me;
      } else if (last_child[std::size_t(parent)] < 0) {
        elements_[std::size_t(parent)].first_child = me;
        last_child[std::size_t(parent)] = me;
      } else {
        elements_[std::size_t(last_child[std::size_t(parent)])].next_sibling = me;
        last_child[std::size_t(parent)] = me;
      }
      if (local_name(node.name()) == "style") for_each_url_id(node.child_value(), [&](std::string_view id) {
          sheet_ids_.emplace_back(id);
        });
      for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = local_name(a.name()), value = a.value();
        if (name == "id" && !ids_.contains(std::string(trim(value)))) ids_.emplace(trim(value), me);
      }
      for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling()) todo.push_back({c, me});
    }
    // References, once every id is known.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      Element& e = elements_[i];
      for (pugi::xml_attribute a = nodes_[i].first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = local_name(a.name()), value = trim(a.value());
        if (name == "href") {
          if (value.size() > 1 && value.front() == '#') {
            const int target = find(value.substr(1));
            if (e.gradient) {
              if (target >= 0 && elements_[std::size_t(target)].gradient) e.template_ref = target;
            } else if (!e.in_gradient) {
              e.refs.push_back(target);
            }
          }
        } else if (!e.in_gradient) {
          for_each_url_id(value, [&](std::string_view id) { e.refs.push_back(find(id)); });
        }
      }
    }
    for (const std::string& id : sheet_ids_) {
      const int target = find(id);
      if (target < 0) continue;
      bool known = false;
      for (int t : sheet_refs_) known = known || t == target;
      if (!known) sheet_refs_.push_back(target);
    }
    nodes_.clear();
  }

  int find(std::string_view id) const {
    const auto it = ids_.find(std::string(id));
    return it == ids_.end() ? -1 : it->second;
  }

  // How many gradients a reference to this one reaches through its
  // templates (itself included), counted once per gradient; a loop ends
  // the chain.
  int gradient_chain(int start) {
    if (chain_.empty()) chain_.assign(elements_.size(), 0);
    if (chain_[std::size_t(start)] > 0) return chain_[std::size_t(start)];
    std::vector<int> path;
    std::vector<char> on_path(elements_.size(), 0);
    int at = start;
    while (at >= 0 && chain_[std::size_t(at)] == 0 && !on_path[std::size_t(at)]) {
      on_path[std::size_t(at)] = 1;
      path.push_back(at);
      at = elements_[std::size_t(at)].template_ref;
    }
    int length = (at >= 0 && chain_[std::size_t(at)] > 0) ? chain_[std::size_t(at)] : 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it) chain_[std::size_t(*it)] = ++length;
    return chain_[std::size_t(start)];
  }

  std::vector<Element> elements_;
  std::vector<pugi::xml_node> nodes_;
  std::unordered_map<std::string, int> ids_;
  std::vector<std::string> sheet_ids_;
  std::vector<int> sheet_refs_;
  std::vector<int> chain_;
  int root_ = -1;
  std::size_t expanded_ = 0;
  std::size_t primitives_ = 0;
};

}  // namespace

std::size_t svg_largest_filter(const pugi::xml_document& doc) {
  std::size_t largest = 0;
  for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='filter']")) {
    std::size_t count = 0;
    for (pugi::xml_node c = n.node().first_child(); c; c = c.next_sibling()) count += c.type() == pugi::node_element;
    largest = std::max(largest, count);
  }
  return largest;
}

std::optional<std::string> svg_reference_refusal(std::string_view text, const pugi::xml_document& doc, bool parsed) {
  // A document type that declares entities is refused before this is asked
  // (svg_refusal), so the tree holds every element the drawing has.
  if (!parsed) {
    if (text.find("href") != std::string_view::npos || text.find("url(") != std::string_view::npos)
      return std::string("references in the drawing can't be followed before it is drawn");
    return std::nullopt;
  }
  return ReferenceWalk(doc).run();
}

}  // namespace qw::images::detail
