// The interface's own actions, run as the command path runs them: the
// view, window, workspace, help and editing families, each through the
// interception that keeps them from the engine.
#include <gtest/gtest.h>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/color/proof.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/widgets/command_tooltips.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

// The parse result is unwrapped without a check, so this helper is for literals in the tests that
// are known to be well-formed JSON.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

// Builds a state with `documents` open documents of `pages` pages. Passing 0 pages gives a state
// with no document, whatever `documents` says, which the "no document" cases rely on.
AppState state_with_pages(std::uint64_t pages, std::size_t documents = 1) {
  AppState state = new_app_state(tools::make_engine(), {});
  install_interface_actions(state);
  // The record has to exist before anything runs: the tests dereference it without a check to see
  // which commands an action ran.
  state.command_record.emplace();
  for (std::size_t d = 0; d < documents && pages; ++d) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    std::size_t i = engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document(o), std::nullopt));
    // Activating each slot as it is added leaves the last one active. With three documents the
    // active index ends at 2, where SwitchingDocuments starts.
    engine::activate_document_slot(state.engine, i);
  }
  return state;
}

// Goes through the command path rather than calling the interception directly, so a test also sees
// the recorded calls, the effects on an open dialog and the errors of ids that no action claims.
CommandOutcome run(AppState& state, std::string_view id, std::string_view params = "{}") {
  return run_command_from_gui(state, id, parse(params));
}

// A success becomes "(ok)", so comparing it with an expected message fails readably and error() is
// not read from a result that holds a value.
std::string error_of(const CommandOutcome& r) { return r ? "(ok)" : r.error(); }

// The interception returns nothing for an id it does not own, and ids match exactly: "view.rulers"
// is an action, "View.rulers" is not. An id that nobody knows ends in the unknown-command error
// instead of being quietly accepted.
TEST(InterfaceActions, ActionsNeverReachTheEngineAndOthersDo) {
  AppState state = state_with_pages(1);
  EXPECT_FALSE(intercept_interface_action(state, "file.save", json::Value::empty_object()));
  EXPECT_FALSE(intercept_interface_action(state, "View.rulers", json::Value::empty_object()));
  EXPECT_FALSE(intercept_interface_action(state, "help.nothing", json::Value::empty_object()));
  ASSERT_TRUE(intercept_interface_action(state, "help.discord", json::Value::empty_object()));
  EXPECT_EQ(error_of(run(state, "help.nothing")), "unknown command `help.nothing`");
  // The find/change results go when an action replaces the Find/Change dialog.
  state.engine.find_state = engine::SearchCursor{};
  // Find results are tied to the open dialog. The rulers switch leaves Find/Change open, so the
  // cursor stays; going to a page without naming one opens the goToPage dialog in its place, and
  // the cursor is dropped.
  state.dialog = new_dialog(state, "findChange", json::Value::empty_object());
  EXPECT_TRUE(run(state, "view.rulers"));
  EXPECT_TRUE(state.engine.find_state);
  EXPECT_TRUE(run(state, "view.goToPage"));
  EXPECT_EQ(state.dialog->id, "goToPage");
  EXPECT_FALSE(state.engine.find_state);
}

