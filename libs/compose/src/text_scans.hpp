#pragma once
// Small scans over story text and lists: the characters of a stretch with
// their offsets, the cuts overlay spans make inside a character run, and
// the running-header variables of a document.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "overlay_span.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

struct CharWithOffset {
  std::uint64_t offset = 0;  // in the story text
  char32_t c = 0;
  bool operator==(const CharWithOffset&) const = default;
};

// The code points of text[start, end) with their offsets in the text.
std::vector<CharWithOffset> chars_with_offsets(std::string_view text, std::uint64_t start, std::uint64_t end);

// For each span in order: its start when lo < start < hi, then its end
// when lo < end < hi. The caller adds lo and hi, sorts and removes repeats.
std::vector<std::uint64_t> overlay_cuts_inside(std::span<const OverlaySpan> spans, std::uint64_t lo,
                                               std::uint64_t hi);

struct RunningHeaderEntry {
  std::string style;
  bool character = false;  // a character style; a paragraph style otherwise
  bool operator==(const RunningHeaderEntry&) const = default;
};

// One entry per running-header variable, in the document's order.
std::vector<RunningHeaderEntry> running_header_entries(const doc::Document& document);

}  // namespace qw::compose
