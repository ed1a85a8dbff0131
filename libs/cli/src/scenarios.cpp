// The timed scenarios of perf and bench: composing, drawing a 1440 × 900
// window at a pixel density of 2 at several zooms, typing, exporting a
// page, saving, opening and exporting PDF.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include <fmt/format.h>

#include "qw/base/background_release.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/cores.hpp"
#include "qw/cli/export.hpp"
#include "qw/cli/perf.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/typed_text.hpp"
#include "qw/engine/engine.hpp"
#include "qw/images/placed.hpp"
#include "qw/package/package.hpp"
#include "qw/render/changed_regions.hpp"
#include "qw/render/page_renderer.hpp"
#include "scenarios.hpp"

namespace qw::cli {
namespace {

constexpr std::uint32_t kViewWidth = 2880;
constexpr std::uint32_t kViewHeight = 1800;

using Clock = std::chrono::steady_clock;

double millis_since(Clock::time_point start) {
  auto span = Clock::now() - start;
  return span.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(span).count();
}

// The processor time of every thread of the process so far, in ms.
double process_cpu_ms() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A scenario's wall time and the processor time its threads took.
struct Timing {
  double wall = 0;
  double cpu = 0;
};

// Runs `work` n times, each timed on its own; the medians of the times.
// On a busy machine the wall time grows with the waits for a core; the
// processor time tells the work from them.
Timing time_runs(std::uint64_t n, const std::function<void()>& work) {
  std::vector<double> walls, cpus;
  for (std::uint64_t i = 0; i < n; ++i) {
    auto start = Clock::now();
    const double cpu = process_cpu_ms();
    work();
    cpus.push_back(std::max(process_cpu_ms() - cpu, 0.0));
    walls.push_back(millis_since(start));
  }
  return {median_of_runs(std::move(walls)), median_of_runs(std::move(cpus))};
}

std::uint64_t story_chars(const doc::Document& document) {
  std::uint64_t n = 0;
  for (const auto& [id, story] : document.stories) n += story->text.size();
  return n;
}

render::RenderOptions export_options() {
  render::RenderOptions options;
  options.output = true;
  return options;
}

void dump_view_picture(const std::optional<std::string>& folder, std::string_view name, const images::Pixmap& picture) {
  if (!folder) return;
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  auto png = images::encode_pixmap_png(picture);
  if (!png) return;
  std::ofstream out(fmt::format("{}/{}.png", *folder, name), std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

std::optional<std::string> dump_folder() {
  const char* value = std::getenv("QUIREWRIGHT_PERF_DUMP");
  if (!value || !utf8::is_valid(value)) return std::nullopt;
  return std::string(value);
}

// The story of the first text frame among the spread's items, in order.
std::optional<StoryId> keystroke_target(const doc::Spread& spread) {
  for (const doc::ItemRef& item : spread.items)
    if (const doc::TextFrame* frame = item->content.text()) return frame->story;
  return std::nullopt;
}

// Where the perf keystroke after `keystrokes` earlier ones goes: the
// middle of the text, a byte further on for each earlier one, moved back
// to a character start.
std::size_t perf_keystroke_offset(const doc::Story& story, std::uint64_t keystrokes) {
  const std::size_t length = story.text.size();
  return utf8::clamp_back(story.text,
                          static_cast<std::size_t>(std::min<std::uint64_t>(length, keystrokes + length / 2)));
}

// One typed letter in the working copy's target story, put in as the
// engine types a letter (the story's copy made with it in place). The
// cache, when given, is told the edit as the engine's typing tells its own.
void type_one_letter(doc::Document& working, StoryId target, std::uint64_t& keystrokes,
                     compose::CompositionCache* told = nullptr) {
  auto slot = working.stories.find(target);
  if (slot == working.stories.end()) return;
  const std::shared_ptr<const doc::Story> was = told ? slot->second.ptr() : nullptr;
  const std::size_t at = perf_keystroke_offset(*slot->second, keystrokes);
  doc::insert_text_into(slot->second, at, "x");
  keystrokes += 1;
  if (told) compose::note_text_change(*told, was, slot->second.ptr(), at, 0, 1);
}

// The pixels a change can touch: the changed regions mapped into the view,
// clipped to the picture and united; none when nothing visible changed.
std::optional<Box> damage_box(std::span<const render::ChangedRegion> regions,
                              const std::vector<SpreadPlacement>& layout, const Transform& view) {
  std::optional<Box> box;
  for (const render::ChangedRegion& region : regions) {
    // The layout holds a document's spreads in order, one an entry: the
    // region's is looked up at its index first.
    Transform placement = Transform::identity();
    if (region.kind == doc::SpreadRef::Kind::kDoc && region.index < layout.size() &&
        layout[region.index].spread == doc::SpreadRef::doc(region.index))
      placement = layout[region.index].placement;
    else
      for (const SpreadPlacement& p : layout)
        if (region.kind == doc::SpreadRef::Kind::kDoc && p.spread.index == region.index) placement = p.placement;
    Box mapped = Box{region.x0, region.y0, region.x1, region.y1}.transformed(placement.then(view));
    Box clipped{std::max(mapped.x0, 0.0), std::max(mapped.y0, 0.0), std::min(mapped.x1, double{kViewWidth}),
                std::min(mapped.y1, double{kViewHeight})};
    if (!(clipped.x0 < clipped.x1 && clipped.y0 < clipped.y1)) continue;
    box = box ? box->united(clipped) : clipped;
  }
  return box;
}

}  // namespace

compose::CompositionCacheRef compose_all_stories_cold(const doc::Document& document, unsigned workers) {
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  std::vector<StoryId> ids;
  for (const auto& [id, story] : document.stories) ids.push_back(id);
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> threads;
    for (unsigned w = 0; w < std::max(workers, 1u); ++w)
      threads.emplace_back([&] {
        for (std::size_t i = next.fetch_add(1); i < ids.size(); i = next.fetch_add(1))
          compose::compose_story_cached(*cache, document, ids[i]);
      });
  }
  return cache;
}

Transform perf_view_transform(double scale, double cx, double cy) {
  return Transform{scale, 0, 0, scale, kViewWidth / 2.0 - scale * cx, kViewHeight / 2.0 - scale * cy};
}

render::RenderOptions perf_screen_options() {
  render::RenderOptions options;
  options.background = std::array<std::uint8_t, 4>{230, 230, 230, 255};
  options.paper = true;
  options.page_shadows = true;
  return options;
}

std::size_t type_perf_keystroke(doc::Story& story, std::uint64_t keystrokes) {
  const std::size_t at = perf_keystroke_offset(story, keystrokes);
  story.text.insert(at, "x");
  // The run lengths must keep adding up to the text: the first run with
  // text grows, or the first run of all in a story that had none.
  auto run = std::find_if(story.chars.begin(), story.chars.end(), [](const doc::CharRun& r) { return r.len != 0; });
  if (run == story.chars.end()) run = story.chars.begin();
  if (run != story.chars.end()) run->len += 1;
  story.rev += 1;
  return at;
}

std::optional<images::Pixmap> repaint_damage(render::PageRenderer& renderer, const doc::Document& before,
                                             const doc::Document& now, compose::CompositionCache& warm,
                                             const render::StoryComposer& composer,
                                             const std::vector<SpreadPlacement>& layout, const Transform& view,
                                             const render::RenderOptions& options) {
  // Only what is in view is drawn, so only the regions in view are asked for
  // (for a long story, one for each of its later frames: none is copied).
  const render::ShownRegion shown = [&](const render::ChangedRegion& region) {
    return damage_box(std::span(&region, 1), layout, view).has_value();
  };
  auto regions = render::compute_changed_regions(before, now, &warm, &shown);
  std::optional<Box> box = damage_box(regions.value_or(std::vector<render::ChangedRegion>{}), layout, view);
  if (!box) return std::nullopt;
  double px = std::floor(box->x0), py = std::floor(box->y0);
  auto side = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 1.0, 4294967295.0)); };
  Transform moved = view;
  moved.e -= px;
  moved.f -= py;
  std::vector<render::RenderTarget> targets;
  for (const SpreadPlacement& p : layout) targets.push_back({p.spread, p.placement});
  return render::rasterize_page(renderer, now, composer, targets, side(std::ceil(box->x1) - px),
                                side(std::ceil(box->y1) - py), moved, options);
}

