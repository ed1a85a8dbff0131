/*
 * Draws the glyphs panel anew each frame from a state kept in the window's widget store: the font
 * row and search field edit a copy of it, and the copy is stored again at the end. The face's code
 * points are filtered into a list, which decides the grid's rows and the footer's count. The
 * grid's picture is the costly part, so it is kept as a texture with a key of what it shows. A
 * click in the recent row or the grid yields one code point, which goes through the text.insert
 * command and, if that works, into the recent list.
 */
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/glyphs/glyphs_panel.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>
#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/glyphs/glyph_grid.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/engine/execute.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/render/font_preview.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Shown when the selection names no face; the style also serves for a picked family that lists no
// styles.
constexpr std::string_view kDefaultFamily = "Source Serif 4";
constexpr std::string_view kDefaultStyle = "Regular";

// These values stand when the widget store holds no palette.
struct GlyphColors {
  ImU32 weak = IM_COL32(0xA3, 0xA3, 0xA3, 0xFF);
  ImU32 bright = IM_COL32(0xF2, 0xF2, 0xF2, 0xFF);
  ImU32 field = IM_COL32(0x1F, 0x1F, 0x1F, 0xFF);
  ImU32 accent = IM_COL32(0x37, 0x8E, 0xF0, 0xFF);
  ImU32 lines = IM_COL32(0x1E, 0x1E, 0x1E, 0xFF);
};

GlyphColors glyph_colors(uikit::Window& window) {
  GlyphColors c;
  if (std::optional<UiPalette> p = load_ui_palette(window.widget_store())) {
    c.weak = (*p)[kPaletteWeakText];
    c.bright = (*p)[kPaletteStrongText];
    c.field = (*p)[kPaletteDeep];
    c.accent = (*p)[kPaletteAccent];
    c.lines = (*p)[kPaletteBase];
  }
  return c;
}

// Hashed from a fixed string outside ImGui's ID stack, so glyphs panels in one window share this
// state wherever they are drawn.
uikit::WidgetStore::Id panel_state_id() { return ImHashStr("glyphs_panel"); }

// The grid picture last made: what it showed, and its size.
struct GlyphPicture {
  // The key of the last picture made, written whether or not its upload worked; `loaded` tells
  // which.
  std::string key;
  bool loaded = false;
};
uikit::WidgetStore::Id picture_id() { return ImHashStr("glyph_grid_picture"); }

// The number that picks the fonts visible to the active document, 0 without one. It is also part
// of the picture's key, so changing to a document with another number makes the picture again.
std::uint32_t font_set_of(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->document ? slot->document->scratch : 0;
}

// The face of the selection's text, once, when nothing is shown yet.
void take_initial_font(AppState& state, GlyphPanelState& panel) {
  // The defaults go in first, so each early return below leaves a face to show. A family that is
  // not empty also keeps the caller from running the command again in later frames.
  panel.family = kDefaultFamily;
  panel.style = kDefaultStyle;
  engine::CommandResult attrs =
      engine::execute_command(state.engine, "type.selectionAttrs", json::Value::empty_object());
  if (!attrs) return;
  const json::Value* chars = attrs->is_object() ? attrs->find("chars") : nullptr;
  if (!chars || !chars->is_object()) return;
  // Family and style are taken separately: where the attributes hold only one of them, the other
  // stays at its default.
  if (const json::Value* f = chars->find("fontFamily"); f && f->as_string()) panel.family = *f->as_string();
  if (const json::Value* s = chars->find("fontStyle"); s && s->as_string()) panel.style = *s->as_string();
}

std::vector<std::string> style_names(const fonts::FontResolver& view, std::string_view family) {
  std::vector<std::string> names;
  for (const fonts::StyleTraits& t : fonts::list_font_family_styles(view, family)) names.push_back(t.style);
  return names;
}

