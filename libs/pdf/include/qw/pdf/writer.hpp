#pragma once
// Our PDF writer: numbered objects written in number order with a classic
// cross-reference table and a "trailer" keyword, zlib-compressed streams,
// and drawing surfaces that turn transforms, clips, transparency groups,
// soft masks, fills, strokes, images, embedded pages and glyph runs into
// content-stream operators. The same input gives the same bytes.
//
// Drawing coordinates are points with y growing downwards; a page surface
// starts in the page's top-left corner.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/result.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/pdf/image_streams.hpp"
#include "qw/pdf/sink.hpp"

namespace qw::fonts {
class FontFace;
}

namespace qw::pdf {

// A PDF version as (major, minor): 1.4 to 2.0.
struct PdfVersion {
  int major = 1;
  int minor = 7;
  bool operator==(const PdfVersion&) const = default;
  auto operator<=>(const PdfVersion&) const = default;
};
// "PDF 1.7", "PDF 2.0".
std::string version_label(PdfVersion v);

// ---- colours and paints ----

// A device colour of 8-bit components.
struct DeviceColor {
  enum class Space : std::uint8_t { kRgb, kCmyk, kGray };
  Space space = Space::kRgb;
  std::uint8_t c[4] = {0, 0, 0, 0};
  static DeviceColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {Space::kRgb, {r, g, b, 0}}; }
  static DeviceColor cmyk(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k) {
    return {Space::kCmyk, {c, m, y, k}};
  }
  static DeviceColor gray(std::uint8_t g) { return {Space::kGray, {g, 0, 0, 0}}; }
  bool operator==(const DeviceColor&) const = default;
};

// What a solid fill or stroke is painted with: a device colour, or a
// separation (the registration colour "All" or a named spot ink) with its
// fallback colour and tint byte.
struct SolidPaint {
  enum class Kind : std::uint8_t { kProcess, kRegistration, kSpot };
  Kind kind = Kind::kProcess;
  DeviceColor color;  // the process colour or the separation's fallback
  std::string ink;    // the spot ink's name
  std::uint8_t tint = 255;
  bool operator==(const SolidPaint&) const = default;
};

struct GradientStopPaint {
  float offset = 0;
  DeviceColor color;
  float opacity = 1;
  bool operator==(const GradientStopPaint&) const = default;
};

struct LinearGradientPaint {
  Point start, end;
  Transform xf;
  std::vector<GradientStopPaint> stops;
  bool operator==(const LinearGradientPaint&) const = default;
};

struct RadialGradientPaint {
  Point focal;
  Point center;
  double radius = 0;
  Transform xf;
  std::vector<GradientStopPaint> stops;
  bool operator==(const RadialGradientPaint&) const = default;
};

struct Paint {
  enum class Kind : std::uint8_t { kSolid, kLinear, kRadial };
  Kind kind = Kind::kSolid;
  SolidPaint solid;
  LinearGradientPaint linear;
  RadialGradientPaint radial;
  static Paint of(SolidPaint s) {
    Paint p;
    p.solid = std::move(s);
    return p;
  }
  bool operator==(const Paint&) const = default;
};

enum class FillRule : std::uint8_t { kNonZero, kEvenOdd };

struct StrokeStyle {
  double width = 1;
  double miter_limit = 10;
  int cap = 0;   // 0 butt, 1 round, 2 projecting square
  int join = 0;  // 0 miter, 1 round, 2 bevel
  std::vector<float> dash;
  float opacity = 1;
  bool operator==(const StrokeStyle&) const = default;
};

// ---- resources made by the writer ----

class PdfWriter;

// A font embedded (subset to the glyphs shown) when the file is finished.
struct PdfFont;
using PdfFontRef = std::shared_ptr<PdfFont>;

