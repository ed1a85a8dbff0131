// What one frame of the desktop interface costs on the interface thread:
// the frame update and the drawing of the whole interface into a window
// without a display (the toolkit builds its triangles; no graphics card
// draws them), with the perf sub-command's 200-page document open. The
// budget is 8 ms a frame. The desktop program's own slots (canvas, menus,
// panels, dialogs) are filled as it fills them, so each part a later
// library adds is measured here too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <imgui.h>

#include "qw/cli/perf.hpp"
#include "qw/desktop/actions/control_actions.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/background_exports.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/engine/engine.hpp"
#include "qw/render/blur_cache.hpp"
#include "qw/render/glyph_masks.hpp"
#include "qw/render/image_cache.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/graphics.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"
#include "designer_layout.hpp"
#include "story_document.hpp"

namespace {

using namespace qw;

// The processor time of the process (RUSAGE_SELF) or of the calling thread
// (RUSAGE_THREAD) so far.
double processor_ms(int who) {
  rusage use{};
  getrusage(who, &use);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

// The processor time of each of the process's threads so far, by name
// (the thread's own, or the driver's: llvmpipe's are "llvmpipe-N").
std::map<std::string, double> processor_ms_by_thread() {
  std::map<std::string, double> by_name;
  std::error_code failed;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failed)) {
    std::ifstream comm(task.path() / "comm"), stat(task.path() / "stat");
    std::string name, line;
    std::getline(comm, name);
    std::getline(stat, line);
    // After the name in parentheses: state, then 10 fields, then utime and stime.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 0; i < 13 && fields >> field; ++i)
      if (i >= 11) ticks += std::stod(field);
    by_name[name] += ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return by_name;
}

// With QW_BENCH_THREADS set, what each thread spent since `before` an
// event (`what`, of which there were `events`), on the standard error.
void print_thread_shares(const std::map<std::string, double>& before, std::size_t events, const char* what) {
  if (!std::getenv("QW_BENCH_THREADS")) return;
  for (const auto& [name, ms] : processor_ms_by_thread()) {
    const auto was = before.find(name);
    const double spent = ms - (was == before.end() ? 0.0 : was->second);
    if (spent > 0) std::fprintf(stderr, "  %-20s %8.2f ms a %s\n", name.c_str(), spent / static_cast<double>(events), what);
  }
}

// The back end of a row drawn on the display (its first argument), named
// in its label; none, and the row skipped, without an X server.
std::optional<uikit::GraphicsBackend> display_backend(benchmark::State& st) {
  const auto backend = static_cast<uikit::GraphicsBackend>(st.range(0));
  st.SetLabel(std::string(uikit::graphics_backend_name(backend)));
  if (!std::getenv("DISPLAY")) {
    st.SkipWithError("no display (run under tools/with-display)");
    return std::nullopt;
  }
  return backend;
}

struct Interface {
  std::unique_ptr<uikit::Window> window;
  desktop::AppState state;

  // `pages`: the perf document's page count; `panels`: the layout to dock
  // instead of the default one. Without a back end the window has no
  // display and no graphics card; with one, it is a window on the display
  // drawn by that back end.
  // `document`: opened in place of the perf document.
  Interface(bool with_document, bool docked = false, std::uint64_t pages = 200,
            std::optional<desktop::docking::DockLayout> panels = std::nullopt,
            std::optional<uikit::GraphicsBackend> backend = std::nullopt,
            std::optional<doc::Document> document = std::nullopt) {
    if (backend) {
      uikit::WindowOptions options;
      options.title = "frame bench";
      options.width = 1440;
      options.height = 900;
      uikit::set_window_backends({*backend});
      auto opened = uikit::Window::open(options);
      uikit::set_window_backends({});
      if (!opened) {
        error = opened.error().message;
        return;
      }
      window = std::move(*opened);
    } else {
      window = std::move(uikit::Window::open_offscreen(1440, 900).value());
    }
    state = desktop::new_app_state(tools::make_engine(), {});
    desktop::install_interface_slots(state);
    // The panel families' bodies, as the program installs them: the dock
    // draws the bodies of the panels it shows.
    desktop::install_panel_families(state);
    // With the default docking layout stored, the dock draws it instead.
    if (docked)
      state.ui.docking = panels ? *panels : desktop::docking::build_default_layout(state.ui);
    if (document) {
      engine::activate_document_slot(
          state.engine,
          engine::add_document_slot(state.engine, engine::make_document_slot(std::move(*document), std::nullopt)));
    } else if (with_document) {
      cli::PerfOptions options;
      options.pages = pages;
      auto built = cli::build_synthetic_document(options);
      if (!built) {
        std::fprintf(stderr, "the perf document cannot be built: %s\n", built.error().c_str());
        std::abort();
      }
      const std::size_t index = engine::add_document_slot(
          state.engine, engine::make_document_slot(std::move(*built), std::nullopt));
      engine::activate_document_slot(state.engine, index);
    }
    // The first frames set the fonts up and apply the theme.
    for (int i = 0; i < 4; ++i) frame();
  }

