// The packed storage of a composed line's glyphs.
//
// A glyph takes one word, in one of two forms. The narrow form (32 bits)
// serves a line of running text: the glyph id, an index into the line's
// distinct advances, styles and faces (up to 64, 4 and 2 of them) and the
// flags; its text offset is where the glyph before it ended and its length
// is in the word, unless both are listed apart (a cluster that does not
// follow its neighbour, as in right-to-left text, or one of 4 bytes or
// more). The wide form (64 bits) holds the offset and the length in the
// word and larger indexes. In both, a glyph's x is not stored when it is
// where the pen stands after the glyph before it (x + advance of that
// glyph, added as doubles exactly as unpacking adds them); other x's are
// kept in order in a list of their own. So unpacking gives back every
// number bit for bit. A line whose glyphs fit neither form is kept as
// plain records.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <type_traits>

#include "qw/base/fault.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

namespace {

// The wide word's fields.
constexpr int kAdvanceShift = 16, kAdvanceBits = 9;
constexpr int kOffsetShift = 25, kOffsetBits = 16;
constexpr int kLengthShift = 41, kLengthBits = 8;
constexpr int kStyleShift = 49, kStyleBits = 5;
constexpr int kFaceShift = 54, kFaceBits = 5;
constexpr int kDrawnBit = 59, kSidewaysBit = 60, kRtlBit = 61, kXBit = 62;
constexpr std::int64_t kOffsetBias = std::int64_t{1} << (kOffsetBits - 1);

// The narrow word's fields: the glyph id in the low 16 bits, then these.
constexpr int kNarrowAdvanceShift = 16, kNarrowAdvanceBits = 6;
constexpr int kNarrowStyleShift = 22, kNarrowStyleBits = 2;
constexpr int kNarrowFaceShift = 24, kNarrowFaceBits = 1;
constexpr int kNarrowDrawnBit = 25, kNarrowSidewaysBit = 26, kNarrowRtlBit = 27, kNarrowXBit = 28;
// Set: the offset and length are the next entry of the cluster list.
constexpr int kNarrowClusterBit = 29;
constexpr int kNarrowLengthShift = 30, kNarrowLengthBits = 2;

// Where a word keeps the fields both forms hold (the glyph id is in the low
// 16 bits of both).
struct WordFields {
  int advance_shift, advance_bits, style_shift, style_bits, face_shift, face_bits;
  int drawn_bit, sideways_bit, rtl_bit, x_bit;
};
constexpr WordFields kWideFields{kAdvanceShift, kAdvanceBits, kStyleShift, kStyleBits, kFaceShift,
                                 kFaceBits,     kDrawnBit,    kSidewaysBit, kRtlBit,   kXBit};
constexpr WordFields kNarrowFields{kNarrowAdvanceShift, kNarrowAdvanceBits, kNarrowStyleShift, kNarrowStyleBits,
                                   kNarrowFaceShift,    kNarrowFaceBits,    kNarrowDrawnBit,   kNarrowSidewaysBit,
                                   kNarrowRtlBit,       kNarrowXBit};

constexpr std::uint64_t field(std::uint64_t word, int shift, int bits) {
  return (word >> shift) & ((std::uint64_t{1} << bits) - 1);
}

std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }

// The distinct values of a line's glyphs (advances, styles, faces) in the
// order first met, up to a limit. A value is found again without walking
// the table: the one found last is tried first (a line's glyphs nearly all
// share a style and a face), then a small map from the value's bits. Values
// compare by their bits, so -0 and 0 are two advances.
template <class T>
class DistinctValues {
 public:
  explicit DistinctValues(std::size_t limit) : limit_(limit) { slots_.fill(kNoSlot); }

  // The value's index, added when new; none when the table is full.
  std::optional<std::uint32_t> index(T value) {
    const std::uint64_t key = key_of(value);
    if (last_ < values_.size() && key_of(values_[last_]) == key) return last_;
    return look_up(value, key);
  }
  const std::vector<T>& values() const { return values_; }

