/*
 * Turns composed lines of text into glyph outlines grouped by style, with decoration bars and
 * bounds, keeps the results per frame, and paints them with cairo. For a line, the glyphs are
 * first counted per style, then collected into groups, and at the end the groups get their paths
 * and the line its bounds. The cache first looks for the frame itself, then for lines that an
 * earlier composition of the same story drew alike, and outlines only what remains. That remainder
 * is done in one call or split into jobs: start, outline the jobs, then finish. Cache entries are
 * shared between threads under the cache's own lock. Painting fills a group from glyph masks where
 * it can and from its path otherwise.
 */
#include "qw/render/text_outlines.hpp"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <numeric>
#include <unordered_map>

#include "cairo_support.hpp"
#include "qw/color/swatches.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/render/item_paint.hpp"

namespace qw::render {
namespace {

// Appends a bar to `bars`, or merges it into the last one when they touch
// and look the same.
void add_bar(std::vector<DecorationSegment>& bars, DecorationSegment bar) {
  // Only the last bar is looked at, so glyphs have to arrive in line order. With equal colour,
  // tint and height, a bar from 10 to 15.2 followed by one from 15.5 to 20 becomes 10 to 20, as
  // the gap of 0.3 is under 0.5. A wider gap, or an overlap of 0.5 or more, begins a new bar.
  if (!bars.empty()) {
    DecorationSegment& last = bars.back();
    if (last.color == bar.color && last.tint == bar.tint && std::abs(bar.top - last.top) < 1e-6 &&
        std::abs(bar.bottom - last.bottom) < 1e-6 && std::abs(bar.left - last.right) < 0.5) {
      // The maximum keeps the bar from shrinking when the new one ends further left, as with a
      // negative advance.
      last.right = std::max(last.right, bar.right);
      return;
    }
  }
  bars.push_back(std::move(bar));
}

Box bar_box(const DecorationSegment& s) { return {s.left, s.top, s.right, s.bottom}; }

// Union that treats every box as an extent (also a zero one).
void include(std::optional<Box>& into, const Box& b) {
  if (!into) {
    into = b;
    return;
  }
  into = Box{std::min(into->x0, b.x0), std::min(into->y0, b.y0), std::max(into->x1, b.x1),
             std::max(into->y1, b.y1)};
}

// The glyph outlines one frame asks for, fetched from the font database once
// each: its cache sits behind one lock that every worker outlining text
// would otherwise take for every glyph. The ink bounds come with them, and
// the exact bounds of their segments (none for an outline of no segment).
class OutlineMemo {
 public:
  struct Glyph {
    fonts::GlyphOutline outline;
    UprightGlyph ink;  // only the ink bounds are set
    // In font units, so that one box serves the glyph at each size and place it is used.
    std::optional<Box> bounds;
  };
  explicit OutlineMemo(fonts::FontDatabase& db) : db_(db) {}
  // The reference stays good while more glyphs are added, since an unordered_map does not move its
  // elements when it grows. A glyph without an outline is remembered too, so callers test
  // `outline` before using it.
  const Glyph& get(const fonts::FontFace& face, std::uint32_t glyph) {
    // Face id in the upper 32 bits, glyph in the lower: face 2 with glyph 5 gives 0x200000005.
    const std::uint64_t key = (std::uint64_t{face.id} << 32) | glyph;
    auto [it, added] = glyphs_.try_emplace(key);
    if (added) {
      Glyph& g = it->second;
      g.outline = fonts::get_cached_glyph_outline(db_, face, glyph);
      if (g.outline) {
        outline_ink(*g.outline, g.ink);
        geom::CurvePath path;
        append_outline(path, *g.outline, [](Point p) { return p; });
        // A contour that only moves has points but no segment. Its bounds stay unset here, and
        // finish_groups works them out from the points.
        bool segments = false;
        for (const geom::PathCommand& c : path.commands)
          segments = segments || (c.verb != geom::PathCommand::Verb::kMoveTo);
        if (segments) g.bounds = geom::fast_path_bounds(path);
      }
    }
    return it->second;
  }

  // Mapping the control points is enough for curves because the maps used here are affine: the
  // mapped curve is the curve of the mapped points.
  template <class Map>
  static void append_outline(geom::CurvePath& path, const std::vector<fonts::PathElement>& outline, const Map& map) {
    for (const fonts::PathElement& e : outline) {
      switch (e.verb) {
        case fonts::PathVerb::move_to:
          path.move_to(map(e.points[0]));
          break;
        case fonts::PathVerb::line_to:
          path.line_to(map(e.points[0]));
          break;
        case fonts::PathVerb::quad_to:
          path.quad_to(map(e.points[0]), map(e.points[1]));
          break;
        case fonts::PathVerb::cubic_to:
          path.curve_to(map(e.points[0]), map(e.points[1]), map(e.points[2]));
          break;
        case fonts::PathVerb::close:
          path.close_path();
          break;
      }
    }
  }

