// The PDF export scenario: the first pages (at most 100) exported by the
// "file.exportPdf" command as a user's export runs it, every step of it
// included (effects drawn as pictures, placed images, the file written),
// through the warm composition cache, timed once.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "engines.hpp"
#include "qw/cli/export.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "scenarios.hpp"

namespace qw::cli {

Outcome run_pdf_scenario(const doc::Document& document, const compose::CompositionCacheRef& cache,
                         const RecordScenario& record) {
  const std::uint64_t n = std::min<std::uint64_t>(doc::total_pages(document), 100);
  engine::Engine engine = new_engine();
  engine.composition_cache = cache;
  engine::activate_document_slot(
      engine, engine::add_document_slot(engine, engine::make_document_slot(document, std::nullopt)));
  std::error_code ec;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path(ec) / fmt::format("quirewright-perf-{}.pdf", ::getpid());
  const json::Value params =
      json::Value::object({{"pages", fmt::format("1-{}", std::max<std::uint64_t>(n, 1))}, {"path", path.string()}});
  Outcome outcome;
  auto start = std::chrono::steady_clock::now();
  timespec cpu_start{}, cpu_end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
  {
    engine::CommandResult exported = engine::execute_command(engine, "file.exportPdf", params);
    if (!exported) outcome = fail("PDF export: " + engine::format_command_error(exported.error()));
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_end);
  const double cpu_ms = static_cast<double>(cpu_end.tv_sec - cpu_start.tv_sec) * 1e3 +
                        static_cast<double>(cpu_end.tv_nsec - cpu_start.tv_nsec) / 1e6;
  std::filesystem::remove(path, ec);
  record(fmt::format("PDF export {} pages", n), true, ms, cpu_ms, static_cast<double>(n) * 2000.0 / 100.0);
  return outcome;
}

}  // namespace qw::cli
