#include "qw/desktop/shell/background_exports.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/control_replies.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr int kExportNiceness = 10;

}  // namespace

namespace detail {

// The work's thread and what it hands back. The thread is joined when the
// export is finished, or when the task goes (the program's exit).
struct ExportTask {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  std::optional<Result<ExportContent, std::string>> outcome;
  std::thread thread;

  ~ExportTask() {
    if (thread.joinable()) thread.join();
  }
  bool is_done() {
    std::lock_guard lock(mutex);
    return done;
  }
  Result<ExportContent, std::string> take() {
    {
      std::unique_lock lock(mutex);
      done_signal.wait(lock, [&] { return done; });
    }
    if (thread.joinable()) thread.join();
    return std::move(*outcome);
  }
};

}  // namespace detail

engine::Engine export_engine_for(const engine::Engine& engine) {
  engine::Engine copy = engine::create_engine(engine.context);
  copy.prefs = engine.prefs;
  if (const engine::DocumentSlot* slot = engine::active_slot(engine)) {
    engine::DocumentSlot snapshot;
    snapshot.document = slot->document;
    snapshot.saved_document = slot->saved_document;
    snapshot.selection = slot->selection;
    snapshot.path = slot->path;
    snapshot.uid = slot->uid;
    snapshot.active_layer = slot->active_layer;
    snapshot.show_parents = slot->show_parents;
    snapshot.document_fonts = slot->document_fonts;
    copy.slots.push_back(std::move(snapshot));
    copy.active = 0;
  }
  return copy;
}

std::uint64_t start_background_export(AppState& state, ExportJob job) {
  auto task = std::make_shared<detail::ExportTask>();
  engine::AutomationPolicyRef policy = engine::current_file_access_policy();
  std::function<void()> repaint = state.window ? state.window->repaint_handle() : std::function<void()>();
  task->thread = std::thread([task = task.get(), work = std::move(job.work), policy, repaint]() mutable {
    // Below the interface thread's priority, and so the threads the export
    // shares its work out to (they inherit it): the frames come first when
    // the cores are busy. Refused, the export only runs at the usual priority.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kExportNiceness);
    std::optional<Result<ExportContent, std::string>> outcome;
    {
      engine::ScopedAutomationPolicy confinement(policy);
      try {
        outcome = work();
      } catch (const std::exception& e) {
        outcome = fail(std::string("the export failed: ") + e.what());
      }
      // What the work holds (its engine, its caches) goes here, so the
      // interface's join at the finish does not wait for it.
      work = nullptr;
    }
    {
      std::lock_guard lock(task->mutex);
      task->outcome = std::move(outcome);
      task->done = true;
    }
    task->done_signal.notify_all();
    if (repaint) repaint();
  });
  BackgroundExport running;
  running.id = ++state.export_sequence;
  running.label = job.label;
  running.task = std::move(task);
  running.finish = std::move(job.finish);
  running.policy = std::move(policy);
  state.background_exports.push_back(std::move(running));
  if (state.in_control_request) state.export_taking_reply = state.export_sequence;
  state.last_command_error = std::move(job.label);
  return state.export_sequence;
}

namespace {

void finish_export(AppState& state, BackgroundExport running) {
  Result<ExportContent, std::string> content = running.task->take();
  Result<json::Value, std::string> outcome = fail(std::string());
  {
    engine::ScopedAutomationPolicy confinement(running.policy);
    outcome = content ? running.finish(state, std::move(*content)) : Result<json::Value, std::string>(fail(content.error()));
  }
  const bool answered = running.reply && running.reply->send(control_result_reply(outcome));
  if (state.last_command_error == running.label) state.last_command_error.clear();
  if (!outcome && !answered) state.last_command_error = outcome.error();
}

}  // namespace

void finish_background_exports(AppState& state) {
  while (!state.background_exports.empty() && state.background_exports.front().task->is_done()) {
    BackgroundExport running = std::move(state.background_exports.front());
    state.background_exports.erase(state.background_exports.begin());
    finish_export(state, std::move(running));
  }
}

void wait_for_background_exports(AppState& state) {
  while (!state.background_exports.empty()) {
    BackgroundExport running = std::move(state.background_exports.front());
    state.background_exports.erase(state.background_exports.begin());
    finish_export(state, std::move(running));
  }
}

}  // namespace qw::desktop
