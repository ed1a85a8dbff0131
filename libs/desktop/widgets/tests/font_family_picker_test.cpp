// The font family picker: its filter, keyboard highlight, favourites and
// the order of the family list; and the picker driven in a window without
// a display as a person would (typing, arrows, Enter, stars, reopening).
#include <gtest/gtest.h>

#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

const std::vector<FontFamilyEntry> kFamilies{
    {"Inter", std::nullopt, 0},
    {"Noto Serif", std::nullopt, 0},
    {"Source Han Sans", "源ノ角ゴシック", 3},
};

std::vector<std::string> names_of(const std::vector<std::size_t>& rows) {
  std::vector<std::string> out;
  for (std::size_t i : rows) out.push_back(kFamilies[i].family);
  return out;
}

// A family's preview reads "Sample" in the interface's language where the
// family has the letters, else in English; a family without Latin letters
// shows the word of a language it has, not empty boxes.
TEST(FontFamilyPicker, ThePreviewWordIsOneTheFamilyCanShow) {
  struct Case {
    const char* language;
    const char* family;
    std::string_view shown;
  } cases[] = {
      {"de", "DejaVu Sans", "Beispiel"},
      {"ja", "DejaVu Sans", "Sample"},
      {"ja", "Noto Sans CJK JP", "\u30b5\u30f3\u30d7\u30eb"},
      {"", "Noto Kufi Arabic", translate_ui_text("ar", "Sample")},
      {"ja", "Noto Kufi Arabic", translate_ui_text("ar", "Sample")},
      {"", "No Such Family", "Sample"},
      // Scripts no interface language is written in: the face's own.
      {"", "Noto Looped Thai", "\u0e15\u0e31\u0e27\u0e2d\u0e22\u0e48\u0e32\u0e07"},
      {"de", "Noto Looped Lao", "\u0e95\u0ebb\u0ea7\u0ea2\u0ec8\u0eb2\u0e87"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(font_preview_sample(c.language, c.family), c.shown) << c.language << ", " << c.family;
}

TEST(FontFamilyPicker, TheSearchMatchesTheNameOrTheOwnNameInAnyCase) {
  const std::vector<std::string> none;
  const std::vector<std::string> favourites{"Noto Serif"};
  struct Case {
    const char* name;
    std::string_view search;
    bool favourites_only;
    const std::vector<std::string>& favourites;
    std::vector<std::string> want;
  } cases[] = {
      {"an empty search keeps every family", "", false, none, {"Inter", "Noto Serif", "Source Han Sans"}},
      {"three lower-case letters", "ser", false, none, {"Noto Serif"}},
      {"upper case finds lower", "TER", false, none, {"Inter"}},
      {"the own name", "ゴシ", false, none, {"Source Han Sans"}},
      {"a letter in several", "n", false, none, {"Inter", "Noto Serif", "Source Han Sans"}},
      {"favourites only", "", true, favourites, {"Noto Serif"}},
      {"favourites only without favourites", "", true, none, {}},
      {"favourites and search", "int", true, favourites, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names_of(filter_font_families(kFamilies, c.search, c.favourites_only, c.favourites)), c.want) << c.name;
}

TEST(FontFamilyPicker, TheKeysMoveTheHighlightWithinTheList) {
  using K = PickerKey;
  const std::optional<std::size_t> none;
  struct Case {
    const char* name;
    std::optional<std::size_t> from;
    std::size_t rows;
    K key;
    std::optional<std::size_t> want;
  } cases[] = {
      {"down from none highlights the first", none, 4, K::down, 0},
      {"up from none leaves none", none, 4, K::up, none},
      {"enter from none leaves none", none, 4, K::enter, none},
      {"down", 1, 4, K::down, 2},
      {"down stops at the last", 3, 4, K::down, 3},
      {"up stops at the first", 0, 4, K::up, 0},
      {"up", 2, 4, K::up, 1},
      {"a highlight past a shorter list is clamped", 7, 3, K::enter, 2},
      {"an empty list has none", 2, 0, K::down, none},
  };
  for (const Case& c : cases) EXPECT_EQ(move_font_highlight(c.from, c.rows, c.key), c.want) << c.name;
}

TEST(FontFamilyPicker, AStarAddsAtTheEndOrRemovesEveryOccurrence) {
  std::vector<std::string> favourites{"Inter", "Noto Serif", "Inter"};
  toggle_favorite_font(favourites, "Inter");
  EXPECT_EQ(favourites, (std::vector<std::string>{"Noto Serif"}));
  toggle_favorite_font(favourites, "Inter");
  EXPECT_EQ(favourites, (std::vector<std::string>{"Noto Serif", "Inter"}));
}

TEST(FontFamilyPicker, FamiliesSortByGroupThenByTheNameShown) {
  std::vector<FontFamilyEntry> families{
      {"Zapf", std::nullopt, 0},
      {"Kozuka Mincho", "あ小塚明朝", 3},
      {"Arial", std::nullopt, 0},
      {"Hiragino", "ヒラギノ", 3},
      {"apple", std::nullopt, 0},
  };
  auto order = [](std::vector<FontFamilyEntry> f, bool english) {
    sort_font_families(f, english);
    std::vector<std::string> out;
    for (const FontFamilyEntry& e : f) out.push_back(e.family);
    return out;
  };
  // Own names sort by their own script; in English by the English names.
  EXPECT_EQ(order(families, false),
            (std::vector<std::string>{"apple", "Arial", "Zapf", "Kozuka Mincho", "Hiragino"}));
  EXPECT_EQ(order(families, true), (std::vector<std::string>{"apple", "Arial", "Zapf", "Hiragino", "Kozuka Mincho"}));
}

TEST(FontFamilyPicker, AFamilyIsAppliedInItsRegularStyleOrItsFirst) {
  using L = std::vector<std::string>;
  struct Case {
    const char* name;
    L styles;
    std::string want;
  } cases[] = {
      {"Regular exactly", {"Bold", "Regular", "Italic"}, "Regular"},
      {"Bold before Italic", {"Bold", "Italic"}, "Bold"},
      {"only an exact Regular counts", {"Bold", "regular"}, "Bold"},
      {"a family the database does not list", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(default_font_style(c.styles), c.want) << c.name;
}

// The picker's body in a window without a display, drawn while `open`.
class PickerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = uikit::Window::open_offscreen(600, 700);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
    state = new_app_state(tools::make_engine(), {});
    state.command_record.emplace();
  }
  void frames(int n = 2) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& win) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 700));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        if (face_x) ImGui::SetCursorScreenPos(ImVec2(*face_x, 40));
        if (in_combo) {
          // The combo as the Character panel draws it, above a dropdown.
          if (std::optional<std::string> p = font_family_combo(
                  win, "font_family", uikit::AccessibleName("Font Family"), "Inter", 220, kFamilies, false,
                  [&](std::span<const FontFamilyEntry> entries, std::string_view current) {
                    return show_font_family_combo(state, win, entries, current, 220);
                  }))
            picked = p;
          const std::vector<std::string> styles{"Regular", "Bold"};
          (void)dropdown_select(win, "font_style", uikit::AccessibleName("Font Style"), "Regular", styles, 0, 220);
        } else if (open) {
          if (std::optional<std::string> p = show_font_family_combo(state, win, kFamilies, "Inter")) picked = p;
        }
        ImGui::End();
      });
  }
  ImVec2 centre(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r ? ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2) : ImVec2(-1, -1);
  }
  void click(std::string_view name) {
    const ImVec2 at = centre(name);
    window->inject({uikit::mouse_move(at.x, at.y), uikit::mouse_press(at.x, at.y), uikit::mouse_release(at.x, at.y)});
    frames(3);
  }
  void key(int scancode) {
    window->inject({uikit::key_press(scancode), uikit::key_release(scancode)});
    frames(2);
  }
  std::string search() const {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), "font_picker.search");
    return r && r->value ? *r->value : "?";
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const CommandCallRecord& r : *state.command_record) out.push_back(r.id + " " + *json::to_compact(r.params));
    return out;
  }

  std::unique_ptr<uikit::Window> window;
  AppState state;
  std::optional<float> face_x;  // where the combo's face starts, when not at the window's left
  bool open = true;
  bool in_combo = false;  // the picker in its combo box, not drawn bare
  std::optional<std::string> picked;
  WidgetRect rect(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  }
};

