// The interface read from the right, walked in the program's own frames in
// a window without a display: in Arabic the dock column's tabs run from its
// right edge with its menu button at the left, a panel's header (in the
// flyout and floating) has its title at the right and its buttons at the
// left, every submenu of the menu bar opens to the left of its entry, a
// dialog's drop-down has its arrow at the left, and a style list's rows
// and the search field's hint start at the right. The same walk in English
// finds each the other way round, so the English layout stays as it was.
// Each runs on the window the program opens on a 1280 × 800 screen and in a
// 1024 × 768 one; with QW_MIRRORING_SHOTS set to a folder, each scene is
// kept there as a picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "program_window.hpp"
#include "qw/desktop/app/startup.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window_place.hpp"

namespace qw::desktop {
namespace {

struct Walk {
  int width, height;
  const char* language;
  bool from_right;
};

std::string walk_name(const Walk& w) { return fmt::format("{}x{}_{}", w.width, w.height, w.language); }

void keep_picture(ProgramWindow& p, const Walk& w, std::string_view scene) {
  const char* folder = std::getenv("QW_MIRRORING_SHOTS");
  if (!folder || !*folder) return;
  if (auto shot = p.window->screenshot(1))
    (void)uikit::write_png(*shot, fmt::format("{}/{}_{}.png", folder, walk_name(w), scene));
}

// Items read in order along a line: each after the one before it, on the
// line's reading side of it (left of it when the line reads from the
// right), by more than a point of overlap nowhere.
void expect_in_reading_order(const std::vector<std::pair<std::string, WidgetRect>>& items, bool from_right,
                             const std::string& where) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    const auto& [before_name, before] = items[i - 1];
    const auto& [name, r] = items[i];
    if (from_right)
      EXPECT_LE(r.max.x, before.min.x + 1) << where << ": " << name << " should stand left of " << before_name;
    else
      EXPECT_GE(r.min.x, before.max.x - 1) << where << ": " << name << " should stand right of " << before_name;
  }
}

std::pair<std::string, WidgetRect> drawn(ProgramWindow& p, const std::string& name) {
  const std::optional<WidgetRect> r = p.rect(name);
  EXPECT_TRUE(r.has_value()) << name << " is not drawn";
  return {name, r.value_or(WidgetRect{})};
}

class MirroringWalk : public ::testing::TestWithParam<Walk> {};

// The dock column's tabs from its reading edge, then its menu button.
TEST_P(MirroringWalk, TheDocksTabsAndMenuButton) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.frames(4);
  std::vector<std::pair<std::string, WidgetRect>> row;
  for (const docking::PanelDescriptor& tab : docking::dock_column_panels())
    row.push_back(drawn(p, "docktab_" + std::string(tab.id)));
  row.push_back(drawn(p, "dock-menu"));
  expect_in_reading_order(row, w.from_right, walk_name(w) + ", the dock's tabs");
  keep_picture(p, w, "dock");
}

// A panel's header, in the flyout and floating: the title's drag area,
// then the buttons, the close button outermost.
TEST_P(MirroringWalk, APanelsHeaderInTheFlyoutAndFloating) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.frames(2);
  ASSERT_TRUE(run_command_from_gui(p.state(), "window.panel", json::Value::object({{"panel", "swatches"}})));
  p.frames(4);
  expect_in_reading_order({drawn(p, "flyhead"), drawn(p, "flyfloat"), drawn(p, "flyclose")}, w.from_right,
                          walk_name(w) + ", the flyout's header");
  keep_picture(p, w, "flyout");

  ASSERT_TRUE(run_command_from_gui(p.state(), "window.panel.float", json::Value::object({{"panel", "swatches"}})));
  p.frames(4);
  expect_in_reading_order({drawn(p, "dock.grip.swatches"), drawn(p, "dock.tab.swatches"), drawn(p, "dock.close.swatches")},
                          w.from_right, walk_name(w) + ", the floating panel's header");
  keep_picture(p, w, "floating");
}

// The text drawn inside a widget's rectangle that says `text`: across it
// and centred on it (an Arabic line is taller than a field).
std::optional<uikit::DrawnText> text_inside(ProgramWindow& p, const WidgetRect& r, std::string_view text) {
  for (const uikit::DrawnText& t : uikit::recent_plain_texts(p.window->widget_store())) {
    const float middle = (t.min.y + t.max.y) / 2;
    if (t.text == text && t.min.x >= r.min.x - 1 && t.max.x <= r.max.x + 1 && middle > r.min.y && middle < r.max.y)
      return t;
  }
  return std::nullopt;
}

// Texts that start a widget: a style list's row and the search field's
// hint stand at its reading edge, the text's far end free.
TEST_P(MirroringWalk, StyleRowsAndTheSearchFieldStartAtTheReadingEdge) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.window->keep_plain_texts(true);
  ASSERT_TRUE(run_command_from_gui(p.state(), "window.panel", json::Value::object({{"panel", "paragraphStyles"}})));
  p.frames(4);
  struct Place {
    std::string widget, text;
    float inset;  // from the reading edge to the text
  };
  const std::string search(translate_ui_text(w.language == std::string_view("en") ? "" : w.language, "Search"));
  for (const Place& at : {Place{"pstyle.Body", "Body", 8}, Place{"pstyle.Headline", "Headline", 8},
                          Place{"app_search", search, 20}}) {
    const std::string where = fmt::format("{}, {}", walk_name(w), at.widget);
    const std::pair<std::string, WidgetRect> r = drawn(p, at.widget);
    const std::optional<uikit::DrawnText> t = text_inside(p, r.second, at.text);
    ASSERT_TRUE(t) << where << ": \"" << at.text << "\" not drawn in it";
    if (w.from_right)
      EXPECT_NEAR(t->max.x, r.second.max.x - at.inset, 1.5f) << where << ": not from the right edge";
    else
      EXPECT_NEAR(t->min.x, r.second.min.x + at.inset, 1.5f) << where << ": not from the left edge";
  }
  keep_picture(p, w, "styles");
}

