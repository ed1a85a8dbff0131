// The page image drawn by the render worker: zooming and scrolling never
// draw on the interface thread, edits do in the same frame, and the upload
// proofs and scales the picture.
#include <cstdlib>
#include <thread>

#include "canvas_test_support.hpp"
#include "qw/desktop/canvas/canvas_image.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/threading.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::testing {
namespace {

constexpr ScreenRect kFrame{0, 0, 400, 300};

std::vector<std::uint8_t> bytes(const images::Pixmap& p) { return {p.pixels.begin(), p.pixels.end()}; }

class CanvasWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = uikit::Window::open_offscreen(400, 300);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
    show(state, kFrame, CanvasView{{-20, -20}, 0.5, 0, true});
  }
  void update() {
    const engine::DocumentSlot& slot = *active_document_slot(state);
    placements = tools::compute_spread_layout(*slot.document, false).placements;
    update_canvas_image(state, *window, image, placements, kFrame);
  }
  // Frames until the worker's answer is shown (or a few seconds pass).
  bool settle() {
    for (int i = 0; i < 400; ++i) {
      update();
      if (!image.pending) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  CanvasView& view() { return *active_view_mut(state); }

  AppState state = state_with(document(2));
  std::unique_ptr<uikit::Window> window;
  CanvasImage image;
  std::vector<engine::SpreadPlacement> placements;
};

TEST_F(CanvasWorker, ZoomAndScrollAreDrawnByTheWorkerAndTheOldImageStaysMeanwhile) {
  update();
  ASSERT_TRUE(image.worker) << "the worker did not start";
  EXPECT_EQ(image.interface_renders, 1u);  // the first image is drawn at once
  ASSERT_TRUE(image.displayed);
  RenderStamp first = *image.displayed;

  view().zoom = 1;
  update();
  ASSERT_TRUE(image.pending);
  EXPECT_EQ(image.displayed, first);  // shown stretched until the answer
  update();                           // the same view asks nothing more
  EXPECT_EQ(image.requests, 1u);
  ASSERT_TRUE(settle());
  EXPECT_DOUBLE_EQ(image.displayed->zoom, 1);
  // Scrolled out of the image: the worker again.
  view().origin = {2000, 0};
  update();
  ASSERT_TRUE(settle());
  EXPECT_EQ(image.requests, 2u);
  EXPECT_EQ(image.interface_renders, 1u);

  // Two zooms before an answer: the first answer is dropped.
  view().zoom = 2;
  update();
  view().zoom = 3;
  update();
  EXPECT_EQ(image.requests, 4u);
  ASSERT_TRUE(settle());
  EXPECT_DOUBLE_EQ(image.displayed->zoom, 3);
  EXPECT_EQ(image.interface_renders, 1u);

  // The parent spreads are drawn here, at once.
  engine::DocumentSlot& slot = state.engine.slots[*state.engine.active];
  slot.show_parents = true;
  show(state, kFrame, CanvasView{{-20, -20}, 0.5, 0, true});
  update();
  EXPECT_EQ(image.interface_renders, 2u);
  EXPECT_TRUE(image.displayed->parents);
}

TEST_F(CanvasWorker, AnEditAtTheSameZoomShowsInTheSameFrame) {
  update();
  std::uint64_t patches = state.canvas_patches;
  ASSERT_TRUE(engine::execute_command(state.engine, "frame.create", parse(R"({"rect": [10, 10, 200, 60], "content": "text", "text": "Hi"})")));
  update();
  EXPECT_EQ(image.interface_renders, 1u);
  EXPECT_FALSE(image.pending);
  EXPECT_EQ(image.displayed->snapshot, active_document_slot(state)->document.get());
  EXPECT_EQ(state.canvas_patches, patches + 1);
}

// A story threaded through the document's pages, a frame a page, long
// enough to fill them: its id.
StoryId thread_long_story(doc::Document& d) {
  std::string text;
  while (text.size() < 3200 * d.spreads.size())
    text += text.size() % 600 < 45 && !text.empty() ? "\nThe quick brown fox jumps over the lazy dog. "
                                                    : "The quick brown fox jumps over the lazy dog. ";
  std::optional<ItemId> previous;
  StoryId story;
  for (std::size_t s = 0; s < d.spreads.size(); ++s) {
    const doc::Page& page = d.spreads[s]->pages.front();
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(s), {page.x + 54, 54},
                                                  {page.x + page.width - 54, page.height - 54}, d.layers.front().id,
                                                  previous ? std::string() : text, doc::default_para_format());
    EXPECT_TRUE(made);
    if (previous) {
      EXPECT_TRUE(doc::thread_text_frames(d, *previous, made->first));
    } else {
      story = made->second;
    }
    previous = made->first;
  }
  return story;
}

