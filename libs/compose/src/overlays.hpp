#pragma once
// Nested and GREP style overlays: the character styles a paragraph style
// lays over parts of a paragraph without changing the story's runs.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "overlay_span.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::compose {

// The overlay spans of the paragraph text[start, end) (its trailing line
// feeds left out): first the nested styles' spans, each style starting where
// the previous one ended, then each GREP style's matches in text order.
// Later spans win, so GREP styles beat nested styles. `drop_cap_end` is where
// the paragraph's drop-cap characters end. Fits RunOverlays::overlay_spans.
std::vector<OverlaySpan> paragraph_overlay_spans(std::span<const doc::NestedStyle> nested,
                                                 std::span<const doc::GrepStyle> grep, std::string_view text,
                                                 std::uint64_t start, std::uint64_t end,
                                                 std::uint64_t drop_cap_end);

}  // namespace qw::compose
