// Text Frame Options without a window: the pre-fill from the target frame,
// the parameters OK builds from what changed, and what the frames keep.
#include "dialog_driver.hpp"
#include "qw/color/swatch.hpp"
#include "qw/desktop/dialogs/text_frame_dialog.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

// The frame spans x to x + 100 and 40 to 200, so calls with x at 40 and 200 make frames that do
// not overlap.
std::uint64_t text_frame(AppState& state, double x) {
  json::Value made = engine::execute_command(state.engine, "frame.create",
                                             json::Value::object({{"rect", json::Value::array({x, 40, x + 100, 200})},
                                                                  {"content", "text"}}))
                         .value();
  // The id is taken from "id", else from the first of "ids". When neither holds a number the
  // result is 0, so a failed read shows up later, in the lookup of the frame.
  return made["id"].get_u64().value_or(made["ids"][0].get_u64().value_or(0));
}

// The id must name a text frame in the first slot: neither the lookup nor the text content is
// checked before it is dereferenced. The result refers into that slot's document, so read it at
// once instead of holding it across a command.
const doc::TextFrameOptions& options_of(const AppState& state, std::uint64_t id) {
  std::optional<doc::ItemRef> item = doc::item_by_id(*state.engine.slots[0].document, ItemId{id});
  return (*item)->content.text()->options;
}

// The drop-down is as wide as "justify" with its arrow (it was 2 points
// wide); it shows the stored word itself, one outside the four as stored,
// and a click on an entry stores its word.
TEST(TextFrameOptions, TheVerticalJustificationListShowsTheStoredWord) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "textFrameOptions", json::Value::object({{"verticalJustification", "center"}}));
  drive.frames();
  const WidgetRect combo = drive.rect("dialog_verticalJustification");
  const float arrow = ImGui::GetFrameHeight();
  // The arrow of an ImGui combo is a square as high as the frame, so the longest word needs its
  // own width plus one frame height. The upper bound leaves 40 for padding and fails if the combo
  // stretches across the dialog.
  EXPECT_GT(combo.max.x - combo.min.x, ImGui::CalcTextSize("justify").x + arrow);
  EXPECT_LT(combo.max.x - combo.min.x, ImGui::CalcTextSize("justify").x + arrow + 40);
  EXPECT_EQ(combo.value, std::optional<std::string>("center"));
  // The entries can be looked up only once this click has opened the list.
  drive.click("dialog_verticalJustification");
  EXPECT_EQ(drive.rect("dialog_verticalJustification_bottom").label, std::optional<std::string>("bottom"));
  drive.click("dialog_verticalJustification_bottom");
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->fields["verticalJustification"], json::Value("bottom"));
  ASSERT_TRUE(set_open_dialog_field(state, "verticalJustification", "middle"));
  drive.frames();
  EXPECT_EQ(drive.rect("dialog_verticalJustification").value, std::optional<std::string>("middle"));
}

// The rule's colour is offered from the document's swatches, gradients
// left out.
TEST(TextFrameOptions, TheRuleColourListsTheSwatchesButGradients) {
  AppState state = dialog_state(1);
  // The changed copy takes the place of the slot's document, and this happens before the dialog
  // opens so that the list is built with the added swatch.
  auto document = std::make_shared<doc::Document>(*state.engine.slots[0].document);
  color::Swatch band;
  band.name = "Band";
  band.value.value = color::SwatchGradient{};
  document->swatches.push_back(band);
  state.engine.slots[0].document = document;
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "textFrameOptions", json::Value::empty_object());
  drive.frames();
  drive.click("dialog_columnRuleColor");
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_columnRuleColor_Band"));
  // Finding an ordinary swatch shows that the list is open; without this, the missing gradient
  // could just mean that no entry was drawn.
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "dialog_columnRuleColor_[Black]"));
}

