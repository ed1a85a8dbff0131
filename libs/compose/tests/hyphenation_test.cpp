/*
 * Exercises the steps that decide where a line may break: normalising a word and coding its
 * language, giving glyphs a break class and desired spacing, and turning a paragraph's words into
 * hyphenation points. FixedShaper supplies the glyphs, and EveryTwo serves as a hyphenator whose
 * breaks can be worked out by hand. Hyphenated words stay in a cache shared between tests and kept
 * apart by settings, so tests that count calls choose a hyph_min_word of their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "break_classes.hpp"
#include "hyphenation.hpp"
#include "qw/base/utf8.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

using test::FixedShaper;

TEST(HyphenationKey, Normalises) {
  struct Row {
    std::u32string in, out;
  };
  // Each key has as many characters as its word, so break positions found in the key fit the word.
  // U+0130 becomes a plain i without a combining dot, and the sharp s is not spelt out as two
  // letters.
  const Row rows[] = {
      {U"Éclair", U"éclair"},       {U"\u0130", U"i"},           {U"\u00DF", U"\u00DF"},
      {U"\u01C5", U"\u01C6"},       {U"O\u2019Neil", U"o'neil"}, {U"O\u02BCNeil", U"o'neil"},
      {U"DON\u2019T", U"don't"},    {U"\u00C0\u00BF", U"\u00E0\u00BF"}, {U"", U""},
  };
  for (const Row& r : rows) EXPECT_EQ(hyphenation_key(r.in), r.out) << utf8::from_u32(r.in);
}

TEST(HyphenationKey, MasksAndLevels) {
  // Bits 0, 2 and 63 are set. The range includes its first position and excludes its end, so
  // starting at 1 drops bit 0 and an end of 3 leaves only 2. The end is held to 64, the width of
  // the mask.
  const std::uint64_t mask = 1ull | 1ull << 2 | 1ull << 63;
  EXPECT_EQ(mask_break_positions(mask, 1, std::min(70u, 64u)), (std::vector<std::uint32_t>{2, 63}));
  EXPECT_EQ(mask_break_positions(mask, 1, 3), (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(mask_break_positions(mask, 1, 1).empty());
  // Only odd levels allow a break: positions 1 and 3 hold levels 1 and 3, while position 2 holds
  // an even level.
  const std::vector<std::uint8_t> levels = {0, 1, 2, 3, 0};
  EXPECT_EQ(odd_level_positions(levels, 1, 4), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_TRUE(odd_level_positions(levels, 1, 1).empty());
}

TEST(HyphenationKey, LanguageCodes) {
  EXPECT_EQ(hyphenation_language_code("English: USA"), 255);
  EXPECT_EQ(hyphenation_language_code("en-GB"), 255);
  EXPECT_EQ(hyphenation_language_code("es"), 2);
  EXPECT_EQ(hyphenation_language_code("pt-BR"), 1);
  EXPECT_EQ(hyphenation_language_code("nb"), 0);
  EXPECT_EQ(hyphenation_language_code("ja"), 254);
  // An unknown name gets the same code as Japanese instead of falling back to English, and
  // is_non_english_language counts it as non-English too.
  EXPECT_EQ(hyphenation_language_code("Klingon of Qo'noS"), 254);
  EXPECT_FALSE(is_non_english_language("English: UK"));
  EXPECT_FALSE(is_non_english_language("en"));
  EXPECT_TRUE(is_non_english_language("fr"));
  EXPECT_TRUE(is_non_english_language("no such language"));

  std::vector<RunLanguage> runs = {{0, 5, "English: USA"}, {5, 9, "es"}};
  EXPECT_EQ(run_language_codes(runs), (std::vector<LanguageRun>{{0, 5, 255}, {5, 9, 2}}));
}

TEST(HyphenationKey, SyllableOffsets) {
  std::vector<std::uint32_t> out;
  // The word starts at offset 10, so break 5 becomes 15. The apostrophe is character 2, which
  // rules out 2 before it and 3 after it; 9 lies past the word's eight characters.
  std::vector<std::uint32_t> breaks = {0, 1, 2, 3, 5, 9};
  syllable_break_offsets(U"ha'penny", breaks, 10, out);
  // 0 and the ends are no breaks, nor is either side of the apostrophe.
  EXPECT_EQ(out, (std::vector<std::uint32_t>{11, 15}));
}

// The sets are given by position: characters that may not start a line, those that may not end
// one, inseparable ones, and hanging ones. The ideographic comma is only in the last, so a break
// before it stays allowed.
doc::ParaProps kinsoku_para() {
  doc::ParaProps p;
  p.kinsoku = doc::Kinsoku{"test", "。", "「", "——", "、"};
  return p;
}

std::vector<BreakAfter> classes(const std::vector<ShapedGlyph>& chars) {
  std::vector<BreakAfter> out;
  for (const auto& c : chars) out.push_back(c.break_after);
  return out;
}

TEST(BreakClasses, KinsokuSet) {
  FixedShaper shaper;
  auto chars = shaper.shape("あ。「い——う、");
  doc::ParaProps p = kinsoku_para();
  p.rensuuji = false;
  p.kinsoku_hang = doc::KinsokuHang::kRegular;
  prepare_break_classes(chars, p);
  using B = BreakAfter;
  // あ|。 never (no start), 。|「 always, 「|い never (no end), い|— always,
  // —|— never (inseparable), —|う always, う|、 always.
  EXPECT_EQ(classes(chars), (std::vector<B>{B::kNever, B::kAlways, B::kNever, B::kAlways, B::kNever, B::kAlways,
                                          B::kAlways, B::kByRules}));
  // A hanging character hangs by its full advance; the full stop at index 1 is not in the hanging
  // set and gets 0.
  EXPECT_EQ(chars[7].hang, chars[7].advance);
  EXPECT_EQ(chars[1].hang, 0);
}

TEST(BreakClasses, BunriKinshiAndRensuuji) {
  FixedShaper shaper;
  doc::ParaProps p;
  p.bunri_kinshi = true;
  p.rensuuji = true;
  // Never appears only inside a run: between the two dashes, between the digits 1 and 2, and
  // between the two dots. Where such a run meets x, the ordinary rules decide.
  auto chars = shaper.shape("——x12x..");
  prepare_break_classes(chars, p);
  using B = BreakAfter;
  EXPECT_EQ(classes(chars), (std::vector<B>{B::kNever, B::kByRules, B::kByRules, B::kNever, B::kByRules, B::kByRules,
                                          B::kNever, B::kByRules}));
  p.bunri_kinshi = p.rensuuji = false;
  // Shaped afresh because prepare_break_classes writes its results into the glyphs it is given.
  auto plain = shaper.shape("——x12x..");
  prepare_break_classes(plain, p);
  for (const auto& c : plain) EXPECT_EQ(c.break_after, B::kByRules);
}

TEST(BreakClasses, DesiredSpacing) {
  FixedShaper shaper;
  doc::ParaProps p;  // desired word space 1, letter 0, glyph 1
  auto chars = shaper.shape("a b\u2003c");
  auto before = chars;
  prepare_break_classes(chars, p);
  for (std::size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(chars[i].advance, before[i].advance);

  p.word_space_desired = 1.2;
  p.letter_space_desired = 0.1;
  p.glyph_scale_desired = 0;  // acts as 0.01
  // The letter's width of 10 is scaled to 0.1 and 5 * 0.1 of letter space is added, giving 0.6.
  // The word space grows from 5 to 6 and takes neither the letter space nor the glyph scale.
  // Reusing these glyphs works because the first pass left their advances unchanged.
  prepare_break_classes(chars, p);
  EXPECT_NEAR(chars[0].advance, 5 * 0.1 + 10 * 0.01, 1e-12);
  EXPECT_NEAR(chars[0].x_scale, before[0].x_scale * 0.01, 1e-12);
  EXPECT_NEAR(chars[1].advance, 5 + 5 * 0.2, 1e-12);
  EXPECT_EQ(chars[3].advance, 5) << "fixed spaces keep their width";

  doc::ParaProps ideo;
  ideo.treat_ideographic_space_as_space = true;
  auto cjk = shaper.shape("字\u3000字");
  prepare_break_classes(cjk, ideo);
  EXPECT_TRUE(cjk[1].ideographic_space_is_space);
  EXPECT_EQ(cjk[1].space_width, cjk[1].advance);
}

// Breaks after every second character; counts its calls.
struct EveryTwo {
  int calls = 0;
  WordHyphenator fn() {
    // The function holds a pointer to this object, which must outlive it. Positions count
    // characters and stop short of the word's end: "abcdef" gives 2 and 4.
    return [this](std::string_view word, std::uint8_t, const HyphenationSettings&) {
      ++calls;
      std::vector<std::uint32_t> out;
      const std::size_t n = utf8::count_chars(word);
      for (std::uint32_t i = 2; i < n; i += 2) out.push_back(i);
      return out;
    };
  }
};

// A point is flagged on the glyph before the break, so the hyphenator's position 2 in a word
// starting at glyph 0 shows up here as 1.
std::vector<std::size_t> marked(const std::vector<std::uint8_t>& points) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i]) out.push_back(i);
  return out;
}

struct PointCase {
  const char* name;
  const char* text;
  bool last_word;
  std::vector<std::size_t> expected;
};

TEST(HyphenationPoints, Words) {
  // In "abcdef ghij" the second word starts at glyph 7, so its break at 2 marks glyph 8. With the
  // soft hyphen, neither "abc" nor "def" gets a point, though each is long enough for one.
  const PointCase cases[] = {
      {"two words", "abcdef ghij", true, {1, 3, 8}},
      {"last word kept off", "abcdef ghij.", false, {1, 3}},
      {"a word before ’s is not the last word", "abcdef \u2019s", false, {1, 3}},
      {"discretionary hyphen stops hyphenation", "abc\u00ADdef ghij", true, {9}},
      {"word after a discretionary hyphen", "ab\u00AD", true, {}},
      {"digits end a word", "abcd1efgh", true, {1, 6}},
  };
  FixedShaper shaper;
  EveryTwo h;
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto chars = shaper.shape(c.text);
    doc::ParaProps p;
    p.hyph_last_word = c.last_word;
    EXPECT_EQ(marked(paragraph_hyphenation_points(chars, c.text, p, {}, {}, h.fn())), c.expected);
  }
}

TEST(HyphenationPoints, OffNoBreakLanguagesExceptionsAndCache) {
  FixedShaper shaper;
  EveryTwo h;
  std::string text = "abcdefgh abcdefgh";
  auto chars = shaper.shape(text);
  doc::ParaProps p;
  // EveryTwo ignores the settings, so eight-letter words still break; the value only keeps words
  // cached by other tests from upsetting the call count below.
  p.hyph_min_word = 77;  // a settings entry of this test's own
  p.hyphenate = false;
  EXPECT_TRUE(marked(paragraph_hyphenation_points(chars, text, p, {}, {}, h.fn())).empty());

  p.hyphenate = true;
  EXPECT_EQ(marked(paragraph_hyphenation_points(chars, text, p, {}, {}, h.fn())),
            (std::vector<std::size_t>{1, 3, 5, 10, 12, 14}));
  EXPECT_EQ(h.calls, 1) << "the second word comes from the cache";

  // A no-break character cuts the word: "abcd" is hyphenated alone, and
  // so is "fgh" after the no-break "e".
  auto nb = chars;
  nb[4].no_break = true;
  EXPECT_EQ(marked(paragraph_hyphenation_points(nb, text, p, {}, {}, h.fn())),
            (std::vector<std::size_t>{1, 6, 10, 12, 14}));

  // A run without hyphenation.
  std::vector<LanguageRun> runs = {{9, 17, kNoHyphenation}};
  EXPECT_EQ(marked(paragraph_hyphenation_points(chars, text, p, {}, runs, h.fn())),
            (std::vector<std::size_t>{1, 3, 5}));

  // Exceptions are looked up in lower case.
  std::string upper = "ABCDEFGH";
  // The exception replaces the hyphenator's own breaks at 2, 4 and 6: its single position 3 marks
  // glyph 2.
  doc::HyphenationExceptions ex = {{"abcdefgh", {3}}};
  EXPECT_EQ(marked(paragraph_hyphenation_points(shaper.shape(upper), upper, p, ex, {}, h.fn())),
            (std::vector<std::size_t>{2}));
}

TEST(HyphenationPoints, BuiltInEnglish) {
  FixedShaper shaper;
  std::string text = "hyphenation examples";
  auto chars = shaper.shape(text);
  doc::ParaProps p;
  auto points = paragraph_hyphenation_points(chars, text, p, {}, {}, default_word_hyphenator());
  // Exact points are left open for the real hyphenator; it must find some, and none may follow a
  // space.
  EXPECT_FALSE(marked(points).empty());
  for (std::size_t i : marked(points)) EXPECT_NE(chars[i].source_char, U' ');
  // A language the system does not hyphenate.
  std::vector<LanguageRun> runs = {{0, text.size(), 254}};
  EXPECT_TRUE(marked(paragraph_hyphenation_points(chars, text, p, {}, runs, default_word_hyphenator())).empty());
}

TEST(HyphenationPoints, CacheIsEmptiedBeyondItsEntries) {
  FixedShaper shaper;
  EveryTwo h;
  std::string text = "abcdef";
  auto chars = shaper.shape(text);
  doc::ParaProps p;
  for (std::uint32_t i = 0; i < 40; ++i) {
    // Each value makes a new settings entry, and the size is checked after every paragraph so that
    // growth between clearings would show.
    p.hyph_min_word = 1000 + i;
    (void)paragraph_hyphenation_points(chars, text, p, {}, {}, h.fn());
    EXPECT_LE(hyphenator_cache_size(), kHyphenatorCacheEntries + 1);
  }
}

// Threads composing at once share the cache: every thread gets the points
// one thread alone gets, each distinct word is hyphenated once however many
// paragraphs hold it, and the hyphenator is never entered twice at once.
TEST(HyphenationPoints, ThreadsShareTheCache) {
  // Writes the number as four base-26 letters, lowest first: 27 gives "worbbaa". Only letters are
  // used because a digit would end the word.
  auto word = [](std::size_t i) {
    std::string w = "wor";
    for (int k = 0; k < 4; ++k, i /= 26) w += static_cast<char>('a' + i % 26);
    return w;
  };
  // Thread t holds words 60t to 60t + 119, so the four texts cover 300 different words, and "end"
  // makes 301.
  constexpr std::size_t kThreads = 4, kWords = 120, kStride = 60;  // neighbours share half their words
  std::vector<std::string> texts;
  std::set<std::string> distinct;
  for (std::size_t t = 0; t < kThreads; ++t) {
    std::string text;
    for (std::size_t i = t * kStride; i < t * kStride + kWords; ++i) {
      text += word(i) + " ";
      distinct.insert(word(i));
    }
    texts.push_back(text + "end");
  }
  distinct.insert("end");
  FixedShaper shaper;
  std::vector<std::vector<ShapedGlyph>> chars;
  for (const std::string& text : texts) chars.push_back(shaper.shape(text));

  EveryTwo alone;
  doc::ParaProps p;
  // The expected points are worked out under one settings value and the threads run under another;
  // with the same value the threads would find every word cached and make no calls.
  p.hyph_min_word = 91;  // settings entries of this test's own
  std::vector<std::vector<std::size_t>> expected;
  for (std::size_t t = 0; t < kThreads; ++t)
    expected.push_back(marked(paragraph_hyphenation_points(chars[t], texts[t], p, {}, {}, alone.fn())));

  p.hyph_min_word = 92;
  std::atomic<int> inside{0}, overlaps{0}, calls{0};
  const WordHyphenator counted = [&](std::string_view w, std::uint8_t code, const HyphenationSettings& s) {
    // A count other than zero on entry means another call has not yet left. The yield below gives
    // other threads a chance to enter meanwhile.
    if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
    calls.fetch_add(1);
    EveryTwo h;
    std::this_thread::yield();
    auto out = h.fn()(w, code, s);
    inside.fetch_sub(1);
    return out;
  };
  std::vector<std::vector<std::size_t>> got(kThreads);
  {
    // Leaving this block joins the threads, so the results are read only after all have finished.
    // Each thread writes just its own element of a vector sized beforehand.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int round = 0; round < 5; ++round)
          got[t] = marked(paragraph_hyphenation_points(chars[t], texts[t], p, {}, {}, counted));
      });
  }
  for (std::size_t t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected[t]) << "thread " << t;
  // Five rounds over overlapping texts must still add up to 301 calls, one for each distinct word.
  EXPECT_EQ(calls.load(), static_cast<int>(distinct.size()));
  EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace qw::compose