// Each submenu of the menu bar opens beside its entry, on the side the
// menus read towards: left of it in Arabic.
TEST_P(MirroringWalk, SubmenusOpenTowardsTheReadingEnd) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.frames(4);
  int walked = 0;
  for (const char* title : {"menu:Type", "menu:Object", "menu:Window"}) {
    p.click(title);
    p.frames(2);
    std::vector<std::string> entries;
    for (const auto& [name, r] : recent_widget_rects(p.window->widget_store()))
      if (name.starts_with(std::string(title) + "/") && name.find("##") == std::string::npos &&
          name.find('/', std::string_view(title).size() + 1) == std::string::npos && r.max.x - r.min.x > 1)
        entries.push_back(name);
    for (const std::string& entry : entries) {
      const std::optional<WidgetRect> row = p.rect(entry);
      if (!row) continue;
      p.move_to(p.centre(entry));
      p.frames(3);
      bool opened = false;
      for (const auto& [name, r] : recent_widget_rects(p.window->widget_store())) {
        if (!name.starts_with(entry + "/") || r.max.x - r.min.x <= 1) continue;
        opened = true;
        if (w.from_right)
          EXPECT_LE(r.max.x, row->min.x + 1) << walk_name(w) << ": " << name << " stands right of its entry's left end";
        else
          EXPECT_GE(r.min.x, row->max.x - 1) << walk_name(w) << ": " << name << " stands left of its entry's right end";
      }
      walked += opened ? 1 : 0;
      if (walked == 1) keep_picture(p, w, "submenu");
    }
    for (int i = 0; i < 4 && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); ++i) p.key(uikit::kKeyEscape);
    p.frames(1);
  }
  EXPECT_GT(walked, 2) << walk_name(w) << ": too few submenus opened to tell";
}

// The colour of the screenshot at a point of the window.
std::array<int, 3> colour_at(const uikit::Image& shot, ImVec2 at) {
  const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return {-1, -1, -1};
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)) * 4;
  return {shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
}

// A dialog's drop-down has its arrow at its far end: the square at that
// end is shaded as a button, the rest of the box as a field. In Arabic the
// arrow stands at the left end, the value ending at the right one.
TEST_P(MirroringWalk, ADialogsDropDownHasItsArrowAtTheFarEnd) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.frames(2);
  struct Box {
    const char* dialog;
    const char* combo;
  };
  for (const Box& b : {Box{"documentSetup", "dialog_size"}, Box{"documentSetup", "dialog_intent"},
                       Box{"findChange", "dialog_scope"}, Box{"newDocument", "dialog_preset"}}) {
    const std::string where = fmt::format("{}, {} in {}", walk_name(w), b.combo, b.dialog);
    open_dialog(p.state(), b.dialog, json::Value::empty_object());
    p.frames(4);
    const std::optional<WidgetRect> box = p.rect(b.combo);
    ASSERT_TRUE(box) << where << ": not drawn";
    const Res<uikit::Image> shot = p.window->screenshot(1);
    ASSERT_TRUE(shot) << where;
    // Along the box's top, clear of the value's letters and of the
    // corners' rounding.
    const float side = box->max.y - box->min.y, y = box->min.y + 3;
    const auto left = colour_at(*shot, ImVec2(box->min.x + side / 2, y));
    const auto middle = colour_at(*shot, ImVec2((box->min.x + box->max.x) / 2, y));
    const auto right = colour_at(*shot, ImVec2(box->max.x - side / 2, y));
    if (w.from_right) {
      EXPECT_NE(left, middle) << where << ": no arrow at the left end";
      EXPECT_EQ(right, middle) << where << ": an arrow at the right end";
    } else {
      EXPECT_NE(right, middle) << where << ": no arrow at the right end";
      EXPECT_EQ(left, middle) << where << ": an arrow at the left end";
    }
    keep_picture(p, w, b.dialog);
    cancel_dialog(p.state());
    p.frames(1);
  }
}

// The window as the program opens it on a 1280 × 800 screen.
Walk opened_on_laptop(const char* language, bool from_right) {
  const uikit::ScreenBox box = uikit::centred_inside(kWindowWidth, kWindowHeight, {0, 0, 1280, 800}, uikit::kAssumedFrame);
  return {box.width, box.height, language, from_right};
}

INSTANTIATE_TEST_SUITE_P(ArabicAndEnglish, MirroringWalk,
                         ::testing::Values(opened_on_laptop("ar", true), Walk{1024, 768, "ar", true},
                                           opened_on_laptop("en", false), Walk{1024, 768, "en", false}),
                         [](const ::testing::TestParamInfo<Walk>& info) { return walk_name(info.param); });

}  // namespace
}  // namespace qw::desktop
