// The hyperlink and bookmark rows through the engine's entry point.
#include "group_fixture.hpp"

#include <algorithm>
#include <string>

#include "qw/commands/layout/hyperlink_commands.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/item_edit.hpp"

namespace qw::commands {
namespace {

// The pages, and items 5 and 9 on the first spread: the sources the links
// name.
doc::Document document_with_items(std::uint64_t pages) {
  // The page count matters to the tests: with the fixture's default of three, page 3 is the last
  // valid one and page 4 is refused.
  doc::Document d = testing::document_of(pages, false);
  for (std::uint64_t id : {5, 9}) {
    doc::Item item = doc::new_item(ItemId(id), d.layers.front().id, doc::Shape::kRectangle, {});
    EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(item)));
  }
  // The ids 5 and 9 were not drawn from the counter, so it is raised past them. A new hyperlink
  // takes the value after `next_id`, which the tests below write as `next + 1`.
  d.next_id = std::max<std::uint64_t>(d.next_id, 10);
  return d;
}

struct Fixture : testing::GroupFixture {
  explicit Fixture(std::uint64_t pages = 3)
      : GroupFixture(testing::group_table<hyperlink_commands>(), document_with_items(pages)) {}
};

std::string err(std::string_view id, std::string_view message) { return testing::invalid_params(id, message); }

// `page` counts from 1 in the parameters and from 0 in the document, so 3 is stored as 2; 0 is
// taken as the first page too. When several destinations are given, `url` goes before `email` and
// both before `page`. Without a name, the link is called after its destination.
TEST(HyperlinkCreate, DestinationsNamesAndSources) {
  struct Case {
    const char* params;
    const char* dest;  // the first new hyperlink's "dest" and "name"
    const char* name;
  };
  // The case with a script address uses the raw string delimiter `j`, because its text holds `)"`,
  // which would end a plain raw string early.
  const Case cases[] = {
      {R"({"page":3,"ids":[5]})", R"({"kind":"page","value":2})", "Page 3"},
      {R"({"page":0,"ids":[5]})", R"({"kind":"page","value":0})", "Page 1"},
      {R"({"url":"https://x.org/a b","email":"a@b.c","ids":[5]})", R"({"kind":"url","value":"https://x.org/a b"})",
       "https://x.org/a b"},
      {R"({"email":"a@b.c","ids":[5]})", R"({"kind":"email","value":"a@b.c"})", "a@b.c"},
      // Addresses are stored as given, whatever their scheme; exports filter.
      {R"j({"url":"javascript:alert(1)","name":"Run","ids":[5]})j", R"j({"kind":"url","value":"javascript:alert(1)"})j", "Run"},
      // A name is held to the names rule, without the white space at its ends.
      {R"({"page":1,"name":" Cover\t","ids":[5]})", R"({"kind":"page","value":0})", "Cover"},
      {R"({"page":0,"url":"x","ids":[5]})", R"({"kind":"url","value":"x"})", "x"},
  };
  {
    // An address of another type, or a name that could not be told apart in
    // the list, is refused by name, not passed over.
    Fixture f;
    EXPECT_EQ(f.run("hyperlink.create", R"({"url":7,"email":"a@b.c","ids":[5]})"),
              err("hyperlink.create", "`url` must be a string"));
    EXPECT_EQ(f.run("hyperlink.create", R"({"url":"x","name":"","ids":[5]})"),
              err("hyperlink.create", "`name` must not be empty"));
    EXPECT_EQ(f.run("hyperlink.create", R"({"url":"x","name":"a\u0000b","ids":[5]})"),
              err("hyperlink.create", "`name` must not hold a NUL character"));
    EXPECT_TRUE(f.doc().hyperlinks.empty());
  }
  for (const Case& c : cases) {
    Fixture f;
    // Read before the call, since creating the link advances the counter.
    std::uint64_t next = f.doc().next_id;
    // An assertion that stops the test, because `back()` below must not be called on an empty
    // list.
    ASSERT_EQ(f.run("hyperlink.create", c.params), fmt::format(R"({{"ids":[{}]}})", next + 1)) << c.params;
    const doc::Hyperlink& h = f.doc().hyperlinks.back();
    EXPECT_EQ(json::to_compact(json::to_value(h.dest)).value(), c.dest) << c.params;
    EXPECT_EQ(h.name, c.name) << c.params;
    EXPECT_EQ(h.source, (doc::HyperlinkSource{doc::HyperlinkSource::Item{ItemId(5)}}));
  }

  {
    // An id that names no object is refused, also among entries that are
    // no ids.
    Fixture f;
    // Both lists name 99. In the second one the entries that are no ids are skipped, but the rest
    // is still looked up, so 99 is reported and not hidden by them.
    std::uint64_t next = f.doc().next_id;
    for (const char* params : {R"({"page":3,"ids":[5,99]})", R"({"page":3,"ids":["x",-1,99]})"})
      EXPECT_EQ(f.run("hyperlink.create", params),
                "command `hyperlink.create` is not available right now: no object with id 99")
          << params;
    // A refused call draws no id: even the valid 5 in the first list made no link.
    EXPECT_EQ(f.doc().next_id, next);
    EXPECT_TRUE(f.doc().hyperlinks.empty());
    // Entries that are no ids alone are no source.
    EXPECT_EQ(f.run("hyperlink.create", R"({"page":3,"ids":["a",-1,1.5,null]})"),
              err("hyperlink.create", "select text or frames first"));
    EXPECT_TRUE(f.doc().hyperlinks.empty());
  }
  // Entries that are no ids are passed over, and an id named twice is one
  // source: each call links items 5 and 9.
  for (const char* params : {R"({"page":3,"ids":[5,"x",9]})", R"({"page":3,"ids":[5,-1,9,1.5]})",
                             R"({"page":3,"ids":[5.0,5,"9",9,{}]})", R"({"page":3,"ids":[5,9,5]})"}) {
    // One link is made for each distinct source, with consecutive ids in the order in which the
    // sources were first named. The counter ends at `next + 2`, so the skipped and repeated
    // entries used up no ids.
    Fixture f;
    std::uint64_t next = f.doc().next_id;
    EXPECT_EQ(f.run("hyperlink.create", params), fmt::format(R"({{"ids":[{},{}]}})", next + 1, next + 2)) << params;
    EXPECT_EQ(f.doc().next_id, next + 2);
    // Stops the test before the two entries are indexed.
    ASSERT_EQ(f.doc().hyperlinks.size(), 2u) << params;
    EXPECT_EQ(f.doc().hyperlinks[0].source, (doc::HyperlinkSource{doc::HyperlinkSource::Item{ItemId(5)}}));
    EXPECT_EQ(f.doc().hyperlinks[1].source, (doc::HyperlinkSource{doc::HyperlinkSource::Item{ItemId(9)}}));
    EXPECT_EQ(f.doc().hyperlinks[1].name, "Page 3");
  }
}

