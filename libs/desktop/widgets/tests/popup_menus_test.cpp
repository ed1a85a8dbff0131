// The bars' popup bodies: what each marks and sends, and in a window
// without a display, picks that close the popup and the View Options
// button that opens its popup on one click and closes it on the next.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/popup_menus.hpp"
#include "qw/desktop/widgets/tools_panel.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

Value parse(std::string_view text) { return *json::parse(text); }

TEST(PopupMenus, MarkedEntries) {
  struct PresetCase {
    std::optional<double> value;
    double preset;
    bool marked;
  };
  for (const PresetCase& c : {PresetCase{12.0000000001, 12, true}, PresetCase{12.00001, 12, false},
                              PresetCase{11.9999999999, 12, true}, PresetCase{std::nullopt, 12, false}})
    EXPECT_EQ(spin_preset_marked(c.value, c.preset), c.marked) << (c.value ? *c.value : -1);
}

TEST(PopupMenus, TaskBarPin) {
  EXPECT_EQ(task_bar_pin_label("Pin Bar Position", true), "\u2713 Pin Bar Position");
  EXPECT_EQ(task_bar_pin_label("Pin Bar Position", false), "   Pin Bar Position");
  EXPECT_EQ(task_bar_pin_params(true, ImVec2(5, 6)), parse(R"({"on": false})"));
  EXPECT_EQ(task_bar_pin_params(false, ImVec2(5, 6.5f)), parse(R"({"on": true, "at": [5.0, 6.5]})"));
  EXPECT_EQ(task_bar_pin_params(false, ImVec2(std::numeric_limits<float>::quiet_NaN(), INFINITY)),
            parse(R"({"on": true, "at": [null, null]})"));
}

TEST(PopupMenus, ListsEndAtTheFirstMissingLabel) {
  const std::vector<CommandListEntry> gap = {{"A", "a"}, {std::nullopt, "b"}, {"C", "c"}};
  ASSERT_EQ(shown_command_list(gap).size(), 1u);
  EXPECT_EQ(shown_command_list(gap)[0].command, "a");
  const std::vector<CommandListEntry> four = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}};
  EXPECT_EQ(shown_command_list(four).size(), 3u);

  const std::vector<ScreenModeEntry> modes = {{"Preview", "preview"}, {"Bleed", "bleed"}, {std::nullopt, "slug"},
                                              {"Presentation", "presentation"}};
  std::vector<ScreenModeEntry> shown = shown_screen_modes(modes, true);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].mode, "normal");
  EXPECT_EQ(shown[2].mode, "bleed");
  EXPECT_EQ(shown_screen_modes(modes, false).size(), 2u);
}

// A window without a display, a document and a recording command path.
struct PopupHarness {
  std::unique_ptr<uikit::Window> window;
  AppState state = new_app_state(tools::make_engine(), {});

  PopupHarness() {
    auto w = uikit::Window::open_offscreen(800, 600);
    if (!w) ADD_FAILURE() << w.error().message;
    else window = std::move(*w);
    state.command_record.emplace();
  }
  void frame(const std::function<void(uikit::Window&)>& body) {
    window->frame([&](uikit::Window& w) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 600));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      body(w);
      ImGui::End();
    });
  }
  // Frames of a popup opened on the first, its body drawn while it is open;
  // answers whether it was open in the last.
  bool popup_frames(int n, bool open_first, const std::function<void(uikit::Window&)>& body) {
    bool open = false;
    for (int i = 0; i < n; ++i)
      frame([&](uikit::Window& w) {
        if (open_first && i == 0) ImGui::OpenPopup("under test");
        open = ImGui::BeginPopup("under test");
        if (open) {
          body(w);
          ImGui::EndPopup();
        }
      });
    return open;
  }
  // A frame of a popup standing at `at` by its corner `pivot`, opened in
  // this frame when `first`; answers whether it is open.
  bool placed_popup(bool first, ImVec2 at, ImVec2 pivot, const std::function<void(uikit::Window&)>& body) {
    bool open = false;
    frame([&](uikit::Window& w) {
      if (first) ImGui::OpenPopup("placed");
      ImGui::SetNextWindowPos(at, ImGuiCond_Always, pivot);
      open = ImGui::BeginPopup("placed");
      if (open) {
        body(w);
        ImGui::EndPopup();
      }
    });
    return open;
  }
  void click(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    const float x = (r->min.x + r->max.x) / 2, y = (r->min.y + r->max.y) / 2;
    for (auto events : {std::vector{uikit::mouse_move(x, y)}, std::vector{uikit::mouse_press(x, y)},
                        std::vector{uikit::mouse_release(x, y)}}) {
      window->inject(events);
      frame_last();
    }
    // A popup closed by the pick is gone from the frame after.
    frame_last();
  }
  std::function<void()> frame_last;
};

