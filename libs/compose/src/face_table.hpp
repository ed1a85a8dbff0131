#pragma once
// The faces a composition's glyphs are drawn in, and the glyph record the
// line setter works on before a line is packed.
//
// A composition keeps one FaceTable. Glyphs in work name a face by its id
// in the table's list of distinct faces and keep their scale apart, so that
// warichu and ruby can still rescale them; packing a line turns each
// (face, scale) into an entry of the table that PlacedGlyph::face indexes.
// The table holds the one handle of each face, so no glyph copies a
// reference count.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// A glyph while its line is being set.
struct SetGlyph {
  std::optional<TateChuYoko> group;
  std::uint32_t face = 0;  // id in the FaceTable's distinct faces
  double x = 0;
  double y = 0;
  double advance = 0;
  double scale_x = 0;  // points per font unit
  double scale_y = 0;
  std::uint64_t text_start = 0;
  std::uint64_t text_length = 0;
  std::uint32_t glyph_id = 0;
  std::uint32_t style = 0;
  bool drawn = true;
  bool sideways = false;
  bool rtl = false;
  bool operator==(const SetGlyph&) const = default;
};

class FaceTable {
 public:
  FaceTable();
  // Continues an earlier composition's table: its entries keep their
  // indexes, so lines taken over from it stay valid.
  explicit FaceTable(std::vector<GlyphFace> entries);

  // The id of a distinct face (none is a face too).
  std::uint32_t face_id(const FaceRef& face);
  const FaceRef& face(std::uint32_t id) const;
  // The entry of a face id at a scale, added when new.
  std::uint32_t entry(std::uint32_t face_id, double scale_x, double scale_y);

  std::span<const GlyphFace> entries() const { return entries_; }
  std::vector<GlyphFace> take() { return std::move(entries_); }

 private:
  struct Key {
    std::uint32_t face = 0;
    std::uint64_t scale_x = 0, scale_y = 0;  // the doubles' bits: entries differ by any bit
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };

  std::vector<FaceRef> faces_;
  std::unordered_map<const fonts::FontFace*, std::uint32_t> face_ids_;
  std::vector<GlyphFace> entries_;
  std::unordered_map<Key, std::uint32_t, KeyHash> entry_ids_;
  // Runs of glyphs share a face and a scale: the last answers first.
  std::uint32_t last_face_ = 0;
  std::optional<std::pair<Key, std::uint32_t>> last_entry_;
};

// Turns the glyphs in work into the line's packed glyphs (exactly as many
// as there are) and its groups. A field past its packed limit is a broken
// invariant.
void pack_glyphs(std::span<const SetGlyph> glyphs, FaceTable& faces, ComposedLine& line);

}  // namespace qw::compose
