/*
 * Refuses a call whose byte range would split a character of a story, and names the offsets to
 * give instead. The range is read from the call and fitted to the story's text, then its start is
 * checked, and its end only if the start passed. Without an active slot, a story id or a matching
 * story there is no breach to report.
 */
#include "qw/engine/text_offsets.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

std::optional<std::string> offset_inside_a_character(std::string_view key, std::uint64_t story, std::string_view text,
                                                     std::size_t offset) {
  if (utf8::is_boundary(text, offset)) return std::nullopt;
  // In "aé" the é fills bytes 1 and 2, so offset 2 gives first 1 and after 3: "bytes 1 to 2: give
  // 1 or 3".
  const std::size_t first = utf8::clamp_back(text, offset);
  const std::size_t after = utf8::clamp_forward(text, offset);
  return fmt::format("`{}` {} lies inside a character of story {}, bytes {} to {}: give {} or {}", key, offset, story,
                     first, after - 1, first, after);
}

std::optional<RuleBreach> story_range_cuts_a_character(const Engine& engine, const DeclaredView& call) {
  const DocumentSlot* slot = active_slot(engine);
  const std::optional<std::uint64_t> id = call.integer<std::uint64_t>("story");
  if (!slot || !id) return std::nullopt;
  // No such story is the handler's to refuse, in its words.
  const doc::Story* story = doc::story_by_id(*slot->document, StoryId{*id});
  if (!story) return std::nullopt;
  const std::string_view text = story->text;
  const std::size_t start = std::min<std::uint64_t>(call.integer<std::uint64_t>("start").value_or(0), text.size());
  // A missing end counts as the start, and an end before the start is raised to it: 5 and 3 in a
  // text of ten bytes are checked as 5 and 5.
  const std::size_t end =
      std::max(start, std::min<std::size_t>(call.integer<std::uint64_t>("end").value_or(start), text.size()));
  std::optional<std::string> fault = offset_inside_a_character("start", *id, text, start);
  if (!fault) fault = offset_inside_a_character("end", *id, text, end);
  if (!fault) return std::nullopt;
  return RuleBreach{std::move(*fault)};
}

}  // namespace qw::engine
