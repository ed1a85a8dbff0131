/*
 * Draws the pickers for font families and swatches with ImGui, and buttons whose translated
 * caption may run right to left. A picker is called anew each frame and returns a name in the
 * frame of the pick and nothing otherwise; it leaves the document unchanged. swatch_picker draws
 * its list in place and turns the pick into a command with JSON parameters through swatch_command,
 * while show_swatch_menu closes the popup around it and returns the bare name. Both paint their
 * chips from swatch_preview_colors, whose result has no, one or two colours.
 */
#include "qw/desktop/widgets/pickers.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "qw/color/convert.hpp"
#include "qw/color/swatches.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

std::string text_of(std::string_view v) { return std::string(v); }

// Non-finite input, infinities included, becomes 0 before the clamp: NaN would pass through
// std::clamp and std::lround has no defined result for it. The rest is clamped and rounded to
// nearest, so 0.5 gives 127.5 and then 128, and 1.2 gives 255.
std::uint8_t channel(float v) {
  const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

Rgb8 display_rgb8(const color::Color& c) {
  const color::Rgb rgb = color::convert_color_to_display_rgb(c);
  return {channel(rgb.r), channel(rgb.g), channel(rgb.b)};
}

}  // namespace

// ---- The font family combo box ----

std::string font_family_access_label(std::span<const FontFamilyEntry> families, std::string_view current,
                            bool names_in_english) {
  if (current.empty()) return "\u2014";
  for (const FontFamilyEntry& f : families)
    if (f.family == current) return f.native_name && !names_in_english ? *f.native_name : f.family;
  // A family that is not in the list is shown by the name it was given, so text set in an unlisted
  // font still says which one.
  return text_of(current);
}

namespace {

// The face of every dropdown with no caption of its own, and inside it, from
// the leading edge, a search icon, a small chevron and the family's name at
// 11.5 points (mirrored in a right-to-left interface).
WidgetResponse font_search_face(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard,
                                const std::string& shown, float width) {
  // The caption is left empty and the name passed on separately, because the name is painted
  // further down, after the icon and chevron.
  const WidgetResponse r = combo_button_face(window, id, heard, "", width, kFontComboFaceHeight, std::nullopt, shown);
  const BarColors c = bar_colors(window);
  const bool mirrored = face_mirrored(window, std::nullopt);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // x measured from the leading edge.
  auto at = [&](float x) { return mirrored ? r.max.x - x : r.min.x + x; };
  const float cy = r.min.y + kFontComboFaceHeight / 2;
  // The icon is placed by its left corner, so the mirrored side subtracts its width of 14 as well
  // as the margin of 3. On a face from 100 to 300 it covers 103 to 117, or 283 to 297 when
  // mirrored.
  const float icon = mirrored ? r.max.x - 3 - 14 : r.min.x + 3;
  paint_icon(dl, ImVec2(icon, r.min.y + 3), ImVec2(icon + 14, r.min.y + 17), "search", c.at(11));
  // Screen y grows downward, so the middle point at cy + 2 makes the chevron point down. All three
  // points go through at(), which mirrors them with the rest of the face.
  const ImVec2 chevron[3] = {{at(18), cy - 2}, {at(22), cy + 2}, {at(26), cy - 2}};
  dl->AddPolyline(chevron, 3, c.at(11), ImDrawFlags_None, 1.0f);
  // The name runs up to the face's own divider and chevron at its far end.
  const float room = std::max(width - 30 - 20, 0.0f);
  // The name gets what is left after 30 at the leading edge and 20 at the far end: a face 180 wide
  // leaves 130, and one under 50 leaves 0. Only a name that was cut short gets the tooltip with
  // its full text.
  uikit::BidiTextRef laid = uikit::layout_truncated_label(window, shown, text_format(11.5f, c.at(7)), room);
  if (laid->elided && r.hovered) show_tooltip(window, shown);
  // Text is drawn from its left edge in both directions, so the mirrored case steps back by the
  // laid-out width to end 30 short of the right edge.
  const float x = mirrored ? r.max.x - 30 - laid->width : r.min.x + 30;
  uikit::draw_bidi_text(window, dl, *laid, ImVec2(x, std::round(cy - laid->height / 2)));
  return r;
}

}  // namespace

