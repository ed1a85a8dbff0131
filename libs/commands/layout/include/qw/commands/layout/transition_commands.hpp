#pragma once
// Page transitions: the effect an interactive PDF viewer plays when it
// turns to a spread, stored on the spread's first page.
#include <cstddef>
#include <optional>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// "page.transition" and "page.transitions", in table order.
std::vector<engine::CommandDescriptor> transition_commands();

// Sets (or removes) the transition of each listed spread, on its first
// page; an index past the last spread fails with "no spread {}" before
// anything changes.
Result<void, engine::CommandError> apply_page_transition(doc::Document& document, const std::vector<std::size_t>& spreads,
                                                         const std::optional<doc::PageTransition>& transition);

}  // namespace qw::commands
