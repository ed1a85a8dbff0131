#pragma once
// The canvas's render worker: one background thread per window that shows
// a canvas, which draws only the newest picture of the view it was asked
// for, sends the pixels back and asks the interface for a frame. The two
// channels are the only link between the canvas and the worker; the worker
// ends when either end of them is gone.
//
//   auto channels = start_render_worker(window.repaint_handle());
//   send_render_request(channels->requests, std::move(request));
//   while (auto result = channels->results.try_receive()) show(*result);
//   end_render_worker(*channels);  // before the program's globals go
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "qw/base/channel.hpp"
#include "qw/base/geom.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/image.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/render/render_options.hpp"

namespace qw::desktop {

// What every rasterisation of the interface shares: the story composer
// over the process's composition cache.
using RenderResources = render::StoryComposer;

// A picture of the view asked of the worker. The worker owns it from the
// send on and drops it (with its references) once it is drawn or skipped.
struct RenderRequest {
  std::vector<render::RenderTarget> spreads;  // in the canvas's placement order
  render::RenderOptions options;
  std::shared_ptr<const doc::Document> document;
  std::shared_ptr<const RenderResources> resources;
  std::uint64_t tag = 0;  // the canvas's request number, copied into the result
  Transform view;         // canvas points to image pixels
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The storage of the canvas's last picture, shown and done with: the
  // worker draws the new picture into it when it fits.
  images::PixelBytes spare;
};

struct RenderResult {
  images::Pixmap image;  // its size is the one the renderer used
  std::uint64_t tag = 0;
  double render_ms = 0;
  // Drawn from the last picture answered, in its storage (the request's
  // spare): its rows moved by this many (the row at y was at y - moved_rows
  // there) and only the rows uncovered drawn; 0 when drawn whole.
  std::int64_t moved_rows = 0;
};

// Asks the interface for a frame; safe from any thread, and harmless once
// the interface is gone.
using RepaintRequest = std::function<void()>;

// The worker's thread, joined by `end_render_worker`; left running
// (detached) when the channels go without it.
class RenderWorkerThread;

struct RenderWorkerChannels {
  ChannelSender<RenderRequest> requests;
  ChannelReceiver<RenderResult> results;
  std::shared_ptr<RenderWorkerThread> thread;
};

// Starts the thread "quirewright-render"; nothing when the thread cannot be
// made (the canvas then draws on the interface thread).
std::optional<RenderWorkerChannels> start_render_worker(RepaintRequest repaint);

// Drops both of the channels' ends and waits for the worker to finish the
// picture it is drawing and end. Called before the program ends: a worker
// still drawing while the process's globals are destroyed would read freed
// fonts and caches. Copies of the request end held elsewhere must be
// dropped first, or the worker waits on for their requests.
void end_render_worker(RenderWorkerChannels& channels);

// Posts a request; one posted to a worker that has ended is dropped.
void send_render_request(const ChannelSender<RenderRequest>& sender, RenderRequest request);

// Draws a request with the renderer, as the worker does: the request's
// fields go to the renderer unchanged, and its spare storage to the
// renderer's recycled pictures.
images::Pixmap rasterize_request(render::PageRenderer& renderer, RenderRequest& request);

// The canvas state of one window: its own renderers for drawing on the
// interface thread, its worker's channels once started, the source of
// request tags, and what the canvas keeps about the picture on screen.
struct CanvasRenderState {
  std::unique_ptr<render::PageRenderer> main_renderer;
  std::unique_ptr<render::PageRenderer> second_renderer;
  std::optional<RenderWorkerChannels> worker;
  std::uint64_t request_counter = 0;
  bool worker_start_tried = false;  // a failed start is not tried again
  // The canvas's own record of the image on screen and the last request
  // posted; the shell only carries it.
  std::shared_ptr<void> canvas_bookkeeping;
};

// Fresh renderers (their worker counts read again), no worker, nothing kept.
CanvasRenderState default_canvas_state();

// Wall-clock milliseconds since the Unix epoch, (seconds + nanoseconds /
// 1e9) × 1000; 0 for a clock set before the epoch.
double now_ms();

// How long the worker keeps what it drew with (its picture storage, the
// display list it reuses, its last frame) once no request follows: a
// picture that follows within it is drawn into the same memory; after it
// the memory goes back to the system.
inline constexpr std::chrono::milliseconds kWorkerStorageKept{4000};

namespace detail {
// What the worker does once `after` has passed with no request: `release`
// runs once, then the worker sleeps until the next request.
struct WorkerIdle {
  std::chrono::milliseconds after{0};
  std::function<void()> release;
};
// The worker's loop over its two channel ends, with the render call given
// (the thread's body with `rasterize_request` on a renderer of its own),
// which gives the picture and how it was drawn; the loop adds the tag and
// the time.
void run_render_worker(ChannelReceiver<RenderRequest>& requests, const ChannelSender<RenderResult>& results,
                       const RepaintRequest& repaint, const std::function<RenderResult(RenderRequest&)>& rasterize,
                       const WorkerIdle& idle = {});
}  // namespace detail

}  // namespace qw::desktop
