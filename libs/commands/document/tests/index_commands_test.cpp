// The index rows through the engine: markers at the insertion point with
// their topic levels and ranges, their pages, and the generated index.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "qw/commands/document/index_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/long_document.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

// Runs the index commands by id on a small two-page document and compares the answer text, the
// stored markers, the selection and the generated story. The command table is a function-local
// static, built on first use and shared by the tests. Fixture gives each test its own engine with
// one active document; a test sets the text caret by hand, runs a command, then reads the slot
// again. Offsets are UTF-8 byte positions, and an index marker takes three bytes, which explains
// most of the numbers below.
const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {index_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// A text frame 10 on page 1 with story 20, and story 21 without frames.
doc::Document document_with_story(std::string_view text) {
  doc::NewDocumentOptions options;
  options.pages = 2;
  options.facing_pages = false;
  doc::Document d = doc::new_document(options);
  doc::Item frame = doc::new_item(ItemId(10), d.layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({72, 72}, {400, 300}));
  // Frame and story must name each other: the frame points to story 20 here, and the story lists
  // frame 10 below. Story 21 gets no frame, so markers in it have no page.
  frame.content.value = doc::TextFrame{StoryId{20}, doc::default_text_frame_options()};
  EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(frame)));
  doc::Story story = doc::new_story_with_text(20, text, doc::default_para_format());
  story.frames = {10};
  d.stories[StoryId{20}] = doc::StoryRef(std::move(story));
  d.stories[StoryId{21}] = doc::StoryRef(doc::new_story_with_text(21, "unplaced", doc::default_para_format()));
  // Ids 10, 20 and 21 were chosen by hand, so the counter is raised to at least 30 to keep ids
  // made later from colliding with them.
  d.next_id = std::max<std::uint64_t>(d.next_id, 30);
  return d;
}

struct Fixture {
  engine::Engine engine = engine::create_engine(module_table());

