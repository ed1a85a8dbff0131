// The interface fonts, the five palettes and the icons in a real window
// (run under xvfb-run). With QW_DISPLAY_SHOT_DIR set, the screenshots are
// written there as PNG files to be looked at.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include <imgui.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/shell/control_input.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/system_font_choices.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/welcome_screen.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

std::unique_ptr<uikit::Window> open_window(int w, int h) {
  auto win = uikit::Window::open(uikit::WindowOptions{"interface look", w, h, false});
  EXPECT_TRUE(win.has_value()) << (win ? "" : win.error().message);
  return win ? std::move(*win) : nullptr;
}

void keep(const uikit::Image& shot, const std::string& name) {
  if (const char* dir = std::getenv("QW_DISPLAY_SHOT_DIR")) {
    ASSERT_TRUE(uikit::write_png(shot, std::string(dir) + "/" + name + ".png"));
  }
}

const std::uint8_t* pixel(const uikit::Image& img, int x, int y) {
  return &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
}

// How many pixels of the box differ from the colour at its corner.
int inked(const uikit::Image& img, int x0, int y0, int x1, int y1) {
  const std::uint8_t* bg = pixel(img, x0, y0);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (std::abs(pixel(img, x, y)[0] - bg[0]) + std::abs(pixel(img, x, y)[1] - bg[1]) > 60) ++n;
  return n;
}

TEST(InterfaceFonts, StartWithTheEmbeddedFacesAndAddTheSystemsOnceScanned) {
  auto w = open_window(700, 300);
  ASSERT_TRUE(w);
  auto db = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
  EXPECT_FALSE(setup_interface_fonts(*w, "zh", *db)) << "the database has not scanned yet";
  w->frame([](uikit::Window&) {});
  ASSERT_TRUE(w->widget_font("body"));
  EXPECT_FALSE(w->widget_font("body")->FindGlyphNoFallback(U'文')) << "no Han face before the scan";

  InterfaceFontsState state;
  EXPECT_TRUE(refresh_interface_fonts(*w, state, "zh", *db));
  EXPECT_FALSE(state.fonts_complete);
  EXPECT_FALSE(refresh_interface_fonts(*w, state, "zh", *db)) << "nothing new until the scan ends";
  fonts::ensure_font_catalogue(*db);
  EXPECT_TRUE(refresh_interface_fonts(*w, state, "zh", *db));
  EXPECT_TRUE(state.fonts_complete);
  EXPECT_FALSE(refresh_interface_fonts(*w, state, "zh", *db));
  const std::string file = std::string(translate_ui_text("zh", "File"));
  auto draw = [&](uikit::Window& win) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(700, 300));
    ImGui::Begin("fonts", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorPos(ImVec2(20, 20));
    ImGui::TextUnformatted(file.c_str());
    ImGui::SetCursorPos(ImVec2(20, 60));
    ImGui::PushFont(win.widget_font("heading"));
    ImGui::TextUnformatted("Paragraph Styles");
    ImGui::PopFont();
    ImGui::SetCursorPos(ImVec2(20, 100));
    ImGui::PushFont(win.widget_font("monospace"));
    ImGui::TextUnformatted("mono 0123456789");
    ImGui::PopFont();
    ImGui::SetCursorPos(ImVec2(20, 150));
    (void)uikit::shaped_text(win, uikit::LayoutJob{"文件 حفظ Save", "proportional", 28}, IM_COL32(255, 255, 255, 255));
    ImGui::End();
  };
  w->frame(draw);
  w->frame(draw);
  ImFont* body = w->widget_font("body");
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->FindGlyphNoFallback(U'文')) << "the translation's characters are in the widgets' font";
  for (const char* name : {"small", "heading", "semibold", "monospace"}) EXPECT_TRUE(w->widget_font(name)) << name;
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  keep(*shot, "interface-fonts-zh");
  EXPECT_GT(inked(*shot, 15, 15, 80, 40), 20) << "the translated caption is drawn";
  EXPECT_GT(inked(*shot, 15, 145, 400, 200), 100) << "the shaped line is drawn";
}

