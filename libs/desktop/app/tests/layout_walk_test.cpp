// The layout walked by table, in the program's own frames in a window
// without a display: every panel docked, in the icon column's flyout and
// floating at its default size (with each choice in it that shows more
// fields), each menu of the menu bar and each of its submenus opened, a
// long message on the status bar, and every dialog kind, at six window
// sizes, in English and in Arabic, and at fewer in the other languages,
// with no document, with the
// sample, with a frame selected in it and with text selected in it; each
// panel, dialog and list that scrolls is turned to its end a page at a
// time by the wheel (which must turn it). In each, no control may be of
// zero width or height or cut where nothing scrolls, none may stand over
// another, none may move from frame to frame, every text must be whole
// and clear of the texts and controls beside it, and every field must show
// its value whole between its padding and its arrows or buttons.
// Each window size, language and state is a test of its own, so that the
// walk runs in parallel. In each the window's accessible tree is walked
// as well: no stale node, a dialog as a dialog, none unnamed or named by
// another field's label.
// The sizes include the window as the program opens it on 1280 × 800 and
// 1366 × 768 screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "panel_walk.hpp"
#include "program_window.hpp"
#include "qw/desktop/app/startup.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/untranslated_texts.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/tool.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/elided_texts.hpp"
#include "qw/uikit/window_place.hpp"