TEST_F(PickerWindow, TypingHighlightsTheFirstRowAndTheArrowsAndEnterPickIt) {
  frames(3);
  // The search field has the keyboard from the start.
  window->inject({uikit::typed_text("n")});
  frames(3);
  EXPECT_EQ(search(), "n");
  key(uikit::kKeyDown);
  key(uikit::kKeyReturn);
  // The second of the three rows that hold an "n".
  EXPECT_EQ(picked, "Noto Serif");
  EXPECT_TRUE(calls().empty());
}

TEST_F(PickerWindow, AStarSavesTheFavouritesWithoutPickingAndReopeningKeepsOnlyTheToggle) {
  frames(3);
  click("font_picker.star.Noto Serif");
  EXPECT_EQ(picked, std::nullopt);
  EXPECT_EQ(calls(), (std::vector<std::string>{R"(prefs.set {"favoriteFonts":["Noto Serif"]})"}));
  EXPECT_EQ(state.engine.prefs.favorite_fonts, (std::vector<std::string>{"Noto Serif"}));

  window->inject({uikit::typed_text("x")});
  frames(3);
  click("font_picker.favorites");
  // Closed for a frame, then opened again: the search is gone, the toggle stays.
  open = false;
  frames(2);
  open = true;
  frames(3);
  EXPECT_EQ(search(), "");
  std::optional<WidgetRect> toggle = find_widget_rect(window->widget_store(), "font_picker.favorites");
  ASSERT_TRUE(toggle);
  EXPECT_EQ(toggle->value, "true");
  // Only the favourite is listed, and Down highlights it for Enter.
  key(uikit::kKeyDown);
  key(uikit::kKeyReturn);
  EXPECT_EQ(picked, "Noto Serif");
}

