// What the whole interface is to assistive technology, as ui.inspect lists
// it ("widgetRoles", "widgetStates") from the tree the accessibility bus is
// given: the custom widgets report what they are, the canvas is one node
// named by the selection, the status bar by its message, and a divider
// takes the stepping requests of assistive technology.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/actions/control_actions.hpp"
#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/dialogs/type_controls.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/drawn_states.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "panel_walk.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

struct Interface : WholeInterface {
  // With the control bar's type groups, which the program registers with
  // its dialogs.
  explicit Interface(std::string_view language = "en", int width = 1440, int height = 900)
      : WholeInterface(language, width, height) {
    register_control_bar_type_controls(state);
  }
  json::Value inspect() { return inspect_interface(state, window.get()); }
  std::string role(std::string_view widget) {
    // Kept while it is read: what find() answers points into it.
    const json::Value inspected = inspect();
    const json::Value* r = inspected["widgetRoles"].find(widget);
    return r && r->is_string() ? std::string(*r->as_string()) : std::string("none");
  }
  bool has_state(std::string_view widget, std::string_view name) {
    const json::Value inspected = inspect();
    const json::Value* s = inspected["widgetStates"].find(widget);
    if (!s || !s->is_array()) return false;
    for (const json::Value& v : *s->as_array())
      if (v.as_string() && *v.as_string() == name) return true;
    return false;
  }
  // The tree as the last frame left it, with the plain texts when asked
  // for them (as while a client of the accessibility bus listens), the
  // states the painters said they drew in that frame and the controls made
  // in it with a name of no words.
  uikit::AccessTree tree(bool texts = false) {
    uikit::AccessTree out;
    window->frame([&](uikit::Window& w) {
      uikit::keep_texts(w.widget_store(), texts);
      frame_update(state, w);
      draw_interface(state, w);
      out = uikit::build_access_tree(w.widget_store(), "Omvex Rodove", ImVec2(1440, 900));
      drawn = uikit::drawn_states(w.widget_store());
      unnamed = uikit::unnamed_controls(w.widget_store());
    });
    return out;
  }
  std::map<std::string, std::uint16_t, std::less<>> drawn;
  std::vector<std::string> unnamed;
};

const uikit::AccessNode* node_of(const uikit::AccessTree& tree, std::string_view id) {
  auto it = std::ranges::find_if(tree.nodes, [&](const uikit::AccessNode& n) { return n.id == id; });
  return it == tree.nodes.end() ? nullptr : &*it;
}

TEST(AccessibleTree, TheInterfacesCustomWidgetsSayWhatTheyAre) {
  Interface ui("en");
  ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
  ui.state.ui.open_panel = "swatches";
  ui.frames();
  struct Case {
    std::string_view widget;
    std::string_view role;
  };
  for (const Case& c : {Case{"docktab_properties", "tab"}, Case{"swatch_row:[Black]", "list item"},
                        Case{"canvas", "canvas"}, Case{"fillchip", "button"}})
    EXPECT_EQ(ui.role(c.widget), c.role) << c.widget;
  // The active dock tab is the selected one, the others not.
  EXPECT_TRUE(ui.has_state("docktab_properties", "selected"));
  EXPECT_FALSE(ui.has_state("docktab_pages", "selected"));
  // The tools panel's buttons are selectable buttons, the active tool's
  // selected, named by their tooltips.
  const json::Value inspected = ui.inspect();
  int tools = 0, selected = 0;
  for (const json::Member& m : *inspected["widgetRoles"].as_object()) {
    const std::string& name = m.key;
    const json::Value& role = m.value;
    const json::Value& states = inspected["widgetStates"][name];
    auto holds = [&](std::string_view s) {
      return std::ranges::any_of(*states.as_array(), [&](const json::Value& v) { return *v.as_string() == s; });
    };
    if (*role.as_string() != "button" || !holds("selectable") || name.starts_with("swatch")) continue;
    ++tools;
    if (holds("selected")) ++selected;
    EXPECT_TRUE(inspected["widgetLabels"].find(name)) << name << " has no name";
  }
  EXPECT_GT(tools, 5);
  EXPECT_GE(selected, 1);
}

