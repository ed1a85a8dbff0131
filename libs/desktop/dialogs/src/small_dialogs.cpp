// The small dialogs whose whole behaviour is their OK: alert, ruby, go to
// page, PDF layers, new workspace, update link, and the
// find/change and find font dialogs' OK.
#include <imgui.h>

#include <string>

#include "builtin_kinds.hpp"
#include "dialog_bodies.hpp"
#include "find_change_scope.hpp"
#include "qw/base/replace.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/link_updates.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/engine/page_refs.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

CommandOutcome commit_alert(AppState&, DialogState) { return json::Value(); }

// The alert says what went wrong: the file's name, then the reason, wrapped
// to the dialog's width.
void show_alert_body(DialogFrame& frame) {
  const std::string file = json_field_text(frame.dialog.fields, "file");
  // The reason in the interface's language where the tables have it.
  const std::string message = translate_message(frame.state.ui.language, json_field_text(frame.dialog.fields, "message"));
  // The name in semibold 13 points, kept in its own order, and cut with
  // "…" where it is longer than the dialog (whole on hover).
  if (!file.empty()) {
    const std::string name = uikit::isolate_rtl_text(file);
    const uikit::TextFormat format = semibold_format(13, ImGui::GetColorU32(ImGuiCol_Text));
    // Mirrored, it ends at the right edge, where the sentence under it
    // starts, and reads in its own direction there.
    if (frame.mirrored) {
      const float width = uikit::layout_bidi_text(frame.window, name, format)->width;
      const float room = ImGui::GetContentRegionAvail().x;
      if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - width);
    }
    const WidgetResponse shown = bidi_label(frame.window, name, format, true);
    uikit::region({.name = "dialog_file", .label = file, .value = file}, shown.min, shown.max);
    ImGui::Dummy(ImVec2(0, 4));
  }
  if (message.empty()) return;
  // Mirrored, it is wrapped from the right edge.
  if (frame.mirrored) {
    dialog_wrapped_text(frame, message, "dialog_message");
    return;
  }
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + frame.width);
  if (has_arabic_text(message)) dialog_text(frame, message, "dialog_message");
  else uikit::text({.name = "dialog_message", .value = message}, message);
  ImGui::PopTextWrapPos();
}

// The question of closing a document with unsaved changes, naming it.
// The name keeps its own direction, so an English name leaves an Arabic
// sentence reading from the right. Each language's sentence quotes the
// name in its own marks („…“, «…», 「…」): the name goes in bare.
void show_close_document_body(DialogFrame& frame) {
  std::string title = shown_document_title(frame.state.ui.language, json_field_text(frame.dialog.fields, "title"));
  if (frame.mirrored) title = "\u2068" + title + "\u2069";
  std::string message = tr(frame, "\u201c{}\u201d has changes that are not saved. Save them before closing?");
  dialog_wrapped_text(frame, fill_placeholder(std::move(message), "", title), "dialog_message");
}

CommandOutcome commit_ruby(AppState& state, DialogState dialog) {
  return run_command_from_gui(state, "type.ruby", json::Value::object({{"text", json_field_text(dialog.fields, "text")}}));
}

CommandOutcome commit_go_to_page(AppState& state, DialogState dialog) {
  const std::string page = dialog.fields.find("page") ? json_field_text(dialog.fields, "page") : std::string("1");
  std::optional<std::size_t> index = engine::parse_page_reference(state.engine, page);
  if (!index) return fail("no page \"" + page + "\"");
  center_view_on_page(state, *index);
  return json::Value();
}

// Saves or discards the document and closes it; while quitting, the answer
// goes to the quit confirmation.
CommandOutcome commit_close_document_dialog(AppState& state, DialogState dialog) {
  const bool discard = get_json_field_as_bool(dialog.fields, "discard");
  if (!dialog.fields["uid"].is_u64()) {
    if (get_json_field_as_bool(dialog.fields, "quitting"))
      return fail(std::string("Missing document in quit confirmation"));
    return json::Value();
  }
  state.dialog = std::move(dialog);
  return commit_close_document(state, discard);
}

