// Run, segment and face-run shaping with the compiled-in Source Serif 4.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "composite_font_shaping.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/fonts/glyphs.hpp"
#include "shape_run.hpp"

namespace qw::compose {
namespace {

// Separate calls must lead to the same face objects: tests compare a face resolved here with faces
// held by glyphs that were shaped through another resolver.
fonts::FontResolver resolver() { return fonts::get_font_resolver(fonts::font_database(), 0); }

// The size defaults to 10, which keeps the arithmetic in the tests short: a tracking of 50
// thousandths of an em is 50 / 1000 * 10 = 0.5 points.
doc::CharProps serif(double size = 10) {
  doc::CharProps p;
  p.font_family = "Source Serif 4";
  p.font_style = "Regular";
  p.size = size;
  return p;
}

// Without runs, one run with no overrides covers the whole text. A caller that passes runs must
// make their lengths add up to the size of the text in bytes.
doc::Story story_of(std::string text, std::vector<doc::CharRun> runs = {}) {
  doc::Story s;
  if (runs.empty()) {
    runs.push_back(doc::CharRun{});
    // The length is read before the text is moved into the story below; after the move,
    // text.size() could no longer be relied on.
    runs.back().len = text.size();
  }
  s.text = std::move(text);
  s.chars = std::move(runs);
  return s;
}

// The length counts UTF-8 bytes, not characters: U+0301 alone needs run_of(2).
doc::CharRun run_of(std::uint64_t len, doc::CharAttrs over = {}, std::string style = "[None]") {
  doc::CharRun r;
  r.len = len;
  r.format.mut().over = std::move(over);
  r.format.mut().style = std::move(style);
  return r;
}

// The members live as long as the object, so a setting made for one call still holds for the next,
// and the style table keeps growing. Tests change env, ctx or overlays between calls and depend on
// that.
struct Shaper {
  doc::Styles styles;
  ShapeEnvironment env;
  ShapingContext ctx;
  GlyphStyleTable table;
  RunOverlays overlays;

  // Shapes the story from byte 0 to its end. The paragraph's properties are the base on which the
  // overrides of the story's runs are laid.
  ShapedRun operator()(const doc::Story& story, const doc::CharProps& para) {
    return shape_text_run(resolver(), styles, story, 0, story.text.size(), para, ctx, env, table, overlays);
  }
};

double total_advance(const std::vector<ShapedGlyph>& g) {
  double sum = 0;
  for (const auto& x : g) sum += x.advance;
  return sum;
}

// This is the plain character-map glyph, before any feature replaces it, so it matches shaped
// output only where no substitution applies.
std::uint32_t glyph_of(char32_t c) {
  auto face = fonts::resolve_font_face(resolver(), "Source Serif 4", "Regular");
  return fonts::lookup_glyph_for_char(*face, c);
}

// ---- feature settings ----

std::string features_text(const std::vector<Feature>& list) {
  std::string out;
  for (const Feature& f : list) {
    // A tag packs four letters with the first in the highest byte, so shifting by 24, 16, 8 and 0
    // gives them in reading order. An entry ends with a space, which is why the expected strings
    // do too.
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((f.tag >> s) & 0xFF);
    out += "=" + std::to_string(f.value) + " ";
  }
  return out;
}

TEST(ShapeFeatures, ListFollowsTheAttributes) {
  struct Row {
    const char* name;
    void (*set)(doc::CharProps&);
    const char* expected;
  };
  // The strings are compared whole, so the order of the entries counts as well as their values:
  // with tracking, liga=0 comes first and the requested liga=1 after it. In the feature entries
  // row, "bad" has three letters and "+toolong" seven after its sign, so neither forms a
  // four-letter tag and both are dropped; "onum" without a sign means on.
  const Row rows[] = {
      {"defaults", [](doc::CharProps&) {}, ""},
      {"kerning none", [](doc::CharProps& a) { a.kerning = doc::Kerning::none(); }, "kern=0 "},
      {"kerning manual", [](doc::CharProps& a) { a.kerning = doc::Kerning::manual(20); }, "kern=0 "},
      {"tracking turns ligatures off, a later liga turns them on",
       [](doc::CharProps& a) {
         a.tracking = 50;
         a.otf_features = {"liga"};
       },
       "liga=0 clig=0 liga=1 "},
      {"ligatures off", [](doc::CharProps& a) { a.ligatures = false; }, "liga=0 clig=0 "},
      {"all small caps", [](doc::CharProps& a) { a.capitalization = doc::Capitalization::kOpenTypeAllSmallCaps; },
       "smcp=1 c2sc=1 "},
      {"all caps", [](doc::CharProps& a) { a.capitalization = doc::Capitalization::kAllCaps; }, "case=1 "},
      {"numerator", [](doc::CharProps& a) { a.position = doc::Position::kOtNumerator; }, "numr=1 "},
      {"glyph form", [](doc::CharProps& a) { a.glyph_form = "JIS04Form"; }, "jp04=1 "},
      {"unknown glyph form", [](doc::CharProps& a) { a.glyph_form = "Fancy"; }, ""},
      {"feature entries", [](doc::CharProps& a) { a.otf_features = {"+ss01", "-calt", "onum", "bad", "+toolong"}; },
       "ss01=1 calt=0 onum=1 "},
      {"medial form", [](doc::CharProps& a) { a.positional_form = "Medial"; }, "isol=0 init=0 medi=1 fina=0 "},
  };
  for (const Row& r : rows) {
    // A new set of properties for each row keeps one row's settings out of the next.
    doc::CharProps a = serif();
    r.set(a);
    EXPECT_EQ(features_text(build_feature_list(a)), r.expected) << r.name;
  }
}

TEST(ShapeFeatures, UprightListAddsVerticalKanaOnlyWhenAsked) {
  doc::CharProps a = serif();
  // Being asked for vertical kana is not enough: the attributes must also request hkna, otherwise
  // nothing is added.
  EXPECT_EQ(features_text(upright_feature_list({}, a, true)), "");
  a.otf_features = {"hkna"};
  auto base = build_feature_list(a);
  // The base list is kept and the new entries go behind it, so hkna=1 is followed by hkna=0. The
  // later entry for a tag is the one that counts, which leaves vkna in force.
  EXPECT_EQ(features_text(upright_feature_list(base, a, true)), "hkna=1 hkna=0 vkna=1 ");
  EXPECT_EQ(features_text(upright_feature_list(base, a, false)), "hkna=1 ");
}

// ---- face runs ----

TEST(ShapeFaceRun, TrackingAndManualKerningWidenEveryCluster) {
  Shaper shape;
  doc::Story story = story_of("office");
  doc::CharProps plain = serif(10);
  // Tracking switches ligatures off, so the untracked text must have them off too. Otherwise
  // "office" could form a ligature on one side only and the glyphs would not pair up.
  plain.ligatures = false;
  auto base = shape(story, plain).glyphs;
  doc::CharProps tracked = serif(10);
  tracked.tracking = 50;
  auto t = shape(story, tracked).glyphs;
  ASSERT_EQ(t.size(), base.size());  // tracking turns the ligatures off
  // The tracking adds 50 / 1000 * 10 = 0.5 points to each advance, the last one included.
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i].advance, base[i].advance + 0.5, 1e-9) << i;

