// Placed graphics in PDF: media placeholders, pages of placed PDF files
// copied as form XObjects, SVG drawn by librsvg onto a PDF surface and
// embedded like a placed PDF page, and raster images, each written once
// per asset and once per distinct content.
#include <cairo-pdf.h>
#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "exporter.hpp"
#include "placed_pdf.hpp"
#include "qw/base/cores.hpp"
#include "qw/base/jobs.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "srgb.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/svg.hpp"
#include "qw/images/tiff.hpp"
#include "qw/images/vector_module.hpp"
#include "qw/render/jpeg_encode.hpp"

namespace qw::pdf {
namespace {

std::string_view as_view(const std::vector<std::uint8_t>& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The SVG drawn by librsvg into a one-page PDF at its intrinsic size;
// `complete` tells whether everything could be drawn. An error when the
// picture module cannot be opened. The SVG is opened as the picture module
// opens it everywhere else, so it measures and sets its text alike.
Res<std::optional<std::string>> svg_to_pdf(const std::vector<std::uint8_t>& bytes, bool& complete) {
  if (auto module = images::vector_module(); !module) return std::unexpected(module.error());
  auto doc = images::parse_placed_svg(images::Bytes(bytes.data(), bytes.size()));
  if (!doc) return std::nullopt;
  double w = doc->width(), h = doc->height();
  if (!(w > 0) || !(h > 0)) {
    if (auto logical = doc->logical_size()) std::tie(w, h) = *logical;
  }
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) w = h = 100;
  w = std::min(w, 14400.0);
  h = std::min(h, 14400.0);
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to, &out, w, h);
  cairo_t* cr = cairo_create(surface);
  complete = doc->draw(cr, 0, 0, w, h);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok || out.empty()) return std::nullopt;
  return out;
}

// The ICC profile a JPEG carries in its APP2 "ICC_PROFILE" segments, in
// sequence order; empty when it has none.
std::string jpeg_icc_profile(std::string_view bytes) {
  std::map<int, std::string> chunks;
  std::size_t i = 2;
  while (i + 4 <= bytes.size() && static_cast<unsigned char>(bytes[i]) == 0xFF) {
    const unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
    if (marker == 0xDA || marker == 0xD9) break;
    const std::size_t len = (std::size_t{static_cast<unsigned char>(bytes[i + 2])} << 8) |
                            static_cast<unsigned char>(bytes[i + 3]);
    if (len < 2 || i + 2 + len > bytes.size()) break;
    const std::string_view body = bytes.substr(i + 4, len - 2);
    if (marker == 0xE2 && body.size() > 14 && body.substr(0, 12) == std::string_view("ICC_PROFILE\0", 12))
      chunks[static_cast<unsigned char>(body[12])] += body.substr(14);
    i += 2 + len;
  }
  std::string out;
  for (const auto& [n, c] : chunks) out += c;
  return out;
}

// The profile a JPEG gets under PDF/X-4: its own when it is an RGB profile,
// else sRGB.
std::string x4_jpeg_profile(std::string_view jpeg) {
  const std::string own = jpeg_icc_profile(jpeg);
  if (own.size() > 19 && own.substr(16, 4) == "RGB ") return own;
  return srgb_profile();
}

std::string_view as_view(const doc::AssetBytes& b) { return as_view(*b); }

// A raster asset decoded and encoded again: as JPEG when images are
// compressed and it is opaque, else its RGB samples and alpha plane.
PreparedImage decoded_image(const doc::Asset& asset, const PdfOptions& options, bool may_recompress) {
  PreparedImage out;
  const std::vector<std::uint8_t>& bytes = *asset.data;
  std::optional<images::DecodedImage> decoded = images::decode_image_to_rgba(images::Bytes(bytes.data(), bytes.size()));
  if (!decoded || decoded->width == 0 || decoded->height == 0) return out;
  const std::size_t px = std::size_t{decoded->width} * decoded->height;
  if (decoded->pixels.size() < px * 4) return out;
  bool opaque = true;
  for (std::size_t i = 0; i < px && opaque; ++i) opaque = decoded->pixels[i * 4 + 3] == 255;
  const bool x4 = options.standard == PdfStandard::kX4;
  if (options.compress_images && opaque && may_recompress) {
    images::Pixmap pm{decoded->width, decoded->height, images::PixelBytes(decoded->pixels.begin(), decoded->pixels.end())};
    out.kind = PreparedImage::Kind::kJpeg;
    out.jpeg = render::encode_pixmap_jpeg(pm, 90);
    out.icc = x4 ? x4_jpeg_profile(as_view(bytes)) : std::string();
    out.interpolate = options.standard == PdfStandard::kNone;
    return out;
  }
  out.kind = PreparedImage::Kind::kEncoded;
  out.encoded = encode_rgba(decoded->pixels, decoded->width, decoded->height);
  return out;
}

}  // namespace

