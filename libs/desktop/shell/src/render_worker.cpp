#include "qw/desktop/shell/render_worker.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include "qw/base/log.hpp"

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

namespace detail {

void run_render_worker(ChannelReceiver<RenderRequest>& requests, const ChannelSender<RenderResult>& results,
                       const RepaintRequest& repaint,
                       const std::function<images::Pixmap(RenderRequest&)>& rasterize) {
  while (std::optional<RenderRequest> held = requests.receive()) {
    // Only the newest picture matters: older requests waiting behind it are
    // dropped unrendered. A disconnection seen here ends the loop at the
    // next wait, after this render.
    while (std::optional<RenderRequest> newer = requests.try_receive()) held = std::move(newer);
    const double t0 = now_ms();
    images::Pixmap image = rasterize(*held);
    const double t1 = now_ms();
    if (!results.send(RenderResult{std::move(image), held->tag, t1 - t0})) break;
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
      detail::run_render_worker(requests, results, repaint,
                                [&](RenderRequest& r) { return rasterize_request(*renderer, r); });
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
