// A line's glyphs stored packed read back bit for bit, in 32-bit or 64-bit
// words or kept as plain records when they fit neither.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string_view>

#include "qw/compose/composed_story.hpp"

namespace qw::compose {
namespace {

// Comparing integers also lets a NaN equal itself, which comparing doubles would not.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every field equal, doubles by their bits (so -0 and 0 differ).
void expect_same_glyphs(const std::vector<PlacedGlyph>& want, const std::vector<double>& want_y, const LineGlyphs& got,
                        const std::string& name) {
  const UnpackedGlyphs u = got.unpack();
  // A size mismatch leaves this helper at once, so the loop never reads past the end of u. The
  // calling test carries on.
  ASSERT_EQ(u.size(), want.size()) << name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const PlacedGlyph& a = want[i];
    const PlacedGlyph& b = u[i];
    EXPECT_EQ(bits(a.x), bits(b.x)) << name << " glyph " << i << " x " << a.x << " against " << b.x;
    EXPECT_EQ(bits(a.advance), bits(b.advance)) << name << " glyph " << i;
    // Both sides are widened to one type. Brace initialization rejects a narrowing conversion, so
    // a field that outgrew the type would not compile here.
    EXPECT_EQ(std::int64_t{a.text_offset}, std::int64_t{b.text_offset}) << name << " glyph " << i;
    EXPECT_EQ(std::uint64_t{a.text_length}, std::uint64_t{b.text_length}) << name << " glyph " << i;
    EXPECT_EQ(std::uint64_t{a.glyph_id}, std::uint64_t{b.glyph_id}) << name << " glyph " << i;
    EXPECT_EQ(std::uint64_t{a.style}, std::uint64_t{b.style}) << name << " glyph " << i;
    EXPECT_EQ(std::uint64_t{a.face}, std::uint64_t{b.face}) << name << " glyph " << i;
    EXPECT_EQ(a.drawn, b.drawn) << name << " glyph " << i;
    EXPECT_EQ(a.sideways, b.sideways) << name << " glyph " << i;
    EXPECT_EQ(a.rtl, b.rtl) << name << " glyph " << i;
    // An empty want_y stands for a baseline offset of zero on each glyph. The offset is then read
    // in two ways: by index from the packed line, and through the unpacked glyph.
    const double y = want_y.empty() ? 0.0 : want_y[i];
    EXPECT_EQ(bits(y), bits(got.y(i))) << name << " glyph " << i;
    EXPECT_EQ(bits(y), bits(u.y(b))) << name << " glyph " << i;
  }
}

// A line of text as the composer sets it: each glyph where the pen stood
// after the one before, advances from a few letters' widths.
std::vector<PlacedGlyph> pen_line(std::mt19937& rng, std::size_t n, double start) {
  const double widths[] = {5.328, 6.672, 2.664, 3.336 + 0.41726, 7.0001};
  std::vector<PlacedGlyph> out;
  double pen = start;
  for (std::size_t i = 0; i < n; ++i) {
    PlacedGlyph g;
    // Each x is the exact double sum of the x and advance before it, so a position can be worked
    // out again from its neighbour until a test moves a glyph.
    g.x = pen;
    g.advance = widths[rng() % 5];
    g.text_offset = static_cast<std::int64_t>(i);
    g.text_length = 1;
    g.glyph_id = static_cast<std::uint16_t>(rng() % 0x10000);
    // Styles 0 to 2 and faces 0 and 1 stay within what the 32-bit word indexes. The cases below go
    // past that on purpose, with five styles or three faces.
    g.style = rng() % 3;
    g.face = rng() % 2;
    g.drawn = rng() % 8 != 0;
    out.push_back(g);
    pen += g.advance;
  }
  return out;
}

// The glyphs set again from the first one's place with `period` distinct
// advances, repeating in turn.
void set_advances_repeating(std::vector<PlacedGlyph>& g, std::size_t period) {
  // The list must not be empty, because front() is read first. Positions are rebuilt along with
  // the advances, so x still follows the pen and the number of different advances is what changes.
  double pen = g.front().x;
  for (std::size_t i = 0; i < g.size(); ++i) {
    g[i].x = pen;
    // With period 65 the advances run from 1 to 1 + 64/7, about 10.14, and then start over. A
    // period at least as long as the list gives each glyph an advance of its own.
    g[i].advance = 1 + static_cast<double>(i % period) / 7;
    pen += g[i].advance;
  }
}

TEST(LineGlyphs, ReadBackExactly) {
  // A fixed seed makes each run produce the same glyphs, and it is printed with a failure so that
  // the case can be repeated.
  const unsigned seed = 20261220;
  std::mt19937 rng(seed);
  struct Case {
    const char* name;
    // Edits the glyphs and the baseline offsets in place. The offsets arrive empty, and a case
    // that leaves them so tests a line without shifts. The lambdas capture nothing, which is what
    // lets them convert to this pointer type.
    void (*change)(std::vector<PlacedGlyph>&, std::vector<double>&, std::mt19937&);
    // Whether the line is expected to pack at all. It does not tell the 32-bit word from the
    // 64-bit one; the byte limits in RunningTextTakesFourBytesAGlyph do that.
    bool packed;
  } cases[] = {
      {"pen positions", [](auto&, auto&, auto&) {}, true},
      {"moved glyphs (marks, right-to-left clusters, justification)",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937& r) {
         // About a third of the glyphs move by -0.3 to 0.3 in steps of 0.1, so their x is no
         // longer the sum of what came before.
         for (PlacedGlyph& x : g)
           if (r() % 3 == 0) x.x += 0.1 * static_cast<double>(r() % 7) - 0.3;
         g.front().rtl = g.back().rtl = true;
         g.back().sideways = true;
       },
       true},
      {"signed zeros, a negative and an infinite advance",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         // Only glyph 0 moves to the origin while glyph 1 stays beyond 36, so the pen sum breaks
         // here and must not be trusted when reading back.
         g[0].x = -0.0;
         g[1].advance = -0.0;
         g[2].advance = -3.5;
         g[3].x = 0.0;
         // A pen sum carried past this glyph would be infinite, yet glyph 5 keeps its finite x and
         // has to read back as such.
         g[4].advance = std::numeric_limits<double>::infinity();
       },
       true},
      {"shifted glyphs",
       [](std::vector<PlacedGlyph>& g, std::vector<double>& y, std::mt19937& r) {
         // The offsets need one entry a glyph, because the comparison indexes them alongside the
         // glyphs once they are not empty.
         y.assign(g.size(), 0.0);
         for (double& v : y) v = r() % 4 == 0 ? -2.25 : 0.0;
         // Equal to 0.0 as a number but not in its bits, so a store that treated it as "no shift"
         // would fail the comparison.
         y[1] = -0.0;
       },
       true},
      {"text offsets at the edge of the packed field",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         // These are the limits of a signed 16-bit number, and 255 below is the largest unsigned
         // 8-bit one. Each must still read back unchanged.
         g[0].text_offset = -32768;
         g[1].text_offset = 32767;
         g[2].text_length = 255;
         g[3].text_length = 0;
       },
       true},
      {"a text offset past the wide word's field, listed",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) { g[5].text_offset = 40000; },
       true},
      {"a long cluster, listed",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) { g[5].text_length = 300; },
       true},
      {"right-to-left clusters, every offset listed",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         for (std::size_t i = 0; i < g.size(); ++i) {
           // With 600 glyphs the offsets run from 599 down to 0, so none of them follows from the
           // offset and length of the glyph before.
           g[i].text_offset = static_cast<std::int64_t>(g.size() - 1 - i);
           g[i].rtl = true;
         }
       },
       true},
      {"right-to-left clusters with an offset past the wide word's field",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].text_offset = static_cast<std::int64_t>(g.size() - 1 - i);
         // Replaces 599 with a value above 32767 in a line whose other offsets already run
         // backwards, which joins the two hard cases.
         g[0].text_offset = 40000;
       },
       true},
      {"a text offset past 32 bits",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         // 2^33 does not fit in 32 bits, so one such glyph is enough to keep the whole line as
         // plain records.
         g[5].text_offset = std::int64_t{1} << 33;
       },
       false},
      {"five styles",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].style = i % 5;
       },
       true},
      {"three faces",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].face = i % 3;
       },
       true},
      {"65 advances",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) { set_advances_repeating(g, 65); },
       true},
      {"many styles",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         // 600 glyphs with 600 different styles: a table of styles would need an entry for each
         // glyph.
         for (std::size_t i = 0; i < g.size(); ++i) g[i].style = 1000 + i;
       },
       false},
      {"many faces",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].face = i;
       },
       false},
      {"every advance its own",
       [](std::vector<PlacedGlyph>& g, std::vector<double>&, std::mt19937&) { set_advances_repeating(g, g.size()); },
       false},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      // The generator runs on between rounds, so each of the twenty gets other widths, ids and
      // styles. The start moves by 1 a round, and 600 glyphs leave room for all 65 advances to
      // repeat.
      std::vector<PlacedGlyph> glyphs = pen_line(rng, 600, 36.000001 + round);
      std::vector<double> y;
      c.change(glyphs, y, rng);
      const LineGlyphs line(glyphs, y);
      const std::string name = std::string(c.name) + " (seed " + std::to_string(seed) + ")";
      EXPECT_EQ(line.packed(), c.packed) << name;
      expect_same_glyphs(glyphs, y, line, name);
      // The second line is built separately from the same input, so this checks that equality
      // works for whatever form the case was stored in.
      EXPECT_EQ(line, LineGlyphs(glyphs, y)) << name;
    }
  }
}

