// Control requests that set the interface and simulate input: which
// commands "ui.set" runs and how it reports failed steps, the events the
// input requests queue (and when they refuse), and pointer events handed
// to the canvas tools.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/actions/simulated_input.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

// Zero pages gives a state with no document at all. Otherwise the new slot is both added and
// activated, since the requests act on the active document.
AppState state_with_pages(std::uint64_t pages) {
  AppState state = new_app_state(tools::make_engine(), {});
  // Recording starts only once this optional holds a list; ran() and the tests dereference it
  // unchecked.
  state.command_record.emplace();
  if (pages) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    std::size_t i = engine::add_document_slot(state.engine, engine::make_document_slot(doc::new_document(o), std::nullopt));
    engine::activate_document_slot(state.engine, i);
  }
  return state;
}

Result<json::Value, std::string> run(AppState& state, std::string_view method, std::string_view params = "{}") {
  return run_control_method(state, nullptr, method, parse(params));
}

// A success becomes "(ok)", so a request that should have failed shows up as a plain text mismatch
// instead of reading an error that is not there.
std::string error_of(const Result<json::Value, std::string>& r) { return r ? "(ok)" : r.error(); }

// Each call becomes its id, a space and its compact parameters, such as `view.zoom {"zoom":2}`, so
// one comparison covers which commands ran, in what order and with what.
std::vector<std::string> ran(const AppState& state) {
  std::vector<std::string> ids;
  for (const CommandCallRecord& r : *state.command_record) ids.push_back(r.id + " " + json::to_compact(r.params).value_or("?"));
  return ids;
}

// View actions stand-in: every id answers its parameters, and
// "window.brightness" refuses what is not a brightness.
void answer_interface_commands(AppState& state) {
  // There are three kinds of answer: a success, a failure with its text, and nullopt for an id
  // that is not handled here.
  state.services.try_interface_command = [](AppState&, std::string_view id, const json::Value& params) -> InterfaceCommandAnswer {
    // This test has to come before the prefix test, because "window.brightness" also starts with
    // "window." and would succeed there. A brightness that is absent or not a string compares
    // unequal to "dark" and is refused as well.
    if (id == "window.brightness" && params["brightness"].get_string() != std::optional<std::string_view>("dark"))
      return Result<json::Value, std::string>(fail(std::string("unknown brightness")));
    if (id.starts_with("view.") || id.starts_with("window."))
      return Result<json::Value, std::string>(json::Value::object({{"ran", std::string(id)}}));
    return std::nullopt;
  };
}

