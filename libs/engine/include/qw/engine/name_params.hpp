#pragma once
// Names a command gives to what it is found by again: a style, a swatch or a
// colour group, a layer, a parent page's prefix, an article, a list, a
// condition, a bookmark, a text anchor, a cross-reference format. Such a name
// must be typed again and shown in a list to be found: one that is empty or
// only white space, holds a control character (a NUL ends the name in every
// file and panel that shows it; a newline or a direction override makes the
// list show something else than the name) or runs past what a list row can
// show would be stored and never found again.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::engine {

// The longest name, in characters, that a command gives.
inline constexpr std::size_t kMaxNameChars = 255;

// Why `name` can't be a name that is found again ("must not be empty",
// "must not be only white space", "must not hold a control character
// (U+000A)", "must be at most 255 characters, not 300"); nothing when it
// can.
std::optional<std::string> found_name_fault(std::string_view name);

// Whether `name` may be given as `key`; else the fault is noted for the
// running command ("`{key}` must not be empty"), so that it is refused with
// nothing changed.
bool check_found_name(std::string_view key, std::string_view name);

}  // namespace qw::engine
