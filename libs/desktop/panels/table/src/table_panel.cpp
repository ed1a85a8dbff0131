// The table panel's body: the empty state without a table, else the rows
// of controls over the table at the insertion point, each ending in one
// engine command.
#include "qw/desktop/panels/table/table_panel.hpp"

#include <algorithm>
#include <limits>

#include <imgui.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr ImU32 kDefaultText = IM_COL32(0xD8, 0xD8, 0xD8, 0xFF);
constexpr ImU32 kDefaultWeakText = IM_COL32(0xA3, 0xA3, 0xA3, 0xFF);

struct PanelColors {
  ImU32 text = kDefaultText;
  ImU32 weak = kDefaultWeakText;
};

// Looks the palette up on each call, so once a frame. The defaults stand in when the store yields
// none.
PanelColors panel_colors(uikit::Window& window) {
  PanelColors c;
  if (std::optional<UiPalette> palette = load_ui_palette(window.widget_store())) {
    c.text = (*palette)[kPaletteText];
    c.weak = (*palette)[kPaletteWeakText];
  }
  return c;
}

// The alignment lowers the text to the baseline of framed widgets, so the label is level with the
// buttons and fields that follow it on the line. It has to come before the label is drawn.
void row_label(AppState& state, uikit::Window& window, std::string_view english, const PanelColors& c) {
  ImGui::AlignTextToFramePadding();
  caption_label(window, tr(state, english), 11, c.text);
}

// Runs the command; a failure's text is shown with the panel's prefix.
void run_reported(AppState& state, std::string_view id, json::Value params) {
  // The message is set after the run, so the prefixed text is what remains in last_command_error.
  if (CommandOutcome r = run_command_from_gui(state, id, std::move(params)); !r)
    state.last_command_error = "Table: " + r.error();
}

// The outcome is dropped on purpose: no "Table: " prefix is added, and last_command_error stays as
// run_command_from_gui left it.
void run_plain(AppState& state, std::string_view id, json::Value params) {
  (void)run_command_from_gui(state, id, std::move(params));
}

void show_empty_state(AppState& state, uikit::Window& window, const PanelColors& c) {
  // Wrapped at the panel's width, as a translation may run longer.
  show_mixed_direction_label(window, {}, tr(state, "Place the insertion point in a table, or create one."), text_format(11, c.weak),
             reading_start(right_to_left_language(state.ui.language)));
  ImGui::Dummy(ImVec2(0, 6));
  if (text_button(window, "table_create", tr(state, "Create Table\u2026")).clicked) {
    // A refusal (no insertion point in a text frame) opens nothing and
    // says nothing.
    const std::string before = state.last_command_error;
    // The run may overwrite last_command_error, so a copy is taken first and put back on refusal;
    // an older message then stays as it was.
    if (!run_command_from_gui(state, "app.insertTableDialog", json::Value::empty_object())) state.last_command_error = before;
  }
}

