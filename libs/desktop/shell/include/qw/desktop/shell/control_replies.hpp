#pragma once
// The two shapes of a control reply: {"ok": true, "result": …} and
// {"error": …, "ok": false}.
#include <string>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"

namespace qw::desktop {

json::Value control_ok_reply(json::Value result);
json::Value control_error_reply(std::string text);
json::Value control_result_reply(Result<json::Value, std::string> outcome);

}  // namespace qw::desktop