  doc::CharProps kerned = serif(12);
  kerned.kerning = doc::Kerning::manual(20);
  kerned.ligatures = false;
  doc::CharProps unkerned = serif(12);
  // Manual kerning also turns the font's own kern feature off, so the text to compare with must
  // have no pair kerning either. What remains is 20 / 1000 * 12 = 0.24 points per glyph.
  unkerned.kerning = doc::Kerning::none();
  unkerned.ligatures = false;
  auto k = shape(story, kerned).glyphs;
  auto u = shape(story, unkerned).glyphs;
  ASSERT_EQ(k.size(), u.size());
  for (std::size_t i = 0; i < k.size(); ++i) EXPECT_NEAR(k[i].advance, u[i].advance + 0.24, 1e-9) << i;
}

TEST(ShapeFaceRun, LigatureIsOneClusterAndSoftHyphenHasNoAdvance) {
  Shaper shape;
  auto g = shape(story_of("fi"), serif()).glyphs;
  ASSERT_EQ(g.size(), 1u);
  // Cluster lengths are bytes of the story: the single glyph stands for both letters.
  EXPECT_EQ(g[0].cluster_len, 2u);

  doc::CharProps tracked = serif();
  // At 10 points this tracking would add 1 point to a glyph. The soft hyphen must stay at exactly
  // 0 all the same, and it must keep a glyph of its own between the letters.
  tracked.tracking = 100;
  auto s = shape(story_of("a\u00ADb"), tracked).glyphs;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1].source_char, 0xADu);
  EXPECT_EQ(s[1].advance, 0);
}

TEST(ShapeFaceRun, PointValuesComeFromSizeAndScales) {
  Shaper shape;
  doc::CharProps a = serif(20);
  a.h_scale = 2;
  a.v_scale = 0.5;
  a.baseline_shift = 3;
  a.leading = doc::Leading::points(30);
  auto g = shape(story_of("H"), a).glyphs;
  ASSERT_EQ(g.size(), 1u);
  auto face = fonts::resolve_font_face(resolver(), "Source Serif 4", "Regular");
  // Turns font units into points. The horizontal scale then applies to the advance and the
  // vertical scale to the ascent, while typo_ascent takes neither.
  double scale = 20 / face->units_per_em;
  EXPECT_DOUBLE_EQ(g[0].advance, fonts::get_glyph_advance(*face, g[0].glyph_id) * scale * 2);
  EXPECT_DOUBLE_EQ(g[0].x_scale, scale * 2);
  EXPECT_DOUBLE_EQ(g[0].y_scale, scale * 0.5);
  EXPECT_DOUBLE_EQ(g[0].ascent, face->ascender * scale * 0.5);
  EXPECT_DOUBLE_EQ(g[0].typo_ascent, face->ascender * scale);
  EXPECT_DOUBLE_EQ(g[0].baseline_shift, 3);
  EXPECT_DOUBLE_EQ(g[0].leading, 30);
  EXPECT_EQ(g[0].language, "en-US");

  a.position = doc::Position::kSuperscript;
  a.leading = doc::Leading::automatic();
  auto sup = shape(story_of("H"), a).glyphs;
  // Superscript shrinks the size to 20 * 0.583 = 11.66 and raises the glyph by 20 * 0.333 = 6.66,
  // to which the shift of 3 set above is added, giving 9.66. Automatic leading still follows the
  // nominal size: 1.2 * 20 = 24, not 1.2 * 11.66.
  EXPECT_DOUBLE_EQ(sup[0].size, 20 * 0.583);
  EXPECT_DOUBLE_EQ(sup[0].baseline_shift, 20 * 0.333 + 3);
  EXPECT_DOUBLE_EQ(sup[0].leading, 1.2 * 20);
}

TEST(ShapeFaceRun, RepeatedWordIsShapedOnce) {
  // The cache and its counters are shared by the whole process, not held by a Shaper, so absolute
  // counts mean something only after a clearing.
  clear_word_cache();
  Shaper shape;
  // A word is cached together with the space after it. The space at the end of the text makes the
  // last "and word " consist of the same pieces as the earlier ones.
  shape(story_of("word and word and word "), serif());
  WordCacheStats s = word_cache_stats();
  EXPECT_EQ(s.words_shaped, 2u);  // "word " and "and "
  // The same words in another order form a new run but need no new shaping, so the counter stays
  // at 2.
  shape(story_of("and word "), serif());
  EXPECT_EQ(word_cache_stats().words_shaped, 2u);
}