// An edit at the foot of the first page of a story that runs on past the
// picture (the foot of that page and the head of the next) is drawn in the
// same frame and composes the story only through the frames the picture
// holds: the rest is composed when it is read, and reads as a composition
// from nothing does.
TEST_F(CanvasWorker, AnEditComposesTheStoryThroughThePictureAlone) {
  doc::Document d = document(8);
  const StoryId story = thread_long_story(d);
  state = state_with(std::move(d));
  show(state, kFrame, CanvasView{{-20, 600}, 1, 0, true});
  update();
  ASSERT_TRUE(settle());
  compose::CompositionCache& cache = *engine::composition_cache_of(state.engine);
  const compose::ComposedStoryRef before = compose::compose_story_cached(cache, *active_document_slot(state)->document, story);
  ASSERT_GT(before->frames.size(), 3u);
  ASSERT_FALSE(before->overset);
  const std::uint64_t patches = state.canvas_patches;
  // A line's worth of text near the foot of the first page: every later
  // line moves.
  const std::uint64_t at = before->frames[0].text_end - 30;
  ASSERT_TRUE(engine::execute_command(state.engine, "text.select",
                                      parse(fmt::format(R"({{"story": {}, "anchor": {}, "focus": {}}})", story.value, at, at))));
  ASSERT_TRUE(engine::execute_command(
      state.engine, "text.insert", parse(R"({"text": "and then some more words to make a new line of the paragraph "})")));
  update();
  EXPECT_EQ(state.canvas_patches, patches + 1);
  EXPECT_EQ(image.interface_renders, 1u);
  const doc::Document& now = *active_document_slot(state)->document;
  const std::optional<compose::ComposedStoryRef> held = compose::peek_composed_story(cache, now, story);
  ASSERT_TRUE(held && *held);
  EXPECT_TRUE((*held)->partial) << "composed past the picture";
  const compose::ComposedStoryRef whole = compose::compose_story_cached(cache, now, story);
  const compose::ComposedStory fresh = compose::compose_story(now, story, compose::ComposeOptions{});
  ASSERT_EQ(whole->frames.size(), fresh.frames.size());
  for (std::size_t f = 0; f < fresh.frames.size(); ++f)
    EXPECT_EQ(whole->frames[f].lines.vec(), fresh.frames[f].lines.vec()) << "frame " << f;
}

TEST_F(CanvasWorker, WithTheSynchronousSwitchNoWorkerStarts) {
  ::setenv("QUIREWRIGHT_SYNC_RENDER", "", 1);
  update();
  ::unsetenv("QUIREWRIGHT_SYNC_RENDER");
  EXPECT_FALSE(image.worker);
  view().zoom = 2;
  update();
  EXPECT_FALSE(image.pending);
  EXPECT_DOUBLE_EQ(image.displayed->zoom, 2);
  EXPECT_EQ(image.interface_renders, 2u);
  // Asked once only.
  update();
  EXPECT_FALSE(image.worker);
}

// A picture's storage is kept for the next only while pictures follow one
// another: the first picture's goes, a zoom right after keeps its storage
// for the next one, which the worker draws into, storage no picture came
// for in a second goes, and so does that of a picture after a pause.
TEST_F(CanvasWorker, APicturesStorageIsKeptOnlyWhilePicturesFollowOneAnother) {
  update();
  ASSERT_TRUE(image.displayed);
  EXPECT_EQ(image.spare.capacity(), 0u) << "the first picture";
  view().zoom = 1;
  update();
  ASSERT_TRUE(settle());
  const std::size_t kept = image.spare.capacity();
  EXPECT_GE(kept, std::size_t{400} * 300 * 4) << "a picture right after another";
  const std::uint8_t* storage = image.spare.data();
  view().zoom = 1.5;
  update();
  EXPECT_EQ(image.spare.capacity(), 0u) << "sent with the request";
  ASSERT_TRUE(settle());
  EXPECT_EQ(image.spare.data(), storage) << "the next picture was drawn into it, and keeps it in turn";
  // A second later with no picture asked for.
  *image.last_upload -= kSpareKept;
  update();
  EXPECT_EQ(image.spare.capacity(), 0u) << "held a second for nothing";
  view().zoom = 2;
  update();
  ASSERT_TRUE(settle());
  EXPECT_EQ(image.spare.capacity(), 0u) << "a picture after a pause";
}

// Storage kept for a next picture goes about a second after the last
// picture, drawn by the worker or here, in a frame the window asks for by
// itself: no input comes to bring one (it stayed until the caches' wake,
// 4 s after the picture).
TEST_F(CanvasWorker, KeptStorageGoesInAFrameAskedForASecondAfterTheLastPicture) {
  for (const bool worker : {true, false}) {
    SCOPED_TRACE(worker ? "drawn by the worker" : "drawn here");
    CanvasImage fresh;
    std::swap(image, fresh);
    // The program updates inside frames, each of which first forgets the
    // wakes that are due: so here, or an earlier case's wake would hide this
    // one's.
    window->frame([](uikit::Window&) {});
    view().zoom = 0.5;
    if (!worker) ::setenv("QUIREWRIGHT_SYNC_RENDER", "", 1);
    update();
    ::unsetenv("QUIREWRIGHT_SYNC_RENDER");
    ASSERT_EQ(image.worker != nullptr, worker);
    view().zoom = 1;
    update();  // the picture drawn here, or asked of the worker
    if (worker) {
      ASSERT_TRUE(settle());  // up to the update that takes the answer, no further
    }
    ASSERT_GT(image.spare.capacity(), 0u) << "a picture right after another";
    window->frame([](uikit::Window&) {});  // the frames asked for so far
    std::this_thread::sleep_for(kSpareKept + std::chrono::milliseconds(50));
    EXPECT_TRUE(window->needs_frame()) << "no frame comes to let the storage go";
    update();
    EXPECT_EQ(image.spare.capacity(), 0u);
  }
}