TEST(InterfaceActions, DisplaySwitchesAndDisplayQuality) {
  AppState state = state_with_pages(1);
  // The starting value is read rather than assumed, so the two toggles below hold whichever way
  // the default is set.
  const bool rulers = state.ui.rulers;
  EXPECT_EQ(*run(state, "view.rulers"), json::Value(!rulers));
  EXPECT_EQ(*run(state, "view.rulers", R"({"on": true})"), json::Value(rulers));  // toggles whatever "on" says
  // The redraw counter is compared with its earlier value, not with a fixed number, so other
  // actions may raise it too without breaking the test.
  const std::uint64_t redraws = state.transients.canvas_redraw;
  EXPECT_EQ(*run(state, "view.overprintPreview"), json::Value(true));
  EXPECT_GT(state.transients.canvas_redraw, redraws);
  // Unlike the rulers switch, this one obeys "on": asked twice for true it answers true twice,
  // where a toggle would have answered false the second time.
  EXPECT_EQ(*run(state, "view.proofColors", R"({"on": true})"), json::Value(true));
  EXPECT_EQ(*run(state, "view.proofColors", R"({"on": true})"), json::Value(true));
  EXPECT_TRUE(run(state, "view.highQualityDisplay"));
  EXPECT_EQ(state.ui.display_quality, DisplayQuality::high);
  struct Mode {
    ScreenMode from;
    const char* id;
    const char* params;
    ScreenMode to;
  };
  // The preview toggle goes to preview from normal but returns to normal from another mode, so
  // bleed becomes normal and not preview. Setting a screen mode without naming one also means
  // normal.
  const Mode modes[] = {
      {ScreenMode::normal, "view.togglePreview", "{}", ScreenMode::preview},
      {ScreenMode::bleed, "view.togglePreview", "{}", ScreenMode::normal},
      {ScreenMode::normal, "view.screenMode", R"({"mode": "slug"})", ScreenMode::slug},
      {ScreenMode::slug, "view.screenMode", "{}", ScreenMode::normal},
  };
  for (const Mode& m : modes) {
    // The starting mode is assigned directly, so a row does not depend on where the row before it
    // ended.
    state.ui.screen_mode = m.from;
    EXPECT_TRUE(run(state, m.id, m.params));
    EXPECT_EQ(state.ui.screen_mode, m.to) << m.id << " " << m.params;
  }
  // A mode named by no screen mode (the names are exact) is refused, the
  // mode kept.
  for (const char* params : {R"({"mode": "Preview"})", R"({"mode": 2})"}) {
    state.ui.screen_mode = ScreenMode::slug;
    // A find() result of 0 means the message starts with this text. The rest is left open here
    // because the two refused values, a string and a number, are quoted differently.
    EXPECT_EQ(error_of(run(state, "view.screenMode", params)).find("unknown screen mode `"), 0u) << params;
    EXPECT_EQ(state.ui.screen_mode, ScreenMode::slug) << params;
  }
  EXPECT_EQ(error_of(run(state, "view.screenMode", R"({"mode": "Preview"})")),
            "unknown screen mode `Preview` (normal, preview, bleed, slug or presentation)");
}

TEST(InterfaceActions, ZoomAndPages) {
  AppState state = state_with_pages(3);
  // Nothing zooms about a canvas never drawn.
  EXPECT_TRUE(run(state, "view.zoomIn"));
  // The zoom action still reports success without a canvas; the absent view entry is what shows
  // that it did nothing.
  EXPECT_EQ(state.views.size(), 0u);
  // A canvas size is what the zoom actions need in order to work. From here on they create and
  // change the one view entry checked below.
  state.canvas_rect = ScreenRect{0, 0, 800, 600};
  EXPECT_TRUE(run(state, "view.zoom", R"({"zoom": 2})"));
  EXPECT_TRUE(run(state, "view.zoomIn"));
  ASSERT_EQ(state.views.size(), 1u);
  // Zooming in from 2 lands on 3, and zooming out from 3 lands on 2 again, so these two steps undo
  // each other.
  EXPECT_DOUBLE_EQ(state.views.begin()->second.zoom, 3.0);
  EXPECT_TRUE(run(state, "view.zoomOut"));
  EXPECT_DOUBLE_EQ(state.views.begin()->second.zoom, 2.0);
  EXPECT_TRUE(run(state, "view.fitPage"));
  EXPECT_TRUE(state.views.begin()->second.fitted);
  EXPECT_EQ(error_of(run(state, "view.goToPage", R"({"page": "nine"})")), "no page \"nine\"");
  // A signed page text is accepted and handled without a dialog, while the unreadable "nine" above
  // is an error. The dialog opens when no page is given at all, as the last call shows.
  EXPECT_TRUE(run(state, "view.goToPage", R"({"page": "+3"})"));
  EXPECT_FALSE(state.dialog);
  EXPECT_TRUE(run(state, "view.goToPage", "{}"));
  EXPECT_EQ(state.dialog->id, "goToPage");
}

