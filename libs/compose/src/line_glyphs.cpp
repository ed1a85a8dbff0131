// The packed storage of a composed line's glyphs.
//
// A glyph takes one 64-bit word: its id, its text offset from the line's
// start and its length, its flags, and indexes into three small tables of
// the line: the distinct advances, styles and faces. Its x is not stored
// when it is where the pen stands after the glyph before it (x + advance of
// that glyph, added as doubles exactly as unpacking adds them); other x's
// are kept in order in a list of their own. So unpacking gives back every
// number bit for bit. A line whose glyphs do not fit the word's fields is
// kept as plain records.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "qw/base/fault.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

namespace {

// The word's fields.
constexpr int kAdvanceShift = 16, kAdvanceBits = 9;
constexpr int kOffsetShift = 25, kOffsetBits = 16;
constexpr int kLengthShift = 41, kLengthBits = 8;
constexpr int kStyleShift = 49, kStyleBits = 5;
constexpr int kFaceShift = 54, kFaceBits = 5;
constexpr int kDrawnBit = 59, kSidewaysBit = 60, kRtlBit = 61, kXBit = 62;
constexpr std::int64_t kOffsetBias = std::int64_t{1} << (kOffsetBits - 1);

constexpr std::uint64_t field(std::uint64_t word, int shift, int bits) {
  return (word >> shift) & ((std::uint64_t{1} << bits) - 1);
}

std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }

// The index of `value` in `table`, added when new; none past `limit`
// entries.
template <class T, class Eq>
std::optional<std::uint32_t> index_in(std::vector<T>& table, const T& value, std::size_t limit, Eq eq) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (eq(table[i], value)) return static_cast<std::uint32_t>(i);
  if (table.size() >= limit) return std::nullopt;
  table.push_back(value);
  return static_cast<std::uint32_t>(table.size() - 1);
}

}  // namespace

// One allocation a line: the header, then the arrays `layout` places.
struct alignas(8) LineGlyphs::Block {
  std::atomic<std::uint32_t> refs{1};
  std::uint32_t count = 0;
  std::uint32_t advances = 0, xs = 0;
  std::uint8_t styles = 0, faces = 0;
  bool packed = false;
  bool shifted = false;

  // Arrays of 8-byte numbers first, then the 4-byte tables.
  std::byte* base() { return reinterpret_cast<std::byte*>(this + 1); }
  const std::byte* base() const { return reinterpret_cast<const std::byte*>(this + 1); }
  std::size_t glyph_bytes() const { return packed ? sizeof(std::uint64_t) : sizeof(PlacedGlyph); }
  const std::uint64_t* words() const { return reinterpret_cast<const std::uint64_t*>(base()); }
  const PlacedGlyph* records() const { return reinterpret_cast<const PlacedGlyph*>(base()); }
  const double* advance_table() const { return reinterpret_cast<const double*>(base() + count * glyph_bytes()); }
  const double* x_list() const { return advance_table() + advances; }
  const double* y_list() const { return x_list() + xs; }
  const std::uint32_t* style_table() const {
    return reinterpret_cast<const std::uint32_t*>(y_list() + (shifted ? count : 0));
  }
  const std::uint32_t* face_table() const { return style_table() + styles; }
  std::size_t bytes() const {
    return sizeof(Block) + count * glyph_bytes() + (advances + xs + (shifted ? count : 0)) * sizeof(double) +
           (styles + faces) * sizeof(std::uint32_t);
  }
};
static_assert(sizeof(PlacedGlyph) % alignof(double) == 0);
static_assert(sizeof(LineGlyphs::Block) % alignof(double) == 0);

namespace {

LineGlyphs::Block* make_block(const LineGlyphs::Block& header) {
  void* memory = ::operator new(header.bytes());
  auto* b = new (memory) LineGlyphs::Block;
  b->count = header.count;
  b->advances = header.advances;
  b->xs = header.xs;
  b->styles = header.styles;
  b->faces = header.faces;
  b->packed = header.packed;
  b->shifted = header.shifted;
  return b;
}

}  // namespace

