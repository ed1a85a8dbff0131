#include "qw/desktop/shell/welcome_screen.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr float kBodySize = 11;
constexpr float kCardWidth = 132, kCardHeight = 112, kCardGap = 12;

struct Shaped {
  std::shared_ptr<const uikit::TextLayout> layout;
  float size = 0;
  float width() const { return layout ? layout->width : 0; }
  float height() const { return layout ? layout->height : size; }
};

Shaped shape(uikit::Window& window, std::string_view text, std::string_view family, float size) {
  auto layout = window.layout_cached(uikit::LayoutJob{std::string(text), interface_family(family, text), size});
  return Shaped{layout ? *layout : nullptr, size};
}

void draw(uikit::Window& window, ImDrawList* dl, const Shaped& s, ImVec2 at, ImU32 color) {
  if (s.layout) (void)uikit::draw_text(window, dl, *s.layout, at, color, s.size);
}

// A line of text at the leading edge of the area: the left, or the right
// for a right-to-left language.
float draw_line(uikit::Window& window, ImDrawList* dl, const UiRegion& area, float y, std::string_view text,
                std::string_view family, float size, ImU32 color, bool rtl) {
  const Shaped s = shape(window, text, family, size);
  const float x = rtl ? area.max.x - s.width() : area.min.x;
  draw(window, dl, s, ImVec2(x, y), color);
  return s.height();
}

// A button with a shaped caption at a place of its own; true when clicked.
bool caption_button(uikit::Window& window, std::string_view id, const Shaped& caption, ImVec2 at, ImVec2 size,
                    ImU32 fill, ImU32 hover, ImU32 text, ImU32 outline) {
  ImGui::SetCursorScreenPos(at);
  const std::string widget = "##" + std::string(id);
  const bool clicked = ImGui::InvisibleButton(widget.c_str(), size);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 hi(at.x + size.x, at.y + size.y);
  dl->AddRectFilled(at, hi, ImGui::IsItemHovered() ? hover : fill, 4.0f);
  if (outline) dl->AddRect(at, hi, outline, 4.0f);
  draw(window, dl, caption, ImVec2(at.x + (size.x - caption.width()) / 2, at.y + (size.y - caption.height()) / 2),
       text);
  return clicked;
}

ImU32 mix(ImU32 a, ImU32 b, float t) {
  auto ch = [&](int shift) {
    const float x = static_cast<float>((a >> shift) & 0xFF), y = static_cast<float>((b >> shift) & 0xFF);
    return static_cast<ImU32>(std::lround(x + (y - x) * t)) << shift;
  };
  return ch(IM_COL32_R_SHIFT) | ch(IM_COL32_G_SHIFT) | ch(IM_COL32_B_SHIFT) | (0xFFu << IM_COL32_A_SHIFT);
}

// Black or white, whichever reads on the fill (the high-contrast accent is
// a light yellow).
ImU32 text_on(ImU32 fill) {
  const float r = static_cast<float>((fill >> IM_COL32_R_SHIFT) & 0xFF), g = static_cast<float>((fill >> IM_COL32_G_SHIFT) & 0xFF),
              b = static_cast<float>((fill >> IM_COL32_B_SHIFT) & 0xFF);
  return 0.299f * r + 0.587f * g + 0.114f * b > 160 ? IM_COL32_BLACK : IM_COL32_WHITE;
}

// The start row: new file, open and the sample magazine; the first on the
// accent colour.
float start_row(AppState& state, uikit::Window& window, const UiRegion& area, float y, const UiPalette& p,
                bool rtl) {
  struct Action {
    std::string_view label, command;
  };
  static constexpr Action kActions[] = {{"New file", "app.newDocumentDialog"},
                                        {"Open", "app.openDialog"},
                                        {"Open sample magazine", "file.newSample"}};
  std::vector<Shaped> captions;
  std::vector<float> widths;
  for (const Action& a : kActions) {
    const std::string label = "  " + std::string(translate_ui_text(state.ui.language, a.label)) + "  ";
    captions.push_back(shape(window, label, "proportional", kBodySize + 1));
    widths.push_back(captions.back().width() + 16);
  }
  const float height = 30;
  const std::vector<float> xs = row_positions(widths, 8, area.min.x, area.max.x, rtl);
  std::optional<std::string_view> run;
  for (std::size_t i = 0; i < std::size(kActions); ++i) {
    const bool primary = i == 0;
    const ImU32 fill = primary ? p[kPaletteAccent] : p[kPalettePanel];
    const ImU32 hover = primary ? mix(p[kPaletteAccent], IM_COL32_WHITE, 0.15f) : p[kPaletteHover];
    const ImU32 text = primary ? text_on(p[kPaletteAccent]) : p[kPaletteStrongText];
    if (caption_button(window, kActions[i].command, captions[i], ImVec2(xs[i], y), ImVec2(widths[i], height), fill,
                       hover, text, primary ? 0 : p[kPaletteWidgetOutline]))
      run = kActions[i].command;
  }
  if (run) (void)run_command_from_gui(state, *run, json::Value::empty_object());
  return height;
}

