// The canvas frame's layout, its scroll bars, the page image's area and
// redraw decisions, and the input pass's wheel, pan, click counting and
// drags.
#include <cmath>

#include "canvas_test_support.hpp"
#include "qw/desktop/canvas/canvas.hpp"
#include "qw/desktop/canvas/canvas_image.hpp"
#include "qw/desktop/canvas/canvas_input.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/render/glyph_masks.hpp"

namespace qw::desktop::testing {
namespace {

TEST(CanvasFrame, RulersAndScrollBarsTakeTheirStripsAndAQuarterTurnExchangesTheFrame) {
  ScreenRect region{0, 0, 1000, 600};
  CanvasLayout l = layout_canvas(region, true, 0, true, false);
  EXPECT_EQ(l.canvas, (ScreenRect{15, 15, 990, 590}));
  EXPECT_EQ(l.widget, (ScreenRect{0, 0, 990, 590}));
  EXPECT_EQ(l.view_frame, l.canvas);
  // A turned view shows no rulers; its frame has width and height
  // exchanged about the same centre.
  l = layout_canvas(region, true, 1, true, false);
  EXPECT_FALSE(l.rulers);
  EXPECT_EQ(l.canvas, (ScreenRect{0, 0, 990, 590}));
  EXPECT_EQ(l.view_frame, (ScreenRect{200, -200, 790, 790}));
  // The presentation mode and no document: no strips.
  EXPECT_EQ(layout_canvas(region, true, 0, true, true).canvas, region);
  l = layout_canvas(region, false, 0, false, false);
  EXPECT_EQ(l.canvas, region);
  EXPECT_FALSE(l.scroll_bars);
}

TEST(CanvasFrame, ScrollThumbsNeverShorterThan18Points) {
  struct Case {
    float track, view;
    double start, length, canvas;
    ScrollThumb thumb;
  };
  const Case cases[] = {
      {400, 400, 0, 400, 0, {0, 400, 0}},            // everything in view: the thumb fills the track
      {400, 400, 0, 800, 200, {100, 200, 2}},         // half in view, in the middle
      {400, 400, 0, 1e6, 0, {0, 18, (1e6 - 400) / 382}},  // a huge pasteboard
      {10, 10, 0, 1e6, 0, {0, 10, 0}},                // a track shorter than 18
  };
  for (const Case& c : cases) {
    ScrollThumb t = scroll_thumb(c.track, c.view, c.start, c.length, c.canvas);
    EXPECT_FLOAT_EQ(t.offset, c.thumb.offset) << c.length;
    EXPECT_FLOAT_EQ(t.length, c.thumb.length) << c.length;
    EXPECT_NEAR(t.drag_ratio, c.thumb.drag_ratio, 1e-9) << c.length;
  }
}

TEST(CanvasImage, TheAreaHasAQuarterViewMarginOnWholePixelsWithinTheTexture) {
  // 800 × 400 view at zoom 2: 200 and 100 points of margin.
  RenderArea a = render_area({0, 0}, 2, {0, 0}, {800, 400}, 1, 8192);
  EXPECT_EQ(a, (RenderArea{{-100, -50}, {1200, 600}}));
  // A view larger than the largest texture gets no margin.
  a = render_area({0, 0}, 1, {0, 0}, {9000, 400}, 1, 8192);
  EXPECT_FLOAT_EQ(a.size.x, 9000);
  // The edges fall on whole pixels of a screen of 2 pixels a point.
  a = render_area({0, 0}, 1, {15.25f, 0}, {101, 100}, 2, 8192);
  double left_pixel = (15.25 - (0 - a.origin.x)) * 2;
  EXPECT_DOUBLE_EQ(left_pixel, std::round(left_pixel));
  EXPECT_DOUBLE_EQ(a.size.x * 2, std::round(a.size.x * 2));
}

TEST(CanvasImage, RedrawsPartiallyAtTheSameZoomAndFullyOtherwise) {
  RenderStamp shown{{-100, -50}, 2, {1200, 600}, 7, reinterpret_cast<const void*>(0x10), 3, false, false};
  auto with = [&](auto change) {
    RenderStamp s = shown;
    change(s);
    return s;
  };
  Point scroll{0, 0};
  ScreenPoint view{800, 400};
  struct Case {
    const char* what;
    std::optional<RenderStamp> displayed;
    RenderStamp current;
    Point scroll;
    bool texture;
    ImageAction action;
  };
  const Case cases[] = {
      {"the same", shown, shown, scroll, true, ImageAction::kUpToDate},
      {"an edit", shown, with([](RenderStamp& s) { s.generation = 4; }), scroll, true, ImageAction::kPartial},
      {"a small scroll", shown, shown, {40, 20}, true, ImageAction::kUpToDate},
      {"scrolled out of the image", shown, shown, {200, 0}, true, ImageAction::kFull},
      {"another zoom", shown, with([](RenderStamp& s) { s.zoom = 3; }), scroll, true, ImageAction::kFull},
      {"parent spreads", shown, with([](RenderStamp& s) { s.parents = true; }), scroll, true, ImageAction::kFull},
      {"another document", shown, with([](RenderStamp& s) { s.document = 8; }), scroll, true, ImageAction::kFull},
      {"nothing shown yet", std::nullopt, shown, scroll, true, ImageAction::kFull},
      {"no texture", shown, shown, scroll, false, ImageAction::kFull},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decide_image_action(c.displayed, c.current, c.scroll, view, c.texture), c.action) << c.what;
  // With a render worker, zooms and scrolls are asked of it; edits, the
  // parent spreads and the first image are still drawn at once.
  const Case with_worker[] = {
      {"the same", shown, shown, scroll, true, ImageAction::kUpToDate},
      {"an edit", shown, with([](RenderStamp& s) { s.generation = 4; }), scroll, true, ImageAction::kPartial},
      {"scrolled out of the image", shown, shown, {200, 0}, true, ImageAction::kWorker},
      {"another zoom", shown, with([](RenderStamp& s) { s.zoom = 3; }), scroll, true, ImageAction::kWorker},
      {"an edit scrolled out", shown, with([](RenderStamp& s) { s.generation = 4; }), {200, 0}, true,
       ImageAction::kFull},
      {"parent spreads", shown, with([](RenderStamp& s) { s.parents = true; }), scroll, true, ImageAction::kFull},
      {"nothing shown yet", std::nullopt, shown, scroll, true, ImageAction::kFull},
  };
  for (const Case& c : with_worker)
    EXPECT_EQ(decide_image_action(c.displayed, c.current, c.scroll, view, c.texture, true), c.action) << c.what;
  // A pending picture serves a view of the same content and zoom it holds.
  PendingRender pending{shown, nullptr, 1, 1};
  EXPECT_TRUE(pending_serves(pending, shown, scroll, view));
  EXPECT_FALSE(pending_serves(pending, shown, {200, 0}, view));
  EXPECT_FALSE(pending_serves(pending, with([](RenderStamp& s) { s.zoom = 2.5; }), scroll, view));
  EXPECT_FALSE(pending_serves(pending, with([](RenderStamp& s) { s.generation = 9; }), scroll, view));

  // The changed pixels of a region, widened by a pixel and clamped.
  std::vector<engine::SpreadPlacement> placements{{doc::SpreadRef::doc(0), Transform::translate(10, 0), {}}};
  std::vector<render::ChangedRegion> regions{{doc::SpreadRef::Kind::kDoc, 0, 0, 0, 5, 5}};
  EXPECT_EQ(changed_pixel_box(regions, placements, shown, 1, 1200, 600), (PixelBox{219, 99, 12, 12}));
  regions = {{doc::SpreadRef::Kind::kDoc, 0, -1e4, -1e4, -9e3, -9e3}};  // off the image
  EXPECT_FALSE(changed_pixel_box(regions, placements, shown, 1, 1200, 600));
  EXPECT_FALSE(changed_pixel_box({}, placements, shown, 1, 1200, 600));
}

TEST(CanvasInput, CommandWheelZoomsWithinItsClampAndAPlainWheelPans) {
  EXPECT_DOUBLE_EQ(command_wheel_factor(400), 2.0);
  EXPECT_DOUBLE_EQ(command_wheel_factor(-200), 0.5);
  EXPECT_DOUBLE_EQ(command_wheel_factor(50), 1.15);

  AppState state = state_with(document(1));
  CanvasView& view = show(state, ScreenRect{0, 0, 800, 600}, CanvasView{{0, 0}, 2, 0, true});
  apply_wheel(state, {400, 300}, 0, 400, true, false);
  EXPECT_DOUBLE_EQ(view.zoom, 4);
  apply_wheel(state, {400, 300}, 0, 200, false, true);  // Alt: e^(200 / 200)
  EXPECT_NEAR(view.zoom, 4 * std::exp(1.0), 1e-9);
  view = CanvasView{{0, 0}, 2, 0, true};
  apply_wheel(state, {400, 300}, 10, -20, false, false);
  EXPECT_EQ(view.origin, (Point{-5, 10}));
  // A quarter turn: a vertical scroll pans along the canvas's x.
  view = CanvasView{{0, 0}, 1, 1, true};
  apply_wheel(state, {400, 300}, 0, 10, false, false);
  EXPECT_EQ(view.origin, (Point{-10, 0}));
  // A delta that is not a number does nothing.
  apply_wheel(state, {400, 300}, std::nan(""), 10, false, false);
  EXPECT_EQ(view.origin, (Point{-10, 0}));
  // Shift turns a wheel that only goes up or down sideways; a wheel that
  // moves across already keeps its steps.
  EXPECT_EQ(wheel_steps(0, 3, true), (ScreenPoint{3, 0}));
  EXPECT_EQ(wheel_steps(0, 3, false), (ScreenPoint{0, 3}));
  EXPECT_EQ(wheel_steps(2, 1, true), (ScreenPoint{2, 1}));
}

TEST(CanvasInput, PressesChainIntoClicksUpTo255) {
  ScreenPoint at{100, 100};
  std::optional<ClickRecord> record;
  EXPECT_EQ(count_click(record, 1.0, at, 0.3, 6), 1);
  record = ClickRecord{1.0, at, 1};
  EXPECT_EQ(count_click(record, 1.2, at, 0.3, 6), 2);
  EXPECT_EQ(count_click(record, 1.4, at, 0.3, 6), 1);             // too late
  EXPECT_EQ(count_click(record, 1.2, {110, 100}, 0.3, 6), 1);     // too far
  record->count = 0;                                              // a drag's release stamped 0
  EXPECT_EQ(count_click(record, 1.2, at, 0.3, 6), 1);
  record->count = 255;
  EXPECT_EQ(count_click(record, 1.2, at, 0.3, 6), 255);
  // While the button is held the record's time is −∞: no chain.
  record->time = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(count_click(record, 1.2, at, 0.3, 6), 1);
}

TEST(CanvasInput, KeysTheToolTakes) {
  using engine::ToolKey;
  EXPECT_EQ(tool_key_for_scancode(40), ToolKey::Enter);
  EXPECT_EQ(tool_key_for_scancode(41), ToolKey::Escape);
  EXPECT_EQ(tool_key_for_scancode(43), ToolKey::Tab);
  EXPECT_EQ(tool_key_for_scancode(82), ToolKey::ArrowUp);
  EXPECT_FALSE(tool_key_for_scancode(44));  // Space
  EXPECT_FALSE(tool_key_for_scancode(73));  // Insert
  EXPECT_FALSE(tool_key_for_scancode(75));  // Page Up
}

TEST(CanvasInput, TheToolGetsPlainKeysAndCtrlOnlyWithTheSideArrows) {
  using engine::ToolKey;
  constexpr int kLeft = 80, kRight = 79, kUp = 82, kTab = 43, kLetterA = 4, kHome = 74, kEnd = 77;
  struct Case {
    const char* name;
    int scancode;
    std::uint16_t mods;
    std::optional<ToolKey> key;
    bool shift, alt, ctrl;
  } cases[] = {
      {"Right", kRight, 0, ToolKey::ArrowRight, false, false, false},
      {"Shift+Right", kRight, uikit::kModShift, ToolKey::ArrowRight, true, false, false},
      {"Alt+Left", kLeft, uikit::kModAlt, ToolKey::ArrowLeft, false, true, false},
      {"Ctrl+Right moves by words", kRight, uikit::kModCtrl, ToolKey::ArrowRight, false, false, true},
      {"Ctrl+Shift+Left extends by words", kLeft, uikit::kModCtrl | uikit::kModShift, ToolKey::ArrowLeft, true, false,
       true},
      {"Ctrl+Home goes to the tool", kHome, uikit::kModCtrl, ToolKey::Home, false, false, true},
      {"Ctrl+Shift+End goes to the tool", kEnd, uikit::kModCtrl | uikit::kModShift, ToolKey::End, true, false, true},
      {"Ctrl+Up stays a shortcut", kUp, uikit::kModCtrl, std::nullopt, false, false, false},
      {"Ctrl+Tab stays a shortcut", kTab, uikit::kModCtrl, std::nullopt, false, false, false},
      {"a letter is text, not a tool key", kLetterA, 0, std::nullopt, false, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<ToolKeyPress> press = tool_key_press(c.scancode, c.mods);
    ASSERT_EQ(press.has_value(), c.key.has_value()) << c.name;
    if (!press) continue;
    EXPECT_EQ(press->key, *c.key) << c.name;
    EXPECT_EQ(press->mods.shift, c.shift) << c.name;
    EXPECT_EQ(press->mods.alt, c.alt) << c.name;
    EXPECT_EQ(press->mods.ctrl, c.ctrl) << c.name;
    EXPECT_FALSE(press->mods.cmd) << c.name;
  }
}

// A text frame holding "ab" at `rect` in `d`, with `tool` chosen; its id.
ItemId frame_with_tool(EditedDocument& d, Box rect, std::string_view tool) {
  const ItemId id(d.text_frame(rect, "ab"));
  EXPECT_TRUE(engine::execute_command(d.state.engine, "tool.select",
                                      json::Value::object({{"tool", std::string(tool)}})));
  return id;
}

// One frame of the canvas's input over an 800 × 600 window, after a key
// press (scan code 25, V) with `mods`.
void press_v_on_canvas(uikit::Window& w, AppState& state, std::uint16_t mods) {
  w.inject({uikit::key_press(25, mods)});
  w.frame([&](uikit::Window& win) {
    ImGui::Begin("canvas");
    ImGui::InvisibleButton("canvas-area", ImVec2(800, 600));
    handle_canvas_input(state, win, ScreenRect{0, 0, 800, 600}, ScreenRect{0, 0, 800, 600});
    ImGui::End();
  });
}

// Ctrl+V on the canvas sends the clipboard's text with the paste, so text
// from another program lands in the text frame being typed in; the paste
// was sent as {}, and the engine pasted its own clipboard instead.
TEST(CanvasInput, APasteCarriesTheClipboardsText) {
  auto w = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(w) << w.error().message;
  EditedDocument d;
  AppState& state = d.state;
  frame_with_tool(d, {10, 10, 200, 100}, "type");
  show(state, ScreenRect{0, 0, 800, 600}, CanvasView{{0, 0}, 1, 0, true});
  std::optional<std::string> system = "from elsewhere";
  state.hooks.read_clipboard_text = [&] { return system; };
  state.command_record.emplace();
  press_v_on_canvas(**w, state, uikit::kModCtrl);
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->back().id, "edit.paste");
  EXPECT_EQ(state.command_record->back().params["text"], json::Value("from elsewhere"));
  EXPECT_TRUE(state.command_record->back().ok) << state.command_record->back().error;
  state.command_record->clear();
  system = "plain";
  press_v_on_canvas(**w, state, uikit::kModCtrl | uikit::kModShift);
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->back().id, "edit.pasteWithoutFormatting");
  EXPECT_EQ(state.command_record->back().params["text"], json::Value("plain"));

