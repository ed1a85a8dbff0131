/*
 * Exercises the font database from its compiled-in faces through to name lookups. Most tests build
 * a private database over an empty folder, which leaves just the compiled-in faces, and then add
 * synthetic faces or a document set to see which one wins. find_font_face answers null for an
 * unknown family, while resolve_font_face goes on to a substitute. One test uses the program's
 * shared database and so has to allow for faces already in it. The remaining tests cover plain
 * functions on style names and the environment.
 */
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "builtin_fonts.hpp"
#include "font_builder.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::fonts {
namespace {

using testing::TempDir;

// A database over an empty folder, so nothing installed leaks in.
std::unique_ptr<FontDatabase> isolated_database(const TempDir& dir) { return build_font_database({dir.path().string()}); }

// The rows are in loading order, which other tests rely on when they pick a compiled-in file by
// index: row 4 is Source Serif 4 Regular and row 12 is JetBrains Mono.
TEST(BuiltinFaces, AreLoadedInOrder) {
  TempDir dir;
  auto db = isolated_database(dir);
  struct Row {
    const char* family;
    const char* style;
    float weight;
    bool italic;
  };
  // Debian's Inter 4 names its 600 weight "Semi Bold".
  const Row rows[] = {
      {"Source Sans 3", "Regular", 400, false},   {"Source Sans 3", "Semibold", 600, false},
      {"Source Sans 3", "Bold", 700, false},      {"Source Sans 3", "Italic", 400, true},
      {"Source Serif 4", "Regular", 400, false},  {"Source Serif 4", "Italic", 400, true},
      {"Source Serif 4", "Semibold", 600, false}, {"Source Serif 4", "Bold", 700, false},
      {"Source Serif 4", "Bold Italic", 700, true}, {"Inter", "Regular", 400, false},
      {"Inter", "Medium", 500, false},            {"Inter", "Semi Bold", 600, false},
      {"JetBrains Mono", "Regular", 400, false},
  };
  auto faces = db->loaded_faces();
  // Stops the test on a different count, because the loop below indexes both lists together.
  ASSERT_EQ(faces->size(), std::size(rows));
  std::uint32_t last_id = 0;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& f = *faces->at(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(f.family, rows[i].family);
    EXPECT_EQ(f.style, rows[i].style);
    EXPECT_EQ(f.weight, rows[i].weight);
    EXPECT_EQ(f.italic, rows[i].italic);
    EXPECT_EQ(f.origin.kind, FontOriginKind::compiled_in);
    // Ids must rise strictly from above 0. The fallback search takes an id to exclude, and 0 there
    // stands for no face.
    EXPECT_GT(f.id, last_id);
    last_id = f.id;
    EXPECT_GT(f.cap_height, 0);
    EXPECT_GT(f.x_height, 0);
    EXPECT_LT(f.x_height, f.cap_height);
  }
}

// The family each compiled-in file is read for is the one its faces are
// found by, their WWS family too.
TEST(BuiltinFaces, EachFileIsReadForTheFamilyItHolds) {
  TempDir dir;
  auto db = isolated_database(dir);
  auto faces = db->loaded_faces();
  ASSERT_EQ(faces->size(), builtin_font_files().size());
  for (std::size_t i = 0; i < faces->size(); ++i) {
    const FontFace& f = *faces->at(i);
    // Compares addresses, not contents: a compiled-in face must refer to the program's own bytes
    // instead of a copy.
    EXPECT_EQ(f.data.bytes().data(), builtin_font_files()[i].data()) << i;
    EXPECT_EQ(f.family, builtin_font_family(i)) << i;
    // Only some faces carry separate WWS names, and those must give the same family.
    if (f.wws) {
      EXPECT_EQ(f.wws->family, builtin_font_family(i)) << i;
    }
  }
}

// The program's database reads a compiled-in family when it is asked for:
// a face found by its family or its style list, the whole list read in
// the order every file read at once gives, and an installed face of a
// compiled-in family and style never taking the compiled-in one's place,
// whichever is asked for first.
TEST(BuiltinFaces, TheProgramsDatabaseReadsEachFamilyWhenAskedFor) {
  FontDatabase& db = font_database();
  const FontResolver resolver = get_font_resolver(db, 0);
  // Copies of compiled-in files, as installed files of the same families.
  auto installed_copy = [](std::size_t file) {
    const std::span<const std::uint8_t> bytes = builtin_font_files().at(file);
    // The bytes are copied into a new vector, so these faces differ from the compiled-in ones in
    // data and origin but have the same names.
    return FontData::buffer({bytes.begin(), bytes.end()});
  };
  const FontOrigin installed{FontOriginKind::installed, "copy.ttf"};
  // The copies are offered before this test looks up either family. Both are refused, as an empty
  // list and as a count of 0, so the lookups below must yield compiled-in faces.
  EXPECT_TRUE(load_faces_from_font_data(db, installed_copy(4), installed).empty());  // Source Serif 4 Regular
  EXPECT_EQ(add_loaded_faces(db, build_all_faces(installed_copy(12), installed)), 0u);  // JetBrains Mono

  const FontFaceRef mono = find_font_face(resolver, "jetbrains mono", "Regular");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->origin.kind, FontOriginKind::compiled_in);
  EXPECT_EQ(find_font_face(resolver, "Source Serif 4", "Regular")->origin.kind, FontOriginKind::compiled_in);
  EXPECT_TRUE(is_font_family_loaded(db, "Inter"));
  EXPECT_EQ(list_font_family_styles(resolver, "Source Sans 3").size(), 4u);