TEST(LineGlyphs, PackedLinesTakeLessAndShareWhenCopied) {
  std::mt19937 rng(7);
  const std::vector<PlacedGlyph> glyphs = pen_line(rng, 60, 10);
  const LineGlyphs line(glyphs);
  ASSERT_TRUE(line.packed());
  // The limit is 360 bytes for 60 glyphs, where plain records would take 1920.
  EXPECT_LT(line.held_bytes(), glyphs.size() * 6);  // against 32 bytes a plain record
  const LineGlyphs copy = line;
  EXPECT_TRUE(copy.shares(line));
  LineGlyphs moved = std::move(const_cast<LineGlyphs&>(copy));
  EXPECT_TRUE(moved.shares(line));

  // Equal glyphs compare equal whichever storage holds them; one glyph
  // changed by the least step does not.
  std::vector<PlacedGlyph> changed = glyphs;
  // nextafter moves x by one unit in its last place; 1e9 only gives the direction. An equality
  // with a tolerance would miss it.
  changed[30].x = std::nextafter(changed[30].x, 1e9);
  EXPECT_FALSE(LineGlyphs(changed) == line);
  changed = glyphs;
  changed[30].advance = std::nextafter(changed[30].advance, 1e9);
  EXPECT_FALSE(LineGlyphs(changed) == line);
  // A default line and one built from an empty list must count as the same, whichever way an empty
  // line came about.
  EXPECT_TRUE(LineGlyphs() == LineGlyphs(std::vector<PlacedGlyph>{}));
  EXPECT_TRUE(LineGlyphs().unpack().empty());
}

