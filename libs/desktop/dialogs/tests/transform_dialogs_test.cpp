// Move, Scale, Rotate and Shear as a person fills them in: amounts in the
// document's units, percents and degrees, the selection acted on, no field
// for ids; and a value refused on OK said in the dialog.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

std::uint64_t selected_frame(AppState& state) {
  json::Value made =
      engine::execute_command(state.engine, "frame.create", parse(R"({"rect": [100, 100, 200, 150]})")).value();
  const std::uint64_t id = made["id"].get_u64().value_or(0);
  state.engine.slots[0].selection = {};
  state.engine.slots[0].selection.items = {id};
  return id;
}

std::array<double, 4> bounds(AppState& state, std::uint64_t id) {
  json::Value inspected = engine::execute_command(state.engine, "document.inspect", json::Value::empty_object()).value();
  for (const json::Value& spread : *inspected["spreads"].as_array())
    for (const json::Value& item : *spread["items"].as_array())
      if (item["id"].get_u64() == id) {
        const json::Array& b = *item["bounds"].as_array();
        return {*b[0].get_f64(), *b[1].get_f64(), *b[2].get_f64(), *b[3].get_f64()};
      }
  ADD_FAILURE() << "no item " << id;
  return {};
}

TEST(TransformDialogs, TheAmountsAreReadInAPersonsTerms) {
  AppState state = dialog_state(1);  // a new document measures in picas
  struct Case {
    std::string_view kind, fields, result;
  };
  const Case cases[] = {
      {"cmd:transform.move", R"({"dx": "3", "dy": "1p6"})", R"({"dx": 36, "dy": 18})"},
      {"cmd:transform.move", R"({"dx": "12pt", "dy": " ", "copy": true})", R"({"dx": 12, "dy": 0, "copy": true})"},
      // A number given from outside is points, as the command takes it.
      {"cmd:transform.move", R"({"dx": 10})", R"({"dx": 10, "dy": 0})"},
      {"cmd:transform.move", R"({"dx": "far"})", R"("Invalid value: far")"},
      {"cmd:transform.scale", R"({"scaleX": "150", "scaleY": ""})", R"({"sx": 1.5, "sy": 1.5})"},
      {"cmd:transform.scale", R"({"scaleX": "50 %", "scaleY": "200%"})", R"({"sx": 0.5, "sy": 2})"},
      {"cmd:transform.scale", R"({"scaleX": "half"})", R"("Invalid value: half")"},
      {"cmd:transform.rotate", R"({"angle": "30\u00b0"})", R"({"angle": 30})"},
      {"cmd:transform.rotate", R"({"angle": "-90"})", R"({"angle": -90})"},
      {"cmd:transform.shear", R"({"angle": ""})", R"({"angle": 0})"},
      {"cmd:transform.shear", R"({"angle": "1e999"})", R"("Invalid value: 1e999")"},
  };
  for (const Case& c : cases) {
    const DialogState dialog = new_dialog(state, std::string(c.kind), parse(c.fields));
    Result<json::Value, std::string> params = build_transform_params(state, dialog);
    if (params) EXPECT_SAME_JSON(*params, parse(c.result)) << c.kind << " " << c.fields;
    else EXPECT_EQ(json::Value(params.error()), parse(c.result)) << c.kind << " " << c.fields;
  }
  // In millimetres a bare number is millimetres.
  ASSERT_TRUE(engine::execute_command(state.engine, "document.preferences",
                                      parse(R"({"horizontalUnits": "millimeters", "verticalUnits": "millimeters"})")));
  Result<json::Value, std::string> mm =
      build_transform_params(state, new_dialog(state, "cmd:transform.move", parse(R"({"dx": "10", "dy": "-5"})")));
  ASSERT_TRUE(mm);
  EXPECT_NEAR(*(*mm)["dx"].get_f64(), 28.346, 0.001);
  EXPECT_NEAR(*(*mm)["dy"].get_f64(), -14.173, 0.001);
}

// Opened from the menu on a selected frame, Move shows Horizontal and
// Vertical in the document's units and Copy, and none of the command's
// ids, id or target spread (it acts on the selection); what is typed moves
// the frame in one step. Rotate, Scale and Shear show their amounts alike.
TEST(TransformDialogs, MoveFromTheMenuTakesTheDocumentsUnitsAndActsOnTheSelection) {
  AppState state = dialog_state(1);
  const std::uint64_t frame = selected_frame(state);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  for (std::string_view kind : {"cmd:transform.move", "cmd:transform.scale", "cmd:transform.rotate", "cmd:transform.shear"}) {
    open_dialog(state, std::string(kind), json::Value::empty_object());
    d.frames();
    for (std::string_view raw : {"dialog_ids", "dialog_id", "dialog_toSpread", "dialog_dx_label", "dialog_sx"})
      EXPECT_FALSE(find_widget_rect(window->widget_store(), raw)) << kind << " shows " << raw;
    cancel_dialog(state);
  }
  open_dialog(state, "cmd:transform.move", json::Value::empty_object());
  d.frames();
  EXPECT_EQ(d.rect("dialog_dx").value, std::optional<std::string>("0p0"));
  EXPECT_EQ(d.rect("dialog_dy").value, std::optional<std::string>("0p0"));
  (void)d.rect("dialog_copy");
  const std::array<double, 4> before = bounds(state, frame);
  const std::size_t undo_before = state.engine.slots[0].undo_list.size();
  d.retype("dialog_dx", "3");
  d.retype("dialog_dy", "1p6");
  d.click("dialog_ok");
  EXPECT_FALSE(state.dialog);
  const std::array<double, 4> after = bounds(state, frame);
  EXPECT_NEAR(after[0] - before[0], 36, 1e-6);
  EXPECT_NEAR(after[1] - before[1], 18, 1e-6);
  EXPECT_EQ(state.engine.slots[0].undo_list.size(), undo_before + 1);
}

// A text no amount reads as, on OK, keeps the dialog open saying so under
// its fields, with what was typed; Step and Repeat's said nothing.
TEST(TransformDialogs, AValueRefusedOnOkIsSaidInTheDialog) {
  AppState state = dialog_state(1);
  selected_frame(state);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  struct Case {
    std::string_view kind, fields, said;
  };
  for (const Case& c : {Case{"cmd:transform.rotate", R"({"angle": "ninety"})", "Invalid value: ninety"},
                        Case{"cmd:edit.stepAndRepeat", R"({"count": "2x"})",
                             "Count takes a whole number from 1 to 1000, not \u201c2x\u201d"}}) {
    open_dialog(state, std::string(c.kind), parse(c.fields));
    d.frames();
    d.click("dialog_ok");
    ASSERT_TRUE(state.dialog) << c.kind;
    EXPECT_EQ(d.rect("dialog_status").value.value_or(""), c.said) << c.kind;
    cancel_dialog(state);
  }
}

}  // namespace
}  // namespace qw::desktop::testing
