// The spelling checker: words of English runs looked up in the word list,
// the user dictionary and a few suffix rules, with suggestions one edit
// away; "spelling.check" and "spelling.change".
#include <unicode/uchar.h>

#include <fmt/format.h>

#include <algorithm>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/textservices/spelling_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/text_offsets.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::commands {
namespace {

// Finds the words of a story that the dictionary does not know, offers listed words one edit away
// and replaces a range of text. cmd_spelling_check passes each story to find_misspelled_words,
// which leaves out runs that are not English and asks is_known_word about the lowercase form of
// each word; suggest_spellings then works from the same lowercase form. cmd_spelling_change edits
// a copy of the document and commits it. The ranges reported are byte offsets, the same kind the
// change takes, so a change of another length shifts the ranges after it in that story.
struct SuffixRule {
  std::string_view suffix;
  std::initializer_list<std::string_view> endings;
};

// Each rule takes a suffix off and tries the stem with each ending in its place; "" is the bare
// stem. "cities" gives "city", and "baked" gives "bak" and then "bake". A word may fit several
// rules, and all that fit are tried until one finds a listed word.
const SuffixRule suffix_rules[] = {
    {"ies", {"y"}},     {"es", {"", "e"}},  {"s", {""}},        {"ed", {"", "e"}}, {"ing", {"", "e"}},
    {"ly", {""}},       {"er", {"", "e"}},  {"est", {"", "e"}}, {"ness", {""}},
};

bool listed(const hyphen::HyphenationDictionary& words, std::string_view word) {
  return hyphen::find_dictionary_word(words, word).has_value();
}

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // U+00AA, which is 170, is the first alphabetic character past ASCII, so anything below it needs
  // no lookup.
  return c >= 170 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}


// True when the run's language is not English.
bool skip_run_for_spelling(const doc::Document& document, const doc::Story& story, std::size_t run_start,
                           const doc::CharRun& run) {
  // Without paragraphs there is no language to resolve, so the run is checked. The return also
  // keeps `size() - 1` below from wrapping round.
  if (story.paras.empty()) return false;
  // The line feeds before the run give the index of its paragraph: in "ab\ncd" a run at byte 3 has
  // one before it and lies in paragraph 1. A run that goes on into later paragraphs is judged by
  // the one it starts in.
  const std::size_t before = doc::count_line_feeds(std::string_view(story.text).substr(0, std::min(run_start, story.text.size())));
  const doc::ParaFormat& para = story.paras[std::min(before, story.paras.size() - 1)];
  const doc::CharProps base = doc::resolve_paragraph_attrs(*document.styles, para).chars;
  const std::string language = doc::resolve_char_attrs(*document.styles, base, run).language;
  if (language.starts_with("English")) return false;
  // A language whose name does not start with "English" can still pass by its tag. One that cannot
  // be parsed into a tag counts as not English, so its run is skipped.
  const std::optional<std::string_view> tag = doc::parse_language(language);
  return !(tag && doc::primary_language_subtag(*tag) == "en");
}

