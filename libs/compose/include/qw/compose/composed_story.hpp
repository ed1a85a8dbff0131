#pragma once
// The result model of composition: a story laid out through its chain of
// text frames. A ComposedStory is immutable once built and shared by
// everything that reads it (the composition cache, drawing, export, carets,
// commands); nested results of notes and table cells are shared the same way.
//
// Coordinates are points in a frame's own path space, y growing downwards;
// text offsets are byte offsets into the story's UTF-8 text.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/shared.hpp"
#include "qw/compose/shaped_char.hpp"
#include "qw/doc/item.hpp"

namespace qw::compose {

struct ComposedStory;
// Placed tables and placed notes are made by the table composer and the
// note placement.
struct PlacedTable;
struct PlacedNote;

// Shared parts of a composition compare by what they hold, so that two
// compositions of one story, each with records of its own, compare equal.
template <class T>
bool same_record(const Rc<T>& a, const Rc<T>& b) {
  return a == b || (a && b && *a == *b);
}
template <class T>
bool same_records(const std::vector<Rc<T>>& a, const std::vector<Rc<T>>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Rc<T>& x, const Rc<T>& y) { return same_record(x, y); });
}

// A tate-chu-yoko group: glyphs turned as one in a vertical line.
struct TateChuYoko {
  double offset = 0;     // along the line, added to the glyph's x: to the centre of the group's em
  double extent = 0;     // across the line: the glyph's place from the centre of the column
  double font_size = 0;  // the em box centre is taken from it
  bool operator==(const TateChuYoko&) const = default;
};

// A face as glyphs are drawn in it: the face and its scale from font units
// to points. A composition keeps one table of them (ComposedStory::faces)
// and each glyph names its entry, so that glyphs carry no face handle of
// their own.
struct GlyphFace {
  FaceRef face;        // none for glyphs shaped without a face
  double scale_x = 0;  // points per font unit
  double scale_y = 0;
  bool operator==(const GlyphFace&) const = default;
};

// The limits of a glyph's packed fields. Offsets (from the glyph's line),
// cluster lengths, glyph ids (16 bits in a font) and table sizes past them
// cannot be composed.
inline constexpr std::int64_t kMaxGlyphTextOffset = (std::int64_t{1} << 39) - 1;
inline constexpr std::uint64_t kMaxGlyphTextLength = (std::uint64_t{1} << 24) - 1;
inline constexpr std::uint64_t kMaxGlyphId = 0xFFFF;
inline constexpr std::uint64_t kMaxGlyphStyle = (std::uint64_t{1} << 22) - 1;
inline constexpr std::uint64_t kMaxGlyphFace = (std::uint64_t{1} << 22) - 1;

// One set glyph in 32 bytes: a composed book holds one per character.
// Its face and scale are an entry of the composition's face table, its
// tate-chu-yoko group (if any) is in the line's `groups`, and its baseline
// offset (y) in the line's glyphs (`glyph_y`): nearly every glyph sits on
// the line's baseline. Its text offset counts from the line's start, so a
// line moved by an edit before it keeps its glyphs as they are; readers
// take the story offset from `glyph_text_start`.
struct PlacedGlyph {
  double x = 0;        // origin in frame coordinates
  double advance = 0;  // as set, after tracking, kerning and justification
  std::int64_t text_offset : 40 = 0;   // from the line's start
  std::uint64_t text_length : 24 = 0;  // 0 for glyphs that carry no text
  std::uint64_t glyph_id : 16 = 0;
  std::uint64_t style : 22 = 0;  // index into ComposedStory::styles
  std::uint64_t face : 22 = 0;   // index into ComposedStory::faces
  bool drawn : 1 = true;
  bool sideways : 1 = false;
  bool rtl : 1 = false;
  bool operator==(const PlacedGlyph&) const = default;
};
static_assert(sizeof(PlacedGlyph) == 32);

class UnpackedGlyphs;

