// The memory of long story texts kept for the next copy: which texts are
// kept and taken, and that a book's keystrokes copy its story into the
// memory of stories let go of while every snapshot keeps its own text.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_reserve.hpp"

namespace qw::doc {
namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

std::string text_of_capacity(std::size_t capacity) {
  std::string t;
  t.reserve(capacity);
  t.assign(100, 'a');
  return t;
}

TEST(TextReserve, KeepsAndHandsOutLongTextsThatFit) {
  struct Case {
    const char* name;
    std::vector<std::size_t> kept;  // capacities, in the order let go of
    std::size_t asked;
    int taken;  // index into `kept` of the text handed out, -1 for none of them
    std::size_t left;
  };
  const Case cases[] = {
      {"a short text is not kept", {kMB / 2}, kMB / 4, -1, 0},
      {"a long one that fits is taken", {2 * kMB}, 3 * kMB / 2, 0, 0},
      {"one more than twice the size is not", {4 * kMB}, 3 * kMB / 2, -1, 1},
      {"one a little too short is dropped", {kMB + kMB / 4}, 3 * kMB / 2, -1, 0},
      {"a much shorter one stays", {kMB}, 4 * kMB, -1, 1},
      {"the first that fits", {3 * kMB, 2 * kMB}, 2 * kMB, 0, 1},
      {"a full reserve keeps the longer", {2 * kMB, 2 * kMB, 2 * kMB, kMB + 1}, kMB + 1, 0, 2},
      {"the shortest gives way", {kMB + 1, 4 * kMB, 4 * kMB, 5 * kMB}, kMB + 1, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    release_reserved_texts();
    std::vector<const char*> memory;
    for (std::size_t capacity : c.kept) {
      std::string t = text_of_capacity(capacity);
      memory.push_back(t.data());
      keep_text_memory(std::move(t));
    }
    const std::string got = text_with_capacity(c.asked);
    EXPECT_TRUE(got.empty());
    EXPECT_GE(got.capacity(), c.asked);
    // A new text may come from the memory of one just dropped.
    if (c.taken >= 0) {
      EXPECT_EQ(got.data(), memory[c.taken]);
    }
    EXPECT_EQ(reserved_text_count(), c.left);
  }
  release_reserved_texts();
}

// Typing into a long story as the engine does, with the snapshot before
// each keystroke let go of after it: after the first copies every copy
// lands in memory a story held before, and each snapshot's text is its own.
TEST(TextReserve, KeystrokesInALongStoryReuseItsEarlierTexts) {
  release_reserved_texts();
  std::string expected(3 * kMB, 'a');
  for (std::size_t i = 0; i < expected.size(); i += 97) expected[i] = '\n';
  Document d = new_document({});
  d.stories[StoryId(1)] = StoryRef(new_story_with_text(1, expected, {}));
  std::set<const char*> seen;
  std::size_t fresh_after_warm_up = 0;
  for (std::size_t k = 0; k < 40; ++k) {
    const Document before = d;
    Story& s = *story_by_id_mut(d, StoryId(1));
    if (seen.insert(s.text.data()).second && k >= 2) ++fresh_after_warm_up;
    const std::size_t at = expected.size() / 2 + k;
    insert_text_at(s, at, "x");
    expected.insert(at, "x");
    EXPECT_EQ(before.stories.at(StoryId(1))->text.size(), expected.size() - 1);
    EXPECT_EQ(s.text, expected);
  }
  EXPECT_EQ(fresh_after_warm_up, 0u);
  EXPECT_EQ(d.stories.at(StoryId(1))->text, expected);
  release_reserved_texts();
}

}  // namespace
}  // namespace qw::doc
