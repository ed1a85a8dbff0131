/*
 * Draws the popup in which a font family is searched for, starred and picked. Each frame
 * show_font_family_combo takes the picker's keys, draws the header, filters the families to a list
 * of indices, moves the highlight over that list and then draws its rows. Search text, highlight
 * and preview records live in the window's widget store between frames, while the favourites are a
 * working copy that goes back to the preferences through a command. A row number counts shown
 * rows, so it has to pass through the index list before it reaches an entry.
 */
#include "qw/desktop/widgets/font_family_picker.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_colors.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/base/utf8.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/render/font_preview.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr float kRowHeight = 24;
constexpr float kListHeight = 380;
constexpr float kSearchWidth = 200;
// font_row puts the star 4 below the row's top, so a side of 16 leaves 4 below it in a row of 24.
constexpr float kStarSide = 16;

using PickerColors = FontPickerColors;

// The five-pointed star of a row, first point straight up.
std::array<ImVec2, 10> star_points(ImVec2 centre) {
  std::array<ImVec2, 10> p;
  for (int i = 0; i < 10; ++i) {
    // Even points lie on the outer radius and odd ones on the inner. Point 0 is at -90 degrees,
    // which is up because y grows downwards, and each step turns 36 degrees.
    const float r = i % 2 == 0 ? 6.5f : 2.73f;
    const float a = static_cast<float>(-std::numbers::pi / 2 + i * std::numbers::pi / 5);
    p[static_cast<std::size_t>(i)] = ImVec2(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
  }
  return p;
}

// An unfilled star is a closed outline in the weak colour. A filled one is ten triangles in the
// accent colour, the last joining point 9 back to point 0.
void paint_star(ImDrawList* dl, ImVec2 centre, bool filled, const PickerColors& c) {
  const std::array<ImVec2, 10> p = star_points(centre);
  if (!filled) {
    dl->AddPolyline(p.data(), static_cast<int>(p.size()), c.weak, ImDrawFlags_Closed, 1.0f);
    return;
  }
  // Not convex: a fan of triangles from the centre.
  for (std::size_t i = 0; i < p.size(); ++i) dl->AddTriangleFilled(centre, p[i], p[(i + 1) % p.size()], c.accent);
}

// The preview of a family, rendered once per family, database view, scale
// and colour; the texture's name carries all four, so neither documents
// with their own fonts nor two scales ever show each other's picture.
struct PreviewTexture {
  // Empty until the preview is first rendered; afterwards the name its texture goes by in the
  // window's textures.
  std::string name;
  float width = 0, height = 0;  // pixels
};

// The record is found by hash in the widget store, and a picture is rendered only when no texture
// of its name is held. The returned reference points into that store, so it should be used at once
// and not kept.
const PreviewTexture& family_preview(uikit::Window& window, std::uint32_t font_set, std::string_view family,
                                     ImU32 color) {
  const float ppp = window.pixels_per_point();
  // A whole number of hundredths makes a steady part of the key: 1.5 pixels per point becomes 150.
  const auto scale = static_cast<std::uint32_t>(std::lround(ppp * 100));
  // The sample word is part of the key and the name too, so a change of interface language that
  // changes the word gets a new picture.
  const std::string sample = font_preview_sample(window_language(window), family);
  // The control character between the fields keeps neighbouring values from running together
  // before the key is hashed.
  const std::string key =
      fmt::format("font_preview\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", family, font_set, scale, color, sample);
  PreviewTexture& held = window.widget_store().get<PreviewTexture>(ImHashStr(key.c_str()));
  // The record can outlast its texture, so the name alone is not enough; when the texture is gone
  // the picture is rendered again under the same name.
  if (!held.name.empty() && window.textures().contains(held.name)) return held;
  // The picture is 18 points high, inside the row's 24. At 1.5 pixels per point that is 27 pixels.
  const auto height_px = static_cast<std::uint32_t>(std::floor(18 * ppp));
  const images::Pixmap picture =
      render::font_preview_picture(fonts::font_database(), family, "Regular", sample, height_px, color);
  held.name = fmt::format("font_preview_{}:{}:{}:{:08x}:{}", family, font_set, scale, color, sample);
  held.width = static_cast<float>(picture.width);
  held.height = static_cast<float>(picture.height);
  // An empty picture gets no texture, which is why paint_font_row checks both the width and the
  // texture before it draws.
  if (picture.width > 0 && picture.height > 0) load_texture_fitted(window, held.name, picture);
  return held;
}

// Presses counted within one frame, not flags, so two presses of Down in a slow frame still move
// two rows.
struct PickerKeys {
  int down = 0, up = 0, enter = 0, escape = 0;
};

// The keys count with any modifier held. The calls run in the order of the struct's fields, which
// the braces rely on.
PickerKeys take_picker_keys(uikit::Window& window) {
  auto any = [](const uikit::Modifiers&) { return true; };
  std::vector<uikit::Event>& events = window.frame_events();
  ImGuiIO& io = ImGui::GetIO();
  return {uikit::consume_key_presses(events, io, uikit::kKeyDown, any),
          uikit::consume_key_presses(events, io, uikit::kKeyUp, any),
          uikit::consume_key_presses(events, io, uikit::kKeyReturn, any),
          uikit::consume_key_presses(events, io, uikit::kKeyEscape, any)};
}

// Gives 0 when no slot is active or the active one holds no document.
std::uint32_t active_font_set(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->document ? slot->document->scratch : 0;
}

}  // namespace

