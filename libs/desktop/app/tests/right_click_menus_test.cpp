// The right-click menus of panel rows (layers, styles, page thumbnails,
// swatches) and of panel buttons, each opened by a real secondary click in
// a window without a display: which entries each offers, and what a pick
// of each sends through the command path.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/panels/layers/layers_panel.hpp"
#include "qw/desktop/panels/pages/pages_panel.hpp"
#include "qw/desktop/panels/styles/style_panels.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"
#include "right_click_fixture.hpp"

namespace qw::desktop::testing {
namespace {

using Body = PanelDriver::Body;

// The fixture's button takes a size, while a Body takes just the state and the window, so this
// adapter supplies one; zero in both directions lets the text set the size.
void layers_button(AppState& state, uikit::Window& window) { layers_panel_button(state, window, ImVec2(0, 0)); }

// Ids and parameters are compared as one text, so a changed value, key order or spacing fails a
// case. The expected texts have their keys in alphabetical order, such as "hide" before "id".
std::string text_of(const CommandCallRecord& r) { return r.id + " " + compact(r.params); }

TEST(RightClickMenus, EachEntryOfferedAndWhatItSends) {
  struct Case {
    const char* what;
    Body body;
    // A function rather than a name, because a layer row's name holds the layer's id, which is
    // known once the case's document has been made.
    std::function<std::string(const AppState&)> row;  // right-clicked
    // Both lists may be empty: a case with nothing in `offered` skips the spacing check too and
    // tests just its pick.
    std::vector<std::string> offered, absent;
    std::string entry;  // then clicked ("" for none)
    // Given the state for the same reason as `row`: the layer commands carry ids read from the
    // document.
    std::function<std::vector<std::string>(const AppState&)> sent;
  };
  // A layer with id 5 gives "layers.layer.5". The inner lambda keeps a string_view, so the name
  // passed must outlive the case; the string literals used below do. An unknown name fails in
  // layer_id and gives the row of id 0.
  auto layer_row = [](std::string_view name) {
    return [name](const AppState& s) { return "layers.layer." + std::to_string(layer_id(s, name)); };
  };
  // For rows whose names do not depend on the document; the state is ignored and the name is held
  // by value.
  auto fixed = [](std::string name) { return [name](const AppState&) { return name; }; };
  const Body layers = [](AppState& s, uikit::Window& w) { layers::show_layers_panel(s, w); };
  const Body paragraph_styles = [](AppState& s, uikit::Window& w) { styles::show_style_list_panel(s, w, true); };
  const Body pages = [](AppState& s, uikit::Window& w) { pages::show_pages_panel(s, w); };
  const Body swatches = [](AppState& s, uikit::Window& w) { panels::show_swatches_panel(s, w); };
  const std::vector<Case> cases = {
      {"an inactive layer's Merge sends the active layer first", layers, layer_row("Layer 1"),
       {"layer_menu.Delete Layer", "layer_menu.Move Selection Here", "layer_menu.Merge into Active Layer",
        "layer_menu.Hide Others", "layer_menu.Lock Others", "layer_menu.Show All Layers",
        "layer_menu.Unlock All Layers", "layer_menu.Delete Unused Layers"},
       {},
       "layer_menu.Merge into Active Layer",
       [](const AppState& s) {
         // "Art" is the active layer after fill, so it leads the ids and is also the target,
         // though the click was on "Layer 1". With ids 2 and 1 the text is layer.merge
         // {"ids":[2,1],"into":2}.
         const std::string art = std::to_string(layer_id(s, "Art")), first = std::to_string(layer_id(s, "Layer 1"));
         return std::vector<std::string>{"layer.merge {\"ids\":[" + art + "," + first + "],\"into\":" + art + "}"};
       }},
      {"the active layer offers no Merge; Hide Others hides the rest", layers, layer_row("Art"),
       {"layer_menu.Delete Layer", "layer_menu.Hide Others"},
       {"layer_menu.Merge into Active Layer"},
       "layer_menu.Hide Others",
       [](const AppState& s) {
         // The id sent is that of the layer clicked, the one that stays visible, not those of the
         // layers to hide.
         return std::vector<std::string>{"layer.others {\"hide\":true,\"id\":" + std::to_string(layer_id(s, "Art")) + "}"};
       }},
      {"a style row's Apply", paragraph_styles, fixed("pstyle.Headline"),
       {"style_menu.paragraphStyleOptions", "style_menu.style.paragraph.apply", "style_menu.group",
        "style_menu.deleteParagraphStyle"},
       {"style_menu.style.breakLink"},
       "style_menu.style.paragraph.apply",
       [](const AppState&) { return std::vector<std::string>{"style.paragraph.apply {\"name\":\"Headline\"}"}; }},
      {"a built-in style is edited and applied, but neither grouped nor deleted", paragraph_styles,
       fixed("pstyle.[Basic Paragraph]"),
       {"style_menu.paragraphStyleOptions", "style_menu.style.paragraph.apply"},
       {"style_menu.group", "style_menu.deleteParagraphStyle"},
       "",
       [](const AppState&) { return std::vector<std::string>{}; }},
      {"the first page's Duplicate Spread; a one-page first spread offers neither Delete Spread nor Add to Previous",
       pages, fixed("pages.page.0"),
       {"page_menu.Insert Pages\u2026", "page_menu.Duplicate Spread", "page_menu.Delete Page",
        "page_menu.Apply Parent to Pages", "page_menu.Allow Selected Spread to Shuffle"},
       {"page_menu.Delete Spread", "page_menu.Add to Previous Spread"},
       "page_menu.Duplicate Spread",
       [](const AppState&) { return std::vector<std::string>{"layout.pages.duplicateSpread {\"spread\":0}"}; }},
      {"the ticked shuffle box turns shuffling off", pages, fixed("pages.page.0"),
       {},
       {},
       "page_menu.Allow Selected Spread to Shuffle",
       [](const AppState&) {
         // The command carries the new value, not a request to toggle, so false here also shows
         // that the box was ticked in the document fill makes.
         return std::vector<std::string>{"layout.spreadShuffle {\"allow\":false,\"spread\":0}"};
       }},
      {"a swatch row's Delete Swatch", swatches, fixed("swatch_row:Teal"),
       {"swatch_menu.stroke", "swatch_menu.group", "swatch_menu.newGroup", "swatch_menu.delete"},
       {},
       "swatch_menu.delete",
       [](const AppState&) { return std::vector<std::string>{"swatch.delete {\"name\":\"Teal\"}"}; }},
      {"a swatch row's New Color Group with Swatch", swatches, fixed("swatch_row:Teal"),
       {},
       {},
       "swatch_menu.newGroup",
       [](const AppState&) { return std::vector<std::string>{"swatch.newColorGroup {\"swatches\":[\"Teal\"]}"}; }},
      {"a panel button's Float Panel", layers_button, fixed("button"),
       {"panel_menu.float", "panel_menu.group"},
       {},
       "panel_menu.float",
       [](const AppState&) { return std::vector<std::string>{"window.panel.float {\"panel\":\"layers\"}"}; }},
  };
  for (const Case& c : cases) {
    // Each case has its own window and document, so a layer merged or a swatch deleted by one pick
    // does not reach the next case.
    PanelWindow p(c.body);
    fill(p);
    const std::string row = c.row(p.state);
    // A failed ASSERT leaves the whole test, so the cases after this one do not run; the EXPECTs
    // below let the loop go on.
    ASSERT_TRUE(p.click(row, uikit::MouseButton::right)) << c.what << ": no row " << row;
    p.frame();
    for (const std::string& name : c.offered) EXPECT_TRUE(p.widget(name)) << c.what << ": " << name << " not offered";
    for (const std::string& name : c.absent) EXPECT_FALSE(p.widget(name)) << c.what << ": " << name << " offered";
    // The entries stand a line and the menu spacing apart, as in every
    // menu: a menu opened from rows drawn touching took their zero spacing,
    // so its entries touched and its separators ran through them.
    std::vector<std::pair<std::string, WidgetRect>> entries;
    // Entries that were not drawn have been reported above and are left out here, so the spacing
    // is still measured between those that were.
    for (const std::string& name : c.offered)
      if (std::optional<WidgetRect> r = p.widget(name)) entries.emplace_back(name, *r);
    // `offered` need not follow the menu's order; sorting by top edge makes neighbours in the list
    // neighbours on screen.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second.min.y < b.second.min.y; });
    // With a 13-point font and a spacing of 4 the pitch is 17, and middles must be at least 16.5
    // apart. Entries that touch would be about 13 apart and fail.
    const float pitch = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    auto middle = [](const WidgetRect& r) { return (r.min.y + r.max.y) / 2; };
    // Starting at 1 pairs each entry with the one above it; with none or one there is nothing to
    // compare. Entries not listed, or separators between two listed ones, just widen the distance,
    // which is why this is a lower bound.
    for (std::size_t i = 1; i < entries.size(); ++i)
      EXPECT_GE(middle(entries[i].second) - middle(entries[i - 1].second), pitch - 0.5f)
          << c.what << ": " << entries[i].first << " runs into " << entries[i - 1].first;
    // Counts on fill having taken its own commands with its closing sent() call; otherwise those
    // would show up here as sent by the click.
    EXPECT_TRUE(p.sent().empty()) << c.what << ": the right click itself sent a command";
    // The built-in style's case ends here: it tests what is offered, and its `sent` is not called.
    if (c.entry.empty()) continue;
    const std::vector<std::string> expected = c.sent(p.state);  // read before the pick changes the document
    ASSERT_TRUE(p.click(c.entry)) << c.what << ": no entry " << c.entry;
    std::vector<std::string> got;
    for (const CommandCallRecord& r : p.sent()) got.push_back(text_of(r));
    // The whole list is compared, so an additional command or another order fails as well as a
    // wrong one.
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_FALSE(p.widget(c.entry)) << c.what << ": the menu stayed open after the pick";
  }
}

// Entries that open a dialog run no command: the style's Delete asks
// first, naming the style.
TEST(RightClickMenus, AStylesDeleteOpensItsQuestion) {
  PanelWindow p([](AppState& s, uikit::Window& w) { styles::show_style_list_panel(s, w, true); });
  fill(p);
  ASSERT_TRUE(p.click("pstyle.Headline", uikit::MouseButton::right));
  ASSERT_TRUE(p.click("style_menu.deleteParagraphStyle"));
  // Read before the dialog is looked at: the pick has to change the state alone, with no command
  // recorded on the way.
  EXPECT_TRUE(p.sent().empty());
  // An ASSERT, since the lines below dereference the dialog.
  ASSERT_TRUE(p.state.dialog);
  EXPECT_EQ(p.state.dialog->id, "deleteParagraphStyle");
  // The row clicked reaches the dialog through this field, which tells the question which style is
  // meant.
  EXPECT_EQ(p.state.dialog->fields["name"], json::Value("Headline"));
}

// "Group with" opens its list of the other panels; a pick brings that
// panel forward and puts this one in its group.
TEST(RightClickMenus, APanelButtonsGroupWithMovesItBesideThePanelPicked) {
  PanelWindow p(layers_button);
  docking::install_panel_requests(p.state);
  fill(p);
  ASSERT_TRUE(p.click("button", uikit::MouseButton::right));
  std::optional<WidgetRect> group = p.widget("panel_menu.group");
  ASSERT_TRUE(group);
  // The list of panels opens under a resting pointer, without a click, so the pointer goes to the
  // middle of the entry and one more frame is drawn before the list is searched.
  p.driver.hover(ImVec2((group->min.x + group->max.x) / 2, (group->min.y + group->max.y) / 2));
  p.frame();
  // An absent name proves something just while the list is open; the click on the Pages entry
  // below, which needs that same list, shows that it was.
  EXPECT_FALSE(p.widget("panel_menu.group.layers")) << "a panel is offered to group with itself";
  ASSERT_TRUE(p.click("panel_menu.group.pages"));
  std::vector<std::string> got;
  for (const CommandCallRecord& r : p.sent()) got.push_back(text_of(r));
  // The order matters: the picked panel comes forward first and then serves as the anchor, while
  // "panel" names the one that moves.
  EXPECT_EQ(got, (std::vector<std::string>{"window.panel.activate {\"panel\":\"pages\"}",
                                           "window.panel.move {\"anchor\":\"pages\",\"panel\":\"layers\"}"}));
}

// A panel that cannot be brought forward is not moved into its group:
// the refusal reaches the status line and nothing else is sent.
TEST(RightClickMenus, GroupWithSendsNoMoveWhenThePanelPickedCannotBeBroughtForward) {
  PanelWindow p(layers_button);
  docking::install_panel_requests(p.state);
  fill(p);
  // A copy of the handler, taken before the field is replaced. Calling the field from inside the
  // wrapper would call the wrapper itself without end. It goes in after fill, so the document is
  // made with the usual answers.
  auto answer = p.state.services.try_interface_command;
  p.state.services.try_interface_command = [answer](AppState& s, std::string_view id,
                                                const json::Value& params) -> InterfaceCommandAnswer {
    // Activation alone is refused; a move would still be passed on to the usual handler, so its
    // absence below comes from the menu stopping, not from this wrapper.
    if (id == "window.panel.activate") return std::unexpected<std::string>("the panel cannot be shown");
    return answer(s, id, params);
  };
  ASSERT_TRUE(p.click("button", uikit::MouseButton::right));
  std::optional<WidgetRect> group = p.widget("panel_menu.group");
  ASSERT_TRUE(group);
  p.driver.hover(ImVec2((group->min.x + group->max.x) / 2, (group->min.y + group->max.y) / 2));
  p.frame();
  ASSERT_TRUE(p.click("panel_menu.group.pages"));
  std::vector<std::string> got;
  for (const CommandCallRecord& r : p.sent()) got.push_back(text_of(r));
  // The refused command is still in the record, so a list of one means it was tried and nothing
  // followed.
  EXPECT_EQ(got, (std::vector<std::string>{"window.panel.activate {\"panel\":\"pages\"}"}));
  // The refusal's text arrives unchanged.
  EXPECT_EQ(p.state.last_command_error, "the panel cannot be shown");
}

}  // namespace
}  // namespace qw::desktop::testing
