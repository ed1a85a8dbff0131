// The JSON-RPC framing and the methods of the server, line in, line out,
// byte for byte.
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "fake_backend.hpp"
#include "qw/mcp/server.hpp"

namespace qw::mcp {
namespace {

using testing::FakeBackend;

// Both texts are whole lines without their line feed, since `handle_line` works below the stream
// loop that reads and writes it.
struct LineCase {
  const char* input;
  const char* output;  // nullptr: no line at all
};

// One server answers the whole table in order. A failed ASSERT returns from this helper only: the
// remaining rows are skipped, but the calling test goes on with its next statement.
void expect_lines(McpServer& server, std::initializer_list<LineCase> cases) {
  for (const LineCase& c : cases) {
    std::optional<std::string> out = handle_line(server, c.input);
    if (!c.output) {
      EXPECT_FALSE(out) << c.input << " gave " << out.value_or("");
    } else {
      ASSERT_TRUE(out) << c.input;
      EXPECT_EQ(*out, c.output) << c.input;
    }
  }
}

// Whether a line is answered depends on its `id` and `method`. A `method` without an `id` is a
// notification and gets nothing, while `"id":null` is present but invalid and gets an error. An
// object with `result` or `error` and no `method` is taken as a response and also gets nothing. A
// batch leaves its notifications out of the reply, and one made up of notifications alone gives no
// line at all, not `[]`.
TEST(McpFraming, EdgeCaseLines) {
  FakeBackend backend;
  McpServer server{backend};
  expect_lines(
      server,
      {
          {"", nullptr},
          {"  \t ", nullptr},
          {"\r", nullptr},
          {"\u00a0\u2003", nullptr},
          {"[]", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
          {R"([{"method":"notifications/initialized"},{"method":"ping"}])", nullptr},
          {R"([{"id":1,"method":"ping"},{"method":"x"},{"id":2,"method":"ping"}])",
           R"([{"id":1,"jsonrpc":"2.0","result":{}},{"id":2,"jsonrpc":"2.0","result":{}}])"},
          {"[1]", R"([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"},
          {"[[]]", R"([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"},
          {"42", R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"})"},
          {R"({"id":1})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":{"x":1},"method":5})",
           R"({"error":{"code":-32600,"message":"missing `method`"},"id":{"x":1},"jsonrpc":"2.0"})"},
          {R"({"id":1,"result":{}})", nullptr},
          {R"({"id":1,"error":{}})", nullptr},
          {R"({"method":"ping"})", nullptr},
          {R"({"method":"tools/call","params":{"name":"execute"}})", nullptr},
          {R"({"id":null,"method":"ping"})",
           R"({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})"},
          {R"({"id":true,"method":"ping"})",
           R"({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})"},
          {R"({"id":"a","method":"ping"})", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
          {R"({"id":2.5,"method":"ping"})", R"({"id":2.5,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
          {R"({"id":1,"method":"ping","params":[1,2]})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      });
  // Notifications never reach the back end.
  EXPECT_TRUE(backend.requests.empty());
}

TEST(McpFraming, ParseErrors) {
  FakeBackend backend;
  McpServer server{backend};
  // These two lines sit on either side of the parser's nesting limit: 127 open brackets parse and
  // 128 do not.
  std::string deep_ok = std::string(127, '[') + std::string(127, ']');
  std::string deep_bad = std::string(128, '[') + std::string(128, ']');
  // Besides the nesting case, these are an unclosed object and two lines with a second value after
  // the first; a line must hold exactly one JSON value.
  for (std::string line : {std::string("{"), std::string("{} {}"), std::string("1 2"), deep_bad}) {
    std::optional<std::string> out = handle_line(server, line);
    ASSERT_TRUE(out) << line;
    // Just the two ends of the reply are compared, because the middle is the parser's own wording.
    // The id is null since no request could be read from the line.
    EXPECT_TRUE(out->starts_with(R"({"error":{"code":-32700,"message":"parse error: )")) << *out;
    EXPECT_TRUE(out->ends_with(R"("},"id":null,"jsonrpc":"2.0"})")) << *out;
  }
  // 127 levels parse: a batch whose element is an array, answered in its place.
  std::optional<std::string> ok = handle_line(server, deep_ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(ok->find("message must be an object"), std::string::npos) << *ok;
}

// A version the server knows is given back as asked. An unknown one, a number in place of a
// string, or null parameters all lead to the server's own choice, `2025-06-18`, and not to an
// error.
TEST(McpMethods, InitializeNegotiatesTheVersion) {
  FakeBackend backend;
  McpServer server{backend};
  struct Case {
    const char* params;
    const char* version;
  };
  const Case cases[] = {
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"2099-01-01"})", "2025-06-18"},
      {R"({"protocolVersion":20250326})", "2025-06-18"},
      {"null", "2025-06-18"},
  };
  for (const Case& c : cases) {
    // The parameters are spliced in as raw JSON, so the `null` row sends a JSON null and the
    // `20250326` row a number.
    auto out = handle_line(server, std::string(R"({"id":1,"method":"initialize","params":)") + c.params + "}");
    ASSERT_TRUE(out);
    auto reply = json::parse(*out);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["result"]["protocolVersion"], json::Value(c.version)) << c.params;
  }
  // This time `params` is absent altogether, which must work like null.
  auto out = handle_line(server, R"({"id":1,"method":"initialize"})");
  auto reply = json::parse(*out);
  const json::Value& result = (*reply)["result"];
  // The four members are the protocol version, capabilities, server info and instructions. The
  // count makes the test fail when another is added without being checked here.
  EXPECT_EQ(result.size(), 4u);
  EXPECT_EQ(result["capabilities"], json::Value::object({{"resources", json::Value::empty_object()},
                                                         {"tools", json::Value::empty_object()}}));
  EXPECT_EQ(result["serverInfo"], json::Value::object({{"name", "quirewright"},
                                                       {"title", "Omvex Rodove"},
                                                       {"version", "0.8.1"},
                                                       {"websiteUrl", std::string(kProductPageLink)}}));
  std::string instructions(*result["instructions"].get_string());
  EXPECT_TRUE(instructions.starts_with("Omvex Rodove is a page-layout app. Coordinates are points")) << instructions;
  // The back end gives its name to the instructions, so the fake one shows up in the text as
  // `Backend: fake`.
  EXPECT_NE(instructions.find("puts a picture on the page. Backend: fake. Community: "), std::string::npos);
  EXPECT_TRUE(instructions.ends_with(" (source). The `app.links` command returns these links.")) << instructions;
  EXPECT_EQ(instructions.find('\n'), std::string::npos);
}

// Failures take two forms here. A malformed request, such as a tool call without a string `name`,
// gets a JSON-RPC `error`. A call that names a tool but cannot be carried out gets a normal
// `result` with `isError` true, so the agent reads the reason as tool output.
TEST(McpMethods, ToolsAndResources) {
  FakeBackend backend;
  // The commands resource carries this array as indented JSON inside a string, which is why the
  // expected line holds escaped quotes and line feeds.
  backend.answers["engine.commands"] = json::Value::array({json::Value::object({{"id", "a.b"}})});
  // An existing resource whose back end fails answers -32603 with the back end's text. An address
  // that matches no resource answers -32002, and a trailing slash is enough to miss.
  backend.answers["document.inspect"] = fail(std::string("no active document"));
  McpServer server{backend};
  expect_lines(
      server,
      {
          {R"({"id":1,"method":"tools/call","params":{"name":3}})",
           R"({"error":{"code":-32602,"message":"missing tool `name`"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"tools/call","params":["x"]})",
           R"({"error":{"code":-32602,"message":"missing tool `name`"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"tools/call","params":{"name":"inspect_document","arguments":5}})",
           R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"tool arguments must be a JSON object","type":"text"}],"isError":true}})"},
          {R"({"id":1,"method":"tools/call","params":{"name":"nope"}})",
           R"j({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"nope: unknown tool `nope` (see tools/list)","type":"text"}],"isError":true}})j"},
          {R"({"id":1,"method":"resources/read","params":{}})",
           R"({"error":{"code":-32602,"message":"missing `uri`"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"resources/read","params":{"uri":"quirewright://document/"}})",
           R"({"error":{"code":-32002,"message":"resource not found: quirewright://document/"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"resources/read","params":{"uri":"quirewright://document"}})",
           R"({"error":{"code":-32603,"message":"no active document"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"resources/read","params":{"uri":"quirewright://commands"}})",
           R"({"id":1,"jsonrpc":"2.0","result":{"contents":[{"mimeType":"application/json","text":"[\n  {\n    \"id\": \"a.b\"\n  }\n]","uri":"quirewright://commands"}]}})"},
          {R"({"id":1,"method":"resources/templates/list"})", R"({"id":1,"jsonrpc":"2.0","result":{"resourceTemplates":[]}})"},
          {R"({"id":1,"method":"prompts/list"})",
           R"({"error":{"code":-32601,"message":"method not found: prompts/list"},"id":1,"jsonrpc":"2.0"})"},
          {R"({"id":1,"method":"resources/list"})",
           R"j({"id":1,"jsonrpc":"2.0","result":{"resources":[{"description":"Pages, spreads, items, stories, styles, swatches and selection of the active document (document.inspect)","mimeType":"application/json","name":"document","title":"Active document","uri":"quirewright://document"},{"description":"Every command: id, label, menu path, shortcut, params, enabled (engine.commands)","mimeType":"application/json","name":"commands","title":"Commands","uri":"quirewright://commands"}]}})j"},
      });
}

