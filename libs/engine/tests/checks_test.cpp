/*
 * Runs a small command table through an engine to test the availability checks that gate commands,
 * then calls the target and parameter readers directly. Tests that need an engine build it from
 * the one shared table, whose rows pair a check with a handler; execute_command gives either the
 * handler's result or an error carrying the check's reason. What a check sees is set up by adding
 * a document slot and writing straight to its selection. The readers need only a DeclaredView over
 * a JSON object, so most of them are tested without any document.
 */
#include <gtest/gtest.h>

#include "doc_fixture.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {
namespace {
using namespace testing;

// Looks at neither the engine nor the parameters, so an error from a command that uses it comes
// from the engine's checks and not from the handler.
CommandResult ok(Engine&, const engine::DeclaredView&) { return json::Value::object({{"ok", true}}); }

// Gives back the resolved ids in the order the resolver found them, so a test can see exactly
// which objects the handler was handed.
CommandResult move_targets(Engine& e, const engine::DeclaredView& p) {
  auto ids = resolve_target_ids(e, p);
  if (!ids) return fail(ids.error());
  json::Array a;
  for (auto id : *ids) a.emplace_back(id);
  return json::Value(std::move(a));
}

// The objects it moves: `ids` naming objects of the document, or one `id`;
// the other keys are its own.
const ParamDecl kMoveMembers[] = {kIdsParam, kIdParam};
// The move row takes the address of this list, so it has to live as long as the static table does;
// at namespace scope it does.
const ParamList kMove{kMoveMembers, true};

// Built on the first call and shared by the tests after that. The order and number of rows matter:
// NoDocumentOpen expects six descriptions and reads the first two by index.
const CommandTable& shared_check_table() {
  static const std::string_view kFileMenu[] = {"File"};
  // Only `file.open` can run without a document. `transform.move` and `guide.list` share
  // require_selection, but only the move row passes a parameter list, and that is what lets it run
  // on `ids` with nothing selected.
  static const CommandTable table({
      {"Cmd+O", "file.open", "Open\u2026", kFileMenu, "{path | base64}", always_available, ok, true, false},
      {std::nullopt, "document.inspect", "Inspect", {}, "{} \u2192 pages", require_document, ok, false, false},
      {std::nullopt, "transform.move", "Move", {}, "{dx, dy, copy?: bool, ids?, toSpread?}", require_selection,
       move_targets, true, true, {}, &kMove, {.transform_again = true}},
      {std::nullopt, "guide.list", "Guides", {}, "{guides?}", require_selection, ok, false, false},
      {std::nullopt, "text.insert", "Insert", {}, "{text}", require_insertion_point, ok, true, true, {}, nullptr,
       {.joins_typing = true}},
      {std::nullopt, "type.bold", "Bold", {}, "{}", require_text_target, ok, true, true},
  });
  return table;
}

// A swatch name near the one asked for is found past the ASCII white space
// either carries (the vertical tab and form feed too, as names are trimmed
// everywhere else), the brackets and the case; a name it does not reach
// finds none.
TEST(Checks, ANearSwatchNameReadsPastWhiteSpaceBracketsAndCase) {
  // No items are needed: the `[Black]` swatch found below comes with the new document itself.
  const doc::Document d = doc_with_items({});
  // The result is the document's own spelling, not the asked one: "\t[[BLACK]]\r\n" loses its
  // white space and both pairs of brackets, then matches `[Black]` whatever the case.
  for (std::string_view asked : {"black", " [black] ", "\vBlack\f", "\t[[BLACK]]\r\n"})
    EXPECT_EQ(near_swatch_name(d, asked), std::optional<std::string>("[Black]")) << asked;
  // One missing letter is already too far, and a name that trims down to nothing matches nothing.
  for (std::string_view asked : {"blak", "", "\v\f"}) EXPECT_EQ(near_swatch_name(d, asked), std::nullopt) << asked;
}

// With no slot added, the same reason must turn up in two places: in the error of a refused
// command and in that command's description.
TEST(Checks, NoDocumentOpen) {
  Engine e = create_engine(shared_check_table());
  EXPECT_TRUE(execute_command(e, "file.open", json::Value::object({{"path", "a.quirewright"}})));
  auto r = execute_command(e, "document.inspect", json::Value::object({}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "command `document.inspect` is not available right now: no document open");

  // Descriptions follow the order of the rows, so index 0 is `file.open` and index 1 is
  // `document.inspect`.
  auto described = describe_all_commands(e, shared_check_table().rows());
  ASSERT_EQ(described.size(), 6u);
  // Comparing the whole object also shows that an enabled command carries no `disabled_reason`
  // key.
  EXPECT_EQ(command_description_to_json(described[0]),
            json::Value::object({{"enabled", true},
                                 {"id", "file.open"},
                                 {"label", "Open\u2026"},
                                 {"menu", json::Value::array({"File"})},
                                 {"params", "{path | base64}"},
                                 {"shortcut", "Cmd+O"}}));
  json::Value inspect = command_description_to_json(described[1]);
  EXPECT_EQ(inspect["disabled_reason"], json::Value("no document open"));
  EXPECT_EQ(inspect["shortcut"], json::Value());
  EXPECT_EQ(inspect["menu"], json::Value::empty_array());
}

// The selection stays empty throughout, so `transform.move` can get past require_selection only
// through the ids in its parameters.
TEST(Checks, NothingSelectedWaiver) {
  Engine e = create_engine(shared_check_table());
  add_document_slot(e, make_document_slot(doc_with_items({rect_item(3, 0, 0, 1, 1), rect_item(4, 0, 0, 1, 1)}), {}));

  // Object 3 exists, but a single unknown id is enough to refuse the whole call, and the error
  // names that id instead of saying that nothing is selected.
  auto missing = execute_command(e, "transform.move",
                                 json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({3, 999})}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "command `transform.move` is not available right now: no object with id 999");

  // What is no id names no object either.
  auto not_an_id = execute_command(
      e, "transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({4, "x", 3})}}));
  ASSERT_FALSE(not_an_id);
  // The offending value is shown as JSON, so a string keeps its quotes while the number 999 above
  // has none.
  EXPECT_EQ(not_an_id.error().display(), "command `transform.move` is not available right now: no object with id \"x\"");

  auto ran = execute_command(e, "transform.move",
                             json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({4, 3})}}));
  ASSERT_TRUE(ran);
  // The order of the call is kept: 4 comes before 3 although the document holds them the other way
  // round.
  EXPECT_EQ(*ran, json::Value::array({4, 3}));
  // Running on `ids` does not select the objects.
  EXPECT_TRUE(e.slots[0].selection.items.empty());

  // An empty list gives no waiver, and `id` is not looked at then.
  auto empty = execute_command(
      e, "transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::empty_array()}, {"id", 3}}));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "command `transform.move` is not available right now: nothing selected");
  // A command that declares no `ids` naming objects gets no waiver for them.
  auto guides = execute_command(e, "guide.list", json::Value::object({{"ids", json::Value::array({3})}}));
  ASSERT_FALSE(guides);
  // `text` is the bare reason; display() is what puts the command's name in front of it.
  EXPECT_EQ(guides.error().text, "nothing selected");
}