// An image XObject already written.
struct PdfImage {
  std::uint32_t object = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using PdfImageRef = std::shared_ptr<const PdfImage>;

// A form XObject already written (an embedded page), drawn scaled to a size.
struct PdfForm {
  std::uint32_t object = 0;
  Box bbox;  // in the form's own space, PDF units (y up)
};
using PdfFormRef = std::shared_ptr<const PdfForm>;

// One glyph handed to show_glyphs: its id, the byte range of its text, and
// its advance and offsets in units of the font size (`y_offset` downwards,
// from the run's baseline). A right-to-left glyph stands in a run whose
// letters read from right to left. A glyph that `continues` the one
// before it belongs to the same cluster (a letter and its marks, the
// pieces of a ligature): the cluster's text is that of its glyphs
// together, or the range [cluster_start, cluster_end) where that is not
// empty (glyphs whose shares of it do not follow one another); glyphs of
// one text range are one cluster too.
struct PdfGlyph {
  std::uint32_t id = 0;
  std::size_t text_start = 0;
  std::size_t text_end = 0;
  float x_advance = 0;
  float x_offset = 0;
  float y_offset = 0;
  float y_advance = 0;
  bool rtl = false;
  bool continues = false;
  float x_scale = 1;  // drawn this much wider than the run's glyphs (a kashida stretched across its gap)
  std::size_t cluster_start = 0;
  std::size_t cluster_end = 0;
  // Read as nothing by readers that take ActualText: its text is read
  // elsewhere (a drop cap's letters, with the word they begin).
  bool silent = false;
  bool operator==(const PdfGlyph&) const = default;
};

// A content stream under construction: a page, a transparency group, a
// soft mask's content. Every push has its pop.
class Surface {
 public:
  explicit Surface(PdfWriter& writer, Transform base = {});
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  void push_transform(const Transform& t);
  // Pushes nothing and returns false when the path has no segment.
  bool push_clip(const geom::CurvePath& path, FillRule rule);
  // A transparency group drawn with that opacity and blend mode (a PDF
  // blend mode name, "Normal" for none); isolated always.
  void push_group(float opacity, std::string_view blend);
  // A luminosity soft mask: `mask` is drawn into the mask's own group
  // first, then everything up to the matching pop is masked by it.
  void push_soft_mask(const std::function<void(Surface&)>& mask);
  void pop();
  std::size_t depth() const;

  // Fills and strokes; an empty path draws nothing.
  void fill_path(const geom::CurvePath& path, const Paint& paint, float opacity, FillRule rule);
  void stroke_path(const geom::CurvePath& path, const Paint& paint, const StrokeStyle& style);
  void draw_image(const PdfImageRef& image, double width, double height, bool interpolate = false);
  // The form's box scaled to width × height at the origin.
  void draw_form(const PdfFormRef& form, double width, double height);
  // Shows `glyphs` of `font` at `size`, starting at the origin of the
  // current space, filled and/or stroked; the text ranges index `text`.
  // A glyph whose text the font's Unicode map cannot give, and a
  // right-to-left glyph that stands for several characters (a lam-alef),
  // carries its text in a span of its own (/ActualText). Readers that lay
  // text out by position read a span's text from left to right across its
  // glyphs and then reverse right-to-left words, so a right-to-left span
  // holds its characters in the order they stand on the page; its glyphs'
  // Unicode map keeps the typed order for readers that read in content
  // order. A right-to-left word whose glyphs leave gaps between the
  // letters they read as (a Nastaliq letter that joins none after it)
  // carries its text as one such span over all its glyphs, so that no gap
  // reads as a word space. Inside tagged text content (begin_tagged) such a span is a
  // marked-content sequence of its own beside the run's, not nested in it.
  void show_glyphs(const PdfFontRef& font, double size, const std::vector<PdfGlyph>& glyphs,
                   std::string_view text, const Paint* fill, const Paint* stroke,
                   const StrokeStyle& stroke_style);

  // Marked content.
  // An artifact: of a type (Page, Pagination, Layout, Background) when
  // one is given.
  void begin_artifact(std::string_view type = {});
  // Marked content with an MCID of the stream being written (the page's,
  // or a transparency group's form); none (and nothing opened) inside a
  // soft mask.
  struct TaggedMark {
    std::uint32_t mcid = 0;
    std::uint32_t stream = 0;  // the group's form object, 0 for the page
  };
  std::optional<TaggedMark> begin_tagged(std::string_view tag);
  // Ends the innermost marked content; for tagged content, gives every
  // MCID it came to hold in order (the first one, then those of the
  // spans that show_glyphs set beside it), all of one structure element.
  std::vector<TaggedMark> end_marked_content();

