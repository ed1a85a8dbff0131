// perf and bench: options, the machine-load check, the budget table and
// the verdict.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <sys/wait.h>

#include "engines.hpp"
#include "qw/base/cores.hpp"
#include "qw/base/utf8.hpp"
#include "qw/cli/export.hpp"
#include "qw/cli/perf.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The one-story book of the typing row: about what a Letter page holds at
// 11 points, 1.36 M characters in 289 pages.
constexpr std::uint64_t kBookCharsPerPage = 4700;

// The standard output of `sysctl -n vm.loadavg` when it ran and exited 0.
std::optional<std::string> sysctl_load_text() {
  // Error output is discarded, so a system without this command or key prints nothing to the user
  // and is recognised by the exit status below.
  std::FILE* pipe = ::popen("sysctl -n vm.loadavg 2>/dev/null", "r");
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[256];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = ::pclose(pipe);
  // `popen` succeeds as soon as the shell starts, so a command that was not found shows up here as
  // a nonzero exit status, and its output is not used.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// Returns the whole text; `parse_load_average` later takes its first number.
std::optional<std::string> proc_load_text() {
  std::ifstream in("/proc/loadavg");
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace

// On entry `i` stands on the option. On success it stands on the number, so the caller's own `++i`
// moves past both; on failure it is left where it was.
Result<std::uint64_t, std::string> parse_count_value(Args args, std::size_t& i) {
  const std::string& option = args[i];
  if (i + 1 >= args.size()) return fail(fmt::format("{} needs a number", option));
  auto value = parse_unsigned(args[i + 1]);
  if (!value) return fail(fmt::format("{} needs a number", option));
  ++i;
  return *value;
}

// Each count option is mapped to the field it fills, so one branch parses them all. A repeated
// option overwrites the earlier value, and options not given keep the defaults of `PerfOptions`.
Result<PerfOptions, std::string> parse_perf_options(Args args) {
  PerfOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::uint64_t* target = arg == "--pages"    ? &options.pages
                            : arg == "--frames" ? &options.frames
                            : arg == "--chars"  ? &options.chars
                            : arg == "--images" ? &options.images
                            : arg == "--runs"   ? &options.runs
                                                : nullptr;
    if (target) {
      auto value = parse_count_value(args, i);
      if (!value) return fail(value.error());
      *target = *value;
    } else if (arg == "--strict") {
      options.strict = true;
    } else {
      return fail(fmt::format("unknown perf option `{}`", arg));
    }
  }
  return options;
}

// Returns the first field that is a whole number, whichever of the two sources the text came from.
// For `{ 2.15 1.98 1.80 }` the lone brace strips down to nothing and is skipped, then `2.15` is
// returned.
std::optional<double> parse_load_average(std::string_view text) {
  std::u32string chars = utf8::to_u32(text);
  std::size_t i = 0;
  while (i < chars.size()) {
    while (i < chars.size() && utf8::is_white_space(chars[i])) ++i;
    std::size_t start = i;
    while (i < chars.size() && !utf8::is_white_space(chars[i])) ++i;
    // White space at the end of the text leaves an empty field, which means that nothing is left
    // to read.
    if (start == i) break;
    std::string field = utf8::from_u32(std::u32string_view(chars).substr(start, i - start));
    std::string_view f = field;
    while (!f.empty() && (f.front() == '{' || f.front() == '}')) f.remove_prefix(1);
    while (!f.empty() && (f.back() == '{' || f.back() == '}')) f.remove_suffix(1);
    // `from_chars` does not accept a leading plus, so one is removed by hand; a field with two,
    // such as `++1`, is skipped.
    if (!f.empty() && f.front() == '+') f.remove_prefix(1);
    if (f.empty() || f.front() == '+') continue;
    double value = 0;
    auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
    // The number must fill the field: `1/389` parses as 1 but stops at the slash, so it does not
    // count.
    if (ec == std::errc() && end == f.data() + f.size()) return value;
  }
  return std::nullopt;
}

// The limit itself is not busy: with 8 cores it is 6.0, so a load of 6.0 passes and 6.1 is busy.
// An unknown load counts as not busy.
bool machine_is_busy(std::optional<double> load, unsigned cores) {
  return load && *load > static_cast<double>(cores) * 0.75;
}

// Prints the machine line and returns the busy flag, which callers hand on to the table and the
// verdict. When neither source gives a number the load is shown as `?` and no warning follows.
bool check_machine_load(Console& console) {
  // The load average is the machine's, so it is weighed against all of its
  // processors; the pools are sized from those the process may use.
  unsigned cores = std::thread::hardware_concurrency();
  // The library may answer 0 when the count is unknown; left so, the limit would be 0 and the
  // slightest load would count as busy.
  if (cores == 0) cores = 1;
  const unsigned usable = usable_cores();
  std::optional<std::string> text = sysctl_load_text();
  if (!text) text = proc_load_text();
  std::string shown = "?";
  bool busy = false;
  if (text)
    if (std::optional<double> load = parse_load_average(*text)) {
      shown = fmt::format("{:.1f}", *load);
      busy = machine_is_busy(load, cores);
    }
  // The second number appears when the process may use fewer cores than the machine has, as in `4
  // cores (of 8)`.
  const std::string of = usable < cores ? fmt::format(" (of {})", cores) : std::string();
  write_out(console, fmt::format("{} cores{}, load average {}, render threads {}\n", usable, of, shown,
                                 render::read_render_thread_count()));
  if (busy)
    write_out(console,
              "WARNING: the machine is busy (load average above \u00be of the cores); wall-clock timings below are "
              "not trustworthy.\n");
  return busy;
}

// A row exactly on its budget is within it. The table marks its rows by the same comparison, so
// this count matches the number of `OVER` marks; change both together.
std::size_t count_over_budget(const std::vector<ScenarioResult>& results) {
  std::size_t over = 0;
  for (const ScenarioResult& r : results)
    if (r.has_budget && r.measured_ms > r.budget_ms) ++over;
  return over;
}

void print_budget_table(Console& console, const std::vector<ScenarioResult>& results, bool busy) {
  std::string text = fmt::format("\n  {:<60} {:>11} {:>12} {:>10}\n", "", "measured", "processor", "budget");
  for (const ScenarioResult& r : results) {
    // Both forms are ten columns wide, seven for the number and three for the unit, so the status
    // column stays aligned on rows without a budget.
    std::string budget = r.has_budget ? fmt::format("{:>7.0f} ms", r.budget_ms) : std::string("      \u2014   ");
    std::string_view status = !r.has_budget ? "" : r.measured_ms > r.budget_ms ? "OVER" : "ok";
    text += fmt::format("  {:<60} {:>8.2f} ms  {:>8.2f} ms {}  {}\n", r.name, r.measured_ms, r.processor_ms, budget,
                        status);
  }
  if (std::size_t over = count_over_budget(results); over > 0)
    text += busy ? fmt::format("{} over budget, but the machine is busy: re-run when idle.\n", over)
                 : fmt::format("{} budget(s) exceeded\n", over);
  write_out(console, text);
}

// Going over budget fails the command under `--strict` on a machine that was not busy. With two
// rows over, `--strict` fails when idle and succeeds when busy.
Outcome perf_verdict(std::size_t over, bool strict, bool busy) {
  if (strict && !busy && over > 0) return fail(fmt::format("{} budget(s) exceeded", over));
  return {};
}

// Characters are summed over the stories of the built document, while pages and frames come from
// the options. With 100 pages and 3 frames the line says 300 text frames; the thousands are cut,
// not rounded, so 1999 characters show as 1k.
std::string perf_header_line(const PerfOptions& options, const doc::Document& document, double build_ms) {
  std::uint64_t chars = 0;
  for (const auto& [id, story] : document.stories) chars += story->text.size();
  // The counts the document was built with: no pages or frames build one.
  const std::uint64_t pages = std::max<std::uint64_t>(options.pages, 1);
  const std::uint64_t frames = std::max<std::uint64_t>(options.frames, 1);
  return fmt::format("Omvex Rodove performance budgets \u2014 synthetic: {} pages, {} text frames in {} threaded "
                     "stories, {}k chars, {} images ({} assets), {} gradients (built in {:.0f} ms)\n",
                     pages, frames * pages, document.stories.size(), chars / 1000, options.images, 25, pages,
                     build_ms);
}

// The load is read before the document is built, so the work of this command does not weigh on the
// reading. An error at any step returns before the table is printed.
Outcome run_perf(Console& console, Args args) {
  auto options = parse_perf_options(args);
  if (!options) return fail(options.error());
  bool busy = check_machine_load(console);
  auto start = Clock::now();
  auto document = build_synthetic_document(*options);
  if (!document) return fail(document.error());
  // The build time goes into the header line alone and is not held against a budget.
  double build_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  write_out(console, perf_header_line(*options, *document, build_ms));
  const std::uint64_t pages = std::max<std::uint64_t>(options->pages, 1);
  auto results = run_perf_scenarios(console, *document, options->runs);
  if (!results) return fail(results.error());
  // The same pages as one long story: a keystroke there moves every later
  // line of the story, which the perf document's short stories never do.
  auto book = build_one_story_book(pages, kBookCharsPerPage);
  if (!book) return fail(book.error());
  auto typed = run_book_keystroke_scenario(console, *book, options->runs);
  if (!typed) return fail(typed.error());
  // The typing rows join the others before the table is printed, so they are counted in the
  // verdict too.
  results->insert(results->end(), typed->begin(), typed->end());
  print_budget_table(console, *results, busy);
  return perf_verdict(count_over_budget(*results), options->strict, busy);
}

// Times the same page scenarios on a document from a file, without the synthetic book.
Outcome run_bench(Console& console, Args args) {
  std::optional<std::string> file;
  std::uint64_t runs = 5;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--runs") {
      auto value = parse_count_value(args, i);
      if (!value) return fail(std::string("--runs needs a number"));
      runs = *value;
    } else if (arg.starts_with("--") || file) {
      // One file is accepted, so a second name ends here as well. A name with a single leading
      // dash is taken as a file.
      return fail(fmt::format("unknown bench option `{}`", arg));
    } else {
      file = arg;
    }
  }
  if (!file) return fail(std::string("usage: omlayout-cli bench FILE [--runs N]"));
  bool busy = check_machine_load(console);
  engine::Engine engine = new_engine();
  auto start = Clock::now();
  // The file is opened through the engine command, so the time shown covers the whole command and
  // not the reading alone.
  engine::CommandResult opened = engine::execute_command(engine, "file.open", json::Value::object({{"path", *file}}));
  if (!opened) return fail(engine::format_command_error(opened.error()));
  double open_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || !slot->document) return fail(engine::format_command_error(engine::CommandError::no_active_document()));
  // This refers into the slot of `engine`, which therefore has to stay alive, with the slot in
  // place, until the scenarios are done.
  const doc::Document& document = *slot->document;
  write_out(console, fmt::format("{}: {} pages, {} stories, {} assets (opened in {:.0f} ms)\n", *file,
                                 doc::total_pages(document), document.stories.size(), document.assets.size(),
                                 open_ms));
  auto results = run_perf_scenarios(console, document, runs);
  if (!results) return fail(results.error());
  print_budget_table(console, *results, busy);
  // Rows over budget do not fail this command; the busy flag changes the closing words of the
  // table and nothing else.
  return {};
}

}  // namespace qw::cli
