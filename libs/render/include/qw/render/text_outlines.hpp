#pragma once
// Composed text as outlines: every glyph of a composed line placed in frame
// coordinates and collected into one path per glyph style, the underline
// and strikethrough bars of the line with touching neighbours merged, and
// the line's ink bounds; cached per renderer so that an unchanged
// composition is not outlined again. Also the paints of text (solid or
// gradient swatch), the box gradients on text are laid out against, and
// the fill and stroke of one group of glyphs.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/compose/composed_story.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/render/glyph_masks.hpp"
#include "qw/render/paint_params.hpp"

namespace qw::fonts {
class FontDatabase;
}

namespace qw::render {

// An underline or strikethrough bar in frame coordinates.
struct DecorationSegment {
  std::string color;  // swatch name
  float tint = 1;
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const DecorationSegment&) const = default;
};

// The outlines of the glyphs of one style in one line.
struct GlyphGroup {
  std::uint32_t style = 0;  // index into the composition's glyph styles
  // The same glyphs one by one, when all of them stand upright and
  // unskewed, so that they can be drawn from coverage masks.
  std::vector<UprightGlyph> upright;
  bool all_upright = true;
  std::size_t commands = 0;  // of the path

  // The glyphs as one path in line coordinates. Upright glyphs are mostly
  // drawn from their masks, so their path is made from them when first
  // asked for (from any thread, once); glyphs that turn or slant are
  // given theirs when outlined.
  const geom::CurvePath& path() const;
  void set_path(geom::CurvePath path);

 private:
  struct Path {
    std::once_flag once;
    geom::CurvePath path;
  };
  std::shared_ptr<Path> path_ = std::make_shared<Path>();
};

struct LineOutlines {
  std::optional<Box> bounds;       // ink, strokes and bars; none when nothing is drawn
  std::vector<GlyphGroup> groups;  // in order of the style's first glyph
  std::vector<DecorationSegment> underlines;
  std::vector<DecorationSegment> strikethroughs;
  std::size_t glyph_count = 0;  // glyphs with a non-empty outline
};

using FrameOutlines = std::shared_ptr<const std::vector<LineOutlines>>;

// `styles` and `faces` are the tables of the line's composition.
LineOutlines line_outlines(fonts::FontDatabase& db, std::span<const compose::GlyphStyle> styles,
                           std::span<const compose::GlyphFace> faces, const compose::ComposedLine& line,
                           bool vertical);

// Outlines of composed frames, kept between renders. Thread-safe.
class TextOutlineCache {
 public:
  struct Limits {
    std::size_t high = 2000000;  // path elements
    std::size_t low = 1000000;
  };
  // Every cache of the process is listed while it lives, so that an idle
  // window can let go of what no drawing used (release_text_outlines_unused_since).
  TextOutlineCache() : TextOutlineCache(Limits{}) {}
  explicit TextOutlineCache(Limits limits) : TextOutlineCache(limits, &glyph_mask_cache()) {}
  // `masks` draws small upright glyphs from coverage masks; none fills
  // every glyph as an outline.
  TextOutlineCache(Limits limits, GlyphMaskCache* masks);
  ~TextOutlineCache();
  TextOutlineCache(const TextOutlineCache&) = delete;
  TextOutlineCache& operator=(const TextOutlineCache&) = delete;

  GlyphMaskCache* glyph_masks() const { return masks_; }

  // The outlines of `frame` (a frame of `story`), one entry per line. The
  // outlines of an earlier composition of the same frame are taken over
  // when its lines hold the same glyphs at the same places.
  FrameOutlines frame_outlines(const compose::ComposedStoryRef& story,
                               const compose::ComposedFrame& frame);
  // Whether the glyph masks of `frame`, drawn through `to_device` (line
  // coordinates to picture pixels), were listed while the mask cache kept
  // what it keeps now; a view moved by whole pixels needs the same masks.
  // A frame an edit left alone is taken over from its earlier composition
  // here already, with what was listed for it.
  bool masks_listed(const compose::ComposedStoryRef& story, const compose::ComposedFrame& frame,
                    const Transform& to_device);
  // The outlines of a frame the cache lacks, made a few lines a job (on
  // several threads at once) and then kept: a frame of a page of text
  // holds thousands of glyphs.
  struct Outlining {
    compose::ComposedStoryRef story;
    const compose::ComposedFrame* frame = nullptr;  // of `story`
    std::vector<LineOutlines> lines;
    // The lines to outline: those that do not draw as the earlier
    // composition's line at their place (whose outlines `lines` holds).
    std::vector<std::size_t> pending;
    std::size_t jobs() const;
  };
  // None when the cache holds the frame's outlines or takes them over from
  // the frame's earlier composition. A keystroke changes a line or two of
  // a frame: the others keep their outlines.
  std::shared_ptr<Outlining> start_outlining(const compose::ComposedStoryRef& story,
                                             const compose::ComposedFrame& frame);
  // Outlines the lines of one job; jobs of one outlining may run at once.
  static void outline_lines(Outlining& outlining, std::size_t job);
  // Keeps the outlines once every job is done.
  void finish_outlining(Outlining& outlining);
  // Notes that they were listed under the mask cache's `generation`.
  void set_masks_listed(const compose::ComposedStoryRef& story, const compose::ComposedFrame& frame,
                        const Transform& to_device, std::uint64_t generation);
  // Called at the start of every page render; entries used in the current
  // render are never evicted.
  void next_generation();
  std::size_t total_cost() const;
  std::size_t size() const;
  // Drops the frames no drawing used since `mark` (text_outlines_use_mark);
  // the path elements let go.
  std::size_t release_unused_since(std::uint64_t mark);

