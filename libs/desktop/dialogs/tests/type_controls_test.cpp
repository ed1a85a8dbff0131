// What the control bar's type controls and Columns field read of the
// selection and send, alone and drawn in the bar.
#include <cmath>

#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/type_controls.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

// Calls the helpers directly on parsed JSON, with no window or selection, so each expectation pins
// how one value is read, including values of the wrong type.
TEST(TypeControls, TheSelectionsAlignmentOverridesAndHyphenation) {
  struct AlignCase {
    std::string_view para;
    std::uint8_t index;
  };
  // An absent align, a null one, an unknown name and a selection that is itself null all fall back
  // to index 0, so a caller can use the result without checking it first. The known names pin
  // positions: center is 1 and awayFromSpine is 8, so reordering the alignments breaks this.
  for (const AlignCase& c : std::initializer_list<AlignCase>{{"{}", 0},
                                                            {R"({"align": null})", 0},
                                                            {R"({"align": "center"})", 1},
                                                            {R"({"align": "awayFromSpine"})", 8},
                                                            {R"({"align": "sideways"})", 0},
                                                            {"null", 0}})
    EXPECT_EQ(alignment_index(parse(c.para)), c.index) << c.para;
  // One count above zero is enough: 0 paragraph and 2 character overrides read as true. A negative
  // count and a number held in a string both count as none.
  EXPECT_TRUE(selection_has_overrides(parse(R"({"paraOverrides": 0, "charOverrides": 2})")));
  EXPECT_FALSE(selection_has_overrides(parse(R"({"paraOverrides": -1, "charOverrides": "3"})")));
  // Hyphenation reads as on unless the value is the boolean false; an absent key or the string
  // "no" leaves it on.
  EXPECT_TRUE(hyphenate_shown(parse("{}")));
  EXPECT_TRUE(hyphenate_shown(parse(R"({"hyphenate": "no"})")));
  EXPECT_FALSE(hyphenate_shown(parse(R"({"hyphenate": false})")));
  EXPECT_EQ(hyphenate_params(false), parse(R"({"attrs": {"hyphenate": false}})"));
}

}  // namespace
}  // namespace qw::desktop::testing

namespace qw::desktop::testing {
namespace {

TEST(ControlBarColumns, ATypedCountIsAtLeastOneAndWhole) {
  // The fraction is dropped, so 2.7 sends 2, and zero, negatives and NaN are raised to 1. 1e30
  // does not fit 64 bits and must be clamped to UINT64_MAX before conversion, since converting an
  // out-of-range double to an integer is undefined in C++.
  const std::pair<double, std::uint64_t> cases[] = {
      {0, 1}, {-4, 1}, {2.7, 2}, {3, 3}, {std::nan(""), 1}, {1e30, UINT64_MAX}};
  for (const auto& [typed, sent] : cases) EXPECT_EQ(control_bar_columns(typed), sent) << typed;
}

// The control bar with this library's groups in it, over the real engine.
class TypeControlsInBar : public ::testing::Test {
 protected:
  void SetUp() override {
    window = offscreen();
    ASSERT_TRUE(window);
    // The driver is built here and not in the member list because it needs the window, which
    // exists only once the assertion above has passed. The callback draws just the bar, in a
    // region 1200 by 200.
    drive.emplace(Driver{state, *window, [&](uikit::Window& w) {
                           ImRect region(ImVec2(0, 0), ImVec2(1200, 200));
                           show_control_bar(state, w, region);
                         }});
  }
  void frames(int n = 4) { drive->frames(n); }
  void click(std::string_view name) { drive->click(name); }
  // A narrow spin field's text lies at its right end, past its arrows.
  void type_into(std::string_view field, const std::string& text) {
    // The rectangle comes from what has already been drawn, so frames() must have run with the
    // field showing before this is called.
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), field);
    ASSERT_TRUE(r) << field;
    const float x = r->max.x - 6, y = (r->min.y + r->max.y) / 2;
    using namespace uikit;
    // The click focuses the field, Ctrl+A selects the old number so that the text replaces it
    // instead of joining it, and Return commits the entry.
    window->inject({mouse_move(x, y), mouse_press(x, y), mouse_release(x, y), key_press(kKeyA, kModCtrl),
                    key_release(kKeyA, kModCtrl), typed_text(text), key_press(kKeyReturn), key_release(kKeyReturn)});
    // Frames have to run after the input for the bar to handle it and send its command, which
    // callers check straight afterwards.
    frames(8);
  }
  // Returns the new frame's id, or 0 if the reply carries none. Tests set the selection themselves
  // afterwards.
  std::uint64_t text_frame() {
    json::Value made = engine::execute_command(state.engine, "frame.create",
                                               parse(R"({"rect": [36, 36, 300, 200], "content": "text",
                                                         "text": "Grid notes"})")).value();
    return made["id"].get_u64().value_or(0);
  }
  // Order matters: members are destroyed in reverse, so the driver, whose callback uses the state,
  // goes before the window and the state.
  AppState state = dialog_state(1);
  std::unique_ptr<uikit::Window> window;
  std::optional<Driver> drive;
};

