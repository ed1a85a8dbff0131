// Mixed-direction text: the direction classes, the runs of a line, their
// visual order (held against GNU FriBidi's for the cases where the two
// agree), the pieces each run is drawn as, and line breaking.
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/desktop/widgets/mixed_direction.hpp"

namespace qw::desktop {
namespace {

TEST(MixedDirection, DirectionClasses) {
  struct Case {
    char32_t c;
    DirectionClass want;
  };
  const Case cases[] = {
      {U'a', DirectionClass::LeftToRight},  {U'7', DirectionClass::LeftToRight},
      {0x0663, DirectionClass::LeftToRight},  // Arabic-Indic three
      {0x06F5, DirectionClass::LeftToRight},  // extended Arabic-Indic five
      {0x00E9, DirectionClass::LeftToRight},  // é: alphabetic
      {0x05D0, DirectionClass::LeftToRight},  // Hebrew alef: only Arabic counts as right to left
      {0x0628, DirectionClass::RightToLeft},  {0x0750, DirectionClass::RightToLeft},
      {0xFEF5, DirectionClass::RightToLeft},  {0x066B, DirectionClass::Neutral},
      {0x066C, DirectionClass::Neutral},      {U' ', DirectionClass::Neutral},
      {U'(', DirectionClass::Neutral},        {0x00A9, DirectionClass::Neutral},
      {0x2014, DirectionClass::Neutral},
  };
  for (const Case& c : cases)
    EXPECT_EQ(direction_class(c.c), c.want) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(c.c));
  EXPECT_TRUE(is_arabic_char(0x066B));
  EXPECT_FALSE(is_arabic_char(U'('));
  EXPECT_EQ(mirror_brackets("(a<b>[c]{d}«e»)"), ")a>b<]c[}d{»e«(");
  EXPECT_EQ(reverse_mirrored("a(b"), "b)a");
  // Every bidi mirroring pair, not brackets alone; a character without a
  // pair stays.
  EXPECT_EQ(reverse_mirrored("x\u2264y\u2208z"), "z\u220By\u2265x");
  EXPECT_EQ(reverse_mirrored("\u2039a\u203A"), "\u2039a\u203A");
  EXPECT_EQ(reverse_mirrored("1+2"), "2+1");
}

std::string describe(const std::vector<DirectionRun>& runs) {
  std::string out;
  for (const auto& r : runs) out += fmt::format("[{}{}]", r.rtl ? "R:" : "L:", r.text);
  return out;
}

TEST(MixedDirection, RunsOfALine) {
  struct Case {
    const char* text;
    bool rtl;
    const char* runs;
  };
  const Case cases[] = {
      {"Version 2", true, "[L:Version][L: ][L:2]"},
      {"see كلمة أخرى here", false, "[L:see][L: ][R:كلمة][R: ][R:أخرى][L: ][L:here]"},
      {"العدد 123 هنا", true, "[R:العدد][R: ][L:123][R: ][R:هنا]"},
      {"قال، (نعم) هنا", true, "[R:قال،][R: ][R:(][R:نعم][R:)][R: ][R:هنا]"},
      {"Say مرحبا!", false, "[L:Say][L: ][R:مرحبا][L:!]"},
      {"", false, ""},
      {"  ", true, "[R: ][R: ]"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(split_direction_runs(c.text, c.rtl)), c.runs) << c.text;
}

// The logical code point index of every code point shown, left to right:
// an Arabic run's own order is turned by the text layout, any other
// right-to-left run here.
std::vector<std::size_t> visual_indices(std::string_view text, bool rtl) {
  const auto runs = split_direction_runs(text, rtl);
  std::vector<std::size_t> first(runs.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    first[i] = at;
    at += uikit::decode_utf8(runs[i].text).size();
  }
  std::vector<std::size_t> out;
  for (std::size_t r : visual_run_order(runs, rtl)) {
    const std::size_t n = uikit::decode_utf8(runs[r].text).size();
    for (std::size_t k = 0; k < n; ++k) out.push_back(first[r] + (runs[r].rtl ? n - 1 - k : k));
  }
  return out;
}

std::vector<std::size_t> fribidi_indices(std::string_view text, bool rtl) {
  char name[] = "/tmp/qw-bidi-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  fmt::print(f, "{}\n", text);
  fclose(f);
  const std::string cmd = fmt::format("fribidi --nopad --nobreak {} --vtol --novisual {}", rtl ? "--rtl" : "--ltr", name);
  FILE* p = popen(cmd.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string out;
  std::array<char, 512> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  if (p) pclose(p);
  std::remove(name);
  std::vector<std::size_t> idx;
  std::istringstream in(out);
  for (std::size_t v; in >> v;) idx.push_back(v);
  return idx;
}

TEST(MixedDirection, VisualOrderAgreesWithFriBidi) {
  struct Case {
    const char* text;
    bool rtl;
  };
  const Case cases[] = {
      {"Version 2", true},                      // Latin and a number in a right-to-left paragraph
      {"see كلمة أخرى here", false},            // an Arabic phrase in a Latin sentence
      {"العدد 123 هنا", true},                  // digits in Arabic text
      {"العدد ١٢٣ هنا", true},                  // Arabic-Indic digits
      {"قال، (نعم) هنا", true},                 // punctuation between Arabic words
      {"Say مرحبا!", false},                    // punctuation closing an Arabic phrase
      {"تراخيص البرمجيات مفتوحة المصدر", true},  // the licences heading
      {"Open-source licences", false},
      {"نسخ الكل", true},
  };
  for (const Case& c : cases) EXPECT_EQ(visual_indices(c.text, c.rtl), fribidi_indices(c.text, c.rtl)) << c.text;
  // Where the two part on purpose: a number after Arabic in a Latin
  // paragraph stays left to right here and in its own place.
  EXPECT_NE(visual_indices("abc كلمة 123", false), fribidi_indices("abc كلمة 123", false));
}

struct MixedLayoutTest : ::testing::Test {
  static void SetUpTestSuite() {
    auto lib = uikit::FontLibrary::create();
    ASSERT_TRUE(lib);
    fonts = *lib;
    ASSERT_TRUE(uikit::add_default_ui_family(*fonts));
  }
  static inline std::shared_ptr<uikit::FontLibrary> fonts;
  TextLayouter layouter = [](const uikit::LayoutJob& job) -> Res<std::shared_ptr<const uikit::TextLayout>> {
    auto l = fonts->layout(job);
    if (!l) return std::unexpected(l.error());
    return std::make_shared<const uikit::TextLayout>(std::move(*l));
  };
  MixedFont font{"ui", 14};

  MixedLayout lay(std::string_view text, bool rtl, float wrap = 1e9f) {
    auto l = layout_mixed_text(layouter, text, rtl, font, wrap);
    EXPECT_TRUE(l) << text;
    return l ? *l : MixedLayout{};
  }
  static std::vector<std::string> texts(const MixedLine& line) {
    std::vector<std::string> out;
    for (const auto& p : line.pieces) out.push_back(p.text);
    return out;
  }
};

TEST_F(MixedLayoutTest, PiecesOfEachKindOfRun) {
  // The two Arabic words swap; each is one piece the layout shapes.
  auto l = lay("see كلمة أخرى here", false);
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_EQ(texts(l.lines[0]), (std::vector<std::string>{"see", "أخرى", "كلمة", "here"}));
  // Arabic-Indic digits, one piece each, in logical order.
  l = lay("العدد ١٢٣", true);
  EXPECT_EQ(texts(l.lines[0]), (std::vector<std::string>{"١", "٢", "٣", "العدد"}));
  // A bracket resolved right to left is drawn mirrored.
  l = lay("قال (نعم)", true);
  EXPECT_EQ(texts(l.lines[0]), (std::vector<std::string>{"(", "نعم", ")", "قال"}));
  // Pieces sit one after another from 0, spaces between them.
  l = lay("a b", false);
  ASSERT_EQ(l.lines[0].pieces.size(), 2u);
  EXPECT_EQ(l.lines[0].pieces[0].x, 0);
  EXPECT_GT(l.lines[0].pieces[1].x, l.lines[0].pieces[0].width);
  EXPECT_FLOAT_EQ(l.width, l.lines[0].pieces[1].x + l.lines[0].pieces[1].width);
}

TEST_F(MixedLayoutTest, LinesAndBreaking) {
  const MixedLayout empty = lay("", false);
  ASSERT_EQ(empty.lines.size(), 1u);
  EXPECT_EQ(empty.width, 0);
  const float line_h = empty.height;
  EXPECT_GT(line_h, 2);
  EXPECT_EQ(lay("x\n", false).lines.size(), 2u) << "a trailing line feed adds an empty line";
  EXPECT_FLOAT_EQ(lay("x\n", false).lines[1].height, line_h);

  const MixedLayout one = lay("alpha beta gamma", false);
  ASSERT_EQ(one.lines.size(), 1u);
  const MixedLayout wrapped = lay("alpha beta gamma", false, one.width * 0.7f);
  ASSERT_EQ(wrapped.lines.size(), 2u);
  EXPECT_EQ(texts(wrapped.lines[1]), (std::vector<std::string>{"gamma"}));
  EXPECT_EQ(lay("alphabetagamma", false, 5).lines.size(), 1u) << "a group wider than the width overflows";
  EXPECT_EQ(lay("   alphabetagamma", false, 5).lines.size(), 1u) << "spaces alone never end a line";
  // An Arabic phrase in a Latin sentence is one group: never split.
  const MixedLayout phrase = lay("see كلمة أخرى", false, 1);
  ASSERT_EQ(phrase.lines.size(), 2u);
  EXPECT_EQ(texts(phrase.lines[1]), (std::vector<std::string>{"أخرى", "كلمة"}));
  EXPECT_FLOAT_EQ(phrase.height, phrase.lines[0].height + phrase.lines[1].height);
}

}  // namespace
}  // namespace qw::desktop
