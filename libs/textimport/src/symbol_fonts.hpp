#pragma once
// Characters of the symbol fonts that Word documents name (Symbol,
// Wingdings): their code points are the font's own slots, which text fonts
// do not draw, so they are read as the Unicode characters they show.
#include <optional>
#include <string_view>

namespace qw::textimport {

enum class SymbolFont : unsigned char { kNone, kSymbol, kWingdings, kOther };

// Which symbol font a font name is, by the whole name without regard to
// ASCII case: "Symbol", "Wingdings"; "Webdings", "Wingdings 2" and
// "Wingdings 3" as symbol fonts without a table here; kNone for any other
// face, one whose name merely holds "Symbol" too.
SymbolFont symbol_font_of(std::string_view font_name);

// The slot of a symbol-font character: Word writes them either as the
// slot itself or moved into the private-use range U+F000 to U+F0FF.
char32_t symbol_slot(char32_t c);

// The Unicode character the slot shows in the Symbol font (the Greek
// letters, mathematical signs and arrows of its encoding); none for an
// unassigned slot or one that holds a piece of a larger glyph.
std::optional<char32_t> symbol_font_char(char32_t slot);
// The same for the Wingdings slots that have a Unicode character.
std::optional<char32_t> wingdings_char(char32_t slot);

}  // namespace qw::textimport
