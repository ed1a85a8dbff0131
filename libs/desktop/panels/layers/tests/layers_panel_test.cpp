// The layers panel: item labels, the layer menu's entries, and the panel in
// a window without a display, driven by clicks and typing with the
// commands it ran recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/layers/layers_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::layers {
namespace {

using json::Value;

// Runs one table of items through layer_item_label, then checks rename_start_text and the
// translated forms on a few of the same items. The limit the table probes is 24 characters of
// story text, not counting the angle brackets or the ellipsis.
TEST(LayerItemLabel, NamesKindsAndStoryWords) {
  doc::Document d;
  // Stores the text in d and returns an item that holds only the story's id, so the label can be
  // read only together with d. Ids count up from 1 as stories are added, which keeps them distinct
  // because none is removed.
  auto story = [&](std::string text) {
    const StoryId id{static_cast<std::uint64_t>(d.stories.size() + 1)};
    doc::Story s;
    s.text = std::move(text);
    d.stories.emplace(id, doc::StoryRef(std::move(s)));
    doc::Item item;
    item.content.value = doc::TextFrame{id, {}};
    return item;
  };
  doc::Item named;
  named.name = "Masthead";
  doc::Item oval;
  oval.shape = doc::Shape::kOval;
  doc::Item line;
  line.shape = doc::Shape::kGraphicLine;
  doc::Item group;
  group.shape = doc::Shape::kGroup;
  group.content.value = doc::Content::Group{};
  doc::Item image;
  image.content.value = doc::Graphic{};
  doc::Item missing_story;
  // The story helper never gets as far as id 99 here, so this frame points at a story the document
  // doesn't hold and must fall back to the generic label.
  missing_story.content.value = doc::TextFrame{StoryId{99}, {}};
  struct Case {
    const char* name;
    doc::Item item;
    std::string expected;
  };
  // The order matters at one place: cases[1] is used again below as the "Hello world" item. Worked
  // lengths: "The quick brown fox" is 19 characters and " jumps" would make 25, so it stops there;
  // "abcdefghij abcdefghij ab" is exactly 24 and gets no ellipsis. After a 20-character word,
  // "uvwxyz" would make 27, and the short "a" behind it is not pulled forward.
  const Case cases[] = {
      {"a name wins", named, "Masthead"},
      {"two words", story("Hello world"), "<Hello world>"},
      {"control and private-use characters are spaces", story("Hello\tworld\n\uE000again"), "<Hello world again>"},
      {"words stop before 24 characters", story("The quick brown fox jumps over"), "<The quick brown fox\u2026>"},
      {"a long first word is cut", story("Donaudampfschifffahrtsgesellschaft"), "<Donaudampfschifffahrtsge\u2026>"},
      {"words that fill the label exactly", story("  abcdefghij abcdefghij ab  "), "<abcdefghij abcdefghij ab>"},
      {"a first word of 24 characters alone", story("abcdefghijklmnopqrstuvwx"), "<abcdefghijklmnopqrstuvwx>"},
      {"a first word of 24 characters and more", story("abcdefghijklmnopqrstuvwx y"),
       "<abcdefghijklmnopqrstuvwx\u2026>"},
      {"a later word that would fit is not taken", story("abcdefghijklmnopqrst uvwxyz a"), "<abcdefghijklmnopqrst\u2026>"},
      {"a long story reads its first words", story("Opening words " + std::string(200000, 'x')),
       "<Opening words\u2026>"},
      {"an empty story", story(" \n "), "<text frame>"},
      {"no story", missing_story, "<text frame>"},
      {"an oval", oval, "<ellipse>"},
      {"a line", line, "<line>"},
      {"a group", group, "<group>"},
      {"an image without an asset", image, "<image>"},
  };
  for (const Case& c : cases) EXPECT_EQ(layer_item_label(d, c.item), c.expected) << c.name;
  // The text a rename starts from is the label without its angle brackets, or the plain name if
  // there is one.
  EXPECT_EQ(rename_start_text(d, cases[1].item), "Hello world");
  EXPECT_EQ(rename_start_text(d, oval), "ellipse");
  EXPECT_EQ(rename_start_text(d, named), "Masthead");
  // What an unnamed item is reads in the interface's language; its story's
  // words and its name as they are.
  EXPECT_EQ(layer_item_label(d, group, "de"), translate_ui_text("de", "<group>"));
  // Keeps the comparison above from passing when the translation merely hands the English text
  // back.
  EXPECT_NE(layer_item_label(d, group, "de"), "<group>");
  EXPECT_EQ(layer_item_label(d, missing_story, "ja"), translate_ui_text("ja", "<text frame>"));
  EXPECT_EQ(layer_item_label(d, story("Hello world"), "de"), "<Hello world>");
  EXPECT_EQ(layer_item_label(d, named, "de"), "Masthead");
  EXPECT_EQ(rename_start_text(d, oval, "de"), "Ellipse");
}

// The second argument is the active layer's id. With layer 7 itself active there is no merge
// entry; with layer 3 active one appears.
TEST(LayerMenu, MergeOnlyIntoAnotherActiveLayer) {
  doc::Layer layer;
  layer.id = LayerId{7};
  auto labels = [](const std::vector<LayerCommand>& entries) {
    std::vector<std::string> out;
    for (const LayerCommand& e : entries) out.push_back(e.label);
    return out;
  };
  EXPECT_EQ(labels(layer_context_entries(layer, 7)),
            (std::vector<std::string>{"Delete Layer", "Move Selection Here", "", "Hide Others", "Lock Others",
                                      "Show All Layers", "Unlock All Layers", "Delete Unused Layers"}));
  const std::vector<LayerCommand> other = layer_context_entries(layer, 3);
  // Merge takes index 3, so the entries behind it move down by one: Show All Layers goes from 5 to
  // 6, Unlock All Layers from 6 to 7 and Delete Unused Layers from 7 to 8. The indexes below count
  // on that.
  ASSERT_EQ(other[3].label, "Merge into Active Layer");
  // The active layer's id comes first in ids and is also the target in into.
  EXPECT_EQ(other[3].params, Value::object({{"ids", Value::array({3, 7})}, {"into", 3}}));
  EXPECT_EQ(other[1].params, Value::object({{"layer", 7}}));  // the engine moves the selection
  EXPECT_EQ(other[6].params, Value::object({{"id", 7}, {"show", true}}));
  EXPECT_EQ(other[7].params, Value::object({{"id", 7}, {"unlock", true}}));
  EXPECT_EQ(other[8].params, Value::empty_object());
}

// Each test gets its own window and a document with one frame in it. Tests draw frames, send input
// through click or type, then read the recorded commands and the document.
class LayersPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::object({{"pages", 2}})));
    auto made = run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}}));
    ASSERT_TRUE(made);
    // Relies on frame.create leaving the new frame selected; the selection is where its id is
    // taken from.
    item = doc::item_by_id(doc_of(), ItemId{engine::active_slot(state.engine)->selection.items.front()}).value()->id.value;
    layer = doc_of().layers.front().id.value;
    // Comes last so that the two setup commands stay out of the record. commands() dereferences
    // this optional, so it has to be filled before a test body runs.
    state.command_record.emplace();
  }
  // Looks up the active slot on each call, so after file.activate it gives the other document.
  const doc::Document& doc_of() const { return *engine::active_slot(state.engine)->document; }
  void frame() { panel.frame(); }
  // Reads the rectangle recorded under the name when the panel was drawn, so a frame has to run
  // first. A missing widget fails the test and yields (-1, -1), a point outside the window, so the
  // click that follows lands on nothing.
  ImVec2 centre_of(std::string_view name) {
    auto r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r ? ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2) : ImVec2(-1, -1);
  }
  // Finds the point once, queues all the events together and then draws six frames, so that the
  // input is taken up and the widget rectangles are current when the test goes on.
  void click(std::string_view name, bool twice = false) {
    const ImVec2 p = centre_of(name);
    std::vector<uikit::Event> events{uikit::mouse_move(p.x, p.y), uikit::mouse_press(p.x, p.y),
                                     uikit::mouse_release(p.x, p.y)};
    // The second press and release use the same point with no frame drawn in between, so the pair
    // counts as a double click.
    if (twice) {
      events.push_back(uikit::mouse_press(p.x, p.y));
      events.push_back(uikit::mouse_release(p.x, p.y));
    }
    window->inject(events);
    for (int i = 0; i < 6; ++i) frame();
  }
  void type(std::vector<uikit::Event> events) {
    window->inject(std::move(events));
    for (int i = 0; i < 6; ++i) frame();
  }
  std::vector<std::string> commands() const {
    std::vector<std::string> ids;
    for (const CommandCallRecord& c : *state.command_record) ids.push_back(c.id);
    return ids;
  }
  // Must stay above state and window: members are initialised in declaration order, and both
  // references bind to parts of panel.
  testing::PanelWindow panel{[](AppState& s, uikit::Window& w) { show_layers_panel(s, w); }, 320, 600};
  AppState& state = panel.state;
  std::unique_ptr<uikit::Window>& window = panel.window;
  std::uint64_t item = 0, layer = 0;
};

