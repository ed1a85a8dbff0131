// The bodies of the one-field dialogs (Go to Page, Ruby, New Workspace)
// and of Update Link.
#include <imgui.h>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/base/replace.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/widget_rects.hpp"

namespace qw::desktop {

namespace {

void field_row(DialogFrame& frame, std::string_view label, std::string_view key, float width) {
  dialog_label_line(frame, key, label,
                    [&](const uikit::AccessibleName& heard) { edit_json_text_field(frame, key, heard, width); });
}

void show_ruby_row(DialogFrame& frame) { field_row(frame, "Ruby:", "text", 200); }

void show_workspace_name_row(DialogFrame& frame) { field_row(frame, "Name:", "name", 220); }

}  // namespace

void show_go_to_page_row(DialogFrame& frame) { field_row(frame, "Page", "page", 80); }

void show_ruby_body(DialogFrame& frame) {
  show_ruby_row(frame);
  dialog_note(frame, tr(frame, "Set over the selected text; empty removes it."), 11);
}

void show_new_workspace_body(DialogFrame& frame) {
  show_workspace_name_row(frame);
  dialog_note(frame, tr(frame, "Saves which bars show and where the panels are."), 10.5f);
}

// Warns that updating replaces the edits made in the layout, naming the
// files whose links are updated.
void show_update_link_body(DialogFrame& frame) {
  std::string files = "\u201c" + json_field_text(frame.dialog.fields, "files") + "\u201d";
  if (frame.mirrored) files = "\u2068" + files + "\u2069";
  // The quotation marks round the placeholder go with it: the name comes
  // with its own.
  const std::string message = replace_all(
      tr(frame, "\u201c{}\u201d has been edited in this layout. Updating replaces those edits with the text from the file."),
      "\u201c{}\u201d", files);
  dialog_wrapped_text(frame, message, "dialog_message");
}

}  // namespace qw::desktop
