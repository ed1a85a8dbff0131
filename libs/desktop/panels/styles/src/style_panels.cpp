/*
 * Draws the paragraph and character style panels in immediate mode, rebuilding the list each frame
 * from the active document. Style names are copied out, split into sections and drawn as rows,
 * with the header above and the footer below the scrolling list. Clicks and menu entries become
 * StyleCommand values, which run turns into a dialog or a command. One paragraph flag picks the
 * names, ids and commands throughout, so both panels share all the drawing code. Between frames
 * the code itself stores just the half-typed group name, in the window's widget store.
 */
#include "qw/desktop/panels/styles/style_panels.hpp"

#include <imgui_internal.h>


#include "qw/base/utf8.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_colors.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/section_controls.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::styles {

namespace {

// Hashes the text first and uses that as the seed for hashing the one-byte flag, so the same text
// gives each panel kind its own store key.
std::uint64_t key(std::string_view text, bool paragraph) {
  const std::uint8_t flag = paragraph ? 1 : 0;
  return ImHashData(&flag, 1, ImHashStr(text.data(), text.size()));
}

// The typed name of a new group, kept per panel kind.
struct NewGroupText {
  // Outlives the menu: text left unfinished on one style's row shows again in the menu of another
  // row of the same panel, as the key holds the kind and not the style.
  std::string text;
};

// A dialog replaces whatever state.dialog held; a command's result is dropped. The label is not
// read, so callers may leave it empty.
void run(AppState& state, const StyleCommand& c) {
  if (c.dialog)
    state.dialog = new_dialog(state, c.id, c.params);
  else
    (void)run_command_from_gui(state, c.id, c.params);
}

void show_style_group_menu(AppState& state, uikit::Window& window, bool paragraph, std::string_view name,
                     const std::vector<std::string>& groups) {
  // Shaped as the menu's other entries are, a group name in Arabic being
  // the user's own text; each named by the group it files the style in.
  const bool rtl = right_to_left_language(state.ui.language);
  for (const StyleCommand& e : style_group_entries(state.ui.language, paragraph, name, groups)) {
    const json::Value& to = e.params["group"];
    // A null or otherwise non-string group counts as none: "Heads" yields the id
    // "style_menu.to_group.Heads", null yields "style_menu.no_group".
    const std::string group = to.is_string() ? *to.as_string() : std::string();
    const PreparedMenuEntry entry{group.empty() ? std::string("style_menu.no_group") : "style_menu.to_group." + group,
                                  e.label, {}, true, rtl};
    if (add_prepared_widget(window, entry).clicked) {
      run(state, e);
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  NewGroupText& typed = window.widget_store().get<NewGroupText>(key("new_style_group", paragraph));
  const std::string_view hint = tr(state, "New group\u2026");
  kit::input_text_in_place(window, {.name = "style_menu.new_group"}, uikit::AccessibleName(hint), "##new_group",
                           typed.text, 140, hint);
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
  // The field also loses focus on Escape or a click elsewhere, so Enter must be pressed in the
  // same frame for the text to count. The query is about the last item, so nothing may be drawn
  // between the field and this test.
  if (ImGui::IsItemDeactivated() && enter) {
    const std::string group(utf8::trim_white_space(typed.text));
    // Text of nothing but white space runs no command and leaves the menu open.
    if (!group.empty()) {
      run(state, StyleCommand{{}, "style.group",
                              json::Value::object({{"kind", paragraph ? "paragraph" : "character"},
                                                   {"names", json::Value::array({std::string(name)})},
                                                   {"group", group}})});
      // Cleared after filing, or the next menu opened in this panel would start with the group
      // just made.
      typed.text.clear();
      ImGui::CloseCurrentPopup();
    }
  }
}

void show_style_context_menu(AppState& state, uikit::Window& window, bool paragraph, std::string_view name,
                       const std::optional<std::string>& current, const std::vector<std::string>& groups) {
  // Each entry named by what it runs ("style_menu.group" for the submenu),
  // for real input aimed at it.
  for (const StyleCommand& e : style_context_entries(state.ui.language, paragraph, name, current)) {
    // Tested before the empty label, so a submenu entry is never taken for a separator.
    if (e.group_menu) {
      // A panel may offer more groups than the screen is tall: the list
      // scrolls beside its entry.
      uikit::fit_next_submenu_below(ImGui::GetCursorScreenPos().y);
      const MenuEntryResponse group =
          shaped_begin_menu(window, "style_menu.group", e.label, true, right_to_left_language(state.ui.language));
      // EndMenu may be called just when the submenu is open; ImGui's window stack would be
      // unbalanced otherwise.
      if (group.open) {
        show_style_group_menu(state, window, paragraph, name, groups);
        ImGui::EndMenu();
      }
    } else if (e.label.empty()) {
      ImGui::Separator();
    } else {
      const PreparedMenuEntry entry{"style_menu." + e.id, e.label, {}, true, right_to_left_language(state.ui.language)};
      if (add_prepared_widget(window, entry).clicked) {
        run(state, e);
        ImGui::CloseCurrentPopup();
      }
    }
  }
}

void show_style_row(AppState& state, uikit::Window& window, bool paragraph, const std::string& name,
                    const CurrentStyle& current, const std::vector<std::string>& groups, const PanelColors& c) {
  // Read before the button is added, which moves the cursor to the next row.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // Scopes the fixed ids "row" and "style_menu" to this style; without it the rows would share one
  // button id and one popup.
  uikit::push_id(name);
  // Named by the style it shows, drawn inside it; the current style's row
  // is the selected one.
  const bool is_current = current.name && *current.name == name;
  // "Heads/Title" shows as "Title", untranslated; a name without a slash goes through the
  // translation of built-in names.
  const std::string shown = name.find('/') == std::string::npos ? style_display_name(state.ui.language, name)
                                                                : std::string(style_short_name(name));
  // The width is kept at 1 or more because ImGui's invisible buttons reject a zero size, which a
  // very narrow panel could give.
  uikit::invisible_button(uikit::made_as({.name = std::string(paragraph ? "pstyle." : "cstyle.") + name},
                                         uikit::kind::list_row(is_current)),
                          uikit::AccessibleName::shown(shown), "row",
                          ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), 22),
                          ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // Both this and the hover query refer to the last item, so they must follow the button directly.
  const ImVec2 max = ImGui::GetItemRectMax();
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The current style keeps its selection colour even under the pointer.
  if (current.name && *current.name == name)
    painter->AddRectFilled(min, max, c.selection);
  else if (hovered)
    painter->AddRectFilled(min, max, c.hover);
  const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, shown, text_format(12.5f, c.text));
  // From the row's reading edge: its right end in Arabic and Hebrew.
  const float x = panel_common::rtl(state) ? max.x - 8 - laid->width : min.x + 8;
  // Centred by height: a row from y 100 to 122 with text 16 high starts it at 103.
  uikit::draw_bidi_text(window, painter, *laid, ImVec2(x, (min.y + max.y - laid->height) / 2));
  // ImGui reports the second press of a double click as a click too, so this is tested first. The
  // first press has already applied the style; on a style that is not editable the second press
  // falls through and applies it again.
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && style_is_editable(paragraph, name)) {
    state.dialog = new_dialog(state, paragraph ? "paragraphStyleOptions" : "characterStyleOptions",
                              json::Value::object({{"name", name}}));
  } else if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    // Alt as the click had it: a control request's Alt-click never reaches
    // the toolkit's live modifiers.
    const std::optional<uikit::Modifiers> held = uikit::press_modifiers(window.frame_events());
    // The live Alt key is read just when the frame's events hold no press.
    run(state, style_apply_command(paragraph, name, held ? held->alt : ImGui::GetIO().KeyAlt));
  }
  // Must stay inside the row's pushed id, as the popup is opened and begun under the same name.
  if (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) ImGui::OpenPopup("style_menu");
  if (uikit::begin_context_menu(window, "style_menu")) {
    // The panel has set the vertical item spacing to 0 for its rows, which would squeeze the
    // menu's entries together.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, uikit::unpushed_item_spacing());
    show_style_context_menu(state, window, paragraph, name, current.name, groups);
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
  ImGui::PopID();
}

