// Hyphenation keys, break positions, language runs and the hyphenation
// points of a paragraph through the process-wide hyphenator cache.
#include "hyphenation.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>

#include "qw/base/fault.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/hyphen/hyphenate.hpp"
#include "word_positions.hpp"

namespace qw::compose {

// Works out after which glyphs of a paragraph a word may be hyphenated, with small helpers for
// word keys and for reading break positions out of masks and levels. Character runs are first
// turned into language runs, each with a small language code. The paragraph's glyphs are then cut
// into words, whose break positions come from the document's exceptions, else from the cache, else
// from the hyphenator, and are mapped back to glyphs at the end. The cache is shared by all
// threads and keeps one word list per combination of settings. Its list of entries, each entry's
// words and the calls to the hyphenator have separate locks.
std::u32string hyphenation_key(std::u32string_view word) {
  std::u32string key;
  key.reserve(word.size());
  for (char32_t c : word) {
    // The three apostrophe forms share one key, so a word typed with a curly apostrophe equals the
    // one typed with a straight one. Each character gives exactly one character, so positions in
    // the key are also positions in the word.
    if (c == 0x27 || c == 0x2BC || c == 0x2019)
      key.push_back(0x27);
    else if (c < 0xC0)
      key.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    else
      key.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return key;
}

// Bit i set means a break at position i; `to` is exclusive. For mask 20 (bits 2 and 4) from 0 to 4
// the result is just 2.
std::vector<std::uint32_t> mask_break_positions(std::uint64_t mask, std::uint32_t from, std::uint32_t to) {
  std::vector<std::uint32_t> out;
  // The bound of 64 is needed because shifting a 64-bit value by 64 or more is undefined.
  for (std::uint32_t i = from; i < to && i < 64; ++i)
    if (mask >> i & 1) out.push_back(i);
  return out;
}

// An odd level allows a break and an even one forbids it, as in Liang's pattern method. Levels 0,
// 1, 2, 3 from 1 to 4 give positions 1 and 3.
std::vector<std::uint32_t> odd_level_positions(std::span<const std::uint8_t> levels, std::uint32_t from,
                                               std::uint32_t to) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = from; i < to; ++i)
    if (qw::at(levels, i) % 2 == 1) out.push_back(i);
  return out;
}

namespace {

// The length test asks for something after the word, so a bare "English" is false here and is left
// to the language parser.
bool is_english_name(std::string_view name) { return name.size() > 6 && name.starts_with("English"); }

}  // namespace

// The codes 0, 1 and 2 are turned back into languages by hyphenate_text and are also part of the
// key for cached words, so both switches must change together.
std::uint8_t hyphenation_language_code(std::string_view name) {
  static const hyphen::LanguageParser parse = [](std::string_view text) -> std::optional<std::string> {
    if (std::optional<std::string_view> tag = doc::parse_language(text)) return std::string(*tag);
    return std::nullopt;
  };
  switch (hyphen::hyphenation_language_of(name, parse)) {
    case hyphen::HyphenationLanguage::builtin: return kBuiltinLanguage;
    case hyphen::HyphenationLanguage::norwegian: return 0;
    case hyphen::HyphenationLanguage::portuguese: return 1;
    case hyphen::HyphenationLanguage::spanish: return 2;
    case hyphen::HyphenationLanguage::none: break;
  }
  return kNoHyphenation;
}

// A name that cannot be parsed counts as not English. That only costs hyphenation_language_runs
// its shortcut: the runs are then resolved in full.
bool is_non_english_language(std::string_view language) {
  if (is_english_name(language)) return false;
  std::optional<std::string_view> tag = doc::parse_language(language);
  if (!tag) return true;
  return doc::primary_language_subtag(*tag) != "en";
}

std::vector<LanguageRun> run_language_codes(std::span<const RunLanguage> runs) {
  std::vector<LanguageRun> out;
  out.reserve(runs.size());
  for (const RunLanguage& r : runs) out.push_back({r.start, r.end, hyphenation_language_code(r.language)});
  return out;
}

