// The table panel: what it reads from "table.get", and the commands its
// controls send, in a window without a display.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/table/table_panel.hpp"

namespace qw::desktop::testing {
namespace {

TEST(TablePanelModel, DefaultsAndExactReadings) {
  struct Case {
    const char* answer;
    std::function<void(const TablePanelModel&)> check;
  };
  const Case cases[] = {
      {"{}",
       [](const TablePanelModel& m) {
         EXPECT_EQ(m.row_count(), 0u);
         EXPECT_EQ(m.table_style, "[Basic Table]");
         EXPECT_EQ(m.cell_style, "[None]");
         EXPECT_FALSE(m.vertical_justification);
         EXPECT_EQ(m.insets, (std::vector<double>{4, 4, 4, 4}));
         EXPECT_FALSE(m.right_to_left);
         EXPECT_FALSE(m.alternating_fills);
         EXPECT_TRUE(m.repeat_header);
         EXPECT_FALSE(m.header_rows);
       }},
      {R"({"options": {"direction": "rightToLeft", "altRows": {"first": 1}, "repeatHeader": false}})",
       [](const TablePanelModel& m) {
         EXPECT_TRUE(m.right_to_left);
         EXPECT_TRUE(m.alternating_fills);
         EXPECT_FALSE(m.repeat_header);
       }},
      {R"({"options": {"direction": "RightToLeft", "altRows": null, "repeatHeader": 1}})",
       [](const TablePanelModel& m) {
         EXPECT_FALSE(m.right_to_left);
         EXPECT_FALSE(m.alternating_fills);
         EXPECT_TRUE(m.repeat_header);
       }},
      {R"({"options": {"direction": "rightToLeft "}})", [](const TablePanelModel& m) { EXPECT_FALSE(m.right_to_left); }},
      {R"({"style": "", "headerRows": 2, "footerRows": 1.5})",
       [](const TablePanelModel& m) {
         EXPECT_EQ(m.table_style, "[Basic Table]");
         EXPECT_EQ(m.header_rows, 2.0);
         EXPECT_EQ(m.footer_rows, 1.5);
       }},
      // The current cell is the one at (r0, c0); others are not read.
      {R"({"range": {"r0": 1, "c0": 0}, "cells": [
            {"row": 0, "col": 0, "style": "A", "vj": "top"},
            "not a cell",
            {"row": 1, "col": 0, "style": "B", "vj": "bottom", "insets": [1, "x", 2, 3]}]})",
       [](const TablePanelModel& m) {
         EXPECT_EQ(m.r0, 1u);
         EXPECT_EQ(m.cell_style, "B");
         EXPECT_EQ(m.vertical_justification, "bottom");
         EXPECT_EQ(m.insets, (std::vector<double>{1, 2, 3}));
       }},
      {R"({"range": {"r0": -1, "c0": 2.0}, "cells": [{"row": 5, "col": 5, "style": "A"}]})",
       [](const TablePanelModel& m) {
         EXPECT_EQ(m.r0, 0u);
         EXPECT_EQ(m.c0, 0u);
         EXPECT_EQ(m.cell_style, "[None]");
         EXPECT_EQ(m.insets, (std::vector<double>{4, 4, 4, 4}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    c.check(read_table_panel_model(parse(c.answer)));
  }
}

TEST(TablePanelModel, CountsTypedIntoFields) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, std::optional<std::uint64_t>> header[] = {
      {-2, 0}, {2.7, 2}, {0, 0}, {3, 3}, {1e300, 4294967295u}, {inf, std::nullopt}, {std::nan(""), std::nullopt}};
  for (const auto& [typed, sent] : header) EXPECT_EQ(row_count_from_field(typed), sent) << typed;
  const std::pair<double, std::optional<std::uint64_t>> counts[] = {
      {2.5, 3}, {2.49, 2}, {0, 1}, {-4, 1}, {-inf, std::nullopt}};
  for (const auto& [typed, sent] : counts) EXPECT_EQ(table_count_from_field(typed), sent) << typed;
}

TEST(TablePanelModel, ResizingInsertsBelowOrDeletesTheLast) {
  const json::Value table(7);
  EXPECT_FALSE(resize_table_command(true, table, 3, 3));
  EXPECT_EQ(compact(resize_table_command(true, table, 3, 5)->params),
            R"({"count":2,"rows":[2,2],"table":7,"where":"below"})");
  EXPECT_EQ(resize_table_command(true, table, 3, 5)->id, "table.insertRow");
  EXPECT_EQ(compact(resize_table_command(true, table, 3, 1)->params), R"({"rows":[1,2],"table":7})");
  EXPECT_EQ(resize_table_command(false, table, 2, 1)->id, "table.deleteColumn");
  EXPECT_EQ(compact(resize_table_command(false, table, 2, 4)->params),
            R"({"cols":[1,1],"count":2,"table":7,"where":"right"})");
}

// A text frame holding a 3 × 2 table with the caret in its first cell.
AppState table_document() {
  AppState state = engine_state(1);
  run(state, "frame.create", R"({"rect": [72, 72, 400, 400], "content": "text", "text": "T"})");
  run(state, "table.insert", R"({"rows": 3, "cols": 2})");
  state.command_record->clear();
  return state;
}

const doc::Table& only_table(const AppState& state) {
  const engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  const doc::Story& story = *doc::story_by_id(*slot.document, slot.selection.text->story);
  return *story.extras->tables.begin()->second;
}

void put_caret(AppState& state, std::uint32_t row, std::uint32_t column) {
  engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  slot.selection.text->cell->row = row;
  slot.selection.text->cell->column = column;
}

PanelDriver::Body table_body() { return [](AppState& s, uikit::Window& w) { show_table_panel(s, w); }; }

TEST(TablePanel, WithoutATableOnlyTheEmptyState) {
  AppState state = engine_state(1);
  PanelDriver d(state, table_body());
  d.frames();
  EXPECT_TRUE(d.shown("table_create"));
  EXPECT_FALSE(d.shown("table_row_down"));
  // The refused query never reaches the status line; neither does the
  // refused "Create Table…".
  d.click("table_create");
  EXPECT_EQ(state.last_command_error, "");
  EXPECT_FALSE(state.dialog);
}

TEST(TablePanel, MoveButtonsFollowTheCaret) {
  AppState state = table_document();
  ASSERT_TRUE(engine::active_slot(state.engine)->selection.text->cell) << "table.insert left the caret outside";
  PanelDriver d(state, table_body());
  d.frames();
  // First row, first column: up and left do nothing.
  d.click("table_row_up");
  d.click("table_col_left");
  EXPECT_TRUE(calls(state).empty());
  // Row ↓ moves the row in the document.
  run(state, "table.setRowHeight", R"({"height": 40, "rows": [0, 0]})");
  state.command_record->clear();
  d.click("table_row_down");
  ASSERT_EQ(calls(state), (std::vector<std::string>{R"(table.moveRow {"from":0,"to":1})"}));
  EXPECT_EQ(only_table(state).rows[1].height, 40);
  // Last row, last column: down and right do nothing; up and left move.
  put_caret(state, 2, 1);
  d.frames();
  state.command_record->clear();
  d.click("table_row_down");
  d.click("table_col_right");
  EXPECT_TRUE(calls(state).empty());
  d.click("table_col_left");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(table.moveColumn {"from":1,"to":0})"}));
}

TEST(TablePanel, OptionsSendExactlyTheirValues) {
  AppState state = table_document();
  PanelDriver d(state, table_body());
  d.frames();
  d.click("table_alt_rows");
  d.click("table_alt_rows");
  d.click("table_ltr");  // already left to right: nothing
  d.click("table_rtl");
  d.click("table_rtl");  // now right to left: nothing
  d.click("table_repeat_header");
  EXPECT_EQ(calls(state),
            (std::vector<std::string>{
                R"(table.options {"altRows":{"first":1,"firstColor":"[Black]","firstTint":0.1,"next":1,"nextColor":"[None]"}})",
                R"(table.options {"altRows":null})",
                R"(table.options {"direction":"rightToLeft"})",
                R"(table.options {"repeatHeader":false})",
            }));
  EXPECT_EQ(read_table_panel_model(*engine::execute_command(state.engine, "table.get", json::Value::empty_object()))
                .right_to_left,
            true);
}

TEST(TablePanel, HeaderRowsTypedAreCutToWholeCounts) {
  AppState state = table_document();
  PanelDriver d(state, table_body());
  d.frames();
  const std::pair<const char*, const char*> typed[] = {
      {"-2", R"(table.options {"headerRows":0})"}, {"2.7", R"(table.options {"headerRows":2})"}, {"1e300", nullptr}};
  for (const auto& [text, sent] : typed) {
    SCOPED_TRACE(text);
    state.command_record->clear();
    d.retype("tp_hdr", text);
    if (sent)
      EXPECT_EQ(calls(state), (std::vector<std::string>{sent}));
    else
      EXPECT_TRUE(calls(state).empty());
  }
  const auto& table_rows = only_table(state).rows;
  EXPECT_EQ(std::count_if(table_rows.begin(), table_rows.end(),
                          [](const doc::Row& r) { return r.kind == doc::RowKind::kHeader; }),
            2);
}

// With several rows selected, the mode list sends the mode alone and the
// height field the height alone: each row keeps its own height when the
// mode changes and its own mode when the height does (the first row's,
// sent along, overwrote the others').
TEST(TablePanel, RowModeAndHeightLeaveTheOtherRowsOwnValues) {
  AppState state = table_document();
  run(state, "table.setRowHeight", R"({"rows": [0, 0], "height": 10, "mode": "atLeast"})");
  run(state, "table.setRowHeight", R"({"rows": [1, 1], "height": 20, "mode": "exactly"})");
  run(state, "table.setRowHeight", R"({"rows": [2, 2], "height": 30, "mode": "atLeast"})");
  run(state, "table.selectTable", "{}");
  state.command_record->clear();
  PanelDriver d(state, table_body());
  d.frames();
  d.retype("tp_rowh", "12pt");
  auto heights = [&] {
    std::vector<std::pair<double, doc::RowHeightMode>> out;
    for (const doc::Row& r : only_table(state).rows) out.emplace_back(r.height, r.mode);
    return out;
  };
  using M = doc::RowHeightMode;
  EXPECT_EQ(heights(), (std::vector<std::pair<double, M>>{{12, M::kAtLeast}, {12, M::kExactly}, {12, M::kAtLeast}}));
  run(state, "table.setRowHeight", R"({"rows": [1, 1], "height": 20})");
  run(state, "table.setRowHeight", R"({"rows": [2, 2], "height": 30})");
  d.frames();
  state.command_record->clear();
  d.click("tp_rowmode");
  d.click("tp_rowmode:1");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(table.setRowHeight {"mode":"exactly"})"}));
  EXPECT_EQ(heights(), (std::vector<std::pair<double, M>>{{12, M::kExactly}, {20, M::kExactly}, {30, M::kExactly}}));
}

TEST(TablePanel, CountsSizesAndCellControls) {
  AppState state = table_document();
  PanelDriver d(state, table_body());
  d.frames();
  d.retype("tp_rows", "5");
  EXPECT_EQ(only_table(state).rows.size(), 5u);
  d.retype("tp_cols", "1");
  EXPECT_EQ(only_table(state).columns.size(), 1u);
  state.command_record->clear();
  d.click("table_vj_center");
  d.frames();
  d.click("table_vj_center");  // again, though it is now the current one
  d.retype("tp_inset1", "10pt");
  d.click("table_merge");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(table.setCell {"vj":"center"})",
                                                    R"(table.setCell {"vj":"center"})",
                                                    R"(table.setCell {"insets":[4.0,10.0,4.0,4.0]})",
                                                    R"(table.merge {})"}));
}

