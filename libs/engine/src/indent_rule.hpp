#pragma once
// The rule between a paragraph's indents and its column, checked for the
// calls that set paragraph attributes on the selected text.
#include <optional>

#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// Indents that leave less than a point of the column: kept (the lines are
// set 1 pt wide) and said.
std::optional<RuleBreach> indents_wider_than_the_column(const Engine& engine, const DeclaredView& call);
inline constexpr ValueRule kIndentsWithinTheColumn{
    "`leftIndent` + `firstLineIndent` + `rightIndent` < the width of the paragraph's column (kept: its lines are set "
    "1 pt wide)",
    indents_wider_than_the_column};

}  // namespace qw::engine
