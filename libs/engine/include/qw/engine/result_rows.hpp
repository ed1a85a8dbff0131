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

namespace qw::engine {

// Each contour scaled by (sx, sy), mapped through the graphic's transform
// and closed as a sub-path of corner anchors.
std::vector<doc::SubPath> contours_to_subpaths(const std::vector<std::vector<Point>>& contours, double sx, double sy,
                                               const Transform& graphic);
// Copies of the pasted items with their transforms put inside the frame:
// frame · translate(offset) · item.
std::vector<doc::ItemRef> place_into_frame(const std::vector<doc::ItemRef>& items, const Transform& frame,
                                           Point offset);
// The transition of each exported page, or nothing.
std::vector<std::optional<doc::PageTransition>> page_transition_records(const doc::Document& doc,
                                                                        const std::vector<std::size_t>& pages);
std::string missing_alt_text_warning(std::string_view name);
std::string document_fonts_warning(std::string_view warning);

struct TocEntryRow {
  std::uint32_t level = 1;
  std::string text;
  std::string page;
};
std::vector<json::Value> toc_entry_rows(const std::vector<TocEntryRow>& entries);
// The generated level styles that no paragraph style of the document names.
std::vector<doc::ParagraphStyle> missing_toc_level_styles(const std::vector<doc::ParagraphStyle>& generated,
                                                          const std::vector<doc::ParagraphStyle>& existing);
struct PdfLayer {
  std::string name;
  bool visible_by_default = true;
};
// {default, name, visible}: with hidden names given, visible unless named.
std::vector<json::Value> pdf_layer_rows(const std::vector<PdfLayer>& layers, const std::vector<std::string>& hidden);
// Each entry object gains "uid".
std::vector<json::Value> recovery_entry_rows(std::vector<std::pair<std::uint64_t, json::Value>> entries);
// (paragraph style or none, trimmed text) per (element name, text).
std::vector<std::pair<std::optional<std::string>, std::string>> styled_xml_paragraphs(
    const std::vector<std::pair<std::string, std::string>>& elements,
    const std::vector<std::pair<std::string, std::string>>& tag_to_style);
// The element names among the tokens of a content model.
std::vector<std::string> content_model_names(const std::vector<std::string>& tokens);
// "com{n}" or "lpt{n}", ignoring letter case.
bool reserved_device_name(std::string_view name, int digit);

}  // namespace qw::engine