TEST_F(LayersPanel, TheEyeHidesTheLayerAndTheFooterMakesOne) {
  frame();
  frame();
  click("layers.eye." + std::to_string(layer));
  // Fatal on a mismatch, because the next line reads the record's front entry.
  ASSERT_EQ(commands(), std::vector<std::string>{"layer.set"});
  EXPECT_EQ(state.command_record->front().params, Value::object({{"id", layer}, {"visible", false}}));
  EXPECT_FALSE(doc_of().layers.front().visible);
  // Leaves only the next click's command for the exact comparison below.
  state.command_record->clear();
  click("layers.new");
  EXPECT_EQ(commands(), std::vector<std::string>{"layer.new"});
  ASSERT_EQ(doc_of().layers.size(), 2u);
  // The new layer is the topmost, listed first.
  const std::uint64_t made = engine::active_slot(state.engine)->active_layer;
  // y grows downwards, so the smaller y is the row nearer the top.
  EXPECT_LT(centre_of("layers.layer." + std::to_string(made)).y, centre_of("layers.layer." + std::to_string(layer)).y);
  // The new layer is active: a click on the first one makes it active again.
  state.command_record->clear();
  click("layers.layer." + std::to_string(layer));
  EXPECT_EQ(commands(), std::vector<std::string>{"layer.activate"});
  EXPECT_EQ(engine::active_slot(state.engine)->active_layer, layer);
}

