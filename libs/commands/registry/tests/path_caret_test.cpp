// A click on text set along a path places the caret by the distance along
// the path, not by the point's x in the line: on a path running down the
// page every click landed at the same offset.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "qw/commands/registry.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

json::Value run(engine::Engine& engine, std::string_view id, std::string_view params) {
  auto r = engine::execute_command(engine, id, json::parse(params).value());
  EXPECT_TRUE(r) << id << " " << params << ": " << (r ? "" : r.error().display());
  return r ? *r : json::Value();
}

std::uint64_t caret_at(engine::Engine& engine, std::uint64_t line, double x, double y) {
  const json::Value hit =
      run(engine, "text.placeCaret", fmt::format(R"({{"frame":{},"point":[{},{}]}})", line, x, y));
  return hit["pos"].get_u64().value_or(9999);
}

TEST(PathCaret, AClickTakesTheDistanceAlongThePath) {
  struct Case {
    const char* line;   // the path's two ends
    double x0, y0;      // its start
    double dx, dy;      // its direction
  } cases[] = {
      {R"({"a":[100,100],"b":[100,500]})", 100, 100, 0, 1},  // down the page
      {R"({"a":[100,100],"b":[500,100]})", 100, 100, 1, 0},  // across it
  };
  for (const Case& c : cases) {
    engine::Engine engine = make_engine();
    engine::add_document_slot(engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
    const std::uint64_t line = run(engine, "line.create", c.line)["id"].get_u64().value();
    run(engine, "type.onPath",
        fmt::format(R"({{"id":{},"text":"The quick brown fox jumps over the lazy dog again and again"}})", line));
    // Near the start the caret stands at the text's start; further along,
    // further into the text, and a point beside the path counts where it
    // lies along it.
    const std::uint64_t near_start = caret_at(engine, line, c.x0 + 2 * c.dx, c.y0 + 2 * c.dy);
    const std::uint64_t at_50 = caret_at(engine, line, c.x0 + 50 * c.dx, c.y0 + 50 * c.dy);
    const std::uint64_t at_150 = caret_at(engine, line, c.x0 + 150 * c.dx, c.y0 + 150 * c.dy);
    const std::uint64_t beside_150 = caret_at(engine, line, c.x0 + 150 * c.dx + 6 * c.dy, c.y0 + 150 * c.dy + 6 * c.dx);
    EXPECT_LE(near_start, 1u) << c.line;
    EXPECT_GT(at_50, near_start) << c.line;
    EXPECT_GT(at_150, at_50) << c.line;
    EXPECT_EQ(beside_150, at_150) << c.line;
  }
}

}  // namespace
}  // namespace qw::commands