// The footer row: the hint, then the new style's button after it, from
// the right edge in Arabic and Hebrew.
void style_list_footer(AppState& state, uikit::Window& window, bool paragraph, const PanelColors& c) {
  const std::string_view hint = tr(state, "\u2325-click clears overrides");
  const uikit::TextFormat hint_format = text_format(10.5f, c.dim);
  RowCursor footer(state);
  // The same height is reserved below the list by show_style_list_panel, so the two expressions
  // must change together.
  const float line = std::max(ImGui::GetFrameHeight(), 20.0f);
  footer.next(panel_common::laid_width(window, hint, hint_format));
  ImGui::AlignTextToFramePadding();
  // A label: what the pointer did over it is not asked.
  (void)bidi_label(window, hint, hint_format);
  // The 20 is the size passed to the button below.
  footer.next(20, 8);
  const IconButtonResponse add =
      named_icon_button(window, paragraph ? "pstyles.new" : "cstyles.new", "plus", false,
                  tr(state, "Create New Style from Selection"), 20);
  footer.end(line);
  if (add.clicked)
    (void)run_command_from_gui(state, paragraph ? "style.paragraph.create" : "style.character.create",
                               json::Value::object({{"name", new_object_name(state, paragraph ? "Paragraph Style 1" : "Character Style 1")},
                                                    {"fromSelection", true}}));
}

}  // namespace

