/*
 * Checks how font files on disk become catalogue entries: which files the folder walk picks up,
 * which family, style and CJK class a face gets, and where collections are cut off. Most tests
 * write fonts made by TestFont into a TempDir, then either read one file directly with
 * catalogue_font_file or build a database over the folder. With a database the order is
 * build_font_database, then start_font_scan or ensure_font_catalogue, then reads of the catalogue.
 * The scan runs on a thread of its own, so one test counts the threads of the process to see that
 * none outlives its database.
 */
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::fonts {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::NameEntry;
using testing::TempDir;
using testing::TestFont;

// A collection of `count` members that all point at one copy of `font`.
Bytes make_collection(const Bytes& font, std::uint32_t count) {
  // The header is 12 bytes (tag, version, member count) followed by one 4-byte offset per member,
  // so the font starts at 12 + 4 * count. With two members that is byte 20, and both offset
  // entries hold 20.
  Bytes out;
  testing::put32(out, sfnt::kTtcf);
  testing::put32(out, 0x00010000);
  testing::put32(out, count);
  std::uint32_t at = 12 + 4 * count;
  for (std::uint32_t i = 0; i < count; ++i) testing::put32(out, at);
  Bytes shifted = font;
  auto tables = sfnt::read_table_directory(font, 0);
  // Table offsets count from the start of the file, not of the face, so each one must grow by the
  // length of the header put in front. The offset is the third field of a 16-byte record, 8 bytes
  // in, and the records follow the font's own 12-byte header. With two members, a table at 100
  // moves to 120.
  for (std::size_t i = 0; i < tables.size(); ++i) testing::set32(shifted, 12 + 16 * i + 8, tables[i].offset + at);
  out.insert(out.end(), shifted.begin(), shifted.end());
  return out;
}

// Asks the fc-scan tool for the first family and style of a file, as an independent opinion to
// compare with. The result is keyed by the file's path, so it holds at most one entry: later lines
// for the same file replace earlier ones. It is empty when the command cannot be started or prints
// no line with a tab.
std::map<std::string, std::pair<std::string, std::string>> fc_scan(const fs::path& file) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  // The doubled backslashes leave \t and \n as two characters each for fc-scan to expand itself.
  // The single quotes keep the shell from touching the format or the path.
  std::string cmd = "fc-scan --format '%{family[0]}\\t%{style[0]}\\n' '" + file.string() + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    auto tab = s.find('\t');
    if (tab != std::string::npos) out[file.string()] = {s.substr(0, tab), s.substr(tab + 1)};
  }
  pclose(p);
  return out;
}

TEST(Catalogue, FixtureFolderAgreesWithFcScan) {
  if (std::system("command -v fc-scan >/dev/null 2>&1") != 0) GTEST_SKIP() << "fc-scan is not installed";
  TempDir dir;
  auto data = testing::builtin_data_dir();
  const fs::path root = dir.path();
  fs::create_directories(root / "a" / "b");
  // The four copies that count sit at different depths and carry extensions in mixed case, `.OtC`
  // on a single font among them, so the extension has to match whatever its case.
  fs::copy_file(data / "SourceSans3-Semibold.ttf", root / "a" / "SourceSans3-Semibold.ttf");
  fs::copy_file(data / "Inter-Medium.otf", root / "a" / "b" / "Inter-Medium.OTF");
  fs::copy_file(data / "JetBrainsMono-Regular.ttf", root / "Mono.TtF");
  fs::copy_file(data / "SourceSerif4-BoldIt.ttf", root / "serif.OtC");
  // Not catalogued: wrong extensions and a name that is only an extension.
  fs::copy_file(data / "SourceSerif4-Bold.ttf", root / "serif.ttf.bak");
  fs::copy_file(data / "SourceSerif4-Bold.ttf", root / ".ttf");
  fs::copy_file(data / "SourceSerif4-Bold.ttf", root / "serif.woff2");
  // A loop and a second way into a folder already walked.
  fs::create_directory_symlink("..", root / "a" / "loop");
  // `a/loop` leads back up to the root and `again` leads to `a`. A walk that followed them without
  // noticing folders it had already seen would list the same files twice or go round in circles;
  // the count of 4 below rules that out.
  fs::create_directory_symlink(root / "a", root / "again");

  auto db = build_font_database({root.string()});
  ensure_font_catalogue(*db);
  auto entries = db->catalogue();
  ASSERT_EQ(entries->size(), 4u);
  std::set<std::string> names;
  for (const auto& e : *entries) {
    names.insert(fs::path(e.path).filename().string());
    auto fc = fc_scan(e.path);
    ASSERT_EQ(fc.size(), 1u) << e.path;
    EXPECT_EQ(fc.begin()->second.first, e.family) << e.path;
    EXPECT_EQ(fc.begin()->second.second, e.style) << e.path;
    EXPECT_EQ(e.cjk_class, CjkLanguageClass::none);
    EXPECT_TRUE(e.postscript_name.has_value());
  }
  EXPECT_EQ(names, (std::set<std::string>{"SourceSans3-Semibold.ttf", "Inter-Medium.OTF", "Mono.TtF", "serif.OtC"}));

  // The catalogue serves style lists and on-demand loading; loading twice adds nothing.
  FontResolver r{db.get(), nullptr};
  EXPECT_TRUE(has_font_family(r, "jetbrains mono"));
  EXPECT_TRUE(load_font_family_on_demand(*db, "Source Serif 4") == false);  // Bold Italic is compiled in already
  EXPECT_FALSE(load_font_family_on_demand(*db, "JetBrains Mono"));
}

