// The accessible tree made from the widget records: roles, names, states
// and actions, containers from the toolkit's windows, a menu's entries under
// the entry that opened it, and the requests widgets take themselves.
#include "qw/uikit/accessible.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings;

struct Fixture {
  std::unique_ptr<Window> window = std::move(Window::open_offscreen(600, 400).value());
  AccessTree tree;

  // A few frames of `inside` drawn in a window "Tools", the tree of the
  // last one kept.
  void frames(const std::function<void(Window&)>& inside, int count = 3) {
    for (int i = 0; i < count; ++i)
      window->frame([&](Window& w) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("Tools##host", nullptr, kPlain);
        inside(w);
        ImGui::End();
        tree = build_access_tree(w.widget_store(), "Omvex Rodove", ImVec2(600, 400));
      });
  }
  const AccessNode& node(std::string_view id) const {
    for (const AccessNode& n : tree.nodes)
      if (n.id == id) return n;
    ADD_FAILURE() << "no node " << id;
    static const AccessNode none;
    return none;
  }
  const AccessNode& parent(std::string_view id) const {
    const AccessNode& n = node(id);
    EXPECT_GE(n.parent, 0) << id;
    return tree.nodes[static_cast<std::size_t>(std::max(n.parent, 0))];
  }
};

void tool_widgets(bool& grid, char* text, std::size_t size) {
  button({.name = "save"}, AccessibleName("Save"), "Save##save");
  checkbox({.name = "grid"}, AccessibleName("Grid"), "Grid##grid", &grid);
  ImGui::InputText("##size", text, size);
  record_last_item_as("size", text);
  selectable({.name = "swatch"}, AccessibleName("Black"), "Black##swatch", true);
  ImGui::BeginDisabled();
  button({.name = "delete"}, AccessibleName("Delete"), "Delete##delete");
  ImGui::EndDisabled();
  ImGui::TextUnformatted("Units");
  record_last_item_as("units");
}

TEST(AccessibleTree, RolesNamesStatesAndActionsOfTheToolkitsWidgets) {
  Fixture f;
  bool grid = true;
  char text[32] = "12 pt";
  f.frames([&](Window&) { tool_widgets(grid, text, sizeof text); });
  ASSERT_FALSE(f.tree.nodes.empty());
  EXPECT_EQ(f.tree.nodes[0].role, AccessRole::window);
  EXPECT_EQ(f.tree.nodes[0].name, "Omvex Rodove");
  // The toolkit window holds them, named by its title.
  EXPECT_EQ(f.parent("save").role, AccessRole::panel);
  EXPECT_EQ(f.parent("save").name, "Tools");

  struct Case {
    const char* id;
    AccessRole role;
    const char* name;
    const char* value;
    std::uint16_t states;  // all of these, and none of `absent`
    std::uint16_t absent;
    std::uint8_t actions;
  };
  namespace st = access_state;
  namespace act = access_action;
  const Case cases[] = {
      {"save", AccessRole::button, "Save", "", st::focusable, st::disabled, act::press | act::focus},
      {"grid", AccessRole::check_box, "Grid", "", st::checked | st::checkable | st::focusable, st::mixed,
       act::press | act::focus},
      {"size", AccessRole::text_field, "", "12 pt", st::editable | st::focusable, 0, act::focus | act::set_value},
      // Standing in no list, a selectable is a toggle button.
      {"swatch", AccessRole::toggle_button, "Black", "", st::checked | st::checkable, st::selected | st::selectable,
       act::press | act::focus},
      // Greyed, it still lists the press it would take (refused while greyed).
      {"delete", AccessRole::button, "Delete", "", st::disabled, st::focusable, act::press},
      {"units", AccessRole::label, "", "", 0, st::focusable, 0},
  };
  for (const Case& c : cases) {
    const AccessNode& n = f.node(c.id);
    EXPECT_EQ(n.role, c.role) << c.id;
    EXPECT_EQ(n.name, c.name) << c.id;
    EXPECT_EQ(n.value, c.value) << c.id;
    EXPECT_EQ(n.states & c.states, c.states) << c.id;
    EXPECT_EQ(n.states & c.absent, 0) << c.id;
    EXPECT_EQ(n.actions, c.actions) << c.id;
    EXPECT_GT(n.max.x, n.min.x) << c.id;
  }
  // In the order they were drawn, every node after its parent.
  for (std::size_t i = 1; i < f.tree.nodes.size(); ++i) EXPECT_LT(f.tree.nodes[i].parent, static_cast<int>(i));
  std::vector<std::string> order;
  for (const AccessNode& n : f.tree.nodes)
    if (n.parent == f.node("save").parent) order.push_back(n.id);
  EXPECT_EQ(order, (std::vector<std::string>{"save", "grid", "size", "swatch", "delete", "units"}));

  // The same frame again gives the same tree; a change shows.
  const AccessTree before = f.tree;
  f.frames([&](Window&) { tool_widgets(grid, text, sizeof text); }, 1);
  EXPECT_EQ(f.tree, before);
  grid = false;
  f.frames([&](Window&) { tool_widgets(grid, text, sizeof text); }, 1);
  EXPECT_EQ(f.node("grid").states & access_state::checked, 0);
}

