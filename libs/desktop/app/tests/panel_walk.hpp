#pragma once
// What the walks over every panel share: what they found, the dock as the
// program started, put back before each panel's turn, a document given
// what makes every panel show all it has, and the choices in a panel that
// show more fields.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "program_window.hpp"
#include "qw/desktop/actions/run_entries.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/widget_rects.hpp"

namespace qw::desktop {

// What a walk found wrong, each fault as one line, once; `scene` says where
// it was first seen.
class Findings {
 public:
  void add(const std::string& what) {
    if (seen_.insert(what).second) lines_.push_back(what);
  }
  void add(const std::string& scene, const std::string& what) {
    if (seen_.insert(what).second) lines_.push_back(what + "   (first in " + scene + ")");
  }
  bool empty() const { return lines_.empty(); }
  std::string text() const {
    std::string out;
    for (const std::string& l : lines_) out += "  " + l + "\n";
    return out;
  }

 private:
  std::set<std::string> seen_;
  std::vector<std::string> lines_;
};

// A text a text entry shows that is a value: a number with its unit, if
// any ("12 pt", "4p6", "(0.5 mm)", "100%"). Long free text scrolls in its
// entry by design; a value cut there reads as another value.
inline bool reads_as_value(std::string_view text) {
  auto trim = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  std::string_view t = trim(text);
  if (t.size() > 1 && t.front() == '(' && t.back() == ')') t = trim(t.substr(1, t.size() - 2));
  if (t.starts_with("\u2212")) t.remove_prefix(std::string_view("\u2212").size());
  else if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  auto digits = [&] {
    std::size_t n = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
    t.remove_prefix(n);
    return n;
  };
  if (digits() == 0) return false;
  if (t.size() > 1 && (t.front() == '.' || t.front() == ',') && t[1] >= '0' && t[1] <= '9') {
    t.remove_prefix(1);
    digits();
  }
  // Picas and points, "4p6".
  if (t.size() > 1 && t.front() == 'p' && t[1] >= '0' && t[1] <= '9') {
    t.remove_prefix(1);
    digits();
  }
  t = trim(t);
  // What is left is the unit: a few letters or a sign, no more words.
  return t.size() <= 4 && t.find_first_of(" 0123456789") == std::string_view::npos;
}

// What each field of the last frame shows of its value, its number, its
// choice or a value typed in a text entry, must show whole between its
// padding and its arrows or buttons: "0.25 p" of "0.25 pt" under a presets
// arrow is another value to the eye. The text is measured as the field
// laid it out; a pixel of slack is left to the last letter's smoothing.
inline void check_field_texts(ProgramWindow& p, const std::string& scene, Findings& findings) {
  constexpr float kSlack = 1;
  for (const uikit::FieldText& t : uikit::recent_field_texts(p.window->widget_store())) {
    if (t.cut <= kSlack) continue;
    if (t.kind == uikit::FieldTextKind::entry && !reads_as_value(t.text)) continue;
    findings.add(scene, fmt::format("the field {} shows \"{}\" cut: the text is {:.0f} wide, its room {:.0f} (cut by {:.1f})",
                                    t.name, t.text, t.max.x - t.min.x, t.room_x1 - t.room_x0, t.cut));
  }
}

// Every dialog kind registered, a command's form ("cmd:") as the form of
// each command the menus open one for, of the page size the Pages panel's
// button opens and of Place, which a shortcut or a control client opens.
inline std::vector<std::string> dialog_kinds_to_walk(AppState& s) {
  std::vector<std::string> kinds;
  for (std::string& kind : dialog_kind_names(s))
    if (kind == "cmd:") {
      std::vector<std::string> forms = menu_command_forms(s);
      for (const char* more : {"cmd:layout.pageSize", "cmd:file.place"})
        if (std::ranges::find(forms, more) == forms.end()) forms.push_back(more);
      for (std::string& form : forms) kinds.push_back(std::move(form));
    } else {
      kinds.push_back(std::move(kind));
    }
  return kinds;
}

struct DockPlaces {
  std::optional<docking::DockLayout> layout;
  std::vector<FloatingPanel> floating;
  std::optional<std::string> open_panel;
  std::string dock_tab;
};
inline DockPlaces dock_places(const AppState& s) { return {s.ui.docking, s.ui.floating, s.ui.open_panel, s.ui.dock_tab}; }
inline void put_back(AppState& s, const DockPlaces& d) {
  s.ui.docking = d.layout;
  s.ui.floating = d.floating;
  s.ui.open_panel = d.open_panel;
  s.ui.dock_tab = d.dock_tab;
  ++s.dock_generation;
}

// What the sample is given so that each panel that lists the document's
// own things shows a row of them with its buttons: a tracked insertion
// (Track Changes), a note (a card in Notes), a hyperlink on text
// (Hyperlinks), a condition (Conditional Text), a bookmark, a tag, an
// article, a button (Buttons and Forms) and a multi-state object (Object
// States). The note's text runs longer than a card is wide, and the link
// is named by an address longer than a panel, with nowhere to break.
inline void fill_panel_states(ProgramWindow& p) {
  p.run("changes.track", R"({"on": true})");
  // A word of the story's own kind inside its first paragraph, past what
  // the excerpts of it show (a frame's name in Layers, a paragraph in
  // Insert Cross-Reference), so they read as before.
  p.run("text.select", R"({"story": 38, "anchor": 60, "focus": 60})");
  p.run("text.insert", R"({"text": "wonderfully "})");
  p.run("changes.track", R"({"on": false})");
  p.run("text.select", R"({"story": 38, "anchor": 5, "focus": 5})");
  p.run("note.new", R"({"text": "Check the caption against the photo credit before the proofs go out"})");
  p.run("text.select", R"({"story": 38, "anchor": 20, "focus": 40})");
  p.run("hyperlink.create", R"({"url": "https://example.com/spring-issue", "name": "https://example.com/spring-issue/the-cover-story-read-in-full-online"})");
  p.run("condition.new", R"({"name": "Print only"})");
  p.run("bookmark.add", R"({"name": "The spring issue", "page": 2})");
  p.run("xml.newTag", R"({"name": "caption"})");
  p.run("article.new", R"({"name": "Feature", "ids": [37]})");
  p.run("button.set", R"({"ids": [43], "action": "nextPage"})");
  p.run("states.create", R"({"ids": [49, 50]})");
  p.run("selection.set", R"({"ids": []})");
}

// What a document is given so that the panels show all they have: a data
// source (the Data Merge navigator), a book of two chapters (the Book
// panel's list and buttons), its copies kept in `folder`, a library
// holding a frame (the Library panel's rows) and each panel's own rows
// (fill_panel_states), the selection empty again.
inline void fill_for_panels(ProgramWindow& p, const std::filesystem::path& folder) {
  p.run("data.source.select", R"({"bytes": "bmFtZSxjaXR5CkFubixPc2xvCkJlbixSb21lCg==", "name": "people.csv"})");
  const std::string one = (folder / "one.quirewright").string(), two = (folder / "two.quirewright").string();
  const std::string book = (folder / "novel.qwbook").string();
  p.run("file.saveACopy", json::to_compact(json::Value::object({{"path", one}})).value());
  p.run("file.saveACopy", json::to_compact(json::Value::object({{"path", two}})).value());
  p.run("book.new", json::to_compact(json::Value::object({{"path", book}})).value());
  p.run("book.open", json::to_compact(json::Value::object({{"path", book}})).value());
  p.run("book.add", json::to_compact(json::Value::object({{"path", one}})).value());
  p.run("book.add", json::to_compact(json::Value::object({{"path", two}})).value());
  p.run("library.new", json::to_compact(json::Value::object({{"path", (folder / "parts.qwlib").string()}})).value());
  p.run("selection.set", R"({"ids": [37]})");  // the first frame of the story on page 2
  p.run("library.add");
  p.run("selection.set", R"({"ids": []})");
  fill_panel_states(p);
}

// The toolkit window a pointer at `at` rests on, as the toolkit finds it:
// the front-most one shown there that takes the pointer.
inline ImGuiWindow* window_under(ImVec2 at) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int i = g.Windows.Size - 1; i >= 0; --i) {
    ImGuiWindow* w = g.Windows[i];
    if (w->Active && !w->Hidden && !(w->Flags & ImGuiWindowFlags_NoMouseInputs) && w->OuterRectClipped.Contains(at))
      return w;
  }
  return nullptr;
}

