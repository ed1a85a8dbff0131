#pragma once
// A walk over the whole interface as a person opens it, in the program's
// own frames in a window without a display: the welcome screen; the sample
// with nothing selected, a frame, an image frame, a text selection, a
// table cell and a whole table; in each, the menus of the menu bar and
// every submenu in them, the panels (docked, in the icon column's flyout,
// floating) and the choices in them that show more fields, every dialog
// kind and each section of the paged ones, the list of every drop-down
// they show, each panel, dialog page and list scrolled to its end a page
// at a time, the right-click menus and the panels' own menus, the status
// line's refusals, every tool and its group's flyout, the About window's
// pages, the status of Find/Change's searches and the tooltips of the
// controls of the window, the panels and the dialogs. After each scene is
// drawn the walk calls `look` with a name for it, so a check can read what
// the frame drew and exposed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "panel_walk.hpp"
#include "program_window.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/tool.hpp"

namespace qw::desktop {

using SceneLook = std::function<void(ProgramWindow& p, const std::string& scene)>;

struct WalkOptions {
  std::string language;
  int width = 1440, height = 900;
  // The panels also in the flyout and floating, not only docked.
  bool every_placement = true;
  // Each control of the main window hovered, for its tooltip.
  bool tooltips = true;
};

// A dialog opened with fields that show what it does not show otherwise:
// a paragraph rule turned on, whose fields are greyed out while it is off.
struct DialogVariant {
  std::string_view kind;
  const char* name;
  const char* fields;
};
inline std::span<const DialogVariant> dialog_variants() {
  static constexpr DialogVariant kVariants[] = {
      {"paragraphRules", "the rule above on", R"({"ruleAbove.on": true})"},
      {"paragraphRules", "the rule below on", R"({"rule": "ruleBelow", "ruleBelow.on": true})"},
      {"paragraphStyleOptions", "its rule above on", R"({"section": "rules", "p.ruleAbove.on": true})"},
  };
  return kVariants;
}

class InterfaceWalk {
 public:
  // With `tooltips`, the controls of each panel and dialog met are hovered
  // too (see `hover_each`), and the panels' own menus opened.
  InterfaceWalk(ProgramWindow& p, SceneLook look, bool tooltips = false)
      : p_(p), look_(std::move(look)), tooltips_(tooltips) {}

  void scene(const std::string& name) {
    if (look_) look_(p_, name);
  }

  // Each title of the menu bar opened by a click, then each submenu in it
  // opened by the pointer resting on its entry, and the submenus in those.
  void menus(const std::string& where) {
    std::vector<std::string> titles;
    for (const auto& [name, r] : rects())
      if (name.starts_with("menu:") && name.find('/') == std::string::npos) titles.push_back(name);
    ASSERT_FALSE(titles.empty());
    for (const std::string& title : titles) {
      p_.click(title);
      p_.frames(2);
      scene(where + ", the menu " + title);
      std::set<std::string> opened;
      open_submenus(title + "/", opened, where);
      close_popups();
      p_.frames(1);
    }
  }

  // Every panel in each of the placements asked for, then the dock put back.
  void panels(const std::string& where, bool every_placement) {
    AppState& s = p_.state();
    const DockPlaces start = dock_places(s);
    std::vector<std::pair<const char*, const char*>> placements = {{"docked", "window.panel.dock"}};
    if (every_placement) {
      placements.push_back({"in the flyout", "window.panel"});
      placements.push_back({"floating", "window.panel.float"});
    }
    for (const docking::PanelDescriptor& panel : docking::panel_registry())
      for (const auto& [placed, command] : placements) {
        put_back(s, start);
        p_.frames(1);
        if (!run_command_from_gui(s, command, json::Value::object({{"panel", std::string(panel.id)}}))) continue;
        p_.frames(3);
        const std::string at = fmt::format("{}, {} {}", where, panel.id, placed);
        scene(at);
        drop_downs(at, where);
        scroll_down(at, where);
        // The menu of its tab, which begins with the panel's own entries,
        // once a walk.
        if (std::string_view(placed) == "docked" && tab_menus_.insert(std::string(panel.id)).second)
          right_clicks(at, {"dock.tab." + std::string(panel.id)});
        // A panel's controls say the same whatever is selected: each is
        // hovered once a walk.
        if (tooltips_) {
          panel_menus(at, where);
          hover_each(at, "the panels");
        }
        visit_choices_showing_fields(p_, panel.id, [&](const std::string& choice) {
          scene(at + " showing " + choice);
          drop_downs(at + " showing " + choice, where + " " + choice);
          scroll_down(at + " showing " + choice, where + " " + choice);
        });
      }
    put_back(s, start);
    p_.frames(2);
  }