// The family, then its style, from the reading edge: the family gives up
// width down to 80 points where the panel is narrow (a flyout with its
// scroll bar), and narrower still the style goes under it.
void font_row(AppState& state, uikit::Window& window, const fonts::FontResolver& view, GlyphPanelState& panel) {
  constexpr float kStyleWidth = 80;
  const float spacing = ImGui::GetStyle().ItemSpacing.x, room = ImGui::GetContentRegionAvail().x;
  // With 8 points of spacing, a room of 300 gives the family its full 140, and 200 gives it 112,
  // both on one line. A room of 150 would leave 62, which is raised to 80; 80 + 8 + 80 no longer
  // fits, so the style goes below.
  const float family_width = std::clamp(room - kStyleWidth - spacing, 80.0f, 140.0f);
  const bool one_line = family_width + spacing + kStyleWidth <= room;
  RowCursor row(state, room);
  row.next(family_width);
  if (std::optional<std::string> picked =
          font_family_picker_combo(state, window, "glyph_family", panel.family, family_width)) {
    // The old style may not exist in the new family, so its first one is taken. The styles are
    // read before `picked` is moved from.
    const std::vector<std::string> styles = style_names(view, *picked);
    panel.style = styles.empty() ? std::string(kDefaultStyle) : styles.front();
    panel.family = std::move(*picked);
  }
  if (one_line) {
    row.next(kStyleWidth, spacing);
  } else {
    row.end(ImGui::GetItemRectSize().y);
    RowCursor(state, room).next(kStyleWidth);
  }
  ImGui::PushID("glyph_style");
  ImGui::SetNextItemWidth(kStyleWidth);
  if (kit::begin_shaped_combo(window, {.name = "glyph_style"}, uikit::AccessibleName(tr(state, "Font Style")), "##style",
                              panel.style, right_to_left_language(state.ui.language))) {
    // Read only while the list is open, and after the family picker, so a family picked in this
    // frame already lists its own styles.
    const std::vector<std::string> styles = style_names(view, panel.family);
    for (std::size_t i = 0; i < styles.size(); ++i) {
      // The index keeps rows apart for ImGui even if two styles share a name.
      ImGui::PushID(static_cast<int>(i));
      const std::string name = "glyph_style:" + styles[i];
      if (uikit::selectable({.name = name}, uikit::AccessibleName::shown(styles[i]), uikit::Caption{styles[i], name},
                            styles[i] == panel.style))
        panel.style = styles[i];
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
}

void search_field(uikit::Window& window, std::string& text, std::string_view hint) {
  kit::text_field(window, "glyph_search", uikit::AccessibleName(hint), text, ImGui::GetContentRegionAvail().x, hint);
}

std::optional<char32_t> recent_row(AppState& state, uikit::Window& window, const GlyphPanelState& panel,
                                   const GlyphColors& c) {
  if (panel.recent.empty()) return std::nullopt;
  std::optional<char32_t> picked;
  caption_label(window, tr(state, "Recently Used"), 10.5f, c.weak);
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (std::size_t i = 0; i < panel.recent.size(); ++i) {
    const char32_t g = panel.recent[i];
    // The buttons follow the label on its line, and wrap to a new line
    // when the next would pass the right edge.
    ImGui::SameLine();
    // Only after SameLine does the cursor stand where the next button would go. 30 points is the
    // room asked for each button.
    if (ImGui::GetCursorScreenPos().x + 30 > right) ImGui::NewLine();
    if (text_button(window, fmt::format("glyph_recent_{}", i), utf8::encode(g), true, code_point_label(g)).clicked)
      picked = g;
  }
  return picked;
}

// The grid picture for the list, made again only when what it shows changed.
ImTextureID grid_texture(uikit::Window& window, const GlyphPanelState& panel, std::uint32_t font_set,
                         const GlyphSearch& search, const std::vector<char32_t>& glyphs, std::uint32_t columns,
                         std::uint32_t cell_px, ImU32 bright) {
  // The separator keeps neighbouring parts from running together, so family "A" with style "BC"
  // differs from "AB" with "C". The glyphs are not in the key themselves, as they follow from the
  // face, font set and search. Anything new that alters the picture has to join the key, or the
  // old picture stays.
  const std::string key = fmt::format("glyph_grid\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{:08X}", panel.family,
                                      panel.style, font_set, search.trimmed, columns, cell_px, bright);
  GlyphPicture& picture = window.widget_store().get<GlyphPicture>(picture_id());
  // A texture that is gone from the window is made again even when the key still matches.
  if (picture.key != key || !window.textures().contains("glyph_grid")) {
    render::PreviewImage image = render::glyph_grid_picture(fonts::font_database(), panel.family, panel.style, glyphs,
                                                            columns, cell_px, bright);
    // The picture is premultiplied; the toolkit blends straight colours.
    ColorImage straight{image.width, image.height, {}, {0, 0}};
    straight.pixels.resize(std::size_t{image.width} * image.height);
    for (std::size_t i = 0; i < straight.pixels.size(); ++i) {
      const std::uint8_t* p = &image.pixels[i * 4];
      const std::uint32_t a = p[3];
      // Divides the alpha back out, rounded to nearest: 64 at alpha 128 is (64 * 255 + 64) / 128 =
      // 128. Alpha 0 gives 0 instead of dividing by zero, and the cap holds a channel greater than
      // its alpha to one byte.
      auto un = [a](std::uint32_t v) { return a == 0 ? 0u : std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
      // Red goes in the lowest byte, so on a little-endian machine the bytes handed over below
      // read red, green, blue, alpha.
      straight.pixels[i] = un(p[0]) | (un(p[1]) << 8) | (un(p[2]) << 16) | (a << 24);
    }
    // The grid stretches the whole texture over its area, so the picture's size in pixels need not
    // equal the grid's size on screen.
    straight = fit_image_to_size(std::move(straight), static_cast<std::uint32_t>(std::max(window.max_texture_side(), 1)));
    picture.loaded = window.textures()
                         .set("glyph_grid", static_cast<int>(straight.width), static_cast<int>(straight.height),
                              reinterpret_cast<const std::uint8_t*>(straight.pixels.data()))
                         .has_value();
    picture.key = key;
  }
  return picture.loaded ? window.textures().id("glyph_grid") : nullptr;
}

}  // namespace

void show_glyphs_panel(AppState& state, uikit::Window& window) {
  const GlyphColors c = glyph_colors(window);
  // A copy: edits made during the frame last only through the insert at the end, so a return added
  // in between would lose typed text and picks.
  GlyphPanelState panel = window.widget_store().get<GlyphPanelState>(panel_state_id());
  if (panel.family.empty()) take_initial_font(state, panel);

  const std::uint32_t font_set = font_set_of(state);
  const fonts::FontResolver view = fonts::get_font_resolver(fonts::font_database(), font_set);
  font_row(state, window, view, panel);
  search_field(window, panel.search, tr(state, "Search: character or U+code"));

  const ImGuiStyle& style = ImGui::GetStyle();
  // Room for the scroll bar is taken off whether or not the bar shows, so its coming and going
  // does not change the columns.
  const std::uint32_t columns = glyph_grid_columns(ImGui::GetContentRegionAvail().x,
                                                   style.ScrollbarSize + style.WindowPadding.x + style.ItemInnerSpacing.x);
  // Whole pixels per cell: at 1.25 pixels per point 37.5 becomes 38. At least 1, since the next
  // step divides by it.
  const auto cell_px =
      static_cast<std::uint32_t>(std::max(1.0f, std::round(kGlyphCellSide * window.pixels_per_point())));
  // The rows that fit the largest texture: a side of 4096 with 60-pixel cells holds 68, so 10
  // columns show at most 680 glyphs.
  const std::size_t texture_rows = std::max<std::size_t>(
      static_cast<std::size_t>(std::max(window.max_texture_side(), 1)) / cell_px, 1);

  const GlyphSearch search = read_glyph_search(panel.search);
  const fonts::FontFaceRef face = fonts::resolve_font_face(view, panel.family, panel.style);
  std::vector<char32_t> code_points;
  // Without a face the list stays empty; the panel is still drawn, with no picture and a count of
  // 0.
  if (face)
    for (const fonts::CharMapping& m : fonts::collect_cmap_mappings(*face)) code_points.push_back(m.code_point);
  const std::vector<char32_t> glyphs = glyph_list(std::move(code_points), search, texture_rows * columns);

  std::optional<char32_t> picked = recent_row(state, window, panel, c);

  // Rounded up, so 25 glyphs in 10 columns take 3 rows.
  const auto rows = static_cast<std::uint32_t>((glyphs.size() + columns - 1) / columns);
  GlyphGrid grid;
  grid.columns = columns;
  grid.rows = rows;
  // Points at the local list, so `grid` must not outlive this call.
  grid.glyphs = &glyphs;
  grid.background = c.field;
  grid.lines = c.lines;
  grid.hover = c.accent;
  grid.label = tr(state, "Glyph Grid");
  grid.texture = glyphs.empty() ? nullptr : grid_texture(window, panel, font_set, search, glyphs, columns, cell_px, c.bright);
  // Grows with the rows up to 320 points; beyond that the child window scrolls.
  const float height = std::min(320.0f, std::max(1.0f, rows * kGlyphCellSide) + style.WindowPadding.y * 2);
  if (ImGui::BeginChild("glyph_scroll", ImVec2(0, height), false)) show_glyph_grid(window, grid);
  // ImGui wants EndChild whatever BeginChild returned, so it stays outside the condition.
  ImGui::EndChild();
  if (grid.picked) picked = grid.picked;

  if (picked) {
    json::Value params = json::Value::object({{"text", utf8::encode(*picked)}, {"raw", true}});
    // Only an insertion that worked enters the recent list. The recent row is already drawn by
    // now, so the change shows in the next frame.
    if (CommandOutcome r = run_command_from_gui(state, "text.insert", std::move(params)))
      remember_recent_glyph(panel.recent, *picked);
    else
      state.last_command_error = "Glyphs: " + r.error();
  }

  // Counts what is listed after the search and the caps, not everything in the face.
  const std::string footer = fill_placeholder(
      std::string(tr(state, "{count} glyphs \u2014 click to insert at the text cursor")), "count",
      std::to_string(glyphs.size()));
  panel_common::edge_text(state, window, footer, text_format(10.5f, c.weak));

  window.widget_store().insert(panel_state_id(), std::move(panel));
}

void install_glyphs_panel_family(AppState& state) {
  // The body ignores its third argument, so every panel registered under this name draws the same
  // shared state.
  docking::register_panel_body(state, "glyphs",
                               [](AppState& s, uikit::Window& w, std::string_view) { show_glyphs_panel(s, w); });
}

}  // namespace qw::desktop
