// The rows the table panel places: the cell type row, the grid of row and
// column counts and sizes, the grid of the current cell's insets and the
// open list of its style combo boxes.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <imgui.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/panels/table/table_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

ImU32 text_color(uikit::Window& window) {
  std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  return palette ? (*palette)[kPaletteText] : IM_COL32(0xD8, 0xD8, 0xD8, 0xFF);
}

void grid_label_text(uikit::Window& window, const std::string& text) {
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  caption_label(window, text, 11, text_color(window));
}

void grid_label(AppState& state, uikit::Window& window, std::string_view english) {
  grid_label_text(window, std::string(tr(state, english)));
}

// A number field at least `width` wide and as wide as its value asks
// ("11p10.667" was cut in 64 points).
SpinFieldSpec number_field(const char* id, std::optional<double> value, FieldFormat format, float width) {
  SpinFieldSpec spec;
  spec.value = value;
  spec.id_source = id;
  spec.format = std::move(format);
  if (std::holds_alternative<NumberFormat>(spec.format)) spec.step = 1;
  spec.width = width;
  spec.width = std::max(width, std::ceil(spin_field_width_for(spec)));
  return spec;
}

// The field where the cursor stands, heard as the label of its grid row;
// its value once set.
std::optional<double> field_here(uikit::Window& window, const SpinFieldSpec& spec, std::string_view heard) {
  const SpinResult r = spin_field(window, spec, uikit::AccessibleName(heard));
  if (const auto* set = std::get_if<SpinSet>(&r)) return set->value;
  return std::nullopt;
}

// A number field in the grid's next cell.
std::optional<double> grid_field(uikit::Window& window, const char* id, std::optional<double> value,
                                 FieldFormat format, float width, std::string_view heard) {
  ImGui::TableNextColumn();
  return field_here(window, number_field(id, value, std::move(format), width), heard);
}

const json::Value* record_at(const json::Value& list, std::uint64_t index) {
  if (!list.is_array() || index >= list.size()) return nullptr;
  const json::Value& v = list[index];
  return v.is_object() ? &v : nullptr;
}

std::optional<double> number_of(const json::Value* record, std::string_view key) {
  const json::Value* v = record ? record->find(key) : nullptr;
  return v && v->is_number() ? v->get_f64() : std::nullopt;
}

bool begin_grid(const char* id, int columns = 4) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(3, 3));
  const bool open = ImGui::BeginTable(id, columns, ImGuiTableFlags_SizingFixedFit);
  if (!open) ImGui::PopStyleVar();
  return open;
}

void end_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

}  // namespace

void show_table_cell_type_row(AppState& state, uikit::Window& window) {
  ImGui::AlignTextToFramePadding();
  caption_label(window, tr(state, "Cell Type"), 11, text_color(window));
  ImGui::SameLine();
  if (text_button(window, "table_graphic_cell", tr(state, "Graphic\u2026")).clicked)
    if (CommandOutcome r = run_command_from_gui(state, "app.graphicCell", json::Value::empty_object()); !r)
      state.last_command_error = "Table: " + r.error();
  ImGui::SameLine();
  if (text_button(window, "table_text_cell", tr(state, "Text")).clicked)
    (void)run_command_from_gui(state, "table.textCell", json::Value::empty_object());
}