  // Every dialog kind, and each section of the paged ones; with
  // `hover_dialogs`, each control of each hovered.
  void dialogs(const std::string& where, bool hover_dialogs = false) {
    AppState& s = p_.state();
    for (const std::string& kind : dialog_kinds_to_walk(s)) {
      open_dialog(s, kind, json::Value::empty_object());
      p_.frames(3);
      const std::string opened = fmt::format("{}, the dialog {}", where, kind);
      scene(opened);
      drop_downs(opened, where + " " + kind);
      scroll_down(opened, where + " " + kind);
      if (tooltips_ && hover_dialogs) hover_each(opened, where + " " + kind);
      for (const std::string& section : sections_shown()) {
        cancel_dialog(s);
        open_dialog(s, kind, json::Value::object({{"section", section}}));
        p_.frames(3);
        const std::string at = fmt::format("{}, the dialog {} at {}", where, kind, section);
        scene(at);
        drop_downs(at, where + " " + kind);
        scroll_down(at, where + " " + kind + " " + section);
        if (tooltips_ && hover_dialogs) hover_each(at, where + " " + kind);
      }
      cancel_dialog(s);
      p_.frames(1);
      for (const DialogVariant& variant : dialog_variants())
        if (variant.kind == kind) {
          open_dialog(s, kind, json::parse(variant.fields).value());
          p_.frames(3);
          const std::string at = fmt::format("{}, the dialog {} with {}", where, kind, variant.name);
          scene(at);
          drop_downs(at, at);
          cancel_dialog(s);
          p_.frames(1);
        }
    }
  }

  // Find/Change's status line after each of its searches: a search that
  // finds nothing and one that finds, each as Find Next and as Count
  // says it, a Change All that changes nothing, and the object search's
  // Find All and Change All.
  void find_change_statuses(const std::string& where) {
    AppState& s = p_.state();
    const auto press = [&](const json::Value& fields, std::string_view button, std::string_view what) {
      open_dialog(s, "findChange", fields);
      p_.frames(3);
      p_.click(button);
      p_.frames(2);
      scene(fmt::format("{}, Find/Change's status after {}", where, what));
      cancel_dialog(s);
      p_.frames(1);
    };
    for (const char* find : {"qqqq", "the"}) {
      const json::Value fields = json::Value::object({{"find", find}});
      press(fields, "dialog_find_next", fmt::format("Find Next for \"{}\"", find));
      press(fields, "dialog_count", fmt::format("Count for \"{}\"", find));
    }
    press(json::Value::object({{"find", "qqqq"}, {"change", "x"}}), "dialog_change_all", "Change All");
    press(json::Value::object({{"objectMode", true}}), "dialog_find_all", "Find All of objects");
    press(json::Value::object({{"objectMode", true}, {"objFill", "qqqq"}, {"objChangeFill", "[None]"}}),
          "dialog_change_objects", "Change All of objects");
  }

  // Every tool selected in turn, the bars showing its options, and each
  // tool group's flyout opened by a right click on its button, the pointer
  // resting on each of its entries; the Selection tool again after.
  void tools(const std::string& where) {
    for (const std::vector<engine::ToolInfo>& group : engine::tool_groups()) {
      std::string shown;
      for (const engine::ToolInfo& t : group) {
        if (!run_command_from_gui(p_.state(), "tool.select", json::Value::object({{"tool", std::string(t.id)}})))
          continue;
        shown = "tool_" + std::string(t.id);
        p_.frames(2);
        scene(fmt::format("{}, the tool {}", where, t.id));
      }
      if (group.size() < 2 || shown.empty() || !p_.rect(shown)) continue;
      p_.click_at(p_.centre(shown), uikit::MouseButton::right);
      p_.frames(2);
      const std::string flyout = fmt::format("{}, the flyout of {}", where, group.front().id);
      scene(flyout);
      for (const engine::ToolInfo& t : group) {
        const std::string row = "flyout_tool_" + std::string(t.id);
        if (!p_.rect(row) || !list_or_menu_open()) continue;
        p_.move_to(p_.centre(row));
        p_.frames(1);
        scene(fmt::format("{}, the pointer on {}", flyout, row));
      }
      close_popups();
    }
    p_.run("tool.select", R"({"tool": "selection"})");
    p_.frames(1);
  }

