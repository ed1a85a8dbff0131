#pragma once
// Arabic as its readers must read it back from every export: a table of
// words and lines that exercise what joined scripts ask of a writer, set in
// Noto Naskh Arabic (marks placed above and below their letters, lam-alef
// drawn as two glyphs, kashidas), one paragraph a line, right to left.
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/testing/test_doc.hpp"

namespace qw::doc::testing {

struct ArabicLine {
  std::string_view what;
  std::string text;
};

// The lines, in story order.
inline std::vector<ArabicLine> arabic_lines() {
  return {
      // Each lam-alef (alef, alef with hamza above and below, alef with
      // madda), alone and at a word's end.
      {"lam-alef", "لا سلام لأن ملأ الإسلام للإنسان الآن ملآن"},
      // Vowel marks on initial, medial, final and lone letters.
      {"vowel marks", "بِسْمِ كَتَبَ وَلَدٌ دُرُوسٌ كِتَابًا"},
      // Shadda with a vowel over and under it.
      {"shadda", "مُحَمَّدٌ رَبِّ شَدَّةٌ"},
      // A paragraph justified with kashidas: its first lines are stretched.
      {"kashidas",
       "الرئيس يلقي خطابه عن الاقتصاد الوطني والسياسة الخارجية في المؤتمر السنوي للحزب الحاكم امام الصحفيين"},
      // Digits typed Arabic-Indic and Western.
      {"digits", "عام ٢٠٢٤"},
      {"Western digits", "سنة 2024"},
      // An English word among Arabic ones, in a face of its own.
      {"with English", "مرحبا Hello بالعالم"},
  };
}

inline constexpr std::string_view kArabicFace = "Noto Naskh Arabic";
inline constexpr std::string_view kLatinFace = "DejaVu Sans";

// A frame on the first spread holding the table, one paragraph a line, set
// from the right; the kashida paragraph is justified with kashidas, the
// English word set in its own face.
inline Story& arabic_text_frame(TestDoc& t, Box box = {36, 36, 336, 500}, double size = 16) {
  const std::vector<ArabicLine> lines = arabic_lines();
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i].text;
  Story& story = t.text_frame(0, box, text);
  story.paras.resize(lines.size());
  for (std::size_t p = 0; p < lines.size(); ++p) {
    ParaFormat& f = story.paras.edit(p);
    f.chars.font_family = std::string(kArabicFace);
    f.chars.size = size;
    f.para.direction = TextDirection::kRightToLeft;
    f.para.align = lines[p].what == "kashidas" ? Align::kRightJustified : Align::kRight;
    if (lines[p].what == "kashidas") {
      f.para.kashidas = true;
      f.para.arabic_justification = "Kashida";
    }
  }
  const std::size_t english = text.find("Hello");
  CharRun before, latin, after;
  before.len = english;
  latin.len = 5;
  latin.format.mut().over.font_family = std::string(kLatinFace);
  after.len = text.size() - english - 5;
  story.chars = {before, latin, after};
  ++story.rev;
  return story;
}

}  // namespace qw::doc::testing
