// The About window and its licences page in a real window (run under
// xvfb-run): its widths, what its buttons and keys do, the clipboard after
// "Copy all", and screenshots in English and Arabic. With
// QW_DISPLAY_SHOT_DIR set, the screenshots are written there as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include <SDL2/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/ui_state.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/about_box.hpp"
#include "qw/desktop/widgets/licences.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

void keep(const uikit::Image& shot, const std::string& name) {
  if (const char* dir = std::getenv("QW_DISPLAY_SHOT_DIR")) {
    ASSERT_TRUE(uikit::write_png(shot, std::string(dir) + "/" + name + ".png"));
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

struct AboutWindow : ::testing::Test {
  std::unique_ptr<uikit::Window> window;
  UiState ui = default_ui_state();
  AboutWindowState about;
  double now = 10;

  void SetUp() override {
    auto w = uikit::Window::open(uikit::WindowOptions{"about", 1100, 800, false});
    ASSERT_TRUE(w.has_value()) << (w ? "" : w.error().message);
    window = std::move(*w);
  }
  void fonts_for(std::string_view language, Brightness brightness = Brightness::MediumDark) {
    static auto db = [] {
      auto d = fonts::build_font_database({"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto"});
      fonts::ensure_font_catalogue(*d);
      return d;
    }();
    setup_interface_fonts(*window, language, *db);
    apply_ui_theme(*window, build_ui_palette(brightness));
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      window->frame([&](uikit::Window& w) { show_about_window(w, ui, about, now); });
      now += 1.0 / 60;
    }
  }
  ImGuiWindow* box() { return ImGui::FindWindowByName("About##about"); }
  // The body's width: the box less its padding.
  float body_width() { return box()->Size.x - 2 * ImGui::GetStyle().WindowPadding.x; }
  void click(std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y)});
    frame();
    window->inject({uikit::mouse_press(x, y)});
    frame();
    window->inject({uikit::mouse_release(x, y)});
    frame(3);  // a page's new height shows in the frame after it is laid out
  }
  void shot(const std::string& name) {
    auto s = window->screenshot(1);
    ASSERT_TRUE(s);
    keep(*s, name);
  }
};

TEST_F(AboutWindow, OpensOnTheAboutPageAndTurnsToTheLicences) {
  fonts_for("");
  ui.about_open = true;
  frame(3);
  ASSERT_TRUE(box());
  EXPECT_NEAR(body_width(), kAboutPageWidth, 1) << "the About page is 520 wide";
  now += 1.8;  // the mark has revealed itself
  frame(2);
  shot("about");

  click("about_licences");
  ASSERT_TRUE(box());
  EXPECT_NEAR(body_width(), kCreditsPageWidth, 1) << "the credits page is 660 wide";
  EXPECT_EQ(about.credits_tab, 0) << "at the licences tab";
  shot("about-licences");

  click("om_licences_copy_all");
  // The window owns the selection: it answers xclip while frames go on.
  auto reading = std::async(std::launch::async, system_clipboard);
  while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) frame();
  const std::string copied = reading.get(), expected = notices_clipboard_text(open_source_notices());
  EXPECT_TRUE(copied == expected) << "the clipboard holds " << copied.size() << " bytes, not the " << expected.size()
                                  << " of the notices";

  click("about_tab_2");
  EXPECT_EQ(about.credits_tab, 2);
  click("about_back");
  EXPECT_EQ(about.credits_tab, 0) << "back to About resets the tab";
  EXPECT_NEAR(body_width(), kAboutPageWidth, 1);
  click("about_licences");
  EXPECT_EQ(about.credits_tab, 0) << "the credits page opens at the licences again";

  click("about_close");
  EXPECT_FALSE(ui.about_open);
}