PreparedImage prepare_raster_image(const doc::Asset& asset, const PdfOptions& options, bool convert_cmyk) {
  const std::vector<std::uint8_t>& bytes = *asset.data;
  const images::Bytes view(bytes.data(), bytes.size());
  const bool interpolate = options.standard == PdfStandard::kNone;
  const images::RasterFormat format = images::guess_raster_format(view);
  const bool x4 = options.standard == PdfStandard::kX4;
  if (format == images::RasterFormat::jpeg) {
    PreparedImage out;
    out.kind = PreparedImage::Kind::kJpeg;
    out.original_jpeg = true;
    out.icc = x4 ? x4_jpeg_profile(as_view(bytes)) : std::string();
    out.interpolate = interpolate;
    return out;
  }
  bool may_recompress = true;
  std::string note;
  if (format == images::RasterFormat::tiff && !convert_cmyk && images::is_cmyk_tiff(view)) {
    std::optional<images::CmykTiffImage> cmyk = images::read_cmyk_tiff(view);
    const std::uint64_t px = cmyk ? std::uint64_t{cmyk->width} * cmyk->height : 0;
    if (cmyk && px > 0 && cmyk->cmyk.size() == px * 4 && (!cmyk->alpha || cmyk->alpha->size() == px)) {
      PreparedImage out;
      out.kind = PreparedImage::Kind::kEncoded;
      out.encoded = encode_samples(cmyk->cmyk, cmyk->alpha ? std::span<const std::uint8_t>(*cmyk->alpha)
                                                           : std::span<const std::uint8_t>{},
                                   cmyk->width, cmyk->height, 4);
      out.interpolate = interpolate;
      return out;
    }
    note = "converted to RGB (a CMYK TIFF that is planar, has premultiplied alpha, uses other inks or is over 256 MiB)";
    may_recompress = false;
  }
  // A PNG whose rows the file can take as they are: no decoding, no
  // compressing again. Grey stays grey only where nothing maps device RGB.
  if (format == images::RasterFormat::png && !options.compress_images)
    if (std::optional<EncodedImage> rows = png_image_data(view, options.standard == PdfStandard::kNone)) {
      PreparedImage out;
      out.kind = PreparedImage::Kind::kEncoded;
      out.encoded = std::move(*rows);
      out.interpolate = interpolate;
      return out;
    }
  PreparedImage out = decoded_image(asset, options, may_recompress);
  out.note = std::move(note);
  return out;
}

