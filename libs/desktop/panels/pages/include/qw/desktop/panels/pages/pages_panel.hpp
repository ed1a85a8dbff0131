#pragma once
// The pages panel: the active document's parent spreads, one row each, then
// its spreads as rows of page thumbnails, and a footer with the counts and
// the page buttons. A click goes to a page, a double click on a parent row
// edits the parents, parents and pages are dragged onto pages, and a
// secondary click opens the page menu. Everything it changes goes through
// the interface's command path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/document.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::pages {

// A command a panel row or menu entry asks for.
struct PanelCommand {
  std::string id;
  json::Value params;
  bool operator==(const PanelCommand&) const = default;
};

// One row of the parent list: "[None]" first, then each parent spread as
// prefix-name.
struct ParentEntry {
  std::string label;
  std::optional<std::string> prefix;
  std::size_t page_count = 1;
  bool operator==(const ParentEntry&) const = default;
};
std::vector<ParentEntry> parent_entries(const doc::Document& document);
// The row's label as the interface shows it: "[None]" and the name a new
// parent is given in the interface's language.
std::string shown_parent_label(std::string_view language, const ParentEntry& entry);

// What a drag in the panel carries.
struct PageDragPayload {
  enum class Kind : std::uint8_t { page, parent, no_parent };
  Kind kind = Kind::page;
  std::size_t page = 0;  // absolute index, for a page
  std::string prefix;    // for a parent
  bool operator==(const PageDragPayload&) const = default;
};
// The payload as the toolkit's drag slot holds it, and back (none for bytes
// of another kind).
std::string encode_page_payload(const PageDragPayload& payload);
std::optional<PageDragPayload> decode_page_payload(std::string_view bytes);

// The command a payload dropped on page `target` issues: a move, a copy of
// a one-page spread with Alt, or a parent applied; none for a page dropped
// on itself.
std::optional<PanelCommand> page_drop_command(const doc::Document& document, const PageDragPayload& payload,
                                              std::size_t target, bool alt);

// The spread holding absolute page `page`, with the absolute index of its
// first page; none past the last page.
struct SpreadOfPage {
  std::size_t spread = 0;
  std::size_t first_page = 0;
  bool operator==(const SpreadOfPage&) const = default;
};
std::optional<SpreadOfPage> spread_of_page(const doc::Document& document, std::size_t page);
std::size_t document_page_count(const doc::Document& document);

// The one scale of every spread row: the default page 37 points high,
// unless the tallest page would pass 66.6.
double page_thumbnail_scale(const doc::Document& document);
// A spread row's height at that scale (39.25 for a spread without pages).
double spread_row_height(const doc::Spread& spread, double scale);
// The spread x placed at the row's centre: the first right page's x, the
// right edge of left pages, else the middle of the pages.
double spread_spine(const doc::Spread& spread);

// ---- the page menu ----

struct PageMenuEntry {
  enum class Kind : std::uint8_t {
    command,        // runs `command`
    dialog,         // opens the dialog `command.id` with `command.params` as its fields
    separator,
    apply_parent,   // the "Apply Parent to Pages" submenu
    parent_pages,   // the "Parent Pages" submenu
    shuffle,        // the check box; `command` is what toggling it runs
    add_to_previous,
  };
  Kind kind = Kind::command;
  std::string label;  // English
  PanelCommand command;
  bool checked = false;
  bool operator==(const PageMenuEntry&) const = default;
};
// The entries of the menu of page `page` in spread `spread`.
std::vector<PageMenuEntry> page_menu_entries(const doc::Document& document, std::size_t page, std::size_t spread);
std::vector<PageMenuEntry> apply_parent_entries(const doc::Document& document, std::size_t page);
std::vector<PageMenuEntry> parent_pages_entries(std::size_t page);

// Draws the menu (inside a popup the caller opened); an entry that acts
// closes the popup.
void show_page_menu(AppState& state, uikit::Window& window, const doc::Document& document, std::size_t page,
                    std::size_t spread);
// The menu for the page at the view's centre (page 0 without a view);
// nothing when no document is active or no spread holds that page.
void show_pages_panel_menu(AppState& state, uikit::Window& window);

// ---- the panel ----

// Once a frame while the panel is shown.
void show_pages_panel(AppState& state, uikit::Window& window);
// Registers the panel body for "pages".
void install_pages_panel(AppState& state);

}  // namespace qw::desktop::pages
