#pragma once
// Small routines of single command handlers: reading an arrowhead kind,
// choosing which path ends to join, keeping a typed capital when
// autocorrect replaces a word, and making the new frame of "text.thread".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/prefs.hpp"

namespace qw::engine {


// One way of putting an end of the first path next to an end of the second.
struct EndpointCandidate {
  Point a;
  Point b;
  bool reverse_first = false;
  bool reverse_second = false;
};
// The candidate whose two points lie closest; the earlier one on a tie, and
// one whose distance is not a number never wins over one whose is.
std::optional<EndpointCandidate> closest_endpoint_pair(const std::vector<EndpointCandidate>& candidates);

// The upper-case mapping of `first` (possibly several characters) followed
// by `rest` unchanged.
std::string capitalize_first_letter(char32_t first, std::string_view rest);
// The replacement of a typed word by the autocorrect list: the typed side
// matches ignoring the case of ASCII letters; a typed word that begins with
// an upper-case letter gets its replacement's first letter raised.
std::optional<std::string> autocorrect_word(const Prefs& prefs, std::string_view typed);

// Whether a new item may go on the active layer: not when that layer is
// locked or hidden. An id that names no layer of the document is left to
// the command that makes the item.
bool active_layer_takes_items(const doc::Document& doc, std::uint64_t active_layer);
// The refusal of `command` when the active layer takes no new item: "the
// active layer is locked or hidden".
Result<void, CommandError> check_active_layer_takes_items(const doc::Document& doc, std::uint64_t active_layer,
                                                          std::string_view command);

// The new frame of "text.thread" given a rectangle (x0, y0, x1, y1) on the
// spread: a text frame with a new empty story on the active layer.
Result<ItemId, CommandError> create_thread_frame(doc::Document& doc, std::uint64_t active_layer,
                                                 const std::optional<Box>& rect, doc::SpreadRef spread);

}  // namespace qw::engine
