#include "deflate.hpp"

#include <libdeflate.h>

#include <memory>

namespace qw::pdf {
namespace {

// Level 7: filtered pictures and page contents as small as zlib's level 6
// makes them or smaller (the 1,000-page perf document's file 5.6 % smaller)
// in less time; level 6 takes half zlib's time but makes some pictures a
// few per cent larger, and level 8 takes longer than zlib.
constexpr int kLevel = 7;

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor a thread: a compressor is not shared between threads, and
// making one for each small stream would cost more than the stream.
libdeflate_compressor* compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> kept(libdeflate_alloc_compressor(kLevel));
  return kept.get();
}

}  // namespace

std::string deflate_whole(std::string_view data) {
  libdeflate_compressor* c = compressor();
  if (c == nullptr) return {};
  // Room for the largest stream the data can make, left unwritten: only
  // what the stream takes of it is ever touched.
  const std::size_t room = libdeflate_zlib_compress_bound(c, data.size());
  const std::unique_ptr<char[]> out(new char[room]);
  const std::size_t n = libdeflate_zlib_compress(c, data.data(), data.size(), out.get(), room);
  if (n == 0) return {};
  return std::string(out.get(), n);
}

}  // namespace qw::pdf