 private:
  struct Entry {
    compose::ComposedStoryRef story;  // keeps the key's identity alive
    FrameOutlines lines;
    std::size_t cost = 0;
    std::uint64_t generation = 0;
    std::uint64_t used = 0;  // the process's use count at its last use
    std::optional<std::pair<Transform, std::uint64_t>> masks_listed;  // view, mask generation
  };
  using Key = std::pair<const compose::ComposedStory*, std::uint64_t>;
  // A story id and a frame id.
  using FrameName = std::pair<std::uint64_t, std::uint64_t>;
  Limits limits_;
  GlyphMaskCache* masks_ = &glyph_mask_cache();
  mutable std::mutex mutex_;
  std::map<Key, Entry> entries_;
  // The entry made last for each frame of a story: an edit composes the
  // story again, and the frames whose glyphs stayed where they were take
  // its outlines over instead of outlining the same glyphs again.
  std::map<FrameName, Key> latest_;

  // The entry made last for the frame of the story's id, if any.
  std::optional<Entry> earlier_entry(const compose::ComposedStoryRef& story, const compose::ComposedFrame& frame);
  // The entry of `frame` made from `earlier` (the entry of the same frame's
  // earlier composition), when its lines draw the same.
  static std::optional<Entry> taken_over(const std::optional<Entry>& earlier, const compose::ComposedStoryRef& story,
                                         const compose::ComposedFrame& frame);
  // `lines` (one a line of `frame`) given the outlines of the earlier
  // entry's lines that draw the same at the same index; the indexes of the
  // others, which are still to outline.
  static std::vector<std::size_t> take_over_lines(const std::optional<Entry>& earlier,
                                                  const compose::ComposedStory& story,
                                                  const compose::ComposedFrame& frame,
                                                  std::vector<LineOutlines>& lines);
  // Keeps `made` under `key` (unless another thread did first) and answers
  // the outlines kept; drops the entries of older renders past the limit.
  FrameOutlines keep(const Key& key, Entry made);
  // Drops the entry and its name in `latest_`; the lock held.
  std::map<Key, Entry>::iterator erase_locked(std::map<Key, Entry>::iterator entry);
  std::size_t total_ = 0;
  std::uint64_t generation_ = 0;
};

// A mark of the uses of every outline cache so far: a frame drawn after it
// was taken is newer than it.
std::uint64_t text_outlines_use_mark();
// Drops from every outline cache of the process the frames no drawing used
// since `mark`; the path elements let go. The outlines a drawing holds stay
// with it until it lets go of them.
std::size_t release_text_outlines_unused_since(std::uint64_t mark);

// The paint of a text fill or stroke.
struct SwatchPaint {
  enum class Kind : std::uint8_t { kNone, kSolid, kGradient };
  Kind kind = Kind::kNone;
  DrawColor color;         // kSolid
  std::string swatch;      // kGradient
  float tint = 1;          // kGradient
  bool overprint = false;  // drawn in a multiply layer
  explicit operator bool() const { return kind != Kind::kNone; }
};

// A gradient swatch of this exact name gives a gradient paint; otherwise
// the swatch's colour at `tint`, or none.
SwatchPaint swatch_paint(const PaintParams& params, std::string_view swatch, float tint);

// The box gradients on the frame's text span, in the frame's line
// coordinates: the bounds of the frame item's path, else of its lines.
Box text_gradient_box(const doc::Document& doc, const compose::ComposedFrame& frame);

// Fills and strokes one glyph path: stroke of `weight` with round joins and
// caps; `stroke_behind_fill` puts the stroke behind the fill, and without a
// fill leaves only its outer half.
void fill_and_stroke_glyphs(cairo_t* cr, const PaintParams& params, const Box& gradient_box,
                            const geom::CurvePath& path, const SwatchPaint& fill,
                            const SwatchPaint& stroke, double weight, bool stroke_behind_fill);

// One glyph path of a text style as text drawing paints it: a stroke behind
// the fill is drawn twice `stroke_weight` wide, so that `stroke_weight`
// shows outside the glyph. Type on a path paints each placed glyph so.
void draw_glyph_run(cairo_t* cr, const PaintParams& params, const Box& gradient_box,
                    const geom::CurvePath& path, const SwatchPaint& fill, const SwatchPaint& stroke,
                    double stroke_weight, bool stroke_behind_fill);

// One glyph group of a composed line as `draw_glyph_run` paints it; a fill
// without stroke of upright glyphs is drawn from `masks` where they apply.
void draw_glyph_group(cairo_t* cr, const PaintParams& params, const Box& gradient_box,
                      const GlyphGroup& group, const SwatchPaint& fill, const SwatchPaint& stroke,
                      double stroke_weight, bool stroke_behind_fill, GlyphMaskCache* masks);

}  // namespace qw::render
