#pragma once
// Pages as a user types them: a section label ("ii", "A-3"), a plain
// number, or an absolute number marked with a leading "+".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qw/engine/engine.hpp"

namespace qw::engine {

std::optional<std::size_t> parse_page_reference(const Engine& engine, std::string_view text);
std::string page_display_label(const Engine& engine, std::size_t page_index);

}  // namespace qw::engine
