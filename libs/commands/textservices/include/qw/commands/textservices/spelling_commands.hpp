#pragma once
// Spelling: the English checker over the hyphenation dictionary's word
// list and the document's user dictionary, its suggestions, corrections,
// and the document's own word lists (user words, hyphenation exceptions).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/hyphen/dictionary.hpp"

namespace qw::commands {

// The rows of the spelling and hyphenation group, in table order.
std::vector<engine::CommandDescriptor> spelling_commands();

// The most suggestions one word gets.
inline constexpr std::size_t kMaxSuggestions = 6;

// A lowercased word is known: shorter than 2 bytes, in the word list, in
// the user words, or a possessive or suffixed form of a listed word.
bool is_known_word(const hyphen::HyphenationDictionary& words, const std::vector<std::string>& user_words,
                   std::string_view lowered);
// Up to six listed words one edit away (transposition, substitution,
// deletion, insertion of a to z), in that order of edits.
std::vector<std::string> suggest_spellings(const hyphen::HyphenationDictionary& words, std::string_view lowered);
// The byte ranges of the story's unknown words in text order; runs whose
// language is not English are passed over.
std::vector<std::pair<std::size_t, std::size_t>> find_misspelled_words(const doc::Document& document,
                                                                       const doc::Story& story,
                                                                       const std::vector<std::string>& user_words);

engine::CommandResult cmd_spelling_check(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_spelling_change(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_spelling_set_words(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_spelling_words(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_spelling_add_word(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_hyphenation_add_exception(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_hyphenation_remove_exception(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_hyphenation_list(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