namespace {

// The prepared image written: none when it holds no picture.
PdfImageRef write_prepared(PdfExporter& ex, const doc::Asset& asset, PreparedImage& prepared) {
  if (prepared.kind == PreparedImage::Kind::kJpeg) {
    const std::string_view jpeg = prepared.original_jpeg ? as_view(asset.data) : as_view(prepared.jpeg);
    if (PdfImageRef img = ex.writer.add_jpeg(jpeg, prepared.interpolate, prepared.icc)) return img;
    // A JPEG whose header can't be read is decoded like other files.
    prepared = decoded_image(asset, ex.options, prepared.original_jpeg);
    if (prepared.kind == PreparedImage::Kind::kJpeg) return write_prepared(ex, asset, prepared);
  }
  if (prepared.kind != PreparedImage::Kind::kEncoded) return nullptr;
  return ex.writer.add_encoded_image(prepared.encoded, prepared.interpolate);
}

PdfImageRef make_image(PdfExporter& ex, const doc::Asset& asset, std::string& note) {
  PreparedImage prepared;
  if (auto ahead = ex.prepared_images.find(asset.id); ahead != ex.prepared_images.end()) {
    prepared = std::move(ahead->second);
    ex.prepared_images.erase(ahead);
  } else {
    prepared = prepare_raster_image(asset, ex.options, ex.convert_cmyk);
  }
  note = prepared.note;
  if (!note.empty()) ex.add_warning_once(fmt::format("{}: {}", asset.name, note));
  return write_prepared(ex, asset, prepared);
}

std::uint64_t content_hash(const std::vector<std::uint8_t>& b) {
  return std::hash<std::string_view>{}(as_view(b)) ^ b.size();
}

void draw_raster(PdfExporter& ex, Surface& surface, const doc::Asset& asset, double w, double h) {
  PdfImageRef image;
  if (auto it = ex.images_by_asset.find(asset.id); it != ex.images_by_asset.end()) {
    image = it->second;
  } else if (const EncodedImage* picture = ex.options.pictures ? find_picture(*ex.options.pictures, asset.id) : nullptr) {
    // A picture drawn for this export: its pixels, encoded already, written
    // once however many items drew the same.
    const std::uint64_t key = std::hash<std::string_view>{}(picture->data) ^ picture->width ^ picture->height;
    for (auto [a, b] = ex.pictures_by_content.equal_range(key); a != b && !image; ++a)
      if (*a->second.first == *picture) image = a->second.second;
    if (!image) {
      image = ex.writer.add_encoded_image(*picture, false);
      ex.pictures_by_content.emplace(key, std::pair{picture, image});
    }
    ex.images_by_asset.emplace(asset.id, image);
  } else {
    const std::vector<std::uint8_t>& bytes = *asset.data;
    const std::uint64_t key = content_hash(bytes);
    bool found = false;
    for (auto [a, b] = ex.images_by_bytes.equal_range(key); a != b; ++a)
      if (a->second.bytes.same_as(asset.data) || *a->second.bytes == bytes) {
        image = a->second.image;
        if (!a->second.note.empty()) ex.add_warning_once(fmt::format("{}: {}", asset.name, a->second.note));
        found = true;
        break;
      }
    if (!found) {
      std::string note;
      // An asset without bytes never comes here: it is drawn as the
      // missing-picture mark.
      if (!bytes.empty()) image = make_image(ex, asset, note);
      if (!image) {
        ex.add_warning_once(fmt::format("image `{}` could not be decoded and was skipped", asset.name));
      } else {
        ex.images_by_bytes.emplace(key, PdfExporter::ByBytes{asset.data, image, note});
      }
    }
    ex.images_by_asset.emplace(asset.id, image);
  }
  if (image) surface.draw_image(image, w, h);
}

std::optional<PdfFormRef> embed_pdf(PdfExporter& ex, const doc::Asset& asset) {
  const std::vector<std::uint8_t>& bytes = *asset.data;
  const std::uint32_t page = asset.page.value_or(1);
  const PdfVersion out = ex.writer.version();
  PlacedPdfResult placed = embed_placed_pdf(ex.writer, as_view(bytes), page, out);
  if (placed.status == PlacedPdfResult::Status::kUnreadable) {
    ex.add_warning_once(fmt::format("{}: can't read the placed PDF", asset.name));
    return std::nullopt;
  }
  if (placed.status == PlacedPdfResult::Status::kNewer) {
    if (out == PdfVersion{1, 6} && placed.version == PdfVersion{1, 7}) {
      const std::string copy = downgrade_pdf_17_to_16(as_view(bytes));
      PlacedPdfResult again = embed_placed_pdf(ex.writer, copy, page, out);
      if (again.status == PlacedPdfResult::Status::kOk) {
        ex.add_warning_once(fmt::format("{}: a PDF 1.7 placed in a PDF 1.6 file, embedded as PDF 1.6", asset.name));
        return again.form;
      }
    }
    const std::string label = placed.version > PdfVersion{2, 0} ? std::string("a newer PDF") : version_label(placed.version);
    ex.newer_pdfs.push_back(fmt::format("{} is {}", asset.name, label));
    return std::nullopt;
  }
  return placed.form;
}

}  // namespace

const EncodedImage* find_picture(const ExportPictures& pictures, doc::AssetId id) {
  auto it = pictures.images.find(id);
  return it == pictures.images.end() ? nullptr : &it->second;
}

const doc::Item* picture_under(const ExportPictures& pictures, ItemId item) {
  auto it = pictures.under.find(item);
  return it == pictures.under.end() ? nullptr : &it->second;
}