 private:
  static constexpr int kSlotBits = 7;
  static constexpr std::uint16_t kNoSlot = 0xFFFF;
  static std::uint64_t key_of(T v) {
    if constexpr (std::is_same_v<T, double>)
      return bits_of(v);
    else
      return v;
  }

  [[gnu::noinline]] std::optional<std::uint32_t> look_up(T value, std::uint64_t key) {
    std::uint16_t& slot = slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
    if (slot != kNoSlot && key_of(values_[slot]) == key) return last_ = slot;
    std::size_t i = 0;
    while (i < values_.size() && key_of(values_[i]) != key) ++i;
    if (i == values_.size()) {
      if (values_.size() >= limit_) return std::nullopt;
      values_.push_back(value);
    }
    slot = static_cast<std::uint16_t>(i);
    return last_ = static_cast<std::uint32_t>(i);
  }

  std::size_t limit_;
  std::vector<T> values_;
  std::uint32_t last_ = 0;
  std::array<std::uint16_t, std::size_t{1} << kSlotBits> slots_;
};

}  // namespace

// One allocation a line: the header, then the arrays `layout` places.
struct alignas(8) LineGlyphs::Block {
  enum class Form : std::uint8_t { kPlain, kWide, kNarrow };

  std::atomic<std::uint32_t> refs{1};
  std::uint32_t count = 0;
  std::uint32_t advances = 0, xs = 0, clusters = 0;
  std::uint8_t styles = 0, faces = 0;
  Form form = Form::kPlain;
  bool shifted = false;

  // Arrays of 8-byte items first (plain records or wide words, the
  // advances, the x's and y's), then the 4-byte ones (narrow words, the
  // listed clusters, the style and face tables).
  std::byte* base() { return reinterpret_cast<std::byte*>(this + 1); }
  const std::byte* base() const { return reinterpret_cast<const std::byte*>(this + 1); }
  std::size_t wide_bytes() const {
    return form == Form::kPlain ? sizeof(PlacedGlyph) : form == Form::kWide ? sizeof(std::uint64_t) : 0;
  }
  const std::uint64_t* words() const { return reinterpret_cast<const std::uint64_t*>(base()); }
  const PlacedGlyph* records() const { return reinterpret_cast<const PlacedGlyph*>(base()); }
  const double* advance_table() const { return reinterpret_cast<const double*>(base() + count * wide_bytes()); }
  const double* x_list() const { return advance_table() + advances; }
  const double* y_list() const { return x_list() + xs; }
  const std::uint32_t* narrow_words() const {
    return reinterpret_cast<const std::uint32_t*>(y_list() + (shifted ? count : 0));
  }
  // Pairs of (offset as a signed 32-bit number, length).
  const std::uint32_t* cluster_list() const { return narrow_words() + (form == Form::kNarrow ? count : 0); }
  const std::uint32_t* style_table() const { return cluster_list() + 2 * clusters; }
  const std::uint32_t* face_table() const { return style_table() + styles; }
  std::size_t bytes() const {
    return sizeof(Block) + count * wide_bytes() + (advances + xs + (shifted ? count : 0)) * sizeof(double) +
           ((form == Form::kNarrow ? count : 0) + 2 * clusters + styles + faces) * sizeof(std::uint32_t);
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
  b->clusters = header.clusters;
  b->styles = header.styles;
  b->faces = header.faces;
  b->form = header.form;
  b->shifted = header.shifted;
  return b;
}

}  // namespace

namespace {

// A line's glyphs in one of the packed forms, with the tables the words
// index into.
struct Packing {
  std::vector<std::uint64_t> wide;
  std::vector<std::uint32_t> narrow;
  std::vector<std::uint32_t> clusters;  // narrow: (offset, length) pairs
  std::vector<double> advances, xs;
  std::vector<std::uint32_t> styles, faces;

