// Preferences confirmed: the commands and actions OK runs, and a confirm
// of a dialog a control client opened without fields changing nothing.
#include <gtest/gtest.h>

#include "qw/desktop/actions/control_actions.hpp"
#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

// The record is created after the installers and before any dialog runs; ids() dereferences it, so
// a state without one cannot be passed there.
AppState interface_state(bool with_document) {
  AppState state = new_app_state(tools::make_engine(), {});
  install_dialogs(state);
  install_control_actions(state);
  install_interface_actions(state);
  state.command_record.emplace();
  if (with_document) {
    std::size_t i = engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
    engine::activate_document_slot(state.engine, i);
  }
  return state;
}

// Lists ids in the order they were recorded, keeping repeats.
std::vector<std::string> ids(const AppState& state) {
  std::vector<std::string> out;
  for (const CommandCallRecord& r : *state.command_record) out.push_back(r.id);
  return out;
}

TEST(PreferencesOk, WithoutADocumentNoDocumentCommands) {
  AppState state = interface_state(false);
  // The values are deliberately mixed: a size above the limit, a display quality of "odd" and a
  // snap zone given as text. The commit must still succeed.
  open_dialog(state, "preferences", parse(R"({"uiScale": 150, "storyEditorSize": 50, "displayQuality": "odd",
                                               "snap.alignEdges": true, "snap.zone": "6"})"));
  auto r = commit_dialog(state);
  ASSERT_TRUE(r) << r.error();
  const std::vector<std::string> run = ids(state);
  // Only presence is checked, so the order of the commands and any further ones are left open.
  for (std::string_view id : {"prefs.set", "view.highQualityDisplay", "window.richBlack", "window.uiScale", "view.snapPreferences"})
    EXPECT_NE(std::ranges::find(run, id), run.end()) << id;
  // These two must be left out when no document is open, rather than run and fail the commit.
  for (std::string_view id : {"document.preferences", "spelling.setWords"})
    EXPECT_EQ(std::ranges::find(run, id), run.end()) << id;
  // The field holds a percentage: 150 / 100 = 1.5.
  EXPECT_FLOAT_EQ(state.ui.ui_scale, 1.5f);
  // The 50 entered is brought down to 36.
  EXPECT_FLOAT_EQ(state.ui.story_editor_size, 36.f);
}

TEST(PreferencesOk, AConfirmWithoutFieldsChangesNothing) {
  AppState state = interface_state(true);
  // Both values are copied before the dialog opens, so the later comparison is with the earlier
  // state.
  const auto quotes = state.engine.prefs.typographers_quotes;
  const auto pairs = state.engine.prefs.autocorrect_list;
  // With an empty list, a confirm that wiped the pairs would go unnoticed.
  ASSERT_FALSE(pairs.empty());
  ASSERT_TRUE(run_control_method(state, nullptr, "ui.dialog.open", parse(R"({"id": "preferences", "fields": {}})")));
  auto confirmed = run_control_method(state, nullptr, "ui.dialog.confirm", parse("{}"));
  ASSERT_TRUE(confirmed) << confirmed.error();
  EXPECT_EQ(state.engine.prefs.typographers_quotes, quotes);
  EXPECT_EQ(state.engine.prefs.autocorrect_list, pairs);
  // Millimetres reach the document.
  ASSERT_TRUE(run_control_method(state, nullptr, "ui.dialog.open",
                                 parse(R"({"id": "preferences", "fields": {"horizontalUnits": "millimeters"}})")));
  ASSERT_TRUE(run_control_method(state, nullptr, "ui.dialog.confirm", parse("{}")));
  // The same open and confirm with one field given does change the document, so the unchanged
  // preferences above do not come from a confirm that does nothing.
  EXPECT_EQ(engine::active_slot(state.engine)->document->settings.horizontal_units, geom::Unit::kMillimeters);
}

}  // namespace
}  // namespace qw::desktop