  // The About window's pages: the About page, the credits page at its
  // licences (by the page's button), its contributors as names and as a
  // table, and its models, each control hovered for its tooltip; closed
  // after.
  void about(const std::string& where) {
    const auto look = [&](const std::string& what) {
      p_.frames(3);
      const std::string at = fmt::format("{}, the About window {}", where, what);
      scene(at);
      drop_downs(at, at);
      if (tooltips_) hover_each(at);
    };
    const auto page = [&](const char* tab, const std::string& what) {
      p_.run("help.about", fmt::format(R"({{"tab": "{}"}})", tab));
      look(what);
    };
    // A page the page before opens by a button.
    const auto pressed = [&](const char* button, const std::string& what) {
      if (!p_.rect(button)) return;
      p_.click(button);
      look(what);
    };
    page("about", "at its first page");
    pressed("about_licences", "at its licences");
    page("contributors", "at its contributors");
    pressed("credits_table_view", "at its contributors as a table");
    page("models", "at its models");
    p_.run("help.about", R"({"open": false})");
    p_.frames(2);
  }

  // The openers refused where nothing is selected and no text takes a
  // caret: the status line says why.
  void refusals(const std::string& where) {
    p_.run("tool.select", R"({"tool": "selection"})");
    p_.run("selection.set", R"({"ids": []})");
    for (const char* opener : {"app.insertTableDialog", "app.insertXrefDialog", "app.fittingOptions"}) {
      EXPECT_FALSE(run_command_from_gui(p_.state(), opener, json::Value::empty_object())) << opener;
      p_.frames(2);
      scene(fmt::format("{}, the status line after {}", where, opener));
    }
  }

  // A right click on each place named, where it is drawn, its menu looked
  // at and closed.
  void right_clicks(const std::string& where, const std::vector<std::string>& places) {
    for (const std::string& place : places) {
      if (!p_.rect(place)) continue;
      p_.click_at(p_.centre(place), uikit::MouseButton::right);
      p_.frames(2);
      scene(fmt::format("{}, the right-click menu of {}", where, place));
      close_popups();
    }
  }
  // The first drawn place whose name begins with each prefix.
  std::vector<std::string> first_of_each(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    const auto all = rects();
    for (const std::string& prefix : prefixes)
      for (const auto& [name, r] : all)
        if (name.starts_with(prefix) && r.max.x - r.min.x > 1 && r.max.y - r.min.y > 1) {
          out.push_back(name);
          break;
        }
    return out;
  }

  // Each drop-down drawn whole in the last frame opened by a click, the
  // list it shows looked at, and closed again. One met before in the same
  // state of the document (`state`, as "the sample") is not opened again:
  // its list is the same whichever panel or dialog stood beside it.
  void drop_downs(const std::string& at, const std::string& state) {
    std::set<std::string>& opened = opened_lists_[state];
    for (const std::string& face : whole_drop_downs()) {
      if (!opened.insert(face).second) continue;
      const std::optional<WidgetRect> r = p_.rect(face);
      if (!r) continue;
      p_.click_at(ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2));
      p_.frames(2);
      if (list_or_menu_open()) {
        const std::string list = fmt::format("{}, the list of {}", at, face);
        scene(list);
        // A long list turned to its end, once a walk: the font lists are
        // the same in every state.
        if (scrolled_[""].insert("list " + face).second)
          for (ImGuiID id : windows_with_more_below(p_))
          if (const ImGuiWindow* w = ImGui::FindWindowByID(id); w && (w->RootWindow->Flags & ImGuiWindowFlags_Popup) &&
                                                                !(w->RootWindow->Flags & ImGuiWindowFlags_Modal))
              note(scroll_through(p_, id, [&](int page) { scene(fmt::format("{}, page {}", list, page)); }), w->Name);
      }
      close_popups();
    }
  }

