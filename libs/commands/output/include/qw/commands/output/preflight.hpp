#pragma once
// Preflight: what would go wrong or differ from the layout on output, found
// by reading the active document only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/record_values.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// What the checks of each paragraph found in the stories a check read,
// kept by a caller that checks one document again after each edit (the
// desktop's live count): a check given it reads again only the paragraphs
// the edits since changed and takes over what it found in the others. It
// holds the story versions it read. One thread uses a memo at a time.
struct PreflightMemo {
  struct Stories;
  PreflightMemo();
  ~PreflightMemo();
  PreflightMemo(const PreflightMemo&) = delete;
  PreflightMemo& operator=(const PreflightMemo&) = delete;
  // Lets go of the story versions and findings held (a closed document's).
  void clear();
  std::unique_ptr<Stories> stories;
};

// The issues of the active document in check order; empty without one.
// The issues are the same with a memo as without.
std::vector<doc::PreflightIssue> run_preflight_checks(engine::Engine& engine, double min_ppi,
                                                      PreflightMemo* memo = nullptr);

// "preflight.run": {errors, issues, warnings}.
engine::CommandResult cmd_preflight_run(engine::Engine& engine, const engine::DeclaredView& params);

// The preflight group of the command table.
std::vector<engine::CommandDescriptor> preflight_commands();

}  // namespace qw::commands
