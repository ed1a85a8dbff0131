#pragma once
// The part writers of the IDML export and the writers they share. Each
// appends its elements to a parent element of the part being built (the
// trees live in the pugixml document of that part).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "attr_names.hpp"
#include "context.hpp"
#include "qw/idml/export.hpp"
#include "qw/base/geom.hpp"
#include "qw/doc/document.hpp"

namespace qw::idml {

// ---- stories ----
void write_story(ExportContext& ctx, XmlElement parent, const doc::Story& story);
// One ParagraphStyleRange per paragraph, appended to the parent.
void write_story_content(ExportContext& ctx, XmlElement parent, const doc::Story& story);

// ---- attribute writers ----
void write_para_attrs(ExportContext& ctx, XmlElement element, PropertyList& props, const doc::ParaAttrs& attrs,
                      std::optional<std::string_view> base_style);
void write_char_attrs(ExportContext& ctx, XmlElement element, PropertyList& props, const doc::CharAttrs& attrs);

// ---- styles ----
std::string write_styles_part(ExportContext& ctx);
std::string stroke_type_reference(const doc::StrokeType& type);
void write_edge_stroke(const ExportContext& ctx, XmlElement element, const StrokeAttrNames& names,
                       const doc::CellStroke& stroke);
void write_cell_styles(ExportContext& ctx, XmlElement parent, const doc::Styles& styles);
void write_table_styles(ExportContext& ctx, XmlElement parent, const doc::Styles& styles);

// ---- spreads and page items ----
XmlElement write_spread(ExportContext& ctx, XmlElement parent, const doc::Spread& spread, bool is_parent,
                        std::uint64_t first_page_index);
XmlElement write_margin_preference(XmlElement parent, const doc::Page& page);
XmlElement write_page_item(ExportContext& ctx, XmlElement parent, const doc::Item& item, const Transform& xf);
void write_stroke_attributes(const ExportContext& ctx, XmlElement element, const doc::Stroke& stroke);
XmlElement write_text_frame_preference(XmlElement parent, const doc::TextFrameOptions& options,
                                       std::string_view column_rule_ref);
std::string format_item_transform(const Transform& xf);
XmlElement write_placed_graphic(ExportContext& ctx, XmlElement parent, const doc::Asset& asset,
                                const doc::Graphic& graphic);
std::string encode_base64_lines(std::span<const std::uint8_t> bytes);
std::string link_resource_uri(const doc::Asset& asset);

// ---- tables ----
// `composed` holds the height each row has on the page (0 where it is not
// placed): a row is written as at least that tall.
XmlElement write_table(ExportContext& ctx, XmlElement parent, const doc::Table& table,
                       std::span<const double> composed = {});

// ---- resource parts ----
void write_graphic_part(ExportContext& ctx, XmlElement root);
void write_fonts_part(ExportContext& ctx, XmlElement root);
void write_preferences_part(ExportContext& ctx, XmlElement root);

// ---- designmap ----
std::string write_designmap(ExportContext& ctx, std::span<const PackagePart> parents,
                            std::span<const PackagePart> spreads, std::span<const PackagePart> stories);
void write_xref_format_elements(XmlElement parent, const std::vector<doc::XrefFormat>& formats);
void write_index(ExportContext& ctx, XmlElement parent);
std::string index_topic_id(std::span<const std::string> path);

}  // namespace qw::idml
