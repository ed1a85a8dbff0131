/*
 * Checks how a face is found for a character that the current font lacks. Most tests write
 * synthetic fonts into a temporary folder, build a database over it and ask through a
 * FontResolver, which pairs that database with an optional set of document fonts. The search
 * covers faces already loaded and the catalogue of font files on disk, and a character found
 * nowhere is noted in the database's missing_chars. That note outlives the lookup, so the tests
 * build a new database for each case. The last group runs against the fonts installed on the
 * machine.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::fonts {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestFont;

// Maps the one character to glyph 1, which is in range because a TestFont declares ten glyphs. The
// family goes both into the name table and to face_from, so the two agree.
FontFaceRef private_use_face(char32_t c, const char* family = "Private Use") {
  TestFont f;
  f.names = {{1, family}, {2, "Regular"}};
  f.cmap = {{c, 1}};
  return testing::face_from(f.build(), family);
}

TEST(Fallback, ExcludedFaceIsNeverReturned) {
  TempDir dir;
  auto db = build_font_database({dir.path().string()});
  auto face = private_use_face(0x10FFFC);
  // The folder is empty, so the document face is the one candidate. An excluded id of 0 rules
  // nobody out, since face ids start above 0.
  FontResolver r{db.get(), std::make_shared<const DocumentFontSet>(DocumentFontSet{face})};
  EXPECT_EQ(find_fallback_face_for_char(r, 0x10FFFC, 0, std::nullopt), face);
  EXPECT_EQ(find_fallback_face_for_char(r, 0x10FFFC, face->id, std::nullopt), nullptr);
  EXPECT_EQ(find_loaded_face_with_char(r, 0x10FFFC, face->id), nullptr);
}

// The file of the excluded face holds no other face for the character:
// the search goes on to the later files, and with none left the character
// is remembered as missing.
TEST(Fallback, CatalogueSearchPassesTheExcludedFacesFile) {
  // Each round needs its own folder and database: missing_chars and the loaded faces of the first
  // round would otherwise decide the second.
  for (bool later_file : {true, false}) {
    SCOPED_TRACE(later_file);
    TempDir dir;
    auto font = [](const char* family) {
      TestFont f;
      f.names = {{1, family}, {2, "Regular"}};
      f.cmap = {{0xE557, 1}};
      return f.build();
    };
    testing::write_file(dir.path() / "a.ttf", font("First Private"));
    if (later_file) testing::write_file(dir.path() / "b.ttf", font("Second Private"));
    auto db = build_font_database({dir.path().string()});
    FontResolver r{db.get(), nullptr};
    auto first = find_fallback_face_for_char(r, 0xE557, 0, std::nullopt);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->family, "First Private");
    // The first lookup has loaded a.ttf, and its face is now excluded. With b.ttf present the
    // answer must come from there and the character must not be marked missing; without it the
    // search ends in a recorded miss.
    auto other = find_fallback_face_for_char(r, 0xE557, first->id, std::nullopt);
    if (later_file) {
      ASSERT_TRUE(other);
      EXPECT_EQ(other->family, "Second Private");
      EXPECT_FALSE(db->missing_chars.contains(0xE557));
    } else {
      EXPECT_EQ(other, nullptr);
      EXPECT_TRUE(db->missing_chars.contains(0xE557));
    }
  }
}

TEST(Fallback, SourceSans3FacesComeFirstThenUprightNearRegular) {
  TempDir dir;
  auto db = build_font_database({dir.path().string()});
  FontResolver r{db.get(), nullptr};
  auto a = find_loaded_face_with_char(r, U'A', 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->family, "Source Sans 3");
  EXPECT_EQ(a->style, "Regular");
  // With Regular excluded, Semibold wins at 200 from weight 400, ahead of Bold at 300. The Italic
  // face has weight 400 too, so distance alone would pick it; being upright counts first.
  auto next = find_loaded_face_with_char(r, U'A', a->id);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->family, "Source Sans 3");
  EXPECT_EQ(next->style, "Semibold");
}

TEST(Fallback, SpacesAndControlsAreNotSearchedFor) {
  TempDir dir;
  TestFont f;
  f.names = {{1, "Spaces"}};
  // The file really maps all five characters, so a catalogue search would find it and return an
  // installed face. That makes the origin check below meaningful. The codes are in rising order
  // because cmap_table writes them as given.
  f.cmap = {{0x09, 1}, {0x85, 1}, {0x1680, 1}, {0x2028, 1}, {0x3000, 1}};
  testing::write_file(dir.path() / "spaces.ttf", f.build());
  auto db = build_font_database({dir.path().string()});
  FontResolver r{db.get(), nullptr};
  for (char32_t c : {char32_t{0x09}, char32_t{0x85}, char32_t{0x1680}, char32_t{0x2028}, char32_t{0x3000}}) {
    auto face = find_fallback_face_for_char(r, c, 0, std::nullopt);
    // Only a compiled-in face that happens to have the character may serve it.
    if (face) {
      EXPECT_EQ(face->origin.kind, FontOriginKind::compiled_in) << std::hex << static_cast<std::uint32_t>(c);
    }
  }
  // Finding no face must also leave no trace: the walk has not started, and the characters are not
  // recorded as missing.
  EXPECT_EQ(db->walk_state.load(), 0) << "no catalogue walk for spaces and controls";
  EXPECT_TRUE(db->missing_chars.empty());
}

TEST(Fallback, MissingCharacterIsSearchedOnce) {
  TempDir dir;
  // This font has no cmap at all, so the walk has a file to look at but no match.
  testing::write_file(dir.path() / "other.ttf", TestFont{}.build());
  auto db = build_font_database({dir.path().string()});
  FontResolver r{db.get(), nullptr};
  EXPECT_EQ(find_fallback_face_for_char(r, 0x10FFFD, 0, std::nullopt), nullptr);
  EXPECT_TRUE(db->missing_chars.contains(0x10FFFD));
  // A font installed afterwards is not seen for that character.
  testing::write_file(dir.path() / "late.ttf", [] {
    TestFont f;
    f.names = {{1, "Late"}};
    f.cmap = {{0x10FFFD, 1}};
    return f.build();
  }());
  // The new file does hold the character, so a null answer here shows that the recorded miss is
  // used instead of a second search.
  EXPECT_EQ(find_fallback_face_for_char(r, 0x10FFFD, 0, std::nullopt), nullptr);
}

TEST(Fallback, CatalogueSearchSkipsFilesOverFortyMiB) {
  // The limit is inclusive: a file of exactly kFallbackFileLimit bytes is still read, and one byte
  // more rules it out.
  for (std::uint64_t size : {kFallbackFileLimit, kFallbackFileLimit + 1}) {
    SCOPED_TRACE(size);
    TempDir dir;
    TestFont f;
    f.names = {{1, "Big Private"}};
    f.cmap = {{0xE555, 1}};
    auto path = dir.path() / "big.ttf";
    testing::write_file(path, f.build());
    // Lengthens the small font with zero bytes. Its tables stay at the front where the table
    // directory points, so the font still parses and size is the one difference between the
    // rounds.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    auto db = build_font_database({dir.path().string()});
    FontResolver r{db.get(), nullptr};
    auto face = find_fallback_face_for_char(r, 0xE555, 0, std::nullopt);
    if (size == kFallbackFileLimit) {
      ASSERT_TRUE(face);
      EXPECT_EQ(face->family, "Big Private");
      EXPECT_EQ(face->origin.path, path.string());
    } else {
      EXPECT_EQ(face, nullptr);
    }
  }
}

TEST(Fallback, OnDemandSwitchOffSkipsTheCatalogue) {
  TempDir dir;
  TestFont f;
  f.names = {{1, "Switch"}};
  f.cmap = {{0xE556, 1}};
  testing::write_file(dir.path() / "s.ttf", f.build());
  auto db = build_font_database({dir.path().string()});
  db->on_demand_loading = false;
  // The miss with the switch off must not be remembered as final, because the same database has to
  // find the character once the switch is on again.
  EXPECT_EQ(find_fallback_face_for_char(FontResolver{db.get(), nullptr}, 0xE556, 0, std::nullopt), nullptr);
  db->on_demand_loading = true;
  EXPECT_TRUE(find_fallback_face_for_char(FontResolver{db.get(), nullptr}, 0xE556, 0, std::nullopt));
}

// These use the fonts installed on the machine: the set-up script installs
// the Noto CJK collections.
class InstalledCjkFallback : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so db_ may stay null in that case. Otherwise
  // each test gets a database of its own over the real font folders.
  void SetUp() override {
    if (!fs::exists("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"))
      GTEST_SKIP() << "fonts-noto-cjk is not installed";
    db_ = build_font_database(list_font_folders());
  }
  // Returns "family / style" as one string, so a failed expectation shows which face was chosen,
  // or "(none)" without a face.
  std::string family_for(char32_t c, std::optional<std::string_view> lang) {
    auto f = find_fallback_face_for_char(FontResolver{db_.get(), nullptr}, c, 0, lang);
    return f ? f->family + " / " + f->style : "(none)";
  }
  std::unique_ptr<FontDatabase> db_;
};

TEST_F(InstalledCjkFallback, KoreanAndJapaneseFindTheirNotoFaces) {
  EXPECT_EQ(family_for(0xD55C, std::nullopt), "Noto Serif CJK KR / Regular");
  EXPECT_EQ(family_for(0x3042, std::nullopt), "Noto Serif CJK JP / Regular");
  // Katakana goes to the Japanese face even under a Korean tag: here the script of the character
  // outweighs the language.
  EXPECT_EQ(family_for(0x30A2, "ko"), "Noto Serif CJK JP / Regular");
}

TEST_F(InstalledCjkFallback, HanFollowsTheLanguageTag) {
  EXPECT_EQ(family_for(0x6F22, "ja"), "Noto Serif CJK JP / Regular");
  EXPECT_EQ(family_for(0x6F22, "zh-Hant-TW"), "Noto Serif CJK TC / Regular");
  // The region alone does not select the Traditional face. "zh-Hant-TW" gets TC through its script
  // part, while "zh-TW" is treated like plain Chinese and gets SC.
  EXPECT_EQ(family_for(0x6F22, "zh-TW"), "Noto Serif CJK SC / Regular");
  EXPECT_EQ(family_for(0x6F22, "ko"), "Noto Serif CJK KR / Regular");
  // An upper-case tag chooses no list: any loaded face that has the character serves.
  EXPECT_NE(family_for(0x6F22, "JA"), "(none)");
}

TEST_F(InstalledCjkFallback, ResolvingAnInstalledFamilyLoadsIt) {
  FontResolver r{db_.get(), nullptr};
  auto f = resolve_font_face(r, "DejaVu Sans", "Bold");
  // Resolving comes first because it is what loads the family. If the font is absent,
  // resolve_font_face answers with a substitute, so the check must come before the expectations on
  // name and style.
  if (!has_font_family(r, "DejaVu Sans")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  EXPECT_EQ(f->family, "DejaVu Sans");
  EXPECT_EQ(f->style, "Bold");
  EXPECT_EQ(f->origin.kind, FontOriginKind::installed);
}

}  // namespace
}  // namespace qw::fonts
