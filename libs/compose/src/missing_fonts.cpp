/*
 * Finds the font families that text asks for but the font database cannot supply, and the stories
 * whose text does not all fit, and words the latter as warnings. One family check, with its own
 * memo, serves both the family lists and the overset test. The overset test reads a story's
 * composition: from the cache when it was already held there, otherwise composed once and released
 * straight away. Warnings recorded earlier under a composition digest can answer in place of
 * composing, as long as the digest still matches. The same test also runs on a composition the
 * caller has at hand and on the remains of a frame stream.
 */
#include "qw/compose/missing_fonts.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/compose/cache_release.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/export_warnings.hpp"
#include "qw/compose/frame_stream.hpp"

#include "qw/doc/style_resolve.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {
namespace {

// Answers whether a family can be found and gathers those that cannot, each once, in the order
// first met. It refers to the document and the database without owning them, so it must not
// outlive either. The memo lasts as long as the object and is not refreshed, so a new check is
// made for each call.
struct FamilyCheck {
  const doc::Document& doc;
  fonts::FontDatabase& db;
  fonts::FontResolver resolver;
  std::vector<std::string> missing;
  std::map<std::string, bool> known;  // family → found

  bool family_known(const std::string& family) {
    // Failures are remembered too, so a missing family costs one attempt to load it, however many
    // runs use it.
    if (auto it = known.find(family); it != known.end()) return it->second;
    auto check = [&](std::string_view name) {
      return fonts::has_font_family(resolver, name) || fonts::load_font_family_on_demand(db, name);
    };
    // The full name is tried first, and the name without its font format suffix only when that
    // fails. Either way the answer is filed under the full name, since that is what the next
    // caller asks with.
    bool found = check(family);
    if (!found)
      if (std::optional<std::string> bare = fonts::strip_font_format_suffix(family)) found = check(*bare);
    known[family] = found;
    return found;
  }

  // A composite font is only a name for its entries, so they are checked in its place and the name
  // itself is not reported. Entries are taken as plain families: one that names another composite
  // font is not opened up in turn. A composite font without entries reports nothing.
  void check_family(std::string family) {
    while (family.starts_with("CompositeFont/")) family.erase(0, 14);
    std::vector<std::string> to_check{family};
    for (const doc::CompositeFont& cf : doc.styles->composite_fonts) {
      if (cf.name != family) continue;
      to_check.clear();
      for (const doc::CompositeFontEntry& e : cf.entries) to_check.push_back(e.family);
      break;
    }
    // The memo does not stop a missing family from coming by again, so the list is searched before
    // adding.
    for (const std::string& f : to_check)
      if (!family_known(f) && std::find(missing.begin(), missing.end(), f) == missing.end()) missing.push_back(f);
  }

  void story(const doc::Story& story) {
    const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(story);
    // The cursor is carried from paragraph to paragraph and only moves forward, which works
    // because the ranges are walked in ascending order. Without it each paragraph would search the
    // runs from the start.
    RunCursor runs;
    std::vector<std::string> families;
    // Ranges come from the text and attributes from the paragraph list; the loop stops at the
    // shorter of the two.
    for (std::size_t p = 0; p < ranges.size() && p < story.paras.size(); ++p) {
      const auto [range_start, range_end] = ranges[p];
      if (range_end <= range_start) continue;
      families.clear();
      paragraph_font_families(doc, story, doc::resolve_paragraph_attrs(*doc.styles, story.paras[p]), range_start,
                              range_end, runs, families);
      for (std::string& family : families) check_family(std::move(family));
    }
  }
};

// The attributes of the character at `offset`.
doc::CharProps chars_at(const doc::Document& d, const doc::Story& story, std::uint64_t offset) {
  // The story must have at least one paragraph, or the clamp below would wrap to a huge index. The
  // overset test is reached only through may_be_overset, which sees to that.
  const std::size_t p = doc::paragraph_index_at(story, offset);
  const doc::CharProps para = doc::resolve_paragraph_attrs(*d.styles, story.paras[std::min(p, story.paras.size() - 1)]).chars;
  std::uint64_t at = 0;
  for (const doc::CharRun& run : story.chars) {
    // An offset past the last run falls through to the paragraph's own attributes.
    if (offset < at + run.len) return doc::resolve_char_attrs(*d.styles, para, run);
    at += run.len;
  }
  return para;
}

// The face of a frame's first line is taken as three quarters of the size
// high above the baseline when its real metrics are not known.
constexpr double kEstimatedAscent = 0.75;

}  // namespace