// The action hands the turn to an engine command with a whole-number angle. 45.5 is not whole and
// is replaced by the default of 90, as a missing angle is; -90 and 0 pass through, so an explicit
// 0 is not mistaken for a missing angle.
TEST(InterfaceActions, RotatingTheSpreadInView) {
  AppState none = state_with_pages(0);
  EXPECT_EQ(error_of(run(none, "view.rotateSpread")), "no document");
  for (const auto& [params, angle] : std::vector<std::pair<const char*, std::int64_t>>{
           {R"({"angle": 45.5})", 90}, {R"({"angle": -90})", -90}, {"{}", 90}, {R"({"angle": 0})", 0}}) {
    // A fresh state for each angle keeps one rotation from affecting the next.
    AppState state = state_with_pages(1);
    state.canvas_rect = ScreenRect{0, 0, 800, 600};
    (void)run(state, "view.fitPage");
    // Clearing drops the record of the fit above. The engine command is recorded ahead of the
    // action that ran it, so front() is then the rotation command and not "view.rotateSpread"
    // itself.
    state.command_record->clear();
    (void)run(state, "view.rotateSpread", params);
    ASSERT_FALSE(state.command_record->empty()) << params;
    const CommandCallRecord& call = state.command_record->front();
    EXPECT_EQ(call.id, "layout.rotateSpreadView");
    EXPECT_EQ(call.params["angle"].get_i64(), angle) << params;
  }
}

TEST(InterfaceActions, ProofingAndSeparations) {
  AppState state = state_with_pages(1);
  CommandOutcome set = run(state, "view.proofSetup", R"({"target": "srgb", "simulatePaper": "toggle"})");
  ASSERT_TRUE(set) << set.error();
  // Choosing a target also switches proofing on, and "toggle" turns paper simulation from off to
  // on.
  EXPECT_EQ(*set, parse(R"({"on": true, "simulatePaper": true, "target": "srgb"})"));
  // Proofing is switched off by hand so that the next call has to be what turns it on. That call
  // fails on its intent, but the target is applied first and is not rolled back.
  state.ui.proof_colors = false;
  EXPECT_EQ(error_of(run(state, "view.proofSetup", R"({"target": "deuteranopia", "intent": "sideways"})")),
            "unknown intent `sideways`");
  EXPECT_TRUE(state.ui.proof_colors);  // the target stays set
  EXPECT_EQ(color::proof_target_key(state.ui.proof_setup.target), "deuteranopia");
  EXPECT_EQ(error_of(run(state, "view.proofSetup", R"({"target": "cmyk2"})")), "unknown proof target `cmyk2`");
  // The ink limit is given in hundredths and stored as a factor, so 300 becomes 3.0. The plate is
  // stored by index, magenta being 1.
  EXPECT_TRUE(run(state, "view.separations", R"({"plate": "magenta", "inkLimit": 300})"));
  EXPECT_EQ(state.transients.separation_plate, 1);
  EXPECT_EQ(state.transients.ink_limit, 3.0);
  // A missing key and a null differ: "{}" leaves the plate as it was, while an explicit null
  // clears the plate and the ink limit.
  EXPECT_TRUE(run(state, "view.separations", "{}"));
  EXPECT_EQ(state.transients.separation_plate, 1);
  EXPECT_TRUE(run(state, "view.separations", R"({"plate": null, "inkLimit": null})"));
  EXPECT_EQ(state.transients.separation_plate, std::nullopt);
  EXPECT_EQ(state.transients.ink_limit, std::nullopt);
  // A negative snap zone is raised to 0 instead of being refused, and the number 1 for
  // `smartSpacing` is answered as true.
  CommandOutcome snap = run(state, "view.snapPreferences", R"({"zone": -3, "alignEdges": false, "smartSpacing": 1})");
  EXPECT_EQ((*snap)["zone"], json::Value(0.0));
  EXPECT_EQ((*snap)["alignEdges"], json::Value(false));
  EXPECT_EQ((*snap)["smartSpacing"], json::Value(true));
}

