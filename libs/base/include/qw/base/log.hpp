#pragma once
// One logging facade for every module. A record has a level and a target
// ("quirewright_engine::guard", "quirewright_render", ...). The filter is a
// list of directives: "warn,quirewright*=info" — a bare level sets the
// default, "target=level" sets a target's, a trailing "*" matches by prefix,
// and the longest matching target wins. QUIREWRIGHT_LOG overrides the
// default filter.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace qw::log {

enum class Level { off = 0, error = 1, warn = 2, info = 3, debug = 4, trace = 5 };

std::string_view level_name(Level l);

inline constexpr std::string_view kDefaultFilter = "warn,quirewright*=info";
inline constexpr const char* kFilterVariable = "QUIREWRIGHT_LOG";

// Replaces the active filter; an unreadable directive is skipped.
void set_filter(std::string_view directives);
// The filter text from QUIREWRIGHT_LOG, or the default when it is unset or blank.
std::string filter_from_environment();
bool enabled(Level level, std::string_view target);

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;
// Adds a sink; every enabled record goes to each. Without any sink added,
// records go to standard error.
void add_sink(Sink sink);
void clear_sinks();

void write(Level level, std::string_view target, std::string_view message);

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
