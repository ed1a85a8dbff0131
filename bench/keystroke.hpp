#pragma once
// One typed character timed at a caret: each round puts the engine's first
// document back as it was, places the caret untimed, then times "text.insert".
#include <benchmark/benchmark.h>

#include "qw/engine/execute.hpp"

namespace qw::bench {

inline void time_typed_character(benchmark::State& state, engine::Engine& engine, const json::Value& caret) {
  const json::Value type = json::Value::object({{"text", "x"}});
  const engine::DocumentRef original = engine.slots[0].document;
  for (auto _ : state) {
    state.PauseTiming();
    engine.slots[0].document = original;
    engine.slots[0].undo_list.clear();
    (void)engine::execute_command(engine, "text.select", caret);
    state.ResumeTiming();
    auto typed = engine::execute_command(engine, "text.insert", type);
    if (!typed) state.SkipWithError(typed.error().display().c_str());
  }
}

}  // namespace qw::bench
