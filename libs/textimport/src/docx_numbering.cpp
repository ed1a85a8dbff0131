// Word list definitions turned into the model's list attributes, with the
// running counters that give each numbered paragraph its number.
#include <cmath>

#include "docx.hpp"
#include "symbol_fonts.hpp"
#include "qw/doc/numbering.hpp"
#include "text_util.hpp"

namespace qw::textimport {

namespace {

// Caps the abstract definitions and the numberings separately, so a huge or damaged file cannot
// grow either map without bound.
constexpr std::size_t kMaxDefinitions = 10000;
// The ceiling for a list number. Parsed values are clamped to it and a running count that reaches
// it stays there instead of wrapping to 0.
constexpr std::uint32_t kMaxCount = 0xFFFFFFFFu;

// Levels are counted from 0, so 0 to 8 are accepted. Anything else gives none, which keeps the
// result fit to index the nine-element arrays directly.
std::optional<std::uint32_t> parse_level_index(const std::string* text) {
  if (!text) return std::nullopt;
  auto n = parse_unsigned(trim_white(*text));
  if (!n || *n > 8) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// Twentieths of a point to points: "720" gives 36.
std::optional<double> finite_twips(const std::string* value) {
  if (!value) return std::nullopt;
  auto v = parse_number(trim_white(*value));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v / 20;
}

// A numbering's own level replaces the abstract one whole; the two are not merged field by field.
// The caller must keep level at 8 or below. The pointer is into defs and holds only while that
// definition stays in place.
const LevelDef* level_def(const NumberingDefs& defs, const NumDef& num, std::uint32_t level) {
  if (num.level_overrides[level]) return &*num.level_overrides[level];
  auto it = defs.abstract.find(num.abstract_num_id);
  if (it == defs.abstract.end() || !it->second[level]) return nullptr;
  return &*it->second[level];
}

bool has_start_overrides(const NumDef& num) {
  for (const auto& s : num.start_overrides)
    if (s) return true;
  return false;
}

// The number for a level that has no running count yet: the numbering's override first, then the
// level's own start, then 1.
std::uint32_t start_value(const NumDef& num, const LevelDef* def, std::uint32_t level) {
  if (has_start_overrides(num) && num.start_overrides[level]) return *num.start_overrides[level];
  return def ? def->start : 1;
}

// Holds references only, so it must not outlive the list_attrs_for call that builds it.
struct ExpandState {
  const NumberingDefs& defs;
  const NumDef& num;
  const std::array<std::optional<std::uint32_t>, 9>& counters;
  std::uint32_t level;
  const LevelDef& def;
};

// Fills in a level's text. With level 1, text "%1.%2)", the count of level 0 at 3 in Arabic and
// the placeholder "^#", the result is "3.^#)". The level's own number stays a placeholder, while
// the numbers of other levels are written out as fixed text.
std::string expand_level_text(const ExpandState& st, std::string_view placeholder, bool escaping) {
  std::string out;
  const std::u32string& text = st.def.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // Only a percent sign followed by 1 to 9 is a reference; any other percent sign is kept as
    // plain text. References count from 1, levels from 0.
    if (c == U'%' && i + 1 < text.size() && text[i + 1] >= U'1' && text[i + 1] <= U'9') {
      const auto ref = static_cast<std::uint32_t>(text[i + 1] - U'1');
      ++i;
      if (ref == st.level) {
        out += placeholder;
        continue;
      }
      const LevelDef* other = level_def(st.defs, st.num, ref);
      // A reference to a missing, bulleted or unnumbered level adds nothing, but the punctuation
      // around it stays.
      if (!other || other->kind != LevelFormat::kNumber) continue;
      // A level that has had no paragraph since its last reset shows its start value. This does
      // not store a count, so its first real paragraph still gets that same start value.
      const std::uint32_t value =
          st.counters[ref] ? *st.counters[ref] : start_value(st.num, other, ref);
      // Legal numbering writes other levels in plain digits whatever their style, so an upper
      // Roman 4 appears as "4".
      std::string number = st.def.legal ? std::to_string(value)
                                        : doc::format_number_in_style(other->style, value);
      for (char ch : number) {
        // In an expression the caret introduces codes such as "^#", so a literal one is doubled.
        out.push_back(ch);
        if (escaping && ch == '^') out.push_back('^');
      }
      continue;
    }
    if (c == U'\n' || c == U'\r') continue;
    if (escaping && c == U'^') {
      out += "^^";
      continue;
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace

// Clamps instead of rejecting: "-3" gives 0 and "5000000000" gives 4294967295. None is left for
// text that is absent or does not parse.
std::optional<std::uint32_t> parse_list_number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto v = parse_signed(trim_white(*text));
  if (!v) return std::nullopt;
  if (*v < 0) return 0u;
  if (*v > static_cast<std::int64_t>(kMaxCount)) return kMaxCount;
  return static_cast<std::uint32_t>(*v);
}

LevelDef read_level(const XmlElement& lvl) {
  LevelDef d;
  if (auto fmt = child_val(lvl, "numFmt")) {
    using NS = doc::NumberStyle;
    // A format not named here keeps the defaults, an Arabic number.
    if (*fmt == "upperRoman") d.style = NS::kUpperRoman;
    else if (*fmt == "lowerRoman") d.style = NS::kLowerRoman;
    else if (*fmt == "upperLetter") d.style = NS::kUpperLetters;
    else if (*fmt == "lowerLetter") d.style = NS::kLowerLetters;
    else if (*fmt == "decimalZero") d.style = NS::kArabicLeadingZero;
    else if (*fmt == "chicago") d.style = NS::kSymbols;
    else if (*fmt == "bullet") d.kind = LevelFormat::kBullet;
    else if (*fmt == "none") d.kind = LevelFormat::kNone;
  }
  if (const XmlElement* t = child_element(lvl, "lvlText"))
    if (const std::string* v = attribute(*t, "val")) {
      d.text = decode_utf8_lossy(*v);
      if (d.text.size() > 64) d.text.resize(64);
    }
  d.start = parse_list_number(child_val(lvl, "start")).value_or(1);
  if (auto suff = child_val(lvl, "suff")) {
    if (*suff == "nothing") d.suffix = LevelSuffix::kNothing;
    else if (*suff == "space") d.suffix = LevelSuffix::kSpace;
  }
  if (const XmlElement* ppr = child_element(lvl, "pPr"))
    if (const XmlElement* ind = child_element(*ppr, "ind")) {
      d.indent = finite_twips(attribute(*ind, "left"));
      if (!d.indent) d.indent = finite_twips(attribute(*ind, "start"));
      // A first-line indent wins over a hanging one. Hanging is stored as a negative first line,
      // so 360 twentieths become -18 points.
      d.first_line = finite_twips(attribute(*ind, "firstLine"));
      if (!d.first_line)
        if (auto h = finite_twips(attribute(*ind, "hanging"))) d.first_line = -*h;
    }
  d.restart_after = parse_list_number(child_val(lvl, "lvlRestart"));
  if (const XmlElement* lgl = child_element(lvl, "isLgl")) {
    const std::string* v = attribute(*lgl, "val");
    // The element alone, without a value, switches legal numbering on.
    d.legal = !v || !(*v == "0" || *v == "false" || *v == "off" || *v == "none");
  }
  if (const XmlElement* rpr = child_element(lvl, "rPr"))
    if (const XmlElement* fonts = child_element(*rpr, "rFonts")) {
      const std::string* f = attribute(*fonts, "ascii");
      if (!f) f = attribute(*fonts, "hAnsi");
      if (f) d.font = *f;
    }
  d.picture_bullet = child_element(lvl, "lvlPicBulletId") != nullptr;
  return d;
}

// Numberings keep only the id of their abstract definition, looked up when a paragraph needs it,
// so the two kinds may come in either order. A repeated id replaces the earlier entry.
NumberingDefs read_numbering(const XmlElement& root) {
  NumberingDefs defs;
  for (const XmlNode& node : root.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    if (e->name == "abstractNum") {
      const std::string* id = attribute(*e, "abstractNumId");
      if (!id || defs.abstract.size() >= kMaxDefinitions) continue;
      Levels levels;
      for_each_child(*e, "lvl", [&](const XmlElement& lvl) {
        if (auto i = parse_level_index(attribute(lvl, "ilvl"))) levels[*i] = read_level(lvl);
      });
      defs.abstract[*id] = std::move(levels);
    } else if (e->name == "num") {
      const std::string* id = attribute(*e, "numId");
      auto abstract_id = child_val(*e, "abstractNumId");
      if (!id || !abstract_id || defs.nums.size() >= kMaxDefinitions) continue;
      NumDef num;
      num.abstract_num_id = *abstract_id;
      for_each_child(*e, "lvlOverride", [&](const XmlElement& o) {
        auto i = parse_level_index(attribute(o, "ilvl"));
        if (!i) return;
        num.start_overrides[*i] = parse_list_number(child_val(o, "startOverride"));
        if (const XmlElement* lvl = child_element(o, "lvl")) num.level_overrides[*i] = read_level(*lvl);
      });
      defs.nums[*id] = std::move(num);
    }
  }
  return defs;
}

// Advances the counters as well as building the attributes, so it must be called once for each
// list paragraph, in document order. None means the paragraph has no usable list definition, and
// then no count has changed.
std::optional<std::pair<doc::ParaAttrs, std::uint32_t>> list_attrs_for(NumberingDefs& defs,
                                                                        const std::string& num_id,
                                                                        std::uint32_t level) {
  // Must come first, because level indexes nine-element arrays below.
  if (level > 8) return std::nullopt;
  auto num_it = defs.nums.find(num_id);
  if (num_it == defs.nums.end()) return std::nullopt;
  NumDef& num = num_it->second;
  if (!num.level_overrides[level] && !defs.abstract.contains(num.abstract_num_id))
    return std::nullopt;
  const LevelDef* def = level_def(defs, num, level);
  if (!def) return std::nullopt;

  // Numberings of one abstract numbering count on together. One that
  // overrides a level's start restarts the count there where its first
  // paragraph of that level stands, and counts on from it; paragraphs of
  // the others after it count on from there too, as the author saw them.
  auto& counters = defs.counters["a:" + num.abstract_num_id];
  std::uint32_t number;
  // Say A and B share an abstract numbering and A has reached 3. If B overrides the start with 1,
  // its paragraphs get 1 and 2, and A's next gets 3. The restarted flag keeps B's second paragraph
  // from being 1 again.
  if (num.start_overrides[level] && !num.restarted[level]) {
    number = *num.start_overrides[level];
    num.restarted[level] = true;
  } else {
    number = counters[level] ? (*counters[level] == kMaxCount ? kMaxCount : *counters[level] + 1)
                             : start_value(num, def, level);
  }
  // Stored before the text is expanded, and deeper levels are reset first too, so the expansion
  // sees the counts as they stand at this paragraph.
  counters[level] = number;
  // Without a restart rule, a deeper level starts over after any shallower paragraph. The rule's
  // value counts levels from 1: with 1, level 2 resets after level 0 but not after level 1. With 0
  // it never resets here.
  for (std::uint32_t j = level + 1; j < 9; ++j) {
    const LevelDef* deeper = level_def(defs, num, j);
    if (!deeper || !deeper->restart_after || level < *deeper->restart_after) counters[j].reset();
  }

  doc::ParaAttrs a;
  std::string expression_separator, separator;
  switch (def->suffix) {
    // A number's separator is part of its expression and so uses the tab code; bullets and labels
    // carry a real tab in a field of their own.
    case LevelSuffix::kTab: expression_separator = "^t"; separator = "\t"; break;
    case LevelSuffix::kSpace: expression_separator = " "; separator = " "; break;
    case LevelSuffix::kNothing: break;
  }
  const ExpandState state{defs, num, counters, level, *def};
  if (def->kind == LevelFormat::kNumber) {
    a.list_type = doc::ListType::kNumbers;
    a.number_style = def->style;
    a.number_expression = clean_file_text(expand_level_text(state, "^#", true)) + expression_separator;
  } else if (def->kind == LevelFormat::kBullet) {
    // Bullet text goes through the font mapping, not the expansion, so a percent reference in it
    // is not replaced.
    a.list_type = doc::ListType::kBullets;
    a.bullet_char =
        def->picture_bullet ? std::string("\u2022") : clean_file_text(map_bullet_text(def->text, def->font));
    a.list_separator = separator;
  } else {
    // A level without a number shows its text as a label. With no text and
    // nothing after it (the outline numbering word processors give their
    // headings) it shows nothing: no list, rather than a bullet of no
    // character that other formats cannot hold and fill with one.
    std::string label = clean_file_text(expand_level_text(state, "", false));
    if (label.empty() && separator.empty()) {
      a.list_type = doc::ListType::kNone;
    } else {
      a.list_type = doc::ListType::kBullets;
      a.bullet_char = std::move(label);
      a.list_separator = separator;
    }
  }
  // Indents the level does not give are left unset.
  if (def->indent) a.left_indent = def->indent;
  if (def->first_line) a.first_line_indent = def->first_line;
  return std::pair{std::move(a), number};
}

// Turns bullets that depend on a symbol font into Unicode characters that show without it.
std::string map_bullet_text(std::u32string_view text, const std::optional<std::string>& font) {
  const SymbolFont kind = symbol_font_of(font.value_or(""));
  std::string out;
  for (char32_t c : text) {
    const char32_t m = symbol_slot(c);
    if (kind == SymbolFont::kWingdings) {
      append_utf8(out, wingdings_char(m).value_or(U'\u2022'));
    } else if (kind == SymbolFont::kSymbol) {
      append_utf8(out, m == U'-' ? U'\u2013' : m == U'o' ? U'\u25E6' : U'\u2022');
    } else if (c == U'o') {
      // Word's usual hollow bullet is a letter o in an ordinary font, so it becomes a white
      // bullet.
      append_utf8(out, U'\u25E6');
    } else if (c >= 0xE000 && c <= 0xF8FF) {
      // Private-use characters have no meaning outside their font, so a plain bullet stands in.
      append_utf8(out, U'\u2022');
    } else if (c != U'\n' && c != U'\r') {
      append_utf8(out, c);
    }
  }
  return out;
}

}  // namespace qw::textimport
