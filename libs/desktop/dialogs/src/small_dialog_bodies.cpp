// The bodies of the one-field dialogs (Go to Page, Ruby, New Workspace)
// and of Update Link.
#include <imgui.h>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"

namespace qw::desktop {

namespace {

void field_row(DialogFrame& frame, std::string_view label, std::string_view key, float width) {
  dialog_label(frame, label);
  ImGui::SameLine();
  edit_json_text_field(frame, key, width);
}

}  // namespace

void show_go_to_page_body(DialogFrame& frame) { field_row(frame, "Page", "page", 80); }

void show_ruby_body(DialogFrame& frame) {
  field_row(frame, "Ruby:", "text", 200);
  dialog_note(frame, tr(frame, "Set over the selected text; empty removes it."));
}

void show_new_workspace_body(DialogFrame& frame) {
  field_row(frame, "Name:", "name", 220);
  dialog_note(frame, tr(frame, "Saves which bars show and where the panels are."));
}

// Names the link being updated: the target's name, else its path.
void show_update_link_body(DialogFrame& frame) {
  dialog_label(frame, "Update the link to the file as it is now?");
  const json::Value& target = frame.dialog.fields["target"];
  std::string named = json_field_text(target, "name");
  if (named.empty()) named = json_field_text(target, "path");
  if (!named.empty()) dialog_note(frame, named);
}

}  // namespace qw::desktop