// A selectable is what it stands in makes it: the orientation buttons are
// toggle buttons, the one in force checked; Find/Change's modes and the
// footnote dialog's pages are tabs of a tab list; the rows of the
// cross-reference dialog's and the style panel's lists are items of a
// list named for what it lists.
TEST(AccessibleTree, ASelectableIsWhatItStandsIn) {
  Interface ui("en");
  ui.run("file.newSample", "{}");
  struct Case {
    std::string_view open;  // a dialog kind, or a panel after "panel:"
    std::string_view widget;
    uikit::AccessRole role;
    uikit::AccessRole holder;
    std::string_view holder_name;
    std::string_view state;  // one it is in, where it must be
  };
  using uikit::AccessRole;
  const Case cases[] = {
      {"documentSetup", "dialog_portrait", AccessRole::toggle_button, AccessRole::panel, "Content", "checked"},
      {"documentSetup", "dialog_landscape", AccessRole::toggle_button, AccessRole::panel, "Content", "checkable"},
      {"findChange", "dialog_mode_text", AccessRole::tab, AccessRole::tab_list, "", "selected"},
      {"findChange", "dialog_mode_grep", AccessRole::tab, AccessRole::tab_list, "", "selectable"},
      {"footnoteOptions", "dialog_tab_numbering", AccessRole::tab, AccessRole::tab_list, "", "selected"},
      {"insertXref", "dialog_xref_style_0", AccessRole::list_item, AccessRole::list, "Paragraph Styles", "selected"},
      {"findFont", "dialog_font_0", AccessRole::list_item, AccessRole::list, "Fonts in Document", "selectable"},
      {"panel:paragraphStyles", "pstyle.Body", AccessRole::list_item, AccessRole::list, "Paragraph Styles",
       "selectable"},
  };
  for (const Case& c : cases) {
    if (c.open.starts_with("panel:")) {
      ui.state.ui.open_panel = std::string(c.open.substr(6));
    } else {
      ui.state.ui.open_panel.reset();
      open_dialog(ui.state, std::string(c.open), json::Value::empty_object());
    }
    ui.frames(4);
    ui.tree(true);
    const uikit::AccessTree tree = ui.tree(true);
    const uikit::AccessNode* n = node_of(tree, c.widget);
    ASSERT_NE(n, nullptr) << c.widget;
    const uikit::AccessNode& holder = tree.nodes[static_cast<std::size_t>(n->parent)];
    EXPECT_EQ(uikit::access_role_name(n->role), uikit::access_role_name(c.role)) << c.widget;
    EXPECT_EQ(uikit::access_role_name(holder.role), uikit::access_role_name(c.holder)) << c.widget << " in " << holder.id;
    EXPECT_EQ(holder.name, c.holder_name) << c.widget << " in " << holder.id;
    const std::vector<std::string_view> states = uikit::access_state_names(n->states);
    EXPECT_TRUE(std::ranges::find(states, c.state) != states.end()) << c.widget << " is not " << c.state;
    if (!c.open.starts_with("panel:")) cancel_dialog(ui.state);
  }
}

TEST(AccessibleTree, TheCanvasIsNamedByTheSelectionAndTheStatusBarByItsMessage) {
  Interface ui("en");
  const uikit::AccessTree first = ui.tree();
  const uikit::AccessNode* canvas = node_of(first, "canvas");
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->name, "Nothing selected");
  ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
  ui.run("frame.create", R"({"rect": [272, 72, 416, 216]})");
  ui.run("edit.selectAll", "{}");
  ui.state.last_command_error = "2 frames made";
  const uikit::AccessTree tree = ui.tree();
  ASSERT_TRUE((canvas = node_of(tree, "canvas")));
  EXPECT_EQ(canvas->name, "2 objects selected");
  auto bar = std::ranges::find_if(tree.nodes, [](const uikit::AccessNode& n) {
    return n.role == uikit::AccessRole::status_bar;
  });
  ASSERT_NE(bar, tree.nodes.end());
  EXPECT_EQ(bar->name, "2 frames made");
}