void draw_table_grid(const TableGridView& view, uikit::Window& window) {
  AppState& state = view.state;
  const json::Value& rows = view.rows;
  const json::Value& columns = view.columns;
  const json::Value& table = view.table;
  const geom::Unit unit = view.unit;
  // "Columns" as a table's columns are called (a page's are another word
  // in some languages).
  const std::string columns_label = translate_ui_text_in_context(state.ui.language, "Columns", "table");
  // Four columns: Rows and Columns side by side, the mode list and the
  // height beside their label, the width under the height. Where the panel
  // is narrower than that, one label and its fields a row.
  const float gap = 2 * 3 + ImGui::GetStyle().ItemSpacing.x;
  auto label_width = [&](std::string_view text) {
    return uikit::layout_bidi_text(window, text, text_format(11, 0))->width;
  };
  const float first = std::max({label_width(tr(state, "Rows")), label_width(tr(state, "Row Height")),
                                label_width(tr(state, "Column Width"))});
  const std::array<std::string, 2> row_height_mode_list = {std::string(tr(state, "At Least")),
                                                           std::string(tr(state, "Exactly"))};
  // The mode list as wide as its longer word asks ("Mindestens" was cut to
  // "Minde…").
  float mode_width = 70;
  for (const std::string& mode : row_height_mode_list)
    mode_width = std::max(mode_width, std::ceil(ImGui::CalcTextSize(mode.c_str()).x + ImGui::GetFrameHeight() +
                                                2 * ImGui::GetStyle().FramePadding.x + 2));
  const std::uint64_t row_count = rows.is_array() ? rows.size() : 0;
  const std::uint64_t column_count = columns.is_array() ? columns.size() : 0;
  const json::Value* row = record_at(rows, view.row);
  const std::optional<double> height = number_of(row, "height");
  const json::Value* mode_value = row ? row->find("mode") : nullptr;
  const bool exactly = mode_value && mode_value->as_string() && *mode_value->as_string() == "exactly";
  const SpinFieldSpec rows_field = number_field("tp_rows", static_cast<double>(row_count), NumberFormat{}, 52);
  const SpinFieldSpec columns_field = number_field("tp_cols", static_cast<double>(column_count), NumberFormat{}, 52);
  const SpinFieldSpec height_field = number_field("tp_rowh", height, LengthFormat{unit}, 64);
  const SpinFieldSpec width_field =
      number_field("tp_colw", number_of(record_at(columns, view.column), "width"), LengthFormat{unit}, 64);
  const float needed = first + std::max(mode_width, rows_field.width) +
                       std::max({label_width(columns_label), height_field.width, width_field.width}) +
                       columns_field.width + 4 * gap;
  const bool narrow = needed > ImGui::GetContentRegionAvail().x;
  if (!begin_grid("table_panel", narrow ? 2 : 4)) return;
  std::optional<TableCommand> resize;

  ImGui::TableNextRow();
  grid_label(state, window, "Rows");
  ImGui::TableNextColumn();
  if (std::optional<double> x = field_here(window, rows_field, tr(state, "Rows")))
    if (std::optional<std::uint64_t> n = table_count_from_field(*x))
      resize = resize_table_command(true, table, row_count, *n);
  if (narrow) ImGui::TableNextRow();
  grid_label_text(window, columns_label);
  ImGui::TableNextColumn();
  if (std::optional<double> x = field_here(window, columns_field, columns_label))
    if (std::optional<std::uint64_t> n = table_count_from_field(*x))
      resize = resize_table_command(false, table, column_count, *n);

  ImGui::TableNextRow();
  grid_label(state, window, "Row Height");
  ImGui::TableNextColumn();
  // Narrow, the height follows the mode list in its cell, or stands under
  // it where the cell is too short for both.
  const bool height_beside =
      narrow && ImGui::GetContentRegionAvail().x >= mode_width + ImGui::GetStyle().ItemSpacing.x + height_field.width;
  // The mode alone, and the height alone: the selected rows keep their
  // own heights when the mode changes, and their modes when the height
  // does (the first row's sent with it overwrote the others').
  std::optional<std::size_t> picked =
      dropdown_select(window, "tp_rowmode", uikit::AccessibleName(tr(state, "Row Height")),
                      row_height_mode_list[exactly ? 1 : 0], row_height_mode_list, exactly ? 1 : 0, mode_width);
  if (picked)
    (void)run_command_from_gui(state, "table.setRowHeight",
                               json::Value::object({{"mode", *picked == 1 ? "exactly" : "atLeast"}}));
  if (height_beside) ImGui::SameLine();
  else if (!narrow) ImGui::TableNextColumn();
  // Beside the mode list, which stands between it and its label.
  if (std::optional<double> h = field_here(window, height_field, tr(state, "Row Height")))
    (void)run_command_from_gui(state, "table.setRowHeight", json::Value::object({{"height", *h}}));
  if (!narrow) grid_label(state, window, "");

  ImGui::TableNextRow();
  grid_label(state, window, "Column Width");
  // An empty cell under the mode list: the width stands under the height.
  if (!narrow) ImGui::TableNextColumn();
  ImGui::TableNextColumn();
  if (std::optional<double> w = field_here(window, width_field, tr(state, "Column Width")))
    (void)run_command_from_gui(state, "table.setColumnWidth", json::Value::object({{"width", *w}}));
  end_grid();

  if (resize) (void)run_command_from_gui(state, resize->id, std::move(resize->params));
}

