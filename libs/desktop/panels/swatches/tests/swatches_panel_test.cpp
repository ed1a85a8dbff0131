// The Swatches panel: which rows the list shows under colour groups, the
// kind texts, the tint field's commands, the footer's picked swatch, and
// the panel in a window without a display, clicked.
#include <gtest/gtest.h>

#include "qw/desktop/panels/swatches/swatches_panel.hpp"
#include "qw/desktop/panels/swatches/gradient_panel.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"
#include <imgui_internal.h>

namespace qw::desktop::panels {
namespace {

using color::Swatch;
using json::Value;

// Makes a process red, so tests vary only the name and the two flags, or replace the value
// afterwards.
Swatch rgb(std::string name, bool hidden = false, bool locked = false) {
  Swatch s;
  s.name = std::move(name);
  s.value.value = color::SwatchColor{color::Color::rgb(1, 0, 0), color::ColorType::kProcess};
  s.hidden = hidden;
  s.locked = locked;
  return s;
}

// The list as "name" for a top-level row, "  name" inside a group and
// "[group]" for a header.
std::vector<std::string> shown(const doc::Document& d, std::vector<std::string> closed = {}) {
  std::vector<std::string> out;
  // A group counts as open unless it is named in `closed`, so by default every group shows its
  // members.
  auto open = [&](std::string_view g) { return std::find(closed.begin(), closed.end(), g) == closed.end(); };
  // A line's index points into the groups or into the swatches, depending on its kind, so the kind
  // has to be checked before the index is used.
  for (const SwatchListLine& l : swatch_list_lines(d, open)) {
    if (l.kind == SwatchListLine::Kind::group)
      out.push_back("[" + d.color_groups[l.index].name + "]");
    else
      out.push_back((l.indent > 0 ? "  " : "") + d.swatches[l.index].name);
  }
  return out;
}

TEST(SwatchList, GroupsHiddenSwatchesAndDuplicateNames) {
  doc::Document d;
  // "Lost" is hidden and in no group, so it is in none of the lists below. "Twice" appears two
  // times to show that groups find members by name.
  d.swatches = {rgb("Red"), rgb("Hidden", true), rgb("Twice"), rgb("Twice"), rgb("Grouped"), rgb("Lost", true)};
  d.color_groups = {{"A", {"Grouped", "Hidden", "Missing"}}, {"B", {"Grouped", "Twice"}}, {"Empty", {}}};
  // A hidden swatch shows only inside a group, a swatch of two groups under
  // both, a group shows the first of two same-named swatches, an unknown
  // member nothing.
  EXPECT_EQ(shown(d), (std::vector<std::string>{"Red", "[A]", "  Grouped", "  Hidden", "[B]", "  Grouped", "  Twice",
                                                "[Empty]"}));
  // Closing A removes only the rows under it: "Grouped" stays under B and does not move to the top
  // level, nor does the hidden swatch.
  EXPECT_EQ(shown(d, {"A"}), (std::vector<std::string>{"Red", "[A]", "[B]", "  Grouped", "  Twice", "[Empty]"}));
  // Same-named swatches in no group are both listed.
  d.color_groups.clear();
  // Without groups the two hidden swatches vanish and the former members return to the top level,
  // in document order.
  EXPECT_EQ(shown(d), (std::vector<std::string>{"Red", "Twice", "Twice", "Grouped"}));
}

TEST(SwatchList, KindTexts) {
  Swatch spot = rgb("Spot");
  // std::get throws if the value is of another kind; this works because rgb() stores a
  // SwatchColor. Tints, gradients and none replace the whole value instead.
  std::get<color::SwatchColor>(spot.value.value).color_type = color::ColorType::kSpot;
  Swatch cmyk = rgb("Ink");
  std::get<color::SwatchColor>(cmyk.value.value).color = color::Color::cmyk(0, 1, 0, 0);
  Swatch gray = rgb("Grey");
  std::get<color::SwatchColor>(gray.value.value).color = color::Color::gray(0.5f);
  Swatch tint = rgb("Half");
  // A tint shows its strength, 0.5 as "50%", not the name or kind of the swatch it is based on.
  tint.value.value = color::SwatchTint{"Red", 0.5f};
  Swatch gradient = rgb("Ramp");
  gradient.value.value = color::SwatchGradient{};
  Swatch none = rgb("[None]");
  none.value.value = color::SwatchNone{};
  const std::pair<Swatch, std::string> cases[] = {
      {rgb("Red"), "RGB"}, {spot, "\u25CF RGB"}, {cmyk, "CMYK"}, {gray, "Gray"},
      {tint, "50%"},       {gradient, "Gradient"}, {none, ""},
  };
  for (const auto& [swatch, text] : cases) EXPECT_EQ(swatch_kind_text(swatch, ""), text) << swatch.name;
}

// The field is typed in percent and the command takes a fraction. What is typed is held to 0
// through 100 first, so 150 gives 1.0, -5 gives 0.0 and 40 gives 0.4. Objects have a command for
// each side, text has an attribute for each, and cells nest the stroke's tint in an object.
TEST(SwatchTint, TheFieldClampsAndChoosesItsCommand) {
  using T = PaintTarget;
  struct Case {
    double typed;
    bool stroke;
    PaintTarget target;
    PanelCommand expected;
  };
  const Case cases[] = {
      {150, false, T::objects, {"object.fill", Value::object({{"tint", 1.0}})}},
      {-5, true, T::objects, {"object.stroke", Value::object({{"tint", 0.0}})}},
      {40, false, T::text, {"type.char", Value::object({{"attrs", Value::object({{"fillTint", 0.4}})}})}},
      {40, true, T::text, {"type.char", Value::object({{"attrs", Value::object({{"strokeTint", 0.4}})}})}},
      {40, false, T::cells, {"table.setCell", Value::object({{"tint", 0.4}})}},
      {40, true, T::cells, {"table.setCell", Value::object({{"stroke", Value::object({{"tint", 0.4}})}})}},
  };
  for (const Case& c : cases) EXPECT_EQ(swatch_tint_command(c.typed, c.stroke, c.target), c.expected) << c.typed;
  // NaN passes through a clamp unchanged and JSON cannot hold it, so an empty value is sent.
  EXPECT_EQ(swatch_tint_command(std::nan(""), false, T::objects).params, Value::object({{"tint", Value()}}));
}

// A pick is a document's number and a swatch name. Both must match, and the swatch must still
// exist and be unlocked; otherwise there is nothing to delete.
TEST(SwatchFooter, APickIsDeletedOnlyInItsOwnDocumentAndNeverWhenLocked) {
  doc::Document d;
  d.swatches = {rgb("Red"), rgb("Locked", false, true)};
  EXPECT_EQ(deletable_picked_swatch(d, 7, PickedSwatch{7, "Red"}), "Red");
  EXPECT_EQ(deletable_picked_swatch(d, 8, PickedSwatch{7, "Red"}), std::nullopt);  // another document's Red
  EXPECT_EQ(deletable_picked_swatch(d, 7, PickedSwatch{7, "Locked"}), std::nullopt);
  EXPECT_EQ(deletable_picked_swatch(d, 7, PickedSwatch{7, "Gone"}), std::nullopt);
  EXPECT_EQ(deletable_picked_swatch(d, 7, std::nullopt), std::nullopt);
}

// Each test builds its own document, since they need different swatches, groups and selections.
// After setup a test runs frames until the rows exist, clicks them by name, then reads what was
// sent.
class SwatchesPanelFrame : public ::testing::Test {
 protected:
  // The panel in a 300x900 window of its own, around the real engine, recording.
  testing::PanelWindow panel{[](AppState& s, uikit::Window& w) { show_swatches_panel(s, w); }, 300, 900};
  AppState& state = panel.state;
  std::unique_ptr<uikit::Window>& window = panel.window;
  void frame() { panel.frame(); }
  void click(std::string_view name) { ASSERT_TRUE(panel.click(name)) << name; }
  // Takes the commands sent since the last call; several tests call it just to throw away what
  // came before the step they check.
  std::vector<CommandCallRecord> commands() { return panel.sent(); }
};

TEST_F(SwatchesPanelFrame, ARowClickAppliesTheSwatchToTheFrontSideAndTheFooterDeletesThePick) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  ASSERT_TRUE(run_command_from_gui(state, "swatch.create",
                                   Value::object({{"name", "Mine"}, {"color", Value::array({10, 20, 30})}})));
  ASSERT_TRUE(run_command_from_gui(state, "edit.selectAll", Value::empty_object()));
  // Starts the count after the setup, so the first entry is the one the click sends.
  state.command_record.emplace();
  frame();
  frame();
  click("swatch_row:Mine");
  std::vector<CommandCallRecord> ran = commands();
  // Only the first command is checked, as the click may send more than one.
  ASSERT_FALSE(ran.empty());
  EXPECT_EQ(ran[0].id, "object.fill");
  EXPECT_EQ(ran[0].params, Value::object({{"swatch", "Mine"}}));
  EXPECT_TRUE(ran[0].ok) << ran[0].error;