// Pictures of a view scrolled up and down one after another, which the
// worker makes from the picture before where they share rows, show what a
// picture drawn afresh at each place shows.
TEST_F(CanvasWorker, AViewScrolledShowsThePicturesDrawnAfresh) {
  update();
  ASSERT_TRUE(image.worker) << "the worker did not start";
  auto fresh = render::create_page_renderer();
  for (const double down : {170.0, 190.0, 230.0, -210.0, 260.0}) {
    view().origin.y += down;
    update();
    ASSERT_TRUE(settle());
    const uikit::Image* shown = window->textures().pixels(window->textures().id(kCanvasTexture));
    ASSERT_TRUE(shown);
    const RenderStamp& stamp = *image.displayed;
    const double k = stamp.zoom * image.pixel_scale;
    std::vector<render::RenderTarget> targets;
    for (const engine::SpreadPlacement& p : placements) targets.push_back({p.spread, p.transform});
    const images::Pixmap expected = render::rasterize_page(
        *fresh, *active_document_slot(state)->document, render::uncached_story_composer(), targets,
        static_cast<std::uint32_t>(shown->width), static_cast<std::uint32_t>(shown->height),
        Transform::translate(-stamp.origin.x, -stamp.origin.y).then(Transform::scale(k, k)),
        canvas_render_options(state));
    EXPECT_TRUE(shown->rgba == bytes(expected)) << "after moving " << down;
  }
}

TEST_F(CanvasWorker, TheDisplayQualityIsDrawnOnceARedrawIsAsked) {
  // The sample's cover is one placed picture over the whole first page: at
  // fast display quality a grey box.
  ASSERT_TRUE(engine::execute_command(state.engine, "file.newSample", json::Value::empty_object()));
  show(state, kFrame, CanvasView{{-20, -20}, 0.5, 0, true});
  auto grey_share = [&] {
    const uikit::Image* p = window->textures().pixels(window->textures().id(kCanvasTexture));
    if (!p || p->rgba.empty()) return -1.0;
    std::size_t grey = 0;
    for (std::size_t i = 0; i + 3 < p->rgba.size(); i += 4)
      grey += p->rgba[i] == 178 && p->rgba[i + 1] == 178 && p->rgba[i + 2] == 178;
    return static_cast<double>(grey) / static_cast<double>(p->rgba.size() / 4);
  };
  state.ui.display_quality = DisplayQuality::fast;
  update();
  const double fast = grey_share();
  EXPECT_GT(fast, 0.25);
  state.ui.display_quality = DisplayQuality::high;
  update();
  EXPECT_EQ(grey_share(), fast) << "the setting alone draws nothing: the view actions ask for the redraw";
  ++state.transients.canvas_redraw;
  update();
  EXPECT_LT(grey_share(), 0.01) << "the picture itself at high quality";
  EXPECT_EQ(image.interface_renders, 2u) << "drawn again at once, not by the worker";
}

TEST(CanvasUpload, ScaledDownToTheLargestSideAndNeverUp) {
  images::Pixmap p;
  p.width = 10;
  p.height = 4;
  p.pixels.assign(10 * 4 * 4, 200);
  struct Case {
    int largest;
    std::uint32_t width, height;
  };
  const Case cases[] = {{16, 10, 4}, {10, 10, 4}, {5, 5, 2}, {1, 1, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    images::Pixmap out = prepare_canvas_upload(p, {}, c.largest);
    EXPECT_EQ(out.width, c.width) << c.largest;
    EXPECT_EQ(out.height, c.height) << c.largest;
    EXPECT_EQ(out.pixels.size(), std::size_t{c.width} * c.height * 4) << c.largest;
    EXPECT_EQ(out.pixels.front(), 200) << c.largest;
  }
  // Past the ink limit pixels turn red, unless a single plate is shown.
  // Black, white and transparent pixels; the limit of 1.5 is passed by black.
  images::Pixmap three;
  three.width = 3;
  three.height = 1;
  for (std::uint8_t b : {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0}) three.pixels.push_back(b);
  UploadOptions ink;
  ink.ink_limit = 0.5;
  EXPECT_EQ(bytes(prepare_canvas_upload(three, ink, 16)),
            (std::vector<std::uint8_t>{230, 40, 40, 255, 255, 255, 255, 255, 0, 0, 0, 0}));
  ink.ink_limit = 1.5;
  EXPECT_EQ(bytes(prepare_canvas_upload(three, ink, 16)), bytes(three));
  ink.ink_limit = 0.5;
  ink.single_plate = true;
  EXPECT_EQ(bytes(prepare_canvas_upload(three, ink, 16)), bytes(three));
}

}  // namespace
}  // namespace qw::desktop::testing
