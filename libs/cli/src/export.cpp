#include "qw/cli/export.hpp"

#include <chrono>
#include <set>

#include <fmt/format.h>

#include "qw/base/ascii.hpp"
#include "qw/base/jobs.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/page_image.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::cli {

namespace {

struct Ending {
  std::string_view text;
  ExportKind kind;
};
constexpr Ending kEndings[] = {
    {".pdf", ExportKind::kPdf},   {".epub", ExportKind::kEpub}, {".pptx", ExportKind::kPptx},
    {".html", ExportKind::kHtml}, {".idml", ExportKind::kIdml}, {".quirewright", ExportKind::kNative},
    {".png", ExportKind::kPng},   {".jpg", ExportKind::kJpeg},  {".jpeg", ExportKind::kJpeg},
};

// The ending of the name's last path component from its last full stop; a
// leading full stop (".hidden") is no ending.
std::string_view ending_of(std::string_view name) {
  std::string_view base = name.substr(name.find_last_of('/') + 1);
  std::size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return base.substr(dot);
}

}  // namespace

Result<ExportKind, std::string> export_kind_of(std::string_view name) {
  std::string_view ending = ending_of(name);
  if (ending.empty()) return ExportKind::kPng;
  for (const Ending& e : kEndings)
    if (ending.size() == e.text.size() && ends_with_ignoring_ascii_case(ending, e.text)) return e.kind;
  std::string known;
  for (const Ending& e : kEndings) {
    if (!known.empty()) known += ", ";
    known += e.text;
  }
  return fail(fmt::format("{}: can't export files ending in `{}` (the endings known: {})", name, ending, known));
}

std::string_view export_command_of(ExportKind kind) {
  switch (kind) {
    case ExportKind::kPdf: return "file.exportPdf";
    case ExportKind::kEpub: return "file.exportEpub";
    case ExportKind::kPptx: return "file.exportPptx";
    case ExportKind::kHtml: return "file.exportHtml";
    case ExportKind::kIdml: return "file.exportIdml";
    case ExportKind::kNative: return "file.saveAs";
    case ExportKind::kJpeg:
    case ExportKind::kPng: return {};
  }
  return {};
}

std::string compact_or_null(const json::Value* value) {
  if (!value) return "null";
  auto text = json::to_compact(*value);
  return text ? *text : "null";
}

namespace {

// A page image drawn and encoded, not yet written.
struct DrawnPage {
  std::vector<std::uint8_t> bytes;
  PageImage image;
};

// Draws page `page` with `renderer` and encodes it. Only reads the engine
// and the caches every thread shares, so pages may be drawn side by side.
Result<DrawnPage, std::string> draw_page_image(const engine::Engine& engine, render::PageRenderer& renderer,
                                               const std::string& path, std::uint64_t page, double scale, bool jpeg) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || !slot->document) return fail(std::string("no active document"));
  auto start = std::chrono::steady_clock::now();

  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  render::StoryComposer composer =
      cache ? render::cached_story_composer(*cache) : render::uncached_story_composer();
  render::RenderOptions options;
  options.output = true;
  options.rich_black = engine.prefs.rich_black_output;
  std::optional<images::Pixmap> picture =
      page > SIZE_MAX ? std::nullopt
                      : render::render_page_to_pixmap(renderer, *slot->document, composer,
                                                      static_cast<std::size_t>(page), true, scale, options);
  if (!picture) {
    if (page < doc::total_pages(*slot->document))
      return fail(fmt::format("page {} is too large to render at scale {}", page, scale));
    return fail(std::string("no such page"));
  }

  DrawnPage out;
  out.bytes = render::encode_page_image(*picture, jpeg ? render::PageImageFormat::Jpeg : render::PageImageFormat::Png);
  if (out.bytes.empty()) return fail(path + ": the picture could not be encoded");
  out.image.width = picture->width;
  out.image.height = picture->height;
  out.image.millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  out.image.glyphs = renderer.glyphs_drawn;
  return out;
}