  // Clipboard text a control client handed over stands in for the system's.
  state.command_record->clear();
  *state.control_paste_text = "the client's";
  press_v_on_canvas(**w, state, uikit::kModCtrl);
  ASSERT_FALSE(state.command_record->empty());
  EXPECT_EQ(state.command_record->back().params["text"], json::Value("the client's"));
}

// Text from another program pasted with Ctrl+V keeps its forced line
// breaks (U+2028) and its paragraphs, as the paste command given the text
// does: the clipboard's text reaches the story as it was copied.
TEST(CanvasInput, APastedLineBreakStaysALineBreak) {
  auto w = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(w) << w.error().message;
  EditedDocument d;
  AppState& state = d.state;
  frame_with_tool(d, {10, 10, 200, 100}, "type");
  ASSERT_TRUE(d.slot().selection.text);
  const StoryId story_id = d.slot().selection.text->story;
  show(state, ScreenRect{0, 0, 800, 600}, CanvasView{{0, 0}, 1, 0, true});
  const std::optional<std::string> system = "One\u2028Two\nThree";
  state.hooks.read_clipboard_text = [&] { return system; };
  press_v_on_canvas(**w, state, uikit::kModCtrl);
  const doc::Story* story = doc::story_by_id(d.d(), story_id);
  ASSERT_TRUE(story);
  EXPECT_NE(story->text.find("One\u2028Two\nThree"), std::string::npos) << story->text;
}

// One frame of an 800 × 600 window filled with the canvas, after `events`.
void canvas_frame(uikit::Window& w, AppState& state, std::vector<uikit::Event> events) {
  w.inject(std::move(events));
  w.frame([&](uikit::Window& win) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(800, 600));
    ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
    show_canvas(state, win, ScreenRect{0, 0, 800, 600});
    ImGui::End();
  });
}

