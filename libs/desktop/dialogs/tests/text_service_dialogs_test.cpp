// The text service dialogs driven in a window without a display: Change
// All with a GREP pattern, the user dictionary's Add, and the font list's
// missing fonts.
#include <imgui.h>

#include <array>
#include <cstdlib>

#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/text_service_dialogs.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

TEST(FindChange, ChangeAllWithAGrepPatternSaysHowManyAndChangesTheText) {
  AppState state = dialog_state(1);
  json::Value made = engine::execute_command(state.engine, "frame.create",
                                             parse(R"({"rect": [10, 10, 300, 100], "content": "text",
                                                       "text": "Notes on the Grid"})")).value();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "findChange", parse(R"j({"find": "(\\w+) on the (\\w+)", "change": "$2 $1"})j"));
  drive.frames();
  drive.click("dialog_mode_grep");
  EXPECT_EQ(state.dialog->fields["grep"], json::Value(true));
  drive.click("dialog_change_all");
  EXPECT_EQ(state.dialog->fields["status"], json::Value("1 replacement(s) made"));
  const doc::Story* story =
      doc::story_by_id(*state.engine.slots[0].document, StoryId{made["story"].get_u64().value_or(0)});
  ASSERT_TRUE(story);
  EXPECT_EQ(story->text, "Grid Notes");
  drive.click("dialog_count");
  EXPECT_EQ(state.dialog->fields["status"], json::Value("0 match(es)"));
  drive.click("dialog_find_next");
  EXPECT_EQ(state.dialog->fields["status"], json::Value("No matches"));
}

TEST(UserDictionary, AddTrimsTheWordAndTheListFollows) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "userDictionary", parse(R"({"word": "  ex~am~ple  "})"));
  drive.frames();
  drive.click("dialog_add_word");
  EXPECT_EQ(state.dialog->fields["word"], json::Value(""));
  ASSERT_FALSE(command_calls(state).empty());
  EXPECT_EQ(command_calls(state).back().second, parse(R"({"word": "ex~am~ple"})"));
  EXPECT_EQ(state.engine.slots[0].document->hyphenation_exceptions.size(), 1u);
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "dialog_remove_0"));
  // Spaces only: nothing sent, the spaces kept.
  const std::size_t sent = command_calls(state).size();
  set_dialog_field(*state.dialog, "word", "   ");
  drive.click("dialog_add_word");
  EXPECT_EQ(command_calls(state).size(), sent);
  EXPECT_EQ(state.dialog->fields["word"], json::Value("   "));
  drive.click("dialog_remove_0");
  EXPECT_EQ(command_calls(state).back().first, "hyphenation.removeException");
  EXPECT_TRUE(state.engine.slots[0].document->hyphenation_exceptions.empty());
}

// The exceptions list is as tall as its rows, at most 180 points: an empty
// one leaves no band between the Add row and the buttons, a long one scrolls.
TEST(UserDictionary, TheListIsAsTallAsItsRowsUpTo180) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "userDictionary", json::Value::empty_object());
  drive.frames();
  auto gap = [&] { return drive.rect("dialog_ok").min.y - drive.rect("dialog_add_word").max.y; };
  const float empty = gap();
  EXPECT_LT(empty, 60);
  ASSERT_TRUE(engine::execute_command(state.engine, "hyphenation.addException", parse(R"({"word": "ex~am~ple"})")));
  drive.frames();
  const float one = gap();
  EXPECT_GT(one, empty);
  EXPECT_LT(one, 80);
  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(engine::execute_command(state.engine, "hyphenation.addException",
                                        json::Value::object({{"word", "wo~rd" + std::to_string(i)}})));
  drive.frames();
  // Past 180 points the list scrolls: the buttons move no further.
  const float full = gap();
  EXPECT_GT(full - empty, 150);
  EXPECT_LE(full - empty, 181);
}

