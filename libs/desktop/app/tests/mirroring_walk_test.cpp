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

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <unistd.h>

#include "panel_walk.hpp"
#include "program_window.hpp"
#include "qw/desktop/app/startup.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/accessible.hpp"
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

// Where the menus leave the bar room, the search field look-alike is its
// full 125 points in either direction (mirrored, the menus' end was read
// from the bar's left edge and the field shrank to its hint).
TEST(MirroringBar, TheSearchFieldKeepsItsWidthWhereTheMenusLeaveRoom) {
  for (const char* language : {"en", "ar"}) {
    ProgramWindow p({.width = 1440, .height = 900, .language = language});
    p.frames(4);
    const std::pair<std::string, WidgetRect> search = drawn(p, "app_search");
    EXPECT_FLOAT_EQ(search.second.max.x - search.second.min.x, 125) << language;
    EXPECT_FLOAT_EQ(search.second.max.y - search.second.min.y, 18) << language;
  }
}

// The rows of the Layers and Pages panels, floating: a layer's eye, then
// its lock, from the row's reading edge, its name 72 points in from it; a
// parent's name 3 points in; the footers' buttons after their counts.
TEST_P(MirroringWalk, LayerAndPageRowsReadFromTheirEdge) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.window->keep_plain_texts(true);
  struct Row {
    const char* panel;
    std::string widget, text;
    float inset;
    std::vector<std::string> in_order;  // widgets along the row, or the footer
  };
  const std::string layer = std::to_string(p.state().engine.slots[0].document->layers.front().id.value);
  const Row rows[] = {
      {"layers", "layers.layer." + layer, p.state().engine.slots[0].document->layers.front().name, 72,
       {"layers.eye." + layer, "layers.lock." + layer}},
      {"layers", {}, {}, 0, {"layers.delete", "layers.new"}},
      // The parent's name a new one is given, in the interface's language.
      {"pages", "pages.parent.A", shown_parent_name(w.language, "A", "Parent"), 3, {}},
      {"pages", {}, {}, 0, {"pages.delete", "pages.new", "pages.pageSize"}},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(run_command_from_gui(p.state(), "window.panel.float", json::Value::object({{"panel", row.panel}})));
    p.frames(4);
    const std::string where = fmt::format("{}, {} {}", walk_name(w), row.panel, row.widget.empty() ? "footer" : row.widget);
    if (!row.widget.empty()) {
      const WidgetRect r = drawn(p, row.widget).second;
      const std::optional<uikit::DrawnText> t = text_inside(p, r, row.text);
      ASSERT_TRUE(t) << where << ": \"" << row.text << "\" not drawn in it";
      if (w.from_right) EXPECT_NEAR(t->max.x, r.max.x - row.inset, 1.5f) << where << ": not from the right edge";
      else EXPECT_NEAR(t->min.x, r.min.x + row.inset, 1.5f) << where << ": not from the left edge";
    }
    std::vector<std::pair<std::string, WidgetRect>> along;
    for (const std::string& name : row.in_order) along.push_back(drawn(p, name));
    expect_in_reading_order(along, w.from_right, where);
    keep_picture(p, w, row.panel);
  }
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
    // Its outline whole: the top and bottom edges one colour along the box,
    // over the arrow's square and the value alike, and not the face's.
    for (const float edge : {box->min.y, box->max.y - 1}) {
      const auto over_arrow = colour_at(*shot, ImVec2(w.from_right ? box->min.x + side / 2 : box->max.x - side / 2, edge));
      for (const float x : {box->min.x + side + 4, (box->min.x + box->max.x) / 2, box->max.x - side - 4}) {
        EXPECT_EQ(colour_at(*shot, ImVec2(x, edge)), over_arrow) << where << ": the outline broken at x " << x;
        EXPECT_NE(colour_at(*shot, ImVec2(x, edge)), middle) << where << ": the face over the outline at x " << x;
      }
    }
    keep_picture(p, w, b.dialog);
    cancel_dialog(p.state());
    p.frames(1);
  }
}

// Whether two boxes share a line: each one's middle within the other's
// height.
bool on_one_line(ImVec2 a_min, ImVec2 a_max, ImVec2 b_min, ImVec2 b_max) {
  const float a = (a_min.y + a_max.y) / 2, b = (b_min.y + b_max.y) / 2;
  return (a > b_min.y && a < b_max.y) || (b > a_min.y && b < a_max.y);
}

std::string where_text(ImVec2 min, ImVec2 max) { return fmt::format("[{:.0f}..{:.0f}]", min.x, max.x); }

