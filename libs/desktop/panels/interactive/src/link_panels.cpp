// The hyperlinks, bookmarks and articles panels: lists of the document's
// links, outline entries and reading-order articles, with the commands that
// make, visit and remove them.
#include <array>
#include <string>
#include <string_view>

#include <imgui.h>

#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::interactive {

using namespace kit;

json::Value hyperlink_create_params(std::string_view buffer) {
  if (buffer.size() >= 7 && buffer.starts_with("mailto:"))
    return json::Value::object({{"email", std::string(buffer.substr(7))}});
  return json::Value::object({{"url", std::string(buffer)}});
}

namespace {

// One destination's data by its kind: "hyperlink.list" writes a
// destination as {"kind": "url", "value": ...}; {"url": ...} reads the same.
const json::Value* destination_member(const json::Value& dest, std::string_view kind) {
  // A direct key wins over the tagged form. The result points into dest, so it must not outlive
  // it; null means the destination is of another kind.
  if (const json::Value* member = dest.find(kind)) return member;
  const json::Value* tag = dest.find("kind");
  const std::string* name = tag ? tag->as_string() : nullptr;
  return name && *name == kind ? dest.find("value") : nullptr;
}

}  // namespace

// Tries url, then email, then page; a member of the wrong type falls through to the next. Anything
// unrecognised is shown as compact JSON, so the tooltip still says something.
std::string hyperlink_destination_text(const json::Value& dest) {
  if (dest.is_object()) {
    const json::Value* url = destination_member(dest, "url");
    if (const std::string* text = url ? url->as_string() : nullptr) return *text;
    const json::Value* email = destination_member(dest, "email");
    if (const std::string* text = email ? email->as_string() : nullptr) return "mailto:" + *text;
    // Pages are stored from zero: a value of 0 reads "Page 1".
    if (const json::Value* page = destination_member(dest, "page"))
      if (std::optional<std::uint64_t> n = page->get_u64()) return "Page " + std::to_string(*n + 1);
  }
  return json::to_compact(dest).value_or("null");
}

void show_hyperlinks_panel(AppState& state, uikit::Window& window) {
  const ImU32 weak = weak_text(window);
  // Held by reference under a key of the window, because this function runs anew for each frame
  // and a local string would lose what was typed.
  std::string& url = kept_text(window, "new_hyperlink_url", "https://");
  const bool can_create = has_text_range(state) || has_selected_objects(state);

  const std::string_view caption = tr(state, "New");
  // Filled in by the second row item's closure while the row is drawn, so it may be read only
  // after wrapping_row returns.
  WidgetResponse create;
  // From the reading edge: the address, then New.
  const std::array<RowItem, 2> address_row = {
      RowItem{170, [&] { text_field(window, "new_hyperlink_url", uikit::AccessibleName(tr(state, "URL")), url, 170); }},
      RowItem{push_button_width(window, caption), [&] {
                create = push_button(window, "hyperlinks_new", caption, can_create);
                if (can_create) tooltip(window, create, tr(state, "Hyperlink from the selected text or frames"));
              }}};
  wrapping_row(state, address_row);
  // Unlike the other commands of this panel, a failure here is reported in the status, since the
  // typed address is free text.
  if (create.clicked)
    status_on_failure(state, run_command_from_gui(state, "hyperlink.create", hyperlink_create_params(url)),
                      "Hyperlinks: ");
  separator_line(window);

  // The optional owns the list and entries points into it, so it has to stay alive for the whole
  // loop. Commands run inside the loop do not change this frame's rows.
  const std::optional<json::Value> list = document_query(state, window, "hyperlink.list");
  const json::Array* entries = list ? list->as_array() : nullptr;
  if (!entries || entries->empty()) {
    // Wrapped at the panel's width: a narrow panel cut it off.
    show_mixed_direction_label(window, {}, tr(state, "No hyperlinks. Select text or a frame, type a URL and click New."),
               text_format(11, weak), reading_start(right_to_left_language(state.ui.language)));
    return;
  }
  int row = 0;
  for (const json::Value& entry : *entries) {
    // Every row uses the same popup name, "hyperlink_menu"; the pushed row number keeps their
    // ImGui ids apart. Each pass must reach the matching PopID.
    ImGui::PushID(row);
    const json::Value id = member(entry, "id");
    // Measured before the name button is drawn, because drawing it moves the cursor and would
    // change the edge that Delete is aligned to.
    const float row_right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const WidgetResponse name =
        push_button(window, "hyperlink:" + std::to_string(row), text_of(entry.find("name")), true, true);
    tooltip(window, name, hyperlink_destination_text(member(entry, "dest")));
    if (name.clicked) (void)run_command_from_gui(state, "hyperlink.goToSource", json::Value::object({{"id", id}}));
    // The id goes out as listed: a number stays a number.
    float right = row_right;
    if (right_aligned_button(window, "hyperlink_delete:" + std::to_string(row), tr(state, "Delete"), right).clicked)
      (void)run_command_from_gui(state, "hyperlink.delete", json::Value::object({{"id", id}}));
    // The secondary click opens the popup once; the begin call below runs in each frame so that
    // the menu stays drawn while it is open.
    if (name.secondary) ImGui::OpenPopup("hyperlink_menu");
    if (uikit::begin_context_menu(window, "hyperlink_menu")) {
      if (context_menu_action(window, "hyperlink_menu.delete", tr(state, "Delete"),
                              right_to_left_language(state.ui.language))) {
        (void)run_command_from_gui(state, "hyperlink.delete", json::Value::object({{"id", id}}));
        ImGui::CloseCurrentPopup();
      }
      // ImGui wants EndPopup only when the begin call returned true, so it stays inside this
      // block.
      ImGui::EndPopup();
    }
    ImGui::PopID();
    ++row;
  }
}

