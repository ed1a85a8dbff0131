// The table group's rows, in table order.
#include "handlers.hpp"
#include "qw/commands/table/table_commands.hpp"
#include "qw/doc/table.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_lists.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

using namespace table;

// Declares the parameters of the table and style commands and binds them to their handlers. Small
// arrays of parameters, most often those that name the target cells, are joined into one array per
// command and wrapped in a list; table_commands then returns one row per command with its id,
// title, menu, help text, check, handler and a pointer to its list. The limits and words declared
// here are repeated in the handlers' own reading, so a change on one side needs the same change on
// the other.
constexpr std::string_view kTableMenu[] = {"Table"};
// A menu path runs from the outermost menu inwards. Commands given an empty path in the rows below
// name no menu.
constexpr std::string_view kInsertMenu[] = {"Table", "Insert"};
constexpr std::string_view kDeleteMenu[] = {"Table", "Delete"};
constexpr std::string_view kCellTypeMenu[] = {"Table", "Convert Cell Type"};
constexpr std::string_view kSelectMenu[] = {"Table", "Select"};

}  // namespace

namespace {

using T = engine::DeclaredType;
using engine::joined;
// Held as doubles, since the bounds of a declaration apply to whole and to fractional numbers
// alike.
constexpr double kSide = engine::kMaxPageSide;
// The same limit the option handler clamps its counts to, so the declared range and the stored
// value agree.
constexpr double kCounts = doc::kMaxAlternatingCount;
// The farthest a drag point may lie in either direction: as many of the largest pages as a spread
// can hold, side by side.
constexpr double kReach = engine::kMaxPageSide * engine::kMaxSpreadPages;
// Insets: one number for every side, or [top, left, bottom, right].
constexpr T kInsetForms[] = {T::kNumber, T::kArray};

// The cells a command acts on when they are not the selection's: a table
// (and its story), narrowed by rows and columns. The target reader finds
// them in its own words ("no table 7", "cell range out of bounds"); a
// table of -1 is the selection's.
constexpr engine::ParamDecl kTargetMembers[] = {
    {.name = "story", .type = T::kInteger, .minimum = 0},
    {.name = "table", .type = T::kInteger, .minimum = 0, .special = -1, .special_words = "the table of the selection"},
    {.name = "rows", .type = T::kArray, .minimum = 0, .element = T::kInteger, .hint = "a, b"},
    {.name = "row", .type = T::kInteger, .minimum = 0},
    {.name = "cols", .type = T::kArray, .minimum = 0, .element = T::kInteger},
    {.name = "col", .type = T::kInteger, .minimum = 0},
};
// Shared by the commands that need nothing beyond their target cells, such as deleting, merging
// and splitting. A member added to it appears in all of them.
const engine::ParamList kTargetOnly{kTargetMembers};
// Distributing rows refuses a target that is no row index in its own words
// ("story must be a non-negative integer", "rows must be two non-negative
// row indices") before it looks for the table; a table of -1 is no index
// here.
constexpr engine::ParamDecl kRowsTargetMembers[] = {
    {.name = "story", .type = T::kInteger, .minimum = 0, .fault_words = "story must be a non-negative integer"},
    {.name = "table", .type = T::kInteger, .minimum = 0, .fault_words = "table must be a non-negative integer"},
    {.name = "rows", .type = T::kArray, .minimum = 0, .element = T::kInteger, .hint = "a, b",
     .fault_words = "rows must be two non-negative row indices", .items = {2, 2}},
    {.name = "row", .type = T::kInteger, .minimum = 0, .fault_words = "row must be a non-negative integer"},
    {.name = "cols", .type = T::kArray, .minimum = 0, .element = T::kInteger},
    {.name = "col", .type = T::kInteger, .minimum = 0},
};
// Used by `table.distributeRows` alone. Unlike the common target it wants exactly two row indices
// and has no special meaning for -1.
const engine::ParamList kRowsTarget{kRowsTargetMembers};
// A table wider than its column is set scaled down to it: columns wider in
// all than the largest page are kept and said.
constexpr std::string_view kColumnsRule =
    "the table's columns in all <= 15552 pt, the largest page (kept: the table is set scaled down to its column)";

// A count past its range is brought to the end of it, a tint into 0..1, the
// header rows to 100; the border and the alternating fills are records
// whose reader refuses a member they lack in its own words.
constexpr engine::ParamDecl kTableBorderMembers[] = {
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow},
    {.name = "color", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
    {.name = "type", .type = T::kAny},
};
// The names must stay in step with the keys the option handler accepts for alternating fills: one
// added here alone would still be refused there as unknown. Counts are clamped only from above,
// tints at both ends, so a tint of 1.4 becomes 1. Table styles declare their row fills with the
// same array.
constexpr engine::ParamDecl kAltFillMembers[] = {
    {.name = "first", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .clamp = engine::Clamp::kAbove},
    {.name = "firstColor", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "firstTint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
    {.name = "next", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .clamp = engine::Clamp::kAbove},
    {.name = "nextColor", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "nextTint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
    {.name = "skipFirst", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .clamp = engine::Clamp::kAbove},
    {.name = "skipLast", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .clamp = engine::Clamp::kAbove},
};
// Spacing may be negative, down to the largest page side. The limit of 100 header or footer rows
// is the one the handler applies again before it adds rows. The fills may be null because null
// switches them off, while the border has no such form. The records marked with their own check
// are examined by the handler, which names a wrong member itself.
constexpr engine::ParamDecl kTableOptionOwn[] = {
    {.name = "direction", .type = T::kAny, .values = doc::EnumTraits<doc::TextDirection>::names},
    {.name = "border", .type = T::kObject, .members = kTableBorderMembers, .own_check = true},
    {.name = "spaceBefore", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "spaceAfter", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "headerRows", .type = T::kInteger, .minimum = 0, .maximum = 100, .clamp = engine::Clamp::kAbove},
    {.name = "footerRows", .type = T::kInteger, .minimum = 0, .maximum = 100, .clamp = engine::Clamp::kAbove},
    {.name = "repeatHeader", .type = T::kBool},
    {.name = "repeatFooter", .type = T::kBool},
    {.name = "altRows", .type = T::kObject, .members = kAltFillMembers, .nullable = true, .own_check = true},
    {.name = "altCols", .type = T::kObject, .members = kAltFillMembers, .nullable = true, .own_check = true},
};
// Puts the target members first and the command's own after them. The joined array is a named
// object at namespace scope, so it lives as long as the list built from it; the other joined
// arrays below follow the same pattern.
constexpr auto kTableOptionMembers = joined<kTargetMembers, kTableOptionOwn>();
// The rows below store the address of this list, so it has to be an object that outlives the call
// to table_commands.
const engine::ParamList kTableOptions{kTableOptionMembers};

// Body rows, columns and header or footer rows past their range are
// brought to its end, none to one; a width past the largest page is
// refused by name.
constexpr engine::ParamDecl kTableInsertMembers[] = {
    {.name = "rows", .type = T::kInteger, .minimum = 1, .maximum = 500, .fallback = "4", .clamp = engine::Clamp::kBoth,
     .hint = "body rows; default 4"},
    // Left out, the columns are read under their longer name (4 without
    // either).
    {.name = "cols", .type = T::kInteger, .minimum = 1, .maximum = 200, .clamp = engine::Clamp::kBoth,
     .hint = "default 4"},
    {.name = "columns", .type = T::kInteger, .minimum = 1, .maximum = 200, .clamp = engine::Clamp::kBoth},
    {.name = "headerRows", .type = T::kInteger, .minimum = 0, .maximum = 100, .fallback = "0", .clamp = engine::Clamp::kAbove},
    {.name = "footerRows", .type = T::kInteger, .minimum = 0, .maximum = 100, .fallback = "0", .clamp = engine::Clamp::kAbove},
    {.name = "width", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
};
// There are no target members here, because the new table goes to the text insertion point and not
// to cells that already exist.
const engine::ParamList kTableInsert{kTableInsertMembers};

// The words `columnSeparator` accepts; the fallback declared below has to be one of them.
constexpr std::string_view kSeparators[] = {"tab", "comma"};
// A fallback is written as JSON text, so a word carries its own quotation marks inside the string,
// while a number such as the 4 of the table's rows does not.
constexpr engine::ParamDecl kConvertFromTextMembers[] = {
    {.name = "columnSeparator", .type = T::kString, .fallback = "\"tab\"", .values = kSeparators},
    {.name = "width", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
};
// Works on selected paragraphs, before any table exists, so it takes no target cells either.
const engine::ParamList kConvertFromText{kConvertFromTextMembers};

// At most 1000 rows or columns at once; none counts as one. A new
// column's width is held to the range every column width keeps.
constexpr std::string_view kRowSides[] = {"above", "below"};
// Apart from the row words because a row goes above or below and a column left or right; a shared
// list would let a column be asked for "above".
constexpr std::string_view kColumnSides[] = {"left", "right"};
// Kept apart from the side, so that commands whose name already fixes the side can take a count
// without also offering `where`. A count of 0 becomes 1 and 5000 becomes 1000.
constexpr engine::ParamDecl kCountMembers[] = {
    {.name = "count", .type = T::kInteger, .minimum = 1, .maximum = 1000, .fallback = "1",
     .clamp = engine::Clamp::kBoth},
};
// Left out, the new rows go below the target.
constexpr engine::ParamDecl kRowSideMembers[] = {
    {.name = "where", .type = T::kString, .fallback = "\"below\"", .values = kRowSides},
};
// Left out, the new columns go to the right of the target.
constexpr engine::ParamDecl kColumnSideMembers[] = {
    {.name = "where", .type = T::kString, .fallback = "\"right\"", .values = kColumnSides},
};
// Optional, and joined only into the three commands that insert columns; rows have no such member.
constexpr engine::ParamDecl kNewColumnWidthMembers[] = {
    {.name = "width", .type = T::kNumber, .minimum = 3, .maximum = 10000, .unit = "pt"},
};
// For the general command, where the side is a parameter.
constexpr auto kInsertRowMembers = joined<kTargetMembers, kRowSideMembers, kCountMembers>();
const engine::ParamList kInsertRow{kInsertRowMembers};
// Serves both inserting above and inserting below. Neither declares `where`, since the command
// itself says it.
constexpr auto kInsertCountMembers = joined<kTargetMembers, kCountMembers>();
const engine::ParamList kInsertCount{kInsertCountMembers};
// The general column insert takes target, side, count and width; the two with a fixed side use the
// shorter join further down.
constexpr auto kInsertColumnMembers = joined<kTargetMembers, kColumnSideMembers, kCountMembers, kNewColumnWidthMembers>();
// A rule joins a sentence for the reader to the function that tests it. It covers what no single
// parameter's range can express: here the sum of the column widths after the insert.
constexpr engine::ValueRule kInsertColumnRules[] = {{kColumnsRule, columns_past_the_page_on_insert}};
// Members and rules are named in the initializer, as lists with a rule fill both fields; the plain
// lists give their members alone.
const engine::ParamList kInsertColumn{.members = kInsertColumnMembers, .rules = kInsertColumnRules};
// Shared by the left and right commands, which differ only in the rule function attached to their
// lists.
constexpr auto kInsertColumnCountMembers = joined<kTargetMembers, kCountMembers, kNewColumnWidthMembers>();
// The sentence is the same as for the general insert, but the function is a separate one, since
// the call has no `where` to read the side from.
constexpr engine::ValueRule kInsertColumnLeftRules[] = {{kColumnsRule, columns_past_the_page_on_insert_left}};
const engine::ParamList kInsertColumnLeft{.members = kInsertColumnCountMembers, .rules = kInsertColumnLeftRules};
// The counterpart for the right side. Left and right need two lists, although the members are the
// same, because a list carries its rules with it.
constexpr engine::ValueRule kInsertColumnRightRules[] = {{kColumnsRule, columns_past_the_page_on_insert_right}};
const engine::ParamList kInsertColumnRight{.members = kInsertColumnCountMembers, .rules = kInsertColumnRightRules};

// There are no target members: the cells dragged are the selected ones, and the two points say
// where the drag starts and ends. Coordinates may be negative, so their range reaches equally far
// both ways. A frame that is missing and one that is no valid id are refused in the same words.
constexpr engine::ParamDecl kDropCellsMembers[] = {
    // Refused in the drag's words when it is no frame id ("`frame` required").
    {.name = "frame", .type = T::kInteger, .required = true, .minimum = 0, .fault_words = "`frame` required",
     .missing_words = "`frame` required"},
    {.name = "from", .type = T::kArray, .required = true, .minimum = -kReach, .maximum = kReach, .unit = "pt",
     .element = T::kNumber, .own_check = true, .hint = "x, y"},
    {.name = "to", .type = T::kArray, .required = true, .minimum = -kReach, .maximum = kReach, .unit = "pt",
     .element = T::kNumber, .own_check = true, .hint = "x, y"},
};
const engine::ParamList kDropCells{kDropCellsMembers};

// The image comes from a file or from its bytes; the source reader says
// which is missing.
constexpr std::string_view kGraphicFits[] = {"proportional", "fill"};
// Neither `path` nor `base64` is marked as required, since one of them is enough and a declaration
// of single members cannot say "one of these two".
constexpr engine::ParamDecl kPlaceGraphicOwn[] = {
    {.name = "path", .type = T::kString},
    {.name = "base64", .type = T::kString},
    {.name = "name", .type = T::kString, .length = engine::kNameLength},
    {.name = "fit", .type = T::kString, .fallback = "\"proportional\"", .values = kGraphicFits},
};
// The target members say which cell receives the image; the other four describe the image and its
// fit.
constexpr auto kPlaceGraphicMembers = joined<kTargetMembers, kPlaceGraphicOwn>();
const engine::ParamList kPlaceGraphic{kPlaceGraphicMembers};

// `to` is refused in the handler's words when missing.
constexpr engine::ParamDecl kMoveOwn[] = {
    {.name = "from", .type = T::kInteger, .minimum = 0},
    {.name = "to", .type = T::kInteger, .required = true, .minimum = 0},
};
// One array for moving rows and moving columns: `from` and `to` are row indices in the one and
// column indices in the other. They have no maximum here, as it depends on the table.
constexpr auto kMoveMembers = joined<kTargetMembers, kMoveOwn>();
const engine::ParamList kMove{kMoveMembers};

// No maximum is declared for the column, because the number of columns is known only once the
// table is found.
constexpr engine::ParamDecl kSortOwn[] = {
    {.name = "column", .type = T::kInteger, .minimum = 0,
     .hint = "counted from 0; default: the target cell's"},
    {.name = "descending", .type = T::kBool, .fallback = "false"},
};
constexpr auto kSortMembers = joined<kTargetMembers, kSortOwn>();
const engine::ParamList kSort{kSortMembers};

// A weight below 0 is none and a tint is brought into 0..1; a colour that
// names no swatch is refused by name.
constexpr std::string_view kJustifications[] = {"top", "center", "bottom", "justify"};
// The words merge_cell_stroke_params compares with. A type added here alone would pass the
// declaration and then leave the stroke's kind unchanged.
constexpr std::string_view kCellStrokeTypes[] = {"solid", "dashed", "dotted"};
// The four sides must be spelled as in the edge names of the cell handler, and "all", "outer" and
// "inner" as in its tests; a word it does not know would choose no edge.
constexpr std::string_view kCellEdges[] = {"all", "outer", "inner", "top", "left", "bottom", "right"};
// A negative weight is raised to 0, but one above the largest page side is not lowered. `edges`
// says where the stroke goes and is not a part of the stroke itself, so the stroke members of
// styles lack it.
constexpr engine::ParamDecl kCellStrokeMembers[] = {
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow},
    {.name = "color", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
    {.name = "type", .type = T::kString, .values = kCellStrokeTypes},
    {.name = "edges", .type = T::kString, .fallback = "\"all\"", .values = kCellEdges},
};
// None of these is required, because the command changes only what it is given. The insets accept
// two forms, one number or a list, and the bounds apply to the numbers in either. The two names
// for the justification share their words and their refusal text, so it makes no difference which
// one a caller uses.
constexpr engine::ParamDecl kSetCellOwn[] = {
    {.name = "fill", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
    {.name = "insets", .type = T::kAny, .minimum = 0, .maximum = kSide, .unit = "pt", .element = T::kNumber,
     .clamp = engine::Clamp::kBelow, .forms = kInsetForms},
    {.name = "vj", .type = T::kString, .values = kJustifications, .own_words = "unknown vj `{}`"},
    // The justification under its longer name, read when `vj` is left out.
    {.name = "verticalJustification", .type = T::kString, .values = kJustifications, .own_words = "unknown vj `{}`"},
    {.name = "text", .type = T::kString},
    {.name = "stroke", .type = T::kObject, .members = kCellStrokeMembers},
};
// `row` and `rows` from the target and `text` or `stroke` from the command stand side by side in
// one flat record, so a new member here must not reuse a target name.
constexpr auto kSetCellMembers = joined<kTargetMembers, kSetCellOwn>();
// Whether insets fit depends on the size of each target cell, which a fixed range cannot know,
// hence a rule next to the range. As its words say, such insets are kept and not refused.
constexpr engine::ValueRule kSetCellRules[] = {
    {"`insets` left + right <= each cell's width, top + bottom <= its height when exact (kept: the text is set 1 pt "
     "wide, or overset)",
     insets_past_the_cells}};
const engine::ParamList kSetCell{.members = kSetCellMembers, .rules = kSetCellRules};

// A height or a width is brought into the range every row and column
// keeps; a row height may be left out when the mode is given.
constexpr std::string_view kRowHeightModes[] = {"atLeast", "exactly"};
// Height and mode are both optional here, so the mode can be changed without restating the height.
// A height of 20000 becomes 10000. "exactly" is the mode that distributing rows evenly sets as
// well.
constexpr engine::ParamDecl kRowHeightOwn[] = {
    {.name = "height", .type = T::kNumber, .minimum = 0, .maximum = 10000, .unit = "pt",
     .clamp = engine::Clamp::kBoth},
    {.name = "mode", .type = T::kString, .values = kRowHeightModes, .own_words = "unknown mode `{}`"},
};
constexpr auto kRowHeightMembers = joined<kTargetMembers, kRowHeightOwn>();
const engine::ParamList kRowHeight{kRowHeightMembers};
// The width is the one thing this command sets, so it is required. A width of 1 becomes 3, whereas
// a value that is no number cannot be brought into the range and is refused.
constexpr engine::ParamDecl kColumnWidthOwn[] = {
    // Brought into 3..10000; any other value, null and none are "missing
    // width".
    {.name = "width", .type = T::kNumber, .required = true, .minimum = 3, .maximum = 10000, .unit = "pt",
     .clamp = engine::Clamp::kBoth, .fault_words = "missing width", .missing_words = "missing width",
     .refuses_null = true},
};
constexpr auto kColumnWidthMembers = joined<kTargetMembers, kColumnWidthOwn>();
// The same limit on the columns' total as for inserting, tested by a function of its own because
// here existing columns change width and none are added.
constexpr engine::ValueRule kColumnWidthRules[] = {{kColumnsRule, columns_past_the_page_on_width}};
const engine::ParamList kColumnWidth{.members = kColumnWidthMembers, .rules = kColumnWidthRules};

// These are the words run_select tests for; "cell" is the one that leaves the target range as it
// is.
constexpr std::string_view kSelectWhat[] = {"cell", "row", "column", "table"};
// The fallback repeats the default run_select uses when `what` is missing, and the two have to
// agree.
constexpr engine::ParamDecl kSelectOwn[] = {
    {.name = "what", .type = T::kString, .fallback = "\"cell\"", .values = kSelectWhat},
};
constexpr auto kSelectMembers = joined<kTargetMembers, kSelectOwn>();
// Only the general select command takes `what`. The commands for a table, a row or a column fix it
// in the handler and use the plain target list.
const engine::ParamList kSelect{kSelectMembers};

// A style's members, as the cell and table style dialogs edit them. The
// name is refused in the name reader's words; one that is taken is made
// free. A base of null is none.
// A weight below 0 is none and a tint is brought into 0..1, as a cell's.
constexpr engine::ParamDecl kStyleStrokeMembers[] = {
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow},
    {.name = "color", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
};
// A base and a region's cell style are names that find a style (null: none).
constexpr engine::ParamDecl kCellStyleMembers[] = {
    {.name = "basedOn", .type = T::kAny, .length = engine::kNameLength, .lookup = engine::Lookup::kCellStyle},
    {.name = "fill", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
    {.name = "insets", .type = T::kAny, .minimum = 0, .maximum = kSide, .unit = "pt", .element = T::kNumber,
     .clamp = engine::Clamp::kBelow, .forms = kInsetForms},
    {.name = "vj", .type = T::kAny, .values = kJustifications},
    {.name = "stroke", .type = T::kObject, .members = kStyleStrokeMembers},
    {.name = "paragraphStyle", .type = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kParagraphStyle},
};
// A new style's name is found by again; a style's name finds one.
constexpr engine::ParamDecl kNewCellStyleMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"Cell Style 1\"",
        .length = engine::kFoundNameLength},
    {.name = "fromSelection", .type = T::kBool, .fallback = "false"},
};
// Used where a cell style has to exist already. Creating one declares `name` differently:
// optional, with a default and no lookup.
constexpr engine::ParamDecl kCellStyleNameMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .length = engine::kNameLength,
     .lookup = engine::Lookup::kCellStyle},
};
// The same shape for table styles. It is separate because the name is looked up among table
// styles, not cell styles.
constexpr engine::ParamDecl kTableStyleNameMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .length = engine::kNameLength,
     .lookup = engine::Lookup::kTableStyle},
};
// Creating also takes target members, since `fromSelection` reads the look of the target cell. The
// middle part is the same array editing uses, so a new property of cell styles is declared once
// for both.
constexpr auto kCellStyleCreateMembers = joined<kNewCellStyleMembers, kCellStyleMembers, kTargetMembers>();
const engine::ParamList kCellStyleCreate{kCellStyleCreateMembers};
// Editing goes by the style's name alone and has no target, as the change reaches the cells that
// use the style wherever they are.
constexpr auto kCellStyleEditMembers = joined<kCellStyleNameMembers, kCellStyleMembers>();
const engine::ParamList kCellStyleEdit{kCellStyleEditMembers};
// Applying takes a name and a target but no properties; the look comes from the style.
constexpr auto kCellStyleApplyMembers = joined<kCellStyleNameMembers, kTargetMembers>();
const engine::ParamList kCellStyleApply{kCellStyleApplyMembers};
// Differs from the cell style list only in where the name is looked up.
constexpr auto kTableStyleApplyMembers = joined<kTableStyleNameMembers, kTargetMembers>();
const engine::ParamList kTableStyleApply{kTableStyleApplyMembers};

// The header, body, footer and outer column regions hold names of cell styles, while `basedOn`
// names another table style, so the lookups differ within one array. The border has no `type`,
// unlike that of the table options, and the row fills are not declared as nullable here.
constexpr engine::ParamDecl kTableStyleMembers[] = {
    {.name = "basedOn", .type = T::kAny, .length = engine::kNameLength, .lookup = engine::Lookup::kTableStyle},
    {.name = "header", .type = T::kAny, .length = engine::kNameLength, .lookup = engine::Lookup::kCellStyle},
    {.name = "body", .type = T::kAny, .length = engine::kNameLength, .lookup = engine::Lookup::kCellStyle},
    {.name = "footer", .type = T::kAny, .length = engine::kNameLength, .lookup = engine::Lookup::kCellStyle},
    {.name = "leftColumn", .type = T::kAny, .length = engine::kNameLength, .lookup = engine::Lookup::kCellStyle},
    {.name = "rightColumn", .type = T::kAny, .length = engine::kNameLength, .lookup = engine::Lookup::kCellStyle},
    {.name = "border", .type = T::kObject, .members = kStyleStrokeMembers},
    {.name = "altRows", .type = T::kObject, .members = kAltFillMembers},
    {.name = "spaceBefore", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "spaceAfter", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
};
// Only the name is special to a new style: it may be left out, and it has the length limit of
// names that are found by again.
constexpr engine::ParamDecl kNewTableStyleMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"Table Style 1\"",
        .length = engine::kFoundNameLength},
};
// Joined with the same properties as editing, so the two commands offer the same members apart
// from how they treat the name.
constexpr auto kTableStyleCreateMembers = joined<kNewTableStyleMembers, kTableStyleMembers>();
const engine::ParamList kTableStyleCreate{kTableStyleCreateMembers};
// Here the name is required and has to find a table style; the properties that follow are all
// optional.
constexpr auto kTableStyleEditMembers = joined<kTableStyleNameMembers, kTableStyleMembers>();
const engine::ParamList kTableStyleEdit{kTableStyleEditMembers};

}  // namespace

