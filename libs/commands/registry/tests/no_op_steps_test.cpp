// A command that changes nothing leaves nothing to undo: the document keeps
// its record (so it is not marked modified) and the undo list is as it was,
// whatever the command answers.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "qw/commands/registry.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/engine/execute.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

TEST(NoOpSteps, CallsThatChangeNothingLeaveNoUndoStep) {
  struct Case {
    std::string_view id;
    std::string_view params;
    bool text;  // with text selected, else frame 25
  };
  const Case cases[] = {
      {"transform.set", "{}", false},
      {"swatch.addUnnamed", "{}", false},
      {"type.char", "{}", true},
      {"type.para", "{}", true},
      {"type.char", R"({"attrs": "abc"})", true},
      {"swatch.delete", R"({"name": "NoSuchSwatch"})", false},
      {"xml.deleteTag", R"({"name": "HarnessX"})", false},
      {"type.fillWithPlaceholder", R"({"frame": "abc"})", false},
      {"object.fill", R"({"swatch": "[None]"})", false},  // the frame has no fill already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Sample s(c.text);
    const engine::DocumentRef before = s.slot().document;
    const std::size_t undo = s.slot().undo_list.size();
    (void)s.run(c.id, c.params);  // succeeding or not, nothing may change
    EXPECT_EQ(s.slot().document.get(), before.get());
    EXPECT_EQ(s.slot().undo_list.size(), undo);
  }
}

// The document as document.json writes it, less the stories' edit counters
// ("rev"), which say how often a story was edited, not what it holds.
std::string content_of(const doc::Document& d) {
  std::string text = doc::document_to_json_pretty(d).value();
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (line.find("\"rev\":") == std::string_view::npos) out.append(line).push_back('\n');
    at = end + 1;
  }
  return out;
}

// Every editing command of the registry, called with no parameters on a
// selected frame and on selected text: when the document it leaves holds
// what the one before held, it is the same record and no step was added.
TEST(NoOpSteps, NoCommandOfTheRegistryLeavesAStepThatUndoesNothing) {
  std::vector<std::string> steps;
  const std::string sample[] = {content_of(*Sample(false).slot().document), content_of(*Sample(true).slot().document)};
  for (const engine::CommandDescriptor& row : get_command_table().rows()) {
    if (!row.edits_document || row.id == "edit.undo" || row.id == "edit.redo") continue;
    for (bool text : {false, true}) {
      Sample s(text);
      const engine::DocumentRef before = s.slot().document;
      const std::size_t undo = s.slot().undo_list.size();
      (void)engine::execute_command(s.engine, row.id, json::Value::empty_object());
      if (!engine::active_slot(s.engine) || s.slot().uid != engine::active_slot(s.engine)->uid) continue;
      const bool moved = s.slot().undo_list.size() != undo || s.slot().document.get() != before.get();
      if (moved && content_of(*s.slot().document) == sample[text])
        steps.push_back(std::string(row.id) + (text ? " (text selected)" : " (frame selected)"));
    }
  }
  EXPECT_EQ(steps, std::vector<std::string>());
}

// A character format given to the caret in an empty text is stored on the
// text's one run; given again, it changes nothing, though the edit raised
// the edit counters of the text and of the story holding it. A table cell
// and a footnote hold such texts.
TEST(NoOpSteps, AFormatGivenAgainToAnEmptyCellOrNoteLeavesNoStep) {
  const std::string_view formats[][2] = {
      {"type.bold", R"({"on": false})"},
      {"type.char", R"({"size": 14})"},
  };
  for (std::string_view holder : {"table.insert", "footnote.insert"}) {
    for (const auto& [id, params] : formats) {
      SCOPED_TRACE(fmt::format("{} {} after {}", id, params, holder));
      Sample s;
      ASSERT_TRUE(s.run("text.select", R"({"story": 26, "anchor": 3, "focus": 3})"));
      const engine::CommandResult made =
          s.run(holder, holder == "table.insert" ? R"({"rows": 2, "cols": 2})" : R"({"text": ""})");
      ASSERT_TRUE(made) << made.error().display();
      const std::string text_before = content_of(*s.slot().document);
      ASSERT_TRUE(s.run(id, params));  // the first time, the empty text's run takes the format
      ASSERT_NE(content_of(*s.slot().document), text_before);
      const engine::DocumentRef before = s.slot().document;
      const std::size_t undo = s.slot().undo_list.size();
      const engine::CommandResult again = s.run(id, params);
      ASSERT_TRUE(again) << again.error().display();
      EXPECT_EQ(s.slot().document.get(), before.get());
      EXPECT_EQ(s.slot().undo_list.size(), undo);
    }
  }
}