  // In the default text bytes 0 to 4 are "Cats", the word most tests select.
  explicit Fixture(std::string_view text = "Cats and dogs\nBirds") {
    engine::add_document_slot(engine, engine::make_document_slot(document_with_story(text), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  engine::DocumentSlot& slot() { return engine.slots[0]; }
  // Looked up on each call, so a check made after a command sees the document that command left in
  // the slot.
  const doc::Document& doc() { return *slot().document; }
  // Writes the caret straight into the slot, with no frame and no cell. Nothing checks the offsets
  // against the text, so the caller must keep them in range.
  void select(std::uint64_t story, std::size_t anchor, std::size_t focus) {
    slot().selection.text = engine::TextCaret{StoryId{story}, anchor, focus, std::nullopt, std::nullopt};
  }
  // Folds both outcomes into one string, the error's display text or the compact JSON, so a single
  // expected value covers success and refusal. Expected JSON must list its keys in ascending
  // order.
  std::string run(std::string_view id, std::string_view params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  // Needs at least one marker in the story. The list follows text position, so the last entry is
  // the newest only when no marker stands after it.
  const doc::IndexRef& last_ref(std::uint64_t story = 20) {
    return *doc().stories.at(StoryId{story})->extras->index_refs.back();
  }
};

std::string err(std::string_view message) {
  return fmt::format("invalid parameters for `index.addReference`: {}", message);
}

TEST(IndexAddReference, TopicsRangesAndRefusals) {
  // A null range marks a refused case; its topics are then not looked at.
  struct Case {
    const char* params;
    std::string answer;  // the result, or the refusal
    std::vector<std::string> topics;
    const char* range;  // the stored range as JSON
  };
  // The rows show how topics are read: a `topic` string is split at ">", its parts are trimmed and
  // blank ones dropped, and entries of `topics` that are not strings are skipped, so ["A",7,"B"]
  // gives two levels. Between 1 and 4 levels must remain. `paragraphs` defaults to 1 and may reach
  // 4294967295, the largest 32-bit unsigned value.
  const Case cases[] = {
      {"{}", R"({"pos":0})", {"Cats"}, R"({"type":"currentPage"})"},  // the selected text
      {R"({"topic":"Animals > > Cats "})", R"({"pos":0})", {"Animals", "Cats"}, R"({"type":"currentPage"})"},
      {R"({"topics":["A",7,"B"],"sort":["a",1]})", R"({"pos":0})", {"A", "B"}, R"({"type":"currentPage"})"},
      {R"({"topic":"x","range":"nextParagraphs"})", R"({"pos":0})", {"x"}, R"({"type":"nextParagraphs","value":1})"},
      {R"({"topic":"x","range":"nextParagraphs","paragraphs":2.5})", err("`paragraphs` must be an integer, not 2.5"),
       {}, nullptr},
      {R"({"topic":"x","range":"nextParagraphs","paragraphs":3})", R"({"pos":0})", {"x"},
       R"({"type":"nextParagraphs","value":3})"},
      {R"({"topic":"x","range":"nextParagraphs","paragraphs":4294967295})", R"({"pos":0})", {"x"},
       R"({"type":"nextParagraphs","value":4294967295})"},
      // One past what a story holds was kept as its remainder, 1.
      {R"({"topic":"x","range":"nextParagraphs","paragraphs":4294967297})",
       err("`paragraphs` must be from 0 to 4294967295, not 4294967297"), {}, nullptr},
      {R"({"topic":"x","range":"see"})", R"({"pos":0})", {"x"}, R"({"type":"see","value":""})"},
      {R"({"topic":"x","range":"seeAlso","target":"Pets"})", R"({"pos":0})", {"x"}, R"({"type":"seeAlso","value":"Pets"})"},
      {R"({"topic":"x","range":"Next"})", err("unknown range `Next`"), {}, nullptr},
      {R"({"topics":["a","b","c","d","e"]})", err("1 to 4 topic levels"), {}, nullptr},
      {R"({"topics":[]})", err("1 to 4 topic levels"), {}, nullptr},
      {R"({"topic":" > > "})", err("1 to 4 topic levels"), {}, nullptr},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the marker at 0 and makes it the only one in the list.
    Fixture f;
    f.select(20, 0, 4);  // "Cats"
    // Kept so that a refused command can be shown to have left the slot's document as it was.
    auto before = f.slot().document;
    EXPECT_EQ(f.run("index.addReference", c.params), c.answer) << c.params;
    if (!c.range) {
      EXPECT_EQ(f.slot().document, before) << c.params;
      continue;
    }
    EXPECT_EQ(f.last_ref().topics, c.topics) << c.params;
    EXPECT_EQ(json::to_compact(json::to_value(f.last_ref().range)).value(), c.range) << c.params;
    // The marker went in before the selection, which kept its text.
    EXPECT_EQ(f.doc().stories.at(StoryId{20})->text.substr(0, 3), "\xEE\x80\x8D");
    // The marker is three bytes long, so the selection 0 to 4 becomes 3 to 7 and still covers
    // "Cats".
    EXPECT_EQ(*f.slot().selection.text, (engine::TextCaret{StoryId{20}, 3, 7, std::nullopt, std::nullopt}));
  }
}

TEST(IndexAddReference, SelectionsWithoutText) {
  // Three marker bytes, two spaces and a tab fill bytes 0 to 6; "Cats" follows at 6 to 10.
  Fixture f("\xEE\x80\x81  \tCats");
  EXPECT_EQ(f.run("index.addReference"),
            "command `index.addReference` is not available right now: no text insertion point");
  // An empty selection offers no text to use as the topic.
  f.select(20, 3, 3);
  EXPECT_EQ(f.run("index.addReference"), err("give `topic` or select the text to index"));
  f.select(20, 0, 6);  // a marker and white space only
  EXPECT_EQ(f.run("index.addReference"), err("give `topic` or select the text to index"));
  // Inside a table cell the command is unavailable even with a topic given, so the refusal is not
  // about parameters.
  f.slot().selection.text->cell = engine::CellRef{1, 0, 0};
  EXPECT_EQ(f.run("index.addReference", R"({"topic":"x"})"),
            "command `index.addReference` is not available right now: index markers go in story text");
  // A selection from 10 to 15: the marker at 10, the selection moved past it.
  {
    Fixture g("0123456789abcdefghij");
    g.select(20, 10, 15);
    EXPECT_EQ(g.run("index.addReference", R"({"topic":"x"})"), R"({"pos":10})");
    EXPECT_EQ(g.doc().stories.at(StoryId{20})->text.substr(10, 3), "\xEE\x80\x8D");
    EXPECT_EQ(*g.slot().selection.text, (engine::TextCaret{StoryId{20}, 13, 18, std::nullopt, std::nullopt}));
  }
  // A second marker before the first takes the first place in the list.
  f.select(20, 10, 10);
  // Selecting again cleared the cell. The refused calls added nothing, so 10 is still the end of
  // the text.
  EXPECT_EQ(f.run("index.addReference", R"({"topic":"late"})"), R"({"pos":10})");
  f.select(20, 0, 0);
  EXPECT_EQ(f.run("index.addReference", R"({"topic":"early"})"), R"({"pos":0})");
  const auto& refs = f.doc().stories.at(StoryId{20})->extras->index_refs;
  ASSERT_EQ(refs.size(), 2u);
  // Added second but standing first in the text, so the list is ordered by position and not by
  // time.
  EXPECT_EQ(refs[0]->topics, std::vector<std::string>{"early"});
}

TEST(IndexListAndGenerate, PagesEntriesAndUpdate) {
  Fixture f;
  EXPECT_EQ(f.run("index.list"), "[]");
  // Updating needs an index made earlier by index.generate.
  EXPECT_EQ(f.run("index.update"), "command `index.update` is not available right now: the document has no index");
  f.select(20, 0, 4);
  f.run("index.addReference", R"({"topic":"Animals > Cats"})");
  f.select(21, 0, 0);  // a story without frames: no page
  f.run("index.addReference", R"({"topic":"Loose"})");
  // The page is given as text, "1", and is null for the story that has no frame.
  EXPECT_EQ(f.run("index.list"),
            R"([{"page":"1","pos":0,"range":{"type":"currentPage"},"story":20,"topics":["Animals","Cats"]},)"
            R"({"page":null,"pos":0,"range":{"type":"currentPage"},"story":21,"topics":["Loose"]}])");

  const json::Value made = json::parse(f.run("index.generate", R"({"page":2,"title":"Register"})")).value();
  ASSERT_TRUE(made["story"].get_u64()) << json::to_compact(made).value();
  const StoryId index_story(*made["story"].get_u64());
  EXPECT_EQ(made["entries"], json::Value(3));  // Animals, its Cats, and Loose without a page
  const doc::Story& generated = *f.doc().stories.at(index_story);
  EXPECT_TRUE(generated.text.starts_with("Register")) << generated.text;
  EXPECT_EQ(generated.paras.front().style, "Index Title");
  ASSERT_EQ(generated.frames.size(), 1u);
  ASSERT_TRUE(f.doc().index);
  EXPECT_EQ(f.doc().index->story, index_story.value);
  EXPECT_EQ(f.doc().index->title, "Register");
  // Counted after the first generation, when the index styles already exist, so any growth later
  // would be a duplicate.
  std::size_t styles = f.doc().styles->paragraph.size();

  // Updating rewrites the same story and adds no styles twice.
  f.select(20, 5, 8);
  // The selected bytes do not matter here, because an explicit topic is given.
  f.run("index.addReference", R"({"topic":"Dogs"})");
  // Four entries now: Animals with Cats below it, Dogs, and Loose.
  EXPECT_EQ(f.run("index.update"), fmt::format(R"({{"entries":4,"story":{}}})", index_story.value));
  EXPECT_EQ(f.doc().stories.at(index_story)->frames, generated.frames);
  EXPECT_EQ(f.doc().styles->paragraph.size(), styles);
  // With an index story in place the page is not used.
  EXPECT_EQ(f.run("index.generate", R"({"page":9})"), fmt::format(R"({{"entries":4,"story":{}}})", index_story.value));
}

TEST(IndexListAndGenerate, ANewIndexNeedsItsPage) {
  Fixture f;
  auto before = f.slot().document;
  // The page is named as it was asked for, 1-based.
  EXPECT_EQ(f.run("index.generate", R"({"page":3})"), "invalid parameters for `index.generate`: no page 3");
  EXPECT_EQ(f.slot().document, before);
  // Page 0 and 1 both mean the first page; a rect places the frame.
  // The new frame goes on the first layer, whichever layer is active, and
  // becomes the selection alone; the text caret goes.
  f.select(20, 2, 2);
  {
    // The new layer is added to a copy, which then replaces the slot's document. It goes on the
    // back, so layers.front() is still the original layer.
    doc::Document d = *f.slot().document;
    d.layers.push_back(doc::Layer{.id = LayerId(999), .name = "Second"});
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  // Makes the active layer differ from the first one; otherwise the layer check below could not
  // tell them apart.
  f.slot().active_layer = 999;
  const json::Value made = json::parse(f.run("index.generate", R"({"page":0,"rect":[10,20,110,220]})")).value();
  const doc::Story& story = *f.doc().stories.at(StoryId(made["story"].get_u64().value_or(0)));
  ASSERT_EQ(story.frames.size(), 1u);
  EXPECT_EQ(made["entries"], json::Value(0));
  // With no markers the story holds its title alone, and "Index" is the title when none is given.
  EXPECT_EQ(story.text, "Index");
  EXPECT_EQ(f.slot().selection.items, story.frames);
  EXPECT_FALSE(f.slot().selection.text);
  EXPECT_EQ((*doc::item_by_id(f.doc(), ItemId(story.frames.front())))->layer, f.doc().layers.front().id);
  // Rewritten in place, the index leaves the selection as it was.
  f.select(20, 1, 3);
  // The index story exists by now, so this rewrites it and makes no new frame to select.
  f.run("index.update");
  ASSERT_TRUE(f.slot().selection.text);
  EXPECT_EQ(*f.slot().selection.text, (engine::TextCaret{StoryId{20}, 1, 3, std::nullopt, std::nullopt}));
}

TEST(IndexStyles, MadeOnceAndUserEditsKept) {
  doc::Document d = doc::new_document({});
  doc::ParagraphStyle edited;
  // Stands for a style the user has already changed; the odd indent of 99 shows whether it gets
  // overwritten.
  edited.name = "Index Level 2";
  edited.para.left_indent = 99;
  d.styles.mut().paragraph.push_back(edited);
  // Two calls in a row, since a style must be added only when its name is missing.
  ensure_index_styles(d);
  ensure_index_styles(d);
  // Counts the matches instead of stopping at the first, so that a duplicate style shows up as 2.
  std::size_t level2 = 0, title = 0;
  for (const auto& s : d.styles->paragraph) {
    if (s.name == "Index Level 2") {
      ++level2;
      EXPECT_EQ(s.para.left_indent, std::optional<double>(99));
    }
    if (s.name == "Index Title") {
      ++title;
      EXPECT_EQ(s.chars.size, std::optional<double>(16));
      EXPECT_EQ(s.para.space_after, std::optional<double>(12));
      EXPECT_EQ(s.based_on, std::optional<std::string>("[Basic Paragraph]"));
    }
  }
  EXPECT_EQ(level2, 1u);
  EXPECT_EQ(title, 1u);
}

}  // namespace
}  // namespace qw::commands