// Only start_font_scan is called here, so list_font_family_styles has to wait for the running walk
// by itself; without that it could return fewer than three styles.
TEST(Catalogue, StyleListWaitsForTheWalkAndMergesCatalogue) {
  TempDir dir;
  auto data = testing::builtin_data_dir();
  TestFont light;
  light.names = {{1, "Fixture Family"}, {2, "Light"}};
  TestFont bold_italic;
  bold_italic.names = {{1, "Fixture Family"}, {2, "Bold Italic"}};
  TestFont regular;
  regular.names = {{1, "Fixture Family"}};  // no subfamily: Regular
  testing::write_file(dir.path() / "l.ttf", light.build());
  testing::write_file(dir.path() / "bi.ttf", bold_italic.build());
  testing::write_file(dir.path() / "r.ttf", regular.build());
  auto db = build_font_database({dir.path().string()});
  start_font_scan(*db);
  FontResolver r{db.get(), nullptr};
  auto styles = list_font_family_styles(r, "FIXTURE FAMILY");
  ASSERT_EQ(styles.size(), 3u);
  // The list is ordered by weight, not by file: in path order `bi.ttf` would put 700 first. The
  // query in capitals also shows that family names match regardless of case.
  EXPECT_EQ(styles[0], (StyleTraits{300, false, "Light"}));
  EXPECT_EQ(styles[1], (StyleTraits{400, false, "Regular"}));
  EXPECT_EQ(styles[2], (StyleTraits{700, true, "Bold Italic"}));

  // Resolution loads the family on demand.
  auto face = resolve_font_face(r, "Fixture Family", "Bold Italic");
  EXPECT_EQ(face->family, "Fixture Family");
  EXPECT_EQ(face->origin.kind, FontOriginKind::installed);
  EXPECT_EQ(face->origin.path, (dir.path() / "bi.ttf").string());
  // False means nothing new was loaded: resolving the face above has already brought the family
  // in.
  EXPECT_FALSE(load_font_family_on_demand(*db, "Fixture Family"));
}

// The threads of this process named "font-scan".
int font_scan_threads() {
  // Linux lists each thread of a process as a folder under /proc/self/task, with its name in
  // `comm`. A thread may end between the listing and the open, so a failed open is skipped and not
  // treated as an error. The name is read with its trailing newline, hence the comparison by
  // prefix.
  int n = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::FILE* f = std::fopen((task.path() / "comm").c_str(), "r");
    if (!f) continue;
    char name[32] = {};
    if (std::fgets(name, sizeof name, f) && std::string_view(name).starts_with("font-scan")) ++n;
    std::fclose(f);
  }
  return n;
}

// A joined thread can still be listed for a moment: the kernel wakes the
// joiner as the thread releases its memory, before the task itself is gone.
// The count is read again until it is 0 or a quarter of a second has passed.
int font_scan_threads_after_join() {
  // The steady clock keeps the deadline right even if the system time is changed meanwhile. A
  // thread that really was left running still gives a non-zero count after the wait, so the test
  // can fail.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  int n = font_scan_threads();
  while (n != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    n = font_scan_threads();
  }
  return n;
}