TEST(PopupMenus, TaskBarOptionsPicks) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  const auto body = [&](uikit::Window& w) { show_task_bar_options_menu(h.state, w, ImVec2(40, 50)); };
  bool open = false;
  h.frame_last = [&] { open = h.popup_frames(1, false, body); };

  // Unpinned: Reset is disabled; the pin entry pins at the bar's place.
  ASSERT_TRUE(h.popup_frames(2, true, body));
  h.click("task_bar_reset");
  EXPECT_TRUE(h.state.command_record->empty());
  EXPECT_TRUE(open);
  h.click("task_bar_pin");
  ASSERT_EQ(h.state.command_record->size(), 1u);
  EXPECT_EQ(h.state.command_record->back().id, "window.taskBarPin");
  EXPECT_EQ(h.state.command_record->back().params, parse(R"({"on": true, "at": [40.0, 50.0]})"));
  EXPECT_FALSE(open);

  // Pinned: the pin entry unpins, Reset resets.
  h.state.ui.task_bar_pin = std::array<float, 2>{40, 50};
  ASSERT_TRUE(h.popup_frames(2, true, body));
  h.click("task_bar_pin");
  EXPECT_EQ(h.state.command_record->back().params, parse(R"({"on": false})"));
  ASSERT_TRUE(h.popup_frames(2, true, body));
  h.click("task_bar_reset");
  EXPECT_EQ(h.state.command_record->back().id, "window.taskBarReset");
  EXPECT_FALSE(open);

  // Hide Bar runs nothing and clears the shown flag.
  const std::size_t before = h.state.command_record->size();
  h.state.ui.task_bar = true;
  ASSERT_TRUE(h.popup_frames(2, true, body));
  h.click("task_bar_hide");
  EXPECT_EQ(h.state.command_record->size(), before);
  EXPECT_FALSE(h.state.ui.task_bar);
  EXPECT_FALSE(open);
}

TEST(PopupMenus, AlignmentAndPresetPicks) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  // The entry of the current alignment is marked, by its value exactly.
  struct Marked {
    std::string_view current;
    const char* entry;  // nullptr: none
  };
  for (const Marked& m : {Marked{"leftJustified", "align_menu_leftJustified"},
                          Marked{"fullyJustified", "align_menu_fullyJustified"}, Marked{"justify", nullptr},
                          Marked{"", nullptr}}) {
    const auto body = [&](uikit::Window& w) { show_paragraph_align_menu(h.state, w, m.current); };
    ASSERT_TRUE(h.popup_frames(2, true, body));
    for (std::string_view value : {"left", "center", "right", "leftJustified", "fullyJustified"}) {
      const std::string name = "align_menu_" + std::string(value);
      const std::optional<WidgetRect> r = find_widget_rect(h.window->widget_store(), name);
      ASSERT_TRUE(r) << name;
      EXPECT_EQ((r->access.states & uikit::access_state::selected) != 0, m.entry && name == m.entry)
          << name << " for " << m.current;
    }
    (void)h.popup_frames(1, false, [](uikit::Window&) {});
  }
  const auto align = [&](uikit::Window& w) { show_paragraph_align_menu(h.state, w, "left"); };
  h.frame_last = [&] { (void)h.popup_frames(1, false, align); };
  ASSERT_TRUE(h.popup_frames(2, true, align));
  h.click("align_menu_fullyJustified");
  ASSERT_EQ(h.state.command_record->size(), 1u);
  EXPECT_EQ(h.state.command_record->back().id, "type.para");
  EXPECT_EQ(h.state.command_record->back().params, parse(R"({"attrs": {"align": "fullyJustified"}})"));

  std::optional<double> picked;
  const std::vector<double> presets = {8, 12, 24};
  const auto spin = [&](uikit::Window& w) {
    show_spin_preset_menu(w, 12.0, NumberFormat{" pt", 2}, 120, presets, picked);
  };
  h.frame_last = [&] { (void)h.popup_frames(1, false, spin); };
  ASSERT_TRUE(h.popup_frames(2, true, spin));
  std::optional<WidgetRect> first = find_widget_rect(h.window->widget_store(), "spin_preset_0");
  ASSERT_TRUE(first);
  EXPECT_GE(first->max.x - first->min.x, 100);
  h.click("spin_preset_2");
  EXPECT_EQ(picked, 24);
}

