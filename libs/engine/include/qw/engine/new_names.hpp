#pragma once
// The names the engine gives what it makes unnamed ("Text Field 1", "Layer
// 2", "Cell Style 1") are in the words of the language the document was
// made in, as a user of that language expects them. The engine has no
// tables of its own: the program registers its lookup once, at start, and
// is given the document and the English. Without one, the English.
#include <cstdint>
#include <string>
#include <string_view>

namespace qw::doc {
struct Document;
}

namespace qw::engine {

using NewNameLookup = std::string (*)(const doc::Document& document, std::string_view english);
void register_new_name_lookup(NewNameLookup lookup);

// `english` ("Layer", "Cell Style 1") in the words of the document's
// language.
std::string new_name_words(const doc::Document& document, std::string_view english);
// `english` ("Layer") in those words, a space and `number`: "Ebene 2".
std::string numbered_new_name(const doc::Document& document, std::string_view english, std::uint64_t number);

}  // namespace qw::engine
