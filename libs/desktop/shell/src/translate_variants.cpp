#include "qw/desktop/shell/translate_variants.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "qw/desktop/shell/translate.hpp"
#include "translation_tables.hpp"

namespace qw::desktop {

namespace {

struct InContext {
  std::string_view language;
  std::string_view english;
  std::string_view context;
  std::string_view shown;
};
// The names of keys ("key") are what the keyboards print, which the
// plain translation of the word ("Delete": Löschen) may not be. A
// stroke's alignment ("stroke") is said in the stroke's words, where
// Japanese says a page's inside and outside as the binding's ノド and 小口.
constexpr InContext kInContext[] = {
    {"ja", "Inside", "stroke", "内側"},
    {"ja", "Outside", "stroke", "外側"},
    {"uk", "Columns", "table", "Стовпці"},
    {"uk", "Group", "selection", "Група"},
    {"de", "Delete", "key", "Entf"},
    {"de", "Home", "key", "Pos1"},
    {"de", "Tab", "key", "Tab"},
    {"de", "Space", "key", "Leertaste"},
    {"ja", "Delete", "key", "Delete"},
    {"ja", "Home", "key", "Home"},
    {"ja", "End", "key", "End"},
    {"ja", "Tab", "key", "Tab"},
    // A thing's type ("kind"), where "Type" alone is the Type menu's
    // lettering: Schrift, Texto, Текст.
    {"de", "Type", "kind", "Typ"},
    {"fr", "Type", "kind", "Type"},
    {"es", "Type", "kind", "Tipo"},
    {"ja", "Type", "kind", "種類"},
    {"zh", "Type", "kind", "类型"},
    {"ar", "Type", "kind", "النوع"},
    {"pt-br", "Type", "kind", "Tipo"},
    {"it", "Type", "kind", "Tipo"},
    {"uk", "Type", "kind", "Тип"},
    {"ka", "Type", "kind", "ტიპი"},
};

constexpr std::string_view kBuiltinWorkspaces[] = {
    "Advanced", "Book", "Digital Publishing", "Essentials", "Essentials Classic", "Interactive for PDF",
    "Printing and Proofing", "Typography"};

}  // namespace

std::string translate_ui_text_in_context(std::string_view language, std::string_view english, std::string_view context) {
  for (const InContext& row : kInContext)
    if (row.language == language && row.english == english && row.context == context) return std::string(row.shown);
  return std::string(translate_ui_text(language, english));
}

std::string translate_key_names(std::string_view language, std::string_view shortcut) {
  std::string out;
  std::size_t start = 0;
  while (start <= shortcut.size()) {
    std::size_t plus = shortcut.find('+', start);
    // A "+" key at the end ("Ctrl++") or alone.
    if (plus == start && (plus + 1 == shortcut.size() || start == 0)) plus = shortcut.find('+', start + 1);
    const std::string_view key = shortcut.substr(start, plus == std::string_view::npos ? plus : plus - start);
    const bool named =
        key.size() > 1 && !(key.front() == 'F' && std::isdigit(static_cast<unsigned char>(key[1])));
    out += named ? translate_ui_text_in_context(language, key, "key") : std::string(key);
    if (plus == std::string_view::npos) break;
    out += '+';
    start = plus + 1;
  }
  return out;
}

namespace {

// The values `message` fills into the template's "{}"s, if it is made from it.
std::optional<std::vector<std::string_view>> filled_values(std::string_view message, std::string_view pattern) {
  std::vector<std::string_view> literals;
  for (std::size_t start = 0;;) {
    const std::size_t at = pattern.find("{}", start);
    literals.push_back(pattern.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 2;
  }
  if (literals.size() < 2 || !message.starts_with(literals.front()) || !message.ends_with(literals.back()) ||
      message.size() < literals.front().size() + literals.back().size())
    return std::nullopt;
  std::vector<std::string_view> values;
  std::string_view rest = message.substr(literals.front().size(), message.size() - literals.front().size() -
                                                                      literals.back().size());
  for (std::size_t i = 1; i + 1 < literals.size(); ++i) {
    const std::size_t at = literals[i].empty() ? std::string_view::npos : rest.find(literals[i]);
    if (at == std::string_view::npos) return std::nullopt;
    values.push_back(rest.substr(0, at));
    rest.remove_prefix(at + literals[i].size());
  }
  values.push_back(rest);
  return values;
}

}  // namespace

std::string translate_filled_message(std::string_view language, std::string_view message,
                                     std::span<const std::string_view> templates) {
  for (std::string_view pattern : templates) {
    const std::optional<std::vector<std::string_view>> values = filled_values(message, pattern);
    if (!values) continue;
    const std::string_view shown = translate_ui_text(language, pattern);
    std::string out;
    std::size_t next = 0, start = 0;
    for (std::size_t at; (at = shown.find("{}", start)) != std::string_view::npos; start = at + 2) {
      out.append(shown.substr(start, at - start));
      if (next < values->size()) out.append((*values)[next++]);
    }
    out.append(shown.substr(start));
    return out;
  }
  return std::string(message);
}

namespace {

// How deep a message's parts are taken apart: a reason after a reason after
// a prefix, and so on.
constexpr int kMessageDepth = 8;

// `text` with each named placeholder ("{count}") made a plain one ("{}"),
// so that a template is matched by the places of its values; the names in
// `names`, in order, an empty one for each plain placeholder.
std::string unnamed_placeholders(std::string_view text, std::vector<std::string>& names) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{')
      if (const std::size_t close = text.find('}', i + 1);
          close != std::string_view::npos &&
          (close == i + 1 || is_placeholder_name(text.substr(i + 1, close - i - 1)))) {
        names.emplace_back(text.substr(i + 1, close - i - 1));
        out += "{}";
        i = close;
        continue;
      }
    out += text[i];
  }
  return out;
}

std::optional<std::string> translated_part(std::string_view language, std::string_view text, int depth);
std::optional<std::string> from_any_template(std::string_view language, std::string_view text, int depth);

// `text` made from `english`, a template of the tables, translated: the
// template's translation with its values. A template ending in ": " is
// followed by a message of its own ("command `{}` is not available right
// now: " and the reason), which is translated as a part in turn; the other
// values (a command, a count, a file's name) are kept as they are. A value
// at an end of a template of one value with no text after it (or before
// it) is one word, so that "page {}" is not read into "page not found". A
// value the template opens with that is more than a word is a message of
// its own the tables translate ("expected value" before "{} at line {}
// column {}"), translated in turn, or the template is not the one.
// The templates whose value is the name of a dialog's field ("top value",
// "gutter"), shown in the language's words where the tables hold them.
constexpr std::array<std::string_view, 1> kFieldNameTemplates = {"Enter a valid {}, e.g. 12 or 12 mm."};

// A field's name in a message: the tables' translation of it, or of it
// without the " value" that ends it (the translated template says it).
std::string shown_field_name(std::string_view language, std::string_view name) {
  if (has_translation(language, name)) return std::string(translate_ui_text(language, name));
  constexpr std::string_view kValue = " value";
  if (name.ends_with(kValue) && has_translation(language, name.substr(0, name.size() - kValue.size())))
    return std::string(translate_ui_text(language, name.substr(0, name.size() - kValue.size())));
  return std::string(name);
}

std::optional<std::string> from_template(std::string_view language, std::string_view text, std::string_view english,
                                         int depth) {
  const bool names_field = std::ranges::find(kFieldNameTemplates, english) != kFieldNameTemplates.end();
  const bool open_end = english.ends_with(": ");
  std::vector<std::string> names, shown_names;
  std::string pattern = unnamed_placeholders(english, names);
  std::string shown = unnamed_placeholders(translate_ui_text(language, english), shown_names);
  if (open_end) {
    pattern += "{}";
    shown += "{}";
    names.emplace_back();
    shown_names.emplace_back();
  }
  std::optional<std::vector<std::string_view>> values = filled_values(text, pattern);
  if (!values || values->empty() || values->size() != names.size()) return std::nullopt;
  // A word, or a list of names in backticks ("`none`, `bullets`"), which
  // a value is as a whole.
  auto one_word = [](std::string_view v) {
    if (v.empty()) return false;
    if (v.find(' ') == std::string_view::npos) return true;
    for (std::size_t at = 0;;) {
      if (at >= v.size() || v[at] != '`') return false;
      const std::size_t close = v.find('`', at + 1);
      if (close == std::string_view::npos) return false;
      if (close + 1 == v.size()) return true;
      if (v.substr(close + 1, 2) != ", ") return false;
      at = close + 3;
    }
  };
  std::optional<std::string> opening;
  if (pattern.starts_with("{}") && !one_word(values->front())) {
    if (values->size() == 1 || !(opening = translated_part(language, values->front(), depth - 1))) return std::nullopt;
  }
  if (!open_end && pattern.ends_with("{}") && values->size() == 1 && !one_word(values->back())) return std::nullopt;
  // Nor does a value at the end hold a ": ", after which a part of its own
  // follows: "The field takes 0 pt to 100 pt: -3 became 0 pt" is no "{}
  // takes {} to {}" ending "100 pt: -3 became 0 pt", which read half in
  // English.
  if (!open_end && pattern.ends_with("{}") && values->back().find(": ") != std::string_view::npos) return std::nullopt;
  // Each placeholder of the translation takes the value of the English's
  // placeholder of its name (a translation may put them in another
  // order), a plain one the value in its place.
  std::vector<bool> used(values->size(), false);
  auto value_for = [&](std::size_t k) -> std::optional<std::size_t> {
    const std::string& name = k < shown_names.size() ? shown_names[k] : std::string();
    if (!name.empty()) {
      for (std::size_t j = 0; j < names.size(); ++j)
        if (!used[j] && names[j] == name) return j;
      return std::nullopt;
    }
    return k < values->size() ? std::optional(k) : std::nullopt;
  };
  std::string out;
  std::size_t k = 0, start = 0;
  for (std::size_t at; (at = shown.find("{}", start)) != std::string::npos; start = at + 2, ++k) {
    out.append(shown, start, at - start);
    const std::optional<std::size_t> j = value_for(k);
    if (!j) continue;
    used[*j] = true;
    const std::string_view value = (*values)[*j];
    if (*j == 0 && opening)
      out += *opening;
    else if (open_end && *j + 1 == values->size())
      out += translated_part(language, value, depth - 1).value_or(std::string(value));
    else if (names_field)
      out += shown_field_name(language, value);
    else if (*j + 1 == values->size() && pattern.ends_with("{}"))
      // A list of names the value ends with ("one of `none`, `bullets`")
      // reads in the language; a name or a word alone stays as it is.
      out += from_any_template(language, value, depth - 1).value_or(std::string(value));
    else
      out += value;
  }
  out.append(shown, start);
  return out;
}

// The colon after a label as the language writes it, the space after it
// included: French puts a no-break space before it, Chinese writes it full
// width.
std::string_view label_colon(std::string_view language) {
  if (language == "fr") return "\u00a0: ";
  if (language == "zh") return "\uff1a ";
  return ": ";
}

// `text` as made from one of the templates of the tables, translated: the
// templates that end in words of their own first, since a text that ends
// with them was made from them last ("{} takes {} to {}, not “{}”" is the
// refusal around the range, not a range whose last figure runs on with
// ", not “1,5”" in English).
std::optional<std::string> from_any_template(std::string_view language, std::string_view text, int depth) {
  if (text.empty() || depth <= 0) return std::nullopt;
  for (const bool open_ended : {false, true})
    for (std::string_view english : translated_templates(language))
      if (english.ends_with('}') == open_ended)
        if (std::optional<std::string> made = from_template(language, text, english, depth)) return made;
  return std::nullopt;
}

// `text` translated where the tables have it whole, as made from one of
// their templates, or as parts: what comes before its first ": " (with it)
// and the rest; nothing when no part of it is translated.
std::optional<std::string> translated_part(std::string_view language, std::string_view text, int depth) {
  if (text.empty() || depth <= 0) return std::nullopt;
  if (has_translation(language, text)) return std::string(translate_ui_text(language, text));
  if (std::optional<std::string> made = from_any_template(language, text, depth)) return made;
  const std::size_t colon = text.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view prefix = text.substr(0, colon + 2), rest = text.substr(colon + 2);
  if (rest.empty()) {
    // A label the tables hold without its colon ("Save As: " before a
    // reason), the colon written as the language writes one after a label.
    const std::string_view label = text.substr(0, colon);
    if (label.find(": ") != std::string_view::npos || !has_translation(language, label)) return std::nullopt;
    return std::string(translate_ui_text(language, label)) + std::string(label_colon(language));
  }
  std::optional<std::string> before = translated_part(language, prefix, depth - 1);
  std::optional<std::string> after = translated_part(language, rest, depth - 1);
  if (!before && !after) return std::nullopt;
  return before.value_or(std::string(prefix)) + after.value_or(std::string(rest));
}

std::string translate_message_line(std::string_view language, std::string_view line) {
  if (std::optional<std::string> shown = translated_part(language, line, kMessageDepth)) return std::move(*shown);
  // Nothing in it translated: asked as a whole, as the lookup keeps the
  // texts a language lacks.
  return std::string(translate_ui_text(language, line));
}

}  // namespace

namespace {

// Each line of `message` as `line` gives it.
template <class Line>
std::string message_by_lines(std::string_view message, Line&& line) {
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t end = message.find('\n', start);
    out += line(message.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

}  // namespace

std::string translate_message(std::string_view language, std::string_view message) {
  return message_by_lines(message, [&](std::string_view line) { return translate_message_line(language, line); });
}

std::string translate_known_parts(std::string_view language, std::string_view message) {
  return message_by_lines(message, [&](std::string_view line) {
    return translated_part(language, line, kMessageDepth).value_or(std::string(line));
  });
}

std::string translate_with_count(std::string_view language, std::string_view label, std::uint64_t count) {
  const std::string_view translated = translate_ui_text(language, label);
  if (language == "uk" || language == "ka") return std::string(translated) + ": " + std::to_string(count);
  return std::to_string(count) + " " + std::string(translated);
}

std::span<const std::string_view> builtin_workspace_names() { return kBuiltinWorkspaces; }

std::string translate_workspace_name(std::string_view language, std::string_view name) {
  for (std::string_view builtin : kBuiltinWorkspaces)
    if (builtin == name) return std::string(translate_ui_text(language, name));
  return std::string(name);
}

}  // namespace qw::desktop
