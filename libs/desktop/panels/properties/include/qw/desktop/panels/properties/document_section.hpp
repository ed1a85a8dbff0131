#pragma once
// The Properties panel's body while nothing is selected: the page size and
// orientation, the page count, facing pages, the margins of the page in
// view, page navigation and the view toggles. What its fields turn into is
// kept in plain functions so it is tested without a window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/pickers.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// The page count typed as `typed` for a document of `count` pages: rounded
// (halves away from zero), held to 1 to 9999.
std::uint64_t typed_page_count(double typed);
// The command that makes the document `typed` pages long: pages inserted
// after the last or the last pages deleted; none when the count stays.
std::optional<PickedCommand> page_count_command(std::uint64_t count, double typed);

// Margins typed into one field (0 top, 1 bottom, 2 outside, 3 inside):
// all four when linked, else that one with the others kept.
doc::Margins edited_margins(const doc::Margins& page, int field, double value, bool linked);

// Opens the Document Setup dialog filled from the document; installed in
// the state by the program (the dialogs sit beside the panels).
using DialogOpener = void (*)(AppState&);
void set_document_setup_opener(AppState& state, DialogOpener opener);
void open_document_setup(AppState& state);

void show_document_section(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