// The tree a frame ends with holds what that frame drew: the fields an
// earlier frame drew in the same place are gone, and their place names
// nothing (the frame's W field, kept, was named by the label drawn there
// since, while the window idled).
TEST(AccessibleTree, WhatTheLastFrameNoLongerDrewIsGone) {
  Fixture f;
  char text[16] = "12";
  f.frames([&](Window&) {
    ImGui::TextUnformatted("W:");
    ImGui::SameLine();
    ImGui::InputText("##w", text, sizeof text);
    record_last_item_as("frame_w", text);
  });
  EXPECT_EQ(f.node("frame_w").role, AccessRole::text_field);
  f.frames([&](Window&) { button({.name = "styles"}, AccessibleName("Paragraph Styles"), "Paragraph Styles##styles"); }, 1);
  EXPECT_TRUE(std::none_of(f.tree.nodes.begin(), f.tree.nodes.end(), [](const AccessNode& n) { return n.id == "frame_w"; }))
      << "a field the last frame did not draw is in the tree";
  EXPECT_EQ(f.node("styles").name, "Paragraph Styles");
}

// A bar of menus: the group holds the menus, and an open menu's entries,
// drawn in a popup of their own, are the children of the entry that opened
// it.
TEST(AccessibleTree, AnOpenMenusEntriesAreItsChildren) {
  Fixture f;
  auto menu = [](Window& w, const char* id, const char* name, const char* label) {
    ImGui::Button(id);
    record_drawn(w.widget_store(), {.name = name,
                                    .rect = {{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}},
                                    .label = label,
                                    .access = Access{.role = AccessRole::menu},
                                    .item = ImGui::GetItemID()});
  };
  f.frames([&](Window& w) {
    begin_access_group(w.widget_store(), "menu_bar", kind::menu_bar(), "Menu Bar");
    menu(w, "File##b", "menu:File", "File");
    ImGui::SameLine();
    menu(w, "Edit##b", "menu:Edit", "Edit");
    if (!ImGui::IsPopupOpen("file_popup")) ImGui::OpenPopup("file_popup");
    if (begin_menu_popup("file_popup")) {
      record_popup_owner(w.widget_store(), "menu:File");
      ImGui::Selectable("##new");
      record_last_item_as("menu:File/New");
      record_drawn(w.widget_store(), {.name = "menu:File/New", .label = "New Document…"});
      ImGui::Selectable("##recent");
      record_last_item_as("menu:File/Recent");
      ImGui::EndPopup();
    }
    end_access_group(w.widget_store());
    button({.name = "after"}, AccessibleName("After"), "After##after");
  });
  EXPECT_EQ(f.node("menu_bar").role, AccessRole::menu_bar);
  EXPECT_EQ(f.node("menu_bar").name, "Menu Bar");
  EXPECT_EQ(f.parent("menu:File").id, "menu_bar");
  EXPECT_EQ(f.parent("menu:Edit").id, "menu_bar");
  // What follows the group is not in it.
  EXPECT_EQ(f.parent("after").role, AccessRole::panel);
  const AccessNode& file = f.node("menu:File");
  EXPECT_EQ(file.role, AccessRole::menu);
  EXPECT_TRUE(file.states & access_state::expanded);
  EXPECT_FALSE(f.node("menu:Edit").states & access_state::expanded);
  EXPECT_TRUE(file.actions & access_action::press);
  EXPECT_EQ(f.parent("menu:File/New").id, "menu:File");
  EXPECT_EQ(f.node("menu:File/New").role, AccessRole::menu_item);
  EXPECT_EQ(f.node("menu:File/New").name, "New Document…");
  EXPECT_EQ(f.parent("menu:File/Recent").id, "menu:File");
  // The group covers its menus.
  const AccessNode& bar = f.node("menu_bar");
  EXPECT_LE(bar.min.x, file.min.x);
  EXPECT_GE(bar.max.x, f.node("menu:Edit").max.x);
}