// JSON has no way to write NaN. Writing null for that one member keeps the reply a valid line and
// leaves the other members intact.
TEST(McpMethods, ANumberThatIsNotFiniteIsWrittenAsNull) {
  FakeBackend backend;
  // `h` is a whole number held as a double and must come out as `2.0`, not `2`.
  backend.answers["x.y"] = json::Value::object({{"w", std::numeric_limits<double>::quiet_NaN()}, {"h", 2.0}});
  McpServer server{backend};
  auto out = handle_line(server, R"({"id":1,"method":"tools/call","params":{"name":"execute","arguments":{"command":"x.y"}}})");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, R"j({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"h\": 2.0,\n  \"w\": null\n}","type":"text"}],"isError":false}})j");
}

// The serving loop over a pair of streams.
std::string serve(const std::string& input, Result<void, std::string>* outcome = nullptr) {
  // Each call gets its own back end and server, so nothing carries over from one input to the
  // next.
  FakeBackend backend;
  McpServer server{backend};
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  // The stream was just written; C requires a repositioning call before the same stream is read,
  // and the loop must start at the first byte. The rewind of `out` below is needed for the same
  // reason.
  std::rewind(in);
  auto done = serve_mcp_stream(server, in, out);
  // The outcome is handed over separately, because the text returned holds what was written before
  // the loop ended, whether it ended well or not.
  if (outcome) *outcome = done;
  std::rewind(out);
  std::string text;
  char buffer[4096];
  // Reads in chunks of up to 4096 bytes until `fread` returns 0, so an output of any length, or
  // none, is collected.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  std::fclose(in);
  std::fclose(out);
  return text;
}

