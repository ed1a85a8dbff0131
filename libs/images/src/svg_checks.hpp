#pragma once
// Checks made on an SVG's tree before librsvg reads it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace qw::images::detail {

// Why the document's references may not be given to librsvg: they chain
// deeper than kMaxSvgReferenceDepth or repeat its elements more than
// kMaxSvgExpandedElements times or apply more than kMaxSvgFilterPrimitives
// filter primitives, or they can't be followed here (the text
// did not parse); nothing when they may. A document type that declares
// entities is refused before this is asked.
std::optional<std::string> svg_reference_refusal(std::string_view text, const pugi::xml_document& doc, bool parsed);

// The most primitives one filter element of the document holds.
std::size_t svg_largest_filter(const pugi::xml_document& doc);

}  // namespace qw::images::detail
