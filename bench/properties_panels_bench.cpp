// A frame of the Properties, Character, Paragraph, Links and Preflight
// panels side by side over a 200-page document with text selected, in a
// window without a display. The second case edits the document before every
// frame, so the links and preflight answers are asked for again.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "offscreen_window.hpp"
#include "side_by_side_panels.hpp"
#include "qw/desktop/panels/properties/links_preflight.hpp"
#include "qw/desktop/panels/properties/properties_panel.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"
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

// The document is built through the same commands the interface runs, all before the timed loop,
// so the timings cover drawing and what the panels ask for while drawn.
void BM_PropertiesPanelsFrame(benchmark::State& bench) {
  const bool edited = bench.range(0) == 1;
  auto window = bench::open_offscreen_window(bench, 1700, 900);
  if (!window) return;
  desktop::setup_interface_fonts(*window, "");
  desktop::AppState state = desktop::new_app_state(tools::make_engine(), {});
  // A failed command yields a default Value instead of an error, so setup carries on and later
  // lookups such as last["id"] work on whatever came back.
  auto run = [&](std::string_view id, Value params) {
    return desktop::run_command_from_gui(state, id, std::move(params)).value_or(Value());
  };
  run("file.new", Value::object({{"pages", 200}}));
  Value last;
  // Every fifth page gets a text frame: i = 0, 5, ..., 195 gives pages 1, 6, ..., 196, 40 frames
  // in all.
  for (int i = 0; i < 200; i += 5) {
    last = run("frame.create", Value::object({{"rect", Value::array({72, 72, 400, 300})}, {"page", i + 1}, {"content", "text"}}));
    // text.insert names no frame, so the caret has to be placed in the new one first.
    run("text.placeCaret", Value::object({{"frame", last["id"]}, {"point", Value::array({80, 80})}}));
    run("text.insert", Value::object({{"text", "Words on page " + std::to_string(i + 1) + " of the long document."}}));
  }
  // The last frame's words selected, so that a character edit changes the
  // document.
  const Value attrs = engine::execute_command(state.engine, "type.selectionAttrs", Value::empty_object()).value_or(Value());
  // Offsets 0 to 5 cover "Words", the start of the text inserted last.
  run("text.select", Value::object({{"story", attrs["story"]}, {"anchor", 0u}, {"focus", 5u}}));
  // Read after the setup, so that the commands above are not counted as edits.
  const std::uint64_t generation_before = engine::active_slot(state.engine)->generation;
  const desktop::UiPalette palette = desktop::build_ui_palette(desktop::Brightness::MediumDark);
  // Five panels 330 points apart end at 4 * 330 + 320 = 1640, inside the 1700-point window; a
  // sixth would run past its edge.
  const bench::SideBySidePanel panels[] = {{"properties", desktop::properties::show_properties_panel},
                                           {"character", desktop::typography::show_character_panel},
                                           {"paragraph", desktop::typography::show_paragraph_panel},
                                           {"links", desktop::properties::show_links_panel},
                                           {"preflight", desktop::properties::show_preflight_panel}};
  auto frame = [&] {
    window->frame([&](uikit::Window& win) {
      desktop::apply_ui_theme(win, palette);
      bench::draw_side_by_side(state, win, panels);
    });
  };
  // Untimed frames first, so that work done only when the panels first appear stays out of the
  // figures.
  for (int i = 0; i < 4; ++i) frame();
  bool on = false;
  for (auto _ : bench) {
    if (edited) {
      // The edit itself is not timed, only the frame that has to answer for the changed document.
      bench.PauseTiming();
      // Tracking alternates between 10 and 0, so each edit sets a value different from the one
      // before.
      on = !on;
      run("type.char", Value::object({{"attrs", Value::object({{"tracking", on ? 10 : 0}})}}));
      bench.ResumeTiming();
    }
    frame();
  }
  // Shows that the edits reached the document; with Arg(0) the loop runs no command.
  bench.counters["edits"] = static_cast<double>(engine::active_slot(state.engine)->generation - generation_before);
}
BENCHMARK(BM_PropertiesPanelsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
