// What the menus show of each entry: enabled or greyed, the check column,
// and the label text.
#include <gtest/gtest.h>

#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/table.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

// Unwraps with value(), so the literal must be valid JSON; "null" gives the JSON null and "{}" an
// empty object.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

// Without a document no slot is added or activated, which is the state the greyed entries below
// are tested in.
AppState state_with(bool document) {
  AppState state = new_app_state(tools::make_engine(), {});
  if (document) {
    std::size_t i =
        engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
    // Adding and activating are separate steps, so the index returned by the add is needed here.
    engine::activate_document_slot(state.engine, i);
  }
  return state;
}

TEST(MenuState, EnabledEntries) {
  AppState none = state_with(false);
  EXPECT_FALSE(is_menu_entry_enabled(none, "view.rulers"));
  EXPECT_FALSE(is_menu_entry_enabled(none, "color.applyNone"));
  EXPECT_FALSE(is_menu_entry_enabled(none, "edit.dynamicSpelling"));
  // An id that belongs to no command is not greyed: "no.such.command" counts as enabled, like the
  // entries that work without a document.
  for (const char* id : {"app.newDocumentDialog", "window.workspace", "help.about", "no.such.command"})
    EXPECT_TRUE(is_menu_entry_enabled(none, id)) << id;
  const engine::CommandDescriptor* undo = none.engine.table().find("edit.undo");
  ASSERT_NE(undo, nullptr);
  // The expectation comes from the command's own row: a row without a check is enabled, otherwise
  // the check's verdict on this engine decides.
  EXPECT_EQ(is_menu_entry_enabled(none, "edit.undo"), !undo->check || !undo->check(none.engine));
  // The fitting entries follow object.fit together.
  AppState doc = state_with(true);
  // Only agreement is tested, so the result may be true or false as long as the three fit entries
  // give the same one.
  const bool fit = is_menu_entry_enabled(doc, "object.fit");
  for (const char* id : {"fit.fillFrameProportionally", "fit.contentToFrame", "fit.centerContent"})
    EXPECT_EQ(is_menu_entry_enabled(doc, id), fit) << id;
  EXPECT_TRUE(is_menu_entry_enabled(doc, "view.rulers"));
}

TEST(MenuState, CheckMarks) {
  AppState state = state_with(true);
  state.ui.rulers = true;
  state.ui.language = "";
  state.ui.screen_mode = ScreenMode::bleed;
  state.ui.brightness = Brightness::Light;
  struct Case {
    const char* id;
    const char* params;
    CheckState check;
  };
  // Plain means no check state at all, as opposed to unchecked. Parameters that name no known
  // value give plain: "Bleed" fails on its capital, and a missing mode matches nothing. A missing
  // lang, however, counts as "", which is the language set above. The angle must be the integer 0,
  // since 0.0 gives plain.
  const Case cases[] = {
      {"view.rulers", "null", CheckState::checked},
      {"view.baselineGrid", "null", CheckState::unchecked},
      {"app.language", R"({"lang": ""})", CheckState::checked},
      {"app.language", R"({"lang": "de"})", CheckState::unchecked},
      {"app.language", "{}", CheckState::checked},
      {"view.screenMode", R"({"mode": "bleed"})", CheckState::checked},
      {"view.screenMode", R"({"mode": "slug"})", CheckState::unchecked},
      {"view.screenMode", R"({"mode": "Bleed"})", CheckState::plain},
      {"view.screenMode", "{}", CheckState::plain},
      {"window.brightness", R"({"brightness": "light"})", CheckState::checked},
      {"window.workspace", R"({"name": "Essentials"})", CheckState::checked},
      {"window.workspace", R"({"name": "Book"})", CheckState::unchecked},
      {"view.rotateSpread", R"({"angle": 0})", CheckState::checked},
      {"view.rotateSpread", R"({"angle": 90})", CheckState::plain},
      {"view.rotateSpread", R"({"angle": 0.0})", CheckState::plain},
      {"view.proofSetup", R"({"target": "workingCmyk"})", CheckState::checked},
      {"view.proofSetup", R"({"simulatePaper": "toggle"})", CheckState::unchecked},
      {"changes.track", "null", CheckState::unchecked},
      {"type.storyDirection", R"({"vertical": true})", CheckState::plain},
      {"edit.undo", "null", CheckState::plain},
  };
  // Several cases share an id, so the message prints the parameters as well.
  for (const Case& c : cases) EXPECT_EQ(menu_entry_check_state(state, c.id, parse(c.params)), c.check) << c.id << " " << c.params;
  // The same entry was unchecked in the table above; changing the language alone flips it.
  state.ui.language = "de";
  EXPECT_EQ(menu_entry_check_state(state, "app.language", parse(R"({"lang": "de"})")), CheckState::checked);
  // With "de" active the "" entry is unchecked, and three spaces hold the place of the check mark.
  // Only the prefix is compared.
  EXPECT_TRUE(menu_item_text(state, "app.language", "English", parse(R"({"lang": ""})")).starts_with("   "));
}

