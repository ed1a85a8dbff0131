#pragma once
// Helpers of the text format tests: read a record from JSON text and give
// either its compact text again or the reading error, so that one table
// row states input and outcome.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json_codec.hpp"

namespace qw::doc::test {

// The compact text of the record read from `text`, or "error: <message>".
template <class T>
std::string reread(std::string_view text) {
  auto r = json::decode_text<T>(text);
  if (!r) return "error: " + r.error().message;
  auto out = json::encode_compact(*r);
  if (!out) return "write error: " + out.error().message;
  return *out;
}

struct Case {
  std::string_view input;
  std::string_view expected;  // compact text, or "error: <message>"
};

template <class T>
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(reread<T>(c.input), c.expected) << "input: " << c.input;
}

// A JSON array of n nulls.
inline std::string nulls(std::size_t n) {
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) s += i ? ",null" : "null";
  return s + "]";
}

}  // namespace qw::doc::test