// Without a docking layout a panel appears in one of two places. "pages" becomes the dock tab and
// closes the open panel, while "swatches" becomes the open panel and is closed again by the same
// request. No panel name selects the "properties" tab.
TEST(InterfaceActions, PanelsWithoutADockingLayout) {
  AppState state = state_with_pages(1);
  state.ui.dock_tab = "layers";
  state.ui.open_panel = "links";
  EXPECT_TRUE(run(state, "window.panel", R"({"panel": "pages"})"));
  EXPECT_EQ(state.ui.dock_tab, "pages");
  EXPECT_EQ(state.ui.open_panel, std::nullopt);
  EXPECT_TRUE(run(state, "window.panel", R"({"panel": "swatches"})"));
  EXPECT_EQ(state.ui.open_panel, "swatches");
  EXPECT_TRUE(run(state, "window.panel", R"({"panel": "swatches"})"));
  EXPECT_EQ(state.ui.open_panel, std::nullopt);
  EXPECT_TRUE(run(state, "window.panel", "{}"));
  EXPECT_EQ(state.ui.dock_tab, "properties");
  // A type panel opener is the panel action on its panel.
  EXPECT_EQ(*run(state, "app.characterPanel"), json::Value());
  EXPECT_EQ(state.ui.open_panel, "character");
  EXPECT_TRUE(run(state, "app.tablePanel"));
  EXPECT_EQ(state.ui.open_panel, "table");
  EXPECT_EQ(*run(state, "window.hidePanels"), json::Value(1));
  EXPECT_EQ(*run(state, "window.hidePanelsExceptTools"), json::Value(2));
  EXPECT_EQ(*run(state, "window.hidePanelsExceptTools"), json::Value(0));
  // The command path's record, which a recorded script replays, holds each
  // of them in the order run, each as done.
  const std::vector<std::string> ran = {"window.panel",        "window.panel",      "window.panel",
                                        "window.panel",        "app.characterPanel", "app.tablePanel",
                                        "window.hidePanels",   "window.hidePanelsExceptTools",
                                        "window.hidePanelsExceptTools"};
  // Ids outside the expected list are filtered out, but extra entries of a listed id stay, for
  // instance a "window.panel" that another action might run on its way.
  std::vector<std::string> recorded;
  for (const CommandCallRecord& r : *state.command_record) {
    EXPECT_TRUE(r.ok) << r.id << ": " << r.error;
    if (std::ranges::find(ran, r.id) != ran.end()) recorded.push_back(r.id);
  }
  // Walks the record once and moves `at` on when the next expected id turns up, so extra entries
  // are stepped over. A fifth "window.panel" before "app.characterPanel" would leave `at` at 4
  // until the latter comes. Reaching 9 proves that the nine ids occur in this order.
  std::size_t at = 0;
  // The bound on `at` is tested before indexing, because entries may still follow after the last
  // expected id has been matched.
  for (const std::string& id : recorded)
    if (at < ran.size() && id == ran[at]) ++at;
  EXPECT_EQ(at, ran.size()) << "the record misses or reorders an action";
}

