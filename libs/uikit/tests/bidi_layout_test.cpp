// Right-to-left interface texts: visual order against fribidi, the fonts of
// right-to-left runs, mirrored neutrals, wrapping at clusters, elision by
// the paragraph's direction and the layout cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/uikit/bidi_layout.hpp"

namespace qw::uikit {
namespace {

std::shared_ptr<FontLibrary> interface_fonts() {
  auto lib = FontLibrary::create();
  EXPECT_TRUE(lib.has_value());
  EXPECT_TRUE(add_default_ui_family(**lib).has_value());
  const std::vector<int> chain = (*lib)->family_chain("ui");
  for (const char* name : {"proportional", "semibold", "arabic", "arabic-semibold"})
    EXPECT_TRUE((*lib)->add_family(name, chain).has_value());
  return *lib;
}

TextFormat format(std::string family = "proportional", float size = 14) {
  TextFormat f;
  f.family = std::move(family);
  f.size = size;
  return f;
}

// fribidi's visual-to-logical map of one paragraph, as codepoint indices.
std::vector<long> fribidi_order(const std::string& text) {
  std::string cmd = "printf '%s\\n' '" + text + "' | fribidi --nopad --nobreak --novisual --vtol";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), &pclose);
  std::string out;
  char buf[256];
  while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
  std::istringstream in(out);
  std::vector<long> order;
  for (long v; in >> v;) order.push_back(v);
  return order;
}

// The job bytes a row shows, from its first to its last.
std::pair<long, long> row_span(const TextRow& row) {
  long lo = -1, hi = -1;
  for (const TextPiece& p : row.pieces)
    for (long s : p.visual_sources) {
      if (s < 0) continue;
      lo = lo < 0 ? s : std::min(lo, s);
      hi = std::max(hi, s);
    }
  return {lo, hi};
}

class BidiLayout : public ::testing::Test {
 protected:
  std::shared_ptr<FontLibrary> fonts = interface_fonts();
  PieceShaper shaper = library_shaper(*fonts);
  BidiText lay(BidiJob job) { return layout_rtl_job(shaper, std::move(job)); }
  BidiText line(const std::string& text) { return lay(single_line_layout_job(text, format())); }
};

TEST_F(BidiLayout, MixedLinesShowInFribidisOrder) {
  const char* lines[] = {
      "שלום עולם",
      "abc שלום 12 עולם",
      "مرحبا بالعالم",
      "السلام عليكم 2024 ok",
      "Price: 30 ש\"ח (approx.)",
      "abc (עברית) def",
      "עברית (abc)",
      "ملف [نسخة ٢] - final.pdf",
  };
  for (const char* text : lines) {
    BidiText t = line(text);
    EXPECT_TRUE(t.right_to_left) << text;
    ASSERT_EQ(t.rows.size(), 1u) << text;
    EXPECT_EQ(t.visual_order(), fribidi_order(text)) << text;
  }
}

TEST_F(BidiLayout, TextsWithoutRightToLeftLevelsTakeTheOrdinaryRoad) {
  struct Case {
    const char* text;
    bool has_bidi;
  };
  const Case cases[] = {
      {"", false}, {"Properties", false}, {"Café 日本語", false},
      {"Page ١٢٣", true},  // Arabic-Indic digits: class AN, but no odd level
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_has_bidi(c.text), c.has_bidi) << c.text;
    BidiText t = line(c.text);
    EXPECT_FALSE(t.right_to_left) << c.text;
    ASSERT_EQ(t.rows.size(), 1u) << c.text;
    for (const TextPiece& p : t.rows[0].pieces) EXPECT_EQ(p.format.family, "proportional") << c.text;
  }
  EXPECT_TRUE(text_has_bidi("a\u2067b\u2069"));  // isolates alone count
}

TEST_F(BidiLayout, RightToLeftRunsUseTheArabicFamilies) {
  BidiText word = line("مرحبا");
  ASSERT_EQ(word.rows.size(), 1u);
  ASSERT_EQ(word.rows[0].pieces.size(), 1u);
  EXPECT_EQ(word.rows[0].pieces[0].format.family, "arabic");

  // Latin words and both brackets keep their family; only Hebrew is a run.
  BidiText mixed = line("abc (עברית) def");
  std::vector<std::pair<std::string, std::string>> pieces;
  for (const TextPiece& p : mixed.rows[0].pieces) pieces.emplace_back(p.text, p.format.family);
  EXPECT_EQ(pieces, (std::vector<std::pair<std::string, std::string>>{
                        {"abc (", "proportional"}, {"עברית", "arabic"}, {") def", "proportional"}}));

  // A semibold section becomes the heavier Arabic cut at weight 600.
  BidiJob job;
  job.text = "שלום עולם";
  job.sections = {{0, 8, 0, format("semibold")}, {8, job.text.size(), 0, format("proportional")}};
  BidiText two = lay(job);
  ASSERT_EQ(two.rows[0].pieces.size(), 2u);
  // Visual order: the second section (the second word) comes first.
  EXPECT_EQ(two.rows[0].pieces[0].format.family, "arabic");
  EXPECT_EQ(two.rows[0].pieces[1].format.family, "arabic-semibold");
  ASSERT_EQ(two.rows[0].pieces[1].format.variations.size(), 1u);
  EXPECT_EQ(two.rows[0].pieces[1].format.variations[0].second, 600.0f);
}

