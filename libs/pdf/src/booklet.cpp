// Booklets: the document's pages two to a sheet side, in the order a
// saddle-stitched booklet or a plain two-up print needs.
#include <algorithm>
#include <exception>

#include "exporter.hpp"
#include "qw/pdf/pdfx.hpp"

namespace qw::pdf {

// Turns the document's pages into a flat list, pairs up positions in that list, and draws each
// pair onto one wide output page. booklet_sides works from the page count alone and may return
// positions past the last page; export_booklet_pdf leaves those halves blank. The drawing goes
// through PdfExporter and draw_page_content, one clipped page at a time, and the guarded entry
// turns exceptions into writer errors.
std::vector<std::pair<std::uint64_t, std::uint64_t>> booklet_sides(std::uint64_t page_count, bool two_up_consecutive) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sides;
  if (two_up_consecutive) {
    // An odd count rounds up: 5 pages give (0,1), (2,3), (4,5), where position 5 has no page.
    for (std::uint64_t k = 0; k < (page_count + 1) / 2; ++k) sides.emplace_back(2 * k, 2 * k + 1);
    return sides;
  }
  // Saddle stitch: the outermost sheet carries the last and the first page;
  // odd sides (the backs) swap the halves.
  const std::uint64_t m = (page_count + 3) / 4 * 4;
  // With 5 pages m is 8 and the sides are (7,0), (1,6), (5,2), (3,4); positions 5 to 7 are
  // padding.
  for (std::uint64_t k = 0; k < m / 2; ++k) {
    if (k % 2 == 0) sides.emplace_back(m - 1 - k, k);
    else sides.emplace_back(k, m - 1 - k);
  }
  return sides;
}

Result<BookletResult, PdfExportError> export_booklet_pdf(const doc::Document& document, compose::CompositionCache& cache,
                                                         const BookletOptions& options) {
  // Every page with its spread, in document order.
  struct Placed {
    std::size_t spread;
    const doc::Page* page;
  };
  std::vector<Placed> pages;
  for (std::size_t s = 0; s < document.spreads.size(); ++s)
    for (const doc::Page& p : document.spreads[s]->pages) pages.push_back({s, &p});
  if (pages.empty()) return fail(PdfExportError::nothing_selected());

  // The largest width and height set the size of every half, so a document of mixed page sizes
  // still gives sides of one size.
  double w = 0, h = 0;
  for (const Placed& p : pages) {
    w = std::max(w, p.page->width);
    h = std::max(h, p.page->height);
  }
  const double gap = std::max(options.space_between, 0.0);

  PdfOptions pdf_options;
  pdf_options.pictures = options.pictures;
  PdfWriter writer(PdfVersion{1, 7}, pdf_options.compress_content, options.sink);
  PdfMetadata meta;
  meta.title = options.title.value_or(document.title);
  meta.creator = meta.producer = "Omvex Rodove";
  writer.set_metadata(meta);
  writer.set_cmyk_blending(document.settings.blend_space == doc::BlendSpace::kCmyk);

  PdfExporter ex{document, cache, pdf_options, writer};
  const auto sides = booklet_sides(pages.size(), options.two_up_consecutive);
  for (const auto& [left, right] : sides) {
    ex.page_index = static_cast<std::uint32_t>(writer.page_count());
    PageSetup setup;
    setup.width = std::max(static_cast<float>(2 * w + gap), 1.0f);
    setup.height = std::max(static_cast<float>(h), 1.0f);
    std::unique_ptr<Surface> surface = writer.begin_page(setup);
    // Each page sits against the middle: the left one ends at w, the right
    // one starts at w + gap; both are centred vertically.
    auto draw = [&](std::uint64_t position, double at_x) {
      // Padding positions stop here, before pages is indexed with them.
      if (position >= pages.size()) return;
      const doc::Page& page = *pages[position].page;
      const Box rect{page.x, 0, page.x + page.width, page.height};
      // Page coordinates are those of the spread, so page.x is taken off to bring the page's own
      // left edge to at_x.
      surface->push_transform(Transform::translate(at_x - page.x, (h - page.height) / 2));
      ex.clip_box = rect;
      // The content is drawn by spread, so the clip is what keeps a neighbouring page out of this
      // half. It is popped only when it was pushed; the transform is popped either way.
      if (page.width > 0 && page.height > 0 && surface->push_clip(rect_path(rect), FillRule::kNonZero)) {
        draw_page_content(ex, *surface, pages[position].spread);
        surface->pop();
      }
      surface->pop();
    };
    // The left position is tested before the call because its page's width is needed to work out
    // at_x.
    if (left < pages.size()) draw(left, w - pages[left].page->width);
    draw(right, w + gap);
    writer.end_page(std::move(surface));
  }

  if (std::optional<std::string> newer = newer_placed_pdf_message(ex)) return fail(PdfExportError::writer(*newer));
  Res<ByteVec> bytes = writer.finish();
  if (!bytes) return fail(PdfExportError::writer(bytes.error().message));

  BookletResult result;
  result.bytes = std::move(*bytes);
  // Only neighbouring repeats are dropped: A, A, B, A becomes A, B, A.
  for (std::string& warning : ex.warnings)
    if (result.warnings.empty() || result.warnings.back() != warning) result.warnings.push_back(std::move(warning));
  // One for each output page, so 5 saddle-stitched pages give 4.
  result.sheets = sides.size();
  return result;
}

Result<BookletResult, PdfExportError> export_booklet_pdf_guarded(const doc::Document& document,
                                                                 compose::CompositionCache& cache,
                                                                 const BookletOptions& options) {
  try {
    return export_booklet_pdf(document, cache, options);
  } catch (const std::exception& e) {
    return fail(PdfExportError::writer(guard_message(e.what())));
  } catch (...) {
    return fail(PdfExportError::writer("non-string panic payload"));
  }
}

}  // namespace qw::pdf
