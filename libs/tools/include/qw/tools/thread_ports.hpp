#pragma once
// Where a text frame's thread ports stand: the one place a press on a port
// is taken and the canvas draws it.
#include <cstdint>
#include <optional>
#include <span>

#include "qw/doc/document.hpp"
#include "qw/engine/tool.hpp"

namespace qw::tools {

enum class ThreadSide : std::uint8_t { In, Out };

// The canvas point of the frame's in or out port: the in port down the left
// edge from the top-left corner, the out port up the right edge from the
// bottom-right corner (14.5 and 12 screen points); for text on a path, just
// before where its text starts and after where it ends, clear of the
// brackets there; none when the frame is in no spread.
std::optional<Point> thread_port_position(const doc::Document& d, std::span<const engine::SpreadPlacement> layout,
                                          std::uint64_t frame, ThreadSide side, double zoom);

}  // namespace qw::tools