// A panel's hint, which is no widget, is a label named by what it says
// inside the panel, while texts are asked for; the swatch rows' names,
// drawn inside their rows, are the rows' and no texts of their own.
TEST(AccessibleTree, APanelsPlainTextsAreLabels) {
  Interface ui("en");
  ui.state.ui.open_panel = "hyperlinks";
  ui.frames();
  const std::string hint = "No hyperlinks. Select text or a frame, type a URL and click New.";
  auto labelled = [&](const uikit::AccessTree& tree, std::string_view text) {
    return std::ranges::find_if(tree.nodes, [&](const uikit::AccessNode& n) {
      return n.role == uikit::AccessRole::label && n.name == text;
    });
  };
  const uikit::AccessTree without = ui.tree();
  EXPECT_EQ(labelled(without, hint), without.nodes.end()) << "kept while not asked for";
  ui.tree(true);
  const uikit::AccessTree tree = ui.tree(true);
  auto found = labelled(tree, hint);
  ASSERT_NE(found, tree.nodes.end());
  EXPECT_TRUE(found->id.starts_with("text:")) << found->id;
  EXPECT_FALSE(ui.inspect()["widgets"].find(found->id)) << "a text listed as a widget";
  // Inside the panel it was drawn in.
  const uikit::AccessNode& panel = tree.nodes[static_cast<std::size_t>(found->parent)];
  EXPECT_NE(panel.role, uikit::AccessRole::window) << panel.id;

  ui.state.ui.open_panel = "swatches";
  ui.frames();
  ui.tree(true);
  const uikit::AccessTree swatches = ui.tree(true);
  EXPECT_FALSE(std::ranges::any_of(swatches.nodes, [](const uikit::AccessNode& n) {
    return n.id.starts_with("text:") && n.name == "[Black]";
  })) << "a row's name made a label of its own";
  const uikit::AccessNode* row = node_of(swatches, "swatch_row:[Black]");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "[Black]");
}

// A divider of the dock is a separator that steps by its keys' step when
// assistive technology asks for an increment or a decrement.
// ui.inspect names the widgets it lists as the accessibility bus names
// them, while the window keeps the texts it draws (as it does for a control
// client): a style row by the style drawn in it, a dialog's field by the
// label beside it, and every widget of each panel of the icon column and
// of the dialog by its node's name.
TEST(AccessibleTree, UiInspectNamesTheWidgetsAsTheBusDoes) {
  Interface ui("en");
  ui.window->keep_plain_texts(true);
  ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
  ui.run("edit.selectAll", "{}");
  auto agree = [&](std::string_view where) {
    json::Value inspected = ui.inspect();
    const uikit::AccessTree tree =
        uikit::build_access_tree(ui.window->widget_store(), "Omvex Rodove", ImVec2(1440, 900));
    int compared = 0;
    for (const uikit::AccessNode& n : tree.nodes) {
      if (!inspected["widgets"].find(n.id)) continue;
      ++compared;
      const json::Value* listed = inspected["widgetLabels"].find(n.id);
      const std::string said = listed && listed->is_string() ? std::string(*listed->as_string()) : "(none)";
      EXPECT_EQ(said, n.name.empty() ? "(none)" : n.name) << where << ": " << n.id;
    }
    EXPECT_GT(compared, 20) << where;
    return inspected;
  };
  auto label = [](const json::Value& inspected, std::string_view widget) {
    const json::Value* l = inspected["widgetLabels"].find(widget);
    return l && l->is_string() ? std::string(*l->as_string()) : std::string("(none)");
  };
  for (const docking::PanelDescriptor& panel : docking::icon_column_panels()) {
    ui.state.ui.open_panel = std::string(panel.id);
    ui.frames();
    const json::Value inspected = agree(panel.id);
    if (panel.id == "paragraphStyles") {
      EXPECT_EQ(label(inspected, "pstyle.[Basic Paragraph]"), "[Basic Paragraph]");
    }
  }
  open_dialog(ui.state, "newDocument", json::Value::empty_object());
  ui.frames(4);
  EXPECT_EQ(label(agree("newDocument"), "dialog_pages"), "Pages");
}