TEST(PopupMenus, ViewOptionsButtonTogglesItsPopup) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  int bodies = 0;
  bar_services(h.state).view_options_menu = [&](AppState&, uikit::Window&) { ++bodies; };
  h.frame_last = [&] { h.frame([&](uikit::Window& w) { view_options_button(h.state, w, IM_COL32_WHITE); }); };
  h.frame_last();
  h.frame_last();
  h.click("view_options");
  h.frame_last();
  EXPECT_GT(bodies, 0) << "one click opens the popup";
  h.click("view_options");
  bodies = 0;
  h.frame_last();
  h.frame_last();
  EXPECT_EQ(bodies, 0) << "the next click closes it";
  h.click("view_options");
  h.frame_last();
  EXPECT_GT(bodies, 0) << "and the one after opens it again";
  bar_services(h.state).view_options_menu = nullptr;
}

// The tools panel's footer draws its buttons touching; the View Options
// menu opened from it keeps the menus' spacing between its entries, where it
// took the footer's zero spacing and its separators ran through them.
TEST(PopupMenus, ViewOptionsEntriesKeepTheMenuSpacing) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  float spacing = -1, base = -1;
  bar_services(h.state).view_options_menu = [&](AppState&, uikit::Window&) { spacing = ImGui::GetStyle().ItemSpacing.y; };
  h.frame_last = [&] {
    h.frame([&](uikit::Window& w) {
      base = ImGui::GetStyle().ItemSpacing.y;
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
      view_options_button(h.state, w, IM_COL32_WHITE);
      ImGui::PopStyleVar();
    });
  };
  h.frame_last();
  h.frame_last();
  h.click("view_options");
  h.frame_last();
  bar_services(h.state).view_options_menu = nullptr;
  ASSERT_GT(base, 0);
  EXPECT_EQ(spacing, base);
}

// A dropdown's options are laid out by the interface, so Arabic options
// are shaped (the toolkit drew them as separate unjoined letters); a pick
// still gives the option's index.
TEST(PopupMenus, DropdownOptionsAreShaped) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  const std::vector<std::string> options{"عادي", "غامق"};
  std::optional<std::size_t> picked;
  h.frame_last = [&] {
    h.frame([&](uikit::Window& w) {
      if (std::optional<std::size_t> p = dropdown_select(w, "weight", uikit::AccessibleName("Weight"), options[0], options, 0, 120, true)) picked = p;
    });
  };
  h.frame_last();
  h.click("weight");
  h.frame_last();
  for (const char* name : {"weight:0", "weight:1"}) {
    const std::optional<WidgetRect> r = find_widget_rect(h.window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    int laid = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l)
      for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
        if (cmd.UserCallback || cmd.TextureId != h.window->atlas_texture()) continue;
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
          const ImDrawList* list = data->CmdLists[l];
          const ImVec2 p = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset].pos;
          if (p.x >= r->min.x && p.x <= r->max.x && p.y >= r->min.y && p.y <= r->max.y) ++laid;
        }
      }
    EXPECT_GT(laid, 0) << name;
  }
  h.click("weight:1");
  EXPECT_EQ(picked, 1u);
}