// The glyphs of a composed line, in order of placement, with their
// baseline offsets from the line's baseline (positive downwards), kept
// only when some glyph of the line is shifted. Immutable once made and
// shared: a composition made after an edit takes the glyphs of the lines it
// did not set again over from the earlier one without copying them.
// Compares by value.
//
// The glyphs are held packed (a book holds one per character), so they are
// read as plain records through `unpack`, which gives every glyph exactly as
// it was set.
class LineGlyphs {
 public:
  LineGlyphs() = default;
  // `y` is empty (all glyphs on the baseline) or one offset per glyph; an
  // all-zero `y` is dropped.
  explicit LineGlyphs(std::vector<PlacedGlyph> glyphs, std::vector<double> y = {});
  LineGlyphs(const LineGlyphs& o);
  LineGlyphs(LineGlyphs&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
  LineGlyphs& operator=(const LineGlyphs& o);
  LineGlyphs& operator=(LineGlyphs&& o) noexcept {
    std::swap(b_, o.b_);
    return *this;
  }
  ~LineGlyphs();

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // The glyphs as plain records, in order.
  UnpackedGlyphs unpack() const;
  void unpack_into(std::vector<PlacedGlyph>& out) const;

  // The baseline offset of the glyph at `i`.
  double y(std::size_t i) const;
  // Some glyph is off the baseline.
  bool shifted() const;
  // Both hold the same glyph storage (taken over, not set again).
  bool shares(const LineGlyphs& o) const { return b_ == o.b_; }

  // What the storage takes, and whether it is packed (lines whose glyphs
  // do not fit the packed fields keep plain records).
  std::size_t held_bytes() const;
  bool packed() const;

  bool operator==(const LineGlyphs& o) const;

  struct Block;

 private:
  Block* b_ = nullptr;  // shared, counted
};

// A line's glyphs unpacked for reading: plain records in order of
// placement that stay valid while this is held, with their baseline
// offsets. Reads like a vector.
class UnpackedGlyphs {
 public:
  UnpackedGlyphs() = default;

  std::size_t size() const { return glyphs_.size(); }
  bool empty() const { return glyphs_.empty(); }
  const PlacedGlyph* data() const { return glyphs_.data(); }
  const PlacedGlyph* begin() const { return data(); }
  const PlacedGlyph* end() const { return data() + size(); }
  const PlacedGlyph& operator[](std::size_t i) const { return glyphs_[i]; }
  const PlacedGlyph& front() const { return glyphs_.front(); }
  const PlacedGlyph& back() const { return glyphs_.back(); }
  operator std::span<const PlacedGlyph>() const { return glyphs_; }
  std::span<const PlacedGlyph> span() const { return glyphs_; }

  // The baseline offset of the glyph at `i`, and of a glyph held here (an
  // element of these glyphs, not a copy).
  double y(std::size_t i) const { return from_.y(i); }
  double y(const PlacedGlyph& g) const {
    return from_.shifted() ? from_.y(static_cast<std::size_t>(&g - glyphs_.data())) : 0.0;
  }

 private:
  friend class LineGlyphs;
  std::vector<PlacedGlyph> glyphs_;
  LineGlyphs from_;
};

// The tate-chu-yoko group of the line's glyph at `glyph`.
struct GlyphGroup {
  std::uint32_t glyph = 0;
  TateChuYoko group;
  bool operator==(const GlyphGroup&) const = default;
};

struct DropCapArea {
  Box rect;                     // x0, y0 (top), x1, y1 (bottom)
  std::uint64_t end_offset = 0;  // where the drop-cap characters end
  double baseline = 0;
  bool operator==(const DropCapArea&) const = default;
};

struct ComposedLine {
  std::optional<DropCapArea> drop_cap;
  LineGlyphs glyphs;
  std::vector<GlyphGroup> groups;  // by glyph index, ascending
  double baseline = 0;
  double x0 = 0, x1 = 0;  // the measure the line was set in
  double ascent = 0, descent = 0;
  double leading = 0;
  std::uint64_t start = 0, end = 0;  // text range
  std::uint64_t paragraph = 0;
  double end_x = 0;  // caret position after the last set character
  double word_spacing = 0;
  std::uint32_t column = 0;
  bool hyphenated = false;
  bool first_line = false;
  bool last_line = false;
  bool keep_violation = false;
  std::uint8_t hj_level = 0;  // 0 within the allowed word spacing, 1 to 3 beyond it
  bool operator==(const ComposedLine&) const = default;
};

// A line of an earlier composition moved to where its text now lies: its
// text offsets and paragraph number moved by what an edit before it added
// or removed. Its glyphs count from the line's start and stay shared.
void move_line(ComposedLine& line, std::int64_t text_shift, std::int64_t paragraph_shift);

// The lines of a composed frame. Copies share one list until one of them
// is edited (`mut` and the editing calls copy it first), so a composition
// made after an edit holds the frames the edit left alone without copying
// their lines. A frame after the edit, whose text moved by what the edit
// added or removed, holds the earlier frame's lines with the move
// (`moved`): the moved lines are made when the frame's lines are first
// read (from any thread, once), so the frames after an edit that nobody
// reads cost nothing however long the story.
//
// Reading calls are const and never copy. Elements are edited only through
// `mut`, so that reading the lines of a frame one may edit copies nothing.
class FrameLines {
 public:
  using value_type = ComposedLine;
  using const_iterator = std::vector<ComposedLine>::const_iterator;
  using const_reverse_iterator = std::vector<ComposedLine>::const_reverse_iterator;

