#pragma once
// Object libraries and the conveyor: page objects kept outside documents as
// snippets. One library is open at a time, shared by all documents; with a
// file it is written whole after every change (a failed write changes
// nothing). The conveyor queues objects collected from documents to be
// placed again one by one. Neither is saved with a document.
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/library.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The library and conveyor rows, in table order.
std::vector<engine::CommandDescriptor> library_commands();

// "no library open" unless a library is open.
std::optional<std::string> require_open_library(const engine::Engine& engine);

// The placeholder name of an object's kind ("<text frame>", "<image>",
// "<group>", "<rectangle>", "<ellipse>", "<polygon>", "<line>", "<path>").
std::string object_kind_name(const doc::Item& item);

// Writes the library file when the library has a path; else nothing.
Result<void, engine::CommandError> save_library_file(const engine::Engine::OpenLibrary& library);

// The library of a library file or of "library.json" text; the reader's
// message (with its line and column) otherwise.
Result<doc::Library, std::string> parse_library_json(std::string_view text);

// [{index, name, description}] of the library's items: what "library.list"
// answers and what library items are shown by.
json::Value library_item_entries(const doc::Library& library);

engine::CommandResult cmd_library_new(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_library_open(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_library_list(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_library_json(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_library_add(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_library_place(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_library_remove(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_library_close(engine::Engine& engine, const engine::DeclaredView& params);

engine::CommandResult cmd_conveyor_collect(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_conveyor_place(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_conveyor_list(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_conveyor_clear(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