// A drop-down face too narrow for its value ends it with "…" clear of the
// chevron's segment, reading from either side, records the whole value and
// gives it in its tooltip; a value that fits is shown whole with no
// tooltip of the face's own.
TEST(PopupMenus, AFaceTooNarrowEndsItsValueWithAnEllipsis) {
  struct Case {
    std::string value;
    bool mirrored, elided;
  } cases[] = {{"[Basic Paragraph]", false, true}, {"[Basic Paragraph]", true, true}, {"Regular", false, false},
               {"عادي غامق مائل", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + (c.mirrored ? " (mirrored)" : ""));
    PopupHarness h;
    ASSERT_TRUE(h.window);
    WidgetResponse face;
    auto draw = [&](int n) {
      for (int i = 0; i < n; ++i)
        h.frame([&](uikit::Window& w) { face = combo_button_face(w, "under_test", uikit::AccessibleName("Under Test"), c.value, 70, 21, c.mirrored); });
    };
    draw(2);
    EXPECT_EQ(face.elided, c.elided);
    const std::optional<WidgetRect> r = find_widget_rect(h.window->widget_store(), "under_test");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, std::optional<std::string>(c.value));
    // The glyphs drawn inside the face, whatever they are clipped to.
    float first = FLT_MAX, last = -FLT_MAX;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l) {
      const ImDrawList* list = data->CmdLists[l];
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback || cmd.TextureId != h.window->atlas_texture()) continue;
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
          const ImVec2 p = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset].pos;
          if (p.x < r->min.x || p.x > r->max.x || p.y < r->min.y || p.y > r->max.y) continue;
          first = std::min(first, p.x);
          last = std::max(last, p.x);
        }
      }
    }
    ASSERT_LT(first, last) << "nothing shown";
    if (c.mirrored)
      EXPECT_GE(first, r->min.x + 20 - 0.5f) << "a glyph reaches into the chevron's segment";
    else
      EXPECT_LE(last, r->max.x - 20 + 0.5f) << "a glyph reaches into the chevron's segment";
    h.window->inject({uikit::mouse_move((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2)});
    draw(2);
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    EXPECT_EQ(tip && tip->Active, c.elided);
  }
}

// An icon option is selected only when the current value is its own, byte
// for byte: none with an empty current value or one of another case.
TEST(PopupMenus, IconOptionRowSelectedOnlyForItsValue) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  struct Case {
    const char* current;
    bool selected;
  };
  for (const Case& c : {Case{"center", true}, Case{"", false}, Case{"Center", false}}) {
    h.frame([&](uikit::Window& w) { (void)icon_option_row(w, "opt", "flex-center", IM_COL32_WHITE, c.current, "center", "", "Center"); });
    const std::optional<WidgetRect> opt = find_widget_rect(h.window->widget_store(), "opt");
    ASSERT_TRUE(opt);
    EXPECT_EQ((opt->access.states & uikit::access_state::selected) != 0, c.selected) << c.current;
    // Read by its name alone: no "true" or "false" to be spoken.
    EXPECT_FALSE(opt->value) << c.current;
  }
}

doc::Document pages_document(std::uint64_t pages, std::uint32_t start_number = 1) {
  doc::NewDocumentOptions o = *doc::new_document_options_from_preset("Letter");
  o.pages = pages;
  o.start_number = start_number;
  o.facing_pages = false;
  return doc::new_document(o);
}

// The page list as the status bar opens it: standing on a field at the
// foot of the window. Rows are named by page index whatever number they
// show, and show the number the page field would (a list in section
// numbers beside a field in absolute ones named other pages); a click gives the page and closes the list; a long list scrolls
// within 300 points and only its rows in view are named; the list stands
// where its first shown frame put it (a popup placed from a guessed
// height moved once its rows were measured, and a click aimed at the rows
// reported then missed).
TEST(PopupMenus, PageListOffersEveryPageAndPicksTheClickedOne) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  struct Case {
    std::uint64_t pages;
    std::uint32_t start;
    std::size_t shown;  // rows named in the first frame
    std::uint64_t pick;
    bool absolute;
    const char* first_label;  // as the page field shows page 1
  };
  for (const Case& c : {Case{5, 1, 5, 3, false, "1"}, Case{3, 12, 3, 0, false, "12"}, Case{3, 12, 3, 2, true, "1"},
                        Case{200, 1, 0, 1, false, "1"}}) {
    const doc::Document d = pages_document(c.pages, c.start);
    std::optional<std::uint64_t> picked;
    bool open = false;
    auto body = [&](bool first) {
      open = h.placed_popup(first, ImVec2(100, 580), ImVec2(0, 1), [&](uikit::Window& w) {
        if (auto p = page_list_popup_body(w, d, c.absolute)) picked = p;
      });
    };
    body(true);
    body(false);
    const std::string at = std::to_string(c.pages) + " pages from " + std::to_string(c.start);
    std::optional<WidgetRect> first = find_widget_rect(h.window->widget_store(), "page_list_0");
    ASSERT_TRUE(first) << at;
    body(false);
    std::optional<WidgetRect> settled = find_widget_rect(h.window->widget_store(), "page_list_0");
    ASSERT_TRUE(settled) << at;
    EXPECT_EQ(settled->value, c.first_label) << at << (c.absolute ? ", absolute numbers" : "");
    EXPECT_EQ(first->min.y, settled->min.y) << at << ": the list moved after it was shown";
    EXPECT_LT(settled->max.y, 580) << at << ": the list does not stand on its anchor";
    EXPECT_GE(settled->min.y, 580 - kPageListMaxHeight - 20) << at << ": the list is taller than its limit";
    if (c.shown) {
      EXPECT_TRUE(find_widget_rect(h.window->widget_store(), "page_list_" + std::to_string(c.shown - 1))) << at;
    } else {
      EXPECT_FALSE(find_widget_rect(h.window->widget_store(), "page_list_" + std::to_string(c.pages - 1)))
          << at << ": a row out of view was named";
    }
    h.frame_last = [&] { body(false); };
    h.click("page_list_" + std::to_string(c.pick));
    EXPECT_EQ(picked, c.pick) << at;
    EXPECT_FALSE(open) << at << ": the pick left the list open";
  }
}

