#pragma once
// One parsed font face and the reading of font files into faces.
//
// A FontFace is shared (FontFaceRef) and immutable once built, except for a
// few facts computed on first use (coverage, PostScript name, CJK language,
// export traits, ideographic em box), each built once under its own guard.
// Faces are read by many threads at once: the HarfBuzz face and font they
// carry are made immutable at construction, and HarfBuzz allows concurrent
// reads of immutable objects, so no lock is needed to shape with them or to
// draw their outlines.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"

struct hb_face_t;
struct hb_font_t;

namespace qw::fonts {

// An OpenType tag, four bytes, first byte highest.
using Tag = std::uint32_t;
constexpr Tag make_tag(char a, char b, char c, char d) {
  return (Tag{static_cast<unsigned char>(a)} << 24) | (Tag{static_cast<unsigned char>(b)} << 16) |
         (Tag{static_cast<unsigned char>(c)} << 8) | Tag{static_cast<unsigned char>(d)};
}
std::string tag_text(Tag tag);

// The bytes of one whole font file, shared by every face made from it:
// compiled into the program, a reference-counted buffer, or bytes that
// `owner` keeps alive (an installed file mapped into memory, of which only
// the pages read become resident).
class FontData {
 public:
  FontData() = default;
  static FontData compiled_in(std::span<const std::uint8_t> bytes);
  static FontData buffer(std::vector<std::uint8_t> bytes);
  static FontData held(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes);
  std::span<const std::uint8_t> bytes() const { return view_; }

 private:
  std::shared_ptr<const void> owned_;
  std::span<const std::uint8_t> view_;
};

enum class FontOriginKind : std::uint8_t { compiled_in, installed, document, other };

// Where a face came from; installed and document faces carry their file.
struct FontOrigin {
  FontOriginKind kind = FontOriginKind::compiled_in;
  std::string path;
  bool operator==(const FontOrigin&) const = default;
};

// One variation axis setting in the axis's user units.
struct AxisValue {
  Tag tag = 0;
  float value = 0;
  bool operator==(const AxisValue&) const = default;
};

// Weight-width-slope family and subfamily names (name IDs 21 and 22).
struct WwsNames {
  std::string family;
  std::string subfamily;
  bool operator==(const WwsNames&) const = default;
};

// Smaller values win where several are found.
enum class CjkLanguageClass : std::uint8_t {
  none = 0,
  japanese = 1,
  simplified_chinese = 2,
  traditional_chinese = 3,
  korean = 4,
};

struct CjkInfo {
  CjkLanguageClass language_class = CjkLanguageClass::none;
  std::optional<std::string> native_family;
  bool operator==(const CjkInfo&) const = default;
};

// Font units, y up.
struct IdeographicEmBox {
  double top = 0;
  double bottom = 0;
  bool from_font = false;
  bool operator==(const IdeographicEmBox&) const = default;
};

enum class PathVerb : std::uint8_t { move_to, line_to, quad_to, cubic_to, close };

// One element of a glyph path; points in font units with y pointing down.
struct PathElement {
  PathVerb verb = PathVerb::move_to;
  std::array<Point, 3> points{};
  bool operator==(const PathElement&) const = default;
};
using GlyphPath = std::vector<PathElement>;

enum class OutlineKind : std::uint8_t { truetype = 0, cff = 1, variable = 2, colour = 3 };
enum class GenericFontClass : std::uint8_t {
  serif = 0,
  slab_serif = 1,
  sans_serif = 2,
  script = 3,
  monospace = 4,
  decorative = 5,
  symbol = 6,
  unclassified = 7,
};

struct FontExportTraits {
  OutlineKind outline_kind = OutlineKind::truetype;
  GenericFontClass generic_class = GenericFontClass::unclassified;
  std::array<std::uint8_t, 10> panose{};
  bool operator==(const FontExportTraits&) const = default;
};

// What enumerate_font_faces yields for each face to build.
struct FaceDescription {
  std::string family;
  std::string style;
  std::uint32_t face_index = 0;
  std::vector<AxisValue> coordinates;
  bool operator==(const FaceDescription&) const = default;
};

class FontFace {
 public:
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  std::uint32_t id = 0;  // unique in the process, never reused
  FontOrigin origin;
  FontData data;
  std::uint32_t face_index = 0;
  std::string family;
  std::string style;  // a variation instance's style keeps its braces
  std::optional<WwsNames> wws;
  std::vector<AxisValue> coordinates;
  std::vector<int> location;  // normalised coordinates (2.14 fixed point)
  float weight = 400;
  bool italic = false;
  double units_per_em = 1000;
  double metrics_ascent = 0;
  double ascender = 0;
  double descender = 0;  // positive below the baseline
  double cap_height = 0;
  double x_height = 0;

