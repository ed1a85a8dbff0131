#pragma once
// The names of styles and swatches: a free name for a new record, and the
// rename of a paragraph or character style with every use of it. These
// work on a copy of a document that the calling command owns.
#include <span>
#include <string>
#include <string_view>

#include "qw/doc/document.hpp"

namespace qw::commands {

enum class TextStyleKind { kParagraph, kCharacter };

// The wanted name when no entry bears it, else "<wanted> N" for the first
// free N from 2 on (never "<wanted> copy" in practice).
std::string unique_paragraph_style_name(std::span<const doc::ParagraphStyle> styles, std::string_view wanted);
std::string unique_character_style_name(std::span<const doc::CharacterStyle> styles, std::string_view wanted);
std::string unique_text_style_name(const doc::Styles& styles, TextStyleKind kind, std::string_view wanted);
std::string unique_object_style_name(std::span<const doc::ObjectStyle> styles, std::string_view wanted);
std::string unique_swatch_name(std::span<const doc::Swatch> swatches, std::string_view wanted);

// Every style of the kind named `old` takes the name `renamed`, then every
// use of `old` follows (replace_style_uses).
void rename_style(doc::Document& document, TextStyleKind kind, std::string_view old, std::string_view renamed);

// Every use of style `old` becomes a use of `replacement`: based-on links
// (a style named `replacement` that was based on `old` takes `old`'s own
// parent instead), next styles, object styles' paragraph style, the
// character styles of drop caps, nested, line and GREP styles, the footnote
// reference style, and the text of every story with its footnotes and
// table cells. Only stories that use the name are copied and bumped.
void replace_style_uses(doc::Document& document, TextStyleKind kind, std::string_view old,
                        std::string_view replacement);

// Whether the story (its footnotes and cells included) names the style.
bool story_uses_style(const doc::Story& story, TextStyleKind kind, std::string_view name);

}  // namespace qw::commands
