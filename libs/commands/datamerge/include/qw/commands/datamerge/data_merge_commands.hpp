#pragma once
// The data-merge group of the command table: the document's data source,
// its field placeholders, the merge options, the record preview and the
// merged document.
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

std::vector<engine::CommandDescriptor> data_merge_commands();

// The after-edit upkeep of the placeholders: frame placeholders whose item
// is gone are dropped; text placeholders follow their marker text, and go
// when it is gone, changed or doubled. A document without placeholders
// costs nothing.
void reconcile_merge_placeholders(doc::Document& document);

}  // namespace qw::commands