// The sources are tried in this order: the `ids` parameter if given, even when empty, then
// selected text, then selected frames. The calls share one document, so the link counts add up
// from step to step.
TEST(HyperlinkCreate, SourcesFromTheSelection) {
  Fixture f;
  auto& sel = f.slot().selection;
  // The anchor is 9 and the other end 2, a selection made backwards. The stored range is put in
  // order, 2 to 9.
  sel.text = engine::TextCaret{StoryId{4}, 9, 2, std::nullopt, std::nullopt};
  // Selected items are set as well, to show that a text range wins over them. Neither 7 nor 8 is
  // among the items placed on the spread: ids from the selection are used as they stand, unlike
  // those in `ids`.
  sel.items = {7, 8};
  ASSERT_NE(f.run("hyperlink.create", R"({"url":"https://a"})").find("ids"), std::string::npos);
  EXPECT_EQ(f.doc().hyperlinks.back().source, (doc::HyperlinkSource{doc::HyperlinkSource::Text{StoryId{4}, 2, 9}}));
  // A caret is no text: the selected frames are the sources.
  sel = f.slot().selection;
  // With the anchor also at 2 the range is empty. Items 7 and 8 give a link each, so the count
  // goes from 1 to 3 and the last one belongs to 8.
  f.slot().selection.text->anchor = 2;
  ASSERT_NE(f.run("hyperlink.create", R"({"url":"https://a"})").find("ids"), std::string::npos);
  ASSERT_EQ(f.doc().hyperlinks.size(), 3u);
  EXPECT_EQ(f.doc().hyperlinks[2].source, (doc::HyperlinkSource{doc::HyperlinkSource::Item{ItemId(8)}}));
  // An empty ids array wins over selected text and fails.
  f.slot().selection.text->anchor = 0;
  EXPECT_EQ(f.run("hyperlink.create", R"({"url":"https://a","ids":[]})"),
            err("hyperlink.create", "select text or frames first"));
  f.slot().selection = {};
  // A caret with no selected items leaves nothing to link.
  f.slot().selection.text = engine::TextCaret{StoryId{4}, 3, 3, std::nullopt, std::nullopt};
  EXPECT_EQ(f.run("hyperlink.create", R"({"url":"https://a"})"), err("hyperlink.create", "select text or frames first"));
  EXPECT_EQ(f.doc().hyperlinks.size(), 3u);
  // Text selected in a table cell is no range of the story.
  f.slot().selection.text = engine::TextCaret{StoryId{4}, 0, 3, std::nullopt, engine::CellRef{1, 0, 0}};
  EXPECT_EQ(f.run("hyperlink.create", R"({"url":"https://a"})"), err("hyperlink.create", "select text outside tables"));
  EXPECT_EQ(f.doc().hyperlinks.size(), 3u);
}

TEST(HyperlinkCreate, DestinationIsCheckedBeforeTheDocument) {
  Fixture f;
  // After this the fixture's `slot()` and `doc()` must not be used, since they need the open
  // document at index 0.
  engine::close_document_slot(f.engine, 0);
  // A `page` of 1.5 is no usable destination, but the engine checks for an open document before it
  // calls the handler, so that is the error seen here.
  auto r = engine::execute_command(f.engine, "hyperlink.create", json::parse(R"({"page":1.5})").value());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "command `hyperlink.create` is not available right now: no document open");
  // The handler itself answers the destination error first.
  const engine::CommandDescriptor* row = testing::group_table<hyperlink_commands>().find("hyperlink.create");
  // The fractional page counts as not given, hence the request for a destination. Once the
  // destination is good, as in the next call, the handler reports the missing document itself.
  EXPECT_EQ(row->run(f.engine, qw::engine::DeclaredView(json::parse(R"({"page":1.5})").value())).error().display(),
            err("hyperlink.create", "give `url`, `email` or `page`"));
  EXPECT_EQ(row->run(f.engine, qw::engine::DeclaredView(json::parse(R"({"page":1})").value())).error(), engine::CommandError::no_active_document());
}

TEST(HyperlinkEditDeleteAndGoTo, ChangesAndSelections) {
  Fixture f;
  // `rfind` with position 0 can match only at the start, so this asks whether the answer begins
  // with the `ids` key.
  ASSERT_EQ(f.run("hyperlink.create", R"({"url":"https://a","ids":[5]})").rfind(R"({"ids":)", 0), 0u);
  std::uint64_t id = f.doc().hyperlinks[0].id;
  // A copy, not a reference, because it is compared with the stored link after the edit.
  doc::Hyperlink before = f.doc().hyperlinks[0];
  std::uint64_t generation = f.slot().generation;
  // An edit that names no field leaves the link equal but still counts as one change: the
  // generation goes up by exactly one.
  EXPECT_EQ(f.run("hyperlink.edit", fmt::format(R"({{"id":{}}})", id)), "null");
  EXPECT_EQ(f.doc().hyperlinks[0], before);
  EXPECT_EQ(f.slot().generation, generation + 1);
  // Fields are changed only when given. The url destination is replaced by page 2, stored as index
  // 1.
  EXPECT_EQ(f.run("hyperlink.edit", fmt::format(R"({{"id":{},"name":"Home","page":2}})", id)), "null");
  EXPECT_EQ(f.doc().hyperlinks[0].name, "Home");
  EXPECT_EQ(f.doc().hyperlinks[0].dest, (doc::HyperlinkDest{doc::HyperlinkDest::Page{1}}));
  EXPECT_EQ(f.run("hyperlink.edit", R"({"id":999})"), err("hyperlink.edit", "no hyperlink 999"));
  // A number written as a string is not converted.
  EXPECT_EQ(f.run("hyperlink.edit", R"({"id":"1"})"), err("hyperlink.edit", "`id` must be a non-negative integer"));

  EXPECT_EQ(f.run("hyperlink.goToSource", fmt::format(R"({{"id":{}}})", id)), "null");
  EXPECT_EQ(f.slot().selection.items, (std::vector<std::uint64_t>{5}));
  // Refused because of the empty array, so it adds no link. The count of 2 further down is the
  // link on item 5 and the email link.
  f.run("hyperlink.create", R"({"url":"https://a","ids":[]})");
  // Item 5 is still selected from the jump above; the text range goes first, so the email link
  // gets text as its source.
  f.slot().selection.text = engine::TextCaret{StoryId{77}, 1, 4, std::nullopt, std::nullopt};
  f.run("hyperlink.create", R"({"email":"x@y"})");
  std::uint64_t text_link = f.doc().hyperlinks.back().id;
  // Cleared so that what is selected next can only come from the jump.
  f.slot().selection = {};
  EXPECT_EQ(f.run("hyperlink.goToSource", fmt::format(R"({{"id":{}}})", text_link)), "null");
  ASSERT_TRUE(f.slot().selection.text);
  // The story is given back as a range from anchor 1 to 4 even though no frame shows it, and no
  // item is selected with it.
  EXPECT_EQ(*f.slot().selection.text, (engine::TextCaret{StoryId{77}, 1, 4, std::nullopt, std::nullopt}));  // no frame
  EXPECT_TRUE(f.slot().selection.items.empty());
  EXPECT_EQ(f.run("hyperlink.goToSource", R"({"id":5000})"), err("hyperlink.goToSource", "no hyperlink 5000"));

  EXPECT_EQ(f.run("hyperlink.delete", R"({"id":5000})"), err("hyperlink.delete", "no hyperlink 5000"));
  // The failed delete took nothing away.
  EXPECT_EQ(f.doc().hyperlinks.size(), 2u);
  EXPECT_EQ(f.run("hyperlink.delete", fmt::format(R"({{"id":{}}})", id)), "null");
  ASSERT_EQ(f.doc().hyperlinks.size(), 1u);
  // The remaining link shows the default name taken from the email address, and the text source
  // with its start and end.
  EXPECT_EQ(f.run("hyperlink.list"),
            fmt::format(R"([{{"dest":{{"kind":"email","value":"x@y"}},"id":{},"name":"x@y",)"
                        R"("source":{{"end":4,"kind":"text","start":1,"story":77}}}}])",
                        text_link));
}

// As with links, `page` counts from 1 in the parameters and from 0 in the answers; left out, it
// gives the first page here. Indexes are places in the list, so the order of the calls matters.
TEST(Bookmarks, AddRenameDeleteList) {
  Fixture f;
  EXPECT_EQ(f.run("bookmark.add"), R"({"index":0})");
  // A name that would show as something else in the panel is refused.
  EXPECT_EQ(f.run("bookmark.add", R"({"page":3,"name":"a\nb"})"),
            err("bookmark.add", "`name` must not hold a control character (U+000A)"));
  // Index 1 shows that the refused name before it left no entry behind.
  EXPECT_EQ(f.run("bookmark.add", R"({"page":3,"name":"Third"})"), R"({"index":1})");
  EXPECT_EQ(f.run("bookmark.add", R"({"page":4})"), err("bookmark.add", "no page 4"));
  EXPECT_EQ(f.run("bookmark.add", R"({"page":"2"})"), err("bookmark.add", "`page` must be a non-negative integer"));
  // A default name follows the bookmark's place: the third is "Bookmark 3" although there is no
  // "Bookmark 2". Articles differ, as they take the lowest free number.
  EXPECT_EQ(f.run("bookmark.add"), R"({"index":2})");
  EXPECT_EQ(f.run("bookmark.list"),
            R"([{"name":"Bookmark 1","page":0},{"name":"Third","page":2},{"name":"Bookmark 3","page":0}])");
  // U+2003 is an em space, so the white space rule reaches beyond ASCII. Such a name is refused,
  // while "  Intro " below loses only its ends.
  EXPECT_EQ(f.run("bookmark.rename", R"({"index":1,"name":"  \u2003"})"),
            err("bookmark.rename", "`name` must not be only white space"));
  EXPECT_EQ(f.run("bookmark.rename", R"({"index":1})"), err("bookmark.rename", "missing name"));
  EXPECT_EQ(f.run("bookmark.rename", R"({"name":"a"})"), err("bookmark.rename", "missing index"));
  EXPECT_EQ(f.run("bookmark.rename", R"({"index":3,"name":"a"})"), err("bookmark.rename", "no bookmark 3"));
  EXPECT_EQ(f.run("bookmark.rename", R"({"index":1,"name":"  Intro "})"), "null");
  EXPECT_EQ(f.doc().bookmarks[1].name, "Intro");
  EXPECT_EQ(f.run("bookmark.delete", R"({"index":9})"), err("bookmark.delete", "no bookmark 9"));
  EXPECT_EQ(f.doc().bookmarks.size(), 3u);
  EXPECT_EQ(f.run("bookmark.delete", R"({"index":-1})"),
            err("bookmark.delete", "`index` must be a non-negative integer"));
  // The later bookmarks move down by one: "Intro" goes from index 1 to 0. "Bookmark 3" keeps its
  // name at index 1, since default names are not renumbered.
  EXPECT_EQ(f.run("bookmark.delete", R"({"index":0})"), "null");
  EXPECT_EQ(f.run("bookmark.list"), R"([{"name":"Intro","page":2},{"name":"Bookmark 3","page":0}])");
  // An empty name is no name: refused as every creating command refuses it.
  EXPECT_EQ(f.run("bookmark.add", R"({"page":2,"name":""})"), err("bookmark.add", "`name` must not be empty"));
  EXPECT_EQ(f.doc().bookmarks.size(), 2u);
}

}  // namespace
}  // namespace qw::commands