// The rows' colours as every document panel takes them: the current
// family's row in the selected-row fill the lists share, its star in the
// link blue.
FontPickerColors font_picker_colors(uikit::Window& window) {
  const PanelColors c = panel_colors(window);
  return {.text = c.text, .weak = c.weak, .hover = c.hover, .accent = c.accent, .selection = c.selection};
}

// Tries words in a fixed order until the face has every letter of one: the interface language's
// translation, the plain "Sample", the other interface languages, then the script words. A Latin
// face without the interface language's letters therefore shows "Sample". A family that resolves
// to no face skips the search and gets "Sample" as well.
std::string font_preview_sample(std::string_view language, std::string_view family) {
  const fonts::FontFaceRef face =
      fonts::resolve_font_face(fonts::FontResolver{&fonts::font_database(), nullptr}, family, "Regular");
  if (!face) return "Sample";
  // One missing character rejects the whole word; spaces are not looked up, so a face without a
  // space glyph can still pass.
  auto has_letters = [&](std::string_view text) {
    for (char32_t c : utf8::to_u32(text))
      if (c != U' ' && !fonts::face_has_char(*face, c)) return false;
    return true;
  };
  const std::string_view translated = translate_ui_text(language, "Sample");
  // A translation equal to "Sample" is left to the next line, which makes the same letter test.
  if (translated != "Sample" && has_letters(translated)) return std::string(translated);
  if (has_letters("Sample")) return "Sample";
  for (const InterfaceLanguage& other : interface_languages())
    if (const std::string_view word = translate_ui_text(other.code, "Sample"); has_letters(word)) return std::string(word);
  // Faces of a script no interface language is written in (Thai, Lao and
  // the others below carry no Latin letters) show the word in their own
  // script rather than empty boxes.
  static constexpr std::string_view kScriptSamples[] = {
      "ตัวอย่าง",  // Thai
      "ຕົວຢ່າງ",        // Lao
      "דוגמה",                    // Hebrew
      "नमूना",                    // Devanagari
      "নমুনা",                    // Bengali
      "மாதிரி",              // Tamil
      "គំរូ",                          // Khmer
      "နမူနာ",                    // Myanmar
      "ይሳሌ",                                // Ethiopic
      "නිදසුන",              // Sinhala
  };
  // The first match in table order wins, so a face that gets this far with both Thai and Lao
  // letters shows the Thai word.
  for (std::string_view word : kScriptSamples)
    if (has_letters(word)) return std::string(word);
  // Reached by faces with none of these letters, such as pure symbol fonts; the caller still gets
  // a word to render.
  return "Sample";
}

// Returns a reference into `entry`, so the entry must outlive its use. A family without a native
// name shows its family name whatever the preference says.
const std::string& font_display_name(const FontFamilyEntry& entry, bool names_in_english) {
  return entry.native_name && !names_in_english ? *entry.native_name : entry.family;
}

