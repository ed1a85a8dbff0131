/*
 * Checks how the interface's fonts are put together: which system faces are picked for which
 * script, how they are ordered behind the embedded faces for a language, and when that work is due
 * again. Tests on FontFolder first call use(), which links font files into a private folder and
 * builds a database over it, and then choose(), which picks faces from that database. The chosen
 * faces go into build_interface_font_definitions together with the embedded ones, and family_list
 * reads the resulting order back. Tests that need installed fonts skip themselves where those are
 * missing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "qw/desktop/shell/interface_fonts.hpp"

namespace qw::desktop {
namespace {

namespace fs = std::filesystem;

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

// The match is on the whole code and is case-sensitive: "zh-cn" gives Hans, while "zh-CN" and
// "ko-kr" match nothing. Whatever matches nothing, the empty code included, gets Jpan.
TEST(CjkScript, IsChosenByTheExactLanguageCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "Hans"},    {"zh-cn", "Hans"}, {"zh-hans", "Hans"}, {"zh-tw", "Hant"}, {"zh-hk", "Hant"},
      {"zh-hant", "Hant"}, {"ko", "Kore"},  {"ja", "Jpan"},      {"", "Jpan"},      {"de", "Jpan"},
      {"zh-CN", "Jpan"}, {"ko-kr", "Jpan"}, {"ZH", "Jpan"},
  };
  for (auto [code, script] : cases) EXPECT_EQ(cjk_script_for_language(code), script) << code;
}

TEST(InterfaceFontDefinitions, ANameRegisteredAgainReplacesTheFirst) {
  const EmbeddedInterfaceFaces embedded = embedded_interface_faces();
  FontDefinitions d;
  // "mono" is first given the wrong face on purpose, so that the second registration has something
  // to replace. Three calls with two names must leave two fonts.
  register_ui_font(d, "mono", embedded.ui);
  register_ui_font(d, "ui", embedded.ui);
  register_ui_font(d, "mono", embedded.mono);
  ASSERT_EQ(d.fonts.size(), 2u);
  ASSERT_TRUE(d.font("mono"));
  EXPECT_EQ(d.font("mono")->face, embedded.mono);
  EXPECT_EQ(d.font("mono")->y_offset_factor, 0);
}

// After the fonts of the language's own Han form: the other CJK scripts'
// fonts in the order Jpan, Hans, Hant, Kore, then the rest as listed.
TEST(SystemFallbackNames, CjkScriptsFirstLessTheOneLeftOutThenTheRestInOrder) {
  // The face is null because the names are built from family and script alone.
  auto font = [](std::string family, std::string script) { return SystemFallbackFont{family, script, nullptr, 0}; };
  const std::vector<SystemFallbackFont> fonts = {font("Noto Sans Arabic", "Arab"), font("Noto Sans CJK JP", "Jpan"),
                                                 font("Noto Sans CJK KR", "Kore"), font("Noto Sans Hebrew", "Hebr"),
                                                 font("Noto Sans CJK SC", "Hans")};
  // Jpan is left out altogether, not moved to the end, because its font already stands earlier in
  // the list. Hans comes before Kore although it is last in the input, and Arabic and Hebrew keep
  // their input order.
  EXPECT_EQ(system_fallback_family_names(fonts, "Jpan"),
            (std::vector<std::string>{"system-Noto Sans CJK SC", "system-Noto Sans CJK KR", "system-Noto Sans Arabic",
                                      "system-Noto Sans Hebrew"}));
  // The first four entries have no Hans font, so that place is passed over without a gap.
  EXPECT_EQ(system_fallback_family_names(std::span(fonts).first(4), "Kore"),
            (std::vector<std::string>{"system-Noto Sans CJK JP", "system-Noto Sans Arabic", "system-Noto Sans Hebrew"}));
  EXPECT_TRUE(system_fallback_family_names({}, "Jpan").empty());

  // The set is both read and extended: "emoji" is dropped because it was there before, the second
  // "ui" because the first one added it. The set grows from one name to three.
  std::set<std::string> used = {"emoji"};
  EXPECT_EQ(unique_family_names(std::vector<std::string>{"ui", "arabic", "ui", "emoji"}, used),
            (std::vector<std::string>{"ui", "arabic"}));
  EXPECT_EQ(used.size(), 3u);
}

TEST(ScriptTable, HasItsTwentyThreeRowsInOrder) {
  // The order of the rows matters beyond this test: a font goes to the first script that takes it,
  // so moving a row can change which script a broad font serves.
  auto rows = system_font_candidates();
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows.front().script, "Jpan");
  EXPECT_EQ(rows[1].script, "Hans");
  EXPECT_EQ(rows[18].script, "Arab");
  EXPECT_EQ(rows.back().script, "Ethi");
  // U+0639 is the Arabic letter ain, so this ties the probe character to the script of the same
  // row.
  EXPECT_EQ(rows[18].probe, U'\u0639');
  EXPECT_EQ(rows[1].families[3], "Noto Sans CJK SC");
}

// A font database over a folder holding links to some of the system's
// font files.
class FontFolder : public ::testing::Test {
 protected:
  fs::path dir;
  // Null until use() has returned true, so choose() must not be called before that.
  std::unique_ptr<fonts::FontDatabase> db;

  void SetUp() override {
    // Process id and test name together keep test programs running at the same time out of each
    // other's folders.
    dir = fs::temp_directory_path() / ("qw-interface-fonts-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Removing the folder deletes the links in it and leaves the font files they point to alone.
  void TearDown() override { fs::remove_all(dir); }

  // False when the machine lacks one of the files.
  bool use(std::initializer_list<const char*> files) {
    // The files are checked and linked one at a time. If the second is missing, the first link
    // stays and no database is built; the caller skips and TearDown clears the folder.
    for (const char* f : files) {
      if (!fs::exists(f)) return false;
      fs::create_symlink(f, dir / fs::path(f).filename());
    }
    // The database is built after the links are in place, and its catalogue is filled before a
    // resolver works with it.
    db = fonts::build_font_database({dir.string()});
    fonts::ensure_font_catalogue(*db);
    return true;
  }

  std::vector<SystemFallbackFont> choose() {
    fonts::FontResolver resolver{db.get(), nullptr};
    return choose_system_fallback_fonts(resolver, *embedded_interface_faces().ui);
  }
};

// The font could serve several scripts, but the rows are tried in table order and Arab comes first
// among them. The later ones may not take the same font again, so one entry remains instead of
// four.
TEST_F(FontFolder, ABroadFontServesOnlyTheFirstScriptThatTakesIt) {
  if (!use({kDejaVu})) GTEST_SKIP() << "DejaVu Sans is not installed";
  auto chosen = choose();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].family, "DejaVu Sans");
  EXPECT_EQ(chosen[0].script, "Arab") << "Hebr, Armn and Geor find it taken";
  EXPECT_GE(chosen[0].y_offset_factor, -0.5f);
  EXPECT_LE(chosen[0].y_offset_factor, 0.5f);
}

TEST_F(FontFolder, NoCandidateOnTheSystemAddsNothing) {
  // An empty list has no file that could be missing, so use() succeeds with a database over an
  // empty folder, and a failure here is an error, not a reason to skip.
  ASSERT_TRUE(use({}));
  EXPECT_TRUE(choose().empty());
}

// An unknown family gives an empty list, so a comparison with the expected names fails readably
// instead of following a null pointer.
std::vector<std::string> family_list(const FontDefinitions& d, std::string_view name) {
  const auto* f = d.family(name);
  return f ? *f : std::vector<std::string>{};
}

TEST_F(FontFolder, TheLanguagesHanFormComesFirst) {
  if (!use({kNotoCjk, kNotoArabic})) GTEST_SKIP() << "fonts-noto-cjk or fonts-noto-core is not installed";
  auto chosen = choose();
  std::vector<std::string> families;
  for (const auto& f : chosen) families.push_back(f.family + " " + f.script);
  // The choice follows the order of the script table and knows nothing of the language; the
  // language's own Han form is moved forward later, when the definitions are built.
  EXPECT_EQ(families, (std::vector<std::string>{"Noto Sans CJK JP Jpan", "Noto Sans CJK SC Hans",
                                                "Noto Sans CJK TC Hant", "Noto Sans CJK KR Kore",
                                                "Noto Sans Arabic Arab"}));
  // The four faces of one collection share its bytes, read once.
  EXPECT_EQ(chosen[0].face->data.bytes().data(), chosen[1].face->data.bytes().data());

  const auto embedded = embedded_interface_faces();
  const std::vector<InterfaceFont> none;
  auto zh = build_interface_font_definitions("zh", embedded, none, &chosen);
  // For "zh" the Hans font moves up to stand directly behind the embedded face. The other CJK
  // fonts follow as Jpan, Hant, Kore, and Arabic comes last.
  EXPECT_EQ(family_list(zh, "proportional"),
            (std::vector<std::string>{"ui", "system-Noto Sans CJK SC", "system-Noto Sans CJK JP",
                                      "system-Noto Sans CJK TC", "system-Noto Sans CJK KR",
                                      "system-Noto Sans Arabic"}));
  EXPECT_EQ(family_list(zh, "semibold")[0], "ui-semibold");
  // Index 2, because the regular "ui" face stands between the semibold one and the system fonts.
  EXPECT_EQ(family_list(zh, "semibold")[2], "system-Noto Sans CJK SC");
  EXPECT_EQ(family_list(zh, "monospace")[0], "mono");
  // Here the Arabic font goes ahead of the embedded face, and it is not repeated at the end of the
  // list.
  EXPECT_EQ(family_list(zh, "arabic"),
            (std::vector<std::string>{"system-Noto Sans Arabic", "ui", "system-Noto Sans CJK SC",
                                      "system-Noto Sans CJK JP", "system-Noto Sans CJK TC",
                                      "system-Noto Sans CJK KR"}));
  EXPECT_EQ(family_list(zh, "arabic-semibold")[1], "ui-semibold");

  // All three codes resolve to Jpan, so the Japanese face directly follows "ui".
  for (const char* language : {"ja", "", "de"}) {
    auto d = build_interface_font_definitions(language, embedded, none, &chosen);
    EXPECT_EQ(family_list(d, "proportional")[1], "system-Noto Sans CJK JP") << language;
  }
  EXPECT_EQ(family_list(build_interface_font_definitions("ko", embedded, none, &chosen), "proportional")[1],
            "system-Noto Sans CJK KR");

  // Installed, an ideograph of the interface comes from the first Han face.
  auto shown_in = [&](std::string_view language) {
    // Each language gets a new library, so no definitions installed for an earlier one can affect
    // the result.
    auto library = uikit::FontLibrary::create().value();
    EXPECT_TRUE(install_font_definitions(*library, build_interface_font_definitions(language, embedded, none, &chosen)));
    auto layout = library->layout(uikit::LayoutJob{"文件 File", "proportional", 16}).value();
    return std::pair(library->face_name(layout.lines[0].glyphs.front().face),
                     library->face_name(layout.lines[0].glyphs.back().face));
  };
  // The first glyph is the ideograph, which falls through to the Han face; the last is the "e" of
  // "File", which the embedded face provides itself.
  EXPECT_EQ(shown_in("zh"), std::pair(std::string("NotoSansCJKsc-Regular"), std::string("SourceSans3-Regular")));
  EXPECT_EQ(shown_in("ja").first, "NotoSansCJKjp-Regular");
}

TEST(FontDefinitions, WhileTheSystemFontsAreUnknownHoldTheEmbeddedOnes) {
  const auto embedded = embedded_interface_faces();
  ASSERT_TRUE(embedded.ui && embedded.ui_semibold && embedded.mono);
  EXPECT_EQ(embedded.ui->family, "Source Sans 3");
  EXPECT_EQ(embedded.ui_semibold->style, "Semibold");
  EXPECT_EQ(embedded.mono->family, "JetBrains Mono");
  // The null pointer stands for system fonts not known yet. The definitions must still be usable,
  // so each family holds embedded faces and nothing else.
  auto d = build_interface_font_definitions("zh", embedded, {}, nullptr);
  EXPECT_EQ(family_list(d, "proportional"), std::vector<std::string>{"ui"});
  EXPECT_EQ(family_list(d, "monospace"), std::vector<std::string>{"mono"});
  EXPECT_EQ(family_list(d, "semibold"), (std::vector<std::string>{"ui-semibold", "ui"}));
  EXPECT_EQ(family_list(d, "arabic"), std::vector<std::string>{"ui"});
  EXPECT_EQ(family_list(d, "arabic-semibold"), (std::vector<std::string>{"ui-semibold", "ui"}));

  // The widgets' fonts: the body style first, at the text styles' sizes;
  // the dialogs' section headings at 12 and their titles at 16, semibold.
  auto widget = widget_fonts_for(d, "");
  ASSERT_EQ(widget.size(), 8u);
  EXPECT_EQ(widget[0].name, "body");
  EXPECT_EQ(widget[0].size_points, 11.0f);
  EXPECT_EQ(widget[1].name, "small");
  EXPECT_EQ(widget[1].size_points, 10.0f);
  EXPECT_EQ(widget[2].name, "heading");
  EXPECT_EQ(widget[2].size_points, 12.0f);
  // Comparing addresses, not contents, shows that the widget font refers to the embedded face's
  // own bytes and not to a copy.
  EXPECT_EQ(widget[2].bytes.data(), embedded.ui_semibold->data.bytes().data());
  EXPECT_EQ(widget[3].name, "title");
  EXPECT_EQ(widget[3].size_points, 16.0f);
  EXPECT_EQ(widget[3].bytes.data(), embedded.ui_semibold->data.bytes().data());
  EXPECT_EQ(widget[5].name, "monospace");
  EXPECT_EQ(widget[5].size_points, 11.5f);
  // The rulers' numbers: made for a 9-point line, digits, point and minus.
  EXPECT_EQ(widget[7].name, "ruler");
  EXPECT_EQ(widget[7].line_points, 9.0f);
  EXPECT_EQ(widget[7].characters, U"0123456789-.");
}

TEST(InterfaceFontsState, SetsUpOnTheFirstFrameOnALanguageChangeAndOnceTheScanHasEnded) {
  struct Case {
    const char* name;
    // The language last set up, empty before the first time, and whether that set-up already had
    // the system fonts.
    InterfaceFontsState state;
    const char* language;
    bool ready;
    bool due;
  };
  const Case cases[] = {
      {"the first frame", {}, "", false, true},
      {"the same language, complete", {"ja", true}, "ja", true, false},
      {"the same language, still scanning", {"ja", false}, "ja", false, false},
      {"the same language, the scan has ended", {"ja", false}, "ja", true, true},
      {"another language", {"ja", true}, "zh", true, true},
      {"another language while scanning", {"ja", false}, "zh", false, true},
      {"English after none", {std::nullopt, false}, "", true, true},
  };
  // Due when the language differs from the one set up, or when the last set-up was incomplete and
  // the scan is now ready. No language at all differs from the empty code, which is why the first
  // frame is due.
  for (const auto& c : cases) EXPECT_EQ(interface_fonts_due(c.state, c.language, c.ready), c.due) << c.name;
}

TEST(VerticalOffset, CentresTheFallbacksLineBoxWithinLimits) {
  const auto embedded = embedded_interface_faces();
  // A face measured against itself needs no shift, so the result is exactly 0.
  EXPECT_EQ(vertical_offset_factor(*embedded.ui, *embedded.ui), 0.0f);
  float mono = vertical_offset_factor(*embedded.ui, *embedded.mono);
  EXPECT_GE(mono, -0.5f);
  EXPECT_LE(mono, 0.5f);
}

// fc-list names the Chinese and Japanese faces as the script table does,
// and the Chinese interface tries the Chinese one first.
TEST(SystemFonts, ChineseComesBeforeJapaneseAsFontconfigNamesThem) {
  std::string listed;
  // If the command cannot be run, the list stays empty and the test is skipped below.
  if (FILE* p = ::popen("fc-list : family 2>/dev/null", "r")) {
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) listed.append(buf.data(), n);
    ::pclose(p);
  }
  if (listed.find("Noto Sans CJK SC") == std::string::npos || listed.find("Noto Sans CJK JP") == std::string::npos)
    GTEST_SKIP() << "fonts-noto-cjk is not installed";
  auto db = fonts::build_font_database({"/usr/share/fonts/opentype/noto"});
  fonts::ensure_font_catalogue(*db);
  fonts::FontResolver resolver{db.get(), nullptr};
  const auto embedded = embedded_interface_faces();
  auto chosen = choose_system_fallback_fonts(resolver, *embedded.ui);
  auto d = build_interface_font_definitions("zh", embedded, {}, &chosen);
  const auto list = family_list(d, "proportional");
  auto sc = std::find(list.begin(), list.end(), "system-Noto Sans CJK SC");
  auto jp = std::find(list.begin(), list.end(), "system-Noto Sans CJK JP");
  // Both names must be found before their positions are compared: a missing Japanese face would
  // give the end position, and the comparison would pass for the wrong reason.
  ASSERT_NE(sc, list.end());
  ASSERT_NE(jp, list.end());
  EXPECT_LT(sc, jp);
}

}  // namespace
}  // namespace qw::desktop