// A thread remembers the word list it used last; a clearing (or the plan
// list starting again) must reach it, so the words are shaped afresh.
TEST(ShapeFaceRun, ClearedCacheIsNotServedFromTheThreadsLastPlan) {
  Shaper shape;
  clear_word_cache();
  shape(story_of("alpha beta "), serif());
  ASSERT_EQ(word_cache_stats().words_shaped, 2u);
  clear_word_cache();
  shape(story_of("alpha beta "), serif());
  // The clearing also resets the counters. Had the thread gone on using its remembered list, this
  // would read 0 instead of 2.
  EXPECT_EQ(word_cache_stats().words_shaped, 2u);
  EXPECT_EQ(word_cache_stats().words, 2u);
  EXPECT_EQ(word_cache_stats().plans, 1u);
}

// Past the word limit the cache drops the words unused longest, not all of
// them: a word used throughout stays, one used only at the start goes, and
// the count never passes the limit.
TEST(ShapeFaceRun, WordCacheEvictsGraduallyAtItsLimit) {
  clear_word_cache();
  Shaper shape;
  // Writes n + 702 in base 26 with the lowest digit first, so different numbers give different
  // words. Starting at 26 * 27 = 702 makes a word at least three letters long: n = 0 gives "abb ".
  auto word = [](std::size_t n) {
    std::string w;
    for (std::size_t k = n + 26 * 27; k > 0; k /= 26) w += static_cast<char>('a' + k % 26);
    return w + ' ';
  };
  // A quarter more words than the cache may hold, so it has to drop some before the loop ends.
  const std::size_t distinct = kWordCacheLimit + kWordCacheLimit / 4;
  const std::size_t batch = 1000;
  std::size_t most = 0;
  for (std::size_t from = 0; from < distinct; from += batch) {
    // Standing at the head of each batch, this word is used again after at most 1000 new ones and
    // should never be among those unused longest.
    std::string text = "constant ";
    for (std::size_t n = from; n < std::min(distinct, from + batch); ++n) text += word(n);
    shape(story_of(text), serif());
    // The size is sampled after a batch, so this is the highest count seen between calls.
    most = std::max(most, word_cache_stats().words);
  }
  const WordCacheStats filled = word_cache_stats();
  // One shaping for each generated word plus a single one for "constant ". If that word had been
  // dropped on the way, the total would be higher.
  EXPECT_EQ(filled.words_shaped, distinct + 1);  // "constant " once
  EXPECT_LE(most, kWordCacheLimit);
  // A cache that emptied itself at the limit could end up nearly empty here; at least half must
  // remain.
  EXPECT_GE(filled.words, kWordCacheLimit / 2);

  // The next three lookups are read as differences of one running counter, so their order matters:
  // the first two must leave it unchanged, and only the first generated word, long unused, has to
  // be shaped again.
  const auto hot = shape(story_of("constant "), serif()).glyphs;
  EXPECT_EQ(word_cache_stats().words_shaped, distinct + 1);
  const auto latest = shape(story_of(word(distinct - 1)), serif()).glyphs;
  EXPECT_EQ(word_cache_stats().words_shaped, distinct + 1);
  const auto first = shape(story_of(word(0)), serif()).glyphs;
  EXPECT_EQ(word_cache_stats().words_shaped, distinct + 2);

  // What stayed in the cache is what shaping gives afresh.
  clear_word_cache();
  const auto fresh = shape(story_of("constant "), serif()).glyphs;
  ASSERT_EQ(hot.size(), fresh.size());
  for (std::size_t i = 0; i < hot.size(); ++i) {
    EXPECT_EQ(hot[i].glyph_id, fresh[i].glyph_id) << i;
    EXPECT_DOUBLE_EQ(hot[i].advance, fresh[i].advance) << i;
  }
}

// A run whose first words are cached and whose later words are new (or
// only in the older generation) comes out as a run shaped with nothing
// cached: every glyph in its place.
TEST(ShapeFaceRun, CachedAndNewWordsKeepTheirPlaces) {
  const std::string text = "alpha beta gamma alpha delta beta ";
  clear_word_cache();
  Shaper shape;
  // Shaped with an empty cache, this is the reference for the three partly filled caches below.
  const auto fresh = shape(story_of(text), serif()).glyphs;
  // The three texts leave different gaps: the leading words cached, a single word in the middle,
  // and everything but "alpha ", which makes the very first word a new one.
  for (const char* cached : {"alpha beta ", "gamma ", "beta gamma delta "}) {
    SCOPED_TRACE(cached);
    clear_word_cache();
    shape(story_of(cached), serif());
    const auto mixed = shape(story_of(text), serif()).glyphs;
    ASSERT_EQ(mixed.size(), fresh.size());
    for (std::size_t i = 0; i < mixed.size(); ++i) {
      EXPECT_EQ(mixed[i].glyph_id, fresh[i].glyph_id) << i;
      // A cached word carries no fixed place; its clusters must be moved to where it stands in
      // this run. The second "alpha " starts at byte 6 + 5 + 6 = 17, although the first one
      // started at 0.
      EXPECT_EQ(mixed[i].cluster_start, fresh[i].cluster_start) << i;
      EXPECT_DOUBLE_EQ(mixed[i].advance, fresh[i].advance) << i;
    }
  }
}

TEST(ShapeFaceRun, CachedWordsEqualShapingWithContext) {
  Shaper shape;
  auto cached = shape(story_of("office fin AV "), serif()).glyphs;
  std::vector<ShapedGlyph> whole;
  for (std::string w : {"office ", "fin ", "AV "}) {
    // Each part is a story of its own, so its clusters count from 0 again. That is why only the
    // glyph ids are compared below.
    auto part = shape(story_of(w), serif()).glyphs;
    whole.insert(whole.end(), part.begin(), part.end());
  }
  ASSERT_EQ(cached.size(), whole.size());
  for (std::size_t i = 0; i < cached.size(); ++i) EXPECT_EQ(cached[i].glyph_id, whole[i].glyph_id) << i;
  // The words take 7 + 4 + 3 = 14 bytes, so the last space begins at byte 13.
  EXPECT_EQ(cached.back().cluster_start, 13u);
}