namespace {

bool is_raster_asset(const doc::Asset& asset) {
  const std::vector<std::uint8_t>& bytes = *asset.data;
  if (bytes.empty() || asset.mime.starts_with("video/") || asset.mime.starts_with("audio/")) return false;
  if (bytes.size() > 3 && std::memcmp(bytes.data(), "%PDF", 4) == 0) return false;
  return !images::looks_like_svg(images::Bytes(bytes.data(), bytes.size()));
}

// The stories and raster assets that the items show, groups included.
// The place of each story in the document's story map, whose ids ascend:
// what the export's plan keeps of every story is kept by place, in lists,
// where a set and a map of them took 48 bytes a story each (a merged
// document has hundreds of thousands).
class StoryPlaces {
 public:
  explicit StoryPlaces(const doc::Document& document) {
    ids_.reserve(document.stories.size());
    for (const auto& [id, story] : document.stories) ids_.push_back(id.value);
  }
  std::size_t size() const { return ids_.size(); }
  // The story's place; size() for a story the map lacks.
  std::size_t of(std::uint64_t story) const {
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), story);
    return it != ids_.end() && *it == story ? static_cast<std::size_t>(it - ids_.begin()) : size();
  }
  std::uint64_t id(std::size_t place) const { return ids_[place]; }

 private:
  std::vector<std::uint64_t> ids_;
};

struct AheadWork {
  std::vector<StoryId> stories;
  std::vector<const doc::Asset*> assets;
  // The stories seen: by place when `places` is given (a bit each), else
  // and for a story the map lacks in the set.
  const StoryPlaces* places = nullptr;
  std::vector<bool> seen_places;
  std::set<std::uint64_t> seen_stories;
  std::set<const void*> seen_bytes;

  bool first_sight(std::uint64_t story) {
    if (places != nullptr)
      if (const std::size_t k = places->of(story); k < places->size()) {
        if (seen_places[k]) return false;
        seen_places[k] = true;
        return true;
      }
    return seen_stories.insert(story).second;
  }

  void add_items(const PdfExporter& ex, const std::vector<doc::ItemRef>& items, int depth) {
    if (depth >= doc::kMaxItemDepth) return;
    for (const doc::ItemRef& item : items) {
      if (item->hidden || item->nonprinting) continue;
      if (const auto* group = item->content.group()) add_items(ex, group->items, depth + 1);
      if (const doc::TextFrame* text = item->content.text())
        if (first_sight(text->story.value)) stories.push_back(text->story);
      if (item->content.graphic())
        if (std::optional<doc::Graphic> graphic = doc::graphic_asset(*item, ex.doc.assets)) add_asset(ex, graphic->asset);
    }
  }

  void add_asset(const PdfExporter& ex, doc::AssetId id) {
    auto it = ex.doc.assets.find(id);
    if (it == ex.doc.assets.end() || (ex.options.pictures && find_picture(*ex.options.pictures, id))) return;
    const doc::Asset& asset = *it->second;
    if (is_raster_asset(asset) && seen_bytes.insert(asset.data.ptr().get()).second) assets.push_back(&asset);
  }
};

// Stories are composed ahead a share at a time, the stories of a share on
// threads side by side: every story composed at once held all their
// compositions and every thread's scratch memory together (a 1 M-character
// export peaked 10 MB higher on 15 threads). A share holds at least two
// stories and 32 KiB of text, so that a document of many short stories
// still keeps the threads busy: past that, larger shares held more at once
// (1.5 MB more with four of the 1 M-character export's 25,000-character
// stories) for no gain in time, and single stories made it slower.
constexpr std::size_t kStoriesAtOnce = 2;
constexpr std::size_t kShareTextBytes = 32 * 1024;

// The stories first shown from planned page `page` on, a page's at a time
// until the share is full, and the pages they cover marked composed.
std::vector<StoryId> next_share(const doc::Document& document, StoriesAhead& ahead, std::size_t page) {
  std::vector<StoryId> out;
  std::size_t text = 0;
  std::size_t p = std::max(page, ahead.composed_through);
  for (; p < ahead.first_shown.size() && (out.size() < kStoriesAtOnce || text < kShareTextBytes); ++p)
    for (StoryId story : ahead.first_shown[p]) {
      if (ahead.streamed.contains(story.value)) continue;
      out.push_back(story);
      if (auto it = document.stories.find(story); it != document.stories.end()) text += it->second->text.size();
    }
  ahead.composed_through = std::max(ahead.composed_through, p);
  return out;
}