  void take_tables(const DistinctValues<double>& a, const DistinctValues<std::uint32_t>& s,
                   const DistinctValues<std::uint32_t>& f) {
    advances = a.values();
    styles = s.values();
    faces = f.values();
  }
  void clear() {
    wide.clear();
    narrow.clear();
    clusters.clear();
    advances.clear();
    xs.clear();
    styles.clear();
    faces.clear();
  }
};

// Whether the glyph's x is listed: it is not where the pen stood.
bool list_x(std::size_t i, const PlacedGlyph& g, double pen) { return i == 0 || bits_of(g.x) != bits_of(pen); }

// The fields both forms hold, at the places `f` gives them, with the
// indexes into the line's tables.
std::uint64_t shared_fields(const PlacedGlyph& g, std::uint32_t advance, std::uint32_t style, std::uint32_t face,
                            bool x_given, const WordFields& f) {
  return std::uint64_t{g.glyph_id} | std::uint64_t{advance} << f.advance_shift | std::uint64_t{style} << f.style_shift |
         std::uint64_t{face} << f.face_shift | std::uint64_t{g.drawn} << f.drawn_bit |
         std::uint64_t{g.sideways} << f.sideways_bit | std::uint64_t{g.rtl} << f.rtl_bit |
         std::uint64_t{x_given} << f.x_bit;
}

bool pack_narrow(std::span<const PlacedGlyph> glyphs, Packing& p) {
  p.narrow.reserve(glyphs.size());
  DistinctValues<double> advances(std::size_t{1} << kNarrowAdvanceBits);
  DistinctValues<std::uint32_t> styles(std::size_t{1} << kNarrowStyleBits), faces(std::size_t{1} << kNarrowFaceBits);
  double pen = 0;
  std::int64_t next_offset = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const PlacedGlyph& g = glyphs[i];
    const std::int64_t offset = g.text_offset;
    const std::uint64_t length = g.text_length;
    const auto a = advances.index(g.advance);
    const auto s = styles.index(static_cast<std::uint32_t>(g.style));
    const auto f = faces.index(static_cast<std::uint32_t>(g.face));
    if (!a || !s || !f || offset < std::numeric_limits<std::int32_t>::min() ||
        offset > std::numeric_limits<std::int32_t>::max())
      return false;
    const bool listed = offset != next_offset || length >= (std::uint64_t{1} << kNarrowLengthBits);
    if (listed) {
      p.clusters.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(offset)));
      p.clusters.push_back(static_cast<std::uint32_t>(length));
    }
    const bool x_given = list_x(i, g, pen);
    if (x_given) p.xs.push_back(g.x);
    p.narrow.push_back(static_cast<std::uint32_t>(shared_fields(g, *a, *s, *f, x_given, kNarrowFields) |
                                                  std::uint64_t{listed} << kNarrowClusterBit |
                                                  (listed ? 0 : length << kNarrowLengthShift)));
    pen = g.x + g.advance;
    next_offset = offset + static_cast<std::int64_t>(length);
  }
  p.take_tables(advances, styles, faces);
  return true;
}

bool pack_wide(std::span<const PlacedGlyph> glyphs, Packing& p) {
  p.wide.reserve(glyphs.size());
  DistinctValues<double> advances(std::size_t{1} << kAdvanceBits);
  DistinctValues<std::uint32_t> styles(std::size_t{1} << kStyleBits), faces(std::size_t{1} << kFaceBits);
  double pen = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const PlacedGlyph& g = glyphs[i];
    const std::int64_t offset = g.text_offset;
    const auto a = advances.index(g.advance);
    const auto s = styles.index(static_cast<std::uint32_t>(g.style));
    const auto f = faces.index(static_cast<std::uint32_t>(g.face));
    if (!a || !s || !f || offset < -kOffsetBias || offset >= kOffsetBias ||
        g.text_length >= (std::uint64_t{1} << kLengthBits))
      return false;
    const bool x_given = list_x(i, g, pen);
    if (x_given) p.xs.push_back(g.x);
    p.wide.push_back(shared_fields(g, *a, *s, *f, x_given, kWideFields) |
                     static_cast<std::uint64_t>(offset + kOffsetBias) << kOffsetShift |
                     std::uint64_t{g.text_length} << kLengthShift);
    pen = g.x + g.advance;
  }
  p.take_tables(advances, styles, faces);
  return true;
}

}  // namespace

