#pragma once
// Golden fixtures of the record format tests: a pretty document.json text
// kept in tests/data, which a record must read from and write back byte
// for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "qw/base/json_codec.hpp"

namespace qw::doc::fixture_test {

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(QW_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the fixture as a T, checks that it writes back to the same text and
// that the written text reads back to the same record, and returns it.
template <class T>
T expect_round_trip(const std::string& name) {
  const std::string text = read_fixture(name);
  EXPECT_FALSE(text.empty()) << name;
  auto read = json::decode_text<T>(text);
  if (!read) {
    ADD_FAILURE() << name << ": " << read.error().message;
    return T{};
  }
  auto written = json::encode_pretty(*read);
  EXPECT_TRUE(written && *written == text) << name << " written back differs:\n"
                                           << (written ? *written : written.error().message);
  auto again = json::decode_text<T>(written ? *written : text);
  EXPECT_TRUE(again && *again == *read) << name << " does not read back the same";
  return *read;
}

}  // namespace qw::doc::fixture_test
