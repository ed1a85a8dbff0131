#pragma once
// Composite fonts in shaping: one font name standing for several real
// fonts, chosen per character, each with its own size, scaling and
// baseline correction.
#include <string_view>

#include "qw/doc/char_attrs.hpp"
#include "qw/doc/composite_font.hpp"
#include "qw/doc/styles.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

// The composite font a family names (leading "CompositeFont/" prefixes
// removed), or nothing.
const doc::CompositeFont* find_composite_font(const doc::Styles& styles, std::string_view family);

// The last entry listing `c`, else the first base entry (empty
// characters), else nothing.
const doc::CompositeFontEntry* composite_entry_for_char(const doc::CompositeFont& font, char32_t c);

// The attributes of characters served by `entry`; unchanged without one.
doc::CharProps apply_composite_entry(const doc::CharProps& attrs, const fonts::FontResolver& resolver,
                                     const doc::CompositeFontEntry* entry);

}  // namespace qw::compose
