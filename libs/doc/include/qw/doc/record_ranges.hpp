#pragma once
// The ranges of the numbers the document's stored records hold, declared
// beside each record's codec entry: a text frame's options, a table's
// options, the footnote and endnote options, the data merge options, a
// section's numbering and a colour's components (the attribute sets have
// theirs in qw/doc/attr_ranges.hpp). The checks over stored documents read
// them, and a test walks every numeric member of each record, so a member
// added without a range is found.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"

namespace qw::doc {

struct Document;

// The range of one number of a record, by its path in the record's JSON
// form: "gutter", "inset" (each of its numbers), "path.start" (a member of
// a record inside), "rowStrokes.firstStroke.weight".
struct FieldRange {
  std::string_view key;
  double minimum, maximum;
};

// A rule between numbers of one record, on its JSON form: `text` says it
// ("margins.top + margins.bottom <= height"), `holds` checks it and `mend`
// brings the record into it, saying how ("margins.top and margins.bottom
// read as 396 and 396").
struct FieldRule {
  std::string_view text;
  bool (*holds)(const json::Value& record);
  std::string (*mend)(json::Value& record);
};

struct RecordRanges {
  std::string_view record;             // "TextFrameOptions"
  std::span<const FieldRange> fields;  // beside the record's codec entry
  // The record with every optional member set, in its JSON form: the
  // members a range must be declared for.
  json::Value (*sample)();
  std::span<const FieldRule> rules = {};
};

// Every stored record with declared ranges.
std::span<const RecordRanges* const> stored_record_ranges();

// The numbers of an item's stored records that are factors, not lengths,
// with their range, by their path below the item ("stroke.tint",
// "effects.dropShadow.opacity"): a stroke's tint and gap tint and the
// transparency effects' opacities, each from 0 to 1. The item's Stroke and
// Effects records declare the same ranges.
std::span<const FieldRange> item_factor_ranges();

// The paths of the numbers a record's JSON form holds, each with its value.
std::vector<std::pair<std::string, json::Value>> record_numbers(const json::Value& record);

// The first number of `record` outside its declared range, as "{path}
// {value} is outside {minimum}..{maximum}"; nothing when all are in range.
std::optional<std::string> record_range_fault(const RecordRanges& ranges, const json::Value& record);

// A document read from a file, held to what its records declare before
// anything else reads it, each repair said in one warning: a number past
// its range is brought back into it ("page 3: width 1e+300 is outside
// 0.01..15552, read as 15552"), a paragraph or character style its text
// names and the document lacks is added, empty (the text looks as it did),
// a layer its items name and the document lacks is added, and a layer
// without a name, or with the name of one before it, is named anew.
// Nothing is lost: a value past its range could neither be drawn nor
// exported, and refusing the file would lose all the rest.
std::vector<std::string> hold_stored_fields(Document& document);

// The first rule between a page's numbers (its margins within its sides,
// its columns' gutters within its margins) that a page of `after` breaks
// and kept in `before` (or that a page new in `after` breaks), as "page
// {n}: {rule} does not hold ({numbers})"; none when every page keeps them.
// The commands that change pages refuse such a change by it.
std::optional<std::string> new_page_rule_breach(const Document& before, const Document& after);

// The most pages a document holds, and the largest number of an endnote.
inline constexpr std::size_t kMaxDocumentPages = 9999;
inline constexpr std::uint64_t kMaxEndnoteNumber = 4294967295u;
// The most cells (rows × columns) a table holds: the largest table New
// Table makes (500 body rows, 100 header and 100 footer rows, 200
// columns). Every way of growing a table stops at it; a file holding a
// larger one opens with it whole, and that table takes rows and columns
// out but none in.
inline constexpr std::size_t kMaxTableCells = 140'000;
// The longest title a document keeps, in characters (as a heading the
// document sets).
inline constexpr std::size_t kMaxTitleChars = 1024;

// What an edit leaves in `after` that a file would not open as it is and
// `before` did not hold: more pages than a document holds, endnotes
// numbered past the largest number, or, in a record the edit changed, a
// number past its declared range, a rule between its numbers broken, an
// item's outline placed past the widest spread, as "{where}: {what}, which
// a document file does not hold". None when it leaves nothing of the kind.
// The engine refuses an edit by it, so that what is saved opens as it was.
std::optional<std::string> new_stored_fault(const Document& before, const Document& after);

// Every number the document stores outside the range its record declares,
// as "{where}: {what}": the attributes of every story and style, the
// options of every text frame and table, the note and merge options, the
// sections and the swatches' colours; and the rules a file is read under
// besides (endnotes numbered past the largest number, a style based on a
// style that comes back to it, a name or a title holding a control
// character, a picture of no extent).
std::set<std::string> document_range_faults(const Document& document);

}  // namespace qw::doc
