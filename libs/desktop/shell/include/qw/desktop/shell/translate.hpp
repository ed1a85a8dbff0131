#pragma once
// Interface texts are written in English in the program and translated at
// the moment they are drawn, through one lookup into tables compiled in.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct AppState;

// The text to show for `english` in the interface language `language` (the
// empty code is English): a view of static translated text, or `english`
// itself when there is no translation. Codes are compared exactly ("DE" and
// "pt-BR" are not languages). After a language's first use the lookup is one
// or two hash probes and allocates nothing.
std::string_view translate_ui_text(std::string_view language, std::string_view english);
// The same in the state's interface language: the helper every bar, panel
// and dialog draws its texts through.
std::string_view tr(const AppState& state, std::string_view english);
// Whether the language's tables translate `english`, asked without the
// lookup's record of the texts it lacks.
bool has_translation(std::string_view language, std::string_view english);
// The texts with placeholders, "{}" or named ("Relinked {count}"), that the
// language's tables translate, the longest first: the templates a message
// made from one can be told by.
std::span<const std::string_view> translated_templates(std::string_view language);

// The interface language the window's frames are drawn in, for the
// widgets drawn without the application state (a spin box's arrows); the
// frame update sets it.
void set_window_language(uikit::Window& window, std::string_view language);
std::string_view window_language(uikit::Window& window);

// Registers the lookup with the toolkit, for the words it hands to
// assistive technology itself (the actions' names): each in the language
// the window's frames are drawn in.
void install_access_text_lookup();

// The kind of list a name of the document's is shown in, which decides
// its built-in names.
enum class NameList : unsigned char {
  kStyles,       // paragraph and character styles: "[Basic Paragraph]", "[No Paragraph Style]", "[None]"
  kSwatches,     // "[None]", "[Registration]", "[Paper]", "[Black]"
  kTableStyles,  // table and cell styles: "[Basic Table]", "[None]"
  kObjectStyles, // "[None]", "[Basic Graphics Frame]", "[Basic Text Frame]", "[Basic Grid]"
  kParents,      // parent pages: "[None]", and the name a new parent is given, "Parent"
};

// A name as the interface shows it in a list of `kind`: one of the list's
// built-in names translated; any other as it was named, a user's name
// that reads like another bracketed interface text ("[Preview]") too.
std::string_view shown_name(std::string_view language, std::string_view name, NameList kind);
// The name a text typed or shown in a list of `kind` stands for: the
// built-in name whose translation it is ("[Schwarz]" is "[Black]" in
// German), any other text as it is.
std::string_view stored_name(std::string_view language, std::string_view shown, NameList kind);

// A parent page as the interface shows it: its prefix, "-" and its name,
// the name a new parent is given translated ("A-Parent" reads
// "A-Musterseite" in German).
std::string shown_parent_name(std::string_view language, std::string_view prefix, std::string_view name);
// A document's title as the interface shows it: the title a new document
// is given, "Untitled-" and its number, in the interface's words
// ("Unbenannt-1"); any other as it is.
std::string shown_document_title(std::string_view language, std::string_view title);

// A translated text with each "{name}" in it (each "{}" for an empty
// name) filled with `value`: a count, a file's name.
std::string fill_placeholder(std::string text, std::string_view name, std::string_view value);

// Every character the translations of `language` show, each once, in
// ascending order (the interface fonts make sure they have a glyph).
std::u32string translation_characters(std::string_view language);

// Whether the interface language reads from the right (Arabic, Hebrew):
// its bars, panels and drop-down faces are then mirrored.
bool right_to_left_language(std::string_view code);

struct InterfaceLanguage {
  std::string_view code;
  std::string_view name;  // in its own language
};

// The languages the interface offers, in the language menu's order.
const std::array<InterfaceLanguage, 11>& interface_languages();

}  // namespace qw::desktop
