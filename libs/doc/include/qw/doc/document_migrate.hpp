#pragma once
// Upgrades of older document content applied while a document is loaded:
// on the JSON tree before the record is read (stories of vertical frames),
// and on the record of a format-1 document (paragraph attributes whose
// former default differs from today's unset value).
#include <cstdint>
#include <optional>
#include <set>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// The deepest level below the root that mark_vertical_stories visits.
inline constexpr std::size_t kVerticalMigrationDepth = 256;

// Marks "vertical": true on every story of "stories" whose first frame is a
// text frame with options.vertical true and that has no "vertical" member.
void mark_vertical_stories(json::Value& root);
// The same, with the ids of vertical text frames found beforehand in parts
// of the tree read apart (a long document's spreads, each read on a thread
// of its own and let go of there).
void mark_vertical_stories(json::Value& root, std::set<std::uint64_t> vertical_frames);
// Adds the ids of the vertical text frames in `v`, which stands `depth`
// levels below the root (a document's spread: 2).
void collect_vertical_frames(const json::Value& v, std::size_t depth, std::set<std::uint64_t>& ids);

// Gives `attr` the value `value` where a paragraph would otherwise resolve
// it as unset: at the root style of every based-on chain that leaves it
// unset, and in the own attributes of paragraphs whose style does not exist
// (in every story, its table cells, footnotes and its endnotes).
void apply_former_paragraph_default(Document& doc, std::optional<bool> ParaAttrs::*attr,
                                    bool value);

// For a format below 2: keepAllLines true, then dropCapAlignLeft false.
void migrate_format_1(Document& doc, std::uint32_t format);

}  // namespace qw::doc
