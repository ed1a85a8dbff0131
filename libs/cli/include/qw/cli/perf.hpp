#pragma once
// perf and bench: the interactive-speed budgets. perf builds a synthetic
// document of a fixed shape, bench opens a real one; both time the same
// list of scenarios and print the median of each against its budget.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/cli/cli.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/image.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/render/render_options.hpp"

namespace qw::cli {

struct PerfOptions {
  std::uint64_t pages = 200;
  std::uint64_t frames = 10;
  std::uint64_t chars = 1000000;
  std::uint64_t images = 500;
  std::uint64_t runs = 7;
  bool strict = false;
};

struct ScenarioResult {
  std::string name;
  bool has_budget = false;
  double budget_ms = 0;
  double measured_ms = 0;   // wall time, the median of the runs
  double processor_ms = 0;  // processor time of every thread, the median of the runs
};

// ---- options and verdicts ----

// The value after option `args[i]` ("+"? digits within 64 bits); advances
// `i` past it. Error: "{} needs a number" with the option.
Result<std::uint64_t, std::string> parse_count_value(Args args, std::size_t& i);
Result<PerfOptions, std::string> parse_perf_options(Args args);

// The first field of a load text (split at white space, "{" and "}"
// trimmed from both ends) that reads as a number.
std::optional<double> parse_load_average(std::string_view text);
// Busy when the load is known and above three quarters of the cores.
bool machine_is_busy(std::optional<double> load, unsigned cores);
// Prints the load line (and the busy warning) and answers busy.
bool check_machine_load(Console& console);

void print_budget_table(Console& console, const std::vector<ScenarioResult>& results, bool busy);
std::size_t count_over_budget(const std::vector<ScenarioResult>& results);
// Fails with "{} budget(s) exceeded" only when strict, not busy and over.
Outcome perf_verdict(std::size_t over, bool strict, bool busy);

// ---- the synthetic document ----

// The xorshift generator every build starts afresh at 0x5eed.
struct PerfRandom {
  std::uint64_t state = 0x5eed;
  double next();
};

std::vector<std::uint8_t> paint_synthetic_image(std::uint32_t width, std::uint32_t height, float phase);
std::vector<doc::AssetId> add_synthetic_assets(doc::Document& document, std::uint32_t width, std::uint32_t height,
                                               std::size_t count);
std::string generate_story_text(std::size_t target, PerfRandom& random);
Result<doc::Document, std::string> build_synthetic_document(const PerfOptions& options);
// The line that names what `document`, built from `options` in
// `build_ms`, holds, ending in a line feed.
std::string perf_header_line(const PerfOptions& options, const doc::Document& document, double build_ms);
// A book of `pages` single pages whose text, about `chars_per_page` bytes
// of the synthetic words a page set at 11 points, is one story threaded
// through a frame on each page.
Result<doc::Document, std::string> build_one_story_book(std::uint64_t pages, std::uint64_t chars_per_page);

// ---- the scenarios ----

// The keystroke of the typing scenarios: an "x" in the middle of the text,
// `keystrokes` bytes further on for every earlier one (moved back to a
// character start), its character run one longer and the revision raised.
// Answers the offset the letter went in at.
std::size_t type_perf_keystroke(doc::Story& story, std::uint64_t keystrokes);

// Every story composed through a new cache by `workers` threads (at least
// one) that take the stories one at a time in id order; each result is
// released at once and the cache answered.
compose::CompositionCacheRef compose_all_stories_cold(const doc::Document& document, unsigned workers);

// Where a spread stands in the perf view: centred on x = 0, the spreads
// from top to bottom 36 pt apart.
struct SpreadPlacement {
  doc::SpreadRef spread;
  Transform placement;
  Box bounds;
};
std::vector<SpreadPlacement> perf_spread_layout(const doc::Document& document);
// The document spread whose frame holds the story's text at `offset`
// (composed through `warm`); none when no frame of a spread holds it.
std::optional<std::size_t> spread_holding(const doc::Document& document, compose::CompositionCache& warm,
                                          StoryId story, std::uint64_t offset);

// The 2880 × 1800 view of the spread layout at `scale` pixels per point
// with the layout point (cx, cy) in its middle, and the options it is drawn
// with.
Transform perf_view_transform(double scale, double cx, double cy);
render::RenderOptions perf_screen_options();

// The damage repaint of the typing scenario: the regions changed from
// `before` to `now` (found through `warm`) mapped through `view` into the
// picture of `layout`, clipped to it and united, and only those pixels
// drawn. None when no changed region is in view.
std::optional<images::Pixmap> repaint_damage(render::PageRenderer& renderer, const doc::Document& before,
                                             const doc::Document& now, compose::CompositionCache& warm,
                                             const render::StoryComposer& composer,
                                             const std::vector<SpreadPlacement>& layout, const Transform& view,
                                             const render::RenderOptions& options);

// The element at floor(n / 2) of the sorted times.
double median_of_runs(std::vector<double> times);

// The scenario rows on `document`, progress lines on standard error; the
// last failure's text when a scenario failed (after all have run).
Result<std::vector<ScenarioResult>, std::string> run_perf_scenarios(Console& console, const doc::Document& document,
                                                                    std::uint64_t runs);
// The keystroke with a damage repaint of the scenarios above, typed into
// the middle of a book held in one story (build_one_story_book).
Result<std::vector<ScenarioResult>, std::string> run_book_keystroke_scenario(Console& console,
                                                                             const doc::Document& book,
                                                                             std::uint64_t runs);

}  // namespace qw::cli
