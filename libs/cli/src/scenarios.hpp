#pragma once
// Shared pieces of the scenario list.
#include <functional>
#include <string>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/cli/cli.hpp"
#include "qw/cli/perf.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"

namespace qw::cli {

// Records one scenario row: name, has budget, measured wall ms, processor
// ms of every thread, budget ms.
using RecordScenario = std::function<void(std::string, bool, double, double, double)>;

// The PDF export of the first pages (at most 100), timed once.
Outcome run_pdf_scenario(const doc::Document& document, const compose::CompositionCacheRef& cache,
                         const RecordScenario& record);

}  // namespace qw::cli
