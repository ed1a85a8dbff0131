#pragma once
// Adding to the document's list of hyperlinks, and the web links an
// export may carry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/document.hpp"

namespace qw::doc {

// One hyperlink per source, each with a new id, the given name or else
// "Page N" (page destinations) or the address; returns the new ids.
std::vector<std::uint64_t> add_hyperlinks(Document& document, const std::vector<HyperlinkSource>& sources,
                                          const HyperlinkDest& dest, const std::optional<std::string>& name);

// Whether a web link may be exported: an http, https or mailto address
// (not a script, a file or a program to launch).
bool allowed_link_url(std::string_view url);

// The address an export links a hyperlink's text to: its URL, or
// "mailto:" and its address; none for a page destination and for an
// address of any other scheme.
std::optional<std::string> exported_link_address(const HyperlinkDest& dest);

}  // namespace qw::doc
