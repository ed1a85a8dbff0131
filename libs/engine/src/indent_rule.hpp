#pragma once
// The rule between a paragraph's indents and its column, checked for the
// calls that set paragraph attributes on the selected text.
#include <cstdint>
#include <functional>
#include <optional>

#include "qw/doc/document.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::engine {

// The widest column of the frames a story runs through, across its lines (a
// vertical story's lines run down its frames); none without a frame.
std::optional<double> widest_column(const doc::Document& document, const doc::Story& story);
// The same, each frame found by `frame_of` (none: not found), for callers
// that look many stories' frames up at once.
using FrameLookup = std::function<const doc::Item*(std::uint64_t)>;
std::optional<double> widest_column(const doc::Story& story, const FrameLookup& frame_of);
// Across a cell inside its insets, as wide as the columns it spans (a
// table wider than its frame's column is set scaled down to it).
std::optional<double> cell_measure(const doc::Story& story, const CellRef& ref);

// Indents that leave less than a point of the column: kept (the lines are
// set 1 pt wide) and said.
std::optional<RuleBreach> indents_wider_than_the_column(const Engine& engine, const DeclaredView& call);
inline constexpr ValueRule kIndentsWithinTheColumn{
    "`leftIndent` + `firstLineIndent` + `rightIndent` < the width of the paragraph's column (kept: its lines are set "
    "1 pt wide)",
    indents_wider_than_the_column};

}  // namespace qw::engine