// Lines set apart from equal glyphs compare equal in each storage form
// (without unpacking where the bytes agree), and a change of any one field
// or baseline offset tells them apart.
TEST(LineGlyphs, EqualityInEveryForm) {
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    void (*form)(std::vector<PlacedGlyph>&);
  } cases[] = {
      {"narrow", [](std::vector<PlacedGlyph>&) {}},
      {"wide", [](std::vector<PlacedGlyph>& g) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].style = i % 5;
       }},
      {"plain", [](std::vector<PlacedGlyph>& g) {
         // With 700 glyphs, a period of 600 leaves 600 different advances. Together with 40 styles
         // this is past what either packed word holds.
         for (std::size_t i = 0; i < g.size(); ++i) g[i].style = i % 40;
         set_advances_repeating(g, 600);
       }},
  };
  for (const Case& c : cases) {
    std::vector<PlacedGlyph> glyphs = pen_line(rng, 700, 12);
    c.form(glyphs);
    std::vector<double> y(glyphs.size(), 0.0);
    y[3] = -1.5;
    // a and b are built apart so that they share no storage. Otherwise the equality below could
    // pass merely because both point to the same data.
    const LineGlyphs a(glyphs), b(glyphs), shifted(glyphs, y);
    ASSERT_FALSE(a.shares(b)) << c.name;
    // The view compares the text of the name; comparing the bare const char* would compare
    // addresses.
    ASSERT_EQ(a.packed(), std::string_view(c.name) != "plain") << c.name;
    EXPECT_TRUE(a == b) << c.name;
    EXPECT_FALSE(a == shifted) << c.name;
    EXPECT_TRUE(shifted == LineGlyphs(glyphs, y)) << c.name;
    std::vector<PlacedGlyph> changed = glyphs;
    // The change sits at glyph 500, well inside the line, so a comparison that stopped early would
    // not notice it.
    changed[500].text_length += 1;
    EXPECT_FALSE(LineGlyphs(changed) == a) << c.name;
    changed = glyphs;
    changed[500].drawn = !changed[500].drawn;
    EXPECT_FALSE(LineGlyphs(changed) == a) << c.name;
    // Equal numbers in other bits still compare equal.
    changed = glyphs;
    std::vector<PlacedGlyph> negative_zero = glyphs;
    // Glyph 0 is overwritten in both lists, so they differ in the sign of zero alone. Equality
    // goes by number here, while reading back goes by bits.
    changed[0].x = 0.0;
    negative_zero[0].x = -0.0;
    EXPECT_TRUE(LineGlyphs(changed) == LineGlyphs(negative_zero)) << c.name;
  }
}