TEST(SetInterface, RunsEachPresentStepInOrderAndComparesTheSwitches) {
  struct Case {
    const char* params;
    std::vector<std::string> ran;
    const char* reply;  // JSON, or the error text after "!"
  };
  // The expected commands depend on the switches of a new state: rulers and guides start on, the
  // baseline grid and text threads start off, and a toggle runs only on a difference. Steps run in
  // a fixed order, not in the order of the keys: guides come before baselineGrid although written
  // last, and screenMode comes before zoom. The reply is the answer of the last step that ran.
  const Case cases[] = {
      // The switch already shows what is asked: nothing runs.
      {R"({"rulers": true})", {}, "null"},
      {R"({"rulers": false})", {"view.rulers {}"}, R"({"ran": "view.rulers"})"},
      {R"({"baselineGrid": true, "textThreads": true, "guides": false})",
       {"view.guides {}", "view.baselineGrid {}", "view.textThreads {}"}, R"({"ran": "view.textThreads"})"},
      {R"({"fit": "page"})", {"view.fitPage {}"}, R"({"ran": "view.fitPage"})"},
      {R"({"fit": "spread"})", {"view.fitSpread {}"}, R"({"ran": "view.fitSpread"})"},
      {R"({"fit": "width"})", {}, "!unknown fit `width` (page or spread)"},
      {R"({"zoom": 2, "screenMode": "preview"})", {R"(view.screenMode {"mode":"preview"})", R"(view.zoom {"zoom":2})"},
       R"({"ran": "view.zoom"})"},
      // A value of the wrong type, a value the interface does not have and
      // a key ui.set does not read are refused by name before any step
      // runs (read leniently, the request answered null and did nothing,
      // or the steps before them ran).
      {R"({"zoom": "2", "fit": "page"})", {}, "!`zoom` must be a number"},
      {R"({"page": "2"})", {}, "!`page` must be a page number (1 for the first page)"},
      {R"({"page": 1.5})", {}, "!`page` must be a page number (1 for the first page)"},
      {R"({"page": 2})", {}, "!no page 2 (the document has 1)"},
      {R"({"rulers": "no", "fit": "page"})", {}, "!`rulers` must be true or false"},
      {R"({"brightness": 3, "fit": "page"})", {}, "!`brightness` must be a string"},
      {R"({"brightness": "nope", "fit": "page"})", {},
       "!unknown brightness `nope` (dark, mediumDark, mediumLight, light or highContrast)"},
      {R"({"panel": "nosuchpanel", "fit": "page"})", {}, "!unknown panel `nosuchpanel`"},
      {R"({"language": "ar", "fit": "page"})", {},
       "!`language`: not a setting of ui.set (app.language sets the interface language)"},
      // Null is a key left out.
      {R"({"zoom": null, "fit": "page"})", {"view.fitPage {}"}, R"({"ran": "view.fitPage"})"},
      // Every step runs; a failure is named by its key even when a later
      // step succeeds.
      {R"({"brightness": "light", "fit": "page"})", {R"(window.brightness {"brightness":"light"})", "view.fitPage {}"},
       "!`brightness`: unknown brightness"},
      {R"({"brightness": "dark", "panel": "pages"})",
       {R"(window.brightness {"brightness":"dark"})", R"(window.panel {"panel":"pages"})"}, R"({"ran": "window.panel"})"},
  };
  for (const Case& c : cases) {
    // A new state for each case keeps the record and the switches of one case out of the next.
    AppState state = state_with_pages(1);
    answer_interface_commands(state);
    auto reply = run(state, "ui.set", c.params);
    // Refused requests expect an empty list here, which proves that the check happens before the
    // first step and not between steps.
    EXPECT_EQ(ran(state), c.ran) << c.params;
    // The "!" only marks the expected text as an error; `c.reply + 1` skips it before comparing.
    if (c.reply[0] == '!')
      EXPECT_EQ(error_of(reply), c.reply + 1) << c.params;
    else
      EXPECT_EQ(reply, parse(c.reply)) << c.params << " " << error_of(reply);
  }
}

TEST(SetInterface, FailedStepsAreAllNamedAndTheSettingsWithoutCommandsApply) {
  AppState state = state_with_pages(1);  // no view actions installed: every command step fails
  auto reply = run(state, "ui.set", R"({"rulers": false, "fit": "page", "status": "Ready", "controlBar": true,
                                        "dockExpanded": false})");
  // Failures are joined with "; " in step order, each under its request key. They do not stop the
  // settings that need no command, so controlBar and dockExpanded below are still applied.
  EXPECT_EQ(error_of(reply), "`rulers`: unknown command `view.rulers`; `fit`: unknown command `view.fitPage`");
  EXPECT_TRUE(state.ui.control_bar);
  EXPECT_FALSE(state.ui.dock_expanded);

  AppState quiet = state_with_pages(1);
  EXPECT_EQ(run(quiet, "ui.set", R"({"status": "Ready"})"), json::Value());
  // A status is stored in the same field as the last command error and records no command.
  EXPECT_EQ(quiet.last_command_error, "Ready");
  EXPECT_TRUE(quiet.command_record->empty());

  // With panels docked the docking code closes the open panel; the step
  // answers null, not the layout the close made.
  AppState docked = state_with_pages(1);
  // Both lines are needed for the docked path: the layout makes the panels docked, and the handler
  // answers the command that closes them.
  docked.ui.docking = docking::build_default_layout(docked.ui);
  docked.services.try_interface_command = docking::handle_panel_action;
  docked.ui.open_panel = "pages";
  EXPECT_EQ(run(docked, "ui.set", R"({"closePanel": true})"), json::Value());
  EXPECT_FALSE(docked.ui.open_panel);

  // Without docked panels, closing the open panel only forgets it.
  quiet.ui.open_panel = "pages";
  // Here null still closes the panel, unlike `zoom`, where null counts as a key left out: the
  // presence of `closePanel` is what matters, not its value.
  EXPECT_EQ(run(quiet, "ui.set", R"({"closePanel": null})"), json::Value());
  EXPECT_FALSE(quiet.ui.open_panel);
  EXPECT_TRUE(quiet.command_record->empty());
}

