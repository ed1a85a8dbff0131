// The document's own word lists: the user dictionary the spelling checker
// accepts and the hyphenation exceptions; and the rows of the spelling
// group.
#include <algorithm>

#include "qw/commands/textservices/spelling_commands.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/text_offsets.hpp"

namespace qw::commands {
namespace {

using engine::CommandResult;

// Reads and changes the two word lists a document carries, the user dictionary and the hyphenation
// exceptions, and describes the commands of the spelling group to the engine. A changing command
// checks its parameters first, then passes through an apply function to edit_word_lists, which
// edits a copy of the active document and commits it. The listing commands read the active
// document directly. Exceptions are stored with their tildes and capitals but compared by
// exception_key, which has neither.
constexpr std::string_view kSpellingMenu[] = {"Edit", "Spelling"};
constexpr std::string_view kUserDictionaryMenu[] = {"Edit", "Spelling", "User Dictionary"};

// The lowercase form of an exception without its tildes.
std::string exception_key(std::string_view word) {
  std::string plain(word);
  std::erase(plain, '~');
  return engine::to_lower_full(plain);
}

// The key of each entry is worked out anew for the comparison, so "ex~am~ple" and "Example" count
// as the same exception. `key` must itself come from exception_key: a word with a tilde or a
// capital left in it would match nothing.
void remove_word_from_list(std::vector<std::string>& list, const std::string& key) {
  std::erase_if(list, [&](const std::string& entry) { return exception_key(entry) == key; });
}

std::optional<std::string_view> word_param(const engine::DeclaredView& params) {
  return engine::text_member(params, "word");
}

// Clones the active document, lets `edit` change its word lists and commits
// it with the selection as it was.
template <class Edit>
CommandResult edit_word_lists(engine::Engine& engine, Edit&& edit) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  // `edit` has no way to report a failure, so parameters must be checked before this point. The
  // commit follows even when `edit` changed nothing, as when a word to add is already there.
  json::Value result = edit(edited);
  engine::commit_document(engine, slot, std::move(edited), slot.selection);
  return result;
}

json::Value string_array(const std::vector<std::string>& list) {
  json::Array out;
  for (const std::string& s : list) out.push_back(s);
  return json::Value(std::move(out));
}

// The user dictionary becomes `words` (sorted, without repeats).
CommandResult apply_spelling_set_words(engine::Engine& engine, const std::vector<std::string>& words) {
  return edit_word_lists(engine, [&](doc::Document& d) {
    d.user_words = words;
    // The count is that of the words kept, which can be lower than the number sent once repeats
    // are gone.
    return json::Value::object({{"words", words.size()}});
  });
}

// The lowercased word joins the user dictionary unless it is there.
CommandResult apply_spelling_add_word(engine::Engine& engine, const std::string& word) {
  return edit_word_lists(engine, [&](doc::Document& d) {
    // The new word goes at the end, so the list does not stay sorted after spelling.setWords. Code
    // that reads it must not rely on the order.
    if (std::ranges::find(d.user_words, word) == d.user_words.end()) d.user_words.push_back(word);
    return json::Value(nullptr);
  });
}

// The exception `word` replaces every exception of the same key.
CommandResult apply_hyphenation_add_exception(engine::Engine& engine, const std::string& key, const std::string& word) {
  return edit_word_lists(engine, [&](doc::Document& d) {
    // The old entries go before the new one is added, or it would be removed with them. Adding
    // "exam~ple" after "ex~ample" leaves only "exam~ple", at the end of the list.
    remove_word_from_list(d.hyphenation_exceptions, key);
    d.hyphenation_exceptions.push_back(word);
    return json::Value(nullptr);
  });
}

// Every exception of the key goes.
CommandResult apply_hyphenation_remove_exception(engine::Engine& engine, const std::string& key) {
  return edit_word_lists(engine, [&](doc::Document& d) {
    remove_word_from_list(d.hyphenation_exceptions, key);
    return json::Value(nullptr);
  });
}

}  // namespace

// Replaces the whole user dictionary. A value that is not an array fails like a missing one, but
// its wrong type is noted as well. An empty array is accepted.
CommandResult cmd_spelling_set_words(engine::Engine& engine, const engine::DeclaredView& params) {
  const json::Value* given = params.value("words");
  if (given && !given->is_array()) engine::note_wrong_param_type("words", "an array");
  if (!given || !given->is_array()) return fail(engine::invalid_params_error("spelling.setWords", "`words` required"));
  std::vector<std::string> words = engine::collect_dictionary_words(*given->as_array());
  // Sorting has to come first, since std::unique drops only repeats that stand side by side: b, a,
  // b becomes a, b, b and then a, b.
  std::ranges::sort(words);
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return apply_spelling_set_words(engine, words);
}

CommandResult cmd_spelling_words(engine::Engine& engine, const engine::DeclaredView&) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  return string_array((*found)->document->user_words);
}

CommandResult cmd_spelling_add_word(engine::Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::string_view> given = word_param(params);
  if (!given) return fail(engine::invalid_params_error("spelling.addWord", "missing word"));
  // The checker compares user words with the lowercase form of the word in the text, so one stored
  // with a capital would not be found.
  return apply_spelling_add_word(engine, engine::to_lower_full(*given));
}