// The endnote story is made from the endnotes after every edit, so a face set
// on its text does not last: bold or italic over it alone changes nothing
// and says so, where it answered {"changed": 2} and left no step.
TEST(NoOpSteps, BoldOverTheEndnoteStoryChangesNothingAndSaysSo) {
  Sample s;
  ASSERT_TRUE(s.run("text.select", R"({"story": 26, "anchor": 3, "focus": 3})"));
  const engine::CommandResult made = s.run("endnote.insert", R"({"text": "An endnote."})");
  ASSERT_TRUE(made) << made.error().display();
  const std::uint64_t frame = *(*made)["frame"].get_u64();
  ASSERT_TRUE(s.run("selection.set", fmt::format(R"({{"ids": [{}]}})", frame)));
  for (std::string_view id : {"type.bold", "type.italic"}) {
    SCOPED_TRACE(id);
    const engine::DocumentRef before = s.slot().document;
    const std::size_t undo = s.slot().undo_list.size();
    const engine::CommandResult r = s.run(id, R"({"on": true})");
    ASSERT_FALSE(r) << json::to_compact(*r).value_or("");
    EXPECT_EQ(r.error().display(), fmt::format("invalid parameters for `{}`: nothing to change", id));
    EXPECT_EQ(s.slot().document.get(), before.get());
    EXPECT_EQ(s.slot().undo_list.size(), undo);
  }
}

// A live caption's text follows its source: the caption refresh after every
// edit writes over text typed into it. A command whose whole change is that
// text is refused and leaves the document, its undo list and the caret as
// they were; once the source is gone, the caption keeps what is typed.
TEST(NoOpSteps, TextTypedIntoALiveCaptionIsRefused) {
  Sample s;
  auto made = s.run("object.caption", R"({"ids": [25], "text": "one two", "live": true})");
  ASSERT_TRUE(made) << made.error().display();
  const std::uint64_t caption = *(*made)["ids"][0].get_u64();
  const engine::CommandResult got = s.run("story.get", fmt::format(R"({{"frame": {}}})", caption));
  ASSERT_TRUE(got) << got.error().display();
  const std::uint64_t story = *(*got)["id"].get_u64();
  ASSERT_TRUE(s.run("text.select", fmt::format(R"({{"story": {}, "anchor": 2, "focus": 2}})", story)));
  const struct {
    std::string_view id;
    std::string params;
  } typed[] = {
      {"anchor.create", R"({"name": "Here"})"},
      {"text.insert", R"({"text": "typed"})"},
      {"story.setText", fmt::format(R"({{"story": {}, "text": "typed"}})", story)},
  };
  for (const auto& t : typed) {
    SCOPED_TRACE(std::string(t.id) + " " + t.params);
    const engine::DocumentRef before = s.slot().document;
    const std::size_t undo = s.slot().undo_list.size();
    const engine::SelectionState selection = s.slot().selection;
    const engine::CommandResult r = s.run(t.id, t.params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), fmt::format("command `{}` is not available right now: the text of a live caption "
                                               "follows its source",
                                               t.id));
    EXPECT_EQ(s.slot().document.get(), before.get());
    EXPECT_EQ(s.slot().undo_list.size(), undo);
    EXPECT_EQ(s.slot().selection, selection);
  }
  ASSERT_TRUE(s.run("selection.set", R"({"ids": [25]})"));
  ASSERT_TRUE(s.run("edit.clear", "{}"));
  const std::size_t undo = s.slot().undo_list.size();
  ASSERT_TRUE(s.run("story.setText", fmt::format(R"({{"story": {}, "text": "typed"}})", story)));
  EXPECT_EQ(s.slot().undo_list.size(), undo + 1);
  EXPECT_EQ(*(*s.run("story.get", fmt::format(R"({{"story": {}}})", story)))["text"].as_string(), "typed");
}

}  // namespace
}  // namespace qw::commands
