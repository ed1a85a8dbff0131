// Text threads through their rows: the two-of-three rule for frames and
// rectangles, the frame that joins being selected, breaking a thread and
// taking a frame out, locked frames; autoflow onto new pages with its page
// limit; and the smart text reflow of the primary story.
#include "services_fixture.hpp"

#include <cmath>

#include "qw/commands/textservices/thread_commands.hpp"
#include "qw/doc/bounds.hpp"

namespace qw::commands::services_test {
namespace {

// "test.cut" stands for an edit that takes most of story 11's text away.
engine::CommandResult cmd_test_cut(engine::Engine& engine, const engine::DeclaredView&) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  doc::Document d = engine::clone_document_snapshot(*slot->document);
  doc::Story& s = d.stories.at(StoryId{11}).mut();
  doc::delete_story_range(s, 10, s.text.size());
  slot->document = std::make_shared<doc::Document>(std::move(d));
  return json::Value();
}

std::vector<engine::CommandDescriptor> test_commands() {
  return {{std::nullopt, "test.cut", "Cut", {}, "{}", engine::require_document, cmd_test_cut, true, true}};
}

std::shared_ptr<const engine::EngineContext> thread_context(bool reflow) {
  static const engine::GroupBuilder groups[] = {thread_commands, condition_commands, test_commands};
  auto c = std::make_shared<engine::EngineContext>();
  c->table = std::make_shared<const engine::CommandTable>(engine::build_command_table(groups));
  if (reflow) c->hooks.smart_text_reflow = smart_text_reflow;
  return c;
}

std::string words(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "word ";
  return out;
}

// Frames 11, 12, 13 side by side on page 1 (150 × 100 pt each), threaded in
// that order when `threaded`, frame 11 holding `text`; a one-page document
// of pages `page_height` tall.
struct ThreadFixture {
  engine::Engine engine;
  explicit ThreadFixture(std::string_view text, bool threaded = true, bool reflow = false, double page_height = 792)
      : engine(engine::create_engine(thread_context(reflow))) {
    doc::NewDocumentOptions options;
    options.facing_pages = false;
    options.page_height = page_height;
    doc::Document d = doc::new_document(options);
    for (std::uint64_t i = 0; i < 3; ++i) {
      const std::uint64_t id = 11 + i;
      const bool own_story = !threaded || i == 0;
      const StoryId story{threaded ? 1 : id};
      if (own_story)
        d.stories[story] = doc::new_story_with_text(story.value, i == 0 ? text : "", doc::default_para_format());
      d.stories.at(story).mut().frames.push_back(id);
      doc::PathData path;
      doc::SubPath sp;
      sp.closed = true;
      const double x = 40 + 170.0 * static_cast<double>(i);
      for (Point p : {Point{x, 40}, Point{x + 150, 40}, Point{x + 150, 140}, Point{x, 140}})
        sp.anchors.push_back(doc::AnchorRepr::corner(p));
      path.subpaths.push_back(sp);
      doc::Item frame = doc::new_item(ItemId{id}, d.layers.front().id, doc::Shape::kRectangle, path);
      doc::TextFrame tf;
      tf.story = story;
      frame.content.value = tf;
      d.spreads[0].mut().items.push_back(doc::ItemRef(std::move(frame)));
    }
    d.next_id = std::max<std::uint64_t>(d.next_id, 20);
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  engine::DocumentSlot& slot() { return engine.slots[0]; }
  const doc::Document& doc() { return *slot().document; }
  std::vector<std::uint64_t> frames(std::uint64_t story) { return doc::story_by_id(doc(), StoryId{story})->frames; }
  std::string run_value(std::string_view id, const json::Value& params) {
    auto r = engine::execute_command(engine, id, params);
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  std::string run(std::string_view id, std::string_view params) { return run_value(id, json::parse(params).value()); }
};

TEST(Threads, ThreadFramesAndRectangles) {
  struct Case {
    const char* params;
    const char* result;  // with "N" for the new frame's id
    std::uint64_t selected;
  };
  const Case cases[] = {
      {R"({"from":11,"to":12})", R"({"from":11,"overset":false,"pagesAdded":0,"story":11,"to":12})", 12},
      {R"({"from":11,"rect":[300,300,200,200]})", R"({"from":11,"overset":false,"pagesAdded":0,"story":11,"to":21})", 21},
      {R"({"rect":[0,0,0,0],"to":12})", R"({"from":21,"overset":false,"pagesAdded":0,"story":12,"to":12})", 21},
  };
  {
    ThreadFixture f("abc", false);
    EXPECT_EQ(f.run("text.thread", R"({"from":"11","to":12,"rect":[0,0,0,0]})"),
              "invalid parameters for `text.thread`: `from` must be an integer");
  }
  for (const Case& c : cases) {
    ThreadFixture f("abc", false);
    EXPECT_EQ(f.run("text.thread", c.params), c.result) << c.params;
    EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{c.selected}) << c.params;
    if (std::string_view(c.params).find("300") != std::string_view::npos) {
      EXPECT_EQ(doc::item_bounds(*doc::item_by_id(f.doc(), ItemId{21}).value()), (Box{200, 200, 300, 300}));
    }
    if (std::string_view(c.params).find("[0,0,0,0]") != std::string_view::npos) {
      EXPECT_EQ(doc::item_bounds(*doc::item_by_id(f.doc(), ItemId{21}).value()), (Box{0, 0, 0.5, 0.5}));
    }
  }
  ThreadFixture f("abc", false);
  const auto before = f.slot().document;
  for (const char* params : {R"({"from":11})", R"({"to":12})", R"({"rect":[0,0,9,9]})",
                             R"({"from":11,"to":12,"rect":[0,0,9,9]})"})
    EXPECT_EQ(f.run("text.thread", params), invalid("text.thread", "give two of from, to and rect")) << params;
  const json::Value infinite = json::Value::object(
      {{"from", 11}, {"rect", json::Value::array({0.0, 0.0, HUGE_VAL, 9.0})}, {"spread", "bad"}});
  EXPECT_EQ(f.run_value("text.thread", infinite),
            invalid("text.thread", "`rect[2]` must be from -155520 to 155520 pt, not inf"));
  EXPECT_EQ(f.run("text.thread", R"({"from":11,"to":11})"), "cannot thread a frame to itself");
  EXPECT_EQ(f.slot().document.get(), before.get());
}

TEST(Threads, UnthreadAndRemoveFromThread) {
  ThreadFixture f(words(200));
  struct Case {
    const char* id;
    const char* params;
    std::string message;
  };
  const Case cases[] = {
      {"text.unthread", R"({"frame":13})", invalid("text.unthread", "no frame follows i13 in its thread")},
      {"text.unthread", R"({"frame":11,"side":"before"})", invalid("text.unthread", "no frame comes before i11 in its thread")},
      {"text.unthread", R"({"frame":12,"side":"Before"})", invalid("text.unthread", "unknown side `Before` (after, before)")},
      {"text.unthread", R"({})", invalid("text.unthread", "no text frame given or selected")},
      {"text.removeFromThread", R"({"frame":99})", invalid("text.removeFromThread", "i99 is not a text frame")},
  };
  for (const Case& c : cases) EXPECT_EQ(f.run(c.id, c.params), c.message) << c.params;

  // The middle frame out: the outer two keep the text; the middle one
  // gets an empty story of its own.
  ThreadFixture g(words(200));
  g.slot().selection.items = {12};
  ASSERT_EQ(g.run("text.removeFromThread", "{}"), "{}");
  EXPECT_EQ(g.frames(1), (std::vector<std::uint64_t>{11, 13}));
  const StoryId middle = doc::item_by_id(g.doc(), ItemId{12}).value()->content.text()->story;
  EXPECT_TRUE(doc::story_by_id(g.doc(), middle)->text.empty());
  EXPECT_EQ(g.run("text.removeFromThread", R"({"frame":12})"),
            "frame i12 is not threaded to another frame");

  // Breaking after the first frame: it keeps the whole text, overset. A
  // side that is no word is refused, where it broke after the frame.
  ThreadFixture h(words(200));
  EXPECT_EQ(h.run("text.unthread", R"({"frame":11,"side":1})"),
            "invalid parameters for `text.unthread`: `side` must be a string");
  ASSERT_EQ(h.run("text.unthread", R"({"frame":11,"side":"after"})"), R"({"overset":true,"story":1})");
  EXPECT_EQ(h.frames(1), std::vector<std::uint64_t>{11});
  const StoryId rest = doc::item_by_id(h.doc(), ItemId{12}).value()->content.text()->story;
  EXPECT_EQ(doc::story_by_id(h.doc(), rest)->frames, (std::vector<std::uint64_t>{12, 13}));
}

TEST(Threads, LockedFramesAndLayersAreRefused) {
  ThreadFixture f(words(10));
  doc::Document d = engine::clone_document_snapshot(f.doc());
  doc::item_by_id_mut(d, ItemId{12})->locked = true;
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  EXPECT_EQ(f.run("text.unthread", R"({"frame":12})"), invalid("text.unthread", "i12 is locked or on a locked layer"));
  EXPECT_EQ(f.run("text.unthread", R"({"frame":11})"), invalid("text.unthread", "i12 is locked or on a locked layer"));
  EXPECT_EQ(f.run("text.removeFromThread", R"({"frame":13})"),
            invalid("text.removeFromThread", "i12 is locked or on a locked layer"));
  d = engine::clone_document_snapshot(f.doc());
  d.layers.front().locked = true;
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  EXPECT_EQ(f.run("text.removeFromThread", R"({"frame":11})"),
            invalid("text.removeFromThread", "i11 is locked or on a locked layer"));
}

TEST(Autoflow, AddsPagesUntilTheStoryFitsAndStopsAtItsLimit) {
  ThreadFixture f(words(1500), false);
  const json::Value params = json::parse(R"({"from":11,"rect":[40,200,190,300],"autoflow":true})").value();
  const std::string r = f.run_value("text.thread", params);
  const json::Value result = json::parse(r).value();
  ASSERT_TRUE(result.is_object()) << r;
  EXPECT_EQ(result["overset"], json::Value(false));
  const std::uint64_t added = *result["pagesAdded"].as_u64();
  EXPECT_GT(added, 0u);
  EXPECT_EQ(doc::total_pages(f.doc()), 1 + added);
  const std::vector<std::uint64_t> thread = f.frames(11);
  ASSERT_EQ(thread.size(), 2 + added);
  // Each new frame fills its page's margins, one per page, in page order.
  for (std::uint64_t i = 0; i < added; ++i)
    EXPECT_EQ(doc::item_page_index(f.doc(), ItemId{thread[2 + i]}), 1 + i);
  // Page frames hold far more than the two small frames the batch was
  // estimated from: the pages left empty went again, so every frame holds
  // text.
  EXPECT_EQ(story_overset_state(f.doc(), StoryId{11}).filled_frames, thread.size());
  EXPECT_EQ(f.slot().undo_list.size(), 1u);

  // A story that fits adds nothing; a limit too small stops with a message.
  ThreadFixture g(words(5), false);
  doc::Document d = engine::clone_document_snapshot(g.doc());
  EXPECT_EQ(autoflow_story(d, StoryId{11}, 3, "text.thread").value(), 0u);
  ThreadFixture h(words(3000), false);
  d = engine::clone_document_snapshot(h.doc());
  auto stopped = autoflow_story(d, StoryId{11}, 1, "text.thread");
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().display(), invalid("text.thread", "autoflow stopped after 1 pages"));
  EXPECT_EQ(autoflow_story(d, StoryId{99}, 1, "file.place").error().display(),
            invalid("file.place", "the story has no frame"));
}

// Pages shorter than their margins take no line: the flow stops after two
// such pages, which go again, where it composed the story once for each
// page up to the limit and the reflow kept hundreds of empty pages after
// every edit.
// A first frame denser than the pages after it (full lines, then a word a
// paragraph) makes the first estimate short, and the flow takes more
// rounds; a uniform text makes it long. Either way the pages taken to
// spare go again: every page the flow adds holds text, in page order.
TEST(Autoflow, PagesTakenToSpareGoAgain) {
  std::string sparse = words(60);
  for (int i = 0; i < 400; ++i) sparse += "\nword";
  for (const std::string& text : {sparse, words(6000)}) {
    ThreadFixture f(text, false, false, 300);
    doc::Document d = engine::clone_document_snapshot(f.doc());
    const std::uint64_t added = autoflow_story(d, StoryId{11}, kAutoflowPageLimit, "text.thread").value();
    ASSERT_GT(added, 8u);
    EXPECT_EQ(doc::total_pages(d), 1 + added);
    const OversetState state = story_overset_state(d, StoryId{11});
    EXPECT_FALSE(state.overset);
    const std::vector<std::uint64_t>& thread = doc::story_by_id(d, StoryId{11})->frames;
    ASSERT_EQ(thread.size(), 1 + added);
    EXPECT_EQ(state.filled_frames, thread.size());
    for (std::uint64_t i = 1; i <= added; ++i) EXPECT_EQ(doc::item_page_index(d, ItemId{thread[i]}), i);
  }
}

TEST(Autoflow, PagesThatTakeNoTextStopTheFlow) {
  ThreadFixture f(words(300), false, false, 32);
  doc::Document d = engine::clone_document_snapshot(f.doc());
  auto stopped = autoflow_story(d, StoryId{11}, kAutoflowPageLimit, "text.thread");
  ASSERT_FALSE(stopped);
  // The first batch is estimated from frame 11, which holds text; two
  // rounds of one page then take none.
  EXPECT_TRUE(stopped.error().display().starts_with(invalid("text.thread", "autoflow stopped after ")));
  EXPECT_LT(stopped.error().display().size(), invalid("text.thread", "autoflow stopped after 100 pages").size());
  EXPECT_EQ(doc::total_pages(d), 1u);
  EXPECT_EQ(doc::story_by_id(d, StoryId{11})->frames, std::vector<std::uint64_t>{11});

  // Smart Text Reflow leaves the edit's document as it was, overset.
  ThreadFixture g(words(300), false, true, 32);
  d = engine::clone_document_snapshot(g.doc());
  d.settings.primary_story = StoryId{11};
  g.slot().document = std::make_shared<doc::Document>(std::move(d));
  ASSERT_EQ(g.run("condition.new", R"({"name":"A"})"), R"({"name":"A"})");
  EXPECT_EQ(doc::total_pages(g.doc()), 1u);
  EXPECT_EQ(doc::story_by_id(g.doc(), StoryId{11})->frames, std::vector<std::uint64_t>{11});
  EXPECT_TRUE(story_overset_state(g.doc(), StoryId{11}).overset);
  ASSERT_EQ(g.run("condition.new", R"({"name":"B"})"), R"({"name":"B"})");
  EXPECT_EQ(doc::total_pages(g.doc()), 1u);
  EXPECT_EQ(g.slot().undo_list.size(), 2u);
}

TEST(SmartReflow, PrimaryStoryGrowsAndShrinks) {
  ThreadFixture f(words(1500), false, true);
  doc::Document d = engine::clone_document_snapshot(f.doc());
  d.settings.primary_story = StoryId{11};
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  // Any editing command lets the primary story flow on.
  ASSERT_EQ(f.run("condition.new", R"({"name":"A"})"), R"({"name":"A"})");
  const std::size_t pages = doc::total_pages(f.doc());
  EXPECT_GT(pages, 1u);
  EXPECT_FALSE(story_overset_state(f.doc(), StoryId{11}).overset);
  ASSERT_EQ(f.slot().undo_list.size(), 1u);  // one step with the command

  // An edit that leaves the last pages empty gives them back.
  ASSERT_EQ(f.run("test.cut", "{}"), "null");
  EXPECT_EQ(doc::total_pages(f.doc()), 1u);
}

// Pages whose frames of the primary story were empty before an edit are
// the user's: an edit that empties none of them keeps them all, where the
// reflow took every page after the first from a new document with a
// primary text frame at the first edit of any kind.
TEST(SmartReflow, EmptyPagesOfThePrimaryStoryStay) {
  ThreadFixture f("", false, true);
  doc::NewDocumentOptions options;
  options.pages = 12;
  options.primary_text_frame = true;
  f.slot().document = std::make_shared<doc::Document>(doc::new_document(options));
  const std::size_t frames = doc::story_by_id(f.doc(), *f.doc().settings.primary_story)->frames.size();
  ASSERT_EQ(frames, 12u);
  ASSERT_EQ(f.run("condition.new", R"({"name":"A"})"), R"({"name":"A"})");
  EXPECT_EQ(doc::total_pages(f.doc()), 12u);
  EXPECT_EQ(doc::story_by_id(f.doc(), *f.doc().settings.primary_story)->frames.size(), 12u);
}

}  // namespace
}  // namespace qw::commands::services_test
