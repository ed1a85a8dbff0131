// Where the named widgets were drawn: inside a scroll area only what shows
// of a widget is recorded, so input aimed at the rectangle lands on it;
// elsewhere the rectangle is kept as drawn.
#include "qw/uikit/widget_rects.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <map>
#include <vector>
#include <string>

#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings;

struct Fixture {
  std::unique_ptr<Window> window = std::move(Window::open_offscreen(600, 400).value());

  // A few frames of a host window holding a 200 × 100 area at 50, 50,
  // whose content is 400 tall and scrolled to `scroll`; `inside` draws in
  // the area with the cursor at the content's y `at`.
  void frames(bool marked, float scroll, float at, const std::function<void(Window&)>& inside) {
    for (int i = 0; i < 3; ++i)
      window->frame([&](Window& w) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("host", nullptr, kPlain);
        ImGui::SetCursorScreenPos(ImVec2(50, 50));
        ImGui::BeginChild("area", ImVec2(200, 100), false, ImGuiWindowFlags_NoScrollbar);
        if (marked) mark_scroll_area(w.widget_store());
        ImGui::SetScrollY(scroll);
        ImGui::SetCursorPosY(at);
        inside(w);
        ImGui::SetCursorPosY(400);
        ImGui::Dummy(ImVec2(1, 1));
        ImGui::EndChild();
        ImGui::End();
      });
  }
  WidgetRect rect(std::string_view name) const {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  }
};

void button(Window& w, const char* name, ImVec2 size = ImVec2(100, 30)) {
  ImGui::Button(name, size);
  record_drawn(w.widget_store(), {.name = name, .rect = DrawnRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}});
}

TEST(WidgetRects, InsideAScrollAreaOnlyWhatShowsIsRecorded) {
  struct Case {
    const char* what;
    bool marked;
    float scroll, at;
    ImVec2 min, max;
  };
  // The area shows the screen's 50..250 across and 50..150 down.
  const Case cases[] = {
      {"in view", true, 0, 10, {50, 60}, {150, 90}},
      {"half below the area", true, 0, 85, {50, 135}, {150, 150}},
      {"wholly below: empty on the lower edge", true, 0, 200, {50, 150}, {150, 150}},
      {"scrolled wholly above: empty on the upper edge", true, 150, 10, {50, 50}, {150, 50}},
      {"scrolled back into view", true, 150, 200, {50, 100}, {150, 130}},
      {"half above after scrolling", true, 150, 135, {50, 50}, {150, 65}},
      // A child window that is not a scroll area (a bar of its own) keeps
      // what it draws, even outside itself.
      {"not a scroll area", false, 0, 200, {50, 250}, {150, 280}},
  };
  Fixture f;
  for (const Case& c : cases) {
    f.frames(c.marked, c.scroll, c.at, [](Window& w) { button(w, "target"); });
    const WidgetRect r = f.rect("target");
    EXPECT_FLOAT_EQ(r.min.x, c.min.x) << c.what;
    EXPECT_FLOAT_EQ(r.min.y, c.min.y) << c.what;
    EXPECT_FLOAT_EQ(r.max.x, c.max.x) << c.what;
    EXPECT_FLOAT_EQ(r.max.y, c.max.y) << c.what;
  }
}

TEST(WidgetRects, WiderThanTheAreaIsCutAcrossToo) {
  Fixture f;
  f.frames(true, 0, 10, [](Window& w) {
    ImGui::SetCursorPosX(150);
    button(w, "wide");
  });
  const WidgetRect r = f.rect("wide");
  EXPECT_FLOAT_EQ(r.min.x, 200);
  EXPECT_FLOAT_EQ(r.max.x, 250) << "the part past the area's right edge was kept";
}

// A list inside the area is cut to its own inside; a popup opened from the
// area, and what follows the area in its host, are taken as drawn.
TEST(WidgetRects, NestedListsAreCutPopupsAndTheHostAreNot) {
  Fixture f;
  ImVec2 popup_min, popup_max;
  f.frames(true, 0, 10, [&](Window& w) {
    ImGui::BeginChild("list", ImVec2(150, 40), false, ImGuiWindowFlags_NoScrollbar);
    ImGui::SetCursorPosY(20);
    button(w, "row");
    ImGui::EndChild();
    if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
    ImGui::SetNextWindowPos(ImVec2(300, 300));
    if (ImGui::BeginPopup("menu")) {
      button(w, "entry", ImVec2(120, 60));
      popup_min = ImGui::GetItemRectMin();
      popup_max = ImGui::GetItemRectMax();
      ImGui::EndPopup();
    }
  });
  // The list shows 60..100 down; the row would reach 80..110.
  const WidgetRect row = f.rect("row");
  EXPECT_FLOAT_EQ(row.min.y, 80);
  EXPECT_FLOAT_EQ(row.max.y, 100);
  const WidgetRect entry = f.rect("entry");
  EXPECT_GT(entry.max.y, 150) << "the popup reaches below the area";
  EXPECT_FLOAT_EQ(entry.min.y, popup_min.y);
  EXPECT_FLOAT_EQ(entry.max.y, popup_max.y);
  EXPECT_FLOAT_EQ(entry.max.x, popup_max.x);

  // The host, after the area has ended, and the area in a frame where it
  // is no longer marked, record as drawn.
  f.window->frame([&](Window& w) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 400));
    ImGui::Begin("host", nullptr, kPlain);
    ImGui::SetCursorScreenPos(ImVec2(50, 50));
    ImGui::BeginChild("area", ImVec2(200, 100), false, ImGuiWindowFlags_NoScrollbar);
    ImGui::SetCursorPosY(200);
    button(w, "target");
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(ImVec2(50, 300));
    button(w, "after");
    ImGui::End();
  });
  EXPECT_FLOAT_EQ(f.rect("target").max.y, 280) << "a mark of an earlier frame still held";
  EXPECT_FLOAT_EQ(f.rect("after").min.y, 300);
  EXPECT_FLOAT_EQ(f.rect("after").max.y, 330);
}

