// Buttons and form fields through the engine: actions, generated and given
// field names, field settings, clearing and the two listings.
#include "object_test_support.hpp"
#include "qw/commands/object/button_commands.hpp"
#include "qw/doc/interactive_json.hpp"

namespace qw::commands {
namespace {

using testing::Fixture;

// Builds the command table on the first call and keeps it for the rest of the run, so the
// reference handed out stays valid for every fixture. The object commands are included because
// these tests also group frames.
const engine::CommandTable& buttons_table() {
  static const engine::GroupBuilder groups[] = {object_commands, buttons_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// The base fixture sets up the document and engine. This one then swaps in a context made from the
// wider table, so the button and form commands can be run on the same document.
struct ButtonsFixture : Fixture {
  ButtonsFixture() { engine.context = engine::create_engine(buttons_table()).context; }
  // Makes a 10 pt square at the top of the page and returns the plain id, ready for formatting
  // into JSON. Callers step x by 20, which keeps the frames apart.
  std::uint64_t frame(double x) { return rect({x, 0, x + 10, 10}).value; }
  // Looks the item up in the current document. The tests call it again after each command instead
  // of holding on to the reference, because an edit may replace the item.
  const doc::Item& at(std::uint64_t id) { return item(ItemId(id)); }
};

// Builds the refusal text for bad parameters. An id that names no object is refused with a
// different sentence, which the tests write out in full.
std::string err(std::string_view id, std::string_view message) {
  return fmt::format("invalid parameters for `{}`: {}", id, message);
}

TEST(ButtonSet, ActionsAndRefusals) {
  ButtonsFixture f;
  const std::uint64_t a = f.frame(0), b = f.frame(20);
  struct Case {
    std::string params;
    std::string answer;
    const char* action;  // a's stored action afterwards, as JSON; nullptr: none
  };
  // The cases run in order on the same frame, so their order matters. The third leaves the action
  // out after a page action was stored and must store `goToNextPage`: the default replaces the old
  // action. The accepted cases end with `previousPage`, which the refused ones must leave in place
  // for the listing further down.
  const Case cases[] = {
      {fmt::format(R"({{"ids":[{}],"action":"nextPage"}})", a), R"({"buttons":1})", R"({"kind":"goToNextPage"})"},
      {fmt::format(R"({{"ids":[{}],"action":"page","page":0}})", a), R"({"buttons":1})",
       R"({"kind":"goToPage","page":0})"},
      {fmt::format(R"({{"ids":[{}]}})", a), R"({"buttons":1})", R"({"kind":"goToNextPage"})"},  // left out
      {fmt::format(R"j({{"ids":[{}],"action":"url","url":"javascript:x()"}})j", a), R"({"buttons":1})",
       R"j({"kind":"goToUrl","url":"javascript:x()"})j"},  // stored as given
      {fmt::format(R"({{"ids":[{}],"action":"previousPage"}})", a), R"({"buttons":1})",
       R"({"kind":"goToPreviousPage"})"},
      {fmt::format(R"({{"ids":[{}],"action":"page","page":3.5}})", a),
       err("button.set", "`page` must be a non-negative integer"),
       nullptr},
      {fmt::format(R"({{"ids":[{}],"action":"page","page":99}})", a),
       err("button.set", "no page at index 99"), nullptr},
      {fmt::format(R"({{"ids":[{}],"action":"page","page":-1}})", a),
       err("button.set", "`page` must be a non-negative integer"),
       nullptr},
      {fmt::format(R"({{"ids":[{}],"action":"url","url":42}})", a), err("button.set", "`url` must be a string"), nullptr},
      {fmt::format(R"({{"ids":[{}],"action":"Page"}})", a), err("button.set", "unknown action `Page`"), nullptr},
  };
  for (const Case& c : cases) {
    // A null action marks a case that must be refused; the helper then also checks that the
    // document did not change.
    if (!c.action) {
      testing::expect_refused_unchanged(f, "button.set", c.params, c.answer);
      continue;
    }
    EXPECT_EQ(f.run("button.set", c.params), c.answer) << c.params;
    // Stops the test when no button was stored, since the next line dereferences it.
    ASSERT_TRUE(f.at(a).extras->button) << c.params;
    EXPECT_EQ(json::to_compact(json::to_value(*f.at(a).extras->button)).value(), c.action) << c.params;
  }
  EXPECT_EQ(f.run("button.set", fmt::format(R"({{"ids":[{}],"action":"firstPage"}})", b)), R"({"buttons":1})");
  // Both buttons are listed with their id and an empty name, a before b. The action shown for a is
  // the last accepted one, which confirms that the refused cases left no trace.
  EXPECT_EQ(f.run("button.list", "{}"),
            fmt::format(R"([{{"action":{{"kind":"goToPreviousPage"}},"id":{},"name":""}},)"
                        R"({{"action":{{"kind":"goToFirstPage"}},"id":{},"name":""}}])",
                        a, b));
  // "button.clear" is "button.set" with no action.
  EXPECT_EQ(f.run("button.clear", fmt::format(R"({{"ids":[{},{}]}})", a, b)), R"({"buttons":2})");
  EXPECT_FALSE(f.at(a).extras->button);
  EXPECT_EQ(f.run("button.list", "{}"), "[]");
}

TEST(FormSet, GeneratedAndGivenNames) {
  ButtonsFixture f;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(f.frame(i * 20.0));
  // Reads the field name afresh for each check. A frame without a field gives "(none)", so a
  // failed `form.set` shows up as a readable mismatch and not as a null access.
  auto name = [&](std::uint64_t id) {
    return f.at(id).extras->form_field ? f.at(id).extras->form_field->name : "(none)";
  };
  EXPECT_EQ(f.run("form.set", fmt::format(R"({{"ids":[{}]}})", ids[0])), R"({"fields":1})");
  // An empty name is no name: refused as every creating command refuses it.
  EXPECT_EQ(f.run("form.set", fmt::format(R"({{"ids":[{}],"name":""}})", ids[1])),
            "invalid parameters for `form.set`: `name` must not be empty");
  // The refused call just before must not use up a number: this frame gets "Text Field 2", not 3.
  EXPECT_EQ(f.run("form.set", fmt::format(R"({{"ids":[{}]}})", ids[1])), R"({"fields":1})");
  // Generated names are numbered per kind, so the first check box starts at 1 although two text
  // fields exist.
  EXPECT_EQ(f.run("form.set", fmt::format(R"({{"ids":[{}],"kind":"checkBox"}})", ids[2])), R"({"fields":1})");
  EXPECT_EQ(name(ids[0]), "Text Field 1");
  EXPECT_EQ(name(ids[1]), "Text Field 2");
  EXPECT_EQ(name(ids[2]), "Check Box 1");
  // Several at once: each new name joins the names in use first.
  f.run("form.set", fmt::format(R"({{"ids":[{},{}]}})", ids[3], ids[4]));
  EXPECT_EQ(name(ids[3]), "Text Field 3");
  EXPECT_EQ(name(ids[4]), "Text Field 4");
  // A given name on several targets is numbered by position; an id that
  // names no object is refused.
  testing::expect_refused_unchanged(
      f, "form.set", fmt::format(R"({{"ids":[{},999999,{}],"name":"Choice","kind":"comboBox"}})", ids[5], ids[6]),
      "command `form.set` is not available right now: no object with id 999999");
  // Neither frame got a field from the refused call, so numbering starts at 1 here. The number is
  // the place in the list of ids, and it is added because there are two targets; a name given for
  // a single target is stored without one.
  EXPECT_EQ(f.run("form.set", fmt::format(R"({{"ids":[{},{}],"name":"Choice","kind":"comboBox"}})", ids[5], ids[6])),
            R"({"fields":2})");
  EXPECT_EQ(name(ids[5]), "Choice1");
  EXPECT_EQ(name(ids[6]), "Choice2");
  // A given name is stored even when another field has it.
  f.run("form.set", fmt::format(R"({{"ids":[{}],"name":"Choice1"}})", ids[7]));
  EXPECT_EQ(name(ids[7]), "Choice1");

  // Comparing the first 72 characters covers the id, kind, name and options of the first field,
  // without depending on the fields listed after it.
  EXPECT_EQ(f.run("form.list", "{}").substr(0, 72),
            fmt::format(R"([{{"id":{},"kind":"textField","name":"Text Field 1","options":[],"value":""}})", ids[0])
                .substr(0, 72));
  // All eight frames hold a field by now, and the two that share the name "Choice1" are both
  // counted.
  EXPECT_EQ(testing::parse(f.run("form.list", "{}")).size(), 8u);
  // Kinds are matched with exact case: `checkbox` is not `checkBox`.
  testing::expect_refused_unchanged(f, "form.set", fmt::format(R"({{"ids":[{}],"kind":"checkbox"}})", ids[0]),
                                    err("form.set", "`kind`: textField|checkBox|comboBox|listBox|signature"));
  EXPECT_EQ(f.run("form.clear", fmt::format(R"({{"ids":[{},999999]}})", ids[0])),
            "command `form.clear` is not available right now: no object with id 999999");
  // The valid id came first in the refused call, yet its field must survive: the ids are checked
  // before anything is cleared.
  EXPECT_TRUE(f.at(ids[0]).extras->form_field);
  EXPECT_EQ(f.run("form.clear", fmt::format(R"({{"ids":[{}]}})", ids[0])), "null");
  EXPECT_FALSE(f.at(ids[0]).extras->form_field);
}

TEST(FormSet, SettingsChangeOnlyWhatIsGiven) {
  ButtonsFixture f;
  const std::uint64_t a = f.frame(0);
  f.run("form.set", fmt::format(R"({{"ids":[{}],"name":"Pet","value":"cat","options":["a",2,"b"],"multiline":true,)"
                                R"("required":true,"fontSize":-4}})",
                                a));
  // Two inputs are tidied, not refused: the number 2 is dropped from the options because it is not
  // a string, and the font size -4 is stored as 0. With no `kind` given, the field is a text
  // field.
  doc::FormField expected{doc::FieldKind::kTextField, "Pet", "cat", {"a", "b"}, true, true, 0};
  EXPECT_EQ(*f.at(a).extras->form_field, expected);
  // `fontSize` and `required` both have the wrong type, and the message names `fontSize`. The
  // valid `kind` in the same call must not be applied either.
  testing::expect_refused_unchanged(f, "form.set",
                                    fmt::format(R"({{"ids":[{}],"kind":"listBox","fontSize":"12","required":"no"}})", a),
                                    err("form.set", "`fontSize` must be a number"));
  f.run("form.set", fmt::format(R"({{"ids":[{}],"kind":"listBox"}})", a));
  expected.kind = doc::FieldKind::kListBox;
  EXPECT_EQ(*f.at(a).extras->form_field, expected);
  f.run("form.set", fmt::format(R"({{"ids":[{}],"fontSize":9.5,"options":[]}})", a));
  // Name, value and flags are kept when left out, but the kind is not: without `kind` the list box
  // becomes a text field again. The given empty list clears the options, unlike a list that is
  // left out.
  expected.kind = doc::FieldKind::kTextField;
  expected.font_size = 9.5;
  expected.options.clear();
  EXPECT_EQ(*f.at(a).extras->form_field, expected);
}

TEST(FormSet, NamesInUseIncludeGroupsButNotParentPages) {
  ButtonsFixture f;
  const std::uint64_t a = f.frame(0), b = f.frame(20), c = f.frame(40);
  f.run("form.set", fmt::format(R"({{"ids":[{}]}})", a));
  // Grouping moves a, which holds "Text Field 1", one level down. A search of top-level items
  // alone would miss it and give that name out twice.
  f.run("object.group", fmt::format(R"({{"ids":[{},{}]}})", a, b));
  // A field on a parent spread does not count.
  f.edit([&](doc::Document& d) {
    // Built by hand with the next name in line, so the result tells the two rules apart: c would
    // become "Text Field 3" if parent spreads counted.
    doc::Item on_parent = doc::new_item(ItemId(++d.next_id), d.layers.front().id, doc::Shape::kRectangle, {});
    on_parent.extras.mut().form_field =
        doc::FormField{doc::FieldKind::kTextField, "Text Field 2", "", {}, false, false, 0};
    d.parents.front().mut().items.push_back(doc::ItemRef(std::move(on_parent)));
  });
  f.run("form.set", fmt::format(R"({{"ids":[{}]}})", c));
  EXPECT_EQ(f.at(c).extras->form_field->name, "Text Field 2");
  // The field inside the group is listed; the parent spread's is not.
  EXPECT_EQ(testing::parse(f.run("form.list", "{}")).size(), 2u);
}

}  // namespace
}  // namespace qw::commands