// A scrolled body described as the pane recorded as it ends is that one
// node to a screen reader, named and cast as recorded, with what is drawn
// in it as its children; the child window makes no unnamed pane of its own.
TEST(AccessibleTree, AChildWindowDescribedAsAPaneIsThatPane) {
  Fixture f;
  f.frames([&](Window& w) {
    button({.name = "before"}, AccessibleName("Before"), "Before##before");
    ImGui::BeginChild("body_newDocument", ImVec2(300, 200));
    describe_window_as(w.widget_store(), "body");
    button({.name = "pages"}, AccessibleName("Pages"), "Pages##pages");
    ImGui::EndChild();
    region({.name = "body", .label = "New Document", .role = AccessRole::panel});
    button({.name = "ok"}, AccessibleName("OK"), "OK##ok");
  });
  const AccessNode& body = f.node("body");
  EXPECT_EQ(body.role, AccessRole::panel);
  EXPECT_EQ(body.name, "New Document");
  EXPECT_FALSE(body.states & access_state::expanded);
  EXPECT_EQ(f.parent("pages").id, "body");
  EXPECT_EQ(f.parent("body").id, f.parent("ok").id);
  for (const AccessNode& n : f.tree.nodes) EXPECT_FALSE(n.id.find("body_newDocument") != std::string::npos) << n.id;
  // In reading order: the pane stands between what comes before and after it.
  std::vector<std::string> order;
  for (const AccessNode& n : f.tree.nodes)
    if (n.id == "before" || n.id == "body" || n.id == "ok") order.push_back(n.id);
  EXPECT_EQ(order, (std::vector<std::string>{"before", "body", "ok"}));
}

// Widgets whose ids do not say their names (a hidden "##row", a row's
// picture) are known by the name, label, role and states they are given;
// an open drop-down stands where its face is drawn, in the window it was
// opened from, expanded, and its list's entries are its children.
TEST(AccessibleTree, WidgetsRecordedAsTheyAreKnown) {
  Fixture f;
  ImVec2 face_min, face_max;
  auto draw = [&](Window& w, bool open) {
    namespace st = access_state;
    invisible_button({.name = "icon_pages", .states = st::selectable | st::selected}, AccessibleName("Pages"), "##row",
                     ImVec2(40, 20));
    invisible_button({.name = "grip", .role = AccessRole::label}, AccessibleName("Move"), "##grip", ImVec2(10, 20));
    begin_access_group(w.widget_store(), "swatches", kind::list(), "Swatches");
    selectable({.name = "swatch:Black"}, AccessibleName::shown("Black"), "##swatch", true);
    selectable({.name = "swatch:Paper"}, AccessibleName("Paper##swatch"), "Paper##swatch", false);
    end_access_group(w.widget_store());
    begin_access_group(w.widget_store(), "modes", kind::tab_list());
    selectable({.name = "mode:text"}, AccessibleName("Text##mode"), "Text##mode", true);
    selectable({.name = "mode:grep"}, AccessibleName("GREP##mode"), "GREP##mode", false);
    end_access_group(w.widget_store());
    const ImGuiID face = ImGui::GetID("##unit");
    if (open && !ImGui::IsPopupOpen(ImHashStr("##ComboPopup", 0, face), 0))
      ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, face));
    if (begin_combo({.name = "units"}, AccessibleName("Units"), "##unit", "Points")) {
      selectable({.name = "units:pt"}, AccessibleName("Points"), "Points", true);
      selectable({.name = "units:mm"}, AccessibleName("Millimetres"), "Millimetres", false);
      ImGui::EndCombo();
    }
    face_min = ImGui::GetItemRectMin();
    face_max = ImGui::GetItemRectMax();
  };
  f.frames([&](Window& w) { draw(w, false); });
  struct Case {
    const char* id;
    AccessRole role;
    const char* name;
    std::uint16_t states;
    std::uint8_t actions;
  };
  namespace st = access_state;
  namespace act = access_action;
  const Case cases[] = {
      {"icon_pages", AccessRole::button, "Pages", st::selectable | st::selected, act::press | act::focus},
      // A label that takes the focus is focused, not worked: no action.
      {"grip", AccessRole::label, "Move", st::focusable, 0},
      {"swatch:Black", AccessRole::list_item, "Black", st::selectable | st::selected, act::press | act::focus},
      {"swatch:Paper", AccessRole::list_item, "Paper", st::selectable, act::press | act::focus},
      // In a tab list, selectables are its tabs.
      {"mode:text", AccessRole::tab, "Text", st::selectable | st::selected, act::press | act::focus},
      {"mode:grep", AccessRole::tab, "GREP", st::selectable, act::press | act::focus},
      {"units", AccessRole::combo_box, "Units", st::expandable, act::press | act::focus},
  };
  for (const Case& c : cases) {
    const AccessNode& n = f.node(c.id);
    EXPECT_EQ(n.role, c.role) << c.id;
    EXPECT_EQ(n.name, c.name) << c.id;
    EXPECT_EQ(n.states & c.states, c.states) << c.id;
    EXPECT_EQ(n.actions, c.actions) << c.id;
  }
  EXPECT_EQ(f.node("swatch:Paper").states & st::selected, 0);
  EXPECT_EQ(f.parent("swatch:Paper").role, AccessRole::list);
  EXPECT_EQ(f.parent("swatch:Paper").name, "Swatches");
  EXPECT_EQ(f.parent("mode:grep").role, AccessRole::tab_list);
  EXPECT_EQ(f.node("units").value, "Points");
  EXPECT_EQ(f.node("units").states & st::expanded, 0);

  f.frames([&](Window& w) { draw(w, true); });
  const AccessNode& units = f.node("units");
  EXPECT_EQ(units.role, AccessRole::combo_box);
  EXPECT_TRUE(units.states & st::expanded);
  EXPECT_EQ(f.parent("units").name, "Tools") << "recorded in its list's window";
  EXPECT_EQ(units.min.x, face_min.x);
  EXPECT_EQ(units.max.y, face_max.y);
  for (const char* entry : {"units:pt", "units:mm"}) {
    EXPECT_EQ(f.parent(entry).id, "units") << entry;
    EXPECT_EQ(f.node(entry).role, AccessRole::list_item) << entry;
  }
  EXPECT_TRUE(f.node("units:pt").states & st::selected);
  EXPECT_EQ(f.node("units:mm").name, "Millimetres");
  EXPECT_TRUE(widget_name_clashes(f.window->widget_store()).empty());
}

