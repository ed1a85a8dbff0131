/*
 * Lists the menu items in a searchable dialog, with a check box on each row that shows or hides
 * the item. Each frame show_body draws the query field and hands its lower-cased text to
 * show_menu_visibility_rows, which draws rows from a cache kept in the application state. A click
 * changes no row directly: it runs window.hideMenuItem once the list is drawn, and the rows are
 * rebuilt when the hidden list is next found to differ. Items are identified by untranslated
 * paths, whatever language the rows are shown in.
 */
#include "qw/desktop/actions/menu_customization.hpp"

#include <imgui.h>

#include <algorithm>

#include "qw/desktop/actions/command_search.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// The rows of the last query, hidden list and language, kept in the state: the menu
// bar has some four hundred items, lower-cased twice each, and the list is
// drawn every frame.
struct MenuVisibilityCache {
  // Shared ownership keeps the last list alive, so its address can't be reused by a new list and
  // pass for unchanged.
  std::shared_ptr<const std::vector<Menu>> menus;
  std::string query, language;
  std::vector<std::string> hidden;
  std::vector<MenuVisibilityRow> rows;
};

// The reference points into the cache and its rows last only until a later call rebuilds them;
// copy whatever must outlive that.
const std::vector<MenuVisibilityRow>& cached_rows(AppState& state, const std::string& lower_query) {
  MenuVisibilityCache& cache = state.layer_services.get<MenuVisibilityCache>();
  std::shared_ptr<const std::vector<Menu>> menus = menus_for(state);
  // Menus are compared by pointer, not content. Any new input to menu_visibility_rows must be
  // compared here and stored below, or the dialog shows stale rows.
  if (!cache.menus || menus != cache.menus || cache.query != lower_query || cache.hidden != state.ui.hidden_menu_items ||
      cache.language != state.ui.language) {
    // Must come before the move below, which leaves `menus` null.
    cache.rows = menu_visibility_rows(*menus, lower_query, state.ui.hidden_menu_items, state.ui.language);
    cache.menus = std::move(menus);
    cache.query = lower_query;
    cache.language = state.ui.language;
    cache.hidden = state.ui.hidden_menu_items;
  }
  return cache.rows;
}

void show_body(DialogFrame& frame) {
  // Heard by its hint, as no label stands beside it.
  edit_json_text_field(frame, "query", dialog_heard(frame, "Search menus"), 260, tr(frame, "Search menus"));
  show_menu_visibility_rows(frame, lower_case(json_field_text(frame.dialog.fields, "query")));
}

}  // namespace

namespace {

// The menu path of an item as the row shows it, its titles in `language`.
std::string shown_menu_path(std::string_view language, std::string_view menu) {
  std::string out;
  // Translates one title at a time, keeping the slashes: for "File/Export" the slash at 4 ends
  // "File", then the search from 5 finds none and the rest, "Export", closes the path.
  for (std::size_t start = 0;;) {
    const std::size_t slash = menu.find('/', start);
    out += shown_command_label(language, menu.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return out;
    out += '/';
    start = slash + 1;
  }
}

}  // namespace

std::vector<MenuVisibilityRow> menu_visibility_rows(const std::vector<Menu>& menus, std::string_view lower_query,
                                                    const std::vector<std::string>& hidden, std::string_view language) {
  std::vector<MenuVisibilityRow> out;
  for (auto& [menu, label] : list_menu_items(menus)) {
    // A row stays if the query matches either the stored words or the shown ones, so an
    // untranslated name is still found in a translated interface.
    if (!matches_search_text(lower_query, menu, label) &&
        !matches_search_text(lower_query, shown_menu_path(language, menu), shown_command_label(language, label)))
      continue;
    // Joined before `menu` and `label` are moved into the row. The hidden list is matched against
    // this exact text.
    std::string key = menu + "/" + label;
    const bool visible = std::find(hidden.begin(), hidden.end(), key) == hidden.end();
    out.push_back({std::move(menu), std::move(label), std::move(key), visible});
  }
  return out;
}

// Menu "File/Export" with label "PDF" reads "File › Export › PDF" before translation; each part is
// translated by itself.
std::string menu_visibility_row_text(std::string_view language, const MenuVisibilityRow& row) {
  std::string out;
  std::string_view rest = row.menu;
  while (true) {
    const std::size_t slash = rest.find('/');
    out += translate_ui_text(language, rest.substr(0, slash));
    out += " \u203a ";
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return out + std::string(translate_ui_text(language, row.label));
}

void show_menu_visibility_rows(DialogFrame& frame, std::string_view lower_query) {
  const std::vector<MenuVisibilityRow>& rows = cached_rows(frame.state, std::string(lower_query));
  // A copy, so it doesn't depend on the cached rows while the command runs. Its `visible` is the
  // state before the click, which is why it is sent unchanged as `hidden`: a visible row (true)
  // becomes hidden.
  std::optional<MenuVisibilityRow> toggled;
  ImGui::BeginChild("##menu_rows", ImVec2(0, 320), true);
  // Only the rows scrolled into view have their text built and are drawn.
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(rows.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const MenuVisibilityRow& row = rows[static_cast<std::size_t>(i)];
      const std::string text = menu_visibility_row_text(frame.state.ui.language, row);
      // The check box writes to this local; the cached row keeps its old value.
      bool on = row.visible;
      ImGui::PushID(row.key.c_str());
      const std::string item = "##dialog_menu_item:" + row.key;
      // Shaped beside its box in Arabic, the row's text still names the box.
      if (dialog_check_box(frame, std::string_view(item).substr(2), text,
                           [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
                           return uikit::checkbox(as, heard, id.c_str(), &on);
                         }))
        toggled = row;
      ImGui::PopID();
    }
  ImGui::EndChild();
  // Run after the list is drawn: the hidden list the rows were made from
  // changes.
  if (toggled)
    (void)run_command_from_gui(frame.state, "window.hideMenuItem",
                               json::Value::object({{"item", toggled->key}, {"hidden", toggled->visible}}));
}

// Confirming has nothing left to apply, as each click has already run its command.
DialogKind menu_customization_dialog_kind() {
  DialogKind kind = make_dialog_kind("menus", "Menu Customization",
                                     [](AppState&, DialogState) -> CommandOutcome { return json::Value(); }, show_body);
  kind.defaults = json::Value::object({{"query", ""}});
  return kind;
}

}  // namespace qw::desktop
