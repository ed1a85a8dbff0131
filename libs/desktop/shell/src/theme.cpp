#include "qw/desktop/shell/theme.hpp"

#include <algorithm>
#include <utility>

#include "qw/base/ascii.hpp"
#include "qw/uikit/shadows.hpp"
#include "qw/uikit/window_outlines.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Fixed ids of the theme's slots in the toolkit's storage: no text the
// program shows hashes to them by design, and they never change.
constexpr ImGuiID kPaletteSlot = 0x7061'6C31u;
constexpr ImGuiID kTextStylesSlot = 0x7479'7031u;

constexpr ImU32 rgb(std::uint32_t hex) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 0xFF);
}

// The colours by entry, one column per scheme in the order of Brightness.
constexpr std::uint32_t kColumns[31][5] = {
    {0x262626, 0x535353, 0xA8A8A8, 0xE4E4E4, 0x000000},
    {0x323232, 0x535353, 0xB8B8B8, 0xF0F0F0, 0x000000},
    {0x282828, 0x424242, 0xAAAAAA, 0xE2E2E2, 0x000000},
    {0x1F1F1F, 0x454545, 0xD6D6D6, 0xFFFFFF, 0x000000},
    {0x4A4A4A, 0x747474, 0x8C8C8C, 0xB4B4B4, 0xFFFFFF},
    {0x1E1E1E, 0x4B4B4B, 0x9C9C9C, 0xD0D0D0, 0xFFFFFF},
    {0xD8D8D8, 0xFFFFFF, 0x1E1E1E, 0x1E1E1E, 0xFFFFFF},
    {0xF2F2F2, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF},
    {0xA3A3A3, 0xB0B0B0, 0x3C3C3C, 0x555555, 0xE6E6E6},
    {0x6A6A6A, 0x8A8A8A, 0x7A7A7A, 0x9A9A9A, 0xA0A0A0},
    {0xC8C8C8, 0xC2C2C2, 0x2A2A2A, 0x2C2C2C, 0xFFFFFF},
    {0x424242, 0x606060, 0xC8C8C8, 0xDDDDDD, 0x3D3D00},
    {0x1B1B1B, 0x303030, 0x9A9A9A, 0xCFCFCF, 0x5C5C00},
    {0x378EF0, 0x378EF0, 0x378EF0, 0x378EF0, 0xFFEB3B},
    {0x1473E6, 0x1473E6, 0x1473E6, 0x1473E6, 0xFFD600},
    {0x2D4F7C, 0x4A6A92, 0x8EB2E0, 0xC4DBF7, 0x5C5C00},
    {0x232323, 0x5E5E5E, 0xA0A0A0, 0xD4D4D4, 0x1A1A1A},
    {0x2E2E2E, 0x1F1F1F, 0xC0C0C0, 0xF2F2F2, 0x000000},
    {0x9A9A9A, 0x858585, 0x3A3A3A, 0x4A4A4A, 0xFFFFFF},
    {0x262626, 0x424242, 0xA6A6A6, 0xDCDCDC, 0x000000},
    {0x404040, 0x535353, 0xB8B8B8, 0xF0F0F0, 0x000000},
    {0x1E1E1E, 0x383838, 0x8C8C8C, 0xC4C4C4, 0xFFFFFF},
    {0x5A5A5A, 0x747474, 0x7A7A7A, 0xA8A8A8, 0xFFFFFF},
    {0x1B1B1B, 0x303030, 0x9A9A9A, 0xCFCFCF, 0x5C5C00},
    {0x3A3A3A, 0x565656, 0x8A8A8A, 0xBDBDBD, 0xFFEB3B},
    {0xD8D8D8, 0xFFFFFF, 0x1E1E1E, 0x1E1E1E, 0xFFFFFF},
    {0x282828, 0x4B4B4B, 0x9C9C9C, 0xD0D0D0, 0xFFFFFF},
    {0x282828, 0x424242, 0xA6A6A6, 0xE2E2E2, 0x000000},
    {0x00C853, 0x00C853, 0x00C853, 0x00C853, 0x00C853},
    {0, 0, 0, 0, 0},  // entry 29, translucent: below
    {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
};

// Entry 29 is the premultiplied bytes 3F 3F 3F E6: grey 70 at alpha 230 in
// the toolkit's straight alpha.
constexpr ImU32 kEntry29 = IM_COL32(0x46, 0x46, 0x46, 0xE6);

ImVec4 vec(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

UiPalette build_ui_palette(Brightness brightness) {
  auto column = static_cast<std::size_t>(brightness);
  if (column > static_cast<std::size_t>(Brightness::HighContrast)) column = static_cast<std::size_t>(Brightness::MediumLight);
  const auto scheme = static_cast<Brightness>(column);
  const bool dark = scheme == Brightness::Dark || scheme == Brightness::MediumDark || scheme == Brightness::HighContrast;
  UiPalette p;
  for (std::size_t i = 0; i < p.colors.size(); ++i) p.colors[i] = rgb(kColumns[i][column]);
  p.colors[29] = kEntry29;
  p.widget_corner_radius = 1;
  p.dark_base = dark;
  return p;
}

const TextStyles& interface_text_styles() {
  static const TextStyles styles = {{
      {10.0f, "proportional"},
      {11.0f, "proportional"},
      {11.0f, "proportional"},
      {15.0f, "semibold"},
      {11.5f, "monospace"},
  }};
  return styles;
}

void apply_ui_theme(uikit::WidgetStore& store, ImGuiStyle& style, const UiPalette& p) {
  store.get<UiPalette>(kPaletteSlot) = p;
  store.get<TextStyles>(kTextStylesSlot) = interface_text_styles();

  ImGuiStyle s;
  if (p.dark_base) ImGui::StyleColorsDark(&s);
  else ImGui::StyleColorsLight(&s);
  ImVec4* c = s.Colors;
  const ImVec4 clear(0, 0, 0, 0);

  // Text of every widget state.
  c[ImGuiCol_Text] = vec(p[kPaletteText]);
  c[ImGuiCol_TextDisabled] = vec(p[kPaletteDisabled]);
  // Windows, panels and popups. The toolkit's border colour outlines the
  // widgets; windows are given the border entry once drawn.
  c[ImGuiCol_WindowBg] = vec(p[kPalettePanel]);
  c[ImGuiCol_ChildBg] = clear;
  c[ImGuiCol_PopupBg] = vec(p[kPalettePanel]);
  c[ImGuiCol_MenuBarBg] = vec(p[kPalettePanel]);
  c[ImGuiCol_Border] = vec(p[kPaletteWidgetOutline]);
  c[ImGuiCol_BorderShadow] = clear;
  c[ImGuiCol_Separator] = vec(p[kPaletteBorder]);
  c[ImGuiCol_SeparatorHovered] = vec(p[kPaletteHover]);
  c[ImGuiCol_SeparatorActive] = vec(p[kPaletteAccent]);
  // Inactive widgets: text fields and boxes on the deep background, buttons
  // without fill (the weak fill is transparent).
  c[ImGuiCol_FrameBg] = vec(p[kPaletteDeep]);
  c[ImGuiCol_Button] = clear;
  // Hovered, pressed and open widgets.
  c[ImGuiCol_FrameBgHovered] = vec(p[kPaletteHover]);
  c[ImGuiCol_ButtonHovered] = vec(p[kPaletteHover]);
  c[ImGuiCol_HeaderHovered] = vec(p[kPaletteHover]);
  c[ImGuiCol_FrameBgActive] = vec(p[kPalettePressed]);
  c[ImGuiCol_ButtonActive] = vec(p[kPalettePressed]);
  c[ImGuiCol_HeaderActive] = vec(p[kPalettePressed]);
  c[ImGuiCol_Header] = vec(p[kPaletteHover]);
  // Selection.
  c[ImGuiCol_TextSelectedBg] = vec(p[kPaletteAccent]);
  c[ImGuiCol_NavHighlight] = vec(p[kPaletteStrongText]);
  c[ImGuiCol_CheckMark] = vec(p[kPaletteText]);
  c[ImGuiCol_SliderGrab] = vec(p[kPaletteWidgetOutline]);
  c[ImGuiCol_SliderGrabActive] = vec(p[kPaletteAccent]);
  c[ImGuiCol_TableRowBgAlt] = vec(p[kPaletteFaint]);
  // The base styles' own blues, greyed to match the palette.
  c[ImGuiCol_TitleBg] = vec(p[kPaletteFaint]);
  c[ImGuiCol_TitleBgActive] = vec(p[kPaletteFaint]);
  c[ImGuiCol_TitleBgCollapsed] = vec(p[kPaletteFaint]);
  c[ImGuiCol_ScrollbarBg] = vec(p[kPaletteFaint]);
  c[ImGuiCol_ScrollbarGrab] = vec(p[kPaletteRaised]);
  c[ImGuiCol_ScrollbarGrabHovered] = vec(p[kPaletteWidgetOutline]);
  c[ImGuiCol_ScrollbarGrabActive] = vec(p[kPaletteAccent]);
  c[ImGuiCol_Tab] = vec(p[kPaletteFaint]);
  c[ImGuiCol_TabHovered] = vec(p[kPaletteHover]);
  c[ImGuiCol_TabActive] = vec(p[kPalettePanel]);
  c[ImGuiCol_TabUnfocused] = vec(p[kPaletteFaint]);
  c[ImGuiCol_TabUnfocusedActive] = vec(p[kPalettePanel]);
  c[ImGuiCol_ResizeGrip] = clear;
  c[ImGuiCol_ResizeGripHovered] = vec(p[kPaletteHover]);
  c[ImGuiCol_ResizeGripActive] = vec(p[kPaletteAccent]);

  s.WindowBorderSize = 1.0f;
  s.PopupBorderSize = 1.0f;
  s.FrameBorderSize = 1.0f;
  s.WindowRounding = 4.0f;
  s.PopupRounding = 4.0f;
  s.ChildRounding = 4.0f;
  const auto r = static_cast<float>(p.widget_corner_radius);
  s.FrameRounding = r;
  s.GrabRounding = r;
  s.TabRounding = r;
  s.ScrollbarRounding = r;

  // The interface's spacing: 6 × 4 between items, and 6 across inside
  // framed widgets (buttons, fields, boxes). Their padding above and below
  // stays the toolkit's 3: around the body font's line (15 points for its
  // 11-point em) that makes fields, combo boxes and buttons 21 high.
  // (The interface scale zooms the whole window; the style stays in points.)
  style.ItemSpacing = ImVec2(6, 4);
  style.FramePadding = ImVec2(6, 3);
  std::copy(std::begin(s.Colors), std::end(s.Colors), std::begin(style.Colors));
  style.WindowBorderSize = s.WindowBorderSize;
  style.PopupBorderSize = s.PopupBorderSize;
  style.FrameBorderSize = s.FrameBorderSize;
  style.WindowRounding = s.WindowRounding;
  style.PopupRounding = s.PopupRounding;
  style.ChildRounding = s.ChildRounding;
  style.FrameRounding = s.FrameRounding;
  style.GrabRounding = s.GrabRounding;
  style.TabRounding = s.TabRounding;
  style.ScrollbarRounding = s.ScrollbarRounding;
  // Popups, menus and drop-down lists float on a soft shadow.
  uikit::set_popup_shadow(store, uikit::Shadow{ImVec2(0, 4), 12, 0, IM_COL32(0, 0, 0, 90)});
  uikit::set_window_outline(store, p[kPaletteBorder]);
}

void apply_ui_theme(uikit::Window& window, const UiPalette& palette) {
  apply_ui_theme(window.widget_store(), ImGui::GetStyle(), palette);
}

std::optional<UiPalette> load_ui_palette(uikit::WidgetStore& store) {
  if (const UiPalette* p = store.find<UiPalette>(kPaletteSlot)) return *p;
  return std::nullopt;
}

TextStyles load_text_styles(uikit::WidgetStore& store) {
  if (const TextStyles* t = store.find<TextStyles>(kTextStylesSlot)) return *t;
  return interface_text_styles();
}


std::optional<Brightness> parse_brightness_name(std::string_view text) {
  static constexpr std::pair<std::string_view, Brightness> kNames[] = {
      {"dark", Brightness::Dark},
      {"light", Brightness::Light},
      {"mediumdark", Brightness::MediumDark},
      {"medium dark", Brightness::MediumDark},
      {"mediumlight", Brightness::MediumLight},
      {"medium light", Brightness::MediumLight},
      {"highcontrast", Brightness::HighContrast},
      {"high contrast", Brightness::HighContrast},
  };
  // Compared in place, without a lowered copy.
  for (const auto& [name, level] : kNames)
    if (equal_ignoring_ascii_case(name, text)) return level;
  return std::nullopt;
}

}  // namespace qw::desktop
