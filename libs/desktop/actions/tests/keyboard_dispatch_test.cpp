// The keyboard shortcuts of a frame: which press runs what, which are
// taken out of the frame, and when nothing fires at all.
#include <gtest/gtest.h>

#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/keyboard_dispatch.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/tool.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/key_names.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {
namespace {

using uikit::kModAlt;
using uikit::kModCtrl;
using uikit::kModShift;

// Relies on the letter codes running on from kKeyA, so 'R' gives kKeyA + 17. Pass capitals only: a
// lower-case letter would land 32 codes too far.
constexpr int key_of(char letter) { return uikit::kKeyA + (letter - 'A'); }

// One frame's input together with what was taken out of it, in the order it was taken. The
// dispatcher gets a pointer to the events, so the Frame has to outlive the call.
struct Frame {
  std::vector<uikit::Event> events;
  std::vector<std::pair<int, uikit::Modifiers>> consumed;
  bool focus = false;
};

AppState fresh_state() {
  AppState state = new_app_state(tools::make_engine(), {});
  install_interface_actions(state);
  std::size_t i =
      engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
  engine::activate_document_slot(state.engine, i);
  // dispatch() dereferences this optional, so it must hold a list before the first press.
  state.command_record.emplace();
  return state;
}

// The ids the frame ran.
std::vector<std::string> dispatch(AppState& state, Frame& frame) {
  // Cleared first, so the ids returned belong to this call alone and a test can press key after
  // key on one state.
  state.command_record->clear();
  ShortcutFrame f;
  f.events = &frame.events;
  f.widget_has_keyboard = frame.focus;
  f.consume = [&](int key, const uikit::Modifiers& mods) { frame.consumed.emplace_back(key, mods); };
  dispatch_keyboard_shortcuts(state, f);
  std::vector<std::string> ids;
  for (const CommandCallRecord& r : *state.command_record) ids.push_back(r.id);
  return ids;
}

// A frame of its own holding one press, with no widget focused. The state carries over from press
// to press: a tool picked, a dialog opened or a query set by one press is still there for the
// next.
std::vector<std::string> press(AppState& state, int key, std::uint16_t mods = 0) {
  Frame frame{{uikit::key_press(key, mods)}, {}, false};
  return dispatch(state, frame);
}

using Ids = std::vector<std::string>;

TEST(KeyboardDispatch, PressesRunTheirShortcuts) {
  AppState state = fresh_state();
  struct Case {
    int key;
    std::uint16_t mods;
    Ids ran;
  };
  const Case cases[] = {
      {key_of('R'), kModCtrl, {"view.rulers"}},
      {key_of('S'), kModCtrl | kModShift, {"app.saveDialog"}},
      {uikit::kKeyEquals, kModCtrl, {"view.zoomIn"}},
      // The plus key with Ctrl, typed with Shift or from the keypad.
      {uikit::kKeyEquals, kModCtrl | kModShift, {"view.zoomIn"}},
      {uikit::kKeyPlus, kModCtrl, {"view.zoomIn"}},
      {uikit::kKeyMinus, kModCtrl, {"view.zoomOut"}},
      {uikit::kKeyF1 + 8, kModShift, {"app.tablePanel"}},
      {uikit::kKeyTab, 0, {"window.hidePanels"}},
      {key_of('W'), 0, {"view.togglePreview"}},
      // Delete is the canvas's: never "edit.clear" from here.
      {uikit::kKeyDelete, 0, {}},
      // Alt+P and Cmd+P never ask the tool registry.
      {key_of('P'), kModAlt, {}},
  };
  for (const Case& c : cases) {
    // A row with an empty list expects that no command is recorded at all.
    EXPECT_EQ(press(state, c.key, c.mods), c.ran) << c.key << " " << c.mods;
    // Some of these shortcuts can leave a dialog or the Quick Apply query behind, and either one
    // silences the next press, so both are dropped between cases.
    state.dialog.reset();
    state.transients.quick_apply_query.reset();
  }
  // Cmd+S and Cmd+Shift+S are not each other.
  EXPECT_EQ(press(state, key_of('S'), kModCtrl), Ids{"app.save"});
}

TEST(KeyboardDispatch, APressIsTakenOutOfTheFrameOnce) {
  AppState state = fresh_state();
  Frame frame{{uikit::key_press(key_of('R'), kModCtrl), uikit::key_release(key_of('R'), kModCtrl),
               uikit::key_press(key_of('H'), kModCtrl)},
              {},
              false};
  // Two presses in one frame both run, in event order, and the release between them runs nothing.
  EXPECT_EQ(dispatch(state, frame), (Ids{"view.rulers", "view.frameEdges"}));
  // Three events went in and two came out: the release is not consumed.
  ASSERT_EQ(frame.consumed.size(), 2u);
  EXPECT_EQ(frame.consumed[0].first, key_of('R'));
  // Repeats of a held key do nothing.
  uikit::Event repeat = uikit::key_press(key_of('R'), kModCtrl);
  repeat.repeat = true;
  Frame held{{repeat}, {}, false};
  EXPECT_EQ(dispatch(state, held), Ids{});
}

// Three separate holders of the keyboard are tried: a focused widget, an open dialog and a Quick
// Apply query.
TEST(KeyboardDispatch, NothingFiresWhileSomethingElseHasTheKeyboard) {
  AppState state = fresh_state();
  Frame typing{{uikit::key_press(key_of('Z'), kModCtrl)}, {}, true};
  EXPECT_EQ(dispatch(state, typing), Ids{});
  state.dialog = new_dialog(state, "alert", json::Value::empty_object());
  EXPECT_EQ(press(state, key_of('N'), kModCtrl), Ids{});
  // The dialog goes first, so that the last check rests on the query alone.
  state.dialog.reset();
  state.transients.quick_apply_query = "";
  EXPECT_EQ(press(state, key_of('N'), kModCtrl), Ids{});
}

TEST(KeyboardDispatch, OverridesReplaceDefaultsAndActionsWinOverCommands) {
  AppState state = fresh_state();
  // Overrides are keyed by id, and "Cmd" in their text is matched by kModCtrl. An override takes
  // the default's place: Cmd+R stops running the rulers.
  state.ui.shortcuts["view.rulers"] = "Cmd+Alt+Shift+R";
  EXPECT_EQ(press(state, key_of('R'), kModCtrl), Ids{});
  EXPECT_EQ(press(state, key_of('R'), kModCtrl | kModAlt | kModShift), Ids{"view.rulers"});
  // The same text on an action and a command: the action runs.
  state.ui.shortcuts["edit.undo"] = "Cmd+R";
  // The rulers still have their longer override here, so only these two ids compete for Cmd+R.
  state.ui.shortcuts["view.guides"] = "Cmd+R";
  EXPECT_EQ(press(state, key_of('R'), kModCtrl), Ids{"view.guides"});
}

TEST(KeyboardDispatch, ToolKeysAndEscape) {
  AppState state = fresh_state();
  const Ids tool_select{"tool.select"};
  EXPECT_EQ(press(state, key_of('P'), 0), tool_select);
  ASSERT_TRUE(state.engine.tool);
  EXPECT_EQ(state.engine.tool->id(), "pen");
  EXPECT_EQ(press(state, uikit::kKeyEscape, 0), tool_select);
  EXPECT_EQ(state.engine.tool->id(), "selection");
  // With the selection tool already active, Escape has nothing to go back to and no command is
  // recorded.
  EXPECT_EQ(press(state, uikit::kKeyEscape, 0), Ids{});
  EXPECT_EQ(press(state, key_of('P'), kModShift), tool_select);
  // The expected id is looked up, so this holds for whichever tool the list gives Shift+P. The
  // dereference needs some tool to have that key.
  EXPECT_EQ(state.engine.tool->id(), *engine::tool_for_shortcut("Shift+P"));
}

// The tools whose keys are signs: the backslash key picks the Line tool,
// "=" Add Anchor Point and "-" Delete Anchor Point, as the tool list gives
// their keys.
TEST(KeyboardDispatch, SignKeysPickTheirTools) {
  // The same equals and minus keys zoom when pressed with Ctrl, so it is the missing modifier that
  // makes them tool keys.
  AppState state = fresh_state();
  const struct {
    int key;
    const char* tool;
  } cases[] = {{uikit::kKeyBackslash, "line"}, {uikit::kKeyEquals, "addAnchor"}, {uikit::kKeyMinus, "deleteAnchor"}};
  for (const auto& c : cases) {
    EXPECT_EQ(press(state, c.key, 0), Ids{"tool.select"}) << c.tool;
    ASSERT_TRUE(state.engine.tool);
    EXPECT_EQ(state.engine.tool->id(), c.tool);
  }
}

TEST(KeyboardDispatch, TypingKeepsBareKeysAndTheClipboardKeys) {
  AppState state = fresh_state();
  ASSERT_TRUE(run_command_from_gui(state, "tool.select", json::Value::object({{"tool", "type"}})));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create",
                                   json::parse(R"({"rect": [10, 10, 200, 100], "content": "text", "text": "ab"})").value()));
  // The checks below mean something only while a text selection exists. Without it W would toggle
  // the preview, as in the first test, so the setup is asserted before any key is pressed.
  ASSERT_TRUE(state.engine.slots[0].selection.text);
  ASSERT_EQ(state.engine.tool->id(), "type");
  EXPECT_EQ(press(state, key_of('C'), kModCtrl), Ids{});
  EXPECT_EQ(press(state, key_of('V'), kModCtrl), Ids{});
  EXPECT_EQ(press(state, key_of('X'), 0), Ids{});
  EXPECT_EQ(press(state, uikit::kKeyTab, kModShift), Ids{});
  EXPECT_EQ(press(state, key_of('W'), 0), Ids{});
  EXPECT_EQ(press(state, uikit::kKeyEscape, 0), Ids{});
  // Not every Ctrl shortcut is held back while typing: Select All still runs as a command.
  EXPECT_EQ(press(state, key_of('A'), kModCtrl), Ids{"edit.selectAll"});
}

}  // namespace
}  // namespace qw::desktop
