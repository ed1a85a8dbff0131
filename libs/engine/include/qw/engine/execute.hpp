#pragma once
// The single entry point through which every command runs.
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/fault.hpp"

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

CommandResult execute_command(Engine& engine, std::string_view id, const json::Value& params);

// A broken invariant that carries where it was raised, so that the guard's
// log line can name the place ("panic at file:line: message").
class LocatedFault : public InternalFault {
 public:
  LocatedFault(const std::string& what, std::source_location where) : InternalFault(what), where_(where) {}
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};
[[noreturn]] void located_fault(const std::string& what,
                                std::source_location where = std::source_location::current());

// The guard's process-wide fault hook, installed once by the first engine
// made: a fault that ends the process outside any command (on a render or
// server thread) is logged with its message, and its place when it carries
// one, before the standard report of the handler installed before it.
void install_guard_hook();

// Removes composed text that "text.compose" left pending.
void abort_pending_interaction(Engine& engine);

// The ids a command is given in place of a selection, for which execute
// waives a "nothing selected" refusal: only when its parameter text names
// `ids`; empty for none.
std::vector<std::uint64_t> selection_waiver_ids(const CommandDescriptor& row, const json::Value& params);

}  // namespace qw::engine