  FrameLines() = default;
  FrameLines(std::vector<ComposedLine> lines);
  FrameLines(std::initializer_list<ComposedLine> lines) : FrameLines(std::vector<ComposedLine>(lines)) {}

  // The lines of `from` moved by the shifts (see move_line).
  static FrameLines moved(const FrameLines& from, std::int64_t text_shift, std::int64_t paragraph_shift);

  // ---- reading ----
  const std::vector<ComposedLine>& vec() const { return moved_ ? moved_lines() : own(); }
  operator const std::vector<ComposedLine>&() const { return vec(); }
  operator std::span<const ComposedLine>() const { return vec(); }
  // The count, without making moved lines.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  const ComposedLine& operator[](std::size_t i) const { return vec()[i]; }
  const ComposedLine& at(std::size_t i) const { return vec().at(i); }
  const ComposedLine& front() const { return vec().front(); }
  const ComposedLine& back() const { return vec().back(); }
  const ComposedLine* data() const { return vec().data(); }
  const_iterator begin() const { return vec().begin(); }
  const_iterator end() const { return vec().end(); }
  const_reverse_iterator rbegin() const { return vec().rbegin(); }
  const_reverse_iterator rend() const { return vec().rend(); }
  // The text range from the first line's start to the last line's end,
  // without making moved lines; none without lines.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> text_range() const;
  // When both hold one list of lines, each with a move of its own: how far
  // this one's text offsets lie after `o`'s (0 for the same lines).
  std::optional<std::int64_t> text_shift_from(const FrameLines& o) const;

  // ---- editing ----
  std::vector<ComposedLine>& mut();
  void push_back(ComposedLine line) { mut().push_back(std::move(line)); }
  void clear() {
    p_.reset();
    moved_.reset();
  }
  void resize(std::size_t n) { mut().resize(n); }
  void reserve(std::size_t n) { mut().reserve(n); }
  template <class It>
  void assign(It first, It last) {
    *this = FrameLines(std::vector<ComposedLine>(first, last));
  }
  // A list of its own with no spare capacity; shared lists are exact already.
  void shrink_to_fit();

  bool operator==(const FrameLines& o) const;

 private:
  struct Moved;
  const std::vector<ComposedLine>& own() const;
  const std::vector<ComposedLine>& moved_lines() const;

  std::shared_ptr<std::vector<ComposedLine>> p_;  // the lines, unless moved
  std::shared_ptr<const Moved> moved_;
};

// The column boxes of a composed frame, in filling order. Copies share one
// list, and a composition holds the lists of the chain it was set in
// without copying them: a keystroke in a book's story makes a thousand
// frames, and copies and frees about as many. Editing (`mut`) makes the
// list this frame's own first.
class FrameColumns {
 public:
  using value_type = Box;
  using const_iterator = std::vector<Box>::const_iterator;

  FrameColumns() = default;
  FrameColumns(std::vector<Box> boxes);
  FrameColumns(std::initializer_list<Box> boxes) : FrameColumns(std::vector<Box>(boxes)) {}

  // Entry `i` of `lists`, held with the lists instead of copied.
  static FrameColumns within(const std::shared_ptr<const std::vector<std::vector<Box>>>& lists, std::size_t i);