  TempDir dir;
  auto isolated = isolated_database(dir);
  auto names = [](std::span<const FontFaceRef> faces) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : faces) out.emplace_back(f->family, f->style);
    return out;
  };
  auto all = db.loaded_faces();
  auto every = isolated->loaded_faces();
  // The shared database may hold further faces after the compiled-in ones, so only the beginning
  // is compared. This check also guards first(), which requires that many elements.
  ASSERT_GE(all->size(), every->size());
  EXPECT_EQ(names(std::span(*all).first(every->size())), names(*every));
  for (std::size_t i = 0; i < every->size(); ++i) EXPECT_EQ(all->at(i)->origin.kind, FontOriginKind::compiled_in);
}

TEST(BuiltinFaces, LastResortIsSourceSans3Regular) {
  auto f = last_resort_face();
  EXPECT_EQ(f->family, "Source Sans 3");
  EXPECT_EQ(f->style, "Regular");
  EXPECT_TRUE(f->coordinates.empty());
  // A second call returns the very same face object, not an equal one.
  EXPECT_EQ(last_resort_face().get(), f.get());
}

TEST(Resolve, UnknownFamiliesFallBackToSourceSans3) {
  TempDir dir;
  auto db = isolated_database(dir);
  FontResolver r{db.get(), nullptr};
  struct Case {
    const char* family;
    const char* style;
    const char* want_family;
    const char* want_style;
  };
  // The second case shows slant deciding within the substitute family: for weight 900, Bold is 200
  // away and Italic 500, yet Italic is wanted. The third has a space where a colon belongs and
  // still gives the plain Regular face. The last finds Inter after its format suffix is dropped.
  const Case cases[] = {
      {"No Such Family", "Bold", "Source Sans 3", "Bold"},
      {"No Such Family", "Black Italic", "Source Sans 3", "Italic"},
      {"No Such Family", "Regular{wght 650}", "Source Sans 3", "Regular"},
      {"source serif 4", "BOLD", "Source Serif 4", "Bold"},
      // Nearest weight, then italic: Black → Bold (200 away), Light → Regular.
      {"Source Serif 4", "Black", "Source Serif 4", "Bold"},
      {"Source Serif 4", "Light", "Source Serif 4", "Regular"},
      {"Source Serif 4", "Black Italic", "Source Serif 4", "Bold Italic"},
      // A static face ignores variation settings.
      {"Source Serif 4", "Bold{wght:650}", "Source Serif 4", "Bold"},
      {"Inter (OTF)", "Medium", "Inter", "Medium"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " / " + c.style);
    auto f = resolve_font_face(r, c.family, c.style);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->family, c.want_family);
    EXPECT_EQ(f->style, c.want_style);
  }
}

