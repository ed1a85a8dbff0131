// A quick run of the fuzz target's body: seed files of every kind, their
// truncations and byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <random>

#include "textimport_fuzz_body.hpp"
#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

// Byte 0 of a seed stands for the file kind, numbered as in the name table of FoundInputs: 0 text,
// 1 RTF, 2 docx, 3 xlsx. The file's own bytes follow it.
std::vector<std::string> seeds() {
  const std::string word = docx(
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
      "<w:r><w:rPr><w:b/><w:sz w:val=\"21\"/></w:rPr><w:t>one</w:t><w:br w:type=\"page\"/>"
      "<w:footnoteReference w:id=\"1\"/></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>c</w:t>"
      "</w:r></w:p></w:tc></w:tr></w:tbl>",
      {{"word/numbering.xml",
        word_part("numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt "
                               "w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                               "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>")},
       {"word/footnotes.xml",
        word_part("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>")}});
  const std::string book = make_zip(
      {{"xl/worksheets/sheet1.xml",
        "<worksheet><sheetData><row><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"C2\"><v>0.25</v></c></row>"
        "</sheetData></worksheet>"},
       {"xl/sharedStrings.xml", "<sst><si><t>s</t></si></sst>"}});
  // The NUL kind byte needs a counted string, since a plain literal would end at it. The last seed
  // passes its length, 7, to keep the NULs inside: the kind byte, the mark FF FE, then "hi" as
  // two-byte units.
  return {std::string("\x02") + word,
          std::string("\x03") + book,
          "\x01{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 T;}}{\\b b\\'e9\\u8364?}\\cell\\row{\\pict\\bin2 }}x}\\par}",
          std::string(1, '\0') + "<ASCII-WIN>\r\n<ParaStyle:A>x<cSize:12>y<0xD83D><0xDE00>\\<<CharStyle:B>z",
          std::string("\x00\xFF\xFEh\0i\0", 7)};
}

// Nothing is expected of the results here: the test passes when each call of fuzz_one comes back.
TEST(TextImportFuzzSmoke, MutatedFilesNeverCrash) {
  constexpr std::uint32_t kSeed = 20261218;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (const std::string& seed : seeds()) {
    auto* data = reinterpret_cast<const std::uint8_t*>(seed.data());
    // Cuts start at 1 so that the kind byte is there even in the shortest input.
    for (std::size_t cut = 1; cut <= seed.size(); cut += 13) fuzz_one(data, cut);
    for (int round = 0; round < 300; ++round) {
      std::string input = seed;
      const int flips = 1 + static_cast<int>(rng() % 8);
      // The index runs from 1 to size - 1, which spares the kind byte, so a changed seed still
      // goes to its own reader. It needs a seed of two bytes or more; the 7-byte one gets changes
      // at 1 to 6.
      for (int f = 0; f < flips; ++f)
        input[1 + rng() % (input.size() - 1)] = static_cast<char>(rng());
      fuzz_one(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}

}  // namespace
}  // namespace qw::textimport::test

namespace qw::textimport::test {
namespace {

// Inputs the fuzzer once found faults with: each gives a valid story now.
TEST(TextImportFuzzSmoke, FoundInputs) {
  for (const auto& entry : std::filesystem::directory_iterator(QW_TEST_DATA_DIR "/fuzz")) {
    SCOPED_TRACE(entry.path().string());
    const std::string input = read_file(entry.path());
    // The kind byte and substr(1) below both need at least one byte.
    ASSERT_FALSE(input.empty());
    static constexpr const char* kNames[] = {"f.txt", "f.rtf", "f.docx", "f.xlsx", "f.doc", "f.md", ""};
    // The cast keeps bytes from 0x80 up from giving a negative index: 0xFF is 255, and 255 % 7
    // picks "f.xlsx".
    auto r = import_text_file(kNames[static_cast<std::uint8_t>(input[0]) % 7],
                              as_bytes(std::string_view(input).substr(1)));
    // A refused file is a fair outcome; only a story that was returned has to be valid.
    if (r) {
      auto valid = doc::validate_story(r->story);
      ASSERT_TRUE(valid.has_value()) << valid.error().message;
    }
    fuzz_one(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
}

}  // namespace
}  // namespace qw::textimport::test