TEST_F(PickerWindow, EscapeClosesWithoutPickingAndAnEmptyListIgnoresTheKeys) {
  frames(3);
  window->inject({uikit::typed_text("qqq")});
  frames(3);
  key(uikit::kKeyDown);
  key(uikit::kKeyReturn);
  EXPECT_EQ(picked, std::nullopt);
  key(uikit::kKeyEscape);
  EXPECT_EQ(picked, std::nullopt);
  EXPECT_TRUE(calls().empty());
}

TEST_F(PickerWindow, TheComboIsADropdownFaceAsHighAsTheOthersWithThePickerBelowIt) {
  in_combo = true;
  frames(3);
  const WidgetRect face = rect("font_family"), style = rect("font_style");
  EXPECT_EQ(face.max.y - face.min.y, 21) << "the height of every dropdown face";
  EXPECT_EQ(face.max.y - face.min.y, style.max.y - style.min.y);
  EXPECT_EQ(face.max.x - face.min.x, 220);
  EXPECT_EQ(face.value, "Inter");
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "font_picker.search")) << "closed";

  click("font_family");
  const WidgetRect search = rect("font_picker.search");
  EXPECT_GE(search.min.y, face.max.y) << "the picker hangs below the face";
  EXPECT_NEAR(search.min.x, face.min.x, 12) << "from its left edge";
  click("font_picker.row.Noto Serif");
  EXPECT_EQ(picked, "Noto Serif");
}

// A face near the window's right edge opens the picker moved in, whole
// inside the window, where it ran past the edge.
TEST_F(PickerWindow, ThePickerOpenedNearTheRightEdgeStaysInsideTheWindow) {
  in_combo = true;
  face_x = 600 - 230;
  frames(3);
  click("font_family");
  frames(2);
  for (std::string_view name : {"font_picker.search", "font_picker.row.Noto Serif", "font_picker.favorites"}) {
    const WidgetRect r = rect(name);
    EXPECT_GE(r.min.x, 0) << name;
    EXPECT_LE(r.max.x, 600) << name;
  }
  click("font_picker.row.Noto Serif");
  EXPECT_EQ(picked, "Noto Serif");
}

// The rows take the colours the Part's defaults name whichever way they
// come: with no palette stored, and from the stored dark palette, the
// current family's row is the selected-row blue (45, 79, 124) and a
// favourite's star the link blue (55, 142, 240); a lighter scheme gives
// its own selected-row fill, not the strong accent of selected text.
TEST_F(PickerWindow, TheRowsTakeTheirColoursFromThePaletteAsThePanelsDo) {
  frames(1);
  const FontPickerColors none = font_picker_colors(*window);
  EXPECT_EQ(none.text, IM_COL32(216, 216, 216, 255));
  EXPECT_EQ(none.weak, IM_COL32(163, 163, 163, 255));
  EXPECT_EQ(none.hover, IM_COL32(66, 66, 66, 255));
  EXPECT_EQ(none.accent, IM_COL32(55, 142, 240, 255));
  EXPECT_EQ(none.selection, IM_COL32(45, 79, 124, 255));

  apply_ui_theme(*window, build_ui_palette(Brightness::Dark));
  const FontPickerColors dark = font_picker_colors(*window);
  EXPECT_EQ(dark.selection, none.selection);
  EXPECT_EQ(dark.accent, none.accent);
  EXPECT_EQ(dark.hover, none.hover);

  apply_ui_theme(*window, build_ui_palette(Brightness::MediumLight));
  const FontPickerColors light = font_picker_colors(*window);
  EXPECT_EQ(light.selection, IM_COL32(0x8E, 0xB2, 0xE0, 255));
  EXPECT_EQ(light.text, IM_COL32(0x1E, 0x1E, 0x1E, 255));
}

}  // namespace
}  // namespace qw::desktop
