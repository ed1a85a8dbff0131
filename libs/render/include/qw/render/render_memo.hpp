#pragma once
// The memo of a page renderer's last costly render. Compositing a spread's
// transparency in the CMYK blend space is slow; when the next request to the
// same renderer has exactly the same inputs (the canvas's render worker can
// repeat a request), the kept pixels are handed back without drawing.
//
// The memo holds a copy of the document record, which shares the spreads,
// stories, styles and assets with the rendered snapshot, so none of them can
// be freed and another record take its identity while the memo lives; that
// keeps the identity comparison of those records sound.
#include <cstdint>
#include <span>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/color/settings.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/image.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/render/render_options.hpp"

namespace qw::render {

// The renderer's counters after a render, restored on a memo hit.
struct RenderStats {
  std::uint64_t items_drawn = 0;
  std::uint64_t glyphs_drawn = 0;
  std::uint64_t last_time_us = 0;
  bool operator==(const RenderStats&) const = default;
};

struct RenderMemo {
  doc::Document document;
  color::ColorSettings color_settings;
  RenderOptions options;
  std::vector<RenderTarget> spreads;
  images::Pixmap pixels;  // its size is the clamped requested size
  Transform view;         // points to pixels
  RenderStats stats;
  std::uint16_t thread_count = 0;
};

// A requested picture side as the renderer draws it: 0 becomes 1, more than
// 65024 becomes 65024.
std::uint32_t clamp_render_side(std::uint32_t side);

// True when the request would draw exactly the memo's pixels: same clamped
// size, view transform, options, spreads, worker count, process-wide colour
// settings and document (checked in that order, cheapest first). A NaN in
// any compared number never matches.
bool render_memo_matches(const RenderMemo& memo, const doc::Document& document, std::span<const RenderTarget> spreads,
                         const RenderOptions& options, std::uint32_t width, std::uint32_t height,
                         const Transform& view, std::uint16_t thread_count);

// The memo of a finished render, with the current colour settings.
RenderMemo build_render_memo(const doc::Document& document, std::span<const RenderTarget> spreads,
                             const RenderOptions& options, images::Pixmap pixels, const Transform& view,
                             const RenderStats& stats, std::uint16_t thread_count);

// Whether a render is kept: it composited in CMYK (`costly`) and its clamped
// size is at most kMaxKeptFramePixels.
bool render_memo_worth_keeping(std::uint32_t width, std::uint32_t height, bool costly);

// Spreads, parent spreads, styles, stories and assets identical (the same
// shared records; a copy with equal content differs), every other member
// equal.
bool document_same_for_render(const doc::Document& memo_document, const doc::Document& document);

}  // namespace qw::render