// Returns indices into `entries` in their original order, not copies. Both names are searched
// whichever is displayed, and case is ignored: "MONO" over Serif, Mono, Sans Mono gives 1 and 2.
// Favourites are matched by the exact family name.
std::vector<std::size_t> filter_font_families(std::span<const FontFamilyEntry> entries, std::string_view search,
                                              bool favorites_only, std::span<const std::string> favorites) {
  const std::string needle = engine::to_lower_full(search);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FontFamilyEntry& e = entries[i];
    if (favorites_only && std::find(favorites.begin(), favorites.end(), e.family) == favorites.end()) continue;
    const bool found = needle.empty() || engine::to_lower_full(e.family).find(needle) != std::string::npos ||
                       (e.native_name && engine::to_lower_full(*e.native_name).find(needle) != std::string::npos);
    if (found) out.push_back(i);
  }
  return out;
}

// Moves without wrapping round: with 3 rows, Down from 2 stays at 2 and Up from 0 stays at 0. With
// no highlight yet, Down starts at row 0 and the other keys leave it unset. The result is either
// unset or below `rows`.
std::optional<std::size_t> move_font_highlight(std::optional<std::size_t> highlight, std::size_t rows, PickerKey key) {
  if (rows == 0) return std::nullopt;
  if (!highlight) return key == PickerKey::down ? std::optional<std::size_t>(0) : std::nullopt;
  const std::size_t h = *highlight;
  if (key == PickerKey::down) return std::min(h + 1, rows - 1);
  // Zero is tested first because the index is unsigned: 0 - 1 would wrap to a huge number, which
  // the clamp would turn into the last row.
  if (key == PickerKey::up) return std::min(h == 0 ? 0 : h - 1, rows - 1);
  // Enter moves nothing and only clamps, which follow_picker_keys uses to pull in a highlight left
  // beyond a shortened list.
  return std::min(h, rows - 1);
}

// Removing takes out every equal entry, so a name listed twice is gone after one click; adding
// puts it at the end. `family` must not view a string inside `favorites`, since erasing shifts
// those strings.
void toggle_favorite_font(std::vector<std::string>& favorites, std::string_view family) {
  if (std::find(favorites.begin(), favorites.end(), family) != favorites.end())
    std::erase(favorites, family);
  else
    favorites.emplace_back(family);
}