// An 800 × 600 window whose canvas showed the state's document in `view`
// for two frames (the first fits a view not fitted yet).
std::unique_ptr<uikit::Window> shown_in_window(AppState& state, CanvasView view) {
  auto w = uikit::Window::open_offscreen(800, 600);
  if (!w) {
    ADD_FAILURE() << w.error().message;
    return nullptr;
  }
  show(state, ScreenRect{0, 0, 800, 600}, view);
  canvas_frame(**w, state, {});
  canvas_frame(**w, state, {});
  return std::move(*w);
}

// The frame that holds the caret is kept on screen for the contextual task
// bar, and let go of once the caret is gone.
TEST(CanvasFrame, KeepsTheBoundsOfTheFrameHoldingTheCaret) {
  EditedDocument d;
  AppState& state = d.state;
  d.text_frame({10, 20, 200, 100}, "ab");
  d.slot().selection.items.clear();
  auto w = shown_in_window(state, CanvasView{{0, 0}, 1, 0, false});
  ASSERT_TRUE(w);
  ASSERT_TRUE(state.caret_frame_rect);
  const double zoom = active_view(state)->zoom;
  const ScreenRect& f = *state.caret_frame_rect;
  EXPECT_NEAR(f.width(), 190 * zoom, 1);
  EXPECT_NEAR(f.height(), 80 * zoom, 1);
  d.slot().selection.text.reset();
  canvas_frame(*w, state, {});
  EXPECT_FALSE(state.caret_frame_rect);
}