// The system fonts are chosen once for the process: a second window, and
// a language change in the first, take the same choice, where each window
// walked the script table against the catalogue again.
TEST(InterfaceFonts, EveryWindowTakesTheProcesssOneChoiceOfSystemFonts) {
  auto db = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
  fonts::ensure_font_catalogue(*db);
  auto first = open_window(300, 100);
  auto second = open_window(300, 100);
  ASSERT_TRUE(first && second);
  const std::size_t before = system_font_choices();
  EXPECT_TRUE(setup_interface_fonts(*first, "ja", *db));
  EXPECT_TRUE(setup_interface_fonts(*second, "ja", *db));
  EXPECT_TRUE(setup_interface_fonts(*first, "zh", *db));
  EXPECT_EQ(system_font_choices(), before + 1);
  // Each window's fonts hold its language's characters from the faces chosen.
  for (const auto& [w, probe] : {std::pair{first.get(), U'\u6587'}, std::pair{second.get(), U'\u306E'}}) {
    w->frame([](uikit::Window&) {});
    ASSERT_TRUE(w->widget_font("body"));
    EXPECT_TRUE(w->widget_font("body")->FindGlyphNoFallback(probe)) << "a window lacks its language's face";
  }
  // Another scan is another catalogue: its fonts are chosen from it.
  auto rescanned = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
  fonts::ensure_font_catalogue(*rescanned);
  EXPECT_TRUE(setup_interface_fonts(*second, "ja", *rescanned));
  EXPECT_EQ(system_font_choices(), before + 2);
}

// In each language of the menu, a line of its own script typed into a
// field: every character of it has its glyph in the widgets' font once the
// field shows it (the fonts hold the translations' characters at first; a
// typed 漢 was drawn "?").
TEST(InterfaceFonts, EachLanguageTypesItsOwnScriptIntoAFieldWithNoGlyphMissing) {
  auto db = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
  fonts::ensure_font_catalogue(*db);
  struct Line {
    std::string_view language, text;
  };
  const Line lines[] = {
      {"", "Quick brown fox"},          {"de", "Größe ändern – Übersicht"}, {"fr", "Déjà vu : œuvre élève"},
      {"es", "¿Añadir página? Sí"},     {"ja", "漢字とかな、まっちゃ、招待"},   {"zh", "简体中文排版测试，繁體"},
      {"ar", "مرحبا بالعالم"},          {"pt-br", "Ação, coração e pão"},   {"it", "Perché è già così"},
      {"uk", "Ґанок, їжак і щастя"},    {"ka", "ქართული ენა"},
  };
  ASSERT_EQ(std::size(lines), interface_languages().size());
  for (const Line& line : lines) {
    SCOPED_TRACE(std::string(line.language));
    auto w = open_window(500, 120);
    ASSERT_TRUE(w);
    setup_interface_fonts(*w, line.language, *db);
    std::string typed;
    bool focus = true;
    auto draw = [&](uikit::Window&) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 120));
      ImGui::Begin("typing", nullptr, ImGuiWindowFlags_NoDecoration);
      if (std::exchange(focus, false)) ImGui::SetKeyboardFocusHere();
      ImGui::SetNextItemWidth(460);
      (void)uikit::input_text({.name = "typed"}, uikit::AccessibleName("Typed"), "##typed", typed);
      ImGui::End();
    };
    w->frame(draw);
    w->frame(draw);
    w->inject({uikit::Event{.kind = uikit::EventKind::text, .text = std::string(line.text)}});
    for (int i = 0; i < 4; ++i) w->frame(draw);
    EXPECT_EQ(typed, line.text);
    const ImFont* body = w->widget_font("body");
    ASSERT_TRUE(body);
    std::string missing;
    for (char32_t c : utf8::to_u32(line.text))
      if (c > U' ' && !body->FindGlyphNoFallback(static_cast<ImWchar>(c))) missing += utf8::from_u32(std::u32string(1, c));
    EXPECT_EQ(missing, "") << "characters drawn without their glyph";
    if (auto shot = w->screenshot(1)) keep(*shot, "typed-" + std::string(line.language.empty() ? "en" : line.language));
  }
}