namespace qw::desktop {
namespace {

struct Size {
  int width, height;
};

enum class Held { nothing, sample, object, text };

struct Walk {
  Size size;
  const char* language;
  Held held;
};

std::string walk_name(const Walk& w) {
  const char* held = w.held == Held::nothing  ? "NoDocument"
                     : w.held == Held::sample ? "Sample"
                     : w.held == Held::object ? "FrameSelected"
                                              : "TextSelected";
  std::string language = w.language;
  std::replace(language.begin(), language.end(), '-', '_');
  return fmt::format("{}x{}_{}_{}", w.size.width, w.size.height, language, held);
}

bool interactive(uikit::AccessRole role) {
  using uikit::AccessRole;
  return uikit::access_role_takes_presses(role) || role == AccessRole::text_field || role == AccessRole::spin_field ||
         role == AccessRole::slider;
}
// A toolkit item recorded without a role is a button to assistive
// technology (see the access tree), and as much a control here.
bool interactive(const WidgetRect& r) {
  return interactive(r.access.role) || (r.access.role == uikit::AccessRole::unknown && r.item != 0);
}

struct Box2 {
  ImVec2 min, max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool empty() const { return width() < 0.5f || height() < 0.5f; }
};

float overlap_area(const Box2& a, const Box2& b) {
  const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// Within `outer`, a point of slack on each side.
bool within(const Box2& inner, const Box2& outer) {
  constexpr float kSlack = 1;
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

std::string box_text(const Box2& b) {
  return fmt::format("[{:.0f} {:.0f} {:.0f}x{:.0f}]", b.min.x, b.min.y, b.width(), b.height());
}

struct Control {
  std::string name;
  Box2 shown, drawn;
  float cut;
  ImGuiID root, layer;
  uikit::AccessRole role = uikit::AccessRole::unknown;
};

// Controls drawn over each other by design: the tools panel's fill and
// stroke squares overlap as one proxy, each square taking the presses
// where it shows; the dock's 2-point edge handle runs down the dock's side
// over the end of its first tab, as the dock column's edge does, whose
// tab strip the docked layout keeps in place.
bool made_to_overlap(const std::string& a, const std::string& b) {
  static const std::set<std::pair<std::string, std::string>> pairs = {{"proxy_fill", "proxy_stroke"}};
  auto edge_over_tab = [](const std::string& edge, const std::string& tab) {
    return edge == "dock.edge" && tab.starts_with("dock.tab.");
  };
  return pairs.contains({a, b}) || pairs.contains({b, a}) || edge_over_tab(a, b) || edge_over_tab(b, a);
}

// A list row or tab reaches half the toolkit's item spacing past its
// window's inside, as the toolkit draws them; more than that is cut away.
constexpr float kCutSlack = 4;
// A text's letters are measured as drawn, against the clipping that shows
// them (inside a scroll bar, a cell's column): what passes it by more than
// the pixel a letter's smoothing reaches is a letter cut off.
constexpr float kInkSlack = 1;

// With QW_LAYOUT_WALK_SHOTS set to a folder, each scene is also kept there
// as a picture, to be looked at.
void keep_picture(ProgramWindow& p, const std::string& walk, const std::string& scene) {
  const char* folder = std::getenv("QW_LAYOUT_WALK_SHOTS");
  if (!folder || !*folder) return;
  std::string name = walk + "_" + scene;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') c = '-';
  if (auto shot = p.window->screenshot(1)) (void)uikit::write_png(*shot, std::string(folder) + "/" + name + ".png");
}

// A window's vertical scroll bar stands at its inside's right end, and
// what is drawn keeps clear of it: a control by no more than the slack of
// its frame, in every language; read from the right, where the bar stands
// at the reading edge, letters by `kScrollBarClear`, as that edge keeps its
// margin from the panel's side (an Arabic heading's first letter touched
// the bar). Letters under the bar pass the clipping that stops at it (see
// `DrawnText::ink_cut`). Gives where the bar starts, when `drawn` (visible
// in the window `layer`) reaches it.
constexpr float kScrollBarClear = 2;
std::optional<float> scroll_bar_beside(ImGuiID layer, const Box2& drawn, float clear = kScrollBarClear) {
  const ImGuiWindow* w = ImGui::FindWindowByID(layer);
  if (!w || !w->ScrollbarY || w->Hidden) return std::nullopt;
  const ImRect& inside = w->InnerRect;
  if (drawn.max.y <= inside.Min.y || drawn.min.y >= inside.Max.y || drawn.max.x <= inside.Min.x) return std::nullopt;
  if (drawn.max.x > inside.Max.x - clear) return inside.Max.x;
  return std::nullopt;
}

// The English of each text shown in the walk's language so far, by the
// text as shown.
std::map<std::string, std::string, std::less<>> english_of_shown(std::string_view language) {
  std::map<std::string, std::string, std::less<>> out;
  for (const std::string& english : looked_up_texts()) out.emplace(translate_ui_text(language, english), english);
  return out;
}

// The one-line texts of the walk so far and the widest each was drawn,
// while the longest labels are reported (see report_widest_label).
std::optional<std::map<std::string, float>> text_widths;

void check_frame(ProgramWindow& p, const std::string& scene, Findings& findings) {
  const uikit::WidgetStore& store = p.window->widget_store();
  const std::map<std::string, WidgetRect> rects = recent_widget_rects(store);
  int frame = 0;
  for (const auto& [name, r] : rects) frame = std::max(frame, r.frame);
  std::vector<Control> controls;
  for (const auto& [name, r] : rects) {
    if (r.frame != frame || !interactive(r)) continue;
    controls.push_back({name, {r.min, r.max}, {r.drawn_min, r.drawn_max}, r.cut, r.root, r.layer, r.access.role});
  }
  for (const Control& c : controls) {
    if (c.drawn.width() < 1 || c.drawn.height() < 1)
      findings.add(scene, fmt::format("{} is drawn {} ", c.name, box_text(c.drawn)));
    else if (c.cut > kCutSlack)
      findings.add(scene, fmt::format("{} is cut by its container: drawn {}, shows {}", c.name, box_text(c.drawn),
                                      box_text(c.shown)));
    else if (const std::optional<float> bar = scroll_bar_beside(c.layer, c.drawn, -1))
      findings.add(scene,
                   fmt::format("{} drawn {} stands under the scroll bar at {:.0f}", c.name, box_text(c.drawn), *bar));
  }
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Control &a = controls[i], &b = controls[j];
      if (a.root != b.root || a.shown.empty() || b.shown.empty() || made_to_overlap(a.name, b.name)) continue;
      if (within(a.shown, b.shown) || within(b.shown, a.shown)) continue;
      if (overlap_area(a.shown, b.shown) > 4)
        findings.add(scene, fmt::format("{} {} and {} {} stand over each other", a.name, box_text(a.shown), b.name,
                                        box_text(b.shown)));
    }
  // The task bar floats over the canvas and only there: it stood over the
  // dock where the canvas was narrower than the bar.
  if (const std::optional<ScreenRect>& canvas = p.state().canvas_rect)
    for (const Control& c : controls)
      if (c.name.starts_with("tb_") && !within(c.shown, {ImVec2(canvas->x0, canvas->y0), ImVec2(canvas->x1, canvas->y1)}))
        findings.add(scene, fmt::format("the task bar's {} {} stands outside the canvas {}", c.name, box_text(c.shown),
                                        box_text({ImVec2(canvas->x0, canvas->y0), ImVec2(canvas->x1, canvas->y1)})));
  // The status bar covers what the windows behind it draw under it. A
  // control there is hidden unless a window it is drawn in shows a scroll
  // bar to bring it into view: the tools panel's last row stood under the
  // bar at a short window, its column scrolling without a bar, and as a
  // control that scrolls it counted as whole.
  if (ImGuiWindow* bar = ImGui::FindWindowByName("status_bar"); bar && bar->Active) {
    const int bar_order = ImGui::FindWindowDisplayIndex(bar);
    for (const auto& [name, r] : rects) {
      if (r.frame != frame || !interactive(r) || r.drawn_max.y <= bar->Pos.y + kCutSlack) continue;
      ImGuiWindow* root = ImGui::FindWindowByID(r.root);
      if (!root || root == bar || ImGui::FindWindowDisplayIndex(root) > bar_order) continue;
      bool scrolls = false;
      for (ImGuiWindow* w = ImGui::FindWindowByID(r.layer); w && !scrolls; w = w == root ? nullptr : w->ParentWindow)
        scrolls = w->ScrollbarY;
      if (!scrolls)
        findings.add(scene, fmt::format("{} drawn {} stands under the status bar (from {:.0f})", name,
                                        box_text({r.drawn_min, r.drawn_max}), bar->Pos.y));
    }
  }
  const std::vector<uikit::DrawnText> texts = uikit::recent_plain_texts(store);
  const bool from_right = right_to_left_language(p.state().ui.language);
  // A text's box is its line's: the letters stand in the middle of it, a
  // fifth of its height clear of its top and bottom (Arabic's line is
  // taller than the rows it is set in), as far as they show. Measured on
  // what shows alone, a line a scrolled menu cut in half reached up into
  // the row above it.
  auto letters = [](const uikit::DrawnText& t) {
    const float inset = (t.max.y - t.min.y) / 5;
    return Box2{ImVec2(t.shown_min.x, std::max(t.shown_min.y, t.min.y + inset)),
                ImVec2(t.shown_max.x, std::min(t.shown_max.y, t.max.y - inset))};
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const uikit::DrawnText& t = texts[i];
    if (text_widths && t.text.find('\n') == std::string::npos) {
      float& width = (*text_widths)[t.text];
      width = std::max(width, t.max.x - t.min.x);
    }
    const Box2 shown = letters(t);
    if (t.cut > kCutSlack) findings.add(scene, fmt::format("the text \"{}\" is cut: drawn {}", t.text, box_text({t.min, t.max})));
    else if (t.ink && t.ink_cut > kInkSlack)
      findings.add(scene, fmt::format("the letters of \"{}\" {} pass what shows of them by {:.1f} (its box {})", t.text,
                                      box_text({t.ink->first, t.ink->second}), t.ink_cut, box_text({t.min, t.max})));
    else if (t.ink && from_right)
      if (const std::optional<float> bar = scroll_bar_beside(t.layer, {t.ink->first, t.ink->second}))
        findings.add(scene, fmt::format("the letters of \"{}\" {} reach the scroll bar at {:.0f}", t.text,
                                        box_text({t.ink->first, t.ink->second}), *bar));
    if (shown.empty()) continue;
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const uikit::DrawnText& o = texts[j];
      const Box2 other = letters(o);
      if (o.root != t.root || other.empty() || o.text == t.text) continue;
      if (overlap_area(shown, other) > 4)
        findings.add(scene, fmt::format("the texts \"{}\" {} and \"{}\" {} are drawn over each other", t.text,
                                        box_text(shown), o.text, box_text(other)));
    }
    for (const Control& c : controls) {
      if (c.root != t.root || c.shown.empty() || within(shown, c.shown) || within(c.shown, shown)) continue;
      if (overlap_area(shown, c.shown) > 4)
        findings.add(scene, fmt::format("the text \"{}\" {} runs over {} {}", t.text, box_text(shown), c.name,
                                        box_text(c.shown)));
    }
  }
  // An interface text drawn cut short with "…" is a label a person cannot
  // read whole: a tab read "Pro…" in French, a tool's name in its group's
  // flyout "Перетворити напрям…" in Ukrainian. The document's own names
  // (a document's, a layer's) are cut so by design, and so is what a text
  // entry or a number field shows, its hint as its typed text: it scrolls
  // there (a field's value is checked on its own below). The status bar
  // ends a message longer than itself with "…", the whole on hover.
  if (const std::vector<uikit::DrawnText> elided = uikit::recent_elided_texts(store); !elided.empty()) {
    const auto english = english_of_shown(p.state().ui.language);
    const ImGuiWindow* status_bar = ImGui::FindWindowByName("status_bar");
    auto in_entry = [&](const uikit::DrawnText& t) {
      const ImVec2 mid((t.min.x + t.max.x) / 2, (t.min.y + t.max.y) / 2);
      return std::any_of(controls.begin(), controls.end(), [&](const Control& c) {
        const bool entry = c.role == uikit::AccessRole::text_field || c.role == uikit::AccessRole::spin_field;
        return entry && c.root == t.root && mid.x >= c.drawn.min.x &&
               mid.x <= c.drawn.max.x && mid.y >= c.drawn.min.y && mid.y <= c.drawn.max.y;
      });
    };
    for (const uikit::DrawnText& t : elided)
      if (english.contains(t.text) && !in_entry(t) && !(status_bar && t.root == status_bar->ID))
        findings.add(scene, fmt::format("the label \"{}\" is drawn cut short with \"…\" {}", t.text,
                                        box_text({t.min, t.max})));
  }
  check_field_texts(p, scene, findings);
}

// A dialog field's own word, from the key it edits ("width" of
// "dialog_width", "startpage" of "dialog_startPage"), or a label's English
// ("Width:", "Start Page #:"), as letters and digits in lower case.
std::string plain_word(std::string_view text) {
  std::string out;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
std::string field_word(std::string_view id) {
  constexpr std::string_view kDialog = "dialog_";
  return id.starts_with(kDialog) ? plain_word(id.substr(kDialog.size())) : std::string();
}

// A dialog field named by a label while its own label stands on its line
// (the label whose English is the field's word: "Width:" beside
// "dialog_width") is named by the wrong one: in Arabic, Document Setup's
// width field was "Height", named by the label of the next field.
void check_misnamed(const uikit::AccessTree& tree, std::string_view language, const std::string& scene,
                    Findings& findings) {
  using uikit::AccessRole;
  const auto english = english_of_shown(language);
  for (const uikit::AccessNode& field : tree.nodes) {
    if (field.role != AccessRole::text_field && field.role != AccessRole::spin_field &&
        field.role != AccessRole::combo_box && field.role != AccessRole::slider)
      continue;
    const std::string word = field_word(field.id);
    if (word.empty()) continue;
    for (const uikit::AccessNode& label : tree.nodes) {
      if (label.role != AccessRole::label || label.parent != field.parent || label.name.empty()) continue;
      if (!(label.min.y < field.max.y && field.min.y < label.max.y)) continue;
      auto e = english.find(label.name);
      if (plain_word(e == english.end() ? label.name : e->second) != word) continue;
      if (!field.labelled_by.empty() && field.labelled_by != label.id)
        findings.add(scene, fmt::format("{} is named \"{}\" where its label \"{}\" stands beside it", field.id,
                                        field.name, label.name));
    }
  }
}

// The window as assistive technology is given it when the frame ends: no
// node that the last frame did not draw (the frame's X, Y, W and H stayed
// as showing once text was selected), an open dialog exposed as a dialog,
// no control without a name and none named by another field's label.
void check_access(ProgramWindow& p, const std::string& scene, Findings& findings, std::string_view language) {
  const uikit::WidgetStore& store = p.window->widget_store();
  const uikit::AccessTree tree = uikit::build_access_tree(
      store, p.window->title(),
      ImVec2(static_cast<float>(p.window->width_points()), static_cast<float>(p.window->height_points())));
  const std::map<std::string, WidgetRect> rects = recent_widget_rects(store);
  int frame = 0;
  for (const auto& [name, r] : rects) frame = std::max(frame, r.frame);
  bool dialog = false;
  for (const uikit::AccessNode& n : tree.nodes) {
    dialog = dialog || n.role == uikit::AccessRole::dialog;
    if (auto stale = rects.find(n.id); stale != rects.end() && stale->second.frame != frame)
      findings.add(scene, fmt::format("{} stays in the accessible tree, drawn last in an earlier frame", n.id));
    // A control a scroll area shows less than half of stands beside a
    // label not drawn yet: it is asked for its name once scrolled into view.
    const auto r = rects.find(n.id);
    const bool half_hidden = r != rects.end() && r->second.max.y - r->second.min.y <
                                                     (r->second.drawn_max.y - r->second.drawn_min.y) / 2;
    if (interactive(n.role) && n.name.empty() && !(n.states & uikit::access_state::disabled) && !half_hidden)
      findings.add(scene, fmt::format("{} ({}) has no accessible name", n.id, uikit::access_role_name(n.role)));
  }
  if (p.state().dialog && !dialog)
    findings.add(scene, fmt::format("the dialog {} is not exposed as a dialog", p.state().dialog->id));
  check_misnamed(tree, language, scene, findings);
}

// With no input, nothing moves: a control that stands elsewhere in the
// next frame is laid out from where it stood before (a box in a mirrored
// dialog grew and slid over its label, frame after frame).
void check_steady(ProgramWindow& p, const std::string& scene, Findings& findings) {
  std::map<std::string, WidgetRect> before = recent_widget_rects(p.window->widget_store());
  int frame = 0;
  for (const auto& [name, r] : before) frame = std::max(frame, r.frame);
  p.frames(1);
  for (const auto& [name, now] : recent_widget_rects(p.window->widget_store())) {
    auto was = before.find(name);
    if (was == before.end() || was->second.frame != frame || !interactive(now)) continue;
    const WidgetRect& r = was->second;
    if (std::abs(r.drawn_min.x - now.drawn_min.x) > 0.5f || std::abs(r.drawn_max.x - now.drawn_max.x) > 0.5f ||
        std::abs(r.drawn_min.y - now.drawn_min.y) > 0.5f || std::abs(r.drawn_max.y - now.drawn_max.y) > 0.5f)
      findings.add(scene, fmt::format("{} moves from frame to frame: {} then {}", name,
                                      box_text({r.drawn_min, r.drawn_max}), box_text({now.drawn_min, now.drawn_max})));
  }
}

// A floating panel or the flyout opens at its own height, as far as the
// window lets it: none of its controls may stand hidden below its body,
// to be scrolled to, while the window has room for all of them. A list
// that scrolls in a place of its own hides its rows by design; what the
// body itself cuts away is what counts.
void check_opens_whole(ProgramWindow& p, std::string_view panel, bool floating, const std::string& scene,
                       Findings& findings) {
  const std::optional<WidgetRect> frame =
      p.rect(floating ? "dock.body." + std::string(panel) : std::string("panel_flyout"));
  if (!frame) {
    findings.add(scene, fmt::format("{} is not shown {}", panel, floating ? "floating" : "in the flyout"));
    return;
  }
  float content_bottom = frame->max.y;
  std::vector<std::string> hidden;
  for (const auto& [name, r] : recent_widget_rects(p.window->widget_store())) {
    if (r.root != frame->root || r.layer != frame->root || !interactive(r)) continue;
    content_bottom = std::max(content_bottom, r.drawn_max.y);
    if (r.drawn_max.y - r.drawn_min.y > 1 && r.max.y - r.min.y < r.drawn_max.y - r.drawn_min.y - 1) hidden.push_back(name);
  }
  // What is taller than the window can show is scrolled to, however tall
  // the panel opens.
  if (hidden.empty() || content_bottom >= static_cast<float>(p.window->height_points()) - 24) return;
  std::string names;
  for (std::size_t i = 0; i < hidden.size() && i < 4; ++i) names += (i ? ", " : "") + hidden[i];
  findings.add(scene, fmt::format("{} opens too short {}: {}{} hidden below", panel,
                                  floating ? "floating" : "in the flyout", names, hidden.size() > 4 ? ", …" : ""));
}

// Each window of the frame with more below than it shows (a panel's body,
// a dialog's page, a list in them) scrolled to its end by the wheel a page
// at a time, each page checked as the frame was; a window scrolled once
// at each size it is shown at (`scrolled`: its name and size).
void check_scrolled_parts(ProgramWindow& p, const std::string& scene, Findings& findings, std::string_view language,
                          std::set<std::string>& scrolled, const std::string& walk) {
  for (ImGuiID id : windows_with_more_below(p)) {
    const ImGuiWindow* w = ImGui::FindWindowByID(id);
    if (!w || ((w->RootWindow->Flags & ImGuiWindowFlags_Popup) && !(w->RootWindow->Flags & ImGuiWindowFlags_Modal)))
      continue;
    const std::string name = w->Name;
    if (!scrolled.insert(fmt::format("{} {:.0f}x{:.0f}", name, w->InnerRect.GetWidth(), w->InnerRect.GetHeight())).second)
      continue;
    const ScrolledThrough through = scroll_through(p, id, [&](int page) {
      const std::string at = fmt::format("{}, {} scrolled to page {}", scene, name, page + 1);
      check_frame(p, at, findings);
      check_access(p, at, findings, language);
      keep_picture(p, walk, at);
    });
    if (through.wheel_refused) findings.add(scene, fmt::format("the wheel over {} does not scroll it", name));
  }
}

// Each menu of the menu bar opened by a click on its title, and each of
// its submenus opened by the pointer resting on its entry, as a hand opens
// them: a menu taller than the room below the bar scrolls, and a submenu
// stands whole in the window, whatever the language.
void check_menus(ProgramWindow& p, Findings& findings, std::string_view language, const std::string& walk) {
  std::vector<std::string> titles;
  for (const auto& [name, r] : recent_widget_rects(p.window->widget_store()))
    if (name.starts_with("menu:") && name.find('/') == std::string::npos) titles.push_back(name);
  for (const std::string& title : titles) {
    p.click(title);
    const std::string scene = "the menu " + title.substr(5);
    check_frame(p, scene, findings);
    check_access(p, scene, findings, language);
    keep_picture(p, walk, scene);
    std::vector<std::string> submenus;
    for (const auto& [name, r] : recent_widget_rects(p.window->widget_store()))
      if (name.starts_with(title + "/") && r.access.role == uikit::AccessRole::menu && r.max.y > r.min.y)
        submenus.push_back(name);
    for (const std::string& submenu : submenus) {
      if (!p.rect(submenu)) continue;
      p.move_to(p.centre(submenu));
      p.frames(2);
      const std::string at = "the menu " + submenu.substr(5);
      check_frame(p, at, findings);
      check_access(p, at, findings, language);
      keep_picture(p, walk, at);
    }
    p.key(uikit::kKeyEscape);
    p.key(uikit::kKeyEscape);
    p.move_to(ImVec2(1, static_cast<float>(p.window->height_points()) - 1));
  }
}

// Each tool group's flyout opened as a hand opens it, by a right click on
// the group's button, checked as a frame is, then closed by Escape.
void check_tool_flyouts(ProgramWindow& p, Findings& findings, std::string_view language, const std::string& walk) {
  const engine::Tool* tool = engine::active_tool(p.state().engine);
  const std::string current(tool ? tool->id() : std::string_view());
  for (const std::vector<engine::ToolInfo>& group : engine::tool_groups()) {
    if (group.size() < 2) continue;
    std::string shown = "tool_" + std::string(group.front().id);
    for (const engine::ToolInfo& t : group)
      if (t.id == current) shown = "tool_" + std::string(t.id);
    const std::string flyout_row = "flyout_tool_" + std::string(group.back().id);
    const std::string scene = "the flyout of " + shown;
    // The content tools take a button each in two columns, with no
    // flyout; a button the short window's tools column scrolls away is not
    // there to be pressed.
    const bool button_each = std::all_of(group.begin(), group.end(), [&](const engine::ToolInfo& t) {
      return p.rect("tool_" + std::string(t.id)).has_value();
    });
    const std::optional<WidgetRect> button = p.rect(shown);
    if (button_each || !button || button->max.y - button->min.y < 20) continue;
    p.click_at(p.centre(shown), uikit::MouseButton::right);
    p.frames(2);
    if (!p.rect(flyout_row)) {
      findings.add(scene, fmt::format("a right click on {} opens no flyout", shown));
    } else {
      check_frame(p, scene, findings);
      check_access(p, scene, findings, language);
      keep_picture(p, walk, scene);
    }
    p.key(uikit::kKeyEscape);
    p.move_to(ImVec2(1, static_cast<float>(p.window->height_points()) - 1));
    p.frames(1);
  }
}

// What a panel shows once something is picked in it: the Links panel's
// buttons under a chosen link.
void pick_in_panel(ProgramWindow& p, std::string_view panel) {
  if (panel == "links" && p.rect("link_row0")) p.click("link_row0");
}

// With QW_TRANSLATION_REPORT set to a folder, the widest interface text
// the walk met (a translation, not the document's) is written there, in
// widest-<walk>.txt: its width in points, a tab, the text.
void start_widest_label() {
  if (!std::getenv("QW_TRANSLATION_REPORT")) return;
  text_widths.emplace();
}
void report_widest_label(const Walk& w) {
  const char* folder = std::getenv("QW_TRANSLATION_REPORT");
  if (!folder || !*folder || !text_widths) return;
  std::set<std::string_view> shown;
  for (const std::string& english : looked_up_texts()) shown.insert(translate_ui_text(w.language, english));
  std::string text;
  float widest = 0;
  for (const auto& [t, width] : *text_widths)
    if (width > widest && shown.contains(t)) {
      widest = width;
      text = t;
    }
  text_widths.reset();
  std::filesystem::create_directories(folder);
  std::ofstream out(std::filesystem::path(folder) / ("widest-" + walk_name(w) + ".txt"));
  out << fmt::format("{:.0f}\t{}\n", widest, text);
}

// The languages whose every walk has been found clean: a fault in one
// fails the suite. In any other the walk reports what it finds (and with
// QW_TRANSLATION_REPORT writes it to layout-<walk>.txt) while its labels
// are fitted.
const std::set<std::string>& laid_out_languages() {
  static const std::set<std::string> languages = {"en", "ar", "de", "uk", "fr", "es", "ja", "zh", "pt-br", "it", "ka"};
  return languages;
}

class LayoutWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(LayoutWalk, NothingIsCutCoveredOrUnreadable) {
  const Walk& w = GetParam();
  ProgramWindow p({.sample = w.held != Held::nothing, .width = w.size.width, .height = w.size.height,
                   .language = w.language});
  p.window->keep_plain_texts(true);
  // The texts looked up, whose English tells a label's field apart.
  record_untranslated_texts(w.language, true);
  start_widest_label();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("layout-walk-" + walk_name(w) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  if (w.held != Held::nothing) fill_for_panels(p, folder);
  if (w.held == Held::object || w.held == Held::text) {
    // The selection in view, and the task bar over it. The sample opens
    // in Preview, which shows no task bar.
    center_view_on_page(p.state(), 1);
    p.state().ui.screen_mode = ScreenMode::normal;
  }
  if (w.held == Held::object) {
    p.run("tool.select", R"({"tool": "selection"})");
    p.run("selection.set", R"({"ids": [37]})");  // the first frame of the story on page 2
    // A hairline, whose weight is the widest its fields show ("0.25 pt").
    p.run("object.stroke", R"({"weight": 0.25})");
  }
  if (w.held == Held::text) {
    p.run("tool.select", R"({"tool": "type"})");
    p.run("text.select", R"({"story": 38, "anchor": 0, "focus": 20})");
  }
  p.frames(4);
  Findings findings;
  check_frame(p, "the window as it starts", findings);
  check_access(p, "the window as it starts", findings, w.language);

  AppState& s = p.state();
  const DockPlaces start = dock_places(s);
  std::set<std::string> scrolled;
  check_scrolled_parts(p, "the window as it starts", findings, w.language, scrolled, walk_name(w));
  struct Placement {
    const char* name;
    const char* command;
  } placements[] = {{"docked", "window.panel.dock"}, {"in the flyout", "window.panel"}, {"floating", "window.panel.float"}};
  for (const docking::PanelDescriptor& panel : docking::panel_registry())
    for (const Placement& placement : placements) {
      const std::string scene = fmt::format("{} {}", panel.id, placement.name);
      put_back(s, start);
      p.frames(1);
      auto placed = run_command_from_gui(s, placement.command,
                                         json::Value::object({{"panel", std::string(panel.id)}}));
      if (!placed) {
        findings.add(scene, fmt::format("{} cannot be shown {}: {}", panel.id, placement.name, placed.error()));
        continue;
      }
      p.frames(4);
      pick_in_panel(p, panel.id);
      check_frame(p, scene, findings);
      check_access(p, scene, findings, w.language);
      check_steady(p, scene, findings);
      const auto column = docking::dock_column_panels();
      const bool in_column = std::any_of(column.begin(), column.end(), [&](const auto& c) { return c.id == panel.id; });
      // The dock column's panels open as its tabs, not in the flyout.
      if (placement.command != std::string_view("window.panel.dock") &&
          !(in_column && placement.command == std::string_view("window.panel")))
        check_opens_whole(p, panel.id, placement.command == std::string_view("window.panel.float"), scene, findings);
      keep_picture(p, walk_name(w), scene);
      check_scrolled_parts(p, scene, findings, w.language, scrolled, walk_name(w));
      visit_choices_showing_fields(p, panel.id, [&](const std::string& choice) {
        const std::string showing = scene + " showing " + choice;
        check_frame(p, showing, findings);
        check_access(p, showing, findings, w.language);
        check_steady(p, showing, findings);
        keep_picture(p, walk_name(w), showing);
        check_scrolled_parts(p, showing, findings, w.language, scrolled, walk_name(w));
      });
    }
  // Two panels more docked beside the dock's own three: the tabs that
  // don't fit whole go behind the overflow button, none cut short.
  put_back(s, start);
  p.frames(1);
  for (const char* panel : {"textWrap", "character"})
    if (auto docked = run_command_from_gui(s, "window.panel.dock", json::Value::object({{"panel", panel}})); !docked)
      findings.add("five panels docked", fmt::format("{} cannot be docked: {}", panel, docked.error()));
  p.frames(4);
  check_frame(p, "five panels docked", findings);
  check_access(p, "five panels docked", findings, w.language);
  keep_picture(p, walk_name(w), "five panels docked");
  put_back(s, start);
  p.frames(2);
  check_menus(p, findings, w.language, walk_name(w));
  check_tool_flyouts(p, findings, w.language, walk_name(w));
  // The status bar telling of a file that did not open, its path longer
  // than the bar has room for.
  s.last_command_error = "file.open: cannot read /home/designer/Documents/Quarterly/Spring Issue/Layouts/Final/"
                         "the spring issue with the new cover and the corrected index.quirewright";
  p.frames(2);
  check_frame(p, "a long status message", findings);
  keep_picture(p, walk_name(w), "a long status message");
  s.last_command_error.clear();
  p.frames(1);

  for (const std::string& kind : dialog_kinds_to_walk(s)) {
    open_dialog(s, kind, json::Value::empty_object());
    p.frames(4);
    check_frame(p, "the dialog " + kind, findings);
    check_access(p, "the dialog " + kind, findings, w.language);
    check_steady(p, "the dialog " + kind, findings);
    keep_picture(p, walk_name(w), "dialog " + kind);
    check_scrolled_parts(p, "the dialog " + kind, findings, w.language, scrolled, walk_name(w));
    // Each section of a paged dialog, opened at it.
    std::vector<std::string> sections;
    constexpr std::string_view kSection = "dialog_section_";
    for (const auto& [name, r] : recent_widget_rects(p.window->widget_store()))
      if (name.starts_with(kSection)) sections.push_back(name.substr(kSection.size()));
    for (const std::string& section : sections) {
      cancel_dialog(s);
      open_dialog(s, kind, json::Value::object({{"section", section}}));
      p.frames(4);
      const std::string at = fmt::format("the dialog {} at {}", kind, section);
      check_frame(p, at, findings);
      check_access(p, at, findings, w.language);
      keep_picture(p, walk_name(w), at);
      check_scrolled_parts(p, at, findings, w.language, scrolled, walk_name(w));
    }
    cancel_dialog(s);
    p.frames(1);
  }
  if (laid_out_languages().contains(w.language)) {
    EXPECT_TRUE(findings.empty()) << walk_name(w) << ":\n" << findings.text();
  } else if (!findings.empty()) {
    std::cout << walk_name(w) << " (not yet gated):\n" << findings.text();
    if (const char* report = std::getenv("QW_TRANSLATION_REPORT"); report && *report) {
      std::filesystem::create_directories(report);
      std::ofstream(std::filesystem::path(report) / ("layout-" + walk_name(w) + ".txt")) << findings.text();
    }
  }
  std::filesystem::remove_all(folder);
  report_widest_label(w);
  record_untranslated_texts(w.language, false);
}

// A window too short for the tools panel's two columns and the icon
// column's smallest icons (900 by 400 points: 1350 by 600 at the
// interface scale of 150 %): their last rows lie under the status bar, and each column shows
// the scroll bar that brings them up.
TEST(LayoutWalkShortWindow, TheToolsColumnShowsWhatLiesUnderTheStatusBar) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    ProgramWindow p({.width = 1350, .height = 600, .language = language});
    p.state().ui.ui_scale = 1.5f;
    p.frames(6);
    ASSERT_LT(p.window->height_points(), 450);
    Findings findings;
    check_frame(p, "a short window", findings);
    EXPECT_TRUE(findings.empty()) << findings.text();
  }
}

// The Properties panel's stroke weight field beside its arrows and its
// presets arrow, a frame's hairline selected: the value shows whole, in
// each reading direction, as the field records it (the walk reads what it
// records), and so do the corner size and the opacity beside it.
TEST(LayoutWalkFieldTexts, AHairlineWeightShowsWholeBesideItsArrows) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    ProgramWindow p({.sample = true, .language = language});
    p.window->keep_plain_texts(true);
    p.run("tool.select", R"({"tool": "selection"})");
    p.run("selection.set", R"({"ids": [37]})");
    for (const char* weight : {"0.25", "0.75", "100"}) {
      SCOPED_TRACE(weight);
      p.run("object.stroke", fmt::format(R"({{"weight": {}}})", weight));
      p.run("window.panel.dock", R"({"panel": "properties"})");
      p.frames(4);
      std::map<std::string, uikit::FieldText> shown;
      for (const uikit::FieldText& t : uikit::recent_field_texts(p.window->widget_store())) shown[t.name] = t;
      ASSERT_TRUE(shown.contains("properties_sw"));
      EXPECT_EQ(shown["properties_sw"].text, std::string(weight) + " pt");
      for (const char* field : {"properties_sw", "corner", "opacity"}) {
        ASSERT_TRUE(shown.contains(field)) << field;
        EXPECT_LE(shown[field].max.x, shown[field].room_x1) << field << " shows \"" << shown[field].text << "\"";
      }
      Findings findings;
      check_field_texts(p, "the Properties panel", findings);
      EXPECT_TRUE(findings.empty()) << findings.text();
    }
  }
}