// Whether a name is made of signs alone (a menu's "☰", an arrow, "×",
// "…"): a glyph drawn for the eye, nothing a screen reader can say.
bool only_signs(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) return false;
      ++i;
      continue;
    }
    // The code point of the sequence at i, for the blocks of signs.
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    std::uint32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n && i + k < name.size(); ++k) cp = cp << 6 | (name[i + k] & 0x3F);
    const bool sign = cp == 0xD7 || (cp >= 0x2000 && cp <= 0x2BFF);
    if (!sign) return false;
    i += n;
  }
  return true;
}

// Whether a name reads as a programmer's id: one word holding an
// underscore ("dialog_body_paragraphStyleOptions_F93CB4F7").
bool id_like(std::string_view name) {
  return !name.empty() && name.find(' ') == std::string_view::npos && name.find('_') != std::string_view::npos;
}

// What is wrong, to a screen reader's user, with a node that can be acted
// on: none said of what it is, no name, a name with what the node shows
// beside its words (padding spaces, a check mark standing for its checked
// state), a glyph for a name, or a drop-down named by the value it shows;
// and with a pane or a list, a name that is an id. Empty when right. (A
// label may take the focus: an icon that shows its tooltip, the flyout's
// title dragged to float its panel; a scrolled pane, a dialog's body,
// takes it to be scrolled.)
std::string unfit(const uikit::AccessNode& n) {
  using uikit::AccessRole;
  if (n.id.starts_with("window:") && id_like(n.name)) return "a pane named by its id '" + n.name + "'";
  // A pane says what part of the window it is, as a screen reader enters it.
  if (n.role == AccessRole::panel && n.name.empty()) return "a pane with no name";
  // A label or a pane is read, not worked; a greyed button still says what
  // it would do.
  if ((n.role == AccessRole::label || n.role == AccessRole::panel) && n.actions)
    return "a " + std::string(uikit::access_role_name(n.role)) + " that offers actions";
  if ((n.states & uikit::access_state::disabled) && uikit::access_role_takes_presses(n.role)) {
    if (!(n.actions & uikit::access_action::press)) return "greyed and offering no press";
    if (n.name.empty()) return "no name";
  }
  if (!(n.actions & (uikit::access_action::press | uikit::access_action::focus))) return {};
  if (n.role == AccessRole::unknown || n.role == AccessRole::window)
    return "a " + std::string(uikit::access_role_name(n.role)) + " that can be acted on";
  if (n.name.empty()) return "no name";
  // A programmer's id ("color_ramp") says nothing to the user.
  if (n.name == n.id && n.id.find_first_of("_.:") != std::string::npos) return "named by its id";
  if (n.name.front() == ' ' || n.name.back() == ' ') return "padded name '" + n.name + "'";
  if (n.name.starts_with("\u2713")) return "check mark in the name '" + n.name + "'";
  if (only_signs(n.name)) return "named by a glyph '" + n.name + "'";
  if (n.role == AccessRole::combo_box && n.name == n.value) return "named by its value '" + n.name + "'";
  return {};
}

// What is wrong with a node where it stands in the tree: a slider with no
// range, or a range whose bound is a number past any field's (the largest
// double, where an open side is said as none); a pane inside a dialog
// named as the dialog (heard twice on entering it). Empty when right.
std::string unfit_in_tree(const uikit::AccessTree& tree, const uikit::AccessNode& n) {
  using uikit::AccessRole;
  if (n.role == AccessRole::list_item && n.parent >= 0) {
    const uikit::AccessNode& holder = tree.nodes[static_cast<std::size_t>(n.parent)];
    if (holder.role != AccessRole::list && holder.role != AccessRole::combo_box)
      return "a list item in the " + std::string(uikit::access_role_name(holder.role)) + " '" + holder.id + "'";
  }
  // A number field or a slider reads its bounds to assistive technology:
  // one with a side left open has none to read.
  if ((n.role == AccessRole::slider || n.role == AccessRole::spin_field) &&
      (!n.range || !std::isfinite(n.range->minimum) || !std::isfinite(n.range->maximum)))
    return "a " + std::string(uikit::access_role_name(n.role)) + " with no bounds";
  const auto past_any_field = [](double bound) { return std::isfinite(bound) && std::abs(bound) > 1e300; };
  if (n.range && (past_any_field(n.range->minimum) || past_any_field(n.range->maximum)))
    return "a range from " + std::to_string(n.range->minimum) + " to " + std::to_string(n.range->maximum);
  if (n.role == AccessRole::panel && !n.name.empty())
    for (int up = n.parent; up >= 0; up = tree.nodes[static_cast<std::size_t>(up)].parent) {
      const uikit::AccessNode& above = tree.nodes[static_cast<std::size_t>(up)];
      if (above.role != AccessRole::dialog && above.role != AccessRole::alert) continue;
      if (above.name == n.name) return "a pane named as its dialog '" + n.name + "'";
      break;
    }
  return {};
}