TEST(Resolve, ItalicRequestInUprightFamilyTakesNearestWeight) {
  TempDir dir;
  auto db = isolated_database(dir);
  FontResolver r{db.get(), nullptr};
  // Inter has no italic among the compiled-in faces. The request reads as weight 400, so Regular
  // is an exact match by weight and the missing slant does not make the lookup fail.
  auto f = find_font_face(r, "Inter", "Italic");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->style, "Regular");
  EXPECT_EQ(find_font_face(r, "Nothing", "Regular"), nullptr);
}

TEST(Resolve, VariationInstancesAreBuiltOnceAndShared) {
  TempDir dir;
  auto bytes = testing::read_file(std::filesystem::path(QW_TEST_DATA_DIR) / "SourceSerif4Variable-Subset.ttf");
  // read_file gives no bytes for a missing file, so this stops the test before the font is parsed.
  ASSERT_FALSE(bytes.empty());
  auto db = isolated_database(dir);
  auto faces = build_all_faces(FontData::buffer(bytes), {FontOriginKind::document, "vf.ttf"});
  ASSERT_GT(faces.size(), 3u);
  // Named instances become faces with their coordinates; the default is not listed apart.
  const FontFaceRef* bold = nullptr;
  // The pointer refers into faces, which is not changed afterwards.
  for (const auto& f : faces)
    if (f->style == "Bold") bold = &f;
  ASSERT_TRUE(bold);
  EXPECT_EQ((*bold)->weight, 700);
  EXPECT_FALSE((*bold)->coordinates.empty());
  EXPECT_FALSE((*bold)->location.empty());

  auto set = std::make_shared<const DocumentFontSet>(faces);
  FontResolver r{db.get(), set};
  const std::string family = faces.front()->family;
  auto a = find_font_face(r, family, "Regular{wght:650}");
  ASSERT_TRUE(a);
  // The new face keeps the requested style text, settings included, and takes its weight from the
  // axis value instead of from the word Regular.
  EXPECT_EQ(a->style, "Regular{wght:650}");
  EXPECT_EQ(a->weight, 650);
  // Compares the pointers: the same request must return the instance already built.
  EXPECT_EQ(find_font_face(r, family, "Regular{wght:650}"), a);
  // When an axis is given twice the last value counts, so the weight is 500 and not 300.
  auto b = find_font_face(r, family, "Regular{wght:300,wght:500}");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->weight, 500);
  // A setting that cannot be read makes the lookup fail instead of falling back to the base style.
  // In the second request the bad wght value spoils the whole list, although wdth:1 is well
  // formed.
  EXPECT_EQ(find_font_face(r, family, "Regular{wght 650}"), nullptr);
  EXPECT_EQ(find_font_face(r, family, "Regular{wdth:1,wght:x}"), nullptr);
  // The instance's outlines differ from the base face's.
  auto g = lookup_glyph_for_char(*a, U'H');
  ASSERT_NE(g, 0u);
  // Both faces come from the same font file, so the glyph number found in one is valid in the
  // other.
  EXPECT_NE(glyph_outline_path(*a, g), glyph_outline_path(*find_font_face(r, family, "Regular"), g));

  auto axes = list_font_variation_axes(r, family, "Regular{wght:650}");
  ASSERT_FALSE(axes.empty());
  EXPECT_EQ(axes.front().tag, "wght");
  EXPECT_LT(axes.front().min, axes.front().max);
}

