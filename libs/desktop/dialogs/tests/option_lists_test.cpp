// The preference option lists: what each marks for a field's value, what
// a click stores, the page box labels, and reading a field with a default.
#include <gtest/gtest.h>

#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/option_lists.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

using json::Value;

TEST(OptionLists, TheEntryMarkedForAValue) {
  struct Case {
    // `marked` is a zero-based index into the list's entries; none means that no entry is marked.
    OptionList list;
    std::optional<Value> current;  // none: the field is absent
    std::optional<std::size_t> marked;
  };
  // Matching goes by stored value, so "high" marks entry 2 while the label "High Quality" marks
  // nothing. An unknown or absent value is handled per list: `pdf_crop` falls back to entry 0 for
  // "sideways", but `grid_origin` marks nothing when its field is absent.
  const Case cases[] = {
      {OptionList::black_on_screen, std::nullopt, 0},
      {OptionList::black_on_screen, Value(true), 1},
      {OptionList::black_in_output, Value(false), 0},
      {OptionList::display_quality, Value("high"), 2},
      {OptionList::display_quality, Value("High Quality"), std::nullopt},
      {OptionList::grid_origin, std::nullopt, std::nullopt},
      {OptionList::grid_origin, Value("topMargin"), 1},
      {OptionList::pdf_crop, Value("bleed"), 2},
      {OptionList::pdf_crop, Value("sideways"), 0},
      {OptionList::pdf_crop, std::nullopt, 0},
  };
  // An absent field is passed as a null pointer, which is distinct from a field holding false.
  for (const Case& c : cases)
    EXPECT_EQ(marked_option(c.list, c.current ? &*c.current : nullptr), c.marked)
        << option_list(c.list).id << " " << (c.current ? json::describe(*c.current) : "absent");
  EXPECT_EQ(page_box_label("", "trim"), "Trim");
  EXPECT_EQ(page_box_label("", "crop"), "Crop");
  // An empty second argument gives the same label as "crop".
  EXPECT_EQ(page_box_label("", ""), "Crop");
}

TEST(OptionLists, ChoosingAnEntryStoresItsValueNotItsLabel) {
  auto window = testing::offscreen();
  ASSERT_TRUE(window);
  AppState state = new_app_state(tools::make_engine(), {});
  DialogState dialog = new_dialog(state, "preferences", Value::empty_object());
  // Each call builds a new `DialogFrame` over the same `dialog`, so what a click stores outlasts
  // the frame.
  auto frame = [&] {
    window->frame([&](uikit::Window& w) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("lists", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
      DialogFrame f{state, w, dialog};
      option_list_combo(f, OptionList::display_quality, uikit::AccessibleName("Default View"));
      option_list_combo(f, OptionList::black_on_screen, uikit::AccessibleName("On Screen"));
      adv_type_percent_cell(f, "superscript", "Size", uikit::AccessibleName("Superscript Size"));
      ImGui::End();
    });
  };
  // The frames drawn first give the widget a current rectangle, whose centre is then clicked;
  // those drawn afterwards let the widgets act on the injected events before the fields are read.
  auto click = [&](std::string_view name) {
    frame();
    frame();
    auto r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    const ImVec2 p((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2);
    window->inject({uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y), uikit::mouse_release(p.x, p.y)});
    for (int i = 0; i < 3; ++i) frame();
  };
  // The first click opens the list and the second picks from it: the suffix 2 is the entry's
  // index, the one marked for "high" above.
  click("pref_dq");
  click("pref_dq_2");
  EXPECT_EQ(*dialog.fields.find("displayQuality"), Value("high"));
  click("pref_black");
  click("pref_black_1");
  EXPECT_EQ(*dialog.fields.find("richBlack"), Value(true));
  // The cell's rectangle name joins its two arguments: "superscript" and "Size" give
  // "superscriptSize".
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "dialog_adv.superscriptSize"));
}

}  // namespace
}  // namespace qw::desktop
