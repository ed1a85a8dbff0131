#pragma once
// The bodies of the dialogs of this library, drawn inside the dialog
// window each frame.
#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

void show_new_document_dialog_body(DialogFrame& frame);
void show_document_setup_dialog_body(DialogFrame& frame);
void show_command_form_dialog_body(DialogFrame& frame);

}  // namespace qw::desktop

namespace qw::desktop {

void show_pdf_export_dialog_body(DialogFrame& frame);
void show_print_dialog_body(DialogFrame& frame);
void show_import_options_body(DialogFrame& frame);
void show_pdf_import_body(DialogFrame& frame);

}  // namespace qw::desktop

namespace qw::desktop {

// The fields only; the kinds' bodies add the live preview after them.
void show_margins_and_columns_groups(DialogFrame& frame);
void show_create_guides_groups(DialogFrame& frame);

}  // namespace qw::desktop

namespace qw::desktop {

void show_step_and_repeat_dialog_body(DialogFrame& frame);
void show_frame_size_body(DialogFrame& frame);
void show_fitting_options_body(DialogFrame& frame);
void show_polygon_settings_body(DialogFrame& frame);
void show_qr_code_body(DialogFrame& frame);
void show_insert_table_body(DialogFrame& frame);

}  // namespace qw::desktop

namespace qw::desktop {

void show_footnote_options_dialog_body(DialogFrame& frame);
void show_cross_reference_dialog_body(DialogFrame& frame);

}  // namespace qw::desktop

namespace qw::desktop {

void show_layer_options_body(DialogFrame& frame);

}  // namespace qw::desktop

namespace qw::desktop {

void show_find_change_body(DialogFrame& frame);
void show_hyphenation_exceptions_dialog_body(DialogFrame& frame);
void show_find_font_dialog_body(DialogFrame& frame);
// The "Replace With" rows of Find/Replace Font: the family from the font
// list, the style among that family's.
void show_font_replacement_section(DialogFrame& frame);
void show_toc_dialog_body(DialogFrame& frame);

}  // namespace qw::desktop

namespace qw::desktop {

void show_go_to_page_row(DialogFrame& frame);
void show_ruby_body(DialogFrame& frame);
void show_new_workspace_body(DialogFrame& frame);
void show_update_link_body(DialogFrame& frame);

}  // namespace qw::desktop
