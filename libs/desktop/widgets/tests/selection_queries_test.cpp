// What the bars and panels read about the selection: whether colour goes to
// text, the summary of the selected objects, the text's paint, and the
// preflight count kept per document state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "qw/compose/composition_cache.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

class SelectionQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = new_app_state(tools::make_engine(), {});
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::object({{"pages", 3}, {"facingPages", true}})));
  }
  std::uint64_t make(const Value& params, std::string_view command = "frame.create") {
    auto r = run_command_from_gui(state, command, params);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? r->find("id")->get_u64().value_or(0) : 0;
  }
  void select(std::vector<std::uint64_t> ids) { engine::active_slot(state.engine)->selection.items = std::move(ids); }
  AppState state;
};

TEST_F(SelectionQueryTest, TextGetsTheColourOnlyFromATextFrameWithTheFlagOrACaret) {
  const std::uint64_t text = make(Value::object({{"rect", Value::array({0, 0, 100, 50})}, {"content", "text"}, {"text", "Hi"}, {"caret", false}}));
  const std::uint64_t empty = make(Value::object({{"rect", Value::array({0, 100, 100, 150})}}));
  struct Case {
    const char* name;
    std::vector<std::uint64_t> selected;
    bool flag;
    bool expected;
  };
  const Case cases[] = {
      {"a text frame, the flag off", {text}, false, false},
      {"a text frame, the flag on", {text}, true, true},
      {"an empty frame, the flag on", {empty}, true, false},
      {"an id no longer there, then the text frame", {999999, text}, true, true},
      {"nothing selected", {}, true, false},
  };
  for (const Case& c : cases) {
    select(c.selected);
    state.ui.formatting_affects_text = c.flag;
    EXPECT_EQ(plain_selection_involves_text(state), c.expected) << c.name;
  }
  // A caret in a story decides for text whatever the flag says.
  state.ui.formatting_affects_text = false;
  select({});
  engine::active_slot(state.engine)->selection.text = engine::TextCaret{StoryId{1}, 1, 1, ItemId{text}, {}};
  EXPECT_TRUE(plain_selection_involves_text(state));
}

// The type attributes at the selection are asked once for a document state
// and shared by every reader; an edit gives a new answer, and one read
// before it stays as it was.
TEST_F(SelectionQueryTest, TheTypeAttributesAreSharedUntilTheDocumentChanges) {
  make(Value::object({{"rect", Value::array({0, 0, 200, 50})}, {"content", "text"}, {"text", "Hello world"}}));
  // The new frame's caret names its story.
  ASSERT_TRUE(engine::active_slot(state.engine)->selection.text);
  const std::uint64_t story = engine::active_slot(state.engine)->selection.text->story.value;
  ASSERT_TRUE(run_command_from_gui(state, "text.select", Value::object({{"story", story}, {"anchor", 0}, {"focus", 5}})));
  const std::shared_ptr<const Value> first = selection_type_attrs(state);
  ASSERT_TRUE(first);
  EXPECT_EQ(selection_type_attrs(state).get(), first.get());
  EXPECT_EQ(query_selection_type_attrs(state), std::optional<Value>(*first));
  EXPECT_EQ((*first)["selectedText"], Value("Hello"));
  EXPECT_EQ((*first)["chars"]["underline"], Value(false));

  ASSERT_TRUE(run_command_from_gui(state, "type.char", Value::object({{"attrs", Value::object({{"underline", true}})}})));
  const std::shared_ptr<const Value> after = selection_type_attrs(state);
  ASSERT_TRUE(after);
  EXPECT_NE(after.get(), first.get());
  EXPECT_EQ((*after)["chars"]["underline"], Value(true));
  EXPECT_EQ((*first)["chars"]["underline"], Value(false));
  // Another selection in the same document is asked again.
  ASSERT_TRUE(run_command_from_gui(state, "text.select", Value::object({{"story", story}, {"anchor", 6}, {"focus", 11}})));
  EXPECT_EQ((*selection_type_attrs(state))["selectedText"], Value("world"));
  // Nothing selected, nothing to read.
  engine::active_slot(state.engine)->selection = {};
  EXPECT_FALSE(selection_type_attrs(state));
}

