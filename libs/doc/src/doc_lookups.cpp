/*
 * Answers small questions about a document's inks, strokes and stories, changing nothing in what
 * it is given.
 */
#include "qw/doc/doc_lookups.hpp"

#include <algorithm>

namespace qw::doc {

std::pair<std::string, bool> resolve_ink_alias(const InkManager& inks, std::string_view ink) {
  std::string current(ink);
  // The limit ends alias cycles: with A to B and B to A, a lookup of A stops after eight steps, at
  // A again.
  for (int step = 0; step < 8; ++step) {
    auto alias = std::find_if(inks.aliases.begin(), inks.aliases.end(),
                              [&](const auto& a) { return a.first == current; });
    if (alias == inks.aliases.end() || alias->second == current) break;
    current = alias->second;
  }
  // Tests the name the aliases lead to, not the one passed in.
  bool process = inks.all_to_process ||
                 std::find(inks.to_process.begin(), inks.to_process.end(), current) !=
                     inks.to_process.end();
  return {current, process};
}

bool ink_manager_is_default(const InkManager& inks) {
  return !inks.all_to_process && inks.to_process.empty() && inks.aliases.empty();
}

Fill fill_with_swatch(std::string swatch) {
  Fill fill;
  fill.swatch = std::move(swatch);
  return fill;
}

StrokeType resolve_stroke_type(const Document& doc, const StrokeType& type) {
  const auto* style = std::get_if<StrokeType::Style>(&type.value);
  if (!style) return type;
  for (const StrokeStyleDef& def : doc.stroke_styles)
    if (def.name == style->name)
      return def.kind.kind() == StrokeKind::kStyle ? StrokeType{} : def.kind;
  return StrokeType{};
}

bool story_is_empty_in_frame(const StoryMap& stories, ItemId frame,
                             StoryId story) {
  auto it = stories.find(story);
  // An unknown story does not count as empty.
  if (it == stories.end()) return false;
  const Story& s = *it->second;
  return s.text.empty() && s.frames.size() == 1 && s.frames.front() == frame.value;
}

}  // namespace qw::doc
