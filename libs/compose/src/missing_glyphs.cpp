/*
 * Lists the characters that were set as glyph 0, the missing-glyph box, and words one warning for
 * each face. A walk goes through a story's frames and into the notes and table cells they hold,
 * and each frame's glyphs are traced back to the characters they stand for. The findings gather in
 * one list by face, in which a character appears once, so stories, nested texts and recorded
 * findings can be added one after another. As in the overset check, compositions the cache did not
 * hold are released once made, and current recorded warnings save composing at all.
 */
#include "qw/compose/missing_glyphs.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/compose/cache_release.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/export_warnings.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::compose {

namespace {

// The walk starts at depth 0 and still visits depth 16, so texts nested deeper are left out and
// the recursion has an end.
constexpr int kMaxNesting = 16;

// Characters a missing glyph never reports: controls, white space and the
// text model's markers.
bool skipped_char(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == ' ') return true;
  if (doc::is_story_marker(c)) return true;
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// The character listed under its face, each face and character once, in
// the order first met.
void add_missing_char(MissingGlyphs& missing, const FaceRef& glyph_face, char32_t c) {
  // Faces are compared by id, so two references to the same face share one entry. The face must
  // not be null; the glyph loop filters those out.
  auto face = std::find_if(missing.begin(), missing.end(), [&](const auto& m) { return m.first->id == glyph_face->id; });
  if (face == missing.end()) face = missing.insert(missing.end(), {glyph_face, {}});
  if (std::find(face->second.begin(), face->second.end(), c) == face->second.end()) face->second.push_back(c);
}

}  // namespace

// Each text is visited together with its own characters, because glyph offsets count within the
// text they were set from. A note or cell that has no stored text passes an empty one. A frame is
// visited before the notes and tables inside it.
void walk_composed_frames(const ComposedStory& story, std::string_view text, int depth,
                          const ComposedFrameVisit& visit) {
  if (depth > kMaxNesting) return;
  for (const ComposedFrame& frame : story.frames) {
    visit(story, frame, text);
    for (const auto& note : frame.notes)
      if (note && note->body) walk_composed_frames(*note->body, note->text ? *note->text : "", depth + 1, visit);
    for (const auto& table : frame.tables)
      if (table)
        for (const PlacedCell& cell : table->cells)
          if (cell.text) walk_composed_frames(*cell.text, cell.plain_text ? *cell.plain_text : "", depth + 1, visit);
  }
}

void frame_missing_glyphs(const ComposedStory& composed, const ComposedFrame& frame, std::string_view text,
                          MissingGlyphs& missing) {
  // A line's glyphs stand in visual order; its characters are met in the
  // order of the text, so right-to-left ones are listed as typed.
  std::vector<std::pair<std::size_t, const PlacedGlyph*>> found;
  for (const ComposedLine& line : frame.lines) {
    // Kept in a variable for the whole line because `found` holds pointers into it.
    const UnpackedGlyphs glyphs = line.glyphs.unpack();
    found.clear();
    for (const PlacedGlyph& g : glyphs) {
      const FaceRef& face = glyph_face(composed.faces, g).face;
      // Glyphs that are not drawn show no box, and those with no text of their own have no
      // character to name.
      if (!g.drawn || g.glyph_id != 0 || g.text_length == 0 || !face) continue;
      // When the family itself is missing, the text is in a substitute face, and a gap in that
      // face says nothing about the font that was asked for. A style index outside the list is
      // treated as not missing.
      if (g.style < composed.styles.size() && composed.styles[g.style].family_missing) continue;
      found.emplace_back(glyph_text_start(line, g), &g);
    }
    // Stable, so glyphs that share a text offset keep the order they had in the line.
    std::ranges::stable_sort(found, {}, &std::pair<std::size_t, const PlacedGlyph*>::first);
    for (const auto& [offset, g] : found) {
      std::size_t at = offset;
      // An offset past the end or inside a character cannot be decoded, as happens when the text
      // passed is empty, so the glyph is left out.
      if (at >= text.size() || !utf8::is_boundary(text, at)) continue;
      const char32_t c = utf8::decode(text, at);
      if (skipped_char(c)) continue;
      add_missing_char(missing, glyph_face(composed.faces, *g).face, c);
    }
  }
}