CommandOutcome commit_layer_options(AppState& state, DialogState dialog) {
  json::Value hidden = json::Value::empty_array();
  for (json::Value& name : hidden_layer_names(dialog.fields["layers"])) hidden.push(std::move(name));
  return run_command_from_gui(state, "object.layerOptions", json::Value::object({{"hidden", std::move(hidden)}}));
}

CommandOutcome commit_new_workspace(AppState& state, DialogState dialog) {
  return run_command_from_gui(state, "window.newWorkspace",
                              json::Value::object({{"name", json_field_text(dialog.fields, "name")}}));
}

CommandOutcome commit_update_link(AppState& state, DialogState dialog) {
  const json::Value* target = dialog.fields.find("target");
  return run_links_update(state, target ? *target : json::Value::empty_object());
}

CommandOutcome commit_find_change(AppState& state, DialogState dialog) {
  CommandOutcome outcome = json::Value();
  if (!get_json_field_as_bool(dialog.fields, "objectMode"))
    outcome = run_command_from_gui(state, "find.change", build_find_change_query(dialog));
  state.engine.find_state.reset();
  return outcome;
}

CommandOutcome commit_find_font(AppState& state, DialogState dialog) {
  const std::string family = json_field_text(dialog.fields, "family");
  const std::string to_family = json_field_text(dialog.fields, "toFamily");
  if (family.empty() || to_family.empty()) return json::Value();
  return run_command_from_gui(state, "font.replace",
                              json::Value::object({{"family", family},
                                                   {"style", json_field_text(dialog.fields, "style")},
                                                   {"toFamily", to_family},
                                                   {"toStyle", json_field_text(dialog.fields, "toStyle")}}));
}

}  // namespace

std::vector<DialogKind> small_dialog_kinds() {
  std::vector<DialogKind> kinds;
  DialogKind alert = make_dialog_kind("alert", "", commit_alert, show_alert_body);
  alert.title_of = [](const AppState&, const DialogState& d) { return json_field_text(d.fields, "title"); };
  alert.cancel_button = false;
  alert.width = 440;
  kinds.push_back(std::move(alert));
  kinds.push_back(make_dialog_kind("ruby", "Ruby", commit_ruby, show_ruby_body));
  DialogKind go = make_dialog_kind("goToPage", "Go to Page", commit_go_to_page, show_go_to_page_row);
  go.defaults = json::Value::object({{"page", "1"}});
  kinds.push_back(std::move(go));
  DialogKind close = make_dialog_kind("closeDocument", "Unsaved Changes", commit_close_document_dialog,
                                       show_close_document_body);
  close.ok_label = "  Save  ";
  close.dont_save_button = true;
  close.width = 380;
  kinds.push_back(std::move(close));
  kinds.push_back(make_dialog_kind("layerOptions", "Object Layer Options", commit_layer_options,
                                   show_layer_options_body));
  kinds.push_back(make_dialog_kind("newWorkspace", "New Workspace", commit_new_workspace, show_new_workspace_body));
  DialogKind update = make_dialog_kind("updateLink", "Update Link", commit_update_link, show_update_link_body);
  update.ok_label = "  Update  ";
  update.width = 380;
  kinds.push_back(std::move(update));
  DialogKind find = make_dialog_kind("findChange", "Find/Change", commit_find_change, show_find_change_body);
  // The story searched is checked by the search itself; the object page's
  // kind and fills are held once a person picks them.
  find.read_when_given = json::Value::object({{"story", json::Value()}, {"objectMode", false}, {"objKind", ""},
                                              {"objFill", ""}, {"objChangeFill", ""}});
  kinds.push_back(std::move(find));
  DialogKind fonts = make_dialog_kind("findFont", "Find/Replace Font", commit_find_font, show_find_font_dialog_body);
  kinds.push_back(std::move(fonts));
  return kinds;
}

}  // namespace qw::desktop
