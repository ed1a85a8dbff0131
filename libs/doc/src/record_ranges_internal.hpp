#pragma once
// The ranges each codec file declares beside its records' entries.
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

}  // namespace qw::doc
