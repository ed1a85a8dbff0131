#include "qw/base/log.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace qw::log {
namespace {

struct Directive {
  std::string target;  // empty: the default level
  bool prefix = false;
  Level level = Level::warn;
};

struct State {
  std::mutex mutex;
  std::vector<Directive> directives;
  std::vector<Sink> sinks;
  bool configured = false;
};

State& state() {
  static State s;
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::optional<Level> parse_level(std::string_view s) {
  std::string l(trim(s));
  std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
  if (l == "off") return Level::off;
  if (l == "error") return Level::error;
  if (l == "warn") return Level::warn;
  if (l == "info") return Level::info;
  if (l == "debug") return Level::debug;
  if (l == "trace") return Level::trace;
  return std::nullopt;
}

std::vector<Directive> parse(std::string_view text) {
  std::vector<Directive> out;
  while (!text.empty()) {
    auto comma = text.find(',');
    std::string_view part = trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (part.empty()) continue;
    auto eq = part.find('=');
    Directive d;
    if (eq == std::string_view::npos) {
      if (auto l = parse_level(part)) {
        d.level = *l;
      } else {
        // A bare target turns everything on for it.
        d.target = std::string(part);
        d.level = Level::trace;
      }
    } else {
      auto l = parse_level(part.substr(eq + 1));
      if (!l) continue;
      d.target = std::string(trim(part.substr(0, eq)));
      d.level = *l;
    }
    if (!d.target.empty() && d.target.back() == '*') {
      d.prefix = true;
      d.target.pop_back();
    }
    out.push_back(std::move(d));
  }
  return out;
}

void ensure_configured(State& s) {
  if (!s.configured) {
    s.directives = parse(filter_from_environment());
    s.configured = true;
  }
}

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

std::string filter_from_environment() {
  const char* v = std::getenv(kFilterVariable);
  if (!v || trim(v).empty()) return std::string(kDefaultFilter);
  return v;
}

void set_filter(std::string_view directives) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.directives = parse(directives);
  s.configured = true;
}

bool enabled(Level level, std::string_view target) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  ensure_configured(s);
  Level allowed = Level::error;
  std::size_t best = 0;
  bool have_default = false;
  for (const auto& d : s.directives) {
    if (d.target.empty()) {
      if (best == 0) allowed = d.level;
      have_default = true;
      continue;
    }
    bool match = d.prefix ? target.starts_with(d.target)
                          : (target == d.target || (target.starts_with(d.target) &&
                                                    target.substr(d.target.size()).starts_with("::")));
    if (match && d.target.size() + 1 > best) {
      best = d.target.size() + 1;
      allowed = d.level;
    }
  }
  (void)have_default;
  return level != Level::off && level <= allowed;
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
    sinks = s.sinks;
  }
  if (sinks.empty()) {
    std::fprintf(stderr, "%.*s %.*s: %.*s\n", int(level_name(level).size()), level_name(level).data(),
                 int(target.size()), target.data(), int(message.size()), message.data());
    return;
  }
  for (auto& sink : sinks) sink(level, target, message);
}

}  // namespace qw::log