// The framed card with the maker's community and support pages.
float community_card(AppState& state, uikit::Window& window, const UiRegion& area, float y, const UiPalette& p,
                     bool rtl) {
  const std::string_view language = state.ui.language;
  const float width = std::min(area.width(), 560.0f);
  const float x0 = rtl ? area.max.x - width : area.min.x;
  const UiRegion card{ImVec2(x0, y), ImVec2(x0 + width, y + 112)};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(card.min, card.max, p[kPalettePanel], 8.0f);
  dl->AddRect(card.min, card.max, p[kPaletteBorder], 8.0f);
  const UiRegion inner{ImVec2(card.min.x + 16, card.min.y + 14), ImVec2(card.max.x - 16, card.max.y - 14)};
  float at = inner.min.y;
  at += draw_line(window, dl, inner, at, translate_ui_text(language, "Community and support"), "semibold", 15,
                  p[kPaletteStrongText], rtl) + 4;
  at += draw_line(window, dl, inner, at,
                  translate_ui_text(language, "Share layouts, ask questions and follow what's new with other users."),
                  "proportional", kBodySize, p[kPaletteWeakText], rtl) + 12;
  struct Link {
    std::string_view label, key;
  };
  static constexpr Link kLinks[] = {{"Join the community", "discord"}, {"Get support", "issues"}};
  std::vector<Shaped> captions;
  std::vector<float> widths;
  for (const Link& l : kLinks) {
    captions.push_back(shape(window, translate_ui_text(language, l.label), "proportional", kBodySize));
    widths.push_back(captions.back().width() + 24);
  }
  const std::vector<float> xs = row_positions(widths, 8, inner.min.x, inner.max.x, rtl);
  for (std::size_t i = 0; i < std::size(kLinks); ++i)
    if (caption_button(window, kLinks[i].key, captions[i], ImVec2(xs[i], at), ImVec2(widths[i], 26), p[kPaletteDeep],
                       p[kPaletteHover], p[kPaletteLink], p[kPaletteWidgetOutline])) {
      // The addresses are the engine's, as "app.links" reports them.
      CommandOutcome links = run_command_from_gui(state, "app.links", json::Value::empty_object());
      if (links)
        if (std::optional<std::string_view> url = (*links)[kLinks[i].key].get_string())
          queue_web_address(state, std::string(*url));
    }
  return card.max.y - y;
}