TEST_F(LayersPanel, DoubleClickTypeAndEnterRenamesTheItem) {
  frame();
  frame();
  // The selected item's layer opened by itself.
  click("layers.item." + std::to_string(item), true);
  ASSERT_TRUE(find_widget_rect(window->widget_store(), "layers.rename"));
  // Ctrl+A selects the starting text so that the typing replaces it. The spaces around "Logo" are
  // trimmed before the command is sent.
  type({uikit::key_press(uikit::kKeyA, uikit::kModCtrl), uikit::key_release(uikit::kKeyA, uikit::kModCtrl),
        uikit::typed_text("  Logo  "), uikit::key_press(uikit::kKeyReturn), uikit::key_release(uikit::kKeyReturn)});
  // Looks at the last command only, since the clicks that opened the field can record commands of
  // their own.
  EXPECT_EQ(commands().back(), "object.rename");
  EXPECT_EQ(state.command_record->back().params, Value::object({{"id", item}, {"name", "Logo"}}));
  EXPECT_EQ(doc::item_by_id(doc_of(), ItemId{item}).value()->name, "Logo");
}

TEST_F(LayersPanel, EscapeCancelsARename) {
  frame();
  frame();
  click("layers.item." + std::to_string(item), true);
  type({uikit::typed_text("x"), uikit::key_press(uikit::kKeyEscape), uikit::key_release(uikit::kKeyEscape)});
  // Searches the whole record instead of expecting it to be empty, because the clicks before the
  // rename may have recorded a selection.
  for (const std::string& id : commands()) EXPECT_NE(id, "object.rename");
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "layers.rename"));
}