TEST(SetInterface, PageNumbersCountFromOneAndOnlyWholeNumbersMove) {
  AppState state = state_with_pages(3);
  // The current page is judged by what lies at the centre of the view, so the canvas is given a
  // size before any page is asked for.
  state.canvas_rect = ScreenRect{0, 0, 800, 600};
  (void)run(state, "ui.set", R"({"page": 3})");
  // Requests count pages from one while this index counts from zero, so page 3 is expected as 2.
  // It is kept here and checked after the loop, which moves the view again.
  std::optional<std::uint64_t> third = page_at_view_center(state);
  // Page 0 is taken as the first page. Each round goes to page 3 first, so ending on index 0
  // proves a move rather than a view that never left the start.
  for (const char* page : {R"({"page": 1})", R"({"page": 0})"}) {
    (void)run(state, "ui.set", R"({"page": 3})");
    (void)run(state, "ui.set", page);
    EXPECT_EQ(page_at_view_center(state), std::optional<std::uint64_t>(0)) << page;
  }
  EXPECT_EQ(third, std::optional<std::uint64_t>(2));
  // A negative, fractional or too large page must leave the view where it was, on index 2. The
  // replies are dropped because only the position is compared.
  for (const char* page : {R"({"page": -1})", R"({"page": 1.5})", R"({"page": 4})"}) {
    (void)run(state, "ui.set", R"({"page": 3})");
    (void)run(state, "ui.set", page);
    EXPECT_EQ(page_at_view_center(state), std::optional<std::uint64_t>(2)) << page;
  }
}

TEST(InterfaceLists, TheToolListIsTheEnginesRegistry) {
  // No document is open, so listing the tools must not depend on one.
  AppState state = state_with_pages(0);
  auto tools = run(state, "ui.tool.list");
  ASSERT_TRUE(tools && tools->is_array());
  ASSERT_EQ(tools->size(), 22u);
  // The list is an array of groups, and an empty group keeps its place. Index 18 below therefore
  // counts the empty groups 5, 12 and 17 before it.
  for (std::size_t empty : {5u, 12u, 17u}) EXPECT_EQ((*tools)[empty].size(), 0u) << empty;
  EXPECT_EQ((*tools)[0][0], parse(R"({"icon": "tool-selection", "id": "selection", "label": "Selection Tool",
                                      "shortcut": "V"})"));
  EXPECT_EQ((*tools)[18][0]["shortcut"], json::Value());  // the note tool has none
}

// ---- simulated input ----

uikit::Event move(float x, float y) { return uikit::mouse_move(x, y); }
// The modifiers are set after the event is built; the defaults give a plain left press, which is
// what most cases below expect.
uikit::Event press(float x, float y, uikit::MouseButton b = uikit::MouseButton::left, std::uint16_t mods = 0) {
  uikit::Event e = uikit::mouse_press(x, y, b);
  e.mods = mods;
  return e;
}
uikit::Event release(float x, float y, uikit::MouseButton b = uikit::MouseButton::left, std::uint16_t mods = 0) {
  uikit::Event e = uikit::mouse_release(x, y, b);
  e.mods = mods;
  return e;
}

