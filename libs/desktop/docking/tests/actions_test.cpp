/*
 * Feeds docking actions to layouts, both written as JSON text, and compares either the resulting
 * layout or the refusal error. Three tests are tables of rows that all pass through run(), which
 * parses a new layout for each row, so rows don't affect one another and their order is free. The
 * remaining tests build what a row can't express: a split tree 63 levels deep, a layout that is
 * invalid from the start, and a callback that answers permission questions.
 */
#include <gtest/gtest.h>

#include "docking_test_support.hpp"
#include "qw/desktop/docking/actions.hpp"

namespace qw::desktop::docking {
namespace {

using namespace testing;

// An action on a layout: the layout it gives, or the error with the layout
// unchanged.
struct ActionCase {
  // Printed with each failed expectation, and the only thing that tells which row of a table
  // failed.
  const char* name;
  std::string before;
  std::string action;
  std::string after;  // empty: the error below
  // Left out by rows that expect success, and not looked at when `after` is set. A row with an
  // empty `after` and no error would demand an action that succeeds and changes nothing.
  std::optional<DockingError> error = std::nullopt;
};

// Uses EXPECT rather than ASSERT, so a failing row still reports its other mismatch and the loop
// goes on to the next row.
void run(const ActionCase& c) {
  DockLayout l = layout(c.before);
  // Must be copied before the action, which edits `l` in place; afterwards nothing would be left
  // to compare a refusal with.
  const DockLayout original = l;
  auto e = apply_docking_action(l, action_of(c.action));
  if (c.after.empty()) {
    EXPECT_EQ(e, c.error) << c.name;
    EXPECT_EQ(l, original) << c.name << ": a refused action changed the layout";
  } else {
    // The error text is read only when there is an error, since dereferencing an empty optional is
    // undefined.
    EXPECT_EQ(e, std::nullopt) << c.name << ": " << (e ? docking_error_text(*e) : "");
    // Compared as text, with the expected side put through normal() first instead of being taken
    // as the row spells it.
    EXPECT_EQ(text_of(l), normal(c.after)) << c.name;
  }
}

// The last argument is the index of the active tab, here 1, "pages". Taking "pages" out leaves
// index 1, so "layers" becomes active; taking "properties" out moves the index to 0, so "pages"
// stays active.
const std::string kThree = tabs(R"("properties","pages","layers")", 1);
// One entry is collapsed with a stored height, the other open without one, so a row can tell
// whether a move carried both values along or reset them.
const std::string kStack =
    R"({"Stack":{"entries":[{"panel":"swatches","open":false,"height":120},{"panel":"color","open":true}]}})";

// A panel that lands in a tab group becomes its active tab. "Tab" without "before" appends at the
// end of the group whichever tab is the anchor, while "Center" inserts right after the anchor:
// "pages" dropped on "info" in info, links gives info, pages, links.
TEST(DockingActions, Move) {
  // A panel placed before itself is accepted, changing nothing, only if the anchor is in its own
  // group. "before" must otherwise name a tab of the anchor's group. Floating groups take tabs but
  // no edge splits, and an edge of a stack entry splits off the whole stack, not the entry.
  const ActionCase cases[] = {
      {"onto itself", docked(kThree), R"({"Move":{"panel":"pages","anchor":"pages","placement":{"Tab":{}}}})", "",
       DockingError::PlacementUnsupported},
      {"before itself in its own group", docked(kThree),
       R"({"Move":{"panel":"pages","anchor":"layers","placement":{"Tab":{"before":"pages"}}}})", docked(kThree)},
      {"before itself elsewhere", docked(hsplit(kThree, tabs(R"("info")"))),
       R"({"Move":{"panel":"pages","anchor":"info","placement":{"Tab":{"before":"pages"}}}})", "",
       DockingError::PlacementUnsupported},
      {"before a tab of another group", docked(hsplit(kThree, tabs(R"("info")"))),
       R"({"Move":{"panel":"layers","anchor":"info","placement":{"Tab":{"before":"pages"}}}})", "",
       DockingError::DestinationMissing},
      {"anchor missing", docked(kThree), R"({"Move":{"panel":"pages","anchor":"info","placement":{"Tab":{}}}})", "",
       DockingError::DestinationMissing},
      {"panel missing", docked(kThree), R"({"Move":{"panel":"info","anchor":"pages","placement":{"Tab":{}}}})", "",
       DockingError::PanelNotFound},
      {"within a group, before a tab", docked(kThree),
       R"({"Move":{"panel":"layers","anchor":"pages","placement":{"Tab":{"before":"properties"}}}})",
       docked(tabs(R"("layers","properties","pages")", 0))},
      {"center goes right after the anchor", docked(hsplit(kThree, tabs(R"("info","links")", 1))),
       R"({"Move":{"panel":"pages","anchor":"info","placement":{"Split":"Center"}}})",
       docked(hsplit(tabs(R"("properties","layers")", 1), tabs(R"("info","pages","links")", 1)))},
      {"the last tab out removes its group and collapses the split", docked(hsplit(kThree, tabs(R"("info")"))),
       R"({"Move":{"panel":"info","anchor":"pages","placement":{"Tab":{}}}})",
       docked(tabs(R"("properties","pages","layers","info")", 3))},
      {"left edge of a stack wraps the whole stack", docked(hsplit(kThree, kStack)),
       R"({"Move":{"panel":"pages","anchor":"color","placement":{"Split":"Left"}}})",
       docked(hsplit(tabs(R"("properties","layers")", 1), hsplit(tabs(R"("pages")"), kStack)))},
      {"bottom edge splits vertically, newcomer second", docked(kThree),
       R"({"Move":{"panel":"layers","anchor":"pages","placement":{"Split":"Bottom"}}})",
       docked(vsplit(tabs(R"("properties","pages")", 1), tabs(R"("layers")")))},
      {"an edge of a floating group", docked(kThree, group(R"("info")")),
       R"({"Move":{"panel":"pages","anchor":"info","placement":{"Split":"Left"}}})", "",
       DockingError::PlacementUnsupported},
      {"between stacks keeps open and height", docked(hsplit(kStack, R"({"Stack":{"entries":[{"panel":"links","open":true}]}})")),
       R"({"Move":{"panel":"swatches","anchor":"links","placement":{"Tab":{}}}})",
       docked(hsplit(R"({"Stack":{"entries":[{"panel":"color","open":true}]}})",
                     R"({"Stack":{"entries":[{"panel":"links","open":true},{"panel":"swatches","open":false,"height":120}]}})"))},
      {"into a tab group drops open and height", docked(hsplit(kStack, tabs(R"("links")"))),
       R"({"Move":{"panel":"swatches","anchor":"links","placement":{"Tab":{}}}})",
       docked(hsplit(R"({"Stack":{"entries":[{"panel":"color","open":true}]}})", tabs(R"("links","swatches")", 1)))},
      {"into a floating group", docked(kThree, group(R"("info")")),
       R"({"Move":{"panel":"layers","anchor":"info","placement":{"Tab":{}}}})",
       docked(tabs(R"("properties","pages")", 1), group(R"("info","layers")", 1))},
  };
  for (const auto& c : cases) run(c);
}

// Opening without an anchor works only in an empty dock or for a panel already present, whose
// collapsed entry unfolds with its height of 120 kept. Beside an existing tree it gives
// DestinationMissing, as no group is picked by default.
TEST(DockingActions, FloatCloseActivateOpen) {
  // The third number of a rectangle is not a right edge: [400,140,300,400] is accepted, though 300
  // is less than 400, and a zero there is InvalidGeometry. Floating a panel that is alone in its
  // floating group puts that group last in the list with the new rectangle.
  const ActionCase cases[] = {
      {"float from the tree", docked(kThree), R"({"Float":{"panel":"pages","rect":[400,140,300,400]}})",
       docked(tabs(R"("properties","layers")", 1), group(R"("pages")", 0, "[400,140,300,400]"))},
      {"float the only panel of a floating group moves it last",
       docked(kThree, group(R"("info")") + "," + group(R"("links")")),
       R"({"Float":{"panel":"info","rect":[1,2,3,4]}})",
       docked(kThree, group(R"("links")") + "," + group(R"("info")", 0, "[1,2,3,4]"))},
      {"float with a bad rectangle", docked(kThree), R"({"Float":{"panel":"pages","rect":[0,0,0,10]}})", "",
       DockingError::InvalidGeometry},
      {"close the active middle tab", docked(kThree), R"({"Close":{"panel":"pages"}})",
       docked(tabs(R"("properties","layers")", 1))},
      {"close a tab that is not shown", docked(kThree), R"({"Close":{"panel":"properties"}})",
       docked(tabs(R"("pages","layers")", 0))},
      {"close the last panel", docked(tabs(R"("pages")")), R"({"Close":{"panel":"pages"}})", docked("null")},
      {"close a missing panel", docked(kThree), R"({"Close":{"panel":"info"}})", "", DockingError::PanelNotFound},
      {"activate a floating tab", docked("null", group(R"("a","b")")), R"({"Activate":{"panel":"b"}})",
       docked("null", group(R"("a","b")", 1))},
      {"activate a missing panel", docked(kThree), R"({"Activate":{"panel":"x"}})", "", DockingError::PanelNotFound},
      {"open a collapsed stack entry", docked(kStack), R"({"Open":{"panel":"swatches"}})",
       docked(R"({"Stack":{"entries":[{"panel":"swatches","open":true,"height":120},{"panel":"color","open":true}]}})")},
      {"open without anchor into an empty dock", docked("null"), R"({"Open":{"panel":"pages"}})",
       docked(tabs(R"("pages")"))},
      {"open without anchor beside a tree", docked(kThree), R"({"Open":{"panel":"info"}})", "",
       DockingError::DestinationMissing},
      {"open beside an anchor", docked(kThree), R"({"Open":{"panel":"info","anchor":"layers"}})",
       docked(tabs(R"("properties","pages","layers","info")", 3))},
      {"open at an edge", docked(kThree),
       R"({"OpenAt":{"panel":"info","anchor":"pages","placement":{"Split":"Top"}}})",
       docked(vsplit(tabs(R"("info")"), kThree))},
      {"open at, already present, is a move", docked(hsplit(kThree, tabs(R"("info")"))),
       R"({"OpenAt":{"panel":"info","anchor":"pages","placement":{"Tab":{"before":"properties"}}}})",
       docked(tabs(R"("info","properties","pages","layers")", 0))},
      {"open at, before a tab of another group", docked(hsplit(kThree, tabs(R"("info")"))),
       R"({"OpenAt":{"panel":"links","anchor":"info","placement":{"Tab":{"before":"pages"}}}})", "",
       DockingError::DestinationMissing},
  };
  for (const auto& c : cases) run(c);
}

TEST(DockingActions, FloatingSplitsAndStacks) {
  // "a" above "b" on the left, "c" on the right, "f" floating. In a split path false steps to the
  // first child and true to the second: [] is the root, [false] the split of "a" and "b", and
  // [true,false] fails because it would have to pass through the group of "c".
  const std::string split = docked(hsplit(vsplit(tabs(R"("a")"), tabs(R"("b")")), tabs(R"("c")")), group(R"("f")"));
  // A panel of the wrong kind is reported as PanelNotFound, even though it is in the layout: a
  // docked one for MoveFloating, a tabbed one for SetStackOpen. ResizeStack without a height
  // clears the stored one, whereas a negative height is refused. Every entry of a stack may be
  // collapsed at once.
  const ActionCase cases[] = {
      {"move a floating window", split, R"({"MoveFloating":{"panel":"f","rect":[5,6,7,8]}})",
       docked(hsplit(vsplit(tabs(R"("a")"), tabs(R"("b")")), tabs(R"("c")")), group(R"("f")", 0, "[5,6,7,8]"))},
      {"move a docked panel's window", split, R"({"MoveFloating":{"panel":"a","rect":[5,6,7,8]}})", "",
       DockingError::PanelNotFound},
      {"resize the root", split, R"({"ResizeSplit":{"path":[],"size":{"FixedFirst":280}}})",
       docked(hsplit(vsplit(tabs(R"("a")"), tabs(R"("b")")), tabs(R"("c")"), R"({"FixedFirst":280})"),
              group(R"("f")"))},
      {"resize an inner split", split, R"({"ResizeSplit":{"path":[false],"size":{"Ratio":0.25}}})",
       docked(hsplit(vsplit(tabs(R"("a")"), tabs(R"("b")"), R"({"Ratio":0.25})"), tabs(R"("c")")),
              group(R"("f")"))},
      {"a path through a group", split, R"({"ResizeSplit":{"path":[true,false],"size":{"Ratio":0.25}}})", "",
       DockingError::DestinationMissing},
      {"a ratio above one", split, R"({"ResizeSplit":{"path":[],"size":{"Ratio":1.5}}})", "",
       DockingError::InvalidGeometry},
      {"stack open in a tab group", split, R"({"SetStackOpen":{"panel":"a","open":false}})", "",
       DockingError::PanelNotFound},
      {"collapse a stack entry", docked(kStack), R"({"SetStackOpen":{"panel":"color","open":false}})",
       docked(R"({"Stack":{"entries":[{"panel":"swatches","open":false,"height":120},{"panel":"color","open":false}]}})")},
      {"stack height cleared", docked(kStack), R"({"ResizeStack":{"panel":"swatches"}})",
       docked(R"({"Stack":{"entries":[{"panel":"swatches","open":false},{"panel":"color","open":true}]}})")},
      {"stack height negative", docked(kStack), R"({"ResizeStack":{"panel":"swatches","height":-1}})", "",
       DockingError::InvalidGeometry},
  };
  for (const auto& c : cases) run(c);
}

TEST(DockingActions, SplitPathsUpTo63Steps) {
  Node n = Node::tabs({"leaf"});
  // Each turn makes the tree so far the first child of a new split, so "leaf" ends 63 steps down,
  // beside "p0", with "p62" directly under the root. The numbered names keep the panels distinct,
  // as a repeated one would make the layout invalid.
  for (int i = 0; i < 63; ++i)
    n = Node::split(SplitAxis::Horizontal, SplitSize{}, std::move(n), Node::tabs({"p" + std::to_string(i)}));
  DockLayout l;
  l.root = std::move(n);
  // 63 steps down the first children reach the leaf group, not a split.
  EXPECT_EQ(apply_docking_action(l, action::ResizeSplit{std::vector<bool>(63, false), SplitSize::ratio(0.3f)}),
            DockingError::DestinationMissing);
  // 62 steps stop at the innermost split, the one holding "leaf" and "p0", so there is a size to
  // set.
  EXPECT_EQ(apply_docking_action(l, action::ResizeSplit{std::vector<bool>(62, false), SplitSize::ratio(0.3f)}),
            std::nullopt);
  // This path would run into the leaf group as well, yet the error is LimitExceeded, not
  // DestinationMissing: its length alone decides.
  EXPECT_EQ(apply_docking_action(l, action::ResizeSplit{std::vector<bool>(64, false), SplitSize::ratio(0.3f)}),
            DockingError::LimitExceeded);
}

TEST(DockingActions, ABrokenLayoutRefusesEveryActionAndPermissionsAreAsked) {
  // "pages" is listed twice. Activating it would be a valid request in a sound layout, so the
  // error comes from the layout and not from the action.
  DockLayout broken = layout(docked(tabs(R"("pages","pages")")));
  EXPECT_EQ(apply_docking_action(broken, action::Activate{"pages"}), DockingError::DuplicatePanel);

  DockLayout l = layout(docked(kThree));
  std::vector<std::string> asked;
  // Records each panel it is asked about, in order, and lets all but "properties" take tabs.
  auto no_tabs = [&](std::string_view panel) {
    asked.emplace_back(panel);
    PanelPermissions p;
    p.accepts_tabs = panel != "properties";
    return p;
  };
  // Joining as a tab needs the anchor's consent, and "properties" refuses.
  EXPECT_EQ(apply_docking_action_checked(l, action::Move{"layers", "properties", Placement::tab()}, no_tabs),
            DockingError::NotPermitted);
  // The moved panel is asked about first, then the anchor. `asked` is not cleared, so this check
  // has to come before the next move, whose questions would go into the same list.
  EXPECT_EQ(asked, (std::vector<std::string>{"layers", "properties"}));
  // An edge split does not ask whether the anchor takes tabs.
  EXPECT_EQ(apply_docking_action_checked(l, action::Move{"layers", "properties", Placement::split(Zone::Left)},
                                         no_tabs),
            std::nullopt);
}

}  // namespace
}  // namespace qw::desktop::docking