TEST_F(LayersPanel, AnotherDocumentWithTheSameIdsDropsTheRename) {
  // A second document made the same way holds an item of the same id.
  ASSERT_TRUE(run_command_from_gui(state, "file.new", Value::object({{"pages", 2}})));
  ASSERT_TRUE(run_command_from_gui(state, "frame.create", Value::object({{"rect", Value::array({0, 0, 50, 50})}})));
  // The test proves something only if both documents hold the same item id, so that is checked
  // first.
  ASSERT_TRUE(doc::item_by_id(doc_of(), ItemId{item}));
  ASSERT_TRUE(run_command_from_gui(state, "file.activate", Value::object({{"index", 0}})));
  frame();
  frame();
  click("layers.item." + std::to_string(item), true);
  ASSERT_TRUE(find_widget_rect(window->widget_store(), "layers.rename"));
  // No Enter follows, so the rename is still open when the other document becomes active.
  type({uikit::typed_text("Other")});
  ASSERT_TRUE(run_command_from_gui(state, "file.activate", Value::object({{"index", 1}})));
  state.command_record->clear();
  // These frames let the panel draw the second document before Enter arrives. If the rename were
  // tied to the item id alone, Enter would name this document's item "Other".
  for (int i = 0; i < 4; ++i) frame();
  type({uikit::key_press(uikit::kKeyReturn), uikit::key_release(uikit::kKeyReturn)});
  EXPECT_TRUE(commands().empty());
  EXPECT_TRUE(doc::item_by_id(doc_of(), ItemId{item}).value()->name.empty());
}

// Renaming an item named in Arabic or Hebrew, the field edits the stored
// text (the toolkit draws it, not the shaped face), however long, and what
// is typed after it is sent as one rename in stored order.
TEST_F(LayersPanel, RightToLeftNamesAreEditedInStoredOrderAndRenamedAsTyped) {
  struct Case {
    std::string name;
    std::string typed;
    std::string sent;
  };
  // Longer in bytes than a fixed field buffer would hold (271), within the
  // 255 characters a name may have.
  std::string long_name;
  // Each round adds four two-byte letters and a space, 9 bytes; 30 rounds and the closing "x" make
  // 271 bytes but only 151 characters. The "x" also keeps the name from ending in a space, which a
  // rename trims.
  for (int i = 0; i < 30; ++i) long_name += "شعار ";
  long_name += "x";
  const Case cases[] = {
      {"Logo", "2", "Logo2"},
      {long_name, "2", long_name + "2"},
      {"شعار", "ي", "شعاري"},
      {"שלום", "2", "שלום2"},
      {"Logo شعار", " 2", "Logo شعار 2"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(run_command_from_gui(state, "object.rename", Value::object({{"id", item}, {"name", c.name}})));
    // Long enough after the last case's clicks for these to be a double
    // click of their own.
    if (&c != cases) std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Draws the name just set before the row is clicked.
    for (int i = 0; i < 3; ++i) frame();
    const std::string row = "layers.item." + std::to_string(item);
    click(row, true);
    state.command_record->clear();  // the first click selects the item
    const std::optional<WidgetRect> field = find_widget_rect(window->widget_store(), "layers.rename");
    ASSERT_TRUE(field) << c.name;
    EXPECT_EQ(testing::edited_text(), c.name);
    EXPECT_EQ(testing::laid_out_vertices_in(*window, *field), 0) << c.name;

    // End puts the caret behind the stored text, so the typed part is appended and doesn't replace
    // the name.
    type({uikit::key_press(uikit::kKeyEnd), uikit::key_release(uikit::kKeyEnd), uikit::typed_text(c.typed),
          uikit::key_press(uikit::kKeyReturn), uikit::key_release(uikit::kKeyReturn)});
    ASSERT_EQ(commands(), std::vector<std::string>{"object.rename"}) << c.name;
    EXPECT_EQ(state.command_record->back().params, Value::object({{"id", item}, {"name", c.sent}})) << c.name;
    // The field must be gone before the next case, which opens it anew on the same row.
    EXPECT_FALSE(find_widget_rect(window->widget_store(), "layers.rename")) << c.name;
  }
}

}  // namespace
}  // namespace qw::desktop::layers
