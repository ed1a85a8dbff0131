#pragma once
// Where the command-line program gets its engines and its command table.
#include "qw/engine/engine.hpp"
#include "qw/engine/table.hpp"

namespace qw::cli {

engine::Engine new_engine();
const engine::CommandTable& command_rows();

}  // namespace qw::cli
