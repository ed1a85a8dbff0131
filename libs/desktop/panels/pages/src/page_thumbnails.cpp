/*
 * Draws small pictures of document pages on a worker thread and hands them out as window textures.
 * lookup() returns the texture a page has now and queues a job if that texture is of another
 * generation; run() draws the jobs and lists the results; collect() turns the results into
 * textures and forgets closed documents. The mutex guards the jobs, the results, the drawing count
 * and the stop flag. The records of shown pictures and seen documents are used without it, so
 * lookup() and collect() must stay on one thread.
 */
#include "qw/desktop/panels/pages/page_thumbnails.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <imgui_internal.h>

#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/render/changed_regions.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::pages {

namespace {

constexpr double kThumbnailPoints = 37;

std::optional<images::Pixmap> render_with_renderer(render::PageRenderer& renderer, const doc::Document& document,
                                                   std::size_t page, double scale,
                                                   compose::CompositionCache* cache) {
  const render::StoryComposer composer =
      cache ? render::cached_story_composer(*cache) : render::uncached_story_composer();
  // The page as the canvas shows it: nonprinting items and layers that do
  // not print are part of the layout, so the thumbnail keeps them.
  return render::render_page_to_pixmap(renderer, document, composer, page, false, scale, render::RenderOptions{});
}

}  // namespace

// The generation is not part of the name: page 0 of document 12 is "thumb:12:0" in every state, so
// collect() can remove it knowing only the uid and the page.
std::string thumbnail_texture_name(std::uint64_t document_uid, std::size_t page) {
  return "thumb:" + std::to_string(document_uid) + ":" + std::to_string(page);
}

// A page 740 high at 2 pixels per point gets 2 * 37 / 740 = 0.1, a picture 74 pixels high. Heights
// below 1 count as 1, so a zero height does not divide by zero.
double thumbnail_scale(double page_height, float pixels_per_point) {
  return pixels_per_point * kThumbnailPoints / std::max(page_height, 1.0);
}

// The thread is started in the body, after the members are constructed, because run() uses the
// mutex and the job list at once.
PageThumbnails::PageThumbnails(RenderPage render) : render_(std::move(render)) {
  worker_ = std::thread([this] { run(); });
}

PageThumbnails::~PageThumbnails() {
  {
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep. Queued jobs are abandoned, but the join waits for a picture already being drawn.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

PageThumbnails& PageThumbnails::of(uikit::Window& window) {
  static const std::uint64_t key = ImHashStr("page_thumbnails");
  auto& held = window.widget_store().get<std::shared_ptr<PageThumbnails>>(key);
  if (!held) held = std::make_shared<PageThumbnails>();
  return *held;
}

void PageThumbnails::run() {
  std::unique_ptr<render::PageRenderer> renderer;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    // The newest request is taken first, so pages that have just come into view do not wait behind
    // older ones.
    Job job = std::move(jobs_.back());
    jobs_.pop_back();
    // Counted before the lock is released: busy() and collect() then find the job in the queue, in
    // this count or in the results at any moment.
    ++drawing_;
    lock.unlock();
    std::optional<images::Pixmap> image;
    if (render_) {
      image = render_(*job.document, job.page, job.scale);
    } else {
      if (!renderer) renderer = render::create_page_renderer(0);
      image = render_with_renderer(*renderer, *job.document, job.page, job.scale, job.cache.get());
    }
    // Released while the mutex is free: if this is the last reference, taking the document apart
    // does not hold up the thread calling lookup().
    job.document.reset();
    job.cache.reset();
    lock.lock();
    --drawing_;
    done_.push_back(Done{job.uid, job.generation, job.page, std::move(image)});
  }
}

void PageThumbnails::use_composition_cache(compose::CompositionCacheRef cache) { cache_ = std::move(cache); }

bool PageThumbnails::busy() const {
  std::lock_guard lock(mutex_);
  return !jobs_.empty() || drawing_ > 0 || !done_.empty();
}

std::optional<std::uint64_t> PageThumbnails::shown_generation(std::uint64_t uid, std::size_t page) const {
  auto it = shown_.find({uid, page});
  if (it == shown_.end() || !it->second.has_texture) return std::nullopt;
  return it->second.generation;
}

void PageThumbnails::collect(uikit::Window& window, const std::set<std::uint64_t>& open_uids) {
  std::vector<Done> done;
  bool waiting = false;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
    // Requests of closed documents are not drawn.
    std::erase_if(jobs_, [&](const Job& j) { return !open_uids.contains(j.uid); });
    // The worker does not wake the window itself. As long as work is outstanding, another frame is
    // requested below, and that frame's collect() fetches the result.
    waiting = !jobs_.empty() || drawing_ > 0;
  }
  for (Done& d : done) {
    auto it = shown_.find({d.uid, d.page});
    if (it == shown_.end() || !open_uids.contains(d.uid)) continue;
    Shown& s = it->second;
    // A picture older than the one shown is of no use; a failed render
    // leaves the last picture and is asked again on a later frame.
    if (s.has_texture && d.generation < s.generation) continue;
    if (!d.image) {
      // Only the failed request is forgotten. If generation 7 fails when 8 has already been asked
      // for, asked stays 8 and no second request is made.
      if (s.asked == d.generation) s.asked = 0;
      continue;
    }
    load_texture_fitted(window, thumbnail_texture_name(d.uid, d.page), *d.image);
    s.generation = d.generation;
    s.has_texture = true;
  }
  std::erase_if(seen_, [&](const auto& seen) { return !open_uids.contains(seen.first); });
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (open_uids.contains(it->first.first)) {
      ++it;
      continue;
    }
    window.textures().remove(thumbnail_texture_name(it->first.first, it->first.second));
    it = shown_.erase(it);
  }
  if (waiting) window.request_repaint_after(std::chrono::milliseconds(30));
}

