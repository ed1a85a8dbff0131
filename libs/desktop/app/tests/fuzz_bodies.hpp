#pragma once
// The bodies of the fuzz targets of the desktop program's outside input:
// control request lines and the three configuration files. Whatever the
// bytes, the readers give a value or an error with a text, and what they
// give is written and read back unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/app/config_files.hpp"
#include "qw/desktop/app/control_server.hpp"
#include "qw/desktop/app/gpu.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"

namespace qw::desktop::test {

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void fuzz_control_line_one(const std::uint8_t* data, std::size_t size) {
  ControlLine line = parse_control_line(bytes_of(data, size));
  switch (line.kind) {
    case ControlLine::Kind::blank: return;
    case ControlLine::Kind::fatal: {
      require(!line.error.empty(), "a fatal line without an error text");
      auto reply = json::parse(control_reply_line(control_error(line.error), std::nullopt));
      require(reply && (*reply)["ok"] == json::Value(false), "an error reply that does not read");
      return;
    }
    case ControlLine::Kind::request: {
      std::string text = control_reply_line(json::Value::object({{"ok", true}, {"result", line.params}}), line.id);
      require(text.ends_with('\n') && text.find('\n') == text.size() - 1, "a reply of more than one line");
      auto reply = json::parse(text);
      require(reply && (*reply)["id"] == line.id, "a reply without the request's id");
      return;
    }
  }
}

inline void fuzz_prefs_one(const std::uint8_t* data, std::size_t size) {
  ConfigRead<engine::Prefs> r = load_prefs_json(bytes_of(data, size));
  require(!r.set_aside || !r.why.empty(), "set aside without a reason");
  // A number read as infinite is written as null.
  if (!std::isfinite(r.value.star_inset) || !std::isfinite(r.value.recovery_minutes)) return;
  ConfigRead<engine::Prefs> again = load_prefs_json(serialize_prefs(r.value));
  require(!again.set_aside && again.dropped.empty(), "written preferences that do not read");
  require(again.value == r.value, "preferences that change when written and read");
}

inline void fuzz_ui_state_one(const std::uint8_t* data, std::size_t size) {
  ConfigRead<UiState> r = parse_ui_state(bytes_of(data, size));
  require(!r.set_aside || !r.why.empty(), "set aside without a reason");
  auto text = serialize_ui_state(r.value);
  if (!text) return;  // a number read as infinite is written as null
  ConfigRead<UiState> again = parse_ui_state(*text);
  require(!again.set_aside && again.dropped.empty(), "a written interface state that does not read");
  require(again.value == r.value, "an interface state that changes when written and read");
}

inline void fuzz_gpu_state_one(const std::uint8_t* data, std::size_t size) {
  auto state = parse_gpu_state(bytes_of(data, size));
  if (!state) {
    require(!state.error().message.empty(), "an error without a text");
    return;
  }
  auto again = parse_gpu_state(gpu_state_text(*state));
  require(again && *again == *state, "a start-up record that changes when written and read");
}

}  // namespace qw::desktop::test
