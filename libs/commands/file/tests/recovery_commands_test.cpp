/*
 * Runs the recovery commands by name against a real temporary folder: one engine saves its unsaved
 * documents there, and another lists or opens them as a later session would. `RecoveryCommands`
 * makes the folder, the engines and the unsaved documents. The folder comes from the `dir`
 * parameter or else from the engine's `recovery_dir`, and a normal save of a document is expected
 * to remove its recovery entry.
 */
#include "qw/commands/file/recovery_commands.hpp"

#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "qw/commands/file/file_commands.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/recovery.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

class RecoveryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qw-recovery-commands-XXXXXX").string();
    // `mkdtemp` writes the unique name over the X's in the buffer it is given, so `pattern` must
    // be a writable local; `dir_` keeps a copy.
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An engine over the file group, lent the recovery discard as the
  // programs lend it.
  static engine::Engine make() {
    auto context = std::make_shared<engine::EngineContext>();
    context->table = std::make_shared<const engine::CommandTable>(file_commands());
    context->hooks.discard_recovery_copies = engine::discard_recovery_data;
    return engine::create_engine(context);
  }
  // A new document, edited so that it is unsaved.
  static void add_unsaved(engine::Engine& e) {
    ASSERT_TRUE(engine::execute_command(e, "file.new", json::Value::empty_object()));
    engine::DocumentSlot& slot = e.slots.back();
    // An equal copy is enough to make the document unsaved: the slot now refers to a different
    // document object than the one it was created with.
    slot.document = std::make_shared<const doc::Document>(*slot.document);
  }
  json::Value dir_param(std::string_view sub = {}) const {
    return json::Value::object({{"dir", (fs::path(dir_) / sub).string()}});
  }

  std::string dir_;
};

TEST_F(RecoveryCommands, SaveListOpenAndDiscardOnSave) {
  engine::Engine e = make();
  add_unsaved(e);
  std::uint64_t uid = e.slots[0].uid;
  auto saved = engine::execute_command(e, "file.recovery.save", dir_param());
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(*saved, json::Value::object({{"saved", 1}}));

  auto listed = engine::execute_command(e, "file.recovery.list", dir_param());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0]["uid"], json::Value(uid));
  EXPECT_EQ((*listed)[0]["title"], json::Value("Untitled-1"));
  EXPECT_TRUE((*listed)[0]["path"].is_null());

  engine::Engine other = make();
  auto opened = engine::execute_command(other, "file.recovery.open", dir_param());
  ASSERT_TRUE(opened) << opened.error().display();
  EXPECT_EQ(*opened, json::Value::object({{"opened", json::Value::array({0})}}));
  // What was recovered has not been saved to a file of its own, so it must open as modified.
  EXPECT_TRUE(other.slots[0].modified());

  // Saving the first document deletes the entry it wrote.
  e.slots[0].recovery_records.clear();
  e.recovery_dir = dir_;
  auto saved_file = engine::execute_command(
      e, "file.save", json::Value::object({{"path", (fs::path(dir_) / "a.quirewright").string()}}));
  ASSERT_TRUE(saved_file) << saved_file.error().display();
  EXPECT_FALSE(fs::exists(engine::recovery_file_paths(dir_, uid).first));
}

TEST_F(RecoveryCommands, FolderFromParametersOrTheSession) {
  engine::Engine e = make();
  // This loop must run before `recovery_dir` is set, or the missing `dir` would be no error. The
  // two messages differ: a missing folder is reported under `file.recovery`, a wrong type under
  // the full command id.
  for (const char* id : {"file.recovery.list", "file.recovery.save", "file.recovery.open"}) {
    auto r = engine::execute_command(e, id, json::Value::empty_object());
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().display(), "invalid parameters for `file.recovery`: no recovery folder (give `dir`)") << id;
    auto wrong = engine::execute_command(e, id, json::Value::object({{"dir", 4}}));
    ASSERT_FALSE(wrong) << id;
    EXPECT_EQ(wrong.error().display(), fmt::format("invalid parameters for `{}`: `dir` must be a string", id)) << id;
  }
  e.recovery_dir = dir_;
  EXPECT_EQ(*engine::execute_command(e, "file.recovery.list", json::Value()), json::Value::empty_array());
  // A folder that does not exist lists as empty, while opening from it is an error.
  EXPECT_EQ(*engine::execute_command(e, "file.recovery.list", dir_param("missing")), json::Value::empty_array());
  auto missing = engine::execute_command(e, "file.recovery.open", dir_param("missing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), (fs::path(dir_) / "missing").string() + ": No such file or directory");
}

TEST_F(RecoveryCommands, ListingNeedsReadAccessOnly) {
  engine::Engine e = make();
  add_unsaved(e);
  ASSERT_TRUE(engine::execute_command(e, "file.recovery.save", dir_param()));
  // Grants a read root but no write root until the end of the test, so the entry has to be saved
  // before this. Opening is refused too, not just saving.
  engine::ScopedAutomationConfinement read_only(engine::AutomationConfinement{dir_, std::nullopt});
  auto listed = engine::execute_command(e, "file.recovery.list", dir_param());
  ASSERT_TRUE(listed) << listed.error().display();
  EXPECT_EQ(listed->size(), 1u);
  for (const char* id : {"file.recovery.save", "file.recovery.open"}) {
    auto refused = engine::execute_command(e, id, dir_param());
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(refused.error().kind, engine::CommandError::Kind::Message) << id;
  }
  EXPECT_EQ(e.slots.size(), 1u);
}

}  // namespace
}  // namespace qw::commands
