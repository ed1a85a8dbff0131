/*
 * Checks how docking records are read from JSON and written back. One table sends small texts
 * through the readers by way of read_error and compares the exact error text, with the empty
 * string standing for success. The next test turns actions, layouts and a location into value
 * trees and back, comparing them both as text and as records. The last starts from stored state
 * that is partly unreadable and looks at what the repair leaves and what it reports.
 */
#include <gtest/gtest.h>

#include "docking_test_support.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"

namespace qw::desktop::docking {
namespace {

using namespace testing;

// Picks the reader a table row goes through. Five of them stand for a reader function of their
// own; entry is reached through the node reader.
enum class Reader { layout, node, location, placement, action, entry };

// The error of reading the text, or "" when it reads.
std::string read_error(Reader r, std::string_view text) {
  // The text has to be valid JSON, because parse records a test failure otherwise. The errors
  // compared here come from the record readers, not from the JSON parser.
  json::Value v = parse(text);
  // Generic because each reader returns a result around its own record type. The error is looked
  // at only when the result holds no value.
  auto error_of = [](const auto& res) { return res ? std::string() : res.error().message; };
  switch (r) {
    case Reader::layout: return error_of(layout_from_value(v));
    case Reader::node: return error_of(node_from_value(v));
    case Reader::location: return error_of(location_from_value(v));
    case Reader::placement: return error_of(placement_from_value(v));
    case Reader::action: return error_of(docking_action_from_value(v));
    // The wrapping leaves the message as the entry's own: the text true becomes a stack with the
    // entries [true], and the error still speaks of the boolean, with no path in front.
    case Reader::entry: {
      // A stack entry is read inside a stack.
      return error_of(node_from_value(parse(R"({"Stack":{"entries":[)" + std::string(text) + "]}}")));
    }
  }
  // The six enumerators all return above. No row expects this text, so an enumerator added without
  // a case would show up as a failing row.
  return "?";
}

// Objects and arrays follow different rules. An entry written as an object may leave out height,
// while its array form needs all three elements. A location array may stop after five elements:
// four fail with length 4, five read, and seven fail as too long. Unknown object keys such as
// snapZone are passed over.
TEST(DockingJson, ReaderErrorTexts) {
  // The order of errors is part of what is checked: a bad field is reported before absent ones
  // are. A Split holding just the axis Diagonal also lacks its size and both children, yet the
  // axis is what the error names.
  const struct {
    Reader reader;
    const char* text;
    // Empty when the text reads. Reading checks shape and types, not sense: active 7 in a group of
    // one panel reads without error, and turning such an index down is left to validate_layout.
    const char* error;
  } cases[] = {
      {Reader::layout, R"({"floating":[]})", ""},
      {Reader::layout, R"([null,[]])", ""},
      {Reader::layout, R"({})", "missing field `floating`"},
      {Reader::layout, R"({"root":null,"floating":[],"snapZone":4})", ""},
      {Reader::layout, R"([null])", "invalid length 1, expected struct Rodove with 2 elements"},
      {Reader::layout, R"(5)", "invalid type: integer `5`, expected struct Rodove"},
      {Reader::layout, R"({"root":{"Tabs":{"panels":["properties","pages"],"active":1.0}},"floating":[]})",
       "invalid type: floating point `1.0`, expected usize"},
      {Reader::layout, R"({"root":{"Tabs":{"panels":["pages"],"active":-1}},"floating":[]})",
       "invalid value: integer `-1`, expected usize"},
      {Reader::layout, R"({"root":{"Tabs":{"panels":["pages"],"active":7}},"floating":[]})", ""},
      {Reader::layout, R"({"floating":[{"panels":["a"],"active":0,"rect":[1,2,3]}]})",
       "invalid length 3, expected an array of length 4"},
      {Reader::layout, R"({"floating":[{"panels":["a"],"active":0,"rect":[1,2,3,4,5]}]})",
       "invalid length 5, expected fewer elements in array"},
      {Reader::layout, R"({"floating":[{"panels":["a"],"active":0,"rect":[1,2,null,4]}]})",
       "invalid type: null, expected f32"},
      {Reader::layout, R"({"floating":[{"panels":["a"],"active":0,"rect":{}}]})",
       "invalid type: map, expected an array of length 4"},
      {Reader::layout, R"({"floating":[["a"]]})", "invalid type: string \"a\", expected a sequence"},
      {Reader::layout, R"({"floating":[[["a"],0]]})", "invalid length 2, expected struct Floating with 3 elements"},
      {Reader::node, R"("Tabs")", "invalid type: unit variant, expected struct variant"},
      {Reader::node, R"({"Tabs":{"panels":[],"active":0},"Stack":{"entries":[]}})",
       "invalid value: map, expected map with a single key"},
      {Reader::node, R"({})", "invalid value: map, expected map with a single key"},
      {Reader::node, R"({"Grid":{}})", "unknown variant `Grid`, expected one of `Split`, `Tabs`, `Stack`"},
      {Reader::node, R"(3)", "invalid type: integer `3`, expected string or map"},
      {Reader::node, R"({"Tabs":[["pages"],0]})", "invalid type: sequence, expected struct variant"},
      {Reader::node, R"({"Tabs":{"panels":["pages"]}})", "missing field `active`"},
      {Reader::node, R"({"Split":{"axis":"Diagonal"}})",
       "unknown variant `Diagonal`, expected `Horizontal` or `Vertical`"},
      {Reader::node, R"({"Split":{"axis":"Horizontal","size":"Ratio"}})",
       "invalid type: unit variant, expected newtype variant"},
      {Reader::node, R"({"Split":{"axis":{"Horizontal":1}}})", "invalid type: integer `1`, expected unit"},
      {Reader::entry, R"({"panel":"layers","open":true})", ""},
      {Reader::entry, R"({"panel":"layers","open":true,"height":null,"extra":[1]})", ""},
      {Reader::entry, R"({"panel":"layers"})", "missing field `open`"},
      {Reader::entry, R"({})", "missing field `panel`"},
      {Reader::entry, R"(["layers",true,240])", ""},
      {Reader::entry, R"(["layers",true])", "invalid length 2, expected struct StackEntry with 3 elements"},
      {Reader::entry, R"(["layers",true,240,1])", "invalid length 4, expected fewer elements in array"},
      {Reader::entry, R"(true)", "invalid type: boolean `true`, expected struct StackEntry"},
      {Reader::location, R"({"placement":{"Split":"Left"}})", ""},
      {Reader::location, R"({"placement":"Tab"})", "invalid type: unit variant, expected struct variant"},
      {Reader::location, R"({"placement":{"Tab":{}}})", ""},
      {Reader::location, R"([null,null,{"Tab":{}},null,null])", ""},
      {Reader::location, R"([null,null,{"Tab":{}},null])", "invalid length 4, expected struct Location with 6 elements"},
      {Reader::location, R"([null,null,{"Tab":{}},null,null,[],1])", "invalid length 7, expected fewer elements in array"},
      {Reader::location, R"({"placement":{"Tab":{}},"stack":[true]})", "invalid length 1, expected a tuple of size 2"},
      {Reader::location, R"({"placement":{"Tab":{}},"stack":[true,1,2]})",
       "invalid length 3, expected fewer elements in array"},
      {Reader::location, R"({"placement":{"Tab":{}},"stack":true})", "invalid type: boolean `true`, expected a tuple of size 2"},
      {Reader::location, R"({})", "missing field `placement`"},
      {Reader::placement, R"({"Split":{"Center":null}})", ""},
      {Reader::placement, R"({"Split":{"Middle":null}})",
       "unknown variant `Middle`, expected one of `Center`, `Left`, `Right`, `Top`, `Bottom`"},
      {Reader::placement, R"({"Split":{"Center":1}})", "invalid type: integer `1`, expected unit"},
      {Reader::placement, R"({"Split":5})", "invalid type: integer `5`, expected string or map"},
      {Reader::placement, R"("Split")", "invalid type: unit variant, expected newtype variant"},
      {Reader::placement, R"({"Grid":null})", "unknown variant `Grid`, expected `Tab` or `Split`"},
      {Reader::placement, R"({"Split":"left"})",
       "unknown variant `left`, expected one of `Center`, `Left`, `Right`, `Top`, `Bottom`"},
      {Reader::action, R"({"Close":{"panel":"layers"}})", ""},
      {Reader::action, R"("Close")", "invalid type: unit variant, expected struct variant"},
      {Reader::action, R"({"Close":{}})", "missing field `panel`"},
      {Reader::action, R"({"Move":{"panel":"layers","anchor":"pages"}})", "missing field `placement`"},
      {Reader::action, R"({"Move":{}})", "missing field `panel`"},
      {Reader::action, R"({"Move":{"panel":"layers","anchor":null,"placement":{"Split":"Left"}}})",
       "invalid type: null, expected a string"},
      {Reader::action, R"({"ResizeSplit":{"path":[0],"size":{"Ratio":0.5}}})", "invalid type: integer `0`, expected a boolean"},
      {Reader::action, R"({"Float":{"panel":"layers","rect":[400,140]}})", "invalid length 2, expected an array of length 4"},
      {Reader::action, R"({"SetStackOpen":{"panel":"layers"}})", "missing field `open`"},
      {Reader::action, R"({"ResizeStack":{"panel":"layers"}})", ""},
      {Reader::action, R"({"Dock":{"panel":"layers"}})",
       "unknown variant `Dock`, expected one of `Move`, `Float`, `Close`, `Activate`, `Open`, `OpenAt`, "
       "`MoveFloating`, `ResizeSplit`, `SetStackOpen`, `ResizeStack`"},
      {Reader::action, R"({"Close":{"panel":"pages"},"Open":{"panel":"pages"}})",
       "invalid value: map, expected map with a single key"},
      {Reader::action, R"([1])", "invalid type: sequence, expected string or map"},
  };
  // The left side is a std::string, so the contents are compared and not the pointers. The row's
  // text is printed to tell failing rows apart.
  for (const auto& c : cases) EXPECT_EQ(read_error(c.reader, c.text), c.error) << c.text;
}

TEST(DockingJson, ActionsAndLayoutsRoundTrip) {
  // Each text spells out what the writer puts out: optional fields appear as null, and 32-bit
  // numbers carry a fraction, 400.0 rather than 400. Key order is free, because text_of puts both
  // sides in byte order.
  const char* actions[] = {
      R"({"Move":{"panel":"layers","anchor":"pages","placement":{"Tab":{"before":"info"}}}})",
      R"({"Float":{"panel":"layers","rect":[400.0,140.0,300.0,400.0]}})",
      R"({"Close":{"panel":"layers"}})",
      R"({"Activate":{"panel":"layers"}})",
      R"({"Open":{"panel":"layers","anchor":null}})",
      R"({"OpenAt":{"panel":"layers","anchor":"pages","placement":{"Split":"Bottom"}}})",
      R"({"MoveFloating":{"panel":"layers","rect":[1.5,2.0,3.0,4.0]}})",
      R"({"ResizeSplit":{"path":[true,false],"size":{"FixedSecond":280.0}}})",
      R"({"SetStackOpen":{"panel":"layers","open":false}})",
      R"({"ResizeStack":{"panel":"layers","height":null}})",
  };
  for (const char* text : actions) {
    DockingAction a = action_of(text);
    // Catches a field lost on reading. The check after it could not, since both of its sides would
    // have lost the same field.
    EXPECT_EQ(text_of(docking_action_to_value(a)), text_of(parse(text))) << text;
    EXPECT_EQ(action_of(text_of(docking_action_to_value(a))), a) << text;
  }
  // An absent anchor reads the same as a null one.
  EXPECT_EQ(action_of(R"({"Open":{"panel":"layers"}})"), action_of(R"({"Open":{"panel":"layers","anchor":null}})"));

  // Sizes are plain integers here, such as 280 and 100, which the reader takes for 32-bit floats.
  // The round trip is therefore compared as layouts and not against this text.
  const std::string whole =
      R"({"root":{"Split":{"axis":"Horizontal","size":{"FixedSecond":280},"first":{"Tabs":{"panels":["pages"],"active":0}},)"
      R"("second":{"Stack":{"entries":[{"panel":"properties","open":true,"height":null}]}}}},)"
      R"("floating":[{"panels":["swatches"],"active":0,"rect":[100,120,260,300]}]})";
  DockLayout l = layout(whole);
  EXPECT_EQ(layout(text_of(l)), l);
  // The value tree lists keys in byte order: "floating" before "root".
  EXPECT_EQ(text_of(DockLayout{}), R"({"floating":[],"root":null})");

  // Replies widen 32-bit numbers; the file form keeps their shortest text.
  DockLayout ratio = layout(docked(hsplit(tabs(R"("a")"), tabs(R"("b")"), R"({"Ratio":0.3})")));
  // 0.3 has no exact binary form. The nearest 32-bit float, widened to 64 bits, prints as
  // 0.30000001192092896, while the file form prints just the digits that lead back to the same
  // float.
  const json::Value reply = layout_to_value(ratio, NumberForm::Reply);
  const json::Value file = layout_to_value(ratio, NumberForm::File);
  EXPECT_NE(text_of(reply).find("0.30000001192092896"), std::string::npos);
  // The closing brace belongs to the search: it shows that no digit follows the 3. A search for
  // 0.3 alone would match the reply text too.
  EXPECT_NE(text_of(file).find("0.3}"), std::string::npos);
  // Both forms narrow to the same 32-bit float, so a layout read from a reply equals one read from
  // a file.
  EXPECT_EQ(layout_from_value(reply).value(), ratio);
  EXPECT_EQ(layout_from_value(file).value(), ratio);

  // floating and size stay unset here and have to come out as null, not be left out.
  Location at;
  at.anchor = "pages";
  at.placement = Placement::split(Zone::Left);
  // Written as an array of exactly two, the length the reader insists on in the table above.
  at.stack = std::pair{false, std::optional<float>(240)};
  at.sibling = {"pages"};
  EXPECT_EQ(text_of(location_to_value(at)),
            R"({"anchor":"pages","floating":null,"placement":{"Split":"Left"},"sibling":["pages"],"size":null,)"
            R"("stack":[false,240.0]})");
  EXPECT_EQ(location_from_value(location_to_value(at)).value(), at);
}

TEST(DockingJson, UnreadableDockingStateIsDroppedAlone) {
  // docking is a number where a layout belongs, and dockingHidden holds one readable location and
  // one bad one. rulers is there to show that other settings are not touched.
  json::Value state = parse(R"({"rulers":false,"docking":5,"dockingHidden":{"pages":{"placement":{"Tab":{}}},)"
                            R"("layers":{"placement":"Tab"}}})");
  std::vector<std::string> dropped;
  // The docking entry goes as a whole, but dockingHidden loses just its layers key. pages keeps
  // its short form; reading it and writing it back would have added nulls for anchor, floating and
  // size.
  repair_stored_docking_entries(state, &dropped);
  // What reads stays exactly as it was written.
  EXPECT_EQ(text_of(state), R"({"dockingHidden":{"pages":{"placement":{"Tab":{}}}},"rulers":false})");
  // Each report is the key, followed for a hidden panel by a dot and its id, and then the reader's
  // own error text as in the table above.
  EXPECT_EQ(dropped, (std::vector<std::string>{
                         "docking: invalid type: integer `5`, expected struct Rodove",
                         "dockingHidden.layers: invalid type: unit variant, expected struct variant"}));
  // A null docking stays, while a null dockingHidden is removed. The list of reports may be left
  // out.
  json::Value nulls = parse(R"({"docking":null,"dockingHidden":null})");
  repair_stored_docking_entries(nulls);
  EXPECT_EQ(text_of(nulls), R"({"docking":null})");
}

}  // namespace
}  // namespace qw::desktop::docking
