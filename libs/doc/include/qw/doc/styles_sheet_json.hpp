#pragma once
// document.json form of the style sheets as a whole (`Styles`) and of the
// style records that are not text styles: object, cell and table styles,
// the export tags of paragraph and character styles, and the override
// records through which cell and table styles set strokes and alternating
// fills member by member. The paragraph and character styles, composite
// fonts and mojikumi tables have their forms in styles_json.hpp.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/item_json.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/styles.hpp"
#include "qw/doc/styles_json.hpp"
#include "qw/doc/table_json.hpp"

namespace qw::doc {

// `paragraph`, `character`, `object` and the four default names required;
// `compositeFonts`, `mojikumiTables` and `exportTags` left out when empty;
// `cell` and `table` always written.
const json::Record<Styles>& describe_json(json::Of<Styles>);
// Both members default to the empty text and are always written.
const json::Record<ExportTag>& describe_json(json::Of<ExportTag>);
// Every member but `name` is unset when absent or null and left out unset.
const json::Record<ObjectStyle>& describe_json(json::Of<ObjectStyle>);
// As ObjectStyle; the four-per-edge `insetOverrides` and `strokes` are
// written whole as soon as one edge sets something.
const json::Record<CellStyle>& describe_json(json::Of<CellStyle>);
// As CellStyle; `borders` and the four alternating override records are
// left out while they set nothing.
const json::Record<TableStyle>& describe_json(json::Of<TableStyle>);
// Style-side records: each member unset when absent or null, written only
// when set, so a record that sets nothing is written as {}.
const json::Record<CellStrokeAttrs>& describe_json(json::Of<CellStrokeAttrs>);
const json::Record<AltFillsAttrs>& describe_json(json::Of<AltFillsAttrs>);
const json::Record<AltStrokesAttrs>& describe_json(json::Of<AltStrokesAttrs>);

}  // namespace qw::doc