// Takes one slot through four selections: empty, a rectangle, a text frame next to an unknown id,
// and a caret without items.
TEST(Checks, TextChecks) {
  Engine e = create_engine(shared_check_table());
  doc::Document d = doc_with_items({rect_item(1, 0, 0, 1, 1), text_frame_item(2, 50)});
  add_document_slot(e, make_document_slot(std::move(d), {}));
  EXPECT_EQ(require_insertion_point(e), std::optional<std::string>("no text insertion point"));
  e.slots[0].selection.items = {1};
  EXPECT_EQ(require_text_target(e), std::optional<std::string>("select text or a text frame"));
  // Id 99 names no object and is passed over; the text frame 2 is enough for the check.
  e.slots[0].selection.items = {99, 2};
  EXPECT_EQ(require_text_target(e), std::nullopt);
  // The items go first, so that the next results can only come from the caret.
  e.slots[0].selection.items.clear();
  e.slots[0].selection.text = TextCaret{StoryId{50}, 0, 0, std::nullopt, std::nullopt};
  EXPECT_EQ(require_text_target(e), std::nullopt);
  EXPECT_EQ(require_insertion_point(e), std::nullopt);
}

TEST(Checks, ParameterReaders) {
  json::Value p = json::Value::object({
      {"ids", json::Value::array({3, "s", -1, 2.5})},
      {"pt", json::Value::array({1, 2, 3})},
      {"short", json::Value::array({1})},
      {"mixed", json::Value::array({1, "2"})},
      {"obj", json::Value::object({{"x", 1}, {"y", 2}})},
      {"rect", json::Value::array({0, 1, 2, 3.5})},
      {"text", "a\r\nb\rc"},
      {"n", 4},
  });
  Engine e = create_engine(shared_check_table());
  const DeclaredView view(p);
  // Of 3, "s", -1 and 2.5 only the first is a non-negative integer. The resolver drops the others
  // silently, whereas the check ahead of `transform.move` refuses such a call.
  EXPECT_EQ(*resolve_target_ids(e, view), (std::vector<std::uint64_t>{3}));
  const json::Value ids_of_another_type = json::Value::object({{"ids", 5}, {"id", 7}});
  // An `ids` that is no array counts as absent, so `id` is used. Object 7 need not exist: this
  // engine has no document at all.
  EXPECT_EQ(resolve_target_ids(e, DeclaredView(ids_of_another_type)).value(), (std::vector<std::uint64_t>{7}));
  const json::Value none = json::Value::object({});
  // With neither key the resolver turns to the active document, and there is none.
  EXPECT_EQ(resolve_target_ids(e, DeclaredView(none)).error().display(), "no active document");

  EXPECT_EQ(read_point_param(view, "pt"), std::optional<Point>(Point{1, 2}));
  // A point must be an array of numbers: too few elements, a string among them or an {x, y} object
  // all give no value.
  EXPECT_FALSE(read_point_param(view, "short"));
  EXPECT_FALSE(read_point_param(view, "mixed"));
  EXPECT_FALSE(read_point_param(view, "obj"));
  EXPECT_EQ(read_rect_param(view, "rect")->x1, 2);
  // "\r\n" becomes one line feed, not two, and a lone "\r" becomes one as well.
  EXPECT_EQ(read_text_param_normalized(view, "text"), "a\nb\nc");
  // A base that is no object is dropped, leaving an object with just the new field.
  EXPECT_EQ(clone_params_with_field(json::Value::array({1}), "k", 2), json::Value::object({{"k", 2}}));

  // 1.0 is refused although it is whole, as a floating-point number is no integer here. In the
  // object form `kind` is checked before `index`, so {index: 2} is refused for its kind. An
  // explicit null is an error, unlike a key that is left out.
  struct Case {
    json::Value spread;
    std::string error;
  } cases[] = {
      {1.0, "`spread` must be a non-negative integer"},
      {-1, "`spread` must be a non-negative integer"},
      {json::Value::object({{"index", 2}}), "`spread.kind` must be `doc` or `parent`"},
      {json::Value::object({{"kind", "parent"}}), "missing `spread.index`"},
      {json::Value::object({{"kind", "parent"}, {"index", -2}}), "`spread.index` must be a non-negative integer"},
      {nullptr, "`spread` must be a non-negative integer or {kind: doc|parent, index}"},
      {"0", "`spread` must be a non-negative integer or {kind: doc|parent, index}"},
  };
  for (const auto& c : cases) {
    const json::Value call = json::Value::object({{"spread", c.spread}});
    auto r = read_spread_param(DeclaredView(call), "x.y");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `x.y`: " + c.error);
  }
  // Without a `spread` key the first document spread is meant.
  EXPECT_EQ(*read_spread_param(DeclaredView(none), "x"), doc::SpreadRef::doc(0));
  const json::Value parent = json::Value::object({{"spread", json::Value::object({{"kind", "parent"}, {"index", 1}})}});
  EXPECT_EQ(*read_spread_param(DeclaredView(parent), "x"), doc::SpreadRef::parent(1));
}

}  // namespace
}  // namespace qw::engine