// The builders of what the interface paints itself, or names apart from
// its caption, record each widget with its role and name as it is made: a
// painted button at a rectangle, a menu's entry and its submenu, fields
// typed into (a number field with its bounds), a slider, a pane, a child
// window and a named text.
TEST(AccessibleTree, TheBuildersRecordTheirWidgetsWithRolesAndNames) {
  Fixture f;
  std::string size = "12";
  std::string note = "draft";
  int tint = 40;
  int count = 3;
  Press close;
  f.frames([&](Window&) {
    namespace st = access_state;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    close = button_at({.name = "dock.close"}, AccessibleName("Close"), ImGui::GetID("close"), at,
                      ImVec2(at.x + 16, at.y + 16));
    ImGui::Dummy(ImVec2(16, 16));
    button_at({.name = "dock.tab", .role = AccessRole::tab, .states = st::selectable | st::selected},
              AccessibleName("Pages"), ImGui::GetID("tab"), ImVec2(at.x + 20, at.y), ImVec2(at.x + 60, at.y + 16));
    input_text({.name = "size", .range = AccessRange{12, 1, 100, 1}}, AccessibleName("Size"), "##size", size);
    input_text_with_hint({.name = "note"}, AccessibleName("Search"), "##note", "Search", note);
    slider_int({.name = "tint"}, AccessibleName("Tint"), "##tint", &tint, 0, 100);
    drag_int({.name = "count"}, AccessibleName("Count"), "##count", &count, 0.2f, 1, 999);
    text({.name = "message", .value = "Saved"}, "Saved");
    if (begin_child({.name = "list", .label = "Styles", .role = AccessRole::list}, "##list", ImVec2(100, 40))) {
      menu_entry({.name = "list:Body"}, AccessibleName("Body"), "##body", true);
    }
    ImGui::EndChild();
    region({.name = "pane", .label = "Preview", .role = AccessRole::panel}, ImVec2(300, 10), ImVec2(400, 60));
  });
  struct Case {
    const char* id;
    AccessRole role;
    const char* name;
    const char* value;
    std::uint8_t actions;
  };
  namespace act = access_action;
  const Case cases[] = {
      {"dock.close", AccessRole::button, "Close", "", act::press | act::focus},
      {"dock.tab", AccessRole::tab, "Pages", "", act::press | act::focus},
      {"size", AccessRole::spin_field, "Size", "12", act::focus | act::set_value},
      {"note", AccessRole::text_field, "Search", "draft", act::focus | act::set_value},
      {"tint", AccessRole::slider, "Tint", "40", act::focus},
      {"count", AccessRole::spin_field, "Count", "3", act::focus},
      {"message", AccessRole::label, "Saved", "Saved", 0},
      {"list:Body", AccessRole::menu_item, "Body", "", act::press | act::focus},
      {"pane", AccessRole::panel, "Preview", "", 0},
  };
  for (const Case& c : cases) {
    const AccessNode& n = f.node(c.id);
    EXPECT_EQ(n.role, c.role) << c.id;
    EXPECT_EQ(n.name, c.name) << c.id;
    EXPECT_EQ(n.value, c.value) << c.id;
    EXPECT_EQ(n.actions & c.actions, c.actions) << c.id;
  }
  EXPECT_TRUE(f.node("dock.tab").states & access_state::selected);
  EXPECT_TRUE(f.node("list:Body").states & access_state::checked);
  EXPECT_EQ(f.parent("list:Body").name, "Styles") << "inside the child window, a list named as it was begun";
  EXPECT_EQ(f.parent("list:Body").role, AccessRole::list);
  ASSERT_TRUE(f.node("tint").range);
  EXPECT_EQ(f.node("tint").range->maximum, 100);
  ASSERT_TRUE(f.node("count").range);
  EXPECT_EQ(f.node("count").range->minimum, 1);
  EXPECT_FALSE(close.pressed);
  EXPECT_TRUE(widget_name_clashes(f.window->widget_store()).empty());
}

