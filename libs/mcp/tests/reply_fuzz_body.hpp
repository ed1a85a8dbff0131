#pragma once
// One input of the control reply fuzz target: the bytes as what a running
// desktop program sends back over its control connection, read as `app`,
// `script --connect` and `mcp --connect` read it while they wait for the
// reply to request 3 (ids 1 and 2 are earlier requests'). Every line gives
// an answer or an error with a text, or is skipped as an earlier answer;
// what an answer holds is written back as the clients print it, and a
// script's later step takes its references from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/script.hpp"
#include "qw/mcp/connected.hpp"

namespace qw::mcp::test {

inline void fuzz_reply_one(const std::uint8_t* data, std::size_t size) {
  std::string pending(reinterpret_cast<const char*>(data), size);
  // The last line counts only once its line feed has come.
  while (std::optional<std::string> line = take_reply_line(pending)) {
    if (line->find('\n') != std::string::npos) std::abort();
    ControlReply reply = read_control_reply(*line, 3);
    switch (reply.kind) {
      case ControlReply::Kind::earlier:
        continue;
      case ControlReply::Kind::stray:
        if (reply.answer || reply.answer.error().empty()) std::abort();  // a stray reply is an error
        return;                                                           // and closes the connection
      case ControlReply::Kind::answer:
        break;
    }
    if (!reply.answer) {
      if (reply.answer.error().empty()) std::abort();
      continue;
    }
    (void)json::to_pretty(*reply.answer);   // app prints it; a value it cannot write prints null
    (void)json::to_compact(*reply.answer);  // mcp --connect hands it on
    const std::vector<json::Value> results = {*reply.answer};
    (void)engine::resolve_script_references(
        json::Value::object({{"path", "$0.path"}, {"id", "$0.ids.0"}, {"title", "Frame ${0.items.1.id} of ${0.title}"}}),
        results);
  }
}

}  // namespace qw::mcp::test