// Selected table cells are a container of their own: while formatting
// affects the container a swatch fills the cells (or strokes their edges)
// and the proxy shows the first cell's paint; with it on the text takes
// the colour. A swatch clicked with cells selected coloured their text
// whatever the toggle said.
TEST_F(SelectionQueryTest, SelectedCellsTakeTheSwatchWhileFormattingAffectsTheContainer) {
  const std::uint64_t frame =
      make(Value::object({{"rect", Value::array({72, 72, 400, 300})}, {"content", "text"}, {"caret", true}}));
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(run_command_from_gui(state, "table.insert", Value::object({{"rows", 2}, {"cols", 2}})));
  engine::DocumentSlot& slot = *engine::active_slot(state.engine);
  const auto holder =
      std::ranges::find_if(slot.document->stories, [](const auto& s) { return !s.second->extras->tables.empty(); });
  ASSERT_NE(holder, slot.document->stories.end());
  const StoryId story = holder->first;
  const std::uint64_t table = holder->second->extras->tables.begin()->first;
  auto cells = [&] {
    std::vector<std::string> out;
    for (const doc::Cell& c : slot.document->stories.at(story)->extras->tables.at(table)->cells)
      out.push_back(c.fill + "/" + c.strokes[0].color);
    return out;
  };
  const std::vector<std::string> before = cells();
  slot.selection.cells = engine::CellSelection{story, table, 0, 0, 0, 1};  // the first row

  state.ui.formatting_affects_text = false;
  EXPECT_FALSE(plain_selection_involves_text(state));
  EXPECT_EQ(selection_paint_target(state), PaintTarget::cells);
  ASSERT_TRUE(plain_apply_swatch(state, PaintSide::fill, "[Paper]", std::nullopt));
  ASSERT_TRUE(plain_apply_swatch(state, PaintSide::stroke, "[Registration]", std::nullopt));
  const std::vector<std::string> after = cells();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], "[Paper]/[Registration]");
  EXPECT_EQ(after[1], "[Paper]/[Registration]");
  // The second row's top edge is the first row's bottom one: only its
  // fill shows whether it was touched.
  EXPECT_EQ(after[2].substr(0, after[2].find('/')), before[2].substr(0, before[2].find('/')))
      << "a cell outside the selection was filled";
  const std::optional<SelectionFillStroke> shown = plain_current_fill_stroke(state);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->fill, std::optional<std::string>("[Paper]"));
  EXPECT_EQ(shown->stroke, std::optional<std::string>("[Registration]"));

  state.ui.formatting_affects_text = true;
  EXPECT_TRUE(plain_selection_involves_text(state));
  EXPECT_EQ(selection_paint_target(state), PaintTarget::text);
}

TEST_F(SelectionQueryTest, BoundsAreFromThePageUnderTheirMiddleAndAMissingIdGivesNone) {
  // Spread 1 holds pages 2 and 3; its right page starts at the spine.
  const auto& spread = *engine::active_slot(state.engine)->document->spreads[1];
  ASSERT_EQ(spread.pages.size(), 2u);
  const double spine = spread.pages[1].x;
  auto frame_on_spread = [&](double x0, double x1) {
    return make(Value::object({{"rect", Value::array({x0, 100, x1, 200})}, {"spread", 1}}));
  };
  const std::uint64_t a = frame_on_spread(spine + 10, spine + 50);
  const std::uint64_t b = frame_on_spread(spine + 60, spine + 90);
  // One across the spine, its middle on the left page.
  const std::uint64_t across = frame_on_spread(spine - 100, spine + 20);
  state.engine.prefs.dimensions_include_stroke = false;
  struct Case {
    const char* name;
    std::vector<std::uint64_t> ids;
    double left, right;
  };
  const Case cases[] = {
      {"two items on the right page", {a, b}, 10, 90},
      {"across the spine, measured from the left page", {across}, spread.pages[0].width - 100,
       spread.pages[0].width + 20},
  };
  for (const Case& c : cases) {
    select(c.ids);
    const std::optional<SelectionSummary> s = plain_selection_summary(state);
    ASSERT_TRUE(s) << c.name;
    EXPECT_NEAR(s->left, c.left, 1e-9) << c.name;
    EXPECT_NEAR(s->right, c.right, 1e-9) << c.name;
    EXPECT_EQ(s->count, c.ids.size()) << c.name;
    EXPECT_EQ(s->kind_label, "<rectangle>") << c.name;
  }
  select({a, 424242});
  EXPECT_EQ(plain_selection_summary(state), std::nullopt);
}