// The windows of the last frame with more below than they show, each in
// the window and tall enough to be turned by the wheel: a panel's body, a
// dialog's page, a list in either, a drop-down's list. Over a dialog only
// the dialog's own and the popups over it: nothing behind it takes the
// wheel.
inline std::vector<ImGuiID> windows_with_more_below(const ProgramWindow& p) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  const float width = static_cast<float>(p.window->width_points()),
              height = static_cast<float>(p.window->height_points());
  std::vector<ImGuiID> out;
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_Tooltip) || w->ScrollMax.y < 1) continue;
    const ImRect& inside = w->InnerClipRect;
    if (inside.GetHeight() < 16 || inside.GetWidth() < 16 || inside.Max.y <= 0 || inside.Min.y >= height ||
        inside.Max.x <= 0 || inside.Min.x >= width)
      continue;
    if (modal && w->RootWindow != modal && !(w->RootWindow->Flags & ImGuiWindowFlags_Popup)) continue;
    out.push_back(w->ID);
  }
  return out;
}

// A place in `w` where the wheel turns it: the pointer there rests on it,
// or on a window inside it that has nothing to scroll, so the turn passes
// on to it, as the toolkit passes it.
inline std::optional<ImVec2> wheel_spot(const ImGuiWindow* w) {
  const ImRect& r = w->InnerClipRect;
  const float right = r.Max.x - (w->ScrollbarY ? w->ScrollbarSizes.x : 0) - 6;
  for (float y : {(r.Min.y + r.Max.y) / 2, r.Min.y + 10, r.Max.y - 10})
    for (float x : {r.Min.x + 6, (r.Min.x + r.Max.x) / 2, right}) {
      const ImVec2 at(std::round(x), std::round(y));
      const ImGuiWindow* under = window_under(at);
      while (under && under != w && (under->Flags & ImGuiWindowFlags_ChildWindow) &&
             (under->ScrollMax.y == 0 || (under->Flags & ImGuiWindowFlags_NoScrollWithMouse)))
        under = under->ParentWindow;
      if (under == w) return at;
    }
  return std::nullopt;
}