TEST(ShapeFaceRun, RightToLeftTextIsNeverTakenFromTheWordCache) {
  clear_word_cache();
  Shaper shape;
  shape(story_of("\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645"), serif());
  // Both counters stay at 0: the run is shaped as a whole, and neither a word nor a plan is
  // recorded for it.
  EXPECT_EQ(word_cache_stats().words_shaped, 0u);
  EXPECT_EQ(word_cache_stats().plans, 0u);
}

TEST(ShapeFaceRun, PlanListStartsAgainAfterItsLimit) {
  clear_word_cache();
  Shaper shape;
  // Runs kShapePlanLimit + 1 times with a different feature each time, and a different feature
  // list needs a plan of its own.
  for (int i = 0; i <= static_cast<int>(kShapePlanLimit); ++i) {
    doc::CharProps a = serif();
    // Builds four-letter tags such as ss07 for i = 7. The tags stay different only while i is
    // below 100, so the test needs a kShapePlanLimit of at most 99.
    a.otf_features = {"ss" + std::string(i < 10 ? "0" : "") + std::to_string(i % 100)};
    shape(story_of("a b"), a);
  }
  // The list may stand at one above the limit; it is the next new plan that makes it start again,
  // which leaves just that plan.
  EXPECT_EQ(word_cache_stats().plans, kShapePlanLimit + 1);
  doc::CharProps a = serif();
  a.otf_features = {"zero"};
  shape(story_of("a b"), a);
  EXPECT_EQ(word_cache_stats().plans, 1u);
}

TEST(ShapeFaceRun, VerticalTextIsUprightExceptLatin) {
  Shaper shape;
  shape.env.vertical = true;
  auto g = shape(story_of("\u65E5ab\u3042"), serif()).glyphs;
  ASSERT_EQ(g.size(), 4u);
  EXPECT_TRUE(g[0].upright);
  EXPECT_FALSE(g[1].upright);
  EXPECT_FALSE(g[2].upright);
  EXPECT_TRUE(g[3].upright);

  doc::CharProps tcy = serif();
  tcy.tate_chu_yoko = true;
  auto t = shape(story_of("\u65E5ab"), tcy).glyphs;
  // In tate-chu-yoko even the ideograph, which was upright in the text above, is not marked
  // upright.
  for (const auto& x : t) EXPECT_FALSE(x.upright);
}

// ---- segments ----

struct DigitRow {
  const char* name;
  std::string text;
  doc::Digits digits;
  std::vector<char32_t> expected;  // display characters of the digits, in order
};

TEST(ShapeSegment, DigitSubstitutionFollowsModeAndContext) {
  const std::string arabic_word = "\u0627\u0644";
  // In the default mode the nearest strong letter before a digit decides: 1 after "abc" stays as
  // it is, 2 after the Arabic word becomes U+0662. With no letter before it, the digit takes the
  // native form of the language. Arabic mode gives Western digits and also turns U+0663 back into
  // 3, while Farsi mode pays no attention to the Latin x.
  const DigitRow rows[] = {
      {"default after latin and after arabic", "abc 1 " + arabic_word + " 2", doc::Digits::kDefault, {U'1', 0x662}},
      {"arabic mode", "abc 1 " + arabic_word + " 2 \u0663", doc::Digits::kArabic, {U'1', U'2', U'3'}},
      {"no strong letter before", "3", doc::Digits::kDefault, {0x663}},
      {"hindi mode", "7", doc::Digits::kHindi, {0x667}},
      {"farsi mode", "x 7", doc::Digits::kFarsi, {0x6F7}},
  };
  for (const DigitRow& r : rows) {
    Shaper shape;
    doc::CharProps a = serif();
    a.language = "Arabic";
    a.digits = r.digits;
    auto g = shape(story_of(r.text), a).glyphs;
    std::vector<char32_t> got;
    // Digits are picked by their source character, which substitution leaves alone, and the
    // display character is what gets compared. Glyphs with an empty cluster stand for no text of
    // their own and are skipped.
    for (const auto& x : g)
      if (x.cluster_len > 0 &&
          ((x.source_char >= '0' && x.source_char <= '9') || (x.source_char >= 0x660 && x.source_char <= 0x669)))
        got.push_back(x.display_char);
    EXPECT_EQ(got, r.expected) << r.name;
  }
}

TEST(ShapeSegment, ContextStopsAtTheLineFeedBeforeTheSegment) {
  Shaper shape;
  doc::CharProps a = serif();
  a.language = "Arabic";
  doc::Story story = story_of("abc\n4");
  // Called directly because Shaper shapes whole stories. Here only byte 4, the digit, is shaped,
  // yet the text before it can be consulted; without the stop at the line feed, the Latin letters
  // would keep the digit a Western 4.
  auto run = shape_text_run(resolver(), shape.styles, story, 4, 5, a, shape.ctx, shape.env, shape.table);
  ASSERT_EQ(run.glyphs.size(), 1u);
  EXPECT_EQ(run.glyphs[0].display_char, 0x664u);  // no context: native digits of Arabic
}

TEST(ShapeSegment, MissingCharacterWithoutFallbackStaysInThePrimaryFace) {
  Shaper shape;
  auto g = shape(story_of("a\u4E00"), serif()).glyphs;
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].face->family, "Source Serif 4");
  // Glyph 0 is the font's glyph for missing characters. The character keeps its place in the
  // output instead of vanishing.
  EXPECT_EQ(g[1].glyph_id, 0u);
}

TEST(ShapeSegment, CombiningMarkKeepsTheFallbackFaceOfItsBase) {
  // The compiled-in Inter maps U+0391 ALPHA; Source Serif 4 lacks U+0301? Use
  // whatever face fallback picks for a character the primary face lacks.
  Shaper shape;
  shape.ctx.glyph_fallback = true;
  auto g = shape(story_of("\u0F40\u0301"), serif()).glyphs;
  ASSERT_FALSE(g.empty());
  // The mark must follow its base even if the primary face could show the mark by itself, since a
  // mark can only be placed on a base from the same face.
  for (const auto& x : g) EXPECT_EQ(x.face->id, g[0].face->id);
}

