// Kinsoku through both breakers: the built-in sets and a paragraph's own
// set (applied through the break classes) keep forbidden characters off
// line starts and line ends.
#include <gtest/gtest.h>

#include "break_classes.hpp"
#include "char_classes.hpp"
#include "first_fit.hpp"
#include "line_breaker.hpp"
#include "qw/base/utf8.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

using test::FixedShaper;

// Without a paragraph set the built-in sets hold; a paragraph's own set
// takes their place.
struct Rules {
  const char* name;
  std::u32string no_start;
  std::u32string no_end;
  // When true, the checks look in no_start and no_end alone. When false, those two strings are not
  // read and the built-in predicates decide.
  bool paragraph_set;
};

void check_lines(const std::vector<ShapedGlyph>& chars, const std::vector<LineBreak>& lines, const Rules& rules,
                 const std::string& where) {
  for (const LineBreak& l : lines) {
    SCOPED_TRACE(where + " line at " + std::to_string(l.start));
    // A line at 0 follows no break, so its first character proves nothing. The upper bound keeps a
    // line that starts past the last character from indexing out of range.
    if (l.start > 0 && l.start < chars.size()) {
      const char32_t first = chars[l.start].source_char;
      EXPECT_FALSE(rules.paragraph_set ? rules.no_start.find(first) != std::u32string::npos : not_at_line_start(first))
          << utf8::encode(first) << " starts a line";
    }
    // The edge tested is the last character consumed, at next - 1, which may lie beyond end.
    // Forced breaks, the paragraph's last line and empty lines are left out, since no breaking
    // choice put their last character there.
    if (!l.forced && l.next < chars.size() && l.end > l.start) {
      const char32_t last = chars[l.next - 1].source_char;
      EXPECT_FALSE(rules.paragraph_set ? rules.no_end.find(last) != std::u32string::npos : not_at_line_end(last))
          << utf8::encode(last) << " ends a line";
    }
  }
}

TEST(Kinsoku, ForbiddenCharactersStayOffLineEdges) {
  const char* text = "日本語の文章は「どこでも」改行できる。ただし、句読点や閉じ括弧は行頭に来ない。漢字と仮名が続く文。";
  const Rules rules[] = {
      {"built-in sets", U"", U"", false},
      {"paragraph set", U"、。」のはでき", U"「日文字", true},
  };
  FixedShaper shaper;
  for (const Rules& r : rules) {
    auto chars = shaper.shape(text);
    doc::ParaProps p;
    if (r.paragraph_set) p.kinsoku = doc::Kinsoku{"test", utf8::from_u32(r.no_start), utf8::from_u32(r.no_end), "", ""};
    // This must come after shaping and before breaking: neither breaker is given the paragraph
    // properties, so the set reaches them through chars.
    prepare_break_classes(chars, p);
    // Thirteen widths, each ragged and justified, move the breaks across the text.
    for (double m = 30; m <= 150; m += 10) {
      for (bool justified : {false, true}) {
        BreakSettings s;
        s.justified = justified;
        LineMeasure measure = [m](std::size_t) { return m; };
        const std::string where = std::string(r.name) + " at " + std::to_string(int(m)) + (justified ? " justified" : "");
        check_lines(chars, break_paragraph(chars, {}, s, measure), r, "total-fit, " + where);
        check_lines(chars, break_lines_first_fit(chars, {}, s, measure, {}), r, "first-fit, " + where);
      }
    }
  }
}

}  // namespace
}  // namespace qw::compose
