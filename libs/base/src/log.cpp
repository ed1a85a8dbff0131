/*
 * Filters log records and hands them to an installed logger, to the registered sinks or to both,
 * with stderr as the fallback when there is neither. enabled() compares with an atomic ceiling
 * before it takes any lock, then asks the installed logger, or else the filter kept here, read
 * from the environment on first need. write() checks no level itself, so a caller that wants
 * filtering asks enabled() first.
 */
#include "qw/base/log.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"

namespace qw::log {
namespace {

std::optional<Level> parse_level(std::string_view s) {
  const std::string l = lower_ascii(s);
  if (l == "off") return Level::off;
  if (l == "error") return Level::error;
  if (l == "warn") return Level::warn;
  if (l == "info") return Level::info;
  if (l == "debug") return Level::debug;
  if (l == "trace") return Level::trace;
  return std::nullopt;
}

// A trailing `*` makes the name a bare prefix; otherwise the match has to end at a `::` or at the
// target's end: `net` matches `net::http` but not `network`, which `net*` does match.
bool directive_matches(std::string_view name, std::string_view target) {
  if (!name.empty() && name.back() == '*') return target.starts_with(name.substr(0, name.size() - 1));
  if (!target.starts_with(name)) return false;
  std::string_view rest = target.substr(name.size());
  return rest.empty() || rest.starts_with("::");
}

// The facade's own filter and sinks, for programs without a logger.
struct State {
  std::mutex mutex;
  LogFilter filter;
  std::vector<Sink> sinks;
  // set_filter() sets this too, so a filter given before the first record is not replaced by the
  // environment's.
  bool configured = false;
};

// Never destroyed: threads still running while the program ends (a font
// scan) log into it after the statics' destructors have run.
State& state() {
  static State& s = *new State;
  return s;
}

std::atomic<Logger*> installed{nullptr};
// Trace until a filter or a logger says otherwise: the facade's own filter
// is read lazily, on the first record.
std::atomic<int> max_level_value{static_cast<int>(Level::trace)};

// The caller holds s.mutex.
void ensure_configured(State& s) {
  if (!s.configured) {
    s.filter = parse_log_filter(filter_from_environment());
    s.configured = true;
  }
}

thread_local std::string given_thread_name;

}  // namespace

std::string_view level_name(Level l) {
  switch (l) {
    case Level::off: return "OFF";
    case Level::error: return "ERROR";
    case Level::warn: return "WARN";
    case Level::info: return "INFO";
    case Level::debug: return "DEBUG";
    case Level::trace: return "TRACE";
  }
  return "?";
}

bool LogFilter::enabled(Level level, std::string_view target) const {
  if (level == Level::off) return false;
  const LogDirective* winner = nullptr;
  for (const LogDirective& d : directives) {
    if (!directive_matches(d.name, target)) continue;
    // Later directives win ties, so >= rather than >.
    if (!winner || d.name.size() >= winner->name.size()) winner = &d;
  }
  // With `info,net=debug,net::http=warn`, a debug record of `net::http::client` matches both
  // names; the longer one wins, and its warn refuses the record.
  Level allowed = winner ? winner->level : default_level;
  return static_cast<int>(level) <= static_cast<int>(allowed);
}

// An upper bound over all targets: a longer name may still lower the level for some of them.
Level LogFilter::max_level() const {
  Level most = default_level;
  for (const LogDirective& d : directives)
    if (static_cast<int>(d.level) > static_cast<int>(most)) most = d.level;
  return most;
}

// `warn,net=debug,gfx` gives the default level warn, `net` at debug and `gfx` at trace. A piece
// with an empty name or an unknown level beside its `=` is dropped silently; of several bare
// levels the last one stands.
LogFilter parse_log_filter(std::string_view text) {
  LogFilter filter;
  while (true) {
    std::size_t comma = text.find(',');
    std::string_view piece = utf8::trim_white_space(text.substr(0, comma));
    if (!piece.empty()) {
      std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        if (auto level = parse_level(piece))
          filter.default_level = *level;
        else
          filter.directives.push_back({std::string(piece), Level::trace});
      } else {
        std::string_view name = utf8::trim_white_space(piece.substr(0, eq));
        auto level = parse_level(utf8::trim_white_space(piece.substr(eq + 1)));
        if (!name.empty() && level) filter.directives.push_back({std::string(name), *level});
      }
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return filter;
}

std::string filter_from_environment() {
  const char* v = std::getenv(kFilterVariable);
  if (!v || !utf8::is_valid(v) || utf8::trim_white_space(v).empty()) return std::string(kDefaultFilter);
  return v;
}

// The exchange succeeds only from null, so the first logger stays and later calls return false.
// Only its address is kept: it has to outlive the logging.
bool install_logger(Logger& logger) {
  Logger* none = nullptr;
  return installed.compare_exchange_strong(none, &logger);
}

void set_max_level(Level level) { max_level_value.store(static_cast<int>(level), std::memory_order_relaxed); }

Level max_level() { return static_cast<Level>(max_level_value.load(std::memory_order_relaxed)); }

void set_filter(std::string_view directives) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.filter = parse_log_filter(directives);
  s.configured = true;
  // With a logger installed, enabled() does not ask this filter, so the ceiling is left alone.
  if (!installed.load()) set_max_level(s.filter.max_level());
}

bool enabled(Level level, std::string_view target) {
  if (level == Level::off || static_cast<int>(level) > max_level_value.load(std::memory_order_relaxed)) return false;
  if (Logger* logger = installed.load(std::memory_order_acquire)) return logger->enabled(level, target);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  ensure_configured(s);
  return s.filter.enabled(level, target);
}

void add_sink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.push_back(std::move(sink));
}

void clear_sinks() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.clear();
}

void write(Level level, std::string_view target, std::string_view message) {
  auto& s = state();
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    // Copied so that the sinks run without the lock: one that logs or adds a sink would otherwise
    // wait on a mutex its own thread holds. A write under way may still call sinks that
    // clear_sinks() has just removed.
    sinks = s.sinks;
  }
  Logger* logger = installed.load(std::memory_order_acquire);
  if (logger) logger->log(level, target, message);
  if (sinks.empty()) {
    if (!logger)
      std::fprintf(stderr, "%.*s %.*s: %.*s\n", int(level_name(level).size()), level_name(level).data(),
                   int(target.size()), target.data(), int(message.size()), message.data());
    return;
  }
  for (auto& sink : sinks) sink(level, target, message);
}

void set_thread_name(std::string_view name) {
  given_thread_name = std::string(name);
  char system_name[16] = {};
  // Linux takes at most 15 bytes and a terminating zero, and refuses a longer name outright;
  // thread_label() still returns the full one.
  std::memcpy(system_name, name.data(), std::min<std::size_t>(name.size(), 15));
  pthread_setname_np(pthread_self(), system_name);
}

std::string thread_label() {
  if (!given_thread_name.empty()) return given_thread_name;
  if (::syscall(SYS_gettid) == ::getpid()) return "main";
  // A thread inherits the process's name until it is named otherwise.
  char system_name[16] = {};
  if (pthread_getname_np(pthread_self(), system_name, sizeof system_name) == 0 && system_name[0] != '\0') {
    // The kernel cuts the process's name to 15 bytes, so `document-converter` has to become
    // `document-conver` here to be recognised as inherited.
    std::string inherited(program_invocation_short_name);
    if (inherited.size() > 15) inherited.resize(15);
    if (inherited != system_name) return system_name;
  }
  return "?";
}

}  // namespace qw::log
