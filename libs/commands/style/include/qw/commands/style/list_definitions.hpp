#pragma once
// The numbered lists of a document: defining, renaming and deleting them.
// The bodies of "list.define" and "list.delete"; their handlers read the
// parameters.
#include <optional>
#include <string>

#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The first list of the name takes the flag and the new name when given;
// without such a list a new one is added (named `renamed` when given,
// continuing across stories unless the flag says otherwise). Returns
// {"lists": [{name, continueAcrossStories}]}.
engine::CommandResult apply_list_define(engine::Engine& engine, const std::string& name,
                                        std::optional<bool> continue_across_stories,
                                        std::optional<std::string> renamed);
// Every list of the name goes; paragraphs keep naming it.
engine::CommandResult apply_list_delete(engine::Engine& engine, const std::string& name);

}  // namespace qw::commands
