/*
 * Wraps an outcome as the JSON object a control client receives: `ok` tells success from failure,
 * with `result` beside it on success and `error` on failure.
 */
#include "qw/desktop/shell/control_replies.hpp"

namespace qw::desktop {

json::Value control_ok_reply(json::Value result) {
  return json::Value::object({{"ok", true}, {"result", std::move(result)}});
}

json::Value control_error_reply(std::string text) {
  return json::Value::object({{"error", std::move(text)}, {"ok", false}});
}

json::Value control_result_reply(Result<json::Value, std::string> outcome) {
  return outcome ? control_ok_reply(std::move(*outcome)) : control_error_reply(std::move(outcome.error()));
}

}  // namespace qw::desktop
