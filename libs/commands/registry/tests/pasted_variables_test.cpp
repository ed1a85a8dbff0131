// Text copied with text variables in it names the same variables where it
// is pasted: in another document, which gains the definitions it lacks, and
// in its own after a variable before them was deleted. A variable marker
// stands for the variable at its place in the document's list, so a copy
// that kept the marker as it was showed another variable, or none.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"

namespace qw::commands {
namespace {

// Step 0 makes the frame, steps 2 and 3 define A and B, and its text reads
// "Hello " and B's marker.
constexpr std::string_view kCopied = R"(frame.create {"rect": [40, 40, 300, 300], "content": "text"}
story.setText {"story": "$0.story", "text": "Hello "}
variables.define {"name": "A", "type": "custom", "text": "AAA"}
variables.define {"name": "B", "type": "custom", "text": "BBB"}
text.select {"story": "$0.story", "anchor": 6, "focus": 6}
variables.insert {"name": "B"}
)";

// The text of a story as it shows, each variable marker as its value ("?"
// for one that names no variable).
std::string shown(const doc::Document& d, const doc::Story& story) {
  const std::string text = story.text;
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = utf8::decode(text, at);
    if (c >= doc::kFirstTextVariableMarker && c <= doc::kLastTextVariableMarker)
      out += doc::text_variable_marker_value(d, c).value_or("?");
    else
      utf8::append(out, c);
  }
  return out;
}

std::size_t defined(const doc::Document& d, std::string_view name) {
  std::size_t n = 0;
  for (const doc::TextVariable& v : d.text_variables) n += v.name == name;
  return n;
}

TEST(PastedVariables, AMarkerNamesItsVariableWhereverItIsPasted) {
  // 256 variables in all: no room left for B.
  std::string full;
  for (int i = 7; i < 256; ++i)
    full += "variables.define {\"name\": \"V" + std::to_string(i) + "\", \"type\": \"custom\", \"text\": \"v\"}\n";
  const struct Case {
    std::string_view what;
    std::string steps;  // after kCopied; the last step's answer names the pasted text's story or frame
    std::string shows;
    std::size_t bs;  // the variables named B the pasted-into document defines
  } cases[] = {
      {"a frame pasted into a new document, which gains B",
       "selection.set {\"ids\": [\"$0.id\"]}\nedit.copy {}\nfile.new {}\nedit.paste {}", "Hello BBB", 1},
      {"a frame pasted where B is defined at another place",
       "selection.set {\"ids\": [\"$0.id\"]}\nedit.copy {}\nfile.new {}\n"
       "variables.define {\"name\": \"B\", \"type\": \"custom\", \"text\": \"BBB\"}\nedit.paste {}",
       "Hello BBB", 1},
      {"a frame pasted into its document after A was deleted",
       "selection.set {\"ids\": [\"$0.id\"]}\nedit.copy {}\nvariables.delete {\"name\": \"A\"}\nedit.paste {}",
       "Hello BBB", 1},
      {"a frame pasted where no variable can be added: B's value as text",
       "selection.set {\"ids\": [\"$0.id\"]}\nedit.copy {}\nfile.new {}\n" + full + "edit.paste {}", "Hello BBB", 0},
      {"text pasted into a frame of a new document",
       "text.select {\"story\": \"$0.story\", \"anchor\": 0, \"focus\": 9}\nedit.copy {}\nfile.new {}\n"
       "frame.create {\"rect\": [40, 40, 300, 300], \"content\": \"text\"}\n"
       "text.select {\"story\": \"$last.story\", \"anchor\": 0, \"focus\": 0}\nedit.paste {}",
       "Hello BBB", 1},
      {"text pasted into its own story after A was deleted",
       "text.select {\"story\": \"$0.story\", \"anchor\": 0, \"focus\": 9}\nedit.copy {}\n"
       "variables.delete {\"name\": \"A\"}\ntext.select {\"story\": \"$0.story\", \"anchor\": 0, \"focus\": 0}\n"
       "edit.paste {}",
       "Hello BBBHello BBB", 1},
      {"text pasted without a frame into a new document",
       "text.select {\"story\": \"$0.story\", \"anchor\": 0, \"focus\": 9}\nedit.copy {}\nfile.new {}\n"
       "edit.paste {\"text\": \"$7.text\"}",
       "Hello BBB", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Engine engine = make_engine();
    ASSERT_TRUE(engine::execute_command(engine, "file.newSample", json::Value::empty_object()));
    auto script = engine::parse_script_steps(std::string(kCopied) + c.steps);
    ASSERT_TRUE(script) << script.error();
    const engine::ScriptReport report = engine::run_script_steps(engine, *script);
    ASSERT_FALSE(report.failure) << report.failure->command << ": " << report.failure->error;
    const doc::Document& d = *engine::active_slot(engine)->document;
    // The pasted text's story: the last one an answer names, by its id or
    // by the frame made for it.
    std::optional<StoryId> story;
    for (auto it = report.results.rbegin(); it != report.results.rend() && !story; ++it) {
      if (const json::Value* s = it->find("story"); s && s->as_u64()) story = StoryId{*s->as_u64()};
      if (const json::Value* ids = it->find("ids"); ids && ids->size() > 0 && (*ids->as_array())[0].as_u64())
        if (const auto frame = doc::item_by_id(d, ItemId{*(*ids->as_array())[0].as_u64()}); frame && (*frame)->content.text())
          story = (*frame)->content.text()->story;
    }
    ASSERT_TRUE(story);
    const doc::Story* pasted = doc::story_by_id(d, *story);
    ASSERT_TRUE(pasted) << json::to_compact(report.results.back()).value();
    EXPECT_EQ(shown(d, *pasted), c.shows);
    EXPECT_EQ(defined(d, "B"), c.bs);
  }
}

}  // namespace
}  // namespace qw::commands
