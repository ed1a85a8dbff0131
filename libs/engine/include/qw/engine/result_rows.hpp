#pragma once
// Routines that single commands apply to every element of a list while
// building their results: JSON rows of listing commands, geometric
// conversions, warning lines and steps of the XML import and DTD handling.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/index_gen.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/geom/curve_path.hpp"

namespace qw::engine {

// Each contour scaled by (sx, sy), mapped through the graphic's transform
// and closed as a sub-path of corner anchors.
std::vector<doc::SubPath> contours_to_subpaths(const std::vector<std::vector<Point>>& contours, double sx, double sy,
                                               const Transform& graphic);
// Copies of the pasted items with their transforms put inside the frame:
// frame · translate(offset) · item.
std::vector<doc::ItemRef> place_into_frame(const std::vector<doc::ItemRef>& items, const Transform& frame,
                                           Point offset);
// One outline of outlined text with the paint of its characters.
struct TextOutline {
  geom::CurvePath path;
  std::string fill_swatch = "[Black]";
  float fill_tint = 1.0f;
  std::string stroke_swatch = "[None]";
  double stroke_weight = 1;
  float stroke_tint = 1.0f;
  bool stroke_behind_fill = false;  // the text's stroke lay behind its fill: outside the outline's edge
};
// A new path item per outline, in order, each taking the next id of the
// document (which is raised), the layer and the transform of the text.
std::vector<doc::ItemRef> outline_items(doc::Document& doc, LayerId layer, const std::vector<TextOutline>& outlines,
                                        const Transform& xf);
// A block of table cells as command results carry it: {"c0", "c1", "r0",
// "r1"}, every key written.
json::Value cell_range_to_value(const doc::CellRange& range);
std::string missing_alt_text_warning(std::string_view name);
std::string document_fonts_warning(std::string_view warning);
// `warnings` added to the answer's "warnings" list (made when it has none;
// an answer of null becomes an object); nothing when there are none.
void add_answer_warnings(json::Value& answer, std::vector<std::string> warnings);

// {id, page, ppi} per item that places `asset`: page is the page number
// text of the page under the item (null off every page), ppi the effective
// resolution of a raster image (null when it cannot be computed).
std::vector<json::Value> link_use_rows(const doc::Document& doc, const doc::Asset& asset,
                                       const std::vector<std::uint64_t>& ids);

struct TocEntryRow {
  std::uint32_t level = 1;
  std::string text;
  std::string page;
};
std::vector<json::Value> toc_entry_rows(const std::vector<TocEntryRow>& entries);
// The generated styles (title and levels) that no paragraph style of the
// document names, in the order generated.
std::vector<doc::ParagraphStyle> missing_toc_level_styles(const std::vector<doc::ParagraphStyle>& generated,
                                                          const std::vector<doc::ParagraphStyle>& existing);
struct PdfLayer {
  std::string name;
  bool visible_by_default = true;
};
// {default, name, visible}: with hidden names given, visible unless named.
std::vector<json::Value> pdf_layer_rows(const std::vector<PdfLayer>& layers, const std::vector<std::string>& hidden);
// An index marker found in a story, with the pages it refers to.
struct IndexReferenceInfo {
  StoryId story;
  std::uint64_t pos = 0;  // byte offset of the marker
  doc::IndexRef ref;
  std::optional<doc::PageRange> pages;  // absent when the marker is not laid out
};
// {page, pos, range, story, topics} per reference, in order; page is the
// page number text of the first page, or null.
std::vector<json::Value> index_reference_rows(const doc::Document& doc, const std::vector<IndexReferenceInfo>& refs);
// Each entry object gains "uid".
std::vector<json::Value> recovery_entry_rows(std::vector<std::pair<std::uint64_t, json::Value>> entries);
// (paragraph style or none, trimmed text) per (element name, text).
std::vector<std::pair<std::optional<std::string>, std::string>> styled_xml_paragraphs(
    const std::vector<std::pair<std::string, std::string>>& elements,
    const std::vector<std::pair<std::string, std::string>>& tag_to_style);
// "&", "<", ">" and the quotation mark as entities; the apostrophe stays.
// Characters XML 1.0 forbids are dropped.
std::string escape_xml_text(std::string_view text);
// The XML content of [start, end) of a story: the plain text escaped, runs
// with an inline XML tag wrapped in that tag (adjacent runs with the same
// tag share one element; elements never nest).
std::string paragraph_xml_content(const doc::Story& story, std::size_t start, std::size_t end);
// One paragraph of a story as the XML export writes it: the tag its style
// is mapped to (none when unmapped) and its content.
struct XmlParagraphElement {
  std::optional<std::string> tag;
  std::string content;
  bool operator==(const XmlParagraphElement&) const = default;
};
// One element per paragraph range, in order; the first (style, tag) pair
// of `style_map` naming the paragraph's style gives the tag.
std::vector<XmlParagraphElement> xml_paragraph_elements(
    const doc::Story& story, const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
    const std::vector<std::pair<std::string, std::string>>& style_map);
// The transition of each exported PDF page, in their order: a page shows
// one spread (by index) and takes its first page's; none for an index past
// the spreads and for a page without one.
std::vector<std::optional<doc::PageTransition>> page_transition_records(const doc::Document& doc,
                                                                        const std::vector<std::uint64_t>& spreads);
// The element names among the tokens of a content model.
std::vector<std::string> content_model_names(const std::vector<std::string>& tokens);
// "com{n}" or "lpt{n}", ignoring letter case.
bool reserved_device_name(std::string_view name, int digit);

}  // namespace qw::engine