namespace {

// The picker's search and highlight, begun anew at each opening: a frame
// it was not drawn in ends the last one.
FontPickerMemory& picker_memory(uikit::Window& window) {
  // The key is constant, so the pickers of one window share a single record.
  FontPickerMemory& memory = window.widget_store().get<FontPickerMemory>(ImHashStr("font_menu_state"));
  const int frame = ImGui::GetFrameCount();
  // Drawn in frame 10 and again in 11, the opening goes on, as 10 + 1 is not below 11. Drawn next
  // in 13, it counts as new, as 11 + 1 is.
  if (!memory.last_frame || *memory.last_frame + 1 < frame) {
    // The favourites toggle is not reset here, so it carries over from one opening to the next.
    memory.search.clear();
    memory.highlight.reset();
  }
  memory.last_frame = frame;
  return memory;
}

// The header: the search field keeps the keyboard, then the toggle that
// shows the favourites only.
void picker_header(AppState& state, uikit::Window& window, FontPickerMemory& memory, const PickerColors& colors) {
  // Focus goes to the next widget, so this has to stand directly before the search field. It is
  // held back while some item is active, because taking the focus then would cut off a mouse press
  // under way on a row or the toggle.
  if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
  // The search is read from `memory.search` below, changed or not.
  (void)kit::text_field(window, "font_picker.search", uikit::AccessibleName(tr(state, "Search fonts")), memory.search,
                        kSearchWidth, tr(state, "Search fonts"));
  ImGui::SameLine();
  const std::string favourites_label(tr(state, "Favorites"));
  const uikit::BidiTextRef toggle_text = uikit::layout_bidi_text(window, favourites_label, text_format(11.5f, colors.text));
  // The extra 14 is 7 on each side of the label, matching the offset at which the text is painted
  // below.
  const WidgetResponse toggle = allocate("font_picker.favorites", toggle_text->width + 14, 22,
                                         {.heard = uikit::AccessibleName::shown(favourites_label),
                                          .kind = uikit::kind::check_box(memory.favorites_only),
                                          .value = memory.favorites_only ? "true" : "false"});
  if (memory.favorites_only || toggle.hovered)
    ImGui::GetWindowDrawList()->AddRectFilled(toggle.min, toggle.max, memory.favorites_only ? colors.selection : colors.hover, 2);
  paint_bidi_text(window, ImGui::GetWindowDrawList(), favourites_label, text_format(11.5f, colors.text),
                  ImVec2(toggle.min.x + 7, (toggle.min.y + toggle.max.y - toggle_text->height) / 2));
  kit::tooltip(window, toggle, tr(state, "Show Favorites Only"));
  // Flipped after painting, so the box shows its new state from the next frame, while the list,
  // filtered after this header, follows it in this one.
  if (toggle.clicked) memory.favorites_only = !memory.favorites_only;
}

// The highlight moved over the shown rows by the arrow keys; the family
// Enter takes.
std::optional<std::string> follow_picker_keys(FontPickerMemory& memory, const PickerKeys& keys,
                                              std::span<const FontFamilyEntry> entries,
                                              std::span<const std::size_t> rows) {
  // With nothing shown there is nothing for Enter to take, and the highlight does not come back on
  // its own when rows return.
  if (rows.empty()) {
    memory.highlight.reset();
    return std::nullopt;
  }
  // All Down presses are applied before the Up presses, whatever their real order in the frame:
  // two Down and one Up from row 3 of a long list end on row 4.
  for (int i = 0; i < keys.down; ++i) memory.highlight = move_font_highlight(memory.highlight, rows.size(), PickerKey::down);
  for (int i = 0; i < keys.up; ++i) memory.highlight = move_font_highlight(memory.highlight, rows.size(), PickerKey::up);
  // The filter may have shortened the list since the highlight was set. Row 9 of a list now 4 long
  // becomes 3, which keeps the lookup below in bounds.
  if (memory.highlight) memory.highlight = move_font_highlight(memory.highlight, rows.size(), PickerKey::enter);
  // The highlight counts shown rows, so it goes through `rows` to find the entry. Enter without a
  // highlight picks nothing.
  if (keys.enter > 0 && memory.highlight) return entries[rows[*memory.highlight]].family;
  return std::nullopt;
}

// What every row of the list draws with.
struct RowLook {
  // The window, colours and current name are borrowed from the caller, so a RowLook must not be
  // kept past the call that draws the list.
  uikit::Window& window;
  const PickerColors& colors;
  std::uint32_t font_set;
  bool english;
  std::string_view current;
  // Null until font_rows sets the scrolled child's own draw list, which clips the rows to the
  // list's box.
  ImDrawList* dl;
};

// One row as it is drawn: its box, its star's box and its state.
struct FontRow {
  const FontFamilyEntry& entry;
  ImVec2 lo, hi, star_lo, star_hi;
  bool hovered, highlighted, favourite;
};

// A row on screen: its background, star, name (the family's own name
// tells the family in a tooltip) and the family's sample at its end.
void paint_font_row(const RowLook& look, const FontRow& row) {
  const FontFamilyEntry& e = row.entry;
  const std::string& shown = font_display_name(e, look.english);
  if (shown != e.family) {
    WidgetResponse response;
    response.hovered = row.hovered;
    kit::tooltip(look.window, response, e.family);
  }
  // The current family's fill comes before highlight and hover, so its row stays marked while the
  // pointer or the keys pass over it.
  if (e.family == look.current)
    look.dl->AddRectFilled(row.lo, row.hi, look.colors.selection);
  else if (row.highlighted || row.hovered)
    look.dl->AddRectFilled(row.lo, row.hi, look.colors.hover);
  paint_star(look.dl, ImVec2((row.star_lo.x + row.star_hi.x) / 2, (row.star_lo.y + row.star_hi.y) / 2), row.favourite,
             look.colors);
  const uikit::BidiTextRef name = uikit::layout_bidi_text(look.window, shown, text_format(12, look.colors.text));
  paint_bidi_text(look.window, look.dl, shown, text_format(12, look.colors.text),
                  ImVec2(row.lo.x + 22, (row.lo.y + row.hi.y - name->height) / 2));
  const PreviewTexture& preview = family_preview(look.window, look.font_set, e.family, look.colors.text);
  if (preview.width > 0 && look.window.textures().contains(preview.name)) {
    // The picture is measured in pixels but drawn in points: 120 pixels at 1.5 per point take 80,
    // ending 4 short of the row's right edge and centred on its height.
    const float ppp = look.window.pixels_per_point();
    const float w = preview.width / ppp, h = preview.height / ppp;
    const float cy = (row.lo.y + row.hi.y) / 2;
    look.dl->AddImage(look.window.textures().id(preview.name), ImVec2(row.hi.x - 4 - w, cy - h / 2),
                      ImVec2(row.hi.x - 4, cy + h / 2));
  }
}

// What the list's clicks did: the family picked, and whether a star
// changed the favourites.
struct RowsAnswer {
  std::optional<std::string> picked;
  bool favourites_changed = false;
};

// Row `r` of the list, family `e`: a click on its star adds it to the
// favourites or takes it away, elsewhere picks it.
void font_row(const RowLook& look, const FontPickerMemory& memory, const FontFamilyEntry& e, std::size_t r,
              float row_width, bool moved, std::vector<std::string>& favorites, RowsAnswer& answer) {
  // The id comes from the family and not the row number, so a row keeps its identity when typing
  // in the search moves it up the list.
  uikit::push_id(e.family);
  // One button covers the whole row, star included; which of the two was meant is worked out from
  // the mouse position afterwards.
  const bool row_clicked = uikit::invisible_button(
      uikit::made_as({.name = "font_picker.row." + e.family}, uikit::kind::list_row(memory.highlight == r)),
      uikit::AccessibleName::shown(e.family), "##row", ImVec2(row_width, kRowHeight));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const bool highlighted = memory.highlight == r;
  // Only a key press scrolls to the highlight. Doing it every frame would pull the list back
  // whenever the user scrolls away with the wheel.
  if (highlighted && moved) ImGui::SetScrollHereY(0.5f);
  // For a row starting at (10, 100) the star's box runs from (12, 104) to (28, 120).
  const ImVec2 star_lo(lo.x + 2, lo.y + 4), star_hi(star_lo.x + kStarSide, star_lo.y + kStarSide);
  // Read before the click is handled, so a star that was just clicked is still painted in its old
  // state for this frame.
  const bool favourite = std::find(favorites.begin(), favorites.end(), e.family) != favorites.end();
  uikit::region({.name = "font_picker.star." + e.family}, star_lo, star_hi);
  if (row_clicked) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    // The left and top edges belong to the star, the right and bottom ones to the row, so in the
    // example above a click at x = 28 picks the family.
    if (m.x >= star_lo.x && m.x < star_hi.x && m.y >= star_lo.y && m.y < star_hi.y) {
      toggle_favorite_font(favorites, e.family);
      answer.favourites_changed = true;
    } else {
      answer.picked = e.family;
    }
  }
  // Rows scrolled out of view keep their button, and with it their place in the list's height.
  // Only the painting is skipped, so a preview is not rendered until its row comes into view.
  if (ImGui::IsRectVisible(lo, hi))
    paint_font_row(look, {.entry = e,
                          .lo = lo,
                          .hi = hi,
                          .star_lo = star_lo,
                          .star_hi = star_hi,
                          .hovered = hovered,
                          .highlighted = highlighted,
                          .favourite = favourite});
  ImGui::PopID();
}