TEST(SimulatedInput, ClicksAndDragsQueueTheirEventsInOrder) {
  using uikit::MouseButton;
  struct Case {
    const char* method;
    const char* params;
    std::vector<uikit::Event> queued;
  };
  // The opening move carries no modifiers even when the press and release do, and `cmd` arrives as
  // kModCtrl. A drag divides its path evenly: from 0 to 100 in 4 steps gives moves to 25, 50, 75
  // and 100 before the release. "primary" and "left" name the same button. `ui.move` reads
  // leniently, so a y that is not a number becomes 0, where a click would be refused.
  const Case cases[] = {
      {"ui.click", R"({"x": 10, "y": 20})", {move(10, 20), press(10, 20), release(10, 20)}},
      {"ui.click", R"({"x": 10, "y": 20, "count": 2})",
       {move(10, 20), press(10, 20), release(10, 20), press(10, 20), release(10, 20)}},
      {"ui.click", R"({"x": 1, "y": 2, "button": "right", "shift": true, "cmd": true})",
       {move(1, 2), press(1, 2, MouseButton::right, uikit::kModShift | uikit::kModCtrl),
        release(1, 2, MouseButton::right, uikit::kModShift | uikit::kModCtrl)}},
      {"ui.click", R"({"x": 0, "y": 0, "button": "middle"})",
       {move(0, 0), press(0, 0, MouseButton::middle), release(0, 0, MouseButton::middle)}},
      {"ui.click", R"({"x": 0, "y": 0, "button": "primary"})", {move(0, 0), press(0, 0), release(0, 0)}},
      {"ui.click", R"({"x": 0, "y": 0, "button": "left"})", {move(0, 0), press(0, 0), release(0, 0)}},
      {"ui.drag", R"({"x": 0, "y": 0, "toX": 100, "toY": 0, "steps": 4})",
       {move(0, 0), press(0, 0), move(25, 0), move(50, 0), move(75, 0), move(100, 0), release(100, 0)}},
      // A second click of a drag lands on its end point.
      {"ui.drag", R"({"x": 30, "y": 30, "toX": 0, "toY": 0, "steps": 1, "count": 2})",
       {move(30, 30), press(30, 30), move(0, 0), release(0, 0), press(0, 0), release(0, 0)}},
      {"ui.move", R"({"x": 5.5, "y": "no"})", {move(5.5f, 0)}},
  };
  for (const Case& c : cases) {
    // There is no document, because queueing pointer events does not need one.
    AppState state = state_with_pages(0);
    auto reply = run(state, c.method, c.params);
    EXPECT_EQ(reply, json::Value()) << c.params << " " << error_of(reply);
    EXPECT_EQ(state.control_input, c.queued) << c.method << " " << c.params;
  }
  // Eight steps by default, the last exactly on the end point.
  AppState state = state_with_pages(0);
  (void)run(state, "ui.drag", R"({"x": 0, "y": 0, "toX": 0.3, "toY": 0.7})");
  // One move, one press, eight steps and one release make 11 events, which puts the last step at
  // index 9.
  ASSERT_EQ(state.control_input.size(), 11u);
  // The comparison is exact, so the last step has to match the requested point itself; a sum of
  // rounded eighths of 0.3 and 0.7 could miss it.
  EXPECT_EQ(state.control_input[9], move(0.3f, 0.7f));
}