// What is wrong with a control drawn ticked, mixed, pressed in or
// highlighted (`shown`, as its painter said) where it stands in the tree:
// no node, or a node that reports less than is drawn, which a screen
// reader's user hears as off. Empty when right.
std::string unreported(const uikit::AccessTree& tree, std::string_view name, std::uint16_t shown) {
  const auto it = std::ranges::find_if(tree.nodes, [&](const uikit::AccessNode& n) { return n.id == name; });
  if (it == tree.nodes.end()) return "drawn as a control but no node";
  const std::uint16_t missing = shown & ~it->states;
  if (!missing) return {};
  std::string said;
  for (std::string_view s : uikit::access_state_names(missing)) said += (said.empty() ? "" : ", ") + std::string(s);
  return "drawn " + said + " but reports it not (" + std::string(uikit::access_role_name(it->role)) + ")";
}

// The states a screen reader's user meets the interface in.
enum class Scene { no_document, sample, frame, text };
std::string_view scene_name(Scene s) {
  switch (s) {
    case Scene::no_document: return "no document";
    case Scene::sample: return "the sample";
    case Scene::frame: return "a frame selected";
    case Scene::text: return "a text selection";
  }
  return {};
}
void set_scene(Interface& ui, Scene scene) {
  // The control bar shows its fields for the selection of each scene.
  ui.state.ui.control_bar = true;
  switch (scene) {
    case Scene::no_document: ui.run("file.close", "{}"); break;
    case Scene::sample: ui.run("file.newSample", "{}"); break;
    case Scene::frame:
      ui.run("frame.create", R"({"rect": [72, 72, 216, 216]})");
      ui.run("edit.selectAll", "{}");
      break;
    case Scene::text: {
      auto made = run_command_from_gui(ui.state, "frame.create",
                                       json::parse(R"({"rect": [72, 72, 400, 200], "content": "text", "text": "Body text"})")
                                           .value());
      ASSERT_TRUE(made) << made.error();
      const std::uint64_t story = (*made)["story"].get_u64().value_or(0);
      ui.run("text.select", json::Value::object({{"story", story}, {"anchor", 0}, {"focus", 4}}));
      break;
    }
  }
  ui.frames();
}