void PageThumbnails::carry_unchanged(std::uint64_t uid, std::uint64_t generation,
                                     const std::shared_ptr<const doc::Document>& document) {
  auto [seen, first] = seen_.try_emplace(uid, Seen{generation, document});
  if (first || seen->second.generation == generation) return;
  // The new state is recorded before the early returns, so the next comparison starts from it even
  // when this one is given up. Pictures not carried over now keep their old generation and are
  // drawn again when looked up.
  const Seen was = std::exchange(seen->second, Seen{generation, document});
  // Without the cache the earlier compositions are not known: every page
  // is drawn again, as it always was.
  if (!cache_ || !was.document || !document || was.document->spreads.size() != document->spreads.size()) return;
  const std::optional<std::vector<render::ChangedRegion>> changed =
      render::compute_changed_regions(*was.document, *document, cache_.get());
  if (!changed) return;
  std::set<std::uint64_t> touched;
  for (const render::ChangedRegion& r : *changed) touched.insert(r.index);
  // The spread of each page of the new state.
  std::vector<std::size_t> spread_of;
  for (std::size_t i = 0; i < document->spreads.size(); ++i) {
    // With another page count in a spread, the same page number could mean a different page, so
    // nothing is carried over.
    if (document->spreads[i]->pages.size() != was.document->spreads[i]->pages.size()) return;
    // Spreads of 1, 2 and 2 pages give 0, 1, 1, 2, 2: page 3 lies in spread 2.
    spread_of.insert(spread_of.end(), document->spreads[i]->pages.size(), i);
  }
  for (auto it = shown_.lower_bound({uid, 0}); it != shown_.end() && it->first.first == uid; ++it) {
    Shown& s = it->second;
    const std::size_t page = it->first.second;
    // Only a picture of the last state, with no newer one asked for.
    if (!s.has_texture || s.generation != was.generation || s.asked > was.generation) continue;
    if (page >= spread_of.size() || touched.contains(spread_of[page])) continue;
    // The picture is declared to be of the new generation, so lookup() finds it up to date and
    // queues nothing.
    s.generation = generation;
    s.asked = generation;
  }
}

std::optional<ImTextureID> PageThumbnails::lookup(uikit::Window& window, std::uint64_t uid, std::uint64_t generation,
                                                  const std::shared_ptr<const doc::Document>& document,
                                                  std::size_t page) {
  carry_unchanged(uid, generation, document);
  // Creates the record on first use. collect() drops results that have no record, so it has to
  // exist before the job is queued.
  Shown& s = shown_[{uid, page}];
  // Asks once per generation, however many frames pass until the picture arrives. A page number
  // past the last spread finds no height below and is not queued.
  if (s.asked != generation && !(s.has_texture && s.generation == generation)) {
    std::optional<double> height;
    std::size_t first = 0;
    for (const doc::SpreadHandle& spread : document->spreads) {
      if (page < first + spread->pages.size()) {
        height = spread->pages[page - first].height;
        break;
      }
      first += spread->pages.size();
    }
    if (height) {
      s.asked = generation;
      {
        std::lock_guard lock(mutex_);
        // A request for an older state of the same page is void.
        std::erase_if(jobs_, [&](const Job& j) { return j.uid == uid && j.page == page; });
        jobs_.push_back(
            Job{uid, generation, page, document, thumbnail_scale(*height, window.pixels_per_point()), cache_});
      }
      wake_.notify_one();
      window.request_repaint_after(std::chrono::milliseconds(30));
    }
  }
  // Until the new picture is in, the texture of the earlier state is returned; nothing is returned
  // only before the first one.
  if (!s.has_texture) return std::nullopt;
  return window.textures().id(thumbnail_texture_name(uid, page));
}

}  // namespace qw::desktop::pages