TEST_F(TypeControlsInBar, ColumnsShowsTheFramesCountAndSendsAtLeastOne) {
  const std::uint64_t id = text_frame();
  (void)engine::execute_command(state.engine, "object.textFrameOptions", parse(R"({"columns": 3})"));
  (void)engine::execute_command(state.engine, "selection.set", json::Value::object({{"ids", json::Value::array({id})}}));
  frames();
  EXPECT_EQ(find_widget_rect(window->widget_store(), "ccols").value_or(WidgetRect{}).value, std::optional<std::string>("3"));
  type_into("ccols", "0");
  // The setup commands went straight to the engine and are not in this record, so the single call
  // is the one the field sent. The typed 0 arrives as 1.
  ASSERT_EQ(command_calls(state).size(), 1u);
  EXPECT_EQ(command_calls(state)[0].first, "object.textFrameOptions");
  EXPECT_SAME_JSON(command_calls(state)[0].second, parse(R"({"columns": 1})"));
  // A rectangle selected has no Columns field.
  json::Value rect = engine::execute_command(state.engine, "frame.create", parse(R"({"rect": [0, 0, 9, 9]})")).value();
  (void)engine::execute_command(state.engine, "selection.set",
                                json::Value::object({{"ids", json::Value::array({rect["id"]})}}));
  frames();
  EXPECT_FALSE(selected_text_frame_columns(state));
}

TEST_F(TypeControlsInBar, WhileTextIsEditedTheTypeControlsApplyToTheSelection) {
  const std::uint64_t id = text_frame();
  // text.select takes the story's id and not the frame's, so it is looked up through the frame's
  // content. Anchor 0 to focus 4 then covers "Grid".
  const json::Value story = doc::item_by_id(*state.engine.slots[0].document, ItemId{id}).value()->content.text()->story.value;
  (void)engine::execute_command(state.engine, "text.select",
                                json::Value::object({{"story", story}, {"anchor", 0}, {"focus", 4}}));
  frames();
  for (std::string_view name : {"cb_font_family", "cb_font_style", "cb_paragraph_style", "cb_hyphenate"})
    EXPECT_TRUE(find_widget_rect(window->widget_store(), name)) << name;
  // Five alignment buttons, 20 points square: left, centre and right over
  // justify and justify all.
  for (std::string_view gone : {"cb_align_centerJustified", "cb_align_rightJustified", "cb_align_towardsSpine"})
    EXPECT_FALSE(find_widget_rect(window->widget_store(), gone)) << gone;
  // value() throws if a button was not drawn, which fails the test here before any position is
  // compared.
  const WidgetRect left = find_widget_rect(window->widget_store(), "cb_align_left").value(),
                   right = find_widget_rect(window->widget_store(), "cb_align_right").value(),
                   justify = find_widget_rect(window->widget_store(), "cb_align_leftJustified").value(),
                   all = find_widget_rect(window->widget_store(), "cb_align_fullyJustified").value();
  EXPECT_EQ(left.max.x - left.min.x, 20);
  EXPECT_EQ(left.max.y - left.min.y, 20);
  EXPECT_EQ(left.min.y, right.min.y);
  // At or below the first row's bottom edge, so a gap between the rows is allowed; the left edges
  // may differ by up to 1.
  EXPECT_GE(justify.min.y, left.max.y);
  EXPECT_NEAR(justify.min.x, left.min.x, 1);
  EXPECT_EQ(all.min.y, justify.min.y);
  click("cb_align_center");
  click("cb_hyphenate");
  // One command per click, in click order. The new text has no hyphenate value turned off, so the
  // toggle shows on and its click sends false.
  ASSERT_EQ(command_calls(state).size(), 2u);
  EXPECT_SAME_JSON(command_calls(state)[0].second, parse(R"({"attrs": {"align": "center"}})"));
  EXPECT_SAME_JSON(command_calls(state)[1].second, parse(R"({"attrs": {"hyphenate": false}})"));
  frames();
  // The bar reads the selection back: the centre button is now the current
  // one, and a click sends it again, for the other paragraphs selected.
  click("cb_align_center");
  ASSERT_EQ(command_calls(state).size(), 3u);
  EXPECT_SAME_JSON(command_calls(state)[2].second, parse(R"({"attrs": {"align": "center"}})"));
}