// Closing the last document lets go of what its picture held: the
// texture, the document itself and, in the drawing caches, what no
// drawing uses now (the frames without a document let go of the window's
// canvas images). With no document the canvas is not shown, and nothing
// was let go of for as long as the program stood empty.
TEST(CanvasFrame, ClosingTheLastDocumentLetsGoOfItsPictureAndTheDrawingCaches) {
  AppState state = state_with(document(1));
  ASSERT_TRUE(engine::execute_command(state.engine, "file.newSample", json::Value::empty_object()));
  auto w = shown_in_window(state, CanvasView{{0, 0}, 1, 0, false});
  ASSERT_TRUE(w);
  const std::string texture = canvas_texture_name(state.window_in_use);
  ASSERT_TRUE(w->textures().contains(texture));
  ASSERT_GT(render::glyph_mask_cache().size(), 0u) << "the cover's titles are drawn from masks";
  const std::weak_ptr<const doc::Document> shown = active_document_slot(state)->document;

  while (state.engine.active) engine::close_document_slot(state.engine, *state.engine.active);
  w->frame([](uikit::Window& win) { let_go_of_canvas_images(win); });
  EXPECT_FALSE(w->textures().contains(texture));
  EXPECT_EQ(render::glyph_mask_cache().size(), 0u);
  EXPECT_TRUE(shown.expired()) << "the closed document is still held";
}

