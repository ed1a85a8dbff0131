#include "qw/desktop/shell/welcome_screen.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "qw/desktop/shell/brand_mark.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/geom/units.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

namespace {

constexpr float kActionTextSize = 14, kActionMinHeight = 32, kActionRadius = 16;
constexpr float kCardColumn = 760, kCardMargin = 14, kCardRadius = 10, kMarkSide = 44;
const ImVec2 kSupportSize{190, 38};
const ImVec2 kPresetSize{120, 150};
constexpr float kPresetGap = 12;

struct Shaped {
  std::shared_ptr<const uikit::TextLayout> layout;
  float size = 0;
  float width() const { return layout ? layout->width : 0; }
  float height() const { return layout ? layout->height : size; }
};

Shaped shape(uikit::Window& window, std::string_view text, std::string_view family, float size, float wrap = 0) {
  uikit::LayoutJob job{std::string(text), interface_family(family, text), size};
  job.wrap_width = wrap;
  auto layout = window.layout_cached(job);
  return Shaped{layout ? *layout : nullptr, size};
}

void draw(uikit::Window& window, ImDrawList* dl, const Shaped& s, ImVec2 at, ImU32 color) {
  // A glyph the full atlas cannot take is drawn on the repaint after it starts over.
  if (s.layout) (void)uikit::draw_text(window, dl, *s.layout, at, color, s.size);
}

// A line of text at the leading edge of the area: the left, or the right
// for a right-to-left language; wrapped at the area's width where it is
// longer (a Georgian tagline in the smallest window).
float draw_line(uikit::Window& window, ImDrawList* dl, const UiRegion& area, float y, std::string_view text,
                std::string_view family, float size, ImU32 color, bool rtl) {
  Shaped s = shape(window, text, family, size);
  if (s.width() > area.width()) s = shape(window, text, family, size, area.width());
  const float x = rtl ? area.max.x - s.width() : area.min.x;
  draw(window, dl, s, ImVec2(x, y), color);
  return s.height();
}

struct ButtonLook {
  ImU32 fill = 0, hover = 0, text = 0, outline = 0;
  float radius = 4;
};

// A button with a shaped caption at a place of its own, its rectangle
// named "welcome.ID" for ui.inspect and its caption `label` its name to
// assistive technology; true when clicked.
bool caption_button(uikit::Window& window, std::string_view id, const Shaped& caption, std::string_view label,
                    ImVec2 at, ImVec2 size, const ButtonLook& look) {
  ImGui::SetCursorScreenPos(at);
  const std::string widget = "##" + std::string(id);
  const bool clicked = uikit::invisible_button({.name = "welcome." + std::string(id)},
                                               uikit::AccessibleName::shown(label), widget.c_str(), size);
  const ImVec2 hi(at.x + size.x, at.y + size.y);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, hi, ImGui::IsItemHovered() ? look.hover : look.fill, look.radius);
  if (look.outline) dl->AddRect(at, hi, look.outline, look.radius);
  draw(window, dl, caption, ImVec2(at.x + (size.x - caption.width()) / 2, at.y + (size.y - caption.height()) / 2),
       look.text);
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
  float height = kActionMinHeight;
  for (const Action& a : kActions) {
    const std::string label = "  " + std::string(tr(state, a.label)) + "  ";
    captions.push_back(shape(window, label, "proportional", kActionTextSize));
    widths.push_back(captions.back().width() + 16);
    height = std::max(height, captions.back().height() + 8);
  }
  // As many buttons on a line as its width holds, the rest on lines below.
  std::vector<float> xs, ys;
  for (std::size_t first = 0, line = 0; first < widths.size(); ++line) {
    std::size_t end = first + 1;
    float used = widths[first];
    while (end < widths.size() && used + 8 + widths[end] <= area.width()) used += 8 + widths[end++];
    const std::vector<float> line_xs =
        row_positions({widths.begin() + first, widths.begin() + end}, 8, area.min.x, area.max.x, rtl);
    xs.insert(xs.end(), line_xs.begin(), line_xs.end());
    ys.insert(ys.end(), end - first, y + line * (height + 8));
    first = end;
  }
  std::optional<std::string_view> run;
  for (std::size_t i = 0; i < std::size(kActions); ++i) {
    const bool primary = i == 0;
    const ImU32 fill = primary ? p[kPaletteAccent] : p[kPalettePanel];
    const ImU32 hover = primary ? mix(p[kPaletteAccent], IM_COL32_WHITE, 0.15f) : p[kPaletteHover];
    const ImU32 text = primary ? text_on(p[kPaletteAccent]) : p[kPaletteStrongText];
    if (caption_button(window, kActions[i].command, captions[i], tr(state, kActions[i].label),
                       ImVec2(xs[i], ys[i]), ImVec2(widths[i], height),
                       ButtonLook{fill, hover, text, primary ? 0 : p[kPaletteWidgetOutline], kActionRadius}))
      run = kActions[i].command;
  }
  if (run) (void)run_command_from_gui(state, *run, json::Value::empty_object());
  return ys.back() - y + height;
}