  // Each window of the last frame with more below than it shows (a
  // panel's body, a dialog's page, a list in them) scrolled to its end by
  // the wheel a page at a time, each page looked at and the drop-downs
  // that come into view opened, a list that comes into view scrolled in
  // turn. The body of a panel or a dialog is scrolled once in each state
  // of the document (`state`), as what it shows follows the selection; a
  // list inside one (the glyphs, the shortcuts, a dialog's paragraphs)
  // once a walk.
  void scroll_down(const std::string& at, const std::string& state, int depth = 0) {
    for (ImGuiID id : windows_with_more_below(p_)) {
      const ImGuiWindow* w = ImGui::FindWindowByID(id);
      if (!w || (w->RootWindow->Flags & ImGuiWindowFlags_Popup && !(w->RootWindow->Flags & ImGuiWindowFlags_Modal)))
        continue;
      const std::string name = w->Name;
      const bool list = std::count(name.begin(), name.end(), '/') >= 2;
      if (!scrolled_[list ? std::string() : state].insert(name).second) continue;
      note(scroll_through(p_, id,
                          [&](int page) {
                            const std::string here = fmt::format("{}, {} scrolled to page {}", at, name, page + 1);
                            scene(here);
                            drop_downs(here, state);
                            if (depth < 2) scroll_down(here, state, depth + 1);
                          }),
           name);
    }
  }

  // Fails the windows the wheel did not turn, where they had more below.
  void expect_the_wheel_turned_each() const {
    std::string names;
    for (const std::string& w : wheel_refused_) names += "  " + w + "\n";
    EXPECT_TRUE(wheel_refused_.empty()) << "windows the wheel over them did not scroll:\n" << names;
  }

  // The pointer rested on each control drawn now, in turn, for the
  // tooltips that show then; over a dialog, on the dialog's. A control is
  // hovered once in each state of the document (`state`, the scene's name
  // where none is given).
  void hover_each(const std::string& where, const std::string& state = {}) {
    std::set<std::string>& hovered = hovered_[state.empty() ? where : state];
    const auto all = rects();
    int frame = 0;
    for (const auto& [name, r] : all) frame = std::max(frame, r.frame);
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    const float width = static_cast<float>(p_.window->width_points()),
                height = static_cast<float>(p_.window->height_points());
    std::vector<std::pair<std::string, ImVec2>> controls;
    for (const auto& [name, r] : all) {
      const ImVec2 mid((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
      if (r.frame == frame && r.item != 0 && r.max.x - r.min.x > 1 && r.max.y - r.min.y > 1 &&
          !name.starts_with("menu:") && (!modal || r.root == modal->ID) && mid.x > 0 && mid.y > 0 &&
          mid.x < width && mid.y < height && hovered.insert(name).second)
        controls.push_back({name, mid});
    }
    for (const auto& [name, at] : controls) {
      p_.move_to(at);
      p_.frames(1);
      scene(fmt::format("{}, the pointer on {}", where, name));
    }
    p_.move_to(ImVec2(1, static_cast<float>(p_.window->height_points()) - 1));
  }

  // The menu behind each panel's menu button drawn now opened, looked at
  // and its entries hovered, once in each state.
  void panel_menus(const std::string& where, const std::string& state) {
    for (const auto& [name, r] : rects())
      if ((name == "dock-menu" || name.ends_with("_menu")) && r.access.role != uikit::AccessRole::menu &&
          r.max.x - r.min.x > 4 && r.max.y - r.min.y > 4 && menus_opened_[state].insert(name).second) {
        p_.click_at(ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2));
        p_.frames(2);
        if (!list_or_menu_open()) continue;
        const std::string at = fmt::format("{}, the menu of {}", where, name);
        scene(at);
        const ImGuiContext* g = ImGui::GetCurrentContext();
        const ImGuiID menu = g->OpenPopupStack.back().Window ? g->OpenPopupStack.back().Window->ID : 0;
        for (const auto& [entry, e] : rects())
          if (e.root == menu && e.item != 0 && e.max.x - e.min.x > 1 && list_or_menu_open()) {
            p_.move_to(ImVec2((e.min.x + e.max.x) / 2, (e.min.y + e.max.y) / 2));
            p_.frames(1);
            scene(fmt::format("{}, the pointer on {}", at, entry));
          }
        close_popups();
      }
  }

 private:
  std::map<std::string, WidgetRect> rects() const { return recent_widget_rects(p_.window->widget_store()); }

  void note(const ScrolledThrough& scrolled, const std::string& window) {
    if (scrolled.wheel_refused) wheel_refused_.insert(window);
  }

  // The drop-downs of the last frame shown whole, in the window and out of
  // any scroll area's cut, top-most first.
  std::vector<std::string> whole_drop_downs() const {
    const auto all = rects();
    int frame = 0;
    for (const auto& [name, r] : all) frame = std::max(frame, r.frame);
    const float width = static_cast<float>(p_.window->width_points()),
                height = static_cast<float>(p_.window->height_points());
    // Over a dialog only the dialog's own: what stands behind it takes no
    // click.
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    std::vector<std::pair<float, std::string>> faces;
    for (const auto& [name, r] : all)
      if (r.frame == frame && (!modal || r.root == modal->ID) && r.access.role == uikit::AccessRole::combo_box &&
          !(r.access.states & uikit::access_state::disabled) && r.max.x - r.min.x > 4 && r.max.y - r.min.y > 4 &&
          r.min.x >= 0 && r.min.y >= 0 && r.max.x <= width && r.max.y <= height && r.drawn_min.x == r.min.x &&
          r.drawn_min.y == r.min.y && r.drawn_max.x == r.max.x && r.drawn_max.y == r.max.y)
        faces.push_back({r.min.y, name});
    std::sort(faces.begin(), faces.end());
    std::vector<std::string> out;
    for (auto& [y, name] : faces) out.push_back(std::move(name));
    return out;
  }

  std::vector<std::string> sections_shown() const {
    std::vector<std::string> out;
    constexpr std::string_view kPrefix = "dialog_section_";
    for (const auto& [name, r] : rects())
      if (name.starts_with(kPrefix)) out.push_back(name.substr(kPrefix.size()));
    return out;
  }

  // Whether a menu or a drop-down's list is open, over the window or over
  // a dialog (itself a popup, which Escape would close).
  static bool list_or_menu_open() {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || g->OpenPopupStack.Size == 0) return false;
    const ImGuiWindow* top = g->OpenPopupStack.back().Window;
    return !top || !(top->Flags & ImGuiWindowFlags_Modal);
  }