// Running text takes a 32-bit word a glyph; a line whose glyphs need the
// larger word (more styles or faces than it indexes, clusters out of text
// order) takes the 64-bit word, not 32 bits and a listed cluster each.
TEST(LineGlyphs, RunningTextTakesFourBytesAGlyph) {
  std::mt19937 rng(11);
  struct Case {
    const char* name;
    void (*change)(std::vector<PlacedGlyph>&);
    // The limit covers tables and lists as well as words. For 400 glyphs, 4.5 allows 1800 bytes:
    // 1600 for 32-bit words and 200 for the rest. 8.5 allows 3400, of which 64-bit words take
    // 3200.
    double most_bytes_a_glyph;
  } cases[] = {
      {"one style and face", [](std::vector<PlacedGlyph>& g) {
         for (PlacedGlyph& x : g) x.style = x.face = 0;
       }, 4.5},
      {"four styles and two faces", [](std::vector<PlacedGlyph>& g) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].style = i % 4;
       }, 4.5},
      {"multi-byte characters, some of four bytes", [](std::vector<PlacedGlyph>& g) {
         std::int64_t at = 0;
         for (std::size_t i = 0; i < g.size(); ++i) {
           // Each offset is the sum of the lengths before it, so the clusters stay in text order.
           // Eight of the 400 glyphs, at 0, 50 and so on to 350, are four bytes long, and the
           // looser limit of 4.7 leaves 80 bytes more for them.
           g[i].text_offset = at;
           g[i].text_length = i % 50 == 0 ? 4 : 2;
           at += g[i].text_length;
         }
       }, 4.7},
      {"five styles", [](std::vector<PlacedGlyph>& g) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].style = i % 5;
       }, 8.5},
      {"right-to-left clusters", [](std::vector<PlacedGlyph>& g) {
         for (std::size_t i = 0; i < g.size(); ++i) g[i].text_offset = static_cast<std::int64_t>(g.size() - 1 - i);
       }, 8.5},
  };
  for (const Case& c : cases) {
    std::vector<PlacedGlyph> glyphs = pen_line(rng, 400, 20);
    c.change(glyphs);
    const LineGlyphs line(glyphs);
    // The 400 here must match the count given to pen_line above, or the limit no longer means
    // bytes a glyph.
    EXPECT_LE(static_cast<double>(line.held_bytes()), c.most_bytes_a_glyph * 400) << c.name;
    expect_same_glyphs(glyphs, {}, line, c.name);
  }
}

}  // namespace
}  // namespace qw::compose
