#pragma once
// A record of the texts the interface asked to have translated and that
// the language's tables lack, for the checks that walk the interface in a
// language and name every label it shows in English.
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace qw::desktop {

// From now on (or no longer), every text translate_ui_text is asked for in
// `language` is kept, and apart those it returns untranslated (or as the
// English again) that the language does not list as reading the same;
// starting forgets what was kept.
void record_untranslated_texts(std::string_view language, bool on);
// The untranslated texts kept since the record started, each once.
std::set<std::string> untranslated_texts();
// Every text looked up since the record started, each once.
std::set<std::string> looked_up_texts();

// Whether the language lists the English text as reading the same in it
// (a unit, a product name, "OK" where the language keeps it).
bool reads_the_same(std::string_view language, std::string_view english);
// How many texts the language lists so.
std::size_t same_word_count(std::string_view language);

// A language for the checks of the interface alone: each text is its
// English between the two marks ("⟦File⟧"), so that a text drawn without
// them did not come through the lookup. Known as a language only while
// allowed, so no one meets it in the program.
inline constexpr std::string_view kMarkedLanguage = "x-marked";
inline constexpr std::pair<std::string_view, std::string_view> kTextMarks{"\u27e6", "\u27e7"};
void allow_marked_language(bool on);

}  // namespace qw::desktop