// A number typed into the page box names the page that shows it, else
// the page at that place in the document.
TEST(PopupMenus, ATypedPageNumberNamesItsPage) {
  struct Case {
    std::uint64_t pages;
    std::uint32_t start;
    bool absolute;
    const char* typed;
    std::optional<std::uint64_t> page;
  };
  const Case cases[] = {
      {5, 1, false, "3", 2},        {5, 1, false, " 5 ", 4},      {5, 1, false, "13", std::nullopt},
      {5, 1, false, "0", std::nullopt}, {5, 1, false, "", std::nullopt}, {5, 1, false, "3a", std::nullopt},
      {3, 12, false, "13", 1},      {3, 12, false, "2", 1},       {3, 12, true, "13", std::nullopt},
      {3, 12, true, "3", 2},
  };
  for (const Case& c : cases) {
    const doc::Document d = pages_document(c.pages, c.start);
    EXPECT_EQ(page_from_typed(d, c.typed, c.absolute), c.page)
        << '"' << c.typed << "\" in " << c.pages << " pages from " << c.start << (c.absolute ? ", absolute" : "");
  }
}

// The scroll area is as wide as the popup already is, as tall as its
// contents up to its limit, and holds that height from its first frame.
TEST(PopupMenus, FillWidthScrollAreaTakesItsContentsHeight) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  struct Case {
    float contents, limit, expected;
  };
  for (const Case& c : {Case{40, 300, 40}, Case{500, 120, 120}, Case{0, 100, 1}}) {
    ImVec2 size;
    for (int i = 0; i < 2; ++i)
      h.frame([&](uikit::Window& w) {
        ImGui::BeginChild("host_area", ImVec2(150, 400));
        const std::string id = "area" + std::to_string(c.contents) + "_" + std::to_string(c.limit);
        fill_width_scroll_popup(w, id, c.limit, [&] { ImGui::Dummy(ImVec2(10, c.contents)); });
        size = ImGui::GetItemRectSize();
        ImGui::EndChild();
      });
    EXPECT_EQ(size.x, 150) << c.contents;
    EXPECT_EQ(size.y, c.expected) << c.contents << " within " << c.limit;
  }
}