// One panel of widgets per palette, side by side: the toolkit reads its
// style as each widget draws, so each panel is drawn under its own theme.
TEST(Theme, FivePalettesSideBySide) {
  auto w = open_window(1250, 330);
  ASSERT_TRUE(w);
  const char* names[] = {"Dark", "MediumDark", "MediumLight", "Light", "HighContrast"};
  bool check = true;
  char field[32] = "Text field";
  float value = 0.4f;
  auto draw = [&](uikit::Window& win) {
    for (int k = 0; k < 5; ++k) {
      apply_ui_theme(win, build_ui_palette(static_cast<Brightness>(k)));
      ImGui::SetNextWindowPos(ImVec2(static_cast<float>(k) * 250, 0));
      ImGui::SetNextWindowSize(ImVec2(250, 330));
      ImGui::Begin(names[k], nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
      ImGui::TextUnformatted(names[k]);
      ImGui::Button("Button");
      ImGui::SameLine();
      ImGui::Button("Another");
      ImGui::Checkbox("Check box", &check);
      ImGui::InputText("##field", field, sizeof field);
      ImGui::SliderFloat("##slider", &value, 0, 1);
      ImGui::Separator();
      for (const char* icon : {"tool-selection", "tool-type", "panel-layers", "trash"}) {
        icon_button(win.widget_store(), icon, std::string_view(icon) == "tool-type", std::nullopt, 24);
        ImGui::SameLine();
      }
      ImGui::NewLine();
      ImGui::End();
    }
  };
  setup_interface_fonts(*w, "");
  w->frame(draw);
  w->frame(draw);
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  keep(*shot, "palettes");
  // Each panel is filled with its palette's panel colour.
  for (int k = 0; k < 5; ++k) {
    const ImU32 fill = build_ui_palette(static_cast<Brightness>(k))[kPalettePanel];
    const std::uint8_t* p = pixel(*shot, k * 250 + 240, 320);
    EXPECT_EQ(IM_COL32(p[0], p[1], p[2], 255), fill) << names[k];
  }
}

std::string system_clipboard() {
  FILE* p = popen("xclip -o -selection clipboard 2>/dev/null", "r");
  if (!p) return {};
  std::string out;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// A copy made while control input waits stays off the system clipboard (a
// control client's keys must not overwrite what the user copied); the same
// copy without control input reaches it.
TEST(ControlClipboard, ACopyWhileControlInputWaitsLeavesTheSystemClipboardAlone) {
  auto w = open_window(300, 200);
  ASSERT_TRUE(w);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  bool installed = false;
  install_control_clipboard_hook(*w, flag, std::make_shared<std::optional<std::string>>(), installed);
  std::vector<uikit::Event> queue;
  auto frame = [&] {
    w->frame([&](uikit::Window&) {});
  };
  // The window owns the selection: it answers xclip while frames go on.
  // An xclip that asks before the X server has seen the window take the
  // selection reads nothing, and asks again a little later (for up to five
  // seconds, as a loaded test host can be that slow).
  auto read = [&] {
    std::string text;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (text.empty() && std::chrono::steady_clock::now() < give_up) {
      auto reading = std::async(std::launch::async, system_clipboard);
      while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) frame();
      text = reading.get();
      if (text.empty())
        for (int i = 0; i < 5; ++i) {
          frame();
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return text;
  };
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(w->copy_text("the user's text"));
  EXPECT_EQ(read(), "the user's text");

  queue = {uikit::mouse_move(10, 10), uikit::mouse_press(10, 10)};
  std::vector<uikit::Event> events;
  feed_control_input(queue, *flag, events);
  ASSERT_TRUE(flag->load());
  EXPECT_FALSE(w->copy_text("copied by a control request"));
  EXPECT_EQ(read(), "the user's text");

  queue.clear();
  feed_control_input(queue, *flag, events);
  ASSERT_FALSE(flag->load());
  ASSERT_TRUE(w->copy_text("copied by a control request"));
  EXPECT_EQ(read(), "copied by a control request");
}

// The welcome screen as the program draws it with no document open, in each
// palette, and in Arabic from the right.
TEST(WelcomeScreen, InTheFivePalettesAndInArabic) {
  auto w = open_window(1100, 700);
  ASSERT_TRUE(w);
  AppState state = new_app_state(tools::make_engine(), {});
  auto frame = [&] {
    w->frame([&](uikit::Window& win) {
      frame_update(state, win);
      draw_interface(state, win);
    });
  };
  const char* names[] = {"dark", "medium-dark", "medium-light", "light", "high-contrast"};
  for (int k = 0; k < 5; ++k) {
    state.ui.brightness = static_cast<Brightness>(k);
    state.theme_dirty = true;
    for (int i = 0; i < 3; ++i) frame();
    auto shot = w->screenshot(1);
    ASSERT_TRUE(shot);
    keep(*shot, std::string("welcome-") + names[k]);
    const UiPalette palette = build_ui_palette(static_cast<Brightness>(k));
    const std::uint8_t* fill = pixel(*shot, 1090, 690);
    EXPECT_EQ(IM_COL32(fill[0], fill[1], fill[2], 255), palette[kPaletteFaint]) << names[k];
    // The heading, 28 points high, 48 points in from the top left.
    EXPECT_GT(inked(*shot, 47, 47, 500, 80), 400) << names[k];
    EXPECT_LT(inked(*shot, 600, 47, 1040, 80), 10) << names[k] << ": nothing right of the heading";
  }
  state.ui.language = "ar";
  for (int i = 0; i < 3; ++i) frame();
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  keep(*shot, "welcome-arabic");
  EXPECT_GT(inked(*shot, 600, 47, 1053, 80), 400) << "the heading stands at the right";
  EXPECT_LT(inked(*shot, 47, 47, 300, 80), 10);
}

// Every icon at 24 and at 48 points, in the interface fonts (two icons
// draw letters), on the light palette's colours.
TEST(Icons, EveryIconThroughTheGraphicsCard) {
  auto w = open_window(1140, 600);
  ASSERT_TRUE(w);
  setup_interface_fonts(*w, "");
  auto names = icon_names();
  const UiPalette light = build_ui_palette(Brightness::Light);
  for (float side : {24.0f, 48.0f}) {
    const float cell = side + 9;
    auto draw = [&](uikit::Window& win) {
      apply_ui_theme(win, light);
      ImDrawList* dl = ImGui::GetBackgroundDrawList();
      dl->AddRectFilled(ImVec2(0, 0), ImVec2(1140, 600), light[3]);
      for (std::size_t i = 0; i < names.size(); ++i) {
        float x = static_cast<float>(i % 20) * cell + 4, y = static_cast<float>(i / 20) * cell + 4;
        paint_icon(dl, ImVec2(x, y), ImVec2(x + side, y + side), names[i], light[kPaletteIcon]);
      }
    };
    w->frame(draw);
    w->frame(draw);
    auto shot = w->screenshot(1);
    ASSERT_TRUE(shot);
    keep(*shot, "icons-gl-" + std::to_string(static_cast<int>(side)));
    for (std::size_t i = 0; i < names.size(); ++i) {
      int x = static_cast<int>(static_cast<float>(i % 20) * cell) + 4, y = static_cast<int>(static_cast<float>(i / 20) * cell) + 4;
      EXPECT_GT(inked(*shot, x, y, x + static_cast<int>(side), y + static_cast<int>(side)), static_cast<int>(side) / 2)
          << names[i] << " at " << side;
    }
  }
}

}  // namespace
}  // namespace qw::desktop