// Space held over the canvas shows the open hand and a Space drag the
// closed one, as Alt does while text is typed; the pointer kept the
// tool's arrow under Space and showed the open hand through an Alt pan.
// Over the canvas the tool's own cursor images show; they were hidden
// behind the system cursor the canvas forced.
TEST(CanvasInput, TheHandShowsWhileSpaceOrAltWhileTypingHoldsIt) {
  auto w = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(w) << w.error().message;
  EditedDocument d;
  AppState& state = d.state;
  d.text_frame({10, 10, 200, 100}, "ab");
  ASSERT_TRUE(engine::execute_command(state.engine, "tool.select", parse(R"({"tool": "selection"})")));
  show(state, ScreenRect{0, 0, 800, 600}, CanvasView{{0, 0}, 1, 0, true});
  auto frame = [&](std::vector<uikit::Event> events) {
    canvas_frame(**w, state, std::move(events));
    return (*w)->current_cursor();
  };
  constexpr int kSpace = 44;
  constexpr float x = 500, y = 400;
  frame({uikit::mouse_move(x, y)});
  EXPECT_EQ(frame({uikit::mouse_move(x + 1, y)}), uikit::Cursor::arrow);
  // The selection tool's own black arrow is shown, not the system's.
  EXPECT_TRUE((*w)->image_cursor_shown());
  EXPECT_EQ(frame({uikit::key_press(kSpace)}), uikit::Cursor::grab);
  EXPECT_FALSE((*w)->image_cursor_shown());
  EXPECT_EQ(frame({uikit::mouse_press(x, y)}), uikit::Cursor::grabbing);
  EXPECT_EQ(frame({uikit::mouse_move(x + 20, y + 10)}), uikit::Cursor::grabbing);
  EXPECT_EQ(frame({uikit::mouse_release(x + 20, y + 10)}), uikit::Cursor::grab);
  EXPECT_EQ(frame({uikit::key_release(kSpace)}), uikit::Cursor::arrow);

  // Typing, Space is text: Alt brings the hand.
  ASSERT_TRUE(engine::execute_command(state.engine, "tool.select", parse(R"({"tool": "type"})")));
  d.text_frame({10, 10, 200, 100}, "cd");
  ASSERT_TRUE(canvas_typing(state));
  EXPECT_NE(frame({uikit::key_press(kSpace)}), uikit::Cursor::grab);
  frame({uikit::key_release(kSpace)});
  EXPECT_EQ(frame({uikit::key_press(226, uikit::kModAlt)}), uikit::Cursor::grab);
  EXPECT_EQ(frame({uikit::mouse_press(x, y)}), uikit::Cursor::grabbing);
  EXPECT_EQ(frame({uikit::mouse_move(x + 20, y + 10)}), uikit::Cursor::grabbing);
}