TEST(ShapeSegment, MarkersShowTheirTextsOrPlaceholders) {
  Shaper shape;
  auto page = shape(story_of("\uE000"), serif()).glyphs;
  ASSERT_EQ(page.size(), 1u);
  // With no page number in the environment, a number sign stands in for it.
  EXPECT_EQ(page[0].glyph_id, glyph_of(U'#'));
  EXPECT_EQ(page[0].cluster_len, 3u);
  EXPECT_EQ(page[0].source_char, 0xE000u);

  shape.env.page_number = "12";
  auto twelve = shape(story_of("\uE000"), serif()).glyphs;
  ASSERT_EQ(twelve.size(), 2u);
  // The marker takes three bytes in UTF-8. The first glyph of its text owns all three and further
  // glyphs own none but keep the same start, so the cluster lengths still add up to the bytes of
  // the story.
  EXPECT_EQ(twelve[0].cluster_len, 3u);
  EXPECT_EQ(twelve[1].cluster_len, 0u);
  EXPECT_EQ(twelve[1].cluster_start, 0u);

  auto section = shape(story_of("\uE001"), serif()).glyphs;
  ASSERT_FALSE(section.empty());  // "Section"
  EXPECT_EQ(section[0].glyph_id, glyph_of(U'S'));

  auto tab = shape(story_of("a\tb"), serif()).glyphs;
  ASSERT_EQ(tab.size(), 3u);
  // The tab borrows the glyph of a space but has no advance at this stage; the width of a space is
  // kept beside it in space_width.
  EXPECT_EQ(tab[1].advance, 0);
  EXPECT_EQ(tab[1].glyph_id, glyph_of(U' '));
  EXPECT_GT(tab[1].space_width, 0);
  EXPECT_EQ(tab[1].cluster_start, 1u);

  auto xref = shape(story_of("\uE00C"), serif()).glyphs;  // no text: a placeholder
  ASSERT_EQ(xref.size(), 1u);
  EXPECT_EQ(xref[0].advance, 0);

  // The characters from U+E100 on index this list: the first finds an empty text, the second finds
  // "v", and U+E105 asks for entry 5, past the end. The empty and the absent entry both give a
  // placeholder without advance.
  shape.env.variables = {"", "v"};
  auto var = shape(story_of("\uE100\uE101\uE105"), serif()).glyphs;
  ASSERT_EQ(var.size(), 3u);
  EXPECT_EQ(var[1].glyph_id, glyph_of(U'v'));
  EXPECT_EQ(var[0].advance, 0);
  EXPECT_EQ(var[2].advance, 0);
}

TEST(ShapeSegment, InlineObjectSizesItsPlaceholder) {
  Shaper shape;
  shape.env.inline_objects[1] = InlineObjectEntry{InlineObjectEntry::Kind::kInline, -2, 30, 40, 0, false};
  auto g = shape(story_of("a\uE00E"), serif()).glyphs;
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[1].advance, 30);
  // The object's 40 points are split by the offset of -2 into 38 above the baseline and 2 below.
  // The descent is checked only as a minimum, because the surrounding text may reach lower.
  EXPECT_EQ(g[1].ascent, 38);
  EXPECT_GE(g[1].descent, 2);
  EXPECT_GE(g[1].leading, g[1].ascent + g[1].descent);
}

TEST(ShapeSegment, JidoriWidensTheSegmentAndForbidsBreaks) {
  Shaper shape;
  doc::CharProps a = serif(10);
  auto plain = shape(story_of("ab"), a).glyphs;
  a.jidori = 4;
  auto g = shape(story_of("ab"), a).glyphs;
  ASSERT_EQ(g.size(), 2u);
  // Four ems at 10 points make 40. What the two letters do not fill goes between them, hence
  // wholly onto the first glyph and not after the last.
  double extra = 40 - total_advance(plain);
  EXPECT_NEAR(g[0].advance, plain[0].advance + extra, 1e-9);
  EXPECT_NEAR(total_advance(g), 40, 1e-9);
  EXPECT_EQ(g[0].break_after, BreakAfter::kNever);
  // Breaks are forbidden only inside the group; after its last glyph the usual rules apply again.
  EXPECT_EQ(g[1].break_after, BreakAfter::kByRules);
  EXPECT_TRUE(g[0].jidori);
}

TEST(ShapeSegment, AkiAddsSpaceAndTsumeRemovesSideBearings) {
  Shaper shape;
  doc::CharProps a = serif(10);
  auto plain = shape(story_of("H"), a).glyphs;
  a.leading_aki = 0.25;
  a.trailing_aki = 0.5;
  auto aki = shape(story_of("H"), a).glyphs;
  // The space before is 0.25 * 10 = 2.5 points and the space after 0.5 * 10 = 5, together 7.5.
  // Only the space before moves the glyph itself.
  EXPECT_NEAR(aki[0].advance, plain[0].advance + 7.5, 1e-9);
  EXPECT_NEAR(aki[0].x_offset, 2.5, 1e-9);

  doc::CharProps t = serif(10);
  t.tsume = 1;
  auto tight = shape(story_of("H"), t).glyphs;
  EXPECT_LT(tight[0].advance, plain[0].advance);
  // Removing the left side bearing pulls the glyph back towards its origin, which makes the offset
  // negative.
  EXPECT_LT(tight[0].x_offset, 0);
  auto space = shape(story_of(" "), t).glyphs;  // white space keeps its width
  EXPECT_EQ(space[0].advance, shape(story_of(" "), serif(10)).glyphs[0].advance);
}

// ---- runs ----