 private:
  fonts::FontDatabase& db_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

// Where an upright glyph's outline point lands in line coordinates: scaled
// and moved (the map of a slanted glyph with no slant).
Point place_upright(const UprightGlyph& u, Point p) {
  // The zero slant keeps this the same expression as in add_glyph_outline, so both routes put a
  // point in the same place. With scales of 0.01 and the glyph at (100, 50), the point (500, 700)
  // lands on (105, 57).
  constexpr double k = 0.0;
  return Point{u.scale_x * p.x + k * u.scale_y * p.y + u.x, u.scale_y * p.y + u.y};
}

// A box in font units scaled and moved as an upright glyph's points are.
Box place_upright(const UprightGlyph& u, const Box& b) {
  // Two opposite corners are enough since nothing is turned or slanted. A negative scale swaps the
  // edges, hence the minimum and maximum afterwards.
  const Point a = place_upright(u, Point{b.x0, b.y0}), c = place_upright(u, Point{b.x1, b.y1});
  return Box{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// The cost is a count of path commands, the unit the cache limits are compared in. It is read from
// the groups' counts, so asking for it does not build a path that is still to be made. Two groups
// of 120 and 30 commands cost 150.
std::size_t path_cost(const std::vector<LineOutlines>& lines) {
  std::size_t n = 0;
  for (const auto& l : lines)
    for (const auto& g : l.groups) n += g.commands;
  return n;
}

// The path commands and glyphs of each style that draws on a line,
// counted first so that each group's storage is allocated once.
struct GroupSize {
  std::size_t style = 0, commands = 0, glyphs = 0;
};

// The tests that skip a glyph here have to match those in outline_line. The command count is more
// than a hint for storage: it becomes GlyphGroup::commands and from there the cost of a cache
// entry.
std::vector<GroupSize> group_sizes(OutlineMemo& memo, std::span<const compose::GlyphStyle> styles,
                                   std::span<const compose::GlyphFace> faces, const compose::UnpackedGlyphs& glyphs) {
  std::vector<GroupSize> sizes;
  for (std::size_t index = 0; index < glyphs.size(); ++index) {
    const compose::PlacedGlyph& g = glyphs[index];
    // A style index beyond the table leaves the glyph out. With no story the tables are empty, so
    // this drops all glyphs of the line.
    if (!g.drawn || g.style >= styles.size()) continue;
    const compose::GlyphFace& face = compose::glyph_face(faces, g);
    if (!face.face) continue;
    const fonts::GlyphOutline& outline = memo.get(*face.face, g.glyph_id).outline;
    if (!outline || outline->empty()) continue;
    auto size = std::find_if(sizes.begin(), sizes.end(), [&](const GroupSize& s) { return s.style == g.style; });
    // Inserting can move the vector's storage, so the iterator is taken anew from the result.
    if (size == sizes.end()) size = sizes.insert(sizes.end(), GroupSize{g.style});
    size->commands += outline->size();
    size->glyphs += 1;
  }
  return sizes;
}

// A glyph's underline and strikethrough bars, from the baseline its
// decorations stand on.
void add_decoration_bars(LineOutlines& out, const compose::GlyphStyle& style, const compose::PlacedGlyph& g,
                         double deco_baseline) {
  // Bars are centred on their offset: a baseline of 100, an offset of 2 and a weight of 1 give a
  // bar from 101.5 to 102.5. They span the glyph's advance rather than its ink, so neighbouring
  // glyphs' bars meet and add_bar can join them.
  if (style.underline) {
    const double centre = deco_baseline + style.underline_offset,
                 half = style.underline_weight * 0.5;
    add_bar(out.underlines, {style.underline_color, style.underline_tint, g.x, centre - half,
                             g.x + g.advance, centre + half});
  }
  if (style.strikethrough) {
    const double centre = deco_baseline + style.strikethrough_offset,
                 half = style.strikethrough_weight * 0.5;
    add_bar(out.strikethroughs, {style.strikethrough_color, style.strikethrough_tint, g.x,
                                 centre - half, g.x + g.advance, centre + half});
  }
}

// Per group: the path made at once (glyphs that turn or slant), and the
// bounds of the upright glyphs' segments.
struct MadeGroup {
  geom::CurvePath path;
  // Settled by the group's first glyph and kept for the rest.
  bool eager = false;
  std::optional<Box> bounds;
  bool points_only = false;  // a glyph of points but no segment
};

// The group of `style` on the line, begun (with its storage) if it is the
// style's first glyph.
std::size_t group_of(LineOutlines& out, std::vector<MadeGroup>& made, const std::vector<GroupSize>& sizes,
                     std::size_t style, bool eager) {
  // Groups stand in the order in which their styles first draw on the line.
  auto group = std::find_if(out.groups.begin(), out.groups.end(),
                            [&](const GlyphGroup& gg) { return gg.style == style; });
  if (group != out.groups.end()) return static_cast<std::size_t>(group - out.groups.begin());
  // `out.groups` and `made` grow together, so the index returned is good for both. An index is
  // returned because a later group can move the storage and leave a reference dangling.
  out.groups.emplace_back().style = static_cast<std::uint32_t>(style);
  made.emplace_back().eager = eager;
  GlyphGroup& added = out.groups.back();
  for (const GroupSize& size : sizes)
    if (size.style == style) {
      added.commands = size.commands;
      // An eager group writes its commands right away. The others only list their glyphs, from
      // which GlyphGroup::path() builds the commands when first asked.
      if (made.back().eager)
        made.back().path.commands.reserve(size.commands);
      else
        added.upright.reserve(size.glyphs);
    }
  return out.groups.size() - 1;
}

// A glyph's outline into its group: as path commands where the group is
// made at once, otherwise into the group's bounds.
void add_glyph_outline(MadeGroup& m, const UprightGlyph& u, const OutlineMemo::Glyph& fetched,
                       const std::optional<Transform>& turn, double k) {
  // Scaling and slanting come first, then the move to the glyph's place, and the turn last,
  // because the turn works on points already in line coordinates.
  if (m.eager) {
    const Transform turn_xf = turn.value_or(Transform{});
    const double sx = u.scale_x, sy = u.scale_y, x0 = u.x, y0 = u.y;
    OutlineMemo::append_outline(m.path, *fetched.outline, [&](Point p) {
      const Point placed{sx * p.x + k * sy * p.y + x0, sy * p.y + y0};
      return turn ? turn_xf.apply(placed) : placed;
    });
  } else if (fetched.bounds) {
    // Moving the ready box avoids walking the outline again, which lets the group's path wait
    // until something needs it.
    const Box b = place_upright(u, *fetched.bounds);
    m.bounds = m.bounds ? Box{std::min(m.bounds->x0, b.x0), std::min(m.bounds->y0, b.y0),
                              std::max(m.bounds->x1, b.x1), std::max(m.bounds->y1, b.y1)}
                        : b;
  } else {
    m.points_only = true;
  }
}

// The groups' paths set and the line's bounds: every group's ink grown by
// its stroke, and the bars.
void finish_groups(LineOutlines& out, std::vector<MadeGroup>& made, std::span<const compose::GlyphStyle> styles) {
  // `made[i]` belongs to `out.groups[i]`, as group_of adds to both at once.
  for (std::size_t i = 0; i < out.groups.size(); ++i) {
    GlyphGroup& group = out.groups[i];
    MadeGroup& m = made[i];
    std::optional<Box> b = m.bounds;
    if (m.eager) {
      // The bounds have to be read before the next line moves the path away.
      b = geom::fast_path_bounds(m.path);
      group.set_path(std::move(m.path));
    } else if (!b && m.points_only) {
      b = geom::fast_path_bounds(group.path());  // the box of the points alone
    }
    // Without bounds the group adds nothing to the line's extent, which stays unset if there are
    // no bars either.
    if (!b) continue;
    const compose::GlyphStyle& style = styles[group.style];
    // The ink grows by the whole stroke weight, not half of it, because draw_glyph_run doubles the
    // width of a stroke behind the fill. A weight of 2 is then drawn 4 wide and reaches 2 beyond
    // the outline.
    const double grow = style.stroke != doc::kSwatchNone ? style.stroke_weight : 0.0;
    include(out.bounds, b->expanded(grow));
  }
  for (const auto& s : out.underlines) include(out.bounds, bar_box(s));
  for (const auto& s : out.strikethroughs) include(out.bounds, bar_box(s));
}

// Walks the line once for its bars and outlines. A glyph that has no face or an empty outline,
// such as a space may have, still gets its bars but no place in a group.
LineOutlines outline_line(OutlineMemo& memo, std::span<const compose::GlyphStyle> styles,
                          std::span<const compose::GlyphFace> faces, const compose::ComposedLine& line,
                          bool vertical) {
  LineOutlines out;
  const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
  const std::vector<GroupSize> sizes = group_sizes(memo, styles, faces, glyphs);
  std::vector<MadeGroup> made;
  for (std::size_t index = 0; index < glyphs.size(); ++index) {
    const compose::PlacedGlyph& g = glyphs[index];
    if (!g.drawn || g.style >= styles.size()) continue;
    const compose::GlyphStyle& style = styles[g.style];
    const double y = compose::glyph_y(line, index);
    // Bars come before the face and outline tests below, so that an underline runs on through
    // glyphs without ink. They stand on the line's baseline, except that `warichu` text takes them
    // along with the glyph's own offset.
    add_decoration_bars(out, style, g, line.baseline + (style.warichu ? y : 0.0));
    const compose::GlyphFace& face = compose::glyph_face(faces, g);
    if (!face.face) continue;
    const OutlineMemo::Glyph& fetched = memo.get(*face.face, g.glyph_id);
    const fonts::GlyphOutline& outline = fetched.outline;
    if (!outline || outline->empty()) continue;
    // y grows downwards here, hence the minus sign. A skew of 10 gives about -0.176, so a point 7
    // above the baseline (y of -7) moves about 1.23 to the right.
    const double k = style.skew == 0 ? 0.0 : -std::tan(style.skew * std::numbers::pi / 180.0);
    // In vertical frames upright glyphs and tate-chu-yoko groups turn.
    const std::optional<Transform> turn =
        vertical ? compose::compute_vertical_glyph_transform(face, g, y, compose::glyph_group(line, index), line.baseline)
                 : std::nullopt;
    // A line is vertical or not as a whole and the slant belongs to the style, so the glyphs of
    // one group agree on this value and the first can decide for them.
    const std::size_t at = group_of(out, made, sizes, g.style, vertical || k != 0);
    GlyphGroup& group = out.groups[at];
    // The first glyph that turns or slants ends the group's list of upright glyphs for good. No
    // outline is lost with the list: this happens only in eager groups, whose path already holds
    // the glyphs before it.
    if (group.all_upright && (turn || k != 0)) {
      group.all_upright = false;
      group.upright = {};
    }
    UprightGlyph u;
    u.outline = outline;
    u.face = face.face->id;
    u.glyph = g.glyph_id;
    u.scale_x = face.scale_x;
    u.scale_y = face.scale_y;
    u.x = g.x;
    u.y = line.baseline + y;
    // The ink bounds go over as they were fetched, in the glyph's own units, not placed on the
    // line.
    u.ink_x0 = fetched.ink.ink_x0;
    u.ink_y0 = fetched.ink.ink_y0;
    u.ink_x1 = fetched.ink.ink_x1;
    u.ink_y1 = fetched.ink.ink_y1;
    // Has to come before the list below takes `u` over by move.
    add_glyph_outline(made[at], u, fetched, turn, k);
    if (group.all_upright) group.upright.push_back(std::move(u));
    // Counts the glyphs that gave an outline, not the glyphs of the line.
    ++out.glyph_count;
  }
  finish_groups(out, made, styles);
  return out;
}

}  // namespace

const geom::CurvePath& GlyphGroup::path() const {
  // Several threads may ask for the same group at once: one builds the path and the others wait
  // for it. After set_path the flag is already spent, so the path given there is returned and
  // `upright` is not read.
  std::call_once(path_->once, [this] {
    geom::CurvePath& path = path_->path;
    path.commands.reserve(commands);
    for (const UprightGlyph& u : upright)
      if (u.outline) OutlineMemo::append_outline(path, *u.outline, [&](Point p) { return place_upright(u, p); });
  });
  return path_->path;
}

void GlyphGroup::set_path(geom::CurvePath path) {
  // A once_flag cannot be reset, so a new Path comes with a new flag. Setting the path through
  // call_once uses that flag up, which stops path() from adding the upright glyphs on top.
  path_ = std::make_shared<Path>();
  std::call_once(path_->once, [&] { path_->path = std::move(path); });
}

LineOutlines line_outlines(fonts::FontDatabase& db, std::span<const compose::GlyphStyle> styles,
                           std::span<const compose::GlyphFace> faces, const compose::ComposedLine& line,
                           bool vertical) {
  OutlineMemo memo(db);
  return outline_line(memo, styles, faces, line, vertical);
}

// ---- the cache ----

namespace {

// Whether two lines give the same outlines: the same glyphs in the same
// styles and faces at the same places. Their text offsets may differ.
bool same_line_ink(const compose::ComposedLine& a, const compose::ComposedLine& b) {
  if (a.baseline != b.baseline || a.glyphs.size() != b.glyphs.size()) return false;
  // Taken over by a recomposition, or set again as they were (equal
  // records, compared without unpacking when stored in the same bytes).
  if (a.glyphs == b.glyphs) return true;
  // Equal glyphs can be stored in different bytes, so the fields decide now. The comparison is
  // exact: a glyph moved from 10 to 10.001 makes the line differ. The advance counts because the
  // bars end there.
  const compose::UnpackedGlyphs ag = a.glyphs.unpack(), bg = b.glyphs.unpack();
  for (std::size_t i = 0; i < ag.size(); ++i) {
    const compose::PlacedGlyph& g = ag[i];
    const compose::PlacedGlyph& h = bg[i];
    if (g.x != h.x || a.glyphs.y(i) != b.glyphs.y(i) || g.advance != h.advance || g.glyph_id != h.glyph_id || g.style != h.style ||
        g.face != h.face || g.drawn != h.drawn)
      return false;
  }
  return true;
}

// The frame of `a` with `fb`'s id, when its lines may be compared with
// those of `fb` (a frame of `b`) for their outlines: the two compositions
// share their glyph styles and faces. Vertical frames turn glyphs by more
// than the lines' fields say and are outlined anew.
const compose::ComposedFrame* comparable_frame(const compose::ComposedStory& a, const compose::ComposedStory& b,
                                               const compose::ComposedFrame& fb) {
  auto found = std::find_if(a.frames.begin(), a.frames.end(),
                            [&](const compose::ComposedFrame& f) { return f.frame_id == fb.frame_id; });
  if (found == a.frames.end() || found->vertical || fb.vertical) return nullptr;
  // Lines name styles and faces by index, so equal indexes mean the same look only when the whole
  // tables are equal.
  if (a.styles != b.styles || a.faces != b.faces) return nullptr;
  return &*found;
}

// Whether frame `fb` of `b` outlines as `a`'s frame of the same id did.
bool same_frame_ink(const compose::ComposedStory& a, const compose::ComposedStory& b,
                    const compose::ComposedFrame& fb) {
  const compose::ComposedFrame* fa = comparable_frame(a, b, fb);
  // A different number of lines rules out taking the frame over as a whole. take_over_lines can
  // still use the lines that match.
  if (fa == nullptr || fa->lines.size() != fb.lines.size()) return false;
  for (std::size_t i = 0; i < fa->lines.size(); ++i)
    if (!same_line_ink(fa->lines[i], fb.lines[i])) return false;
  return true;
}

}  // namespace

namespace {

// The uses of every outline cache, counted by the marks taken: a use
// stamps its entry with the count of marks so far.
std::atomic<std::uint64_t> outline_uses{0};

// Relaxed order is enough: the number is only compared with other stamps, and no other data is
// handed over through it.
std::uint64_t use_stamp() { return outline_uses.load(std::memory_order_relaxed); }

// The caches alive, for an idle window's release.
struct LiveCaches {
  // Taken before a cache's own mutex when both are needed. Code that holds a cache's mutex must
  // not ask for this one, or two threads could wait for each other.
  std::mutex lock;
  std::vector<TextOutlineCache*> caches;
};

LiveCaches& live_caches() {
  // Made on first use, which is thread-safe. Each cache's constructor comes through here, so a
  // cache with static storage is destroyed before the list it has to leave.
  static LiveCaches live;
  return live;
}

}  // namespace

TextOutlineCache::TextOutlineCache(Limits limits, GlyphMaskCache* masks) : limits_(limits), masks_(masks) {
  LiveCaches& live = live_caches();
  std::lock_guard lock(live.lock);
  live.caches.push_back(this);
}

TextOutlineCache::~TextOutlineCache() {
  LiveCaches& live = live_caches();
  std::lock_guard lock(live.lock);
  std::erase(live.caches, this);
}

// Returns the count after the step. If it stood at 4, the mark is 5: entries used before carry at
// most 4 and can be released, and those used afterwards carry 5 or more and stay.
std::uint64_t text_outlines_use_mark() { return outline_uses.fetch_add(1, std::memory_order_relaxed) + 1; }

std::size_t release_text_outlines_unused_since(std::uint64_t mark) {
  LiveCaches& live = live_caches();
  // Held over the whole loop, so that a cache being destroyed waits in its destructor and the
  // pointers in the list stay good.
  std::lock_guard lock(live.lock);
  std::size_t freed = 0;
  for (TextOutlineCache* cache : live.caches) freed += cache->release_unused_since(mark);
  return freed;
}

std::size_t TextOutlineCache::release_unused_since(std::uint64_t mark) {
  std::lock_guard lock(mutex_);
  std::size_t freed = 0;
  for (auto e = entries_.begin(); e != entries_.end();) {
    if (e->second.used >= mark) {
      ++e;
      continue;
    }
    // The cost has to be read first, as erase_locked destroys the entry. It returns the next one,
    // which keeps the loop going.
    freed += e->second.cost;
    e = erase_locked(e);
  }
  return freed;
}

// The caller holds `mutex_`. Entries have to leave through here, so that the total and `latest_`
// stay in step with the map.
std::map<TextOutlineCache::Key, TextOutlineCache::Entry>::iterator TextOutlineCache::erase_locked(
    std::map<Key, Entry>::iterator e) {
  total_ -= e->second.cost;
  if (e->second.story)
    if (auto named = latest_.find({e->second.story->story, e->first.second});
        named != latest_.end() && named->second == e->first)
      latest_.erase(named);
  return entries_.erase(e);
}

// Finds what was last kept for this story and frame, possibly from another composition. The entry
// is copied out under the lock, so the caller can compare lines at length without holding up other
// threads.
std::optional<TextOutlineCache::Entry> TextOutlineCache::earlier_entry(const compose::ComposedStoryRef& story,
                                                                       const compose::ComposedFrame& frame) {
  if (!story) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (auto named = latest_.find({story->story, frame.frame_id}); named != latest_.end())
    if (auto it = entries_.find(named->second); it != entries_.end()) return it->second;
  return std::nullopt;
}

std::optional<TextOutlineCache::Entry> TextOutlineCache::taken_over(const std::optional<Entry>& earlier,
                                                                    const compose::ComposedStoryRef& story,
                                                                    const compose::ComposedFrame& frame) {
  // Needs all lines of the frame to match. The new entry then points at the same outlines instead
  // of copying them.
  if (!story || !earlier || !earlier->story || !same_frame_ink(*earlier->story, *story, frame)) return std::nullopt;
  Entry made{story};
  made.lines = earlier->lines;
  made.cost = earlier->cost;
  made.masks_listed = earlier->masks_listed;  // the same glyphs need the same masks
  return made;
}

std::vector<std::size_t> TextOutlineCache::take_over_lines(const std::optional<Entry>& earlier,
                                                           const compose::ComposedStory& story,
                                                           const compose::ComposedFrame& frame,
                                                           std::vector<LineOutlines>& lines) {
  const compose::ComposedFrame* was =
      earlier && earlier->story && earlier->lines ? comparable_frame(*earlier->story, story, frame) : nullptr;
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    if (was && i < was->lines.size() && i < earlier->lines->size() && same_line_ink(was->lines[i], frame.lines[i]))
      lines[i] = (*earlier->lines)[i];
    else
      pending.push_back(i);
  }
  return pending;
}

// Stores an entry and returns the lines to use, which need not be the ones passed in: if the key
// is already there, the stored lines win and `made` is dropped, so callers share one set.
FrameOutlines TextOutlineCache::keep(const Key& key, Entry made) {
  std::lock_guard lock(mutex_);
  auto [it, inserted] = entries_.try_emplace(key);
  if (!inserted) {
    // Made by another thread meanwhile.
    it->second.generation = generation_;
    it->second.used = use_stamp();
    return it->second.lines;
  }
  made.generation = generation_;
  made.used = use_stamp();
  it->second = std::move(made);
  // From now on later compositions of this story compare with this entry.
  if (it->second.story) latest_[{it->second.story->story, key.second}] = key;
  total_ += it->second.cost;
  FrameOutlines lines = it->second.lines;
  // Passing the upper limit clears down to the lower one, so that not every new entry causes a
  // clearing. With limits of 100 and 60 and costs of 30, 30 and 50 from oldest to newest, the
  // total of 110 falls to 80 and then 50, where it stops.
  if (total_ > limits_.high) {
    std::vector<std::map<Key, Entry>::iterator> order;
    // Iterators into a map outlive the erasing of other elements, so they can be collected now and
    // erased one by one.
    for (auto e = entries_.begin(); e != entries_.end(); ++e) order.push_back(e);
    std::stable_sort(order.begin(), order.end(),
                     [](auto a, auto b) { return a->second.generation < b->second.generation; });
    for (auto e : order) {
      // Entries of the current generation stay even if the total remains above the limit. The
      // order is by generation, so the first such entry ends the search.
      if (total_ <= limits_.low || e->second.generation >= generation_) break;
      erase_locked(e);
    }
  }
  return lines;
}

namespace {
constexpr std::size_t kLinesPerJob = 6;
}  // namespace

// Rounded up: 13 pending lines make 3 jobs of 6, 6 and 1, and no pending lines make none.
std::size_t TextOutlineCache::Outlining::jobs() const { return (pending.size() + kLinesPerJob - 1) / kLinesPerJob; }

// Returns null when no outlining is left to do. Otherwise the caller runs outline_lines once for
// each job below jobs(), and calls finish_outlining after the last of them has ended.
std::shared_ptr<TextOutlineCache::Outlining> TextOutlineCache::start_outlining(const compose::ComposedStoryRef& story,
                                                                               const compose::ComposedFrame& frame) {
  if (!story || frame.lines.empty()) return nullptr;
  const Key key{story.get(), frame.frame_id};
  {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) {
      // This marks a use but leaves the generation as it was; frame_outlines renews both.
      it->second.used = use_stamp();
      return nullptr;
    }
  }
  // The lock above has ended by now because earlier_entry and keep take the same mutex themselves.
  const std::optional<Entry> earlier = earlier_entry(story, frame);
  if (std::optional<Entry> made = taken_over(earlier, story, frame)) {
    keep(key, std::move(*made));
    return nullptr;
  }
  auto outlining = std::make_shared<Outlining>();
  outlining->story = story;
  // Only a pointer is kept, so the frame has to stay alive and in place until finish_outlining has
  // run.
  outlining->frame = &frame;
  // Sized before any job starts, so jobs write to elements that no longer move.
  outlining->lines.resize(frame.lines.size());
  outlining->pending = take_over_lines(earlier, *story, frame, outlining->lines);
  // Can happen although the whole frame did not match: if a frame of ten lines loses its last two,
  // the other eight are all taken over.
  if (outlining->pending.empty()) {
    finish_outlining(*outlining);
    return nullptr;
  }
  return outlining;
}

// Jobs with different numbers write different lines and otherwise only read `o`, so they can run
// side by side without a lock. Each has its own memo, which is not shared between threads.
void TextOutlineCache::outline_lines(Outlining& o, std::size_t job) {
  OutlineMemo memo(fonts::font_database());
  const compose::ComposedStory& story = *o.story;
  // With 13 pending lines, job 2 starts at 12 and is cut off at 13 instead of running to 18.
  const std::size_t end = std::min(o.pending.size(), (job + 1) * kLinesPerJob);
  for (std::size_t n = job * kLinesPerJob; n < end; ++n) {
    const std::size_t i = o.pending[n];
    o.lines[i] = outline_line(memo, story.styles, story.faces, o.frame->lines[i], o.frame->vertical);
  }
}

// Moves the lines out of `o`, so it is to be called once, when no job is still writing.
void TextOutlineCache::finish_outlining(Outlining& o) {
  Entry made{o.story};
  auto lines = std::make_shared<std::vector<LineOutlines>>(std::move(o.lines));
  made.cost = path_cost(*lines);
  made.lines = std::move(lines);
  keep(Key{o.story.get(), o.frame->frame_id}, std::move(made));
}

// Does the same work as the split route, but on the calling thread, and returns the lines. The
// lock is not held while outlining, so two threads may make the same frame; keep then settles on
// one result.
FrameOutlines TextOutlineCache::frame_outlines(const compose::ComposedStoryRef& story,
                                               const compose::ComposedFrame& frame) {
  const Key key{story.get(), frame.frame_id};
  {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) {
      it->second.generation = generation_;
      it->second.used = use_stamp();
      return it->second.lines;
    }
  }
  const std::optional<Entry> earlier = earlier_entry(story, frame);
  if (std::optional<Entry> made = taken_over(earlier, story, frame)) return keep(key, std::move(*made));
  Entry made{story};
  auto lines = std::make_shared<std::vector<LineOutlines>>(frame.lines.size());
  std::vector<std::size_t> pending;
  if (story) {
    pending = take_over_lines(earlier, *story, frame, *lines);
  } else {
    pending.resize(frame.lines.size());
    std::iota(pending.begin(), pending.end(), std::size_t{0});
  }
  OutlineMemo memo(fonts::font_database());
  // Without a story these are empty, and outline_line then skips the glyphs for want of a style.
  const std::span<const compose::GlyphStyle> styles =
      story ? std::span<const compose::GlyphStyle>(story->styles) : std::span<const compose::GlyphStyle>();
  const std::span<const compose::GlyphFace> faces =
      story ? std::span<const compose::GlyphFace>(story->faces) : std::span<const compose::GlyphFace>();
  for (std::size_t i : pending) (*lines)[i] = outline_line(memo, styles, faces, frame.lines[i], frame.vertical);
  made.cost = path_cost(*lines);
  made.lines = std::move(lines);
  return keep(key, std::move(made));
}

namespace {

// Views that differ by whole pixels place every glyph at the same phases.
bool same_phases(const Transform& a, const Transform& b) {
  // Moves from 10.25 to 13.25 match, being 3 apart; 10.25 and 10.5 do not. Scale and turn have to
  // be exactly equal.
  const double dx = a.e - b.e, dy = a.f - b.f;
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && dx == std::round(dx) && dy == std::round(dy);
}

}  // namespace

bool TextOutlineCache::masks_listed(const compose::ComposedStoryRef& story, const compose::ComposedFrame& frame,
                                    const Transform& to_device) {
  // Without a mask cache there is nothing to list, so the answer is yes.
  if (!masks_) return true;
  const std::uint64_t now = masks_->generation();
  const Key key{story.get(), frame.frame_id};
  // To be called with `mutex_` held. It looks the entry up afresh, as the entry may have been
  // erased between keep and the second lock below. A listing counts only for the mask cache's
  // present generation.
  auto listed = [&] {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.masks_listed && it->second.masks_listed->second == now &&
           same_phases(it->second.masks_listed->first, to_device);
  };
  {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) {
      it->second.used = use_stamp();
      return listed();
    }
  }
  // A frame an edit left alone takes its earlier outlines over now, and with
  // them what was listed for them.
  std::optional<Entry> made = taken_over(earlier_entry(story, frame), story, frame);
  if (!made) return false;
  keep(key, std::move(*made));
  std::lock_guard lock(mutex_);
  return listed();
}

