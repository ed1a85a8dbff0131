// The table of phrases in every script the composer shapes, set alone and
// in a paragraph at 11 and 24 points, as PDF readers read it back:
// pdftotext from a plain and a tagged file, mutool from the plain one,
// and the tagged file's structure (what a screen reader follows).
#include <gtest/gtest.h>
#include <hb.h>

#include <iostream>
#include <map>

#include <fmt/format.h>

#include "font_embed.hpp"
#include "pdf_fixture.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/doc/testing/script_lines.hpp"

namespace qw::pdf {
namespace {

using doc::testing::phrase_as_read;
using doc::testing::phrase_scripts;
using doc::testing::script_phrases;
using doc::testing::ScriptPhrase;

constexpr double kSizes[] = {11, 24};

// Lines read as one paragraph: joined by spaces, a line that ends in a
// hyphen (or the soft hyphen of a break) joined to the next without it, as
// a reader joins a word hyphenated at a line's end.
std::string joined_paragraph(std::span<const std::string> lines) {
  std::string out;
  for (std::string line : lines) {
    while (line.ends_with(" ")) line.pop_back();
    if (out.ends_with("-")) {
      out.pop_back();
    } else if (out.ends_with("\u00AD")) {
      out.resize(out.size() - 2);
    } else if (!out.empty()) {
      out += ' ';
    }
    out += line;
  }
  return out;
}

struct Tally {
  // Script → reader → (read as typed, cases).
  std::map<std::string, std::map<std::string, std::pair<int, int>>> counts;
  std::vector<std::string> readers;
  std::string misses;
  void add(std::string_view script, const std::string& reader, bool read, const std::string& what) {
    if (std::ranges::find(readers, reader) == readers.end()) readers.push_back(reader);
    auto& c = counts[std::string(script)][reader];
    c.first += read ? 1 : 0;
    ++c.second;
    if (!read) misses += reader + ": " + what + "\n";
  }
  std::string table() const {
    std::string out = fmt::format("{:<14}", "script");
    for (const std::string& r : readers) out += fmt::format(" {:>18}", r);
    out += "\n";
    std::map<std::string, std::pair<int, int>> total;
    for (std::string_view script : phrase_scripts()) {
      const auto it = counts.find(std::string(script));
      if (it == counts.end()) continue;
      out += fmt::format("{:<14}", script);
      for (const std::string& r : readers) {
        const auto c = it->second.count(r) ? it->second.at(r) : std::pair<int, int>{};
        out += fmt::format(" {:>18}", fmt::format("{}/{}", c.first, c.second));
        total[r].first += c.first;
        total[r].second += c.second;
      }
      out += "\n";
    }
    out += fmt::format("{:<14}", "all");
    for (const std::string& r : readers) out += fmt::format(" {:>18}", fmt::format("{}/{}", total[r].first, total[r].second));
    return out + "\n";
  }
};

TEST(PdfScripts, EveryScriptReadsAsTyped) {
  const std::vector<ScriptPhrase> phrases = script_phrases();
  const std::vector<std::string_view> scripts = phrase_scripts();
  testing::TestDoc t(2 * scripts.size());
  for (std::size_t s = 0; s < 2; ++s) doc::testing::script_frames(t, kSizes[s], s * scripts.size());
  Tally tally;
  for (const bool tagged : {false, true}) {
    PdfOptions o;
    o.tagged = tagged;
    auto cache = compose::make_composition_cache();
    auto r = export_pdf_guarded(t.d, *cache, o);
    ASSERT_TRUE(r.has_value()) << r.error().display();
    const std::string path = testing::write_temp(r->bytes, tagged ? "scripts-tagged.pdf" : "scripts.pdf");
    EXPECT_NE(testing::run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
    const std::string reader = tagged ? "pdftotext tagged" : "pdftotext";
    const std::vector<std::string> structure = tagged ? testing::structure_paragraphs(path) : std::vector<std::string>{};
    std::size_t paragraph = 0;
    for (std::size_t s = 0; s < 2; ++s) {
      for (std::size_t k = 0; k < scripts.size(); ++k) {
        std::vector<const ScriptPhrase*> mine;
        for (const ScriptPhrase& p : phrases)
          if (p.script == scripts[k]) mine.push_back(&p);
        const int page = static_cast<int>(s * scripts.size() + k + 1);
        std::string typed_paragraph;
        for (const ScriptPhrase* p : mine) typed_paragraph += (typed_paragraph.empty() ? "" : " ") + p->text;
        // pdftotext reads by position and takes ActualText; mutool reads
        // in content order from the fonts' Unicode maps alone.
        std::vector<std::pair<std::string, std::vector<std::string>>> reads{
            {reader, testing::extracted_lines(path, page)}};
        if (!tagged) reads.emplace_back("mutool", testing::mutool_lines(path, page));
        for (const auto& [who, lines] : reads) {
          const std::string together =
              lines.size() > mine.size()
                  ? joined_paragraph(std::span<const std::string>(lines).subspan(mine.size()))
                  : std::string();
          for (std::size_t i = 0; i < mine.size(); ++i) {
            const std::string typed = phrase_as_read(mine[i]->text);
            const std::string at = fmt::format("{} pt, {}", kSizes[s], typed);
            const std::string alone = i < lines.size() ? lines[i] : std::string();
            tally.add(scripts[k], who, alone == typed, "alone at " + at + " read \"" + alone + "\"");
            tally.add(scripts[k], who, together.find(typed) != std::string::npos,
                      "in a paragraph at " + at + " read \"" + together + "\"");
          }
        }
        for (std::size_t i = 0; i < mine.size(); ++i) {
          const std::string typed = phrase_as_read(mine[i]->text);
          const std::string at = fmt::format("{} pt, {}", kSizes[s], typed);
          if (tagged) {
            const std::string read = paragraph + i < structure.size() ? structure[paragraph + i] : std::string();
            tally.add(scripts[k], "structure", read == typed, "alone at " + at + " read \"" + read + "\"");
          }
        }
        if (tagged) {
          const std::string read =
              paragraph + mine.size() < structure.size() ? structure[paragraph + mine.size()] : std::string();
          const std::string typed = phrase_as_read(typed_paragraph);
          for (const ScriptPhrase* p : mine)
            tally.add(scripts[k], "structure", read.find(phrase_as_read(p->text)) != std::string::npos,
                      fmt::format("in a paragraph at {} pt, {} read \"{}\"", kSizes[s], phrase_as_read(p->text), read));
          tally.add(scripts[k], "structure paragraph", read == typed,
                    fmt::format("paragraph at {} pt, {} read \"{}\"", kSizes[s], typed, read));
          paragraph += mine.size() + 1;
        }
      }
    }
  }
  std::cout << tally.table();
  EXPECT_EQ(tally.misses, "") << tally.table();
}

// A glyph made of a font's glyphs at offsets, as a cluster whose glyphs
// cannot each read a character is shown: the font program read back holds
// it past the font's glyphs, with its advance, and its outline is its
// parts' at their offsets (the box of them all); composite parts inside
// (a font's own composites) are followed.
TEST(PdfFontProgram, CompositeGlyphsReadBackAsTheirPartsAtTheirOffsets) {
  const fonts::FontFaceRef face =
      fonts::resolve_font_face(fonts::get_font_resolver(fonts::font_database(), 0), "Noto Sans Tamil", "Regular");
  ASSERT_TRUE(face);
  const std::span<const std::uint8_t> bytes = face->data.bytes();
  const std::string program(bytes.begin(), bytes.end());
  auto glyph = [&](char32_t c) { return fonts::lookup_glyph_for_char(*face, c); };
  // கொ as drawn: the e-sign, the consonant, the aa-sign.
  const std::uint32_t e = glyph(U'\u0BC6'), ka = glyph(U'\u0B95'), aa = glyph(U'\u0BBE');
  ASSERT_TRUE(e && ka && aa);
  PdfFont::Composite made;
  made.parts = {{e, 0, 0}, {ka, 901, 0}, {aa, 1726, -40}};
  made.advance = 2351;
  PdfFont::Composite lone;
  lone.parts = {{ka, -30, 200}};
  lone.advance = 825;
  const std::vector<PdfFont::Composite> list{made, lone};
  std::uint32_t first = 0;
  Res<std::string> out = append_composite_glyphs(program, list, first);
  ASSERT_TRUE(out.has_value()) << out.error().message;

  hb_blob_t* blob = hb_blob_create(out->data(), static_cast<unsigned>(out->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hface = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(hface);
  hb_blob_t* old_blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* old_face = hb_face_create(old_blob, 0);
  hb_font_t* old_font = hb_font_create(old_face);
  EXPECT_EQ(first, hb_face_get_glyph_count(old_face));
  EXPECT_EQ(hb_face_get_glyph_count(hface), first + 2);
  EXPECT_EQ(hb_font_get_glyph_h_advance(font, first), 2351);
  EXPECT_EQ(hb_font_get_glyph_h_advance(font, first + 1), 825);
  // The font's own glyphs keep their advances and outlines.
  for (std::uint32_t g : {e, ka, aa, 1u}) {
    EXPECT_EQ(hb_font_get_glyph_h_advance(font, g), hb_font_get_glyph_h_advance(old_font, g)) << g;
    hb_glyph_extents_t a{}, b{};
    ASSERT_TRUE(hb_font_get_glyph_extents(old_font, g, &a));
    ASSERT_TRUE(hb_font_get_glyph_extents(font, g, &b));
    EXPECT_EQ(std::tie(a.x_bearing, a.y_bearing, a.width, a.height), std::tie(b.x_bearing, b.y_bearing, b.width, b.height)) << g;
  }
  // The box of the parts, each at its offset (y up).
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const PdfFont::Composite::Part& p : made.parts) {
    hb_glyph_extents_t x{};
    ASSERT_TRUE(hb_font_get_glyph_extents(old_font, p.glyph, &x));
    x0 = std::min(x0, x.x_bearing + p.dx);
    x1 = std::max(x1, x.x_bearing + x.width + p.dx);
    y1 = std::max(y1, x.y_bearing + p.dy);
    y0 = std::min(y0, x.y_bearing + x.height + p.dy);
  }
  hb_glyph_extents_t got{};
  ASSERT_TRUE(hb_font_get_glyph_extents(font, first, &got));
  EXPECT_EQ(std::tie(got.x_bearing, got.y_bearing), std::tie(x0, y1));
  EXPECT_EQ(got.x_bearing + got.width, x1);
  EXPECT_EQ(got.y_bearing + got.height, y0);
  hb_glyph_extents_t ka_box{}, moved{};
  ASSERT_TRUE(hb_font_get_glyph_extents(old_font, ka, &ka_box));
  ASSERT_TRUE(hb_font_get_glyph_extents(font, first + 1, &moved));
  EXPECT_EQ(moved.x_bearing, ka_box.x_bearing - 30);
  EXPECT_EQ(moved.y_bearing, ka_box.y_bearing + 200);
  EXPECT_EQ(std::tie(moved.width, moved.height), std::tie(ka_box.width, ka_box.height));
  for (hb_font_t* f : {font, old_font}) hb_font_destroy(f);
  for (hb_face_t* f : {hface, old_face}) hb_face_destroy(f);
  for (hb_blob_t* b : {blob, old_blob}) hb_blob_destroy(b);

  // A program cut short is refused, not written half.
  EXPECT_FALSE(append_composite_glyphs(std::string_view(program).substr(0, 40), list, first).has_value());
}

}  // namespace
}  // namespace qw::pdf
