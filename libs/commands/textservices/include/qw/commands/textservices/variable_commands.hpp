#pragma once
// Text variables: the group of the command table and the two bodies that
// change the document's list of definitions. A variable shows in text as
// the marker U+E100 + its index in the list, so removing a definition
// rewrites the markers of the later ones.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/long_document.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

using doc::kMaxTextVariables;
inline constexpr char32_t kFirstVariableMarker = doc::kFirstTextVariableMarker;

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> variable_commands();

// Replaces the definition with that name in place, else appends it (at
// most kMaxTextVariables). → {index}
engine::CommandResult apply_variables_define(engine::Engine& engine, std::string_view name, doc::TextVariable variable);
// Every marker of the variable becomes `value`, the markers of the later
// variables move one index down, in the story's own text and in the texts
// of its footnotes, endnotes and table cells. True when something changed.
bool replace_variable_markers(doc::Story& story, std::size_t index, std::string_view value);
// Its markers become its value on the first page, then it is removed.
engine::CommandResult apply_variables_delete(engine::Engine& engine, std::string_view name);

}  // namespace qw::commands