void TextOutlineCache::set_masks_listed(const compose::ComposedStoryRef& story, const compose::ComposedFrame& frame,
                                        const Transform& to_device, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  // If the entry has gone, nothing is noted and masks_listed goes on answering no for it.
  if (auto it = entries_.find(Key{story.get(), frame.frame_id}); it != entries_.end())
    it->second.masks_listed = {to_device, generation};
}

void TextOutlineCache::next_generation() {
  std::lock_guard lock(mutex_);
  // Entries used up to now become open to eviction until frame_outlines uses them again.
  ++generation_;
}

std::size_t TextOutlineCache::total_cost() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::size_t TextOutlineCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// ---- paints ----

SwatchPaint swatch_paint(const PaintParams& params, std::string_view swatch, float tint) {
  SwatchPaint paint;
  if (!params.doc) return paint;
  // A gradient is kept by name and tint only, because its source depends on the box, which is
  // known when painting. A solid colour is resolved here once.
  if (const doc::Swatch* s = doc::swatch_by_name(*params.doc, swatch);
      s && s->value.kind() == doc::SwatchKind::kGradient) {
    paint.kind = SwatchPaint::Kind::kGradient;
    paint.swatch = std::string(swatch);
    paint.tint = tint;
    return paint;
  }
  // A swatch that gives no colour leaves the paint as it was made, just as a missing document
  // does.
  if (auto c = color::resolve_swatch_color(params.doc->swatches, swatch, tint)) {
    paint.kind = SwatchPaint::Kind::kSolid;
    paint.color = color_to_paint(*c, 1, params.modes);
  }
  return paint;
}

