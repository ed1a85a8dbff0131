/*
 * Works out the attributes that apply to paragraphs and runs from named styles and local
 * overrides. A style's based_on links are followed to the root and the chain is then applied from
 * the root down, so the more specific setting wins. Paragraphs start from the built-in defaults,
 * while runs start from a base the caller passes in, such as the character half of a resolved
 * paragraph.
 */
#include "qw/doc/style_resolve.hpp"

#include <algorithm>
#include <string>

#include "qw/doc/attr_ops.hpp"

namespace qw::doc {

namespace {

template <class Style>
const Style* find_first(const std::vector<Style>& list, std::string_view name) {
  // With duplicate names the first entry wins. The pointer leads into the list, so it is good only
  // while the list stays unchanged.
  for (const Style& s : list)
    if (s.name == name) return &s;
  return nullptr;
}

template <class Style>
std::vector<const Style*> style_chain(const std::vector<Style>& list, std::string_view name) {
  std::vector<const Style*> chain;
  const Style* current = find_first(list, name);
  while (current) {
    // Stops at a name already visited, since styles may be based on each other in a circle. If A
    // is based on B and B on A, the walk collects A and B and ends.
    const bool seen = std::any_of(chain.begin(), chain.end(),
                                  [&](const Style* s) { return s->name == current->name; });
    if (seen) break;
    chain.push_back(current);
    if (!current->based_on) break;
    const Style* parent = find_first(list, *current->based_on);
    // A missing parent or a chain at its limit ends the walk without an error, and the styles
    // found so far still count.
    if (!parent || chain.size() >= kMaxStyleChain) break;
    current = parent;
  }
  // Collected from the style up to its root, but needed root first, so that later styles override
  // earlier ones.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

std::vector<const ParagraphStyle*> paragraph_style_chain(const Styles& styles,
                                                         std::string_view name) {
  return style_chain(styles.paragraph, name);
}

std::vector<const CharacterStyle*> character_style_chain(
    const std::vector<CharacterStyle>& styles, std::string_view name) {
  return style_chain(styles, name);
}

ResolvedParagraph resolve_paragraph_attrs(const Styles& styles, const ParaFormat& paragraph) {
  ResolvedParagraph out{default_para_props(), default_char_props()};
  for (const ParagraphStyle* style : paragraph_style_chain(styles, paragraph.style)) {
    apply_para_attrs(out.para, style->para);
    apply_char_attrs(out.chars, style->chars);
  }
  // The paragraph's own settings come last and beat every style.
  apply_para_attrs(out.para, paragraph.para);
  apply_char_attrs(out.chars, paragraph.chars);
  return out;
}

namespace {

CharProps resolve_run(const Styles& styles, const CharProps& base, std::string_view style,
                      const CharAttrs& over) {
  CharProps out = base;
  for (const CharacterStyle* s : character_style_chain(styles.character, style))
    apply_char_attrs(out, s->chars);
  apply_char_attrs(out, over);
  return out;
}

}  // namespace

CharProps resolve_char_attrs(const Styles& styles, const CharProps& base, const CharRun& run) {
  return resolve_run(styles, base, run.format->style, run.format->over);
}

CharProps resolve_char_attrs(const Styles& styles, const CharProps& base,
                             const CharFormat& format) {
  return resolve_run(styles, base, format.style, format.over);
}

ResolvedParagraph resolve_paragraph_style(const Styles& styles, std::string_view name) {
  // Only the name is set, so nothing local overrides the style chain.
  ParaFormat format;
  format.style = std::string(name);
  return resolve_paragraph_attrs(styles, format);
}

CharAttrs resolve_character_style(const Styles& styles, std::string_view name) {
  // Starts empty instead of from the defaults, so the result holds only what the chain sets.
  CharAttrs out;
  for (const CharacterStyle* s : character_style_chain(styles.character, name))
    merge_char_attrs(out, s->chars);
  return out;
}

const ParagraphStyle* find_paragraph_style(const std::vector<ParagraphStyle>& styles,
                                           std::string_view name) {
  return find_first(styles, name);
}

const ExportTag* style_export_tag(const Styles& styles, std::string_view name, bool character) {
  // The prefix keeps a paragraph style and a character style of the same name apart: "p:Title" and
  // "c:Title" are different keys.
  std::string key = character ? "c:" : "p:";
  key += name;
  auto it = styles.export_tags.find(key);
  return it == styles.export_tags.end() ? nullptr : &it->second;
}

}  // namespace qw::doc
