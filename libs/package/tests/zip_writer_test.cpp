// The zip writer read back by a reader of its own and by unzip: entries
// deflated in pieces inflate to their bytes as one stream, and archives past
// the 65,535 entries of the classic end record carry the Zip64 one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "qw/package/zip_writer.hpp"

namespace qw::package {
namespace {

std::uint64_t get(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

struct ReadEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::string data;
};

// The entries the central directory names, each inflated (raw deflate)
// from behind its local header; the count from the Zip64 end record when
// the classic one points there.
std::vector<ReadEntry> read_zip(const std::vector<std::uint8_t>& zip) {
  std::size_t end = zip.size() - 22;
  EXPECT_EQ(get(zip, end, 4), 0x06054b50u);
  std::uint64_t count = get(zip, end + 10, 2), directory = get(zip, end + 16, 4);
  if (count == 0xFFFF) {
    const std::size_t locator = end - 20;
    EXPECT_EQ(get(zip, locator, 4), 0x07064b50u);
    const std::size_t record = get(zip, locator + 8, 8);
    EXPECT_EQ(get(zip, record, 4), 0x06064b50u);
    count = get(zip, record + 32, 8);
    directory = get(zip, record + 48, 8);
  }
  std::vector<ReadEntry> out;
  std::size_t at = directory;
  for (std::uint64_t i = 0; i < count; ++i) {
    EXPECT_EQ(get(zip, at, 4), 0x02014b50u);
    ReadEntry e;
    e.method = static_cast<std::uint16_t>(get(zip, at + 10, 2));
    e.crc = static_cast<std::uint32_t>(get(zip, at + 16, 4));
    const std::size_t compressed = get(zip, at + 20, 4), size = get(zip, at + 24, 4);
    const std::size_t name = get(zip, at + 28, 2), extra = get(zip, at + 30, 2), comment = get(zip, at + 32, 2);
    const std::size_t local = get(zip, at + 42, 4);
    e.name.assign(zip.begin() + static_cast<std::ptrdiff_t>(at + 46),
                  zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + name));
    at += 46 + name + extra + comment;
    const std::size_t body = local + 30 + get(zip, local + 26, 2) + get(zip, local + 28, 2);
    if (e.method == 0) {
      e.data.assign(zip.begin() + static_cast<std::ptrdiff_t>(body),
                    zip.begin() + static_cast<std::ptrdiff_t>(body + compressed));
    } else {
      z_stream z{};
      inflateInit2(&z, -MAX_WBITS);
      e.data.assign(size, '\0');
      z.next_in = const_cast<Bytef*>(zip.data() + body);
      z.avail_in = static_cast<uInt>(compressed);
      z.next_out = reinterpret_cast<Bytef*>(e.data.data());
      z.avail_out = static_cast<uInt>(size);
      EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << e.name;
      EXPECT_EQ(z.total_out, size) << e.name;
      inflateEnd(&z);
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

// Text that repeats within and across pieces (so matches reach back over
// a piece's start) and runs of bytes that do not repeat.
std::string mixed_text(std::size_t size) {
  std::string text;
  std::uint32_t x = 12345;
  while (text.size() < size) {
    text += "the quick brown fox jumps over the lazy dog; ";
    for (int i = 0; i < 40; ++i) {
      x = x * 1103515245 + 12345;
      text += static_cast<char>('a' + (x >> 16) % 26);
    }
  }
  text.resize(size);
  return text;
}

// unzip tests every entry's data and checksum; zipinfo lists the entries.
void check_with_unzip(const std::vector<std::uint8_t>& zip, std::size_t entries) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qw_zip_writer_" + std::to_string(getpid()) + ".zip");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  }
  EXPECT_EQ(std::system(("unzip -tq '" + path.string() + "' > /dev/null").c_str()), 0);
  const std::string listed = path.string() + ".list";
  EXPECT_EQ(std::system(("zipinfo -1 '" + path.string() + "' > '" + listed + "'").c_str()), 0);
  std::ifstream in(listed);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, entries);
  std::filesystem::remove(listed);
  std::filesystem::remove(path);
}

TEST(ZipWriter, EntriesDeflatedInPiecesInflateAsOneStream) {
  const std::string large = mixed_text(3 * kDeflatePiece + 12345), exact = mixed_text(2 * kDeflatePiece);
  const std::string small = "{\"a\":1}", stored = mixed_text(kDeflatePiece + 7);
  ZipWriter zip;
  ASSERT_TRUE(zip.add_text("mimetype", "application/x", true));
  ASSERT_TRUE(zip.add_text("large.txt", large, false));
  ASSERT_TRUE(zip.add_text("small.json", small, false));
  ASSERT_TRUE(zip.add_text("exact.txt", exact, false));
  ASSERT_TRUE(zip.add_text("stored.bin", stored, true));
  ASSERT_TRUE(zip.add_text("empty", "", false));
  // Indexed: pieces of another compressor, joined into one stream.
  const std::string indexed = mixed_text(2 * kIndexedPiece + 777);
  ASSERT_TRUE(zip.add("indexed.txt", {reinterpret_cast<const std::uint8_t*>(indexed.data()), indexed.size()}, false,
                      true));
  auto bytes = zip.finish();
  ASSERT_TRUE(bytes);
  const std::vector<ReadEntry> read = read_zip(*bytes);
  ASSERT_EQ(read.size(), 7u);
  const std::string want[] = {"application/x", large, small, exact, stored, "", indexed};
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].data, want[i]) << read[i].name;
    EXPECT_EQ(read[i].crc, crc_of(want[i])) << read[i].name;
    EXPECT_EQ(read[i].method, i == 0 || i == 4 ? 0 : 8) << read[i].name;
  }
  check_with_unzip(*bytes, 7);
  // Primed with the bytes before them, the pieces compress about as well as
  // one stream of the whole entry.
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string whole(deflateBound(&z, large.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(large.data()));
  z.avail_in = static_cast<uInt>(large.size());
  z.next_out = reinterpret_cast<Bytef*>(whole.data());
  z.avail_out = static_cast<uInt>(whole.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  const double one_stream = static_cast<double>(z.total_out);
  deflateEnd(&z);
  ZipWriter alone;
  ASSERT_TRUE(alone.add_text("large.txt", large, false));
  const double pieces = static_cast<double>(alone.finish().value().size() - 2 * (30 + 9) - 22 - 16);
  EXPECT_LT(pieces, one_stream * 1.01);

  // The same entries give the same bytes.
  const std::vector<std::tuple<std::string, std::string, bool>> entries = {
      {"mimetype", "application/x", true}, {"large.txt", large, false}, {"small.json", small, false},
      {"exact.txt", exact, false},         {"stored.bin", stored, true}, {"empty", "", false}};
  ZipWriter again;
  for (const auto& [name, text, keep] : entries) ASSERT_TRUE(again.add_text(name, text, keep));
  ASSERT_TRUE(again.add("indexed.txt", {reinterpret_cast<const std::uint8_t*>(indexed.data()), indexed.size()}, false,
                        true));
  EXPECT_EQ(again.finish().value(), *bytes);
}

// An entry given as parts that follow one another is written as the entry
// of their joined bytes would be, byte for byte: parts cut across and
// inside pieces, empty parts, primed, indexed and stored entries alike.
TEST(ZipWriter, EntriesInPartsGiveTheBytesOfTheJoinedEntry) {
  const std::string text = mixed_text(2 * kIndexedPiece + 5000);
  auto span_of = [&](std::size_t from, std::size_t to) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()) + from, to - from);
  };
  struct Case {
    std::string name;
    std::vector<std::size_t> cuts;  // part boundaries inside the text
  };
  const std::size_t p = kDeflatePiece, q = kIndexedPiece;
  const std::vector<Case> cases = {
      {"one part", {}},
      {"cut at piece boundaries", {p, 2 * p, q, 2 * q}},
      {"cut inside pieces and inside the window before one",
       {100, p - 10, p + 1, 2 * p + 30000, 3 * p + 4999, q - 3, q + 70000, 2 * q + 4999}},
      {"empty parts at the start, between and at the end", {0, 0, 7, 7, p, p, text.size(), text.size()}},
      {"a part for every few thousand bytes", [&] {
         std::vector<std::size_t> cuts;
         for (std::size_t at = 3001; at < text.size(); at += 3001) cuts.push_back(at);
         return cuts;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::span<const std::uint8_t>> parts;
    std::size_t from = 0;
    for (std::size_t cut : c.cuts) {
      parts.push_back(span_of(from, cut));
      from = cut;
    }
    parts.push_back(span_of(from, text.size()));
    for (auto [stored, indexed] : {std::pair{false, false}, {false, true}, {true, false}}) {
      ZipWriter joined, in_parts;
      ASSERT_TRUE(joined.add("a.txt", span_of(0, text.size()), stored, indexed));
      ASSERT_TRUE(in_parts.add_parts("a.txt", parts, stored, indexed));
      EXPECT_EQ(in_parts.finish().value(), joined.finish().value()) << "stored " << stored << " indexed " << indexed;
    }
  }
}

// An indexed entry deflated as its bytes are appended, in runs of any
// size, is the entry of the same bytes added at once, byte for byte: past
// the run of pieces deflated ahead (so some pieces are deflated before the
// last bytes come), ending on a piece boundary, within one piece, and
// empty; the bytes appended are counted as they come.
TEST(ZipWriter, AnIndexedEntryDeflatedAsItComesIsTheWholeEntry) {
  const std::size_t q = kIndexedPiece;
  struct Case {
    std::string name;
    std::size_t size;
    std::size_t run;  // the bytes of each append
  };
  const std::vector<Case> cases = {
      {"past the pieces deflated ahead, in odd runs", 37 * q + 1234, 1000003},
      {"ending on a piece boundary, in runs of a piece", 34 * q, q},
      {"ending on a piece boundary, a byte at a time at the end", 17 * q, 17 * q - 1},
      {"within one piece", 5000, 7},
      {"empty", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = mixed_text(c.size);
    ZipWriter whole, streamed;
    ASSERT_TRUE(whole.add("document.json", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, false,
                          true));
    IndexedEntry entry;
    for (std::size_t at = 0; at < text.size(); at += c.run) {
      entry.append(std::string_view(text).substr(at, c.run));
      ASSERT_EQ(entry.size(), std::min(text.size(), at + c.run));
    }
    ASSERT_TRUE(streamed.add_indexed("document.json", std::move(entry)));
    EXPECT_EQ(streamed.finish().value(), whole.finish().value());
  }
}

// The entry deflated piece by piece, each piece with a zlib stream made for
// it, primed with the 32 KiB before it, ended by a sync flush or, the last
// piece, by the final block.
std::string deflated_by_new_streams(const std::string& text) {
  std::string out;
  for (std::size_t from = 0;; from += kDeflatePiece) {
    const std::size_t to = std::min(text.size(), from + kDeflatePiece);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const std::size_t window = std::min<std::size_t>(from, 32768);
    if (window > 0) {
      EXPECT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(text.data() + from - window),
                                     static_cast<uInt>(window)),
                Z_OK);
    }
    std::string piece(deflateBound(&z, to - from) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + from));
    z.avail_in = static_cast<uInt>(to - from);
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    deflate(&z, to == text.size() ? Z_FINISH : Z_SYNC_FLUSH);
    out.append(piece.data(), z.total_out);
    deflateEnd(&z);
    if (to == text.size()) return out;
  }
}