engine::CommandResult short_insets_table(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"rows": [{"height": 20}], "columns": [{"width": 50}], "range": {"r0": 0, "c0": 0}, "table": 3,
                   "cells": [{"row": 0, "col": 0, "insets": [2, 2]}]})");
}

// A cell whose insets list is short shows the missing ones empty and sends
// them as 4 points; a negative inset is sent as 0; the column width stands
// under the row height.
TEST(TablePanel, ShortInsetsAndTheColumnWidthUnderTheHeight) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "table.get", "Get Table", {}, "{}", always, short_insets_table},
      {std::nullopt, "table.setCell", "Cell", {}, "{}", always, echo},
      {std::nullopt, "table.setRowHeight", "Row Height", {}, "{}", always, echo},
  };
  AppState state = stub_state(rows);
  PanelDriver d(state, table_body());
  d.frames();
  EXPECT_NE(d.widget("tp_inset1")->value.value_or(""), "");
  EXPECT_EQ(d.widget("tp_inset2")->value.value_or(""), "");
  EXPECT_EQ(d.widget("tp_inset3")->value.value_or(""), "");
  d.retype("tp_inset2", "6pt");
  d.retype("tp_inset0", "-3pt");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(table.setCell {"insets":[2.0,2.0,6.0,4.0]})",
                                                    R"(table.setCell {"insets":[0.0,2.0,4.0,4.0]})"}));
  EXPECT_NEAR(d.widget("tp_colw")->min.x, d.widget("tp_rowh")->min.x, 0.5);

  // In a panel too narrow for the four columns (the docked 236 points) each
  // label has its row: every field keeps its width inside the panel.
  PanelDriver narrow(state, table_body(), 236);
  narrow.frames();
  for (const char* field : {"tp_rows", "tp_cols", "tp_rowh", "tp_colw"}) {
    const auto r = narrow.widget(field);
    ASSERT_TRUE(r) << field;
    EXPECT_GE(r->max.x - r->min.x, 52) << field;
    EXPECT_LE(r->max.x, 236) << field;
  }
  EXPECT_GT(narrow.widget("tp_cols")->min.y, narrow.widget("tp_rows")->max.y);
}