// The chips' swatch picker: the swatches its caller asks for (the unnamed
// colours only when every swatch is asked for), a click that fills the
// caller's slot and closes the popup, and a frame without a pick that
// empties a slot still holding an earlier pick.
TEST(PopupMenus, SwatchPickerFillsTheCallersSlot) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  doc::Document d;
  d.swatches = color::build_default_swatches();
  color::Swatch unnamed;
  unnamed.name = "R=10 G=20 B=30";
  unnamed.hidden = true;
  unnamed.value.value = color::SwatchColor{color::Color::rgb(0.04, 0.08, 0.12)};
  d.swatches.push_back(unnamed);
  struct Case {
    SwatchChoice choice;
    bool unnamed_offered;
    const char* pick;
  };
  for (const Case& c : {Case{SwatchChoice::every, true, "R=10 G=20 B=30"}, Case{SwatchChoice::shown, false, "[Paper]"}}) {
    std::optional<std::string> slot = "Earlier";
    bool open = false;
    auto body = [&](bool first) {
      open = h.placed_popup(first, ImVec2(20, 20), ImVec2(0, 0), [&](uikit::Window& w) {
        swatch_picker_popup_body(w, {d, "[Black]", c.choice}, slot);
      });
    };
    body(true);
    body(false);
    EXPECT_EQ(slot, std::nullopt) << c.pick << ": a frame without a pick kept the earlier one";
    EXPECT_TRUE(find_widget_rect(h.window->widget_store(), "swatch_menu.[Black]")) << c.pick;
    EXPECT_EQ(find_widget_rect(h.window->widget_store(), "swatch_menu.R=10 G=20 B=30").has_value(),
              c.unnamed_offered)
        << c.pick;
    std::optional<std::string> kept;
    h.frame_last = [&] {
      body(false);
      if (slot) kept = slot;
    };
    h.click(std::string("swatch_menu.") + c.pick);
    EXPECT_EQ(kept, c.pick);
    EXPECT_FALSE(open) << c.pick << ": the pick left the picker open";
  }
}

// A panel's body in a flyout or floating window: 10 points in from each
// side and as tall as the content (with a little to spare) up to the
// limit, from the first frame shown: the pass before its content was
// measured, at the full limit, is built again before it is shown.
TEST(PopupMenus, PanelBodyTakesItsContentsHeightUpToItsLimit) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  struct Case {
    float contents, limit;
  };
  for (const Case& c : {Case{40, 300}, Case{600, 200}}) {
    const StateId height = state_id("panel body test", static_cast<std::uint64_t>(c.contents));
    std::vector<ImVec2> passes, shown;
    for (int i = 0; i < 2; ++i) {
      h.frame([&](uikit::Window& w) {
        flyout_panel_body(w, {height, 240, c.limit, std::nullopt}, [&] {
          passes.push_back(ImGui::GetWindowSize());
          ImGui::Dummy(ImVec2(10, c.contents));
        });
      });
      shown.push_back(passes.back());
    }
    EXPECT_EQ(passes[0].y, c.limit) << c.contents << ": before it was measured";
    for (const ImVec2& size : shown) {
      EXPECT_EQ(size.x, 220) << c.contents;
      EXPECT_GE(size.y, std::min(c.contents, c.limit)) << c.contents;
      EXPECT_LE(size.y, std::min(c.contents + 10, c.limit)) << c.contents;
    }
  }
}

// A body whose list fills what the body leaves it above a footer (the
// swatches, gradient and styles panels) settles at once: it took a point or
// two more in every frame, so a floating panel grew a row at every input
// event and its buttons moved under the pointer. The rows that fit show
// whole; more than the limit holds, the body stays at the limit.
TEST(PopupMenus, ABodyWithAListAboveAFooterKeepsItsHeight) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  for (const int rows : {8, 80}) {
    const StateId height = state_id("list body test", static_cast<std::uint64_t>(rows));
    std::vector<float> sizes;
    for (int i = 0; i < 12; ++i)
      h.frame([&](uikit::Window& w) {
        flyout_panel_body(w, {height, 240, 500, std::nullopt}, [&] {
          sizes.push_back(ImGui::GetWindowSize().y);
          ImGui::Dummy(ImVec2(10, 30));
          list_above_footer(w, "rows", 30, [&] {
            for (int r = 0; r < rows; ++r) ImGui::Dummy(ImVec2(10, 20));
          });
          ImGui::Button("footer", ImVec2(60, 22));
        });
      });
    for (std::size_t i = 3; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], sizes[2]) << rows << " rows, frame " << i;
    if (rows == 80) {
      EXPECT_EQ(sizes.back(), 500) << "at its limit";
    } else {
      EXPECT_LT(sizes.back(), 500) << "as tall as its rows";
    }
  }
}