// The scan thread reads the database: it ends before the database does,
// whether the walk had finished, was still running or had not begun, and a
// second start adds no thread.
TEST(Catalogue, DatabaseWaitsForItsScanThread) {
  TempDir dir;
  TestFont font;
  font.names = {{1, "Scanned Family"}};
  const Bytes bytes = font.build();
  // Spreads 200 copies over ten folders, so that the walk has enough work to be caught midway:
  // file 37 becomes `7/37.ttf`.
  for (int i = 0; i < 200; ++i) {
    fs::create_directories(dir.path() / std::to_string(i % 10));
    testing::write_file(dir.path() / std::to_string(i % 10) / (std::to_string(i) + ".ttf"), bytes);
  }
  for (int round = 0; round < 20; ++round) {
    auto db = build_font_database({dir.path().string()});
    start_font_scan(*db);
    start_font_scan(*db);
    // Odd rounds let the walk finish before the database goes. Even rounds destroy it straight
    // after the start, when the thread may be anywhere in its work or not yet at it.
    if (round % 2) ensure_font_catalogue(*db);
    db.reset();
    EXPECT_EQ(font_scan_threads_after_join(), 0) << "round " << round;
  }
  // A walk left to finish sees every file.
  auto db = build_font_database({dir.path().string()});
  start_font_scan(*db);
  ensure_font_catalogue(*db);
  EXPECT_EQ(db->catalogue()->size(), 200u);
}

