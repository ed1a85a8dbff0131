// The synthetic document of the perf sub-command: a fixed shape drawn from
// one seeded generator, so every build with the same options is the same.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "qw/cli/perf.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/threading.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/placed.hpp"

namespace qw::cli {
namespace {

// Entries are non-empty and begin with a lower-case ASCII letter, which the capitalising step in
// generate_story_text relies on. The count of 60 is repeated there as the multiplier and, less
// one, as the highest index, so change them together.
constexpr std::string_view kPerfWords[60] = {
    "the",     "grid",     "page",    "margin",   "column", "rhythm",  "baseline", "reader",  "story",   "frame",
    "quiet",   "layout",   "type",    "paragraph", "composer", "weighs", "every",    "line",    "break",   "texture",
    "even",    "hyphen",   "image",   "spread",   "pulse",  "caption", "colour",   "swatch",  "ink",     "tint",
    "gradient", "style",   "voice",   "printer",  "proof",  "bleed",   "a",        "of",      "and",     "to",
    "in",      "with",     "for",     "is",       "on",     "that",    "by",       "it",      "as",      "careful",
    "measure", "leading",  "kerning", "tracking", "glyph",  "serif",   "italic",   "heading", "running", "folio",
};

constexpr std::size_t kFramesPerStory = 50;
constexpr std::size_t kAssetCount = 25;
constexpr std::uint32_t kAssetWidth = 800;
constexpr std::uint32_t kAssetHeight = 600;

// Drops the fraction and then clamps, so 199.9 gives 199 and -3 gives 0. The clamp has to come
// before the cast, because converting a float outside the range of the target type is undefined.
std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::clamp(std::trunc(value), 0.0f, 255.0f)); }

// Items and assets draw from the same counter, so an item never gets the number of an asset added
// by add_synthetic_assets.
ItemId new_id(doc::Document& document) { return ItemId(++document.next_id); }

doc::Swatch perf_gradient_swatch() {
  doc::Gradient gradient;
  gradient.kind = doc::GradientKind::kLinear;
  gradient.stops = {
      doc::GradientStop{0.0f, doc::Color::cmyk(0.6f, 0.9f, 0.3f, 0.2f), 1.0f, 0.5f},
      doc::GradientStop{1.0f, doc::Color::cmyk(0.0f, 0.6f, 0.8f, 0.0f), 1.0f, 0.5f},
  };
  doc::Swatch swatch;
  // The bands in build_synthetic_document refer to the swatch by this exact name, so the two
  // strings must stay equal.
  swatch.name = "Perf Gradient";
  swatch.value.value = doc::SwatchValue::Gradient{std::move(gradient)};
  swatch.named = true;
  return swatch;
}

// Picture frames on page p: the pictures spread evenly over the pages.
std::uint64_t pictures_up_to(std::uint64_t pages_done, std::uint64_t images, std::uint64_t pages) {
  // Rounds down a running total; a page's share is the difference of two neighbouring totals. With
  // 5 pictures on 3 pages the totals are 0, 1, 3, 5, so the pages get 1, 2 and 2 and none is lost.
  // The 128-bit product can't overflow before the division, and pages must not be zero.
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(pages_done) * images / pages);
}

}  // namespace

// Steps a xorshift state and returns a multiple of one millionth from 0 to 0.999999. The state
// must not be zero, since shifts and xors would keep it there. Each call moves the state on, so an
// added or dropped call changes all later draws.
double PerfRandom::next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<double>(state % 1000000) / 1000000.0;
}

std::vector<std::uint8_t> paint_synthetic_image(std::uint32_t width, std::uint32_t height, float phase) {
  images::Pixmap picture;
  picture.width = width;
  picture.height = height;
  // Widening width first makes the whole product std::size_t instead of 32-bit.
  picture.pixels.resize(std::size_t{width} * height * 4);
  std::uint8_t* p = picture.pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    float t = static_cast<float>(y) / static_cast<float>(height);
    std::uint8_t green = channel((1.0f - t) * 200.0f);
    // Depends on the row alone, so it is worked out once per row, outside the pixel loop.
    float c = std::cos(t * 7.0f - phase);
    for (std::uint32_t x = 0; x < width; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(width);
      float red = std::clamp(std::sin(u * 9.0f + phase) * c * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f;
      // The blue channel keeps just the fraction of v, which makes it jump back to 0 when v passes
      // 1. At phase 0 v stays below 0.6 and no jump occurs; at phase 8.88 it starts at 0.888 and
      // wraps about a fifth of the way across.
      float v = u * 0.6f + phase * 0.1f;
      *p++ = channel(red);
      *p++ = green;
      *p++ = channel((v - std::trunc(v)) * 255.0f);
      *p++ = 255;
    }
  }
  // A failed encoding yields an empty vector, not an error, so the caller can't learn the reason.
  return images::encode_pixmap_png(picture).value_or(std::vector<std::uint8_t>{});
}