// Opens one of the maker's pages: the interface's own help action when one
// answers it, else the address "app.links" gives under `key`.
void open_help_page(AppState& state, std::string_view action, std::string_view key) {
  if (state.services.try_interface_command) {
    if (InterfaceCommandAnswer answer = state.services.try_interface_command(state, action, json::Value::empty_object())) {
      if (!*answer) state.last_command_error = answer->error();
      return;
    }
  }
  CommandOutcome links = run_command_from_gui(state, "app.links", json::Value::empty_object());
  if (links)
    if (std::optional<std::string_view> url = (*links)[key].get_string()) queue_web_address(state, std::string(*url));
}

std::string help_address(AppState& state, std::string_view key) {
  engine::CommandResult links = engine::execute_command(state.engine, "app.links", json::Value::empty_object());
  if (!links) return {};
  return std::string((*links)[key].get_string().value_or(""));
}

// The framed card with the maker's community: the mark, a heading, a line
// of text and two links in a column, and the support button.
float community_card(AppState& state, uikit::Window& window, const UiRegion& area, float y, const UiPalette& p,
                     bool rtl) {
  const float width = std::min(area.width(), kCardColumn + 2 * kCardMargin);
  const float x0 = rtl ? area.max.x - width : area.min.x;
  const UiRegion inner{ImVec2(x0 + kCardMargin, y + kCardMargin), ImVec2(x0 + width - kCardMargin, y + kCardMargin)};
  // The row holds the mark, the text column and the button, 8 points apart.
  const float text_width = std::max(inner.width() - kMarkSide - kSupportSize.x - 2 * 8, 120.0f);

  const Shaped heading =
      shape(window, tr(state, "Join the Omvex community"), "semibold", 14, text_width);
  const Shaped body = shape(window, tr(state, "Get help, share your layouts and shape what we build next."),
                            "proportional", 12, text_width);
  struct Link {
    std::string_view label, action, key;
  };
  const std::string domain = [&] {
    std::string site = help_address(state, "website");
    for (std::string_view scheme : {"https://", "http://"})
      if (site.starts_with(scheme)) site.erase(0, scheme.size());
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
  }();
  const Link links[] = {{tr(state, "Omvex Rodove page"), "help.appPage", "appPage"}, {domain, "help.website", "website"}};
  const Shaped support = shape(window, tr(state, "Omvex support"), "proportional", 12);
  std::vector<Shaped> link_texts;
  std::vector<float> link_widths;
  for (const Link& l : links) {
    link_texts.push_back(shape(window, l.label, "proportional", 12));
    link_widths.push_back(link_texts.back().width());
  }
  const float link_height = link_texts.front().height();
  const float column_height = heading.height() + body.height() + 4 + link_height;
  const float row_height = std::max({kMarkSide, column_height, kSupportSize.y});
  const UiRegion card{ImVec2(x0, y), ImVec2(x0 + width, y + row_height + 2 * kCardMargin)};

  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(card.min, card.max, p[kPalettePanel], kCardRadius);

  // The row: mark, 8 points, the text column, then the button, mirrored
  // for a right-to-left language.
  const std::vector<float> xs = row_positions({kMarkSide, text_width, kSupportSize.x}, 8, inner.min.x, inner.max.x, rtl);
  const float mid = inner.min.y + row_height / 2;
  paint_brand_mark_in_rect(dl, ImVec2(xs[0], mid - kMarkSide / 2), ImVec2(xs[0] + kMarkSide, mid + kMarkSide / 2),
                           mark_style(p));

  float at = mid - column_height / 2;
  auto column_x = [&](const Shaped& s) { return rtl ? xs[1] + text_width - s.width() : xs[1]; };
  draw(window, dl, heading, ImVec2(column_x(heading), at), p[kPaletteStrongText]);
  at += heading.height();
  draw(window, dl, body, ImVec2(column_x(body), at), p[kPaletteWeakText]);
  at += body.height() + 4;
  // Each link is followed by 8 points.
  std::vector<float> spaced;
  for (float w : link_widths) spaced.push_back(w + 8);
  const std::vector<float> lx = row_positions(spaced, 0, xs[1], xs[1] + text_width, rtl);
  for (std::size_t i = 0; i < std::size(links); ++i) {
    const float left = rtl ? lx[i] + 8 : lx[i];
    ImGui::SetCursorScreenPos(ImVec2(left, at));
    const std::string id = "##link." + std::string(links[i].action);
    const bool clicked = uikit::invisible_button({.name = "welcome." + std::string(links[i].action)},
                                                 uikit::AccessibleName::shown(links[i].label), id.c_str(),
                                                 ImVec2(std::max(link_widths[i], 1.0f), link_height));
    if (ImGui::IsItemHovered()) {
      const std::string address = help_address(state, links[i].key);
      if (!address.empty()) show_tooltip(window, address);
    }
    draw(window, dl, link_texts[i], ImVec2(left, at), p[kPaletteLink]);
    if (clicked) open_help_page(state, links[i].action, links[i].key);
  }

  if (caption_button(window, "help.discord", support, tr(state, "Omvex support"),
                     ImVec2(xs[2], mid - kSupportSize.y / 2), kSupportSize,
                     ButtonLook{p[kPaletteDeep], p[kPaletteHover], p[kPaletteStrongText], p[kPaletteWidgetOutline], 4}))
    open_help_page(state, "help.discord", "discord");
  return card.max.y - y;
}

