#pragma once
// Pages as a user types them: a section label ("ii", "A-3"), a plain
// number, or an absolute number marked with a leading "+".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

std::optional<std::size_t> parse_page_reference(const Engine& engine, std::string_view text);
std::string page_display_label(const Engine& engine, std::size_t page_index);

// The page index a request's "page" names (counted from 0): `fallback` when
// it is absent; "`page` must be a nonnegative integer representable as a
// page index" for anything but a non-negative integer, "no page {} (the
// document has {} pages, indices are 0-based)" for one not below `count`.
Result<std::uint64_t, std::string> read_page_index(const json::Value& params, std::uint64_t fallback,
                                                   std::size_t count);

}  // namespace qw::engine