TEST_F(SelectionQueryTest, DimensionsIncludeTheStrokeWhenAskedAndKindsAreNamed) {
  const std::uint64_t box = make(Value::object({{"rect", Value::array({100, 100, 200, 200})}}));
  select({box});
  ASSERT_TRUE(run_command_from_gui(state, "object.stroke", Value::object({{"swatch", "[Black]"}, {"weight", 10}})));
  state.engine.prefs.dimensions_include_stroke = false;
  const SelectionSummary plain = *plain_selection_summary(state);
  state.engine.prefs.dimensions_include_stroke = true;
  const SelectionSummary widened = *plain_selection_summary(state);
  EXPECT_DOUBLE_EQ(widened.left, plain.left - 5);
  EXPECT_DOUBLE_EQ(widened.top, plain.top - 5);
  EXPECT_DOUBLE_EQ(widened.right, plain.right + 5);
  EXPECT_DOUBLE_EQ(widened.bottom, plain.bottom + 5);
  EXPECT_EQ(widened.stroke, "[Black]");
  // The stroke type by its kind name, a data-carrying kind as well.
  EXPECT_EQ(widened.stroke_type, "solid");
  ASSERT_TRUE(run_command_from_gui(
      state, "object.stroke",
      Value::object({{"type", Value::object({{"kind", "dashed"}, {"pattern", Value::array({3, 3})}})}})));
  EXPECT_EQ(plain_selection_summary(state)->stroke_type, "dashed");

  const std::uint64_t oval =
      make(Value::object({{"rect", Value::array({300, 100, 400, 200})}, {"shape", "oval"}}), "frame.create");
  select({oval});
  EXPECT_EQ(plain_selection_summary(state)->kind_label, "<ellipse>");
  select({box, oval});
  ASSERT_TRUE(run_command_from_gui(state, "object.group", Value::empty_object()));
  const SelectionSummary g = *plain_selection_summary(state);
  EXPECT_EQ(g.kind_label, "<group>");
  EXPECT_FALSE(g.first_is_text_frame);
  EXPECT_EQ(g.story, std::nullopt);
}

TEST_F(SelectionQueryTest, ThePreflightCountFollowsTheDocumentsState) {
  // The count once the worker has counted the state shown now.
  auto settled = [&] {
    bool current = false;
    std::optional<std::size_t> n;
    for (int i = 0; i < 5000 && !current; ++i) {
      n = count_preflight_errors(state, &current);
      if (!current) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(current);
    return n;
  };
  EXPECT_EQ(settled(), 0u);
  // An overset frame is an error; the count of the new state follows.
  (void)make(Value::object({{"rect", Value::array({0, 0, 20, 12})}, {"content", "text"},
                            {"text", "Far more words than this small frame can ever hold"}}));
  bool current = true;
  EXPECT_EQ(count_preflight_errors(state, &current), 0u);  // the last count shows meanwhile
  EXPECT_FALSE(current);
  EXPECT_EQ(settled(), 1u);
  // The count composed through the window's composition cache: the canvas
  // draws from those compositions instead of composing the stories again.
  const doc::Document& shown = *engine::active_slot(state.engine)->document;
  for (const auto& [id, story] : shown.stories)
    EXPECT_TRUE(compose::peek_composed_story(*state.engine.composition_cache, shown, id)) << id.value;
  // With the document closed, the worker lets go of the story versions it
  // checked and of their compositions.
  std::vector<std::weak_ptr<const doc::Story>> stories;
  for (const auto& [id, story] : engine::active_slot(state.engine)->document->stories) stories.push_back(story.ptr());
  state.engine.slots.clear();
  state.engine.active.reset();
  state.engine.composition_cache = compose::make_composition_cache();
  auto held = [&] { return std::any_of(stories.begin(), stories.end(), [](const auto& s) { return !s.expired(); }); };
  for (int i = 0; i < 5000 && held(); ++i) {
    EXPECT_EQ(count_preflight_errors(state), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(held());
  AppState empty = new_app_state(tools::make_engine(), {});
  EXPECT_EQ(count_preflight_errors(empty), 0u);
}

TEST_F(SelectionQueryTest, EditsInQuickSuccessionAreCountedAndTheCountComesToTheWindow) {
  // The window builds a frame only when asked, as the program's loop does;
  // the status bar reads the count in each.
  auto opened = uikit::Window::open_offscreen(200, 100);
  ASSERT_TRUE(opened);
  std::unique_ptr<uikit::Window> window = std::move(*opened);
  state.window = window.get();
  bool current = false;
  std::optional<std::size_t> shown;
  auto frame = [&] { window->frame([&](uikit::Window&) { shown = count_preflight_errors(state, &current); }); };
  auto settled = [&] {
    frame();
    for (int i = 0; i < 5000 && !current; ++i) {
      if (window->needs_frame())
        frame();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(current);
    return shown;
  };
  EXPECT_EQ(settled(), 0u);
  // Three overset frames made one after another, a frame after each: the
  // state they end at is counted, and the window asked for the frame that
  // shows it.
  for (int i = 0; i < 3; ++i) {
    (void)make(Value::object({{"rect", Value::array({0, 20.0 * i, 20, 20.0 * i + 12})}, {"content", "text"},
                              {"text", "Far more words than this small frame can ever hold"}}));
    frame();
  }
  EXPECT_EQ(settled(), 3u);
  state.window = nullptr;
}

}  // namespace
}  // namespace qw::desktop