// Every node that can be pressed or focused, with each panel open (in the
// panel column or docked) and each dialog kind and section open (every
// command form a menu opens among them), with no document, the
// sample open, a frame selected and text selected, says what it is and is
// named for its purpose, as a screen reader reads it while its client
// listens (the window then keeps the texts it draws, which name the fields
// beside them); no pane is named by its id; and no control of a panel or a
// dialog was made with a name that leaves nothing to hear (a hidden id, an
// empty text), whatever the tree found to name it by.
TEST(AccessibleTree, EveryNodeThatCanBeActedOnHasARoleAndAName) {
  std::vector<std::string> faults;
  for (const Scene scene : {Scene::no_document, Scene::sample, Scene::frame, Scene::text}) {
    Interface ui("en");
    set_scene(ui, scene);
    int looked_at = 0;
    int icons = 0;
    auto check = [&](std::string_view where) {
      ui.tree(true);
      const uikit::AccessTree tree = ui.tree(true);
      for (const uikit::AccessNode& n : tree.nodes) {
        const std::string place = std::string(scene_name(scene)) + ", " + std::string(where) + ": " + n.id + " (" +
                                  std::string(uikit::access_role_name(n.role)) + "): ";
        // The icon column's panel buttons, which went as labels that could
        // not be pressed (those scrolled out of the column take no input).
        if (n.id.starts_with("icon_")) {
          ++icons;
          if (n.role != uikit::AccessRole::button ||
              ((n.states & uikit::access_state::focusable) && !(n.actions & uikit::access_action::press)))
            faults.push_back(place + "not a button to press");
        }
        if (n.actions & (uikit::access_action::press | uikit::access_action::focus)) ++looked_at;
        if (const std::string why = unfit(n); !why.empty()) faults.push_back(place + why);
        if (const std::string why = unfit_in_tree(tree, n); !why.empty()) faults.push_back(place + why);
      }
      for (const auto& [name, shown] : ui.drawn)
        if (const std::string why = unreported(tree, name, shown); !why.empty())
          faults.push_back(std::string(scene_name(scene)) + ", " + std::string(where) + ": " + name + ": " + why);
      for (const std::string& name : ui.unnamed)
        faults.push_back(std::string(scene_name(scene)) + ", " + std::string(where) + ": " + name +
                         ": made with no name to be heard by");
    };
    for (const docking::PanelDescriptor& panel : docking::panel_registry()) {
      ui.state.ui.docking.reset();
      ui.state.ui.open_panel.reset();
      if (std::ranges::any_of(docking::icon_column_panels(),
                              [&](const docking::PanelDescriptor& p) { return p.id == panel.id; }))
        ui.state.ui.open_panel = std::string(panel.id);
      else
        ui.state.ui.dock_tab = std::string(panel.id);
      ui.frames();
      check(panel.id);
    }
    ui.state.ui.open_panel.reset();
    // Every kind, the form of each command a menu opens one for among them.
    for (const std::string& kind : dialog_kinds_to_walk(ui.state)) {
      // A style dialog shows its sections for a style to be made, and
      // Preferences those of the document as the menu opens it.
      open_dialog(ui.state, kind,
                  kind.ends_with("StyleOptions") ? json::Value::object({{"new", true}})
                  : kind == "preferences"        ? preferences_dialog_fields(ui.state)
                                                 : json::Value::empty_object());
      ui.frames(4);
      check(kind);
      // Each section of a dialog of sections, as its list picks it, those
      // scrolled out of the list too.
      std::vector<std::string> sections;
      ui.tree();
      for (const auto& [name, rect] : uikit::recent_widget_rects(ui.window->widget_store()))
        if (name.starts_with("dialog_section_")) sections.push_back(name.substr(std::string_view("dialog_section_").size()));
      for (const std::string& section : sections) {
        if (!ui.state.dialog) break;
        ui.state.dialog->fields.set("section", section);
        ui.frames(2);
        check(kind + " " + section);
      }
      cancel_dialog(ui.state);
      ui.frames(1);
    }
    EXPECT_GT(looked_at, 500) << scene_name(scene);
    EXPECT_GT(icons, 20) << scene_name(scene);
  }
  std::string listed;
  for (const std::string& f : faults) listed += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " nodes:" << listed;
}

