// The render worker: only the newest waiting picture is drawn, the sizes
// the renderer used come back, and the thread ends when either channel end
// goes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <time.h>
#include <thread>

#include "qw/desktop/shell/render_worker.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::desktop {
namespace {

using namespace std::chrono_literals;

RenderRequest request(std::uint64_t tag, std::uint32_t w = 4, std::uint32_t h = 4) {
  RenderRequest r;
  r.document = std::make_shared<const doc::Document>();
  r.resources = std::make_shared<const RenderResources>(render::uncached_story_composer());
  r.tag = tag;
  r.width = w;
  r.height = h;
  return r;
}

// A repaint callback that holds the worker inside its first call until the
// test lets it go, so requests pile up while it is busy.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, open = false;
  std::atomic<int> calls{0};
  RepaintRequest callback() {
    return [this] {
      std::unique_lock lock(m);
      if (++calls == 1) {
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
      }
    };
  }
  void wait_entered() {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return entered; }));
  }
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
};

bool thread_named(const std::string& name) {
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return false;
  bool found = false;
  while (dirent* e = readdir(dir)) {
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string line;
    if (std::getline(comm, line) && line == name) found = true;
  }
  closedir(dir);
  return found;
}

TEST(RenderWorker, RequestsWaitingBehindARenderLeaveOnlyTheNewestToDraw) {
  Gate gate;
  auto worker = start_render_worker(gate.callback());
  ASSERT_TRUE(worker);
  send_render_request(worker->requests, request(1));
  gate.wait_entered();
  // The system's name of the thread is its log name cut to 15 bytes.
  EXPECT_TRUE(thread_named("quirewright-ren"));
  for (std::uint64_t tag = 2; tag <= 6; ++tag) send_render_request(worker->requests, request(tag));
  gate.release();

  std::optional<RenderResult> first = worker->results.receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->tag, 1u);
  EXPECT_GE(first->render_ms, 0);
  std::optional<RenderResult> second = worker->results.receive();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->tag, 6u) << "four requests are dropped unrendered";
  // With the request end dropped the worker ends, and nothing else was drawn.
  worker->requests = {};
  EXPECT_FALSE(worker->results.receive());
  EXPECT_EQ(gate.calls, 2);
  end_render_worker(*worker);
}

TEST(RenderWorker, TheResultCarriesTheSizeTheRendererUsed) {
  struct Case {
    std::uint32_t w, h, want_w, want_h;
  } cases[] = {{0, 3, 1, 3}, {5, 0, 5, 1}, {70000, 1, 65024, 1}, {7, 9, 7, 9}};
  auto worker = start_render_worker(nullptr);
  ASSERT_TRUE(worker);
  std::uint64_t tag = 0;
  for (const Case& c : cases) {
    send_render_request(worker->requests, request(++tag, c.w, c.h));
    std::optional<RenderResult> r = worker->results.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tag, tag);
    EXPECT_EQ(r->image.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(r->image.height, c.want_h) << c.w << "x" << c.h;
    EXPECT_EQ(r->image.pixels.size(), std::size_t{c.want_w} * c.want_h * 4);
  }
  // Ended as the program ends it: a worker left running drops its renderer
  // while the process's globals are destroyed.
  end_render_worker(*worker);
}

TEST(RenderWorker, NoSpreadsDrawOnlyWhatTheOptionsAsk) {
  auto renderer = render::create_page_renderer();
  RenderRequest r = request(1, 3, 2);
  EXPECT_EQ(rasterize_request(*renderer, r).pixels, images::PixelBytes(3 * 2 * 4, 0)) << "transparent";
  r.options.background = std::array<std::uint8_t, 4>{255, 0, 0, 255};
  const images::Pixmap red = rasterize_request(*renderer, r);
  for (std::size_t i = 0; i < red.pixels.size(); i += 4) {
    EXPECT_EQ(red.pixels[i], 255);
    EXPECT_EQ(red.pixels[i + 1], 0);
    EXPECT_EQ(red.pixels[i + 3], 255);
  }
}

