#pragma once
// The ranges each codec file declares beside its records' entries.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/record_ranges.hpp"

namespace qw::doc {

extern const RecordRanges kTextFrameOptionsRanges;  // item_json.cpp
extern const RecordRanges kSectionRanges;           // item_json.cpp
extern const RecordRanges kColorRanges;             // item_json.cpp
extern const RecordRanges kTableOptionsRanges;      // story_json.cpp
extern const RecordRanges kFootnoteOptionsRanges;   // story_json.cpp
extern const RecordRanges kEndnoteOptionsRanges;    // story_json.cpp
extern const RecordRanges kMergeOptionsRanges;      // document_json.cpp
extern const RecordRanges kDocSettingsRanges;       // document_json.cpp
extern const RecordRanges kPageRanges;              // item_json.cpp
extern const RecordRanges kFillRanges;              // item_json.cpp
extern const RecordRanges kStrokeRanges;            // item_json.cpp
extern const RecordRanges kEffectsRanges;           // item_json.cpp
extern const RecordRanges kPathRanges;              // item_json.cpp
extern const RecordRanges kCornerRanges;            // item_json.cpp
extern const RecordRanges kRowRanges;               // story_json.cpp
extern const RecordRanges kColumnRanges;            // story_json.cpp
extern const RecordRanges kGraphicRanges;           // item_json.cpp
extern const RecordRanges kWrapRanges;              // item_json.cpp
extern const RecordRanges kItemRanges;              // item_json.cpp
extern const RecordRanges kCellRanges;              // story_json.cpp

// An item's own numbers, apart from the records it holds (its outline,
// paint, corners, effects, wrap and content have ranges of their own), as
// the walk over stored records checks them.
struct ItemNumbers {
  float opacity = 1;
  Transform xf;
  bool operator==(const ItemNumbers&) const = default;
};
const json::Record<ItemNumbers>& describe_json(json::Of<ItemNumbers>);
// A table cell's own numbers, apart from its text.
struct CellNumbers {
  Insets insets{4, 4, 4, 4};
  bool operator==(const CellNumbers&) const = default;
};
const json::Record<CellNumbers>& describe_json(json::Of<CellNumbers>);

struct CharAttrs;
struct ParaAttrs;

// `v` brought into minimum..maximum when it lies outside (not a number: to
// the minimum), a whole number staying whole, and the change said as
// "{path} {value} is outside {minimum}..{maximum}, read as {to}".
std::optional<std::string> clamp_stored_number(json::Value& v, std::string_view path, double minimum, double maximum);

// Every number of an attribute set past its declared range brought back
// into it, and every text past its length cut to it, each change said.
std::vector<std::string> hold_char_attrs(CharAttrs& attrs);
std::vector<std::string> hold_para_attrs(ParaAttrs& attrs);

}  // namespace qw::doc