TEST(ShapeRun, HiddenAndDeletedTextTakesNoSpace) {
  Shaper shape;
  shape.env.hidden_conditions = {"draft"};
  doc::CharAttrs hidden;
  hidden.conditions = doc::TextList{"draft"};
  doc::CharAttrs half;
  // Only "draft" is hidden in the environment. Text that also carries a visible condition stays
  // shown.
  half.conditions = doc::TextList{"draft", "final"};
  doc::Story story = story_of("ab\ncd", {run_of(5, hidden)});
  auto g = shape(story, serif()).glyphs;
  ASSERT_EQ(g.size(), 4u);  // the line feed gives nothing
  for (const auto& x : g) {
    EXPECT_EQ(x.advance, 0);
    // Hidden characters pass as word joiners, and their zero ascent keeps them from affecting the
    // height of a line. The true character survives in display_char.
    EXPECT_EQ(x.source_char, 0x2060u);
    EXPECT_EQ(x.ascent, 0);
  }
  EXPECT_EQ(g[2].display_char, U'c');
  // Positions still refer to the story: the line feed gave no glyph, but its byte is counted, so c
  // starts at 3.
  EXPECT_EQ(g[2].cluster_start, 3u);

  auto shown = shape(story_of("ab", {run_of(2, half)}), serif()).glyphs;
  EXPECT_GT(total_advance(shown), 0);

  doc::CharAttrs deleted;
  deleted.change = doc::ChangeMark::kDeleted;
  auto d = shape(story_of("ab", {run_of(2, deleted)}), serif()).glyphs;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(total_advance(d), 0);
}

TEST(ShapeRun, FootnoteReferenceTakesTheReferenceStyle) {
  Shaper shape;
  shape.env.footnote_reference_position = doc::Position::kSuperscript;
  shape.env.note_numbers[1] = "7";
  auto g = shape(story_of("a\uE00Ab"), serif(10)).glyphs;
  ASSERT_EQ(g.size(), 3u);
  EXPECT_DOUBLE_EQ(g[0].size, 10);
  EXPECT_LT(g[1].size, 10);
  EXPECT_GT(g[1].baseline_shift, 0);
  EXPECT_EQ(g[1].glyph_id, glyph_of(U'7'));
  EXPECT_DOUBLE_EQ(g[2].size, 10);
  // The reference style ends with the marker, and the text after it gets the very entry of the
  // style table that the text before it used.
  EXPECT_EQ(g[0].style, g[2].style);
}

TEST(ShapeRun, LaterStyleRangesWinAndTheRunsOwnSettingsWinOverAll) {
  Shaper shape;
  doc::CharacterStyle a_style;
  a_style.name = "A";
  a_style.chars.size = 20.0;
  doc::CharacterStyle b_style;
  b_style.name = "B";
  b_style.chars.size = 30.0;
  doc::CharacterStyle d_style;
  d_style.name = "D";
  d_style.chars.size = 40.0;
  d_style.chars.font_style = std::string("Bold");
  shape.styles.character = {a_style, b_style, d_style};
  // Spans run from a start to an end that is not included: 0 to 3 covers "abc" and leaves d at the
  // paragraph's size.
  std::vector<OverlaySpan> composer = {{0, 3, "A"}};
  shape.overlays.composer_ranges = composer;
  shape.overlays.grep = std::span<const doc::GrepStyle>();
  // The overlays refer to this list through a span and do not own it, so it must outlive the
  // calls. Static storage sees to that.
  static std::vector<doc::GrepStyle> grep = {doc::GrepStyle{"B", "b+"}};
  shape.overlays.grep = grep;
  shape.overlays.overlay_spans = [](std::span<const doc::NestedStyle>, std::span<const doc::GrepStyle>,
                                    std::string_view, std::uint64_t, std::uint64_t, std::uint64_t) {
    return std::vector<OverlaySpan>{{1, 3, "B"}};
  };
  auto g = shape(story_of("abcd"), serif(10)).glyphs;
  ASSERT_EQ(g.size(), 4u);
  EXPECT_DOUBLE_EQ(g[0].size, 20);  // composer range
  EXPECT_DOUBLE_EQ(g[1].size, 30);  // GREP style later in the list
  EXPECT_DOUBLE_EQ(g[3].size, 10);

  // The drop cap covers two characters and wins over both earlier layers: byte 1 goes from 30 to
  // 40, while byte 2, beyond the drop cap, keeps the 30 of style B.
  shape.overlays.drop_cap = DropCapStyle{2, "D"};
  auto d = shape(story_of("abcd"), serif(10)).glyphs;
  EXPECT_DOUBLE_EQ(d[0].size, 40);
  EXPECT_DOUBLE_EQ(d[1].size, 40);
  EXPECT_DOUBLE_EQ(d[2].size, 30);

  doc::CharAttrs own;
  // Style D asks for Bold on the first two characters, so getting Italic there shows that the
  // run's own setting is applied last.
  own.font_style = std::string("Italic");
  auto o = shape(story_of("abcd", {run_of(4, own)}), serif(10)).glyphs;
  EXPECT_EQ(o[0].face->style, "Italic");
}

TEST(ShapeRun, CombiningMarkJoinsTheSegmentBeforeIt) {
  Shaper shape;
  doc::CharAttrs no_liga;
  no_liga.ligatures = false;
  doc::CharAttrs bigger;
  bigger.size = 14.0;
  std::string text = "e\u0301";
  // The two runs differ only in their ligature setting, which does not keep the mark from its
  // base, and the cluster spans 1 + 2 bytes. A different size does separate them, and so does a
  // base that is a space.
  auto joined = shape(story_of(text, {run_of(1), run_of(2, no_liga)}), serif(10)).glyphs;
  ASSERT_FALSE(joined.empty());
  // One cluster: the mark was shaped with its base.
  EXPECT_EQ(joined[0].cluster_len, 3u);
  auto apart = shape(story_of(text, {run_of(1), run_of(2, bigger)}), serif(10)).glyphs;
  EXPECT_EQ(apart[0].cluster_len, 1u);
  auto after_space = shape(story_of(" \u0301", {run_of(1), run_of(2, no_liga)}), serif(10)).glyphs;
  EXPECT_EQ(after_space[0].cluster_len, 1u);
}

