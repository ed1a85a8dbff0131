#pragma once
// The rows that the inspection queries return: the pages, parent spreads
// and stories of "document.inspect" and the open documents of
// "document.list". Each builder reads the document or the engine and
// changes neither; rows are built fresh on every call.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/engine.hpp"

namespace qw::fonts {
struct FontResolver;
}  // namespace qw::fonts

namespace qw::engine {

// {table, row, col} of a reference to a table cell (or to a footnote, as
// the reference holds it).
json::Value table_cell_ref_to_value(const CellRef& cell);
// The description of one page item: id, name, kind, layer, bounds, fill,
// stroke, locked and hidden, with the text frame's story and columns, the
// graphic's asset or a group's children described the same way.
json::Value describe_item_for_inspection(const doc::Item& item);
// {index, items, pages} per document spread, in spread order.
std::vector<json::Value> spread_rows(const doc::Document& doc);
// {bounds, columns, index, margins, name, parent, side} per page of the
// spread; `first_index` is the absolute index of its first page.
std::vector<json::Value> page_rows(const doc::Document& doc, const doc::Spread& spread, std::size_t first_index);
// {id, items (a count), label} per parent spread.
std::vector<json::Value> parent_spread_rows(const doc::Document& doc);
// {frames, id, length, lines, overset, paragraphs, preview} per story in
// ascending id; lines and overset come from the story's composition as
// drawing has it: through `cache` (earlier results reused), or composed
// afresh without one.
std::vector<json::Value> story_rows(const doc::Document& doc, compose::CompositionCache* cache);
// {active, dirty, index, title} per open document.
std::vector<json::Value> document_rows(const Engine& engine);


// A style name reduced to its letters and decimal digits, lower-cased, so
// that "Semi Bold", "SemiBold" and "semi-bold" compare equal.
std::string normalized_style_name(std::string_view style);

struct FontUsageRow {
  json::Value row;  // {characters, family, missing, source, style, styleMissing}
  bool flagged = false;  // missing or styleMissing
};
// One row per (family, style) in map order, with the number of characters
// set in it, checked against the fonts the resolver knows.
std::vector<FontUsageRow> build_font_usage_records(
    const std::map<std::pair<std::string, std::string>, std::uint64_t>& usage, const fonts::FontResolver& resolver);

}  // namespace qw::engine