TEST(SimulatedInput, CountsStepsAndThePendingLimitAreChecked) {
  struct Case {
    const char* method;
    const char* params;
    const char* error;
  };
  // Counts and steps must be JSON integers, so 2.0 is refused although it is whole. A count has
  // two checks with their own texts: 0 fails as not positive, 300 as above 255. A drag adds three
  // events to its steps, so 10001 steps make 10004. The largest 64-bit step count would wrap to a
  // small number if those three were simply added, yet it must meet the same limit error.
  const Case cases[] = {
      // A click or drag without its point would land on the window's corner.
      {"ui.click", R"({})", "missing `x`"},
      {"ui.click", R"({"x": 1})", "missing `y`"},
      {"ui.click", R"({"x": null, "y": 2})", "missing `x`"},
      {"ui.click", R"({"x": "10", "y": 2})", "`x` must be a number"},
      {"ui.click", R"({"x": 1, "y": [2]})", "`y` must be a number"},
      {"ui.drag", R"({"x": 1, "y": 2})", "missing `toX`"},
      {"ui.drag", R"({"x": 1, "y": 2, "toX": 3})", "missing `toY`"},
      {"ui.drag", R"({"x": 1, "y": 2, "toX": 3, "toY": true})", "`toY` must be a number"},
      {"ui.click", R"({"x": 0, "y": 0, "count": 0})", "`count` must be a positive integer"},
      {"ui.click", R"({"x": 0, "y": 0, "count": -1})", "`count` must be a positive integer"},
      {"ui.click", R"({"x": 0, "y": 0, "count": 1.5})", "`count` must be a positive integer"},
      {"ui.click", R"({"x": 0, "y": 0, "count": "2"})", "`count` must be a positive integer"},
      {"ui.click", R"({"x": 0, "y": 0, "count": 300})", "`count` must be an integer from 1 through 255"},
      {"ui.drag", R"({"x": 0, "y": 0, "toX": 0, "toY": 0, "steps": 0})", "`steps` must be a positive integer"},
      {"ui.drag", R"({"x": 0, "y": 0, "toX": 0, "toY": 0, "steps": 2.0})", "`steps` must be a positive integer"},
      {"ui.drag", R"({"x": 0, "y": 0, "toX": 0, "toY": 0, "steps": 10001})",
       "pointer input would exceed the 10003 pending-event limit"},
      {"ui.drag", R"({"x": 0, "y": 0, "toX": 0, "toY": 0, "steps": 18446744073709551615})",
       "pointer input would exceed the 10003 pending-event limit"},
      {"ui.key", R"({})", "unknown or missing `key`"},
      {"ui.key", R"({"key": "NoSuchKey"})", "unknown or missing `key`"},
      {"ui.key", R"({"key": 13})", "unknown or missing `key`"},
      {"ui.text", R"({"text": 5})", "missing `text`"},
      {"ui.text", R"({"text": "hi"})", "no valid text insertion point: use text.select or text.placeCaret first"},
  };
  for (const Case& c : cases) {
    // The document has a page but no caret, which is the condition the last `ui.text` case
    // reports.
    AppState state = state_with_pages(1);
    EXPECT_EQ(error_of(run(state, c.method, c.params)), c.error) << c.method << " " << c.params;
    // A refused request queues nothing at all, not even the move that opens a click or drag, so no
    // press is left waiting without its release.
    EXPECT_TRUE(state.control_input.empty()) << c.params;
  }
  // The limit: with 10000 events waiting a click (3 events) would reach it;
  // a move is never counted against it. 9999 waiting leaves room for one
  // less, a drag of one step and 9998 for one click.
  AppState state = state_with_pages(0);
  state.control_input.assign(10000, move(0, 0));
  EXPECT_EQ(error_of(run(state, "ui.click", R"({"x": 0, "y": 0})")), "pointer input would exceed the 10003 pending-event limit");
  // The move goes through although 10000 events wait, and it is added to them, giving 10001. Its
  // absent y is no error, unlike in a click.
  EXPECT_EQ(run(state, "ui.move", R"({"x": 1})"), json::Value());
  EXPECT_EQ(state.control_input.size(), 10001u);
  state.control_input.resize(9998);
  // A drag of two steps is five events, and 9998 + 5 = 10003 is refused: reaching the limit
  // already counts as exceeding it. One step makes four events, and the resulting 10002 is
  // accepted below.
  EXPECT_EQ(error_of(run(state, "ui.drag", R"({"x": 0, "y": 0, "toX": 0, "toY": 0, "steps": 2})")),
            "pointer input would exceed the 10003 pending-event limit");
  EXPECT_EQ(run(state, "ui.drag", R"({"x": 0, "y": 0, "toX": 0, "toY": 0, "steps": 1})"), json::Value());
  EXPECT_EQ(state.control_input.size(), 10002u);
}

// "ui.clipboard" hands the interface a text for its pastes and lets it go
// with null; a client's paste then takes it. Anything else is refused and
// keeps what is held.
TEST(SimulatedInput, ClipboardTextIsHeldForThePastesUntilLetGo) {
  AppState state = state_with_pages(1);
  EXPECT_EQ(run(state, "ui.clipboard", R"({"text": "Spring issue"})"), json::Value());
  // The dereference leads to an optional text: letting go empties that inner optional, while the
  // holder around it stays and can still be read at the end of the test.
  EXPECT_EQ(*state.control_paste_text, std::optional<std::string>("Spring issue"));
  // An absent `text` must be told apart from null, since null is the request to let go. Both
  // refusals leave the held text as it was.
  for (const auto& [params, error] : {std::pair{"{}", "missing `text`"}, std::pair{R"({"text": 5})", "`text` must be a text or null"}}) {
    EXPECT_EQ(error_of(run(state, "ui.clipboard", params)), error) << params;
    EXPECT_EQ(*state.control_paste_text, std::optional<std::string>("Spring issue")) << params;
  }
  // The paste is sent without a text of its own. The recorded parameters show the held one, so it
  // is filled in before the command is recorded.
  const auto pasted = run(state, "command", R"({"command": "edit.paste"})");
  EXPECT_TRUE(pasted) << error_of(pasted);
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->back().params["text"], json::Value("Spring issue"));
  EXPECT_EQ(run(state, "ui.clipboard", R"({"text": null})"), json::Value());
  EXPECT_FALSE(state.control_paste_text->has_value());
}

