#pragma once
// The index group of the command table: index markers at the insertion
// point, their page references, and the index story built from them.
#include <optional>
#include <vector>

#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/result_rows.hpp"

namespace qw::commands {

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> index_commands();

// Every index marker of the document in ascending story id, then text
// order, with the pages it refers to (none when it is not laid out on a
// document page). The story `skip` is left out.
std::vector<engine::IndexReferenceInfo> collect_index_references(compose::CompositionCache& cache,
                                                                 const doc::Document& document,
                                                                 std::optional<StoryId> skip);

// Adds the six paragraph styles an index is set in, where missing.
void ensure_index_styles(doc::Document& document);

}  // namespace qw::commands