// A document measured in millimetres: the Properties panel's X, Y, W and H
// of a frame show their values whole ("104.422 mm" read "104.422 m"), in
// each reading direction, the panel docked and floating.
TEST(LayoutWalkFieldTexts, MillimetrePositionsShowWholeInTheTransformFields) {
  for (const char* language : {"en", "ja", "ar"}) {
    SCOPED_TRACE(language);
    ProgramWindow p({.sample = false, .width = 1272, .height = 764, .language = language});
    p.window->keep_plain_texts(true);
    p.run("file.new", R"({"preset": "A4"})");
    p.run("frame.create", R"({"rect": [296, 100, 592, 300]})");
    p.run("tool.select", R"({"tool": "selection"})");
    for (const char* placed : {"window.panel.dock", "window.panel.float"}) {
      SCOPED_TRACE(placed);
      p.run(placed, R"({"panel": "properties"})");
      p.frames(4);
      std::map<std::string, uikit::FieldText> shown;
      for (const uikit::FieldText& t : uikit::recent_field_texts(p.window->widget_store())) shown[t.name] = t;
      for (const auto& [field, text] : {std::pair{"x", "104.422 mm"}, std::pair{"width", "104.422 mm"},
                                        std::pair{"y", "35.278 mm"}, std::pair{"height", "70.556 mm"}}) {
        ASSERT_TRUE(shown.contains(field)) << field;
        EXPECT_EQ(shown[field].text, text) << field;
        EXPECT_LE(shown[field].cut, 1) << field << " shows \"" << shown[field].text << "\" cut";
      }
      Findings findings;
      check_frame(p, "the Properties panel", findings);
      check_field_texts(p, "the Properties panel", findings);
      EXPECT_TRUE(findings.empty()) << findings.text();
    }
  }
}