// Each notice is a label whose text can be selected and copied: its title
// in the body font, its text in the small one; Ctrl+A and Ctrl+C in a
// notice's text put that text alone on the clipboard.
TEST_F(AboutWindow, NoticesAreLabelsWhoseTextCanBeCopied) {
  fonts_for("");
  ui.about_open = true;
  frame(3);
  click("about_licences");
  const Notice& first = open_source_notices()[0];
  const auto title = find_widget_rect(window->widget_store(), "om_licences_title_0");
  const auto text = find_widget_rect(window->widget_store(), "om_licences_text_0");
  ASSERT_TRUE(title && text);
  EXPECT_EQ(title->access.role, uikit::AccessRole::label);
  EXPECT_EQ(text->access.role, uikit::AccessRole::label);
  EXPECT_EQ(text->value, first.text);
  const ImFont* small = window->widget_font("small");
  const ImFont* body = window->widget_font("body");
  ASSERT_TRUE(small && body);
  ASSERT_LT(small->FontSize, body->FontSize);
  const auto lines = static_cast<float>(1 + std::count(first.text.begin(), first.text.end(), '\n'));
  EXPECT_NEAR(text->drawn_max.y - text->drawn_min.y, lines * small->FontSize, 0.5f) << "a line of the small font each";
  EXPECT_NEAR(title->drawn_max.y - title->drawn_min.y, body->FontSize, 0.5f);

  click("om_licences_text_0");
  for (int key : {SDL_SCANCODE_A, SDL_SCANCODE_C}) {
    window->inject({uikit::key_press(key, uikit::kModCtrl)});
    frame();
    window->inject({uikit::key_release(key, uikit::kModCtrl)});
    frame();
  }
  auto reading = std::async(std::launch::async, system_clipboard);
  while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) frame();
  EXPECT_EQ(reading.get(), first.text);
}

// A notice's title is drawn in the strong text colour, its text in the
// ordinary one: in the Dark scheme, where the two differ, the title's
// brightest pixels are the strong colour's.
TEST_F(AboutWindow, NoticeTitlesAreInTheStrongTextColour) {
  fonts_for("", Brightness::Dark);
  ui.about_open = true;
  frame(3);
  click("about_licences");
  const UiPalette palette = build_ui_palette(Brightness::Dark);
  const auto grey = [](ImU32 c) { return static_cast<int>(c & 0xFF); };
  const int strong = grey(palette[kPaletteStrongText]), plain = grey(palette[kPaletteText]);
  ASSERT_GT(strong, plain + 16);
  auto s = window->screenshot(1);
  ASSERT_TRUE(s);
  const auto brightest = [&](std::string_view name) {
    const auto r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    int most = 0;
    if (!r) return most;
    for (int y = std::max(0, static_cast<int>(r->drawn_min.y)); y < std::min(s->height, static_cast<int>(r->drawn_max.y)); ++y)
      for (int x = std::max(0, static_cast<int>(r->drawn_min.x)); x < std::min(s->width, static_cast<int>(r->drawn_max.x)); ++x)
        most = std::max<int>(most, s->rgba[(static_cast<std::size_t>(y) * s->width + x) * 4]);
    return most;
  };
  EXPECT_NEAR(brightest("om_licences_title_0"), strong, 3) << "the title in the strong colour";
  EXPECT_NEAR(brightest("om_licences_text_0"), plain, 3) << "the text in the ordinary one";
}

TEST_F(AboutWindow, EscapeClosesAndOpeningAtATabShowsTheCredits) {
  fonts_for("");
  ui.about_open = true;
  about.credits_tab = 1;
  frame(3);
  ASSERT_TRUE(box());
  EXPECT_NEAR(body_width(), kCreditsPageWidth, 1) << "the contributors tab opens the credits page";
  // The build's total of commits, whatever rows are built in.
  const auto summary = find_widget_rect(window->widget_store(), "credits_summary");
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->value, "0 contributors · 350 commits");
  shot("about-contributors");
  window->inject({uikit::key_press(SDL_SCANCODE_ESCAPE)});
  frame();
  window->inject({uikit::key_release(SDL_SCANCODE_ESCAPE)});
  frame(2);
  EXPECT_FALSE(ui.about_open);

  // Reopened, the box keeps to the credits page it showed; back on the
  // About page with reduce motion on, it asks for no timed frames.
  ui.about_open = true;
  ui.omvex_reduce_motion = true;
  about.credits_tab = 0;
  frame(3);
  EXPECT_NEAR(body_width(), kCreditsPageWidth, 1);
  click("about_back");
  EXPECT_NEAR(body_width(), kAboutPageWidth, 1);
  auto build = [&](uikit::Window& w) { show_about_window(w, ui, about, now); };
  // Whether the window draws a frame of its own within the time (a wake
  // for another event counts as none).
  auto draws_within = [&](std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until)
      if (window->wait_and_frame(build, std::chrono::milliseconds(10))) return true;
    return false;
  };
  while (window->wait_and_frame(build, std::chrono::milliseconds(0))) {
  }
  EXPECT_FALSE(draws_within(std::chrono::milliseconds(150))) << "no timed frames with reduce motion";
  ui.omvex_reduce_motion = false;
  frame();
  EXPECT_TRUE(draws_within(std::chrono::milliseconds(150))) << "the mark moves again";
}