// The compressed sizes of an indexed entry's pieces, from the piece index
// of the only entry's central directory record.
std::vector<std::size_t> piece_sizes(const std::vector<std::uint8_t>& zip) {
  const std::size_t directory = get(zip, zip.size() - 22 + 16, 4);
  const std::size_t name = get(zip, directory + 28, 2), extra = get(zip, directory + 30, 2);
  std::vector<std::size_t> sizes;
  for (std::size_t at = directory + 46 + name; at + 4 <= directory + 46 + name + extra;) {
    const std::size_t id = get(zip, at, 2), length = get(zip, at + 2, 2);
    if (id == kPieceIndexField) {
      EXPECT_EQ(get(zip, at + 4, 4), kIndexedPiece);
      for (std::size_t k = 8; k < 4 + length; k += 4) sizes.push_back(get(zip, at + k, 4));
    }
    at += 4 + length;
  }
  return sizes;
}

// A piece inflated by a stream of its own: its bytes, and whether the
// stream ended with it.
std::pair<std::string, bool> inflate_alone(std::string_view piece, std::size_t size) {
  std::string out(size + 1, '\0');
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  z.avail_in = static_cast<uInt>(piece.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_SYNC_FLUSH);
  EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(z.total_out);
  inflateEnd(&z);
  return {out, r == Z_STREAM_END};
}

