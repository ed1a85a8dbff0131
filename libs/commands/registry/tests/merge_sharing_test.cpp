// A letter template made as a user makes it (paragraph styles, a data
// source, fields put in by Insert Field, a placed logo) and merged: the
// data source's rows are one record for every undo step of the template
// and the merged document, where each step copied them all; the merged
// stories whose values are as long share one list of runs, and an edit of
// one of them changes that story alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include <fmt/format.h>

#include "qw/commands/datamerge/testing/user_made_letter.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/validate.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/placed.hpp"

namespace qw::commands {
namespace {

namespace letter = datamerge::testing;

std::uint64_t run_bytes(const doc::Story& story) {
  return std::accumulate(story.chars.begin(), story.chars.end(), std::uint64_t{0},
                         [](std::uint64_t n, const doc::CharRun& r) { return n + r.len; });
}

// The merged stories whose text starts with the label, by their text.
std::vector<const doc::Story*> stories_labelled(const doc::Document& d, std::string_view label) {
  std::vector<const doc::Story*> found;
  for (const auto& [id, story] : d.stories)
    if (story->text.starts_with(label)) found.push_back(&*story);
  return found;
}

TEST(MergeSharing, TheUserMadeLetterSharesRowsAndRunListsAndAnEditStaysInItsStory) {
  const std::filesystem::path logo =
      std::filesystem::temp_directory_path() / fmt::format("qw-merge-sharing-{}.png", ::getpid());
  images::Pixmap picture{8, 8, images::PixelBytes(8 * 8 * 4, 200)};
  const std::vector<std::uint8_t> png = images::encode_pixmap_png(picture).value();
  std::ofstream(logo, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
  engine::Engine engine = make_engine();
  const auto steps = letter::user_made_letter_steps(
      json::Value::object({{"bytes", engine::encode_base64(letter::letter_records(6))}, {"name", "people.csv"}}),
      logo.string());
  std::vector<json::Value> results;
  for (const letter::LetterStep& step : steps) {
    json::Value params = step.params;
    if (step.ref) params.set(step.ref->param, results.at(step.ref->step)[step.ref->result]);
    auto r = engine::execute_command(engine, step.command, params);
    ASSERT_TRUE(r) << step.command << ": " << r.error().display();
    results.push_back(*r);
  }
  std::error_code ignored;
  std::filesystem::remove(logo, ignored);

  const engine::DocumentSlot& made = *engine::active_slot(engine);
  ASSERT_EQ(made.document->data_merge.placeholders.size(), std::size(letter::kLetterFields));
  const auto& rows = made.document->data_merge.sources.at(0).rows;
  ASSERT_EQ(rows->size(), 6u);
  std::size_t steps_with_source = 0;
  for (const engine::UndoEntry& entry : made.undo_list) {
    if (entry.document->data_merge.sources.empty()) continue;
    ++steps_with_source;
    EXPECT_TRUE(entry.document->data_merge.sources[0].rows.same_as(rows)) << entry.label;
  }
  EXPECT_GE(steps_with_source, 30u);  // each frame, style and field made

  const std::size_t merged_at = engine.slots.size();
  auto merged = engine::execute_command(engine, "data.merge", json::Value::empty_object());
  ASSERT_TRUE(merged) << merged.error().display();
  ASSERT_EQ(engine.slots.size(), merged_at + 1);
  const doc::Document& letters = *engine.slots.back().document;
  EXPECT_TRUE(letters.data_merge.sources.at(0).rows.same_as(rows));
  ASSERT_TRUE(doc::validate_document(letters));

  // "Email: user0@example.org" to "user5": one length, one run list.
  const std::vector<const doc::Story*> emails = stories_labelled(letters, "Email: user");
  ASSERT_EQ(emails.size(), 6u);
  for (std::size_t i = 0; i < emails.size(); ++i) {
    EXPECT_TRUE(emails[i]->chars.shares(emails[0]->chars)) << emails[i]->text;
    EXPECT_EQ(run_bytes(*emails[i]), emails[i]->text.size()) << emails[i]->text;
  }
  EXPECT_EQ(stories_labelled(letters, "Email: user3@example.org").size(), 1u);

  // Typed into one merged story, the runs of that story alone grow.
  engine::activate_document_slot(engine, merged_at);
  const std::uint64_t typed_in = emails[2]->id;
  const std::string before = emails[2]->text;
  for (const auto& [id, params] : {std::pair{"text.select", json::Value::object({{"story", typed_in},
                                                                                   {"anchor", 7},
                                                                                   {"focus", 7}})},
                                   std::pair{"text.insert", json::Value::object({{"text", "Dear "}})}}) {
    auto r = engine::execute_command(engine, id, params);
    ASSERT_TRUE(r) << id << ": " << r.error().display();
  }
  const doc::Document& typed = *engine.slots[merged_at].document;
  const doc::Story& edited = *typed.stories.at(StoryId{typed_in});
  EXPECT_EQ(edited.text, "Email: Dear " + before.substr(7));
  EXPECT_EQ(run_bytes(edited), edited.text.size());
  for (const doc::Story* other : stories_labelled(typed, "Email: user")) {
    EXPECT_EQ(run_bytes(*other), other->text.size()) << other->text;
    EXPECT_EQ(other->text.size(), before.size()) << other->text;
  }
}

}  // namespace
}  // namespace qw::commands
