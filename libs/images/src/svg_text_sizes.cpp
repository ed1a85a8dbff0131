// What is checked in an SVG before librsvg reads it. Its elements may nest
// no deeper than kMaxSvgDepth levels, so that no walk over the tree (here or
// in librsvg) exhausts the stack. And text sizes: librsvg
// aborts the process (an assertion in its text layout) on text whose size
// in user units reaches the size limit of its layout engine, about two
// million pixels; so a document that could set text that large is not
// drawn at all. The bound is taken over every way a size reaches an
// element: presentation attributes and style attributes along the tree,
// the declarations of style sheets and of the document type's entities
// (which may apply anywhere), and elements reused elsewhere by <use> or
// <tref> (which take the size of where they are used).
#include "qw/images/svg.hpp"
#include "svg_checks.hpp"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qw/base/ascii.hpp"

namespace qw::images {

namespace {

// Half the layout engine's limit, for a margin.
constexpr double kLargestTextPx = 1'000'000.0;
// CSS's medium, and the largest of the size keywords.
constexpr double kMediumPx = 16.0;
constexpr double kLargestKeywordPx = 48.0;

// A size as written: absolute (pixels) or a factor of the parent's size.
struct FontSize {
  bool relative = false;
  double value = 0;  // pixels, or the factor
  bool bad = false;  // a number that does not read as finite
};

// One value of font-size: a number with its unit, or a keyword. Nothing
// for text that is neither.
std::optional<FontSize> read_size(std::string_view text) {
  std::string s = lower_ascii(text);
  const auto first = s.find_first_not_of(" \t\r\n\"'");
  if (first == std::string::npos) return std::nullopt;
  s.erase(0, first);
  static constexpr std::string_view kKeywords[] = {"xx-small", "x-small", "small", "medium", "large",
                                                   "x-large", "xx-large", "xxx-large"};
  for (std::string_view k : kKeywords)
    if (s.starts_with(k)) return FontSize{false, kLargestKeywordPx, false};
  if (s.starts_with("larger")) return FontSize{true, 1.5, false};
  if (s.starts_with("smaller")) return FontSize{true, 1.0, false};
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.' || s[0] == '+' || s[0] == '-'))
    return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return std::nullopt;
  if (!std::isfinite(v)) return FontSize{false, 0, true};
  const double mag = std::fabs(v);
  const std::string_view unit(end, s.size() - static_cast<std::size_t>(end - s.c_str()));
  if (unit.starts_with("%")) return FontSize{true, mag / 100.0, false};
  if (unit.starts_with("em") || unit.starts_with("ex") || unit.starts_with("ch") || unit.starts_with("rem"))
    return FontSize{true, mag, false};
  // Absolute units in pixels; viewport units taken at a generous 100 px.
  double scale = 1.0;
  if (unit.starts_with("pt")) scale = 96.0 / 72.0;
  else if (unit.starts_with("pc")) scale = 16.0;
  else if (unit.starts_with("in")) scale = 96.0;
  else if (unit.starts_with("cm")) scale = 96.0 / 2.54;
  else if (unit.starts_with("mm")) scale = 96.0 / 25.4;
  else if (unit.starts_with("q")) scale = 96.0 / 101.6;
  else if (unit.starts_with("v")) scale = 100.0;
  return FontSize{false, mag * scale, false};
}

// The size given by the `font` shorthand's value: the first word that
// reads as a size (before any "/line-height").
std::optional<FontSize> read_font_shorthand(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
    std::size_t j = i;
    while (j < value.size() && !std::isspace(static_cast<unsigned char>(value[j])) && value[j] != '/') ++j;
    if (j > i)
      if (std::optional<FontSize> size = read_size(value.substr(i, j - i))) return size;
    i = j + 1;
  }
  return std::nullopt;
}

// Every size declared in CSS text (a style attribute, a style sheet, an
// entity's text): "font-size: v" and "font: …", in any case.
template <typename F>
void for_each_css_size(std::string_view css, F&& visit) {
  const std::string s = lower_ascii(css);
  std::size_t at = 0;
  while ((at = s.find("font", at)) != std::string::npos) {
    std::size_t i = at + 4;
    bool shorthand = true;
    if (s.compare(i, 5, "-size") == 0) {
      i += 5;
      shorthand = false;
    }
    at = i;
    while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '"' || s[i] == '\'')) ++i;
    if (i >= s.size() || (s[i] != ':' && s[i] != '=')) continue;
    ++i;
    const std::size_t end = s.find_first_of(";}<>\"'", i) == i ? s.find_first_of(";}<>", i + 1)
                                                                : s.find_first_of(";}<>\"'", i);
    const std::string_view value = std::string_view(s).substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (std::optional<FontSize> size = shorthand ? read_font_shorthand(value) : read_size(value)) visit(*size);
  }
}

struct SheetSizes {
  double largest_px = 0;  // largest absolute size a sheet may set
  double factor = 0;      // largest factor a sheet may set, 0 for none
  bool bad = false;

  void add(const FontSize& size) {
    if (size.bad) bad = true;
    else if (size.relative) factor = std::max(factor, size.value);
    else largest_px = std::max(largest_px, size.value);
  }
};