// A spread turned four quarter turns shows unturned: "0°" is checked.
TEST(MenuState, SpreadViewTurnsCountModuloFour) {
  // 4 leaves 0 modulo 4 and is checked; 5 leaves 1, so the 0 entry is unchecked.
  for (auto [turns, check] : {std::pair{0, CheckState::checked}, std::pair{4, CheckState::checked},
                              std::pair{5, CheckState::unchecked}}) {
    AppState state = new_app_state(tools::make_engine(), {});
    doc::Document d = doc::new_document({});
    // The turns are stored on the first page of the first spread, and must be set before the slot
    // is made from the document.
    d.spreads.front().mut().pages.front().view_rotation = static_cast<std::uint8_t>(turns);
    engine::activate_document_slot(state.engine,
                                   engine::add_document_slot(state.engine, engine::make_document_slot(d, std::nullopt)));
    EXPECT_EQ(menu_entry_check_state(state, "view.rotateSpread", parse(R"({"angle": 0})")), check) << turns;
  }
}

TEST(MenuState, LabelsAsDrawn) {
  AppState state = state_with(false);
  // The label is built from the current workspace's name, not from the text passed in, and has no
  // check column in front.
  EXPECT_EQ(menu_item_text(state, "window.resetWorkspace", "Reset Workspace", json::Value()), "Reset Essentials");
  EXPECT_EQ(menu_item_text(state, "window.workspace", "Book", parse(R"({"name": "Book"})")), "   [Book]");
  // The expected prefix follows the current rulers setting, so the test does not depend on its
  // default.
  EXPECT_EQ(menu_item_text(state, "view.rulers", "Show/Hide Rulers", json::Value()),
            std::string(state.ui.rulers ? "\u2713 " : "   ") + "Show/Hide Rulers");
  EXPECT_EQ(menu_item_text(state, "edit.undo", "Undo", json::Value()), "Undo");
  state.ui.workspace = "Essentials 2";
  state.ui.language = "de";
  // The whole name has to match: one that merely begins with "Essentials" comes back untranslated.
  EXPECT_EQ(translate_workspace_name("de", "Essentials 2"), "Essentials 2");
  EXPECT_EQ(translate_workspace_name("de", "Essentials"), std::string(translate_ui_text("de", "Essentials")));
}

TEST(TextVariants, ContextsCountsAndWorkspaceNames) {
  // A context changes the result only where the language has a variant for it. Ukrainian has one
  // for "table"; "page", and German with "table", fall back to the ordinary translation.
  EXPECT_EQ(translate_ui_text_in_context("uk", "Columns", "table"), "Стовпці");
  EXPECT_EQ(translate_ui_text_in_context("uk", "Columns", "page"), std::string(translate_ui_text("uk", "Columns")));
  EXPECT_EQ(translate_ui_text_in_context("de", "Columns", "table"), std::string(translate_ui_text("de", "Columns")));
  // With no language the count goes first, "3 Pages". Ukrainian and Georgian put it after the
  // translated word and a colon, and zero takes that same form.
  EXPECT_EQ(translate_with_count("", "Pages", 3), "3 Pages");
  EXPECT_EQ(translate_with_count("uk", "Pages", 3), std::string(translate_ui_text("uk", "Pages")) + ": 3");
  EXPECT_EQ(translate_with_count("ka", "Pages", 0), std::string(translate_ui_text("ka", "Pages")) + ": 0");
}

}  // namespace
}  // namespace qw::desktop