  // The same row now goes to the stroke: the side in front, not the row, decides the command.
  state.transients.stroke_front = true;
  frame();
  click("swatch_row:Mine");
  ran = commands();
  ASSERT_FALSE(ran.empty());
  EXPECT_EQ(ran[0].id, "object.stroke");

  // The row clicks above also made "Mine" the footer's pick, so nothing else needs to be chosen
  // first.
  click("swatch_delete");
  ran = commands();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].id, "swatch.delete");
  EXPECT_EQ(ran[0].params, Value::object({{"name", "Mine"}}));
  // Forgotten once deleted: a second click deletes nothing.
  click("swatch_delete");
  EXPECT_TRUE(commands().empty());
}

// The delete icon is faded while nothing deletable is picked; a delete
// that fails keeps the pick, so the next click tries the same swatch.
TEST_F(SwatchesPanelFrame, TheDeleteIconFadesWithoutAPickAndAFailedDeleteKeepsIt) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "swatch.create",
                                   Value::object({{"name", "Mine"}, {"color", Value::array({10, 20, 30})}})));
  frame();
  frame();
  // Measures how strongly the icon stands out by summing the red, green and blue differences from
  // the ground over its rect. A faded icon has the same shape but lies nearer the ground, so its
  // sum is smaller.
  auto ink = [&] {
    auto image = window->screenshot(1);
    EXPECT_TRUE(image) << (image ? "" : image.error().message);
    const WidgetRect r = find_widget_rect(window->widget_store(), "swatch_delete").value_or(WidgetRect{});
    // The ink of the icon over the panel's ground: how far its pixels stand
    // from the ground, added up.
    int ink = 0;
    if (image) {
      // Four bytes a pixel, row after row: in an image 300 wide, the pixel at x 2, y 1 starts at
      // byte (300 + 2) * 4 = 1208.
      auto at = [&](int x, int y) { return &image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4]; };
      // The rect's top-left pixel stands for the ground, so the icon's drawing must not reach that
      // corner.
      const std::uint8_t* ground = at(static_cast<int>(r.min.x), static_cast<int>(r.min.y));
      for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
        for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x)
          for (int k = 0; k < 3; ++k) ink += std::abs(at(x, y)[k] - ground[k]);
    }
    return ink;
  };
  const int unpicked = ink();
  click("swatch_row:Mine");
  (void)commands();
  // Draws the icon once more with the pick in place before it is measured.
  frame();
  const int picked = ink();
  // Asks for more than a third extra ink, so small drawing differences do not pass: with 900
  // unpicked, the picked icon needs over 1200. Multiplying first keeps the whole-number division
  // from cutting 4 / 3 down to 1.
  EXPECT_GT(picked, unpicked * 4 / 3) << "the icon is not greyed without a pick: " << unpicked << " vs " << picked;

  bool refuse = true;
  // This hook can answer a command itself. Returning nullopt declines, so other commands, and the
  // delete once `refuse` is off, take their usual way.
  state.services.try_interface_command = [&](AppState&, std::string_view id, const json::Value&) -> InterfaceCommandAnswer {
    if (id == "swatch.delete" && refuse) return Result<json::Value, std::string>(fail(std::string("in use")));
    return std::nullopt;
  };
  click("swatch_delete");
  std::vector<CommandCallRecord> ran = commands();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_FALSE(ran[0].ok);
  // The hook holds `refuse` by reference, so this alone lets the next delete through.
  refuse = false;
  click("swatch_delete");
  ran = commands();
  // The row is not clicked again, so a command here can only come from the pick that was kept.
  ASSERT_EQ(ran.size(), 1u) << "the failed delete forgot its pick";
  EXPECT_EQ(ran[0].params, Value::object({{"name", "Mine"}}));
  EXPECT_TRUE(ran[0].ok) << ran[0].error;
}

