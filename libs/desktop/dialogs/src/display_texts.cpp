/*
 * Turns attribute keys and JSON values into text a user can read, and tests whether a grep pattern
 * compiles. attribute_display_name tries fixed labels for a few keys, then a phrase that
 * humanize_attribute_key derives from the key, then label spellings with a colon or title case,
 * which label_without_colon strips. attribute_value_text works on its own, calling itself for
 * arrays and wrapped values. The functions share no state.
 */
#include "qw/desktop/dialogs/display_texts.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

#include "qw/base/utf8.hpp"
#include "qw/compose/grep_matcher.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {

namespace {

std::string to_utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double, with a point whatever the locale.
std::string shortest(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

std::string label_without_colon(std::string_view label) {
  std::string_view text = utf8::trim_white_space(label);
  for (;;) {
    // Trimming after each removal lets "Case : :" shrink to "Case"; the full-width colon is three
    // bytes in UTF-8.
    if (text.ends_with(':')) text.remove_suffix(1);
    else if (text.ends_with("\uFF1A")) text.remove_suffix(3);
    else return std::string(text);
    text = utf8::trim_white_space(text);
  }
}

// Each capital after the first character starts a word: "baselineShift" gives "Baseline shift",
// and a run such as "aBC" gives "A b c".
std::string humanize_attribute_key(std::string_view key) {
  std::string out;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(key.size());
  bool first = true;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(key.data(), i, length, c);
    // U8_NEXT has already moved i past the ill-formed bytes, so they are copied unchanged.
    if (c < 0) {
      out.append(key.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else if (first) {
      // The root locale keeps Turkish casing rules from changing "i".
      out += to_utf8(icu::UnicodeString(c).toUpper(icu::Locale::getRoot()));
    } else if (u_isUUppercase(c)) {
      out += ' ';
      out += to_utf8(icu::UnicodeString(c).toLower(icu::Locale::getRoot()));
    } else {
      out.append(key.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    first = false;
  }
  return out;
}

std::string attribute_display_name(std::string_view language, std::string_view key) {
  if (key == "capitalization") return label_without_colon(translate_ui_text(language, "Case:"));
  if (key == "otfFeatures") return std::string(translate_ui_text(language, "OpenType Features"));
  if (key == "hScale") return label_without_colon(translate_ui_text(language, "Horizontal Scale:"));
  if (key == "vScale") return label_without_colon(translate_ui_text(language, "Vertical Scale:"));
  const std::string human = humanize_attribute_key(key);
  // Else the label the panels and dialogs give the attribute ("Baseline
  // Shift:"), without its colon.
  if (!language.empty() && !has_translation(language, human)) {
    std::string titled = human;
    // Only ASCII letters after a space are raised: "Baseline shift" becomes "Baseline Shift".
    for (std::size_t i = 1; i < titled.size(); ++i)
      if (titled[i - 1] == ' ' && titled[i] >= 'a' && titled[i] <= 'z') titled[i] = static_cast<char>(titled[i] - 'a' + 'A');
    for (const std::string& label : {titled + ":", titled, human + ":"})
      if (has_translation(language, label)) return label_without_colon(translate_ui_text(language, label));
  }
  return std::string(translate_ui_text(language, human));
}

std::string attribute_value_text(const json::Value& value) {
  if (value.is_null()) return {};
  if (const std::optional<bool> b = value.get_bool()) return *b ? "on" : "off";
  if (value.is_number()) {
    const double rounded = std::round(value.get_f64().value_or(0) * 1000.0) / 1000.0;
    // -0.0004 rounds to negative zero, which would print as "-0".
    return shortest(rounded == 0 ? 0.0 : rounded);
  }
  if (const std::string* s = value.as_string()) return *s;
  if (const json::Array* a = value.as_array()) {
    std::string out;
    // Nested arrays flatten, so [1, [2, 3]] reads "1, 2, 3"; a null element leaves an empty place
    // between commas.
    for (std::size_t i = 0; i < a->size(); ++i) out += (i ? ", " : "") + attribute_value_text((*a)[i]);
    return out;
  }
  // An object shows its "value" member before its "kind".
  if (const json::Value* v = value.find("value")) return attribute_value_text(*v);
  if (const json::Value* k = value.find("kind")) return attribute_value_text(*k);
  return {};
}

bool is_invalid_grep_pattern(std::string_view pattern) {
  // An empty pattern is not reported as invalid and never reaches the compiler.
  if (pattern.empty()) return false;
  return !compose::GrepMatcher::compile(pattern, {}).has_value();
}

}  // namespace qw::desktop