engine::CommandResult long_lengths_table(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"rows": [{"height": 100.25}], "columns": [{"width": 142.667}], "range": {"r0": 0, "c0": 0},
                   "table": 3, "cells": [{"row": 0, "col": 0}]})");
}

// A row height and a column width with more digits than 64 points hold
// ("11p10.667" in picas, "142.667 pt") show whole inside the panel, wide
// and docked, in English and Japanese.
TEST(TablePanel, LongLengthsShowWholeInTheirFields) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "table.get", "Get Table", {}, "{}", always, long_lengths_table},
  };
  AppState state = stub_state(rows);
  for (const int width : {420, 236})
    for (const char* language : {"", "ja"}) {
      SCOPED_TRACE(fmt::format("{} wide, '{}'", width, language));
      state.ui.language = language;
      PanelDriver d(state, table_body(), width);
      d.window->keep_plain_texts(true);
      d.frames();
      std::map<std::string, uikit::FieldText> shown;
      for (const uikit::FieldText& t : uikit::recent_field_texts(d.window->widget_store())) shown[t.name] = t;
      for (const char* field : {"tp_rowh", "tp_colw"}) {
        ASSERT_TRUE(shown.contains(field)) << field;
        EXPECT_NE(shown[field].text.find('.'), std::string::npos) << field << ": " << shown[field].text;
        EXPECT_LE(shown[field].cut, 1) << field << " shows \"" << shown[field].text << "\" cut";
        EXPECT_LE(d.widget(field)->max.x, width) << field;
      }
    }
}