TEST(FontFolders, FollowTheEnvironment) {
  // A null pointer means the variable is unset, which differs from the empty string in the third
  // case.
  struct Case {
    const char* home;
    const char* xdg;
    std::vector<std::string> want;
  };
  // The system folders come first. HOME adds .fonts and, by default, .local/share/fonts. An
  // absolute XDG_DATA_HOME replaces the second of these and works without HOME; an empty or
  // relative one is ignored.
  const std::vector<Case> cases = {
      {nullptr, nullptr, {"/usr/share/fonts", "/usr/local/share/fonts"}},
      {"/h", nullptr, {"/usr/share/fonts", "/usr/local/share/fonts", "/h/.fonts", "/h/.local/share/fonts"}},
      {"/h", "", {"/usr/share/fonts", "/usr/local/share/fonts", "/h/.fonts", "/h/.local/share/fonts"}},
      {"/h", "rel/data", {"/usr/share/fonts", "/usr/local/share/fonts", "/h/.fonts", "/h/.local/share/fonts"}},
      {"/h", "/x/data", {"/usr/share/fonts", "/usr/local/share/fonts", "/h/.fonts", "/x/data/fonts"}},
      {nullptr, "/x/data", {"/usr/share/fonts", "/usr/local/share/fonts", "/x/data/fonts"}},
  };
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  // Later changes to the environment can invalidate what getenv returned, so the text is copied
  // now. Afterwards the pointer only tells whether the variable was set.
  std::string saved_xdg_value = saved_xdg ? saved_xdg : "";
  for (const auto& c : cases) {
    if (c.home) setenv("HOME", c.home, 1);
    else unsetenv("HOME");
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(list_font_folders(), c.want) << (c.home ? c.home : "-") << " " << (c.xdg ? c.xdg : "-");
  }
  setenv("HOME", saved_home.c_str(), 1);
  if (saved_xdg) setenv("XDG_DATA_HOME", saved_xdg_value.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

TEST(StyleNames, GiveWeightItalicAndWidth) {
  struct Case {
    const char* style;
    float weight;
    bool italic;
    // The number of width words in the name, not a width: "Bold Narrow Extended" gives 2 although
    // the words contradict each other.
    int width;
  };
  // Spacing matters: "ExtraLight" is 200, but "Extra Light" is read as Light and gives 300. A name
  // without a weight word, such as "It" or "WIDE", counts as 400.
  const Case cases[] = {
      {"Regular", 400, false, 0},          {"ExtraLight", 200, false, 0},   {"Extra Light", 300, false, 0},
      {"SemiBold Italic", 600, true, 0},   {"Demibold", 600, false, 0},     {"UltraBold", 800, false, 0},
      {"Thin", 100, false, 0},             {"Hairline", 100, false, 0},     {"Medium", 500, false, 0},
      {"Bold Oblique", 700, true, 0},      {"Black", 900, false, 0},        {"Heavy", 900, false, 0},
      {"It", 400, true, 0},                {"Semibold Condensed", 600, false, 1},
      {"Bold Narrow Extended", 700, false, 2}, {"WIDE", 400, false, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(style_name_weight(c.style), c.weight) << c.style;
    EXPECT_EQ(style_name_is_italic(c.style), c.italic) << c.style;
    EXPECT_EQ(style_name_width_words(c.style), c.width) << c.style;
  }
}

TEST(StyleNames, FormatSuffixIsStripped) {
  EXPECT_EQ(strip_font_format_suffix("Example Sans (OTF)"), "Example Sans");
  // Case, spaces inside the brackets and spaces after them make no difference.
  EXPECT_EQ(strip_font_format_suffix("Example Sans ( ttf )  "), "Example Sans");
  EXPECT_EQ(strip_font_format_suffix("Example (T1)"), "Example");
  EXPECT_EQ(strip_font_format_suffix("Example Sans"), std::nullopt);
  EXPECT_EQ(strip_font_format_suffix("Example Sans (woff)"), std::nullopt);
  // Nothing would be left as a family name, so this counts as having no suffix.
  EXPECT_EQ(strip_font_format_suffix("(otf)"), std::nullopt);
  EXPECT_EQ(base_style_name("  Bold {wght:700}"), "Bold");
  EXPECT_EQ(base_style_name("Italic"), "Italic");
}

TEST(AddLoadedFaces, DropsFamilyAndStyleAlreadyLoaded) {
  TempDir dir;
  auto db = isolated_database(dir);
  testing::TestFont font;
  font.names = {{1, "Source Sans 3"}, {2, "BOLD"}};
  auto dup = testing::face_from(font.build(), "Source Sans 3", "BOLD");
  font.names = {{1, "Extra"}, {2, "Regular"}};
  auto fresh = testing::face_from(font.build(), "Extra", "Regular");
  auto fresh_again = testing::face_from(font.build(), "extra", "regular");
  // One of three is added. The first repeats the compiled-in Source Sans 3 Bold in other case, and
  // the third repeats the second from within the same call.
  EXPECT_EQ(add_loaded_faces(*db, {dup, fresh, fresh_again}), 1u);
  EXPECT_EQ(db->loaded_faces()->back(), fresh);
  EXPECT_TRUE(is_font_family_loaded(*db, "EXTRA"));
}

// A search's answer is remembered, so it must follow every change of the
// faces it was found in: a family loaded after a miss, a document's own faces
// before the loaded ones, a document set made anew (perhaps where a freed one
// lay), and another database with the same names.
TEST(Resolve, RememberedAnswersFollowTheFacesSearched) {
  TempDir dir;
  auto db = isolated_database(dir);
  FontResolver r{db.get(), nullptr};
  testing::TestFont font;
  font.names = {{1, "Extra"}, {2, "Regular"}};
  // This miss comes first on purpose: if it were still remembered after the face is added, the
  // lookup below would fail.
  EXPECT_EQ(find_font_face(r, "Extra", "Regular"), nullptr);
  auto loaded = testing::face_from(font.build(), "Extra", "Regular");
  ASSERT_EQ(add_loaded_faces(*db, {loaded}), 1u);
  EXPECT_EQ(find_font_face(r, "Extra", "Regular"), loaded);

  // The set and its face are released at the end of each round, so the next set may get the same
  // address. An answer remembered by address alone would then return the previous round's face.
  // All these faces share one name, so the checks compare pointers.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto own = testing::face_from(font.build(), "Extra", "Regular");
    auto set = std::make_shared<const DocumentFontSet>(DocumentFontSet{own});
    EXPECT_EQ(find_font_face(FontResolver{db.get(), set}, "Extra", "Regular"), own);
    EXPECT_EQ(find_font_face(r, "Extra", "Regular"), loaded);
  }

  TempDir other_dir;
  auto other = isolated_database(other_dir);
  auto other_face = testing::face_from(font.build(), "Extra", "Regular");
  ASSERT_EQ(add_loaded_faces(*other, {other_face}), 1u);
  EXPECT_EQ(find_font_face(FontResolver{other.get(), nullptr}, "Extra", "Regular"), other_face);
  // Goes back to the first database, whose answer must not have been replaced by that of the
  // second.
  EXPECT_EQ(find_font_face(r, "Extra", "Regular"), loaded);
}

TEST(PinFontFace, KeepsTheFaceForGood) {
  std::weak_ptr<const FontFace> weak;
  const FontFace* pinned = nullptr;
  {
    auto face = testing::face_from(testing::TestFont{}.build());
    weak = face;
    // Pinning the same face again must give the same address.
    pinned = &pin_font_face(face);
    EXPECT_EQ(&pin_font_face(face), pinned);
  }
  // The local reference is gone with the block, so the face can be alive only because the pin
  // holds it. The read through the raw pointer below depends on that.
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(pinned->family, "Test Sans");
}

}  // namespace
}  // namespace qw::fonts