Result<void, std::string> write_page_image(const std::string& path, const DrawnPage& drawn) {
  std::string_view data(reinterpret_cast<const char*>(drawn.bytes.data()), drawn.bytes.size());
  if (auto written = engine::write_file_atomically(path, data); !written) return fail(path + ": " + written.error());
  return {};
}

// Composes once, side by side on the threads, the stories first shown on
// pages [first, first + n): drawn from a cold cache (a document opened and
// written at once), each page of a batch would otherwise compose a long
// story whole on its own thread, all at the same time.
void compose_stories_ahead(const engine::Engine& engine, const doc::Document& document, std::size_t first,
                           std::size_t n, std::set<std::uint64_t>& seen, std::size_t threads) {
  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  if (!cache) return;
  const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(document);
  std::vector<StoryId> stories;
  std::set<std::size_t> spreads;
  for (std::size_t i = first; i < first + n; ++i)
    if (auto at = doc::page_position(document, i); at && spreads.insert(at->first).second)
      for (std::uint64_t story : index->stories_on(doc::SpreadRef::doc(at->first)))
        if (seen.insert(story).second) stories.push_back(StoryId{story});
  // Composed ahead into the cache; the export composes what it draws again from there and says what fails.
  run_on_threads(
      stories.size(), [&](std::size_t k) { (void)compose::compose_story_cached(*cache, document, stories[k]); },
      threads);
}

}  // namespace

Result<PageImage, std::string> export_page_image(const engine::Engine& engine, const std::string& path,
                                                 std::uint64_t page, double scale, bool jpeg) {
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  const auto start = std::chrono::steady_clock::now();
  auto drawn = draw_page_image(engine, *renderer, path, page, scale, jpeg);
  if (!drawn) return fail(drawn.error());
  if (auto written = write_page_image(path, *drawn); !written) return fail(written.error());
  drawn->image.millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return drawn->image;
}

Result<void, std::string> export_all_page_images(const engine::Engine& engine, const std::string& folder, double scale,
                                                 std::size_t threads,
                                                 const std::function<void(const std::string&, const PageImage&)>& wrote) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || !slot->document) return fail(std::string("no active document"));
  const std::size_t count = doc::total_pages(*slot->document);
  auto name_of = [&](std::size_t i) { return fmt::format("{}/page-{:03}.png", folder, i + 1); };
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string name = name_of(i);
      auto image = export_page_image(engine, name, i, scale, false);
      if (!image) return fail(image.error());
      wrote(name, *image);
    }
    return {};
  }
  // Encoding a page (deflate) costs several times its drawing: pages go to
  // the threads a batch at a time, each drawn by a renderer of its own
  // without workers of its own, and are written in order after the batch,
  // so that no more than a batch's files are held at once and a failure
  // leaves only the pages before it written, as one page at a time does.
  const std::size_t batch = threads * 2;
  std::vector<std::optional<Result<DrawnPage, std::string>>> drawn(std::min(batch, count));
  std::set<std::uint64_t> composed;
  for (std::size_t first = 0; first < count; first += batch) {
    const std::size_t n = std::min(batch, count - first);
    compose_stories_ahead(engine, *slot->document, first, n, composed, threads);
    run_on_threads(
        n,
        [&](std::size_t k) {
          std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer(0);
          drawn[k] = draw_page_image(engine, *renderer, name_of(first + k), first + k, scale, false);
        },
        threads);
    for (std::size_t k = 0; k < n; ++k) {
      const std::string name = name_of(first + k);
      Result<DrawnPage, std::string> page = std::move(*drawn[k]);
      drawn[k].reset();
      if (!page) return fail(page.error());
      if (auto written = write_page_image(name, *page); !written) return fail(written.error());
      wrote(name, page->image);
    }
  }
  return {};
}

}  // namespace qw::cli