std::optional<std::string> font_family_combo(uikit::Window& window, std::string_view id,
                                             const uikit::AccessibleName& heard, std::string_view current,
                                             float width, std::span<const FontFamilyEntry> families,
                                             bool names_in_english, const FontListDrawer& list, FontFace face_kind) {
  const std::string shown = font_family_access_label(families, current, names_in_english);
  // The popup's name is built from the combo's id, so combos with different ids in one window open
  // different popups.
  const std::string popup = text_of(id) + "_popup";
  // The face every dropdown of the panels and dialogs has, 21 high.
  const WidgetResponse face = face_kind == FontFace::search
                                  ? font_search_face(window, id, heard, shown, width)
                                  : combo_button_face(window, id, heard, shown, width, kFontComboFaceHeight);
  std::optional<std::string> picked;
  if (begin_face_popup(window, face, popup, width, kFontComboPopupHeight)) {
    // The drawer both paints the list and reports the pick. Closing has to happen before EndPopup,
    // while this popup is still the current one, and EndPopup is due only when begin_face_popup
    // returned true.
    picked = list(families, current);
    if (picked) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return picked;
}

// ---- Swatch pickers ----

PickedCommand swatch_command(SwatchTarget target, std::string_view swatch, std::string_view attribute) {
  // The swatch goes into the parameters by its stored name, not by the translated name a list may
  // show for it.
  const json::Value name(text_of(swatch));
  switch (target) {
    case SwatchTarget::text_attribute:
      // The key is made from the attribute's name: "underline" with swatch "Red" gives {"attrs":
      // {"underlineColor": "Red"}}. The attribute is used for this target alone.
      return {"type.char", json::Value::object({{"attrs", json::Value::object({{text_of(attribute) + "Color", name}})}})};
    case SwatchTarget::object_fill: return {"object.fill", json::Value::object({{"swatch", name}})};
    case SwatchTarget::object_stroke: return {"object.stroke", json::Value::object({{"swatch", name}})};
    // The gap shares its command with the stroke's own colour; just the key differs, so setting
    // one sends nothing about the other.
    case SwatchTarget::stroke_gap: return {"object.stroke", json::Value::object({{"gapSwatch", name}})};
    case SwatchTarget::text_fill:
      return {"type.char", json::Value::object({{"attrs", json::Value::object({{"fill", name}})}})};
  }
  return {};
}

// The size of the result tells callers what to paint: two colours for a gradient, one for a plain
// colour, none for an unknown name, a gradient without stops or a swatch that resolves to no
// colour. The tint applies to plain colours and not to gradients.
std::vector<Rgb8> swatch_preview_colors(const doc::Document& document, std::string_view swatch, float tint) {
  const auto& list = document.swatches;
  auto it = std::find_if(list.begin(), list.end(), [&](const color::Swatch& s) { return s.name == swatch; });
  if (it == list.end()) return {};
  if (const auto* g = std::get_if<color::SwatchGradient>(&it->value.value)) {
    if (g->gradient.stops.empty()) return {};
    // Only the end stops are kept, so a gradient from red through white to blue previews as red to
    // blue. One with a single stop gives the same colour twice and still counts as a gradient.
    return {display_rgb8(g->gradient.stops.front().color), display_rgb8(g->gradient.stops.back().color)};
  }
  std::optional<color::Color> c = color::resolve_swatch_color(list, swatch, tint);
  if (!c) return {};
  return {display_rgb8(*c)};
}

namespace {

// One swatch: its chip, painted with its preview colours ("[None]" struck
// through), and its name; true when clicked.
bool show_swatch_chip_row(std::string_view id, const doc::Document& document, const color::Swatch& s,
                          std::string_view current, std::string_view language) {
  // Every row uses the same "##swatch" label, so the swatch's name on the ID stack is what tells
  // the rows apart.
  uikit::push_id(s.name);
  const float chip = ImGui::GetTextLineHeight();
  // Taken before the selectable, which moves the cursor on; the chip and the name are painted over
  // the row from this point.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // A built-in swatch ("[Paper]") by its name in the interface's language.
  const std::string_view shown = shown_name(language, s.name, NameList::kSwatches);
  // The record name and the test for the current row use the stored name, so both hold in whatever
  // language the row is shown.
  const bool clicked = uikit::selectable({.name = std::string(id) + ":" + s.name}, uikit::AccessibleName::shown(shown),
                                         "##swatch", s.name == current, 0, ImVec2(0, chip));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::vector<Rgb8> colors = swatch_preview_colors(document, s.name);
  const ImVec2 lo(at.x + 2, at.y + 1), hi(at.x + chip - 2, at.y + chip - 1);
  if (colors.size() == 2) {
    auto col = [](const Rgb8& c) { return IM_COL32(c[0], c[1], c[2], 255); };
    // ImGui takes the corners clockwise from the upper left, so this order runs the gradient from
    // left to right.
    dl->AddRectFilledMultiColor(lo, hi, col(colors[0]), col(colors[1]), col(colors[1]), col(colors[0]));
  } else if (colors.size() == 1) {
    dl->AddRectFilled(lo, hi, IM_COL32(colors[0][0], colors[0][1], colors[0][2], 255));
  } else {  // [None]: a struck-through chip
    dl->AddLine(ImVec2(lo.x, hi.y), ImVec2(hi.x, lo.y), IM_COL32(0xE0, 0x20, 0x20, 0xFF), 1.5f);
  }
  dl->AddRect(lo, hi, ImGui::GetColorU32(ImGuiCol_Border));
  // The end pointer is needed because a string_view need not end in a null character.
  dl->AddText(ImVec2(at.x + chip + 4, at.y), ImGui::GetColorU32(ImGuiCol_Text), shown.data(), shown.data() + shown.size());
  ImGui::PopID();
  return clicked;
}

}  // namespace

std::optional<std::string> show_swatch_chip_list(std::string_view id, const doc::Document& document,
                                                 std::string_view current, std::string_view language) {
  std::optional<std::string> picked;
  ImGui::PushID(id.data(), id.data() + id.size());
  for (const color::Swatch& s : document.swatches) {
    if (s.hidden) continue;
    // The loop runs on after a click, so the remaining rows are still drawn in that frame and
    // PopID is reached.
    if (show_swatch_chip_row(id, document, s, current, language)) picked = s.name;
  }
  ImGui::PopID();
  return picked;
}

namespace {

// The menu's width, its row count and its rows all filter through this test; a separate rule in
// one of them would make the menu's size disagree with what it lists.
bool offered(const color::Swatch& s, SwatchChoice choice) { return choice == SwatchChoice::every || !s.hidden; }

}  // namespace

float swatch_menu_width(uikit::Window& window, const doc::Document& document, SwatchChoice choice) {
  float widest = 0;
  const uikit::TextFormat format = text_format(12.5f, IM_COL32_WHITE);
  for (const color::Swatch& s : document.swatches)
    if (offered(s, choice))
      widest = std::max(widest, uikit::layout_bidi_text(window, shown_name(window_language(window), s.name, NameList::kSwatches), format)->width);
  // The 38 covers the 28 before the name in swatch_menu_row and 10 after it. A widest name of 150
  // gives 188, raised to 200, and one of 400 gives 438, cut to 360.
  return std::clamp(widest + 38, 200.0f, 360.0f);
}

SwatchMenuColors swatch_menu_colors(uikit::Window& window) {
  return {kit::palette_color(window, kPaletteText, 0xD8D8D8), kit::palette_color(window, kPaletteAccent, 0x1473E6),
          kit::palette_color(window, kPaletteSelectedRow, 0x2D4F7C)};
}

bool swatch_menu_row(uikit::Window& window, const doc::Document& document, std::string_view swatch,
                     std::string_view current, float width) {
  const std::string name = "swatch_menu." + text_of(swatch);
  // A built-in swatch ("[Paper]") by its name in the interface's language.
  const std::string_view shown = shown_name(window_language(window), swatch, NameList::kSwatches);
  const WidgetResponse row = allocate(name, width, 22, {.heard = uikit::AccessibleName::shown(shown)});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const SwatchMenuColors palette = swatch_menu_colors(window);
  // Hover wins over selection, so the current row under the pointer has the highlight colour,
  // which goes with the white text chosen below.
  if (row.hovered)
    dl->AddRectFilled(row.min, row.max, palette.highlight);
  else if (swatch == current)
    dl->AddRectFilled(row.min, row.max, palette.selection);
  const std::vector<Rgb8> colors = swatch_preview_colors(document, swatch);
  // Looked up apart from the colours, since a gradient without stops yields the same empty list as
  // an unknown swatch.
  const bool gradient = std::any_of(document.swatches.begin(), document.swatches.end(), [&](const color::Swatch& s) {
    return s.name == swatch && std::holds_alternative<color::SwatchGradient>(s.value.value);
  });
  // A chip of 16 in a row of 22 leaves 3 above and 3 below.
  const ImVec2 chip(row.min.x + 4, row.min.y + 3);
  paint_fill_chip(dl, chip, ImVec2(chip.x + 16, chip.y + 16), fill_preview_of(colors, gradient));
  const ImU32 text = row.hovered ? IM_COL32_WHITE : palette.text;
  const uikit::TextFormat format = text_format(12.5f, text);
  const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, shown, format);
  paint_bidi_text(window, dl, shown, format, ImVec2(row.min.x + 28, (row.min.y + row.max.y - laid->height) / 2));
  return row.clicked;
}

