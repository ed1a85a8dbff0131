#pragma once
// The options of one page render.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "qw/base/ids.hpp"

namespace qw::render {

// How much care placed graphics and transparency effects get.
enum class DisplayQuality : std::uint8_t { kFast = 0, kTypical = 1, kHigh = 2 };

struct RenderOptions {
  std::vector<ItemId> excluded;  // items left out of the picture
  // Text whose ascent covers fewer device pixels than this is drawn as grey
  // bars; 0 or less never greeks.
  double greeking = 0;
  // One ink separation previewed: every colour drawn as that plate, 0 cyan,
  // 1 magenta, 2 yellow, 3 or more black, 4 the composite of cyan, magenta
  // and yellow.
  bool plate_mode = false;
  std::uint8_t plate = 0;
  // RGBA under everything; none leaves the picture transparent.
  std::optional<std::array<std::uint8_t, 4>> background;
  bool paper = false;         // pages painted in "[Paper]"
  // A render meant for output: nonprinting items and layers that do not
  // print are left out, form-field placeholders are not drawn.
  bool output = false;
  // Only the shadows and glows that items cast behind them are drawn, not
  // the items themselves nor items without such effects: the picture an
  // export lays under an item it draws by itself.
  bool shadows_only = false;
  bool page_shadows = false;
  // Text marks drawn over composed text.
  bool highlight_substituted_fonts = false;
  bool highlight_spacing = false;
  bool highlight_keeps = false;
  bool highlight_custom_tracking = false;
  bool show_conditions = false;
  bool show_note_anchors = false;
  bool show_added_text = false;
  bool show_tag_markers = false;
  bool rich_black = false;  // 100 % K shown as pure black
  bool overprint_preview = false;
  // Composite transparency in the document's CMYK blend space.
  bool cmyk_blend = false;
  DisplayQuality quality = DisplayQuality::kHigh;
  bool operator==(const RenderOptions&) const = default;
};

}  // namespace qw::render