// Builds the rows in the order they are listed. Each gives shortcut, id, title, menu path, help
// text, check, handler, two flags, a key that may be empty and the parameter list. The first flag
// is false only for `table.get`; the second is false for the select, next, previous and get
// commands. The lists are stored as pointers to objects at namespace scope, so they stay valid
// after the function returns.
std::vector<engine::CommandDescriptor> table_commands() {
  using engine::require_document;
  using engine::require_insertion_point;
  // Stands in the first place of each row without a shortcut; `table.insert` is the only one that
  // has one.
  constexpr std::optional<std::string_view> none;
  // The check has to suit how a command finds its table. Most use check_in_table; creating or
  // editing a style needs only a document, and `table.select` and `table.get` use a check for an
  // open document, as a call can name the story and the table itself. A handler and its list must
  // be changed together, since the handler reads members by the names the list declares.
  return {
      {none, "style.cell.create", "New Cell Style\u2026", {},
       "{name, fromSelection?: bool (the target cell's look), fill?, tint?, insets?: n|[t,l,b,r], vj?: "
       "top|center|bottom|justify, stroke?: {weight, color, tint?}, paragraphStyle?} \u2192 {name}",
       require_document, cmd_style_cell_create, true, true, "name", &kCellStyleCreate},
      {none, "style.cell.apply", "Apply Cell Style", {},
       "{name, story?, table?} \u2014 the target cells (the whole table when the cursor is in it)", check_in_table,
       cmd_style_cell_apply, true, true, {}, &kCellStyleApply},
      {none, "style.cell.edit", "Cell Style Options\u2026", {},
       "{name, \u2026same as style.cell.create} \u2014 cells using the style follow", require_document,
       cmd_style_cell_edit, true, true, {}, &kCellStyleEdit},
      {none, "style.table.create", "New Table Style\u2026", {},
       "{name, header?, body?, footer?, leftColumn?, rightColumn?: cell style names, border?: {weight, color}, "
       "altRows?: {first, firstColor, next, nextColor}, spaceBefore?, spaceAfter?} \u2192 {name}",
       require_document, cmd_style_table_create, true, true, "name", &kTableStyleCreate},
      {none, "style.table.apply", "Apply Table Style", {}, "{name, story?, table?}", check_in_table,
       cmd_style_table_apply, true, true, {}, &kTableStyleApply},
      {none, "style.table.edit", "Table Style Options\u2026", {},
       "{name, \u2026same as style.table.create} \u2014 tables using the style follow", require_document,
       cmd_style_table_edit, true, true, {}, &kTableStyleEdit},
      {"Cmd+Alt+Shift+T", "table.insert", "Create Table", {},
       "{rows?: body rows (4), cols? (4), headerRows? (0), footerRows? (0), width?} \u2014 at the text insertion point",
       require_insertion_point, cmd_table_insert, true, true, {}, &kTableInsert},
      {none, "table.convertFromText", "Convert Text to Table", kTableMenu,
       "{columnSeparator?: tab|comma} \u2014 selected paragraphs become rows", require_insertion_point,
       cmd_table_convert_from_text, true, true, {}, &kConvertFromText},
      {none, "table.convertToText", "Convert Table to Text", kTableMenu,
       "{} \u2014 cells separated by tabs, rows by paragraphs", check_in_table, cmd_table_convert_to_text, true, true, {}, &kTargetOnly},
      {none, "table.insertRow", "Insert Row", {}, "{where?: above|below, count? (1)}", check_in_table,
       cmd_table_insert_row, true, true, {}, &kInsertRow},
      {none, "table.insertRowAbove", "Insert Row Above", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_row_above, true, true, {}, &kInsertCount},
      {none, "table.insertRowBelow", "Insert Row Below", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_row_below, true, true, {}, &kInsertCount},
      {none, "table.insertColumn", "Insert Column", {}, "{where?: left|right, count? (1), width?}", check_in_table,
       cmd_table_insert_column, true, true, {}, &kInsertColumn},
      {none, "table.insertColumnLeft", "Insert Column Left", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_column_left, true, true, {}, &kInsertColumnLeft},
      {none, "table.insertColumnRight", "Insert Column Right", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_column_right, true, true, {}, &kInsertColumnRight},
      {none, "table.deleteRow", "Delete Row", kDeleteMenu, "{} \u2014 the rows of the target cells", check_in_table,
       cmd_table_delete_row, true, true, {}, &kTargetOnly},
      {none, "table.deleteColumn", "Delete Column", kDeleteMenu, "{} \u2014 the columns of the target cells",
       check_in_table, cmd_table_delete_column, true, true, {}, &kTargetOnly},
      {none, "table.delete", "Delete Table", kDeleteMenu, "{}", check_in_table, cmd_table_delete, true, true, {}, &kTargetOnly},
      {none, "table.merge", "Merge Cells", kTableMenu, "{} \u2014 merge the target cell range", check_in_table,
       cmd_table_merge, true, true, {}, &kTargetOnly},
      {none, "table.dropCells", "Drag Rows or Columns", {},
       "{frame, from: [x, y], to: [x, y]} \u2014 selected whole rows (or columns) dragged from `from` move to the row "
       "(column) at `to`; otherwise a text drag",
       require_document, cmd_table_drop_cells, true, true, {}, &kDropCells},
      {none, "table.placeGraphic", "Convert Cell to Graphic Cell", kCellTypeMenu,
       "{path | base64+name, fit?: proportional|fill (default proportional)} \u2014 an image in the target cell (its "
       "text is kept but hidden)",
       check_in_table, cmd_table_place_graphic, true, true, {}, &kPlaceGraphic},
      {none, "table.textCell", "Convert Cell to Text Cell", kCellTypeMenu,
       "{} \u2014 drop the target cells' graphics", check_in_table, cmd_table_text_cell, true, true, {}, &kTargetOnly},
      {none, "table.moveRow", "Move Row", {},
       "{from?, to} (0-based; from defaults to the target row) \u2014 like dragging a row", check_in_table,
       cmd_table_move_row, true, true, {}, &kMove},
      {none, "table.moveColumn", "Move Column", {}, "{from?, to} (0-based; from defaults to the target column)",
       check_in_table, cmd_table_move_column, true, true, {}, &kMove},
      {none, "table.sortRows", "Sort", kTableMenu,
       "{column?: 0-based (default: the target cell's), descending?: bool} \u2014 body rows by that column's text "
       "(numbers numerically)",
       check_in_table, cmd_table_sort_rows, true, true, {}, &kSort},
      {none, "table.unmerge", "Unmerge Cells", kTableMenu, "{}", check_in_table, cmd_table_unmerge, true, true, {}, &kTargetOnly},
      {none, "table.splitHorizontally", "Split Cell Horizontally", kTableMenu,
       "{} \u2014 each target cell becomes two, one above the other", check_in_table, cmd_table_split_horizontally,
       true, true, {}, &kTargetOnly},
      {none, "table.splitVertically", "Split Cell Vertically", kTableMenu,
       "{} \u2014 each target cell becomes two, side by side", check_in_table, cmd_table_split_vertically, true, true, {}, &kTargetOnly},
      {none, "table.setCell", "Cell Options", {},
       "{fill?: swatch, tint?, insets?: n | [t,l,b,r], vj?: top|center|bottom|justify, text?, stroke?: {weight?, "
       "color?, tint?, type?: solid|dashed|dotted, edges?: all|outer|inner|top|left|bottom|right}}",
       check_in_table, cmd_table_set_cell, true, true, {}, &kSetCell},
      {none, "table.setRowHeight", "Row Height", {}, "{height, mode?: atLeast|exactly}", check_in_table,
       cmd_table_set_row_height, true, true, "height", &kRowHeight},
      {none, "table.setColumnWidth", "Column Width", {}, "{width}", check_in_table, cmd_table_set_column_width, true,
       true, {}, &kColumnWidth},
      {none, "table.distributeColumns", "Distribute Columns Evenly", kTableMenu, "{}", check_in_table,
       cmd_table_distribute_columns, true, true, {}, &kTargetOnly},
      {none, "table.distributeRows", "Distribute Rows Evenly", kTableMenu,
       "{story?, table?, rows?: [a,b]} \u2014 equal fixed heights preserving the selected rows' composed total "
       "height; may overset cell text; unmerge row-spanning cells first",
       check_in_table, cmd_table_distribute_rows, true, true, {}, &kRowsTarget},
      {none, "table.options", "Table Options", {},
       "{direction?: leftToRight|rightToLeft, border?: {weight?, color?, tint?, type?}, spaceBefore?, spaceAfter?, "
       "headerRows?, footerRows?, repeatHeader?, repeatFooter?, altRows?: {first, firstColor, firstTint, next, "
       "nextColor, nextTint, skipFirst, skipLast} | null, altCols?: \u2026 | null}",
       check_in_table, cmd_table_options, true, true, {}, &kTableOptions},
      {none, "table.select", "Select Cells", {},
       "{story?, table?, rows?: [a,b], cols?: [a,b], what?: cell|row|column|table}", check_table_document_open,
       cmd_table_select, true, false, {}, &kSelect},
      {none, "table.selectTable", "Select Table", kSelectMenu, "{}", check_in_table, cmd_table_select_table, true,
       false, {}, &kTargetOnly},
      {none, "table.selectRow", "Select Row", kSelectMenu, "{}", check_in_table, cmd_table_select_row, true, false, {}, &kTargetOnly},
      {none, "table.selectColumn", "Select Column", kSelectMenu, "{}", check_in_table, cmd_table_select_column, true,
       false, {}, &kTargetOnly},
      {none, "table.nextCell", "Next Cell", {}, "{}", check_in_table_cell, cmd_table_next_cell, true, false, {}, &engine::kNoParams},
      {none, "table.prevCell", "Previous Cell", {}, "{}", check_in_table_cell, cmd_table_prev_cell, true, false, {}, &engine::kNoParams},
      {none, "table.get", "Get Table", {}, "{story?, table?} \u2192 rows, columns, cells (text, spans, fill), options",
       check_table_document_open, cmd_table_get, false, false, {}, &kTargetOnly},
  };
}

}  // namespace qw::commands