// Greyed without a pick, the delete icon says on hover what it waits for,
// where it showed nothing; with a pick it says what it does.
TEST_F(SwatchesPanelFrame, TheGreyedDeleteIconSaysWhyOnHover) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "swatch.create",
                                   Value::object({{"name", "Mine"}, {"color", Value::array({10, 20, 30})}})));
  auto tooltip_shown = [] {
    // Dear ImGui names its tooltip windows with this prefix and keeps windows in the list after
    // they close, so Active is needed to tell a tooltip on screen from an old one.
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::string_view(w->Name).starts_with("##Tooltip") && w->Active) return true;
    return false;
  };
  auto hover_delete = [&] {
    const std::optional<WidgetRect> r = panel.widget("swatch_delete");
    // gtest's ASSERT macros need a function that returns void; this lambda returns a bool, so it
    // uses EXPECT and leaves by hand.
    EXPECT_TRUE(r);
    if (!r) return false;
    panel.driver.hover(ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2));
    return tooltip_shown();
  };
  EXPECT_TRUE(hover_delete()) << "no hover text on the greyed delete icon";
  click("swatch_row:Mine");
  // The click moved the pointer to the row, so the icon is hovered anew. Only the presence of a
  // tooltip is checked, not its words.
  EXPECT_TRUE(hover_delete());
}

