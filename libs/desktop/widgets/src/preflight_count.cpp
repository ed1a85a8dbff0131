// The preflight error count of the status bar and the menus: counted on a
// worker thread over the document's snapshot with an engine of its own, so
// an edit never waits for the checks; the last count shows meanwhile. That
// engine composes through the window's composition cache: the stories it
// composes are those the canvas draws, held once. While edits follow one
// another (typing) the count waits until they pause, and the worker asks
// the window for the frame that shows a count once it is in.
#include <chrono>
#include <condition_variable>
#include <functional>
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

// An edit within this time of the one before is counted once the edits
// have paused as long; a lone edit is counted at once.
constexpr std::chrono::milliseconds kPause{250};

using Clock = std::chrono::steady_clock;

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
  // `shown`: called from the worker once the count is in (the window's
  // repaint, or nothing).
  std::optional<std::size_t> count(const std::shared_ptr<const doc::Document>& snapshot, const engine::Prefs& prefs,
                                   const compose::CompositionCacheRef& compositions,
                                   const std::function<std::function<void()>()>& shown, bool& counting) {
    std::lock_guard lock(mutex_);
    if (counted_ == snapshot.get() && counted_ref_.lock() == snapshot) {
      counting = false;
      return count_;
    }
    forgotten_ = false;
    if (wanted_ != snapshot) {
      const Clock::time_point now = Clock::now();
      due_ = asked_at_ && now - *asked_at_ < kPause ? now + kPause : now;
      asked_at_ = now;
      wanted_ = snapshot;
      prefs_ = prefs;
      compositions_ = compositions;
      shown_ = shown();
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
      // Edits in quick succession: the state they pause at is counted.
      while (!stop_ && wanted_ && !forget_ && Clock::now() < due_) wake_.wait_until(lock, due_);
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
      if (!wanted_ && shown_) shown_();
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
  std::optional<Clock::time_point> asked_at_;  // when the last new state was asked for
  Clock::time_point due_{};                    // when the one asked for is counted
  std::function<void()> shown_;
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
  std::optional<std::size_t> n = state.layer_services.get<PreflightCounter>().count(
      slot->document, state.engine.prefs, state.engine.composition_cache,
      [&] { return state.window ? state.window->repaint_handle() : std::function<void()>(); }, counting);
  if (current) *current = !counting;
  return n;
}

}  // namespace qw::desktop