// Runs carry only their length, so offsets are summed from the start of the story. Runs that
// overlap the paragraph are kept whole, not cut to it: with lengths 5, 10 and 5 and a paragraph
// from 6 to 12, the result is the single run 5 to 15.
std::vector<RunLanguage> paragraph_run_walk(std::span<const doc::CharRun> story_runs, std::uint64_t start,
                                            std::uint64_t end, const doc::Styles& styles,
                                            const doc::CharProps& paragraph_chars) {
  std::vector<RunLanguage> out;
  std::uint64_t offset = 0;
  for (const doc::CharRun& run : story_runs) {
    const std::uint64_t run_start = offset, run_end = offset + run.len;
    // Must be advanced before the tests below, or a skipped run would not count towards the
    // offsets of later ones.
    offset = run_end;
    if (run_start >= end) break;
    if (run_end <= start) continue;
    doc::CharProps props = doc::resolve_char_attrs(styles, paragraph_chars, run);
    out.push_back({run_start, run_end, std::move(props.language)});
  }
  return out;
}

// An empty result means the built-in language throughout, since language_at falls back to it where
// no run covers an offset. The shortcut avoids resolving styles for paragraphs that are English
// all through.
std::vector<LanguageRun> hyphenation_language_runs(const doc::Styles& styles,
                                                   std::span<const doc::CharRun> story_runs, std::uint64_t start,
                                                   std::uint64_t end, const doc::CharProps& paragraph_chars) {
  if (!is_non_english_language(paragraph_chars.language)) {
    if (story_runs.empty()) return {};
    bool all_english = true;
    std::uint64_t offset = 0;
    for (const doc::CharRun& run : story_runs) {
      const std::uint64_t run_start = offset;
      offset += run.len;
      if (run_start >= end) break;
      if (offset <= start) continue;
      const bool english = !run.format->over.language || !is_non_english_language(*run.format->over.language);
      // A character style may set a language of its own, which only resolving the style would
      // show, so any such style ends the shortcut.
      if (!english || run.format->style != doc::kNoCharacterStyle) {
        all_english = false;
        break;
      }
    }
    if (all_english) return {};
  }
  std::vector<RunLanguage> runs = paragraph_run_walk(story_runs, start, end, styles, paragraph_chars);
  return run_language_codes(runs);
}

// A break i lies before word[i]. Breaks at either end or beside an apostrophe are dropped: for
// "don't" with breaks 0, 2, 3, 4, 5 and offset 10, only 12 is added. Only the straight apostrophe
// is tested, the form that hyphenation_key produces.
void syllable_break_offsets(std::u32string_view word, std::span<const std::uint32_t> breaks, std::uint32_t offset,
                            std::vector<std::uint32_t>& out) {
  for (std::uint32_t i : breaks) {
    // Has to come first, as word[i - 1] below needs i to be at least 1.
    if (i == 0 || i >= word.size()) continue;
    if (word[i - 1] == 0x27 || word[i] == 0x27) continue;
    out.push_back(offset + i);
  }
}

// The reverse of hyphenation_language_code. A code without a case here, kNoHyphenation included,
// gives no positions.
std::vector<std::uint32_t> hyphenate_text(std::string_view word, std::uint8_t language_code,
                                          const HyphenationSettings& settings) {
  hyphen::HyphenationLanguage language = hyphen::HyphenationLanguage::none;
  switch (language_code) {
    case kBuiltinLanguage:
      language = hyphen::HyphenationLanguage::builtin;
      break;
    case 0:
      language = hyphen::HyphenationLanguage::norwegian;
      break;
    case 1:
      language = hyphen::HyphenationLanguage::portuguese;
      break;
    case 2:
      language = hyphen::HyphenationLanguage::spanish;
      break;
    default:
      return {};
  }
  const hyphen::HyphenationLimits limits{settings.min_word, settings.after_first, settings.before_last,
                                         settings.capitalized};
  return hyphen::hyphenate_word(word, limits, language);
}

WordHyphenator default_word_hyphenator() { return hyphenate_text; }