LineGlyphs::LineGlyphs(std::vector<PlacedGlyph> glyphs, std::vector<double> y) {
  if (glyphs.empty() && y.empty()) return;
  if (std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0 && !std::signbit(v); })) y.clear();
  if (!y.empty() && y.size() != glyphs.size()) internal_fault("compose: a line's glyph offsets do not match its glyphs");
  if (glyphs.size() > 0xFFFFFFFFu) internal_fault("compose: a line holds too many glyphs");

  std::vector<std::uint64_t> words;
  std::vector<double> advances, xs;
  std::vector<std::uint32_t> styles, faces;
  words.reserve(glyphs.size());
  bool packed = true;
  double pen = 0;
  for (std::size_t i = 0; i < glyphs.size() && packed; ++i) {
    const PlacedGlyph& g = glyphs[i];
    const auto same_bits = [](double a, double b) { return bits_of(a) == bits_of(b); };
    const auto same = [](std::uint32_t a, std::uint32_t b) { return a == b; };
    const std::int64_t offset = g.text_offset;
    const auto a = index_in(advances, g.advance, std::size_t{1} << kAdvanceBits, same_bits);
    const auto s = index_in(styles, static_cast<std::uint32_t>(g.style), std::size_t{1} << kStyleBits, same);
    const auto f = index_in(faces, static_cast<std::uint32_t>(g.face), std::size_t{1} << kFaceBits, same);
    if (!a || !s || !f || offset < -kOffsetBias || offset >= kOffsetBias ||
        g.text_length >= (std::uint64_t{1} << kLengthBits)) {
      packed = false;
      break;
    }
    const bool x_given = i == 0 || bits_of(g.x) != bits_of(pen);
    if (x_given) xs.push_back(g.x);
    words.push_back(std::uint64_t{g.glyph_id} | std::uint64_t{*a} << kAdvanceShift |
                    static_cast<std::uint64_t>(offset + kOffsetBias) << kOffsetShift |
                    std::uint64_t{g.text_length} << kLengthShift | std::uint64_t{*s} << kStyleShift |
                    std::uint64_t{*f} << kFaceShift | std::uint64_t{g.drawn} << kDrawnBit |
                    std::uint64_t{g.sideways} << kSidewaysBit | std::uint64_t{g.rtl} << kRtlBit |
                    std::uint64_t{x_given} << kXBit);
    pen = g.x + g.advance;
  }

  Block header;
  header.count = static_cast<std::uint32_t>(glyphs.size());
  header.packed = packed;
  header.shifted = !y.empty();
  if (packed) {
    header.advances = static_cast<std::uint32_t>(advances.size());
    header.xs = static_cast<std::uint32_t>(xs.size());
    header.styles = static_cast<std::uint8_t>(styles.size());
    header.faces = static_cast<std::uint8_t>(faces.size());
  }
  Block* b = make_block(header);
  std::byte* at = b->base();
  auto put = [&](const void* data, std::size_t bytes) {
    if (bytes) std::memcpy(at, data, bytes);
    at += bytes;
  };
  if (packed) {
    put(words.data(), words.size() * sizeof(std::uint64_t));
    put(advances.data(), advances.size() * sizeof(double));
    put(xs.data(), xs.size() * sizeof(double));
  } else {
    put(glyphs.data(), glyphs.size() * sizeof(PlacedGlyph));
  }
  put(y.data(), y.size() * sizeof(double));
  if (packed) {
    put(styles.data(), styles.size() * sizeof(std::uint32_t));
    put(faces.data(), faces.size() * sizeof(std::uint32_t));
  }
  b_ = b;
}

LineGlyphs::LineGlyphs(const LineGlyphs& o) : b_(o.b_) {
  if (b_) b_->refs.fetch_add(1, std::memory_order_relaxed);
}

LineGlyphs& LineGlyphs::operator=(const LineGlyphs& o) {
  if (this != &o) {
    LineGlyphs copy(o);
    std::swap(b_, copy.b_);
  }
  return *this;
}

LineGlyphs::~LineGlyphs() {
  if (b_ && b_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    b_->~Block();
    ::operator delete(b_);
  }
}

std::size_t LineGlyphs::size() const { return b_ ? b_->count : 0; }

double LineGlyphs::y(std::size_t i) const { return b_ && b_->shifted ? b_->y_list()[i] : 0.0; }

bool LineGlyphs::shifted() const { return b_ && b_->shifted; }

std::size_t LineGlyphs::held_bytes() const { return b_ ? b_->bytes() : 0; }

bool LineGlyphs::packed() const { return b_ && b_->packed; }

void LineGlyphs::unpack_into(std::vector<PlacedGlyph>& out) const {
  out.clear();
  if (!b_) return;
  const Block& b = *b_;
  if (!b.packed) {
    out.assign(b.records(), b.records() + b.count);
    return;
  }
  out.resize(b.count);
  const std::uint64_t* words = b.words();
  const double* advances = b.advance_table();
  const double* xs = b.x_list();
  const std::uint32_t* styles = b.style_table();
  const std::uint32_t* faces = b.face_table();
  double pen = 0;
  for (std::uint32_t i = 0; i < b.count; ++i) {
    const std::uint64_t w = words[i];
    PlacedGlyph& g = out[i];
    g.x = field(w, kXBit, 1) ? *xs++ : pen;
    g.advance = advances[field(w, kAdvanceShift, kAdvanceBits)];
    g.text_offset = static_cast<std::int64_t>(field(w, kOffsetShift, kOffsetBits)) - kOffsetBias;
    g.text_length = field(w, kLengthShift, kLengthBits);
    g.glyph_id = field(w, 0, 16);
    g.style = styles[field(w, kStyleShift, kStyleBits)];
    g.face = faces[field(w, kFaceShift, kFaceBits)];
    g.drawn = field(w, kDrawnBit, 1) != 0;
    g.sideways = field(w, kSidewaysBit, 1) != 0;
    g.rtl = field(w, kRtlBit, 1) != 0;
    pen = g.x + g.advance;
  }
}

UnpackedGlyphs LineGlyphs::unpack() const {
  UnpackedGlyphs out;
  unpack_into(out.glyphs_);
  out.from_ = *this;
  return out;
}

bool LineGlyphs::operator==(const LineGlyphs& o) const {
  if (b_ == o.b_) return true;
  if (size() != o.size()) return false;
  const UnpackedGlyphs a = unpack(), b = o.unpack();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]) || y(i) != o.y(i)) return false;
  return true;
}

}  // namespace qw::compose
