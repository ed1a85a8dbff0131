// A frame of the tags, track changes and hyperlinks panels side by side over
// a 200-page document with tags, tracked changes and hyperlinks, in a window
// without a display. The list queries are read once per document record, so
// a frame after the first only draws; the second case edits the document
// before every frame, so each frame reads the lists again.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "offscreen_window.hpp"
#include "side_by_side_panels.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace {

using namespace qw;
using json::Value;

// Builds the document by running commands as the interface does, then times whole window frames.
// Argument 0 leaves the document alone between frames, 1 edits it before each one.
void BM_InteractivePanelsFrame(benchmark::State& bench) {
  const bool edited = bench.range(0) == 1;
  auto window = bench::open_offscreen_window(bench, 1440, 900);
  if (!window) return;
  desktop::setup_interface_fonts(*window, "");
  desktop::AppState state = desktop::new_app_state(tools::make_engine(), {});
  // Results are dropped here, so a setup command that fails does not stop the run; the counters
  // set at the end show how much was really made.
  auto run = [&](std::string_view id, Value params) { (void)desktop::run_command_from_gui(state, id, std::move(params)); };
  run("file.new", Value::object({{"pages", 200}}));
  // Tracking goes on before any text is inserted, so that the insertions below are recorded as
  // changes.
  run("changes.track", Value::object({{"on", true}}));
  for (int t = 0; t < 20; ++t) run("xml.newTag", Value::object({{"name", "tag" + std::to_string(t)}}));
  // One frame a page on pages 1 to 40, each 8 high and 12 lower than the last: i = 0 spans y 72 to
  // 80, i = 39 spans 540 to 548.
  for (int i = 0; i < 40; ++i) {
    const Value frame = desktop::run_command_from_gui(
                            state, "frame.create",
                            Value::object({{"rect", Value::array({72, 72 + i * 12, 400, 80 + i * 12})}, {"page", i + 1}}))
                            .value_or(Value());
    // The point lies 8 in from the frame's left edge and halfway down its height. The insert names
    // no frame, so the caret has to be placed first.
    run("text.placeCaret", Value::object({{"frame", frame["id"]}, {"point", Value::array({80, 76 + i * 12})}}));
    run("text.insert", Value::object({{"text", "Tracked words of frame " + std::to_string(i)}}));
    // The hyperlink and tag commands carry no target of their own and rely on this selection.
    run("selection.set", Value::object({{"ids", Value::array({frame["id"]})}}));
    run("hyperlink.create", Value::object({{"url", "https://example.org/" + std::to_string(i)}}));
    // Forty frames share twenty tags, so tag0 goes to i = 0 and i = 20.
    run("xml.tag", Value::object({{"tag", "tag" + std::to_string(i % 20)}}));
  }
  const desktop::UiPalette palette = desktop::build_ui_palette(desktop::Brightness::MediumDark);
  auto frame = [&] {
    window->frame([&](uikit::Window& win) {
      desktop::apply_ui_theme(win, palette);
      const bench::SideBySidePanel panels[] = {{"tags", desktop::interactive::show_tags_panel},
                                               {"changes", desktop::interactive::show_track_changes_panel},
                                               {"links", desktop::interactive::show_hyperlinks_panel}};
      bench::draw_side_by_side(state, win, panels);
    });
  };
  // Untimed frames take the first reading of the lists out of the measurement.
  for (int i = 0; i < 4; ++i) frame();
  bool on = false;
  for (auto _ : bench) {
    if (edited) {
      bench.PauseTiming();
      // Flipping gives opacity 0.5, 1.0, 0.5 and so on, so no edit repeats the value set just
      // before it.
      on = !on;
      run("view.tagMarkers", Value::object({{"on", on}}));
      run("edit.selectAll", Value::empty_object());
      run("object.opacity", Value::object({{"opacity", on ? 0.5 : 1.0}}));
      bench.ResumeTiming();
    }
    frame();
  }
  // Gives -1 when the query fails or returns no array, which keeps that apart from an empty list's
  // 0.
  const auto count = [&](std::string_view id) {
    engine::CommandResult r = engine::execute_command(state.engine, id, Value::empty_object());
    return r && r->is_array() ? static_cast<double>(r->as_array()->size()) : -1.0;
  };
  bench.counters["hyperlinks"] = count("hyperlink.list");
  bench.counters["changes"] = count("changes.list");
}
BENCHMARK(BM_InteractivePanelsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