// The word is stored trimmed, with its tildes and capitals as given; only the key used to find
// older entries is reduced.
CommandResult cmd_hyphenation_add_exception(engine::Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::string_view> given = word_param(params);
  const std::string word = given ? std::string(engine::trim_white_space(*given)) : std::string();
  const std::string key = exception_key(word);
  // The key is trimmed again because taking out the tildes can leave nothing but blanks: "~ ~" has
  // the key " ". Such a word is refused with the same message as a missing one.
  if (!given || engine::trim_white_space(key).empty())
    return fail(engine::invalid_params_error("hyphenation.addException", "missing word"));
  return apply_hyphenation_add_exception(engine, key, word);
}

// A word left out gives the empty key. The command that adds exceptions refuses blank keys, so
// none of its entries match, and the call still succeeds. Tildes in the given word make no
// difference, as the key drops them.
CommandResult cmd_hyphenation_remove_exception(engine::Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::string_view> given = word_param(params);
  return apply_hyphenation_remove_exception(engine, exception_key(std::string(given.value_or(""))));
}

CommandResult cmd_hyphenation_list(engine::Engine& engine, const engine::DeclaredView&) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  return string_array((*found)->document->hyphenation_exceptions);
}

namespace {

using T = engine::DeclaredType;

// A word and a story are read in the handlers' own words ("missing word");
// a dictionary's word is as long as a name.
constexpr engine::ParamDecl kWord{
    .name = "word", .type = T::kString, .required = true, .length = engine::kNameLength};
constexpr engine::ParamDecl kWordMembers[] = {kWord};
// Shared by the two commands that add a word, so a change to kWord affects both the user
// dictionary and the hyphenation exceptions.
const engine::ParamList kWordOnly{kWordMembers};
// Removing reads a word left out as the empty word, which names no exception.
constexpr engine::ParamDecl kOptionalWordMembers[] = {
    {.name = "word", .type = T::kString, .length = engine::kNameLength,
     .hint = "ex~am~ple; breaks only at ~; or a word with no ~; never hyphenated"}};
const engine::ParamList kOptionalWord{kOptionalWordMembers};
const engine::ParamDecl kCheckMembers[] = {
    {.name = "story", .type = T::kInteger, .minimum = 0},
    {.name = "suggestions", .type = T::kBool, .fallback = "true"},
};
// The fallback for `suggestions` matches the value cmd_spelling_check takes when the flag is
// absent; the two have to be changed together.
const engine::ParamList kCheck{kCheckMembers};
// Of the words, the strings are taken and the rest passed over.
const engine::ParamDecl kSetWordsMembers[] = {
    {.name = "words", .type = T::kArray, .required = true, .element = T::kString, .own_check = true,
     .length = engine::kNameLength, .hint = "word, parted by commas"}};
const engine::ParamList kSetWords{kSetWordsMembers};
// Offsets past the story's text are its end; left out, they are 0.
const engine::ParamDecl kChangeMembers[] = {
    {.name = "story", .type = T::kInteger, .required = true, .minimum = 0},
    {.name = "start", .type = T::kInteger, .minimum = 0, .fallback = "0"},
    {.name = "end", .type = T::kInteger, .minimum = 0, .fallback = "0"},
    {.name = "to", .type = T::kString, .required = true, .length = engine::kHeadingLength},
};
// apply_spelling_change tests both offsets on its own as well, after cutting them to the length of
// the text.
constexpr engine::ValueRule kChangeRules[] = {engine::kStoryRangeBetweenCharacters};
const engine::ParamList kChange{.members = kChangeMembers, .rules = kChangeRules};

}  // namespace

// The fields are given by position, so a new one must go in the same place in every row. Each row
// points to a parameter list, which therefore has to outlive the returned vector; the lists in
// this file do so as constants at namespace scope. The names must agree with those the handlers
// put in their error messages.
std::vector<engine::CommandDescriptor> spelling_commands() {
  using engine::require_document;
  // The two flags after each handler are true for the five commands that commit a changed document
  // and false for the three that only read: spelling.check, hyphenation.list and spelling.words.
  return {
      {"Cmd+I", "spelling.check", "Check Spelling\u2026", kSpellingMenu,
       "{story?, suggestions?: true} \u2192 [{story, start, end, word, suggestions}]", require_document,
       cmd_spelling_check, false, false, {}, &kCheck},
      {std::nullopt, "hyphenation.addException", "Add Hyphenation Exception", kUserDictionaryMenu,
       "{word: \"ex~am~ple\" (breaks only at ~) or a word with no ~ (never hyphenated)}", require_document,
       cmd_hyphenation_add_exception, true, true, {}, &kWordOnly},
      {std::nullopt, "hyphenation.removeException", "Remove Hyphenation Exception", {}, "{word} (with or without ~)",
       require_document, cmd_hyphenation_remove_exception, true, true, "word", &kOptionalWord},
      {std::nullopt, "hyphenation.list", "Hyphenation Exceptions", {}, "{} \u2192 [word]", require_document,
       cmd_hyphenation_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "spelling.setWords", "User Dictionary", {},
       "{words: [word]} \u2014 replace the document's user dictionary", require_document, cmd_spelling_set_words, true,
       true, {}, &kSetWords},
      {std::nullopt, "spelling.words", "User Dictionary Words", {}, "{} \u2192 [word]", require_document,
       cmd_spelling_words, false, false, {}, &engine::kNoParams},
      {std::nullopt, "spelling.addWord", "Add to Dictionary", kSpellingMenu, "{word}", require_document,
       cmd_spelling_add_word, true, true, {}, &kWordOnly},
      {std::nullopt, "spelling.change", "Change", {}, "{story, start, end, to}", require_document, cmd_spelling_change,
       true, true, "start end", &kChange},
  };
}

}  // namespace qw::commands
