#pragma once
// The one place that runs the text shaping engine (HarfBuzz). Text set in
// one face becomes EngineGlyph records: glyph ids, clusters (byte offsets
// into the given text) and positions in the face's design units. Font
// fallback, features, point sizes and spacing belong to the callers.
//
// None of the entry points fails; at worst a run gives no glyphs. Glyphs
// come back in logical order: runs in text order, and inside a
// right-to-left run clusters ascending while a cluster's own glyphs keep
// the engine's order.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw::fonts {
class FontFace;
}

namespace qw::compose {

// One OpenType feature setting, passed to the engine unchanged. Every
// setting the shaping layers make covers the whole text.
struct Feature {
  std::uint32_t tag = 0;    // four letters, first highest
  std::uint32_t value = 1;  // 0 off, 1 on, higher values pick an alternate
  std::uint32_t start = 0;
  std::uint32_t end = 0xFFFFFFFFu;
  bool operator==(const Feature&) const = default;
};

// "liga" → the feature tag.
constexpr std::uint32_t feature_tag(std::string_view four) {
  std::uint32_t t = 0;
  for (std::size_t i = 0; i < 4; ++i) t = (t << 8) | (i < four.size() ? static_cast<unsigned char>(four[i]) : ' ');
  return t;
}

// Text around the shaped text, given to the engine as context only.
struct EngineRunContext {
  std::string_view pre_context;
  std::string_view post_context;
  std::optional<std::string_view> language;
};

struct EngineGlyph {
  std::uint64_t cluster = 0;  // byte offset into the given text of the cluster's first character
  std::uint32_t glyph_id = 0;
  std::int32_t x_advance = 0;
  std::int32_t y_advance = 0;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
  bool tatweel_safe = false;
  std::uint8_t rtl = 0;  // 1 when shaped in a right-to-left run
  bool operator==(const EngineGlyph&) const = default;
};

// Horizontal shaping, split into runs of one direction and one script.
// With `all_caps` every character is shaped as its uppercase form while
// clusters keep referring to the unchanged text.
std::vector<EngineGlyph> shape_with_engine(const fonts::FontFace& face, std::string_view text,
                                           std::span<const Feature> features, bool all_caps,
                                           const EngineRunContext& context);
std::vector<EngineGlyph> shape_with_engine_plain(const fonts::FontFace& face, std::string_view text,
                                                 std::span<const Feature> features,
                                                 const EngineRunContext& context);
// Top-to-bottom shaping of the whole text as one buffer; offsets are placed
// relative to each glyph's vertical origin.
std::vector<EngineGlyph> shape_vertical_with_engine(const fonts::FontFace& face, std::string_view text,
                                                    std::span<const Feature> features, bool all_caps,
                                                    const EngineRunContext& context);

// Where a glyph's vertical origin lies, in font units from its horizontal
// origin (y up): the VORG value or the vertical metrics, else half the
// advance across and the top of the ideographic em box.
std::pair<std::int32_t, std::int32_t> vertical_origin(const fonts::FontFace& face, std::uint32_t glyph);

// The character shaped in place of `c` when all capitals are asked for.
char32_t all_caps_char(char32_t c);

}  // namespace qw::compose