namespace {

std::vector<StoryId> every_story(const doc::Document& document) {
  std::vector<StoryId> ids;
  ids.reserve(document.stories.size());
  for (const auto& [id, ref] : document.stories) ids.push_back(id);
  return ids;
}

}  // namespace

std::vector<std::string> substitution_overset_warnings(CompositionCache& cache, const doc::Document& document,
                                                       const KnownStoryWarnings* known) {
  // The temporary list of ids lives until the call returns, so the span over it stays valid.
  return substitution_overset_warnings(cache, document, every_story(document), known);
}

namespace {

// The overset stories among `stories`, each with the warning that says why
// when its first frame without a line is left so only by the fallback face
// (empty otherwise), in the order given. `all` asks for every overset story,
// else only for those with such a warning.
struct OversetStory {
  // `left` is counted only when the story's composition was examined; an entry made from recorded
  // warnings has 0 there.
  StoryId story;
  std::uint64_t left;  // characters not shown, counted by code point
  std::string substitution;
};

// The story's overset as the warnings tell it, from its composition; none
// when all of its text is shown.
std::optional<OversetStory> overset_of(FamilyCheck& check, const doc::Document& document, StoryId id,
                                       const doc::Story& story, const ComposedStory& composed) {
  // `overset` is the byte offset of the first character not shown. One at or past the end of the
  // text means that nothing is left over.
  if (!composed.overset || *composed.overset >= story.text.size()) return std::nullopt;
  const std::string_view rest = std::string_view(story.text).substr(*composed.overset);
  const auto left = static_cast<std::uint64_t>(utf8::count_chars(rest));
  OversetStory found{id, left, {}};
  // The frame that refused its first line: the first one left empty.
  const auto empty = std::find_if(composed.frames.begin(), composed.frames.end(),
                                  [](const ComposedFrame& f) { return f.lines.empty() && !f.columns.empty(); });
  // The substitution is blamed only for horizontal frames, as the fit is judged by the column's y
  // extent. A frame without columns was passed over by the search, so columns.front() exists here.
  if (empty != composed.frames.end() && !empty->vertical) {
    const doc::CharProps chars = chars_at(document, story, *composed.overset);
    std::string family = chars.font_family;
    while (family.starts_with("CompositeFont/")) family.erase(0, 14);
    const Box& column = empty->columns.front();
    // The fallback face is at fault only if the wanted font would have fitted, judged by the
    // estimated ascent. At size 12 that is 9 points: in a column 9.5 high it fits and the warning
    // is made; in one 8 high it exceeds 8.01, the line would be refused anyway, and no font is
    // blamed.
    if (!check.family_known(family) && !(kEstimatedAscent * chars.size > column.y1 - column.y0 + 0.01))
      found.substitution = fmt::format("text frame {} is overset: font `{}` is not installed, and the first line "
                                       "set in Source Sans 3 in its place is taller than the frame",
                                       empty->frame_id, family);
  }
  return found;
}

// Stories with no paragraph or no frame are never overset.
bool may_be_overset(const doc::Story& story) { return !story.paras.empty() && !story.frames.empty(); }

// With `all` false the result holds only stories with a substitution warning, and recorded
// warnings may answer for them. With `all` true `known` is not consulted, because a record does
// not hold the count of characters left over.
std::vector<OversetStory> overset_stories(CompositionCache& cache, const doc::Document& document,
                                          std::span<const StoryId> stories, bool all,
                                          const KnownStoryWarnings* known = nullptr) {
  fonts::FontDatabase& db = fonts::font_database();
  // One check serves all the stories, so a family used by many of them is looked up once.
  FamilyCheck check{document, db, fonts::get_font_resolver(db, document.scratch), {}, {}};
  std::vector<OversetStory> out;
  // A story the cache did not hold is composed for the check alone and let
  // go of at once, as an export composes it: kept, the compositions of a
  // long document's every story were held together after its pages were
  // written, more than the export itself held at its peak.
  const HeldStories held = stories_held(cache);
  const doc::SnapshotScope still(document);
  for (StoryId id : stories) {
    const auto ref = document.stories.find(id);
    if (ref == document.stories.end()) continue;
    const doc::Story& story = *ref->second;
    if (!may_be_overset(story)) continue;
    if (known && !all)
      if (const StoryWarnings* k = known->find(document, id)) {
        // A current record settles the story either way: with a warning it is added, without one
        // the story is passed over uncomposed.
        if (!k->substitution.empty()) out.push_back({id, 0, k->substitution});
        continue;
      }
    // Judged by the list taken before the loop, so a story already in the cache is left there for
    // its other users and only those composed here are released.
    const bool kept = held.stories.contains(id.value);
    const ComposedStoryRef composed =
        kept ? compose_story_cached(cache, document, id) : compose_story_once(cache, document, id);
    // Released before it is read: `composed` keeps its own hold on the story until the end of this
    // turn of the loop.
    if (!kept) release_story(cache, held, id);
    if (!composed) continue;
    std::optional<OversetStory> found = overset_of(check, document, id, story, *composed);
    if (found && (all || !found->substitution.empty())) out.push_back(std::move(*found));
  }
  return out;
}

}  // namespace