// A text entry's value is checked as a number field's is; its free text
// scrolls in it by design.
TEST(LayoutWalkFieldTexts, AnEntryHoldsAValueWhenItReadsAsANumberWithItsUnit) {
  for (const char* value : {"12 pt", "0.25 pt", "(3 mm)", "-4p6", "100%", "45\u00b0", "\u22121.5 in", "7"})
    EXPECT_TRUE(reads_as_value(value)) << value;
  for (const char* text : {"", "pt", "Chapter 1", "12 pt 3", "Page 4 of 9", "1.5 inches wide"})
    EXPECT_FALSE(reads_as_value(text)) << text;
}

// The window as the program opens it on a laptop's screen: the size it
// asks for, kept inside the screen with a window manager's frame round it.
Size opened_on(int screen_width, int screen_height) {
  const uikit::ScreenBox box =
      uikit::centred_inside(kWindowWidth, kWindowHeight, {0, 0, screen_width, screen_height}, uikit::kAssumedFrame);
  return {box.width, box.height};
}

std::vector<Walk> walks() {
  std::vector<Walk> out;
  for (Size size : {Size{900, 600}, Size{1024, 768}, opened_on(1280, 800), opened_on(1366, 768), Size{1440, 900},
                    Size{1920, 1080}})
    for (const char* language : {"en", "ar"})
      for (Held held : {Held::nothing, Held::sample, Held::object, Held::text}) out.push_back({size, language, held});
  // Every other language of the menu, whose labels run longer than the
  // English (German, Ukrainian and Georgian most), in the smallest window
  // and a common one, and the three that run longest in the laptops'
  // windows too; with QW_LAYOUT_WALK_EVERY_SIZE set, every language in
  // those (a round by hand, beyond what the suite runs).
  const bool every_size = std::getenv("QW_LAYOUT_WALK_EVERY_SIZE") != nullptr;
  for (Size size : {Size{900, 600}, Size{1440, 900}, opened_on(1280, 800), opened_on(1366, 768)}) {
    const bool laptop = size.width != 900 && size.width != 1440;
    for (const char* language : {"de", "fr", "es", "ja", "zh", "pt-br", "it", "uk", "ka"}) {
      const std::string_view l = language;
      if (laptop && !every_size && l != "de" && l != "uk" && l != "ka") continue;
      for (Held held : {Held::nothing, Held::sample, Held::object, Held::text}) out.push_back({size, language, held});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryPanelAndDialog, LayoutWalk, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<Walk>& info) { return walk_name(info.param); });

}  // namespace
}  // namespace qw::desktop
