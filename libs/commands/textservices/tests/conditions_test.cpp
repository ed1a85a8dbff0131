// Conditions through their rows: names trimmed and unique, colours given
// or chosen, renames and deletions that reach story, cell and footnote
// text, and the four ways of applying a condition to selected text.
#include "services_fixture.hpp"

#include "qw/commands/textservices/condition_commands.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::commands::services_test {
namespace {

using Lists = std::vector<std::optional<std::vector<std::string>>>;

// The condition lists of the runs of a text, in run order.
Lists lists(const doc::Story& s) {
  // Each run gives one entry however long it is, so the size of the result also shows how far the
  // text was split. `nullopt` stands for a run whose format overrides no condition list, which
  // compares unequal to an override holding an empty list.
  Lists out;
  for (const doc::CharRun& r : s.chars) out.push_back(r.format->over.conditions);
  return out;
}
std::vector<std::string> names(std::initializer_list<const char*> n) { return {n.begin(), n.end()}; }

// Numbers are clamped to 0..255 and lose their fraction: 300 gives 255, -5 gives 0, 12.9 gives 12.
// Just the first three elements count, so a string in fourth place does no harm, while a string
// among the first three or a shorter array gives no colour.
TEST(Conditions, ReadColor) {
  struct Case {
    const char* params;
    std::optional<doc::Rgb8> color;
  };
  const Case cases[] = {
      {R"({"color":[300,-5,12.9]})", doc::Rgb8{255, 0, 12}},
      {R"({"color":[1,2,3,"x"]})", doc::Rgb8{1, 2, 3}},
      {R"({"color":[1,2]})", std::nullopt},
      {R"({"color":[1,"2",3]})", std::nullopt},
      {R"({"color":"red"})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_condition_color(engine::DeclaredView(json::parse(c.params).value())), c.color) << c.params;
}

// The steps build on one document, so their order fixes the indices used below: Review is 0, B to
// G are 1 to 6 and H is 7.
TEST(Conditions, NewAndOptions) {
  ServicesFixture f({{1, "text"}});
  EXPECT_EQ(f.run("condition.new", R"({"name":"  Review \u00a0"})"), R"({"name":"Review"})");
  EXPECT_EQ(f.run("condition.new", R"({"name":"Review"})"),
            invalid("condition.new", "a condition named `Review` exists"));
  EXPECT_EQ(f.run("condition.new", R"({"name":" "})"), invalid("condition.new", "`name` must not be only white space"));
  for (const char* n : {"B", "C", "D", "E", "F", "G"}) ASSERT_NE(f.run("condition.new", fmt::format(R"({{"name":"{}"}})", n)), "");
  EXPECT_EQ(f.run("condition.new", R"({"name":"H","visible":false})"), R"({"name":"H"})");
  EXPECT_EQ(f.doc().conditions[7], (doc::Condition{"H", {255, 79, 79}, false}));  // 7 before it
  EXPECT_EQ(f.doc().conditions[0].color, (doc::Rgb8{79, 153, 255}));

  // Taking the name of another condition is refused, yet the rename of B to B further down passes:
  // a condition does not clash with itself.
  EXPECT_EQ(f.run("condition.options", R"({"name":"C","to":"B"})"),
            invalid("condition.options", "a condition named `B` exists"));
  EXPECT_EQ(f.run("condition.options", R"({"name":"A"})"), invalid("condition.options", "no condition `A`"));
  // A blank `to` is no error here, unlike a blank `name` in "condition.new": B keeps its name and
  // the other options still take effect.
  ASSERT_EQ(f.run("condition.options", R"({"name":"B","to":"  ","color":[1,2,3],"visible":false})"), "null");
  EXPECT_EQ(f.doc().conditions[1], (doc::Condition{"B", {1, 2, 3}, false}));
  ASSERT_EQ(f.run("condition.options", R"({"name":"B","to":"B","visible":true})"), "null");
  EXPECT_TRUE(f.doc().conditions[1].visible);
  // The first 46 characters end inside the key `visible`, so this checks the key order and that
  // Review is still first, and nothing of the later entries.
  EXPECT_EQ(f.run("condition.list").substr(0, 46), R"([{"color":[79,153,255],"name":"Review","visibl)");
}

// Tagging [2, 4) splits the single run of "abcdef" in three, and the outer two must keep B and C.
// Turning a name on appends it, turning it off takes out that name alone, and `only` drops the
// others. When no name is left the override itself goes, so the list is `nullopt` and not empty.
TEST(Conditions, ApplyToTheSelection) {
  struct Case {
    const char* params;
    Lists want;  // runs of "abcdef" after applying to [2, 4) of runs B+C
  };
  const Case cases[] = {
      {R"({"name":"A"})", {names({"B", "C"}), names({"B", "C", "A"}), names({"B", "C"})}},
      {R"({"name":"B","on":false})", {names({"B", "C"}), names({"C"}), names({"B", "C"})}},
      {R"({"name":"A","only":true})", {names({"B", "C"}), names({"A"}), names({"B", "C"})}},
      {R"({"name":"A","only":true,"on":false})", {names({"B", "C"}), std::nullopt, names({"B", "C"})}},
      {R"({"name":null,"only":true})", {names({"B", "C"}), std::nullopt, names({"B", "C"})}},
  };
  for (const Case& c : cases) {
    ServicesFixture f({{1, "abcdef"}});
    for (const char* n : {"A", "B", "C"}) ASSERT_EQ(f.run("condition.new", fmt::format(R"({{"name":"{}"}})", n)), fmt::format(R"({{"name":"{}"}})", n));
    // The set-up edits a clone and puts it into the slot as a new document, so the runs carry B
    // and C without going through "condition.apply", the command under test.
    doc::Document d = engine::clone_document_snapshot(f.doc());
    doc::edit_char_runs_in_range(d.stories.at(StoryId{1}).mut(), 0, 6,
                                 [](doc::CharFormat& fm) { fm.over.conditions = names({"B", "C"}); });
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
    // The anchor lies after the focus, so the command has to put the two ends in order before it
    // can tag [2, 4).
    f.caret(1, 4, 2);
    ASSERT_EQ(f.run("condition.apply", c.params), "null") << c.params;
    EXPECT_EQ(lists(f.story(1)), c.want) << c.params;
  }
  ServicesFixture f({{1, "abc"}});
  f.caret(1, 1, 1);
  // X does not exist yet, but the message is about `only`: the types of the parameters are checked
  // before the name is looked up.
  EXPECT_EQ(f.run("condition.apply", R"({"name":"X","only":"yes"})"), invalid("condition.apply", "`only` must be true or false"));
  EXPECT_EQ(f.run("condition.apply", R"({"name":"X"})"), invalid("condition.apply", "no condition `X`"));
  ASSERT_EQ(f.run("condition.new", R"({"name":"X"})"), R"({"name":"X"})");
  ASSERT_EQ(f.run("condition.apply", R"({"name":"X"})"), "null");  // a caret tags nothing
  EXPECT_EQ(lists(f.story(1)), (Lists{std::nullopt}));
}

// A rename and a deletion reach the runs of the story, of a table cell and
// of a footnote; stories without the name stay shared.
TEST(Conditions, RenameAndDeleteReachCellsAndFootnotes) {
  ServicesFixture f({{1, "tagged"}, {2, "plain"}});
  ASSERT_EQ(f.run("condition.new", R"({"name":"Old"})"), R"({"name":"Old"})");
  doc::Document d = engine::clone_document_snapshot(f.doc());
  doc::Story& s = d.stories.at(StoryId{1}).mut();
  const auto tag = [](doc::CharFormat& fm) { fm.over.conditions = names({"Old"}); };
  // The footnote goes in at the end of "tagged" before the table goes in at 0. The other way
  // round, the table's anchor would have moved the end away from 6.
  doc::insert_footnote(s, 6, "note", doc::default_para_format());
  doc::edit_char_runs_in_range(s.extras.mut().notes.mut()[0].mut().text, 0, 4, tag);
  doc::Table table = doc::new_table(900, 1, 1, 0, 0, 100);
  table.cells[0].text = doc::new_story_with_text(0, "cell", doc::default_para_format());
  doc::edit_char_runs_in_range(table.cells[0].text, 0, 4, tag);
  doc::insert_table_into_story(s, 0, std::move(table));
  // Tagging comes after both insertions and runs to the current text size, so the anchors are
  // tagged too. Left out, they would form runs of their own and `lists` would give more than the
  // one entry expected below.
  doc::edit_char_runs_in_range(s, 0, s.text.size(), tag);
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  const auto plain = f.doc().stories.at(StoryId{2});

  ASSERT_EQ(f.run("condition.options", R"({"name":"Old","to":"New"})"), "null");
  const Lists renamed{names({"New"})};
  EXPECT_EQ(lists(f.story(1)), renamed);
  EXPECT_EQ(lists(f.story(1).extras->tables.at(900)->cells[0].text), renamed);
  EXPECT_EQ(lists(f.story(1).extras->notes[0]->text), renamed);
  EXPECT_TRUE(f.doc().stories.at(StoryId{2}).same_as(plain));

  ASSERT_EQ(f.run("condition.delete", R"({"name":"New"})"), "null");
  // Old was the only name on these runs, so deleting it takes the override away and they look like
  // text that was never tagged.
  EXPECT_EQ(lists(f.story(1)), (Lists{std::nullopt}));
  EXPECT_EQ(lists(f.story(1).extras->tables.at(900)->cells[0].text), (Lists{std::nullopt}));
  EXPECT_EQ(lists(f.story(1).extras->notes[0]->text), (Lists{std::nullopt}));
  EXPECT_TRUE(f.doc().conditions.empty());
  EXPECT_EQ(f.run("condition.delete", R"({"name":"New"})"), invalid("condition.delete", "no condition `New`"));
}

}  // namespace
}  // namespace qw::commands::services_test