std::vector<std::string> substitution_overset_warnings(CompositionCache& cache, const doc::Document& document,
                                                       std::span<const StoryId> stories,
                                                       const KnownStoryWarnings* known) {
  std::vector<std::string> out;
  // With `all` false each entry carries a warning, so no empty strings reach the list.
  for (OversetStory& s : overset_stories(cache, document, stories, false, known))
    out.push_back(std::move(s.substitution));
  return out;
}

// The first record of a story wins, and a later one is dropped even if its key differs. A story
// with nothing to say keeps only its key, which is smaller than a full record with empty lists.
void KnownStoryWarnings::add(std::uint64_t story, StoryWarnings warnings) {
  if (quiet_.contains(story) || said_.contains(story)) return;
  if (warnings.substitution.empty() && warnings.missing.empty())
    quiet_.emplace(story, warnings.key);
  else
    said_.emplace(story, std::move(warnings));
}

// Looks the story up without checking that the record is still current; `find` is the one that
// compares keys first.
const StoryWarnings* KnownStoryWarnings::kept(std::uint64_t story) const {
  // What a story with nothing to say reads as, whatever its key.
  static const StoryWarnings kQuiet;
  if (const auto it = said_.find(story); it != said_.end()) return &it->second;
  return quiet_.contains(story) ? &kQuiet : nullptr;
}

// The digest is worked out only when a record exists. If the story's digest has changed since,
// null is returned and the caller has to compose the story to learn its warnings.
const StoryWarnings* KnownStoryWarnings::find(const doc::Document& document, StoryId story) const {
  const StoryKeyDigest* key = nullptr;
  if (const auto it = said_.find(story.value); it != said_.end()) key = &it->second.key;
  else if (const auto quiet = quiet_.find(story.value); quiet != quiet_.end()) key = &quiet->second;
  return key && *key == story_composition_digest(document, story) ? kept(story.value) : nullptr;
}

StoryWarnings story_warnings(const doc::Document& document, StoryId id, const ComposedStory& composed) {
  StoryWarnings out;
  // The key is set before the early return, so a story without frames still gives a record that
  // can be stored and matched later.
  out.key = story_composition_digest(document, id);
  const doc::Story* story = doc::story_by_id(document, id);
  if (!story || story->frames.empty()) return out;
  if (may_be_overset(*story) && composed.overset) {
    // The font database is only asked when there is overset text to explain.
    fonts::FontDatabase& db = fonts::font_database();
    FamilyCheck check{document, db, fonts::get_font_resolver(db, document.scratch), {}, {}};
    if (std::optional<OversetStory> found = overset_of(check, document, id, *story, composed))
      out.substitution = std::move(found->substitution);
  }
  collect_missing_glyphs(composed, story->text, 0, out.missing);
  return out;
}