// The control bar's fields marked by an icon or a sign, and those with no
// label of their own, are named in ui.inspect as on the bus: by the
// icon's hover text or by what they set. The greyed and the read-only
// parts of the window say so by their actions: a label offers none, a
// greyed button its press.
TEST(AccessibleTree, TheControlBarsFieldsAreNamedWhereNoWordsStandBesideThem) {
  struct Case {
    Scene scene;
    std::string_view widget, name;
  };
  for (const Case& c : {Case{Scene::frame, "csx", "Scale X Percentage"}, Case{Scene::frame, "csy", "Scale Y Percentage"},
                        Case{Scene::frame, "crot", "Rotation Angle"}, Case{Scene::frame, "cshr", "Shear X Angle"},
                        Case{Scene::frame, "csw", "Stroke Weight"}, Case{Scene::frame, "ctl_rotflip1", "Flip Horizontal"},
                        Case{Scene::text, "cb_paragraph_style", "Paragraph Style"},
                        Case{Scene::text, "cli", "Left Indent:"}, Case{Scene::text, "csa", "Space After:"}}) {
    // Wide enough for the whole text row, which scrolls on a smaller screen.
    Interface ui("en", 2560, 900);
    set_scene(ui, c.scene);
    const json::Value inspected = ui.inspect();
    EXPECT_EQ(inspected["widgetLabels"][c.widget].get_string().value_or(""), c.name) << c.widget;
    const uikit::AccessTree tree = ui.tree(true);
    const uikit::AccessNode* n = node_of(tree, c.widget);
    ASSERT_TRUE(n) << c.widget;
    EXPECT_EQ(n->name, c.name) << c.widget;
    const uikit::AccessNode* bar = node_of(tree, "window:control_bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->name, "Control");
  }
  // The Swatches panel with nothing picked: Delete Swatch greyed, still
  // pressable to a reader's eyes; the floating panel's title a label.
  Interface ui("en");
  ui.state.ui.open_panel = "swatches";
  ui.frames();
  const uikit::AccessTree tree = ui.tree(true);
  for (const uikit::AccessNode& n : tree.nodes) {
    if (n.role == uikit::AccessRole::label || n.role == uikit::AccessRole::panel) {
      EXPECT_EQ(n.actions, 0) << n.id << " is read, not worked";
    }
    if ((n.states & uikit::access_state::disabled) && uikit::access_role_takes_presses(n.role)) {
      EXPECT_TRUE(n.actions & uikit::access_action::press) << n.id << " is greyed and offers no press";
    }
  }
  const uikit::AccessNode* trash = node_of(tree, "swatch_delete");
  ASSERT_TRUE(trash);
  EXPECT_TRUE(trash->states & uikit::access_state::disabled);
  EXPECT_TRUE(trash->actions & uikit::access_action::press);
  const uikit::AccessNode* head = node_of(tree, "flyhead");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->role, uikit::AccessRole::label);
  EXPECT_TRUE(head->states & uikit::access_state::focusable) << "the title still takes the focus to be dragged by keys";
}

// Fields and drop-downs that stand with no label of their own are heard as
// the name their panel gives them (the paragraph's shading tint, border
// weight and colour beside their check boxes, where they were named by
// nothing; the page a drop-down jumps to), in ui.inspect as on the bus and
// in each language; a field with a label beside it is still labelled by it.
TEST(AccessibleTree, ControlsWithNoLabelBesideThemAreHeardAsTheirPanelNamesThem) {
  struct Case {
    Scene scene;
    std::string_view panel, command, params, widget, english;
  };
  const Case cases[] = {
      {Scene::text, "paragraph", "type.para", R"({"attrs": {"shadingOn": true, "borderOn": true}})", "pshtint", "Tint"},
      {Scene::text, "paragraph", "type.para", R"({"attrs": {"shadingOn": true, "borderOn": true}})", "pbw", "Weight"},
      {Scene::text, "paragraph", "type.para", R"({"attrs": {"shadingOn": true, "borderOn": true}})", "pbsShading",
       "Color"},
      {Scene::sample, "properties", "", "", "page_pick", "Page"},
  };
  for (std::string_view language : {"en", "de"}) {
    for (const Case& c : cases) {
      Interface ui(language, 1440, 900);
      set_scene(ui, c.scene);
      if (!c.command.empty()) ui.run(c.command, json::parse(c.params).value());
      ui.state.ui.open_panel = std::string(c.panel);
      ui.frames();
      const std::string heard(translate_ui_text(language, c.english));
      const std::string where = std::string(c.widget) + " in " + std::string(language);
      const json::Value inspected = ui.inspect();
      EXPECT_EQ(inspected["widgetLabels"][c.widget].get_string().value_or(""), heard) << where;
      const uikit::AccessTree tree = ui.tree(true);
      const uikit::AccessNode* n = node_of(tree, c.widget);
      ASSERT_TRUE(n) << where;
      EXPECT_EQ(n->name, heard) << where;
    }
  }
  // The frame's width in the Properties panel, beside "W:": heard as the
  // label reads and labelled by it.
  Interface ui("en");
  set_scene(ui, Scene::frame);
  ui.state.ui.open_panel = "properties";
  ui.frames();
  const uikit::AccessTree tree = ui.tree(true);
  const uikit::AccessNode* width = node_of(tree, "width");
  ASSERT_TRUE(width);
  EXPECT_EQ(width->name, "W:");
  const uikit::AccessNode* label = node_of(tree, width->labelled_by);
  ASSERT_TRUE(label) << "labelled by '" << width->labelled_by << "'";
  EXPECT_EQ(label->name, "W:");
}

