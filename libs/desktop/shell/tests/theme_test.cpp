#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>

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

constexpr Brightness kSchemes[] = {kDark, kMediumDark, kMediumLight, kLight, kHighContrast};
const char* scheme_name(Brightness b) {
  switch (b) {
    case Brightness::Dark: return "Dark";
    case Brightness::MediumDark: return "MediumDark";
    case Brightness::MediumLight: return "MediumLight";
    case Brightness::Light: return "Light";
    case Brightness::HighContrast: return "HighContrast";
  }
  return "?";
}

// The relative luminance of an opaque colour and the contrast ratio of two,
// as the accessibility guidelines for text measure them.
double luminance(ImU32 c) {
  auto channel = [](unsigned v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((c >> IM_COL32_R_SHIFT) & 0xFF) + 0.7152 * channel((c >> IM_COL32_G_SHIFT) & 0xFF) +
         0.0722 * channel((c >> IM_COL32_B_SHIFT) & 0xFF);
}
double contrast(ImU32 a, ImU32 b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a person reads in every scheme reads against what it stands on: the
// text on panels, in fields and on a hovered or pressed button at 4.5:1,
// the weaker text and the icons at 3:1; High Contrast's text at 7:1.
TEST(Palette, EveryTextReadsAgainstWhatItStandsOn) {
  struct Pair {
    std::size_t text, ground;
    double least;
    const char* what;
  };
  const Pair pairs[] = {
      {kPaletteText, kPalettePanel, 4.5, "text on a panel"},
      {kPaletteText, kPaletteDeep, 4.5, "text in a field"},
      {kPaletteText, kPaletteHover, 4.5, "text on a hovered button"},
      {kPaletteText, kPalettePressed, 4.5, "text on a pressed button"},
      {kPaletteStrongText, kPalettePanel, 4.5, "strong text on a panel"},
      {kPaletteWeakText, kPalettePanel, 3, "weak text on a panel"},
      {kPaletteIcon, kPalettePanel, 3, "an icon on a panel"},
  };
  for (Brightness b : kSchemes) {
    const UiPalette p = build_ui_palette(b);
    for (const Pair& pair : pairs)
      EXPECT_GE(contrast(p[pair.text], p[pair.ground]), pair.least) << scheme_name(b) << ": " << pair.what;
    EXPECT_GE(contrast(p[kPaletteText], p[kPalettePanel]), b == kHighContrast ? 7.0 : 4.5) << scheme_name(b);
    if (b == kHighContrast) {
      // Its selection and links stand out from the panel as its text does.
      EXPECT_GE(contrast(p[kPaletteAccent], p[kPalettePanel]), 7.0);
      EXPECT_GE(contrast(p[kPaletteLink], p[kPalettePanel]), 7.0);
    }
    // A dark base is a panel darker than its text.
    EXPECT_EQ(p.dark_base, luminance(p[kPalettePanel]) < luminance(p[kPaletteText])) << scheme_name(b);
  }
}

TEST(Palette, TheLightSchemesUseTheLightBaseWithDarkText) {
  for (Brightness b : {kMediumLight, kLight}) EXPECT_FALSE(build_ui_palette(b).dark_base) << scheme_name(b);
  for (Brightness b : {kDark, kMediumDark, kHighContrast}) EXPECT_TRUE(build_ui_palette(b).dark_base) << scheme_name(b);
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

// The interface's texts rank as they read: a heading above the body, small
// print below it but still readable, a button's words as the body's, and
// the monospace style in a face of its own.
TEST(Theme, TheTextStylesRankAsTheyRead) {
  const TextStyles& t = interface_text_styles();
  auto style = [&](TextStyle s) { return t[static_cast<std::size_t>(s)]; };
  EXPECT_GT(style(TextStyle::Heading).size, style(TextStyle::Body).size);
  EXPECT_LT(style(TextStyle::Small).size, style(TextStyle::Body).size);
  EXPECT_GE(style(TextStyle::Small).size, 9.0f) << "small print too small to read";
  EXPECT_EQ(style(TextStyle::Button).size, style(TextStyle::Body).size);
  EXPECT_NE(style(TextStyle::Monospace).family, style(TextStyle::Body).family);
  EXPECT_NE(style(TextStyle::Heading).family, style(TextStyle::Body).family) << "a heading stands out by its weight too";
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
