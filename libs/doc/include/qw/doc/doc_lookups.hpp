#pragma once
// Small lookups over document-wide records: ink aliases, stroke styles,
// empty one-frame stories, and fills naming a swatch.
#include <string>
#include <string_view>
#include <utility>

#include "qw/doc/document.hpp"

namespace qw::doc {

// The ink after following at most 8 aliases, and whether it is output as
// process colour.
std::pair<std::string, bool> resolve_ink_alias(const InkManager& inks, std::string_view ink);
// A "style" stroke type resolved one level through the document's stroke
// styles; "solid" when the style is missing or names another style.
StrokeType resolve_stroke_type(const Document& doc, const StrokeType& type);
// No ink output as process colour and no alias: the document leaves such
// ink settings out.
bool ink_manager_is_default(const InkManager& inks);
// The fill of a swatch at tint 1, nothing else set; "[None]" gives the
// default fill.
Fill fill_with_swatch(std::string swatch);
// The story exists, is empty and flows through exactly this one frame.
bool story_is_empty_in_frame(const StoryMap& stories, ItemId frame,
                             StoryId story);

}  // namespace qw::doc
