#pragma once
// A record of the texts the interface asked to have translated and that
// the language's tables lack, for the checks that walk the interface in a
// language and name every label it shows in English.
#include <set>
#include <string>
#include <string_view>

namespace qw::desktop {

// From now on (or no longer), every text translate_ui_text is asked for in
// `language` and returns untranslated is kept; starting forgets what was kept.
void record_untranslated_texts(std::string_view language, bool on);
// What was kept since the record started, each text once.
std::set<std::string> untranslated_texts();

}  // namespace qw::desktop
