// The stylesheet of the reflowable exports: one rule per paragraph and
// character style, with the classes of the style class names.
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "parts.hpp"
#include "qw/base/ascii.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::epub {

namespace {

// Turns the document's styles and embedded fonts into one CSS text. build_epub_stylesheet writes
// the @font-face rules first, then a few fixed defaults, then a rule per paragraph style and per
// character style in document order. Paragraph rules are built from the resolved style, character
// rules only from what the style itself sets. Both divide sizes by the size of the basic paragraph
// style, and font_weight_and_style serves the font faces as well as the paragraph rules, so a
// style name yields the same weight in both.
std::string generic_family(const std::map<std::string, std::string>& generic_families, const std::string& family) {
  static constexpr std::array<std::string_view, 6> kKeywords{"serif",   "sans-serif", "monospace",
                                                            "cursive", "fantasy",    "system-ui"};
  // A mapped family counts only when its value is exactly one of the six keywords; any other value
  // falls through to the guess from the name.
  if (const auto it = generic_families.find(family); it != generic_families.end())
    if (std::ranges::find(kKeywords, it->second) != kKeywords.end()) return it->second;
  const std::string name = lower_ascii(family);
  auto has = [&](std::string_view s) { return name.find(s) != std::string::npos; };
  // Monospace is tested before sans-serif, so "DejaVu Sans Mono" gives monospace. The space in "
  // code" lets "Fira Code" match but not "Barcode".
  if (has("mono") || has("courier") || has(" code") || has("consol")) return "monospace";
  if (has("sans") || has("gothic") || has("grotesk") || has("grotesque") || has("helvetica") || has("arial") ||
      has("verdana"))
    return "sans-serif";
  return "serif";
}

// CSS gets one "justify" for all four justified kinds, so how they set the last line is lost. An
// exported page has no spine, so the spine-relative kinds become a fixed side: away is right,
// towards is left.
std::string_view css_align(doc::Align align) {
  switch (align) {
    case doc::Align::kCenter: return "center";
    case doc::Align::kRight:
    case doc::Align::kAwayFromSpine: return "right";
    case doc::Align::kLeftJustified:
    case doc::Align::kCenterJustified:
    case doc::Align::kRightJustified:
    case doc::Align::kFullyJustified: return "justify";
    case doc::Align::kLeft:
    case doc::Align::kTowardsSpine: break;
  }
  return "left";
}

double base_size(const doc::Document& doc) {
  const double size = doc::resolve_paragraph_style(*doc.styles, doc::kBasicParagraph).chars.size;
  // Callers divide by this value, so it is kept at 1 or more. NaN needs its own test because it
  // compares false with everything.
  return size <= 1 || std::isnan(size) ? 1 : size;
}

// Returns bare declarations, each ending in "; ", and the caller adds the selector and the braces.
std::string paragraph_rule(const doc::Document& doc, const doc::ParagraphStyle& style, double base,
                           const std::map<std::string, std::string>& generic_families) {
  const auto resolved = doc::resolve_paragraph_style(*doc.styles, style.name);
  const doc::ParaProps& p = resolved.para;
  const doc::CharProps& c = resolved.chars;
  std::string out = fmt::format("text-align: {}; ", css_align(p.align));
  double line_height = p.auto_leading;
  // Leading in points becomes a unitless factor of the style's own size, not of base: 15 on 12
  // point text gives 1.250. Otherwise auto_leading is already such a factor.
  if (c.leading.kind == doc::Leading::Kind::kPoints) line_height = c.leading.value / (c.size <= 1 ? 1 : c.size);
  // The margin order is that of CSS: top, right, bottom, left. With a base of 12, a space_before
  // of 6 is written as 0.500em.
  out += fmt::format("margin: {}em {}em {}em {}em; text-indent: {}em; line-height: {}; ",
                     css_number(p.space_before / base), css_number(p.right_indent / base),
                     css_number(p.space_after / base), css_number(p.left_indent / base),
                     css_number(p.first_line_indent / base), css_number(line_height));
  out += p.hyphenate ? "hyphens: auto; -webkit-hyphens: auto; " : "hyphens: manual; ";
  // The family is a quoted, escaped string, while the generic keyword stays bare, since in quotes
  // CSS would take it for the name of a font.
  out += fmt::format("font-family: \"{}\", {}; ", escape_css_string(c.font_family),
                     generic_family(generic_families, c.font_family));
  const auto [weight, font_style] = font_weight_and_style(c.font_style);
  out += fmt::format("font-weight: {}; font-style: {}; ", weight, font_style);
  out += fmt::format("font-size: {}em; ", css_number(c.size / base));
  // Tracking is counted in thousandths of an em, so 50 becomes 0.050em.
  if (c.tracking != 0) out += fmt::format("letter-spacing: {}em; ", css_number(c.tracking / 1000));
  if (c.capitalization == doc::Capitalization::kSmallCaps ||
      c.capitalization == doc::Capitalization::kOpenTypeAllSmallCaps)
    out += "font-variant: small-caps; ";
  else if (c.capitalization == doc::Capitalization::kAllCaps)
    out += "text-transform: uppercase; ";
  if (c.underline) out += "text-decoration: underline; ";
  if (c.strikethrough) out += "text-decoration: line-through; ";
  out += css_color(doc, c.fill, c.fill_tint);
  return out;
}

// Properties the style leaves unset are not written, so the surrounding paragraph shows through. A
// style that sets none of them gives an empty string and thus an empty rule.
std::string character_rule(const doc::Document& doc, const doc::CharacterStyle& style, double base) {
  std::string out;
  if (style.chars.font_style) {
    const std::string name = lower_ascii(*style.chars.font_style);
    if (name.find("bold") != std::string::npos) out += "font-weight: bold; ";
    if (name.find("italic") != std::string::npos) out += "font-style: italic; ";
  }
  if (style.chars.fill) out += css_color(doc, *style.chars.fill, style.chars.fill_tint.value_or(1.0f));
  if (style.chars.size) out += fmt::format("font-size: {}em; ", css_number(*style.chars.size / base));
  return out;
}

}  // namespace