// A window the toolkit hides in its first frame while it measures itself
// has no size to cut by yet: what its scroll area records then is kept as
// drawn, and cut from the frame it shows in.
TEST(WidgetRects, AWindowMeasuringItselfIsNotCutUntilItShows) {
  Fixture f;
  auto frame = [&] {
    f.window->frame([&](Window& w) {
      if (!ImGui::IsPopupOpen("measured")) ImGui::OpenPopup("measured");
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      if (ImGui::BeginPopup("measured", ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::BeginChild("list", ImVec2(120, 50), false, ImGuiWindowFlags_NoScrollbar);
        mark_scroll_area(w.widget_store());
        ImGui::SetCursorPosY(40);
        button(w, "row");
        ImGui::EndChild();
        ImGui::EndPopup();
      }
    });
    return f.rect("row");
  };
  const WidgetRect first = frame();
  EXPECT_FLOAT_EQ(first.max.y - first.min.y, 30) << "cut while the popup was hidden";
  const WidgetRect shown = frame();
  EXPECT_FLOAT_EQ(shown.max.y - shown.min.y, 10) << "not cut to the list once shown";
}

TEST(WidgetRects, ALabelGivesTheNameAfterItsMarksAndItsCaptionBefore) {
  struct Case {
    std::string_view label, name, caption;
  };
  const Case cases[] = {
      {"OK", "OK", "OK"},
      {"Delete##swatch_delete", "swatch_delete", "Delete"},
      {"##field", "field", ""},
      {"Page 3###page_list_3", "page_list_3", "Page 3"},
      {"Caption##", "", "Caption"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const LabelParts parts = label_parts(c.label);
    EXPECT_EQ(parts.name, c.name) << c.label;
    EXPECT_EQ(parts.caption, c.caption) << c.label;
  }
}

// The toolkit's widgets record themselves: under the name given, with the
// name they are heard by and, for a check box or a drop-down, what they
// show; in a scroll area cut as a hand record is. A name given as a
// toolkit label is heard as its caption; one that leaves no words (a hidden
// id, a text of spaces) names nothing, and the control is listed as
// unnamed.
TEST(WidgetRects, TheToolkitsWidgetsRecordThemselves) {
  Fixture f;
  bool ticked = true;
  std::vector<std::string> unnamed;
  f.frames(true, 0, 10, [&](Window& w) {
    uikit::button({.name = "apply"}, AccessibleName("Apply"), "Apply##apply", ImVec2(100, 30));
    checkbox({.name = "hyphenate"}, AccessibleName("Hyphenate##hyphenate"), "Hyphenate##hyphenate", &ticked);
    three_state_checkbox({.name = "bold"}, AccessibleName(" Bold "), "Bold##bold", false, true);
    if (begin_combo({.name = "unit"}, AccessibleName("##unit"), "##unit", "Points")) ImGui::EndCombo();
    ImGui::SetCursorPosY(85);
    selectable({.name = "Half shown"}, AccessibleName("Half shown"), "Half shown", false, 0, ImVec2(100, 30));
    small_button({.name = "blank"}, AccessibleName("  "), "##");
    unnamed = unnamed_controls(w.widget_store());
  });
  const WidgetRect apply = f.rect("apply");
  EXPECT_FLOAT_EQ(apply.min.y, 60);
  EXPECT_FLOAT_EQ(apply.max.x - apply.min.x, 100);
  EXPECT_EQ(apply.label, "Apply");
  EXPECT_FALSE(apply.value);
  EXPECT_EQ(f.rect("hyphenate").value, "true");
  EXPECT_EQ(f.rect("hyphenate").label, "Hyphenate");
  EXPECT_EQ(f.rect("bold").value, "mixed");
  EXPECT_EQ(f.rect("bold").label, "Bold");
  EXPECT_EQ(f.rect("unit").value, "Points");
  EXPECT_FALSE(f.rect("unit").label) << "a hidden id is never heard as a name";
  EXPECT_FALSE(f.rect("blank").label);
  EXPECT_EQ(unnamed, (std::vector<std::string>{"unit", "blank"}));
  const WidgetRect half = f.rect("Half shown");
  EXPECT_FLOAT_EQ(half.max.y, 150) << "not cut to the scroll area";
  EXPECT_EQ(half.label, "Half shown");
  EXPECT_EQ(recent_widget_rects(f.window->widget_store()).count(""), 0u);
}

// What the interface paints itself is recorded with what is given of it: a
// drawn area's rectangle (cut in a scroll area like a widget's), and a label
// or value given to a widget whose rectangle was recorded before, which
// keeps that rectangle. What a frame no longer gives is gone.
TEST(WidgetRects, ADrawnAreaRecordsWhatIsGivenOfIt) {
  Fixture f;
  auto draw = [&](bool labelled) {
    f.frames(true, 0, 10, [&](Window& w) {
      record_drawn(w.widget_store(), {.name = "ramp",
                                      .rect = {{ImVec2(60, 60), ImVec2(160, 200)}},
                                      .label = labelled ? std::optional<std::string_view>("Color ramp") : std::nullopt});
      uikit::button({.name = "apply"}, AccessibleName("Apply"), "Apply##apply", ImVec2(100, 30));
      record_drawn(w.widget_store(), {.name = "apply", .value = "on"});
      ImGui::TextUnformatted("3 lines overset");
      record_last_item_as("note", "3");
    });
  };
  draw(true);
  const WidgetRect ramp = f.rect("ramp");
  EXPECT_FLOAT_EQ(ramp.min.y, 60);
  EXPECT_FLOAT_EQ(ramp.max.y, 150) << "not cut to the scroll area";
  EXPECT_EQ(ramp.label, "Color ramp");
  EXPECT_FALSE(ramp.value);
  const WidgetRect apply = f.rect("apply");
  EXPECT_FLOAT_EQ(apply.max.x - apply.min.x, 100) << "a value alone lost the widget's rectangle";
  EXPECT_EQ(apply.label, "Apply");
  EXPECT_EQ(apply.value, "on");
  const WidgetRect note = f.rect("note");
  EXPECT_GT(note.max.x, note.min.x);
  EXPECT_EQ(note.value, "3");
  draw(false);
  EXPECT_FALSE(f.rect("ramp").label) << "an earlier frame's label stayed";
}

// A toolkit item is known by the name its widget gives it last in the
// frame: rows made by one primitive under its id ("row") and then named by
// what they show are listed each under its own name, and the id goes. Two
// items recorded under one name are a clash of that frame.
TEST(WidgetRects, AnItemIsKnownByTheNameItsWidgetGivesIt) {
  Fixture f;
  f.frames(false, 0, 0, [&](Window& w) {
    for (const char* swatch : {"Black", "Paper", "Cyan"}) {
      ImGui::PushID(swatch);
      uikit::invisible_button({.name = "row"}, AccessibleName(swatch), "row", ImVec2(100, 20));
      const ImGuiID item = ImGui::GetItemID();
      record_drawn(w.widget_store(), {.name = std::string("swatch_row:") + swatch,
                                      .rect = {{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}},
                                      .label = swatch,
                                      .item = item});
      ImGui::PopID();
    }
    EXPECT_TRUE(widget_name_clashes(w.widget_store()).empty());
  });
  const std::map<std::string, WidgetRect> drawn = recent_widget_rects(f.window->widget_store());
  EXPECT_FALSE(drawn.contains("row"));
  for (const char* row : {"swatch_row:Black", "swatch_row:Paper", "swatch_row:Cyan"}) {
    ASSERT_TRUE(drawn.contains(row)) << row;
    EXPECT_NE(drawn.at(row).item, 0u) << row;
  }
  EXPECT_NE(drawn.at("swatch_row:Black").min.y, drawn.at("swatch_row:Paper").min.y);

  std::vector<NameClash> clashes;
  f.frames(false, 0, 0, [&](Window& w) {
    for (const char* swatch : {"Black", "Paper"}) {
      ImGui::PushID(swatch);
      uikit::invisible_button({.name = "row"}, AccessibleName(swatch), "row", ImVec2(100, 20));
      ImGui::PopID();
    }
    clashes = widget_name_clashes(w.widget_store());
  });
  ASSERT_EQ(clashes.size(), 1u);
  EXPECT_EQ(clashes[0].name, "row");
  EXPECT_NE(clashes[0].first, clashes[0].second);
}

TEST(WidgetRects, OutsideAFrameTheWidgetCallsRecordNothing) {
  ImGuiContext* current = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(nullptr);
  EXPECT_EQ(current_widget_store(), nullptr);
  record_last_item("anything");  // no context to read: nothing happens
  record_last_item_as("anything", "value");
  ImGui::SetCurrentContext(current);
}

}  // namespace
}  // namespace qw::uikit