// With several cells selected, an inset typed sets that inset of each
// cell and leaves each cell's other insets as they were, in one step to
// undo; cells that agree get the one command for the selection.
TEST(TablePanel, AnInsetTypedForSeveralCellsKeepsEachCellsOthers) {
  AppState state = table_document();
  const auto insets_of = [&](std::size_t row, std::size_t col) {
    const doc::Table& t = only_table(state);
    const doc::Insets& i = t.cells[row * t.columns.size() + col].insets;
    return std::array<double, 4>{i.top, i.left, i.bottom, i.right};
  };
  run(state, "table.setCell", R"({"rows": [0, 0], "cols": [0, 0], "insets": [1, 2, 3, 4]})");
  run(state, "table.setCell", R"({"rows": [1, 1], "cols": [1, 1], "insets": [5, 6, 7, 8]})");
  run(state, "table.select", R"({"rows": [0, 1], "cols": [0, 1]})");
  state.command_record->clear();
  PanelDriver d(state, table_body());
  d.frames();
  d.retype("tp_inset1", "10pt");
  d.frames();
  EXPECT_EQ(insets_of(0, 0), (std::array<double, 4>{1, 10, 3, 4}));
  EXPECT_EQ(insets_of(0, 1), (std::array<double, 4>{4, 10, 4, 4}));
  EXPECT_EQ(insets_of(1, 0), (std::array<double, 4>{4, 10, 4, 4}));
  EXPECT_EQ(insets_of(1, 1), (std::array<double, 4>{5, 10, 7, 8}));
  EXPECT_EQ(insets_of(2, 0), (std::array<double, 4>{4, 4, 4, 4})) << "a cell outside the selection";
  run(state, "edit.undo", "{}");
  EXPECT_EQ(insets_of(0, 0), (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(insets_of(1, 1), (std::array<double, 4>{5, 6, 7, 8}));
  EXPECT_EQ(insets_of(0, 1), (std::array<double, 4>{4, 4, 4, 4}));

  // Cells that differ only in the inset typed take the selection's command.
  run(state, "table.select", R"({"rows": [0, 1], "cols": [0, 0]})");
  run(state, "table.setCell", R"({"insets": [2, 2, 2, 2]})");
  run(state, "table.setCell", R"({"rows": [1, 1], "cols": [0, 0], "insets": [2, 2, 9, 2]})");
  state.command_record->clear();
  d.frames();
  d.retype("tp_inset2", "6pt");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(table.setCell {"insets":[2.0,2.0,6.0,2.0]})"}));
  EXPECT_EQ(insets_of(1, 0), (std::array<double, 4>{2, 2, 6, 2}));
}

engine::CommandResult long_insets_table(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"rows": [{"height": 20}], "columns": [{"width": 50}], "range": {"r0": 0, "c0": 0}, "table": 3,
                   "cells": [{"row": 0, "col": 0, "insets": [1, 2, 3, 4, 5]}]})");
}