LineGlyphs::LineGlyphs(std::vector<PlacedGlyph> glyphs, std::vector<double> y) {
  if (glyphs.empty() && y.empty()) return;
  if (std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0 && !std::signbit(v); })) y.clear();
  if (!y.empty() && y.size() != glyphs.size()) internal_fault("compose: a line's glyph offsets do not match its glyphs");
  if (glyphs.size() > 0xFFFFFFFFu) internal_fault("compose: a line holds too many glyphs");

  // The narrow form where it fits and is the smaller (clusters listed for
  // most glyphs, as in right-to-left text, make it the larger), else the
  // wide one, else plain records.
  using Form = Block::Form;
  Packing p;
  Form form = Form::kPlain;
  if (pack_narrow(glyphs, p) && (p.narrow.size() + p.clusters.size()) * sizeof(std::uint32_t) <
                                    glyphs.size() * sizeof(std::uint64_t))
    form = Form::kNarrow;
  if (form == Form::kPlain) {
    Packing wide;
    if (pack_wide(glyphs, wide)) {
      p = std::move(wide);
      form = Form::kWide;
    } else if (p.narrow.size() == glyphs.size()) {
      // Narrow though larger: better than plain records.
      form = Form::kNarrow;
    }
  }
  if (form == Form::kPlain) p.clear();

  Block header;
  header.count = static_cast<std::uint32_t>(glyphs.size());
  header.form = form;
  header.shifted = !y.empty();
  header.advances = static_cast<std::uint32_t>(p.advances.size());
  header.xs = static_cast<std::uint32_t>(p.xs.size());
  header.clusters = static_cast<std::uint32_t>(p.clusters.size() / 2);
  header.styles = static_cast<std::uint8_t>(p.styles.size());
  header.faces = static_cast<std::uint8_t>(p.faces.size());
  Block* b = make_block(header);
  std::byte* at = b->base();
  auto put = [&](const void* data, std::size_t bytes) {
    if (bytes) std::memcpy(at, data, bytes);
    at += bytes;
  };
  if (form == Form::kPlain) put(glyphs.data(), glyphs.size() * sizeof(PlacedGlyph));
  put(p.wide.data(), p.wide.size() * sizeof(std::uint64_t));
  put(p.advances.data(), p.advances.size() * sizeof(double));
  put(p.xs.data(), p.xs.size() * sizeof(double));
  put(y.data(), y.size() * sizeof(double));
  put(p.narrow.data(), p.narrow.size() * sizeof(std::uint32_t));
  put(p.clusters.data(), p.clusters.size() * sizeof(std::uint32_t));
  put(p.styles.data(), p.styles.size() * sizeof(std::uint32_t));
  put(p.faces.data(), p.faces.size() * sizeof(std::uint32_t));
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

bool LineGlyphs::packed() const { return b_ && b_->form != Block::Form::kPlain; }

