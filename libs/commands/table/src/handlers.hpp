/*
 * Declares the entry points through which the engine runs the table, cell style and table style
 * commands. They share one signature: the engine to act on and the checked call to read parameters
 * from, with a CommandResult carrying either the JSON result or the error. The shared header comes
 * along with it, so a source file that defines handlers needs just this include for the targeting,
 * parameter and editing helpers.
 */
#pragma once
// The run functions of the table rows, one per command.
#include "common.hpp"

namespace qw::commands::table {

// Keeps the signature in one place, so a change here must be matched by the definitions, which
// spell it out in full. It is undefined after the list to keep the macro from reaching the files
// that include this header.
#define QW_TABLE_HANDLER(name) CommandResult name(Engine& engine, const engine::DeclaredView& params)
QW_TABLE_HANDLER(cmd_table_insert);
QW_TABLE_HANDLER(cmd_table_convert_from_text);
QW_TABLE_HANDLER(cmd_table_convert_to_text);
QW_TABLE_HANDLER(cmd_table_insert_row);
QW_TABLE_HANDLER(cmd_table_insert_row_above);
QW_TABLE_HANDLER(cmd_table_insert_row_below);
QW_TABLE_HANDLER(cmd_table_insert_column);
QW_TABLE_HANDLER(cmd_table_insert_column_left);
QW_TABLE_HANDLER(cmd_table_insert_column_right);
QW_TABLE_HANDLER(cmd_table_delete_row);
QW_TABLE_HANDLER(cmd_table_delete_column);
QW_TABLE_HANDLER(cmd_table_delete);
QW_TABLE_HANDLER(cmd_table_merge);
QW_TABLE_HANDLER(cmd_table_move_row);
QW_TABLE_HANDLER(cmd_table_move_column);
QW_TABLE_HANDLER(cmd_table_sort_rows);
QW_TABLE_HANDLER(cmd_table_unmerge);
QW_TABLE_HANDLER(cmd_table_split_horizontally);
QW_TABLE_HANDLER(cmd_table_split_vertically);
QW_TABLE_HANDLER(cmd_table_set_row_height);
QW_TABLE_HANDLER(cmd_table_set_column_width);
QW_TABLE_HANDLER(cmd_table_distribute_columns);
QW_TABLE_HANDLER(cmd_table_distribute_rows);
QW_TABLE_HANDLER(cmd_table_select);
QW_TABLE_HANDLER(cmd_table_select_table);
QW_TABLE_HANDLER(cmd_table_select_row);
QW_TABLE_HANDLER(cmd_table_select_column);
QW_TABLE_HANDLER(cmd_table_next_cell);
QW_TABLE_HANDLER(cmd_table_prev_cell);
QW_TABLE_HANDLER(cmd_table_get);
QW_TABLE_HANDLER(cmd_table_set_cell);
QW_TABLE_HANDLER(cmd_table_options);
QW_TABLE_HANDLER(cmd_table_text_cell);
QW_TABLE_HANDLER(cmd_table_place_graphic);
QW_TABLE_HANDLER(cmd_style_cell_create);
QW_TABLE_HANDLER(cmd_style_cell_edit);
QW_TABLE_HANDLER(cmd_style_cell_apply);
QW_TABLE_HANDLER(cmd_style_table_create);
QW_TABLE_HANDLER(cmd_style_table_edit);
QW_TABLE_HANDLER(cmd_style_table_apply);
QW_TABLE_HANDLER(cmd_table_drop_cells);
#undef QW_TABLE_HANDLER

}  // namespace qw::commands::table
