#pragma once
// The pages panel's thumbnails. Pages are rendered on a worker thread of
// their own from the document snapshot they were asked for, newest request
// first, each 37 points high at the window's density; the interface thread
// only uploads finished pictures. A page keeps showing its last thumbnail
// until the picture of the document's newer state arrives, and the
// thumbnails of documents no longer open are dropped.
#include <condition_variable>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/image.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::pages {

// The texture a thumbnail is kept under: per document and page, so two
// documents (or two states of one) never share a name.
std::string thumbnail_texture_name(std::uint64_t document_uid, std::size_t page);
// Pixels per point × 37 ÷ the page's height.
double thumbnail_scale(double page_height, float pixels_per_point);

class PageThumbnails {
 public:
  // `render` draws one page; given so that tests can count and hold the
  // renders. Empty: the document's page through the page renderer.
  using RenderPage =
      std::function<std::optional<images::Pixmap>(const doc::Document& document, std::size_t page, double scale)>;
  explicit PageThumbnails(RenderPage render = {});
  ~PageThumbnails();
  PageThumbnails(const PageThumbnails&) = delete;
  PageThumbnails& operator=(const PageThumbnails&) = delete;

  // The texture to draw for the page now (none before its first picture),
  // asking the worker for the picture of this generation when it has not
  // got it yet.
  std::optional<ImTextureID> lookup(uikit::Window& window, std::uint64_t uid, std::uint64_t generation,
                                    const std::shared_ptr<const doc::Document>& document, std::size_t page);
  // Uploads the pictures the worker finished and drops the thumbnails of
  // documents not in `open_uids`; asks for another frame while the worker
  // is busy. Once a frame, before the lookups.
  void collect(uikit::Window& window, const std::set<std::uint64_t>& open_uids);
  // Pages asked for from now on compose their stories through `cache`, the
  // one the canvas composes through, so a thumbnail after an edit reuses
  // the canvas's lines instead of setting every story on the page again.
  // None: each thumbnail composes afresh.
  void use_composition_cache(compose::CompositionCacheRef cache);
  // Whether requests wait or are being drawn.
  bool busy() const;
  // The generation whose picture a page shows, if any.
  std::optional<std::uint64_t> shown_generation(std::uint64_t uid, std::size_t page) const;

  // The thumbnails of the window (made on first use).
  static PageThumbnails& of(uikit::Window& window);

 private:
  struct Job {
    std::uint64_t uid = 0, generation = 0;
    std::size_t page = 0;
    std::shared_ptr<const doc::Document> document;
    double scale = 1;
    compose::CompositionCacheRef cache;
  };
  struct Done {
    std::uint64_t uid = 0, generation = 0;
    std::size_t page = 0;
    std::optional<images::Pixmap> image;
  };
  struct Shown {
    std::uint64_t generation = 0;       // of the picture uploaded
    std::uint64_t asked = 0;            // the newest generation asked for
    bool has_texture = false;
  };
  // The state of a document the lookups last came with.
  struct Seen {
    std::uint64_t generation = 0;
    std::shared_ptr<const doc::Document> document;
  };
  void run();
  // On a document's new state: the pictures of its last state whose pages
  // draw alike in the new one (no changed region meets their spread) stand
  // for the new state, so that an edit draws again only the pages it
  // changed.
  void carry_unchanged(std::uint64_t uid, std::uint64_t generation, const std::shared_ptr<const doc::Document>& document);

  RenderPage render_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job> jobs_;  // the newest at the back
  std::vector<Done> done_;
  std::size_t drawing_ = 0;
  bool stop_ = false;
  std::map<std::pair<std::uint64_t, std::size_t>, Shown> shown_;  // interface thread only
  std::map<std::uint64_t, Seen> seen_;                              // interface thread only
  compose::CompositionCacheRef cache_;                              // interface thread only
  std::thread worker_;
};

}  // namespace qw::desktop::pages