TEST(TextFrameOptions, OkSendsOnlyTheFieldsThatChanged) {
  AppState state = dialog_state();  // no document: the defaults are shown
  // "given" holds the fields laid over the pre-fill and "params" what OK should build from them;
  // "null" means there is nothing to send.
  struct Case {
    std::string_view given, params;
  };
  // A bare number typed as text counts as picas for the gutter and the insets, so "3" gives 3 * 12
  // = 36, but as points for the rule weight, where "3" stays 3. A JSON number is already in
  // points: inset 9 stays 9 while "9" becomes 108. Columns drop their fraction and are at least 1,
  // and the tint goes from percent to a fraction. In the inset array the left side is second and
  // the right side last, with null for a side that did not change.
  const Case cases[] = {
      {"{}", "null"},
      {R"({"gutter": " 1p0 "})", "null"},  // retyped with spaces: no change
      {R"({"insetLeft": "2p"})", R"({"inset": [null, 24, null, null]})"},
      {R"({"insetTop": "1p", "insetRight": "3pt"})", R"({"inset": [12, null, null, 3]})"},
      {R"({"gutter": "3"})", R"({"gutter": 36})"},
      {R"({"gutter": "3 pt"})", R"({"gutter": 3})"},
      {R"({"columnRuleWeight": "3"})", R"({"columnRuleWeight": 3})"},
      {R"({"columns": "2.7"})", R"({"columns": 2})"},
      {R"({"columns": 0})", R"({"columns": 1})"},
      {R"({"columns": "-4"})", R"({"columns": 1})"},
      {R"({"columns": 4})", R"({"columns": 4})"},
      {R"({"columnRuleTint": "45"})", R"({"columnRuleTint": 0.45})"},
      {R"({"columnRule": true, "verticalJustification": "justify", "columnRuleColor": "Paper"})",
       R"({"columnRule": true, "verticalJustification": "justify", "columnRuleColor": "Paper"})"},
      // A uniform inset from a control client replaces the sides.
      {R"({"inset": 9, "insetLeft": "2p"})", R"({"inset": 9})"},
      {R"({"inset": "9"})", R"({"inset": 108})"},
  };
  for (const Case& c : cases) {
    // Each case gets a dialog of its own, so no field carries over from the case before.
    DialogState d = new_dialog(state, "textFrameOptions", parse(c.given));
    Result<json::Value, std::string> params = build_text_frame_options_params(state, d);
    ASSERT_TRUE(params) << c.given << ": " << params.error();
    EXPECT_SAME_JSON(*params, parse(c.params)) << c.given;
  }
  DialogState shown = new_dialog(state, "textFrameOptions", json::Value::empty_object());
  show_text_frame_options_body(state, shown);
  EXPECT_EQ(shown.fields["columnRuleTint"], json::Value("100"));
  EXPECT_EQ(shown.fields["gutter"], json::Value("1p0"));
  EXPECT_EQ(shown.fields["columnRuleWeight"], json::Value("1 pt"));
}

TEST(TextFrameOptions, AFieldThatDoesNotReadKeepsTheDialogAsItWas) {
  AppState state = dialog_state(1);
  struct Case {
    std::string_view given, message;
  };
  // The tint takes a bare number, so "45%" is refused. In the last case the gutter does read, yet
  // the one bad offset still refuses the whole OK.
  const Case cases[] = {
      {R"({"columns": "many"})", "the number of columns is not a number"},
      {R"({"gutter": "wide"})", "the gutter is not a measure"},
      {R"({"inset": "x"})", "the inset is not a measure"},
      {R"({"insetBottom": "x"})", "an inset is not a measure"},
      {R"({"columnRuleWeight": "x"})", "the column rule weight is not a measure"},
      {R"({"columnRuleTint": "45%"})", "the column rule tint is not a number"},
      {R"({"columnRuleTopInset": "x"})", "the column rule top inset is not a measure"},
      {R"({"columnRuleBottomInset": "x"})", "the column rule bottom inset is not a measure"},
      {R"({"columnRuleOffset": "x", "gutter": "2p"})", "the column rule offset is not a measure"},
  };
  for (const Case& c : cases) {
    open_dialog(state, "textFrameOptions", parse(c.given));
    // Copied after opening, so it holds the pre-fill as well as the given text, and the comparison
    // after the failed OK covers both.
    const json::Value fields = state.dialog->fields;
    CommandOutcome r = commit_dialog(state);
    ASSERT_FALSE(r) << c.given;
    EXPECT_EQ(r.error(), "Text Frame Options: " + std::string(c.message));
    EXPECT_EQ(state.last_command_error, r.error());
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->fields, fields) << c.given;  // not pre-filled again, no status field
    cancel_dialog(state);
  }
  // No refused OK above got as far as running a command.
  EXPECT_TRUE(state.command_record->empty());
}