// What scrolling a window through found.
struct ScrolledThrough {
  int pages = 0;
  // Turns of the wheel over the window that did not move it, where it had
  // more below: it was scrolled as its scroll bar would scroll it.
  bool wheel_refused = false;
};

// The window `id` scrolled down to its end, most of a page a turn of the
// wheel over it, `page` called once each page is drawn (with its number
// from 1), then put back at its top. At most `most` pages.
inline ScrolledThrough scroll_through(ProgramWindow& p, ImGuiID id, const std::function<void(int page)>& page,
                                      int most = 200) {
  ScrolledThrough out;
  // The toolkit keeps turning the window the wheel last turned until the
  // pointer moves away: it is moved off first, as a hand moves to the
  // next list.
  p.move_to(ImVec2(1, static_cast<float>(p.window->height_points()) - 1));
  for (int n = 1; n <= most; ++n) {
    ImGuiWindow* w = ImGui::FindWindowByID(id);
    if (!w || !w->Active || w->Scroll.y >= w->ScrollMax.y - 0.5f) break;
    const float before = w->Scroll.y;
    // The toolkit moves a window five lines a turn, or two thirds of it
    // where it is shorter.
    const float step = std::floor(std::min(5 * w->CalcFontSize(), w->InnerRect.GetHeight() * 0.67f));
    const float turns = std::max(1.0f, std::floor(w->InnerRect.GetHeight() * 0.8f / std::max(step, 1.0f)));
    if (const std::optional<ImVec2> at = wheel_spot(w)) {
      // A list inside the window turned by the page before keeps the wheel
      // while the pointer stays: it comes from off the window each turn.
      if (n > 1) p.move_to(ImVec2(1, static_cast<float>(p.window->height_points()) - 1));
      p.wheel(*at, -turns);
    }
    w = ImGui::FindWindowByID(id);
    if (!w || !w->Active) break;
    if (w->Scroll.y <= before + 0.5f) {
      out.wheel_refused = true;
      ImGui::SetScrollY(w, before + turns * step);
      p.frames(2);
      w = ImGui::FindWindowByID(id);
      if (!w || !w->Active || w->Scroll.y <= before + 0.5f) break;
    }
    ++out.pages;
    page(out.pages);
  }
  if (ImGuiWindow* w = ImGui::FindWindowByID(id); w && w->Scroll.y > 0) {
    ImGui::SetScrollY(w, 0);
    p.frames(2);
  }
  return out;
}

