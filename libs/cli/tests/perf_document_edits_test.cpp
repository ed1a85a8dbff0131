// Recomposition after typing in the perf document: random keystrokes,
// deletions and new paragraphs in several of its threaded stories, each
// story composed again through one warm cache (from the edited paragraph
// on) and compared with a cold composition after every edit.
#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "qw/cli/perf.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/composition_compare.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::cli {
namespace {

TEST(PerfDocumentEdits, RecompositionMatchesColdComposition) {
  PerfOptions options;
  options.pages = 20;
  options.chars = 100000;
  options.images = 10;
  auto built = build_synthetic_document(options);
  ASSERT_TRUE(built) << built.error();
  doc::Document d = std::move(*built);
  compose::CompositionCacheRef warm = compose::make_composition_cache();
  // Each story is composed once before the first edit, so even edit 0 finds an earlier composition
  // in the cache to start from.
  for (const auto& [id, story] : d.stories) (void)compose::compose_story_cached(*warm, d, id);

  const std::uint64_t seed = 0x51;
  std::mt19937_64 rng(seed);
  std::vector<StoryId> ids;
  for (const auto& [id, story] : d.stories) ids.push_back(id);
  std::uint64_t keystrokes = 0;
  for (int n = 0; n < 80; ++n) {
    const StoryId id = ids[rng() % ids.size()];
    doc::Story& story = doc::story_make_mut(d.stories[id]);
    // The modulus is size + 1, so an edit can also fall at the very end of the text, and an empty
    // story gives 0 instead of a division by zero.
    const std::size_t at = doc::normalize_offset(story.text, rng() % (story.text.size() + 1));
    std::string edit;
    switch (rng() % 4) {
      case 0:
        // This case ignores `at`: the call picks its own place and raises the revision itself,
        // which is why bump_rev appears only in the other cases.
        type_perf_keystroke(story, keystrokes++);
        edit = "perf keystroke";
        break;
      case 1:
        // The raw end lies 1 to 12 bytes after `at` and may pass the end of the text, so it is
        // normalized as well.
        doc::delete_story_range(story, at, doc::normalize_offset(story.text, at + 1 + rng() % 12));
        doc::bump_rev(story);
        edit = fmt::format("delete at {}", at);
        break;
      case 2:
        doc::insert_text_at(story, at, "\n");
        doc::bump_rev(story);
        edit = fmt::format("new paragraph at {}", at);
        break;
      default:
        doc::insert_text_at(story, at, "folio ");
        doc::bump_rev(story);
        edit = fmt::format("type a word at {}", at);
        break;
    }
    SCOPED_TRACE(fmt::format("seed {} edit {}: story {} {}", seed, n, id.value, edit));
    const compose::ComposedStoryRef now = compose::compose_story_cached(*warm, d, id);
    const std::string difference = compose::composition_difference(*now, compose::compose_story(d, id, {}));
    ASSERT_TRUE(difference.empty()) << difference;
  }
  // A cache that composed each story from the start would pass the comparisons too; more than 60
  // resumed compositions show that the warm path was really taken.
  EXPECT_GT(warm->resumed.load(), 60u);
}

}  // namespace
}  // namespace qw::cli