// A list running past four sends the four insets "table.setCell" takes (it
// passes over a list of another length): the edit is not lost.
TEST(TablePanel, InsetsPastFourAreNotSent) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "table.get", "Get Table", {}, "{}", always, long_insets_table},
      {std::nullopt, "table.setCell", "Cell", {}, "{}", always, echo},
  };
  AppState state = stub_state(rows);
  PanelDriver d(state, table_body());
  d.frames();
  d.retype("tp_inset3", "9pt");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(table.setCell {"insets":[1.0,2.0,3.0,9.0]})"}));
}

// The style names are the document's own, shown as stored, but for the
// built-in "[Basic Table]" and "[None]", shown in the interface's language
// on the faces and in the list; a pick applies the stored name.
TEST(TablePanel, BuiltInStyleNamesAreShownInTheInterfacesLanguage) {
  AppState state = table_document();
  state.ui.language = "de";
  PanelDriver d(state, table_body());
  d.frames();
  for (const auto& [face, name] : {std::pair{"tp_style_table", "[Basic Table]"}, std::pair{"tp_style_cell", "[None]"}}) {
    const std::string_view german = translate_ui_text("de", name);
    ASSERT_NE(german, name) << "an interface text too";
    ASSERT_TRUE(d.widget(face));
    EXPECT_EQ(d.widget(face)->value.value_or(""), german) << face;
  }
  d.click("tp_style_table");
  const std::optional<WidgetRect> entry = d.widget("tp_style_table:[Basic Table]");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->label.value_or(""), translate_ui_text("de", "[Basic Table]"));
}