TEST(SimulatedInput, KeysByToolkitNameOrAliasThenTheirText) {
  struct Case {
    const char* name;
    int key;
  };
  // F5 is written as four past F1, which relies on the function keys having consecutive codes.
  const Case cases[] = {{"Return", uikit::kKeyReturn}, {"ESC", uikit::kKeyEscape}, {"F5", uikit::kKeyF1 + 4}};
  for (const Case& c : cases) {
    AppState state = state_with_pages(0);
    // The doubled braces are fmt's escape for literal ones; only the inner {} takes the key name.
    ASSERT_EQ(run(state, "ui.key", fmt::format(R"({{"key": "{}"}})", c.name)), json::Value()) << c.name;
    EXPECT_EQ(state.control_input, (std::vector<uikit::Event>{uikit::key_press(c.key), uikit::key_release(c.key)}))
        << c.name;
  }

  AppState state = state_with_pages(0);
  ASSERT_EQ(run(state, "ui.key", R"({"key": "A", "text": "a", "ctrl": true, "alt": true})"), json::Value());
  // The text comes with the key's modifiers, as the window's own does.
  uikit::Event typed = uikit::typed_text("a");
  typed.mods = uikit::kModCtrl | uikit::kModAlt;
  // The text follows the release, not the press, so the order in this list is part of what is
  // checked.
  const std::vector<uikit::Event> expected = {uikit::key_press(uikit::kKeyA, uikit::kModCtrl | uikit::kModAlt),
                                              uikit::key_release(uikit::kKeyA, uikit::kModCtrl | uikit::kModAlt),
                                              typed};
  EXPECT_EQ(state.control_input, expected);
}

TEST(SimulatedInput, TextGoesToAnOpenDialogOrQuickApplyElseToTheDocumentsCaret) {
  AppState state = state_with_pages(1);
  // The frame and the caret are set up first so that the document could take the text throughout.
  // The dialog and the palette then have to win by precedence, not because nothing else was there.
  // The point 80, 80 lies inside the frame, near its corner.
  auto frame = run(state, "engine.execute", R"({"command": "frame.create", "params": {"rect": [72, 72, 300, 200]}})");
  ASSERT_TRUE(frame) << frame.error();
  auto caret = run_command_from_gui(state, "text.placeCaret",
                                    json::Value::object({{"frame", (*frame)["id"]}, {"point", json::Value::array({80, 80})}}));
  ASSERT_TRUE(caret) << caret.error();
  state.dialog = new_dialog(state, "goToPage", {});
  // Setting up the frame and caret may have left calls in the record; clearing it makes the later
  // checks speak for `ui.text` alone.
  state.command_record->clear();
  EXPECT_EQ(run(state, "ui.text", R"({"text": "typed"})"), json::Value());
  EXPECT_EQ(state.control_input, std::vector<uikit::Event>{uikit::typed_text("typed")});
  EXPECT_TRUE(state.command_record->empty());

  // The Quick Apply palette's search field takes it too, before its field
  // has the focus.
  state.dialog.reset();
  state.control_input.clear();
  // The palette counts as open while this optional holds a query, and the reset further down
  // closes it again.
  state.transients.quick_apply_query = "";
  EXPECT_EQ(run(state, "ui.text", R"({"text": "typed"})"), json::Value());
  EXPECT_EQ(state.control_input, std::vector<uikit::Event>{uikit::typed_text("typed")});
  EXPECT_TRUE(state.command_record->empty());

  state.transients.quick_apply_query.reset();
  state.control_input.clear();
  auto inserted = run(state, "ui.text", R"({"text": "typed"})");
  ASSERT_TRUE(inserted) << inserted.error();
  // Text for the document is not queued as an event: it runs at once as a single text.insert
  // command.
  EXPECT_TRUE(state.control_input.empty());
  ASSERT_EQ(state.command_record->size(), 1u);
  EXPECT_EQ(state.command_record->front().id, "text.insert");
}