  // The finished content and its resource dictionary.
  std::string take_content();
  std::string resources() const;
  bool empty() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend class PdfWriter;
};

// ---- structure, links and the outline ----

// Marked content of a page: the page's position in the file and the MCID.
struct McRef {
  std::uint32_t page = 0;
  std::uint32_t mcid = 0;
  std::uint32_t stream = 0;  // a form XObject holding the content, 0 for the page's own
  bool operator==(const McRef&) const = default;
};

// A structure element below the root: P, H1…H6, BlockQuote, Figure.
struct StructElem {
  std::string type;
  std::string title;  // written when not empty
  std::string alt;    // written when not empty
  std::vector<McRef> content;
};

// A link's rectangle in the page's space (points from the media box's
// top-left corner, y down) and its target: a URI, or the top-left corner of
// the page at that position.
struct LinkAnnotation {
  Box rect;
  std::optional<std::string> uri;
  std::uint32_t page = 0;
  std::string alt;
};

struct OutlineItem {
  std::string title;
  std::uint32_t page = 0;
  std::vector<OutlineItem> children;
};

struct PdfMetadata {
  std::string title;
  std::vector<std::string> authors;
  std::string creator;
  std::string producer;
  std::optional<std::int64_t> created;  // seconds since 1970 UTC
};

// What the written file declares conformance to: PDF/X-4 maps device RGB
// through sRGB (/DefaultRGB in every resource dictionary); PDF/A-2b names
// itself in the XMP metadata and carries an sRGB output intent.
enum class Conformance : std::uint8_t { kNone, kPdfX4, kPdfA2b };

struct PageSetup {
  double width = 612;
  double height = 792;
  std::optional<Box> trim_box;   // PDF page coordinates, y down from the top
  std::optional<Box> bleed_box;
};

// Objects go to the file in the order they are put, each as it is put
// (behind a page content stream still being deflated, until it is done);
// the cross-reference table gives their places. Without a sink the file
// is made in memory.
class PdfWriter {
 public:
  explicit PdfWriter(PdfVersion version = {}, bool compress = true, PdfSink* sink = nullptr);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  PdfVersion version() const { return version_; }

  // ---- objects ----
  std::uint32_t reserve();
  // Writes object `num` with `body` (a dictionary, array or other value).
  void put(std::uint32_t num, std::string body);
  // Writes object `num` as a stream; `dict` holds the entries without the
  // brackets and without /Length or /Filter. `compress` adds FlateDecode.
  void put_stream(std::uint32_t num, std::string_view dict, std::string_view data, bool compress);
  // A stream whose data is already encoded by `filter_entries` (e.g.
  // "/Filter/DCTDecode").
  void put_raw_stream(std::uint32_t num, std::string_view dict, std::string_view data);
  std::uint32_t add(std::string body);

  // ---- resources ----
  // A font for the face, or an error text when it cannot be embedded.
  Res<PdfFontRef> create_font(std::shared_ptr<const fonts::FontFace> face);
  // Samples already filtered and deflated (image_streams.hpp); none
  // without rows.
  PdfImageRef add_encoded_image(const EncodedImage& image, bool interpolate, std::string_view icc = {});
  // JPEG bytes passed through; none when the header cannot be read.
  PdfImageRef add_jpeg(std::string_view bytes, bool interpolate, std::string_view icc = {});
  // A form XObject of a content stream with its resources.
  PdfFormRef add_form(std::string_view content, std::string_view resources, const Box& bbox,
                      std::string_view extra = {}, std::uint32_t number = 0);
  // The parent-tree key of a form holding marked content.
  std::uint32_t struct_parent_key(std::uint32_t form);

  // ---- pages and the file ----
  // Begins a page: the surface's space is the page's, y down from its top.
  std::unique_ptr<Surface> begin_page(const PageSetup& setup);
  void end_page(std::unique_ptr<Surface> surface);
  std::size_t page_count() const;
  // With more than one thread, page content streams are deflated on a
  // thread of their own while the pages after them are drawn (with one,
  // each as its page ends). The file is the same either way.
  void set_threads(std::size_t n) { threads_ = n == 0 ? 1 : n; }
  void set_metadata(PdfMetadata metadata);
  void set_conformance(Conformance c) { conformance_ = c; }
  // Transparency groups blend in CMYK: the RGB group dictionaries of every
  // object are written as blend_groups_in_cmyk (pdfx.hpp) rewrites them,
  // so that the file needs no reading back for it.
  void set_cmyk_blending(bool cmyk) { cmyk_groups_ = cmyk; }
  // A link annotation on the page begun last.
  void add_link(LinkAnnotation link);
  void set_struct_tree(std::vector<StructElem> elems) {
    struct_tree_ = std::move(elems);
    if (!struct_tree_.empty()) struct_parents_ = true;
  }
  // The file may get a structure tree, which the page dictionaries name
  // (their parent-tree keys): they are held until one is known to come, or
  // until finish().
  void set_tagged(bool tagged) { hold_pages_ = tagged; }
  // A structure tree comes: the pages held, and those after them as they
  // go, are written naming their parent-tree keys (a tree set empty after
  // this is written with no elements, so that the keys lead somewhere).
  void expect_struct_tree() {
    hold_pages_ = false;
    struct_parents_ = true;
  }
  void set_outline(std::vector<OutlineItem> items) { outline_ = std::move(items); }
  Conformance conformance() const { return conformance_; }
  // The sRGB ICCBased colour space object, written on first use.
  std::uint32_t srgb_space();

