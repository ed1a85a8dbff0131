// The panel families' bodies, menus and services, installed once at start-up.
// Each family has one line here (keep them in the order of the folders).
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/dialogs/document_dialogs.hpp"
#include "qw/desktop/panels/area/document_area.hpp"
#include "qw/desktop/panels/area/story_editor.hpp"
#include "qw/desktop/panels/book/book_panels.hpp"
#include "qw/desktop/panels/glyphs/glyphs_panel.hpp"
#include "qw/desktop/panels/datamerge/data_merge_panel.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/panels/layers/layers_panel.hpp"
#include "qw/desktop/panels/menus/bar_menus.hpp"
#include "qw/desktop/panels/notes/notes_panel.hpp"
#include "qw/desktop/panels/pages/pages_panel.hpp"
#include "qw/desktop/panels/properties/install.hpp"
#include "qw/desktop/panels/registry/panel_hosts.hpp"
#include "qw/desktop/panels/styles/style_panels.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"
#include "qw/desktop/panels/table/install.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"

namespace qw::desktop {

// Hands the one application state to every panel family in turn, so that each can hook itself into
// it. The calls run in sequence on the calling thread and report nothing back, so a family left
// out here is simply not installed by this function. Some installers live in a namespace of their
// own and others directly in qw::desktop, hence the mixed qualifiers.
void install_panel_families(AppState& state) {
  area::install_document_area(state);
  area::install_story_editor(state);
  install_book_panel_family(state);
  install_glyphs_panel_family(state);
  datamerge::install_data_merge_panel(state);
  interactive::install_interactive_panels(state);
  layers::install_layers_panel(state);
  install_bar_menus(state);
  install_notes_panel_family(state);
  pages::install_pages_panel(state);
  // The one installer with a second argument: the function that opens the document setup dialog is
  // passed in, which joins the properties family to the dialogs at this point.
  properties::install_properties_panels(state, {.open_document_setup = open_document_setup_dialog});
  panels::install_panel_hosts(state);
  styles::install_style_panels(state);
  panels::install_swatches_family(state);
  install_table_panel_family(state);
  typography::install_type_panels(state);
}

}  // namespace qw::desktop
