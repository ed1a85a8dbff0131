// Where the keys go in a dialog just opened: into its first field, so that
// a person who opens Go to Page or Find/Change from a shortcut types the
// page or the text at once; and a value a control client gives that field
// meanwhile stands.
#include <gtest/gtest.h>

#include "dialog_window_fixture.hpp"

#include "qw/desktop/actions/control_requests.hpp"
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

// The field being typed into keeps its own text and writes it back each
// frame: a value set over the control port while it holds the keys was
// lost under it, and OK then ran with the typed text.
TEST_F(DialogFocus, AValueGivenFromOutsideStandsOverTheFieldHoldingTheKeys) {
  ASSERT_TRUE(window);
  EXPECT_EQ(typed_into("goToPage", "page", "2"), "2");
  const json::Value reply = control_method_reply(state, window.get(), "ui.dialog.set",
                                                 json::Value::object({{"field", "page"}, {"value", "3"}}));
  EXPECT_EQ(reply["ok"], json::Value(true));
  frames();
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(get_json_field_as_string(*state.dialog, "page"), "3");
  // Typed into again after a click, the field starts from the value given.
  click("dialog_page");
  keys({uikit::typed_text("0")});
  EXPECT_EQ(get_json_field_as_string(*state.dialog, "page"), "30");
}

}  // namespace
}  // namespace qw::desktop