  // Subsets and writes the fonts, the page tree, the catalog and the
  // information dictionary, and returns the file (nothing when it went to
  // a sink). A writer is finished once.
  Res<ByteVec> finish();

  // ---- helpers used by the surfaces ----
  std::string compress_data(std::string_view data) const;

  // Shared resource objects by their dictionary text, so that equal
  // graphics states, colour spaces and patterns are written once.
  std::map<std::string, std::uint32_t> gstates_, spaces_, patterns_;

 private:
  struct Page {
    std::uint32_t object = 0;
    double height = 0;
  };
  // A page whose dictionary is not written yet: the one begun last (links
  // may follow it), one with a link to a page not begun yet, and in a
  // tagged file every page.
  struct OpenPage {
    std::size_t index = 0;
    std::string dict;  // without the closing ">>"
    std::vector<LinkAnnotation> links;
  };
  // An object put behind a page content stream still being deflated.
  struct Waiting {
    std::uint32_t object = 0;
    std::string body;
    bool ready = false;
  };
  std::string link_object(const LinkAnnotation& link, double page_height) const;
  std::uint32_t write_outline(const std::vector<OutlineItem>& items, std::uint32_t parent, std::uint32_t& total,
                              std::uint32_t& last);
  // The steps of finish(): the structure tree and its parent tree (the
  // catalog's entries for them), the page dictionaries held with their
  // links, the document information dictionary (its object), and the
  // cross-reference table with the trailer.
  std::string write_structure_tree();
  void write_open_pages(bool all);
  std::uint32_t write_info();
  Res<ByteVec> write_file(std::uint32_t info_obj);
  // The object's text at the end of the file: its head, then the pieces.
  void emit(std::uint32_t num, std::string_view a, std::string_view b = {}, std::string_view c = {});
  // Written to the sink and counted; hashed for the file's ID as `hashed`
  // (the text before the groups were made CMYK ones).
  void write_out(std::string_view text, std::optional<std::string_view> hashed = std::nullopt);
  void flush_waiting();
  // Page content streams handed to the deflating thread (writer.cpp); what
  // it made goes to the streams' places among the waiting objects (false
  // when memory ran out for one of them). Finishing waits for the thread.
  class ContentDeflater;
  bool take_deflated_contents(bool finish);
  std::unique_ptr<ContentDeflater> deflater_;
  std::size_t threads_ = 1;
  std::vector<StructElem> struct_tree_;
  std::map<std::uint32_t, std::uint32_t> form_keys_;  // form object → parent-tree key
  std::vector<OutlineItem> outline_;
  PdfVersion version_;
  bool compress_ = true;
  std::unique_ptr<PdfSink> memory_;  // the file in memory when no sink is given
  PdfSink* sink_ = nullptr;
  std::vector<std::uint64_t> offsets_;  // by object number; 0 while unwritten
  std::uint64_t written_ = 0;
  std::uint64_t hash1_ = 0, hash2_ = 0;  // of everything written, for the file's ID
  std::deque<Waiting> waiting_;
  std::uint32_t next_ = 1;
  std::uint32_t catalog_ = 0;
  std::uint32_t pages_root_ = 0;
  std::vector<Page> pages_;
  std::vector<OpenPage> open_pages_;
  PageSetup begun_setup_;  // of the page begun last
  bool hold_pages_ = false;
  bool struct_parents_ = false;  // the page dictionaries name their parent-tree keys
  bool cmyk_groups_ = false;
  std::vector<PdfFontRef> fonts_;
  PdfMetadata metadata_;
  Conformance conformance_ = Conformance::kNone;
  std::uint32_t srgb_space_ = 0;
  std::uint32_t next_font_ = 0;
  friend class Surface;
  friend struct PdfFont;
};

// Numbers as they are written in content streams: at most four decimals,
// trailing zeros removed, no exponent.
std::string pdf_number(double v);
// A literal string with (, ) and \ escaped.
std::string pdf_literal(std::string_view bytes);
// A text string: printable ASCII, tabs and line feeds as a literal, else
// UTF-16BE with a byte-order mark, hexadecimal.
std::string pdf_text_string(std::string_view utf8);
// A name with the characters outside ! to ~ and the delimiters written #xx.
std::string pdf_name(std::string_view name);

}  // namespace qw::pdf