  // The shaping engine's data: immutable, safe to read from any thread.
  // The font is scaled to the units per em (positions come in font units)
  // and carries the face's variation coordinates. Callers that want another
  // scale make a sub-font (hb_font_create_sub_font) of their own.
  hb_face_t* hb_face() const { return hb_face_; }
  hb_font_t* hb_font() const { return hb_font_; }

 private:
  FontFace() = default;
  friend struct FaceAccess;
  friend const std::array<std::uint64_t, 1024>& coverage_bitmap(const FontFace& face);
  friend const std::optional<std::string>& postscript_name(const FontFace& face);
  friend const CjkInfo& cjk_info(const FontFace& face);
  friend const IdeographicEmBox& ideographic_em_box(const FontFace& face);
  friend const FontExportTraits& export_traits(const FontFace& face);

  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;

  mutable std::once_flag coverage_once_;
  mutable std::unique_ptr<std::array<std::uint64_t, 1024>> coverage_;
  mutable std::once_flag postscript_once_;
  mutable std::optional<std::string> postscript_;
  mutable std::once_flag traits_once_;
  mutable FontExportTraits traits_;
  mutable std::once_flag cjk_once_;
  mutable CjkInfo cjk_;
  mutable std::once_flag em_box_once_;
  mutable IdeographicEmBox em_box_;
};

using FontFaceRef = std::shared_ptr<const FontFace>;

// The most instance records of one face's "fvar" table that are looked at.
// Real variable fonts name a few dozen instances; the format allows 65,535,
// and a collection of 1,024 such faces would otherwise yield millions.
inline constexpr unsigned kMaxNamedInstances = 256;

// The faces a font file holds: collection members (at most 1,024) and the
// named instances of variable fonts (the first kMaxNamedInstances records
// of each face).
std::vector<FaceDescription> enumerate_font_faces(std::span<const std::uint8_t> bytes);

// A face, or nothing when no face can be opened at `face_index`.
FontFaceRef build_font_face(const FontData& data, std::uint32_t face_index, std::string family,
                            std::string style, std::vector<AxisValue> coordinates, FontOrigin origin);

// Every face of `data` that builds, in enumeration order.
std::vector<FontFaceRef> build_all_faces(const FontData& data, const FontOrigin& origin);

// Traits read from a style name.
float style_name_weight(std::string_view style);
bool style_name_is_italic(std::string_view style);
int style_name_width_words(std::string_view style);

// "Example Sans (OTF)" → "Example Sans"; nothing without such a note.
std::optional<std::string> strip_font_format_suffix(std::string_view family);

// The glyph drawn unhinted and unscaled at the face's variation location,
// y pointing down; empty when it cannot be drawn.
GlyphPath glyph_outline_path(const FontFace& face, std::uint32_t glyph);

// Facts built on first use.
const std::array<std::uint64_t, 1024>& coverage_bitmap(const FontFace& face);
const std::optional<std::string>& postscript_name(const FontFace& face);
const CjkInfo& cjk_info(const FontFace& face);
const IdeographicEmBox& ideographic_em_box(const FontFace& face);
const FontExportTraits& export_traits(const FontFace& face);

// A table of the face's font (a view into its data), empty when missing.
std::span<const std::uint8_t> face_table(const FontFace& face, Tag tag);

}  // namespace qw::fonts
