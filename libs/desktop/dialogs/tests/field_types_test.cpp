// A dialog field given a value of another type than it takes keeps its
// value and says why, in every dialog kind: "five" for Footnote Options'
// start number was stored and OK read it as 1 without a word. And OK on a
// number that does not read names the field and changes nothing.
#include <gtest/gtest.h>

#include "dialog_driver.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

TEST(DialogFieldTypes, EveryKindRefusesAValueOfAnotherTypeAndKeepsItsOwn) {
  AppState state = dialog_state(2);
  std::vector<std::string> kinds = dialog_kind_names(state);
  for (std::string& kind : kinds)
    if (kind == "cmd:") kind = "cmd:layout.pageSize";
  std::size_t numbers = 0, flags = 0;
  for (const std::string& kind : kinds) {
    open_dialog(state, kind, json::Value::empty_object());
    ASSERT_TRUE(state.dialog);
    const json::Value fields = state.dialog->fields;
    for (const json::Member& m : *fields.as_object()) {
      if (m.key.starts_with('_')) continue;
      SCOPED_TRACE(kind + " " + m.key);
      if (m.value.is_number()) {
        ++numbers;
        auto refused = set_open_dialog_field(state, m.key, json::Value("five"));
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("takes a number"), std::string::npos) << refused.error();
        EXPECT_EQ(state.dialog->fields[m.key], m.value) << "the field did not keep its value";
        // A number as text, a length and an emptied field go in.
        for (const char* fits : {"12", "12 mm", ""}) EXPECT_TRUE(set_open_dialog_field(state, m.key, json::Value(fits)));
        EXPECT_TRUE(set_open_dialog_field(state, m.key, m.value));
      } else if (m.value.is_bool()) {
        ++flags;
        auto refused = set_open_dialog_field(state, m.key, json::Value("yes"));
        ASSERT_FALSE(refused);
        EXPECT_EQ(state.dialog->fields[m.key], m.value);
        EXPECT_TRUE(set_open_dialog_field(state, m.key, json::Value(!*m.value.get_bool())));
      }
    }
    cancel_dialog(state);
  }
  // The walk met the kinds' number fields and check boxes.
  EXPECT_GT(numbers, 20u);
  EXPECT_GT(flags, 20u);
}

// OK on a number field whose text does not read (typed, or kept from an
// earlier session) keeps the dialog open with the reason, and the document
// or the settings keep their value.
TEST(DialogFieldTypes, OKOnANumberThatDoesNotReadNamesItAndChangesNothing) {
  struct Case {
    const char* kind;
    const char* key;
    const char* says;
  } cases[] = {
      {"footnoteOptions", "startAt", "start at"},
      {"preferences", "uiScale", "UI size"},
      {"preferences", "snap.zone", "snap zone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    AppState state = dialog_state(2);
    const float scale = state.ui.ui_scale;
    auto before = engine::execute_command(state.engine, "footnote.options", json::Value::empty_object());
    open_dialog(state, c.kind, json::Value::empty_object());
    ASSERT_TRUE(state.dialog);
    // As the dialog's own field holds typed text.
    state.dialog->fields.set(c.key, "five");
    EXPECT_FALSE(commit_dialog(state));
    ASSERT_TRUE(state.dialog) << "the dialog closed";
    EXPECT_NE(json_field_text(state.dialog->fields, "status").find(c.says), std::string::npos)
        << json_field_text(state.dialog->fields, "status");
    EXPECT_EQ(state.ui.ui_scale, scale);
    auto after = engine::execute_command(state.engine, "footnote.options", json::Value::empty_object());
    ASSERT_TRUE(before && after);
    EXPECT_EQ((*after)["startAt"], (*before)["startAt"]);
  }
}

}  // namespace
}  // namespace qw::desktop::testing
