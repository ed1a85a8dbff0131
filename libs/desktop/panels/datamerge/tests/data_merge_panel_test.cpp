// The data merge panel driven by clicks in a window without a display: a
// three-row source linked, a field placed at the caret, the preview stepped
// through its records, and the option lists' faces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <imgui.h>
#include <unistd.h>

#include "qw/desktop/panels/datamerge/data_merge_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::datamerge {
namespace {

using json::Value;

Value parse(std::string_view text) { return *json::parse(text); }

struct Harness : testing::PanelWindow {
  Harness() : PanelWindow(show_data_merge_panel, 500, 900) {}
};

// A CSV file of `rows` (removed at the end of the test), linked to a new
// document of the harness.
struct LinkedSource {
  std::filesystem::path csv;
  LinkedSource(Harness& h, std::string_view stem, std::string_view rows)
      : csv(std::filesystem::temp_directory_path() / (std::string(stem) + "-" + std::to_string(::getpid()) + ".csv")) {
    std::ofstream(csv) << rows;
    h.run("file.new", Value::empty_object());
    h.run("data.source.select", Value::object({{"path", csv.string()}}));
  }
  ~LinkedSource() { std::filesystem::remove(csv); }
};

TEST(DataMergePanel, ChoiceFaces) {
  EXPECT_EQ(merge_choice_face("one", kRecordRangeChoices), "One record");
  EXPECT_EQ(merge_choice_face("fitContentToFrame", kFittingChoices), "Fit content to frame");
  // A stored value no row has is shown as it is.
  EXPECT_EQ(merge_choice_face("Multiple", kPerPageChoices), "Multiple");
}

TEST(DataMergePanel, WithoutASourceOrChooser) {
  Harness h;
  // No document: only the hint.
  EXPECT_FALSE(h.widget("dm_select_source"));
  h.run("file.new", Value::empty_object());
  h.sent();
  EXPECT_EQ(merge_record_count(h.state), 1u);
  // Update and Remove are there but do nothing without a source.
  ASSERT_TRUE(h.click("dm_update"));
  ASSERT_TRUE(h.click("dm_remove"));
  EXPECT_TRUE(h.sent().empty());
  // No file chooser: the status says how to pass a source, nothing runs.
  ASSERT_TRUE(h.click("dm_select_source"));
  EXPECT_TRUE(h.sent().empty());
  EXPECT_EQ(h.state.last_command_error, "Pass csv, rows, or bytes from the control channel.");
}

// The chooser is asked for a data source; a cancel, whether it comes at
// once or in a later frame, links nothing and says how else to pass one.
TEST(DataMergePanel, CancellingTheChooserSaysHowToPassASource) {
  const std::string hint = "Pass csv, rows, or bytes from the control channel.";
  Harness h;
  h.run("file.new", Value::empty_object());
  std::vector<FileChooserRequest> asked;
  std::function<void(std::optional<std::string>)> reply;
  bool at_once = true;
  h.state.hooks.file_chooser = [&](FileChooserRequest r, std::function<void(std::optional<std::string>)> answer) {
    asked.push_back(std::move(r));
    if (at_once) answer(std::nullopt);
    else reply = std::move(answer);
  };
  h.sent();
  h.state.last_command_error = "Ready";
  ASSERT_TRUE(h.click("dm_select_source"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (FileChooserRequest{false, "dataMerge", ""}));
  EXPECT_TRUE(h.sent().empty());
  EXPECT_EQ(h.state.last_command_error, hint);

  at_once = false;
  h.state.last_command_error = "Ready";
  ASSERT_TRUE(h.click("dm_select_source"));
  drain_file_choices(h.state);
  EXPECT_EQ(h.state.last_command_error, "Ready") << "not answered yet";
  reply(std::nullopt);
  drain_file_choices(h.state);
  EXPECT_TRUE(h.sent().empty());
  EXPECT_EQ(h.state.last_command_error, hint);
  EXPECT_FALSE(h.state.file_choice);

  // A chosen file is linked, and the hint is not shown.
  const std::filesystem::path csv = std::filesystem::temp_directory_path() / ("qw-data-merge-chooser-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(csv) << "Name\nAda\n";
  h.state.last_command_error = "Ready";
  ASSERT_TRUE(h.click("dm_select_source"));
  reply(csv.string());
  drain_file_choices(h.state);
  const std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "data.source.select");
  EXPECT_EQ(sent[0].params, Value::object({{"path", csv.string()}}));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  EXPECT_NE(h.state.last_command_error, hint);
  std::filesystem::remove(csv);
}

TEST(DataMergePanel, FieldsPreviewAndRecords) {
  Harness h;
  const LinkedSource source(h, "qw-data-merge-panel", "Name,City\nAda,London\nGrace,Arlington\nEdsger,Nuenen\n");
  const Value frame = h.run("frame.create", R"({"rect": [72, 72, 300, 200]})");
  h.run("text.placeCaret", Value::object({{"frame", frame["id"]}, {"point", Value::array({80, 80})}}));
  h.sent();
  EXPECT_EQ(merge_record_count(h.state), 3u);

  ASSERT_TRUE(h.click("dm_field:Name"));
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "data.placeholder.add");
  EXPECT_EQ(sent[0].params, parse(R"({"field": "Name", "role": "text"})"));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;

  // Preview starts at record 1; the navigator steps from there.
  ASSERT_TRUE(h.click("dm_preview"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"record": 1})"));
  ASSERT_TRUE(sent[0].ok) << sent[0].error;
  const struct {
    const char* control;
    std::optional<int> record;  // none: nothing sent
  } steps[] = {{"record_next", 2}, {"record_last", 3}, {"record_next", std::nullopt}, {"record_first", 1},
               {"record_previous", std::nullopt}};
  for (const auto& s : steps) {
    ASSERT_TRUE(h.click(s.control)) << s.control;
    sent = h.sent();
    if (!s.record) {
      EXPECT_TRUE(sent.empty()) << s.control;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << s.control;
    EXPECT_EQ(sent[0].params, Value::object({{"record", *s.record}})) << s.control;
    EXPECT_TRUE(sent[0].ok) << sent[0].error;
  }
  // The records list: a new choice is one option; "one" shows its field.
  EXPECT_FALSE(h.widget("dm_one"));
  ASSERT_TRUE(h.click("dm_records"));
  ASSERT_TRUE(h.click("dm_records:one"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"records": "one"})"));
  EXPECT_TRUE(h.widget("dm_one"));
}

// A number field's words: in English the field shows them before its
// number; in Arabic the field holds the number alone and the words stand
// beside it as a laid-out label (in the field they read backwards, unjoined).
TEST(DataMergePanel, NumberFieldWordsReadInArabic) {
  Harness h;
  h.run("file.new", Value::empty_object());
  h.run("data.options", R"({"records": "one"})");
  h.run("data.options", R"({"perPage": "multiple", "columnSpacing": 6})");
  h.sent();
  const struct {
    const char* language;
    const char* record;
    const char* spacing;
  } cases[] = {{"", "Record 1", "Column spacing 6.00"}, {"ar", "1", "6.00"}};
  h.window->keep_plain_texts(true);
  for (const auto& c : cases) {
    h.state.ui.language = c.language;
    h.driver.frames();
    std::map<std::string, uikit::FieldText> shown;
    for (const uikit::FieldText& t : uikit::recent_field_texts(h.window->widget_store())) shown[t.name] = t;
    EXPECT_EQ(shown["dm_one"].text, c.record) << c.language;
    EXPECT_EQ(shown["dm_column_spacing"].text, c.spacing) << c.language;
    EXPECT_EQ(shown["dm_inset_Top"].text, "36.00") << c.language;
    const std::optional<WidgetRect> field = h.widget("dm_column_spacing"), top = h.widget("dm_inset_Top");
    ASSERT_TRUE(field && top);
    EXPECT_LE(field->max.x, 500) << c.language;
    // The side's name before its field: left of it in English, right of
    // it in Arabic, where the field starts the row.
    if (*c.language) EXPECT_LT(top->min.x, 20) << c.language;
    else EXPECT_GE(top->min.x, 70);
  }
}

// A field's row reads from the right in Arabic: the row stands at the
// panel's right edge, its button, last in the row, left of the kind and
// name; in English the button follows the name from the left.
TEST(DataMergePanel, FieldRowsReadFromTheRightInArabic) {
  Harness h;
  const LinkedSource source(h, "qw-data-merge-rows", "Name\nAda\n");
  for (const char* language : {"", "ar"}) {
    h.state.ui.language = language;
    h.driver.frames();
    const std::optional<WidgetRect> button = h.widget("dm_field:Name");
    ASSERT_TRUE(button) << language;
    if (*language) {
      EXPECT_GT(button->min.x, 250) << language;
      EXPECT_LT(button->max.x, 500 - 40) << language;
    } else {
      EXPECT_GT(button->min.x, 40) << language;
      EXPECT_LT(button->min.x, 250) << language;
    }
  }
}

}  // namespace
}  // namespace qw::desktop::datamerge
