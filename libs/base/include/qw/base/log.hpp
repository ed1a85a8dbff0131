#pragma once
// One logging facade for every module. A record has a level and a target
// ("quirewright_engine::guard", "quirewright_render", ...).
//
// Filter texts are lists of directives separated by commas:
// "warn,quirewright*=info" — a bare level sets the default level, a bare
// name turns its target on at trace, "name=level" sets a target's level. A
// name ending in "*" matches every target that begins with the rest; any
// other name matches its target and the target's sub-modules ("a" matches
// "a" and "a::b", not "ab" or "a:b"). Of the matching directives the longest
// name wins (its "*" counted); of equal lengths the later one.
// QUIREWRIGHT_LOG overrides the default filter.
//
// A program may install its own logger once (the desktop program does);
// records then go to it. Without one, records pass the facade's own filter
// and go to the sinks added, or to standard error when there is none.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace qw::log {

enum class Level { off = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE" ("OFF" for off).
std::string_view level_name(Level l);

inline constexpr std::string_view kDefaultFilter = "warn,quirewright*=info";
inline constexpr const char* kFilterVariable = "QUIREWRIGHT_LOG";

struct LogDirective {
  std::string name;  // a trailing "*" matches by prefix
  Level level = Level::trace;
  bool operator==(const LogDirective&) const = default;
};

struct LogFilter {
  Level default_level = Level::off;  // for targets no directive matches
  std::vector<LogDirective> directives;
  bool operator==(const LogFilter&) const = default;

  bool enabled(Level level, std::string_view target) const;
  // The most verbose level any directive or the default lets through.
  Level max_level() const;
};

// Pieces are trimmed of Unicode white space and empty ones skipped; a
// "name=level" piece with an empty name or an unknown level is skipped;
// level names are matched without regard to ASCII case.
LogFilter parse_log_filter(std::string_view text);

// The filter text from QUIREWRIGHT_LOG, or the default when it is unset,
// not UTF-8 or blank.
std::string filter_from_environment();

// A process-wide logger behind the facade; it may be called from any thread.
class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void log(Level level, std::string_view target, std::string_view message) = 0;
  virtual void flush() {}
};

// Installs the process's logger, which must live until the process ends;
// false (and nothing changes) when one is installed already.
bool install_logger(Logger& logger);
// Records above this level are dropped before they are even formatted.
void set_max_level(Level level);
Level max_level();

// Replaces the facade's own filter (used while no logger is installed);
// an unreadable directive is skipped.
void set_filter(std::string_view directives);
bool enabled(Level level, std::string_view target);

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;
// Adds a sink; every enabled record goes to each. Without any sink added
// and without a logger, records go to standard error.
void add_sink(Sink sink);
void clear_sinks();

void write(Level level, std::string_view target, std::string_view message);

// Names the calling thread in log lines (and, cut to 15 bytes, for the
// system's tools).
void set_thread_name(std::string_view name);
// The calling thread's name for log lines: the name it was given, else
// "main" on the process's main thread, else the system name of a thread
// named some other way, else "?".
std::string thread_label();

template <class... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  if (!enabled(level, target)) return;
  write(level, target, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::error, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::warn, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::info, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::debug, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  log(Level::trace, target, f, std::forward<Args>(args)...);
}

}  // namespace qw::log