// A widget that says what it is by its toolkit item (a divider handle) is
// known by it under the name it is recorded with, and the requests aimed at
// that item are taken out for it alone.
TEST(AccessibleTree, ItemsDescribedByTheirToolkitIdAndTheirRequests) {
  Fixture f;
  const ImGuiID handle = ImHashStr("handle");
  f.frames([&](Window& w) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImRect bb(at, ImVec2(at.x + 200, at.y + 4));
    ImGui::ItemSize(bb);
    ImGui::ItemAdd(bb, handle);
    describe_item(w.widget_store(), handle,
                  {.role = AccessRole::separator, .states = access_state::horizontal, .range = AccessRange{120, 40, 400, 8}});
    record_drawn(w.widget_store(), {.name = "split", .rect = {{bb.Min, bb.Max}}, .label = "Resize panels", .item = handle});
  });
  const AccessNode& n = f.node("split");
  EXPECT_EQ(n.role, AccessRole::separator);
  EXPECT_EQ(n.name, "Resize panels");
  EXPECT_TRUE(n.states & access_state::horizontal);
  ASSERT_TRUE(n.range);
  EXPECT_EQ(n.range->maximum, 400);
  const std::uint8_t moves = access_action::increment | access_action::decrement | access_action::set_value;
  EXPECT_EQ(n.actions & moves, moves);

  WidgetStore& store = f.window->widget_store();
  queue_access_requests(store, {{handle, {"split", AccessAction::increment}},
                                {ImHashStr("other"), {"other", AccessAction::press}},
                                {handle, {"split", AccessAction::set_value, 200}}});
  const std::vector<AccessRequest> mine = take_access_requests(store, handle);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].action, AccessAction::increment);
  EXPECT_EQ(mine[1].number, 200);
  EXPECT_TRUE(take_access_requests(store, handle).empty());
  EXPECT_EQ(take_access_requests(store, ImHashStr("other")).size(), 1u);
}

// A window said to be a dialog is a dialog node under the window, named by
// its heading; its focused widget says so.
TEST(AccessibleTree, DialogsAndTheFocusedWidget) {
  Fixture f;
  f.frames([&](Window& w) {
    if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
    if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize)) {
      describe_window(w.widget_store(), kind::dialog(), "New Document");
      button({.name = "ok"}, AccessibleName("OK"), "OK##ok");
      ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
      button({.name = "cancel"}, AccessibleName("Cancel"), "Cancel##cancel");
      ImGui::EndPopup();
    }
  });
  const AccessNode& dialog = f.parent("ok");
  EXPECT_EQ(dialog.role, AccessRole::dialog);
  EXPECT_EQ(dialog.name, "New Document");
  EXPECT_EQ(dialog.parent, 0);
  EXPECT_TRUE(f.node("ok").states & access_state::focused);
  EXPECT_FALSE(f.node("cancel").states & access_state::focused);
}

// A field that says no name is named by its label: the one beside it on
// the side its text reads from, or the one just above it; a field that
// says its name keeps it.
TEST(AccessibleTree, AFieldIsNamedByItsLabel) {
  Fixture f;
  char width[8] = "1", height[8] = "2", pages[8] = "3", notes[8] = "4", named[8] = "5";
  f.frames([&](Window& w) {
    auto label = [&](const char* id, const char* text) {
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(text);
      record_last_item_as(id);
      record_drawn(w.widget_store(), {.name = id, .label = text});
    };
    auto field = [&](const char* id, char* text) {
      ImGui::SetNextItemWidth(60);
      ImGui::InputText((std::string("##") + id).c_str(), text, 8);
      record_last_item_as(id, text);
    };
    label("label_width", "Width");
    ImGui::SameLine();
    field("width", width);
    ImGui::SameLine();
    label("label_height", "Height");
    ImGui::SameLine();
    field("height", height);
    // Right to left the field is drawn first, its label right of it.
    field("pages", pages);
    ImGui::SameLine();
    label("label_pages", "\u0627\u0644\u0635\u0641\u062D\u0627\u062A");
    label("label_notes", "Notes");
    field("notes", notes);
    label("label_named", "Other");
    ImGui::SameLine();
    field("named", named);
    record_drawn(w.widget_store(), {.name = "named", .label = "Own name"});
  });
  struct Case {
    const char* field;
    const char* name;
  };
  for (const Case& c : {Case{"width", "Width"}, Case{"height", "Height"},
                        Case{"pages", "\u0627\u0644\u0635\u0641\u062D\u0627\u062A"}, Case{"notes", "Notes"},
                        Case{"named", "Own name"}}) {
    EXPECT_EQ(f.node(c.field).role, AccessRole::text_field) << c.field;
    EXPECT_EQ(f.node(c.field).name, c.name) << c.field;
  }
  EXPECT_EQ(f.node("label_width").role, AccessRole::label);
  EXPECT_EQ(f.node("label_width").name, "Width");
  // Each field named by a label is labelled by it, and the label is the
  // label for it; a field with a name of its own that the label beside it
  // does not say is not.
  for (const auto& [field, label] : {std::pair{"width", "label_width"}, std::pair{"height", "label_height"},
                                     std::pair{"pages", "label_pages"}, std::pair{"notes", "label_notes"}}) {
    EXPECT_EQ(f.node(field).labelled_by, label) << field;
    EXPECT_EQ(f.node(label).label_for, std::vector<std::string>{field}) << label;
  }
  EXPECT_EQ(f.node("named").labelled_by, "");
  EXPECT_TRUE(f.node("label_named").label_for.empty());
}

