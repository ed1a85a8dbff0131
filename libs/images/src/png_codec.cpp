// PNG through libpng's progressive-free classic interface, reading from and
// writing to memory. libpng reports errors by longjmp; every object that
// must survive one lives behind a pointer set before setjmp.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>

#include "codecs.hpp"

namespace qw::images::detail {
namespace {

struct MemoryReader {
  Bytes bytes;
  std::size_t offset = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->bytes.size() - reader->offset) png_error(png, "read past the end of the data");
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
}

void quiet_warning(png_structp, png_const_charp) {}

// Whether every chunk before the image data lies within the bytes. libpng
// allocates (and clears) a chunk's buffer at the length the chunk claims
// before it reads it, so a few bytes claiming a chunk of a gigabyte cost a
// gigabyte; such a file would fail on the read that runs past the end
// anyway. The image data itself is streamed, never held whole.
bool header_chunks_within(Bytes bytes) {
  std::size_t at = 8;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                 (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) return true;
    if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) return false;
    at += 12 + std::size_t{length};
  }
  return true;
}

void error_to_text(png_structp png, png_const_charp message) {
  if (auto* text = static_cast<std::string*>(png_get_error_ptr(png))) *text = message ? message : "";
  png_longjmp(png, 1);
}

struct ReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemoryReader reader;
  ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Sets up a reader over the bytes and reads the header; false on failure.
bool open_reader(ReadState& st, Bytes bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0 || !header_chunks_within(bytes)) return false;
  st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, error_to_text, quiet_warning);
  if (!st.png) return false;
  st.info = png_create_info_struct(st.png);
  if (!st.info) return false;
  st.reader.bytes = bytes;
  png_set_read_fn(st.png, &st.reader, read_from_memory);
  // Width and height are checked against the decode limit instead of
  // libpng's own million-pixel default; ancillary chunks stay capped.
  png_set_user_limits(st.png, 0x7fffffff, 0x7fffffff);
  png_set_chunk_malloc_max(st.png, 8u << 20);
  return true;
}

}  // namespace

std::optional<PixelSize> png_size(Bytes bytes) {
  auto st = std::make_unique<ReadState>();
  if (!open_reader(*st, bytes)) return std::nullopt;
  if (setjmp(png_jmpbuf(st->png))) return std::nullopt;
  png_read_info(st->png, st->info);
  return PixelSize{png_get_image_width(st->png, st->info), png_get_image_height(st->png, st->info)};
}

std::optional<bool> png_interlaced(Bytes bytes) {
  auto st = std::make_unique<ReadState>();
  if (!open_reader(*st, bytes)) return std::nullopt;
  if (setjmp(png_jmpbuf(st->png))) return std::nullopt;
  png_read_info(st->png, st->info);
  return png_get_interlace_type(st->png, st->info) != PNG_INTERLACE_NONE;
}

namespace {

// Reads the picture's rows as 8-bit straight RGBA into the target `start`
// gives for its size and interlacing (null: not read); false on any failure.
template <class Start>
bool read_png_rows(Bytes bytes, Start&& start) {
  auto st = std::make_unique<ReadState>();
  if (!open_reader(*st, bytes)) return false;
  ReadState* s = st.get();
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_read_info(s->png, s->info);
  png_uint_32 width = png_get_image_width(s->png, s->info);
  png_uint_32 height = png_get_image_height(s->png, s->info);
  if (!fits_decode_limit(width, height)) return false;
  int color_type = png_get_color_type(s->png, s->info);
  // Everything becomes 8-bit RGBA: palettes and low bit depths expanded,
  // transparency chunks turned into alpha, 16-bit samples scaled with
  // rounding. No gamma handling: samples are taken as stored.
  png_set_expand(s->png);
  png_set_scale_16(s->png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s->png);
  png_set_add_alpha(s->png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  if (png_get_rowbytes(s->png, s->info) != std::size_t{width} * 4) return false;
  RowTarget* target = start(width, height, passes > 1);
  if (!target) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(s->png, target->row(y), nullptr);
      target->row_done(y);
    }
  }
  return true;
}

}  // namespace

template <RgbaImage Image>
std::optional<Image> decode_png(Bytes bytes) {
  // The canvas grows as rows arrive (the first pass of an interlaced image
  // reaches every row band in order), so a file whose data runs out early
  // fails without having allocated its whole canvas.
  std::optional<WholeRows<Image>> image;
  if (!read_png_rows(bytes, [&](std::uint32_t width, std::uint32_t height, bool) -> RowTarget* {
        return &image.emplace(width, height);
      }))
    return std::nullopt;
  return image->take();
}
template std::optional<DecodedImage> decode_png(Bytes);
template std::optional<Pixmap> decode_png(Bytes);

std::optional<Pixmap> decode_png_halved(Bytes bytes, unsigned halvings) {
  std::optional<HalvedRows> image;
  if (!read_png_rows(bytes, [&](std::uint32_t width, std::uint32_t height, bool interlaced) -> RowTarget* {
        if (interlaced || !HalvedRows::halvable(width, height, halvings)) return nullptr;
        return &image.emplace(width, height, halvings);
      }))
    return std::nullopt;
  return image->take();
}

namespace {

struct WriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<std::uint8_t> out;
  std::string error;
  std::vector<png_bytep> rows;
  ~WriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

}  // namespace

Res<std::vector<std::uint8_t>> encode_png_rgba(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                                               PngEffort effort) {
  if (effort == PngEffort::kFast) return encode_png_rgba_in_bands(width, height, rgba);
  auto st = std::make_unique<WriteState>();
  WriteState* s = st.get();
  s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s->error, error_to_text, quiet_warning);
  if (!s->png) return error("cannot create the PNG writer");
  s->info = png_create_info_struct(s->png);
  if (!s->info) return error("cannot create the PNG writer");
  if (setjmp(png_jmpbuf(s->png))) return error(s->error.empty() ? std::string("PNG write failed") : s->error);
  png_set_write_fn(s->png, &s->out, write_to_memory, flush_nothing);
  png_set_IHDR(s->png, s->info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(s->png, 6);
  png_write_info(s->png, s->info);
  s->rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y)
    s->rows[y] = const_cast<png_bytep>(rgba + std::size_t{y} * width * 4);
  png_write_image(s->png, s->rows.data());
  png_write_end(s->png, nullptr);
  return std::move(s->out);
}

}  // namespace qw::images::detail