class SizeWalk {
 public:
  SizeWalk(const SheetSizes& sheets, double root_px) : sheets_(sheets), root_px_(root_px) {}

  // The largest size any element can take, or infinity.
  double run(const pugi::xml_node& root) {
    visit(root, root_px_, 0);
    return bad_ ? INFINITY : largest_;
  }

 private:
  void visit(const pugi::xml_node& node, double parent_px, int depth) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      // Deeper trees are refused before the walk; a bound all the same.
      if (depth > kMaxSvgDepth) {
        bad_ = true;
        return;
      }
      // The element's own sizes (attribute and style attribute; whichever
      // wins, the larger is the bound), else the parent's.
      double own = -1;
      const auto apply = [&](const FontSize& size) {
        if (size.bad) bad_ = true;
        else own = std::max(own, size.relative ? parent_px * size.value : size.value);
      };
      if (const pugi::xml_attribute a = child.attribute("font-size"))
        if (std::optional<FontSize> size = read_size(a.value())) apply(*size);
      if (const pugi::xml_attribute a = child.attribute("style")) for_each_css_size(a.value(), apply);
      double px = own >= 0 ? own : parent_px;
      // A sheet's rule may match this element.
      px = std::max(px, sheets_.largest_px);
      if (sheets_.factor > 0) px = std::max(px, parent_px * sheets_.factor);
      largest_ = std::max(largest_, px);
      if (bad_ || largest_ >= kLargestTextPx) return;
      visit(child, px, depth + 1);
    }
  }

  const SheetSizes& sheets_;
  double root_px_;
  double largest_ = 0;
  bool bad_ = false;
};

// Whether an element nests deeper than kMaxSvgDepth levels below the root
// element; walked without recursion, as the tree may be of any depth.
bool nests_too_deep(const pugi::xml_document& doc) {
  int depth = -1;  // the root element's is 0
  pugi::xml_node node = doc.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      if (++depth > kMaxSvgDepth) return true;
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        continue;
      }
      --depth;
    }
    // The next node after this one and its descendants.
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node && node.type() == pugi::node_element) --depth;
    }
    if (node) node = node.next_sibling();
  }
  return false;
}

bool reuses_elements(const pugi::xml_node& root) {
  return !root.select_nodes("//*[local-name()='use' or local-name()='tref']").empty();
}

// The document type declares an entity: librsvg's XML reader expands
// internal entities nested in one another and leaks what it expanded, and
// the drawing's other readers here never expand one. Read from the tree's
// document type when the tree was read, else from the whole text.
constexpr std::string_view kEntitiesRefused = "the drawing declares entities (<!ENTITY>), which are not read";
bool declares_entities(std::string_view text, const pugi::xml_document& doc, bool parsed) {
  if (!parsed) return text.find("<!ENTITY") != std::string_view::npos;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype && std::string_view(n.value()).find("<!ENTITY") != std::string_view::npos)
      return true;
  return false;
}

bool text_sizes_drawable(std::string_view text, const pugi::xml_document& doc, bool parsed) {
  SheetSizes sheets;
  if (!parsed) {
    // Not read here (librsvg may still read it): every declaration in the
    // text counts, for every element.
    for_each_css_size(text, [&](const FontSize& s) { sheets.add(s); });
    if (sheets.bad) return false;
    const double depth = static_cast<double>(std::count(text.begin(), text.end(), '<'));
    const double base = std::max({kMediumPx, kLargestKeywordPx, sheets.largest_px});
    return std::log(base) + depth * std::log(std::max(1.0, sheets.factor)) < std::log(kLargestTextPx);
  }
  // Style sheets and the document type's entities may apply anywhere.
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype) for_each_css_size(n.value(), [&](const FontSize& s) { sheets.add(s); });
  for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='style']/text()"))
    for_each_css_size(n.node().value(), [&](const FontSize& s) { sheets.add(s); });
  if (sheets.bad || sheets.largest_px >= kLargestTextPx) return false;

  double root_px = kMediumPx;
  double largest = SizeWalk(sheets, root_px).run(doc);
  if (reuses_elements(doc)) {
    // A reused element takes the size of where it is used, which may be
    // the largest size of the document: walked again from there until the
    // bound settles (or is too large).
    for (int pass = 0; pass < 8 && largest < kLargestTextPx && largest > root_px; ++pass) {
      root_px = largest;
      largest = SizeWalk(sheets, root_px).run(doc);
    }
    if (largest > root_px && largest < kLargestTextPx) largest = INFINITY;
  }
  return largest < kLargestTextPx;
}

}  // namespace

std::optional<std::string> svg_refusal(Bytes bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  pugi::xml_document doc;
  const bool parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
  if (declares_entities(text, doc, parsed)) return std::string(kEntitiesRefused);
  if (parsed && nests_too_deep(doc)) return fmt::format("elements nest deeper than {} levels", kMaxSvgDepth);
  if (std::optional<std::string> refused = detail::svg_reference_refusal(text, doc, parsed)) return refused;
  if (!text_sizes_drawable(text, doc, parsed)) return "text in the drawing could be set too large to draw";
  return std::nullopt;
}

}  // namespace qw::images
