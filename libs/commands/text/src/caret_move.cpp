// "text.move": the caret moved as the arrow, Home and End keys move it,
// through the composed lines of the selection's text.
#include <fmt/format.h>

#include <algorithm>

#include "qw/commands/text/text_commands.hpp"
#include "qw/compose/caret.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/selection.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/queries_text.hpp"
#include "text_edit.hpp"

namespace qw::commands {
namespace {

using compose::ComposedStory;

// Left and right mean sides as seen on the line, so which way they go through the text depends on
// the line's direction. The line and story values go by text order instead.
enum class Dir { kLeft, kRight, kUp, kDown, kLineStart, kLineEnd, kStoryStart, kStoryEnd };

// Names match exactly, case included; any other name yields nothing, which the caller reports as
// an error.
std::optional<Dir> parse_dir(std::string_view name) {
  static constexpr std::pair<std::string_view, Dir> kNames[] = {
      {"left", Dir::kLeft},           {"right", Dir::kRight},         {"up", Dir::kUp},
      {"down", Dir::kDown},           {"lineStart", Dir::kLineStart}, {"lineEnd", Dir::kLineEnd},
      {"storyStart", Dir::kStoryStart}, {"storyEnd", Dir::kStoryEnd}};
  for (const auto& [n, d] : kNames)
    if (n == name) return d;
  return std::nullopt;
}

// In a vertical frame the arrows turn by a quarter.
Dir turned_for_vertical(Dir d) {
  // Up and down then run along the line, as left and right do in horizontal text. Left becomes
  // down, the step to the following line, because vertical lines follow one another from right to
  // left. Line and story ends pass through unchanged.
  switch (d) {
    case Dir::kUp: return Dir::kLeft;
    case Dir::kDown: return Dir::kRight;
    case Dir::kLeft: return Dir::kDown;
    case Dir::kRight: return Dir::kUp;
    default: return d;
  }
}

}  // namespace

// The first footnote with the id; the cell's part that is no repeat from an
// earlier frame, else the first part found; else the story itself.
const ComposedStory& composed_text_of_target(const ComposedStory& story, const doc::TextSubTarget& sub) {
  // The result refers into `story`, so the caller must keep the composed story alive while using
  // it. A footnote that is not placed, or is placed without a body, falls through to the story
  // itself.
  if (const auto* note = std::get_if<doc::FootnoteTextTarget>(&sub)) {
    for (const auto& frame : story.frames)
      for (const auto& placed : frame.notes)
        if (placed->id == note->footnote && placed->body) return *placed->body;
  } else if (const auto* cell = std::get_if<doc::CellTextTarget>(&sub)) {
    const ComposedStory* first = nullptr;
    for (const auto& frame : story.frames)
      for (const auto& table : frame.tables) {
        if (table->table != cell->table) continue;
        for (const auto& placed : table->cells) {
          if (placed.row != cell->row || placed.column != cell->column || !placed.text) continue;
          if (!placed.repeated) return *placed.text;
          if (!first) first = placed.text.get();
        }
      }
    if (first) return *first;
  }
  return story;
}

namespace {

// The story composed at least through the frame after the one that holds
// `pos`, the whole story where that is its last: all a caret there reads to
// find its line and the lines either side. After a keystroke in a long
// story, the frames past the caret are left for whoever reads them. The
// search starts after the caret's frame, when the caret knows it.
compose::ComposedStoryRef composed_around(compose::CompositionCache& cache, const doc::Document& document,
                                          StoryId story, std::size_t pos, std::optional<ItemId> frame) {
  const doc::Story* s = doc::story_by_id(document, story);
  if (!s || s->frames.empty()) return compose::compose_story_cached(cache, document, story);
  const auto& frames = s->frames;
  // Index of the last frame to compose, at least 1 so that the frame after the first is included.
  // A caret known to be in frame index 3 starts the search at 4.
  std::size_t reach = 1;
  // The caret's frame is only a hint: one too early is made good by the loop below, one too late
  // just composes more than needed.
  if (frame)
    if (auto it = std::find(frames.begin(), frames.end(), frame->value); it != frames.end())
      reach = static_cast<std::size_t>(it - frames.begin()) + 1;
  for (;;) {
    // There is at least one frame here, so the subtraction cannot wrap; a story with a single
    // frame is clamped to index 0 and returns on the first pass.
    reach = std::min(reach, frames.size() - 1);
    compose::ComposedStoryRef composed = compose::compose_story_through(cache, document, story, frames[reach]);
    if (!composed->partial || reach + 1 == frames.size()) return composed;
    // Strictly greater, since a frame starting exactly at `pos` may be the caret's own and the
    // frame after it is still wanted.
    for (const compose::ComposedFrame& f : composed->frames)
      if (f.text_start > pos) return composed;
    // Grows by at least one each round, so the loop ends at the last frame at the latest; frames
    // already composed beyond `reach` are skipped over.
    reach = std::max(reach + 1, composed->frames.size());
  }
}

// Finds the caret's line, then hit-tests at the caret's x on the neighbouring line. Whenever the
// layout gives no answer, `pos` comes back and the caret stays put. The x is that of the present
// caret; none is remembered from an earlier move.
std::size_t vertical_move(const ComposedStory& text, std::size_t pos, bool down) {
  const std::optional<compose::CaretLocation> caret = compose::locate_caret_in_layout(text, pos);
  const std::optional<compose::LinePosition> line = compose::find_caret_line(text, pos);
  if (!caret || !line || line->frame != caret->frame) return pos;
  // The lines of every frame in order; the caret's line among them.
  if (line->frame >= text.frames.size() || line->line >= text.frames[line->frame].lines.size()) return pos;
  const compose::ComposedLine& own = text.frames[line->frame].lines[line->line];
  const auto lines = engine::composed_lines_with_frame_index(text.frames);
  // Compared by address, so `own` must be a reference into `text.frames` and not a copy.
  const auto here = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.second == &own; });
  if (here == lines.end()) return pos;
  // Between the rows of a line set on several baselines (a warichu) first.
  if (const std::optional<double> row = compose::stacked_line_step(own, caret->x, caret->baseline, down))
    if (const std::optional<std::uint64_t> hit = compose::text_offset_at_point(text, caret->frame, caret->x, *row);
        hit && *hit != pos)
      return *hit;
  // On the first or last composed line there is nowhere to go; this check also keeps the iterator
  // step below in range.
  if (down ? here + 1 == lines.end() : here == lines.begin()) return pos;
  const auto& [next_frame, target] = down ? *(here + 1) : *(here - 1);
  return compose::text_offset_at_point(text, next_frame, caret->x, target->baseline - 1).value_or(pos);
}

}  // namespace

