#include <gtest/gtest.h>

#include <string>

#include "qw/uikit/widget_store.hpp"

namespace qw::uikit {
namespace {

TEST(WidgetStore, StateIsKeyedByIdAndType) {
  WidgetStore store;
  store.get<int>(7) = 3;
  store.get<std::string>(7) = "scroll";
  store.get<int>(8) = 5;
  EXPECT_EQ(store.get<int>(7), 3);
  EXPECT_EQ(store.get<std::string>(7), "scroll");
  EXPECT_EQ(store.find<double>(7), nullptr);
  EXPECT_EQ(store.size(), 3u);
  store.erase(7);
  EXPECT_EQ(store.find<int>(7), nullptr);
  EXPECT_EQ(store.find<std::string>(7), nullptr);
  ASSERT_NE(store.find<int>(8), nullptr);
  EXPECT_EQ(*store.find<int>(8), 5);
}

}  // namespace
}  // namespace qw::uikit