// Moves the one row or column at the start of the target, even when the target spans several. With
// r0 = 2, the up button sends from 2 to 1.
void show_move_row(AppState& state, uikit::Window& window, const TablePanelModel& m, const PanelColors& c) {
  struct Move {
    const char* name;
    const char* caption;
    const char* command;
    std::uint64_t from;
    std::int64_t to;
    bool enabled;
  };
  // Signed, because the whole list is built before any button is drawn: at row 0 the "up" entry
  // holds -1 instead of a huge wrapped number, and its button is disabled. In a table of 4 rows,
  // "down" is disabled at row 3.
  const auto r0 = static_cast<std::int64_t>(m.r0), c0 = static_cast<std::int64_t>(m.c0);
  const Move moves[] = {
      {"table_row_up", "Row \u2191", "table.moveRow", m.r0, r0 - 1, m.r0 > 0},
      {"table_row_down", "Row \u2193", "table.moveRow", m.r0, r0 + 1, m.r0 + 1 < m.row_count()},
      {"table_col_left", "Col \u2190", "table.moveColumn", m.c0, c0 - 1, m.c0 > 0},
      {"table_col_right", "Col \u2192", "table.moveColumn", m.c0, c0 + 1, m.c0 + 1 < m.column_count()},
  };
  row_label(state, window, "Move", c);
  // A button that would run past the panel's edge starts a line of its own
  // under the first, where a long translation ("Spalte →") needs it.
  const float start = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
  // In screen coordinates, like the cursor position it is compared with below; the content
  // region's maximum alone is relative to the window.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (const Move& move : moves) {
    const std::string caption(tr(state, move.caption));
    ImGui::SameLine();
    const float width = caption_button_width(window, caption, CaptionButtonLook{});
    // The second test leaves a button where it is when it already stands at the start of a line,
    // so one wider than the panel doesn't leave an empty line above it. The 1 allows for fractions
    // of a pixel.
    if (ImGui::GetCursorScreenPos().x + width > right && ImGui::GetCursorScreenPos().x > start + 1) {
      // NewLine undoes the SameLine above and returns to the window's left edge, so the cursor is
      // then moved right to sit under the first button.
      ImGui::NewLine();
      ImGui::SetCursorScreenPos(ImVec2(start, ImGui::GetCursorScreenPos().y));
    }
    if (text_button(window, move.name, caption, move.enabled).clicked)
      run_reported(state, move.command, json::Value::object({{"from", move.from}, {"to", move.to}}));
  }
}

// Empty when no document is active; the open list then has no entries.
std::vector<std::string> style_names(const AppState& state, bool table) {
  std::vector<std::string> names;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return names;
  if (table)
    for (const doc::TableStyle& s : slot->document->styles->table) names.push_back(s.name);
  else
    for (const doc::CellStyle& s : slot->document->styles->cell) names.push_back(s.name);
  return names;
}

