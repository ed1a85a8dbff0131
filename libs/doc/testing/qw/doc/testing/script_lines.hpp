#pragma once
// Words and phrases in each script the composer shapes, as every export's
// readers must read them back: clusters whose glyphs the fonts reorder,
// split, stack or join (Indic pre-base and two-part vowels, conjuncts,
// Arabic lam-alefs with marks, Nastaliq's cascades, Hebrew points, Thai
// tone marks), Arabic with Western digits, Latin ligatures and a soft
// hyphen. Each script's phrases are set alone, one paragraph each, and
// together in one paragraph of a narrow frame, on a page of their own.
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/testing/test_doc.hpp"

namespace qw::doc::testing {

struct ScriptPhrase {
  std::string_view script;
  std::string_view face;
  bool rtl = false;
  std::string text;
};

inline std::vector<ScriptPhrase> script_phrases() {
  constexpr std::string_view naskh = "Noto Naskh Arabic", nastaliq = "Noto Nastaliq Urdu";
  return {
      // Arabic: lam-alef alone, after a joining letter, with hamza above,
      // below (and its kasra), and madda; marks over and under letters.
      {"Arabic", naskh, true, "لا"},
      {"Arabic", naskh, true, "سلام"},
      {"Arabic", naskh, true, "لأن"},
      {"Arabic", naskh, true, "لإِنَّ"},
      {"Arabic", naskh, true, "الآن"},
      {"Arabic", naskh, true, "سَلَامٌ"},
      {"Arabic", naskh, true, "اللَّهِ"},
      {"Arabic", naskh, true, "مرحبا بالعالم"},
      {"Arabic digits", naskh, true, "العدد 123 و 456"},
      {"Persian", naskh, true, "یک کتاب خوب"},
      {"Urdu", nastaliq, true, "بڑے"},
      {"Urdu", nastaliq, true, "اردو زبان"},
      {"Hebrew", "Noto Sans Hebrew", true, "שָׁלוֹם"},
      {"Hebrew", "Noto Sans Hebrew", true, "בְּרֵאשִׁית"},
      {"Devanagari", "Noto Sans Devanagari", false, "कि"},
      {"Devanagari", "Noto Sans Devanagari", false, "हिन्दी"},
      {"Devanagari", "Noto Sans Devanagari", false, "त्रिकोण"},
      {"Devanagari", "Noto Sans Devanagari", false, "क्षत्रिय"},
      {"Bengali", "Noto Sans Bengali", false, "কি"},
      {"Bengali", "Noto Sans Bengali", false, "বাংলা"},
      {"Bengali", "Noto Sans Bengali", false, "ক্ষেত্র"},
      {"Bengali", "Noto Sans Bengali", false, "কৌশল"},
      {"Tamil", "Noto Sans Tamil", false, "தமிழ்"},
      {"Tamil", "Noto Sans Tamil", false, "கொடு"},
      {"Tamil", "Noto Sans Tamil", false, "பெண்"},
      {"Thai", "Noto Sans Thai", false, "ภาษาไทย"},
      {"Thai", "Noto Sans Thai", false, "น้ำ"},
      {"Thai", "Noto Sans Thai", false, "ผู้ใหญ่"},
      {"Latin", "Noto Serif", false, "office affluent"},
      {"Latin", "Noto Serif", false, "co\u00ADoperate"},
  };
}

// The phrase as its readers give it: a soft hyphen where the line does
// not break there is no text.
inline std::string phrase_as_read(std::string_view text) {
  std::string out(text);
  for (std::size_t at; (at = out.find("\u00AD")) != std::string::npos;) out.erase(at, 2);
  return out;
}

// The scripts in table order, each once.
inline std::vector<std::string_view> phrase_scripts() {
  std::vector<std::string_view> out;
  for (const ScriptPhrase& p : script_phrases())
    if (out.empty() || out.back() != p.script) out.push_back(p.script);
  return out;
}

// One page a script and size: its phrases one paragraph each, then all of
// them in one paragraph, in a frame `width` wide, at `size` points. The
// document needs as many pages as `phrase_scripts()` has scripts, twice
// when both sizes are set; `first_page` is where this size's pages begin.
inline void script_frames(TestDoc& t, double size, std::size_t first_page, double width = 240) {
  const std::vector<ScriptPhrase> phrases = script_phrases();
  std::size_t page = first_page;
  for (std::string_view script : phrase_scripts()) {
    std::vector<const ScriptPhrase*> mine;
    for (const ScriptPhrase& p : phrases)
      if (p.script == script) mine.push_back(&p);
    std::string text;
    for (const ScriptPhrase* p : mine) text += p->text + "\n";
    for (std::size_t i = 0; i < mine.size(); ++i) text += (i ? " " : "") + mine[i]->text;
    Story& story = t.text_frame(page++, {36, 36, 36 + width, 756}, text);
    story.paras.resize(mine.size() + 1);
    for (std::size_t p = 0; p <= mine.size(); ++p) {
      ParaFormat& f = story.paras.edit(p);
      f.chars.font_family = std::string(mine.front()->face);
      f.chars.size = size;
      if (mine.front()->rtl) {
        f.para.direction = TextDirection::kRightToLeft;
        f.para.align = Align::kRight;
      }
    }
    ++story.rev;
  }
}

}  // namespace qw::doc::testing
