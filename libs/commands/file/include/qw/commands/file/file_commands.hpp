#pragma once
// The file commands: creating, opening, saving, reverting, serialising,
// closing and switching documents, and the table group that lists them.
#include <array>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

using engine::CommandResult;
using engine::Engine;

// The rows of the file group, in table order.
std::vector<engine::CommandDescriptor> file_commands();

// The document presets of "file.new", in table order.
const std::array<doc::DocumentPreset, 17>& document_presets();

// The availability check of "file.revert": "no document open", "the
// document has never been saved", "no changes since the last save".
std::optional<std::string> check_revert_available(const Engine& engine);

CommandResult cmd_file_new(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_new_sample(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_presets(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_open(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_open_bytes(Engine& engine, const engine::DeclaredView& params);
// "file.save" and "file.saveAs".
CommandResult cmd_file_save(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_save_acopy(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_revert(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_serialize(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_close(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_file_activate(Engine& engine, const engine::DeclaredView& params);
// {paragraph, character, conflicts}: the styles a text file brings.
CommandResult cmd_place_styles(Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