// In a window that reads from the right, a line's labels stand on the side
// its ends say: a line that starts with a label at the left is laid out
// from the left, each label before its field, Arabic or not (Document
// Setup's width was named "Height" by the Arabic label after it); a line
// that ends with a label at the right is mirrored, each label after its
// field, a Latin "X:" too. A line with labels at both ends goes by each
// label's script.
TEST(AccessibleTree, RightToLeftALinesLabelsStandOnTheSideItsEndsSay) {
  const std::string width = "العرض:", height = "الارتفاع:";
  struct Item {
    const char* id;
    std::string label;  // empty for a field
  };
  struct Case {
    const char* what;
    std::vector<Item> line;  // from the left
    std::vector<std::pair<const char*, std::string>> names;
  };
  const std::vector<Case> cases = {
      {"laid out from the left",
       {{"l1", width}, {"w", ""}, {"l2", height}, {"h", ""}},
       {{"w", width}, {"h", height}}},
      {"mirrored, Arabic labels",
       {{"h", ""}, {"l2", height}, {"w", ""}, {"l1", width}},
       {{"w", width}, {"h", height}}},
      {"mirrored, Latin labels",
       {{"y", ""}, {"l2", "Y:"}, {"x", ""}, {"l1", "X:"}},
       {{"x", "X:"}, {"y", "Y:"}}},
      {"labels at both ends", {{"l1", "pt"}, {"w", ""}, {"l2", width}}, {{"w", width}}},
      {"a unit at the far end", {{"l1", "%"}, {"t", ""}, {"l2", width}, {"w", ""}}, {{"t", width}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.window->set_right_to_left(true);
    std::vector<std::array<char, 8>> texts(c.line.size(), std::array<char, 8>{'1'});
    f.frames([&](Window& w) {
      for (std::size_t i = 0; i < c.line.size(); ++i) {
        const Item& item = c.line[i];
        if (i > 0) ImGui::SameLine();
        if (item.label.empty()) {
          ImGui::SetNextItemWidth(60);
          ImGui::InputText((std::string("##") + item.id).c_str(), texts[i].data(), texts[i].size());
          record_last_item_as(item.id, texts[i].data());
        } else {
          ImGui::AlignTextToFramePadding();
          ImGui::TextUnformatted(item.label.c_str());
          record_last_item_as(item.id);
          record_drawn(w.widget_store(), {.name = item.id, .label = item.label});
        }
      }
    });
    for (const auto& [field, name] : c.names) EXPECT_EQ(f.node(field).name, name) << c.what << ": " << field;
  }
}

// Plain texts, kept while they are asked for, are labels named by what
// they say, under the window they were drawn in, where no widget covers
// them; one beside a field names it and labels it. A text inside a
// recorded widget is its caption, which names it when it says no name,
// and a tooltip's text is not kept.
TEST(AccessibleTree, PlainTextsAreLabels) {
  Fixture f;
  char size[8] = "12";
  auto draw = [&](Window& w) {
    keep_texts(w.widget_store(), true);
    text("Pick a size for the grid.");
    text("Size:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60);
    ImGui::InputText("##size", size, sizeof size);
    record_last_item_as("size", size);
    button({.name = "apply"}, AccessibleName("Apply"), "Apply##apply");
    // Drawn over the button: its caption, not a label.
    const ImVec2 at = ImGui::GetItemRectMin();
    record_text(w.widget_store(), "Apply", at, ImVec2(at.x + 20, at.y + 10));
    text("Size:");
    // A row that gives no name is named by the text drawn in it.
    ImGui::InvisibleButton("##row", ImVec2(120, 20));
    record_last_item_as("pstyle.Body");
    const ImVec2 row = ImGui::GetItemRectMin();
    record_text(w.widget_store(), "Body", ImVec2(row.x + 8, row.y + 4), ImVec2(row.x + 40, row.y + 16));
    ImGui::BeginTooltip();
    text("A tip");
    ImGui::EndTooltip();
  };
  f.frames(draw);
  std::vector<std::string> labels;
  for (const AccessNode& n : f.tree.nodes)
    if (n.id.starts_with("text:")) {
      EXPECT_EQ(n.role, AccessRole::label) << n.id;
      EXPECT_EQ(f.tree.nodes[static_cast<std::size_t>(n.parent)].name, "Tools") << n.id;
      labels.push_back(n.name);
    }
  EXPECT_EQ(labels, (std::vector<std::string>{"Pick a size for the grid.", "Size:", "Size:"}));
  const AccessNode& field = f.node("size");
  EXPECT_EQ(field.name, "Size:");
  ASSERT_FALSE(field.labelled_by.empty());
  EXPECT_EQ(f.node(field.labelled_by).label_for, std::vector<std::string>{"size"});
  // The second "Size:" has an id of its own.
  EXPECT_EQ(field.labelled_by, "text:Tools##host:Size:");
  EXPECT_EQ(f.node("text:Tools##host:Size:#2").name, "Size:");
  EXPECT_EQ(f.node("pstyle.Body").name, "Body");
  EXPECT_EQ(f.node("apply").name, "Apply");

  // Not asked for, no text is kept.
  f.frames([&](Window& w) {
    keep_texts(w.widget_store(), false);
    text("Pick a size for the grid.");
  });
  EXPECT_FALSE(std::ranges::any_of(f.tree.nodes, [](const AccessNode& n) { return n.id.starts_with("text:"); }));
}

// A named label scrolled part way out of its area is one label, however
// much of it shows: the text drawn in it is its caption, where the text
// once stood beside it as a second label of the same words (the part cut
// off its record moved the text's middle outside it), which then named the
// field after it in place of the label recorded for it.
TEST(AccessibleTree, ALabelScrolledPartWayOutOfItsAreaIsOneLabel) {
  for (const float scroll : {0.f, 8.f, 14.f}) {
    Fixture f;
    std::string frame = "2";
    f.frames([&](Window& w) {
      keep_texts(w.widget_store(), true);
      ImGui::SetCursorScreenPos(ImVec2(50, 50));
      ImGui::BeginChild("area", ImVec2(300, 100), false, ImGuiWindowFlags_NoScrollbar);
      mark_scroll_area(w.widget_store());
      ImGui::SetScrollY(scroll);
      ImGui::AlignTextToFramePadding();
      text({.name = "frame_label"}, "Frame");
      ImGui::SameLine();
      ImGui::SetNextItemWidth(60);
      input_text({.name = "frame"}, AccessibleName("Frame"), "##frame", frame);
      ImGui::Dummy(ImVec2(10, 400));
      ImGui::EndChild();
    });
    std::vector<std::string> heard_as_frame;
    for (const AccessNode& n : f.tree.nodes)
      if (n.role == AccessRole::label && n.name == "Frame") heard_as_frame.push_back(n.id);
    EXPECT_EQ(heard_as_frame, std::vector<std::string>{"frame_label"}) << "scrolled by " << scroll;
    EXPECT_EQ(f.node("frame").labelled_by, "frame_label") << "scrolled by " << scroll;
    EXPECT_EQ(f.node("frame_label").label_for, std::vector<std::string>{"frame"}) << "scrolled by " << scroll;
  }
}

// A widget painted by hand says what it is by its kind, and is heard so:
// the kind's role, the states that go with what it shows, and the actions
// of that role (a row, a tab or a toggle is pressed; an icon that labels a
// field, a pane and a list are read; a slider steps).
TEST(AccessibleTree, AWidgetMadeByItsKindIsHeardAsThatKind) {
  Fixture f;
  namespace st = access_state;
  namespace act = access_action;
  struct Case {
    const char* id;
    WidgetKind kind;
    AccessRole role;
    std::uint16_t states;  // beyond focusable and focused
    std::uint8_t actions;
  } const cases[] = {
      {"row", kind::list_row(true), AccessRole::list_item, st::selectable | st::selected, act::press | act::focus},
      {"tab", kind::tab(false), AccessRole::tab, st::selectable, act::press | act::focus},
      {"layer", kind::tree_row(true, false), AccessRole::tree_item, st::selectable | st::selected | st::expandable,
       act::press | act::focus},
      {"open_layer", kind::tree_row(false, true), AccessRole::tree_item, st::selectable | st::expandable | st::expanded,
       act::press | act::focus},
      {"object", kind::tree_row(false), AccessRole::tree_item, st::selectable, act::press | act::focus},
      {"tick", kind::check_box(true), AccessRole::check_box, st::checkable | st::checked, act::press | act::focus},
      {"some", kind::check_box(true, true), AccessRole::check_box, st::checkable | st::mixed, act::press | act::focus},
      {"bold", kind::toggle(false), AccessRole::toggle_button, st::checkable, act::press | act::focus},
      {"centre", kind::radio(true), AccessRole::radio, st::checkable | st::checked, act::press | act::focus},
      {"tool", kind::choice_button(true), AccessRole::button, st::selectable | st::selected, act::press | act::focus},
      {"strip", kind::slider(true), AccessRole::slider, st::vertical, act::focus},
      {"menu:File", kind::menu_title(), AccessRole::menu, st::expandable, act::press | act::focus},
      {"pad_icon", kind::icon_label(), AccessRole::label, 0, 0},
      {"justify", kind::drop_down(true), AccessRole::combo_box, st::expandable | st::expanded, act::press | act::focus},
      {"body", kind::pane(), AccessRole::panel, 0, 0},
  };
  f.frames([&](Window&) {
    for (const Case& c : cases)
      invisible_button(made_as({.name = c.id}, c.kind), AccessibleName("Words"), c.id, ImVec2(20, 8));
  });
  for (const Case& c : cases) {
    const AccessNode& n = f.node(c.id);
    EXPECT_EQ(n.role, c.role) << c.id;
    EXPECT_EQ(n.states & ~(st::focusable | st::focused), c.states) << c.id;
    EXPECT_EQ(n.actions, c.actions) << c.id;
    EXPECT_EQ(n.name, "Words") << c.id;
  }
}

TEST(AccessibleTree, AWidgetsTooltipIsItsDescription) {
  Fixture f;
  bool kept = true;
  auto draw = [&](Window& w) {
    keep_texts(w.widget_store(), kept);
    button({.name = "chain"}, AccessibleName("Chain"), "Chain##chain");
    describe_last_widget(w.widget_store(), "Make all settings the same");
    button({.name = "close"}, AccessibleName("Close"), "Close##close");
    // A place recorded under no name: the description is not the close
    // button's.
    ImGui::Dummy(ImVec2(20, 20));
    describe_last_widget(w.widget_store(), "Fill swatch");
  };
  f.frames(draw);
  EXPECT_EQ(f.node("chain").description, "Make all settings the same");
  EXPECT_EQ(f.node("close").description, "");
  // Nothing is kept while no one asks for the window's texts.
  kept = false;
  f.frames(draw);
  EXPECT_EQ(f.node("chain").description, "");
}

// A lookup as the program registers one: the window's language is kept in
// its store; this one marks every text.
std::string_view marked_text(const WidgetStore&, std::string_view english) {
  static std::map<std::string, std::string, std::less<>> texts;
  auto it = texts.find(english);
  if (it == texts.end()) it = texts.emplace(std::string(english), "[" + std::string(english) + "]").first;
  return it->second;
}

TEST(AccessibleTree, TheActionsWordsComeThroughTheRegisteredLookup) {
  Fixture f;
  f.frames([](Window&) { button({.name = "save"}, AccessibleName("Save"), "Save##save"); });
  // Without a lookup, the English.
  EXPECT_EQ(f.tree.action_titles[static_cast<std::size_t>(AccessAction::press)], "Press");
  EXPECT_EQ(f.tree.action_descriptions[static_cast<std::size_t>(AccessAction::increment)],
            "Increase the value by a step");
  register_access_text_lookup(marked_text);
  f.frames([](Window&) { button({.name = "save"}, AccessibleName("Save"), "Save##save"); });
  register_access_text_lookup(nullptr);
  for (std::size_t a = 0; a < kAccessActions; ++a) {
    const auto action = static_cast<AccessAction>(a);
    EXPECT_EQ(f.tree.action_titles[a], "[" + std::string(access_action_title(action)) + "]");
    EXPECT_EQ(f.tree.action_descriptions[a], "[" + std::string(access_action_description(action)) + "]");
  }
  // Names are the program's own, translated as they were drawn.
  EXPECT_EQ(f.node("save").name, "Save");
}

TEST(AccessibleTree, RoleAndStateNames) {
  EXPECT_EQ(access_role_name(AccessRole::menu_item), "menu item");
  EXPECT_EQ(access_role_name(AccessRole::popup_menu), "popup menu");
  EXPECT_EQ(access_state_names(access_state::focused | access_state::checked | access_state::vertical),
            (std::vector<std::string_view>{"focused", "checked", "vertical"}));
}

}  // namespace
}  // namespace qw::uikit