TEST_F(BidiLayout, ANeutralRunAtARightToLeftLevelIsMirrored) {
  // The closing bracket after the Latin word is a run of its own at level
  // 1, shown mirrored at the row's left end.
  BidiText t = line("עברית (abc)");
  ASSERT_FALSE(t.rows[0].pieces.empty());
  const TextPiece& left = t.rows[0].pieces.front();
  EXPECT_EQ(left.text, "(");
  EXPECT_EQ(left.visual_sources, std::vector<long>{static_cast<long>(std::string("עברית (abc").size())});
}

TEST_F(BidiLayout, LineFeeds) {
  BidiJob kept = single_line_layout_job("שלום\nעולם\n", format("proportional", 14));
  kept.break_on_newline = true;
  BidiText t = lay(kept);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_GT(t.rows[2].height, 0);  // the empty last row has the font's height
  EXPECT_FLOAT_EQ(t.rows[2].height, t.rows[0].height);

  BidiText joined = lay(single_line_layout_job("مرحبا\nبالعالم", format()));
  ASSERT_EQ(joined.rows.size(), 1u);
  EXPECT_EQ(joined.visual_order(), fribidi_order("مرحبا بالعالم"));
}

TEST_F(BidiLayout, WrappingAtClustersAndWhiteSpace) {
  const std::string text = "שלום עולם יפה מאוד";
  const float whole = line(text).width;
  struct Case {
    const char* name;
    bool break_anywhere;
    bool spaces;
  };
  const Case cases[] = {{"after white space", false, true}, {"anywhere", true, true}, {"no white space", false, false}};
  for (const Case& c : cases) {
    BidiJob job = single_line_layout_job(c.spaces ? text : "שלוםעולםיפהמאוד", format());
    job.max_width = whole * 0.45f;
    job.break_anywhere = c.break_anywhere;
    BidiText t = lay(job);
    ASSERT_GE(t.rows.size(), 2u) << c.name;
    long next = 0;
    for (const TextRow& row : t.rows) {
      EXPECT_LE(row.width, job.max_width + 0.01f) << c.name;
      auto [lo, hi] = row_span(row);
      EXPECT_EQ(lo, next) << c.name;  // rows follow each other with nothing lost
      std::size_t after = static_cast<std::size_t>(hi);
      utf8::decode(job.text, after);
      next = static_cast<long>(after);
      // Right-aligned: every row ends at the layout's right edge.
      EXPECT_FLOAT_EQ(row.x + row.width, t.width) << c.name;
    }
    EXPECT_EQ(next, static_cast<long>(job.text.size())) << c.name;
    if (c.spaces && !c.break_anywhere) {
      // Each row but the last ends with the space it broke after.
      for (std::size_t i = 0; i + 1 < t.rows.size(); ++i)
        EXPECT_EQ(job.text[static_cast<std::size_t>(row_span(t.rows[i]).second)], ' ') << c.name;
    }
  }
}

// A text without spaces (Japanese) wrapped where it overflows: a full
// stop, a comma or a closing bracket that would begin the next row takes
// the character before it down with it (a Japanese caption's "。" stood
// alone on its last row).
TEST_F(BidiLayout, ARowNeverBeginsWithAClosingMark) {
  struct Case {
    const char* before;  // what fits the row, up to the mark
    const char* mark;
    const char* after;
  };
  const Case cases[] = {{"コンテンツ配置ツールで配置します", "。", ""},
                        {"オブジェクトを集め", "、", "配置します"},
                        {"「コンテンツ配置ツール", "」", "で配置"},
                        {"Abcdefghijklmnop", ",", "qrs"}};
  for (const Case& c : cases) {
    BidiJob job = single_line_layout_job(std::string(c.before) + c.mark + c.after, format());
    // The row holds what comes before the mark and not the mark itself.
    job.max_width = line(c.before).width + 0.5f;
    BidiText t = lay(job);
    ASSERT_GE(t.rows.size(), 2u) << c.before;
    const long second_row = row_span(t.rows[1]).first;
    ASSERT_GE(second_row, 0) << c.before;
    EXPECT_NE(job.text.substr(static_cast<std::size_t>(second_row), std::string_view(c.mark).size()), c.mark)
        << c.before << c.mark << ": the mark begins a row";
    // The first row gave up only the one character before the mark.
    std::size_t last = std::string_view(c.before).size() - 1;
    while (last > 0 && (static_cast<unsigned char>(c.before[last]) & 0xC0) == 0x80) --last;
    EXPECT_EQ(second_row, static_cast<long>(last)) << c.before;
  }
}