void table_style_row(AppState& state, uikit::Window& window, const TablePanelModel& m, const PanelColors& c,
                     bool table) {
  const std::string_view kind = table ? "table" : "cell";
  row_label(state, window, table ? "Table Style" : "Cell Style", c);
  ImGui::SameLine();
  ImGui::PushID("tp_style");
  // The row is drawn twice in one window, once for tables and once for cells, with the same
  // "##style" and "plus" names. The kind in the ID stack keeps the two apart. Both pushes are
  // popped below before the click is handled.
  ImGui::PushID(kind.data(), kind.data() + kind.size());
  const std::string& current = table ? m.table_style : m.cell_style;
  // 130 wide where the row has room, narrower where a long label leaves
  // less, so that the "+" after it stays inside the panel.
  constexpr float kPlus = 20;
  // With a spacing of 8, 180 points of room leave 152 and the box takes 130, while 110 leave 82
  // and the box takes all of it. Below 60 it shrinks no further.
  const float room = ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x - kPlus;
  ImGui::SetNextItemWidth(std::clamp(room, 60.0f, 130.0f));
  // The names are the document's own, shown as stored; the built-in ones
  // in the interface's language.
  const std::string face(shown_name(state.ui.language, current, NameList::kTableStyles));
  const bool open = kit::begin_shaped_combo(window, {.name = table ? "tp_style_table" : "tp_style_cell"},
                                            uikit::AccessibleName(tr(state, table ? "Table Style" : "Cell Style")),
                                            "##style", face, right_to_left_language(state.ui.language));
  // EndCombo may be called only when the combo reported itself open. The style names are also
  // gathered only then, not on every frame. The list gets the stored name, not the translated
  // face, so it can be compared with the document's names.
  if (open) {
    table_style_list(state, window, style_names(state, table), current, kind, m.table);
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  // The size 20 is the width kPlus sets aside above; the two have to change together.
  const IconButtonResponse plus =
      icon_button(window, "plus", false, tr(state, table ? "New Table Style" : "New Cell Style"), 20);
  ImGui::PopID();
  ImGui::PopID();
  if (plus.clicked) {
    // A new cell style also asks for "fromSelection"; a new table style is created from a name
    // alone.
    if (table)
      run_plain(state, "style.table.create", json::Value::object({{"name", new_object_name(state, "Table Style 1")}}));
    else
      run_plain(state, "style.cell.create",
                json::Value::object({{"name", new_object_name(state, "Cell Style 1")}, {"fromSelection", true}}));
  }
}

void show_cell_text_rows(AppState& state, uikit::Window& window, const TablePanelModel& m, const PanelColors& c,
                         geom::Unit unit) {
  ImGui::Dummy(ImVec2(0, 8));
  separator_line(window);
  caption_label(window, tr(state, "Cell Text"), 11, c.text);
  static constexpr std::pair<const char*, const char*> kJustifications[] = {
      {"Top", "top"}, {"Center", "center"}, {"Bottom", "bottom"}, {"Justify", "justify"}};
  bool first = true;
  for (const auto& [caption, value] : kJustifications) {
    // SameLine places the next item beside the one before it, so it is left out for the first
    // button, which would otherwise land next to the caption.
    if (!first) ImGui::SameLine();
    first = false;
    const std::string name = std::string("table_vj_") + value;
    // Without a known placement the optional equals none of the four values and no button looks
    // selected. A click on the selected button still sends its command.
    if (selectable_text_button(window, name, tr(state, caption), m.vertical_justification == value).clicked)
      run_plain(state, "table.setCell", json::Value::object({{"vj", value}}));
  }
  ImGui::Dummy(ImVec2(0, 4));
  // The view holds references and pointers into m, which outlives this call. The values shown are
  // the current cell's, while an edit goes to all the target cells.
  draw_table_insets_grid({state, m.insets, unit, m.target_cells, &m.story, &m.table}, window);
}

void show_structure_rows(AppState& state, uikit::Window& window) {
  struct Button {
    const char* name;
    const char* caption;
    const char* command;
  };
  // These commands go out without parameters, so no table or range is named here.
  // resize_table_command uses "table.deleteRow" and "table.deleteColumn" too, but with a table and
  // a range.
  static constexpr Button kRows[3][2] = {
      {{"table_merge", "Merge Cells", "table.merge"}, {"table_unmerge", "Unmerge", "table.unmerge"}},
      {{"table_insert_row", "Insert Row", "table.insertRowBelow"},
       {"table_insert_column", "Insert Column", "table.insertColumnRight"}},
      {{"table_delete_row", "Delete Row", "table.deleteRow"},
       {"table_delete_column", "Delete Column", "table.deleteColumn"}},
  };
  ImGui::Dummy(ImVec2(0, 8));
  separator_line(window);
  for (const auto& row : kRows) {
    if (text_button(window, row[0].name, tr(state, row[0].caption)).clicked)
      run_plain(state, row[0].command, json::Value::empty_object());
    ImGui::SameLine();
    if (text_button(window, row[1].name, tr(state, row[1].caption)).clicked)
      run_plain(state, row[1].command, json::Value::empty_object());
  }
}

// Gives a value only on the frame in which the field reports a set one; any other result counts as
// no change. An empty `value` is handed on as empty, not as 0.
std::optional<double> count_field(uikit::Window& window, const char* id, std::optional<double> value,
                                  std::string_view heard) {
  SpinFieldSpec spec;
  spec.value = value;
  spec.step = 1;
  spec.id_source = id;
  spec.format = NumberFormat{};
  // No bounds of its own: what is typed is converted when it is sent.
  spec.min = -std::numeric_limits<double>::infinity();
  // With both ends open a typed -3 or 2.7 reaches row_count_from_field, which turns them into 0
  // and 2.
  spec.max = std::numeric_limits<double>::infinity();
  spec.width = 40;
  const SpinResult r = spin_field(window, spec, uikit::AccessibleName(heard));
  if (const auto* set = std::get_if<SpinSet>(&r)) return set->value;
  return std::nullopt;
}

void show_option_rows(AppState& state, uikit::Window& window, const TablePanelModel& m, const PanelColors& c) {
  ImGui::Dummy(ImVec2(0, 8));
  separator_line(window);
  row_label(state, window, "Direction", c);
  ImGui::SameLine();
  // A click on the direction already in force sends nothing, so no command runs without a change.
  if (selectable_text_button(window, "table_ltr", tr(state, "Left to Right"), !m.right_to_left).clicked &&
      m.right_to_left)
    run_plain(state, "table.options", json::Value::object({{"direction", "leftToRight"}}));
  ImGui::SameLine();
  if (selectable_text_button(window, "table_rtl", tr(state, "Right to Left"), m.right_to_left).clicked &&
      !m.right_to_left)
    run_plain(state, "table.options", json::Value::object({{"direction", "rightToLeft"}}));

  // check_box changes this local copy, so after a click it holds the wanted state. The model
  // itself isn't touched; the next frame reads the result from the engine.
  bool fills = m.alternating_fills;
  if (check_box(window, "table_alt_rows", fills, tr(state, "Alternating Row Fills")).changed)
    run_plain(state, "table.options",
              json::Value::object({{"altRows", fills ? alternating_fills_on() : json::Value()}}));
  bool repeat = m.repeat_header;
  if (check_box(window, "table_repeat_header", repeat, tr(state, "Repeat Header Rows")).changed)
    run_plain(state, "table.options", json::Value::object({{"repeatHeader", repeat}}));

  row_label(state, window, "Header Rows", c);
  ImGui::SameLine();
  // The field's real number is converted before sending, and a value that is no finite number
  // sends nothing.
  if (std::optional<double> x = count_field(window, "tp_hdr", m.header_rows, tr(state, "Header Rows")))
    if (std::optional<std::uint64_t> n = row_count_from_field(*x))
      run_plain(state, "table.options", json::Value::object({{"headerRows", *n}}));
  ImGui::SameLine();
  // The footer rows on a line of their own where the rest of this one is
  // too short for them (the panel in the flyout cut the field).
  const float footer_width = uikit::layout_bidi_text(window, tr(state, "Footer Rows"), text_format(11, 0))->width +
                             ImGui::GetStyle().ItemSpacing.x + 40;
  // The SameLine above is needed for this measure: it makes the available width that of the rest
  // of the header line. NewLine then cancels it. The 40 in footer_width is the field width set in
  // count_field and has to follow it.
  if (ImGui::GetContentRegionAvail().x < footer_width) ImGui::NewLine();
  row_label(state, window, "Footer Rows", c);
  ImGui::SameLine();
  if (std::optional<double> x = count_field(window, "tp_ftr", m.footer_rows, tr(state, "Footer Rows")))
    if (std::optional<std::uint64_t> n = row_count_from_field(*x))
      run_plain(state, "table.options", json::Value::object({{"footerRows", *n}}));
}

}  // namespace