// In a narrow panel and a long language the move buttons wrap and the
// style lists narrow: every control stays whole inside the panel, none
// over another.
TEST(TablePanel, ANarrowPanelKeepsEveryControlWholeInEachLongLanguage) {
  for (const char* language : {"de", "uk", "ka"}) {
    SCOPED_TRACE(language);
    AppState state = table_document();
    state.ui.language = language;
    PanelDriver d(state, table_body(), 250);
    d.frames();
    const float right = static_cast<float>(d.window->width_points());
    std::vector<std::pair<std::string, WidgetRect>> shown;
    for (const char* name : {"table_row_up", "table_row_down", "table_col_left", "table_col_right", "tp_style_table",
                             "tp_style_cell"}) {
      const std::optional<WidgetRect> r = d.widget(name);
      ASSERT_TRUE(r) << name;
      EXPECT_GT(r->max.x - r->min.x, 10) << name;
      EXPECT_LE(r->max.x, right) << name;
      for (const auto& [other, o] : shown)
        EXPECT_FALSE(r->min.x < o.max.x - 0.5f && o.min.x < r->max.x - 0.5f && r->min.y < o.max.y - 0.5f &&
                     o.min.y < r->max.y - 0.5f)
            << name << " over " << other;
      shown.push_back({name, *r});
    }
  }
}

engine::CommandResult canned_table(engine::Engine&, const engine::DeclaredView&) {
  return parse(R"({"rows": [{}, {}], "columns": [{}], "range": {"r0": 0, "c0": 0}, "table": 3})");
}
engine::CommandResult refuse(engine::Engine&, const engine::DeclaredView&) {
  return fail(engine::CommandError::message("the table is locked"));
}

TEST(TablePanel, RefusedMovesAndDistributionSayTable) {
  static const std::vector<engine::CommandDescriptor> rows = {
      {std::nullopt, "table.get", "Get Table", {}, "{}", always, canned_table},
      {std::nullopt, "table.moveRow", "Move Row", {}, "{}", always, refuse},
      {std::nullopt, "table.distributeRows", "Distribute", {}, "{}", always, refuse},
      {std::nullopt, "table.merge", "Merge", {}, "{}", always, refuse},
  };
  AppState state = stub_state(rows);
  PanelDriver d(state, table_body());
  d.frames();
  const std::pair<const char*, const char*> cases[] = {{"table_row_down", "Table: the table is locked"},
                                                       {"table_distribute_rows", "Table: the table is locked"},
                                                       {"table_merge", "the table is locked"}};
  for (const auto& [button, status] : cases) {
    state.last_command_error.clear();
    d.click(button);
    EXPECT_EQ(state.last_command_error, status) << button;
  }
}

}  // namespace
}  // namespace qw::desktop::testing

namespace qw::desktop::testing {
namespace {

// In Arabic the panel's texts are Arabic, where every one stayed English:
// the buttons' labels as drawn, and each caption and choice through the
// translation. The arrows of the move buttons are shown as written.
TEST(TablePanel, ItsTextsAreTranslatedInArabic) {
  AppState state = table_document();
  state.ui.language = "ar";
  PanelDriver d(state, table_body());
  d.frames();
  const auto arabic = [](std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) == 0xD8 || static_cast<unsigned char>(c) == 0xD9; });
  };
  for (const char* name : {"table_merge", "table_unmerge", "table_insert_row", "table_insert_column", "table_delete_row",
                           "table_delete_column", "table_distribute_rows", "table_graphic_cell", "table_text_cell",
                           "table_vj_top", "table_vj_center", "table_vj_bottom", "table_ltr", "table_rtl"}) {
    ASSERT_TRUE(d.widget(name)) << name;
    const std::string label = d.widget(name)->label.value_or("");
    EXPECT_TRUE(arabic(label)) << name << ": " << label;
  }
  for (std::string_view english :
       {"Cell Type", "Move", "Table Style", "Cell Style", "Cell Text", "Rows", "Columns", "Row Height", "Column Width",
        "At Least", "Exactly", "Header Rows", "Footer Rows", "Alternating Row Fills", "Repeat Header Rows",
        "Create Table\u2026", "Place the insertion point in a table, or create one.", "Top", "Left", "Bottom",
        "Right"})
    EXPECT_TRUE(arabic(translate_ui_text("ar", english))) << english;
}

}  // namespace
}  // namespace qw::desktop::testing
