#pragma once
// Based-on chains of styles and the resolution of the effective attributes
// of paragraphs and character runs: root defaults, then the paragraph style
// chain (root first), the paragraph's own overrides, the character style
// chain and the run's overrides. Nothing is cached.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"

namespace qw::doc {

// A chain holds at most this many styles.
inline constexpr std::size_t kMaxStyleChain = 32;

// Root ancestor first, the named style last; empty when no style has the
// name. A cycle is cut where a name repeats; a missing parent ends the chain.
std::vector<const ParagraphStyle*> paragraph_style_chain(const Styles& styles,
                                                         std::string_view name);
std::vector<const CharacterStyle*> character_style_chain(
    const std::vector<CharacterStyle>& styles, std::string_view name);

struct ResolvedParagraph {
  ParaProps para;
  CharProps chars;  // what every run of the paragraph starts from
  bool operator==(const ResolvedParagraph&) const = default;
};

ResolvedParagraph resolve_paragraph_attrs(const Styles& styles, const ParaFormat& paragraph);
// `base` is the paragraph's resolved CharProps.
CharProps resolve_char_attrs(const Styles& styles, const CharProps& base, const CharRun& run);
CharProps resolve_char_attrs(const Styles& styles, const CharProps& base, const CharFormat& format);

// A paragraph of that style without overrides.
ResolvedParagraph resolve_paragraph_style(const Styles& styles, std::string_view name);
// The union of what a character style and its ancestors set; no defaults.
CharAttrs resolve_character_style(const Styles& styles, std::string_view name);

const ParagraphStyle* find_paragraph_style(const std::vector<ParagraphStyle>& styles,
                                           std::string_view name);
// The export tag stored under "p:<name>" or "c:<name>".
const ExportTag* style_export_tag(const Styles& styles, std::string_view name, bool character);

}  // namespace qw::doc
