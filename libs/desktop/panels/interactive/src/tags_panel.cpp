// The tags panel: the document's XML tags and structure, tagging the
// selection, the DTD and XML export and import.
#include <array>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::interactive {

using namespace kit;

std::string tag_color_bytes(const json::Value& color) {
  std::string bytes;
  if (!color.is_array()) return bytes;
  for (const json::Value& v : *color.as_array()) {
    const std::optional<std::uint64_t> n = v.get_u64();
    bytes.push_back(static_cast<char>(n ? (*n & 0xff) : 0));
  }
  return bytes;
}

std::string structure_row_text(const json::Value& element) {
  return "  <" + text_of(element.find("tag")) + "> " + first_characters(text_of(element.find("text")), 40);
}

namespace {

// How many DTDs Load DTD has loaded. The file dialog answers after the
// frame that asked, so a load is counted where it succeeds and each
// window's problems give way to it when they are next drawn.
struct DtdLoads {
  std::uint64_t count = 0;
};

// The last validation's problems, or none to show, and the loads they
// have seen.
struct DtdProblems {
  std::optional<std::vector<std::string>> problems;
  std::uint64_t loads_seen = 0;
};

DtdProblems& dtd_problems(uikit::Window& window) {
  return window.widget_store().get<DtdProblems>(static_cast<uikit::WidgetStore::Id>(ImHashStr("dtd_problems")));
}

// The problems, gone once a DTD loaded after them.
DtdProblems& current_dtd_problems(AppState& state, uikit::Window& window) {
  DtdProblems& kept = dtd_problems(window);
  if (const std::uint64_t loads = state.layer_services.get<DtdLoads>().count; kept.loads_seen != loads) {
    kept.problems.reset();
    kept.loads_seen = loads;
  }
  return kept;
}

// A name field and New, which makes a tag of the trimmed name.
void new_tag_row(AppState& state, uikit::Window& window) {
  std::string& name = kept_text(window, "new_tag_name");
  const std::string_view caption = tr(state, "New");
  bool create = false;
  // From the reading edge: the field, then New.
  const std::array<RowItem, 2> row = {
      RowItem{140, [&] { text_field(window, "new_tag_name", uikit::AccessibleName(tr(state, "New tag")), name, 140, tr(state, "New tag")); }},
      RowItem{push_button_width(window, caption),
                            [&] { create = push_button(window, "tags_new", caption).clicked; }}};
  wrapping_row(state, row);
  if (create) {
    const std::string trimmed(utf8::trim_white_space(name));
    if (!trimmed.empty()) {
      CommandOutcome r = run_command_from_gui(state, "xml.newTag", json::Value::object({{"name", trimmed}}));
      status_on_failure(state, r, "Tags: ");
      if (r) kept_text(window, "new_tag_name").clear();
    }
  }
}

// The document's tags: a colour chip, the name (a click tags the
// selection) and Delete in the name's context menu, which opens only while
// the name can tag something.
void tag_rows(AppState& state, uikit::Window& window, const json::Value& tags, bool text_range, bool can_tag) {
  const json::Value list = member(tags, "tags");
  if (list.is_array()) {
    int i = 0;
    for (const json::Value& tag : *list.as_array()) {
      ImGui::PushID(i);
      const std::string tag_name = text_of(tag.find("name"));
      // The 12-point square, centred on the row's buttons.
      const WidgetResponse chip = allocate_space(12, 20);
      const std::string rgb = tag_color_bytes(member(tag, "color"));
      if (rgb.size() == 3)
        ImGui::GetWindowDrawList()->AddRectFilled(
            ImVec2(chip.min.x, chip.min.y + 4), ImVec2(chip.max.x, chip.min.y + 16),
            IM_COL32(static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
                     static_cast<unsigned char>(rgb[2]), 0xff),
            2.0f);
      ImGui::SameLine();
      const WidgetResponse button = push_button(window, "tag:" + tag_name, tag_name, can_tag, true);
      if (can_tag) tooltip(window, button, tr(state, "Tag the selection"));
      if (button.clicked)
        (void)run_command_from_gui(state, text_range ? "xml.tagText" : "xml.tag",
                                   json::Value::object({{"tag", tag_name}}));
      if (can_tag && button.secondary) ImGui::OpenPopup("tag_menu");
      if (uikit::begin_context_menu(window, "tag_menu")) {
        if (context_menu_action(window, "tag_menu.delete", tr(state, "Delete"),
                                right_to_left_language(state.ui.language))) {
          (void)run_command_from_gui(state, "xml.deleteTag", json::Value::object({{"name", tag_name}}));
          ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
      }
      ImGui::PopID();
      ++i;
    }
  }
}

// Untag Selection (while something is selected) and Show Tag Markers.
void untag_and_markers_rows(AppState& state, uikit::Window& window, bool text_range, bool can_tag) {
  if (can_tag && panel_common::line_push_button(state, window, "tags_untag", tr(state, "Untag Selection")).clicked)
    (void)run_command_from_gui(state, text_range ? "xml.tagText" : "xml.tag", json::Value::object({{"tag", nullptr}}));
  bool markers = state.ui.tag_markers;
  if (panel_common::line_check_box(state, window, "tags_markers", markers, tr(state, "Show Tag Markers")).changed)
    (void)run_command_from_gui(state, "view.tagMarkers", json::Value::object({{"on", markers}}));
}

// The structure: the root's name and a row per element, which selects it.
void structure_rows(AppState& state, uikit::Window& window) {
  const ImU32 weak = weak_text(window);
  panel_common::line_heading(state, window, tr(state, "Structure"));
  const std::optional<json::Value> structure = document_query(state, window, "xml.structure");
  const json::Value root = structure ? member(*structure, "root") : json::Value();
  // The root's name is the document's own, shown as it is, as is the name
  // a structure without one falls back on.
  panel_common::line_label(state, window, root.is_string() ? *root.as_string() : std::string("Root"),
                           text_format(11, weak));
  const json::Value elements = structure ? member(*structure, "elements") : json::Value();
  if (elements.is_array()) {
    int i = 0;
    for (const json::Value& e : *elements.as_array()) {
      ImGui::PushID(i);
      const std::string row = structure_row_text(e);
      RowBlock(state).at(0, 0, push_button_width(window, row));
      if (push_button(window, "element:" + std::to_string(i), row, true, true).clicked)
        (void)run_command_from_gui(state, "selection.set",
                                   json::Value::object({{"ids", json::Value::array({member(e, "id")})}}));
      ImGui::PopID();
      ++i;
    }
  }
}

// Load DTD, Validate (with a DTD) and Delete DTD, and the last
// validation's problems.
void dtd_rows(AppState& state, uikit::Window& window, const json::Value& tags) {
  const ImU32 weak = weak_text(window);
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const bool has_dtd = member(tags, "dtd").get_bool().value_or(false);
  // Brought up to date before the buttons, so a validation this frame
  // stands.
  DtdProblems& kept = current_dtd_problems(state, window);
  const std::string load(tr(state, "Load DTD\xE2\x80\xA6")), validate(tr(state, "Validate")), remove(tr(state, "Delete DTD"));
  std::vector<RowItem> buttons = {
      {push_button_width(window, load),
       [&] {
         if (!push_button(window, "tags_load_dtd", load).clicked) return;
         // The last validation's problems go with the old DTD once a new
         // one has loaded; a cancelled or failed load keeps them.
         status_on_failure(state,
                           choose_file_to_open(state, "Load DTD", "dtd",
                                               [](AppState& s, const std::string& path) {
                                                 CommandOutcome r = run_command_from_gui(
                                                     s, "xml.loadDtd", json::Value::object({{"path", path}}));
                                                 if (r) ++s.layer_services.get<DtdLoads>().count;
                                                 return r;
                                               }),
                           "");
       }},
      {push_button_width(window, validate), [&] {
         if (!push_button(window, "tags_validate", validate, has_dtd).clicked) return;
         engine::CommandResult r = engine::execute_command(state.engine, "xml.validate", json::Value::empty_object());
         if (r) kept.problems = xml_problem_texts(member(*r, "problems"));
       }}};
  if (has_dtd)
    buttons.push_back({push_button_width(window, remove), [&] {
                         if (!push_button(window, "tags_delete_dtd", remove).clicked) return;
                         (void)run_command_from_gui(state, "xml.deleteDtd", json::Value::empty_object());
                         kept.problems.reset();
                       }});
  wrapping_row(state, buttons);
  if (const std::optional<std::vector<std::string>>& shown = kept.problems; shown) {
    if (shown->empty())
      panel_common::edge_text(state, window, tr(state, "The structure is valid."), text_format(11, weak));
    for (const std::string& p : *shown)
      panel_common::edge_text(state, window, "\xE2\x9A\xA0 " + p, text_format(11, text));
  }
}

// Export XML and Import XML.
void xml_rows(AppState& state, uikit::Window& window) {
  const std::string exporting(tr(state, "Export XML\xE2\x80\xA6")), importing(tr(state, "Import XML\xE2\x80\xA6"));
  const std::array<RowItem, 2> buttons = {
      RowItem{push_button_width(window, exporting),
              [&] {
                if (push_button(window, "tags_export_xml", exporting).clicked)
                  (void)run_command_from_gui(state, "app.exportXml", json::Value::empty_object());
              }},
      RowItem{push_button_width(window, importing), [&] {
                if (!push_button(window, "tags_import_xml", importing).clicked) return;
                status_on_failure(state,
                                  choose_file_to_open(state, "Import XML", "xml",
                                                      [](AppState& s, const std::string& path) {
                                                        return run_command_from_gui(
                                                            s, "file.importXml", json::Value::object({{"path", path}}));
                                                      }),
                                  "");
              }}};
  wrapping_row(state, buttons);
}

}  // namespace

void show_tags_panel(AppState& state, uikit::Window& window) {
  const std::optional<json::Value> tags = document_query(state, window, "xml.tags");
  if (!tags) return;
  const bool text_range = has_text_range(state);
  const bool can_tag = text_range || has_selected_objects(state);
  new_tag_row(state, window);
  tag_rows(state, window, *tags, text_range, can_tag);
  untag_and_markers_rows(state, window, text_range, can_tag);
  separator_line(window);
  structure_rows(state, window);
  dtd_rows(state, window, *tags);
  separator_line(window);
  xml_rows(state, window);
}

}  // namespace qw::desktop::interactive
