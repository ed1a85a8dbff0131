// The PDF export scenario: the first pages (at most 100) exported in memory
// with the default options, timed once.
#include <chrono>

#include <fmt/format.h>

#include "qw/cli/export.hpp"
#include "qw/doc/pages.hpp"
#include "qw/pdf/export.hpp"
#include "scenarios.hpp"

namespace qw::cli {

Outcome run_pdf_scenario(const doc::Document& document, compose::CompositionCache& cache,
                         const RecordScenario& record) {
  const std::uint64_t n = std::min<std::uint64_t>(doc::total_pages(document), 100);
  pdf::PdfOptions options;
  std::vector<std::uint64_t> pages;
  for (std::uint64_t i = 0; i < n; ++i) pages.push_back(i);
  options.pages = std::move(pages);
  Outcome outcome;
  auto start = std::chrono::steady_clock::now();
  {
    auto exported = pdf::export_pdf_guarded(document, cache, options);
    if (!exported) outcome = fail("PDF export: " + exported.error().display());
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  record(fmt::format("PDF export {} pages", n), true, ms, static_cast<double>(n) * 2000.0 / 100.0);
  return outcome;
}

}  // namespace qw::cli