TEST_F(BidiLayout, ElisionKeepsTheLogicalStartAndPlacesTheEllipsisByDirection) {
  const std::string rtl = "שלום עולם יפה מאוד מאוד";
  BidiJob job = single_line_layout_job(rtl, format());
  job.max_width = line(rtl).width / 2;
  job.max_rows = 1;
  BidiText t = lay(job);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_TRUE(t.elided);
  EXPECT_LE(t.width, job.max_width + 0.01f);
  std::vector<long> order = t.visual_order();
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), -1);  // "…" at the left end of a right-to-left row
  EXPECT_EQ(order.back(), 0);    // the text's first character at the right

  BidiJob ltr = single_line_layout_job("Document שלום title that is long", format());
  ltr.max_width = line(ltr.text).width / 2;
  ltr.max_rows = 1;
  BidiText l = lay(ltr);
  ASSERT_FALSE(l.visual_order().empty());
  EXPECT_EQ(l.visual_order().front(), 0);
  EXPECT_EQ(l.visual_order().back(), -1);

  BidiJob none = single_line_layout_job(rtl, format());
  none.max_rows = 0;
  BidiText empty = lay(none);
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_TRUE(empty.elided);
}

TEST_F(BidiLayout, CacheHitsEvictsAndEmptiesOnFontChange) {
  RtlLayoutCache cache;
  auto job = [](int i) { return single_line_layout_job("שלום " + std::to_string(i), format()); };
  BidiTextRef a = layout_bidi_job(shaper, cache, 1, job(0));
  EXPECT_EQ(layout_bidi_job(shaper, cache, 1, job(0)), a);  // the same shared result
  EXPECT_NE(layout_bidi_job(shaper, cache, 2, job(0)), a);  // new fonts: laid out again
  EXPECT_EQ(cache.size(), 1u);

  for (int i = 1; i < 256; ++i) (void)layout_bidi_job(shaper, cache, 2, job(i));
  EXPECT_EQ(cache.size(), 256u);
  BidiTextRef first = layout_bidi_job(shaper, cache, 2, job(0));  // refreshes job 0
  (void)layout_bidi_job(shaper, cache, 2, job(1000));              // evicts job 1, the least used
  EXPECT_EQ(cache.size(), 256u);
  EXPECT_EQ(layout_bidi_job(shaper, cache, 2, job(0)), first);
  BidiTextRef one = layout_bidi_job(shaper, cache, 2, job(1));
  EXPECT_EQ(layout_bidi_job(shaper, cache, 2, job(1)), one);

  // Too large for the cache, laid out correctly each time.
  RtlLayoutCache small;
  BidiJob big = single_line_layout_job("ש" + std::string(4095, 'a'), format());
  ASSERT_EQ(big.text.size(), 4097u);
  BidiTextRef b1 = layout_bidi_job(shaper, small, 1, big);
  EXPECT_NE(layout_bidi_job(shaper, small, 1, big), b1);
  EXPECT_TRUE(b1->right_to_left);
  BidiJob sections = single_line_layout_job("", format());
  sections.text = "ש";
  sections.sections.clear();
  for (int i = 0; i < 257; ++i) sections.sections.push_back({0, 2, 0, format()});
  (void)layout_bidi_job(shaper, small, 1, sections);
  EXPECT_EQ(small.size(), 0u);
}

TEST(BidiText, IsolatesOnlyRightToLeftNames) {
  EXPECT_EQ(isolate_rtl_text("Report"), "Report");
  EXPECT_EQ(isolate_rtl_text("שלום"), "\u2068שלום\u2069");
  EXPECT_EQ(isolate_rtl_text("Page ١"), "Page ١");  // digits are not strong
}

// A paragraph's direction is its first strong character's, isolates and
// neutrals skipped; none reads left to right.
TEST(BidiText, ParagraphDirectionFromTheFirstStrongCharacter) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", false},
      {"Swatch", false},
      {"أحمر", true},
      {"12 أحمر", true},                    // digits and spaces are not strong
      {"Red أحمر", false},
      {"⁨Red⁩ أحمر", true},       // an isolated name is skipped
      {"(שלום) Report", true},
      {"١٢٣", false},                       // Arabic-Indic digits alone
  };
  for (const auto& [text, rtl] : cases) EXPECT_EQ(paragraph_reads_right_to_left(text), rtl) << text;
}

}  // namespace
}  // namespace qw::uikit