TEST(ShapeRun, TateChuYokoTakesOneEmInVerticalText) {
  Shaper shape;
  doc::CharAttrs ten;
  ten.size = 10.0;
  ten.tate_chu_yoko = true;
  doc::CharAttrs twelve;
  twelve.size = 12.0;
  twelve.tate_chu_yoko = true;
  doc::Story story = story_of("12", {run_of(1, ten), run_of(1, twelve)});
  shape.env.vertical = true;
  auto g = shape(story, serif()).glyphs;
  ASSERT_EQ(g.size(), 2u);
  ASSERT_TRUE(g[0].tcy && g[1].tcy);
  // The group takes one em of its largest size, 12 points, and the two glyphs share it equally: 12
  // / 2 = 6 each, even though the first digit is set at 10.
  EXPECT_DOUBLE_EQ(g[0].advance, 6);
  EXPECT_DOUBLE_EQ(g[1].advance, 6);
  EXPECT_DOUBLE_EQ(g[0].tcy->em, 12);
  EXPECT_DOUBLE_EQ(g[0].tcy->dy, 6);
  EXPECT_DOUBLE_EQ(g[1].tcy->dy, 0);
  shape.env.vertical = false;
  // The same story set horizontally gets no tate-chu-yoko data, although the attribute is still
  // on.
  auto h = shape(story, serif()).glyphs;
  EXPECT_FALSE(h[0].tcy || h[1].tcy);
}

TEST(ShapeRun, StylesAreInternedOnce) {
  Shaper shape;
  doc::CharAttrs red;
  red.fill = std::string("Red");
  shape(story_of("abc", {run_of(1), run_of(1, red), run_of(1)}), serif());
  // The first and the third run have equal properties and share one entry; only the red run adds a
  // second.
  ASSERT_EQ(shape.table.styles.size(), 2u);
  // A reference into the table's list. The interning at the end of the test may add an entry and
  // move the list, so s is read before that.
  const GlyphStyle& s = shape.table.styles[0];
  EXPECT_EQ(s.underline_color, "[Black]");
  EXPECT_DOUBLE_EQ(s.underline_offset, 0.12 * 10);
  EXPECT_DOUBLE_EQ(s.strikethrough_offset, -0.3 * 10);
  EXPECT_FALSE(s.family_missing);
  doc::CharProps missing = serif();
  missing.font_family = "No Such Family";
  EXPECT_TRUE(shape.table.styles[intern_glyph_style(shape.table, resolver(), missing)].family_missing);
}

TEST(ShapeRun, HyphenGlyphFollowsTheGlyphBeforeIt) {
  Shaper shape;
  auto g = shape(story_of("ab"), serif(10)).glyphs;
  ShapedGlyph h = make_hyphen_glyph(g[1]);
  EXPECT_EQ(h.glyph_id, glyph_of(U'-'));
  // The hyphen sits just behind the text of b, which ends at byte 2, and covers no text itself, so
  // it does not disturb the mapping from glyphs to the story.
  EXPECT_EQ(h.cluster_start, 2u);
  EXPECT_EQ(h.cluster_len, 0u);
  EXPECT_EQ(h.source_char, U'-');
  EXPECT_DOUBLE_EQ(h.advance, fonts::get_glyph_advance(*g[1].face, h.glyph_id) * g[1].x_scale);
}

// ---- composite fonts ----

TEST(CompositeFonts, EntriesAreChosenPerCharacter) {
  doc::CompositeFont cf;
  cf.name = "Mixed";
  // An entry with an empty character list serves the characters that no other entry names.
  doc::CompositeFontEntry base{"base", "", "Source Serif 4", "Regular", 1, 1, 1, 0, false};
  doc::CompositeFontEntry kana{"kana", "\u3042\u3044", "Inter", "Regular", 1, 1, 1, 0, false};
  // Names a character that the kana entry lists as well; of two entries that match, the later one
  // is taken.
  doc::CompositeFontEntry later{"later", "\u3044", "JetBrains Mono", "Regular", 1, 1, 1, 0, false};
  cf.entries = {base, kana, later};
  doc::Styles styles;
  styles.composite_fonts = {cf};
  EXPECT_EQ(find_composite_font(styles, "CompositeFont/CompositeFont/Mixed"), &styles.composite_fonts[0]);
  EXPECT_EQ(find_composite_font(styles, "Mixed"), &styles.composite_fonts[0]);
  // Both the full identifier and the bare name are accepted, but letter case must match.
  EXPECT_EQ(find_composite_font(styles, "mixed"), nullptr);
  EXPECT_EQ(composite_entry_for_char(cf, U'\u3042')->name, "kana");
  EXPECT_EQ(composite_entry_for_char(cf, U'\u3044')->name, "later");
  EXPECT_EQ(composite_entry_for_char(cf, U'x')->name, "base");
  cf.entries = {kana};
  // Without a base entry there may be no match at all, and callers have to expect a null result.
  EXPECT_EQ(composite_entry_for_char(cf, U'x'), nullptr);
}

TEST(CompositeFonts, EntryAttributes) {
  auto r = resolver();
  doc::CharProps a = serif(12);
  doc::CompositeFontEntry e{"e", "x", "Inter", "Regular", 0, 1, 1, 0.1, false};
  auto out = apply_composite_entry(a, r, &e);
  EXPECT_EQ(out.font_family, "Inter");
  // The relative size is held between 0.01 and 100: 0 gives 12 * 0.01 = 0.12, and 500 gives 12 *
  // 100 = 1200 further down. The shift is taken from the size before scaling: 0.1 * 12 = 1.2.
  EXPECT_DOUBLE_EQ(out.size, 0.12);
  EXPECT_DOUBLE_EQ(out.baseline_shift, 1.2);
  e.relative_size = 500;
  EXPECT_DOUBLE_EQ(apply_composite_entry(a, r, &e).size, 1200);

  doc::CharProps ten = serif(10);
  doc::CompositeFontEntry scaled{"s", "x", "Source Serif 4", "Regular", 0.9, 1, 1, 0, true};
  auto face = fonts::resolve_font_face(r, "Source Serif 4", "Regular");
  double A = face->ascender, D = face->descender;
  // With the last field set, the shrunken text is shifted by a share of the lost size, here 10 -
  // 10 * 0.9 = 1 point. For a face whose ascender is three times its descender this gives (3 - 1)
  // / (2 * 4) = 0.25 points.
  EXPECT_NEAR(apply_composite_entry(ten, r, &scaled).baseline_shift, (10 - 9) * (A - D) / (2 * (A + D)), 1e-9);
}

