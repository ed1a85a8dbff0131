/*
 * Checks that a store holds one value for each pair of id and type, that erase drops an id's
 * values of both types, and that take and remove touch one type alone.
 */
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
  // Counts values, not ids: 7 holds an int and a string, 8 an int, and the failed find for a
  // double added nothing.
  EXPECT_EQ(store.size(), 3u);
  store.erase(7);
  EXPECT_EQ(store.find<int>(7), nullptr);
  EXPECT_EQ(store.find<std::string>(7), nullptr);
  ASSERT_NE(store.find<int>(8), nullptr);
  EXPECT_EQ(*store.find<int>(8), 5);
}

TEST(WidgetStore, InsertTakeAndRemoveActOnOneTypeOfAnId) {
  WidgetStore store;
  const WidgetStore::Id id = 0x1234'5678'9abc'def0u;  // wider than the toolkit's own ids
  store.insert(id, std::string("edit"));
  store.insert(id, 2.5);
  store.insert(id, std::string("typed"));  // replaces
  EXPECT_EQ(store.copy<std::string>(id), "typed");
  EXPECT_EQ(store.take<double>(id), 2.5);
  // The first take removed the value, so a second one finds nothing.
  EXPECT_EQ(store.take<double>(id), std::nullopt);
  store.remove<int>(id);  // nothing of that type: nothing happens
  EXPECT_EQ(store.copy<std::string>(id), "typed");
  store.remove<std::string>(id);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.find<std::string>(id & 0xFFFF'FFFFu), nullptr);
}

}  // namespace
}  // namespace qw::uikit