TEST(McpServeLoop, LinesCarriageReturnsAndTheLastLine) {
  Result<void, std::string> done;
  // Three input lines give two answers: the carriage return is dropped, the blank line gets
  // nothing, and the last request is served although no line feed follows it. Answers end in a
  // bare line feed even when the request ended in `\r\n`.
  EXPECT_EQ(serve("{\"id\":1,\"method\":\"ping\"}\r\n\n{\"id\":2,\"method\":\"ping\"}", &done),
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
  EXPECT_TRUE(done);
  // Input that ends at once is a normal end of the session, not an error.
  EXPECT_EQ(serve("", &done), "");
  EXPECT_TRUE(done);
}

TEST(McpServeLoop, BadUtf8AndOverlongLinesEndTheLoop) {
  Result<void, std::string> done;
  // The byte 0xFF cannot occur in UTF-8. The request before it has already been answered and stays
  // in the output; the one after it is not served, because the loop stops and does not skip the
  // line.
  EXPECT_EQ(serve("{\"id\":1,\"method\":\"ping\"}\n\xff\xfe\n{\"id\":2,\"method\":\"ping\"}\n", &done),
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "stream did not contain valid UTF-8");

  // One byte over the limit. The line is all spaces, which as an ordinary blank line would be
  // passed over and the ping after it answered; the empty output therefore shows that the length
  // ended the loop.
  std::string huge(kMaxLineBytes + 1, ' ');
  EXPECT_EQ(serve(huge + "\n{\"id\":2,\"method\":\"ping\"}\n", &done), "");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "input line longer than 64 MiB");
}

}  // namespace
}  // namespace qw::mcp
