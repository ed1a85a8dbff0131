// The zip writer: entries compressed in pieces on several threads, then
// laid out as local headers and data, the central directory and its end
// record (with their Zip64 forms where 32 bits no longer hold).
#include "qw/package/crc32.hpp"
#include "qw/package/zip_writer.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

#include <fmt/format.h>

#include "deflate_blocks.hpp"
#include "qw/base/jobs.hpp"
#include "qw/base/utf8.hpp"

namespace qw::package {

std::span<const std::uint8_t> EntryBytes::range(std::size_t from, std::size_t to,
                                                std::vector<std::uint8_t>& gathered) const {
  // The last part starting at or before `from` (parts may be empty).
  const std::size_t k =
      static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
  if (to <= starts[k] + parts[k].size()) return parts[k].subspan(from - starts[k], to - from);
  gathered.clear();
  gathered.reserve(to - from);
  for (std::size_t i = k; i < parts.size() && starts[i] < to; ++i) {
    const std::size_t a = std::max(from, starts[i]) - starts[i];
    const std::size_t b = std::min(to, starts[i] + parts[i].size()) - starts[i];
    if (a < b) gathered.insert(gathered.end(), parts[i].begin() + static_cast<std::ptrdiff_t>(a),
                               parts[i].begin() + static_cast<std::ptrdiff_t>(b));
  }
  return gathered;
}

std::vector<std::span<const std::uint8_t>> EntryBytes::spans(std::size_t from, std::size_t to) const {
  std::vector<std::span<const std::uint8_t>> out;
  const std::size_t k =
      static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
  for (std::size_t i = k; i < parts.size() && starts[i] < to; ++i) {
    const std::size_t a = std::max(from, starts[i]) - starts[i];
    const std::size_t b = std::min(to, starts[i] + parts[i].size()) - starts[i];
    if (a < b) out.push_back(parts[i].subspan(a, b - a));
  }
  return out;
}

namespace {

// DOS date and time of every entry: 1980-01-01 00:00:00.
constexpr std::uint16_t kDosDate = 0x0021;
constexpr std::uint16_t kDosTime = 0;
// A regular file with permissions 0644, made on Unix by zip 6.3.
constexpr std::uint32_t kUnixMode = 0100644;
constexpr std::uint16_t kMadeBy = (3 << 8) | 63;
constexpr int kDeflateLevel = 6;
constexpr std::size_t kWindow = 32768;  // what a deflate stream looks back on
constexpr std::uint64_t kMax16 = 0xFFFF;
constexpr std::uint64_t kMax32 = 0xFFFFFFFF;
// Less than this many bytes to compress is not worth starting threads for.
constexpr std::size_t kThreadedBytes = 2 * kDeflatePiece;

// One piece of an entry, compressed (or, stored, only summed) on its own.
struct Piece {
  std::size_t entry = 0;
  std::size_t from = 0, to = 0;
  bool last = false;    // of its entry
  bool primed = true;   // it looks back on the piece before
  std::vector<std::uint8_t> out;
  std::uint32_t crc = 0;
  bool failed = false;
  bool done = false;  // deflated as its entry's bytes came (IndexedEntry)
};

// The deflate stream of a thread, made once and set back to its start for
// each piece: a stream set back compresses as a new one does, and making
// one cleared and faulted in a quarter megabyte of tables for every piece.
class ThreadDeflate {
 public:
  ThreadDeflate() = default;
  ThreadDeflate(const ThreadDeflate&) = delete;
  ThreadDeflate& operator=(const ThreadDeflate&) = delete;
  ~ThreadDeflate() { close(); }
  // The stream at its start; none when it cannot be made.
  z_stream* fresh() {
    if (made_ && deflateReset(&z_) != Z_OK) close();
    if (!made_) {
      z_ = z_stream{};
      if (deflateInit2(&z_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
      made_ = true;
    }
    return &z_;
  }
  // Let go of after a failure, so that the next piece makes it anew.
  void close() {
    if (made_) deflateEnd(&z_);
    made_ = false;
  }

 private:
  z_stream z_{};
  bool made_ = false;
};

// Deflates `input`, bytes [from, to) of its entry in the parts they stand
// in, as a piece of one raw deflate stream: primed with the window before it
// (unless it starts afresh), ended by a sync flush (a byte-aligned empty
// block) or, the last piece, by the final block. The parts go in one after
// another without being copied together: deflate decides nothing until it
// holds its full look-ahead or is told to flush, so the stream is the one
// their joined bytes give.
bool deflate_piece(std::span<const std::uint8_t> window, std::span<const std::span<const std::uint8_t>> input,
                   Piece& p) {
  thread_local ThreadDeflate stream;
  z_stream* zp = stream.fresh();
  if (!zp) return false;
  z_stream& z = *zp;
  bool ok = true;
  if (!window.empty()) ok = deflateSetDictionary(&z, window.data(), static_cast<uInt>(window.size())) == Z_OK;
  std::size_t size = 0;
  for (const std::span<const std::uint8_t>& part : input) size += part.size();
  // Compressed into a buffer this thread keeps, then copied out at its
  // size: a piece of text compresses to a few kilobytes, and a buffer of
  // the bound made for each piece was tens of megabytes cleared and
  // faulted in for a long document.
  thread_local std::vector<std::uint8_t> scratch;
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(size)) + 64;
  if (scratch.size() < bound) scratch.resize(bound);
  const std::span<const std::uint8_t> nothing;
  for (std::size_t k = 0; ok && k < std::max<std::size_t>(input.size(), 1); ++k) {
    const std::span<const std::uint8_t> part = k < input.size() ? input[k] : nothing;
    const bool end = k + 1 >= input.size();
    const int flush = !end ? Z_NO_FLUSH : p.last ? Z_FINISH : Z_SYNC_FLUSH;
    z.next_in = const_cast<Bytef*>(part.data());
    z.avail_in = static_cast<uInt>(part.size());
    while (ok) {
      z.next_out = scratch.data() + z.total_out;
      z.avail_out = static_cast<uInt>(scratch.size() - z.total_out);
      const int r = deflate(&z, flush);
      if (r == Z_STREAM_ERROR) ok = false;
      if (!ok) break;
      if (!end && z.avail_in == 0) break;
      if (end && (p.last ? r == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0))) break;
      scratch.resize(scratch.size() * 2);
    }
  }
  p.out.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(z.total_out));
  if (!ok) stream.close();
  return ok;
}

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Deflates a piece that starts afresh as a whole stream of its own, in one
// call of a compressor that takes little more than half zlib's time at the
// same level (in pieces of 128 KiB a long document's text comes out some
// 5 % larger; in the indexed entry's larger pieces, smaller), then
// turns the stream's end into a sync flush unless the piece is its entry's
// last. Such a compressor takes no window to start from, so primed pieces
// are left to zlib. False when it could not be done (the caller deflates
// the piece with zlib).
bool deflate_fresh_piece(std::span<const std::uint8_t> input, Piece& p) {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
      libdeflate_alloc_compressor(kDeflateLevel));
  if (!compressor) return false;
  thread_local std::vector<std::uint8_t> scratch;
  const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), input.size());
  if (scratch.size() < bound) scratch.resize(bound);
  const std::size_t n = libdeflate_deflate_compress(compressor.get(), input.data(), input.size(), scratch.data(), bound);
  if (n == 0) return false;
  p.out.reserve(n + 5);
  p.out.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n));
  return p.last || continue_after(p.out);
}