// A control that paints its own tick or pressed face reports the state it
// shows: the Typography panel's feature boxes as check boxes, the
// Character panel's Bold as a toggle button, each following the text; the
// Layers panel's eye and lock as toggles; a button that only does
// something is a plain button with no state.
TEST(AccessibleTree, PaintedTicksAndPressedFacesReportTheirState) {
  Interface ui("en");
  set_scene(ui, Scene::text);
  struct Case {
    std::string_view panel, command, params, widget, role;
    bool checked;
  };
  for (const Case& c : {
           Case{"typography", "type.feature", R"({"features": {"liga": true}})", "otf_liga", "check box", true},
           Case{"typography", "type.feature", R"({"features": {"liga": false}})", "otf_liga", "check box", false},
           Case{"character", "type.bold", "{}", "char_bold", "toggle button", true},
           Case{"character", "type.bold", "{}", "char_bold", "toggle button", false},
       }) {
    ui.state.ui.open_panel = std::string(c.panel);
    ui.run(c.command, json::parse(c.params).value());
    ui.frames();
    const std::string where = std::string(c.widget) + " after " + std::string(c.command) + " " + std::string(c.params);
    EXPECT_EQ(ui.role(c.widget), c.role) << where;
    EXPECT_TRUE(ui.has_state(c.widget, "checkable")) << where;
    EXPECT_EQ(ui.has_state(c.widget, "checked"), c.checked) << where;
    // The tree the bus is given says the same, and what is drawn agrees.
    const uikit::AccessTree tree = ui.tree(true);
    const uikit::AccessNode* n = node_of(tree, c.widget);
    ASSERT_TRUE(n) << where;
    EXPECT_EQ((n->states & uikit::access_state::checked) != 0, c.checked) << where;
    EXPECT_EQ(ui.drawn.contains(c.widget), c.checked) << where;
  }
  ui.state.ui.open_panel = "layers";
  ui.frames();
  const json::Value inspected = ui.inspect();
  int eyes = 0;
  for (const json::Member& m : *inspected["widgetRoles"].as_object()) {
    if (!m.key.starts_with("layers.eye.")) continue;
    ++eyes;
    EXPECT_EQ(*m.value.as_string(), "toggle button") << m.key;
    EXPECT_TRUE(ui.has_state(m.key, "checked")) << m.key << " is visible";
    EXPECT_FALSE(ui.has_state("layers.lock." + m.key.substr(std::string_view("layers.eye.").size()), "checked"))
        << m.key << " is not locked";
  }
  EXPECT_GE(eyes, 1);
  ui.state.ui.open_panel.reset();
  ui.state.ui.dock_tab = "properties";
  ui.frames();
  EXPECT_EQ(ui.role("tstyle_new"), "button");
  EXPECT_FALSE(ui.has_state("tstyle_new", "checkable"));
}

TEST(AccessibleTree, ADividerStepsOnRequest) {
  Interface ui("en");
  ui.run("window.panel.dock", R"({"panel": "pages", "anchor": "properties", "zone": "bottom"})");
  ASSERT_EQ(ui.role("dock.split.root"), "separator");
  EXPECT_TRUE(ui.has_state("dock.split.root", "horizontal") || ui.has_state("dock.split.root", "vertical"));
  const std::optional<uikit::WidgetRect> split = uikit::find_widget_rect(ui.window->widget_store(), "dock.split.root");
  ASSERT_TRUE(split && split->item);
  const std::string before = json::to_compact(ui.inspect()["ui"]).value();
  for (int i = 0; i < 3; ++i)
    ui.window->frame([&](uikit::Window& w) {
      uikit::queue_access_requests(w.widget_store(), {{split->item, {"dock.split.root", uikit::AccessAction::increment}}});
      frame_update(ui.state, w);
      draw_interface(ui.state, w);
    });
  ui.frames();
  EXPECT_NE(json::to_compact(ui.inspect()["ui"]).value(), before) << "the split did not move";
}

}  // namespace
}  // namespace qw::desktop
