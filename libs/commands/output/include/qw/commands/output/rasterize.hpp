#pragma once
// Page items drawn as pictures before an export whose writer cannot show
// them: each replaced, in a private copy of the document, by a rectangle
// frame showing a PNG of the item drawn by the page renderer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/result.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/image.hpp"
#include "qw/pdf/export.hpp"

namespace qw::commands {

struct RasterCandidate {
  std::size_t spread = 0;
  ItemId item;
  // The spread is the document's parent spread of that index: its picture
  // is drawn once and shown by every page based on that parent.
  bool parent = false;
  // Only the item's drop shadow and outer glow are drawn, at the resolution
  // their blur needs; the item stays, without them, over that picture.
  bool shadows_only = false;
  bool operator==(const RasterCandidate&) const = default;
};

// Pixels per point of EPUB (144 ppi) and of PPTX and PDF (300 ppi).
inline constexpr double kEpubRasterScale = 2.0;
inline constexpr double kPptxRasterScale = 300.0 / 72.0;

// How far an item's picture reaches beyond its bounds: effects, stroke and
// two points.
double export_object_margin(const doc::Item& item);

// The pixel size of a picture of `box` at `k` pixels per point, each side
// at least 1; none above 60,000,000 pixels.
std::optional<std::pair<std::uint32_t, std::uint32_t>> export_picture_size(const Box& box, double k);

// A rendered area put back as a picture: a new PNG asset of the document
// and a rectangle item (not yet on a spread) showing it stretched over the
// area. An empty raster or a failed PNG encode is an error and leaves the
// document as it was.
Result<doc::Item, std::string> make_flattened_item(doc::Document& document, const Box& area,
                                                   const images::Pixmap& raster, LayerId layer);

// The copy with the candidates replaced (none when there is no candidate)
// and how many were replaced. Missing and oversized candidates are skipped.
// The candidates are drawn side by side on threads.
std::pair<std::optional<doc::Document>, std::size_t> rasterize_export_objects(
    const doc::Document& document, compose::CompositionCache& cache, const std::vector<RasterCandidate>& candidates,
    double k);

// As rasterize_export_objects, for a PDF export: the pictures are not
// encoded as PNG but handed to the PDF writer as their pixels, encoded
// where they were drawn; their assets carry no bytes.
struct ExportObjectPictures {
  std::optional<doc::Document> document;
  std::shared_ptr<const pdf::ExportPictures> pictures;
  std::size_t replaced = 0;  // items replaced by their pictures
  std::size_t under = 0;     // pictures of shadows drawn under their items (`pictures->under`)
  // Pictures drawn and encoded: items that draw alike are drawn once, and
  // pictures of the same pixels encoded once.
  std::size_t drawn = 0;
  std::size_t encoded = 0;
};
ExportObjectPictures draw_export_object_pictures(const doc::Document& document, compose::CompositionCache& cache,
                                                 const std::vector<RasterCandidate>& candidates, double k);

// Whether the item is a text frame of a story that runs through two or more
// frames: a picture of it would show one frame's share of a text the
// export writes elsewhere too, so the exports never draw it as a picture.
// A frame whose story is missing is none.
bool frame_of_threaded_story(const doc::Document& d, const doc::Item& item);

// Whether an item carries an effect the PDF drawing leaves out (shadows,
// glows, feathers, bevel, satin) or is a knockout group.
bool has_soft_effect(const doc::Item& item);

// Whether the item's soft effects all lie behind it (a drop shadow, an
// outer glow) and it is drawn as it is over them (opaque, Normal blending,
// not a group nor a text frame): the PDF then draws the item itself over a
// picture of those effects alone.
bool casts_shadows_only(const doc::Item& item);

// Pixels per point for a picture of the item's shadows alone: enough for
// the sharpest of its blurs (five pixels of deviation), at most `k`.
double shadow_picture_scale(const doc::Item& item, double k);

// What "file.exportPdf" exports: a copy with soft effects, placed PDFs
// with hidden layers and (with `flatten` ppi) transparency drawn as
// pictures, or none when nothing had to change, and the warnings saying so.
// Soft effects are drawn only for the items that `spreads` (the spreads
// exported, in any order; none: every spread) show, their own and their
// pages' parent items.
struct PreparedExport {
  std::optional<doc::Document> document;
  std::vector<std::string> warnings;
  // The pictures of soft effects, for the export's options.
  std::shared_ptr<const pdf::ExportPictures> pictures;
};
PreparedExport prepare_pdf_export(const doc::Document& source, compose::CompositionCache& cache,
                                  std::optional<double> flatten,
                                  const std::optional<std::vector<std::uint64_t>>& spreads = std::nullopt);

}  // namespace qw::commands
