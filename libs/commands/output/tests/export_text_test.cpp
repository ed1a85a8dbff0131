// "file.exportText": the target story, the format from the parameters or
// the path, and the text in the result or in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "qw/commands/output/export_commands.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

// One document with two stories: frame 10 shows story 1, story 2 has no frame, and item 11 is a
// plain rectangle without text. Nothing is selected at the start, so a test that expects an export
// has to select a frame first.
class ExportTextCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<engine::GroupBuilder> groups{export_commands};
    table_ = engine::build_command_table(groups);
    engine_ = std::make_unique<engine::Engine>(engine::create_engine(table_));
    doc::Document d = doc::new_document({});
    for (std::uint64_t id : {1u, 2u}) {
      doc::Story story = doc::new_story_with_text(id, id == 1 ? "One\nTwo" : "Other", {});
      d.stories[StoryId{id}] = std::move(story);
    }
    // The items have empty outlines: the text export works from the stories and needs no geometry.
    doc::Item frame = doc::new_item(ItemId{10}, LayerId{0}, doc::Shape::kRectangle, {});
    doc::TextFrame tf;
    tf.story = StoryId{1};
    frame.content.value = tf;
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(frame)));
    d.spreads.front().mut().items.push_back(
        doc::ItemRef(doc::new_item(ItemId{11}, LayerId{0}, doc::Shape::kRectangle, {})));
    engine::add_document_slot(*engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  // Looked up anew at each call, so it follows the engine's active document; there must be one.
  engine::DocumentSlot& slot() { return engine_->slots.at(*engine_->active); }
  engine::CommandResult run(std::string_view params) {
    return engine::execute_command(*engine_, "file.exportText", json::parse(params).value());
  }
  engine::CommandTable table_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ExportTextCommand, TheRowAndItsAvailability) {
  const engine::CommandDescriptor* row = table_.find("file.exportText");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->label, "Export Text\u2026");
  // The export counts as a change of state but not as an edit of the document.
  EXPECT_TRUE(row->changes_state);
  EXPECT_FALSE(row->edits_document);
  EXPECT_EQ(row->params,
            "{path?, format?: \"txt\"|\"rtf\"|\"tagged\" (Tagged Text; default from the path, else txt), "
            "story?, frame?} \u2014 the story being edited or of the selected frame \u2192 {path, bytes, warnings} "
            "(no path: {text, bytes, warnings}); warnings name what the format leaves out (footnotes, endnotes, "
            "anchored objects, cross-references; tables in tagged text; paragraph styles and bullets in RTF) and "
            "characters a font lacks");
  // Nothing selected: refused even when the parameters name a story.
  auto refused = run(R"({"story": 1})");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().display().find("edit text or select a text frame"), std::string::npos)
      << refused.error().display();
}

TEST_F(ExportTextCommand, TargetsAndFormats) {
  // The selection does two things: it makes the command available, and it supplies story 1 where
  // the parameters name no target.
  slot().selection.items = {10};
  struct Case {
    std::string params, result;
  } cases[] = {
      {R"({})", "One\r\nTwo"},
      {R"({"format": "text"})", "One\r\nTwo"},
      {R"({"story": 2})", "Other"},
      {R"({"story": -1})", "One\r\nTwo"},
      {R"({"frame": -1})", "One\r\nTwo"},
      {R"({"story": -5})", "invalid parameters for `file.exportText`: `story` must be at least 0, not -5"},
      {R"({"frame": 10, "format": "tagged"})",
       "<ASCII-WIN>\r\n<Version:7>\r\n<ParaStyle:[Basic Paragraph]>One\r\n<ParaStyle:[Basic Paragraph]>Two"},
      {R"({"frame": 11})", "invalid parameters for `file.exportText`: edit text or select a text frame"},
      {R"({"story": 9})", "invalid parameters for `file.exportText`: no story 9"},
      {R"({"format": "TXT"})", "invalid parameters for `file.exportText`: unknown format `TXT` (txt, rtf, tagged)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    auto r = run(c.params);
    const std::string got = r ? std::string(*r->find("text")->get_string()) : r.error().display();
    EXPECT_EQ(got, c.result);
    if (r) {
      // The count is in bytes of the exported text, added carriage returns included: "One\r\nTwo"
      // gives 8.
      EXPECT_EQ(r->find("bytes")->get_u64(), c.result.size());
    }
  }
  auto rtf = run(R"({"format": "rtf"})");
  ASSERT_TRUE(rtf);
  // Only the opening is compared, as the rest of the header is not this test's concern.
  EXPECT_TRUE(rtf->find("text")->get_string()->starts_with("{\\rtf1\\ansi"));
}

TEST_F(ExportTextCommand, WritesTheFile) {
  slot().selection.items = {10};
  const auto dir = std::filesystem::temp_directory_path() / ("qw_export_text_command-" + std::to_string(::getpid()));
  // Process ids are reused, so a directory left over from an earlier run is cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The format comes from the file's extension, and there case does not matter: `.RTF` gives rich
  // text. `.tagged` is not taken as an extension for tagged text, so that file falls back to plain
  // text and starts with "One".
  for (auto [name, start] : {std::pair{"story.RTF", "{\\rtf1"}, std::pair{"story.tagged", "One"}}) {
    const std::string path = (dir / name).string();
    auto r = run("{\"path\": \"" + path + "\"}");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r->find("path")->get_string(), path);
    // The text is returned only when there is no path; with one, the result names the file
    // instead.
    EXPECT_FALSE(r->find("text"));
    // Read as binary, so that the CR LF pairs stay as they are and the size can be compared with
    // the reported bytes.
    std::ifstream in(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(written.starts_with(start)) << written;
    EXPECT_EQ(r->find("bytes")->get_u64(), written.size());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qw::commands