TEST(InterfaceActions, TaskBarPinSplitViewScaleAndTheme) {
  AppState state = state_with_pages(1);
  EXPECT_EQ(*run(state, "window.taskBarPin", R"({"at": [10, 20]})"), parse("[10.0, 20.0]"));
  EXPECT_EQ(error_of(run(state, "window.taskBarPin", R"({"at": [1, "x"]})")), "window.taskBarPin: `at` is [x, y] in points");
  // A far-off position is limited rather than refused: 1e9 is stored as 1000000.
  EXPECT_EQ(*run(state, "window.taskBarPin", R"({"at": [1e9, 0]})"), parse("[1000000.0, 0.0]"));
  EXPECT_EQ(*run(state, "window.taskBarPin"), json::Value());  // toggles off
  // The pin was removed by the call before, and no bar is showing whose position could be taken,
  // so pinning needs an explicit `at`.
  EXPECT_EQ(error_of(run(state, "window.taskBarPin")),
            "window.taskBarPin: the Contextual Task Bar isn't showing; give `at`");
  EXPECT_EQ(*run(state, "window.newWindow"), json::Value(true));
  EXPECT_TRUE(state.second_window_shown);
  // Split view and the second window exclude each other here: turning the split on hides the
  // window that the previous action showed.
  EXPECT_EQ(*run(state, "window.split", R"({"on": true})"), json::Value(true));
  EXPECT_FALSE(state.second_window_shown);
  // The scale is capped, so 10 becomes 3.0, and leaving it out returns to 1.0.
  EXPECT_EQ(*run(state, "window.uiScale", R"({"scale": 10})"), parse(R"({"scale": 3.0})"));
  EXPECT_EQ(*run(state, "window.uiScale", "{}"), parse(R"({"scale": 1.0})"));
  // The name is accepted with its space, and the change marks the theme as dirty.
  EXPECT_TRUE(run(state, "window.brightness", R"({"brightness": "Medium Light"})"));
  EXPECT_EQ(state.ui.brightness, Brightness::MediumLight);
  EXPECT_TRUE(state.theme_dirty);
  // A name it cannot read, a missing one or one of another type: dark.
  for (const char* params : {R"({"brightness": "nope"})", "{}", R"({"brightness": 3})"}) {
    // Set back to a light value before each call, so that Dark must come from this call and not
    // from the one before.
    state.ui.brightness = Brightness::MediumLight;
    EXPECT_TRUE(run(state, "window.brightness", params)) << params;
    EXPECT_EQ(state.ui.brightness, Brightness::Dark) << params;
  }
}

// Both directions wrap round: from index 2 of three documents the next is 0, and the previous of 0
// is 2. With a single document the answer is its own index, 0.
TEST(InterfaceActions, SwitchingDocuments) {
  AppState state = state_with_pages(1, 3);
  ASSERT_EQ(state.engine.active, 2u);
  EXPECT_EQ(*run(state, "window.nextDocument"), json::Value(0));
  EXPECT_EQ(*run(state, "window.previousDocument"), json::Value(2));
  AppState one = state_with_pages(1, 1);
  EXPECT_EQ(*run(one, "window.nextDocument"), json::Value(0));
}

TEST(InterfaceActions, ShortcutsMenusLanguagesAndPresets) {
  AppState state = state_with_pages(1);
  // A shortcut already in use is still assigned; the answer lists the commands it clashes with so
  // that the caller can tell the user.
  CommandOutcome set = run(state, "window.setShortcut", R"({"id": "app.save", "shortcut": "Cmd+Z"})");
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ(*set, parse(R"({"conflicts": ["edit.undo"], "shortcut": "Cmd+Z"})"));
  // Null and the empty string mean different things: null brings back the default, Cmd+S, while ""
  // leaves the command without a shortcut, which is answered as null.
  EXPECT_EQ((*run(state, "window.setShortcut", R"({"id": "app.save", "shortcut": null})"))["shortcut"], json::Value("Cmd+S"));
  EXPECT_EQ((*run(state, "window.setShortcut", R"({"id": "app.save", "shortcut": ""})"))["shortcut"], json::Value());
  const std::pair<const char*, const char*> errors[] = {
      {"{}", "missing id"},
      {R"({"id": "no.such"})", "unknown command `no.such`"},
      {R"({"id": "app.save", "shortcut": "Cmd+Nope"})", "can't read shortcut `Cmd+Nope`"},
      {R"({"id": "app.save", "shortcut": 5})", "shortcut: a string or null"},
  };
  for (const auto& [params, message] : errors) EXPECT_EQ(error_of(run(state, "window.setShortcut", params)), message) << params;
  EXPECT_TRUE(run(state, "window.resetShortcuts"));
  // The map holds only what the user changed, so an empty map means that the defaults are in
  // force.
  EXPECT_TRUE(state.ui.shortcuts.empty());

  state.ui.show_full_menus = true;
  EXPECT_TRUE(run(state, "window.hideMenuItem", R"({"item": "Object/Arrange/Bring to Front"})"));
  // Hiding an item that is already hidden succeeds and adds no second entry, so showing it once is
  // enough to empty the list.
  EXPECT_TRUE(run(state, "window.hideMenuItem", R"({"item": "Object/Arrange/Bring to Front"})"));
  EXPECT_EQ(state.ui.hidden_menu_items, std::vector<std::string>{"Object/Arrange/Bring to Front"});
  // Set to true again so that the check below proves that changing an item's visibility, even to
  // show it, switches the full menus off.
  state.ui.show_full_menus = true;
  EXPECT_TRUE(run(state, "window.hideMenuItem", R"({"item": "Object/Arrange/Bring to Front", "hidden": false})"));
  EXPECT_TRUE(state.ui.hidden_menu_items.empty());
  EXPECT_FALSE(state.ui.show_full_menus);
  EXPECT_EQ(error_of(run(state, "window.hideMenuItem")), "missing item");

  EXPECT_EQ(*run(state, "app.language", R"({"lang": "de"})"), json::Value("de"));
  EXPECT_EQ(error_of(run(state, "app.language", R"({"lang": "DE"})")), "unknown language `DE`");
  EXPECT_EQ(state.ui.language, "de");
  // A misspelt parameter is an error on purpose in this check: if it were ignored, the call would
  // count as one without `lang`, which resets the language to "" as shown below.
  EXPECT_EQ(error_of(run(state, "app.language", R"({"language": "ar"})")),
            "app.language: unknown parameter `language`; the language is given as `lang`");
  EXPECT_EQ(state.ui.language, "de");
  EXPECT_EQ(*run(state, "app.language"), json::Value(""));
  EXPECT_EQ(*run(state, "app.flattener", R"({"preset": "low"})"), json::Value("low"));
  EXPECT_EQ(error_of(run(state, "app.flattener", R"({"preset": "ultra"})")), "unknown preset `ultra`");
  EXPECT_TRUE(run(state, "app.palette"));
  EXPECT_EQ(state.transients.quick_apply_query, "");
  EXPECT_EQ(*run(state, "app.formattingAffectsText", R"({"on": true})"), parse(R"({"on": true})"));
}