// The full lowercase mapping in the root locale; ASCII words, the most of
// them, without a round trip through UTF-16.
std::string lowercase(std::string_view word) {
  if (std::ranges::any_of(word, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return engine::to_lower_full(word);
  return lower_ascii(word);
}

std::optional<std::uint64_t> read_id(const engine::DeclaredView& params, std::string_view key) {
  return engine::uint_member(params, key);
}

}  // namespace

// `lowered` must already be lowercase, as it is compared as it stands. A word of one byte counts
// as known. User words are compared with the whole word only; the steps for the possessive and the
// suffixes ask the dictionary alone, so a user word does not bring its plural with it.
bool is_known_word(const hyphen::HyphenationDictionary& words, const std::vector<std::string>& user_words,
                   std::string_view lowered) {
  if (lowered.size() < 2) return true;
  if (listed(words, lowered)) return true;
  if (std::ranges::find(user_words, lowered) != user_words.end()) return true;
  // The possessive ending comes off before the suffix rules. The curly apostrophe takes three
  // bytes in UTF-8, so with its "s" four are removed, against two for the straight one.
  std::string_view p = lowered;
  while (p.ends_with("'s")) p.remove_suffix(2);
  while (p.ends_with("\u2019s")) p.remove_suffix(4);
  if (listed(words, p)) return true;
  for (const SuffixRule& rule : suffix_rules) {
    if (!p.ends_with(rule.suffix)) continue;
    const std::string_view stem = p.substr(0, p.size() - rule.suffix.size());
    for (std::string_view ending : rule.endings) {
      const std::string candidate = std::string(stem) + std::string(ending);
      // A candidate of a single byte proves nothing: "bs" without its "s" would leave "b".
      if (candidate.size() > 1 && listed(words, candidate)) return true;
    }
    // Undoes a doubled last letter: "running" leaves "runn", whose last two letters are equal, and
    // "run" is looked up. The letters are cut at character starts, so one of several bytes is
    // compared whole.
    if (stem.size() > 2) {
      const std::size_t last = utf8::clamp_back(stem, stem.size() - 1);
      const std::size_t before = last > 0 ? utf8::clamp_back(stem, last - 1) : last;
      if (last > 0 && stem.substr(before, last - before) == stem.substr(last) && listed(words, stem.substr(0, last)))
        return true;
    }
  }
  return false;
}

// Tries four kinds of edit in turn: swapping neighbours, replacing a character, dropping one and
// inserting one. The order matters, because the list is cut at kMaxSuggestions and the earlier
// kinds fill it first. For "teh" the swaps give "eth" and "the". A word of n characters makes 54n
// + 25 candidates, or 295 for five, and only a to z are put in.
std::vector<std::string> suggest_spellings(const hyphen::HyphenationDictionary& words, std::string_view lowered) {
  std::vector<std::string> out;
  // The characters of the word as byte pieces; candidates are spliced from
  // them into one reused buffer.
  std::vector<std::string_view> chars;
  for (std::size_t at = 0; at < lowered.size();) {
    const std::size_t from = at;
    // Decoded only to step past the character.
    (void)utf8::decode(lowered, at);
    chars.push_back(lowered.substr(from, at - from));
  }
  const std::size_t n = chars.size();
  // Every candidate has at least n - 1 characters, so at least n - 1 bytes:
  // past the longest listed word there is nothing to find.
  if (n == 0 || n > words.longest + 1) return out;
  std::string candidate;
  // Swapping equal letters or replacing a letter by itself gives the word back, and different
  // edits can give the same candidate; both are dropped here. Once the list is full, the loops run
  // on but look nothing up.
  auto take = [&] {
    if (out.size() >= kMaxSuggestions || candidate == lowered) return;
    if (std::ranges::find(out, candidate) == out.end() && listed(words, candidate)) out.push_back(candidate);
  };
  auto append_chars = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) candidate += chars[i];
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    candidate.clear();
    append_chars(0, i);
    candidate += chars[i + 1];
    candidate += chars[i];
    append_chars(i + 2, n);
    take();
  }
  for (std::size_t i = 0; i < n; ++i)
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      candidate.clear();
      append_chars(0, i);
      candidate += letter;
      append_chars(i + 1, n);
      take();
    }
  for (std::size_t i = 0; i < n; ++i) {
    candidate.clear();
    append_chars(0, i);
    append_chars(i + 1, n);
    take();
  }
  // Here `i` goes up to n itself, so that a letter can also be added after the last character.
  for (std::size_t i = 0; i <= n; ++i)
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      candidate.clear();
      append_chars(0, i);
      candidate += letter;
      append_chars(i, n);
      take();
    }
  return out;
}

// Collects the ranges of the runs to skip first, then scans the text once for words. The ranges
// returned are in text order and do not overlap.
std::vector<std::pair<std::size_t, std::size_t>> find_misspelled_words(const doc::Document& document,
                                                                       const doc::Story& story,
                                                                       const std::vector<std::string>& user_words) {
  std::vector<std::pair<std::size_t, std::size_t>> skipped;
  std::size_t run_start = 0;
  for (const doc::CharRun& run : story.chars) {
    if (skip_run_for_spelling(document, story, run_start, run)) skipped.emplace_back(run_start, run_start + run.len);
    run_start += run.len;
  }
  const hyphen::HyphenationDictionary& words = hyphen::hyphenation_dictionary();
  const std::string_view text = story.text;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t next_skipped = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = at;
    const char32_t c = utf8::decode(text, next);
    // Anything that is not a letter parts words, digits too: "ab2cd" is read as "ab" and "cd".
    if (!is_letter(c)) {
      at = next;
      continue;
    }
    const std::size_t start = at;
    std::size_t end = next;
    std::size_t chars = 1;
    bool all_upper = is_upper(c);
    while (end < text.size()) {
      std::size_t after = end;
      const char32_t d = utf8::decode(text, after);
      if (is_letter(d)) {
        all_upper = all_upper && is_upper(d);
        ++chars;
        end = after;
        continue;
      }
      // An apostrophe belongs to the word only when a letter follows it. "don't" is one word,
      // while the apostrophe closing "dogs'" is left out.
      if (d != U'\'' && d != U'\u2019') break;
      std::size_t beyond = after;
      if (after >= text.size() || !is_letter(utf8::decode(text, beyond))) break;
      all_upper = false;  // an apostrophe is no capital
      ++chars;
      end = after;
    }
    // The scan moves on before the two `continue`s below; otherwise it would meet the same word
    // again for ever.
    at = end;
    // Words all in capitals are passed over when they have fewer than six characters: "NATO" is
    // skipped, "LETTER" is looked up as "letter". Characters are counted here, not bytes.
    if (all_upper && chars < 6) continue;
    // Words come in text order, and so do the skipped ranges.
    while (next_skipped < skipped.size() && skipped[next_skipped].second <= start) ++next_skipped;
    // A word is judged by the run its first byte lies in. One that starts in an English run and
    // ends in a skipped one is still checked.
    if (next_skipped < skipped.size() && skipped[next_skipped].first <= start) continue;
    if (!is_known_word(words, user_words, lowercase(text.substr(start, end - start)))) out.emplace_back(start, end);
  }
  return out;
}

