// The table of phrases in every script the composer shapes, set alone and
// in a paragraph at 11 and 24 points, as PDF readers read it back:
// pdftotext from a plain and a tagged file, mutool from the plain one,
// and the tagged file's structure (what a screen reader follows).
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include <fmt/format.h>

#include "pdf_fixture.hpp"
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
  // `required`: a miss fails the test (else it is only counted).
  void add(std::string_view script, const std::string& reader, bool read, const std::string& what,
           bool required = true) {
    if (std::ranges::find(readers, reader) == readers.end()) readers.push_back(reader);
    auto& c = counts[std::string(script)][reader];
    c.first += read ? 1 : 0;
    ++c.second;
    if (!read && required) misses += reader + ": " + what + "\n";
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

// mutool takes each glyph's own Unicode text in content order, and no
// ActualText: a vowel drawn in two halves about its consonant and a
// Nastaliq letter drawn in pieces leave a glyph that takes room without a
// character of its own, which it reads as U+FFFD. The words that hold one.
bool mutool_reads_apart(std::string_view phrase) {
  for (std::string_view word : {"কৌশল", "கொடு", "بڑے", "زبان"})
    if (phrase.find(word) != std::string_view::npos) return true;
  return false;
}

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
            const bool required = who != "mutool" || !mutool_reads_apart(typed);
            tally.add(scripts[k], who, alone == typed, "alone at " + at + " read \"" + alone + "\"", required);
            tally.add(scripts[k], who, together.find(typed) != std::string::npos,
                      "in a paragraph at " + at + " read \"" + together + "\"", required);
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

}  // namespace
}  // namespace qw::pdf