TEST(InterfaceActions, Workspaces) {
  AppState state = state_with_pages(1);
  EXPECT_TRUE(run(state, "window.workspace", R"({"name": "Essentials Classic"})"));
  EXPECT_TRUE(state.ui.control_bar);
  ASSERT_TRUE(state.ui.icon_groups);
  EXPECT_EQ(state.ui.icon_groups->size(), 8u);
  // Asking for no name loads Essentials, which also removes the icon groups that the previous
  // workspace had set up.
  EXPECT_TRUE(run(state, "window.workspace"));
  EXPECT_EQ(state.ui.workspace, "Essentials");
  EXPECT_FALSE(state.ui.icon_groups);
  // A saved copy wins over the built-in of its name; saving again moves it last.
  state.ui.dock_tab = "links";
  // Names are trimmed before they are stored. That is why the third call finds this entry again,
  // replaces it and leaves two workspaces instead of three.
  EXPECT_TRUE(run(state, "window.newWorkspace", R"({"name": "  Typography "})"));
  EXPECT_TRUE(run(state, "window.newWorkspace", R"({"name": "Mine"})"));
  EXPECT_TRUE(run(state, "window.newWorkspace", R"({"name": "Typography"})"));
  ASSERT_EQ(state.ui.custom_workspaces.size(), 2u);
  EXPECT_EQ(state.ui.custom_workspaces.back().name, "Typography");
  // The tab is moved away from the saved "links" first; otherwise the check after loading would
  // pass even if nothing were loaded. The reset below is prepared in the same way.
  state.ui.dock_tab = "pages";
  EXPECT_TRUE(run(state, "window.workspace", R"({"name": "Typography"})"));
  EXPECT_EQ(state.ui.dock_tab, "links");
  state.ui.dock_tab = "pages";
  EXPECT_TRUE(run(state, "window.resetWorkspace"));
  EXPECT_EQ(state.ui.dock_tab, "links");
  // A name of blanks is empty once trimmed, so nothing is saved and the dialog asks for a name.
  EXPECT_TRUE(run(state, "window.newWorkspace", R"({"name": "   "})"));
  EXPECT_EQ(state.dialog->id, "newWorkspace");
  // Deleting the workspace in use makes Essentials the current name again, without loading its
  // arrangement.
  EXPECT_TRUE(run(state, "window.deleteWorkspace", R"({"name": "Typography"})"));
  EXPECT_EQ(state.ui.workspace, "Essentials");
  EXPECT_EQ(state.ui.dock_tab, "links");  // the arrangement stays
  EXPECT_EQ(error_of(run(state, "window.deleteWorkspace", R"({"name": "Typography"})")),
            "no saved workspace `Typography`");
  // An unknown name from a docking layout: the floating panels and the layout go.
  state.ui.docking = docking::DockLayout{};
  state.ui.floating = {{"stroke", UiPoint{1, 2}}};
  EXPECT_TRUE(run(state, "window.workspace", R"({"name": "Elsewhere"})"));
  EXPECT_FALSE(state.ui.docking);
  EXPECT_TRUE(state.ui.floating.empty());
  EXPECT_EQ(state.ui.workspace, "Elsewhere");
}