  // Escape closes one menu at a time; pressed with none open it would
  // reach the page (and drop the selection) or close the dialog.
  void close_popups() {
    for (int i = 0; i < 4 && list_or_menu_open(); ++i) p_.key(uikit::kKeyEscape);
    p_.frames(1);
  }

  // Submenu entries are recorded under their path, items under theirs with
  // "##" and their place after it.
  void open_submenus(const std::string& prefix, std::set<std::string>& opened, const std::string& where) {
    std::vector<std::string> subs;
    for (const auto& [name, r] : rects())
      if (name.starts_with(prefix) && name.find("##") == std::string::npos && !opened.contains(name) &&
          name.find('/', prefix.size()) == std::string::npos && r.max.x - r.min.x > 1)
        subs.push_back(name);
    for (const std::string& sub : subs) {
      opened.insert(sub);
      if (!p_.rect(sub)) continue;
      p_.move_to(p_.centre(sub));
      p_.frames(3);
      scene(fmt::format("{}, the submenu {}", where, sub));
      open_submenus(sub + "/", opened, where);
    }
  }

  ProgramWindow& p_;
  SceneLook look_;
  bool tooltips_ = false;
  std::map<std::string, std::set<std::string>> opened_lists_, scrolled_, hovered_, menus_opened_;
  std::set<std::string> tab_menus_, wheel_refused_;
};

// The first frame of the document that holds a placed image.
inline std::optional<std::uint64_t> first_image_frame(const AppState& s) {
  const engine::DocumentSlot* slot = engine::active_slot(s.engine);
  if (!slot || !slot->document) return std::nullopt;
  for (const doc::SpreadHandle& spread : slot->document->spreads)
    for (const doc::ItemRef& item : spread->items)
      if (item->content.graphic()) return item->id.value;
  return std::nullopt;
}