// The scrolled list of the shown rows, a line between two groups.
RowsAnswer font_rows(const RowLook& look, const FontPickerMemory& memory, std::span<const FontFamilyEntry> entries,
                     std::span<const std::size_t> rows, float width, bool moved, std::vector<std::string>& favorites) {
  RowsAnswer answer;
  // Each row counts as 25, with 4 spare: 3 rows ask for 79, while 20 would ask for 504 and are
  // held at 380, where the list scrolls. An empty list gets the height of one row from the line
  // below.
  const float list_height = std::min(kListHeight, static_cast<float>(rows.size()) * (kRowHeight + 1) + 4);
  ImGui::BeginChild("##font_rows", ImVec2(width, std::max(list_height, kRowHeight)), false);
  mark_scroll_area(look.window.widget_store());
  RowLook in_list = look;
  in_list.dl = ImGui::GetWindowDrawList();
  // Measured inside the child, so a scrollbar's width is already taken off.
  const float row_width = ImGui::GetContentRegionAvail().x;
  const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
  // Without vertical spacing the rows touch, leaving no gap where neither row is hovered or
  // clicked.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x, 0));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const FontFamilyEntry& e = entries[rows[r]];
    // The comparison is with the row shown before, not the entry before, so a group that the
    // filter empties leaves no stray line.
    if (r > 0 && entries[rows[r - 1]].group != e.group) ImGui::Separator();
    font_row(in_list, memory, e, r, row_width, moved, favorites, answer);
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  return answer;
}