CommandResult cmd_text_move(Engine& engine, const engine::DeclaredView& view) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  if (!slot.selection.text) return fail(engine::invalid_params_error("text.move", "no caret"));
  // A copy, so the old anchor and focus stay readable until the selection is written at the end.
  const engine::TextCaret caret = *slot.selection.text;
  const doc::TextSubTarget sub = sub_target_of(caret);
  const doc::Story* target = doc::text_target(*slot.document, caret.story, sub);
  if (!target) return fail(no_such_story(caret.story));
  const bool extend = view.flag("extend").value_or(false);
  const bool word = view.flag("word").value_or(false);
  const std::optional<std::string_view> dir_name = engine::text_member(view, "dir");
  // A missing direction means right; only a name that is given but unknown is an error.
  std::optional<Dir> dir = dir_name ? parse_dir(*dir_name) : Dir::kRight;
  if (!dir) return fail(engine::invalid_params_error_owned("text.move", fmt::format("unknown dir `{}`", *dir_name)));

  const std::string_view chars = target->text;
  const std::size_t pos = doc::normalize_offset(chars, caret.focus);
  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  compose::ComposedStoryRef composed;
  // `composed` owns what `text` refers to below and must outlive it. Composing only part of the
  // story is kept for the story's own text, as `pos` in a footnote or cell counts within that text
  // and cannot be compared with where the story's frames start.
  if (!cache)
    composed = std::make_shared<const ComposedStory>(compose::compose_story(*slot.document, caret.story, {}));
  else if (std::holds_alternative<doc::StoryTextTarget>(sub))
    composed = composed_around(*cache, *slot.document, caret.story, pos, caret.frame);
  else
    composed = compose::compose_story_cached(*cache, *slot.document, caret.story);
  const ComposedStory& text = composed_text_of_target(*composed, sub);

  // Must come before the switch, which knows only directions along and across a line. A caret the
  // layout cannot place keeps the direction as given.
  if (const auto at = compose::locate_caret_in_layout(text, pos);
      at && at->frame < text.frames.size() && text.frames[at->frame].vertical)
    dir = turned_for_vertical(*dir);

  std::size_t moved = pos;
  switch (*dir) {
    case Dir::kLeft:
    case Dir::kRight: {
      const bool right = *dir == Dir::kRight;
      // Without extend, an arrow first collapses a selection to one of its ends and takes no
      // further step, even with the word flag. For a selection of 3 to 8, left gives 3 and right
      // gives 8.
      if (caret.anchor != caret.focus && !extend) {
        moved = right ? std::max(caret.anchor, caret.focus) : std::min(caret.anchor, caret.focus);
        moved = doc::normalize_offset(chars, moved);
        break;
      }
      // True when the arrow goes forward through the text: right in a left-to-right line, left in
      // a right-to-left one.
      const bool agrees = right != compose::line_direction_at(text, pos);
      if (word) {
        moved = agrees ? next_word_end(chars, pos) : prev_word_start(chars, pos);
      } else if (std::optional<std::uint64_t> n = compose::visual_caret_step(text, pos, !right)) {
        // The visual step is preferred for single characters, since neighbours on the line need
        // not be neighbours in the text; the boundary functions serve only when it has no answer.
        moved = doc::normalize_offset(chars, *n);
      } else {
        moved = agrees ? next_char_boundary(chars, pos) : prev_char_boundary(chars, pos);
      }
      break;
    }
    case Dir::kUp:
    case Dir::kDown: moved = doc::normalize_offset(chars, vertical_move(text, pos, *dir == Dir::kDown)); break;
    case Dir::kLineStart:
    case Dir::kLineEnd: {
      // The ends of the whole text stand in when no composed line holds `pos`.
      moved = *dir == Dir::kLineStart ? 0 : chars.size();
      bool done = false;
      for (const auto& frame : text.frames) {
        for (const auto& line : frame.lines)
          if (line.start <= pos && pos <= line.end) {
            moved = doc::normalize_offset(chars, *dir == Dir::kLineStart ? line.start : line.end);
            done = true;
            break;
          }
        if (done) break;
      }
      break;
    }
    case Dir::kStoryStart: moved = 0; break;
    case Dir::kStoryEnd: moved = chars.size(); break;
  }

  // Nothing has been changed before this point, so every error return leaves the selection as it
  // was. With extend the anchor stays, and the selection stretches from it to the new focus.
  engine::TextCaret& now = *slot.selection.text;
  now.focus = moved;
  if (!extend) now.anchor = moved;
  slot.generation = engine::saturating_add(slot.generation, 1);
  // Dropped on every completed move, even one that ends at the same offset.
  engine.caret_format.reset();
  return json::Value::object({{"pos", moved}});
}

}  // namespace qw::commands
