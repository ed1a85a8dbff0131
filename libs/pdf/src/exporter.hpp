#pragma once
// The state of one PDF export and the drawing routines that share it: the
// paints of swatches and gradients, page items, strokes, text frames and
// their glyph runs, frame decorations and tables, and placed graphics.
#include <array>
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "qw/compose/cache_release.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/shape_engine.hpp"
#include "qw/compose/frame_stream.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/hyperlinks.hpp"
#include "qw/pdf/export.hpp"
#include "qw/pdf/writer.hpp"

namespace qw::pdf {

// What a raster asset becomes in the file, made without the writer, so
// that the assets of an export are prepared side by side on threads and
// written in drawing order: JPEG bytes (the asset's own or made again), or
// samples filtered and deflated.
struct PreparedImage {
  enum class Kind : std::uint8_t { kNone, kJpeg, kEncoded };
  Kind kind = Kind::kNone;
  bool original_jpeg = false;  // the asset's own bytes are the JPEG
  std::vector<std::uint8_t> jpeg;
  std::string icc;
  bool interpolate = false;
  EncodedImage encoded;
  std::string note;  // said once in the warnings
};

struct PdfExporter {
  const doc::Document& doc;
  compose::CompositionCache& cache;
  const PdfOptions& options;
  PdfWriter& writer;
  bool convert_cmyk = false;
  std::vector<std::string> warnings;

  std::map<std::uint32_t, std::optional<PdfFontRef>> pdf_fonts;  // by face id
  std::map<std::uint32_t, std::shared_ptr<const std::map<std::uint32_t, std::uint32_t>>> glyph_chars;
  // By face id: the characters of the glyphs a feature substitutes (a
  // slashed zero), made when a glyph the character map lacks is first met.
  std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> substituted_chars;

  std::map<doc::AssetId, std::optional<PdfFormRef>> placed_pdfs;
  std::map<doc::AssetId, std::optional<PdfFormRef>> svgs;
  std::map<doc::AssetId, PdfImageRef> images_by_asset;  // null: no image
  struct ByBytes {
    doc::AssetBytes bytes;
    PdfImageRef image;
    std::string note;
  };
  std::multimap<std::uint64_t, ByBytes> images_by_bytes;  // by content hash
  // Raster assets of the planned pages prepared ahead, taken when first drawn.
  std::map<doc::AssetId, PreparedImage> prepared_images;
  // The pictures of the options written so far, by a hash of their data.
  std::multimap<std::uint64_t, std::pair<const EncodedImage*, PdfImageRef>> pictures_by_content;
  std::vector<std::string> newer_pdfs;

  std::optional<Box> text_bounds;
  // The compositions of the stories of document pages drawn so far, until
  // the last page that shows each is written: finding a story in the cache
  // walks every frame of it, which for each page of a story of a thousand
  // pages cost more than drawing the page.
  std::map<std::uint64_t, compose::ComposedStoryRef> compositions;
  // The warnings of the stories released after their last page.
  compose::KnownStoryWarnings story_warnings;
  // The stories with cross-references, in ascending order of ids: found
  // once, where each page looked through every story of the document.
  std::optional<std::vector<std::pair<StoryId, const doc::Story*>>> xref_stories;

  // Tagged output: the node list (a story marker when `story` is set, else
  // a finished element), the stories already marked, and the marked
  // content of each (story, paragraph) in drawing order.
  struct TagNode {
    std::optional<std::uint64_t> story;
    StructElem element;
  };
  std::vector<TagNode> tag_nodes;
  std::set<std::uint64_t> tagged_stories;
  std::optional<std::uint64_t> current_story;
  std::string_view current_story_text;  // runs of other texts (cells, notes) are not tagged
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<McRef>> paragraph_spans;
  // A table cell's or a footnote's text drawn within the current story:
  // its paragraphs are tagged after the story's paragraph `host` that
  // holds the table or calls the note, in the order of `place` (the
  // table's or the reference's offset in the story text, then the cell's
  // row and column).
  struct AttachedText {
    std::uint64_t host = 0;
    std::array<std::uint64_t, 3> place{};
    std::string_view text;
  };
  std::optional<AttachedText> current_attached;
  // (story, host paragraph) → (place, paragraph of the attached text) →
  // its marked content in drawing order.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::map<std::array<std::uint64_t, 4>, std::vector<McRef>>>
      attached_spans;
  std::map<std::uint64_t, std::vector<std::size_t>> line_feeds;  // by story
  // How many artifacts and figures the page drawing has open around the
  // item being drawn: inside them nothing is tagged or made an artifact
  // again.
  int marked = 0;
  std::uint32_t page_index = 0;
  Box clip_box;  // the page's bleed box in spread coordinates