namespace {

// Unpacks the words of a line; `cluster(word, glyph)` sets the glyph's text
// offset and length, which the forms keep in their own ways.
template <class Word, class Cluster>
void unpack_words(const LineGlyphs::Block& b, const Word* words, const WordFields& f, Cluster cluster,
                  std::vector<PlacedGlyph>& out) {
  const double* advances = b.advance_table();
  const double* xs = b.x_list();
  const std::uint32_t* styles = b.style_table();
  const std::uint32_t* faces = b.face_table();
  double pen = 0;
  for (std::uint32_t i = 0; i < b.count; ++i) {
    const std::uint64_t w = words[i];
    PlacedGlyph& g = out[i];
    g.x = field(w, f.x_bit, 1) ? *xs++ : pen;
    g.advance = advances[field(w, f.advance_shift, f.advance_bits)];
    cluster(w, g);
    g.glyph_id = field(w, 0, 16);
    g.style = styles[field(w, f.style_shift, f.style_bits)];
    g.face = faces[field(w, f.face_shift, f.face_bits)];
    g.drawn = field(w, f.drawn_bit, 1) != 0;
    g.sideways = field(w, f.sideways_bit, 1) != 0;
    g.rtl = field(w, f.rtl_bit, 1) != 0;
    pen = g.x + g.advance;
  }
}

void unpack_wide(const LineGlyphs::Block& b, std::vector<PlacedGlyph>& out) {
  unpack_words(
      b, b.words(), kWideFields,
      [](std::uint64_t w, PlacedGlyph& g) {
        g.text_offset = static_cast<std::int64_t>(field(w, kOffsetShift, kOffsetBits)) - kOffsetBias;
        g.text_length = field(w, kLengthShift, kLengthBits);
      },
      out);
}

void unpack_narrow(const LineGlyphs::Block& b, std::vector<PlacedGlyph>& out) {
  const std::uint32_t* clusters = b.cluster_list();
  std::int64_t next_offset = 0;
  unpack_words(
      b, b.narrow_words(), kNarrowFields,
      [&](std::uint64_t w, PlacedGlyph& g) {
        std::int64_t offset = next_offset;
        std::uint64_t length = field(w, kNarrowLengthShift, kNarrowLengthBits);
        if (field(w, kNarrowClusterBit, 1)) {
          offset = static_cast<std::int32_t>(clusters[0]);
          length = clusters[1];
          clusters += 2;
        }
        g.text_offset = offset;
        g.text_length = length;
        next_offset = offset + static_cast<std::int64_t>(length);
      },
      out);
}

}  // namespace

void LineGlyphs::unpack_into(std::vector<PlacedGlyph>& out) const {
  out.clear();
  if (!b_) return;
  const Block& b = *b_;
  switch (b.form) {
    case Block::Form::kPlain:
      out.assign(b.records(), b.records() + b.count);
      return;
    case Block::Form::kWide:
      out.resize(b.count);
      unpack_wide(b, out);
      return;
    case Block::Form::kNarrow:
      out.resize(b.count);
      unpack_narrow(b, out);
      return;
  }
}

UnpackedGlyphs LineGlyphs::unpack() const {
  UnpackedGlyphs out;
  unpack_into(out.glyphs_);
  out.from_ = *this;
  return out;
}

namespace {

// Two blocks of the same bytes unpack to the same glyphs bit for bit: a
// line set again as it was compares without unpacking.
bool same_bytes(const LineGlyphs::Block& a, const LineGlyphs::Block& b) {
  if (a.count != b.count || a.advances != b.advances || a.xs != b.xs || a.clusters != b.clusters ||
      a.styles != b.styles || a.faces != b.faces || a.form != b.form || a.shifted != b.shifted)
    return false;
  return std::memcmp(a.base(), b.base(), a.bytes() - sizeof(LineGlyphs::Block)) == 0;
}

}  // namespace

bool LineGlyphs::operator==(const LineGlyphs& o) const {
  if (b_ == o.b_) return true;
  if (size() != o.size()) return false;
  // (Equal bytes holding a NaN compare equal here, which nothing sets.)
  if (b_ && o.b_ && same_bytes(*b_, *o.b_)) return true;
  const UnpackedGlyphs a = unpack(), b = o.unpack();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]) || y(i) != o.y(i)) return false;
  return true;
}

}  // namespace qw::compose