// Each case builds a font from its name records alone and states the entry expected from it. A
// NameEntry is the name id and text, optionally followed by platform, encoding and language; 3, 1,
// 0x0409 is a Windows record in US English.
TEST(Catalogue, EntryNames) {
  struct Case {
    const char* what;
    std::vector<NameEntry> names;
    bool catalogued;
    std::string family, style;
    std::optional<WwsNames> wws;
  };
  // Ids 16 and 17 take precedence over 1 and 2, so "Fam Semibold" with 16 "Fam" is filed under
  // "Fam". Ids 21 and 22 never replace the family and style; they fill `wws`, and an id 21 that
  // differs from the family only in case, "fam" against "Fam", leaves it absent. A font with an
  // empty family gets no entry at all.
  const std::vector<Case> cases = {
      {"typographic names win", {{1, "Fam Semibold"}, {2, "Regular"}, {16, "Fam"}, {17, "Semibold"}}, true, "Fam",
       "Semibold", std::nullopt},
      {"empty family", {{1, ""}, {2, "Regular"}}, false, "", "", std::nullopt},
      {"no subfamily", {{1, "Fam"}}, true, "Fam", "Regular", std::nullopt},
      {"WWS equal to family", {{1, "Fam"}, {2, "Regular"}, {21, "fam"}}, true, "Fam", "Regular", std::nullopt},
      {"WWS names", {{1, "Fam Cond"}, {2, "Bold"}, {21, "Fam"}, {22, "Bold Condensed"}}, true, "Fam Cond", "Bold",
       WwsNames{"Fam", "Bold Condensed"}},
      {"US English before others",
       {{1, "Famille", 3, 1, 0x040C}, {1, "Family", 3, 1, 0x0409}, {2, "Regular"}},
       true,
       "Family",
       "Regular",
       std::nullopt},
      {"first record without US English", {{1, "Erste", 3, 1, 0x0407}, {1, "Premier", 3, 1, 0x040C}}, true, "Erste",
       "Regular", std::nullopt},
      {"Macintosh Roman record", {{1, "Mac Fam", 1, 0, 0}}, true, "Mac Fam", "Regular", std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestFont f;
    f.names = c.names;
    auto path = dir.path() / "f.ttf";
    testing::write_file(path, f.build());
    auto entries = catalogue_font_file(path.string());
    ASSERT_EQ(entries.size(), c.catalogued ? 1u : 0u);
    // There is no first entry to look at when the font was left out.
    if (!c.catalogued) continue;
    EXPECT_EQ(entries[0].family, c.family);
    EXPECT_EQ(entries[0].style, c.style);
    EXPECT_EQ(entries[0].wws, c.wws);
  }
}

// Two separate caps apply: cataloguing a file stops at 256 faces and enumerating its faces at
// 1024. A collection of 1000 therefore gives 256 entries but 1000 faces, and one of 2000 gives
// 1024 faces.
TEST(Catalogue, CollectionsAreLimited) {
  TempDir dir;
  auto font = TestFont{}.build();
  auto path = dir.path() / "many.ttc";
  testing::write_file(path, make_collection(font, 1000));
  EXPECT_EQ(catalogue_font_file(path.string()).size(), 256u);
  EXPECT_EQ(enumerate_font_faces(testing::read_file(path)).size(), 1000u);
  EXPECT_EQ(enumerate_font_faces(make_collection(font, 2000)).size(), 1024u);
  // A header announcing more members than the data holds yields nothing.
  Bytes lying = make_collection(font, 2);
  // Byte 8 holds the member count. 100000 members would need 400000 bytes of offsets, far more
  // than the data has, and the result is empty rather than the two members that do exist.
  testing::set32(lying, 8, 100000);
  EXPECT_TRUE(enumerate_font_faces(lying).empty());
  EXPECT_TRUE(enumerate_font_faces(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!', '!'}).empty());
}

TEST(CjkClass, DetectedFromMetaNamesCodePagesAndCmap) {
  using C = CjkLanguageClass;
  // These are bits of the first code page field of the OS/2 table.
  constexpr std::uint32_t kJp = 1u << 17, kSc = 1u << 18, kKr = 1u << 19;
  struct Case {
    const char* what;
    std::string family;
    std::optional<Bytes> meta;
    std::vector<NameEntry> extra_names;
    std::optional<testing::Os2> os2;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cmap;
    // What detect_cjk_language_class gives without the character map. Absent means undecided, and
    // only then does the map settle `with_cmap`; `none` is itself a decision, so the Latin case
    // stays `none` although its map holds the hiragana U+3042.
    std::optional<C> detected;
    C with_cmap;
  };
  testing::Os2 jp_sc;
  jp_sc.code_pages1 = kJp | kSc;
  testing::Os2 kr_only;
  kr_only.code_pages1 = kKr;
  testing::Os2 latin;
  latin.code_pages1 = 1;
  // Version 0 of the OS/2 table has no code page fields, so the Japanese bit set here must not
  // count and the Hangul in the map makes the case Korean.
  testing::Os2 v0;
  v0.version = 0;
  v0.code_pages1 = kJp;
  // With several code pages set, a code word in the family picks among them: "Foo SC" with
  // Japanese and Simplified Chinese is Simplified Chinese. Without a word, or with one not in the
  // set such as "KR", Japanese wins. `slng` is consulted when `dlng` names no CJK language, as
  // with "en, fr".
  const std::vector<Case> cases = {
      {"code word SC", "Foo SC", std::nullopt, {}, jp_sc, {}, C::simplified_chinese, C::simplified_chinese},
      {"no code word", "Foo", std::nullopt, {}, jp_sc, {}, C::japanese, C::japanese},
      {"code word not in set", "Foo-KR", std::nullopt, {}, jp_sc, {}, C::japanese, C::japanese},
      {"one code page", "Foo", std::nullopt, {}, kr_only, {}, C::korean, C::korean},
      {"latin code pages decide none", "Foo", std::nullopt, {}, latin, {{0x3042, 1}}, C::none, C::none},
      {"dlng smallest wins", "Foo", testing::meta_table({{"dlng", "zh-Hant, ja"}}), {}, std::nullopt, {},
       C::japanese, C::japanese},
      {"slng after dlng", "Foo", testing::meta_table({{"dlng", "en, fr"}, {"slng", "zh-TW"}}), {}, std::nullopt, {},
       C::traditional_chinese, C::traditional_chinese},
      {"script subtags", "Foo", testing::meta_table({{"dlng", "und-Hang"}}), {}, std::nullopt, {}, C::korean,
       C::korean},
      {"name records", "Foo", std::nullopt, {{1, "Kore", 3, 1, 0x0412}}, std::nullopt, {}, C::korean, C::korean},
      {"version 0 OS/2 and cmap", "Foo", std::nullopt, {}, v0, {{0xAC00, 1}}, std::nullopt, C::korean},
      {"cmap Han only", "Foo", std::nullopt, {}, std::nullopt, {{0x4E2D, 1}}, std::nullopt, C::simplified_chinese},
      {"nothing", "Foo", std::nullopt, {}, std::nullopt, {{0x41, 1}}, std::nullopt, C::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestFont f;
    f.names = {{1, c.family}, {2, "Regular"}};
    for (const auto& n : c.extra_names) f.names.push_back(n);
    f.meta = c.meta;
    f.os2 = c.os2;
    f.cmap = c.cmap;
    auto bytes = f.build();
    // Both calls get the same bytes and family, so a difference between the two results can only
    // come from the character map.
    EXPECT_EQ(detect_cjk_language_class(bytes, 0, c.family), c.detected);
    EXPECT_EQ(cjk_class_and_native_name(bytes, 0, c.family).language_class, c.with_cmap);
  }
}

TEST(CjkClass, NativeFamilyNameComesFromTheClassLanguage) {
  TestFont f;
  // Names exist in Japanese (0x0411) and Korean (0x0412). The class comes out Japanese, and the
  // native name must then be the Japanese one even though the Korean record has the typographic id
  // 16. The spaces around " Goshikku " are trimmed.
  f.names = {{1, "Gothic Test"}, {2, "Regular"}, {1, " Goshikku ", 3, 1, 0x0411}, {16, "Korean Name", 3, 1, 0x0412}};
  auto info = cjk_class_and_native_name(f.build(), 0, "Gothic Test");
  EXPECT_EQ(info.language_class, CjkLanguageClass::japanese);
  EXPECT_EQ(info.native_family, "Goshikku");
}

}  // namespace
}  // namespace qw::fonts
