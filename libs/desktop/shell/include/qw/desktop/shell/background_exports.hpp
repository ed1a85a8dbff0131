#pragma once
// Exports that run off the interface thread. The export's work (the engine
// command over a snapshot of the document, the decoding of its content)
// runs on a thread of its own with an engine of its own; the document
// record it reads is shared and never changed, so the user goes on editing
// while it runs. When the work is done, a later frame finishes the export on
// the interface thread (the write, the status line) and answers the control
// client that asked for it, if one did.
//
//   start_background_export(state, {"Exporting a.pdf…", work, finish});
//   ...
//   finish_background_exports(state);   // every frame
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/control_request.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::desktop {

struct AppState;

// What an export's work gives back: the command's result (its content
// taken out) and the content's bytes.
struct ExportContent {
  json::Value result;
  std::vector<std::uint8_t> bytes;
};

using ExportWork = std::function<Result<ExportContent, std::string>()>;
// Runs on the interface thread with what the work gave; its outcome is the
// export's.
using ExportFinish = std::function<Result<json::Value, std::string>(AppState&, ExportContent)>;

struct ExportJob {
  std::string label;  // shown in the status line while the work runs
  ExportWork work;
  ExportFinish finish;
};

namespace detail {
struct ExportTask;
}

// One export under way.
struct BackgroundExport {
  std::uint64_t id = 0;
  std::string label;
  std::shared_ptr<detail::ExportTask> task;
  ExportFinish finish;
  // The file confinement the export was asked under; the work and the
  // write run under it too.
  engine::AutomationPolicyRef policy;
  // A control client waiting for the export's outcome.
  std::optional<ReplySender> reply;
};

// An engine of its own for an export's work: the interface engine's
// command table and hooks, its preferences, and the active document's
// slot (the same document record, its selection and path) without its
// undo history.
engine::Engine export_engine_for(const engine::Engine& engine);

// Starts the work on a thread of its own and returns the export's number.
// Started while a control request is handled, the export takes that
// request's reply: the client is answered with the export's outcome.
std::uint64_t start_background_export(AppState& state, ExportJob job);

// Finishes every export whose work is done, in the order they were
// started; an outcome with nobody waiting for it goes to the status line
// when it failed.
void finish_background_exports(AppState& state);

// Waits for every export under way and finishes it (the program's exit,
// tests).
void wait_for_background_exports(AppState& state);

}  // namespace qw::desktop