// Takes a zero-based index. With no document, or with absolute numbering preferred, index 4 gives
// "5"; otherwise the document's own page numbering decides the text.
std::string bookmark_page_text(const AppState& state, std::size_t page_index) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document || state.engine.prefs.absolute_page_numbers) return std::to_string(page_index + 1);
  return doc::format_page_number(*slot->document, page_index);
}


void show_bookmarks_panel(AppState& state, uikit::Window& window) {
  const ImU32 weak = weak_text(window);
  if (panel_common::line_push_button(state, window, "bookmarks_new", tr(state, "New Bookmark for This Page")).clicked) {
    // The view reports a zero-based page and "bookmark.add" is sent a one-based one: page 2 goes
    // out as 3. With no page in view the first page is used.
    const std::optional<std::uint64_t> page = page_at_view_center(state);
    (void)run_command_from_gui(state, "bookmark.add", json::Value::object({{"page", page ? *page + 1 : 1}}));
  }
  separator_line(window);
  const std::optional<json::Value> list = document_query(state, window, "bookmark.list");
  const json::Array* entries = list ? list->as_array() : nullptr;
  if (!entries || entries->empty()) {
    panel_common::edge_text(state, window, tr(state, "No bookmarks. They become the PDF outline."),
                            text_format(11, weak));
    return;
  }
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const json::Value& entry = (*entries)[i];
    ImGui::PushID(static_cast<int>(i));
    // Zero-based, as bookmark_page_text and center_view_on_page take it. A missing or unreadable
    // page counts as the first one.
    const std::size_t page = member(entry, "page").get_u64().value_or(0);
    const float row_right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const WidgetResponse name =
        push_button(window, "bookmark:" + std::to_string(i), text_of(entry.find("name")), true, true);
    tooltip(window, name, std::string(tr(state, "Page")) + " " + bookmark_page_text(state, page));
    if (name.clicked) center_view_on_page(state, page);
    float right = row_right;
    // Bookmarks are deleted by their position in the list, where hyperlinks go by id and articles
    // by name. The index must therefore come from the list as queried, without sorting or
    // filtering the rows.
    if (right_aligned_button(window, "bookmark_delete:" + std::to_string(i), tr(state, "Delete"), right).clicked)
      (void)run_command_from_gui(state, "bookmark.delete", json::Value::object({{"index", i}}));
    ImGui::PopID();
  }
}

void show_articles_panel(AppState& state, uikit::Window& window) {
  const ImU32 weak = weak_text(window);
  // One test serves both New and the Add button of each row, as both commands work on the current
  // selection.
  const bool selection = has_selected_objects(state);
  if (panel_common::line_push_button(state, window, "articles_new", tr(state, "New Article from Selection"), selection)
          .clicked)
    (void)run_command_from_gui(state, "article.new", json::Value::empty_object());
  separator_line(window);
  const std::optional<json::Value> list = document_query(state, window, "article.list");
  const json::Array* entries = list ? list->as_array() : nullptr;
  if (!entries || entries->empty()) {
    panel_common::edge_text(state, window, tr(state, "No articles: exports follow page order."), text_format(11, weak));
    return;
  }
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const json::Value& entry = (*entries)[i];
    ImGui::PushID(static_cast<int>(i));
    const std::string name = text_of(entry.find("name"));
    // Kept in a named local because the array pointer taken below looks into it. A missing or
    // malformed list counts as 0 objects.
    const json::Value items = member(entry, "items");
    const std::size_t count = items.is_array() ? items.as_array()->size() : 0;
    // An article without the flag counts as exported, so its box starts ticked.
    bool exported = member(entry, "export").get_bool().value_or(true);
    const float row_right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    // The article's name is the box's own label, as a person reads the
    // row and assistive technology names the box (it had no name).
    const WidgetResponse box = check_box(window, "article_export:" + std::to_string(i), exported, name);
    tooltip(window, box, tr(state, "Include when exporting"));
    // The box has already flipped the local flag, so the command carries the new value. The
    // article is found by its name.
    if (box.changed)
      (void)run_command_from_gui(state, "article.options",
                                 json::Value::object({{"name", name}, {"export", exported}}));
    ImGui::SameLine();
    caption_label(window, translate_with_count(state.ui.language, "objects", count), 10.5f, weak);
    float right = row_right;
    // Add stands left of Delete: both wrap where the count reaches under Add.
    const float add_width = push_button_width(window, tr(state, "Add")) + 4;
    // Delete is drawn first, at the far edge, but is told how much room Add needs: an Add button
    // 40 wide reserves 44. Without it Delete could stay on the line while Add no longer fits.
    if (right_aligned_button(window, "article_delete:" + std::to_string(i), tr(state, "Delete"), right, true, add_width)
            .clicked)
      (void)run_command_from_gui(state, "article.delete", json::Value::object({{"name", name}}));
    // Uses the same edge variable as Delete, which is how Add comes to stand beside it; drawing
    // the two in the other order would swap their places.
    const WidgetResponse add = right_aligned_button(window, "article_add:" + std::to_string(i), tr(state, "Add"), right, selection);
    if (selection) tooltip(window, add, tr(state, "Add the selection"));
    if (add.clicked) (void)run_command_from_gui(state, "article.add", json::Value::object({{"name", name}}));
    ImGui::PopID();
  }
}

}  // namespace qw::desktop::interactive