// Returns the ids in order of creation, so that a picture number can index them directly.
std::vector<doc::AssetId> add_synthetic_assets(doc::Document& document, std::uint32_t width, std::uint32_t height,
                                               std::size_t count) {
  std::vector<doc::AssetId> ids;
  for (std::size_t i = 0; i < count; ++i) {
    doc::Asset asset;
    asset.id = ++document.next_id;
    asset.name = fmt::format("art-{}.png", i);
    asset.mime = "image/png";
    asset.pixels = std::pair{width, height};
    // The step in phase gives every asset its own colours, so the encoded pictures differ from one
    // another.
    asset.data = doc::AssetBytes(paint_synthetic_image(width, height, static_cast<float>(i) * 0.37f));
    document.assets.insert_or_assign(asset.id, doc::AssetRef(asset));
    ids.push_back(asset.id);
  }
  return ids;
}

// Adds whole words until the size reaches target, so the text may run past it by part of a word
// and its separator. A target of 0 returns an empty string and draws nothing from the generator.
std::string generate_story_text(std::size_t target, PerfRandom& random) {
  std::string text;
  std::size_t run = 0;
  while (text.size() < target) {
    // The largest draw, 0.999999, times 60 is 59.99994 and truncates to 59; the min keeps the
    // index in range even if a draw came out as 1.
    std::string word(kPerfWords[std::min<std::size_t>(static_cast<std::size_t>(random.next() * 60), 59)]);
    // A run of 0 means the start of a paragraph, since any word adds at least 2 to it.
    if (run == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    text += word;
    run += word.size() + 1;
    // A paragraph ends with the word that takes it past 400: a run of 398 and the word "grid" make
    // 403, so a full stop and line break follow instead of a space.
    if (run > 400) {
      text += ".\n";
      run = 0;
    } else {
      text += ' ';
    }
  }
  return text;
}

// Works page by page: a gradient band at the top, text frames in two columns, then a row of
// pictures at the foot. The band angle is drawn before the page's story texts, and that order is
// part of what makes the result repeatable. The first edit that fails ends the build with its
// error text.
Result<doc::Document, std::string> build_synthetic_document(const PerfOptions& options) {
  // Both counts are raised to at least 1 because pages and the rows derived from frames are used
  // as divisors below.
  const std::uint64_t pages = std::max<std::uint64_t>(options.pages, 1);
  const std::uint64_t frames = std::max<std::uint64_t>(options.frames, 1);
  doc::NewDocumentOptions settings;
  settings.title = "Untitled-1";
  settings.pages = pages;
  doc::Document document = doc::new_document(settings);
  const LayerId layer = document.layers.empty() ? LayerId(0) : document.layers.front().id;

  document.swatches.push_back(perf_gradient_swatch());
  const std::vector<doc::AssetId> assets = add_synthetic_assets(document, kAssetWidth, kAssetHeight, kAssetCount);

  const std::uint64_t frames_total = frames * pages;
  // Rounds up, so a part-filled thread still counts as a story: 3 pages of 40 frames make 120
  // frames and 3 stories, the last with 20 frames.
  const std::uint64_t stories = std::max<std::uint64_t>((frames_total + kFramesPerStory - 1) / kFramesPerStory, 1);
  const std::uint64_t chars_per_story = options.chars / stories;
  // Half the frames, rounded up, because two stand side by side: 5 frames need 3 rows of 190
  // points each.
  const std::uint64_t rows = frames - frames / 2;
  const double row_height = 570.0 / static_cast<double>(rows);
  const doc::ParaFormat format = doc::default_para_format();

  PerfRandom perf_xorshift;
  // Counts across pages and spreads, so a thread carries on from one page to the next.
  std::uint64_t frames_made = 0;
  std::optional<ItemId> previous_frame;
  std::uint64_t page_index = 0;
  std::uint64_t pictures_placed = 0;
  for (std::size_t s = 0; s < document.spreads.size(); ++s) {
    const doc::SpreadRef spread = doc::SpreadRef::doc(s);
    const std::size_t page_count = document.spreads[s]->pages.size();
    for (std::size_t in_spread = 0; in_spread < page_count; ++in_spread, ++page_index) {
      const double x = document.spreads[s]->pages[in_spread].x;

      doc::Item band = doc::new_item(new_id(document), layer, doc::Shape::kRectangle,
                                     geom::make_rect_path({x + 36, 20}, {x + 576, 40}));
      band.fill->swatch = "Perf Gradient";
      band.fill->tint = 1.0f;
      band.fill->gradient_angle = perf_xorshift.next() * 90.0;
      if (auto added = doc::add_item_to_spread(document, spread, std::move(band)); !added)
        return fail(added.error().text());

      for (std::uint64_t k = 0; k < frames; ++k) {
        // Even k goes left and odd k right: frame 3 starts 316 points from the page's left edge,
        // in the second row.
        const double left = x + 36 + (k % 2 == 1 ? 280 : 0);
        const double top = 48 + static_cast<double>(k / 2) * row_height;
        const bool starts_story = frames_made % kFramesPerStory == 0;
        std::string text;
        // The text goes into the first frame of a thread; the others start empty and are joined to
        // it below. With fewer characters than stories the share would round down to 0, so no text
        // is made.
        if (starts_story && stories <= options.chars) text = generate_story_text(chars_per_story, perf_xorshift);
        auto made = doc::create_text_frame_with_story(document, spread, {left, top},
                                                      {left + 260, top + row_height - 6}, layer, text, format);
        if (!made) return fail(made.error().text());
        // Frame 50 starts a new story and is left unlinked, which ends the thread before it.
        if (!starts_story && previous_frame)
          if (auto threaded = doc::thread_text_frames(document, *previous_frame, made->first); !threaded)
            return fail(threaded.error().text());
        previous_frame = made->first;
        ++frames_made;
      }

      const std::uint64_t on_page = pictures_up_to(page_index + 1, options.images, pages) -
                                    pictures_up_to(page_index, options.images, pages);
      // The max avoids a division by zero on a page without pictures. Two pictures get cells of
      // 270 points, and the 8-point gap leaves frames 262 wide.
      const double width = 540.0 / static_cast<double>(std::max<std::uint64_t>(on_page, 1));
      for (std::uint64_t j = 0; j < on_page; ++j) {
        const double x0 = x + 36 + static_cast<double>(j) * width;
        const double x1 = x + 36 + static_cast<double>(j + 1) * width - 8;
        doc::Item frame =
            doc::new_item(new_id(document), layer, doc::Shape::kRectangle, geom::make_rect_path({x0, 626}, {x1, 756}));
        const double frame_width = x1 - x0;
        // The larger ratio makes the picture cover the frame both ways. A single picture has a
        // frame 532 by 130, so the scale is 0.665 and the picture measures 532 by 399, with the
        // surplus height split evenly above and below by the transform.
        const double scale = std::max(frame_width / kAssetWidth, 130.0 / kAssetHeight);
        doc::Graphic graphic;
        // Goes round the assets, so the 26th picture uses the first one again. pictures_placed is
        // raised after the loop because j already counts within the page.
        graphic.asset = assets[(pictures_placed + j) % kAssetCount];
        graphic.size = {static_cast<double>(kAssetWidth), static_cast<double>(kAssetHeight)};
        graphic.xf = Transform{scale, 0, 0, scale, x0 + (frame_width - kAssetWidth * scale) / 2,
                               626 + (130 - kAssetHeight * scale) / 2};
        graphic.auto_fit = doc::Fitting::kFillProportionally;
        graphic.fit_align = 4;
        frame.content.value = std::move(graphic);
        // At most one picture per spread gets a shadow: the first one on its first page.
        if (in_spread == 0 && j == 0) frame.extras.mut().effects->drop_shadow.on = true;
        if (auto added = doc::add_item_to_spread(document, spread, std::move(frame)); !added)
          return fail(added.error().text());
      }
      pictures_placed += on_page;
    }
  }
  return document;
}

// Makes one thread through the whole book: the first frame receives all the text and each later
// frame is linked to the one before it.
Result<doc::Document, std::string> build_one_story_book(std::uint64_t pages, std::uint64_t chars_per_page) {
  doc::NewDocumentOptions settings;
  settings.title = "Book";
  settings.pages = std::max<std::uint64_t>(pages, 1);
  settings.facing_pages = false;
  doc::Document document = doc::new_document(settings);
  const LayerId layer = document.layers.empty() ? LayerId(0) : document.layers.front().id;
  PerfRandom random;
  // Uses settings.pages, which is at least 1, so a request for 0 pages still gets one page's worth
  // of text.
  const std::string text = generate_story_text(settings.pages * chars_per_page, random);
  doc::ParaFormat format = doc::default_para_format();
  format.chars.size = 11;
  std::optional<ItemId> previous_frame;
  for (std::size_t s = 0; s < document.spreads.size(); ++s)
    for (std::size_t p = 0; p < document.spreads[s]->pages.size(); ++p) {
      const doc::Page& page = document.spreads[s]->pages[p];
      // The corners are copied out of the page before the call that changes the document.
      const Point top_left{page.x + 54, 54}, bottom_right{page.x + page.width - 54, page.height - 54};
      auto made = doc::create_text_frame_with_story(document, doc::SpreadRef::doc(s), top_left, bottom_right, layer,
                                                    previous_frame ? std::string() : text, format);
      if (!made) return fail(made.error().text());
      // The new frame's empty story joins the book's.
      if (previous_frame)
        if (auto threaded = doc::thread_text_frames(document, *previous_frame, made->first); !threaded)
          return fail(threaded.error().text());
      previous_frame = made->first;
    }
  return document;
}

}  // namespace qw::cli