// One card per print preset of the new-document presets, in table order,
// in rows that wrap; the web, mobile and tablet sizes are the New Document
// dialog's.
void preset_cards(AppState& state, uikit::Window& window, const UiRegion& area, float y, const UiPalette& p,
                  bool rtl) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const auto per_row = std::max<std::size_t>(
      1, static_cast<std::size_t>((area.width() + kPresetGap) / (kPresetSize.x + kPresetGap)));
  std::optional<std::string_view> picked;
  std::size_t shown = 0;
  for (const doc::DocumentPreset& preset : doc::page_presets) {
    if (preset.intent != doc::Intent::kPrint) continue;
    const std::size_t column = shown % per_row, row = shown / per_row;
    ++shown;
    const float step = kPresetSize.x + kPresetGap;
    const float x = rtl ? area.max.x - kPresetSize.x - static_cast<float>(column) * step
                        : area.min.x + static_cast<float>(column) * step;
    const ImVec2 lo(x, y + static_cast<float>(row) * (kPresetSize.y + kPresetGap));
    const ImVec2 hi(lo.x + kPresetSize.x, lo.y + kPresetSize.y);
    ImGui::SetCursorScreenPos(lo);
    const std::string id = "##preset." + std::string(preset.name);
    if (uikit::invisible_button({.name = "welcome.preset." + std::string(preset.name)},
                                uikit::AccessibleName::shown(tr(state, preset.name)), id.c_str(), kPresetSize))
      picked = preset.name;
    dl->AddRectFilled(lo, hi, ImGui::IsItemHovered() ? p[kPaletteHover] : p[kPalettePanel], 6.0f);
    const ImVec2 thumb = preset_thumbnail(preset.width, preset.height);
    const ImVec2 centre(lo.x + kPresetSize.x / 2, lo.y + kPresetSize.y / 2 - 14);
    dl->AddRectFilled(ImVec2(centre.x - thumb.x / 2, centre.y - thumb.y / 2),
                      ImVec2(centre.x + thumb.x / 2, centre.y + thumb.y / 2), IM_COL32(245, 245, 245, 255));
    const Shaped name = shape(window, tr(state, preset.name), "semibold", 12);
    const Shaped size = shape(window, preset_size_label(preset.width, preset.height, preset.unit), "proportional", 10);
    draw(window, dl, name, ImVec2(centre.x - name.width() / 2, hi.y - 26 - name.height() / 2), p[kPaletteStrongText]);
    draw(window, dl, size, ImVec2(centre.x - size.width() / 2, hi.y - 11 - size.height() / 2), p[kPaletteWeakText]);
  }
  if (picked) {
    json::Value params = json::Value::object({{"preset", std::string(*picked)}});
    if (const std::string_view language = text_language_of_interface(state.ui.language); !language.empty())
      params.set("language", std::string(language));
    (void)run_command_from_gui(state, "file.new", std::move(params));
  }
}

}  // namespace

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
  return geom::format_length(unit, 3, width) + " \u00d7 " + geom::format_length(unit, 3, height);
}

