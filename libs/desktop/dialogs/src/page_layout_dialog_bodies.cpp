// The Margins and Columns and Create Guides bodies: their fields, the link
// between the margins and the page scope row.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/page_layout_dialogs.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

bool facing_pages(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  return !slot || !slot->document || slot->document->settings.facing_pages;
}

void measure_row(DialogFrame& frame, std::string_view label, std::string_view key, float width) {
  edit_json_measure_field(frame, key, dialog_label_cell(frame, label, "dialog_label_" + std::string(key)), width);
}

void margin_top_bottom_rows(DialogFrame& frame) {
  dialog_grid_row();
  measure_row(frame, "Top:", "marginTop", 76);
  dialog_grid_row();
  measure_row(frame, "Bottom:", "marginBottom", 76);
}

// Inside and outside on facing pages, left and right otherwise.
void margin_inside_outside_rows(DialogFrame& frame, bool facing) {
  dialog_grid_row();
  measure_row(frame, facing ? "Inside:" : "Left:", "marginInside", 76);
  dialog_grid_row();
  measure_row(frame, facing ? "Outside:" : "Right:", "marginOutside", 76);
}

// The number of rows or columns and the gutter between them.
void guide_count_gutter_rows(DialogFrame& frame, std::string_view count, std::string_view gutter) {
  dialog_grid_row();
  edit_json_text_field(frame, count, dialog_label_cell(frame, "Number:", "dialog_label_" + std::string(count)), 70);
  dialog_grid_row();
  measure_row(frame, "Gutter:", gutter, 70);
}

// "Apply to:" with this page, the spread and perhaps every page, and the
// note naming the page the dialog was opened for.
void page_scope_row(DialogFrame& frame, bool offer_all) {
  const json::Value& fields = frame.dialog.fields;
  const json::Value* spread = fields.find("spread");
  const bool parent = fields.find("parent") || (spread && spread->is_object() && (*spread)["kind"] == json::Value("parent"));
  std::vector<DialogChoice> choices = {
      {"page", tr(frame, "This page")},
      {"spread", tr(frame, parent ? "Both pages of the parent spread" : "Both pages of the spread")}};
  if (offer_all) choices.push_back({"all", tr(frame, "All pages")});
  dialog_label_line(frame, "page_scope", "Apply to:", [&](const uikit::AccessibleName& heard) {
    edit_json_choice_combo(frame, "target", heard, choices, 220);
  });
  if (const std::string where = json_field_text(fields, "where"); !where.empty() && fields["where"].is_string())
    dialog_note(frame, tr(frame, "This page is") + " " + where);
}

// Preview, 24 points below the dialog's fields.
void preview_checkbox(DialogFrame& frame) {
  ImGui::Dummy(ImVec2(0, std::max(0.0f, 24 - 2 * ImGui::GetStyle().ItemSpacing.y)));
  edit_json_bool_checkbox(frame, "preview", tr(frame, "Preview"));
}

}  // namespace

void show_margins_and_columns_groups(DialogFrame& frame) {
  DialogState& dialog = frame.dialog;
  const bool facing = facing_pages(frame.state);
  // The link is on only once the user turns it on: four margins that
  // happen to be equal leave it off (no "link" field reads as off).
  sync_linked_margins(dialog);

  begin_dialog_block(frame, "mac");
  const bool linked = dialog.fields["link"] == json::Value(true);
  const std::string hover = tr(frame, "Make all settings the same");
  const std::array<std::function<void()>, 3> margins = {
      [&] {
        if (!begin_fitted_grid(frame, "mac_tb", 2)) return;
        margin_top_bottom_rows(frame);
        end_dialog_grid();
      },
      [&] {
        // A 20-point button under 14 points of space, between the two grids.
        ImGui::BeginGroup();
        ImGui::Dummy(ImVec2(0, 14));
        if (icon_toggle_button(frame.window, "dialog_link", linked ? "link" : "link-broken", linked, hover, 20, 20).clicked)
          dialog.fields.set("link", !linked);
        ImGui::EndGroup();
      },
      [&] {
        if (!begin_fitted_grid(frame, "mac_io", 2)) return;
        margin_inside_outside_rows(frame, facing);
        end_dialog_grid();
      }};
  dialog_group_box(frame, "Margins", [&] { dialog_line(frame, "mac_margins", margins); });
  ImGui::Dummy(ImVec2(0, 8));
  dialog_group_box(frame, "Columns", [&] {
    dialog_label_pairs(
        frame, "mac_columns", "Number:", [&](const uikit::AccessibleName& heard) { edit_json_text_field(frame, "columns", heard, 76); },
        "Gutter:", [&](const uikit::AccessibleName& heard) { edit_json_measure_field(frame, "gutter", heard, 76); }, 28);
  });
  ImGui::Dummy(ImVec2(0, 6));
  edit_json_bool_checkbox(frame, "adjustLayout", tr(frame, "Adjust Rodove"));
  ImGui::Dummy(ImVec2(0, 4));
  page_scope_row(frame, !dialog.fields.find("parent"));
  end_dialog_block(frame);
  preview_checkbox(frame);

  // An edit made in this frame reaches the other margins in this frame.
  sync_linked_margins(dialog);
}

void show_create_guides_groups(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  begin_dialog_block(frame, "cg");
  auto section = [&](std::string_view heading, std::string_view grid, std::string_view count, std::string_view gutter) {
    dialog_group_box(frame, heading, [&] {
      if (!begin_fitted_grid(frame, grid, 2)) return;
      guide_count_gutter_rows(frame, count, gutter);
      end_dialog_grid();
    });
  };
  const std::array<std::function<void()>, 2> sections = {
      [&] { section("Rows", "cg_rows", "rows", "rowGutter"); },
      [&] { section("Columns", "cg_cols", "columns", "columnGutter"); }};
  dialog_line(frame, "cg_sections", sections, 8);
  ImGui::Dummy(ImVec2(0, 8));
  const bool page = json_field_text(fields, "fitTo") == "page";
  const std::array<std::function<void()>, 3> fit = {
      [&] { dialog_label(frame, "Fit Guides to:"); },
      [&] {
        if (dialog_radio(frame, "dialog_fitTo_margins", tr(frame, "Margins"), !page)) fields.set("fitTo", "margins");
      },
      [&] {
        if (dialog_radio(frame, "dialog_fitTo_page", tr(frame, "Page"), page)) fields.set("fitTo", "page");
      }};
  dialog_group_box(frame, "Options", [&] {
    dialog_line(frame, "cg_fit", fit);
    edit_json_bool_checkbox(frame, "removeExisting", tr(frame, "Remove Existing Ruler Guides"));
  });
  ImGui::Dummy(ImVec2(0, 4));
  page_scope_row(frame, false);
  end_dialog_block(frame);
  preview_checkbox(frame);
}

}  // namespace qw::desktop
