#pragma once
// Conditional text: the document's named, coloured conditions and the
// condition lists of character runs that tag text with them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> condition_commands();

// The first three elements of the array "color", each a number clamped to
// 0…255 with its fraction dropped; none for any other form.
std::optional<doc::Rgb8> read_condition_color(const engine::DeclaredView& params);

struct ConditionAction {
  std::optional<std::string> name;
  bool only = false;  // the other names go
  bool on = true;     // add the name (else remove it)
};
// Sets the condition lists of the runs in [start, end) of the text.
void set_conditions_on_story_range(doc::Story& text, std::size_t start, std::size_t end,
                                   const ConditionAction& action);

// Renames the condition (or, without a new name, removes it) in the run
// lists of every story: its own text, its table cells (nested ones too)
// and the texts of its footnotes and endnotes. Stories that do not use the
// name stay shared.
void rename_condition_in_stories(doc::Document& document, std::string_view old_name,
                                 const std::optional<std::string>& new_name);

}  // namespace qw::commands
