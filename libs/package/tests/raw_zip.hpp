#pragma once
// A minimal zip writer for the package tests: entries stored or deflated
// exactly as given, with sizes and checksums that a test may falsify, so
// that damaged and hostile archives can be made without a zip library's
// help.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qw::package::test {

struct RawEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  std::optional<std::uint32_t> declared_size;  // the uncompressed size to claim
  std::optional<std::uint32_t> crc;            // the checksum to claim
};

inline void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

inline std::string raw_deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::vector<std::uint8_t> raw_zip(const std::vector<RawEntry>& entries) {
  std::string out;
  std::string central;
  for (const RawEntry& e : entries) {
    std::string body = e.deflate ? raw_deflate(e.data) : e.data;
    std::uint32_t crc = e.crc.value_or(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                         static_cast<uInt>(e.data.size()))));
    std::uint32_t size = e.declared_size.value_or(static_cast<std::uint32_t>(e.data.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    auto header = [&](std::string& h, bool central_entry) {
      put32(h, central_entry ? 0x02014b50 : 0x04034b50);
      if (central_entry) put16(h, 20);
      put16(h, 20);                     // version needed
      put16(h, 0);                      // flags
      put16(h, e.deflate ? 8 : 0);      // method
      put16(h, 0);                      // time
      put16(h, 0x21);                   // date
      put32(h, crc);
      put32(h, static_cast<std::uint32_t>(body.size()));
      put32(h, size);
      put16(h, static_cast<std::uint32_t>(e.name.size()));
      put16(h, 0);  // extra
      if (central_entry) {
        put16(h, 0);  // comment
        put16(h, 0);  // disk
        put16(h, 0);  // internal attributes
        put32(h, 0);  // external attributes
        put32(h, offset);
      }
      h += e.name;
    };
    header(out, false);
    out += body;
    header(central, true);
  }
  std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  std::uint32_t n = static_cast<std::uint32_t>(entries.size());
  if (n >= 0xffff) {
    // zip64 end record and locator for counts that do not fit 16 bits.
    std::uint64_t z64 = out.size();
    put32(out, 0x06064b50);
    put32(out, 44);
    put32(out, 0);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put32(out, n);
    put32(out, 0);
    put32(out, n);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, 0);
    put32(out, cd_offset);
    put32(out, 0);
    put32(out, 0x07064b50);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(z64));
    put32(out, 0);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, n >= 0xffff ? 0xffff : n);
  put16(out, n >= 0xffff ? 0xffff : n);
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, cd_offset);
  put16(out, 0);
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

}  // namespace qw::package::test