void run_piece(const std::vector<EntryBytes>& data, const std::vector<bool>& stored, Piece& p) {
  if (p.done) return;
  const std::size_t before = p.primed && !stored[p.entry] ? std::min(p.from, kWindow) : 0;
  thread_local std::vector<std::uint8_t> gathered;
  const std::vector<std::span<const std::uint8_t>> input = data[p.entry].spans(p.from, p.to);
  p.crc = 0;
  for (const std::span<const std::uint8_t>& part : input) p.crc = crc32_of(p.crc, part);
  if (stored[p.entry]) return;
  if (!p.primed && deflate_fresh_piece(data[p.entry].range(p.from, p.to, gathered), p)) return;
  const std::span<const std::uint8_t> window = data[p.entry].range(p.from - before, p.from, gathered);
  p.failed = !deflate_piece(window, input, p);
}

// Runs every piece, on threads when there is enough to compress.
void run_pieces(const std::vector<EntryBytes>& data, const std::vector<bool>& stored, std::vector<Piece>& pieces) {
  std::size_t bytes = 0;
  for (const Piece& p : pieces)
    if (!stored[p.entry] && !p.done) bytes += p.to - p.from;
  if (bytes < kThreadedBytes) {
    for (Piece& p : pieces) run_piece(data, stored, p);
    return;
  }
  run_on_threads(pieces.size(), [&](std::size_t i) { run_piece(data, stored, pieces[i]); }, 16);
}