namespace {

// One settings entry. Paragraphs read its words under the shared lock, all
// of a paragraph's words at once, so that threads composing at the same
// time find known words side by side; new words are added under the
// exclusive lock.
struct CacheEntry {
  // The settings are const because cache_entry compares them while holding the list's lock, not
  // the entry's.
  CacheEntry(const HyphenationSettings& s, std::size_t seed) : settings(s), words(seed) {}
  const HyphenationSettings settings;
  std::shared_mutex lock;
  WordPositions words;
};

// Entries are shared so that one stays alive for a paragraph that holds it
// while another thread empties the list.
struct HyphenatorCache {
  // Guards the list only and is released before an entry's words are used. The one nesting of
  // locks is `hyphenating` first, then an entry's lock; keep that order to avoid a deadlock.
  std::mutex lock;
  std::vector<std::shared_ptr<CacheEntry>> entries;
  // Held while unknown words are hyphenated: a hyphenator is never called
  // from two threads at once.
  std::mutex hyphenating;
};

// A local static is built once, on first use, even when several threads arrive together.
HyphenatorCache& hyphenator_cache() {
  static HyphenatorCache cache;
  return cache;
}

// Seeds each map's hashing differently, so that no one word list can be
// made to collide in every map.
std::size_t next_seed() {
  // The counter has no lock of its own: cache_entry calls this while holding the list's lock. The
  // multiplication is meant to wrap round.
  static std::size_t counter = reinterpret_cast<std::uintptr_t>(&counter);
  counter = counter * 6364136223846793005ull + 1442695040888963407ull;
  return counter;
}

// A word of a paragraph: its characters, and where its positions are in
// the paragraph's position list once known (from the exceptions, the cache
// or the hyphenator).
struct ParagraphWord {
  // `first` and `end` index the paragraph's glyphs, while `byte_start` counts in the same offsets
  // as the clusters. `text` is a view into the caller's text.
  std::size_t first, end;
  std::uint64_t byte_start;
  std::string_view text;
  std::uint8_t code;
  // Indexes rather than pointers, because the shared list may move as it grows. An empty range
  // with `known` set means the word has no breaks, which differs from a word not yet looked up.
  std::size_t positions_start = 0, positions_end = 0;
  bool known = false;
};

void set_positions(ParagraphWord& w, std::span<const std::uint32_t> found, std::vector<std::uint32_t>& positions) {
  w.positions_start = positions.size();
  positions.insert(positions.end(), found.begin(), found.end());
  w.positions_end = positions.size();
  w.known = true;
}

// Finds the entry with equal settings or adds one. The list is emptied as a whole when it has
// outgrown its limit, and the new entry goes in after that.
std::shared_ptr<CacheEntry> cache_entry(HyphenatorCache& cache, const HyphenationSettings& settings) {
  std::lock_guard guard(cache.lock);
  for (const std::shared_ptr<CacheEntry>& e : cache.entries)
    if (e->settings == settings) return e;
  if (cache.entries.size() > kHyphenatorCacheEntries) cache.entries.clear();
  cache.entries.push_back(std::make_shared<CacheEntry>(settings, next_seed()));
  return cache.entries.back();
}

// Takes the word's positions from the entry's words when it holds them.
bool take_known_positions(const WordPositions& known, ParagraphWord& w, std::vector<std::uint32_t>& positions) {
  // Noted before the call, which appends straight to the shared list; the word's range is whatever
  // was added after this point.
  const std::size_t start = positions.size();
  if (!known.append_positions(w.code, w.text, positions)) return false;
  w.positions_start = start;
  w.positions_end = positions.size();
  w.known = true;
  return true;
}

// One shared lock covers the whole paragraph. Words settled by an exception are passed over.
void find_known_words(CacheEntry& entry, std::vector<ParagraphWord>& words, std::vector<std::uint32_t>& positions) {
  std::shared_lock read(entry.lock);
  for (ParagraphWord& w : words)
    if (!w.known) take_known_positions(entry.words, w, positions);
}

// The words still unknown, hyphenated and added. Only this step changes an
// entry's words, under the hyphenating lock, so it may read them without
// the entry's lock: a word another thread added meanwhile, or that came
// earlier in the paragraph, is not hyphenated again.
void add_unknown_words(HyphenatorCache& cache, CacheEntry& entry, const HyphenationSettings& settings,
                       const WordHyphenator& hyphenate, std::vector<ParagraphWord>& words,
                       std::vector<std::uint32_t>& positions) {
  // Paragraphs whose words are all known return here without waiting for the process-wide lock.
  if (std::all_of(words.begin(), words.end(), [](const ParagraphWord& w) { return w.known; })) return;
  // Held across the calls to the hyphenator, so a hyphenator must not start hyphenating another
  // paragraph through this cache: the mutex is not recursive.
  std::lock_guard calling(cache.hyphenating);
  for (ParagraphWord& w : words) {
    if (w.known || take_known_positions(entry.words, w, positions)) continue;
    // Runs before the entry's lock is taken, so other threads can go on reading known words during
    // a slow call.
    const std::vector<std::uint32_t> found = hyphenate(w.text, w.code, settings);
    set_positions(w, found, positions);
    std::unique_lock write(entry.lock);
    // Emptying the words does not disturb this paragraph, whose positions have been copied to its
    // own list.
    if (entry.words.size() > kHyphenatorCacheWords) entry.words.clear();
    entry.words.add(w.code, w.text, found);
  }
}

bool is_letter(char32_t c) {
  // 0xAA is the first alphabetic character beyond ASCII, so ICU is not asked about anything below
  // it.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xAA && u_isUAlphabetic(static_cast<UChar32>(c)));
}

// U+02BC is missing here but still counts as part of a word, because Unicode classes it as a
// letter and is_letter accepts it.
bool is_apostrophe(char32_t c) { return c == 0x27 || c == 0x2019; }

// A glyph with no text of its own stays with the word around it. The soft hyphen counts as well,
// so that a word containing one is seen as a whole and can then be left out.
bool continues_word(const ShapedGlyph& c) {
  return c.cluster_len == 0 || is_letter(c.source_char) || is_apostrophe(c.source_char) || c.source_char == 0xAD;
}

// The root locale keeps the result independent of the user's locale; with Turkish rules "I" would
// become a dotless i and miss its exception.
std::string lower_case(std::string_view word) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), int32_t(word.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The first run that contains the offset wins, with its end excluded.
std::uint8_t language_at(std::span<const LanguageRun> runs, std::uint64_t offset) {
  for (const LanguageRun& r : runs)
    if (offset >= r.start && offset < r.end) return r.code;
  return kBuiltinLanguage;
}

}  // namespace