TEST_F(SwatchesPanelFrame, APickDoesNotFollowIntoAnotherDocument) {
  // Two documents, each with a swatch of the same name, so a pick matched by name alone would find
  // a swatch in the wrong one. The second is active when the loop ends.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
    ASSERT_TRUE(run_command_from_gui(state, "swatch.create",
                                     Value::object({{"name", "Same"}, {"color", Value::array({10, 20, 30})}})));
  }
  state.command_record.emplace();
  frame();
  frame();
  click("swatch_row:Same");
  commands();
  // Goes back to the first document; the pick was made in the second.
  ASSERT_TRUE(run_command_from_gui(state, "file.activate", Value::object({{"index", 0}})));
  frame();
  // Drops the activation from the record, so the check after the delete click sees only what that
  // click sent.
  commands();
  click("swatch_delete");
  EXPECT_TRUE(commands().empty());
  // Read after the switch, so these are the first document's swatches.
  const auto& swatches = engine::active_slot(state.engine)->document->swatches;
  EXPECT_TRUE(std::any_of(swatches.begin(), swatches.end(), [](const Swatch& s) { return s.name == "Same"; }));
}

TEST_F(SwatchesPanelFrame, AGroupHeaderClosesItsGroupAtOnce) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  ASSERT_TRUE(run_command_from_gui(state, "swatch.create",
                                   Value::object({{"name", "Mine"}, {"color", Value::array({10, 20, 30})}})));
  ASSERT_TRUE(run_command_from_gui(state, "swatch.newColorGroup",
                                   Value::object({{"name", "Group"}, {"swatches", Value::array({"Mine"})}})));
  const auto& groups = engine::active_slot(state.engine)->document->color_groups;
  ASSERT_EQ(groups.size(), 1u);
  // The name is read back from the document, as the header's widget is named after what is stored
  // there. It is a copy, so it does not depend on the document's list later.
  const std::string group = groups[0].name;
  frame();
  frame();
  // Shows that the row was there while the group was open; without it, its absence below would
  // prove nothing.
  EXPECT_TRUE(find_widget_rect(window->widget_store(), "swatch_row:Mine"));
  click("swatch_group:" + group);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "swatch_row:Mine"));
}

