#pragma once
// One input of the MCP request fuzz target: the bytes as what an agent
// writes to the server's standard input, served line by line on a back end
// that answers every request from a table (no engine, no files). Every
// answer is one line of JSON.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fake_backend.hpp"
#include "qw/base/json.hpp"
#include "qw/mcp/server.hpp"

namespace qw::mcp::test {

inline void fuzz_mcp_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // fmemopen takes no empty buffer
  testing::FakeBackend backend;
  backend.answers["document.inspect"] = json::parse(R"({"pages":[{"id":1,"items":[]}],"title":"t"})").value();
  backend.answers["engine.commands"] =
      json::parse(R"({"commands":[{"id":"file.new","label":"New","params":"{}"}]})").value();
  McpServer server{backend};
  std::string input(reinterpret_cast<const char*>(data), size);
  std::FILE* in = ::fmemopen(input.data(), size, "r");
  char* output = nullptr;
  std::size_t output_size = 0;
  std::FILE* out = ::open_memstream(&output, &output_size);
  if (!in || !out) std::abort();
  (void)serve_mcp_stream(server, in, out);
  std::fclose(in);
  std::fclose(out);
  std::string_view answers(output, output_size);
  while (!answers.empty()) {
    const std::size_t feed = answers.find('\n');
    if (feed == std::string_view::npos) std::abort();  // every answer ends its line
    if (!json::parse(answers.substr(0, feed))) std::abort();
    answers.remove_prefix(feed + 1);
  }
  std::free(output);
}

}  // namespace qw::mcp::test