TEST(CompositeFonts, RunIsSplitIntoParts) {
  Shaper shape;
  doc::CompositeFont cf;
  cf.name = "Mixed";
  cf.entries = {doc::CompositeFontEntry{"base", "", "Source Serif 4", "Regular", 1, 1, 1, 0, false},
                doc::CompositeFontEntry{"digits", "0123456789", "JetBrains Mono", "Regular", 1, 1, 1, 0, false}};
  shape.styles.composite_fonts = {cf};
  doc::CharProps a = serif();
  a.font_family = "CompositeFont/Mixed";
  // The digits change the entry twice, which cuts the run into "ab", "12" and "c"; the glyphs come
  // back as one list in text order.
  auto g = shape(story_of("ab12c"), a).glyphs;
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[0].face->family, "Source Serif 4");
  EXPECT_EQ(g[2].face->family, "JetBrains Mono");
  EXPECT_EQ(g[3].face->family, "JetBrains Mono");
  EXPECT_EQ(g[4].face->family, "Source Serif 4");
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// Filled by the overlay function in the test below, so that the test can look at the nested styles
// it was handed.
std::vector<doc::NestedStyle> seen_nested;

TEST(ShapeRun, DropCapStyleLeadsTheNestedStyles) {
  struct Row {
    const char* name;
    std::vector<doc::NestedStyle> nested;
    std::string drop_cap_style;
    std::vector<std::string> expected;  // styles handed to the overlay step
  };
  doc::NestedStyle words;
  words.style = "W";
  doc::NestedStyle through_drop = words;
  through_drop.style = "X";
  through_drop.until.kind = doc::NestedUntil::Kind::kDropcap;
  // A first entry that runs through the drop cap gives way to the drop-cap style, even when that
  // style is empty: X disappears in both rows. Without such an entry the drop-cap style is put in
  // front, except for [None], which leaves the list as it was.
  const Row rows[] = {
      {"first entry through one drop cap is replaced", {through_drop, words}, "D", {"D", "W"}},
      {"even by an empty style", {through_drop}, "", {""}},
      {"a drop-cap style goes in front", {words}, "D", {"D", "W"}},
      {"[None] adds nothing", {words}, "[None]", {"W"}},
  };
  for (const Row& r : rows) {
    Shaper shape;
    shape.overlays.nested = r.nested;
    shape.overlays.drop_cap = DropCapStyle{1, r.drop_cap_style};
    shape.overlays.overlay_spans = [](std::span<const doc::NestedStyle> nested, std::span<const doc::GrepStyle>,
                                      std::string_view, std::uint64_t, std::uint64_t, std::uint64_t) {
      seen_nested.assign(nested.begin(), nested.end());
      return std::vector<OverlaySpan>{};
    };
    // Cleared for each row, so a call that never reached the overlay function would show an empty
    // list and not the one from the row before.
    seen_nested.clear();
    shape(story_of("abc"), serif());
    std::vector<std::string> got;
    for (const auto& n : seen_nested) got.push_back(n.style);
    EXPECT_EQ(got, r.expected) << r.name;
  }
}

TEST(ShapeFaceRun, ThreadsShareTheWordCache) {
  clear_word_cache();
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread writes only to its own element, so the vector
  // needs no lock.
  std::vector<std::vector<std::uint32_t>> ids(8);
  for (std::size_t t = 0; t < ids.size(); ++t)
    threads.emplace_back([&, t] {
      Shaper shape;
      // Repeating the text makes the threads meet in the cache while some look words up and others
      // may still be adding them. Only the glyphs of the first round are kept, as that is the one
      // most likely to shape new words.
      for (int round = 0; round < 20; ++round) {
        auto g = shape(story_of("the same words again and the same words "), serif()).glyphs;
        if (round == 0)
          for (const auto& x : g) ids[t].push_back(x.glyph_id);
      }
    });
  for (auto& th : threads) th.join();
  for (std::size_t t = 1; t < ids.size(); ++t) EXPECT_EQ(ids[t], ids[0]);
  // How often words are reused depends on how the threads interleave, so no exact count can be
  // expected.
  EXPECT_GT(word_cache_stats().words_reused, 0u);
}

// Each thread's glyphs hold their face through a handle of the thread's
// own: the glyphs of every thread name the one face the resolver gives,
// and it stays with them after the thread that shaped them has ended.
TEST(ShapeFaceRun, GlyphsOfEveryThreadNameOneFaceThatOutlivesTheThread) {
  const fonts::FontFaceRef face = fonts::resolve_font_face(resolver(), "Source Serif 4", "Regular");
  ASSERT_TRUE(face);
  std::vector<std::vector<ShapedGlyph>> glyphs(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < glyphs.size(); ++t)
    threads.emplace_back([&, t] {
      Shaper shape;
      glyphs[t] = shape(story_of("words on a thread of their own "), serif()).glyphs;
    });
  // After the joins the threads and whatever they held for themselves are gone; from here on the
  // glyphs alone must keep their face usable.
  for (auto& th : threads) th.join();
  for (const std::vector<ShapedGlyph>& list : glyphs) {
    ASSERT_FALSE(list.empty());
    for (const ShapedGlyph& g : list) {
      // Compares the object itself, not just its family name: a second copy of the same font would
      // fail here.
      ASSERT_EQ(g.face.get(), face.get());
      EXPECT_EQ(g.face->units_per_em, face->units_per_em);
    }
  }
  EXPECT_EQ(glyphs[1][0].face, glyphs[2][0].face);
}

}  // namespace
}  // namespace qw::compose