// Each frame asks the engine for the table, turns the answer into a model and draws every row from
// it. The model is read once, before the controls, so after a click the remaining rows of that
// frame still show the state before the command.
void show_table_panel(AppState& state, uikit::Window& window) {
  const PanelColors c = panel_colors(window);
  // A query straight to the engine: a refusal empties the panel and never
  // reaches the status line.
  engine::CommandResult answer = engine::execute_command(state.engine, "table.get", json::Value::empty_object());
  if (!answer) {
    show_empty_state(state, window, c);
    return;
  }
  const TablePanelModel m = read_table_panel_model(*answer);
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  // One unit, the document's horizontal one, serves the grid and the insets alike; without a
  // document it is points.
  const geom::Unit unit = slot && slot->document ? slot->document->settings.horizontal_units : geom::Unit::kPoints;

  show_table_cell_type_row(state, window);
  show_move_row(state, window, m, c);
  // Table style first, then cell style, through the same function.
  table_style_row(state, window, m, c, true);
  table_style_row(state, window, m, c, false);
  // r0 and c0 tell the grid which row and column the target starts at. m.rows, m.columns and
  // m.table are passed by reference, so m has to live until the grid is drawn.
  draw_table_grid({state, m.rows, m.columns, m.table, m.r0, m.c0, unit}, window);
  if (text_button(window, "table_distribute_rows", tr(state, "Distribute Rows Evenly"), true,
                  tr(state, "Equal fixed heights for the selected rows; cell text may become overset."))
          .clicked)
    run_reported(state, "table.distributeRows", json::Value::empty_object());
  show_cell_text_rows(state, window, m, c, unit);
  show_structure_rows(state, window);
  show_option_rows(state, window, m, c);
}

}  // namespace qw::desktop