std::optional<std::string> show_swatch_menu(uikit::Window& window, const doc::Document& document,
                                            std::string_view current, SwatchChoice choice) {
  const float width = swatch_menu_width(window, document, choice);
  const auto count = std::count_if(document.swatches.begin(), document.swatches.end(),
                                   [&](const color::Swatch& s) { return offered(s, choice); });
  // Uses the same 22 as the height of swatch_menu_row; the two must change together. Five swatches
  // ask for 110.
  const float rows = static_cast<float>(count) * 22;
  std::optional<std::string> picked;
  // With nothing to list the area keeps one row's height, because ImGui reads a child height of 0
  // as all the remaining room. Longer lists stop at the maximum and scroll.
  ImGui::BeginChild("##swatch_menu", ImVec2(width, std::min(std::max(rows, 22.0f), kSwatchMenuMaxHeight)), false);
  mark_scroll_area(window.widget_store());
  // Without this, the item spacing would add to each row and the list would outgrow the height
  // computed above.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  // Read inside the child, so that a scroll bar's width is already taken off and the rows end
  // beside it.
  const float row_width = ImGui::GetContentRegionAvail().x;
  for (const color::Swatch& s : document.swatches)
    if (offered(s, choice) && swatch_menu_row(window, document, s.name, current, row_width)) picked = s.name;
  ImGui::PopStyleVar();
  ImGui::EndChild();
  if (picked) ImGui::CloseCurrentPopup();
  return picked;
}