void put16(std::vector<std::uint8_t>& out, std::uint64_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint64_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}
void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  put32(out, v & kMax32);
  put32(out, v >> 32);
}
void put_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A name of other than ASCII characters is marked UTF-8 when it is.
std::uint16_t name_flags(std::string_view name) {
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return !ascii && utf8::is_valid(name) ? 0x0800 : 0;
}

// What the central directory says of an entry.
struct Written {
  std::uint32_t crc = 0;
  std::uint64_t size = 0, compressed = 0, offset = 0;
  bool zip64_sizes = false;  // its sizes need the Zip64 field
};

// The fields a local header and the central directory both give of an
// entry, from the version needed to extract it to its name's length.
void put_entry_fields(std::vector<std::uint8_t>& out, std::string_view name, bool stored, const Written& w,
                      bool zip64) {
  put16(out, zip64 ? 45 : (stored ? 10 : 20));
  put16(out, name_flags(name));
  put16(out, stored ? 0 : 8);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, w.crc);
  put32(out, w.zip64_sizes ? kMax32 : w.compressed);
  put32(out, w.zip64_sizes ? kMax32 : w.size);
  put16(out, name.size());
}

}  // namespace

Status ZipWriter::add(std::string_view name, std::span<const std::uint8_t> data, bool stored, bool indexed) {
  return add_parts(name, std::vector<std::span<const std::uint8_t>>{data}, stored, indexed);
}

Status ZipWriter::check_name(std::string_view name) {
  if (!failed_.empty()) return error(failed_);
  if (name.empty() || name.size() > kMax16) {
    failed_ = fmt::format("zip writer: entry {}: the name is empty or too long", name);
    return error(failed_);
  }
  return {};
}

Status ZipWriter::add_parts(std::string_view name, std::vector<std::span<const std::uint8_t>> parts, bool stored,
                            bool indexed) {
  if (auto s = check_name(name); !s) return s;
  EntryBytes data;
  data.parts = std::move(parts);
  if (data.parts.empty()) data.parts.emplace_back();
  for (const std::span<const std::uint8_t>& part : data.parts) {
    data.starts.push_back(data.size);
    data.size += part.size();
  }
  entries_.push_back({std::string(name), std::move(data), stored, indexed && !stored});
  return {};
}

Status ZipWriter::add_text(std::string_view name, std::string_view text, bool stored) {
  return add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, stored);
}

namespace {

// A run of this many pieces of an IndexedEntry is deflated at once, side by
// side: enough for the threads, little beside the text.
constexpr std::size_t kIndexedRun = 16;

void add_entry_pieces(std::vector<Piece>& pieces, std::size_t entry, std::size_t n, bool primed, std::size_t size);
void run_pieces(const std::vector<EntryBytes>& data, const std::vector<bool>& stored, std::vector<Piece>& pieces);

}  // namespace

struct IndexedEntry::State {
  std::vector<std::uint8_t> pending;  // appended, not yet deflated
  std::uint64_t pending_from = 0;     // where `pending` stands in the entry
  std::vector<Piece> pieces;

  // Deflates the first `bytes` of `pending` (whole pieces, or the rest of
  // the entry when `last`) and lets go of them.
  void deflate(std::size_t bytes, bool last) {
    EntryBytes data;
    data.parts = {std::span<const std::uint8_t>(pending.data(), bytes)};
    data.starts = {0};
    data.size = bytes;
    std::vector<Piece> run;
    add_entry_pieces(run, 0, bytes, false, kIndexedPiece);
    if (!last) run.back().last = false;
    run_pieces({data}, {false}, run);
    for (Piece& p : run) {
      p.from += pending_from;
      p.to += pending_from;
      p.done = true;
      pieces.push_back(std::move(p));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(bytes));
    pending_from += bytes;
  }
};