// Each thread deflates its pieces with one stream set back to its start
// for each: a primed entry's data is that of a zlib stream made for every
// piece, archive after archive. An indexed entry's pieces each inflate on
// their own to their bytes, every one but the last ending on the empty
// block of a sync flush, and the same text gives the same data after any
// other.
TEST(ZipWriter, PiecesAreDeflatedAsByAStreamOfTheirOwn) {
  const std::string text = mixed_text(3 * kIndexedPiece + 999);
  const std::string other = mixed_text(2 * kIndexedPiece + 3).substr(77) + "tail";
  for (bool indexed : {false, true}) {
    std::string first_data;
    for (const std::string* t : {&text, &other, &text}) {
      SCOPED_TRACE(testing::Message() << "indexed " << indexed << " size " << t->size());
      ZipWriter zip;
      ASSERT_TRUE(zip.add("a.txt", {reinterpret_cast<const std::uint8_t*>(t->data()), t->size()}, false, indexed));
      auto bytes = zip.finish();
      ASSERT_TRUE(bytes);
      // The only entry's data follows its local header and name.
      const std::size_t compressed = get(*bytes, 18, 4);
      const std::string data(bytes->begin() + 30 + 5, bytes->begin() + 30 + 5 + static_cast<std::ptrdiff_t>(compressed));
      EXPECT_EQ(get(*bytes, 28, 2), 0u);
      if (!indexed) {
        EXPECT_EQ(data, deflated_by_new_streams(*t));
        continue;
      }
      const std::vector<std::size_t> sizes = piece_sizes(*bytes);
      ASSERT_EQ(sizes.size(), (t->size() + kIndexedPiece - 1) / kIndexedPiece);
      std::size_t at = 0;
      for (std::size_t i = 0; i < sizes.size(); ++i) {
        const bool last = i + 1 == sizes.size();
        const std::string_view piece = std::string_view(data).substr(at, sizes[i]);
        const auto [out, ended] = inflate_alone(piece, kIndexedPiece);
        EXPECT_EQ(out, t->substr(i * kIndexedPiece, kIndexedPiece)) << "piece " << i;
        EXPECT_EQ(ended, last) << "piece " << i;
        if (!last) {
          EXPECT_EQ(piece.substr(piece.size() - 4), std::string_view("\0\0\xFF\xFF", 4)) << "piece " << i;
        }
        at += sizes[i];
      }
      EXPECT_EQ(at, data.size());
      if (t == &text && first_data.empty()) {
        first_data = data;
      } else if (t == &text) {
        EXPECT_EQ(data, first_data);
      }
    }
  }
}

TEST(ZipWriter, ManyEntriesCarryTheZip64EndRecord) {
  std::vector<std::string> names;
  for (int i = 0; i < 70000; ++i) names.push_back("e" + std::to_string(i));
  const std::string one = "x";
  ZipWriter zip;
  for (const std::string& n : names) ASSERT_TRUE(zip.add_text(n, one, true));
  auto bytes = zip.finish();
  ASSERT_TRUE(bytes);
  const std::vector<ReadEntry> read = read_zip(*bytes);
  ASSERT_EQ(read.size(), names.size());
  EXPECT_EQ(read.back().name, names.back());
  EXPECT_EQ(read.back().data, one);
  check_with_unzip(*bytes, names.size());
}

TEST(ZipWriter, NamesTwiceOrEmptyFail) {
  ZipWriter twice;
  ASSERT_TRUE(twice.add_text("a", "1", false));
  ASSERT_TRUE(twice.add_text("a", "2", false));
  auto failed = twice.finish();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "zip writer: entry a: the archive holds an entry of that name already");
  ZipWriter empty;
  EXPECT_FALSE(empty.add_text("", "1", false));
  EXPECT_FALSE(empty.add_text("b", "1", false));  // every call after a failure fails
}

}  // namespace
}  // namespace qw::package