// A drag of the type tool is a pointer gesture, not typing: Alt held in it
// is the gesture's modifier and leaves the tool's cursor, Space shows the
// open hand. The cursor took the caret alone for typing, so Alt brought
// the hand in the middle of a text selection and Space did nothing.
TEST(CanvasInput, ATypeToolDragIsNotTypingForTheCursor) {
  auto w = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(w) << w.error().message;
  EditedDocument d;
  AppState& state = d.state;
  ASSERT_TRUE(engine::execute_command(state.engine, "tool.select", parse(R"({"tool": "type"})")));
  d.text_frame({100, 100, 400, 300}, "some words to select");
  // The first line of the frame in the middle of the view.
  const Point word = d.layout()[0].transform.apply({120, 110});
  const ScreenRect screen{0, 0, 800, 600};
  show(state, screen, CanvasView{{word.x - 400, word.y - 300}, 1, 0, true});
  ASSERT_TRUE(canvas_typing(state));
  auto frame = [&](std::vector<uikit::Event> events) {
    canvas_frame(**w, state, std::move(events));
    return (*w)->current_cursor();
  };
  const ScreenPoint at = canvas_to_screen_point(make_view_transform(*active_view(state), screen), word);
  constexpr int kSpace = 44, kAlt = 226;
  frame({uikit::mouse_move(at.x, at.y)});
  frame({uikit::mouse_move(at.x + 1, at.y)});
  frame({uikit::mouse_press(at.x, at.y)});
  frame({uikit::mouse_move(at.x + 30, at.y)});
  const uikit::Cursor tool = frame({uikit::mouse_move(at.x + 40, at.y)});
  EXPECT_NE(tool, uikit::Cursor::grab);
  EXPECT_EQ(frame({uikit::key_press(kAlt, uikit::kModAlt)}), tool);
  frame({uikit::key_release(kAlt)});
  EXPECT_EQ(frame({uikit::key_press(kSpace)}), uikit::Cursor::grab);
  frame({uikit::key_release(kSpace)});
  frame({uikit::mouse_release(at.x + 40, at.y)});
  // The gesture over, Alt is the hand again.
  EXPECT_EQ(frame({uikit::key_press(kAlt, uikit::kModAlt)}), uikit::Cursor::grab);
}

