#include "qw/engine/undo_history.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"

namespace qw::engine {
namespace {

// Paragraphs of varied words, `size` bytes or a little more.
std::string long_text(std::size_t size, char seed) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += std::string(1 + i % 7, static_cast<char>('a' + (seed + i) % 26));
    text += i % 40 == 39 ? '\n' : ' ';
  }
  return text;
}

// Stories 1 and 2 are long, story 3 short.
doc::Document book() {
  doc::Document d = doc::new_document({});
  d.stories[StoryId{1}] = doc::new_story_with_text(1, long_text(300'000, 0), doc::ParaFormat{});
  d.stories[StoryId{2}] = doc::new_story_with_text(2, long_text(100'000, 5), doc::ParaFormat{});
  d.stories[StoryId{3}] = doc::new_story_with_text(3, "a short story", doc::ParaFormat{});
  return d;
}

using Edit = std::function<void(doc::Document&)>;

doc::Story& story(doc::Document& d, std::uint64_t id) { return *doc::story_by_id_mut(d, StoryId{id}); }

struct EditCase {
  std::string name;
  Edit edit;
  std::size_t left_out;  // long texts the state before it keeps as differences
};

const std::vector<EditCase>& edit_cases() {
  static const std::vector<EditCase> cases = {
      {"a letter in the middle", [](doc::Document& d) { doc::insert_text_at(story(d, 1), 150'000, "x"); }, 1},
      {"a letter at the start", [](doc::Document& d) { doc::insert_text_at(story(d, 1), 0, "y"); }, 1},
      {"a letter at the end",
       [](doc::Document& d) { doc::insert_text_at(story(d, 1), story(d, 1).text.size(), "z"); }, 1},
      {"the first byte deleted", [](doc::Document& d) { doc::delete_story_range(story(d, 1), 0, 1); }, 1},
      {"a paragraph broken", [](doc::Document& d) { doc::insert_text_at(story(d, 1), 1'000, "\n"); }, 1},
      {"a word replaced in both long stories",
       [](doc::Document& d) {
         doc::replace_range_with_text(story(d, 1), 10, 20, "replaced");
         doc::replace_range_with_text(story(d, 2), 5'000, 5'003, "and this one");
       },
       2},
      {"a thousand bytes deleted", [](doc::Document& d) { doc::delete_story_range(story(d, 2), 50'000, 51'000); }, 1},
      {"the short story edited", [](doc::Document& d) { doc::insert_text_at(story(d, 3), 0, "Not "); }, 0},
      {"the same letter typed over itself",
       [](doc::Document& d) { doc::replace_range_with_text(story(d, 1), 7, 8, story(d, 1).text.substr(7, 1)); }, 1},
      {"most of the text replaced",
       [](doc::Document& d) { doc::replace_range_with_text(story(d, 1), 0, 200'000, "short now"); }, 0},
      {"a long story removed", [](doc::Document& d) { d.stories.erase(StoryId{2}); }, 0},
      {"a letter in the shortened story", [](doc::Document& d) { doc::insert_text_at(story(d, 1), 5, "w"); }, 1},
      {"a long story added",
       [](doc::Document& d) { d.stories[StoryId{4}] = doc::new_story_with_text(4, long_text(90'000, 9), {}); }, 0},
      {"a letter in the new story", [](doc::Document& d) { doc::insert_text_at(story(d, 4), 45'000, "q"); }, 1},
  };
  return cases;
}

// The states the edits pass through, the first before any edit.
std::vector<DocumentRef> states() {
  std::vector<DocumentRef> out{std::make_shared<const doc::Document>(book())};
  for (const EditCase& c : edit_cases()) {
    doc::Document next = *out.back();
    c.edit(next);
    out.push_back(std::make_shared<const doc::Document>(std::move(next)));
  }
  return out;
}

std::size_t text_bytes(const doc::Document& d) {
  std::size_t n = 0;
  for (const auto& [id, s] : d.stories) n += s->text.size();
  return n;
}

// Pushed as the undo list is (each state before the one after it), every
// entry but the top keeps the long texts it shares most of with the entry
// above as their difference; taken off again, each is the very state it was.
TEST(UndoHistory, EntriesBelowTheTopKeepLongTextsAsDifferencesAndComeBackWhole) {
  const std::vector<DocumentRef> all = states();
  UndoList list;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    SelectionState selection;
    selection.items = {i};
    push_history_entry(list, UndoEntry{std::to_string(i), all[i], selection}, nullptr);
  }
  ASSERT_EQ(list.size(), all.size() - 1);
  EXPECT_TRUE(list.back().left_out.empty());
  EXPECT_EQ(list.back().document, all[all.size() - 2]);
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    const EditCase& c = edit_cases()[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list[i].left_out.size(), c.left_out);
    std::size_t left_out_bytes = 0;
    for (const TextLeftOut& text : list[i].left_out) {
      EXPECT_EQ(doc::story_by_id(*list[i].document, text.story)->text, "");
      left_out_bytes += doc::story_by_id(*all[i], text.story)->text.size();
    }
    EXPECT_EQ(text_bytes(*list[i].document), text_bytes(*all[i]) - left_out_bytes);
  }
  for (std::size_t i = list.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    const UndoEntry entry = pop_history_entry(list);
    EXPECT_TRUE(entry.left_out.empty());
    EXPECT_EQ(entry.label, std::to_string(i));
    EXPECT_EQ(entry.selection_state.items, std::vector<std::uint64_t>{i});
    EXPECT_EQ(*entry.document, *all[i]);
  }
}

// Walking back and forth moves entries between two lists as undo and redo
// do; every state comes back equal, and the present one is never changed.
TEST(UndoHistory, WalkingBetweenTwoListsGivesEveryStateBack) {
  const std::vector<DocumentRef> all = states();
  UndoList undo, redo;
  DocumentRef present = all[0];
  for (std::size_t i = 1; i < all.size(); ++i) {
    push_history_entry(undo, UndoEntry{"", present, {}}, nullptr);
    present = all[i];
  }
  std::size_t at = all.size() - 1;
  auto walk = [&](UndoList& from, UndoList& to, int way) {
    UndoEntry entry = pop_history_entry(from);
    push_history_entry(to, UndoEntry{"", present, {}}, nullptr);
    present = entry.document;
    at = static_cast<std::size_t>(static_cast<long>(at) + way);
    ASSERT_EQ(*present, *all[at]) << at;
  };
  for (int steps : {-5, 3, -9, 2, 1, -6, 14, -14}) {
    SCOPED_TRACE(steps);
    for (int k = 0; k < std::abs(steps); ++k) {
      if (steps < 0) {
        walk(undo, redo, -1);
      } else {
        walk(redo, undo, +1);
      }
    }
    EXPECT_TRUE(undo.empty() || undo.back().left_out.empty());
    EXPECT_TRUE(redo.empty() || redo.back().left_out.empty());
  }
  EXPECT_EQ(at, 0u);
}

// The saved document stays whole, so an undo back to it gives the very
// record (the document reads as unmodified again).
TEST(UndoHistory, TheSavedDocumentIsKeptWhole) {
  const std::vector<DocumentRef> all = states();
  UndoList list;
  for (std::size_t i = 0; i < 4; ++i) push_history_entry(list, UndoEntry{"", all[i], {}}, all[1]);
  EXPECT_FALSE(list[0].left_out.empty());
  EXPECT_TRUE(list[1].left_out.empty());
  EXPECT_EQ(list[1].document, all[1]);
  EXPECT_FALSE(list[2].left_out.empty());
  (void)pop_history_entry(list);
  (void)pop_history_entry(list);
  EXPECT_EQ(pop_history_entry(list).document, all[1]);
}

// Cut to fewer entries, the list's new top is whole and the state it was.
TEST(UndoHistory, CuttingMakesTheNewTopWhole) {
  const std::vector<DocumentRef> all = states();
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{6}, all.size()}) {
    SCOPED_TRACE(size);
    UndoList list;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) push_history_entry(list, UndoEntry{"", all[i], {}}, nullptr);
    cut_history(list, size);
    ASSERT_EQ(list.size(), std::min(size, all.size() - 1));
    if (list.empty()) continue;
    EXPECT_TRUE(list.back().left_out.empty());
    EXPECT_EQ(*list.back().document, *all[list.size() - 1]);
  }
}

// A difference read against a text it was not taken from is an internal
// fault, never a wrong document.
TEST(UndoHistory, ADifferenceAgainstAnotherTextIsAFault) {
  const std::vector<DocumentRef> all = states();
  UndoList list;
  push_history_entry(list, UndoEntry{"", all[0], {}}, nullptr);
  push_history_entry(list, UndoEntry{"", all[1], {}}, nullptr);
  ASSERT_FALSE(list[0].left_out.empty());
  EXPECT_EQ(*whole_document(list[0], *all[1]), *all[0]);
  doc::Document other = *all[1];
  doc::insert_text_at(story(other, 1), 0, "longer");
  EXPECT_THROW((void)whole_document(list[0], other), LocatedFault);
  other.stories.erase(StoryId{1});
  EXPECT_THROW((void)whole_document(list[0], other), LocatedFault);
}

}  // namespace
}  // namespace qw::engine