TEST(InterfaceActions, HelpPages) {
  AppState state = state_with_pages(0);
  CommandOutcome app = run(state, "help.app", R"({"app": "tint-wright2"})");
  ASSERT_TRUE(app);
  // Help actions add their address to the end of a list in the state, so back() is the one just
  // requested. The app name may hold hyphens and digits; a blank inside it is refused further
  // down.
  EXPECT_EQ(state.ui.pending_urls.back(), "https://omvex.com/apps/tint-wright2");
  // The Help menu opens the addresses the command line, the MCP server and
  // "app.links" give.
  const json::Value links = *engine::execute_command(state.engine, "app.links", json::Value::empty_object());
  // The expected addresses come from running "app.links" on the engine directly, so the two sides
  // of the comparison are reached by separate routes.
  for (const char* key : {"discord", "website", "appPage", "issues"}) {
    ASSERT_TRUE(run(state, std::string("help.") + key)) << key;
    EXPECT_EQ(json::Value(state.ui.pending_urls.back()), links[key]) << key;
  }
  for (const char* bad : {R"({"app": "tint wright"})", R"({"app": ""})", "{}"})
    EXPECT_EQ(error_of(run(state, "help.app", bad)), "help.app: give `app` (e.g. \"tintwright\")") << bad;
  ASSERT_TRUE(run(state, "help.issues"));
  ASSERT_TRUE(run(state, "help.appPage"));
  const std::size_t n = state.ui.pending_urls.size();
  // Two different actions lead to the same address here, and both requests stay in the list: a
  // repeat is not dropped.
  EXPECT_EQ(state.ui.pending_urls[n - 1], state.ui.pending_urls[n - 2]);
  EXPECT_EQ(*run(state, "help.github"), parse(R"({"downloaded": false, "updates": "Omvex Launcher"})"));
  // "help.github" answers with data and adds no address, so the list keeps its length.
  EXPECT_EQ(state.ui.pending_urls.size(), n);
  EXPECT_EQ(*run(state, "help.about", R"({"tab": "MODELS"})"), json::Value(true));
  // Tab names are matched without regard to case, "MODELS" giving tab 2. An unknown tab is
  // refused, and closing the window leaves the chosen tab as it was.
  EXPECT_EQ(state.transients.about_tab, 2);
  EXPECT_TRUE(state.ui.about_open);
  EXPECT_FALSE(run(state, "help.about", R"({"tab": "licences"})"));
  EXPECT_EQ(*run(state, "help.about", R"({"open": false})"), json::Value(false));
  EXPECT_EQ(state.transients.about_tab, 2);
}