void show_style_list_panel(AppState& state, uikit::Window& window, bool paragraph) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return;
  // The document is held while its names are copied. Rows then work from the copies, so a command
  // run by a click midway leaves the rest of this frame's list unchanged.
  const std::shared_ptr<const doc::Document> document = slot->document;
  const PanelColors c = panel_colors(window);
  std::vector<std::string> names;
  if (paragraph)
    for (const auto& style : document->styles->paragraph) names.push_back(style.name);
  else
    for (const auto& style : document->styles->character) names.push_back(style.name);
  const CurrentStyle current = current_style(query_selection_type_attrs(state), paragraph);
  // A label: what the pointer did over it is not asked.
  (void)panel_common::line_label(state, window, style_header_text(state.ui.language, current), text_format(11, c.weak));
  const std::vector<std::string> groups = style_group_names(names);
  // Rows touch, so the pointer crosses no dead gap between them. The horizontal spacing is kept.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  // The styles scroll above the footer, which stays in view.
  list_above_footer(window, paragraph ? "pstyles_list" : "cstyles_list", 6 + std::max(ImGui::GetFrameHeight(), 20.0f),
                    [&] {
                      uikit::describe_window(window.widget_store(), uikit::kind::list(),
                                             tr(state, paragraph ? "Paragraph Styles" : "Character Styles"));
                      // The ungrouped section has no heading and so cannot be collapsed; a
                      // collapsed group skips its rows entirely.
                      for (const StyleSection& section : style_sections(names, paragraph)) {
                        // A group's heading, its name shaped as the rows
                        // are; each panel kind keeps its own open state
                        // for a group name.
                        if (section.group &&
                            !collapsing_heading(window, style_group_heading_id(paragraph, *section.group),
                                                *section.group, true, right_to_left_language(state.ui.language)))
                          continue;
                        // Rows receive the full name, since commands and the comparison with the
                        // current style need the group part as well.
                        for (const std::string& name : section.names)
                          show_style_row(state, window, paragraph, name, current, groups, c);
                      }
                    });
  // With a frame height of 19, the list leaves 26 free: these 6 and the footer's 20. Drawn while
  // the spacing is still 0, so that nothing is added to the sum.
  ImGui::Dummy(ImVec2(1, 6));
  ImGui::PopStyleVar();
  style_list_footer(state, window, paragraph, c);
}

void install_style_panels(AppState& state) {
  // The body uses the state handed to it at drawing time and captures nothing from the installer.
  docking::register_panel_body(state, "paragraphStyles", [](AppState& state, uikit::Window& window, std::string_view) {
    show_style_list_panel(state, window, true);
  });
  docking::register_panel_body(state, "characterStyles", [](AppState& state, uikit::Window& window, std::string_view) {
    show_style_list_panel(state, window, false);
  });
}

}  // namespace qw::desktop::styles
