// The preflight error count of the status bar and the menus: counted on a
// worker thread over the document's snapshot with an engine of its own, so
// an edit never waits for the checks; the last count shows meanwhile. That
// engine composes through the window's composition cache: the stories it
// composes are those the canvas draws, held once.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "qw/commands/output/preflight.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr double kMinimumPpi = 150;

// One state's counter, kept in its services; its worker ends with the state.
class PreflightCounter {
 public:
  ~PreflightCounter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  // The count for the snapshot, or the last one while it is counted.
  std::optional<std::size_t> count(const std::shared_ptr<const doc::Document>& snapshot, const engine::Prefs& prefs,
                                   const compose::CompositionCacheRef& compositions, bool& counting) {
    std::lock_guard lock(mutex_);
    if (counted_ == snapshot.get() && counted_ref_.lock() == snapshot) {
      counting = false;
      return count_;
    }
    forgotten_ = false;
    if (wanted_ != snapshot) {
      wanted_ = snapshot;
      prefs_ = prefs;
      compositions_ = compositions;
      if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
      wake_.notify_one();
    }
    counting = true;
    return count_;
  }

  // With no document open, the worker lets go of what it kept of the last
  // one checked (the story versions of its memo, its engine's compositions).
  void forget() {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable() || forgotten_) return;
    forgotten_ = true;
    forget_ = true;
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    std::optional<engine::Engine> engine;
    commands::PreflightMemo memo;  // the next count after an edit reads only what it changed
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || wanted_ || forget_; });
      if (stop_) return;
      if (forget_ && !wanted_) {
        forget_ = false;
        compositions_.reset();
        lock.unlock();
        memo.clear();
        engine.reset();  // and its hold on the compositions
        lock.lock();
        continue;
      }
      forget_ = false;
      std::shared_ptr<const doc::Document> snapshot = std::move(wanted_);
      wanted_.reset();
      const engine::Prefs prefs = prefs_;
      compose::CompositionCacheRef compositions = compositions_;
      lock.unlock();
      if (!engine) engine.emplace(tools::make_engine());
      engine->prefs = prefs;
      if (compositions) engine->composition_cache = std::move(compositions);
      engine->slots.clear();
      engine::DocumentSlot slot;
      slot.document = snapshot;
      engine->slots.push_back(std::move(slot));
      engine->active = 0;
      std::size_t errors = 0;
      for (const doc::PreflightIssue& issue : commands::run_preflight_checks(*engine, kMinimumPpi, &memo))
        if (issue.severity == "error") ++errors;
      engine->slots.clear();
      lock.lock();
      counted_ = snapshot.get();
      counted_ref_ = snapshot;
      count_ = errors;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<const doc::Document> wanted_;
  engine::Prefs prefs_;
  compose::CompositionCacheRef compositions_;
  const doc::Document* counted_ = nullptr;
  std::weak_ptr<const doc::Document> counted_ref_;
  std::optional<std::size_t> count_;
  bool stop_ = false;
  bool forget_ = false;     // the worker is to let go of its memo
  bool forgotten_ = false;  // asked already since the last count
  std::thread worker_;
};

}  // namespace

std::optional<std::size_t> count_preflight_errors(AppState& state, bool* current) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (current) *current = true;
  if (!slot) {
    state.layer_services.get<PreflightCounter>().forget();
    return 0;
  }
  bool counting = false;
  std::optional<std::size_t> n = state.layer_services.get<PreflightCounter>().count(slot->document, state.engine.prefs,
                                                                                state.engine.composition_cache, counting);
  if (current) *current = !counting;
  if (counting && state.window) state.window->request_repaint_after(std::chrono::milliseconds(50));
  return n;
}

}  // namespace qw::desktop