IndexedEntry::IndexedEntry() : state_(std::make_unique<State>()) {}
IndexedEntry::~IndexedEntry() = default;
IndexedEntry::IndexedEntry(IndexedEntry&&) noexcept = default;
IndexedEntry& IndexedEntry::operator=(IndexedEntry&&) noexcept = default;

std::uint64_t IndexedEntry::size() const { return state_ ? state_->pending_from + state_->pending.size() : 0; }

void IndexedEntry::append(std::string_view text) {
  State& s = *state_;
  s.pending.insert(s.pending.end(), text.begin(), text.end());
  // At least one byte is kept back, so that the entry's last piece (which
  // ends the stream) is deflated when the entry is added.
  if (s.pending.size() <= kIndexedRun * kIndexedPiece) return;
  const std::size_t whole = (s.pending.size() - 1) / kIndexedPiece;
  s.deflate(whole * kIndexedPiece, false);
}

Status ZipWriter::add_indexed(std::string_view name, IndexedEntry entry) {
  if (auto s = check_name(name); !s) return s;
  IndexedEntry::State& s = *entry.state_;
  s.deflate(s.pending.size(), true);
  std::vector<std::uint8_t>().swap(s.pending);
  EntryBytes data;
  data.parts.emplace_back();
  data.starts.push_back(0);
  data.size = static_cast<std::size_t>(s.pending_from);
  entries_.push_back({std::string(name), std::move(data), false, true, std::move(entry)});
  return {};
}

namespace {

// An entry of `n` bytes cut into the pieces of `size` bytes that deflate
// one by one.
void add_entry_pieces(std::vector<Piece>& pieces, std::size_t entry, std::size_t n, bool primed, std::size_t size) {
  std::size_t from = 0;
  do {
    Piece p;
    p.entry = entry;
    p.from = from;
    p.to = std::min(n, from + size);
    p.last = p.to == n;
    p.primed = primed;
    pieces.push_back(std::move(p));
    from += size;
  } while (from < n);
}

// The extra field that holds the compressed size of each of an indexed
// entry's pieces, empty where it would not fit.
std::vector<std::uint8_t> piece_index_field(std::span<const Piece> pieces) {
  const std::size_t count = pieces.size();
  std::vector<std::uint8_t> field;
  if (count < 2 || 4 + 4 * count + 4 + 28 > kMax16) return field;
  put16(field, kPieceIndexField);
  put16(field, 4 + 4 * count);
  put32(field, kIndexedPiece);
  for (const Piece& p : pieces) put32(field, p.out.size());
  return field;
}

// An entry's local header, its sizes in a zip64 extra where they pass 32
// bits.
void put_local_header(std::vector<std::uint8_t>& out, std::string_view name, bool stored, const Written& w) {
  put32(out, 0x04034b50);
  put_entry_fields(out, name, stored, w, w.zip64_sizes);
  put16(out, w.zip64_sizes ? 20 : 0);
  put_text(out, name);
  if (w.zip64_sizes) {
    put16(out, 0x0001);
    put16(out, 16);
    put64(out, w.size);
    put64(out, w.compressed);
  }
}

// An entry's record in the central directory, with the zip64 extra where
// its sizes or its offset pass 32 bits, and its piece index.
void put_directory_record(std::vector<std::uint8_t>& out, std::string_view name, bool stored, const Written& w,
                          const std::vector<std::uint8_t>& index) {
  const bool far = w.offset >= kMax32;
  const std::uint16_t extra = (w.zip64_sizes ? 16 : 0) + (far ? 8 : 0);
  put32(out, 0x02014b50);
  put16(out, kMadeBy);
  put_entry_fields(out, name, stored, w, w.zip64_sizes || far);
  put16(out, (extra ? extra + 4 : 0) + index.size());
  put16(out, 0);  // comment
  put16(out, 0);  // disk
  put16(out, 0);  // internal attributes
  put32(out, kUnixMode << 16);
  put32(out, far ? kMax32 : w.offset);
  put_text(out, name);
  if (extra) {
    put16(out, 0x0001);
    put16(out, extra);
    if (w.zip64_sizes) {
      put64(out, w.size);
      put64(out, w.compressed);
    }
    if (far) put64(out, w.offset);
  }
  put_bytes(out, index);
}

// The end of the central directory (`count` entries, `directory_size`
// bytes at `directory`), with the zip64 record and its locator where one
// of them passes its field.
void put_directory_end(std::vector<std::uint8_t>& out, std::uint64_t count, std::uint64_t directory,
                       std::uint64_t directory_size) {
  if (count >= kMax16 || directory >= kMax32 || directory_size >= kMax32) {
    const std::uint64_t record = out.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, kMadeBy);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, directory_size);
    put64(out, directory);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, record);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, std::min(count, kMax16));
  put16(out, std::min(count, kMax16));
  put32(out, std::min(directory_size, kMax32));
  put32(out, std::min(directory, kMax32));
  put16(out, 0);  // comment
}

}  // namespace

