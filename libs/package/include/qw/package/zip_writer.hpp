#pragma once
// A zip archive built in memory, entry by entry, for the packages this
// system writes (its own documents, EPUB, PPTX, IDML). Every entry is dated
// 1980-01-01 00:00:00, marked a regular file of mode 0644 made on Unix and
// carries no extra field (but the Zip64 sizes an archive past 4 GiB or
// 65,535 entries needs, and the piece index below), so the same entries
// give the same bytes on every run. Deflated entries are compressed at
// level 6, a large one in pieces of a fixed size on several threads, each
// piece primed with the 32 KiB before it: one stream, as a reader sees it,
// and the same bytes whatever the number of threads.
//
// An entry added as indexed is compressed in pieces of kIndexedPiece bytes
// that each start afresh (no priming), and its central directory entry
// carries their compressed sizes (extra field kPieceIndexField), so that a
// reader of ours can inflate the pieces side by side; for any other reader
// it is one ordinary deflate stream. Such pieces go through libdeflate,
// whose whole streams are joined by turning each one's final block into a
// sync flush; primed pieces need zlib's window, and keep zlib's bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::package {

// An entry's bytes: parts that follow one another, each starting at its
// offset in the whole.
struct EntryBytes {
  std::vector<std::span<const std::uint8_t>> parts;
  std::vector<std::size_t> starts;
  std::size_t size = 0;
  // Bytes [from, to): a span of the part that holds them all, or of
  // `gathered`, which receives them when they cross parts.
  std::span<const std::uint8_t> range(std::size_t from, std::size_t to, std::vector<std::uint8_t>& gathered) const;
  // Bytes [from, to) as the spans of the parts that hold them, in order,
  // none empty.
  std::vector<std::span<const std::uint8_t>> spans(std::size_t from, std::size_t to) const;
};

// An indexed entry deflated as its bytes come, a run of pieces at a time,
// for a long text written in order (a document's): it is never held whole,
// and its pieces and bytes are those of the same bytes added at once as
// indexed.
class IndexedEntry {
 public:
  IndexedEntry();
  ~IndexedEntry();
  IndexedEntry(IndexedEntry&&) noexcept;
  IndexedEntry& operator=(IndexedEntry&&) noexcept;

  void append(std::string_view text);
  // The bytes appended so far.
  std::uint64_t size() const;

 private:
  friend class ZipWriter;
  struct State;
  std::unique_ptr<State> state_;
};

class ZipWriter {
 public:
  ZipWriter() = default;
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Always fine: the archive is made in memory.
  Status open_status() const { return {}; }

  // Adds an entry, stored or deflated. The bytes must stay alive until
  // finish(). After a failure every later call fails too.
  Status add(std::string_view name, std::span<const std::uint8_t> data, bool stored, bool indexed = false);
  // An entry whose bytes are these parts one after another, as if joined
  // into one (a large text made in pieces is not copied together first).
  Status add_parts(std::string_view name, std::vector<std::span<const std::uint8_t>> parts, bool stored,
                   bool indexed = false);
  Status add_text(std::string_view name, std::string_view text, bool stored);
  // An indexed entry whose bytes were deflated as they were appended.
  Status add_indexed(std::string_view name, IndexedEntry entry);

  // Compresses the entries, writes the central directory and gives the
  // whole archive; nothing when any step failed, never a shortened archive.
  Res<std::vector<std::uint8_t>> finish();

 private:
  struct Entry {
    std::string name;
    EntryBytes data;
    bool stored = false;
    bool indexed = false;
    // The pieces of an entry added by add_indexed, deflated already.
    IndexedEntry deflated;
  };
  Status check_name(std::string_view name);
  std::vector<Entry> entries_;
  std::string failed_;  // the first failure, repeated by later calls
};

// One entry of an archive written in one go.
struct ZipEntry {
  std::string name;
  std::span<const std::uint8_t> data;
  bool stored = false;
};

// The entries in order; the first failure gives its error and no bytes.
Res<std::vector<std::uint8_t>> write_zip(std::span<const ZipEntry> entries);

// The size of the pieces a deflated entry is compressed in.
inline constexpr std::size_t kDeflatePiece = std::size_t{1} << 17;
// The size of an indexed entry's pieces: larger, as each one starts
// without the window before it, which at a quarter of the piece made a
// long document's text a sixth larger than it is in pieces of four times
// that size.
inline constexpr std::size_t kIndexedPiece = std::size_t{1} << 19;

// The extra field of an indexed entry in the central directory: the bytes
// of one piece before compressing (u32; the last piece holds the rest),
// then each piece's compressed size (u32), all little-endian.
inline constexpr std::uint16_t kPieceIndexField = 0x5157;

}  // namespace qw::package
