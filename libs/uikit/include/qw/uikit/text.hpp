#pragma once
// Text for the interface: UTF-8 lines laid out with the bidi algorithm,
// shaped with HarfBuzz through a chain of fallback faces, wrapped at line
// breaks and elided with "…", and rasterised into a growing glyph atlas.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::uikit {

// One glyph placed on a line: its pen origin (x along the line, y the
// baseline offset, both in pixels) and the logical codepoint index it came
// from (the start of its HarfBuzz cluster).
struct PlacedGlyph {
  int face = 0;
  std::uint32_t glyph = 0;
  float x = 0;
  float y = 0;
  std::uint32_t cluster = 0;
};

struct TextLine {
  std::vector<PlacedGlyph> glyphs;  // visual order, left to right
  // Codepoint indices (into the job's text) in the order they are shown,
  // left to right; a line shown with "…" lists the ellipsis as -1.
  std::vector<int> visual_to_logical;
  float width = 0;
  float top = 0;  // distance from the layout's top to the line's top
  float baseline = 0;  // distance from the line's top to its baseline
};

// A text layout request: which family (a fallback chain of faces), how
// large, and how the text is fitted.
struct LayoutJob {
  std::string text;
  std::string family;
  float size_px = 14;
  float wrap_width = 0;  // 0: no wrapping
  int max_lines = 0;     // 0: no limit
  bool elide = false;    // the last shown line ends in "…" when text is cut
  bool break_anywhere = false;  // wrap between any two characters, not only where words end
  // Keep the spaces that end a line in its width (a piece of a longer line).
  bool keep_trailing_space = false;
};

struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0;
  float height = 0;
  bool elided = false;
  std::vector<char32_t> missing;  // codepoints no face of the chain has
};

// An 8-bit coverage bitmap of one glyph with its bearing from the origin.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> coverage;
};

// How a face sits on a line it shares with the family's other faces: its
// glyphs are moved down by this fraction of the text size from the line's
// baseline (the first face of the family sets the baseline).
struct FaceTweak {
  float baseline_shift = 0;
  bool operator==(const FaceTweak&) const = default;
};

class FontLibrary {
 public:
  static Res<std::shared_ptr<FontLibrary>> create();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Loads one face file (and face index within a collection).
  Res<int> add_face(const std::string& path, int index = 0);
  // Loads a face from font bytes in memory, which must stay as they are
  // while the library lives: `keep` holds them (nothing for bytes compiled
  // into the program). The same bytes, index and tweak give the face loaded
  // before, so a set-up that runs again loads nothing twice.
  Res<int> add_face_data(std::span<const std::uint8_t> bytes, int index = 0, std::shared_ptr<const void> keep = {},
                         FaceTweak tweak = {});
  std::size_t face_count() const;
  // A family is an ordered chain of faces: each character is shown in the
  // first face that has it.
  Status add_family(const std::string& name, const std::vector<int>& chain);
  // Replaces every family at once, in the order given; the default becomes
  // `default_family`. Nothing changes when a chain is empty or names a face
  // that is not loaded.
  Status replace_families(const std::vector<std::pair<std::string, std::vector<int>>>& families,
                          const std::string& default_family);
  // The faces of a family's chain, in order; empty for an unknown name.
  std::vector<int> family_chain(const std::string& name) const;
  // Changes whenever a family changes, so laid-out text can be dropped.
  std::uint64_t generation() const;

  Res<TextLayout> layout(const LayoutJob& job);
  Res<GlyphBitmap> rasterize(int face, float size_px, std::uint32_t glyph);
  // The face's PostScript or family name, for messages and tests.
  std::string face_name(int face) const;

  struct Impl;

 private:
  FontLibrary();
  std::unique_ptr<Impl> impl_;
};

// A family of the system's installed Noto and DejaVu faces covering Latin,
// Greek, Cyrillic, Arabic, Hebrew and CJK, registered as "ui".
Status add_default_ui_family(FontLibrary& fonts);

// Whether the text holds a character of a right-to-left script (its
// bidirectional class is R or AL), so that it needs shaping and ordering for
// display rather than the toolkit's own left-to-right drawing.
bool holds_right_to_left(std::string_view text);

// Where a glyph lies in the atlas, as texture coordinates and a pixel box
// relative to the pen origin.
struct AtlasEntry {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
};

// A dynamic RGBA atlas (white with coverage in alpha) filled glyph by glyph
// on shelves. It records the rectangle changed since the last upload so
// only that part is sent to the graphics card; when full it starts over,
// twice as large up to 4096 pixels a side (`generation` grows), and the
// caller draws again.
class GlyphAtlas {
 public:
  explicit GlyphAtlas(int width = 1024, int height = 1024);
  Res<AtlasEntry> find_or_add(FontLibrary& fonts, int face, float size_px, std::uint32_t glyph);
  int width() const { return width_; }
  int height() const { return height_; }
  // One byte of coverage a pixel, rows top to bottom.
  const std::vector<std::uint8_t>& coverage() const { return coverage_; }
  std::uint64_t generation() const { return generation_; }
  std::size_t glyph_count() const { return entries_.size(); }
  struct Dirty {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  };
  // The changed rectangle since the last call, then clears it.
  Dirty take_dirty();

 private:
  void reset();
  int width_, height_;
  std::vector<std::uint8_t> coverage_;
  // Looked up for every glyph of every text each frame draws: by hash.
  using Key = std::tuple<int, int, std::uint32_t>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      std::uint64_t h = static_cast<std::uint32_t>(std::get<0>(k));
      h = (h * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint32_t>(std::get<1>(k));
      h = (h * 0x9E3779B97F4A7C15ull) ^ std::get<2>(k);
      h *= 0x9E3779B97F4A7C15ull;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };
  std::unordered_map<Key, AtlasEntry, KeyHash> entries_;
  int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
  Dirty dirty_{0, 0, 0, 0};
  std::uint64_t generation_ = 0;
};

// Decodes UTF-8 to codepoints; malformed bytes become U+FFFD.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

}  // namespace qw::uikit