// Counts the entries, one for each combination of settings, not the words in them.
std::size_t hyphenator_cache_size() {
  HyphenatorCache& cache = hyphenator_cache();
  std::lock_guard guard(cache.lock);
  return cache.entries.size();
}

std::vector<std::uint8_t> paragraph_hyphenation_points(std::span<const ShapedGlyph> chars, std::string_view text,
                                                       const doc::ParaProps& para,
                                                       const doc::HyphenationExceptions& exceptions,
                                                       std::span<const LanguageRun> language_runs,
                                                       const WordHyphenator& hyphenate) {
  return paragraph_hyphenation_points(chars, text, 0, para, exceptions, language_runs, hyphenate);
}

// Returns one byte per glyph, 1 where a word may break after that glyph. `text` holds the bytes
// from `text_start` on, while clusters and language runs count in the larger text. Words are
// collected first, then looked up together, then their positions are mapped to glyphs.
std::vector<std::uint8_t> paragraph_hyphenation_points(std::span<const ShapedGlyph> chars, std::string_view text,
                                                       std::size_t text_start, const doc::ParaProps& para,
                                                       const doc::HyphenationExceptions& exceptions,
                                                       std::span<const LanguageRun> language_runs,
                                                       const WordHyphenator& hyphenate) {
  const std::size_t n = chars.size();
  std::vector<std::uint8_t> points(n, 0);
  if (!para.hyphenate || !hyphenate) return points;

  const HyphenationSettings settings{para.hyph_min_word, para.hyph_after_first, para.hyph_before_last,
                                     para.hyph_capitalized};
  HyphenatorCache& cache = hyphenator_cache();
  const std::shared_ptr<CacheEntry> entry = cache_entry(cache, settings);

  std::vector<ParagraphWord> words;
  std::vector<std::uint32_t> positions;
  std::size_t k = 0;
  while (k < n) {
    const ShapedGlyph& first = chars[k];
    // Stricter than continues_word: neither a soft hyphen nor a glyph without text can begin a
    // word.
    const bool starts = first.cluster_len != 0 && (is_letter(first.source_char) || is_apostrophe(first.source_char));
    if (!starts) {
      ++k;
      continue;
    }
    std::size_t e = k;
    while (e < n && !chars[e].no_break && continues_word(chars[e])) ++e;
    // Happens when the first glyph is itself marked no_break. Without the step forward the loop
    // would stay here forever.
    if (e == k) {
      ++k;
      continue;
    }
    const std::size_t word_first = k, word_end = e;
    // Set before the checks below, so that each `continue` goes on after this word.
    k = e;

    // A word cannot begin with a soft hyphen, so one just before it has to be looked for
    // separately. Words with a soft hyphen inside or directly before them get no points.
    bool soft_hyphen = word_first > 0 && chars[word_first - 1].source_char == 0xAD;
    std::uint64_t byte_start = chars[word_first].cluster_start, byte_end = byte_start;
    for (std::size_t i = word_first; i < word_end; ++i) {
      if (chars[i].source_char == 0xAD) soft_hyphen = true;
      if (chars[i].cluster_len != 0) byte_end = std::max(byte_end, chars[i].cluster_start + chars[i].cluster_len);
    }
    if (soft_hyphen) continue;
    // The last word is the one with no letter or apostrophe after it; closing punctuation does not
    // count. In "the end." the word "end" is skipped when this setting is off.
    if (!para.hyph_last_word) {
      bool followed = false;
      for (std::size_t i = word_end; i < n && !followed; ++i)
        followed = is_letter(chars[i].source_char) || is_apostrophe(chars[i].source_char);
      if (!followed) continue;
    }
    // The language at the word's first byte holds for the whole word.
    const std::uint8_t code = language_at(language_runs, byte_start);
    if (code == kNoHyphenation) continue;
    // The range is tested first, so the subtractions cannot wrap below zero. A word that reaches
    // outside the text or would cut a UTF-8 character gets no points.
    if (byte_start < text_start || byte_end > text_start + text.size() ||
        !utf8::is_boundary(text, byte_start - text_start) || !utf8::is_boundary(text, byte_end - text_start))
      continue;
    // With text_start 100, a word from 104 to 109 is read as 5 bytes from position 4.
    ParagraphWord w{word_first, word_end, byte_start, text.substr(byte_start - text_start, byte_end - byte_start), code};
    // Exceptions belong to the document. Marking the word as known keeps it away from the cache
    // and the hyphenator, so these positions do not reach other documents through the shared
    // cache. An exception without positions forbids breaks in the word.
    if (!exceptions.empty()) {
      auto it = exceptions.find(lower_case(w.text));
      if (it != exceptions.end()) {
        std::vector<std::uint32_t> found;
        for (std::size_t p : it->second) found.push_back(static_cast<std::uint32_t>(p));
        set_positions(w, found, positions);
      }
    }
    words.push_back(w);
  }

  // The shared read comes first, so that only words missing from the cache need the exclusive
  // steps.
  find_known_words(*entry, words, positions);
  add_unknown_words(cache, *entry, settings, hyphenate, words, positions);

  for (const ParagraphWord& w : words) {
    const std::size_t word_chars = utf8::count_chars(w.text);
    for (std::size_t k = w.positions_start; k < w.positions_end; ++k) {
      const std::uint32_t p = positions[k];
      // A break at either end of the word would not divide it, whatever an exception or the
      // hyphenator says.
      if (p == 0 || p >= word_chars) continue;
      // Positions count characters, clusters count bytes. In "façade" starting at byte 20,
      // position 3 follows four bytes, so the break is at 24 and the glyph for "ç" is marked.
      const std::uint64_t at = w.byte_start + utf8::offset_of_char(w.text, p);
      for (std::size_t i = w.first; i < w.end; ++i) {
        // The break goes on the glyph whose cluster ends exactly there. If a ligature covers the
        // position, no cluster ends at it and the break is dropped.
        if (chars[i].cluster_start + chars[i].cluster_len == at) {
          points[i] = 1;
          break;
        }
      }
    }
  }
  return points;
}

}  // namespace qw::compose