// Composes the stories and prepares the raster assets side by side on
// threads.
void compose_and_prepare(PdfExporter& ex, const StoriesAhead& ahead, const std::vector<StoryId>& stories,
                         const std::vector<const doc::Asset*>& assets) {
  std::vector<PreparedImage> prepared(assets.size());
  const std::size_t jobs = stories.size() + assets.size();
  if (jobs == 0) return;
  run_on_threads(
      jobs,
      [&](std::size_t i) {
        if (i < stories.size()) {
          // Stored in the cache, where the pages that show it read it; a
          // story released after its last page keeps nothing for a later
          // composition.
          // Composed ahead for the pages; each page composes what it draws itself and says what fails.
          if (ahead.held.stories.contains(stories[i].value))
            (void)compose::compose_story_cached(ex.cache, ex.doc, stories[i]);
          else
            (void)compose::compose_story_once(ex.cache, ex.doc, stories[i]);
          return;
        }
        prepared[i - stories.size()] = prepare_raster_image(*assets[i - stories.size()], ex.options, ex.convert_cmyk);
      },
      export_threads(ex.options));
  // What the threads freed (shaping records, line-breaking lists) stays in
  // their own memory pools, where the pages written next on this thread
  // cannot reuse it: it goes back to the system before they are written.
  malloc_trim(0);
  for (std::size_t k = 0; k < assets.size(); ++k) ex.prepared_images.emplace(assets[k]->id, std::move(prepared[k]));
}

}  // namespace

std::size_t export_threads(const PdfOptions& options) {
  return options.threads != 0 ? options.threads : usable_cores();
}

namespace {

constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);

// A text hyperlink's boxes are read from the story's whole composition.
bool has_text_link(const doc::Document& d, StoryId story) {
  for (const doc::Hyperlink& link : d.hyperlinks)
    if (const auto* text = std::get_if<doc::HyperlinkSource::Text>(&link.source.value); text && text->story == story)
      return true;
  return false;
}

// The story's stream when it is long, not held, shows on document pages
// only and its thread runs forward through the planned pages; none
// otherwise.
std::optional<StreamedStory> stream_story(PdfExporter& ex, const StoriesAhead& ahead,
                                          const std::vector<PlannedPage>& plan, StoryId story) {
  const auto found = ex.doc.stories.find(story);
  if (found == ex.doc.stories.end() || found->second->text.size() < kStreamedTextBytes ||
      ahead.held.stories.contains(story.value) || has_text_link(ex.doc, story))
    return std::nullopt;
  std::unique_ptr<compose::FrameStream> stream = compose::open_frame_stream(ex.doc, story);
  if (!stream) return std::nullopt;
  std::map<std::uint64_t, std::pair<std::size_t, std::size_t>> pages_of_spread;  // first and last planned page
  for (std::size_t p = 0; p < plan.size(); ++p) {
    auto [it, added] = pages_of_spread.try_emplace(plan[p].spread, p, p);
    it->second.second = p;
  }
  StreamedStory out;
  const std::span<const compose::FrameSlot> slots = stream->slots();
  out.reach.assign(plan.size(), kNoFrame);
  out.last_page.assign(slots.size(), kNoFrame);
  std::size_t first_seen = 0;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (!slots[k].on_document_spread) return std::nullopt;
    const std::optional<doc::ItemLocation> at = doc::locate_item_by_id(ex.doc, ItemId(slots[k].frame_id));
    if (!at || at->spread.kind != doc::SpreadRef::Kind::kDoc) return std::nullopt;
    const auto shown = pages_of_spread.find(at->spread.index);
    if (shown == pages_of_spread.end()) continue;
    const auto [first, last] = shown->second;
    // A thread that goes back to an earlier page is composed whole.
    if (first < first_seen) return std::nullopt;
    first_seen = first;
    out.reach[first] = k;
    out.last_page[k] = last;
  }
  for (std::size_t p = 1; p < out.reach.size(); ++p)
    if (out.reach[p] == kNoFrame || (out.reach[p - 1] != kNoFrame && out.reach[p - 1] > out.reach[p]))
      out.reach[p] = out.reach[p - 1];
  out.stream = std::move(stream);
  return out;
}

// The frames of the stream's story that the pages from now on read: a
// composition of the frames taken and not let go.
void show_taken(PdfExporter& ex, const StreamedStory& s, StoryId story) {
  auto shown = std::make_shared<compose::ComposedStory>();
  shown->partial = true;
  shown->story = story.value;
  shown->frames.assign(s.taken.begin(), s.taken.end());
  shown->styles = s.styles;
  shown->faces = s.faces;
  ex.compositions[story.value] = std::move(shown);
}

void take_frames(PdfExporter& ex, StreamedStory& s, StoryId story, std::size_t through) {
  compose::ComposedStory taken = s.stream->take_through(through);
  for (compose::ComposedFrame& f : taken.frames) s.taken.push_back(std::move(f));
  s.styles = std::move(taken.styles);
  s.faces = std::move(taken.faces);
  show_taken(ex, s, story);
}

