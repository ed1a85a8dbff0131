#pragma once
// The translation tables behind translate_ui_text: the compiled-in texts
// and the maps built from them on first use.
#include <array>
#include <span>
#include <string_view>
#include <unordered_map>

namespace qw::desktop {

// The tables as compiled in, one text each.
struct TranslationTexts {
  std::string_view german, japanese, portuguese_brazil, italian, georgian, ukrainian, arabic;
  std::string_view arabic_supplement;
  std::string_view five_column;  // English, de, fr, es, ja, zh
};
const TranslationTexts& translation_texts();

// A language's list of texts that read the same in it, as compiled in:
// lines of the English text, a tab and why it stays (notes as in a pair
// table), under the code its file is named for (same-de.tsv: "de").
struct SameWordList {
  std::string_view language;
  std::string_view text;
};
std::span<const SameWordList> same_word_lists();

// Whether `name` (what stands between a placeholder's braces, "count" in
// "{count}") names a placeholder: lower-case letters and underscores.
bool is_placeholder_name(std::string_view name);

using TranslationMap = std::unordered_map<std::string_view, std::string_view>;
// The five-column translations in the order de, fr, es, ja, zh.
using MultiLanguageMap = std::unordered_map<std::string_view, std::array<std::string_view, 5>>;

// A pair table: a line per text, the English text and its translation
// separated by a tab; empty lines and lines beginning with "#" are notes. A
// text seen again replaces the earlier pair.
TranslationMap build_translation_map(std::string_view table);
// The English text and five translations per line, separated by tabs.
MultiLanguageMap build_multi_language_map(std::string_view table);
// Adds the lines of a supplement ("\t" English "\t" translation) that the
// map lacks; a text the map already holds keeps its translation.
void add_supplement(TranslationMap& map, std::string_view supplement);

}  // namespace qw::desktop