// Every control of the scene against the label it reads by: a field named
// by a label on its line has the label on its reading side (right of it
// in Arabic, left in English); a check box or radio button has its box on
// the reading side of its text (right of the text in Arabic, left in
// English).
void check_reading_sides(ProgramWindow& p, const std::string& scene, bool from_right, Findings& findings) {
  const uikit::WidgetStore& store = p.window->widget_store();
  const uikit::AccessTree tree = uikit::build_access_tree(
      store, p.window->title(),
      ImVec2(static_cast<float>(p.window->width_points()), static_cast<float>(p.window->height_points())));
  const std::vector<uikit::DrawnText> texts = uikit::recent_plain_texts(store);
  for (const uikit::AccessNode& n : tree.nodes) {
    if (!n.labelled_by.empty()) {
      auto label = std::ranges::find_if(tree.nodes, [&](const uikit::AccessNode& l) { return l.id == n.labelled_by; });
      if (label == tree.nodes.end() || !on_one_line(n.min, n.max, label->min, label->max)) continue;
      const bool right = label->min.x >= n.max.x - 1, left = label->max.x <= n.min.x + 1;
      if (from_right ? !right : !left)
        findings.add(scene, fmt::format("{} {} is not {} of its label \"{}\" {}", n.id, where_text(n.min, n.max),
                                        from_right ? "left" : "right", label->name, where_text(label->min, label->max)));
    }
    if ((n.role != uikit::AccessRole::check_box && n.role != uikit::AccessRole::radio) || n.name.empty()) continue;
    // The control holds its box and, but where its caption is drawn just
    // beside it, its caption: the box stands on the side of the control's
    // middle that the caption's middle is not. A box without a caption,
    // named by the label in its row's first cell (a command form's), stands
    // after that label, as a field does: a column's gap away, not a
    // caption's.
    const float middle = (n.min.x + n.max.x) / 2;
    const float caption_gap = ImGui::GetStyle().ItemInnerSpacing.x + 1;
    bool found = false, read_side = false;
    for (const uikit::DrawnText& t : texts) {
      if (t.text != n.name || !on_one_line(n.min, n.max, t.min, t.max)) continue;
      found = true;
      const float gap = std::max(n.min.x - t.max.x, t.min.x - n.max.x);
      if (gap > caption_gap) {
        const bool label_first = from_right ? t.min.x >= n.max.x - 1 : t.max.x <= n.min.x + 1;
        if (!label_first)
          findings.add(scene, fmt::format("{} {} is not {} of its row's label \"{}\" {}", n.id, where_text(n.min, n.max),
                                          from_right ? "left" : "right", n.name, where_text(t.min, t.max)));
        read_side = true;
        continue;
      }
      const float text_middle = (t.min.x + t.max.x) / 2;
      if (from_right ? text_middle < middle : text_middle > middle) read_side = true;
    }
    if (found && !read_side)
      findings.add(scene, fmt::format("{} {} has its box on the wrong side of \"{}\"", n.id, where_text(n.min, n.max), n.name));
  }
}

// Dialogs and panel insides read from their reading edge: every dialog
// kind, and every panel floating, over a text selection (so the text
// panels show their rows). Each label stands at its field's reading side,
// each check box's box at its text's.
TEST_P(MirroringWalk, EachLabelStandsOnItsFieldsReadingSide) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.window->keep_plain_texts(true);
  center_view_on_page(p.state(), 1);
  p.state().ui.screen_mode = ScreenMode::normal;
  ASSERT_TRUE(run_command_from_gui(p.state(), "tool.select", json::Value::object({{"tool", "type"}})));
  ASSERT_TRUE(run_command_from_gui(p.state(), "text.select",
                                   json::Value::object({{"story", 38}, {"anchor", 0}, {"focus", 20}})));
  p.frames(4);
  Findings findings;
  AppState& s = p.state();
  const DockPlaces start = dock_places(s);
  for (const docking::PanelDescriptor& panel : docking::panel_registry()) {
    put_back(s, start);
    p.frames(1);
    ASSERT_TRUE(run_command_from_gui(s, "window.panel.float", json::Value::object({{"panel", std::string(panel.id)}})));
    p.frames(4);
    check_reading_sides(p, fmt::format("{} floating", panel.id), w.from_right, findings);
  }
  put_back(s, start);
  p.frames(2);
  for (const std::string& kind : dialog_kinds_to_walk(s)) {
    open_dialog(s, kind, json::Value::empty_object());
    p.frames(4);
    check_reading_sides(p, "the dialog " + kind, w.from_right, findings);
    if (kind == "pdfExport" || kind == "findChange" || kind == "textFrameOptions") keep_picture(p, w, kind);
    cancel_dialog(s);
    p.frames(1);
  }
  EXPECT_TRUE(findings.empty()) << walk_name(w) << ":\n" << findings.text();
}

// The text drawn that says `text`, the first met.
std::optional<uikit::DrawnText> drawn_text(ProgramWindow& p, std::string_view text) {
  for (const uikit::DrawnText& t : uikit::recent_plain_texts(p.window->widget_store()))
    if (t.text == text) return t;
  return std::nullopt;
}

