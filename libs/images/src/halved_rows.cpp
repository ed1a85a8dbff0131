// A decoder's rows turned into a halved copy band by band: the canvas's
// picture of a file drawn at a fraction of its pixels, made without ever
// holding the file's whole picture.
#include <cstring>

#include "codecs.hpp"

namespace qw::images::detail {

bool HalvedRows::halvable(std::uint32_t width, std::uint32_t height, unsigned halvings) {
  if (halvings < 1 || halvings > kMostHalvings) return false;
  for (unsigned k = 0; k < halvings; ++k) {
    if (width < 2 || height < 2) return false;
    width /= 2;
    height /= 2;
  }
  return true;
}

HalvedRows::HalvedRows(std::uint32_t width, std::uint32_t height, unsigned halvings)
    : width_(width), halvings_(halvings), band_rows_(1u << halvings) {
  out_.width = width >> halvings;
  out_.height = height >> halvings;
  kept_rows_ = out_.height << halvings;
  band_.width = width;
  band_.height = band_rows_;
  band_.pixels.resize(std::size_t{width} * 4 * band_rows_);
  spare_.resize(std::size_t{width} * 4);
}

std::uint8_t* HalvedRows::row(std::uint32_t y) {
  // Rows below the last whole band are read (a broken one still fails the
  // file) but, as the halving drops them, not kept.
  if (y >= kept_rows_) return spare_.data();
  return band_.pixels.data() + std::size_t{y % band_rows_} * width_ * 4;
}

void HalvedRows::row_done(std::uint32_t y) {
  if (y >= kept_rows_ || (y + 1) % band_rows_ != 0) return;
  premultiply_straight_rgba(band_.pixels);
  Pixmap halved = halve_pixmap(band_);
  for (unsigned k = 1; k < halvings_; ++k) halved = halve_pixmap(halved);
  const std::size_t row_bytes = std::size_t{out_.width} * 4;
  std::memcpy(append_bytes(out_.pixels, row_bytes, row_bytes * out_.height), halved.pixels.data(), row_bytes);
}

std::optional<Pixmap> HalvedRows::take() {
  if (out_.pixels.size() != std::size_t{out_.width} * out_.height * 4) return std::nullopt;
  return std::move(out_);
}

}  // namespace qw::images::detail