// Sends the whole list through the command, not just the change, so the caller passes the
// favourites as they stand after the click.
void save_favourite_fonts(AppState& state, const std::vector<std::string>& favorites) {
  json::Array list;
  for (const std::string& f : favorites) list.emplace_back(f);
  (void)run_command_from_gui(state, "prefs.set", json::Value::object({{"favoriteFonts", json::Value(std::move(list))}}));
}

}  // namespace

// Returns the family picked in this frame, or nothing, and closes the popup itself. `entries` need
// only last for the call, as the result is a copy of the name.
std::optional<std::string> show_font_family_combo(AppState& state, uikit::Window& window,
                                                  std::span<const FontFamilyEntry> entries, std::string_view current,
                                                  float min_width) {
  // A working copy: the rows change this one, and the preferences change only through
  // save_favourite_fonts.
  std::vector<std::string> favorites = state.engine.prefs.favorite_fonts;
  FontPickerMemory& memory = picker_memory(window);
  const PickerColors colors = font_picker_colors(window);
  const float width = std::max(300.0f, min_width);

  // The keys are the picker's, taken before the search field sees them.
  const PickerKeys keys = take_picker_keys(window);
  // Kept so that an edit made by the header in this frame can be told from a search that stayed
  // the same.
  const std::string before = memory.search;
  picker_header(state, window, memory, colors);

  const std::vector<std::size_t> rows = filter_font_families(entries, memory.search, memory.favorites_only, favorites);
  // A new search puts the highlight on its first match, ready for Enter; clearing it takes the
  // highlight away. This must come before the keys are followed, so that Down in the same frame
  // goes on from row 0, and follow_picker_keys then drops the highlight if nothing matched.
  if (memory.search != before) memory.highlight = memory.search.empty() ? std::nullopt : std::optional<std::size_t>(0);
  std::optional<std::string> picked = follow_picker_keys(memory, keys, entries, rows);
  const bool moved = keys.down > 0 || keys.up > 0;

  const RowLook look{.window = window,
                     .colors = colors,
                     .font_set = active_font_set(state),
                     .english = state.engine.prefs.show_font_names_in_english,
                     .current = current,
                     .dl = nullptr};
  RowsAnswer answer = font_rows(look, memory, entries, rows, width, moved, favorites);
  // A click wins over Enter when both fall in the same frame.
  if (answer.picked) picked = std::move(answer.picked);

  if (answer.favourites_changed) save_favourite_fonts(state, favorites);
  // A click on a star leaves the popup open, so several families can be marked in one visit.
  if (keys.escape > 0 || picked) ImGui::CloseCurrentPopup();
  return picked;
}

std::optional<std::string> font_family_picker_combo(AppState& state, uikit::Window& window, std::string_view id,
                                                    std::string_view current, float width, FontFace face) {
  const std::vector<FontFamilyEntry>& families = font_family_list(state);
  const bool english = state.engine.prefs.show_font_names_in_english;
  // Heard as what it picks; the family it shows is its value.
  return font_family_combo(
      window, id, uikit::AccessibleName(tr(state, "Font Family")), current, width, families, english,
      [&](std::span<const FontFamilyEntry> entries, std::string_view shown_current) {
        // The closed field's width is also the list's least width: a field of 420 opens a list of
        // 420, one of 150 a list of 300.
        return show_font_family_combo(state, window, entries, shown_current, width);
      },
      face);
}

}  // namespace qw::desktop