// The stream's caller has gathered the missing glyphs frame by frame already, so they are taken
// over as they are; only the overset warning is worked out here.
StoryWarnings streamed_story_warnings(const doc::Document& document, StoryId id, const FrameStream& stream,
                                      MissingGlyphs missing) {
  StoryWarnings out;
  out.key = story_composition_digest(document, id);
  out.missing = std::move(missing);
  const doc::Story* story = doc::story_by_id(document, id);
  const ComposedStory& whole = stream.whole();
  if (!story || !may_be_overset(*story) || !whole.overset) return out;
  // The frames handed over keep no lines: the check reads the first one
  // that was handed over without any.
  ComposedStory shown;
  shown.overset = whole.overset;
  if (const std::optional<std::size_t> empty = stream.first_empty_frame(); empty && *empty < whole.frames.size())
    shown.frames.push_back(whole.frames[*empty]);
  fonts::FontDatabase& db = fonts::font_database();
  FamilyCheck check{document, db, fonts::get_font_resolver(db, document.scratch), {}, {}};
  if (std::optional<OversetStory> found = overset_of(check, document, id, *story, shown))
    out.substitution = std::move(found->substitution);
  return out;
}

std::vector<std::string> overset_story_warnings(CompositionCache& cache, const doc::Document& document) {
  std::vector<std::string> out;
  // No recorded warnings are passed, since the message below needs the true count of characters
  // left.
  for (OversetStory& s : overset_stories(cache, document, every_story(document), true)) {
    if (!s.substitution.empty()) {
      out.push_back(std::move(s.substitution));
      continue;
    }
    // The id came from this document, so the lookup succeeds, and a story without frames is not in
    // the list, so there is a last frame to name.
    const doc::Story& story = *document.stories.at(s.story);
    out.push_back(fmt::format("text frame {} is overset: {} {} of story {} {} not shown", story.frames.back(), s.left,
                              s.left == 1 ? "character" : "characters", s.story.value, s.left == 1 ? "is" : "are"));
  }
  return out;
}

// Calls sharing a cursor must go through the story's paragraphs in ascending order, because it
// skips runs that end at or before `start` and does not go back.
void paragraph_font_families(const doc::Document& document, const doc::Story& story, const doc::ResolvedParagraph& para,
                             std::uint64_t start, std::uint64_t end, RunCursor& runs, std::vector<std::string>& families) {
  if (end <= start) return;
  const auto& chars = std::as_const(story.chars);
  while (runs.index < chars.size() && runs.start + chars[runs.index].len <= start) runs.start += chars[runs.index++].len;
  // Repeats are looked for only among the families this call adds; what the caller already had in
  // the list is left alone and may recur.
  const std::size_t first = families.size();
  // A local position is used past this point, because the next paragraph may begin inside the same
  // run. With runs of 10 and 10 and paragraphs [0, 4) and [4, 15), the cursor stays on the first
  // run for both.
  std::uint64_t at = runs.start;
  for (std::size_t r = runs.index; r < chars.size() && at < end; ++r) {
    const doc::CharRun& run = chars[r];
    const std::uint64_t run_end = at + run.len;
    const bool holds = run_end > start;
    at = run_end;
    if (!holds) continue;
    std::string family = doc::resolve_char_attrs(*document.styles, para.chars, run).font_family;
    if (std::find(families.begin() + static_cast<std::ptrdiff_t>(first), families.end(), family) == families.end())
      families.push_back(std::move(family));
  }
}

std::vector<std::string> missing_of_families(const doc::Document& document, std::span<const std::string> families) {
  fonts::FontDatabase& db = fonts::font_database();
  FamilyCheck c{document, db, fonts::get_font_resolver(db, document.scratch), {}, {}};
  for (const std::string& family : families) c.check_family(family);
  // The move is needed: a member of a local is not moved out on return by itself, and the list
  // would be copied.
  return std::move(c.missing);
}

std::vector<std::string> missing_font_families(const doc::Document& document) {
  return missing_font_families(document, every_story(document));
}

std::vector<std::string> missing_font_families(const doc::Document& document, std::span<const StoryId> stories) {
  fonts::FontDatabase& db = fonts::font_database();
  FamilyCheck c{document, db, fonts::get_font_resolver(db, document.scratch), {}, {}};
  for (StoryId id : stories)
    if (const auto ref = document.stories.find(id); ref != document.stories.end()) c.story(*ref->second);
  return std::move(c.missing);
}

}  // namespace qw::compose
