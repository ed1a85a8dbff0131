#include <gtest/gtest.h>

#include <imgui.h>

#include "qw/desktop/shell/theme.hpp"
#include "qw/uikit/headless.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/window_outlines.hpp"

namespace qw::desktop {
namespace {

constexpr Brightness kDark = Brightness::Dark;
constexpr Brightness kMediumDark = Brightness::MediumDark;
constexpr Brightness kMediumLight = Brightness::MediumLight;
constexpr Brightness kLight = Brightness::Light;
constexpr Brightness kHighContrast = Brightness::HighContrast;

constexpr ImU32 rgb(std::uint32_t hex) { return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 0xFF); }

TEST(Palette, EachSchemeIsItsColumnOfTheTable) {
  struct Case {
    Brightness scheme;
    const char* name;
    std::size_t entry;
    ImU32 color;
  };
  const Case cases[] = {
      {kDark, "Dark", 1, rgb(0x323232)},          {kDark, "Dark", 6, rgb(0xD8D8D8)},
      {kDark, "Dark", 22, rgb(0x5A5A5A)},         {kMediumDark, "MediumDark", 0, rgb(0x535353)},
      {kMediumDark, "MediumDark", 17, rgb(0x1F1F1F)}, {kMediumLight, "MediumLight", 3, rgb(0xD6D6D6)},
      {kMediumLight, "MediumLight", 15, rgb(0x8EB2E0)}, {kLight, "Light", 10, rgb(0x2C2C2C)},
      {kLight, "Light", 24, rgb(0xBDBDBD)},       {kHighContrast, "HighContrast", 11, rgb(0x3D3D00)},
      {kHighContrast, "HighContrast", 16, rgb(0x1A1A1A)}, {kHighContrast, "HighContrast", 28, rgb(0x00C853)},
      {kLight, "Light", 30, rgb(0xFFFFFF)},
  };
  for (const auto& c : cases) EXPECT_EQ(build_ui_palette(c.scheme)[c.entry], c.color) << c.name << " " << c.entry;
  // Entry 29 is translucent, the same in every scheme.
  for (Brightness b : {kDark, kMediumDark, kMediumLight, kLight, kHighContrast}) {
    ImU32 c = build_ui_palette(b)[29];
    EXPECT_EQ(c >> IM_COL32_A_SHIFT, 0xE6u);
    EXPECT_EQ(build_ui_palette(b).widget_corner_radius, 1);
  }
}

TEST(Palette, HighContrastIsDarkBasedWithYellowAccents) {
  UiPalette p = build_ui_palette(kHighContrast);
  EXPECT_TRUE(p.dark_base);
  EXPECT_EQ(p[kPalettePanel], rgb(0x000000));
  EXPECT_EQ(p[kPaletteText], rgb(0xFFFFFF));
  EXPECT_EQ(p[kPaletteAccent], rgb(0xFFD600));
  EXPECT_EQ(p[kPaletteLink], rgb(0xFFEB3B));
}

TEST(Palette, TheLightSchemesUseTheLightBaseWithDarkText) {
  for (Brightness b : {kMediumLight, kLight}) {
    UiPalette p = build_ui_palette(b);
    EXPECT_FALSE(p.dark_base);
    EXPECT_EQ(p[kPaletteText], rgb(0x1E1E1E));
  }
  EXPECT_TRUE(build_ui_palette(kDark).dark_base);
  EXPECT_TRUE(build_ui_palette(kMediumDark).dark_base);
  // A value from outside the five is the settings' default scheme.
  EXPECT_EQ(build_ui_palette(static_cast<Brightness>(9)), build_ui_palette(kMediumLight));
}

TEST(Theme, NothingIsStoredBeforeTheFirstApplication) {
  uikit::WidgetStore store;
  EXPECT_FALSE(load_ui_palette(store));
  EXPECT_EQ(load_text_styles(store), interface_text_styles());
}

TEST(Theme, StoresThePaletteAndMapsItOntoTheWidgetStyle) {
  uikit::HeadlessContext ui;
  ImGuiStyle style;
  style.ItemSpacing = ImVec2(3, 5);
  const UiPalette dark = build_ui_palette(kDark);
  apply_ui_theme(ui.widget_store(), style, dark);
  EXPECT_EQ(load_ui_palette(ui.widget_store()), dark);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), dark[kPaletteText]);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_WindowBg]), dark[kPalettePanel]);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_FrameBg]), dark[kPaletteDeep]);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_ButtonHovered]), dark[kPaletteHover]);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_ButtonActive]), dark[kPalettePressed]);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_TextSelectedBg]), dark[kPaletteAccent]);
  EXPECT_EQ(style.Colors[ImGuiCol_Button].w, 0.0f) << "buttons at rest have no fill";
  // Widgets are outlined in the widget outline, windows in the border.
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Border]), dark[kPaletteWidgetOutline]);
  EXPECT_EQ(uikit::window_outline(ui.widget_store()), dark[kPaletteBorder]);
  EXPECT_EQ(style.FrameRounding, 1.0f);
  EXPECT_EQ(style.WindowRounding, 4.0f);
  EXPECT_EQ(style.PopupRounding, 4.0f);
  // The interface's spacing, and 6 across inside framed widgets.
  EXPECT_EQ(style.ItemSpacing.x, 6.0f);
  EXPECT_EQ(style.ItemSpacing.y, 4.0f);
  EXPECT_EQ(style.FramePadding.x, 6.0f);
  EXPECT_EQ(style.FramePadding.y, 3.0f);

  // A later application replaces the palette.
  const UiPalette light = build_ui_palette(kLight);
  apply_ui_theme(ui.widget_store(), style, light);
  EXPECT_EQ(load_ui_palette(ui.widget_store()), light);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]), rgb(0x1E1E1E));
}

TEST(Theme, InstallsTheFiveTextStyles) {
  const TextStyles& t = interface_text_styles();
  EXPECT_EQ(t[static_cast<std::size_t>(TextStyle::Small)], (TextStyleFont{10, "proportional"}));
  EXPECT_EQ(t[static_cast<std::size_t>(TextStyle::Body)], (TextStyleFont{11, "proportional"}));
  EXPECT_EQ(t[static_cast<std::size_t>(TextStyle::Button)], (TextStyleFont{11, "proportional"}));
  EXPECT_EQ(t[static_cast<std::size_t>(TextStyle::Heading)], (TextStyleFont{15, "semibold"}));
  EXPECT_EQ(t[static_cast<std::size_t>(TextStyle::Monospace)], (TextStyleFont{11.5f, "monospace"}));
}

TEST(BrightnessNames, CamelCaseOneBlankAndAnyLetterCase) {
  struct Case {
    std::string_view text;
    std::optional<Brightness> expected;
  };
  const Case cases[] = {
      {"dark", Brightness::Dark},
      {"DARK", Brightness::Dark},
      {"Dark", Brightness::Dark},
      {"dark ", std::nullopt},
      {" dark", std::nullopt},
      {"mediumDark", Brightness::MediumDark},
      {"MEDIUM DARK", Brightness::MediumDark},
      {"medium-dark", std::nullopt},
      {"medium  dark", std::nullopt},
      {"mediumLight", Brightness::MediumLight},
      {"Medium Light", Brightness::MediumLight},
      {"light", Brightness::Light},
      {"highContrast", Brightness::HighContrast},
      {"High Contrast", Brightness::HighContrast},
      {"", std::nullopt},
      {"d\xc3\xa4rk", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_brightness_name(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace qw::desktop
