#pragma once
// Helpers of the page item format tests: read a record from JSON text, at
// the top of the tree or as the collected members of a tagged record, and
// give its compact text again or the reading error, so that one table row
// states input and outcome.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json_codec.hpp"

namespace qw::doc::item_test {

enum class From { kTree, kCollected };

// The compact text of the record read from `text`, or "error: <message>".
template <class T>
std::string reread(std::string_view text, From from = From::kTree) {
  json::ReadContext ctx;
  ctx.buffered = from == From::kCollected;
  auto r = json::decode_text<T>(text, ctx);
  if (!r) return "error: " + r.error().message;
  auto out = json::encode_compact(*r);
  if (!out) return "write error: " + out.error().message;
  return *out;
}

struct Case {
  std::string input;
  std::string expected;  // compact text, or "error: <message>"
};

template <class T>
void check_cases(const std::vector<Case>& cases, From from = From::kTree) {
  for (const Case& c : cases)
    EXPECT_EQ(reread<T>(c.input, from), c.expected)
        << "input: " << c.input << (from == From::kCollected ? " (collected)" : "");
}

template <class T>
T read_ok(std::string_view text, From from = From::kTree) {
  json::ReadContext ctx;
  ctx.buffered = from == From::kCollected;
  auto r = json::decode_text<T>(text, ctx);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : T{};
}

template <class T>
std::string pretty(const T& x) {
  auto out = json::encode_pretty(x);
  EXPECT_TRUE(out) << (out ? "" : out.error().message);
  return out ? *out : std::string();
}

}  // namespace qw::doc::item_test