// One card per new-document preset, in rows that wrap.
void preset_cards(AppState& state, uikit::Window& window, const UiRegion& area, float y, const UiPalette& p,
                  bool rtl) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const auto per_row = std::max<std::size_t>(
      1, static_cast<std::size_t>((area.width() + kCardGap) / (kCardWidth + kCardGap)));
  std::optional<std::string_view> picked;
  for (std::size_t i = 0; i < doc::kPagePresets.size(); ++i) {
    const doc::PagePreset& preset = doc::kPagePresets[i];
    const std::size_t column = i % per_row, row = i / per_row;
    const float step = kCardWidth + kCardGap;
    const float x = rtl ? area.max.x - kCardWidth - static_cast<float>(column) * step
                        : area.min.x + static_cast<float>(column) * step;
    const ImVec2 lo(x, y + static_cast<float>(row) * (kCardHeight + kCardGap));
    const ImVec2 hi(lo.x + kCardWidth, lo.y + kCardHeight);
    ImGui::SetCursorScreenPos(lo);
    const std::string id = fmt::format("##preset{}", i);
    if (ImGui::InvisibleButton(id.c_str(), ImVec2(kCardWidth, kCardHeight))) picked = preset.name;
    dl->AddRectFilled(lo, hi, ImGui::IsItemHovered() ? p[kPaletteHover] : p[kPalettePanel], 6.0f);
    // The page's proportions, in the card's upper part.
    const float box = 52, scale = box / static_cast<float>(std::max(preset.width, preset.height));
    const float pw = static_cast<float>(preset.width) * scale, ph = static_cast<float>(preset.height) * scale;
    const ImVec2 page(lo.x + (kCardWidth - pw) / 2, lo.y + 10 + (box - ph) / 2);
    dl->AddRectFilled(page, ImVec2(page.x + pw, page.y + ph), IM_COL32_WHITE);
    dl->AddRect(page, ImVec2(page.x + pw, page.y + ph), p[kPaletteWeakText]);
    const Shaped name = shape(window, translate_ui_text(state.ui.language, preset.name), "semibold", kBodySize);
    const Shaped size = shape(window, preset_size_label(preset.width, preset.height, preset.unit), "proportional", 10);
    draw(window, dl, name, ImVec2(lo.x + (kCardWidth - name.width()) / 2, lo.y + 70), p[kPaletteStrongText]);
    draw(window, dl, size, ImVec2(lo.x + (kCardWidth - size.width()) / 2, lo.y + 88), p[kPaletteWeakText]);
  }
  if (picked)
    (void)run_command_from_gui(state, "file.new", json::Value::object({{"preset", std::string(*picked)}}));
}

std::string trimmed_number(double v) {
  std::string s = fmt::format("{:.2f}", v);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

bool language_is_right_to_left(std::string_view language) { return language == "ar"; }

std::string interface_family(std::string_view family, std::string_view text) {
  if (!uikit::holds_right_to_left(text)) return std::string(family);
  return family == "semibold" ? "arabic-semibold" : "arabic";
}

std::vector<float> row_positions(const std::vector<float>& widths, float gap, float min_x, float max_x,
                                 bool right_to_left) {
  std::vector<float> xs;
  float x = right_to_left ? max_x : min_x;
  for (float w : widths) {
    if (right_to_left) {
      xs.push_back(x - w);
      x -= w + gap;
    } else {
      xs.push_back(x);
      x += w + gap;
    }
  }
  return xs;
}

std::string preset_size_label(double width, double height, geom::Unit unit) {
  switch (unit) {
    case geom::Unit::kMillimeters:
      return trimmed_number(std::round(width / 72 * 25.4)) + " \u00d7 " + trimmed_number(std::round(height / 72 * 25.4)) +
             " mm";
    case geom::Unit::kPixels:
      return trimmed_number(width) + " \u00d7 " + trimmed_number(height) + " px";
    default:
      return trimmed_number(width / 72) + " \u00d7 " + trimmed_number(height / 72) + " in";
  }
}

void show_welcome_host(AppState& state, uikit::Window& window, UiRegion& region, const UiPalette& palette) {
  ImGui::SetNextWindowPos(region.min);
  ImGui::SetNextWindowSize(ImVec2(region.width(), region.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette[16]);
  ImGui::Begin("##welcome", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  const UiRegion area{ImVec2(region.min.x + kWelcomeInset, region.min.y + kWelcomeInset),
                      ImVec2(region.max.x - kWelcomeInset, region.max.y - kWelcomeInset)};
  if (area.width() > 0 && area.height() > 0) show_welcome_screen(state, window, area, palette);
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

void show_welcome_screen(AppState& state, uikit::Window& window, const UiRegion& area, const UiPalette& p) {
  const std::string_view language = state.ui.language;
  const bool rtl = language_is_right_to_left(language);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float y = area.min.y;
  y += draw_line(window, dl, area, y, translate_ui_text(language, "Welcome to Omvex Rodove"), "semibold", 28,
                 p[kPaletteStrongText], rtl);
  y += draw_line(window, dl, area, y,
                 translate_ui_text(language, "Page layout for print and screen \u2014 fast, open and scriptable."),
                 "proportional", 15, p[kPaletteWeakText], rtl);
  y += 24;
  y += start_row(state, window, area, y, p, rtl);
  y += 20;
  y += community_card(state, window, area, y, p, rtl);
  y += 24;
  y += draw_line(window, dl, area, y, translate_ui_text(language, "Start a new document"), "semibold", 15,
                 p[kPaletteStrongText], rtl);
  y += 8;
  preset_cards(state, window, area, y, p, rtl);
}

}  // namespace qw::desktop