  void add_warning_once(std::string text);
};

// ---- paints ----
std::optional<SolidPaint> swatch_paint(PdfExporter& ex, std::string_view name, float tint);
std::optional<Paint> fill_paint(PdfExporter& ex, const doc::Fill& fill, const Box& box, const Transform& xf);
std::optional<Paint> text_paint(PdfExporter& ex, std::string_view name, const Transform& t, const Box& default_box,
                                float tint);
std::uint8_t tint_byte(float tint);

// Runs `draw` inside an artifact in a tagged export, unless an artifact or
// a figure is open around it already; the story being tagged is put aside
// meanwhile, so that nothing it draws is tagged.
void draw_as_artifact(PdfExporter& ex, Surface& surface, const std::function<void()>& draw);

// ---- page items ----
void draw_page_content(PdfExporter& ex, Surface& surface, std::size_t spread_index);
void draw_item_feathered(PdfExporter& ex, Surface& surface, const doc::Item& item, const Transform& parent,
                         std::optional<std::uint64_t> page_index, int depth);
void draw_stroke(PdfExporter& ex, Surface& surface, const doc::Item& item, const geom::CurvePath& path);
// A dash array from a pattern: negatives as 0, an odd count repeated once,
// none when no length is positive.
std::vector<float> dash_array(const std::vector<double>& pattern);

// ---- text ----
// The writer's font of a face, registered once per export; none when it
// can't be embedded.
std::optional<PdfFontRef> get_pdf_font(PdfExporter& ex, const fonts::FontFace& face,
                                       const std::shared_ptr<const fonts::FontFace>& ref);
void draw_text_frame(PdfExporter& ex, Surface& surface, const compose::ComposedStory& composition,
                     const compose::ComposedFrame& frame, std::string_view text);
std::optional<Box> text_frame_bounds(const compose::ComposedFrame& frame);
void fill_rect_with_paint(Surface& surface, const Box& rect, const SolidPaint& paint);

// ---- tags ----
// The paragraph index of a story offset: the line feeds before it.
std::uint64_t paragraph_of(PdfExporter& ex, std::uint64_t story, std::string_view text, std::uint64_t offset);
// The structure elements of the recorded nodes, stories expanded into their
// paragraphs (P, H1…H6 by the paragraph style's export tag, BlockQuote).
std::vector<StructElem> build_tag_tree(PdfExporter& ex);
// Whether build_tag_tree will give an element, from what the pages drawn so
// far recorded; the nodes before `looked_at` are known to be stories' and
// it moves past those looked at.
bool tag_tree_comes(const PdfExporter& ex, std::size_t& looked_at);

// ---- links and bookmarks ----
using doc::allowed_link_url;
// The position among the planned pages of the page with absolute index k:
// the first planned page of its spread whose trim box spans its centre.
std::optional<std::uint32_t> exported_position(const doc::Document& document, const std::vector<PlannedPage>& plan,
                                               std::uint64_t k);
// Hyperlinks, buttons and cross-references of the planned page `current`;
// a web link left out adds a warning naming it.
std::vector<LinkAnnotation> page_links(PdfExporter& ex, const std::vector<PlannedPage>& plan, std::size_t current);
std::optional<OutlineItem> outline_item(const doc::Document& document, const std::vector<PlannedPage>& plan,
                                        const doc::Bookmark& bookmark);
std::optional<std::vector<OutlineItem>> build_outline(const doc::Document& document, const std::vector<PlannedPage>& plan);

// ---- printer's marks ----
struct MarkSegment {
  Point from, to;
  bool operator==(const MarkSegment&) const = default;
};
// The gap between the trim box and the marks: the mark offset, at least 0
// and at least every bleed amount of the plan.
double mark_gap(const doc::Document& document, const PdfOptions& options);
// Crop marks, then bleed marks, as the options ask.
std::vector<MarkSegment> mark_segments(const PlannedPage& page, double gap, const PdfOptions& options);
// Shaped glyphs as the writer takes them: each glyph's text runs from its
// cluster to the next glyph's different cluster (to the end of the text
// where the clusters stop rising), advances and offsets in units of the
// font size.
std::vector<PdfGlyph> shaped_glyphs_to_pdf_glyphs(std::span<const compose::EngineGlyph> glyphs, std::size_t text_length,
                                                  double units_per_em);
// "{title}    Page {label}", then "    YYYY-MM-DD HH:MM UTC" with a time.
std::string page_info_text(std::string_view title, std::string_view label, std::optional<std::int64_t> created);
// Marks and the page information line of one planned page, in spread
// coordinates, outside the page's clip.
void draw_marks(PdfExporter& ex, Surface& surface, const PlannedPage& page, std::string_view title,
                std::optional<std::int64_t> created);

// The story's composition for the page being drawn (`page_index` is given
// for a parent page's items), from the cache once for a document page's.
compose::ComposedStoryRef story_composition(PdfExporter& ex, StoryId story, std::optional<std::uint64_t> page_index);

// ---- placed graphics ----
void draw_placed_graphic(PdfExporter& ex, Surface& surface, const doc::Graphic& graphic);
// A raster asset as it goes into the file (touches nothing shared).
PreparedImage prepare_raster_image(const doc::Asset& asset, const PdfOptions& options, bool convert_cmyk);
// The stories of the document's spreads that the planned pages show, by the
// planned page that shows each first and by the one that shows each last,
// with what the cache held before the export. They are composed on threads
// a share at a time ahead of the pages that show them, and released from
// the cache once their last page is written unless it held them before.
//
// A long story is not composed whole ahead: its frames are composed a few
// at a time before the pages that show them and let go once the last
// page showing each is written (compose::FrameStream), where its thread
// runs forward through the planned pages and the cache did not hold it.
struct StreamedStory {
  std::unique_ptr<compose::FrameStream> stream;
  std::vector<std::size_t> reach;      // by planned page: the last frame of the thread it needs
  std::vector<std::size_t> last_page;  // by frame of the thread: the last planned page showing it
  std::deque<compose::ComposedFrame> taken;  // taken and not let go, from frame `first` of the thread on
  std::size_t first = 0;
  std::vector<compose::GlyphStyle> styles;
  std::vector<compose::GlyphFace> faces;
  compose::MissingGlyphs missing;  // of the frames let go
};
struct StoriesAhead {
  std::vector<std::vector<StoryId>> first_shown;  // by planned page
  std::vector<std::vector<StoryId>> last_shown;   // by planned page
  std::size_t composed_through = 0;               // planned pages whose stories are composed
  compose::HeldStories held;
  std::map<std::uint64_t, StreamedStory> streamed;  // by story id
};
// Stories of at least this much text are composed as their pages are
// written; shorter ones are composed whole, a share of them on threads.
inline constexpr std::size_t kStreamedTextBytes = std::size_t{256} << 10;
// The threads the export takes (PdfOptions::threads, else the machine's).
std::size_t export_threads(const PdfOptions& options);
// Before the pages are drawn: the raster assets of the planned pages
// prepared and the stories of the first pages composed, side by side on
// threads.
StoriesAhead prepare_ahead(PdfExporter& ex, const std::vector<PlannedPage>& plan);
// Before planned page `page` is drawn: its stories composed, with those of
// the pages after it up to a share for every thread, when they are not yet.
void compose_ahead(PdfExporter& ex, StoriesAhead& ahead, std::size_t page);
// After planned page `page` is written: the stories it shows last released.
void release_after_page(PdfExporter& ex, StoriesAhead& ahead, std::size_t page);
std::optional<std::string> newer_placed_pdf_message(const PdfExporter& ex);

// ---- shared geometry ----
geom::CurvePath rect_path(const Box& b);

}  // namespace qw::pdf
