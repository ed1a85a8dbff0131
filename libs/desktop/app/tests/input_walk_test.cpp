// Input walked by real events, in the program's own frames in a window
// without a display, with the sample open beside a second document and the
// type tool's caret or a text selection in the sample's story (and, for
// the panels, again with a frame selected by the selection tool). In every
// panel (docked, in the icon column's flyout, floating) and every dialog
// kind, each text field, spin field, drop-down and list is clicked where it
// was drawn, then given Ctrl+A, a few letters, Backspace and Enter (Escape
// in a dialog): the story's text, the other document, the active tool and
// the screen mode stay as they were, and no item is made or removed. And a
// press, a drag and a wheel turn starting on a panel's body, header or edge
// never reach the canvas: no item made, no dialog opened, selection and view
// as they were.
// Each panel is a test of its own, and the dialogs are shared out over a
// few, so that the walk runs in parallel. With QW_INPUT_WALK_LIST set, the
// number of fields walked in each place is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "panel_walk.hpp"
#include "program_window.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/tool.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::desktop {
namespace {

constexpr std::uint64_t kStory = 38;  // the sample's two-frame story on page 2

// What typing into a field may not change.
struct Untouched {
  std::string story;
  std::size_t items = 0;
  std::vector<const void*> other_documents;
  std::size_t slots = 0;
  std::optional<std::size_t> active;
  std::string tool;
  ScreenMode mode = ScreenMode::normal;
};

std::size_t item_count(const doc::Document& d) {
  std::size_t n = 0;
  for (const auto& spread : d.spreads) n += spread->items.size();
  return n;
}

Untouched untouched(ProgramWindow& p) {
  AppState& s = p.state();
  Untouched u;
  u.slots = s.engine.slots.size();
  u.active = s.engine.active;
  for (std::size_t i = 0; i < s.engine.slots.size(); ++i)
    if (i != s.engine.active) u.other_documents.push_back(s.engine.slots[i].document.get());
  if (const engine::DocumentSlot* slot = engine::active_slot(s.engine)) {
    if (const doc::Story* story = doc::story_by_id(*slot->document, StoryId{kStory})) u.story = story->text;
    u.items = item_count(*slot->document);
  }
  u.tool = s.engine.tool ? std::string(s.engine.tool->id()) : "";
  u.mode = s.ui.screen_mode;
  return u;
}

// What changed that may not, as lines; empty when nothing did.
std::vector<std::string> changes(const Untouched& was, const Untouched& now) {
  std::vector<std::string> out;
  if (now.slots != was.slots || now.active != was.active)
    out.push_back(fmt::format("the documents changed: {} open, the {} active, where {} were and the {} was", now.slots,
                              now.active.value_or(99), was.slots, was.active.value_or(99)));
  else if (now.other_documents != was.other_documents)
    out.push_back("the other document changed");
  if (now.story != was.story)
    out.push_back(fmt::format("the story's text changed ({} characters, {} before)", now.story.size(), was.story.size()));
  if (now.items != was.items) out.push_back(fmt::format("{} items, {} before", now.items, was.items));
  if (now.tool != was.tool) out.push_back(fmt::format("the tool became {}", now.tool));
  if (now.mode != was.mode) out.push_back("the screen mode changed");
  return out;
}

// What the last frame recorded under each name, the rest left out.
std::map<std::string, WidgetRect> last_frame(ProgramWindow& p) {
  std::map<std::string, WidgetRect> rects = recent_widget_rects(p.window->widget_store());
  int frame = 0;
  for (const auto& [name, r] : rects) frame = std::max(frame, r.frame);
  std::erase_if(rects, [&](const auto& entry) { return entry.second.frame != frame; });
  return rects;
}

// The widget as the last frame drew it; none when it was not drawn then.
std::optional<WidgetRect> drawn_now(ProgramWindow& p, const std::string& name) {
  const std::map<std::string, WidgetRect> rects = last_frame(p);
  auto it = rects.find(name);
  if (it == rects.end()) return std::nullopt;
  return it->second;
}

bool takes_typing(uikit::AccessRole role) {
  using uikit::AccessRole;
  return role == AccessRole::text_field || role == AccessRole::spin_field || role == AccessRole::combo_box ||
         role == AccessRole::list;
}

// The place a panel or dialog stands: its frame and its top-level window.
struct Area {
  ImVec2 min, max;
  ImGuiID root = 0;
};

bool list_row(uikit::AccessRole role) {
  return role == uikit::AccessRole::list_item || role == uikit::AccessRole::tree_item;
}

// The list a row belongs to, by the row's name without its own part
// ("layers.item.27" of "layers.item", "swatch_row:[Paper]" of "swatch_row",
// "link_row1" of "link_row").
std::string list_of(const std::string& row) {
  const std::size_t cut = row.find_last_of(".:");
  if (cut != std::string::npos) return row.substr(0, cut);
  return row.substr(0, row.find_last_not_of("0123456789") + 1);
}

// The fields of an area that take input, in the order they were recorded:
// those drawn in its window within its width (a panel scrolled down draws
// its fields above or below what shows), and of each list its first row
// that shows.
std::vector<std::string> fields_in(ProgramWindow& p, const Area& area) {
  std::vector<std::pair<std::uint64_t, std::string>> found;
  std::set<std::string> lists;
  for (const auto& [name, r] : last_frame(p)) {
    const bool row = list_row(r.access.role);
    // A field drawn greyed takes no click: the keys go on where they went.
    if (!(takes_typing(r.access.role) || row) || r.root != area.root || (r.access.states & uikit::access_state::disabled))
      continue;
    const float mid = (r.drawn_min.x + r.drawn_max.x) / 2;
    if (mid < area.min.x || mid > area.max.x || r.drawn_max.y - r.drawn_min.y < 1) continue;
    found.push_back({r.order, name});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  const std::map<std::string, WidgetRect> rects = last_frame(p);
  for (auto& [order, name] : found) {
    const WidgetRect& r = rects.at(name);
    if (list_row(r.access.role) && (r.max.y - r.min.y < 4 || !lists.insert(list_of(name)).second)) continue;
    names.push_back(std::move(name));
  }
  return names;
}

// Enough of the field shows to be clicked.
bool shows(const WidgetRect& r) {
  return r.max.x - r.min.x >= 4 && r.max.y - r.min.y >= std::min(8.0f, r.drawn_max.y - r.drawn_min.y - 1);
}

// The field scrolled into view by the wheel over its area, as the user
// does; none when no turn of the wheel shows it.
std::optional<WidgetRect> into_view(ProgramWindow& p, const std::string& name, const Area& area) {
  for (int turn = 0; turn < 40; ++turn) {
    const std::optional<WidgetRect> r = drawn_now(p, name);
    if (!r) return std::nullopt;
    if (shows(*r)) return r;
    const bool below = r->drawn_max.y > area.max.y - 2;
    // In the field's own column, at the side of the area it lies beyond.
    p.wheel(ImVec2(r->drawn_min.x + 2, below ? area.max.y - 16 : area.min.y + 16), below ? -1 : 1);
  }
  return std::nullopt;
}

// The caret or a selection of the first twenty characters, in the story,
// with the type tool; the sample active.
void put_caret(ProgramWindow& p, bool selection) {
  p.run("file.activate", R"({"index": 0})");
  p.run("tool.select", R"({"tool": "type"})");
  p.run("text.select", selection ? R"({"story": 38, "anchor": 0, "focus": 20})" : R"({"story": 38, "anchor": 5, "focus": 5})");
}

// What is selected while a field is typed in: text (a selection of the
// story's first twenty characters or a caret in it, field by field), or the
// story's first frame with the selection tool, which brings up the fields
// of an object and greys those of text.
enum class Held { text, frame };

// The selection `held` says for the field of this number; what it is
// called.
std::string_view hold(ProgramWindow& p, Held held, std::size_t field) {
  if (held == Held::text) {
    put_caret(p, field % 2 == 0);
    return field % 2 == 0 ? "text selected" : "caret";
  }
  p.run("file.activate", R"({"index": 0})");
  p.run("tool.select", R"({"tool": "selection"})");
  p.run("selection.set", R"({"ids": [37]})");
  return "frame selected";
}

// The controls of an area set by dragging (its sliders and number fields),
// in the order they were recorded: those that show, in its window. The
// canvas's scroll bars are the canvas's.
std::vector<std::string> dragged_in(ProgramWindow& p, const Area& area) {
  std::vector<std::pair<std::uint64_t, std::string>> found;
  for (const auto& [name, r] : last_frame(p)) {
    const bool dragged = r.access.role == uikit::AccessRole::slider || r.access.role == uikit::AccessRole::spin_field;
    if (!dragged || name.starts_with("canvas_") || r.root != area.root ||
        (r.access.states & uikit::access_state::disabled) || !shows(r))
      continue;
    const float mid = (r.min.x + r.max.x) / 2;
    if (mid < area.min.x || mid > area.max.x) continue;
    found.push_back({r.order, name});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [order, name] : found) names.push_back(std::move(name));
  return names;
}

// Opens the Window menu and its Type & Tables menu under the pointer, and
// closes both with Escape, as a user does who looked for something there
// first.
void menu_then_escape(ProgramWindow& p) {
  if (!p.rect("menu:Window")) return;
  p.click("menu:Window");
  if (p.rect("menu:Window/Type & Tables")) p.move_to(p.centre("menu:Window/Type & Tables"));
  p.key(uikit::kKeyEscape);
  p.key(uikit::kKeyEscape);
}

// Drags each slider and number field of the area along by 30 points and
// types "q7" after, with the story's text selected: the keys go to the
// control or to nobody, never to the story.
void drag_each_control(ProgramWindow& p, const std::string& scene, const std::function<std::optional<Area>()>& reopen,
                       Findings& findings, Held held) {
  hold(p, held, 0);
  std::optional<Area> area = reopen();
  if (!area) return;
  const std::vector<std::string> names = dragged_in(p, *area);
  for (const std::string& name : names) {
    hold(p, held, 0);
    area = reopen();
    if (!area) return;
    const std::optional<WidgetRect> r = drawn_now(p, name);
    if (!r || !shows(*r)) continue;
    const Untouched before = untouched(p);
    const engine::DocumentRef document = engine::active_slot(p.state().engine)->document;
    const bool had_dialog = p.state().dialog.has_value();
    const ImVec2 from((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2);
    p.drag(from, ImVec2(from.x + 30, from.y));
    p.type("q7");
    // What the drag itself set (a channel, a value) is the control's to
    // change; the story's text and the other document are not.
    const Untouched after = untouched(p);
    for (const std::string& c : changes(before, after))
      findings.add(fmt::format("{}: typing after a drag on {}: {}", scene, name, c));
    // The next control starts from the same document.
    if (engine::DocumentSlot* slot = engine::active_slot(p.state().engine)) slot->document = document;
    if (popup_holds_keyboard()) p.key(uikit::kKeyEscape);
    if (!had_dialog && p.state().dialog) cancel_dialog(p.state());
    p.frames(1);
  }
}

// Clicks each field of the area, then Ctrl+A, "w5v", Backspace and the
// closing key, and says what changed that may not; with `menu_first` a
// menu is opened and closed by Escape before each click. Then each slider
// and number field is dragged along and typed after. `reopen` shows the
// area again after each field (a key may close it).
void type_in_each_field(ProgramWindow& p, const std::string& scene, const std::function<std::optional<Area>()>& reopen,
                        int closing_key, Findings& findings, Held held = Held::text, bool menu_first = false) {
  hold(p, held, 0);
  std::optional<Area> area = reopen();
  if (!area) {
    findings.add(scene + " is not shown");
    return;
  }
  const std::vector<std::string> names = fields_in(p, *area);
  if (std::getenv("QW_INPUT_WALK_LIST")) fmt::print("WALK {}: {} fields\n", scene, names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string_view holding = hold(p, held, i);
    area = reopen();
    if (!area) {
      findings.add(scene + " is not shown again");
      return;
    }
    const std::optional<WidgetRect> r = into_view(p, name, *area);
    if (!r) {
      findings.add(fmt::format("{}: {} cannot be scrolled into view", scene, name));
      continue;
    }
    const Untouched before = untouched(p);
    const engine::DocumentRef document = engine::active_slot(p.state().engine)->document;
    const bool had_dialog = p.state().dialog.has_value();
    // The menu first: the click after it still reaches the field (it was
    // swallowed, and the letters went into the story's selection).
    if (menu_first && !had_dialog) menu_then_escape(p);
    // In its first line: a list or a text of many lines is clicked in its
    // first row.
    const float top = std::max(r->min.y, r->drawn_min.y), bottom = std::min(r->max.y, r->drawn_min.y + 22);
    p.click_at(ImVec2((r->min.x + r->max.x) / 2, (top + bottom) / 2));
    p.key(uikit::kKeyA, uikit::kModCtrl);
    p.type("w5v");
    p.key(uikit::kKeyBackspace);
    p.key(closing_key);
    const std::vector<std::string> changed = changes(before, untouched(p));
    for (const std::string& c : changed)
      findings.add(fmt::format("{}: typing in {} ({}): {}", scene, name, holding, c));
    // What leaked is taken back, so that the next field starts from the
    // same document (the same leak would change nothing the second time).
    if (!changed.empty()) {
      if (engine::DocumentSlot* slot = engine::active_slot(p.state().engine)) slot->document = document;
      p.state().ui.screen_mode = before.mode;
    }
    if (!had_dialog && p.state().dialog)
      findings.add(fmt::format("{}: typing in {} opened the dialog {}", scene, name, p.state().dialog->id));
    if (popup_holds_keyboard()) p.key(uikit::kKeyEscape);
    if (!had_dialog && p.state().dialog) cancel_dialog(p.state());
    p.frames(1);
  }
  drag_each_control(p, scene, reopen, findings, held);
}

struct Placement {
  const char* name;
  const char* command;
};
constexpr Placement kPlacements[] = {
    {"docked", "window.panel.dock"}, {"in the flyout", "window.panel"}, {"floating", "window.panel.float"}};

// The panel shown as `placement` puts it, from the dock as it started.
std::optional<Area> show_panel(ProgramWindow& p, const DockPlaces& start, std::string_view panel,
                               const Placement& placement) {
  put_back(p.state(), start);
  p.frames(1);
  if (!run_command_from_gui(p.state(), placement.command, json::Value::object({{"panel", std::string(panel)}})))
    return std::nullopt;
  p.frames(4);
  // The panel's body, where its content scrolls; the frame around it where
  // it records none.
  std::optional<WidgetRect> frame = drawn_now(p, "panel_body:" + std::string(panel));
  if (!frame || frame->max.y - frame->min.y < 24) frame = drawn_now(p, "dock.body." + std::string(panel));
  if (!frame && placement.command == std::string_view("window.panel")) frame = drawn_now(p, "panel_flyout");
  if (!frame) return std::nullopt;
  return Area{frame->min, frame->max, frame->root};
}

class InputWalk : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("input-walk-" + GetParam() + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    p_.run("file.new", "{}");
    p_.run("file.activate", R"({"index": 0})");
    fill_for_panels(p_, folder_);
    p_.state().ui.screen_mode = ScreenMode::normal;
    center_view_on_page(p_.state(), 1);
    p_.frames(4);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  ProgramWindow p_;
  std::filesystem::path folder_;
};

class PanelInput : public InputWalk {};

TEST_P(PanelInput, TypingInAFieldChangesOnlyWhatTheFieldSets) {
  const std::string panel = GetParam();
  const DockPlaces start = dock_places(p_.state());
  Findings findings;
  // With text selected a menu is opened and closed by Escape before each
  // click.
  for (const Held held : {Held::text, Held::frame})
    for (const Placement& placement : kPlacements)
      type_in_each_field(
          p_, fmt::format("{} {}{}", panel, placement.name, held == Held::frame ? " (a frame selected)" : ""),
          [&] { return show_panel(p_, start, panel, placement); }, uikit::kKeyReturn, findings, held,
          held == Held::text);
  EXPECT_TRUE(findings.empty()) << findings.text();
}

std::vector<std::string> panel_ids() {
  std::vector<std::string> out;
  for (const docking::PanelDescriptor& panel : docking::panel_registry()) out.emplace_back(panel.id);
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelInput, ::testing::ValuesIn(panel_ids()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });


// The dialog of `kind`, opened again when a key closed it: where it stands,
// by the records drawn in its window.
std::optional<Area> show_dialog(ProgramWindow& p, const std::string& kind) {
  if (!p.state().dialog || p.state().dialog->id != kind) {
    if (p.state().dialog) cancel_dialog(p.state());
    open_dialog(p.state(), kind, json::Value::empty_object());
    p.frames(4);
  }
  const std::optional<WidgetRect> ok = drawn_now(p, "dialog_ok");
  const std::optional<WidgetRect> cancel = drawn_now(p, "dialog_cancel");
  const std::optional<WidgetRect> button = ok ? ok : cancel;
  if (!button) return std::nullopt;
  Area area{button->min, button->max, button->root};
  for (const auto& [name, r] : last_frame(p))
    if (r.root == area.root) {
      area.min = ImVec2(std::min(area.min.x, r.min.x), std::min(area.min.y, r.min.y));
      area.max = ImVec2(std::max(area.max.x, r.max.x), std::max(area.max.y, r.max.y));
    }
  return area;
}

// The dialog kinds shared out over this many tests.
constexpr int kDialogShares = 6;

class DialogInput : public InputWalk {};

TEST_P(DialogInput, TypingInAFieldChangesOnlyWhatTheFieldSets) {
  const int share = std::stoi(GetParam());
  std::vector<std::string> kinds = dialog_kind_names(p_.state());
  for (std::string& kind : kinds)
    if (kind == "cmd:") kind = "cmd:layout.pageSize";
  Findings findings;
  for (std::size_t k = static_cast<std::size_t>(share); k < kinds.size(); k += kDialogShares) {
    const std::string& kind = kinds[k];
    type_in_each_field(
        p_, "the dialog " + kind, [&] { return show_dialog(p_, kind); }, uikit::kKeyEscape, findings);
    if (p_.state().dialog) cancel_dialog(p_.state());
    p_.frames(1);
  }
  EXPECT_TRUE(findings.empty()) << findings.text();
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogInput, ::testing::Values("0", "1", "2", "3", "4", "5"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return "share" + info.param; });

// What a press, drag or wheel turn that reaches the canvas changes, with
// the rectangle tool and a frame selected: a tap opens the frame size
// dialog, a drag draws a rectangle, the wheel scrolls the view.
struct CanvasSeen {
  std::size_t items = 0;
  engine::SelectionState selection;
  CanvasView view;
  bool dialog = false;
  std::string tool;
};

CanvasSeen canvas_seen(ProgramWindow& p) {
  const engine::DocumentSlot* slot = engine::active_slot(p.state().engine);
  return {item_count(*slot->document), slot->selection, *active_view(p.state()), p.state().dialog.has_value(),
          std::string(p.state().engine.tool->id())};
}

std::vector<std::string> canvas_changes(const CanvasSeen& was, const CanvasSeen& now) {
  std::vector<std::string> out;
  if (now.items != was.items) out.push_back(fmt::format("{} items, {} before", now.items, was.items));
  if (!(now.selection == was.selection)) out.push_back("the selection changed");
  if (!(now.view == was.view)) out.push_back("the view moved");
  if (now.dialog && !was.dialog) out.push_back("a dialog opened");
  if (now.tool != was.tool) out.push_back("the tool became " + now.tool);
  return out;
}

// A point of the panel's body that no control takes, from its bottom up;
// none when controls fill it.
std::optional<ImVec2> bare_point(ProgramWindow& p, const Area& body) {
  const std::map<std::string, WidgetRect> rects = last_frame(p);
  for (float y = body.max.y - 6; y > body.min.y + 6; y -= 6)
    for (float x = body.min.x + 6; x < body.max.x - 6; x += 6) {
      const bool taken = std::any_of(rects.begin(), rects.end(), [&](const auto& entry) {
        const WidgetRect& r = entry.second;
        return r.root == body.root && r.item != 0 && !entry.first.starts_with("panel_body:") &&
               !entry.first.starts_with("dock.body.") && x >= r.min.x - 2 && x <= r.max.x + 2 && y >= r.min.y - 2 &&
               y <= r.max.y + 2;
      });
      if (!taken) return ImVec2(x, y);
    }
  return std::nullopt;
}

struct Spot {
  std::string name;
  ImVec2 at;
};

// The places of a panel where a gesture begins: its body, its header (the
// tab strip beside its tab, or the tab where the strip has no room) and its
// edges (the dock's edge by the canvas; a point outside each side of a
// floating panel).
std::vector<Spot> spots_of(ProgramWindow& p, const std::string& panel, const Area& body, bool floating) {
  std::vector<Spot> out;
  if (std::optional<ImVec2> bare = bare_point(p, body)) out.push_back({"body", *bare});
  if (const std::optional<WidgetRect> tab = drawn_now(p, "dock.tab." + panel)) {
    const float y = (tab->min.y + tab->max.y) / 2;
    float strip_end = tab->max.x;
    for (const auto& [name, r] : last_frame(p))
      if (r.root == tab->root && name.starts_with("dock.tab.") && std::abs((r.min.y + r.max.y) / 2 - y) < 2)
        strip_end = std::max(strip_end, r.max.x);
    const std::optional<WidgetRect> close = drawn_now(p, "dock.close." + panel);
    const float limit = close && std::abs((close->min.y + close->max.y) / 2 - y) < 2 ? close->min.x : body.max.x;
    out.push_back({"header", limit - strip_end > 12 ? ImVec2((strip_end + limit) / 2, y)
                                                    : ImVec2((tab->min.x + tab->max.x) / 2, y)});
  }
  if (floating) {
    const std::optional<WidgetRect> frame = drawn_now(p, "dock.body." + panel);
    const std::optional<WidgetRect> tab = drawn_now(p, "dock.tab." + panel);
    if (frame) {
      const float top = tab ? tab->min.y : frame->min.y;
      const float mid_y = (top + frame->max.y) / 2, mid_x = (frame->min.x + frame->max.x) / 2;
      out.push_back({"left edge", ImVec2(frame->min.x - 1, mid_y)});
      out.push_back({"right edge", ImVec2(frame->max.x + 1, mid_y)});
      out.push_back({"top edge", ImVec2(mid_x, top - 1)});
      out.push_back({"bottom edge", ImVec2(mid_x, frame->max.y + 1)});
    }
  } else if (const std::optional<WidgetRect> edge = drawn_now(p, "dock.edge")) {
    const float y = (edge->min.y + edge->max.y) / 2;
    out.push_back({"edge", ImVec2((edge->min.x + edge->max.x) / 2, y)});
    out.push_back({"edge, a point out", ImVec2(edge->min.x - 1, y)});
  }
  return out;
}

class PanelPointer : public InputWalk {};

TEST_P(PanelPointer, APressDragOrWheelOnAPanelNeverReachesTheCanvas) {
  const std::string panel = GetParam();
  AppState& s = p_.state();
  const DockPlaces start = dock_places(s);
  Findings findings;
  const Placement places[] = {kPlacements[0], kPlacements[2]};
  for (const Placement& placement : places) {
    const std::string scene = fmt::format("{} {}", panel, placement.name);
    auto ready = [&]() -> std::optional<Area> {
      p_.run("tool.select", R"({"tool": "rectangle"})");
      p_.run("selection.set", R"({"ids": [37]})");
      return show_panel(p_, start, panel, placement);
    };
    std::optional<Area> body = ready();
    if (!body) {
      findings.add(scene + " is not shown");
      continue;
    }
    const std::optional<ScreenRect> canvas = s.canvas_rect;
    ASSERT_TRUE(canvas);
    const ImVec2 middle((canvas->x0 + canvas->x1) / 2, (canvas->y0 + canvas->y1) / 2);
    for (const Spot& spot : spots_of(p_, panel, *body, placement.command == std::string_view("window.panel.float"))) {
      // Towards the middle of the canvas, over it.
      const float dx = middle.x - spot.at.x, dy = middle.y - spot.at.y;
      const float length = std::max(1.0f, std::sqrt(dx * dx + dy * dy));
      const ImVec2 to(spot.at.x + dx / length * 60, spot.at.y + dy / length * 60);
      struct Gesture {
        const char* name;
        std::function<void()> make;
      } gestures[] = {
          {"a press", [&] { p_.click_at(spot.at); }},
          {"a drag", [&] { p_.drag(spot.at, to); }},
          {"the wheel", [&] { p_.wheel(spot.at, -2); }},
      };
      for (const Gesture& gesture : gestures) {
        if (!ready()) break;
        const CanvasSeen before = canvas_seen(p_);
        gesture.make();
        for (const std::string& c : canvas_changes(before, canvas_seen(p_)))
          findings.add(fmt::format("{}: {} on its {} at ({:.0f}, {:.0f}): {}", scene, gesture.name, spot.name,
                                   spot.at.x, spot.at.y, c));
        if (s.dialog) cancel_dialog(s);
        if (popup_holds_keyboard()) p_.key(uikit::kKeyEscape);
      }
    }
  }
  put_back(s, start);
  EXPECT_TRUE(findings.empty()) << findings.text();
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelPointer, ::testing::ValuesIn(panel_ids()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace qw::desktop
