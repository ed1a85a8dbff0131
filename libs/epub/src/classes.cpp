// Style names as CSS class names and the element each style exports as.
#include <algorithm>
#include <array>
#include <set>

#include <fmt/format.h>

#include "parts.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::epub {

namespace {

// Turns free-form style names into class names that fit both markup and CSS, and settles which tag
// a styled run or paragraph gets. class_slug reduces one name to lower-case ASCII; style_classes
// applies it to a list and keeps the results distinct; style_element_and_class then reads that
// map, unless an export tag supplies the class itself. class_selector covers the stylesheet side
// by escaping a class list into a selector. A requested tag outside the two lists here is ignored
// in favour of p or span.
constexpr std::array<std::string_view, 13> kParagraphElements{
    "p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "pre", "div", "aside", "blockquote", "figcaption"};
constexpr std::array<std::string_view, 12> kCharacterElements{
    "b", "i", "q", "em", "sub", "sup", "span", "code", "mark", "cite", "small", "strong"};

template <class Style>
ClassMap style_classes(const std::vector<Style>& styles) {
  ClassMap map;
  std::set<std::string> used;
  for (const Style& style : styles) {
    const std::string base = class_slug(style.name);
    std::string candidate = base;
    // Suffixes are tried against everything handed out so far, so list order decides who keeps the
    // plain slug: "Quote", "Quote 2", "quote" become quote, quote-2, quote-3.
    for (std::uint64_t n = 2; used.contains(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
    used.insert(candidate);
    map[style.name] = candidate;
  }
  return map;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string class_slug(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    const char32_t c = utf8::decode(name, i);
    if (c < 0x80 && is_ascii_letter(static_cast<char>(c)))
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    else if (c < 0x80 && is_ascii_digit(static_cast<char>(c)))
      out += static_cast<char>(c);
    else
      out += '-';
  }
  // Hyphens are trimmed at the ends only; inner runs stay, so "A & B" becomes a---b.
  const std::size_t first = out.find_first_not_of('-');
  // A name without ASCII letters or digits has nothing left, so it gets a fixed word instead of an
  // empty class.
  if (first == std::string::npos) return "basic";
  out = out.substr(first, out.find_last_not_of('-') - first + 1);
  // An unescaped CSS class name can't begin with a digit: "2nd Level" becomes s-2nd-level.
  if (is_ascii_digit(out.front())) out.insert(0, "s-");
  return out;
}

ClassMap paragraph_style_classes(const std::vector<doc::ParagraphStyle>& styles) { return style_classes(styles); }
ClassMap character_style_classes(const std::vector<doc::CharacterStyle>& styles) { return style_classes(styles); }

ElementAndClass style_element_and_class(const doc::Styles& styles, std::string_view name, bool character,
                                        const ClassMap& classes) {
  const doc::ExportTag* tag = doc::style_export_tag(styles, name, character);
  ElementAndClass out{character ? "span" : "p", {}};
  if (tag) {
    const bool allowed = character ? std::ranges::find(kCharacterElements, tag->tag) != kCharacterElements.end()
                                   : std::ranges::find(kParagraphElements, tag->tag) != kParagraphElements.end();
    if (allowed) out.element = tag->tag;
  }
  // An explicit class on the export tag wins, then the collision-free class from the map; the bare
  // slug is the last resort for names not in the map.
  if (tag && !tag->class_name.empty()) {
    out.class_name = tag->class_name;
  } else if (const auto it = classes.find(std::string(name)); it != classes.end()) {
    out.class_name = it->second;
  } else {
    out.class_name = class_slug(name);
  }
  out.class_name = strip_forbidden_chars(out.class_name);
  return out;
}

// "note wide" on p gives p.note.wide; a list with no words gives nullopt, not a bare element
// selector that would match too much.
std::optional<std::string> class_selector(std::string_view element, std::string_view class_list) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  std::string out(element);
  bool any = false;
  std::size_t i = 0;
  while (i < class_list.size()) {
    while (i < class_list.size() && is_space(class_list[i])) ++i;
    std::size_t end = i;
    while (end < class_list.size() && !is_space(class_list[end])) ++end;
    if (end == i) break;
    const std::string_view word = class_list.substr(i, end - i);
    i = end;
    any = true;
    out += '.';
    // A hyphen alone is not a valid CSS identifier, so it is written as an escape.
    if (word == "-") {
      out += "\\2d ";
      continue;
    }
    std::size_t k = 0;
    std::size_t index = 0;
    while (k < word.size()) {
      const char32_t c = utf8::decode(word, k);
      // Digits need escaping at the start of a word or right after a leading hyphen. The space
      // after the hex code ends the escape; without it, a following letter such as "a" would be
      // read as another hex digit.
      const bool leading_digit = index == 0 || (index == 1 && word.front() == '-');
      if (c >= 0x80 || (c < 0x80 && (is_ascii_letter(static_cast<char>(c)) || c == '_' || c == '-')))
        utf8::append(out, c);
      else if (c < 0x80 && is_ascii_digit(static_cast<char>(c)) && !leading_digit)
        out += static_cast<char>(c);
      else
        out += fmt::format("\\{:x} ", static_cast<std::uint32_t>(c));
      ++index;
    }
  }
  if (!any) return std::nullopt;
  return out;
}

}  // namespace qw::epub
