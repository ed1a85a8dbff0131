// Graphic frames as pictures: media files stored once per export, image
// relationships once per slide, crops where a source rectangle can say them.
#include <cmath>

#include <fmt/format.h>

#include "qw/doc/bounds.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/svg.hpp"
#include "writer.hpp"

namespace qw::pptx {

namespace {

constexpr std::string_view kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr std::string_view kSvgNamespace = "http://schemas.microsoft.com/office/drawing/2016/SVG/main";

// Turns an asset into media files and returns their names, or nothing when it can't be shown. The
// caller caches either answer, so a bad asset is converted and warned about once per export,
// however often it is placed.
std::optional<PictureMedia> convert_asset(SlideWriter& w, doc::AssetId id) {
  const auto it = w.doc.assets.find(id);
  if (it == w.doc.assets.end()) return std::nullopt;
  const doc::Asset& asset = *it->second;
  const std::vector<std::uint8_t>& bytes = *asset.data;
  if (bytes.empty()) {
    add_warning(w, fmt::format("`{}` is missing (linked file not found); left out", asset.name));
    return std::nullopt;
  }
  // Numbers run over files, not assets. With two files stored, an SVG becomes image3.png and
  // image4.svg, and the next asset starts at 5.
  const std::size_t n = w.media.size() + 1;
  const std::string_view kind = images::sniff_mime_type(bytes);
  auto unreadable = [&] {
    add_warning(w, fmt::format("`{}` could not be read; left out", asset.name));
    return std::nullopt;
  };
  // These formats go into the package byte for byte, without a loss from encoding again. The
  // extensions are among those the content types declare.
  if (kind == "image/png" || kind == "image/gif" || kind == "image/jpeg") {
    const std::string_view ext = kind == "image/png" ? "png" : kind == "image/gif" ? "gif" : "jpeg";
    const std::string name = fmt::format("image{}.{}", n, ext);
    w.media.push_back({name, bytes});
    return PictureMedia{name, std::nullopt};
  }
  if (kind == "image/svg+xml") {
    // An SVG is stored twice: as a PNG for readers that don't know the SVG extension, and as the
    // original. Nothing is added to the media until both raster steps have succeeded, so a failure
    // leaves no orphan file.
    auto raster = images::rasterize_svg(bytes, 2048);
    if (!raster) return unreadable();
    // PNG stores straight alpha, so the premultiplied raster must be converted first. Otherwise
    // half-transparent edges would come out too dark.
    images::unpremultiply_rgba(raster->pixels);
    auto png = images::encode_rgba_png(raster->pixels, raster->width, raster->height);
    if (!png) return unreadable();
    const std::string png_name = fmt::format("image{}.png", n), svg_name = fmt::format("image{}.svg", n + 1);
    w.media.push_back({png_name, std::move(*png)});
    w.media.push_back({svg_name, bytes});
    return PictureMedia{png_name, svg_name};
  }
  if (kind == "application/pdf" || kind == "application/octet-stream") {
    add_warning(w, fmt::format("`{}` (PDF, EPS or an unknown format) can't be placed in PowerPoint; rasterise it "
                                "(Object Export Options) to include it",
                                asset.name));
    return std::nullopt;
  }
  // Any other format the decoder can read is stored as PNG.
  auto image = images::decode_image_to_rgba(bytes);
  if (!image) return unreadable();
  auto png = images::encode_rgba_png(image->pixels, image->width, image->height);
  if (!png) return unreadable();
  const std::string name = fmt::format("image{}.png", n);
  w.media.push_back({name, std::move(*png)});
  return PictureMedia{name, std::nullopt};
}

}  // namespace

// Returns the slide's relationship id for a media file, adding it on first use, so a picture
// placed twice on a slide has one relationship. Numbering starts at rId2 because the package
// writer puts the layout first as rId1. The lookup map and the list must stay in step.
std::string slide_image_rel_id(SlideWriter& w, const std::string& target) {
  if (const auto it = w.rel_ids.find(target); it != w.rel_ids.end()) return it->second;
  std::string id = fmt::format("rId{}", w.slide_rels.size() + 2);
  w.slide_rels.push_back({id, std::string(kImageRel), target});
  w.rel_ids[target] = id;
  return id;
}

void write_picture(SlideWriter& w, const doc::Item& item, const doc::Graphic& own, const Transform& t, double opacity) {
  // Works on a copy, so that a media item can have its graphic replaced without touching the
  // document.
  doc::Graphic graphic = own;
  if (item.extras->media)
    if (auto substitute = doc::graphic_asset(item, w.doc.assets)) graphic = *substitute;
  auto cached = w.media_cache.find(graphic.asset);
  // A failed conversion is cached too, as an empty optional.
  if (cached == w.media_cache.end()) cached = w.media_cache.emplace(graphic.asset, convert_asset(w, graphic.asset)).first;
  const std::optional<PictureMedia> media = cached->second;
  if (!media) {
    // Without a usable picture the frame is still drawn as a plain shape.
    write_shape(w, item, t, std::nullopt, opacity);
    return;
  }
  // Leads from item coordinates to the slide.
  const Transform m = t.then(w.to_slide);
  const Transform& g = graphic.xf;
  const double iw = g.a * graphic.size.width, ih = g.d * graphic.size.height;
  // A source rectangle can only cut along the image's own edges. The image must therefore be
  // neither rotated, skewed nor flipped within its frame, and the divisors iw and ih must be
  // positive.
  const bool croppable = std::abs(g.b) < 1e-9 && std::abs(g.c) < 1e-9 && g.a > 0 && g.d > 0 && iw > 0 && ih > 0;
  std::string geometry, src, line;
  ShapePlacement placement;
  if (croppable) {
    const double ix0 = g.e, ix1 = g.e + iw, iy0 = g.f, iy1 = g.f + ih;
    const Box f = geom::compute_path_data_bounds(item.path).value_or(Box{});
    // Each value is the part of the image hidden on that side. An image from 0 to 200 in a frame
    // from 50 to 150 gives 50 / 200, a quarter, on the left and on the right. Where the frame is
    // wider than the image, the fraction turns negative and leaves a margin.
    src = fmt::format(R"(<a:srcRect l="{}" t="{}" r="{}" b="{}"/>)", per_100k((f.x0 - ix0) / iw),
                      per_100k((f.y0 - iy0) / ih), per_100k((ix1 - f.x1) / iw), per_100k((iy1 - f.y1) / ih));
    std::tie(geometry, placement) = write_geometry(item, m);
    line = write_line(w, item.stroke, opacity);
  } else {
    add_warning(w, "images rotated, skewed or flipped inside their frames are not cropped to the frame");
    // The frame is written before the picture, so it lies beneath. It draws the stroke, which is
    // why the picture's own line is switched off below.
    write_shape(w, item, t, std::nullopt, opacity);
    const Box rect{0, 0, graphic.size.width, graphic.size.height};
    // From image coordinates through the item to the slide.
    const Transform gm = g.then(m);
    if (auto p = placement_from_transform(rect, gm)) {
      placement = *p;
    } else {
      Box b{};
      bool first = true;
      // All four corners are needed, since under rotation or skew any of them may be the
      // outermost. The first one starts the box; otherwise the slide's origin would be included.
      for (const Point q : {Point{0, 0}, Point{rect.x1, 0}, Point{0, rect.y1}, Point{rect.x1, rect.y1}}) {
        const Point r = gm.apply(q);
        b = first ? Box{r.x, r.y, r.x, r.y}
                  : Box{std::min(b.x0, r.x), std::min(b.y0, r.y), std::max(b.x1, r.x), std::max(b.y1, r.y)};
        first = false;
      }
      placement = {b.x0, b.y0, b.x1, b.y1};
    }
    geometry = R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)";
    line = "<a:ln><a:noFill/></a:ln>";
  }
  const std::string rid = slide_image_rel_id(w, "../media/" + media->image);
  std::string ext;
  // The blip itself embeds the PNG; the extension points at the SVG through a second relationship.
  // Readers that don't know the extension show the PNG.
  if (media->svg) {
    const std::string sid = slide_image_rel_id(w, "../media/" + *media->svg);
    ext = fmt::format(
        R"(<a:extLst><a:ext uri="{{96DAC541-7B7A-43D3-8B79-37D633B846F1}}"><asvg:svgBlip xmlns:asvg="{}" r:embed="{}"/></a:ext></a:extLst>)",
        kSvgNamespace, sid);
  }
  // Opacity is applied to the image here; fill, line and effects receive it through their own
  // writers.
  const std::string alpha = opacity < 0.999 ? fmt::format(R"(<a:alphaModFix amt="{}"/>)", per_100k(opacity)) : "";
  const std::string fill = write_fill(w, item.fill, path_closed(item.path), opacity);
  const std::string effects = write_effects(w, item, opacity);
  // One id serves both the element and the name made from it.
  const std::uint32_t id = take_id(w);
  const std::string descr = item.extras->alt_text.empty()
                                ? std::string()
                                : fmt::format(R"( descr="{}")", escape_pptx_text(item.extras->alt_text));
  // The order of the children is fixed by the schema: the crop stands between blip and stretch,
  // and the shape properties run from transform and geometry to fill, line and effects.
  w.out += fmt::format(
      R"(<p:pic><p:nvPicPr><p:cNvPr id="{}" name="{}"{}/><p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="{}">{}{}</a:blip>{}<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>{}{}{}{}{}</p:spPr></p:pic>)",
      id, escape_pptx_text(shape_name(item, id)), descr, rid, alpha, ext, src, write_xfrm(placement), geometry, fill,
      line, effects);
}

}  // namespace qw::pptx