  std::string error;
  int vertices = 0;
  // With a client of the accessibility bus listening, each frame also
  // builds the accessible tree and compares it with the one handed over
  // last, as the window does before it hands a changed one to the bus.
  bool listener = false;
  uikit::AccessTree handed_over;
  std::size_t nodes = 0;
  void frame() {
    window->frame([this](uikit::Window& w) {
      // The plain texts are kept for the tree only while a client listens.
      uikit::keep_texts(w.widget_store(), listener);
      desktop::frame_update(state, w);
      desktop::draw_interface(state, w);
      if (listener) {
        uikit::AccessTree tree = uikit::build_access_tree(w.widget_store(), "Omvex Rodove", ImVec2(1440, 900));
        nodes = tree.nodes.size();
        if (!(tree == handed_over)) handed_over = std::move(tree);
      }
    });
    vertices = ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : -1;
  }
};

void BM_InterfaceFrameWithThePerfDocument(benchmark::State& st) {
  Interface ui(true);
  for (auto _ : st) ui.frame();
  st.counters["interface_ms"] = ui.state.frame_ms;
  st.counters["vertices"] = ui.vertices;
}
BENCHMARK(BM_InterfaceFrameWithThePerfDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_InterfaceFrameDockedWithThePerfDocument(benchmark::State& st) {
  Interface ui(true, true);
  for (auto _ : st) ui.frame();
  st.counters["interface_ms"] = ui.state.frame_ms;
  st.counters["vertices"] = ui.vertices;
}
BENCHMARK(BM_InterfaceFrameDockedWithThePerfDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The docked frame again, with a listener on the accessibility bus: the
// difference to the one above is what publishing the tree costs a frame.
void BM_InterfaceFrameDockedWithAnAccessibilityListener(benchmark::State& st) {
  Interface ui(true, true);
  ui.listener = true;
  for (auto _ : st) ui.frame();
  st.counters["interface_ms"] = ui.state.frame_ms;
  st.counters["nodes"] = static_cast<double>(ui.nodes);
}
BENCHMARK(BM_InterfaceFrameDockedWithAnAccessibilityListener)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Frames while the 200-page document is exported to PDF, as the program
// runs exports: on a worker over the document's snapshot. A new export
// starts whenever the last one has been written (to nowhere), so every
// frame measured has one under way.
void BM_InterfaceFrameDuringAPdfExport(benchmark::State& st) {
  Interface ui(true);
  ui.state.exports_in_background = true;
  std::size_t written = 0;
  ui.state.hooks.write_file_bytes = [&written](std::string_view, std::span<const std::uint8_t> bytes)
      -> qw::Result<void, std::string> {
    written = bytes.size();
    return {};
  };
  desktop::install_control_actions(ui.state);
  std::size_t exports = 0;
  double worst_ms = 0;
  std::size_t over_budget = 0, frames = 0;
  for (auto _ : st) {
    if (ui.state.background_exports.empty()) {
      auto started = desktop::run_command_from_gui(ui.state, "app.exportPdf",
                                                   json::Value::object({{"path", "/dev/null/perf.pdf"}}));
      if (!started) {
        st.SkipWithError(started.error().c_str());
        break;
      }
      ++exports;
    }
    ui.frame();
    worst_ms = std::max(worst_ms, ui.state.frame_ms);
    ++frames;
    if (ui.state.frame_ms > 8) ++over_budget;
  }
  desktop::wait_for_background_exports(ui.state);
  st.counters["exports_started"] = static_cast<double>(exports);
  st.counters["pdf_bytes"] = static_cast<double>(written);
  st.counters["worst_interface_ms"] = worst_ms;
  st.counters["frames_over_8ms"] = static_cast<double>(over_budget);
  st.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_InterfaceFrameDuringAPdfExport)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// The panels a designer keeps open beside the canvas, all showing at once:
// Pages above, Layers below it, Properties and Swatches stacked under them.
desktop::docking::DockLayout designers_panels() {
  using namespace desktop::docking;
  DockLayout layout;
  layout.root = Node::split(
      SplitAxis::Vertical, SplitSize::ratio(0.4f), Node::tabs({"pages"}),
      Node::split(SplitAxis::Vertical, SplitSize::ratio(0.3f), Node::tabs({"layers"}),
                  Node::stack({StackEntry{"properties"}, StackEntry{"swatches"}})));
  return layout;
}

// Frames of a long document with those panels open (the argument is its
// page count): the Pages panel draws only the rows in view, so the frame
// does not grow with the document.
void BM_InterfaceFrameWithTheDesignersPanels(benchmark::State& st) {
  Interface ui(true, true, static_cast<std::uint64_t>(st.range(0)), designers_panels());
  for (auto _ : st) ui.frame();
  st.counters["interface_ms"] = ui.state.frame_ms;
  st.counters["vertices"] = ui.vertices;
}
BENCHMARK(BM_InterfaceFrameWithTheDesignersPanels)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same, typing: a character goes into the first story before each
// frame, as it does when keys arrive one a frame, so every frame has a new
// document state for the canvas and the thumbnails in view.
void BM_InterfaceFrameTypingWithTheDesignersPanels(benchmark::State& st) {
  Interface ui(true, true, static_cast<std::uint64_t>(st.range(0)), designers_panels());
  const engine::DocumentSlot* slot = engine::active_slot(ui.state.engine);
  const std::uint64_t story = slot->document->stories.begin()->first.value;
  if (!desktop::run_command_from_gui(ui.state, "text.select",
                                     json::Value::object({{"story", story}, {"anchor", 0}, {"focus", 0}}))) {
    st.SkipWithError("the caret could not be placed");
    return;
  }
  for (auto _ : st) {
    if (auto typed = desktop::run_command_from_gui(ui.state, "text.insert", json::Value::object({{"text", "x"}}));
        !typed) {
      st.SkipWithError(typed.error().c_str());
      break;
    }
    ui.frame();
  }
  st.counters["interface_ms"] = ui.state.frame_ms;
}
BENCHMARK(BM_InterfaceFrameTypingWithTheDesignersPanels)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The caret at `at` of the book's story and the book's page 151 (where
// the middle of its story lies) in view; false, and the benchmark skipped
// with the reason, when either fails.
bool caret_in_view(benchmark::State& st, Interface& ui, std::uint64_t story, std::size_t at) {
  if (!desktop::run_command_from_gui(ui.state, "text.select",
                                     json::Value::object({{"story", story}, {"anchor", at}, {"focus", at}}))) {
    st.SkipWithError("the caret could not be placed");
    return false;
  }
  const auto shown = desktop::run_view_action(ui.state, "view.goToPage", json::Value::object({{"page", 151}}));
  if (!shown || !*shown) {
    st.SkipWithError("page 151 could not be brought into view");
    return false;
  }
  return true;
}

// Typing in a book: 300 pages held in one story (1.5 M characters), the
// caret in the middle of the story and the view on its page, as a writer
// types there; each frame follows a typed character (five letters, then a
// space). The keystroke recomposes from the edited paragraph until its
// lines settle, the canvas draws what changed, and the panels read the
// story. The frame's median, 90th percentile and slowest are reported
// beside the mean.
void BM_InterfaceFrameTypingInABook(benchmark::State& st) {
  doc::Document book = bench::make_book_document(300, bench::BookShape::kOneFlow);
  const std::uint64_t story = book.stories.begin()->first.value;
  const std::size_t middle = book.stories.begin()->second->text.size() / 2;
  Interface ui(true, true, 300, designers_panels(), std::nullopt, std::move(book));
  std::size_t at = middle;
  if (!caret_in_view(st, ui, story, at)) return;
  for (int i = 0; i < 4; ++i) ui.frame();
  // Let the first checks and thumbnails of the book finish before timing.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::vector<double> each;
  const double process_before = processor_ms(RUSAGE_SELF), thread_before = processor_ms(RUSAGE_THREAD);
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    if (auto typed = desktop::run_command_from_gui(ui.state, "text.insert",
                                                   json::Value::object({{"text", at % 6 == 5 ? " " : "x"}}));
        !typed) {
      st.SkipWithError(typed.error().c_str());
      break;
    }
    ++at;
    ui.frame();
    each.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const double thread_ms = processor_ms(RUSAGE_THREAD) - thread_before;
  // What the other threads (the preflight count, the thumbnails) still do
  // for the last keystrokes counts too: they are given time to finish.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double others_ms = processor_ms(RUSAGE_SELF) - process_before - thread_ms;
  std::sort(each.begin(), each.end());
  auto percentile = [&](std::size_t pct) { return each.empty() ? 0.0 : each[(each.size() - 1) * pct / 100]; };
  // Processor time a keystroke of the threads beside the interface thread.
  st.counters["others_cpu_ms"] = each.empty() ? 0.0 : others_ms / static_cast<double>(each.size());
  st.counters["p50_ms"] = percentile(50);
  st.counters["p90_ms"] = percentile(90);
  st.counters["max_ms"] = percentile(100);
  st.counters["interface_ms"] = ui.state.frame_ms;
}
BENCHMARK(BM_InterfaceFrameTypingInABook)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame drawn whole and shown by a graphics back end (run under
// an X server: tools/with-display); Mesa's software drivers where there is
// no graphics card, so the figure is mostly their rasterising.
void BM_DrawnInterfaceFrameWithThePerfDocument(benchmark::State& st) {
  const std::optional<uikit::GraphicsBackend> shown = display_backend(st);
  if (!shown) return;
  const uikit::GraphicsBackend backend = *shown;
  Interface ui(true, true, 200, std::nullopt, backend);
  if (!ui.window) {
    st.SkipWithError(ui.error.c_str());
    return;
  }
  // Each frame is drawn whole, though it looks like the last (which the
  // window would not draw again).
  for (auto _ : st) {
    ui.window->draw_whole_next_frame();
    ui.frame();
  }
  st.counters["interface_ms"] = ui.state.frame_ms;
  st.counters["vertices"] = ui.vertices;
}
BENCHMARK(BM_DrawnInterfaceFrameWithThePerfDocument)
    ->Arg(static_cast<int>(uikit::GraphicsBackend::vulkan))
    ->Arg(static_cast<int>(uikit::GraphicsBackend::gl))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Typing in the book in a window of the benchmark's own process on the
// display (run under an X server: tools/with-display), the interface built
// as the program builds it (desktop_typing_bench's BM_DrawnTypingInABook
// types into the program itself, through the X server), 1440 × 900 with
// Properties shown, Pages and Layers as tabs behind it and Swatches
// floating, drawn and shown by a back end:
// Mesa's software drivers where there is no graphics card. Keys come as the platform sends
// them (press, typed text, release), five letters then a space; the first
// argument is the back end, the second the keys a second (0: each key as
// soon as the window has settled after the last). A round is 100 keys.
// Reported: the processor time of the whole process a key (the driver
// rasterises on threads of its own), the interface thread's a frame, the
// frames a key, and how late a key was shown (from its arrival to the end
// of the frame that showed it): the last one's and the worst.
void BM_DrawnTypingInABookInProcess(benchmark::State& st) {
  const auto backend = static_cast<uikit::GraphicsBackend>(st.range(0));
  const int per_second = static_cast<int>(st.range(1));
  st.SetLabel(std::string(uikit::graphics_backend_name(backend)));
  if (!std::getenv("DISPLAY")) {
    st.SkipWithError("no display (run under tools/with-display)");
    return;
  }
  doc::Document book = bench::make_book_document(300, bench::BookShape::kOneFlow);
  const StoryId story = book.stories.begin()->first;
  const std::size_t middle = book.stories.begin()->second->text.size() / 2;
  Interface ui(true, true, 300, bench::properties_with_tabs_behind(), backend, std::move(book));
  if (!ui.window) {
    st.SkipWithError(ui.error.c_str());
    return;
  }
  // The type tool takes the keys, as after a click into the text.
  if (!desktop::run_command_from_gui(ui.state, "tool.select", json::Value::object({{"tool", "type"}}))) {
    st.SkipWithError("the type tool could not be chosen");
    return;
  }
  if (!caret_in_view(st, ui, story.value, middle)) return;
  auto story_size = [&] {
    const engine::DocumentSlot* slot = engine::active_slot(ui.state.engine);
    return slot->document->stories.find(story)->second->text.size();
  };
  auto settle = [&] {
    for (int i = 0; i < 50 && ui.window->needs_frame(); ++i) ui.frame();
  };
  for (int i = 0; i < 4; ++i) ui.frame();
  // Let the first checks and thumbnails of the book finish before timing.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  settle();
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t kKeys = 100;
  double process_ms = 0, thread_ms = 0, driver_ms = 0, frame_wall_ms = 0, last_late_ms = 0, worst_late_ms = 0;
  std::size_t frames = 0, keys = 0;
  for (auto _ : st) {
    const std::size_t before = story_size();
    std::vector<Clock::time_point> arrival(kKeys);
    std::size_t sent = 0, typed = 0, frames_since_sent = 0;
    const double process_before = processor_ms(RUSAGE_SELF), thread_before = processor_ms(RUSAGE_THREAD);
    const std::map<std::string, double> threads_before = processor_ms_by_thread();
    const Clock::time_point start = Clock::now();
    auto due = [&](std::size_t k) {
      return start + std::chrono::microseconds(static_cast<long long>(k) * 1000000 / std::max(per_second, 1));
    };
    while (typed < kKeys) {
      const Clock::time_point now = Clock::now();
      // The keys whose time has come join the window's input.
      while (sent < kKeys && (per_second > 0 ? due(sent) <= now
                                            : sent == typed && (!ui.window->needs_frame() || frames_since_sent >= 8))) {
        const std::size_t k = keys + sent;
        const int key = k % 6 == 5 ? uikit::kKeySpace : uikit::kKeyA + static_cast<int>(k % 6);
        const std::string text = k % 6 == 5 ? " " : std::string(1, static_cast<char>('a' + k % 6));
        arrival[sent] = per_second > 0 ? due(sent) : now;
        ui.window->inject({uikit::key_press(key), uikit::typed_text(text), uikit::key_release(key)});
        ++sent;
        frames_since_sent = 0;
      }
      if (ui.window->needs_frame()) {
        const Clock::time_point frame_start = Clock::now();
        ui.frame();
        const Clock::time_point end = Clock::now();
        frame_wall_ms += std::chrono::duration<double, std::milli>(end - frame_start).count();
        ++frames;
        ++frames_since_sent;
        const std::size_t now_typed = std::min(story_size() - before, kKeys);
        for (; typed < now_typed; ++typed) {
          const double late = std::chrono::duration<double, std::milli>(end - arrival[typed]).count();
          worst_late_ms = std::max(worst_late_ms, late);
          last_late_ms = late;
        }
      } else if (per_second > 0 && sent < kKeys) {
        std::this_thread::sleep_until(due(sent));
      } else if (sent == typed && sent < kKeys) {
        continue;
      } else {
        ui.window->blink();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    // The frames the last key still asks for, and what is done for the
    // state typed in the half second after (the preflight count, counted
    // once the keys pause, and the frame that shows it).
    for (const Clock::time_point tail = Clock::now() + std::chrono::milliseconds(500); Clock::now() < tail;) {
      if (ui.window->needs_frame()) {
        ui.frame();
        ++frames;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    print_thread_shares(threads_before, kKeys, "key");
    // The driver's rasterising threads and the render workers, read from
    // /proc like the whole.
    for (const auto& [name, ms] : processor_ms_by_thread()) {
      const auto was = threads_before.find(name);
      const double spent = ms - (was == threads_before.end() ? 0.0 : was->second);
      if (name.starts_with("llvmpipe") || name.starts_with("lavapipe")) driver_ms += spent;
    }
    thread_ms += processor_ms(RUSAGE_THREAD) - thread_before;
    process_ms += processor_ms(RUSAGE_SELF) - process_before;
    keys += kKeys;
  }
  const double n = static_cast<double>(std::max<std::size_t>(keys, 1));
  st.counters["cpu_ms_per_key"] = process_ms / n;
  st.counters["interface_cpu_ms_per_key"] = thread_ms / n;
  st.counters["driver_cpu_ms_per_key"] = driver_ms / n;
  st.counters["frames_per_key"] = static_cast<double>(frames) / n;
  st.counters["frame_wall_ms"] = frames ? frame_wall_ms / static_cast<double>(frames) : 0.0;
  st.counters["last_late_ms"] = last_late_ms;
  st.counters["worst_late_ms"] = worst_late_ms;
}
BENCHMARK(BM_DrawnTypingInABookInProcess)
    ->Args({static_cast<int>(uikit::GraphicsBackend::gl), 0})
    ->Args({static_cast<int>(uikit::GraphicsBackend::vulkan), 0})
    ->Args({static_cast<int>(uikit::GraphicsBackend::gl), 10})
    ->Args({static_cast<int>(uikit::GraphicsBackend::vulkan), 10})
    ->Args({static_cast<int>(uikit::GraphicsBackend::gl), 30})
    ->Args({static_cast<int>(uikit::GraphicsBackend::vulkan), 30})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The memory the process holds resident now, in MiB.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  double pages_total = 0, resident = 0;
  statm >> pages_total >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Scrolling the 1,000-page perf document down by the mouse wheel in a
// window on the display (run under an X server: tools/with-display), 1440
// × 900 with the default panels, drawn by a back end (Mesa's software
// drivers where there is no graphics card): the pointer over the canvas,
// 7,750 wheel clicks at 165 a second as a hand spinning the wheel sends
// them, each frame drawn as the window asks for it, then a minute of the
// window standing still. Reported: the processor time of the whole
// process a click (the driver's rasterising threads and the render
// workers included) and the driver's share, the frames drawn (and how
// many of them moved the canvas's pixels), and the memory resident before,
// right after the last click and a minute after.
void BM_DrawnWheelScrollingThePerfDocument(benchmark::State& st) {
  const std::optional<uikit::GraphicsBackend> shown = display_backend(st);
  if (!shown) return;
  const uikit::GraphicsBackend backend = *shown;
  // The allocator bounded as the program bounds it at its start (two
  // heaps, buffers from 1 MiB given back to the system).
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  Interface ui(true, true, 1000, std::nullopt, backend);
  if (!ui.window) {
    st.SkipWithError(ui.error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  // Frames for what the window asks, until `until`.
  auto frames_until = [&](Clock::time_point until) {
    std::size_t n = 0;
    while (Clock::now() < until) {
      if (ui.window->needs_frame()) {
        ui.frame();
        ++n;
      } else {
        ui.window->blink();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return n;
  };
  // The first checks and thumbnails of the document done, the pointer
  // over the middle of the canvas.
  frames_until(Clock::now() + std::chrono::seconds(3));
  uikit::Event over;
  over.kind = uikit::EventKind::mouse_move;
  over.x = 600;
  over.y = 450;
  ui.window->inject({over});
  frames_until(Clock::now() + std::chrono::milliseconds(300));
  constexpr std::size_t kClicks = 7750;
  constexpr int kClicksASecond = 165;
  double cpu_ms = 0, driver_ms = 0, start_mib = 0, end_mib = 0, minute_mib = 0, caches_end_mib = 0, caches_minute_mib = 0,
         free_end_mib = 0, free_minute_mib = 0;
  // What the decoded-picture, glyph-mask and blur caches hold, and what the
  // allocator holds free, in MiB.
  auto caches_mib = [] {
    return static_cast<double>(render::decoded_image_cache().total_bytes() + render::glyph_mask_cache().total_bytes() +
                               render::blurred_coverage_cache().total_bytes()) /
           1048576.0;
  };
  auto free_mib = [] { return static_cast<double>(mallinfo2().fordblks) / 1048576.0; };
  // What the program's own allocations hold (the heaps' blocks in use and
  // the buffers mapped on their own), in MiB: the rest of the memory
  // resident is code, the driver's and the system's.
  auto allocated_mib = [] {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
  };
  double allocated_start = 0, allocated_end = 0, allocated_minute = 0;
  std::size_t frames = 0;
  std::uint64_t scrolled_frames = 0;
  for (auto _ : st) {
    const std::uint64_t scrolled_before = ui.window->scrolled_frame_count();
    start_mib = resident_mib();
    allocated_start = allocated_mib();
    const double process_before = processor_ms(RUSAGE_SELF);
    const std::map<std::string, double> threads_before = processor_ms_by_thread();
    const Clock::time_point start = Clock::now();
    std::size_t sent = 0;
    while (sent < kClicks) {
      const Clock::time_point now = Clock::now();
      std::vector<uikit::Event> clicks;
      for (; sent < kClicks && start + std::chrono::microseconds(static_cast<long long>(sent) * 1000000 / kClicksASecond) <= now; ++sent) {
        uikit::Event click;
        click.kind = uikit::EventKind::wheel;
        click.y = -1;
        clicks.push_back(click);
      }
      if (!clicks.empty()) ui.window->inject(std::move(clicks));
      if (ui.window->needs_frame()) {
        ui.frame();
        ++frames;
      } else {
        std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long long>(sent) * 1000000 / kClicksASecond));
      }
    }
    // The frames the last clicks still ask for.
    frames += frames_until(Clock::now() + std::chrono::milliseconds(500));
    cpu_ms = processor_ms(RUSAGE_SELF) - process_before;
    scrolled_frames = ui.window->scrolled_frame_count() - scrolled_before;
    print_thread_shares(threads_before, kClicks, "click");
    for (const auto& [name, ms] : processor_ms_by_thread()) {
      const auto was = threads_before.find(name);
      if (name.starts_with("llvmpipe") || name.starts_with("lavapipe"))
        driver_ms += ms - (was == threads_before.end() ? 0.0 : was->second);
    }
    end_mib = resident_mib();
    caches_end_mib = caches_mib();
    free_end_mib = free_mib();
    allocated_end = allocated_mib();
    frames_until(Clock::now() + std::chrono::seconds(60));
    minute_mib = resident_mib();
    caches_minute_mib = caches_mib();
    free_minute_mib = free_mib();
    allocated_minute = allocated_mib();
  }
  st.counters["cpu_ms_per_click"] = cpu_ms / kClicks;
  st.counters["driver_cpu_ms_per_click"] = driver_ms / kClicks;
  st.counters["frames"] = static_cast<double>(frames);
  // Those drawn by moving the canvas's pixels and drawing what scrolled in.
  st.counters["scrolled_frames"] = static_cast<double>(scrolled_frames);
  st.counters["start_MiB"] = start_mib;
  st.counters["end_MiB"] = end_mib;
  st.counters["minute_after_MiB"] = minute_mib;
  st.counters["caches_end_MiB"] = caches_end_mib;
  st.counters["caches_minute_after_MiB"] = caches_minute_mib;
  st.counters["free_end_MiB"] = free_end_mib;
  st.counters["free_minute_after_MiB"] = free_minute_mib;
  st.counters["allocated_start_MiB"] = allocated_start;
  st.counters["allocated_end_MiB"] = allocated_end;
  st.counters["allocated_minute_after_MiB"] = allocated_minute;
}
BENCHMARK(BM_DrawnWheelScrollingThePerfDocument)
    ->Arg(static_cast<int>(uikit::GraphicsBackend::gl))
    ->Arg(static_cast<int>(uikit::GraphicsBackend::vulkan))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_InterfaceFrameOnTheWelcomeScreen(benchmark::State& st) {
  Interface ui(false);
  for (auto _ : st) ui.frame();
}
BENCHMARK(BM_InterfaceFrameOnTheWelcomeScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
