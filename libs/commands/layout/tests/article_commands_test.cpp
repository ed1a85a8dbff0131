// The article rows through the engine's entry point.
#include "group_fixture.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "qw/commands/layout/article_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"

namespace qw::commands {
namespace {

// Items 4, 7 and 9 on the first spread.
doc::Document document_with_items() {
  // Each test works on its own copy of this document, so ids and list orders expected below start
  // from the same three items.
  doc::Document d = doc::new_document({});
  for (std::uint64_t id : {4, 7, 9}) {
    // The ids are set by hand rather than drawn from `next_id`, so that the expected answers can
    // name them as literals.
    doc::Item item = doc::new_item(ItemId(id), d.layers.front().id, doc::Shape::kRectangle, {});
    EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(item)));
  }
  // The hand-made ids bypass the counter. Raising it to at least 10 keeps an id drawn later from
  // meeting 4, 7 or 9.
  d.next_id = std::max<std::uint64_t>(d.next_id, 10);
  return d;
}

struct Fixture : testing::GroupFixture {
  Fixture() : GroupFixture(testing::group_table<article_commands>(), document_with_items()) {}
};

std::string err(std::string_view id, std::string_view message) { return testing::invalid_params(id, message); }
// An id that names no object gets this other kind of error, which does not start with "invalid";
// the loop in ARunOfCommands tells the two kinds apart by that prefix.
std::string unknown(std::string_view id, int object) {
  return fmt::format("command `{}` is not available right now: no object with id {}", id, object);
}

// One fixture serves all the steps, so each answer depends on the steps before it. A step put in,
// taken out or moved changes the lists and default names expected further down.
TEST(Articles, ARunOfCommands) {
  Fixture f;
  struct Step {
    const char* command;
    const char* params;
    std::string answer;
  };
  // "Article 2" starts as [7]; adding [9,4,4,7] appends 9 and 4 and skips what is already there,
  // giving [7,9,4]. The order [4,4,9,4] then puts 4 and 9 first and leaves the unnamed 7 behind
  // them: [4,9,7]. A default name takes the lowest free number: with "Article 1" and "Article 3"
  // present, the next is "Article 2".
  const Step steps[] = {
      {"article.new", "{}", R"({"name":"Article 1"})"},
      {"article.new", R"({"ids":[7,99,7]})", unknown("article.new", 99)},
      {"article.new", R"({"ids":[7,7]})", R"({"name":"Article 2"})"},  // an id named twice is listed once
      {"article.new", R"({"name":"Article 1"})", err("article.new", "an article named `Article 1` exists")},
      {"article.add", R"({"name":"Article 2","ids":[9,4,12]})", unknown("article.add", 12)},
      {"article.add", R"({"name":"Article 2","ids":[9,4,4,7]})", "null"},
      {"article.list", "{}",
       R"([{"export":true,"items":[],"name":"Article 1"},{"export":true,"items":[7,9,4],"name":"Article 2"}])"},
      // An order is a set: 4 named twice takes its first place once.
      {"article.options", R"({"name":"Article 2","order":[4,4,9,4],"export":false,"to":"Main"})", "null"},
      {"article.list", "{}",
       R"([{"export":true,"items":[],"name":"Article 1"},{"export":false,"items":[4,9,7],"name":"Main"}])"},
      {"article.remove", R"({"name":"Main","ids":[7,33]})", unknown("article.remove", 33)},
      {"article.remove", R"({"name":"Main","ids":[7]})", "null"},
      {"article.add", R"({"ids":[4]})", err("article.add", "no article ``")},
      {"article.remove", R"({"name":"Nope","ids":[4]})", err("article.remove", "no article `Nope`")},
      {"article.options", R"({"name":"Article 1","to":"Main"})", "null"},  // a name may repeat by renaming
      {"article.add", R"({"name":"Main","ids":[9]})", "null"},              // the first "Main"
      {"article.list", "{}",
       R"([{"export":true,"items":[9],"name":"Main"},{"export":false,"items":[4,9],"name":"Main"}])"},
      {"article.delete", R"({"name":"Main"})", "null"},  // both go
      {"article.delete", R"({"name":"Main"})", err("article.delete", "no article `Main`")},
      // An article is found by its name: none is empty or holds a NUL.
      {"article.new", R"({"name":""})", err("article.new", "`name` must not be empty")},
      {"article.new", R"({"name":"a\u0000b"})", err("article.new", "`name` must not hold a NUL character")},
      {"article.options", R"({"name":"Main","to":""})", err("article.options", "`to` must not be empty")},
      {"article.new", "{}", R"({"name":"Article 1"})"},
      {"article.new", R"({"name":"Article 3"})", R"({"name":"Article 3"})"},
      {"article.new", "{}", R"({"name":"Article 2"})"},
  };
  for (const Step& s : steps) {
    // Taken before the run, so that the slot can be compared with what it held before a refused
    // command.
    auto before = f.slot().document;
    EXPECT_EQ(f.run(s.command, s.params), s.answer) << s.command << " " << s.params;
    // A refusal for bad parameters must leave the document as it was. Answers about an unknown
    // object start with "command" and do not enter this branch.
    if (s.answer.starts_with("invalid")) {
      EXPECT_EQ(f.slot().document, before) << s.command;
    }
  }
}

TEST(Articles, IdsDefaultToTheSelection) {
  Fixture f;
  // The order is deliberately not ascending: the list below begins with 9,4, so an article keeps
  // the order of the selection.
  f.slot().selection.items = {9, 4};
  EXPECT_EQ(f.run("article.new", R"({"name":"A"})"), R"({"name":"A"})");
  EXPECT_EQ(f.run("article.add", R"({"name":"A","ids":[]})"), "null");  // an empty array adds nothing
  // With no `ids` key the selected 7 is appended. An empty array, as in the call before, is a
  // choice of nothing and does not fall back to the selection.
  f.slot().selection.items = {7};
  EXPECT_EQ(f.run("article.add", R"({"name":"A"})"), "null");
  EXPECT_EQ(f.run("article.list"), R"([{"export":true,"items":[9,4,7],"name":"A"}])");
  f.slot().selection.items = {4};
  EXPECT_EQ(f.run("article.remove", R"({"name":"A"})"), "null");
  // A missing name is looked up as the empty one, which no article can have. The list that follows
  // shows that the selected 4 was taken out once and nothing else was lost.
  EXPECT_EQ(f.run("article.remove", "{}"), err("article.remove", "no article ``"));
  EXPECT_EQ(f.run("article.list"), R"([{"export":true,"items":[9,7],"name":"A"}])");
}

}  // namespace
}  // namespace qw::commands