// A choice made in a panel that shows fields it does not show otherwise:
// its name in a scene, and the command it runs.
struct PanelChoice {
  const char* name;
  const char* command;
  const char* params;
};

// The Buttons and Forms panel's actions and each kind of form field with
// the rows it adds (a name, a default, the choices, its boxes), and the
// selection made a flex container in the panels that set one, for an
// object selected.
inline std::vector<PanelChoice> choices_showing_fields(std::string_view panel) {
  // The flex container's fields, greyed out over any other object.
  if (panel == "flexLayout" || panel == "properties") return {{"a flex container", "flex.add", "{}"}};
  if (panel != "buttons") return {};
  return {{"Go To Page", "button.set", R"({"action": "page", "page": 0})"},
          {"Go To URL", "button.set", R"({"action": "url", "url": "https://example.com/"})"},
          {"Go To First Page", "button.set", R"({"action": "firstPage"})"},
          {"Go To Last Page", "button.set", R"({"action": "lastPage"})"},
          {"Go To Next Page", "button.set", R"({"action": "nextPage"})"},
          {"Go To Previous Page", "button.set", R"({"action": "previousPage"})"},
          {"a text field", "form.set", R"({"kind": "textField"})"},
          {"a check box", "form.set", R"({"kind": "checkBox"})"},
          {"a combo box", "form.set", R"({"kind": "comboBox", "options": ["North", "South"]})"},
          {"a list box", "form.set", R"({"kind": "listBox", "options": ["North", "South"]})"},
          {"a signature field", "form.set", R"({"kind": "signature"})"}};
}

// Each choice of `panel` that shows more fields, made in turn where an
// object is selected, `look` called with its name once it is drawn, and
// taken back by an undo, so the document is as it was, the selection
// made again (a choice may have selected what it made).
inline void visit_choices_showing_fields(ProgramWindow& p, std::string_view panel,
                                         const std::function<void(const std::string& choice)>& look) {
  const engine::DocumentSlot* slot = engine::active_slot(p.state().engine);
  if (!slot || slot->selection.items.empty()) return;
  const std::vector<std::uint64_t> selected = slot->selection.items;
  for (const PanelChoice& choice : choices_showing_fields(panel)) {
    auto made = run_command_from_gui(p.state(), choice.command, json::parse(choice.params).value());
    ASSERT_TRUE(made) << choice.command << ": " << made.error();
    p.frames(4);
    look(choice.name);
    auto undone = run_command_from_gui(p.state(), "edit.undo", json::Value::empty_object());
    ASSERT_TRUE(undone) << "edit.undo: " << undone.error();
    if (engine::active_slot(p.state().engine)->selection.items != selected) {
      json::Array ids;
      for (std::uint64_t id : selected) ids.push_back(json::Value(id));
      auto reselected =
          run_command_from_gui(p.state(), "selection.set", json::Value::object({{"ids", json::Value(std::move(ids))}}));
      ASSERT_TRUE(reselected) << "selection.set: " << reselected.error();
    }
    p.frames(1);
  }
}

}  // namespace qw::desktop
