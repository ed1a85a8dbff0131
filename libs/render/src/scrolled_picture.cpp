#include "qw/render/scrolled_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qw::render {

images::Pixmap rasterize_page_scrolled(PageRenderer& renderer, const doc::Document& document,
                                       const StoryComposer& composer, std::span<const RenderTarget> targets,
                                       std::uint32_t width, std::uint32_t height, const Transform& transform,
                                       const RenderOptions& options, images::Pixmap previous,
                                       const Transform& previous_transform, std::int64_t* moved_rows) {
  if (moved_rows) *moved_rows = 0;
  width = std::clamp<std::uint32_t>(width, 1, kMaxRenderSide);
  height = std::clamp<std::uint32_t>(height, 1, kMaxRenderSide);
  // Only a move up or down: the rasteriser's spans start where the
  // picture's rows do, so a picture moved sideways is not the same pixels.
  const double dy = transform.f - previous_transform.f;
  const double ry = std::round(dy);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  const bool moved = previous.width == width && previous.height == height &&
                     previous.pixels.size() == row_bytes * height && transform.a == previous_transform.a &&
                     transform.b == previous_transform.b && transform.c == previous_transform.c &&
                     transform.d == previous_transform.d && transform.e == previous_transform.e &&
                     std::abs(dy - ry) <= 1e-6 && ry != 0 && std::abs(ry) < height;
  if (!moved) {
    recycle_picture(renderer, std::move(previous));
    return rasterize_page(renderer, document, composer, targets, width, height, transform, options);
  }
  // The row at y was at y - shift: the rows kept move in one go, then the
  // rows uncovered above or below them are drawn.
  const auto shift = static_cast<std::int64_t>(ry), h = static_cast<std::int64_t>(height);
  std::uint8_t* const data = previous.pixels.data();
  if (shift > 0)
    std::memmove(data + static_cast<std::size_t>(shift) * row_bytes, data, static_cast<std::size_t>(h - shift) * row_bytes);
  else
    std::memmove(data, data + static_cast<std::size_t>(-shift) * row_bytes, static_cast<std::size_t>(h + shift) * row_bytes);
  const std::int64_t from = shift > 0 ? 0 : h + shift, rows = std::abs(shift);
  images::Pixmap band = rasterize_page(renderer, document, composer, targets, width, static_cast<std::uint32_t>(rows),
                                       transform.then(Transform::translate(0, static_cast<double>(-from))), options);
  std::memcpy(data + static_cast<std::size_t>(from) * row_bytes, band.pixels.data(), static_cast<std::size_t>(rows) * row_bytes);
  recycle_picture(renderer, std::move(band));
  if (moved_rows) *moved_rows = shift;
  return previous;
}

}  // namespace qw::render