TEST(InterfaceActions, EditingShortcutsRunTheirCommands) {
  AppState none = state_with_pages(0);
  // These actions check for a document, and the two after them for a text selection, before
  // handing over a command.
  for (const char* id : {"app.deletePage", "app.duplicateSpread", "app.deleteAllGuides"})
    EXPECT_EQ(error_of(run(none, id)), "no document open") << id;
  EXPECT_EQ(error_of(run(none, "app.placeAndLink")), "select a text frame");
  EXPECT_EQ(error_of(run(none, "app.storyEditor")), "select a text frame or place the cursor in text");

  AppState state = state_with_pages(3);
  struct Case {
    const char* id;
    const char* command;
    const char* params;
  };
  // Each row gives an action and the engine command and parameters it must turn into. The rows
  // share one state and run in this order, so a row sees what earlier ones did to the document;
  // page and spread 0 are expected throughout.
  const Case cases[] = {
      {"fit.contentToFrame", "object.fit", R"({"mode": "fitContentToFrame"})"},
      {"fit.fillFrameProportionally", "object.fit", R"({"mode": "fillProportionally"})"},
      {"app.deletePage", "layout.pages.delete", R"({"pages": [0]})"},
      {"app.duplicateSpread", "layout.pages.duplicateSpread", R"({"spread": 0})"},
      {"app.deleteAllGuides", "guide.deleteAll", R"({"spread": 0})"},
      {"app.insertCurrentPageNumber", "text.insert", "{\"raw\": true, \"text\": \"\uE000\"}"},
      {"color.applyNone", "object.fill", R"({"swatch": "[None]"})"},
      {"color.swapFillStroke", "object.swapFillStroke", "{}"},
  };
  for (const Case& c : cases) {
    state.command_record->clear();
    (void)run(state, c.id);
    // The command comes first in the record and the action that ran it second. Failed calls are
    // recorded as well, which is why the rows can be checked with nothing selected and their
    // results ignored.
    ASSERT_GE(state.command_record->size(), 2u) << c.id;
    EXPECT_EQ((*state.command_record)[0].id, c.command) << c.id;
    EXPECT_EQ((*state.command_record)[0].params, parse(c.params)) << c.id;
    EXPECT_EQ((*state.command_record)[1].id, c.id) << c.id;
  }
  // With nothing selected the engine's error is passed on.
  EXPECT_NE(error_of(run(state, "fit.contentToFrame")), "(ok)");
  // With the stroke in front, the same "color.applyNone" that gave "object.fill" in the table now
  // has to run "object.stroke".
  EXPECT_EQ(*run(state, "color.toggleFillStroke"), parse(R"({"strokeFront": true})"));
  state.command_record->clear();
  (void)run(state, "color.applyNone");
  EXPECT_EQ((*state.command_record)[0].id, "object.stroke");
  // A story given by number needs no selection, unlike the bare call refused above. Asking for the
  // same story a second time closes the editor.
  EXPECT_TRUE(run(state, "app.storyEditor", R"({"story": 7})"));
  EXPECT_EQ(state.transients.story_editor_story, 7u);
  EXPECT_TRUE(run(state, "app.storyEditor", R"({"story": 7})"));
  EXPECT_EQ(state.transients.story_editor_story, std::nullopt);
}

// The panels' command buttons name the shortcut in force in their
// tooltips, as the menus show it: the Character panel's Bold said "Bold"
// alone.
TEST(InterfaceActions, CommandTooltipsNameTheShortcutInForce) {
  // Cmd is written as Ctrl, and the modifiers follow a fixed display order, not the order typed:
  // "Cmd+Alt+B" below becomes "Alt+Ctrl+B".
  AppState state = state_with_pages(1);
  EXPECT_EQ(tooltip_with_shortcut(state, "Bold", "type.bold"), "Bold (Shift+Ctrl+B)");
  EXPECT_EQ(tooltip_with_shortcut(state, "Italic", "type.italic"), "Italic (Shift+Ctrl+I)");
  state.ui.shortcuts["type.bold"] = "Cmd+Alt+B";
  EXPECT_EQ(tooltip_with_shortcut(state, "Bold", "type.bold"), "Bold (Alt+Ctrl+B)");
  state.ui.shortcuts["type.bold"] = "";  // none
  EXPECT_EQ(tooltip_with_shortcut(state, "Bold", "type.bold"), "Bold");
  // For a command that is not known the label is returned as it is, without empty brackets.
  EXPECT_EQ(tooltip_with_shortcut(state, "Underline", "no.such"), "Underline");
}

}  // namespace
}  // namespace qw::desktop