// A stop edit in the Gradient panel gives the fill an unnamed gradient of
// its own: the list shows it (every swatch but the unnamed colours), and a
// click on its row gives it to another object.
TEST_F(SwatchesPanelFrame, TheGradientAStopEditMakesIsListedAndApplies) {
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::empty_object()));
  std::vector<std::uint64_t> ids;
  // Two frames side by side: the first gets the gradient, the second is the other object it is
  // applied to later.
  for (double x : {0.0, 100.0}) {
    CommandOutcome made =
        run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({x, 0, x + 50, 50})}}));
    ASSERT_TRUE(made);
    ids.push_back(*(*made)["id"].get_u64());
  }
  // Gives the second frame a colour with no swatch name, so the document also holds an unnamed
  // colour that the list must leave out.
  ASSERT_TRUE(run_command_from_gui(state, "object.color",
                                   Value::object({{"color", "#336699"}, {"ids", Value::array({ids[1]})}})));
  ASSERT_TRUE(run_command_from_gui(state, "selection.set", Value::object({{"ids", Value::array({ids[0]})}})));
  const std::vector<color::GradientStop> stops = {{0, color::Color::rgb(1, 0, 0), 1, 0.5f},
                                                  {1, color::Color::rgb(0, 0, 1), 1, 0.5f}};
  CommandOutcome edited = run_command_from_gui(
      state, "object.gradient", Value::object({{"target", "fill"}, {"stops", gradient_stops_to_json(stops)}}));
  ASSERT_TRUE(edited);
  // The command answers with the name of the swatch it made, which the test needs to find the row.
  const std::string gradient(*(*edited)["swatch"].get_string());
  frame();
  frame();
  for (const Swatch& s : engine::active_slot(state.engine)->document->swatches) {
    // Hidden alone does not keep a swatch out of this list: a hidden gradient is shown, a hidden
    // colour is not.
    const bool unnamed_colour = s.hidden && !std::holds_alternative<color::SwatchGradient>(s.value.value);
    EXPECT_EQ(find_widget_rect(window->widget_store(), "swatch_row:" + s.name).has_value(), !unnamed_colour) << s.name;
  }
  // Moves the selection to the second frame before the click, since a row applies to what is
  // selected.
  ASSERT_TRUE(run_command_from_gui(state, "selection.set", Value::object({{"ids", Value::array({ids[1]})}})));
  state.command_record.emplace();
  frame();
  click("swatch_row:" + gradient);
  const std::vector<CommandCallRecord> ran = commands();
  ASSERT_FALSE(ran.empty());
  EXPECT_EQ(ran[0].params, Value::object({{"swatch", gradient}}));
  EXPECT_TRUE(ran[0].ok) << ran[0].error;
  const auto item = doc::item_by_id(*engine::active_slot(state.engine)->document, ItemId{ids[1]});
  ASSERT_TRUE(item);
  // The item refers to its fill by swatch name, so equal names mean both frames share the one
  // gradient.
  EXPECT_EQ((*item)->fill->swatch, gradient);
}

}  // namespace
}  // namespace qw::desktop::panels