TEST(FindFont, TheReplacementStyleIsChosenAmongTheFamilysStyles) {
  AppState state = dialog_state(1);
  // A family of the font list with more than one style.
  std::string family;
  std::vector<std::string> styles;
  for (const FontFamilyEntry& f : font_family_list(state)) {
    styles = font_family_styles(state, f.family);
    if (styles.size() > 1) {
      family = f.family;
      break;
    }
  }
  if (family.empty()) GTEST_SKIP() << "no installed family with two styles";
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "findFont", json::Value::empty_object());
  drive.frames();
  // No family chosen: the style list is empty.
  drive.click("dialog_toStyle");
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_toStyle_" + styles[1]));
  drive.key(uikit::kKeyEscape);
  ASSERT_TRUE(state.dialog);
  set_dialog_field(*state.dialog, "toFamily", family);
  drive.frames();
  drive.click("dialog_toStyle");
  drive.click("dialog_toStyle_" + styles[1]);
  EXPECT_EQ(state.dialog->fields["toStyle"], json::Value(styles[1]));
  // Another family keeps the style as it was stored.
  set_dialog_field(*state.dialog, "toFamily", "No Such Family");
  drive.frames();
  EXPECT_EQ(state.dialog->fields["toStyle"], json::Value(styles[1]));
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "dialog_toFamily"));
}

// Enter in the family list over the dialog picks the highlighted family
// and closes the list only: the dialog stays open for the style and for
// its own OK, and nothing in the document is replaced yet.
TEST(FindFont, EnterInTheFamilyListPicksWithoutConfirmingTheDialog) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  open_dialog(state, "findFont", json::Value::empty_object());
  drive.frames();
  const engine::DocumentRef before = engine::active_slot(state.engine)->document;
  drive.click("dialog_toFamily");
  drive.key(uikit::kKeyDown);
  drive.key(uikit::kKeyReturn);
  ASSERT_TRUE(state.dialog) << "Enter in the family list confirmed the dialog";
  EXPECT_EQ(state.dialog->id, "findFont");
  const json::Value* family = state.dialog->fields.find("toFamily");
  ASSERT_TRUE(family && family->is_string());
  EXPECT_FALSE(family->as_string()->empty());
  EXPECT_EQ(engine::active_slot(state.engine)->document, before) << "the font was replaced before OK";
  // The list is closed: the next Enter is the dialog's own.
  drive.frames();
  drive.key(uikit::kKeyReturn);
  EXPECT_FALSE(state.dialog);
}

TEST(TextServiceTexts, StatusLinesAndMissingFonts) {
  EXPECT_EQ(change_all_status("", parse(R"({"count": 3})")), "3 replacement(s) made");
  EXPECT_EQ(change_all_status("", parse("{}")), "null replacement(s) made");
  EXPECT_EQ(count_status("", parse("[1, 2]")), "2 match(es)");
  EXPECT_EQ(count_status("", parse("{}")), "0 match(es)");
  // In another language the count stands where its words put it.
  EXPECT_EQ(count_status("ja", parse("[1, 2]")), "2 件の一致");
  EXPECT_EQ(change_all_status("de", parse(R"({"count": 3})")), "3 Ersetzungen vorgenommen");
  EXPECT_TRUE(font_is_missing(parse(R"({"missing": false, "styleMissing": true})")));
  EXPECT_TRUE(font_is_missing(parse(R"({"missing": true})")));
  EXPECT_FALSE(font_is_missing(parse(R"({"missing": "true"})")));
  EXPECT_FALSE(font_is_missing(parse("[]")));
}

// The status under the buttons: a weak note after a text search, the plain
// text colour after an object search.
TEST(FindChange, AnObjectSearchSaysWhatItFoundInThePlainTextColour) {
  AppState state = engine_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver drive{state, *window};
  auto ink = [&](bool object_mode) {
    open_dialog(state, "findChange", json::Value::object({{"objectMode", object_mode}, {"status", "12 found"}}));
    drive.frames();
    return drive.ink("dialog_status");
  };
  const std::array<int, 3> weak = ink(false);
  for (int channel : weak) EXPECT_NEAR(channel, 163, 6) << "a text search's status is the weak grey";
  const ImVec4 text = ImGui::GetStyle().Colors[ImGuiCol_Text];
  const std::array<int, 3> plain = ink(true);
  const float channels[3] = {text.x, text.y, text.z};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(plain[i], channels[i] * 255, 12) << "an object search's status is plain text";
}

}  // namespace
}  // namespace qw::desktop::testing