// A page with shapes across it, drawn with paper and shadows on grey.
RenderRequest page_request(std::uint64_t tag, std::shared_ptr<const doc::Document> document, double scroll) {
  RenderRequest r = request(tag, 320, 240);
  r.document = std::move(document);
  r.spreads = {{doc::SpreadRef::doc(0), Transform{}}};
  r.options.background = std::array<std::uint8_t, 4>{230, 230, 230, 255};
  r.options.paper = r.options.page_shadows = true;
  r.view = Transform::translate(-20, -scroll).then(Transform::scale(1.5, 1.5));
  return r;
}

std::shared_ptr<const doc::Document> page_with_shapes() {
  doc::NewDocumentOptions o;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  for (int i = 0; i < 12; ++i) {
    doc::Item item = doc::new_item(ItemId{100 + static_cast<std::uint64_t>(i)}, d.layers.front().id,
                                   doc::Shape::kRectangle,
                                   geom::make_rect_path({10.0 + i * 19, 15.0 + i * 23}, {120.0 + i * 17, 90.0 + i * 29}));
    item.fill->swatch = "[Black]";
    item.opacity = 0.4f;
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(item)));
  }
  return std::make_shared<const doc::Document>(std::move(d));
}

// Each picture the worker sends back with its last picture's storage as
// the spare is the picture drawn afresh: the view scrolled down or up (the
// rows it shares taken over), sideways, with the spare emptied (a picture
// proofed or drawn elsewhere), and of another record of the document.
TEST(RenderWorker, PicturesDrawnFromTheLastAreThePicturesDrawnAfresh) {
  const std::shared_ptr<const doc::Document> document = page_with_shapes();
  auto worker = start_render_worker(nullptr);
  ASSERT_TRUE(worker);
  auto fresh = render::create_page_renderer();
  std::uint64_t tag = 0;
  send_render_request(worker->requests, page_request(++tag, document, 0));
  std::optional<RenderResult> last = worker->results.receive();
  ASSERT_TRUE(last);
  struct Step {
    const char* what;
    double scroll, sideways;
    bool emptied, other_record;
  };
  for (const Step& step : {Step{"scrolled down", 31, 0, false, false}, Step{"scrolled up", 12, 0, false, false},
                           Step{"sideways", 12, 9, false, false}, Step{"emptied spare", 40, 0, true, false},
                           Step{"another record", 55, 0, false, true}, Step{"scrolled down again", 90, 0, false, false}}) {
    RenderRequest asked = page_request(++tag, step.other_record ? std::make_shared<const doc::Document>(*document) : document,
                                       step.scroll);
    asked.view = asked.view.then(Transform::translate(step.sideways, 0));
    RenderRequest again = asked;
    asked.spare = std::move(last->image.pixels);
    if (step.emptied) asked.spare.clear();
    send_render_request(worker->requests, std::move(asked));
    last = worker->results.receive();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->image == rasterize_request(*fresh, again)) << step.what;
  }
  end_render_worker(*worker);
}

TEST(RenderWorker, DroppingTheRequestEndMidRenderStillDeliversThatRender) {
  Gate gate;
  auto worker = start_render_worker(gate.callback());
  ASSERT_TRUE(worker);
  send_render_request(worker->requests, request(9));
  worker->requests = {};
  gate.release();
  std::optional<RenderResult> r = worker->results.receive();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tag, 9u);
  EXPECT_FALSE(worker->results.receive()) << "the worker has ended";
  end_render_worker(*worker);
}

