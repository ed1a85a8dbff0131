#pragma once
// The slide writer and the DrawingML element writers that fill it: units,
// shape tree, geometry, fills and lines, pictures, text bodies, fonts and
// the package.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qw/compose/composed_story.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/doc/document.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/pptx/pptx.hpp"

namespace qw::pptx {

// ---- units and text ----

std::int64_t to_emu(double pt);
std::int64_t to_emu_len(double pt);  // never below 0
std::int64_t line_width(double pt);  // to_emu_len within the schema's line widths
std::int64_t angle_60k(double degrees);
std::int64_t per_100k(double value);
std::int64_t round_away(double v);  // halves away from zero, saturating, NaN gives 0
std::string escape_pptx_text(std::string_view text);

// ---- fonts ----

struct RunFont {
  std::string typeface;
  bool bold = false;
  bool italic = false;
  bool operator==(const RunFont&) const = default;
};

struct UsedFont {
  std::string typeface;
  bool bold = false;
  bool italic = false;
  compose::FaceRef face;
};

struct EmbeddedFontFamily {
  std::string typeface;
  std::array<std::optional<std::vector<std::uint8_t>>, 4> slots;  // regular, bold, italic, bold italic
};

struct FontEmbedding {
  std::vector<EmbeddedFontFamily> families;
  std::vector<std::string> refused;  // "{family} {style} ({reason})"
};

struct FontState {
  std::unordered_map<std::uint32_t, RunFont> typefaces;
  std::vector<UsedFont> used;
  std::unordered_map<std::uint32_t, std::map<char32_t, std::uint32_t>> char_maps;
  std::unordered_map<std::uint32_t, std::map<std::uint32_t, char32_t>> glyph_maps;
  std::unordered_map<std::uint32_t, std::map<std::uint32_t, char32_t>> substituted_maps;
};

RunFont typeface_for_face(FontState& fonts, const compose::FaceRef& face);
FontEmbedding embed_used_fonts(const std::vector<UsedFont>& used);
std::optional<double> advance_for_char(FontState& fonts, const fonts::FontFace& face, char32_t c);
std::optional<char32_t> char_for_glyph(FontState& fonts, const fonts::FontFace& face, std::uint32_t glyph);
// The character a glyph the character map lacks was substituted from by a
// feature (a slashed zero's 0).
std::optional<char32_t> substituted_char_for_glyph(FontState& fonts, const fonts::FontFace& face, std::uint32_t glyph);
std::optional<std::uint32_t> char_glyph(FontState& fonts, const fonts::FontFace& face, char32_t c);
// The EOT blob of a TrueType face; nothing when the data is too large.
std::optional<std::vector<std::uint8_t>> build_eot(const fonts::FontFace& face);
// The face's name-table string for a name id, English first.
std::optional<std::string> font_name_by_id(const fonts::FontFace& face, std::uint16_t name_id);

// ---- the slide writer ----

struct MediaFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct SlideRel {
  std::string id;
  std::string type;
  std::string target;
};

struct SlideContent {
  std::string xml;
  std::vector<SlideRel> rels;
  std::string page_label;
  double width = 0;
  double height = 0;
};

struct PictureMedia {
  std::string image;
  std::optional<std::string> svg;
};

struct ShapePlacement {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double rotation = 0;  // degrees, clockwise on the page
  bool flip_h = false;
  bool flip_v = false;
};

struct SlideWriter {
  const doc::Document& doc;
  compose::CompositionCache& compose;
  PptxOptions options;
  std::optional<std::uint64_t> page_override;
  std::vector<std::string> warnings;
  std::vector<MediaFile> media;
  FontState fonts;
  std::string out;
  std::vector<SlideRel> slide_rels;
  std::unordered_map<doc::AssetId, std::optional<PictureMedia>> media_cache;
  std::unordered_map<std::string, std::string> rel_ids;
  Transform to_slide;
  Box slide_area;
  std::uint32_t next_id = 2;
};

SlideWriter new_slide_writer(const doc::Document& doc, compose::CompositionCache& compose, const PptxOptions& options);
void add_warning(SlideWriter& w, std::string_view text);
std::uint32_t take_id(SlideWriter& w);
Result<SlideContent, PptxError> write_slide(SlideWriter& w, std::uint64_t page_index);
void write_item(SlideWriter& w, const doc::Item& item, const Transform& t, double opacity, int depth = 0);
void write_shape(SlideWriter& w, const doc::Item& item, const Transform& t, const std::optional<std::string>& text_body,
                 double opacity);
void write_filled_rect_shape(SlideWriter& w, const ShapePlacement& placement, std::string_view fill,
                             std::string_view name);
std::string shape_name(const doc::Item& item, std::uint32_t id);
bool path_closed(const geom::PathData& path);

// ---- geometry ----

struct Decomposition {
  double sx = 0, sy = 0, theta = 0, skew = 0;
  bool skews = false;
  bool unusable = false;
};
Decomposition decompose(const Transform& m);
std::optional<ShapePlacement> placement_from_transform(const Box& rect, const Transform& m);
std::string write_xfrm(const ShapePlacement& placement);
std::pair<std::string, ShapePlacement> write_geometry(const doc::Item& item, const Transform& m);
std::string write_cust_geom(const geom::CurvePath& path, double w, double h, bool closed);

// ---- fills, lines, effects ----

std::string srgb_clr(float r, float g, float b, double alpha);
std::optional<std::string> swatch_srgb_clr(const SlideWriter& w, std::string_view name, float tint, double alpha);
std::string write_fill(SlideWriter& w, const doc::Fill& fill, bool closed, double opacity);
std::string write_line(SlideWriter& w, const doc::Stroke& stroke, double opacity);
std::string write_effects(SlideWriter& w, const doc::Item& item, double opacity);

// ---- pictures ----

void write_picture(SlideWriter& w, const doc::Item& item, const doc::Graphic& graphic, const Transform& t,
                   double opacity);
std::string slide_image_rel_id(SlideWriter& w, const std::string& target);

// ---- text ----

void write_text_frame(SlideWriter& w, const doc::Item& item, const doc::TextFrame& text_frame, const Transform& t,
                      double opacity);

struct TextRun {
  std::string text;
  std::optional<compose::GlyphStyle> style;
  compose::FaceRef face;
  double size = 0;
  double baseline_offset = 0;
  double spacing = 0;
  std::uint32_t style_index = 0;
  bool rtl = false;         // right-to-left letters: its text is in the order typed
  std::uint64_t start = 0;  // where its text starts in the story
};

struct LineRecord {
  std::vector<TextRun> runs;
  std::vector<double> tab_stops;
  double x0 = 0, x1 = 0;
  double baseline = 0, descent = 0, leading = 0;
  std::uint64_t paragraph = 0;
  bool paragraph_end = false;
  double size = 0;
  bool space = false;
  bool right_to_left = false;  // its paragraph runs from right to left
};

LineRecord build_line_record(SlideWriter& w, const compose::ComposedStory& composition,
                             const compose::ComposedLine& line, std::string_view text);
double paragraph_leading(const std::vector<LineRecord>& records, std::size_t n, std::size_t i);
std::string write_run_properties(SlideWriter& w, const TextRun* run, std::string_view tag, double size, double s,
                                 double opacity);

struct LineBox {
  std::vector<LineRecord> lines;
  double left = 0, right = 0;
};
std::string write_fixed_paragraphs(SlideWriter& w, const LineBox& box, double origin, double s, double opacity);
// Marks the lines of the paragraphs of `story` that run from right to left.
void mark_right_to_left_lines(SlideWriter& w, const doc::Story& story, std::span<LineBox> boxes);

// ---- tables ----

// Sorted, without values closer than 0.25 pt to the last one kept.
std::vector<double> grid_lines(std::vector<double> values);
// `story` (none: unknown) holds the tables' records.
void write_table_frame(SlideWriter& w, const compose::ComposedFrame& frame, const doc::Story* story,
                       const Transform& m, double s, double opacity);

// ---- package ----

struct Slide {
  std::string xml;
  std::vector<SlideRel> rels;
  std::string name;
};

struct PackageInput {
  std::optional<std::int64_t> created;
  std::vector<Slide> slides;
  const std::vector<MediaFile>* media = nullptr;
  std::vector<EmbeddedFontFamily> fonts;
  std::string title;
  std::string author;
  double width = 0, height = 0;
};

Res<std::vector<std::uint8_t>> write_pptx_package(const PackageInput& input);

}  // namespace qw::pptx
