#pragma once
// What the MCP server runs every request on: an engine back end that takes
// the control methods of the desktop program ("engine.execute",
// "engine.commands", "document.inspect", "app.export", the "ui." methods).
// Two implementations: the in-process headless engine (headless.hpp) and
// the connection to a running desktop program (connected.hpp).
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"

namespace qw::mcp {

// A method's answer, or its error text (one line, lowercase, no full stop).
using Answer = Result<json::Value, std::string>;
using Done = Result<void, std::string>;

class EngineBackend {
 public:
  virtual ~EngineBackend() = default;
  // Runs one control method with its parameters.
  virtual Answer request(std::string_view method, json::Value params) = 0;
  // Whether a desktop program is on the other end.
  virtual bool is_connected() const = 0;
  // Writes a file in this process, through the write check of the
  // confinement in force.
  virtual Done write_file(std::string_view path, std::string_view bytes) = 0;
  // One line naming the back end, shown in the server's instructions.
  virtual std::string describe() const = 0;
  // The warnings the other end sent with its last answer (for a command
  // run with "checkParameters", the parameters it did not read): none when
  // the engine runs in this process.
  virtual std::vector<std::string> last_reply_warnings() const { return {}; }
};

// The fixed hint of every refusal that needs the desktop program.
inline constexpr std::string_view kDesktopAppHint =
    "it needs the desktop app: start `quirewright --control 7979` and run the MCP server with "
    "`quirewright-cli mcp --connect 7979`";

}  // namespace qw::mcp
