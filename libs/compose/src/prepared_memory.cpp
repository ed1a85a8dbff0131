#include "prepared_memory.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

namespace qw::compose {

namespace {

#if defined(__GLIBCXX__) && defined(__x86_64__)
// Every field of a record is kept by its kind or by its base; one added to
// the record must be compared here too (and kept by the kind if characters
// of one run differ in it).
static_assert(sizeof(ShapedGlyph) == 296, "a new ShapedGlyph field must be compared by same_record_but_positions");
#endif

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Equal in every field but the text and bidi positions, doubles by their
// bits (a -0 is not taken for a 0).
bool same_record_but_positions(const ShapedGlyph& a, const ShapedGlyph& b) {
  if (a.tcy.has_value() != b.tcy.has_value()) return false;
  if (a.tcy && !(same_bits(a.tcy->dy, b.tcy->dy) && same_bits(a.tcy->dx, b.tcy->dx) && same_bits(a.tcy->em, b.tcy->em)))
    return false;
  return a.face == b.face && a.cluster_len == b.cluster_len && a.source_char == b.source_char &&
         a.display_char == b.display_char && a.glyph_id == b.glyph_id && a.style == b.style &&
         same_bits(a.advance, b.advance) && same_bits(a.x_offset, b.x_offset) && same_bits(a.y_offset, b.y_offset) &&
         same_bits(a.x_scale, b.x_scale) && same_bits(a.y_scale, b.y_scale) && same_bits(a.size, b.size) &&
         same_bits(a.baseline_shift, b.baseline_shift) && same_bits(a.ascent, b.ascent) &&
         same_bits(a.first_baseline_ascent, b.first_baseline_ascent) && same_bits(a.typo_ascent, b.typo_ascent) &&
         same_bits(a.descent, b.descent) && same_bits(a.leading, b.leading) && same_bits(a.cap_height, b.cap_height) &&
         same_bits(a.x_height, b.x_height) && same_bits(a.space_width, b.space_width) && same_bits(a.hang, b.hang) &&
         same_bits(a.tcy_x_offset, b.tcy_x_offset) && same_bits(a.tcy_y_offset, b.tcy_y_offset) &&
         a.bidi_level == b.bidi_level && a.language == b.language && a.leading_model == b.leading_model &&
         a.character_alignment == b.character_alignment && a.character_direction == b.character_direction &&
         a.no_break == b.no_break && a.jidori == b.jidori &&
         a.ideographic_space_is_space == b.ideographic_space_is_space && a.allow_kashidas == b.allow_kashidas &&
         a.generated == b.generated && a.rtl == b.rtl && a.tatweel_safe == b.tatweel_safe && a.upright == b.upright &&
         a.break_after == b.break_after;
}

// A record's positions as differences: its text offset from the end of
// the record before (the paragraph's start for the first), its bidi start
// from the bidi end before, its bidi end from its start.
struct RelativePositions {
  std::uint64_t cluster_start = 0, bidi_start = 0, bidi_end = 0;
  bool operator==(const RelativePositions&) const = default;
};

// The paragraph's records as the pack numbers them: each by its place,
// with its positions as differences. The records are not copied to be
// compared: a copy takes a count of the face shared by every thread.
struct RelativeRecords {
  std::span<const ShapedGlyph> chars;
  std::vector<RelativePositions> positions;
};

struct RecordHash {
  const RelativeRecords* records;
  std::size_t operator()(std::size_t i) const noexcept {
    const ShapedGlyph* c = &records->chars[i];
    std::size_t h = std::hash<const void*>{}(c->face.get());
    auto mix = [&](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(c->glyph_id);
    mix(c->source_char);
    mix(c->style);
    mix(std::bit_cast<std::uint64_t>(c->advance));
    mix(records->positions[i].cluster_start);
    mix(c->cluster_len);
    mix(static_cast<std::uint64_t>(c->break_after));
    return h;
  }
};

// The kind's own fields of a record, and the record with them cleared (its
// base).
PackedKind kind_of(const ShapedGlyph& c, const RelativePositions& at) {
  return PackedKind{.cluster_start = at.cluster_start,
                    .cluster_len = c.cluster_len,
                    .bidi_start = at.bidi_start,
                    .bidi_end = at.bidi_end,
                    .advance = c.advance,
                    .x_offset = c.x_offset,
                    .y_offset = c.y_offset,
                    .hang = c.hang,
                    .source_char = c.source_char,
                    .display_char = c.display_char,
                    .glyph_id = c.glyph_id,
                    .break_after = c.break_after};
}
ShapedGlyph base_of(const ShapedGlyph& c) {
  ShapedGlyph b = c;
  b.cluster_start = b.cluster_len = b.bidi_start = b.bidi_end = 0;
  b.advance = b.x_offset = b.y_offset = b.hang = 0;
  b.source_char = b.display_char = 0;
  b.glyph_id = 0;
  b.break_after = BreakAfter::kByRules;
  return b;
}

// The number of the paragraph's base equal to `base`, added when new. A
// paragraph's records share one base or a few: the last found and a few
// before it are compared, and a base not among them is kept again (an
// equal base twice costs only its room).
constexpr std::size_t kBasesCompared = 8;
std::optional<std::uint16_t> base_number(std::vector<ShapedGlyph>& bases, const ShapedGlyph& base,
                                         std::uint16_t& last) {
  if (last < bases.size() && same_record_but_positions(bases[last], base)) return last;
  const std::size_t from = bases.size() > kBasesCompared ? bases.size() - kBasesCompared : 0;
  for (std::size_t i = bases.size(); i-- > from;)
    if (same_record_but_positions(bases[i], base)) return last = static_cast<std::uint16_t>(i);
  if (bases.size() > UINT16_MAX) return std::nullopt;
  bases.push_back(base);
  return last = static_cast<std::uint16_t>(bases.size() - 1);
}

struct RecordEqual {
  const RelativeRecords* records;
  bool operator()(std::size_t a, std::size_t b) const noexcept {
    return records->positions[a] == records->positions[b] &&
           same_record_but_positions(records->chars[a], records->chars[b]);
  }
};

}  // namespace

PackedParagraphRef pack_paragraph(const PreparedParagraph& prepared, std::uint64_t start, std::uint64_t length,
                                  const ListCounts& counter_before, const ListCounts& counter_after,
                                  std::span<const GlyphStyle> styles) {
  if (prepared.drop_cap || prepared.drop_cap_length != 0 || prepared.points.size() != prepared.chars.size())
    return nullptr;
  auto out = std::make_shared<PackedParagraph>();
  out->order.reserve(prepared.chars.size());
  RelativeRecords records{prepared.chars, {}};
  records.positions.reserve(prepared.chars.size());
  std::uint64_t text_end = start, bidi_end = 0;
  for (const ShapedGlyph& c : prepared.chars) {
    records.positions.push_back({c.cluster_start - text_end, c.bidi_start - bidi_end, c.bidi_end - c.bidi_start});
    text_end = c.cluster_start + c.cluster_len;
    bidi_end = c.bidi_end;
  }
  std::unordered_map<std::size_t, std::uint16_t, RecordHash, RecordEqual> kinds(0, RecordHash{&records},
                                                                                RecordEqual{&records});
  // The kind a record of the same glyph number took last, by the first
  // record of that kind: most records repeat one met a few characters
  // before and are found equal to it without being hashed.
  struct Recent {
    std::size_t first = SIZE_MAX;
    std::uint16_t kind = 0;
  };
  std::array<Recent, 64> recent{};
  const RecordEqual equal{&records};
  std::uint16_t last_base = 0;
  for (std::size_t i = 0; i < prepared.chars.size(); ++i) {
    Recent& seen = recent[prepared.chars[i].glyph_id % recent.size()];
    if (seen.first != SIZE_MAX && equal(seen.first, i)) {
      out->order.push_back(seen.kind);
      continue;
    }
    auto [it, added] = kinds.try_emplace(i, static_cast<std::uint16_t>(kinds.size()));
    if (added) {
      if (kinds.size() > UINT16_MAX) return nullptr;
      const std::optional<std::uint16_t> base = base_number(out->bases, base_of(prepared.chars[i]), last_base);
      if (!base) return nullptr;
      PackedKind& kind = out->kinds.emplace_back(kind_of(prepared.chars[i], records.positions[i]));
      kind.base = *base;
    }
    out->order.push_back(it->second);
    seen = Recent{it->first, it->second};
  }
  std::vector<std::uint32_t> used;
  for (const ShapedGlyph& b : out->bases) used.push_back(b.style);
  if (prepared.first_style) used.push_back(*prepared.first_style);
  if (prepared.last_style) used.push_back(*prepared.last_style);
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  for (std::uint32_t s : used) {
    if (s >= styles.size()) return nullptr;
    out->styles.emplace_back(s, styles[s]);
  }
  out->points = prepared.points;
  out->length = length;
  out->end_leading = prepared.end_leading;
  out->cap_height = prepared.cap_height;
  out->empty_metrics = prepared.empty_metrics;
  out->grid_increment = prepared.grid_increment;
  out->settings = prepared.settings;
  out->first_style = prepared.first_style;
  out->last_style = prepared.last_style;
  out->counter_before = counter_before;
  out->counter_after = counter_after;
  // Grown a record at a time; trimmed so that what the memory's limit
  // counts is what the pack holds.
  out->bases.shrink_to_fit();
  out->kinds.shrink_to_fit();
  out->styles.shrink_to_fit();
  out->bytes = sizeof(PackedParagraph) + out->bases.size() * sizeof(ShapedGlyph) +
               out->kinds.size() * sizeof(PackedKind) + out->order.size() * sizeof(std::uint16_t) + out->points.size() +
               out->styles.size() * sizeof(std::pair<std::uint32_t, GlyphStyle>);
  return out;
}

bool same_styles(const PackedParagraph& packed, std::span<const GlyphStyle> styles) {
  for (const auto& [s, style] : packed.styles)
    if (s >= styles.size() || !(styles[s] == style)) return false;
  return true;
}

PreparedParagraph unpack_paragraph(const PackedParagraph& packed, std::uint64_t start, doc::ResolvedParagraph attrs) {
  PreparedParagraph out;
  out.attrs = std::move(attrs);
  out.end_leading = packed.end_leading;
  out.cap_height = packed.cap_height;
  out.empty_metrics = packed.empty_metrics;
  out.grid_increment = packed.grid_increment;
  out.settings = packed.settings;
  out.first_style = packed.first_style;
  out.last_style = packed.last_style;
  out.points = packed.points;
  out.chars.reserve(packed.order.size());
  std::uint64_t text_end = start, bidi_end = 0;
  for (std::uint16_t k : packed.order) {
    const PackedKind& kind = packed.kinds[k];
    ShapedGlyph& c = out.chars.emplace_back(packed.bases[kind.base]);
    c.cluster_len = kind.cluster_len;
    c.advance = kind.advance;
    c.x_offset = kind.x_offset;
    c.y_offset = kind.y_offset;
    c.hang = kind.hang;
    c.source_char = kind.source_char;
    c.display_char = kind.display_char;
    c.glyph_id = kind.glyph_id;
    c.break_after = kind.break_after;
    c.cluster_start = kind.cluster_start + text_end;
    c.bidi_start = kind.bidi_start + bidi_end;
    c.bidi_end = kind.bidi_end + c.bidi_start;
    text_end = c.cluster_start + c.cluster_len;
    bidi_end = c.bidi_end;
  }
  return out;
}

PackedParagraphRef PreparedMemory::find(std::size_t paragraph) const {
  auto it = std::lower_bound(paragraphs.begin(), paragraphs.end(), paragraph,
                             [](const auto& e, std::size_t p) { return e.first < p; });
  return it != paragraphs.end() && it->first == paragraph ? it->second : nullptr;
}

std::shared_ptr<const PreparedMemory> make_prepared_memory(
    std::vector<std::pair<std::size_t, PackedParagraphRef>> paragraphs, std::size_t near, std::size_t taken) {
  auto out = std::make_shared<PreparedMemory>();
  out->taken = taken;
  std::size_t bytes = 0;
  for (const auto& e : paragraphs) bytes += e.second->bytes;
  if (bytes > kPreparedMemoryLimit) {
    // The paragraphs nearest to where the story was edited are the likeliest
    // to be broken again by the next edit.
    std::vector<std::size_t> by_distance(paragraphs.size());
    for (std::size_t i = 0; i < by_distance.size(); ++i) by_distance[i] = i;
    auto distance = [&](std::size_t i) {
      const std::size_t p = paragraphs[i].first;
      return p > near ? p - near : near - p;
    };
    std::stable_sort(by_distance.begin(), by_distance.end(),
                     [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
    std::vector<bool> keep(paragraphs.size(), false);
    bytes = 0;
    for (std::size_t i : by_distance) {
      if (bytes + paragraphs[i].second->bytes > kPreparedMemoryLimit) break;
      bytes += paragraphs[i].second->bytes;
      keep[i] = true;
    }
    std::size_t w = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
      if (keep[i]) paragraphs[w++] = std::move(paragraphs[i]);
    paragraphs.resize(w);
  }
  out->paragraphs = std::move(paragraphs);
  out->bytes = bytes;
  return out;
}

}  // namespace qw::compose
