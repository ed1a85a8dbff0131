/*
 * Inspects raw ICC bytes: lists the tags, reports curves and lookup tables above fixed limits, and
 * extracts the profile's description. Both the limit check and the description search start from
 * the tag table, which leaves out tags reaching past the data, so later steps can count on a tag's
 * full extent being present. In the limit checks a returned string is the error message; nullopt
 * means no limit was found exceeded, which includes data that is truncated or of an unfamiliar
 * type.
 */
#include "icc_scan.hpp"

#include <fmt/format.h>

#include <unordered_set>

#include "qw/color/profile.hpp"
#include "text_util.hpp"

namespace qw::color::detail {

namespace {

// Big-endian reads that report failure instead of reading past the end.
struct Reader {
  std::span<const std::uint8_t> data;

  // Compares by subtraction so that at + n cannot wrap. With 100 bytes, reading 4 at 98 fails
  // because only 2 remain.
  bool has(std::uint64_t at, std::uint64_t n) const {
    return at <= data.size() && n <= data.size() - at;
  }
  std::optional<std::uint32_t> u32(std::uint64_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
           (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
  }
  std::optional<std::uint16_t> u16(std::uint64_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
  }
  std::optional<std::uint8_t> u8(std::uint64_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return data[at];
  }
};

using Limit = std::optional<std::string>;

Limit curve_entries(std::uint64_t n) {
  if (n > kMaxToneCurveEntries)
    return fmt::format("a tone curve has {} entries, more than {}", n, kMaxToneCurveEntries);
  return std::nullopt;
}

// Product of the grid sizes (one byte each at `grid_at`) times the outputs.
Limit lut_entries(const Reader& r, std::uint64_t grid_at, int inputs, int outputs) {
  std::uint64_t n = static_cast<std::uint64_t>(outputs);
  // Stopping once the limit is passed keeps the product from overflowing, whatever grid sizes the
  // data claims. Four inputs of 17 with 3 outputs give 250563.
  for (int i = 0; i < inputs && n <= kMaxLookupTableEntries; ++i) {
    auto g = r.u8(grid_at + static_cast<std::uint64_t>(i));
    if (!g) return std::nullopt;  // truncated: the ICC library reports it
    n *= *g;
  }
  if (n > kMaxLookupTableEntries)
    return fmt::format("a colour lookup table has more than {} entries", kMaxLookupTableEntries);
  return std::nullopt;
}

// Walks `count` consecutive curv/para curves starting at `at` (inside a tag
// ending at `end`), checking each curv's entry count.
Limit check_curve_run(const Reader& r, std::uint64_t at, std::uint64_t end, int count) {
  for (int i = 0; i < count && at < end; ++i) {
    auto type = r.u32(at);
    if (!type) return std::nullopt;
    std::uint64_t size = 0;
    if (*type == icc_sig("curv")) {
      auto n = r.u32(at + 8);
      if (!n) return std::nullopt;
      if (auto e = curve_entries(*n)) return e;
      // A 12-byte head plus two bytes per entry.
      size = 12 + 2ull * *n;
    } else if (*type == icc_sig("para")) {
      auto fn = r.u16(at + 8);
      if (!fn) return std::nullopt;
      // Number of parameters for function types 0 to 4. Type 3 has five, so its curve takes 12 +
      // 20 = 32 bytes.
      static constexpr int kParams[] = {1, 3, 4, 5, 7};
      if (*fn > 4) return std::nullopt;
      size = 12 + 4ull * kParams[*fn];
    } else {
      return std::nullopt;
    }
    // Curves are aligned to 4 bytes: five entries take 22 bytes and the next curve starts 24
    // further on.
    at += (size + 3) & ~std::uint64_t{3};
  }
  return std::nullopt;
}

// Handles both directions of the multi-stage table tags, which share one layout. Offsets inside
// count from the tag start, and 0 means that the stage is absent.
Limit check_lut_ab(const Reader& r, const IccTag& tag, bool a_to_b) {
  std::uint64_t base = tag.offset, end = std::uint64_t(tag.offset) + tag.size;
  auto in = r.u8(base + 8), out = r.u8(base + 9);
  if (!in || !out) return std::nullopt;
  // B and M curves sit on the connection-space side and A curves on the device side. A four-ink
  // a_to_b tag thus has 3 B, 3 M and 4 A curves.
  int b_count = a_to_b ? *out : *in;
  int m_count = a_to_b ? *out : *in;
  int a_count = a_to_b ? *in : *out;
  auto off_b = r.u32(base + 12), off_m = r.u32(base + 20), off_clut = r.u32(base + 24),
       off_a = r.u32(base + 28);
  if (!off_b || !off_m || !off_clut || !off_a) return std::nullopt;
  if (*off_clut) {
    if (auto e = lut_entries(r, base + *off_clut, *in, *out)) return e;
  }
  if (*off_b)
    if (auto e = check_curve_run(r, base + *off_b, end, b_count)) return e;
  if (*off_m)
    if (auto e = check_curve_run(r, base + *off_m, end, m_count)) return e;
  if (*off_a)
    if (auto e = check_curve_run(r, base + *off_a, end, a_count)) return e;
  return std::nullopt;
}

// Multi-process elements: CLUT elements and sampled curve segments.
// Offsets already checked. Tags, elements and curves may share their data,
// so each is scanned once: the work stays proportional to the profile size.
using Visited = std::unordered_set<std::uint64_t>;

Limit check_mpet(const Reader& r, const IccTag& tag, Visited& visited) {
  std::uint64_t base = tag.offset, end = std::uint64_t(tag.offset) + tag.size;
  auto count = r.u32(base + 12);
  if (!count) return std::nullopt;
  // The count comes from the data, so the cap bounds the work of a single tag.
  for (std::uint64_t i = 0; i < *count && i < 4096; ++i) {
    auto off = r.u32(base + 16 + 8 * i);
    if (!off) return std::nullopt;
    // Element offsets count from the tag start, while curve offsets further down count from their
    // element. `visited` holds absolute positions, which makes data shared between tags
    // recognisable.
    std::uint64_t el = base + *off;
    if (el >= end || !visited.insert(el).second) continue;
    auto type = r.u32(el);
    if (!type) continue;
    if (*type == icc_sig("clut")) {
      auto in = r.u16(el + 8), out = r.u16(el + 10);
      // The element stores 16 bytes of grid sizes, so more inputs could not be described by it.
      if (!in || !out || *in > 16) continue;
      if (auto e = lut_entries(r, el + 12, *in, *out)) return e;
    } else if (*type == icc_sig("cvst")) {
      auto curves = r.u16(el + 8);
      if (!curves) continue;
      for (std::uint64_t c = 0; c < *curves && c < 16; ++c) {
        auto coff = r.u32(el + 12 + 8 * c);
        if (!coff) break;
        std::uint64_t curf = el + *coff;
        if (r.u32(curf) != icc_sig("curf") || !visited.insert(curf).second) continue;
        auto segments = r.u16(curf + 8);
        // Zero must be ruled out because segments - 1 is used as the breakpoint count below and
        // would wrap. With three segments the first segment starts 12 + 8 = 20 bytes into the
        // curve.
        if (!segments || *segments == 0) continue;
        // Segment headers follow the breakpoints.
        std::uint64_t at = curf + 12 + 4ull * (*segments - 1);
        for (std::uint64_t s = 0; s < *segments && at < end; ++s) {
          auto st = r.u32(at);
          if (!st) break;
          // A sampled segment is a 12-byte head and 4 bytes per sample; its length is needed to
          // find the next segment.
          if (*st == icc_sig("samf")) {
            auto n = r.u32(at + 8);
            if (!n) break;
            if (auto e = curve_entries(*n)) return e;
            at += 12 + 4ull * *n;
          } else if (*st == icc_sig("parf")) {
            // Formula segments hold no samples to limit and are only measured, to step over them.
            // An unknown function type ends the walk, as its length is not known.
            auto fn = r.u16(at + 8);
            if (!fn || *fn > 2) break;
            static constexpr int kParams[] = {4, 5, 5};
            at += 12 + 4ull * kParams[*fn];
          } else {
            break;
          }
        }
      }
    }
  }
  return std::nullopt;
}

// Decodes big-endian UTF-16 to UTF-8, ignoring an odd last byte. Callers limit `bytes` to what the
// tag holds, which also bounds the reservation.
std::string utf16be(const Reader& r, std::uint64_t at, std::uint64_t bytes) {
  std::vector<char16_t> units;
  units.reserve(bytes / 2);
  for (std::uint64_t i = 0; i + 1 < bytes; i += 2) {
    auto u = r.u16(at + i);
    if (!u) break;
    units.push_back(static_cast<char16_t>(*u));
  }
  return utf16_to_utf8(units.data(), units.size());
}

std::string cut_at_nul(std::string s) {
  auto pos = s.find('\0');
  if (pos != std::string::npos) s.resize(pos);
  return s;
}

}  // namespace

std::vector<IccTag> icc_tag_table(std::span<const std::uint8_t> bytes) {
  Reader r{bytes};
  std::vector<IccTag> tags;
  auto count = r.u32(128);
  if (!count) return tags;
  // Each entry takes 12 bytes, so the count cannot exceed what the data holds.
  std::uint64_t n = std::min<std::uint64_t>(*count, bytes.size() / 12);
  tags.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    auto sig = r.u32(132 + 12 * i), off = r.u32(136 + 12 * i), size = r.u32(140 + 12 * i);
    // The end of the table stops the loop, but a tag whose data does not fit is only skipped, so
    // the remaining tags are still listed.
    if (!sig || !off || !size) break;
    if (!r.has(*off, *size)) continue;
    tags.push_back({*sig, *off, *size});
  }
  return tags;
}

std::optional<std::string> check_icc_limits(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxProfileBytes)
    return fmt::format("the profile is larger than {} bytes", kMaxProfileBytes);
  Reader r{bytes};
  Visited tags_seen, inner_seen;
  for (const auto& tag : icc_tag_table(bytes)) {
    // Tags may point to the same data, as the A2B and B2A tags written by
    // encode_press_icc_profile() do; one check per offset is enough.
    if (!tags_seen.insert(tag.offset).second) continue;
    auto type = r.u32(tag.offset);
    if (!type) continue;
    std::uint64_t base = tag.offset;
    Limit e;
    if (*type == icc_sig("curv")) {
      if (auto n = r.u32(base + 8)) e = curve_entries(*n);
    } else if (*type == icc_sig("mft1") || *type == icc_sig("mft2")) {
      auto in = r.u8(base + 8), out = r.u8(base + 9), grid = r.u8(base + 10);
      if (in && out && grid) {
        // These types have one grid size for all inputs: 3 inputs of 17 with 4 outputs give 19652
        // entries. The loop ends early for the same reason as in lut_entries().
        std::uint64_t n = *out;
        for (int i = 0; i < *in && n <= kMaxLookupTableEntries; ++i) n *= *grid;
        if (n > kMaxLookupTableEntries)
          e = fmt::format("a colour lookup table has more than {} entries", kMaxLookupTableEntries);
      }
      // Only the 16-bit type stores its curve lengths; the 8-bit type has a fixed 256 entries per
      // curve.
      if (!e && *type == icc_sig("mft2")) {
        auto n_in = r.u16(base + 48), n_out = r.u16(base + 50);
        if (n_in) e = curve_entries(*n_in);
        if (!e && n_out) e = curve_entries(*n_out);
      }
    } else if (*type == icc_sig("mAB ")) {
      e = check_lut_ab(r, tag, true);
    } else if (*type == icc_sig("mBA ")) {
      e = check_lut_ab(r, tag, false);
    } else if (*type == icc_sig("mpet")) {
      e = check_mpet(r, tag, inner_seen);
    }
    if (e) return e;
  }
  return std::nullopt;
}