// A drag whose last move and release are read in one frame (real X input
// often comes so) moves the frame to where the button was released; it
// stopped where the move before left it, as the tool saw the release
// without the move.
TEST(CanvasInput, ADragEndsWhereTheButtonIsReleased) {
  auto w = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(w) << w.error().message;
  EditedDocument d;
  AppState& state = d.state;
  const ItemId id = frame_with_tool(d, {100, 100, 300, 200}, "selection");
  const ScreenRect screen{0, 0, 800, 600};
  // The frame's middle in the middle of the view.
  const Point middle = d.layout()[0].transform.apply({200, 150});
  show(state, screen, CanvasView{{middle.x - 400, middle.y - 300}, 1, 0, true});
  const ViewTransform view = make_view_transform(*active_view(state), screen);
  auto frame = [&](std::vector<uikit::Event> events) { canvas_frame(**w, state, std::move(events)); };
  auto box = [&] { return doc::item_bounds(**doc::item_by_id(d.d(), id)); };
  const Box before = box();
  const ScreenPoint at = canvas_to_screen_point(view, middle);
  frame({uikit::mouse_move(at.x, at.y)});  // the canvas is there to be pressed
  frame({uikit::mouse_press(at.x, at.y)});
  frame({uikit::mouse_move(at.x + 10, at.y + 10)});
  // The gesture under way is its own entry of the window's store, which
  // goes when the button is up.
  const StateId down = state_id("canvas_pointer_down", 0);
  EXPECT_TRUE((*w)->widget_store().find<bool>(down));
  frame({uikit::mouse_move(at.x + 25, at.y + 20), uikit::mouse_move(at.x + 40, at.y + 30),
         uikit::mouse_release(at.x + 40, at.y + 30)});
  for (int i = 0; i < 3; ++i) frame({});
  EXPECT_FALSE((*w)->widget_store().find<bool>(down));
  EXPECT_TRUE((*w)->widget_store().find<ClickRecord>(state_id("canvas_clicks", 0)));
  const Box after = box();
  EXPECT_NEAR(after.x0 - before.x0, 40, 1e-6);
  EXPECT_NEAR(after.y0 - before.y0, 30, 1e-6);
}