// Every place a font family is chosen opens the searchable picker (its
// search field and favourites toggle above the rows), and the row clicked
// there is the family chosen; the control bar, the style dialogs and
// Find/Replace Font opened a plain list instead.
TEST(FontFamilyChoices, EachOpensTheSearchablePicker) {
  struct Case {
    const char* name;
    const char* face;
    // Brings the state to where the family field is shown: a text selection for the bar, an open
    // dialog for the others.
    std::function<void(AppState&)> open;
    bool in_bar;
    // Reads back the family picked: from the recorded commands for the bar, from the dialog's
    // fields for the others.
    std::function<std::string(AppState&)> chosen;
  };
  // The key is captured by copy, as the returned function outlives this call. "?" covers a closed
  // dialog, a missing field and a non-string value, so the comparison fails with a readable
  // message.
  const auto field = [](std::string key) {
    return [key](AppState& s) {
      const json::Value* v = s.dialog ? s.dialog->fields.find(key) : nullptr;
      return v && v->is_string() ? *v->as_string() : std::string("?");
    };
  };
  // A dialog's widget is named "dialog_" followed by its field key, so toFamily is clicked as
  // dialog_toFamily and read back as toFamily.
  const Case cases[] = {
      {"the control bar", "cb_font_family",
       [](AppState& s) {
         json::Value made = engine::execute_command(s.engine, "frame.create",
                                                    parse(R"({"rect": [36, 36, 300, 200], "content": "text",
                                                              "text": "Grid notes"})")).value();
         const std::uint64_t id = made["id"].get_u64().value_or(0);
         const std::uint64_t story =
             doc::item_by_id(*s.engine.slots[0].document, ItemId{id}).value()->content.text()->story.value;
         (void)engine::execute_command(s.engine, "text.select",
                                       json::Value::object({{"story", story}, {"anchor", 0}, {"focus", 4}}));
       },
       true,
       [](AppState& s) {
         const std::vector<std::pair<std::string, json::Value>> calls = command_calls(s);
         // Calls without a string fontFamily in their attrs are passed over, and the first that
         // has one gives the answer.
         for (const auto& [id, params] : calls)
           if (const json::Value* attrs = params.find("attrs"))
             if (const json::Value* f = attrs->find("fontFamily"); f && f->is_string()) return *f->as_string();
         return std::string("?");
       }},
      {"Find/Replace Font", "dialog_toFamily", [](AppState& s) { open_dialog(s, "findFont", json::Value::empty_object()); },
       false, field("toFamily")},
      {"a paragraph style's Basic Character Formats", "dialog_c.fontFamily",
       [](AppState& s) { open_dialog(s, "paragraphStyleOptions", parse(R"({"new": true, "rename": "Body", "section": "chars"})")); },
       false, field("c.fontFamily")},
      {"a character style's Basic Character Formats", "dialog_c.fontFamily",
       [](AppState& s) { open_dialog(s, "characterStyleOptions", parse(R"({"new": true, "rename": "Em", "section": "chars"})")); },
       false, field("c.fontFamily")},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so no selection, dialog or recorded command carries over from the one
    // before.
    AppState state = dialog_state(1);
    const std::vector<FontFamilyEntry>& families = font_family_list(state);
    // Without an installed family there is no row to click; the skip leaves the whole test, not
    // just this case.
    if (families.empty()) GTEST_SKIP() << "no installed font family";
    const std::string family = families.front().family;
    c.open(state);
    auto window = offscreen();
    ASSERT_TRUE(window);
    Driver drive{state, *window};
    // Only the bar case replaces what the driver draws; the dialog cases keep its default.
    if (c.in_bar)
      drive.draw = [&](uikit::Window& w) {
        ImRect region(ImVec2(0, 0), ImVec2(1200, 200));
        show_control_bar(state, w, region);
      };
    drive.frames();
    // Cleared after opening and drawing, so that what is read back later can only come from the
    // clicks below.
    state.command_record->clear();
    drive.click(c.face);
    for (std::string_view part : {"font_picker.search", "font_picker.favorites"})
      EXPECT_TRUE(find_widget_rect(window->widget_store(), part)) << c.name << ": no " << part;
    // Asserted, unlike the parts above, because the next step clicks this row.
    ASSERT_TRUE(find_widget_rect(window->widget_store(), "font_picker.row." + family)) << c.name;
    drive.click("font_picker.row." + family);
    drive.frames(4);
    EXPECT_EQ(c.chosen(state), family) << c.name;
    EXPECT_FALSE(find_widget_rect(window->widget_store(), "font_picker.search")) << c.name << ": the picker stayed open";
  }
}

}  // namespace
}  // namespace qw::desktop::testing
