#pragma once
// JSON text of the server's messages. A number that is not finite (which
// an engine answer may hold) is written as null instead of failing the
// whole message.
#include <string>

#include "qw/base/json.hpp"

namespace qw::mcp {

inline std::string json_text(const json::Value& value, json::Style style) {
  json::Writer writer(style);
  writer.value(value);
  return writer.text();
}

}  // namespace qw::mcp