// With a dialog open (its fields not focused) the canvas takes no key: the
// selected frame stays where it is and no step is added, whatever the key;
// Backspace cleared it, the arrows moved it and Ctrl+X cut it while Text
// Frame Options stayed open. Closed, the same keys reach the canvas again.
TEST(CanvasInput, AnOpenDialogTakesEveryKey) {
  auto w = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(w) << w.error().message;
  EditedDocument d;
  AppState& state = d.state;
  const ItemId id = frame_with_tool(d, {100, 100, 300, 200}, "selection");
  ASSERT_TRUE(engine::execute_command(state.engine, "selection.set", parse(fmt::format(R"({{"ids": [{}]}})", id.value))));
  show(state, ScreenRect{0, 0, 800, 600}, CanvasView{{0, 0}, 1, 0, true});
  constexpr int kBackspace = 42, kDelete = 76, kRight = 79, kDown = 81, kX = 27;
  struct Case {
    const char* name;
    uikit::Event press;
  };
  const Case cases[] = {{"Backspace", uikit::key_press(kBackspace)},
                        {"Delete", uikit::key_press(kDelete)},
                        {"Right", uikit::key_press(kRight)},
                        {"Shift+Down", uikit::key_press(kDown, uikit::kModShift)},
                        {"Ctrl+X", uikit::key_press(kX, uikit::kModCtrl)}};
  state.dialog = DialogState{"textFrameOptions", json::Value::empty_object()};
  const std::size_t steps = d.slot().undo_list.size();
  const Box before = doc::item_bounds(**doc::item_by_id(d.d(), id));
  for (const Case& c : cases) {
    canvas_frame(**w, state, {c.press});
    const std::optional<doc::ItemRef> item = doc::item_by_id(d.d(), id);
    ASSERT_TRUE(item) << c.name << " took the frame away";
    EXPECT_EQ(doc::item_bounds(**item), before) << c.name << " moved the frame";
    EXPECT_EQ(d.slot().undo_list.size(), steps) << c.name;
    EXPECT_EQ(d.slot().selection.items, std::vector<std::uint64_t>{id.value}) << c.name;
  }
  state.dialog.reset();
  canvas_frame(**w, state, {uikit::key_press(kRight)});
  EXPECT_NE(doc::item_bounds(**doc::item_by_id(d.d(), id)), before) << "closed, the dialog left the arrow keys unread";
}

// Text that a key types with Ctrl held is not typed into the story: the
// shortcut runs (Ctrl+Shift+. grows the type) and Ctrl+Shift+. typed ">"
// over the selected text as well. Without Ctrl the same text is typed.
TEST(CanvasInput, TextTypedWithCtrlHeldIsNoText) {
  auto w = uikit::Window::open_offscreen(800, 600);
  ASSERT_TRUE(w) << w.error().message;
  EditedDocument d;
  AppState& state = d.state;
  frame_with_tool(d, {100, 100, 300, 200}, "type");
  ASSERT_TRUE(engine::execute_command(state.engine, "edit.selectAll", json::Value::empty_object()));
  show(state, ScreenRect{0, 0, 800, 600}, CanvasView{{0, 0}, 1, 0, true});
  ASSERT_TRUE(canvas_typing(state));
  const StoryId story = d.slot().selection.text->story;
  auto text = [&] { return doc::story_by_id(d.d(), story)->text; };
  constexpr int kPeriod = 55;
  uikit::Event typed = uikit::typed_text(">");
  typed.mods = uikit::kModCtrl | uikit::kModShift;
  canvas_frame(**w, state, {uikit::key_press(kPeriod, uikit::kModCtrl | uikit::kModShift), typed});
  EXPECT_EQ(text(), "ab");
  typed.mods = uikit::kModShift;
  canvas_frame(**w, state, {uikit::key_press(kPeriod, uikit::kModShift), typed});
  EXPECT_EQ(text(), ">");
}

}  // namespace
}  // namespace qw::desktop::testing