std::optional<PickedCommand> swatch_picker(std::string_view id, const doc::Document* active, SwatchTarget target,
                                           std::string_view current, std::string_view attribute) {
  // With no active document nothing is drawn, and the result is the same as for a frame without a
  // pick.
  if (!active) return std::nullopt;
  std::optional<std::string> picked = show_swatch_chip_list(id, *active, current);
  if (!picked) return std::nullopt;
  return swatch_command(target, *picked, attribute);
}

// ---- Small helpers ----

namespace {
// Drawing and measuring a right-to-left caption both use this job, so translated_button_width
// matches the text that translated_button lays out.
uikit::LayoutJob shaped_caption(uikit::Window& window, const std::string& shown) {
  const TextStyleFont body = load_text_styles(window.widget_store())[static_cast<std::size_t>(TextStyle::Button)];
  return uikit::LayoutJob{shown, std::string(body.family), body.size};
}
}  // namespace

bool translated_button(uikit::Window& window, std::string_view language, std::string_view caption,
                       std::string_view name) {
  const std::string shown(translate_ui_text(language, caption));
  if (!uikit::holds_right_to_left(shown)) return uikit::button({.name = name}, uikit::AccessibleName(shown), shown.c_str());
  // The id comes from the untranslated caption, so it stays the same when the language changes;
  // the leading "##" keeps ImGui from showing it.
  const std::string id = "##" + text_of(caption);
  return uikit::shaped_button(window, {.name = name}, uikit::AccessibleName::shown(shown), id.c_str(),
                              shaped_caption(window, shown));
}

float translated_button_width(uikit::Window& window, std::string_view language, std::string_view caption) {
  const std::string shown(translate_ui_text(language, caption));
  float text = 0;
  // The last argument leaves out anything after "##", as ImGui does when it draws a label. If the
  // shaped layout in the other branch fails, text stays 0 and the width is the padding alone.
  if (!uikit::holds_right_to_left(shown)) text = ImGui::CalcTextSize(shown.c_str(), nullptr, true).x;
  else if (auto laid = window.layout_cached(shaped_caption(window, shown))) text = (*laid)->width;
  return text + ImGui::GetStyle().FramePadding.x * 2;
}

}  // namespace qw::desktop
