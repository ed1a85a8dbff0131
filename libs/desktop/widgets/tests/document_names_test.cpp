// Names typed by a user (a style "Head##2", a swatch "A###x") shown in the
// rows and drop-downs that list them: drawn whole, though the toolkit takes
// "##" in a label as the start of a hidden id, and each row an item of its
// own, though "###" in a label replaces the toolkit's id.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings;

// Runs `body` in a plain window for a few frames (the last one kept).
void frames(uikit::Window& window, const std::function<void(uikit::Window&)>& body) {
  for (int i = 0; i < 3; ++i)
    window.frame([&](uikit::Window& w) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::Begin("host", nullptr, kPlain);
      body(w);
      ImGui::End();
    });
}

// The vertices the last widget added to the window's painter: four for
// each glyph a row shows while neither hovered nor selected.
int vertices_of(const std::function<void()>& draw) {
  const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
  draw();
  return ImGui::GetWindowDrawList()->VtxBuffer.Size - before;
}

TEST(DocumentNames, ARowAndADropDownShowTheNameWhole) {
  auto opened = uikit::Window::open_offscreen(400, 300);
  ASSERT_TRUE(opened) << opened.error().message;
  uikit::Window& window = **opened;
  // Each name beside one of as many glyphs without a mark in it.
  const struct {
    std::string name, plain;
  } cases[] = {{"Head##2", "Head__2"}, {"A###x", "A___x"}, {"##", "__"}, {"x##", "x__"}, {"a#b", "a_b"}};
  for (const auto& c : cases) {
    int row = 0, plain_row = 0, face = 0, plain_face = 0;
    frames(window, [&](uikit::Window& w) {
      row = vertices_of([&] { kit::named_selectable(w, "row:" + c.name, c.name, false); });
      plain_row = vertices_of([&] { kit::named_selectable(w, "row:" + c.plain, c.plain, false); });
      ImGui::SetNextItemWidth(200);
      face = vertices_of([&] { uikit::begin_combo({.name = "face:" + c.name}, uikit::AccessibleName("Face"), "##face", c.name.c_str()); });
      ImGui::SetNextItemWidth(200);
      plain_face = vertices_of([&] { uikit::begin_combo({.name = "face:" + c.plain}, uikit::AccessibleName("Face"), "##plain",
                                            c.plain.c_str()); });
    });
    EXPECT_EQ(row, 4 * static_cast<int>(c.name.size())) << c.name;
    EXPECT_EQ(row, plain_row) << c.name;
    EXPECT_EQ(face, plain_face) << c.name;
    const std::optional<uikit::WidgetRect> recorded = uikit::find_widget_rect(window.widget_store(), "row:" + c.name);
    ASSERT_TRUE(recorded) << c.name;
    EXPECT_EQ(recorded->label, c.name);
    const std::optional<uikit::WidgetRect> shown = uikit::find_widget_rect(window.widget_store(), "face:" + c.name);
    ASSERT_TRUE(shown) << c.name;
    EXPECT_EQ(shown->value, c.name);
  }
}

// Rows named alike, or alike once the toolkit has read their marks, are
// items of their own, so a click on one is that one's.
TEST(DocumentNames, RowsNamedAlikeStayApart) {
  auto opened = uikit::Window::open_offscreen(400, 300);
  ASSERT_TRUE(opened) << opened.error().message;
  uikit::Window& window = **opened;
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"style:A##x", "A##x"}, {"style:A##y", "A##y"},   {"style:A###x", "A###x"},
      {"style:B###x", "B###x"}, {"swatch:1", "Same"},   {"swatch:2", "Same"}};
  std::vector<ImGuiID> items, pushed;
  frames(window, [&](uikit::Window& w) {
    items.clear();
    pushed.clear();
    for (const auto& [name, label] : rows) {
      kit::named_selectable(w, name, label, false);
      items.push_back(ImGui::GetItemID());
      uikit::push_id(label == "Same" ? name : label);
      pushed.push_back(ImGui::GetID("row"));
      ImGui::PopID();
    }
  });
  EXPECT_EQ(std::set<ImGuiID>(items.begin(), items.end()).size(), rows.size());
  EXPECT_EQ(std::set<ImGuiID>(pushed.begin(), pushed.end()).size(), rows.size());
  for (const auto& [name, label] : rows) EXPECT_TRUE(uikit::find_widget_rect(window.widget_store(), name)) << name;
}

}  // namespace
}  // namespace qw::desktop
