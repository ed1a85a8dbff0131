// Rows panels place: the stroke option commands, the line fields' values
// and commits, and the info panel's lines.
#include <gtest/gtest.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/panel_rows.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

using json::Value;

// Checks the parameters that stroke option rows and line fields send, then the info panel's lines
// against a real engine. The info panel test is one sequence on a single state: each step builds
// on the document, selection and language left by the step before, so its commands can't be
// reordered freely.
TEST(PanelRows, StrokeOptionsAndLineFields) {
  EXPECT_EQ(stroke_option_params(StrokeOptionRow::cap, 1), Value::object({{"cap", "round"}}));
  EXPECT_EQ(stroke_option_params(StrokeOptionRow::join, 2), Value::object({{"join", "bevel"}}));
  EXPECT_EQ(stroke_option_params(StrokeOptionRow::align, 0), Value::object({{"align", "center"}}));

  // With no attributes stored, the last argument comes back as the offset and the weight is 1. The
  // line's name is the key prefix, as in "strikethroughWeight", and a value that isn't a number,
  // such as the "x" below, counts as not stored.
  const LineFieldValues defaults = line_field_values(Value(), "underline", 14, 1.68);
  EXPECT_DOUBLE_EQ(defaults.weight, 1);
  EXPECT_DOUBLE_EQ(defaults.offset, 1.68);
  const LineFieldValues given =
      line_field_values(*json::parse(R"({"strikethroughWeight": 3, "strikethroughOffset": "x"})"), "strikethrough",
                        14, 4.2);
  EXPECT_DOUBLE_EQ(given.weight, 3);
  EXPECT_DOUBLE_EQ(given.offset, 4.2);
  // A negative weight goes as 0.
  EXPECT_EQ(line_weight_attrs("strikethrough", -2),
            Value::object({{"attrs", Value::object({{"strikethroughWeight", 0.0}})}}));
}

TEST(InfoPanel, LinesForNothingADocumentAndASelection) {
  AppState state = new_app_state(tools::make_engine(), {});
  // Shown with one decimal: 12.345 reads as 12.3. With no document open this is the panel's only
  // line.
  state.render_ms = 12.345;
  EXPECT_EQ(info_panel_lines(state), std::vector<std::string>{"Render 12.3 ms"});

  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::object({{"pages", 2}})));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 10, 10})}})));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({20, 0, 30, 10})}})));
  ASSERT_TRUE(run_command_from_gui(state, "edit.selectAll", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "object.group", Value::empty_object()));
  // The selection is emptied directly so that the panel describes the document; with items
  // selected it gives the selection's lines instead, as the end of this test shows.
  engine::active_slot(state.engine)->selection.items.clear();
  const std::vector<std::string> counts = info_panel_lines(state);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_TRUE(counts[0].starts_with("2 pages \u00B7 ")) << counts[0];
  // The group counts as an item beside its members: two frames and one group make 3.
  EXPECT_TRUE(counts[0].ends_with(" \u00B7 3 items")) << counts[0];
  // Ukrainian and Georgian put each count after its label.
  for (const char* language : {"uk", "ka"}) {
    state.ui.language = language;
    const std::string line = info_panel_lines(state)[0];
    const std::string pages(translate_ui_text(language, "pages")), items(translate_ui_text(language, "items"));
    EXPECT_TRUE(line.starts_with(pages + ": 2 \u00B7 ")) << language << ": " << line;
    EXPECT_TRUE(line.ends_with(" \u00B7 " + items + ": 3")) << language << ": " << line;
  }
  // The labels expected below, such as "Fill: ", are the English ones.
  state.ui.language.clear();

  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({72, 36, 144, 72})}})));
  ASSERT_TRUE(run_command_from_gui(state, "edit.selectAll", Value::empty_object()));
  const std::vector<std::string> selected = info_panel_lines(state);
  ASSERT_EQ(selected.size(), 4u);
  // The new frame stands away from the origin, but select all takes the group at the origin too,
  // so the position shown is still 0p0.
  EXPECT_TRUE(selected[0].starts_with("X: 0p0   Y: 0p0")) << selected[0];
  EXPECT_TRUE(selected[2].starts_with("Fill: ")) << selected[2];
}

}  // namespace
}  // namespace qw::desktop