// The characters without a glyph of frames let go, in the order of the
// thread, as the whole composition's check finds them.
void add_missing(StreamedStory& s, const doc::Story& text, std::vector<compose::ComposedFrame> frames) {
  compose::ComposedStory gone;
  gone.frames = std::move(frames);
  gone.styles = s.styles;
  gone.faces = s.faces;
  compose::collect_missing_glyphs(gone, text.text, 0, s.missing);
}

// After planned page `page`: the frames taken whose last page it was, or
// that no planned page shows, let go from the first on.
void let_go_after(PdfExporter& ex, StreamedStory& s, StoryId story, std::size_t page) {
  std::vector<compose::ComposedFrame> gone;
  while (!s.taken.empty()) {
    const std::size_t last = s.first < s.last_page.size() ? s.last_page[s.first] : kNoFrame;
    if (last != kNoFrame && last > page) break;
    gone.push_back(std::move(s.taken.front()));
    s.taken.pop_front();
    ++s.first;
  }
  if (gone.empty()) return;
  if (const doc::Story* text = doc::story_by_id(ex.doc, story)) add_missing(s, *text, std::move(gone));
  show_taken(ex, s, story);
}

// After the story's last page: the rest of it composed for its warnings and
// let go.
void finish_stream(PdfExporter& ex, StreamedStory& s, StoryId story) {
  const doc::Story* text = doc::story_by_id(ex.doc, story);
  if (text) add_missing(s, *text, {std::make_move_iterator(s.taken.begin()), std::make_move_iterator(s.taken.end())});
  s.taken.clear();
  while (!s.stream->done()) {
    compose::ComposedStory rest = s.stream->take_through(kNoFrame);
    s.styles = std::move(rest.styles);
    s.faces = std::move(rest.faces);
    if (text) add_missing(s, *text, std::move(rest.frames));
  }
  ex.compositions.erase(story.value);
  ex.story_warnings.add(story.value, compose::streamed_story_warnings(ex.doc, story, *s.stream, std::move(s.missing)));
}

}  // namespace

StoriesAhead prepare_ahead(PdfExporter& ex, const std::vector<PlannedPage>& plan) {
  StoriesAhead ahead;
  ahead.held = compose::stories_held(ex.cache);
  ahead.first_shown.resize(plan.size());
  ahead.last_shown.resize(plan.size());
  const StoryPlaces places(ex.doc);
  AheadWork work;
  work.places = &places;
  work.seen_places.assign(places.size(), false);
  // By spread: the stories it shows, once a planned page shows it.
  std::vector<std::optional<std::vector<StoryId>>> spread_stories(ex.doc.spreads.size());
  // By story place: the last planned page showing it; stories the map
  // lacks by id.
  constexpr std::size_t kNoPage = static_cast<std::size_t>(-1);
  std::vector<std::size_t> last_page(places.size(), kNoPage);
  std::map<std::uint64_t, std::size_t> last_page_elsewhere;
  for (std::size_t p = 0; p < plan.size(); ++p) {
    const std::uint64_t si = plan[p].spread;
    if (si >= ex.doc.spreads.size()) continue;
    std::optional<std::vector<StoryId>>& on_spread = spread_stories[si];
    if (!on_spread) {
      const std::size_t known = work.stories.size();
      work.add_items(ex, ex.doc.spreads[si]->items, 0);
      ahead.first_shown[p].assign(work.stories.begin() + static_cast<std::ptrdiff_t>(known), work.stories.end());
      // A story threaded through several spreads is shown on each of them.
      AheadWork shown;
      shown.add_items(ex, ex.doc.spreads[si]->items, 0);
      on_spread = std::move(shown.stories);
    }
    for (StoryId story : *on_spread) {
      if (const std::size_t k = places.of(story.value); k < places.size()) last_page[k] = p;
      else last_page_elsewhere[story.value] = p;
    }
  }
  // Each page's in ascending order of ids.
  auto elsewhere = last_page_elsewhere.begin();
  const auto take_elsewhere = [&](std::uint64_t below) {
    for (; elsewhere != last_page_elsewhere.end() && elsewhere->first < below; ++elsewhere)
      ahead.last_shown[elsewhere->second].push_back(StoryId(elsewhere->first));
  };
  for (std::size_t k = 0; k < places.size(); ++k) {
    take_elsewhere(places.id(k));
    if (last_page[k] != kNoPage) ahead.last_shown[last_page[k]].push_back(StoryId(places.id(k)));
  }
  take_elsewhere(std::numeric_limits<std::uint64_t>::max());
  if (elsewhere != last_page_elsewhere.end())
    ahead.last_shown[elsewhere->second].push_back(StoryId(elsewhere->first));
  // Parent-page items: their pictures only (their stories are composed for
  // each page that shows them).
  for (std::size_t si = 0; si < spread_stories.size(); ++si)
    if (spread_stories[si])
      for (const doc::Page& page : ex.doc.spreads[si]->pages) {
        if (!page.show_parent_items || !page.parent) continue;
        for (const doc::SpreadHandle& parent : ex.doc.parents)
          if (parent->id == *page.parent) work.add_items(ex, parent->items, 0);
      }
  for (StoryId story : work.stories)
    if (std::optional<StreamedStory> streamed = stream_story(ex, ahead, plan, story))
      ahead.streamed.emplace(story.value, std::move(*streamed));
  std::vector<StoryId> first = next_share(ex.doc, ahead, 0);
  compose_and_prepare(ex, ahead, first, work.assets);
  return ahead;
}