// The whole walk in one language: each state in a window of its own.
inline void walk_whole_interface(const WalkOptions& o, const SceneLook& look) {
  {
    ProgramWindow welcome({.sample = false, .width = o.width, .height = o.height, .language = o.language});
    welcome.window->keep_plain_texts(true);
    welcome.frames(4);
    InterfaceWalk w(welcome, look, o.tooltips);
    w.scene("the welcome screen");
    w.menus("with no document");
    w.panels("with no document", false);
    if (o.tooltips) w.hover_each("the welcome screen");
    w.expect_the_wheel_turned_each();
  }
  ProgramWindow p({.width = o.width, .height = o.height, .language = o.language});
  p.window->keep_plain_texts(true);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      fmt::format("interface-walk-{}-{}", o.language.empty() ? "en" : o.language, ::getpid());
  std::filesystem::create_directories(folder);
  fill_for_panels(p, folder);
  center_view_on_page(p.state(), 1);
  p.state().ui.screen_mode = ScreenMode::normal;
  p.frames(4);
  InterfaceWalk w(p, look, o.tooltips);
  w.scene("the sample");
  w.drop_downs("the sample", "the sample");
  w.right_clicks("the sample", {"canvas"});
  w.refusals("the sample");
  w.menus("the sample");
  w.panels("the sample", o.every_placement);
  w.dialogs("the sample", true);
  {
    // The rows of the docked lists and the dock's own places.
    AppState& s = p.state();
    const DockPlaces start = dock_places(s);
    for (const char* panel : {"layers", "pages", "paragraphStyles", "characterStyles", "swatches", "links"}) {
      put_back(s, start);
      p.frames(1);
      if (!run_command_from_gui(s, "window.panel.dock", json::Value::object({{"panel", panel}}))) continue;
      p.frames(3);
      w.right_clicks(fmt::format("the sample, {}", panel),
                     w.first_of_each({"layers.layer.", "pages.page.", "pstyle.", "cstyle.", "swatch.", "link_row",
                                      "dock.tab.", "dock.title."}));
    }
    put_back(s, start);
    p.frames(2);
  }
  if (o.tooltips) w.hover_each("the sample");
  w.tools("the sample");
  w.about("the sample");

  p.run("tool.select", R"({"tool": "selection"})");
  p.run("selection.set", R"({"ids": [37]})");  // the first frame of the story on page 2
  w.scene("a frame selected");
  w.drop_downs("a frame selected", "a frame selected");
  w.panels("a frame selected", false);
  w.right_clicks("a frame selected", {"canvas"});
  w.menus("a frame selected");
  if (o.tooltips) w.hover_each("a frame selected");

  if (const std::optional<std::uint64_t> image = first_image_frame(p.state())) {
    p.run("selection.set", fmt::format(R"({{"ids": [{}]}})", *image));
    w.scene("an image frame selected");
    w.drop_downs("an image frame selected", "an image frame selected");
    w.panels("an image frame selected", false);
    w.right_clicks("an image frame selected", {"canvas"});
  } else {
    ADD_FAILURE() << "the sample holds no image frame";
  }

  p.run("tool.select", R"({"tool": "type"})");
  p.run("text.select", R"({"story": 38, "anchor": 0, "focus": 20})");
  w.scene("text selected");
  w.drop_downs("text selected", "text selected");
  w.panels("text selected", false);
  w.dialogs("text selected");
  w.right_clicks("text selected", {"canvas"});
  w.find_change_statuses("text selected");
  if (o.tooltips) w.hover_each("text selected");

  p.run("text.select", R"({"story": 38, "anchor": 0, "focus": 0})");
  if (run_command_from_gui(p.state(), "table.insert", json::Value::object({{"rows", 3}, {"cols", 2}}))) {
    p.frames(3);
    // A cell, then the whole table: the table panels show what each
    // selection offers.
    for (const auto& [what, command] : {std::pair{"a table cell selected", "table.select"},
                                        std::pair{"a table selected", "table.selectTable"}}) {
      (void)run_command_from_gui(p.state(), command, json::Value::empty_object());
      p.frames(3);
      w.scene(what);
      w.drop_downs(what, what);
      w.panels(what, false);
      w.right_clicks(what, {"canvas"});
    }
    w.menus("a table selected");
  } else {
    ADD_FAILURE() << "no table could be put in the sample's story";
  }
  w.expect_the_wheel_turned_each();
  std::filesystem::remove_all(folder);
}

}  // namespace qw::desktop