engine::CommandResult cmd_spelling_check(engine::Engine& engine, const engine::DeclaredView& view) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  const doc::Document& document = *(*found)->document;
  const bool with_suggestions = view.flag("suggestions").value_or(true);
  std::vector<StoryId> ids;
  if (const std::optional<std::uint64_t> only = read_id(view, "story")) {
    if (!doc::story_by_id(document, StoryId{*only}))
      return fail(engine::invalid_params_error("spelling.check", "no such story"));
    ids.push_back(StoryId{*only});
  } else
    for (const auto& [id, story] : document.stories) ids.push_back(id);
  const hyphen::HyphenationDictionary& words = hyphen::hyphenation_dictionary();
  json::Array out;
  for (StoryId id : ids) {
    const doc::Story* story = doc::story_by_id(document, id);
    if (!story) continue;
    for (const auto& [start, end] : find_misspelled_words(document, *story, document.user_words)) {
      // The word is reported as it stands in the text, but the suggestions come in lowercase:
      // "Teh" is offered "the".
      const std::string word = story->text.substr(start, end - start);
      json::Array suggestions;
      if (with_suggestions)
        for (std::string& s : suggest_spellings(words, lowercase(word))) suggestions.push_back(std::move(s));
      out.push_back(json::Value::object({{"end", end},
                                         {"start", start},
                                         {"story", id.value},
                                         {"suggestions", std::move(suggestions)},
                                         {"word", word}}));
    }
  }
  return json::Value(std::move(out));
}

namespace {

// Bytes [start, end) of the story's text replaced by `text`, in a copy of
// the document; an end before the start inserts.
engine::CommandResult apply_spelling_change(engine::Engine& engine, StoryId id, std::uint64_t start_param,
                                            std::uint64_t end_param, const std::string& text) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  // All the work is done on the copy, so the failures below leave the slot's document as it was.
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  engine::SelectionState selection = slot.selection;
  doc::Story* story = doc::story_by_id_mut(edited, id);
  if (!story) return fail(engine::CommandError::message(fmt::format("no such story s{}", id.value)));
  // Offsets past the text are cut to its end: in a text of 10 bytes, 4 to 99 becomes 4 to 10. An
  // end before the start is raised to it, so 7 to 3 becomes the empty range at 7.
  const std::size_t start = std::min<std::uint64_t>(start_param, story->text.size());
  const std::size_t end = std::max<std::size_t>(std::min<std::uint64_t>(end_param, story->text.size()), start);
  // Both offsets are tested before the text is touched, as a cut inside a character would leave
  // broken UTF-8. When both are bad, the message names the start.
  std::optional<std::string> inside = engine::offset_inside_a_character("start", id.value, story->text, start);
  if (!inside) inside = engine::offset_inside_a_character("end", id.value, story->text, end);
  if (inside) return fail(engine::invalid_params_error_owned("spelling.change", std::move(*inside)));
  doc::replace_range_with_text(*story, start, end, text);
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value(nullptr);
}

}  // namespace

// Only the story is demanded here. Without offsets the text goes in at the start of the story, and
// without `to` the range is deleted.
engine::CommandResult cmd_spelling_change(engine::Engine& engine, const engine::DeclaredView& view) {
  const std::optional<std::uint64_t> id = read_id(view, "story");
  if (!id) return fail(engine::invalid_params_error("spelling.change", "missing story"));
  return apply_spelling_change(engine, StoryId{*id}, read_id(view, "start").value_or(0),
                               read_id(view, "end").value_or(0), std::string(view.text("to").value_or("")));
}

}  // namespace qw::commands