void compose_ahead(PdfExporter& ex, StoriesAhead& ahead, std::size_t page) {
  for (auto& [id, streamed] : ahead.streamed)
    if (page < streamed.reach.size() && streamed.reach[page] != kNoFrame &&
        streamed.reach[page] >= streamed.first + streamed.taken.size())
      take_frames(ex, streamed, StoryId(id), streamed.reach[page]);
  if (page < ahead.composed_through) return;
  const std::vector<StoryId> share = next_share(ex.doc, ahead, page);
  compose_and_prepare(ex, ahead, share, {});
}

void release_after_page(PdfExporter& ex, StoriesAhead& ahead, std::size_t page) {
  if (page >= ahead.last_shown.size()) return;
  for (auto& [id, streamed] : ahead.streamed) let_go_after(ex, streamed, StoryId(id), page);
  for (StoryId story : ahead.last_shown[page]) {
    if (const auto streamed = ahead.streamed.find(story.value); streamed != ahead.streamed.end()) {
      finish_stream(ex, streamed->second, story);
      ahead.streamed.erase(streamed);
      continue;
    }
    if (const auto drawn = ex.compositions.find(story.value); drawn != ex.compositions.end()) {
      if (drawn->second && !ahead.held.stories.contains(story.value))
        ex.story_warnings.add(story.value, compose::story_warnings(ex.doc, story, *drawn->second));
      ex.compositions.erase(drawn);
    }
    compose::release_story(ex.cache, ahead.held, story);
  }
}

compose::ComposedStoryRef story_composition(PdfExporter& ex, StoryId story, std::optional<std::uint64_t> page_index) {
  if (page_index) return compose::compose_story_cached(ex.cache, ex.doc, story, page_index);
  auto [it, added] = ex.compositions.try_emplace(story.value);
  if (added) it->second = compose::compose_story_cached(ex.cache, ex.doc, story, std::nullopt);
  return it->second;
}

std::optional<std::string> newer_placed_pdf_message(const PdfExporter& ex) {
  if (ex.newer_pdfs.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& s : ex.newer_pdfs) joined += (joined.empty() ? "" : ", ") + s;
  const std::string v = version_label(ex.writer.version());
  return fmt::format("a placed PDF is newer than the {} this export writes ({}): save it as {} or older and place it again",
                     v, joined, v);
}

namespace {

// The mark of a picture whose file is missing, as the canvas draws it: a
// light grey box over the content's rectangle, its frame and diagonals
// stroked in the frame's own space so that a picture scaled down to fit
// keeps lines of the same weight.
void draw_missing_picture(PdfExporter& ex, Surface& surface, const doc::Asset& asset, const doc::Graphic& graphic,
                          double w, double h) {
  auto grey = [](std::uint32_t rgb) {
    const auto v = static_cast<std::uint8_t>(rgb & 0xff);
    return Paint::of(SolidPaint{SolidPaint::Kind::kProcess, DeviceColor::rgb(v, v, v), {}, 255});
  };
  const Point corners[4] = {graphic.xf.apply({0, 0}), graphic.xf.apply({w, 0}), graphic.xf.apply({w, h}),
                            graphic.xf.apply({0, h})};
  for (const Point& p : corners)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  geom::CurvePath box;
  box.move_to(corners[0]);
  for (int i = 1; i < 4; ++i) box.line_to(corners[i]);
  box.close_path();
  surface.fill_path(box, grey(doc::kMissingPictureFill), 1, FillRule::kNonZero);
  geom::CurvePath lines = box;
  lines.move_to(corners[0]);
  lines.line_to(corners[2]);
  lines.move_to(corners[1]);
  lines.line_to(corners[3]);
  StrokeStyle style;
  style.width = doc::kMissingPictureLineWidth;
  surface.stroke_path(lines, grey(doc::kMissingPictureLines), style);
  // Said as the open of a document whose linked file is not found says it,
  // so that a run that opens and exports says it once.
  ex.add_warning_once(
      fmt::format("linked file `{}` not found; its frame shows a placeholder", asset.link.value_or(asset.name)));
}

}  // namespace