// A panel body keeps its height by the id of its host, so the flyout
// showing another panel began at the last one's height: a short panel
// before the Paragraph Styles or Book panel cut that one's list to nothing
// and its buttons to 0 points high until the next input event. The first
// frame shown of the next panel is at that panel's own height.
TEST(PopupMenus, APanelBodyIsAtItsOwnHeightInTheFirstFrameShown) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  const StateId shared = state_id("flyout body test");
  float tall = 0;
  auto panel = [&](float content, float& seen) {
    return [&, content](uikit::Window& w) {
      flyout_panel_body(w, {shared, 240, 500, std::nullopt}, [&] {
        seen = ImGui::GetWindowSize().y;
        ImGui::Dummy(ImVec2(10, content));
      });
    };
  };
  for (int i = 0; i < 3; ++i) h.frame(panel(300, tall));
  float shown = 0;
  h.frame(panel(40, shown));
  const float first = shown;
  for (int i = 0; i < 3; ++i) h.frame(panel(40, shown));
  EXPECT_EQ(first, shown) << "the short panel's first frame against its settled one";
  EXPECT_LT(shown, 100);
  EXPECT_GT(tall, 300);
}

// A list above a footer in a body of a fixed height (a floating Paragraph
// Styles panel) is as tall as its rows from the first frame shown: the
// first frame gave it all the room, the footer at the room's foot, and the
// footer jumped up under the rows at the next input event. A row added
// moves the footer down in the frame that adds it.
TEST(PopupMenus, AListAboveAFooterIsAsTallAsItsRowsInTheFirstFrameShown) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  int rows = 3;
  float footer = 0;
  auto build = [&](uikit::Window& w) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 400));
    ImGui::Begin("fixed body", nullptr, ImGuiWindowFlags_NoDecoration);
    list_above_footer(w, "style rows", 30, [&] {
      for (int r = 0; r < rows; ++r) ImGui::Dummy(ImVec2(10, 20));
    });
    footer = ImGui::GetCursorScreenPos().y;
    ImGui::Button("footer", ImVec2(60, 22));
    ImGui::End();
  };
  h.frame(build);
  const float first = footer;
  for (int i = 0; i < 3; ++i) h.frame(build);
  EXPECT_EQ(first, footer) << "the first frame's footer against the settled one";
  EXPECT_LT(footer, 200) << "under the rows, not at the foot of the room";
  rows = 4;
  h.frame(build);
  const float added = footer;
  h.frame(build);
  EXPECT_EQ(added, footer) << "a row added";
  EXPECT_GT(added, first);
}

// A prepared menu entry is named for real input, reports a click when it
// can be chosen (closing its menu), and none when it cannot; in Arabic it
// spans the menu as in English.
TEST(PopupMenus, PreparedEntriesAreNamedAndClickedOnlyWhenEnabled) {
  PopupHarness h;
  ASSERT_TRUE(h.window);
  struct Case {
    bool enabled, right_to_left;
    const char* label;
  };
  for (const Case& c : {Case{true, false, "Delete Layer"}, Case{false, false, "Delete Layer"},
                        Case{true, true, "\u062D\u0630\u0641"}}) {
    bool clicked = false, open = false;
    auto body = [&](bool first) {
      open = h.placed_popup(first, ImVec2(40, 40), ImVec2(0, 0), [&](uikit::Window& w) {
        (void)add_prepared_widget(w, {"menu.first", "Hide Others", "Ctrl+H", true, c.right_to_left});
        if (add_prepared_widget(w, {"menu.entry", c.label, {}, c.enabled, c.right_to_left}).clicked) clicked = true;
      });
    };
    body(true);
    body(false);
    std::optional<WidgetRect> first = find_widget_rect(h.window->widget_store(), "menu.first");
    std::optional<WidgetRect> entry = find_widget_rect(h.window->widget_store(), "menu.entry");
    ASSERT_TRUE(first && entry) << c.label;
    EXPECT_EQ(first->max.x - first->min.x, entry->max.x - entry->min.x) << c.label << ": the entries differ in width";
    EXPECT_GT(entry->min.y, first->min.y) << c.label;
    h.frame_last = [&] { body(false); };
    h.click("menu.entry");
    EXPECT_EQ(clicked, c.enabled) << c.label;
    EXPECT_EQ(open, !c.enabled) << c.label << ": the menu after the click";
    if (open) {
      h.frame([](uikit::Window&) {});
      h.frame([](uikit::Window&) {});
    }
  }
}

}  // namespace
}  // namespace qw::desktop