std::string css_number(double value) {
  // "nan" or "inf" in the text would make the CSS declaration invalid, so such values are written
  // as 0.000.
  if (!std::isfinite(value)) value = 0;
  return fmt::format("{:.3f}", value);
}

// "color: #rrggbb; " for a swatch that resolves, else nothing.
std::string css_color(const doc::Document& doc, std::string_view swatch, float tint) {
  const auto color = color::resolve_swatch_color(doc.swatches, swatch, tint);
  if (!color) return {};
  const color::Rgb rgb = color::convert_color_to_display_rgb(*color);
  auto byte = [](float v) {
    // NaN is caught first because clamp would pass it on, and converting it to an integer is
    // undefined. As an example, 0.5 gives 127.5, rounds to 128 and prints as 80.
    double x = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0;
    x = std::clamp(std::round(x), 0.0, 255.0);
    return static_cast<unsigned>(x);
  };
  return fmt::format("color: #{:02x}{:02x}{:02x}; ", byte(rgb.r), byte(rgb.g), byte(rgb.b));
}

std::pair<std::uint16_t, std::string> font_weight_and_style(std::string_view style_name) {
  std::string name;
  // Dropping spaces and hyphens makes "Semi Bold", "Semi-Bold" and "SemiBold" the same word for
  // the table.
  for (char c : lower_ascii(style_name))
    if (c != ' ' && c != '-') name += c;
  // The first match wins, so a compound must stand before the word it contains: "semibold" before
  // "bold", "extralight" before "light". "Semi-Bold Italic" gives 600 and italic; a name without
  // any of these words keeps 400.
  static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 12> kWeights{{
      {"thin", 100},
      {"extralight", 200},
      {"ultralight", 200},
      {"light", 300},
      {"medium", 500},
      {"semibold", 600},
      {"demibold", 600},
      {"extrabold", 800},
      {"ultrabold", 800},
      {"bold", 700},
      {"black", 900},
      {"heavy", 900},
  }};
  std::uint16_t weight = 400;
  for (const auto& [word, w] : kWeights)
    if (name.find(word) != std::string::npos) {
      weight = w;
      break;
    }
  const bool italic = name.find("italic") != std::string::npos || name.find("oblique") != std::string::npos;
  return {weight, italic ? "italic" : "normal"};
}