Box text_gradient_box(const doc::Document& doc, const compose::ComposedFrame& frame) {
  if (auto item = doc::item_by_id(doc, ItemId{frame.frame_id})) {
    const doc::Item& it = **item;
    const Box b = geom::compute_path_data_bounds(it.path).value_or(Box{});
    const doc::TextFrame* text = it.content.text();
    // Vertical text is painted in line coordinates, so the item's box is turned to match. With the
    // content area's top at 20 and its right edge at 200, the corners (100, 20) and (200, 120)
    // become (0, 100) and (100, 0).
    if (text && !text->options->path && frame.vertical) {
      const Box area = doc::frame_content_area(it);
      const double t = area.y0, r = area.x1;
      auto turn = [&](Point p) { return Point{p.y - t, r - p.x}; };
      return Box::from_points(turn({b.x0, b.y0}), turn({b.x1, b.y1}));
    }
    return b;
  }
  // With no such item in the document, the box is gathered from the lines, each widened by its
  // ascent but by no less than 1. Text from 10 to 110 on baseline 50, with ascent 8 and descent 2,
  // gives (2, 34) to (118, 60).
  std::optional<Box> box;
  for (const auto& line : frame.lines) {
    if (line.glyphs.empty()) continue;
    const double p = std::max(line.ascent, 1.0);
    const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
    double min_x = glyphs.front().x, max_x = line.end_x;
    for (const auto& g : glyphs) {
      min_x = std::min(min_x, g.x);
      max_x = std::max(max_x, g.x + std::max(g.advance, 0.0));
    }
    include(box, Box{min_x - p, line.baseline - line.ascent - p, max_x + p,
                     line.baseline + line.descent + p});
  }
  // A frame without glyphs still gets a box with some extent.
  return box.value_or(Box{0, 0, 1, 1});
}

