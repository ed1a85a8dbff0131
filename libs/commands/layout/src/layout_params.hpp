#pragma once
// Parameter readers the layout rows share. An index, count, id or page is
// a non-negative integer only; a flag a JSON boolean only; anything else
// counts as missing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

std::optional<std::uint64_t> uint_param(const json::Value& params, std::string_view key);
// The non-negative integers of the array; empty when it is not one.
std::vector<std::uint64_t> uint_list_param(const json::Value& params, std::string_view key);
std::optional<bool> bool_param(const json::Value& params, std::string_view key);
std::optional<std::string> string_param(const json::Value& params, std::string_view key);

// The edit transaction of a row: `body` changes a copy of the active
// document and answers the result; the copy becomes the document only when
// the body succeeds.
template <class Body>
engine::CommandResult edit_active_document(engine::Engine& engine, Body&& body) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  engine::CommandResult result = body(edited);
  if (!result) return result;
  engine::commit_document(engine, **slot, std::move(edited));
  return result;
}

// The `parent` parameter: absent (or not a string), explicitly none, or a
// parent spread named by its prefix or its full name "A-Parent".
struct ParentRef {
  enum class Kind : std::uint8_t { NotGiven, NoParent, Parent };
  Kind kind = Kind::NotGiven;
  std::uint64_t id = 0;
};
ParentRef resolve_parent_param(const doc::Document& document, const json::Value& params);

// Appends the layer rows, in table order, to the group's rows.
void append_layer_commands(std::vector<engine::CommandDescriptor>& rows);

}  // namespace qw::commands