TEST(TextFrameOptions, SelectedFramesKeepWhatTheDialogDidNotChange) {
  AppState state = dialog_state(1);
  const std::uint64_t a = text_frame(state, 40), b = text_frame(state, 200);
  // The two frames get different column counts, so a dialog that sent its pre-filled 2 to the
  // whole selection would show up as a changed second frame. Running the commands on the engine
  // directly leaves the command record empty for the checks below.
  ASSERT_TRUE(engine::execute_command(state.engine, "object.textFrameOptions",
                                      parse(R"({"columns": 2, "ids": [)" + std::to_string(a) + "]}")));
  ASSERT_TRUE(engine::execute_command(state.engine, "object.textFrameOptions",
                                      parse(R"({"columns": 3, "ids": [)" + std::to_string(b) + "]}")));
  state.engine.slots[0].selection = {};
  // The order matters: the pre-fill comes from the first item, here the frame with 2 columns.
  state.engine.slots[0].selection.items = {a, b};
  open_dialog(state, "textFrameOptions", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["columns"], json::Value(std::uint64_t{2}));  // the first frame's
  // Confirmed unchanged: nothing runs and the dialog closes.
  EXPECT_EQ(commit_dialog(state).value(), json::Value());
  EXPECT_FALSE(state.dialog);
  EXPECT_TRUE(state.command_record->empty());

  // 2p is 2 * 12 = 24 points. The gutter is the only field that differs from the pre-fill, so the
  // columns are not sent and the frames keep 2 and 3.
  open_dialog(state, "textFrameOptions", parse(R"({"gutter": "2p"})"));
  ASSERT_TRUE(commit_dialog(state));
  ASSERT_EQ(command_calls(state).size(), 1u);
  EXPECT_SAME_JSON(command_calls(state)[0].second, parse(R"({"gutter": 24})"));  // no "ids": the selection
  EXPECT_EQ(options_of(state, a).columns, 2u);
  EXPECT_EQ(options_of(state, b).columns, 3u);
  EXPECT_EQ(options_of(state, b).gutter, 24);

  // With nothing selected and the caret in a frame, OK names that frame.
  state.engine.slots[0].selection = {};
  state.engine.slots[0].selection.text = engine::TextCaret{};
  state.engine.slots[0].selection.text->frame = ItemId{b};
  open_dialog(state, "textFrameOptions", json::Value::empty_object());
  EXPECT_EQ(state.dialog->fields["columns"], json::Value(std::uint64_t{3}));
  // 1p is 12 points, placed second in the inset array as the left side. The gutter of 24 set
  // earlier is now part of this frame's pre-fill, so it does not count as a change.
  set_dialog_field(*state.dialog, "insetLeft", "1p");
  Result<json::Value, std::string> params = build_text_frame_options_params(state, *state.dialog);
  EXPECT_SAME_JSON(params.value(), parse(R"({"inset": [null, 12, null, null], "ids": [)" + std::to_string(b) + "]}"));
}

}  // namespace
}  // namespace qw::desktop::testing
