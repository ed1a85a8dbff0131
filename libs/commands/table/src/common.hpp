#pragma once
// What every table command shares: the target (which story, table and
// rectangle of grid slots a command acts on), the availability checks, the
// parameter readers and the editing frame that ends every change.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/ids.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/table.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands::table {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// The most cells a table holds: what converting text makes and what
// inserting rows or columns grows one to, so that no call builds a table
// the program cannot hold or draw.
using doc::kMaxTableCells;

struct TableTarget {
  StoryId story;
  std::uint64_t table = 0;
  std::size_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
};

// Whether the caret is in a table cell's text: a footnote's caret names its
// note the same way, under a table id no table has.
bool caret_in_table_cell(const engine::TextCaret& caret);

// ---- availability checks ----
std::optional<std::string> check_table_document_open(const Engine& engine);
std::optional<std::string> check_in_table(const Engine& engine);
std::optional<std::string> check_in_table_cell(const Engine& engine);

// ---- parameters ----
// Members read from the checked call (or a record in it) in the handlers'
// words, for what the declaration leaves to them: a value of another type
// is noted ("`count` must be an integer") and reads as none. Null is left
// out here; a record whose null means something (a base of null is none,
// alternating fills of null are off) asks the view whether it was given as
// null.
const json::Value* member(const engine::DeclaredView& params, std::string_view key);
// A JSON integer, none when negative.
std::optional<std::uint64_t> uint_member(const engine::DeclaredView& params, std::string_view key);
// A length within the largest page either way: one past it is refused by
// name ("`width` must be from -15552 to 15552 pt, not 1e+40").
std::optional<double> length_member(const engine::DeclaredView& params, std::string_view key);
std::optional<std::string_view> string_member(const engine::DeclaredView& params, std::string_view key);
CommandError invalid(std::string_view name, std::string message);
// A tint clamped to 0..1 (a NaN reads as 0).
float clamp_tint(double tint);
// `insets`: n on all four sides, or an array of exactly four [t, l, b, r]
// (a non-number element reads as 0); negatives raised to 0. Nothing for
// any other value.
std::optional<doc::Insets> read_insets_value(const json::Value& value);

// ---- targeting ----
Result<TableTarget, CommandError> resolve_table_target(const Engine& engine, const engine::DeclaredView& params,
                                                       std::string_view name);
// The table of a story, refused when its grid is damaged.
Result<const doc::Table*, CommandError> find_table(const doc::Document& doc, StoryId story, std::uint64_t table,
                                                   std::string_view name);
void normalize_table_selection(const doc::Document& doc, engine::SelectionState& selection);

// ---- rules between values ----
// Insets wider than a cell (or taller than a row of exact height) and
// columns wider in all than the largest page are kept and said.
std::optional<engine::RuleBreach> insets_past_the_cells(const Engine& engine, const engine::DeclaredView& call);
std::optional<engine::RuleBreach> columns_past_the_page_on_insert(const Engine& engine, const engine::DeclaredView& call);
std::optional<engine::RuleBreach> columns_past_the_page_on_insert_left(const Engine& engine,
                                                                       const engine::DeclaredView& call);
std::optional<engine::RuleBreach> columns_past_the_page_on_insert_right(const Engine& engine,
                                                                        const engine::DeclaredView& call);
std::optional<engine::RuleBreach> columns_past_the_page_on_width(const Engine& engine, const engine::DeclaredView& call);

// ---- the editing frame ----
// A snapshot of the active document, a working copy of its selection and
// the target story and table taken for change.
struct TableEdit {
  engine::DocumentSlot* slot = nullptr;
  doc::Document doc;
  engine::SelectionState selection;
  doc::Story* story = nullptr;
  doc::Table* table = nullptr;  // null when not asked for
};
// The snapshot alone, for edits that take no table (styles).
Result<TableEdit, CommandError> begin_document_edit(Engine& engine);
Result<TableEdit, CommandError> begin_table_edit(Engine& engine, StoryId story, std::optional<std::uint64_t> table,
                                                 std::string_view name);
// Normalises the selection (unless the body set it itself), commits the
// snapshot and returns the result.
CommandResult finish_table_edit(Engine& engine, TableEdit& edit, json::Value result, bool normalize = true);

// ---- shared pieces ----
// The story composed through the engine's cache (afresh without one).
compose::ComposedStoryRef composed_story(const Engine& engine, const doc::Document& doc, StoryId story);
std::size_t header_row_count(const doc::Table& table);
std::size_t footer_row_count(const doc::Table& table);
// The text of a cell's story; empty when the slot is outside the table.
std::size_t cell_text_length(const doc::Table& table, std::size_t row, std::size_t column);
// The text selection in cell (row, column) with the given offsets, the
// frame of the previous text selection kept; everything else cleared.
engine::SelectionState caret_in_cell(const engine::SelectionState& previous, StoryId story, std::uint64_t table,
                                     std::size_t row, std::size_t column, std::size_t anchor, std::size_t focus);
// A caret in the story text, no frame; everything else cleared.
engine::SelectionState caret_in_story(StoryId story, std::size_t offset);

}  // namespace qw::commands::table