Res<std::vector<std::uint8_t>> ZipWriter::finish() {
  if (!failed_.empty()) return error(failed_);
  {
    std::unordered_set<std::string_view> names;
    for (const Entry& e : entries_)
      if (!names.insert(e.name).second) {
        failed_ = fmt::format("zip writer: entry {}: the archive holds an entry of that name already", e.name);
        return error(failed_);
      }
  }

  std::vector<EntryBytes> data;
  std::vector<bool> stored;
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    data.push_back(entries_[i].data);
    stored.push_back(entries_[i].stored);
    if (IndexedEntry::State* ahead = entries_[i].deflated.state_.get(); ahead && !ahead->pieces.empty()) {
      std::vector<Piece>& done = ahead->pieces;
      for (Piece& p : done) {
        p.entry = i;
        pieces.push_back(std::move(p));
      }
      done.clear();
      continue;
    }
    const bool indexed = entries_[i].indexed;
    add_entry_pieces(pieces, i, entries_[i].data.size, !indexed, indexed ? kIndexedPiece : kDeflatePiece);
  }
  run_pieces(data, stored, pieces);

  std::vector<Written> written(entries_.size());
  std::size_t first_piece = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Written& w = written[i];
    w.size = data[i].size;
    for (; first_piece < pieces.size() && pieces[first_piece].entry == i; ++first_piece) {
      const Piece& p = pieces[first_piece];
      if (p.failed) {
        failed_ = fmt::format("zip writer: entry {}: deflate failed", entries_[i].name);
        return error(failed_);
      }
      w.crc = p.from == 0 ? p.crc : static_cast<std::uint32_t>(crc32_combine(w.crc, p.crc, static_cast<z_off_t>(p.to - p.from)));
      w.compressed += stored[i] ? p.to - p.from : p.out.size();
    }
    w.zip64_sizes = w.size >= kMax32 || w.compressed >= kMax32;
  }

  // The piece index of each indexed entry of more than one piece, where
  // it fits an extra field.
  std::vector<std::vector<std::uint8_t>> index(entries_.size());
  for (std::size_t i = 0, k = 0; i < entries_.size(); ++i) {
    const std::size_t first = k;
    while (k < pieces.size() && pieces[k].entry == i) ++k;
    if (entries_[i].indexed) index[i] = piece_index_field(std::span<const Piece>(pieces).subspan(first, k - first));
  }

  // Local headers, each followed by its entry's data.
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    total += 30 + entries_[i].name.size() + (written[i].zip64_sizes ? 20 : 0) + written[i].compressed;
  std::vector<std::uint8_t> out;
  out.reserve(total + entries_.size() * 80 + 256);
  std::size_t k = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    Written& w = written[i];
    w.offset = out.size();
    put_local_header(out, e.name, e.stored, w);
    for (; k < pieces.size() && pieces[k].entry == i; ++k) {
      Piece& p = pieces[k];
      if (e.stored)
        for (const std::span<const std::uint8_t>& part : e.data.spans(p.from, p.to)) put_bytes(out, part);
      else
        put_bytes(out, p.out);
      std::vector<std::uint8_t>().swap(p.out);
    }
  }

  // The central directory.
  const std::uint64_t directory = out.size();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    put_directory_record(out, entries_[i].name, entries_[i].stored, written[i], index[i]);
  put_directory_end(out, entries_.size(), directory, out.size() - directory);
  return out;
}

Res<std::vector<std::uint8_t>> write_zip(std::span<const ZipEntry> entries) {
  ZipWriter zip;
  for (const ZipEntry& e : entries)
    if (auto s = zip.add(e.name, e.data, e.stored); !s) return std::unexpected(s.error());
  return zip.finish();
}

}  // namespace qw::package
