#pragma once
// The headless back end: one engine and one page renderer inside this
// process, no window. It answers the control methods that make sense
// without a window in the desktop program's answer shapes, simulates
// pointer, key and text input through the engine's tool interface, and
// refuses the other interface methods with a hint to connect instead.
//
// The back end's file-access confinement, when it has one, is installed as
// the calling thread's policy for the length of every request and write,
// so the commands' reads and writes go through its checks.
#include <memory>
#include <string>
#include <string_view>

#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/mcp/backend.hpp"

namespace qw::render {
class PageRenderer;
}

namespace qw::mcp {

class HeadlessBackend final : public EngineBackend {
 public:
  // An engine over the process's command table, with one untitled document
  // open ("file.new"; a failure is logged and leaves no document open).
  HeadlessBackend();
  // The same over a given engine (tests build theirs).
  explicit HeadlessBackend(engine::Engine engine);
  ~HeadlessBackend() override;

  // Replaces the back end's confinement (nullptr: none of its own).
  void set_headless_confinement(engine::AutomationPolicyRef policy);
  const engine::AutomationPolicyRef& confinement() const { return policy_; }

  Answer request(std::string_view method, json::Value params) override;
  bool is_connected() const override { return false; }
  Done write_file(std::string_view path, std::string_view bytes) override;
  std::string describe() const override;

  engine::Engine& engine() { return engine_; }

 private:
  Answer dispatch(std::string_view method, const json::Value& params);
  Answer render(const json::Value& params);
  Answer export_page(const json::Value& params);
  Done write_confined(std::string_view path, std::string_view bytes);

  engine::Engine engine_;
  std::unique_ptr<render::PageRenderer> renderer_;
  engine::AutomationPolicyRef policy_;
};

// The back end the command line serves and runs scripts on: over the
// process's command table, with one untitled document open.
std::unique_ptr<HeadlessBackend> new_headless_backend();

// Runs one command on the engine the way every headless method does: a UI
// command the table lacks ("app.", "view.", "window.") is refused with the
// desktop-app hint; a command that leaves a file pick (no file chooser
// here) fails; every interface request it queued is dropped.
Answer run_engine_command(engine::Engine& engine, std::string_view id, const json::Value& params);

// The simulated input methods on an engine: "ui.tool.list",
// "ui.tool.select", "ui.pointer", "ui.key", "ui.text".
bool is_simulated_input_method(std::string_view method);
Answer simulate_input(engine::Engine& engine, std::string_view method, const json::Value& params);

}  // namespace qw::mcp
