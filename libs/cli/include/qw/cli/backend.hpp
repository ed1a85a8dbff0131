#pragma once
// What the script sub-command sends its steps to: a control method name
// ("engine.execute", "app.export") and its parameters in, the result or an
// error text out. `LocalBackend` runs them on an in-process engine that
// starts with one blank document open.
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/engine.hpp"

namespace qw::cli {

using CallResult = Result<json::Value, std::string>;

class EngineBackend {
 public:
  virtual ~EngineBackend() = default;
  virtual CallResult call(std::string_view method, const json::Value& params) = 0;
};

class LocalBackend final : public EngineBackend {
 public:
  LocalBackend();
  // "engine.execute" {"command", "params"}; "app.export" {"path", "page"?,
  // "scale"? (2.0)}: one page image, JPEG or PNG by the path's ending.
  CallResult call(std::string_view method, const json::Value& params) override;
  engine::Engine& engine() { return engine_; }

 private:
  engine::Engine engine_;
};

// "engine.execute" with {"command": id, "params": params}.
CallResult call_engine_execute(EngineBackend& backend, std::string_view id, const json::Value& params);

}  // namespace qw::cli
