#include "scenarios.hpp"
namespace qw::cli {
Outcome run_pdf_scenario(const doc::Document&, compose::CompositionCache&, const RecordScenario&) { return {}; }
}  // namespace qw::cli
