#pragma once
// What an object command answers it changed: the items whose record is not
// what it was, so that a command whose targets already had the values asked
// for says it changed nothing (and leaves no step to undo).
#include <cstddef>
#include <cstdint>
#include <span>

#include "qw/doc/document.hpp"

namespace qw::engine {

// How many of `ids` (each counted once) name an item whose record in
// `after` differs from its record in `before`, one found in only one of
// them included.
std::size_t count_changed_items(const doc::Document& before, const doc::Document& after, std::span<const ItemId> ids);
std::size_t count_changed_items(const doc::Document& before, const doc::Document& after,
                                std::span<const std::uint64_t> ids);

}  // namespace qw::engine
