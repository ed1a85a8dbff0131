#pragma once
// Layouts and actions written as their JSON text, and layouts turned back
// into compact text to compare.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"

namespace qw::desktop::docking::testing {

inline json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? std::move(*v) : json::Value();
}

inline DockLayout layout(std::string_view text) {
  auto l = layout_from_value(parse(text));
  EXPECT_TRUE(l) << text << ": " << (l ? "" : l.error().message);
  return l ? std::move(*l) : DockLayout{};
}

inline DockingAction action_of(std::string_view text) {
  auto a = docking_action_from_value(parse(text));
  EXPECT_TRUE(a) << text << ": " << (a ? "" : a.error().message);
  return a ? std::move(*a) : DockingAction{action::Close{}};
}

// The compact text with the keys in byte order (the value tree's order).
inline std::string text_of(const DockLayout& l) { return json::to_compact(layout_to_value(l)).value(); }
inline std::string text_of(const json::Value& v) { return json::to_compact(v).value(); }
// The compact text of a layout given as text, for comparing with text_of.
inline std::string normal(std::string_view text) { return text_of(layout(text)); }

// Shorthands for layout texts.
inline std::string tabs(std::string_view panels, int active = 0) {
  return R"({"Tabs":{"panels":[)" + std::string(panels) + R"(],"active":)" + std::to_string(active) + "}}";
}
inline std::string hsplit(const std::string& a, const std::string& b, std::string_view size = R"({"Ratio":0.5})") {
  return R"({"Split":{"axis":"Horizontal","size":)" + std::string(size) + R"(,"first":)" + a + R"(,"second":)" + b +
         "}}";
}
inline std::string vsplit(const std::string& a, const std::string& b, std::string_view size = R"({"Ratio":0.5})") {
  return R"({"Split":{"axis":"Vertical","size":)" + std::string(size) + R"(,"first":)" + a + R"(,"second":)" + b +
         "}}";
}
inline std::string docked(const std::string& root, std::string_view floating = "") {
  return R"({"root":)" + root + R"(,"floating":[)" + std::string(floating) + "]}";
}
inline std::string group(std::string_view panels, int active = 0, std::string_view rect = "[10,20,300,400]") {
  return R"({"panels":[)" + std::string(panels) + R"(],"active":)" + std::to_string(active) + R"(,"rect":)" +
         std::string(rect) + "}";
}

}  // namespace qw::desktop::docking::testing