TEST(SimulatedInput, PointerEventsDriveTheActiveTool) {
  AppState state = state_with_pages(1);
  ASSERT_TRUE(run(state, "ui.tool.select", R"({"tool": "rectangleFrame"})"));
  // A modifier that is not a boolean, or not a modifier, is refused by name
  // and the tool draws nothing.
  const std::size_t commands = state.command_record->size();
  // The bad modifier sits in the second event, after a valid "down". The unchanged record size
  // shows that no command came of the events before it either.
  for (const char* mods : {R"({"shift": "yes"})", R"({"hyper": true})"}) {
    auto refused = run(state, "ui.pointer", fmt::format(R"({{"events": [{{"kind": "down", "x": 100, "y": 100}},
        {{"kind": "drag", "x": 200, "y": 180, "mods": {}}}, {{"kind": "up", "x": 200, "y": 180}}]}})", mods));
    EXPECT_FALSE(refused) << mods;
    EXPECT_EQ(state.command_record->size(), commands) << mods;
  }
  // A click count of 300 is accepted here, although `ui.click` refuses a count above 255.
  auto drawn = run(state, "ui.pointer", R"({"events": [
      {"kind": "down", "x": 100, "y": 100}, {"kind": "drag", "x": 200, "y": 180, "mods": {"shift": true}},
      {"kind": "up", "x": 200, "y": 180, "clicks": 300}]})");
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_EQ((*drawn)["tool"], json::Value("rectangleFrame"));
  EXPECT_TRUE((*drawn)["cursor"].is_string());
  ASSERT_TRUE((*drawn)["selection"].is_object()) << json::to_compact(*drawn).value_or("?");
  EXPECT_EQ((*drawn)["selection"]["items"].size(), 1u) << json::to_compact(*drawn).value_or("?");
  // A drag gives the frame its size, so no dialog is opened; the taps below are the opposite case.
  EXPECT_EQ((*drawn)["dialog"], json::Value());

  // A tap of a frame tool opens the frame size dialog: the answer names it.
  for (const char* tool : {"rectangleFrame", "rectangle", "ellipse"}) {
    // The dialog of the previous tool is closed first, so that the one found after the tap was
    // opened by that tap.
    state.dialog.reset();
    ASSERT_TRUE(run(state, "ui.tool.select", fmt::format(R"({{"tool": "{}"}})", tool)));
    auto tapped = run(state, "ui.pointer",
                      R"({"events": [{"kind": "down", "x": 300, "y": 300}, {"kind": "up", "x": 300, "y": 300}]})");
    ASSERT_TRUE(tapped) << tapped.error();
    ASSERT_TRUE(state.dialog) << tool;
    EXPECT_EQ((*tapped)["dialog"], json::Value(state.dialog->id)) << tool;
  }
  state.dialog.reset();

  // No events: the state as it is, and no cursor.
  auto none = run(state, "ui.pointer", R"({"events": []})");
  ASSERT_TRUE(none);
  EXPECT_EQ((*none)["cursor"], json::Value());
  // The selection still equals the one left by the drag, so neither the taps nor the empty request
  // changed it.
  EXPECT_EQ((*none)["selection"], (*drawn)["selection"]);

  struct Case {
    const char* params;
    const char* error;
  };
  // An `events` that is not an array counts as missing. An event without a kind, or one that is
  // not an object, is reported with an empty name. Screen coordinates need a canvas rectangle,
  // which this state was never given; the earlier events name no space and work without it.
  const Case cases[] = {
      {R"({})", "missing `events`"},
      {R"({"events": {}})", "missing `events`"},
      {R"({"events": [{"kind": "press"}]})", "unknown pointer kind `press`"},
      {R"({"events": [{"x": 1}]})", "unknown pointer kind ``"},
      {R"({"events": [5]})", "unknown pointer kind ``"},
      {R"({"events": [{"kind": "move", "space": "screen"}]})", "no canvas yet"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(run(state, "ui.pointer", c.params)), c.error) << c.params;

  // Even an empty event list needs a document, because the answer describes the document's
  // selection.
  AppState empty = state_with_pages(0);
  EXPECT_FALSE(run(empty, "ui.pointer", R"({"events": []})"));  // document.inspect's error: no document
}

}  // namespace
}  // namespace qw::desktop