TEST(RenderWorker, DroppingTheResultEndEndsTheWorkerAfterItsNextRender) {
  auto worker = start_render_worker(nullptr);
  ASSERT_TRUE(worker);
  ChannelSender<RenderRequest> requests = worker->requests;
  worker.reset();  // both of the canvas's ends go; a copy of the sender stays
  EXPECT_TRUE(requests.connected()) << "the worker waits for its next request";
  send_render_request(requests, request(1));
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (requests.connected() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(requests.connected()) << "its result had nowhere to go, so it ended";
  send_render_request(requests, request(2));  // dropped without a word
}

TEST(RenderWorker, EndingWaitsForThePictureBeingDrawn) {
  // The worker is held in the repaint of its first picture; ending it
  // returns only once that is done and the thread is gone, as the program
  // needs before its globals are destroyed.
  Gate gate;
  auto worker = start_render_worker(gate.callback());
  ASSERT_TRUE(worker);
  send_render_request(worker->requests, request(1));
  gate.wait_entered();
  std::atomic<bool> released{false};
  std::thread opener([&] {
    std::this_thread::sleep_for(100ms);
    released = true;
    gate.release();
  });
  end_render_worker(*worker);
  EXPECT_TRUE(released) << "ended while the worker was still inside its render";
  EXPECT_FALSE(worker->thread);
  end_render_worker(*worker);  // a second end does nothing
  opener.join();
}

// The processor time a thread has used, in milliseconds.
double thread_cpu_ms(std::thread& thread) {
  clockid_t clock{};
  timespec t{};
  if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// While pictures follow one another the worker keeps its storage; once none
// came for its idle time it lets the storage go, once, and then sleeps on
// without using the processor until the next picture, after which it lets
// go again.
TEST(RenderWorker, AnIdleWorkerLetsItsStorageGoOnceAndSleeps) {
  auto [request_sender, request_receiver] = make_channel<RenderRequest>();
  auto [result_sender, result_receiver] = make_channel<RenderResult>();
  std::atomic<int> releases{0}, drawn{0};
  const detail::WorkerIdle idle{200ms, [&] { ++releases; }};
  std::thread worker([&, requests = std::move(request_receiver), results = std::move(result_sender)]() mutable {
    detail::run_render_worker(
        requests, results, nullptr,
        [&](RenderRequest& r) {
          ++drawn;
          return RenderResult{images::Pixmap{r.width, r.height, images::PixelBytes(std::size_t{r.width} * r.height * 4)}};
        },
        idle);
  });
  auto wait_for = [](const std::atomic<int>& n, int value) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (n.load() < value && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return n.load() >= value;
  };
  EXPECT_EQ(releases, 0) << "nothing drawn, nothing to let go";
  // Busy: a picture every 10 ms.
  for (std::uint64_t tag = 1; tag <= 40; ++tag) {
    request_sender.send(request(tag));
    ASSERT_TRUE(result_receiver.receive());
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(releases, 0) << "let go while pictures still followed";
  ASSERT_TRUE(wait_for(releases, 1));
  const double cpu_before = thread_cpu_ms(worker);
  std::this_thread::sleep_for(500ms);
  EXPECT_LT(thread_cpu_ms(worker) - cpu_before, 20.0) << "the idle worker used the processor";
  EXPECT_EQ(releases, 1) << "let go more than once";
  request_sender.send(request(41));
  ASSERT_TRUE(result_receiver.receive());
  EXPECT_TRUE(wait_for(releases, 2));
  EXPECT_EQ(drawn, 41);
  request_sender = {};
  worker.join();
  EXPECT_EQ(releases, 2) << "the end lets nothing go a third time";
}

TEST(RenderWorker, WallClockMilliseconds) {
  using namespace std::chrono;
  const double before = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  const double now = now_ms();
  EXPECT_GE(now, before);
  EXPECT_LT(now - before, 1000);
}

TEST(RenderWorker, ACanvasStateStartsWithTwoRenderersAndNoWorker) {
  CanvasRenderState s = default_canvas_state();
  ASSERT_TRUE(s.main_renderer && s.second_renderer);
  EXPECT_NE(s.main_renderer.get(), s.second_renderer.get());
  EXPECT_EQ(s.main_renderer->worker_count, render::read_render_thread_count());
  EXPECT_FALSE(s.worker);
  EXPECT_FALSE(s.worker_start_tried);
  EXPECT_EQ(s.request_counter, 0u);
}

}  // namespace
}  // namespace qw::desktop
