/*
 * Filters and formats the texts that lists show: search matching for names and glyphs, the
 * dropping of dotted font families, and plain string lists made from JSON. Name searches go
 * through lower_case, which converts UTF-8 to UTF-16 for ICU and back. Nothing here keeps state,
 * so each function depends on its arguments alone.
 */
#include "qw/desktop/widgets/list_filters.hpp"

#include <fmt/format.h>

#include <algorithm>

#include <unicode/ustring.h>

#include "qw/base/utf8.hpp"
#include "qw/uikit/text.hpp"

namespace qw::desktop {

// Through UTF-16, which ICU lower-cases.
std::string lower_case(std::string_view text) {
  std::u32string cps = uikit::decode_utf8(text);
  std::u16string u16;
  for (char32_t c : cps) {
    if (c >= 0x10000) {
      // Code points past the 16-bit range become a surrogate pair: U+10400 leaves 0x400 after the
      // subtraction, which gives D801 and DC00.
      u16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      u16.push_back(static_cast<char16_t>(c));
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  // The first call has no buffer and only asks for the length, as lower-casing can change it. ICU
  // reports that as a buffer overflow, so the status must be reset before the second call, which
  // would otherwise do nothing.
  const int32_t need = u_strToLower(nullptr, 0, reinterpret_cast<const UChar*>(u16.data()),
                                    static_cast<int32_t>(u16.size()), "", &status);
  std::u16string lower(static_cast<std::size_t>(std::max(need, 0)), u'\0');
  status = U_ZERO_ERROR;
  u_strToLower(reinterpret_cast<UChar*>(lower.data()), need, reinterpret_cast<const UChar*>(u16.data()),
               static_cast<int32_t>(u16.size()), "", &status);
  // The buffer has no room for a terminator, which ICU reports as a warning and not as a failure.
  // On a real failure the text comes back as it was.
  if (U_FAILURE(status)) return std::string(text);
  std::u32string out;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char32_t c = lower[i];
    // Joins a pair again: D801 DC28 gives 0x10000 + 0x400 + 0x28, or U+10428. The index moves on
    // past the second half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < lower.size()) c = 0x10000 + ((c - 0xD800) << 10) + (lower[++i] - 0xDC00);
    out.push_back(c);
  }
  return uikit::encode_utf8(out);
}

// The caller passes the search text already lower-cased; only the two candidate texts are lowered
// here. An empty search matches everything.
bool matches_search_text(std::string_view lower_search, std::string_view first, std::string_view second) {
  if (lower_search.empty()) return true;
  return lower_case(first).find(lower_search) != std::string::npos ||
         lower_case(second).find(lower_search) != std::string::npos;
}

void drop_hidden_font_families(std::vector<FontFamilyEntry>& families) {
  std::erase_if(families, [](const FontFamilyEntry& f) { return f.family.starts_with('.'); });
}

// Tries the searched code point, then the character itself within the search text, then its
// hexadecimal code. "e9" finds U+00E9, because the upper-cased "E9" is part of "00E9". An empty
// search matches through that last test.
bool glyph_matches_search(char32_t glyph, std::string_view search, std::optional<char32_t> searched_code) {
  if (searched_code && *searched_code == glyph) return true;
  std::string encoded;
  utf8::append(encoded, glyph);
  if (!encoded.empty() && search.find(encoded) != std::string_view::npos) return true;
  std::string hex = fmt::format("{:04X}", static_cast<std::uint32_t>(glyph));
  std::string upper(search);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return hex.find(upper) != std::string::npos;
}

// A row counts as hidden only where "visible" is false; a row without a boolean there is passed
// over. A hidden row without a name still adds a default value, so the result has one entry for
// each hidden row.
std::vector<json::Value> hidden_layer_names(const json::Value& layers) {
  std::vector<json::Value> names;
  if (const json::Array* rows = layers.as_array())
    for (const json::Value& row : *rows)
      if (row["visible"].get_bool() == std::optional<bool>(false)) {
        const json::Value* name = row.find("name");
        names.push_back(name ? *name : json::Value());
      }
  return names;
}

// A problem without a path still gives a line, such as ": message".
std::vector<std::string> xml_problem_texts(const json::Value& problems) {
  std::vector<std::string> texts;
  if (const json::Array* list = problems.as_array())
    for (const json::Value& p : *list)
      texts.push_back(fmt::format("{}: {}", p["path"].get_string().value_or(""), p["message"].get_string().value_or("")));
  return texts;
}

std::vector<std::string> style_setting_texts(
    const json::Value& attributes, const std::function<std::string(std::string_view key)>& label,
    const std::function<std::string(const json::Value&)>& value) {
  std::vector<std::string> texts;
  if (const json::Object* attrs = attributes.as_object())
    for (const json::Member& m : *attrs) texts.push_back(label(m.key) + ": " + value(m.value));
  return texts;
}

}  // namespace qw::desktop
