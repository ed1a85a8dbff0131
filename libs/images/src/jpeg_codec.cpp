// JPEG through libjpeg-turbo. Grey, RGB/YCbCr and CMYK/YCCK files are read;
// CMYK samples are taken in the Adobe convention (stored inverted, 255 =
// no ink) and turned into RGB by multiplying each with black.
#include <csetjmp>
#include <cstdio>
#include <memory>

#include "codecs.hpp"
#include "qw/images/jpeg_errors.hpp"

namespace qw::images::detail {
namespace {

// A stream with more scans than this is refused: each scan re-reads the
// whole coefficient buffer, so a small file could otherwise cost minutes.
constexpr int kMaxScans = 1000;

void limit_scans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor && d->input_scan_number > kMaxScans) cinfo->err->error_exit(cinfo);
}

struct State {
  jpeg_decompress_struct cinfo{};
  JpegErrors err{};
  jpeg_progress_mgr progress{};
  bool created = false;
  std::vector<std::uint8_t> row;
  ~State() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

void open_decoder(State& s, Bytes bytes) {
  s.cinfo.err = jpeg_errors_by_jump(s.err);
  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  // The library's own memory ceiling: progressive files keep every
  // coefficient, and there is no backing store to spill to.
  s.cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecodeBytes);
  s.progress.progress_monitor = limit_scans;
  s.cinfo.progress = &s.progress;
  jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// Reads the picture's rows as straight RGBA into the target `start` gives
// for its size (null: not read); false on any failure. libjpeg reports
// errors by longjmp, so everything from setjmp on stays in one frame.
template <class Start>
bool read_jpeg_rows(Bytes bytes, Start&& start) {
  if (bytes.size() < 3) return false;
  auto st = std::make_unique<State>();
  State* s = st.get();
  if (setjmp(s->err.jump)) return false;
  open_decoder(*s, bytes);
  if (jpeg_read_header(&s->cinfo, TRUE) != JPEG_HEADER_OK) return false;
  const std::uint32_t width = s->cinfo.image_width, height = s->cinfo.image_height;
  if (!fits_decode_limit(width, height)) return false;
  bool cmyk = false;
  switch (s->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: s->cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: s->cinfo.out_color_space = JCS_CMYK; cmyk = true; break;
    default: s->cinfo.out_color_space = JCS_RGB; break;
  }
  jpeg_start_decompress(&s->cinfo);
  const int components = s->cinfo.output_components;
  if (s->cinfo.output_width != width || s->cinfo.output_height != height) return false;
  RowTarget* target = start(width, height);
  if (!target) return false;
  s->row.resize(std::size_t{width} * components);
  while (s->cinfo.output_scanline < height) {
    const std::uint32_t y = s->cinfo.output_scanline;
    JSAMPROW rows[1] = {s->row.data()};
    if (jpeg_read_scanlines(&s->cinfo, rows, 1) != 1) return false;
    std::uint8_t* out = target->row(y);
    const std::uint8_t* in = s->row.data();
    for (std::uint32_t x = 0; x < width; ++x, out += 4, in += components) {
      if (components == 1) {
        out[0] = out[1] = out[2] = in[0];
      } else if (cmyk) {
        const unsigned k = in[3];
        out[0] = static_cast<std::uint8_t>((in[0] * k + 127) / 255);
        out[1] = static_cast<std::uint8_t>((in[1] * k + 127) / 255);
        out[2] = static_cast<std::uint8_t>((in[2] * k + 127) / 255);
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
      out[3] = 255;
    }
    target->row_done(y);
  }
  jpeg_finish_decompress(&s->cinfo);
  return true;
}

}  // namespace

std::optional<PixelSize> jpeg_size(Bytes bytes) {
  if (bytes.size() < 3) return std::nullopt;
  auto st = std::make_unique<State>();
  State* s = st.get();
  if (setjmp(s->err.jump)) return std::nullopt;
  open_decoder(*s, bytes);
  if (jpeg_read_header(&s->cinfo, TRUE) != JPEG_HEADER_OK) return std::nullopt;
  return PixelSize{s->cinfo.image_width, s->cinfo.image_height};
}

template <RgbaImage Image>
std::optional<Image> decode_jpeg(Bytes bytes) {
  std::optional<WholeRows<Image>> image;
  if (!read_jpeg_rows(bytes, [&](std::uint32_t width, std::uint32_t height) -> RowTarget* {
        return &image.emplace(width, height);
      }))
    return std::nullopt;
  return image->take();
}
template std::optional<DecodedImage> decode_jpeg(Bytes);
template std::optional<Pixmap> decode_jpeg(Bytes);

std::optional<Pixmap> decode_jpeg_halved(Bytes bytes, unsigned halvings) {
  std::optional<HalvedRows> image;
  if (!read_jpeg_rows(bytes, [&](std::uint32_t width, std::uint32_t height) -> RowTarget* {
        if (!HalvedRows::halvable(width, height, halvings)) return nullptr;
        return &image.emplace(width, height, halvings);
      }))
    return std::nullopt;
  return image->take();
}

}  // namespace qw::images::detail