double median_of_runs(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::optional<std::size_t> spread_holding(const doc::Document& document, compose::CompositionCache& warm,
                                          StoryId story, std::uint64_t offset) {
  const compose::ComposedStoryRef composed = compose::compose_story_cached(warm, document, story);
  for (const compose::ComposedFrame& frame : composed->frames)
    if (frame.text_end > offset) {
      const auto top = doc::item_index(document)->top_level(ItemId{frame.frame_id});
      if (!top || top->first.kind != doc::SpreadRef::Kind::kDoc) return std::nullopt;
      return top->first.index;
    }
  return std::nullopt;
}

std::vector<SpreadPlacement> perf_spread_layout(const doc::Document& document) {
  std::vector<SpreadPlacement> out;
  double y = 0;
  for (std::size_t i = 0; i < document.spreads.size(); ++i) {
    const doc::Spread& spread = *document.spreads[i];
    double x0 = 0, x1 = 0, h = 0;
    bool first = true;
    for (const doc::Page& page : spread.pages) {
      x0 = first ? page.x : std::min(x0, page.x);
      x1 = first ? page.x + page.width : std::max(x1, page.x + page.width);
      h = first ? page.height : std::max(h, page.height);
      first = false;
    }
    double e = -(x0 + x1) / 2;
    out.push_back({doc::SpreadRef::doc(i), Transform::translate(e, y), Box{x0 + e, y, x1 + e, y + h}});
    y += h + 36;
  }
  return out;
}

namespace {

// What the scenarios share while they run: the rows so far and the error
// slot, which keeps the last failure.
struct ScenarioContext {
  Console& console;
  const doc::Document& document;
  std::uint64_t runs = 1;
  std::vector<ScenarioResult> results;
  std::optional<std::string> error;

  void record_scenario(std::string name, bool has_budget, Timing measured, double budget) {
    write_err(console, fmt::format("  \u2026 {}: {:.2f} ms\n", name, measured.wall));
    results.push_back({std::move(name), has_budget, budget, measured.wall, measured.cpu});
  }
  std::uint64_t capped(std::uint64_t most) const { return std::min(runs, most); }
};

// The 2880 × 1800 view of the spread layout and what draws into it.
struct PerfView {
  std::vector<SpreadPlacement> layout;
  std::vector<render::RenderTarget> targets;
  SpreadPlacement middle;
  double cx = 0, cy = 0, w = 0, h = 0;
  render::StoryComposer composer;
  render::RenderOptions screen = perf_screen_options();
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();

  images::Pixmap draw(render::PageRenderer& with, const doc::Document& doc, double scale, double x, double y) const {
    return render::rasterize_page(with, doc, composer, targets, kViewWidth, kViewHeight, perf_view_transform(scale, x, y),
                                  screen);
  }
  // Draws the view as the canvas does: the picture is shown, and its
  // storage goes back to the renderer for the next one.
  void show(render::PageRenderer& with, const doc::Document& doc, double scale, double x, double y) const {
    render::recycle_picture(with, draw(with, doc, scale, x, y));
  }
};

// The view's spread becomes layout entry `spread`.
void center_view_on(PerfView& view, std::size_t spread) {
  view.middle = view.layout[spread];
  const Box& b = view.middle.bounds;
  view.cx = (b.x0 + b.x1) / 2;
  view.cy = (b.y0 + b.y1) / 2;
  view.w = b.x1 - b.x0;
  view.h = b.y1 - b.y0;
}

std::optional<PerfView> make_view(const doc::Document& document, compose::CompositionCache& warm) {
  PerfView view;
  view.layout = perf_spread_layout(document);
  if (view.layout.empty()) return std::nullopt;
  center_view_on(view, view.layout.size() / 2);
  for (const SpreadPlacement& p : view.layout) view.targets.push_back({p.spread, p.placement});
  view.composer = render::cached_story_composer(warm);
  return view;
}

// 1 and 2: composing every story from nothing; the multi-threaded run
// leaves the warm cache that every later scenario draws through.
compose::CompositionCacheRef compose_scenarios(ScenarioContext& run) {
  const std::uint64_t chars = story_chars(run.document);
  compose::CompositionCacheRef warm = compose::make_composition_cache();
  Timing mt = time_runs(run.capped(3), [&] { warm = compose_all_stories_cold(run.document, usable_cores()); });
  run.record_scenario(fmt::format("compose all stories cold, MT ({} stories, {}k chars)", run.document.stories.size(),
                                  chars / 1000),
             true, mt, std::max(static_cast<double>(chars) / 300000.0, 1.0) * 250.0);
  Timing one = time_runs(1, [&] { compose_all_stories_cold(run.document, 1); });
  run.record_scenario("compose all stories cold, 1 thread", false, one, 0);
  // Text that does not fit its frames is not set, so the figures above
  // cover only what is.
  std::uint64_t set = 0;
  for (const auto& [id, story] : run.document.stories) {
    const compose::ComposedStoryRef composed = compose::compose_story_cached(*warm, run.document, id);
    set += composed->overset ? std::min<std::uint64_t>(*composed->overset, story->text.size()) : story->text.size();
  }
  if (set < chars)
    write_out(run.console,
              fmt::format("text set: {}k of {}k characters ({:.0f} %); the rest does not fit its frames\n", set / 1000,
                          chars / 1000, 100.0 * static_cast<double>(set) / static_cast<double>(chars)));
  return warm;
}

// 3 to 6: the middle spread to fit, at fixed zooms, while panning and with
// a renderer that keeps nothing.
void view_scenarios(ScenarioContext& run, PerfView& view) {
  const std::optional<std::string> dump = dump_folder();
  const doc::Document& document = run.document;
  double fit = std::min(2800 / std::max(view.w, 1e-9), 1720 / std::max(view.h, 1e-9));
  dump_view_picture(dump, "fit", view.draw(*view.renderer, document, fit, view.cx, view.cy));
  Timing t = time_runs(run.runs, [&] { view.show(*view.renderer, document, fit, view.cx, view.cy); });
  run.record_scenario(fmt::format("render spread, fit ({:.0f}%), {}\u00d7{}", fit * 50, kViewWidth, kViewHeight), true,
                      t, 16);
  for (double zoom : {0.25, 1.0, 4.0}) {
    double s = 2 * zoom;
    double x = zoom < 1 ? view.cx : view.cx - view.w / 4, y = zoom < 1 ? view.cy : view.cy - 100;
    dump_view_picture(dump, fmt::format("zoom-{:.0f}", zoom * 100), view.draw(*view.renderer, document, s, x, y));
    t = time_runs(run.runs, [&] { view.show(*view.renderer, document, s, x, y); });
    run.record_scenario(fmt::format("render at {:.0f}%, {}\u00d7{}", zoom * 100, kViewWidth, kViewHeight),
                        zoom == 1.0, t, 16);
  }
  double pan = 0;
  t = time_runs(run.runs, [&] {
    pan += 37;
    view.show(*view.renderer, document, 2, view.cx - 200, view.cy - 300 + pan);
  });
  run.record_scenario("render at 100% while panning", true, t, 16);
  t = time_runs(run.capped(3), [&] {
    std::unique_ptr<render::PageRenderer> fresh = render::create_page_renderer();
    view.draw(*fresh, document, 2, view.cx, view.cy);
  });
  run.record_scenario("render at 100%, cold renderer", false, t, 0);
}

// Keystrokes into `target` of the working copy, each followed by the
// repaint of what it changed in the view of the middle spread at 100 %.
Timing damage_keystrokes(ScenarioContext& run, PerfView& view, compose::CompositionCache& warm, doc::Document& working,
                         StoryId target, std::uint64_t& keystrokes) {
  const Transform transform = perf_view_transform(2, view.cx - view.w / 4, view.cy - 100);
  return time_runs(run.runs, [&] {
    doc::Document before = engine::clone_document_snapshot(working);
    type_one_letter(working, target, keystrokes, &warm);
    repaint_damage(*view.renderer, before, working, warm, view.composer, view.layout, transform, view.screen);
  });
}

// 7 and 8: one keystroke in the middle spread's first story, with a full
// and with a damage repaint; left out when that spread holds no text frame.
void keystroke_scenarios(ScenarioContext& run, PerfView& view, compose::CompositionCache& warm) {
  std::optional<StoryId> target = keystroke_target(*run.document.spreads[view.middle.spread.index]);
  if (!target) return;
  doc::Document working = engine::clone_document_snapshot(run.document);
  std::uint64_t keystrokes = 0;
  const double vx = view.cx - view.w / 4, vy = view.cy - 100;
  Timing full = time_runs(run.runs, [&] {
    type_one_letter(working, *target, keystrokes);
    view.show(*view.renderer, working, 2, vx, vy);
  });
  run.record_scenario("keystroke: recompose story + full repaint at 100%", false, full, 0);
  run.record_scenario("keystroke: recompose story + damage repaint at 100%", true,
                      damage_keystrokes(run, view, warm, working, *target, keystrokes), 8);
}

// 9: the middle spread's first page as a PNG at 150 dpi.
void page_png_scenario(ScenarioContext& run, PerfView& view) {
  std::size_t first_page = 0;
  for (std::size_t i = 0; i < view.middle.spread.index; ++i) first_page += run.document.spreads[i]->pages.size();
  std::size_t png_bytes = 0;
  const render::RenderOptions output = export_options();
  Timing t = time_runs(run.capped(5), [&] {
    auto picture =
        render::render_page_to_pixmap(*view.renderer, run.document, view.composer, first_page, true, 150.0 / 72.0, output);
    if (!picture) {
      run.error = "the middle spread has no page to render";
      return;
    }
    png_bytes = images::encode_pixmap_png(*picture).value_or(std::vector<std::uint8_t>{}).size();
  });
  run.record_scenario(fmt::format("export page PNG at 150 dpi ({} kB)", png_bytes / 1024), false, t, 0);
}

// Runs `work` n times as time_runs does, each run its own work alone: it
// starts once what earlier scenarios and runs handed to the releasing
// thread is destroyed (after `between`, which lets go of what the run
// before kept), and its processor time goes on until what the run itself
// handed over is destroyed too. The wall time is the caller's wait.
Timing time_runs_alone(std::uint64_t n, const std::function<void()>& work, const std::function<void()>& between) {
  std::vector<double> walls, cpus;
  for (std::uint64_t i = 0; i < n; ++i) {
    between();
    wait_for_background_releases();
    auto start = Clock::now();
    const double cpu = process_cpu_ms();
    work();
    walls.push_back(millis_since(start));
    wait_for_background_releases();
    cpus.push_back(std::max(process_cpu_ms() - cpu, 0.0));
  }
  return {median_of_runs(std::move(walls)), median_of_runs(std::move(cpus))};
}

// 10 and 11: the package to memory and back. The document opened is kept
// until the next run: letting go of it is closing it, not opening it, and
// was done on the releasing thread in the next run's time.
void package_scenarios(ScenarioContext& run) {
  package::Bytes saved;
  Timing t = time_runs_alone(
      run.capped(3),
      [&] {
        auto bytes = package::save_document_package(run.document);
        if (!bytes) {
          run.error = "save: " + package::fmt_package_error(bytes.error());
          return;
        }
        saved = std::move(*bytes);
      },
      [] {});
  run.record_scenario(fmt::format("save .quirewright ({} pages)", doc::total_pages(run.document)), true, t, 300);
  std::optional<doc::Document> opened;
  t = time_runs_alone(
      run.capped(3),
      [&] {
        auto loaded = package::load_document_package(saved);
        if (!loaded) run.error = "open: " + package::fmt_package_error(loaded.error());
        else opened = std::move(*loaded);
      },
      [&] { opened.reset(); });
  opened.reset();
  run.record_scenario("open .quirewright", true, t, 300);
}

}  // namespace

Result<std::vector<ScenarioResult>, std::string> run_book_keystroke_scenario(Console& console,
                                                                             const doc::Document& book,
                                                                             std::uint64_t runs) {
  ScenarioContext run{console, book, std::max<std::uint64_t>(runs, 1), {}, {}};
  compose::CompositionCacheRef warm = compose_all_stories_cold(book, usable_cores());
  std::optional<PerfView> view = make_view(book, *warm);
  if (!view) return fail(std::string("the book has no spread to draw"));
  std::optional<StoryId> target = keystroke_target(*book.spreads[view->middle.spread.index]);
  if (!target) return fail(std::string("the book's middle spread has no text frame"));
  // The view shows the spread where the typing goes, as the window follows
  // the caret.
  if (std::optional<std::size_t> spread = spread_holding(book, *warm, *target, book.stories.at(*target)->text.size() / 2))
    center_view_on(*view, *spread);
  doc::Document working = engine::clone_document_snapshot(book);
  // The window shows the page before the first key: the keystrokes redraw
  // a view drawn once, not a first drawing at this zoom (every line's
  // outlines and glyph masks made anew).
  view->show(*view->renderer, working, 2, view->cx - view->w / 4, view->cy - 100);
  std::uint64_t keystrokes = 0;
  // A keystroke recomposes from its line to where the lines settle, not the
  // story: half the budget (2 ms) is the aim whatever the story's length.
  run.record_scenario(fmt::format("keystroke in a one-story book ({} pages): recompose + damage repaint at 100%",
                                  doc::total_pages(book)),
                      true, damage_keystrokes(run, *view, *warm, working, *target, keystrokes), 4);
  return std::move(run.results);
}

Result<std::vector<ScenarioResult>, std::string> run_perf_scenarios(Console& console, const doc::Document& document,
                                                                    std::uint64_t runs) {
  ScenarioContext run{console, document, std::max<std::uint64_t>(runs, 1), {}, {}};
  compose::CompositionCacheRef warm = compose_scenarios(run);
  // Without a spread there is nothing to draw, type into or export.
  std::optional<PerfView> view = make_view(document, *warm);
  if (!view) return fail(std::string("the document has no spread to draw"));
  view_scenarios(run, *view);
  keystroke_scenarios(run, *view, *warm);
  page_png_scenario(run, *view);
  package_scenarios(run);
  auto record = [&](std::string name, bool has_budget, double wall, double cpu, double budget) {
    run.record_scenario(std::move(name), has_budget, Timing{wall, cpu}, budget);
  };
  if (auto done = run_pdf_scenario(document, warm, record); !done) run.error = done.error();
  if (run.error) return fail(*run.error);
  return std::move(run.results);
}

}  // namespace qw::cli
