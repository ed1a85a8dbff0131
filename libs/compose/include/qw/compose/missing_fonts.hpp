#pragma once
// The font families that a document's text is set in and that are not
// installed: its text is drawn in the fallback face then.
#include <string>
#include <vector>

#include "qw/doc/document.hpp"

namespace qw::compose {

// In order of first use; a composite font counts through its entries. Only
// families of characters count: a style that names a family no text is set
// in, or the format of an empty paragraph, is no use of it.
std::vector<std::string> missing_font_families(const doc::Document& document);

}  // namespace qw::compose
