#pragma once
// Settings changed by JSON: "prefs.set" merges its parameters into the
// application preferences, "document.preferences" into the editable part
// of the active document's settings, and "edit.transparencyBlendSpace"
// sets the document's blend space. The merge works on a JSON copy of the
// record, so a failed call changes nothing.
#include <optional>
#include <span>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

// Merges `patch` into `current` member by member in key order; a member
// that is an object on both sides is merged one level deep. A key that
// `current` lacks, or that `allowed` (when given) does not list, fails the
// whole call with "unknown preference {key}".
Result<json::Value, CommandError> apply_settings_patch(std::string_view command, const json::Value& current,
                                                       const json::Value& patch,
                                                       std::optional<std::span<const std::string_view>> allowed);

CommandResult cmd_prefs_set(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_document_preferences(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_edit_transparency_blend_space(Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::engine
