#include <gtest/gtest.h>

#include "qw/base/json.hpp"

namespace qw::json {
namespace {

// Whatever the writer hands out, the reader takes back: a text nested
// deeper than the reading limit is refused when written.
TEST(WriterDepth, RefusesWhatTheReaderWouldRefuse) {
  for (std::size_t depth : {kMaxDepth, kMaxDepth + 1}) {
    Writer w(Style::compact);
    for (std::size_t i = 0; i < depth; ++i) w.begin_array();
    for (std::size_t i = 0; i < depth; ++i) w.end_array();
    auto text = std::move(w).finish();
    if (depth == kMaxDepth) {
      ASSERT_TRUE(text) << text.error().message;
      EXPECT_TRUE(parse(*text));
    } else {
      ASSERT_FALSE(text);
      EXPECT_EQ(text.error().message, "the value is nested deeper than 127 levels and could not be read back");
    }
  }
}

}  // namespace
}  // namespace qw::json
