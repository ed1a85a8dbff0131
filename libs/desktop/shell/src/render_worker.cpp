#include "qw/desktop/shell/render_worker.hpp"

#include <malloc.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "qw/base/log.hpp"
#include "qw/render/scrolled_picture.hpp"

namespace qw::desktop {

class RenderWorkerThread {
 public:
  explicit RenderWorkerThread(std::thread thread) : thread_(std::move(thread)) {}
  RenderWorkerThread(const RenderWorkerThread&) = delete;
  RenderWorkerThread& operator=(const RenderWorkerThread&) = delete;
  ~RenderWorkerThread() {
    if (thread_.joinable()) thread_.detach();
  }
  void join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  std::thread thread_;
};

double now_ms() {
  using namespace std::chrono;
  const auto since = system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  const auto whole = duration_cast<seconds>(since);
  const auto nanos = duration_cast<nanoseconds>(since - whole);
  return (static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

images::Pixmap rasterize_request(render::PageRenderer& renderer, RenderRequest& request) {
  static const doc::Document kNothing;
  static const RenderResources kUncached = render::uncached_story_composer();
  if (request.spare.capacity() > 0) render::recycle_picture(renderer, images::Pixmap{0, 0, std::move(request.spare)});
  return render::rasterize_page(renderer, request.document ? *request.document : kNothing,
                                request.resources ? *request.resources : kUncached, request.spreads, request.width,
                                request.height, request.view, request.options);
}

namespace {

// The worker's last picture: what it was drawn of and how, and where its
// pixels are. The canvas sends a picture's storage back as the spare of its
// next request, at the picture's size when it holds the picture as drawn
// (and emptied when it does not: proofed, marked or drawn elsewhere).
struct LastPicture {
  std::weak_ptr<const doc::Document> document;
  std::vector<render::RenderTarget> spreads;
  render::RenderOptions options;
  Transform view;
  std::uint32_t width = 0, height = 0;
  const std::uint8_t* pixels = nullptr;
};

// Whether the request's spare is that picture, of the same drawing (the
// same document record, spreads and options) at the same size.
bool spare_holds(const LastPicture& last, const RenderRequest& request) {
  const std::shared_ptr<const doc::Document> drawn = last.document.lock();
  return last.pixels && request.spare.data() == last.pixels && drawn && drawn == request.document &&
         request.width == last.width && request.height == last.height &&
         request.spare.size() == std::size_t{last.width} * last.height * 4 && request.spreads == last.spreads &&
         request.options == last.options;
}

// As rasterize_request; a view scrolled from the last picture up or down
// takes the rows the two share from it (see rasterize_page_scrolled).
RenderResult rasterize_following(render::PageRenderer& renderer, RenderRequest& request, LastPicture& last) {
  RenderResult drawn;
  images::Pixmap& image = drawn.image;
  if (spare_holds(last, request)) {
    static const RenderResources kUncached = render::uncached_story_composer();
    image = render::rasterize_page_scrolled(renderer, *request.document,
                                            request.resources ? *request.resources : kUncached, request.spreads,
                                            request.width, request.height, request.view, request.options,
                                            images::Pixmap{last.width, last.height, std::move(request.spare)},
                                            last.view, &drawn.moved_rows);
  } else {
    image = rasterize_request(renderer, request);
  }
  last = LastPicture{request.document, request.spreads, request.options, request.view,
                     image.width, image.height, image.pixels.data()};
  return drawn;
}

// What the worker keeps for a next picture that did not come goes back to
// the system: the storage recycled for it, the display list it reuses and
// the last frame answered again. The next picture is drawn whole (the
// canvas's spare of the last one no longer matches it) into fresh memory.
void release_picture_storage(render::PageRenderer& renderer, LastPicture& last) {
  renderer.spare_pixels = images::PixelBytes();
  renderer.kept_context.reset();
  renderer.last_frame.reset();
  last = LastPicture{};
  malloc_trim(0);
}

}  // namespace

namespace detail {

void run_render_worker(ChannelReceiver<RenderRequest>& requests, const ChannelSender<RenderResult>& results,
                       const RepaintRequest& repaint, const std::function<RenderResult(RenderRequest&)>& rasterize,
                       const WorkerIdle& idle) {
  // After a picture the worker waits for the next request at most the idle
  // time, then lets its storage go and sleeps until a request comes: one
  // timed wait a picture, none while idle.
  bool holds_storage = false;
  auto next = [&]() -> std::optional<RenderRequest> {
    if (holds_storage && idle.release) {
      ChannelPoll poll = ChannelPoll::value;
      std::optional<RenderRequest> request = requests.receive_for(idle.after, &poll);
      if (request || poll == ChannelPoll::disconnected) return request;
      idle.release();
    }
    holds_storage = false;
    return requests.receive();
  };
  while (std::optional<RenderRequest> held = next()) {
    // Only the newest picture matters: older requests waiting behind it are
    // dropped unrendered. A disconnection seen here ends the loop at the
    // next wait, after this render.
    // The storage a dropped request brought goes on with the newer one
    // that brought none (the canvas sends its spare with one request only).
    while (std::optional<RenderRequest> newer = requests.try_receive()) {
      if (newer->spare.capacity() == 0) newer->spare = std::move(held->spare);
      held = std::move(newer);
    }
    const double t0 = now_ms();
    RenderResult drawn = rasterize(*held);
    const double t1 = now_ms();
    holds_storage = true;
    drawn.tag = held->tag;
    drawn.render_ms = t1 - t0;
    if (!results.send(std::move(drawn))) break;
    if (repaint) repaint();
  }
}

}  // namespace detail

std::optional<RenderWorkerChannels> start_render_worker(RepaintRequest repaint) {
  auto [request_sender, request_receiver] = make_channel<RenderRequest>();
  auto [result_sender, result_receiver] = make_channel<RenderResult>();
  std::shared_ptr<RenderWorkerThread> thread;
  try {
    std::thread worker([requests = std::move(request_receiver), results = std::move(result_sender),
                        repaint = std::move(repaint)]() mutable {
      log::set_thread_name("quirewright-render");
      // The renderer lives as long as the thread, so its caches serve every
      // request.
      std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
      LastPicture last;
      const detail::WorkerIdle idle{kWorkerStorageKept, [&] { release_picture_storage(*renderer, last); }};
      detail::run_render_worker(
          requests, results, repaint, [&](RenderRequest& r) { return rasterize_following(*renderer, r, last); },
          idle);
      renderer.reset();
      requests = {};
      results = {};
      repaint = nullptr;
    });
    thread = std::make_shared<RenderWorkerThread>(std::move(worker));
  } catch (const std::system_error&) {
    // No thread: the canvas draws on the interface thread instead.
    return std::nullopt;
  }
  return RenderWorkerChannels{std::move(request_sender), std::move(result_receiver), std::move(thread)};
}

void end_render_worker(RenderWorkerChannels& channels) {
  channels.requests = {};
  channels.results = {};
  std::shared_ptr<RenderWorkerThread> thread = std::move(channels.thread);
  if (thread) thread->join();
}

void send_render_request(const ChannelSender<RenderRequest>& sender, RenderRequest request) {
  // False only once the worker has ended, when the program is closing.
  (void)sender.send(std::move(request));
}

CanvasRenderState default_canvas_state() {
  CanvasRenderState state;
  state.main_renderer = render::create_page_renderer();
  state.second_renderer = render::create_page_renderer();
  return state;
}

}  // namespace qw::desktop