namespace {

// Sets the paint; false when there is none.
bool set_swatch_paint(cairo_t* cr, const PaintParams& params, const Box& box, const SwatchPaint& paint) {
  switch (paint.kind) {
    case SwatchPaint::Kind::kNone:
      return false;
    case SwatchPaint::Kind::kSolid:
      set_source_color(cr, paint.color);
      return true;
    case SwatchPaint::Kind::kGradient:
      return set_swatch_source(cr, params, paint.swatch, paint.tint, std::nullopt, std::nullopt,
                               box);
  }
  return false;
}

// Fills the glyphs: from their masks when `upright` is given and masks
// apply, else as the one path, asked of `path` only then.
template <class PathOf>
void fill_glyphs_of(cairo_t* cr, const PaintParams& params, const Box& box, const PathOf& path,
                    const SwatchPaint& fill, std::span<const UprightGlyph> upright, GlyphMaskCache* masks) {
  // The layer is opened and closed on the same condition, whatever happens in between, so the two
  // stay paired even when there is no paint.
  if (fill.overprint) push_layer(cr);
  // The source has to be set first, since what follows paints with it. If the masks do not apply,
  // the path is filled with that same source.
  if (set_swatch_paint(cr, params, box, fill) &&
      !(masks && !upright.empty() && fill_glyph_masks(cr, *masks, upright))) {
    cairo_new_path(cr);
    append_curve_path(cr, path());
    // With the winding rule, overlapping glyphs that run the same way stay filled; the even-odd
    // rule would leave holes where they cross.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  }
  if (fill.overprint) pop_layer(cr, doc::BlendMode::kMultiply, 1);
}

void fill_glyphs(cairo_t* cr, const PaintParams& params, const Box& box, const geom::CurvePath& path,
                 const SwatchPaint& fill) {
  fill_glyphs_of(cr, params, box, [&]() -> const geom::CurvePath& { return path; }, fill, {}, nullptr);
}

void stroke_glyphs(cairo_t* cr, const PaintParams& params, const Box& box,
                   const geom::CurvePath& path, const SwatchPaint& stroke, double width) {
  if (!set_swatch_paint(cr, params, box, stroke)) return;
  cairo_new_path(cr);
  append_curve_path(cr, path);
  // Width, join, cap and dash belong to the cairo state and last from earlier drawing, so they are
  // set here for each stroke. A dash count of zero gives a solid line.
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_miter_limit(cr, 4);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_stroke(cr);
}

}  // namespace

// `weight` is the full width of the line, centred on the outline, so half of it lies inside the
// glyphs. The order of fill and stroke decides whether that inner half is seen.
void fill_and_stroke_glyphs(cairo_t* cr, const PaintParams& params, const Box& gradient_box,
                            const geom::CurvePath& path, const SwatchPaint& fill,
                            const SwatchPaint& stroke, double weight, bool stroke_behind_fill) {
  cairo_save(cr);
  if (!stroke) {
    if (fill) fill_glyphs(cr, params, gradient_box, path, fill);
  } else if (!stroke_behind_fill) {
    if (fill) fill_glyphs(cr, params, gradient_box, path, fill);
    stroke_glyphs(cr, params, gradient_box, path, stroke, weight);
  } else if (fill) {
    stroke_glyphs(cr, params, gradient_box, path, stroke, weight);
    fill_glyphs(cr, params, gradient_box, path, fill);
  } else {
    // Only the outer half of the stroke stays.
    push_layer(cr);
    stroke_glyphs(cr, params, gradient_box, path, stroke, weight);
    // Painting the glyphs with this operator erases them from the layer, which removes the inner
    // half of the stroke. Only the alpha of 1 matters, not the black. The layer keeps the page
    // beneath from being erased too.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_new_path(cr);
    append_curve_path(cr, path);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    pop_layer(cr);
  }
  cairo_restore(cr);
}

void draw_glyph_run(cairo_t* cr, const PaintParams& params, const Box& gradient_box,
                    const geom::CurvePath& path, const SwatchPaint& fill, const SwatchPaint& stroke,
                    double stroke_weight, bool stroke_behind_fill) {
  // A stroke behind the fill loses its inner half, so it is drawn twice as wide: a weight of 2
  // becomes 4, of which 2 remain visible outside the glyph.
  fill_and_stroke_glyphs(cr, params, gradient_box, path, fill, stroke,
                         stroke_behind_fill ? 2 * stroke_weight : stroke_weight,
                         stroke_behind_fill);
}

void draw_glyph_group(cairo_t* cr, const PaintParams& params, const Box& gradient_box,
                      const GlyphGroup& group, const SwatchPaint& fill, const SwatchPaint& stroke,
                      double stroke_weight, bool stroke_behind_fill, GlyphMaskCache* masks) {
  // Masks serve only a plain fill of upright glyphs. A stroke needs the outline itself, and turned
  // or slanted glyphs are not in `upright`.
  if (stroke || !fill || !masks || !group.all_upright || group.upright.empty()) {
    draw_glyph_run(cr, params, gradient_box, group.path(), fill, stroke, stroke_weight,
                   stroke_behind_fill);
    return;
  }
  cairo_save(cr);
  // The path is passed as a function, so a group painted from masks does not have its path built
  // here.
  fill_glyphs_of(cr, params, gradient_box, [&]() -> const geom::CurvePath& { return group.path(); }, fill,
                 group.upright, masks);
  cairo_restore(cr);
}

}  // namespace qw::render
