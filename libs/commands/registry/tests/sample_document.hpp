// The sample document in an engine of its own, for the tests that run
// every command of the registry against it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "qw/base/json.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"

namespace qw::commands {

// The sample with one frame selected (25, the frame of story 26), or with
// the first five characters of story 26 selected: a command that falls
// back on the selection would change them.
struct Sample {
  engine::Engine engine = make_engine();

  explicit Sample(bool text = false) {
    EXPECT_TRUE(run("file.newSample", "{}"));
    if (text) EXPECT_TRUE(run("text.select", R"({"story": 26, "anchor": 0, "focus": 5})"));
    else EXPECT_TRUE(run("selection.set", R"({"ids": [25]})"));
  }
  engine::CommandResult run(std::string_view id, std::string_view params) {
    return engine::execute_command(engine, id, json::parse(params).value());
  }
  engine::DocumentSlot& slot() { return *engine::active_slot(engine); }
};

// Whether an answer is the refusal a case of a table expects: with no
// expected text the command must be taken (and the answer is no refusal),
// else refused with a message holding the text. A failure says which.
inline bool refused_as_expected(const engine::CommandResult& r, std::string_view error) {
  if (error.empty()) {
    EXPECT_TRUE(r) << r.error().display();
    return false;
  }
  if (r) {
    ADD_FAILURE() << "taken: " << json::to_compact(*r).value_or("");
    return false;
  }
  EXPECT_NE(r.error().display().find(error), std::string::npos) << r.error().display();
  return true;
}

// A command's call after a few script lines on the sample, and the part of
// the refusal it must give (empty: it is taken).
struct CallCase {
  std::string_view setup;  // script lines run first on the sample
  std::string_view id;
  std::string_view params;
  std::string_view error;  // a part of the refusal; empty: taken
};

// Runs each case on a fresh sample: a refusal must name what it refuses and
// leave the document and its undo list as they were.
// Runs the script lines of `setup` on the sample in `engine`; false (and a
// failure) when one is refused.
inline bool run_sample_setup(engine::Engine& engine, std::string_view setup) {
  if (!engine::execute_command(engine, "file.newSample", json::Value::empty_object())) {
    ADD_FAILURE() << "no sample";
    return false;
  }
  auto script = engine::parse_script_steps(setup);
  if (!script) {
    ADD_FAILURE() << script.error();
    return false;
  }
  for (const engine::ScriptStep& step : *script)
    if (auto r = engine::execute_command(engine, step.command, step.params); !r) {
      ADD_FAILURE() << step.command << ": " << r.error().display();
      return false;
    }
  return true;
}

inline void run_call_cases(std::span<const CallCase> cases) {
  for (const CallCase& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    engine::Engine engine = make_engine();
    if (!run_sample_setup(engine, c.setup)) continue;
    const engine::DocumentSlot& slot = *engine::active_slot(engine);
    const engine::DocumentRef before = slot.document;
    const std::size_t undo = slot.undo_list.size();
    auto r = engine::execute_command(engine, c.id, json::parse(c.params).value());
    if (!refused_as_expected(r, c.error)) continue;
    EXPECT_EQ(engine::active_slot(engine)->document.get(), before.get());
    EXPECT_EQ(engine::active_slot(engine)->undo_list.size(), undo);
  }
}

}  // namespace qw::commands