// The web link is drawn in the theme's link colour, so that it reads as a
// link on every scheme: it was drawn in the pressed-button grey, which all
// but vanished on the light panels.
TEST_F(AboutWindow, TheWebLinkStandsInTheLinkColour) {
  about.texts.web_address = "https://example.org/layout/";
  for (Brightness scheme : {Brightness::MediumLight, Brightness::Light, Brightness::Dark}) {
    fonts_for("", scheme);
    ui.about_open = true;
    frame(3);
    now += 2;
    frame(2);
    const auto r = find_widget_rect(window->widget_store(), "about_link");
    ASSERT_TRUE(r);
    auto image = window->screenshot(1);
    ASSERT_TRUE(image);
    auto at = [&](int x, int y) {
      const std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4];
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The ink: the pixel of the link that stands furthest from the ground
    // just right of it.
    const std::array<int, 3> ground = at(static_cast<int>(r->max.x) + 4, static_cast<int>(r->min.y));
    std::array<int, 3> ink = ground;
    int furthest = 0;
    for (int y = static_cast<int>(r->min.y); y < static_cast<int>(r->max.y); ++y)
      for (int x = static_cast<int>(r->min.x); x < static_cast<int>(r->max.x); ++x) {
        const std::array<int, 3> c = at(x, y);
        const int d = std::abs(c[0] - ground[0]) + std::abs(c[1] - ground[1]) + std::abs(c[2] - ground[2]);
        if (d > furthest) furthest = d, ink = c;
      }
    const ImU32 link = build_ui_palette(scheme)[kPaletteLink];
    const int want[3] = {static_cast<int>(link & 0xff), static_cast<int>((link >> 8) & 0xff),
                         static_cast<int>((link >> 16) & 0xff)};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(ink[i], want[i], 40) << "channel " << i << " of the link's ink in scheme " << static_cast<int>(scheme);
    ui.about_open = false;
    frame(2);
  }
}

TEST_F(AboutWindow, InArabic) {
  fonts_for("ar");
  ui.language = "ar";
  ui.about_open = true;
  frame(3);
  now += 2;
  frame(2);
  shot("about-ar");
  click("about_licences");
  shot("about-licences-ar");
  // The copy button sits at the row's left end in Arabic; the page reads
  // from the right: Back to About and Close at the right edge, the first
  // tab rightmost.
  auto rect = [&](std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  };
  ASSERT_TRUE(box());
  const float middle = box()->Pos.x + box()->Size.x / 2, right = box()->Pos.x + box()->Size.x;
  EXPECT_LT(rect("om_licences_copy_all").min.x, middle);
  for (const char* name : {"about_back", "about_close", "about_tab_0"})
    EXPECT_GT(rect(name).min.x, right - 200) << name << " at the right edge";
  EXPECT_GT(rect("about_tab_0").min.x, rect("about_tab_1").max.x);
  EXPECT_GT(rect("about_tab_1").min.x, rect("about_tab_2").max.x);
  click("about_tab_1");
  EXPECT_EQ(about.credits_tab, 1);
  // The contributors' toolbar reads from the right too: Show and its
  // name buttons first, then the sort, then the views.
  EXPECT_GT(rect("credits_mode_0").min.x, rect("credits_mode_2").max.x);
  EXPECT_GT(rect("credits_mode_2").min.x, rect("credits_sort").max.x);
  EXPECT_GT(rect("credits_sort").min.x, rect("credits_grab_bag").max.x);
  EXPECT_GT(rect("credits_grab_bag").min.x, rect("credits_table_view").max.x);
  shot("about-contributors-ar");
  click("about_back");
  EXPECT_FALSE(about.credits_tab);
  ASSERT_TRUE(box());
  EXPECT_GT(rect("about_reduce_motion").max.x, box()->Pos.x + box()->Size.x - 40) << "Reduce motion from the right";
}

}  // namespace
}  // namespace qw::desktop
