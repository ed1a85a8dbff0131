// A command that changes nothing leaves nothing to undo: the document keeps
// its record (so it is not marked modified) and the undo list is as it was,
// whatever the command answers.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
      {"type.align", "{}", true},
      {"type.align", "{}", false},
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
    const std::size_t undo = s.slot().undo.size();
    (void)s.run(c.id, c.params);  // succeeding or not, nothing may change
    EXPECT_EQ(s.slot().document.get(), before.get());
    EXPECT_EQ(s.slot().undo.size(), undo);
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
  for (const engine::CommandDescriptor& row : process_command_table().rows()) {
    if (!row.edits_document || row.id == "edit.undo" || row.id == "edit.redo") continue;
    for (bool text : {false, true}) {
      Sample s(text);
      const engine::DocumentRef before = s.slot().document;
      const std::size_t undo = s.slot().undo.size();
      (void)engine::execute_command(s.engine, row.id, json::Value::empty_object());
      if (!engine::active_slot(s.engine) || s.slot().uid != engine::active_slot(s.engine)->uid) continue;
      const bool moved = s.slot().undo.size() != undo || s.slot().document.get() != before.get();
      if (moved && content_of(*s.slot().document) == sample[text])
        steps.push_back(std::string(row.id) + (text ? " (text selected)" : " (frame selected)"));
    }
  }
  EXPECT_EQ(steps, std::vector<std::string>());
}

}  // namespace
}  // namespace qw::commands
