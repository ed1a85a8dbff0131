#pragma once
// Adding to the document's list of hyperlinks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/doc/document.hpp"

namespace qw::doc {

// One hyperlink per source, each with a new id, the given name or else
// "Page N" (page destinations) or the address; returns the new ids.
std::vector<std::uint64_t> add_hyperlinks(Document& document, const std::vector<HyperlinkSource>& sources,
                                          const HyperlinkDest& dest, const std::optional<std::string>& name);

}  // namespace qw::doc
