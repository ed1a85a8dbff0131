// GIF through giflib: the first frame, placed on a transparent canvas of the
// logical screen's size.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs.hpp"

namespace qw::images::detail {
namespace {

struct MemoryReader {
  Bytes bytes;
  std::size_t offset = 0;
};

int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  if (length < 0) return 0;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->bytes.size() - reader->offset);
  std::memcpy(out, reader->bytes.data() + reader->offset, n);
  reader->offset += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

GifHandle open_gif(MemoryReader& reader) {
  int err = 0;
  return GifHandle(DGifOpen(&reader, read_from_memory, &err));
}

// The screen size, or the first frame's extent when the screen says 0.
PixelSize canvas_size(const GifFileType* gif, const GifImageDesc& frame) {
  PixelSize size{static_cast<std::uint32_t>(std::max(gif->SWidth, 0)),
                 static_cast<std::uint32_t>(std::max(gif->SHeight, 0))};
  if (size.width == 0 || size.height == 0) {
    size.width = static_cast<std::uint32_t>(std::max(frame.Left + frame.Width, 0));
    size.height = static_cast<std::uint32_t>(std::max(frame.Top + frame.Height, 0));
  }
  return size;
}

// Reads records up to the first image descriptor, noting the transparent
// index of a graphic control block before it. False at the end or on error.
bool find_first_frame(GifFileType* gif, int& transparent) {
  transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
      }
    }
  }
}

}  // namespace

std::optional<PixelSize> gif_size(Bytes bytes) {
  MemoryReader reader{bytes};
  GifHandle gif = open_gif(reader);
  if (!gif) return std::nullopt;
  if (gif->SWidth > 0 && gif->SHeight > 0)
    return PixelSize{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight)};
  int transparent = 0;
  if (!find_first_frame(gif.get(), transparent)) return std::nullopt;
  return canvas_size(gif.get(), gif->Image);
}

template <RgbaImage Image>
std::optional<Image> decode_gif(Bytes bytes) {
  MemoryReader reader{bytes};
  GifHandle gif = open_gif(reader);
  if (!gif) return std::nullopt;
  int transparent = NO_TRANSPARENT_COLOR;
  if (!find_first_frame(gif.get(), transparent)) return std::nullopt;
  const GifImageDesc frame = gif->Image;
  const PixelSize size = canvas_size(gif.get(), frame);
  if (!fits_decode_limit(size.width, size.height)) return std::nullopt;
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) return std::nullopt;
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map || !map->Colors) return std::nullopt;

  // The canvas grows as the frame's rows arrive; rows below the frame are
  // added, transparent, once the frame is read.
  const std::size_t row_bytes = std::size_t{size.width} * 4;
  const std::size_t total = row_bytes * size.height;
  Image image{size.width, size.height, {}};
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  // Interlaced frames arrive in four passes over the rows.
  std::vector<int> row_order;
  row_order.reserve(static_cast<std::size_t>(frame.Height));
  if (frame.Interlace) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) row_order.push_back(y);
  } else {
    for (int y = 0; y < frame.Height; ++y) row_order.push_back(y);
  }
  // Rows below the canvas are never read: a frame may claim far more rows
  // than the picture shows.
  std::size_t rows_needed = 0;
  for (std::size_t i = 0; i < row_order.size(); ++i)
    if (std::int64_t{frame.Top} + row_order[i] < std::int64_t{size.height}) rows_needed = i + 1;
  row_order.resize(rows_needed);
  for (int row : row_order) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return std::nullopt;
    const std::int64_t y = std::int64_t{frame.Top} + row;
    if (y >= size.height) continue;
    extend_to(image.pixels, row_bytes * (static_cast<std::size_t>(y) + 1), total);
    for (int x = 0; x < frame.Width; ++x) {
      const std::int64_t cx = std::int64_t{frame.Left} + x;
      if (cx >= size.width) break;
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent || index >= map->ColorCount) continue;
      std::uint8_t* out = image.pixels.data() + (static_cast<std::size_t>(y) * size.width + cx) * 4;
      const GifColorType& c = map->Colors[index];
      out[0] = c.Red;
      out[1] = c.Green;
      out[2] = c.Blue;
      out[3] = 255;
    }
  }
  extend_to(image.pixels, total, total);
  return image;
}
template std::optional<DecodedImage> decode_gif(Bytes);
template std::optional<Pixmap> decode_gif(Bytes);

}  // namespace qw::images::detail