namespace {

// A cell's four insets: its list completed with the default 4 points and
// cut at four.
std::array<double, 4> four_insets(const std::vector<double>& insets) {
  std::array<double, 4> values{4, 4, 4, 4};
  for (std::size_t i = 0; i < values.size() && i < insets.size(); ++i) values[i] = insets[i];
  return values;
}

json::Value insets_list(const std::array<double, 4>& values) {
  json::Value list = json::Value::empty_array();
  for (double v : values) list.push(json::finite_or_null(v));
  return list;
}

// Inset `side` set to `value` in every cell of `view.cells` whose others
// differ from the current cell's: one "table.setCell" a cell, run as one
// script so that it is one step to undo. Nothing when the cells agree
// (the current cell's list is then right for all of them).
bool set_one_inset_per_cell(const InsetsView& view, std::size_t side, double value) {
  const std::array<double, 4> current = four_insets(view.insets);
  const bool all_alike = std::ranges::all_of(view.cells, [&](const TargetCell& cell) {
    std::array<double, 4> a = four_insets(cell.insets), b = current;
    a[side] = b[side] = 0;
    return a == b;
  });
  if (all_alike || !view.story || !view.table) return false;
  std::string script;
  for (const TargetCell& cell : view.cells) {
    std::array<double, 4> values = four_insets(cell.insets);
    values[side] = value;
    const json::Value params = json::Value::object({{"story", *view.story},
                                                    {"table", *view.table},
                                                    {"row", cell.row},
                                                    {"col", cell.column},
                                                    {"insets", insets_list(values)}});
    json::Res<std::string> text = json::to_compact(params);
    if (!text) return false;
    script += "table.setCell " + *text + "\n";
  }
  (void)run_command_from_gui(view.state, "script.run", json::Value::object({{"text", std::move(script)}}));
  return true;
}

}  // namespace

void draw_table_insets_grid(const InsetsView& view, uikit::Window& window) {
  AppState& state = view.state;
  const std::vector<double>& insets = view.insets;
  const geom::Unit unit = view.unit;
  // Four values are sent; any the cell lacks shows empty and is sent as the
  // default 4 points.
  std::array<double, 4> values = four_insets(insets);
  if (!begin_grid("table_insets")) return;
  static constexpr const char* kSides[4] = {"Top", "Left", "Bottom", "Right"};
  static constexpr const char* kIds[4] = {"tp_inset0", "tp_inset1", "tp_inset2", "tp_inset3"};
  std::optional<std::pair<std::size_t, double>> changed;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i % 2 == 0) ImGui::TableNextRow();
    grid_label(state, window, kSides[i]);
    const std::optional<double> shown = i < insets.size() ? std::optional<double>(insets[i]) : std::nullopt;
    if (std::optional<double> v = grid_field(window, kIds[i], shown, LengthFormat{unit}, 56, tr(state, kSides[i])))
      changed = {i, *v};
  }
  end_grid();
  if (changed) {
    // An inset is never negative.
    const double value = std::max(changed->second, 0.0);
    if (set_one_inset_per_cell(view, changed->first, value)) return;
    values[changed->first] = value;
    (void)run_command_from_gui(state, "table.setCell", json::Value::object({{"insets", insets_list(values)}}));
  }
}

void table_style_list(AppState& state, uikit::Window& window, const std::vector<std::string>& names,
                      std::string_view current, std::string_view kind, const json::Value& table) {
  const std::string command = "style." + std::string(kind) + ".apply";
  // Naming the table would style all of its cells.
  const bool whole_table = kind == "table";
  for (std::size_t i = 0; i < names.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // Shown as the combo's face shows it.
    if (kit::named_selectable(window, "tp_style_" + std::string(kind) + ":" + names[i],
                              std::string(shown_name(state.ui.language, names[i], NameList::kTableStyles)),
                              names[i] == current)) {
      json::Value params = json::Value::object({{"name", names[i]}});
      if (whole_table) params.set("table", table);
      (void)run_command_from_gui(state, command, std::move(params));
    }
    ImGui::PopID();
  }
}

}  // namespace qw::desktop
