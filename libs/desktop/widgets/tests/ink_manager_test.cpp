// The ink manager: its reading of "ink.list" and the "ink.options" its
// check boxes send, clicked in a window without a display.
#include <gtest/gtest.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/ink_manager.hpp"
#include "qw/engine/table.hpp"
#include "qw/uikit/events.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(InkManager, ReadsTheListWithDefaults) {
  // Only a JSON true counts as true: the number 1 and the string "yes" both read as false. An
  // entry that is no object, like the 3, still yields a row with an empty name, so three entries
  // give three rows.
  const InkList list = read_ink_list(parse(R"({"allToProcess": 1, "inks": [{"name": "PANTONE 185 C", "process": true,
                                                 "alias": "x"}, {"process": "yes"}, 3]})"));
  EXPECT_FALSE(list.all_to_process);
  EXPECT_EQ(list.inks, (std::vector<InkRow>{{"PANTONE 185 C", true}, {"", false}, {"", false}}));
  EXPECT_TRUE(read_ink_list(parse(R"({"allToProcess": true, "inks": {}})")).inks.empty());
  EXPECT_TRUE(read_ink_list(parse(R"({"allToProcess": true})")).all_to_process);
}

// The command handlers below capture nothing, so a test hands them its list through this global
// and sets it before drawing frames.
json::Value g_inks;
std::optional<std::string> always(const engine::Engine&) { return std::nullopt; }
engine::CommandResult list_inks(engine::Engine&, const engine::DeclaredView&) { return g_inks; }
// Answers with its own parameters and leaves g_inks alone, so a click never changes the list the
// next frame reads.
engine::CommandResult echo(engine::Engine&, const engine::DeclaredView& params) { return params.call(); }

struct InkDriver {
  AppState state;
  std::unique_ptr<uikit::Window> window;
  int frames_drawn = 0;
  explicit InkDriver(const std::vector<engine::CommandDescriptor>& rows)
      : state(new_app_state(engine::create_engine(engine::CommandTable(rows)), {})) {
    // Must be filled before calls() runs, which dereferences it unchecked.
    state.command_record.emplace();
    auto w = uikit::Window::open_offscreen(400, 300);
    EXPECT_TRUE(w);
    // ASSERT macros cannot return from a constructor, hence EXPECT and a guarded move.
    if (w) window = std::move(*w);
  }
  // The manager inside an open popup, as the swatch panel's menu holds it.
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& w) {
        ImGui::Begin("host");
        // Opened in the same window that begins it, since the toolkit derives a popup's id from
        // the current id stack.
        if (!ImGui::IsPopupOpen("inks")) ImGui::OpenPopup("inks");
        if (ImGui::BeginPopup("inks")) {
          show_ink_manager(state, w);
          ImGui::EndPopup();
        }
        ImGui::End();
      });
  }
  bool shown(std::string_view name) { return find_widget_rect(window->widget_store(), name).has_value(); }
  void click(std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    ASSERT_TRUE(r) << name;
    // Aims near the left edge at mid height: a rectangle from (10, 40) to (200, 60) is clicked at
    // (16, 50).
    const float x = r->min.x + 6, y = (r->min.y + r->max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    frames();
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const CommandCallRecord& r : *state.command_record) out.push_back(r.id + " " + *json::to_compact(r.params));
    return out;
  }
};

const std::vector<engine::CommandDescriptor>& rows() {
  static const std::vector<engine::CommandDescriptor> table = {
      {std::nullopt, "ink.list", "Inks", {}, "{}", always, list_inks},
      {std::nullopt, "ink.options", "Ink Options", {}, "{}", always, echo},
  };
  return table;
}

TEST(InkManager, RowsSendTheirInkAndAllSpotsDisablesThem) {
  g_inks = parse(R"({"allToProcess": false, "inks": [{"name": "Gold", "process": false}]})");
  InkDriver d(rows());
  d.frames();
  d.click("ink_row_Gold");
  // The row was unticked, so the click sends the opposite value. The exact match also shows that
  // reading the list while drawing leaves no record.
  EXPECT_EQ(d.calls(), (std::vector<std::string>{R"(ink.options {"ink":"Gold","toProcess":true})"}));
  g_inks = parse(R"({"allToProcess": true, "inks": [{"name": "Gold", "process": false}]})");
  // Drops the first click's call, so the checks below see only what follows.
  d.state.command_record->clear();
  d.frames();
  ASSERT_TRUE(d.shown("ink_row_Gold"));
  d.click("ink_row_Gold");
  // The row is still drawn and takes the click, yet sends nothing while all spots go to process.
  EXPECT_TRUE(d.calls().empty());
  d.click("ink_all_to_process");
  EXPECT_EQ(d.calls(), (std::vector<std::string>{R"(ink.options {"allToProcess":false})"}));
}

TEST(InkManager, NoDocumentDrawsNothing) {
  // With an empty table there is no "ink.list" to answer, though the popup itself still opens.
  static const std::vector<engine::CommandDescriptor> none = {};
  InkDriver d(none);
  d.frames();
  EXPECT_FALSE(d.shown("ink_all_to_process"));
}

}  // namespace
}  // namespace qw::desktop
