#pragma once
// The language a document was made in, as its text's language records it:
// a document made in the German interface has German text, and what is
// made in it later (a style, a cell style) is named in German whatever
// language the interface speaks then.
#include <string>
#include <string_view>

namespace qw::doc {
struct Document;
}

namespace qw::desktop {

struct AppState;

// The text language a document made in the interface language `code` is
// given ("German: 2006 Reform" for "de"); empty for English and for a code
// the interface does not offer.
std::string_view text_language_of_interface(std::string_view code);
// The interface language whose words name what is made in the document:
// the one its [Basic Paragraph]'s text language belongs to ("de" for
// "German: Swiss 2006 Reform"); empty (English) for any other.
std::string_view document_naming_language(const doc::Document& document);
// The name `english` ("Cell Style 1") in the words of the active
// document's language; as it is without a document.
std::string new_object_name(const AppState& state, std::string_view english);
// Registers with the engine the words it names what it makes unnamed in
// ("Text Field 1", "Layer 2"): each document's naming language's.
void install_new_name_lookup();

}  // namespace qw::desktop
