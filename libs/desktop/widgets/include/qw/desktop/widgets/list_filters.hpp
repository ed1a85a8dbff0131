#pragma once
// The small list rules panels and dialogs share: which font families are
// hidden, which glyphs a search finds, which layers the layer options hide,
// which modified link a story shows, which saved panel states are kept, and
// the texts of XML problems and style settings. (The order the interface
// fonts try system fonts in is the shell's: interface_fonts.hpp.) Each is a
// pure function of its input; those that filter in place keep the order of
// what they keep. A missing JSON member, or one of another type than the
// rule asks for, never matches.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/widgets/pickers.hpp"

namespace qw::desktop {

// The text lower-cased by Unicode's full rules ("ÉTÉ" → "été"); a text
// ICU cannot convert comes back unchanged.
std::string lower_case(std::string_view text);

// Whether a list row is found by a search already lower-cased: an empty
// search finds every row, another one a row either of whose texts,
// lower-cased, holds it.
bool matches_search_text(std::string_view lower_search, std::string_view first, std::string_view second);

// Drops the families whose name begins with "." (an empty name stays).
void drop_hidden_font_families(std::vector<FontFamilyEntry>& families);

// Whether a glyph is found by the glyphs panel's search: the code point the
// panel read from the search equals it; or the search holds the character;
// or its code in upper-case hexadecimal, at least four digits, holds the
// search in ASCII upper case (so an empty search finds every glyph).
bool glyph_matches_search(char32_t glyph, std::string_view search, std::optional<char32_t> searched_code);

// The "name" of every row of the layer options' "layers" whose "visible" is
// exactly false (null for a row without a name), in row order.
std::vector<json::Value> hidden_layer_names(const json::Value& layers);


// "path: message" for every problem of an XML validation, in order.
std::vector<std::string> xml_problem_texts(const json::Value& problems);

// "label: value" for each attribute of a style's own settings, in key
// order, the label and value texts given by the caller (translated).
std::vector<std::string> style_setting_texts(
    const json::Value& attributes, const std::function<std::string(std::string_view key)>& label,
    const std::function<std::string(const json::Value&)>& value);

}  // namespace qw::desktop