// What a panel shows at its reading edge or along a row: a widget, or a
// text (when it starts with "text:"), found by what the language says.
std::pair<std::string, WidgetRect> drawn_item(ProgramWindow& p, const std::string& item) {
  if (!item.starts_with("text:")) return drawn(p, item);
  const std::optional<uikit::DrawnText> t = drawn_text(p, item.substr(5));
  EXPECT_TRUE(t) << "\"" << item.substr(5) << "\" is not drawn";
  return {item, t ? WidgetRect{t->min, t->max} : WidgetRect{}};
}

// The panels' headings and rows, floating, with a book of two documents,
// a library of one object, a script, a condition and the document's tags: each heading
// starts where the panel's first row of buttons does, at the reading edge,
// and each row's items follow one another from it.
TEST_P(MirroringWalk, PanelHeadingsAndRowsReadFromTheirEdge) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.window->keep_plain_texts(true);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("mirroring-walk-" + walk_name(w) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  fill_for_panels(p, folder);
  p.state().ui.scripts = {{"Renumber", "# command.id {json} per line\n"}};
  p.run("condition.new", R"({"name": "Draft"})");
  p.frames(2);
  const std::string_view language = w.language == std::string_view("en") ? "" : w.language;
  const auto said = [&](std::string_view english) { return "text:" + std::string(translate_ui_text(language, english)); };
  struct Scene {
    const char* panel;
    // Items whose reading edges are one: the first at the panel's.
    std::vector<std::string> edge;
    // Items along one row, in reading order.
    std::vector<std::string> row;
  };
  const Scene scenes[] = {
      {"transitions", {"transitions_all", said("Spread") + " 1"}, {}},
      {"library", {"library_new", said("Conveyor") + " (0)"}, {}},
      {"library", {}, {"library_place_0", "library_delete_0"}},
      // The root's name is the document's, shown as stored in every language.
      {"tags", {"tags_load_dtd", said("Structure"), "text:Root"}, {"new_tag_name", "tags_new"}},
      {"book", {"book_new", "book_source_0"}, {"book_source_0", "book_document_0", "book_remove_0"}},
      {"scripts", {"scripts_run", "scripts_row_0"}, {}},
      {"hyperlinks", {}, {"new_hyperlink_url", "hyperlinks_new"}},
      {"conditions", {}, {"new_condition_name", "conditions_new"}},
      {"conditions", {}, {"cond_eye:Draft", "cond_name:Draft"}},
  };
  AppState& s = p.state();
  const DockPlaces start = dock_places(s);
  for (const Scene& scene : scenes) {
    put_back(s, start);
    p.frames(1);
    ASSERT_TRUE(run_command_from_gui(s, "window.panel.float", json::Value::object({{"panel", scene.panel}})));
    p.frames(4);
    const std::string where = fmt::format("{}, the {} panel", walk_name(w), scene.panel);
    std::optional<WidgetRect> first;
    for (const std::string& item : scene.edge) {
      const WidgetRect r = drawn_item(p, item).second;
      if (!first) {
        first = r;
        continue;
      }
      if (w.from_right) EXPECT_NEAR(r.max.x, first->max.x, 1.5f) << where << ": " << item << " does not end at the right edge";
      else EXPECT_NEAR(r.min.x, first->min.x, 1.5f) << where << ": " << item << " does not start at the left edge";
    }
    std::vector<std::pair<std::string, WidgetRect>> along;
    for (const std::string& item : scene.row) along.push_back(drawn_item(p, item));
    expect_in_reading_order(along, w.from_right, where);
    keep_picture(p, w, scene.panel);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// An alert's file name stands where its sentence starts, at the reading
// edge.
TEST_P(MirroringWalk, AnAlertsFileNameStandsAtTheReadingEdge) {
  const Walk& w = GetParam();
  ProgramWindow p({.width = w.width, .height = w.height, .language = w.language});
  p.frames(2);
  open_dialog(p.state(), "alert",
              json::Value::object({{"title", "Can't Open the File"},
                                   {"file", "Quarterly report.quirewright"},
                                   {"message", "the file is damaged and cannot be read"}}));
  p.frames(4);
  const WidgetRect file = drawn(p, "dialog_file").second, message = drawn(p, "dialog_message").second;
  if (w.from_right) EXPECT_NEAR(file.max.x, message.max.x, 1.5f) << walk_name(w) << ": the file name is not at the right edge";
  else EXPECT_NEAR(file.min.x, message.min.x, 1.5f) << walk_name(w) << ": the file name is not at the left edge";
  keep_picture(p, w, "alert");
  cancel_dialog(p.state());
  p.frames(1);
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
