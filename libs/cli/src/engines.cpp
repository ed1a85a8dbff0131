/*
 * Forwards to the engine library for engines and command table.
 */
#include "engines.hpp"

namespace qw::cli {

engine::Engine new_engine() { return engine::create_engine(); }
const engine::CommandTable& command_rows() { return engine::command_table(); }

}  // namespace qw::cli