void draw_placed_graphic(PdfExporter& ex, Surface& surface, const doc::Graphic& graphic) {
  auto it = ex.doc.assets.find(graphic.asset);
  if (it == ex.doc.assets.end()) return;
  const doc::Asset& asset = *it->second;
  auto side = [](double v) {
    const float f = static_cast<float>(std::isnan(v) ? 0.001 : std::max(v, 0.001));
    return std::isfinite(f) ? std::optional<double>(f) : std::nullopt;
  };
  const std::optional<double> w = side(graphic.size.width), h = side(graphic.size.height);
  const std::vector<std::uint8_t>& bytes = *asset.data;
  // The pictures this export draws of items with soft effects stand in
  // assets that hold no bytes of their own.
  const bool drawn_here = ex.options.pictures && find_picture(*ex.options.pictures, asset.id);
  if (doc::shows_missing_picture(asset) && !drawn_here) {
    if (w && h) draw_missing_picture(ex, surface, asset, graphic, *w, *h);
    return;
  }
  surface.push_transform(graphic.xf);
  if (asset.mime.starts_with("video/") || asset.mime.starts_with("audio/")) {
    const double gw = graphic.size.width, gh = graphic.size.height;
    surface.fill_path(rect_path({0, 0, gw, gh}), Paint::of(SolidPaint{SolidPaint::Kind::kProcess, DeviceColor::rgb(48, 48, 52), {}, 255}),
                      1, FillRule::kNonZero);
    const double s = 0.18 * std::min(gw, gh), cx = gw / 2, cy = gh / 2;
    geom::CurvePath tri;
    tri.move_to({cx - 0.6 * s, cy - s});
    tri.line_to({cx + s, cy});
    tri.line_to({cx - 0.6 * s, cy + s});
    tri.close_path();
    surface.fill_path(tri, Paint::of(SolidPaint{SolidPaint::Kind::kProcess, DeviceColor::rgb(235, 235, 235), {}, 255}), 1,
                      FillRule::kNonZero);
  } else if (!w || !h) {
    // An unusable size draws nothing.
  } else if (bytes.size() > 3 && std::memcmp(bytes.data(), "%PDF", 4) == 0) {
    auto cached = ex.placed_pdfs.find(asset.id);
    if (cached == ex.placed_pdfs.end()) cached = ex.placed_pdfs.emplace(asset.id, embed_pdf(ex, asset)).first;
    if (cached->second) surface.draw_form(*cached->second, *w, *h);
  } else if (images::looks_like_svg(images::Bytes(bytes.data(), bytes.size()))) {
    auto cached = ex.svgs.find(asset.id);
    if (cached == ex.svgs.end()) {
      bool complete = true;
      std::optional<PdfFormRef> form;
      Res<std::optional<std::string>> pdf = svg_to_pdf(bytes, complete);
      if (pdf && *pdf) {
        PlacedPdfResult placed = embed_placed_pdf(ex.writer, **pdf, 1, PdfVersion{2, 0});
        if (placed.status == PlacedPdfResult::Status::kOk) form = placed.form;
      }
      if (!pdf) ex.add_warning_once(fmt::format("{}: can't draw the placed SVG: {}", asset.name, pdf.error().message));
      else if (!form) ex.add_warning_once(fmt::format("{}: can't read the placed SVG", asset.name));
      else if (!complete) ex.add_warning_once(fmt::format("{}: parts of the placed SVG could not be drawn", asset.name));
      cached = ex.svgs.emplace(asset.id, form).first;
    }
    if (cached->second) surface.draw_form(*cached->second, *w, *h);
  } else {
    draw_raster(ex, surface, asset, *w, *h);
  }
  surface.pop();
}

}  // namespace qw::pdf
