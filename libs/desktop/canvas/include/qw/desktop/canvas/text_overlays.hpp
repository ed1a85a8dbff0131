#pragma once
// The overlays that explain frames and text without being part of the
// output: the edges of parent items on the pages that show them, frames
// tagged for XML in their tag's colour, hidden characters, the flattener
// preview's highlight of items with transparency or effects, the zigzag
// under misspelled words, and the thread lines between selected frames.
// Each visits only the spreads that meet the canvas.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qw/desktop/canvas/painter.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/tool.hpp"

namespace qw::compose {
struct CompositionCache;
}

namespace qw::desktop {

inline constexpr Rgba kSpellingColor{230, 30, 30, 255};
inline constexpr Rgba kFlattenerHighlight{99, 13, 13, 110};

// The parent spreads' items on the document spreads' pages that show them,
// moved to each page's place and dashed (2 on, 2 off) one pixel wide in
// their layer colour at 80 %.
void paint_parent_item_edges(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                             std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas);

// An item with an XML tag (a group's members too) outlined 2.5 pixels wide
// in the colour of the first tag of `tags` with its name.
void outline_tagged_items(CanvasPainter& p, const ViewTransform& t, const doc::Item& item,
                          std::span<const doc::XmlTag> tags, const Transform& parent_to_canvas);
void paint_tagged_frames(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                         std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas);

// The marker of a hidden character: "»" tab, "·" space, "°" no-break
// space, "¬" forced line break; none for any other character.
std::string_view hidden_character_marker(char32_t c);
// The markers' size in screen points: 0.75 of the text size at the zoom,
// 6 to 40.
float hidden_marker_size(double text_size, double zoom);
void paint_hidden_characters(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                             std::span<const engine::SpreadPlacement> placements, compose::CompositionCache* cache,
                             const ScreenRect& canvas);

// Whether an item (or any item inside it) has transparency or an effect,
// and how far its effects reach past its bounds.
bool item_has_visual_effects(const doc::Item& item);
double flattener_reach(const doc::Item& item);
void paint_flattener_preview(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                             std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas);

// The zigzag under [a, b] (screen points along a baseline): a vertex every
// two points, at least one segment, alternating between the baseline and
// two points below it.
std::vector<ScreenPoint> squiggle_points(ScreenPoint a, ScreenPoint b);

// The misspelled ranges of each story, kept per story version and the
// document's own words.
struct SpellingMemo {
  std::vector<std::string> user_words;
  struct Entry {
    const void* story = nullptr;  // the story record's identity
    std::uint64_t rev = 0;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [start, end)
  };
  std::map<std::uint64_t, Entry> stories;
  std::size_t checks = 0;  // spelling runs made, for tests
};
void paint_spelling(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                    std::span<const engine::SpreadPlacement> placements, compose::CompositionCache* cache,
                    const ScreenRect& canvas, SpellingMemo& memo);

// A text frame's thread ports on the screen: its out-point 10 points above
// its bottom right corner, its in-point 10 points below its top left.
ScreenPoint thread_port_point(const ViewTransform& t, const doc::Item& frame, const Transform& parent_to_canvas,
                              bool out);
// Lines from each frame's out-point to the next frame's in-point, for the
// stories of the selected text frames.
void paint_text_threads(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                        std::span<const engine::SpreadPlacement> placements, const engine::SelectionState& selection);

}  // namespace qw::desktop
