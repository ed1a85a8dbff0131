#pragma once
// Names a command gives to what it is found by again: a style, a swatch or a
// colour group, a layer, a parent page's prefix, an article, a list, a
// condition. An empty one, or one holding a NUL, would be stored and could
// never be named again (a NUL ends the name in every file and panel that
// shows it).
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::engine {

// Whether `name` may be given as `key`; else the fault is noted for the
// running command ("`{key}` must not be empty", "`{key}` must not hold a
// NUL character"), so that it is refused with nothing changed.
bool check_found_name(std::string_view key, std::string_view name);

}  // namespace qw::engine
