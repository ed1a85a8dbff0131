#pragma once
// Find and change of page items by fill, stroke, opacity, kind, layer and
// label: the first two rows of the find/change group.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

// "find.objects" and "find.changeObjects", which come before the text
// search rows of the group.
std::vector<engine::CommandDescriptor> object_find_commands();

// What an item must be to be found; an absent criterion matches anything.
struct ObjectCriteria {
  std::optional<std::string> fill;
  std::optional<std::string> stroke;
  std::optional<double> stroke_weight;
  std::optional<double> opacity;
  std::optional<std::string> kind;  // group, graphic, text, line or shape
  std::optional<LayerId> layer;
  std::optional<std::string> label;
};

// Tests the item, appends its id when it matches, then visits a group's
// children the same way.
void object_matches_criteria(const doc::Item& item, const ObjectCriteria& criteria, std::vector<std::uint64_t>& ids);
// Every page item of the document spreads, then of the parent spreads, an
// item before its children; a layer name no layer has finds nothing.
std::vector<std::uint64_t> find_objects_matching(const doc::Document& document, const engine::DeclaredView& params);

}  // namespace qw::commands