void collect_missing_glyphs(const ComposedStory& story, std::string_view text, int depth, MissingGlyphs& missing) {
  walk_composed_frames(story, text, depth, [&](const ComposedStory& composed, const ComposedFrame& frame,
                                               std::string_view chars) {
    frame_missing_glyphs(composed, frame, chars, missing);
  });
}

// Goes through the same check for repeats, so adding the same findings twice changes nothing.
void add_missing_glyphs(MissingGlyphs& into, const MissingGlyphs& found) {
  for (const auto& [face, chars] : found)
    for (char32_t c : chars) add_missing_char(into, face, c);
}

namespace {

std::vector<std::string> warnings_of(const MissingGlyphs& missing) {
  std::vector<std::string> out;
  for (const auto& [face, chars] : missing) {
    std::string list;
    // At most 20 characters are spelled out. For 23 the list shows 20 and ends in "and 3 more",
    // while the count in the message stays 23.
    for (std::size_t i = 0; i < chars.size() && i < 20; ++i) {
      if (i) list += ' ';
      utf8::append(list, chars[i]);
    }
    if (chars.size() > 20) list += fmt::format(" and {} more", chars.size() - 20);
    out.push_back(fmt::format("font `{} {}` lacks {} character(s) of the text set in it ({}): they show as "
                              "missing-glyph boxes",
                              face->family, face->style, chars.size(), list));
  }
  return out;
}

// A story the cache did not hold is composed for the check alone and let
// go of at once, as the overset check does.
void story_missing_glyphs(CompositionCache& cache, const HeldStories& held, const doc::Document& document, StoryId id,
                          const doc::Story& story, MissingGlyphs& missing, const KnownStoryWarnings* known) {
  // A story without frames sets no glyphs, so it is not composed.
  if (story.frames.empty()) return;
  if (known)
    if (const StoryWarnings* k = known->find(document, id)) {
      // A current record holds the glyphs found in the story when it was composed, so they are
      // merged in and the story is not composed again.
      add_missing_glyphs(missing, k->missing);
      return;
    }
  const bool kept = held.stories.contains(id.value);
  const ComposedStoryRef composed =
      kept ? compose_story_cached(cache, document, id) : compose_story_once(cache, document, id);
  // `composed` still holds the story after this, so the glyphs can be read on the next line.
  if (!kept) release_story(cache, held, id);
  if (composed) collect_missing_glyphs(*composed, story.text, 0, missing);
}

}  // namespace

std::vector<std::string> missing_glyph_warnings(CompositionCache& cache, const doc::Document& document,
                                                const KnownStoryWarnings* known) {
  MissingGlyphs missing;
  // Taken once, before the first story is composed, so that a story this check brings into the
  // cache is not mistaken for one that was there before.
  const HeldStories held = stories_held(cache);
  const doc::SnapshotScope still(document);
  for (const auto& [id, story] : document.stories)
    story_missing_glyphs(cache, held, document, id, *story, missing, known);
  return warnings_of(missing);
}

// Ids that are not in the document are skipped. One given twice adds no characters, though the
// story may be composed twice.
std::vector<std::string> missing_glyph_warnings(CompositionCache& cache, const doc::Document& document,
                                                std::span<const StoryId> stories, const KnownStoryWarnings* known) {
  MissingGlyphs missing;
  const HeldStories held = stories_held(cache);
  const doc::SnapshotScope still(document);
  for (const StoryId id : stories)
    if (const auto it = document.stories.find(id); it != document.stories.end())
      story_missing_glyphs(cache, held, document, id, *it->second, missing, known);
  return warnings_of(missing);
}

}  // namespace qw::compose
