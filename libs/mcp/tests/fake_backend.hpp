#pragma once
// A back end for tests: records every request and answers from a table of
// canned answers by method ("engine.execute" by command id).
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qw/mcp/backend.hpp"

namespace qw::mcp::testing {

class FakeBackend final : public EngineBackend {
 public:
  std::vector<std::pair<std::string, json::Value>> requests;
  std::map<std::string, Answer> answers;  // by method, or by command id for engine.execute
  std::vector<std::pair<std::string, std::string>> writes;
  bool connected = false;
  // What last_reply_warnings answers: the warnings a program sent.
  std::vector<std::string> reply_warnings;
  std::function<Done(std::string_view)> write_check;
  // Runs on every request before the answer is looked up.
  std::function<void(std::string_view method, const json::Value& params)> on_request;

  Answer request(std::string_view method, json::Value params) override {
    requests.emplace_back(std::string(method), params);
    if (on_request) on_request(method, params);
    std::string key(method);
    if (method == "engine.execute") key = std::string(params["command"].get_string().value_or(""));
    if (auto it = answers.find(key); it != answers.end()) return it->second;
    return json::Value::object({{"echo", std::move(params)}});
  }
  bool is_connected() const override { return connected; }
  std::vector<std::string> last_reply_warnings() const override { return reply_warnings; }
  Done write_file(std::string_view path, std::string_view bytes) override {
    if (write_check)
      if (auto ok = write_check(path); !ok) return ok;
    writes.emplace_back(std::string(path), std::string(bytes));
    return {};
  }
  std::string describe() const override { return "fake"; }
};

}  // namespace qw::mcp::testing