std::pair<std::string, std::string> embedded_font_path(std::size_t index, const EmbeddedFont& font) {
  std::string ext = "ttf", type = "font/ttf";
  // The signature is read only when four bytes exist; shorter data and unknown signatures keep the
  // ttf defaults.
  if (font.data.size() > 3) {
    const std::string_view sig(reinterpret_cast<const char*>(font.data.data()), 4);
    if (sig == "wOF2") ext = "woff2", type = "font/woff2";
    else if (sig == "wOFF") ext = "woff", type = "font/woff";
    else if (sig == "OTTO") ext = "otf", type = "font/otf";
  }
  std::string mapped;
  // Only ASCII letters and digits survive, so a multibyte UTF-8 character turns into several
  // hyphens, which the loop below collapses.
  for (char c : font.family + "-" + font.style) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    mapped += alnum ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '-';
  }
  std::string name;
  std::size_t i = 0;
  while (i < mapped.size()) {
    // After the last hyphen find returns npos; the min turns that into the end of the string, so
    // the last piece is kept and the loop then stops.
    const std::size_t end = std::min(mapped.find('-', i), mapped.size());
    if (end > i) {
      if (!name.empty()) name += '-';
      name.append(mapped, i, end - i);
    }
    i = end + 1;
  }
  // The index keeps paths apart when two fonts map to the same name. Index 0 with "Noto Sans" and
  // "Bold" gives "fonts/0-noto-sans-bold.ttf" for plain ttf data.
  return {fmt::format("fonts/{}-{}.{}", index, name, ext), type};
}

std::vector<std::pair<std::string, std::string>> collect_paragraph_style_fonts(const doc::Document& doc) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const doc::ParagraphStyle& style : doc.styles->paragraph) {
    if (style.name == doc::kNoParagraphStyle) continue;
    const auto resolved = doc::resolve_paragraph_style(*doc.styles, style.name);
    std::pair<std::string, std::string> pair{resolved.chars.font_family, resolved.chars.font_style};
    // The search through the result keeps one entry per pair, in order of first use. Styles that
    // resolve to no family are skipped.
    if (pair.first.empty() || std::ranges::find(out, pair) != out.end()) continue;
    out.push_back(std::move(pair));
  }
  return out;
}

std::string build_epub_stylesheet(const doc::Document& doc, const std::map<std::string, std::string>& generic_families,
                                  const std::vector<EmbeddedFont>& fonts) {
  std::string out;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const auto [weight, style] = font_weight_and_style(fonts[i].style);
    // The path depends on the position in fonts, so the url holds only if the font file is stored
    // under the path for the same index.
    out += fmt::format(
        "@font-face {{ font-family: \"{}\"; src: url(\"{}\"); font-weight: {}; font-style: {}; }}\n",
        escape_css_string(fonts[i].family), embedded_font_path(i, fonts[i]).first, weight, style);
  }
  // Readers enlarge headings and give them margins by default; the last rule here takes that away
  // so that the style rules decide the look.
  out +=
      "body { margin: 0 5%; font-size: 1em; }\n"
      "figure { margin: 1em 0; text-align: center; }\n"
      "figure img { max-width: 100%; }\n"
      "h1, h2, h3 { font-size: inherit; margin: 0; }\n";
  const double base = base_size(doc);
  const ClassMap paragraph_classes = paragraph_style_classes(doc.styles->paragraph);
  const ClassMap character_classes = character_style_classes(doc.styles->character);
  for (const doc::ParagraphStyle& style : doc.styles->paragraph) {
    if (style.name == doc::kNoParagraphStyle) continue;
    const auto ec = style_element_and_class(*doc.styles, style.name, false, paragraph_classes);
    const auto selector = class_selector(ec.element, ec.class_name);
    // A class name of nothing but white space has no selector, and the style then gets no rule.
    if (!selector) continue;
    out += fmt::format("{} {{ {}}}\n", *selector, paragraph_rule(doc, style, base, generic_families));
  }
  for (const doc::CharacterStyle& style : doc.styles->character) {
    if (style.name == doc::kNoCharacterStyle) continue;
    const auto ec = style_element_and_class(*doc.styles, style.name, true, character_classes);
    const auto selector = class_selector(ec.element, ec.class_name);
    if (!selector) continue;
    out += fmt::format("{} {{ {}}}\n", *selector, character_rule(doc, style, base));
  }
  return out;
}

}  // namespace qw::epub
