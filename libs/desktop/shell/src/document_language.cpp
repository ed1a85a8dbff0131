/*
 * Links interface languages with the text languages of documents, so that new objects can be named
 * in the language of the document they are made in. The pairing table is read in both directions:
 * from interface code to text language, and from the language of a document's basic paragraph
 * style back to a code. That code then drives the translation of English names, both for the
 * active document and through the lookup registered with the engine.
 */
#include "qw/desktop/shell/document_language.hpp"

#include <array>
#include <utility>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/story.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/new_names.hpp"

namespace qw::desktop {

namespace {

// Each interface language, the text language the Character panel names
// for it, and the language tag's first part.
struct Pairing {
  std::string_view code, text_language, subtag;
};
constexpr std::array<Pairing, 10> kPairings = {{
    {"de", "German: 2006 Reform", "de"},
    {"fr", "French", "fr"},
    {"es", "Spanish", "es"},
    {"ja", "Japanese", "ja"},
    {"zh", "Chinese: Simplified", "zh"},
    {"ar", "Arabic", "ar"},
    {"pt-br", "Portuguese: Brazilian", "pt"},
    {"it", "Italian", "it"},
    {"uk", "Ukrainian", "uk"},
    {"ka", "Georgian", "ka"},
}};

}  // namespace

// A code without a pairing gives an empty view. The result otherwise points into the constant
// table and stays valid.
std::string_view text_language_of_interface(std::string_view code) {
  for (const Pairing& p : kPairings)
    if (p.code == code) return p.text_language;
  return {};
}

std::string_view document_naming_language(const doc::Document& document) {
  std::string_view language;
  // The loop does not stop at a match, so if several styles bear the name, the last one with a
  // language counts.
  for (const doc::ParagraphStyle& style : document.styles->paragraph)
    if (style.name == doc::kBasicParagraph && style.chars.language) language = *style.chars.language;
  if (language.empty()) return {};
  // The full name is tried before the tag, so "Portuguese: Brazilian" gives "pt-br" directly.
  for (const Pairing& p : kPairings)
    if (p.text_language == language) return p.code;
  // Another variety of one of them ("French: Canadian", "Chinese:
  // Traditional"), by its tag, or by its first word where it has none.
  std::string_view subtag;
  if (std::optional<std::string_view> tag = doc::parse_language(language)) subtag = doc::primary_language_subtag(*tag);
  else if (language.starts_with("Chinese")) subtag = "zh";
  // An empty subtag equals none in the table, so a language that could not be resolved falls
  // through to the empty result.
  for (const Pairing& p : kPairings)
    if (p.subtag == subtag) return p.code;
  return {};
}

std::string new_object_name(const AppState& state, std::string_view english) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  // With no document there is no language to go by, and the English name is kept.
  if (!slot || !slot->document) return std::string(english);
  return std::string(translate_ui_text(document_naming_language(*slot->document), english));
}

void install_new_name_lookup() {
  engine::register_new_name_lookup([](const doc::Document& document, std::string_view english) {
    return std::string(translate_ui_text(document_naming_language(document), english));
  });
}

}  // namespace qw::desktop