  // ---- reading ----
  const std::vector<Box>& vec() const;
  operator const std::vector<Box>&() const { return vec(); }
  operator std::span<const Box>() const { return vec(); }
  std::size_t size() const { return p_ ? p_->size() : 0; }
  bool empty() const { return size() == 0; }
  const Box& operator[](std::size_t i) const { return vec()[i]; }
  const Box& at(std::size_t i) const { return vec().at(i); }
  const Box& front() const { return vec().front(); }
  const Box& back() const { return vec().back(); }
  const Box* data() const { return vec().data(); }
  const_iterator begin() const { return vec().begin(); }
  const_iterator end() const { return vec().end(); }

  // ---- editing ----
  std::vector<Box>& mut();
  void push_back(const Box& box) { mut().push_back(box); }
  void clear() {
    p_.reset();
    own_ = nullptr;
  }

  bool operator==(const FrameColumns& o) const { return p_ == o.p_ || vec() == o.vec(); }

 private:
  std::shared_ptr<const std::vector<Box>> p_;
  std::vector<Box>* own_ = nullptr;  // the list p_ shows when this frame made it, else null
};

// The drawing style of glyphs; one entry per distinct style of a story.
struct GlyphStyle {
  std::string fill;
  float fill_tint = 1;
  std::string stroke = "[None]";
  float stroke_tint = 1;
  double stroke_weight = 0;
  bool stroke_behind_fill = false;
  bool underline = false;
  std::string underline_color;
  float underline_tint = 1;
  double underline_offset = 0;
  double underline_weight = 0;
  bool strikethrough = false;
  std::string strikethrough_color;
  float strikethrough_tint = 1;
  double strikethrough_offset = 0;  // stored negated: above the baseline
  double strikethrough_weight = 0;
  double skew = 0;  // degrees
  double size = 0;
  bool kenten = false;
  std::string kenten_character;
  std::optional<std::string> ruby;
  std::optional<std::string> xml_tag;
  std::optional<std::string> first_condition;  // the first of the run's conditions
  bool warichu = false;
  std::uint32_t warichu_lines = 0;
  std::uint32_t warichu_chars_before_break = 0;
  std::uint32_t warichu_chars_after_break = 0;
  double warichu_size = 0;
  double warichu_line_spacing = 0;
  std::uint8_t warichu_alignment = 0;
  bool family_missing = false;
  bool spaced = false;
  bool inserted = false;
  bool operator==(const GlyphStyle&) const = default;
};

struct ColorRect {
  std::string color;  // swatch name
  Box rect;
  float tint = 1;
  // Paragraph shading: painted before the frame's other rectangles. It is
  // appended while the composer may still roll back (which cuts the list
  // by count) and moved to the front when the frame is finished.
  bool behind = false;
  bool operator==(const ColorRect&) const = default;
};
// The rule above a frame's footnotes: its swatch, rectangle and tint.
using SeparatorRule = ColorRect;

// An anchored object as the composer placed it.
struct AnchorPlacement {
  double x = 0, y = 0, width = 0, height = 0;
  std::size_t object = 0;  // index in the story's objects
  std::size_t line = 0;    // index of the frame line that holds the anchor
  double anchor_x = 0;
  double line_ascent = 0;
  bool operator==(const AnchorPlacement&) const = default;
};

struct ComposedFrame {
  FrameLines lines;
  std::vector<ColorRect> rects;
  std::vector<SeparatorRule> note_rules;
  FrameColumns columns;
  std::vector<Rc<PlacedTable>> tables;
  std::vector<Rc<PlacedNote>> notes;
  std::vector<AnchorPlacement> anchors;
  std::uint64_t frame_id = 0;
  std::uint64_t text_start = 0, text_end = 0;
  double used_height = 0;
  bool vertical = false;
  // Placed tables and notes compare by value.
  bool operator==(const ComposedFrame&) const;
};

struct ComposedStory {
  std::optional<std::uint64_t> overset;  // first offset that did not fit
  std::vector<ComposedFrame> frames;
  std::vector<GlyphStyle> styles;
  std::vector<GlyphFace> faces;  // what PlacedGlyph::face indexes
  std::uint64_t story = 0;
  std::uint64_t rev = 0;
  std::uint64_t text_length = 0;
  // Only the frames before where a composition stopped at a reach (the
  // frames a drawing asked for) are here, and the overset offset is not
  // known. Only a reader that asked for such a composition gets one
  // (compose_story_through); everyone else gets whole compositions.
  bool partial = false;
  bool operator==(const ComposedStory&) const = default;
};

using ComposedStoryRef = Rc<ComposedStory>;

// The glyph's face and scale; no face and no scale for an index the table
// does not hold.
inline const GlyphFace& glyph_face(std::span<const GlyphFace> faces, const PlacedGlyph& glyph) {
  static const GlyphFace kNone;
  return glyph.face < faces.size() ? faces[glyph.face] : kNone;
}

// The story text offset of the cluster a glyph of the line stands for.
inline std::uint64_t glyph_text_start(const ComposedLine& line, const PlacedGlyph& glyph) {
  return line.start + static_cast<std::uint64_t>(std::int64_t{glyph.text_offset});
}

// The baseline offset of the line's glyph at `index`.
inline double glyph_y(const ComposedLine& line, std::size_t index) { return line.glyphs.y(index); }

// A glyph with its story text offset and baseline offset, as a line's
// glyphs are put together outside the composer (its `text_offset` is not
// read) or taken apart to be changed.
struct StoryGlyph {
  PlacedGlyph glyph;
  std::uint64_t text_start = 0;
  double y = 0;
};

// The glyphs of a line that starts at `line_start`; an offset too far from
// it to pack is a broken invariant.
LineGlyphs line_glyphs(std::uint64_t line_start, std::span<const StoryGlyph> glyphs);
// The line's glyphs with their story offsets and baseline offsets.
std::vector<StoryGlyph> story_glyphs(const ComposedLine& line);

// The tate-chu-yoko group of the line's glyph at `index`; none when it is
// in no group.
inline const TateChuYoko* glyph_group(const ComposedLine& line, std::size_t index) {
  auto it = std::lower_bound(line.groups.begin(), line.groups.end(), index,
                             [](const GlyphGroup& g, std::size_t i) { return g.glyph < i; });
  return it != line.groups.end() && it->glyph == index ? &it->group : nullptr;
}

// A text-wrap rectangle in frame coordinates (of the turned space for
// vertical stories). Its mode is never none.
struct WrapObstacle {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  doc::WrapMode mode = doc::WrapMode::kBoundingBox;
  // The text offset from which lines of the frame's story give way to it:
  // an anchored object that jumps text moves the lines after its anchor's
  // line, not that line or those before it, which would move it along.
  std::uint64_t from = 0;
  bool operator==(const WrapObstacle&) const = default;
};

// The obstacles a line of the story that starts at text offset `start`
// gives way to: `all`, or those of them that apply from `start` on, copied
// to `scratch`.
std::span<const WrapObstacle> obstacles_from(std::span<const WrapObstacle> all, std::uint64_t start,
                                             std::vector<WrapObstacle>& scratch);

struct BaselineGrid {
  double start = 0;  // first grid line relative to the frame's origin
  double increment = 0;
  bool operator==(const BaselineGrid&) const = default;
};

struct PageRects {
  Box page;
  Box margins;
  bool left = false;  // a left-hand page
  bool operator==(const PageRects&) const = default;
};

// One text frame of a story's chain as composition sees it.
struct FrameSlot {
  doc::TextFrameOptions options;
  bool on_document_spread = false;
  std::uint64_t page_index = 0;  // absolute; meaningful on document spreads only
  std::optional<BaselineGrid> baseline_grid;
  std::optional<PageRects> page_rects;  // of the page under the frame's centre
  // Every page of the frame's spread, in frame coordinates: an anchored
  // object is placed against the page its anchor lands on, which in a frame
  // across the spine need not be the page under the frame's centre.
  std::vector<PageRects> spread_pages;
  std::vector<WrapObstacle> obstacles;
  std::string page_number;
  std::optional<std::string> section_marker;
  std::uint64_t frame_id = 0;
  Point content_min, content_max;
  bool vertical = false;
  bool left_page = false;
  bool on_path = false;  // the frame's text runs along its path
  bool operator==(const FrameSlot&) const = default;
};

// Records handed unchanged to the evaluation of text variables and
// cross-references.
struct VariableContext;
struct AnchorPageMap;

// The options of one composition call.
struct ComposeOptions {
  bool page_given = false;
  std::uint64_t page_index = 0;
  std::optional<std::string> page_number_text;
  std::optional<std::string> section_marker_text;
  std::optional<std::string> prefix_text;
  Rc<VariableContext> variable_context;
  Rc<AnchorPageMap> anchor_pages;
};

}  // namespace qw::compose