// Returns the description from the first such tag, decoded by its type and cut at the first NUL.
// Malformed data gives nullopt, while a tag that is readable but has no text can give an empty
// string.
std::optional<std::string> icc_description(std::span<const std::uint8_t> bytes) {
  Reader r{bytes};
  for (const auto& tag : icc_tag_table(bytes)) {
    if (tag.signature != icc_sig("desc")) continue;
    std::uint64_t base = tag.offset, end = std::uint64_t(tag.offset) + tag.size;
    auto type = r.u32(base);
    if (!type) return std::nullopt;
    if (*type == icc_sig("mluc")) {
      auto count = r.u32(base + 8), record = r.u32(base + 12);
      // A record needs 12 bytes for language, country, length and offset. A smaller step would
      // overlap records, and a step of zero would never advance.
      if (!count || !record || *count == 0 || *record < 12) return std::nullopt;
      std::optional<std::uint64_t> chosen;
      for (std::uint64_t i = 0; i < *count; ++i) {
        std::uint64_t rec = base + 16 + i * *record;
        // Keeps the direct byte reads below inside the tag and also ends the loop when the claimed
        // count is too large.
        if (rec + 12 > end) break;
        // The first record is the fallback; an English one replaces it and ends the search.
        if (!chosen) chosen = rec;
        if (bytes[rec] == 'e' && bytes[rec + 1] == 'n') {
          chosen = rec;
          break;
        }
      }
      if (!chosen) return std::nullopt;
      auto len = r.u32(*chosen + 4), off = r.u32(*chosen + 8);
      // The sum is made in 64 bits, so large 32-bit values cannot wrap past the test.
      if (!len || !off || base + *off + *len > end) return std::nullopt;
      return cut_at_nul(utf16be(r, base + *off, *len));
    }
    if (*type == icc_sig("desc")) {
      auto ascii_count = r.u32(base + 8);
      if (!ascii_count || base + 12 + *ascii_count > end) return std::nullopt;
      std::string ascii(reinterpret_cast<const char*>(bytes.data() + base + 12), *ascii_count);
      ascii = cut_at_nul(std::move(ascii));
      // The ASCII text wins when present; the Unicode part that follows it is read only if the
      // ASCII text is empty.
      if (!ascii.empty()) return sanitize_utf8(ascii);
      std::uint64_t uni = base + 12 + *ascii_count;
      auto uni_count = r.u32(uni + 4);
      if (!uni_count) return std::string();
      // Takes the smaller of the claimed length and what is left in the tag. The inner min makes
      // the remainder 0, not a wrapped value, when the text would start past the end.
      std::uint64_t uni_bytes =
          std::min<std::uint64_t>(2ull * *uni_count, end - std::min(end, uni + 8));
      return cut_at_nul(utf16be(r, uni + 8, uni_bytes));
    }
    if (*type == icc_sig("text")) {
      // The type head takes 8 bytes; a smaller tag would make the subtraction below wrap.
      if (tag.size < 8) return std::string();
      std::string text(reinterpret_cast<const char*>(bytes.data() + base + 8), tag.size - 8);
      return sanitize_utf8(cut_at_nul(std::move(text)));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qw::color::detail
