#pragma once
// A window without a display for the interface benchmarks: the toolkit
// builds its triangles and no graphics card draws them. Nothing, and the
// benchmark skipped with the reason, when it cannot be opened.
#include <benchmark/benchmark.h>

#include <memory>

#include "qw/uikit/window.hpp"

namespace qw::bench {

inline std::unique_ptr<uikit::Window> open_offscreen_window(benchmark::State& state, int width, int height) {
  auto window = uikit::Window::open_offscreen(width, height);
  if (!window) {
    state.SkipWithError(window.error().message.c_str());
    return nullptr;
  }
  return std::move(*window);
}

}  // namespace qw::bench
