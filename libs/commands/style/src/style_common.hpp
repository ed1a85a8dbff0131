#pragma once
// What the style and colour handlers share: reading parameters leniently,
// reading attribute objects, the fill check, and the edit transaction.
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands::style_detail {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// The readers of a call the declared reader checked. A member the handler
// checks itself (own_check) of another type is noted by name.
std::optional<std::string> string_param(const engine::DeclaredView& view, std::string_view key);
// True only for the JSON value true.
bool true_param(const engine::DeclaredView& view, std::string_view key);

// `chars` or `para`: absent or null gives the empty set, an object is read
// key by key, anything else fails with "{key} must be an object of
// attributes"; a refused entry fails with "{key}: {message}".
Result<doc::CharAttrs, CommandError> read_char_attrs_param(std::string_view command, const engine::DeclaredView& view,
                                                           std::string_view key = "chars");
Result<doc::ParaAttrs, CommandError> read_para_attrs_object(std::string_view command, const engine::DeclaredView& view,
                                                            std::string_view key = "para");

// An edit in progress: a copy of the active document and its slot.
struct Edit {
  engine::DocumentSlot* slot = nullptr;
  doc::Document document;
};
Result<Edit, CommandError> begin_edit(Engine& engine);
// After-edit passes, then the copy becomes the slot's document.
void commit(Engine& engine, Edit& edit);

// "no character style `{}`" and the like, as invalid parameters.
CommandError invalid(std::string_view command, std::string message);

}  // namespace qw::commands::style_detail
