// Where the keys go in a dialog just opened: into its first field, so that
// a person who opens Go to Page or Find/Change from a shortcut types the
// page or the text at once.
#include <gtest/gtest.h>

#include "dialog_window_fixture.hpp"

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {
namespace {

struct DialogFocus : ::testing::Test, DialogWindowFixture {
  DialogFocus() {
    std::size_t i = engine::add_document_slot(
        state.engine, engine::make_document_slot(doc::new_document({.pages = 3}), std::nullopt));
    engine::activate_document_slot(state.engine, i);
  }
  // Opens the dialog (closing the one open), lets it show, types `text`
  // and gives the field's value.
  std::string typed_into(std::string_view kind, std::string_view field, std::string text) {
    state.dialog.reset();
    frames(1);
    state.dialog = new_dialog(state, std::string(kind), json::Value::empty_object());
    frames();
    keys({uikit::typed_text(std::move(text))});
    EXPECT_TRUE(state.dialog) << kind;
    return state.dialog ? get_json_field_as_string(*state.dialog, field) : std::string();
  }
};

TEST_F(DialogFocus, TheFirstFieldTakesWhatIsTypedAtOnceInPlaceOfItsText) {
  ASSERT_TRUE(window);
  struct Case {
    std::string_view kind, field;
    std::string typed, shown;
  };
  // Go to Page twice: the second time its text is selected again, though
  // the field was the last one typed into.
  for (const Case& c : {Case{"findChange", "find", "gamma", "gamma"}, Case{"goToPage", "page", "2", "2"},
                        Case{"goToPage", "page", "3", "3"}})
    EXPECT_EQ(typed_into(c.kind, c.field, c.typed), c.shown) << c.kind;
  // Enter then answers the dialog with what was typed.
  keys({uikit::key_press(uikit::kKeyReturn), uikit::key_release(uikit::kKeyReturn)});
  EXPECT_FALSE(state.dialog);
}

TEST_F(DialogFocus, AClickOnAnotherFieldBeforeTypingKeepsTheKeysThere) {
  ASSERT_TRUE(window);
  state.dialog = new_dialog(state, "findChange", json::Value::empty_object());
  frames();
  click("dialog_change");
  keys({uikit::typed_text("Gamma")});
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(get_json_field_as_string(*state.dialog, "change"), "Gamma");
  EXPECT_EQ(get_json_field_as_string(*state.dialog, "find"), "");
}

}  // namespace
}  // namespace qw::desktop