ImVec2 preset_thumbnail(double width, double height) {
  const double longer = std::max(width, height);
  if (!(longer > 0) || !std::isfinite(longer)) return ImVec2(0, 0);
  return ImVec2(static_cast<float>(80 * width / longer), static_cast<float>(80 * height / longer));
}

void show_welcome_host(AppState& state, uikit::Window& window, UiRegion& region, const UiPalette& palette) {
  ImGui::SetNextWindowPos(region.min);
  ImGui::SetNextWindowSize(ImVec2(region.width(), region.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette[kPaletteFaint]);
  // A window too short for the presets scrolls, and shows its scroll bar:
  // without one the presets lay under the status bar with nothing to say
  // they were there.
  ImGui::Begin("##welcome", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // What is scrolled out of it is recorded where it shows, none of it
  // below the window's foot, so that a click is aimed only at what shows.
  mark_scroll_area(window.widget_store());
  uikit::describe_window(window.widget_store(), uikit::kind::pane(), translate_ui_text(state.ui.language, "Home"));
  // The rows are placed at points of the screen, so they are moved up by
  // what the window has scrolled: placed where they stand unscrolled, the
  // wheel moved the bar and not the presets, and the content grew by each
  // turn.
  const float scrolled = ImGui::GetScrollY();
  const UiRegion area{ImVec2(region.min.x + kWelcomeInset, region.min.y + kWelcomeInset - scrolled),
                      ImVec2(region.max.x - kWelcomeInset, region.max.y - kWelcomeInset - scrolled)};
  if (area.width() > 0 && area.height() > 0) show_welcome_screen(state, window, area, palette);
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

void show_welcome_screen(AppState& state, uikit::Window& window, const UiRegion& area, const UiPalette& p) {
  const std::string_view language = state.ui.language;
  const bool rtl = right_to_left_language(language);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float y = area.min.y;
  y += draw_line(window, dl, area, y, tr(state, "Welcome to Omvex Rodove"), "semibold", 28,
                 p[kPaletteStrongText], rtl);
  y += draw_line(window, dl, area, y,
                 tr(state, "Page layout for print and screen \u2014 fast, open and scriptable."),
                 "proportional", 15, p[kPaletteWeakText], rtl);
  y += 24;
  y += start_row(state, window, area, y, p, rtl);
  y += 20;
  y += community_card(state, window, area, y, p, rtl);
  y += 24;
  y += draw_line(window, dl, area, y, tr(state, "Start a new document"), "semibold", 15,
                 p[kPaletteStrongText], rtl);
  y += 8;
  preset_cards(state, window, area, y, p, rtl);
}

}  // namespace qw::desktop
