/*
 * Turns UTF-8 text into placed glyphs, and glyphs into bitmaps packed in an atlas. A layout
 * decodes the text, gives each character a face from the family's fallback chain, measures it once
 * in logical order, cuts it into lines by those widths, then shapes each line again in display
 * order. Layout and rasterising share one cache of sized faces, so glyph numbers from a layout can
 * be drawn by the same face number. Faces have to be added before a family may name them, and a
 * family has to exist before a layout. The atlas asks for a bitmap only when it has no entry for
 * the glyph at that size.
 */
#include "qw/uikit/text.hpp"

#include "qw/base/utf8.hpp"
#include "qw/base/utf16.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>

namespace qw::uikit {

namespace {

constexpr char32_t kEllipsis = U'\u2026';
// Compared with the atlas width before it doubles: 2048 still grows to 4096, while 4096 is only
// cleared.
constexpr int kMaxAtlasSize = 4096;

// A face at one pixel size: FreeType carries the size, so each size has its
// own FT_Face and HarfBuzz font.
struct SizedFace {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
};

struct FaceFile {
  std::string path;                       // empty for a face from memory
  std::span<const std::uint8_t> memory;   // the bytes of a face from memory
  std::shared_ptr<const void> keep;       // what holds those bytes
  int index = 0;
  // Part of what tells two faces from memory apart, so the same bytes with another tweak get a
  // face number of their own.
  FaceTweak tweak;
  // For coverage questions only, opened at the first: most faces of a long
  // fallback chain are never asked (about 50 KB each).
  mutable FT_Face probe = nullptr;
  // Remembers a failed open, so a bad file is not tried again for every character.
  mutable bool probe_failed = false;
};

// Characters that take the face of the character before them, so a base
// and its marks or joiners are shaped together.
bool joins_previous(char32_t c) {
  // The joiners 200C and 200D are format characters, which the category test below would not
  // catch.
  if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
    return true;
  auto type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// A laid-out line's own text before it is shaped: its characters, where
// each is in the whole text (-1 for an ellipsis put in) and its face.
struct LineText {
  // The three run in step: index k means the same character in each, so cutting or extending one
  // means doing the same to the others.
  std::u32string text;
  std::vector<int> logical;
  std::vector<int> faces;
};

}  // namespace

// Owns every FreeType and HarfBuzz object. Faces are named by number everywhere outside it, and
// opened only when first needed.
struct FontLibrary::Impl {
  FT_Library ft = nullptr;
  // A face's number is its index here. Faces are only ever appended, so numbers held by families,
  // cache keys and glyphs stay good.
  std::vector<FaceFile> faces;
  // Map nodes do not move, so a pointer handed out by sized_face survives later insertions.
  std::map<std::pair<int, int>, SizedFace> sized;  // (face, size in 1/64 px)
  std::map<std::string, std::vector<int>> families;
  // Stands in for an empty or unknown family name in chain().
  std::string default_family;
  // Goes up with each change of the families, so a holder of older layouts can tell that they may
  // be out of date.
  std::uint64_t generation = 0;

  // The order matters: HarfBuzz fonts let go of their faces first, then the faces are closed, and
  // the library goes last, because closing it destroys any face still open. It is null if FreeType
  // never started.
  ~Impl() {
    for (auto& [key, s] : sized) {
      hb_font_destroy(s.hb);
      FT_Done_Face(s.ft);
    }
    for (auto& f : faces)
      if (f.probe) FT_Done_Face(f.probe);
    if (ft) FT_Done_FreeType(ft);
  }

  Res<SizedFace*> sized_face(int face, float size_px) {
    // Sizes are told apart to 1/64 px: 13.3 px gives 851.2, so key 851, and any size that rounds
    // to 851 shares the face.
    int key = static_cast<int>(std::lround(size_px * 64));
    auto it = sized.find({face, key});
    if (it != sized.end()) return &it->second;
    SizedFace s;
    const auto& file = faces.at(static_cast<std::size_t>(face));
    // Nothing is cached on failure, so a later call tries the file again.
    if (open_face(file, &s.ft) != 0) return error(fmt::format("Cannot open the font \"{}\".", name_of(file)));
    // At 72 dpi a point is a pixel, so the key serves directly as the size in 1/64 px; the width
    // of 0 means "same as the height". This comes before the HarfBuzz font is made, as that takes
    // its scale from the face.
    FT_Set_Char_Size(s.ft, 0, key, 72, 72);
    // The HarfBuzz font takes its own reference to the face.
    s.hb = hb_ft_font_create_referenced(s.ft);
    return &sized.emplace(std::pair{face, key}, s).first->second;
  }

  // The file's face at `index` (its own unless given; -1 reads only how
  // many faces the file holds).
  FT_Error open_face(const FaceFile& file, FT_Face* out) const { return open_face(file, file.index, out); }
  FT_Error open_face(const FaceFile& file, FT_Long index, FT_Face* out) const {
    // An empty path marks a face from memory. FreeType reads those bytes in place for as long as
    // the face is open, which is why FaceFile has `keep`.
    if (file.path.empty())
      return FT_New_Memory_Face(ft, file.memory.data(), static_cast<FT_Long>(file.memory.size()), index, out);
    return FT_New_Face(ft, file.path.c_str(), index, out);
  }

  static std::string name_of(const FaceFile& file) {
    return file.path.empty() ? fmt::format("font data of {} bytes", file.memory.size()) : file.path;
  }

  // Whether the file holds a face at its index, without loading the face.
  bool face_exists(const FaceFile& file) const {
    FT_Face face = nullptr;
    if (open_face(file, -1, &face) != 0) return false;
    // A file with one face accepts index 0 and refuses 1; a collection accepts as many as it
    // holds.
    const bool exists = file.index >= 0 && file.index < face->num_faces;
    FT_Done_Face(face);
    return exists;
  }

  // Opens the face at most once, whether that works or not, and returns null if it failed. No size
  // is set on it, so it serves for coverage and names but not for shaping or drawing.
  FT_Face probe(int face) const {
    const FaceFile& f = faces[static_cast<std::size_t>(face)];
    if (!f.probe && !f.probe_failed) f.probe_failed = open_face(f, &f.probe) != 0;
    return f.probe;
  }

  bool has_char(int face, char32_t c) const {
    FT_Face f = probe(face);
    // Glyph 0 is the "missing" glyph. A face that cannot be opened counts as having no characters,
    // so the search moves on along the chain.
    return f && FT_Get_Char_Index(f, c) != 0;
  }

  const std::vector<int>* chain(const std::string& family) const {
    // Tries the named family, then the default one; null means that neither exists. The pointer
    // leads into `families`, so it must not be kept across a change of them.
    auto it = families.find(family.empty() ? default_family : family);
    if (it == families.end()) it = families.find(default_family);
    return it == families.end() ? nullptr : &it->second;
  }

  // The face of every character: the first of the chain that has it.
  std::vector<int> pick_faces(std::u32string_view text, const std::vector<int>& ch,
                              std::vector<char32_t>& missing) const {
    // A character no face has stays with the first face and shows that face's missing glyph.
    // front() needs a chain that is not empty, which add_family and replace_families make sure of.
    std::vector<int> out(text.size(), ch.front());
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      // A mark follows its base even if the chosen face lacks it, and is then not reported as
      // missing: splitting "e" from U+0301 would stop the shaper from placing the accent. A mark
      // that opens the text has no base and goes through the chain like any other character.
      if (i > 0 && joins_previous(c)) {
        out[i] = out[i - 1];
        continue;
      }
      bool found = false;
      for (int f : ch) {
        if (has_char(f, c)) {
          out[i] = f;
          found = true;
          break;
        }
      }
      // Controls and line ends have no glyph by design.
      if (!found && c >= 0x20 && !(c >= 0x7F && c < 0xA0) &&
          std::find(missing.begin(), missing.end(), c) == missing.end())
        missing.push_back(c);
    }
    return out;
  }

  // One piece after shaping, with x counted from the piece's own left edge; shape_line adds the
  // pen position.
  struct Shaped {
    std::vector<PlacedGlyph> glyphs;
    float advance = 0;
  };

  // Shapes text[begin, end) with one face in one direction; clusters are
  // codepoint indices into `text`, which is given whole as context.
  Res<Shaped> shape_item(std::u32string_view text, std::size_t begin, std::size_t end, int face, float size_px,
                         bool rtl) {
    auto sf = sized_face(face, size_px);
    if (!sf) return std::unexpected(sf.error());
    hb_buffer_t* buf = hb_buffer_create();
    // The whole text goes in with the piece marked by offset and length, so an Arabic letter at
    // the edge of a piece still takes the form its neighbour asks for. Clusters therefore count
    // from the start of `text`, not from `begin`.
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(begin), static_cast<int>(end - begin));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Fills in only what is unset, here script and language, so the direction given above stands.
    hb_buffer_guess_segment_properties(buf);
    hb_shape((*sf)->hb, buf, nullptr, 0);
    unsigned n = 0;
    auto* info = hb_buffer_get_glyph_infos(buf, &n);
    auto* pos = hb_buffer_get_glyph_positions(buf, &n);
    Shaped out;
    for (unsigned i = 0; i < n; ++i) {
      PlacedGlyph g;
      g.face = face;
      // After shaping, HarfBuzz's `codepoint` field holds the glyph number in the face, no longer
      // a character.
      g.glyph = info[i].codepoint;
      g.cluster = info[i].cluster;
      // Positions come in 1/64 px. The offset moves this glyph alone, while the advance below
      // moves all that follow.
      g.x = out.advance + static_cast<float>(pos[i].x_offset) / 64.f;
      // HarfBuzz's y grows upwards and the layout's grows downwards, hence the sign.
      g.y = -static_cast<float>(pos[i].y_offset) / 64.f;
      out.advance += static_cast<float>(pos[i].x_advance) / 64.f;
      out.glyphs.push_back(g);
    }
    hb_buffer_destroy(buf);
    return out;
  }

  // Lays out one line: bidi runs in visual order, each split where the face
  // changes, each piece shaped and placed after the one before.
  Res<TextLine> shape_line(std::u32string_view text, const std::vector<int>& faces_of, float size_px,
                           const std::vector<int>& logical_of) {
    TextLine line;
    std::u16string u16;
    // ICU counts in UTF-16 units and the rest of the code in codepoints. For "a", an emoji and "b"
    // this holds 0, 1, 1, 2, and then the end mark 3.
    std::vector<std::size_t> cp_of_unit;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const utf16::Units u = utf16::units_of(text[i]);
      u16.append(u.unit, u.count);
      cp_of_unit.insert(cp_of_unit.end(), u.count, i);
    }
    // A run that ends with the text looks up the unit just past the end, so that place needs an
    // entry too.
    cp_of_unit.push_back(text.size());
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(u16.size()), 0, &status);
    // The base direction comes from the first strong character, left to right if there is none.
    // ICU keeps a pointer to `u16` rather than a copy, so the string must stay unchanged until the
    // close.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(u16.data()), static_cast<int32_t>(u16.size()),
                  UBIDI_DEFAULT_LTR, nullptr, &status);
    int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    if (U_FAILURE(status)) {
      // `bidi` is a plain handle, so every way out of this function has to close it.
      ubidi_close(bidi);
      return error("The text cannot be ordered for display.");
    }
    float pen = 0;
    for (int32_t r = 0; r < runs; ++r) {
      int32_t start16 = 0, len16 = 0;
      bool rtl = ubidi_getVisualRun(bidi, r, &start16, &len16) == UBIDI_RTL;
      // A visual run is given by its logical start and length whatever its direction, so b is
      // below e in RTL runs as well.
      std::size_t b = cp_of_unit[static_cast<std::size_t>(start16)];
      std::size_t e = cp_of_unit[static_cast<std::size_t>(start16 + len16)];
      // Pieces of one face, in logical order; shown reversed in an RTL run.
      std::vector<std::pair<std::size_t, std::size_t>> pieces;
      // Faces 0 0 1 0 over four characters make the pieces [0,2), [2,3) and [3,4).
      for (std::size_t i = b; i < e;) {
        std::size_t j = i + 1;
        while (j < e && faces_of[j] == faces_of[i]) ++j;
        pieces.emplace_back(i, j);
        i = j;
      }
      // In an RTL run the piece that is last in logical order stands leftmost, so it has to be
      // placed first.
      if (rtl) std::reverse(pieces.begin(), pieces.end());
      for (auto [pb, pe] : pieces) {
        auto shaped = shape_item(text, pb, pe, faces_of[pb], size_px, rtl);
        if (!shaped) {
          ubidi_close(bidi);
          return std::unexpected(shaped.error());
        }
        // Must see the clusters as indices into `text`; the loop below maps them only in its own
        // copies of the glyphs.
        append_visual_order(line.visual_to_logical, shaped->glyphs, pb, pe, rtl, logical_of);
        for (auto g : shaped->glyphs) {
          g.x += pen;
          // A place of -1 would turn into a huge unsigned number, so it is held at 0.
          g.cluster = static_cast<std::uint32_t>(std::max(0, logical_of[g.cluster]));
          line.glyphs.push_back(g);
        }
        pen += shaped->advance;
      }
    }
    ubidi_close(bidi);
    line.width = pen;
    return line;
  }

  // The characters of each cluster, in the order the glyphs show them.
  static void append_visual_order(std::vector<int>& out, const std::vector<PlacedGlyph>& glyphs, std::size_t begin,
                                  std::size_t end, bool rtl, const std::vector<int>& logical_of) {
    // Cluster starts from left to right; neighbouring glyphs of one cluster count once. A cluster
    // reaches up to the next higher start, or to the end of the piece. Glyph clusters 0, 2, 3 in
    // [0,4) mean that the first glyph covers characters 0 and 1. In RTL the starts come as 3, 2, 0
    // and the result is 3, 2, 1, 0.
    std::vector<std::uint32_t> starts;
    for (const auto& g : glyphs)
      if (starts.empty() || starts.back() != g.cluster) starts.push_back(g.cluster);
    std::vector<std::uint32_t> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<std::uint32_t> seen;
    for (auto c : starts) {
      // A cluster can come up again after another one; skipping it keeps each character in the
      // result once.
      if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
      seen.push_back(c);
      auto next = std::upper_bound(sorted.begin(), sorted.end(), c);
      std::size_t stop = next == sorted.end() ? end : *next;
      std::size_t first = std::max<std::size_t>(c, begin);
      if (rtl)
        for (std::size_t i = stop; i-- > first;) out.push_back(logical_of[i]);
      else
        for (std::size_t i = first; i < stop; ++i) out.push_back(logical_of[i]);
    }
  }

  // Steps of a layout, defined with it below.
  Res<std::vector<float>> advances(const std::u32string& text, const std::vector<int>& faces, float size_px);
  Status elide(LineText& line, const std::vector<float>& adv, std::size_t begin, float width,
               const std::vector<int>& chain, const LayoutJob& job);
  Res<TextLine> shape_laid_line(const LineText& line, float size_px);
};

// FreeType is not started here but in create(), where a failure can be returned.
FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the whole of Impl.
FontLibrary::~FontLibrary() = default;

Res<std::shared_ptr<FontLibrary>> FontLibrary::create() {
  std::shared_ptr<FontLibrary> lib(new FontLibrary());
  if (FT_Init_FreeType(&lib->impl_->ft) != 0) return error("The font rasteriser cannot start.");
  return lib;
}

Res<int> FontLibrary::add_face(const std::string& path, int index) {
  FaceFile file;
  file.path = path;
  file.index = index;
  // Reads only the number of faces in the file; the face itself is opened by the first probe or
  // sized_face. Adding the same path twice gives two numbers, unlike add_face_data.
  if (!impl_->face_exists(file)) return error(fmt::format("Cannot open the font \"{}\".", path));
  impl_->faces.push_back(file);
  return static_cast<int>(impl_->faces.size() - 1);
}

Res<int> FontLibrary::add_face_data(std::span<const std::uint8_t> bytes, int index, std::shared_ptr<const void> keep,
                                    FaceTweak tweak) {
  // Repeats are found by address and length, not by content: the same span gives its old number
  // back, and equal bytes elsewhere become a new face. On a match the new `keep` is let go and the
  // stored one goes on holding the bytes.
  for (std::size_t i = 0; i < impl_->faces.size(); ++i) {
    const auto& f = impl_->faces[i];
    if (f.path.empty() && f.memory.data() == bytes.data() && f.memory.size() == bytes.size() && f.index == index &&
        f.tweak == tweak)
      return static_cast<int>(i);
  }
  FaceFile file;
  // The span is stored without copying the bytes, so `keep` has to hold them for the life of the
  // library.
  file.memory = bytes;
  file.keep = std::move(keep);
  file.index = index;
  file.tweak = tweak;
  if (bytes.empty() || !impl_->face_exists(file))
    return error(fmt::format("Cannot open the {}.", Impl::name_of(file)));
  impl_->faces.push_back(std::move(file));
  return static_cast<int>(impl_->faces.size() - 1);
}

std::size_t FontLibrary::face_count() const { return impl_->faces.size(); }

Status FontLibrary::replace_families(const std::vector<std::pair<std::string, std::vector<int>>>& families,
                                     const std::string& default_family) {
  // Everything is checked on a new map first, so an error leaves the present families, default and
  // generation as they were. If a name comes twice, the later chain wins.
  std::map<std::string, std::vector<int>> next;
  for (const auto& [name, chain] : families) {
    if (chain.empty()) return error(fmt::format("The font family \"{}\" has no faces.", name));
    for (int f : chain)
      if (f < 0 || static_cast<std::size_t>(f) >= impl_->faces.size())
        return error(fmt::format("The font family \"{}\" names a face that is not loaded.", name));
    next[name] = chain;
  }
  if (!next.contains(default_family))
    return error(fmt::format("There is no font family \"{}\".", default_family));
  impl_->families = std::move(next);
  impl_->default_family = default_family;
  ++impl_->generation;
  return {};
}

std::uint64_t FontLibrary::generation() const { return impl_->generation; }

std::vector<int> FontLibrary::family_chain(const std::string& name) const {
  // Looks up this name only: an unknown family gives an empty chain here, not the default one as
  // in Impl::chain.
  auto it = impl_->families.find(name);
  return it == impl_->families.end() ? std::vector<int>{} : it->second;
}

Status FontLibrary::add_family(const std::string& name, const std::vector<int>& chain) {
  if (chain.empty()) return error(fmt::format("The font family \"{}\" has no faces.", name));
  for (int f : chain)
    if (f < 0 || static_cast<std::size_t>(f) >= impl_->faces.size())
      return error(fmt::format("The font family \"{}\" names a face that is not loaded.", name));
  // Replaces a family that already has this name. The first family added becomes the default, and
  // later ones leave that alone.
  impl_->families[name] = chain;
  if (impl_->default_family.empty()) impl_->default_family = name;
  ++impl_->generation;
  return {};
}

// Prefers the PostScript name, then the family name. An unknown number, a face that does not open
// and a face without names all give an empty string.
std::string FontLibrary::face_name(int face) const {
  if (face < 0 || static_cast<std::size_t>(face) >= impl_->faces.size()) return {};
  FT_Face f = impl_->probe(face);
  if (!f) return {};
  if (const char* ps = FT_Get_Postscript_Name(f)) return ps;
  return f->family_name ? f->family_name : "";
}

namespace {

// Break opportunities (codepoint indices after which a line may end), from
// ICU's line breaking rules.
std::vector<std::size_t> line_breaks(std::u32string_view text) {
  // Offsets come out in rising order, which the binary search in line_ranges relies on; the last
  // one is the end of the text.
  std::vector<std::size_t> out;
  icu::UnicodeString u = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                        static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  // The root locale keeps the breaks the same whatever the user's language.
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  // Without a break iterator lines can still end at "\n", or at whichever character passes the
  // width.
  if (U_FAILURE(status)) return out;
  it->setText(u);
  // ICU's position is in UTF-16 units. For an emoji, a space and "a" the break after the space is
  // at unit 3, which is codepoint 2.
  for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
    out.push_back(static_cast<std::size_t>(u.countChar32(0, p)));
  return out;
}

// Spaces that may hang past the wrap width and are trimmed from the end of a line. The no-break
// space A0 is among them, though ICU offers no break at it.
bool is_space(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }

}  // namespace

// Width of every character from one logical pass: each cluster's advance
// goes to its first character.
Res<std::vector<float>> FontLibrary::Impl::advances(const std::u32string& text, const std::vector<int>& faces,
                                                    float size_px) {
  std::vector<float> adv(text.size() + 1, 0.f);
  for (std::size_t i = 0; i < text.size();) {
    // A "\n" starts a new item, so "ab\ncd" is shaped as [0,2) and [2,5). The width that falls to
    // the "\n" itself is never counted, as line_ranges skips it.
    std::size_t j = i + 1;
    while (j < text.size() && faces[j] == faces[i] && text[j] != U'\n') ++j;
    // Shaped left to right even for RTL text, so x and clusters both rise and a width is the
    // distance to the next glyph. These widths serve only for breaking and eliding;
    // TextLine::width comes from the second shaping.
    auto shaped = shape_item(text, i, j, faces[i], size_px, false);
    if (!shaped) return std::unexpected(shaped.error());
    for (std::size_t g = 0; g < shaped->glyphs.size(); ++g) {
      // Glyphs at x 0, 8 and 14 with a total advance of 20 get 8, 6 and 6.
      float a = (g + 1 < shaped->glyphs.size() ? shaped->glyphs[g + 1].x - shaped->glyphs[g].x
                                                : shaped->advance - shaped->glyphs[g].x);
      // Added up because several glyphs may share a cluster. The later characters of a ligature
      // stay at 0: an "fi" 10 px wide gives "f" 10 and "i" 0.
      adv[shaped->glyphs[g].cluster] += a;
    }
    i = j;
  }
  return adv;
}

namespace {

// Lines as [begin, end) of `text`: hard breaks at "\n", soft ones where ICU
// allows and the width asks.
std::vector<std::pair<std::size_t, std::size_t>> line_ranges(const std::u32string& text, const std::vector<float>& adv,
                                                             const LayoutJob& job) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  auto breaks = line_breaks(text);
  // With characters 10 wide and a wrap width of 35, "ab cd" reaches 40 at "c". The last break is
  // at 3, so [0,3) is a line, and "c" starts the next one with width 10.
  std::size_t start = 0;
  float width = 0;
  std::size_t last_break = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\n') {
      // The "\n" belongs to neither line. "a\n" gives [0,1) and the empty [2,2), so a final line
      // break shows as an empty line.
      ranges.emplace_back(start, i);
      start = i + 1;
      width = 0;
      last_break = start;
      continue;
    }
    width += adv[i];
    // A space never starts a new line, so it may hang over the edge. `i > start` leaves at least
    // one character on each line, however narrow the width.
    if (job.wrap_width > 0 && width > job.wrap_width && !is_space(text[i]) && i > start) {
      // A word longer than the line has no break after `start`, and is then cut just before the
      // character that does not fit.
      std::size_t cut = last_break > start ? last_break : i;
      ranges.emplace_back(start, cut);
      start = cut;
      width = 0;
      // The characters from the cut up to i have moved to the new line, so their widths count
      // again there.
      for (std::size_t k = start; k <= i; ++k) width += adv[k];
      last_break = start;
    }
    // Set after the width check, because a break behind character i helps only the characters that
    // follow it.
    if (job.break_anywhere || std::binary_search(breaks.begin(), breaks.end(), i + 1)) last_break = i + 1;
  }
  // Runs for empty text too, giving [0,0), so a layout has at least one line.
  ranges.emplace_back(start, text.size());
  return ranges;
}

// The end of the line [b, e) without the spaces and line break that end it,
// unless the job keeps them.
std::size_t trimmed_end(const std::u32string& text, std::size_t b, std::size_t e, const LayoutJob& job) {
  // A line of nothing but spaces shrinks to an empty one and still takes up its height.
  if (job.keep_trailing_space) return e;
  while (e > b && (is_space(text[e - 1]) || text[e - 1] == U'\n')) --e;
  return e;
}

// The characters [b, e) of `text` with their places and faces.
LineText line_text_of(const std::u32string& text, const std::vector<int>& faces, std::size_t b, std::size_t e) {
  LineText line{text.substr(b, e - b), std::vector<int>(e - b), {}};
  // For the line [3,5) the places are 3 and 4.
  for (std::size_t k = 0; k < line.logical.size(); ++k) line.logical[k] = static_cast<int>(b + k);
  line.faces.assign(faces.begin() + static_cast<std::ptrdiff_t>(b), faces.begin() + static_cast<std::ptrdiff_t>(e));
  return line;
}

}  // namespace

// Drops characters from the end of the line that begins at `begin` in the
// text (its width `width`) until the rest and "…" fit, and puts the "…" in.
Status FontLibrary::Impl::elide(LineText& line, const std::vector<float>& adv, std::size_t begin, float width,
                                const std::vector<int>& chain, const LayoutJob& job) {
  // Takes the report of a missing "…" and drops it: the sign is not part of the caller's text.
  std::vector<char32_t> none;
  std::u32string ell(1, kEllipsis);
  int ell_face = pick_faces(ell, chain, none).front();
  auto ell_shape = shape_item(ell, 0, 1, ell_face, job.size_px, false);
  if (!ell_shape) return std::unexpected(ell_shape.error());
  // Without a wrap width nothing has to go, and the "…" is just added. With a wrap width of 50 and
  // a "…" of 10, the room is 40, so six characters of 10 shrink to four. If the "…" alone is wider
  // than the line, the room is negative and only the "…" is left.
  float room = job.wrap_width > 0 ? job.wrap_width - ell_shape->advance : width;
  std::size_t keep = line.text.size();
  // `adv` covers the whole text, so the loop adds `begin` to the place in the line. It starts from
  // the measured width instead of adding that up again.
  float kept = width;
  while (keep > 0 && kept > room) kept -= adv[begin + --keep];
  while (keep > 0 && is_space(line.text[keep - 1])) --keep;
  line.text.resize(keep);
  line.text.push_back(kEllipsis);
  line.logical.resize(keep);
  // -1 says that this character has no place in the text.
  line.logical.push_back(-1);
  line.faces.resize(keep);
  line.faces.push_back(ell_face);
  return {};
}

// The line shaped, its clusters and visual order pointing into the whole
// text.
Res<TextLine> FontLibrary::Impl::shape_laid_line(const LineText& line, float size_px) {
  // Clusters index the line's own text; `logical` maps them back.
  std::vector<int> cluster_map(line.text.size() + 1, 0);
  for (std::size_t k = 0; k < line.text.size(); ++k) cluster_map[k] = static_cast<int>(k);
  auto shaped = shape_line(line.text, line.faces, size_px, cluster_map);
  if (!shaped) return std::unexpected(shaped.error());
  TextLine out = std::move(*shaped);
  // The "…" keeps its -1 here, while in the glyphs below it becomes 0, as their clusters are
  // unsigned.
  for (auto& v : out.visual_to_logical) v = line.logical[static_cast<std::size_t>(v)];
  for (auto& g : out.glyphs) {
    g.cluster = static_cast<std::uint32_t>(std::max(0, line.logical[g.cluster]));
    // The shift is a share of the text size and positive is down: 0.1 at 20 px lowers the glyph by
    // 2 px. Done here, it does not affect the widths.
    g.y += faces[static_cast<std::size_t>(g.face)].tweak.baseline_shift * size_px;
  }
  return out;
}

Res<TextLayout> FontLibrary::layout(const LayoutJob& job) {
  const std::vector<int>* chain = impl_->chain(job.family);
  if (!chain) return error("No font family is loaded.");
  // Written as a negation so that NaN is refused as well.
  if (!(job.size_px > 0)) return error("The text size must be greater than zero.");
  TextLayout out;
  std::u32string text = decode_utf8(job.text);
  std::vector<int> faces = impl_->pick_faces(text, *chain, out.missing);
  auto adv = impl_->advances(text, faces, job.size_px);
  if (!adv) return std::unexpected(adv.error());
  std::vector<std::pair<std::size_t, std::size_t>> ranges = line_ranges(text, *adv, job);
  // A limit of 0 or less means no limit. Noted before the resize, since afterwards nothing shows
  // that lines were dropped.
  bool cut = job.max_lines > 0 && ranges.size() > static_cast<std::size_t>(job.max_lines);
  if (cut) ranges.resize(static_cast<std::size_t>(job.max_lines));

  // Line height and ascent come from the chain's first face alone, so lines stay evenly spaced
  // whichever fallback faces they use.
  auto sized = impl_->sized_face(chain->front(), job.size_px);
  if (!sized) return std::unexpected(sized.error());
  FT_Face primary = (*sized)->ft;
  float ascent = static_cast<float>(primary->size->metrics.ascender) / 64.f;
  float line_height = static_cast<float>(primary->size->metrics.height) / 64.f;

  for (std::size_t li = 0; li < ranges.size(); ++li) {
    auto [b, e] = ranges[li];
    e = trimmed_end(text, b, e, job);
    bool last = li + 1 == ranges.size();
    float w = 0;
    for (std::size_t k = b; k < e; ++k) w += (*adv)[k];
    // Can happen even after wrapping, as a single character wider than the wrap width still gets a
    // line.
    bool over = job.wrap_width > 0 && w > job.wrap_width;
    LineText line_text = line_text_of(text, faces, b, e);
    // The "…" marks either text dropped by the line limit, on the last line kept, or a line that
    // is itself too wide.
    if (job.elide && ((last && cut) || over)) {
      if (auto s = impl_->elide(line_text, *adv, b, w, *chain, job); !s) return std::unexpected(s.error());
      out.elided = true;
      // A line elided for its width ends the layout. `last` was worked out before this resize and
      // stays false, which the break below depends on.
      if (over && !last) ranges.resize(li + 1);
    }
    auto shaped = impl_->shape_laid_line(line_text, job.size_px);
    if (!shaped) return std::unexpected(shaped.error());
    TextLine line = std::move(*shaped);
    line.top = static_cast<float>(li) * line_height;
    // Measured from the line's own top, so it is the same for every line.
    line.baseline = ascent;
    out.width = std::max(out.width, line.width);
    out.lines.push_back(std::move(line));
    if (out.elided && (over && !last)) break;
  }
  out.height = static_cast<float>(out.lines.size()) * line_height;
  return out;
}

Res<GlyphBitmap> FontLibrary::rasterize(int face, float size_px, std::uint32_t glyph) {
  if (face < 0 || static_cast<std::size_t>(face) >= impl_->faces.size()) return error("No such face.");
  // The same cached face the layout shaped with, so the glyph number and the size rounding agree.
  auto sf = impl_->sized_face(face, size_px);
  if (!sf) return std::unexpected(sf.error());
  FT_Face f = (*sf)->ft;
  if (FT_Load_Glyph(f, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
      FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return error(fmt::format("The glyph {} of \"{}\" cannot be drawn.", glyph, face_name(face)));
  // The bitmap lives in the face's one glyph slot and is overwritten by the next load, so the
  // pixels are copied out.
  const FT_Bitmap& bm = f->glyph->bitmap;
  GlyphBitmap out;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = f->glyph->bitmap_left;
  out.top = f->glyph->bitmap_top;
  // Rows are packed without gaps, while FreeType's may be padded to `pitch`, hence the copy row by
  // row. A blank glyph such as a space gives an empty vector.
  out.coverage.resize(static_cast<std::size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y)
    std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, out.width,
                out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  return out;
}

bool holds_right_to_left(std::string_view text) {
  // The loop has no step of its own: decode moves `at` on. Only letters that are strongly right to
  // left count, so Arabic-Indic digits alone give false.
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<UChar32>(utf8::decode(text, at));
    const UCharDirection d = u_charDirection(c);
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

Status add_default_ui_family(FontLibrary& fonts) {
  // Latin first, then a face for each script it lacks (a broad face such
  // as DejaVu comes last: its Arabic and Hebrew are poorer than Noto's);
  // the CJK collection's face 0 is the Japanese one, which covers the
  // common Han set.
  const char* candidates[][2] = {
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "0"},
      {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "0"},
      {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", "0"},
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "0"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "0"},
      {"/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf", "0"},
  };
  // The order is the fallback order. A font that is not installed or does not open is passed over,
  // so the chain holds whatever this system has, and only an empty one is an error.
  std::vector<int> chain;
  for (auto& c : candidates) {
    if (!std::filesystem::exists(c[0])) continue;
    auto id = fonts.add_face(c[0], std::atoi(c[1]));
    if (id) chain.push_back(*id);
  }
  if (chain.empty()) return error("No interface font is installed (fonts-noto-core, fonts-dejavu-core).");
  return fonts.add_family("ui", chain);
}

GlyphAtlas::GlyphAtlas(int width, int height)
    : width_(width), height_(height), coverage_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {
  reset();
}

// Forgets all glyphs and marks the whole area for upload. Entries handed out earlier now point at
// cleared pixels; the higher generation tells their holders to ask again.
void GlyphAtlas::reset() {
  std::fill(coverage_.begin(), coverage_.end(), 0);
  entries_.clear();
  // Glyphs stand side by side on shelves. Starting at 1, and leaving one pixel after each glyph,
  // keeps blank pixels between neighbours and at the edges.
  shelf_x_ = shelf_y_ = 1;
  shelf_h_ = 0;
  dirty_ = {0, 0, width_, height_};
  ++generation_;
}

Res<AtlasEntry> GlyphAtlas::find_or_add(FontLibrary& fonts, int face, float size_px, std::uint32_t glyph) {
  // Rounds the size as sized_face does, so sizes that share a face share an entry too.
  auto key = std::tuple{face, static_cast<int>(std::lround(size_px * 64)), glyph};
  if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  auto bm = fonts.rasterize(face, size_px, glyph);
  if (!bm) return std::unexpected(bm.error());
  AtlasEntry entry;
  // A blank glyph takes no room but is still stored below, so it is not rasterised again.
  if (bm->width > 0 && bm->height > 0) {
    // The 2 is the blank pixel on either side: an atlas 256 wide takes glyphs up to 254.
    if (bm->width + 2 > width_ || bm->height + 2 > height_) return error("The glyph is larger than the atlas.");
    // In a width of 64, a glyph of 14 at x 50 would need 65, so a new shelf starts below the
    // tallest glyph of this one.
    if (shelf_x_ + bm->width + 1 > width_) {
      shelf_x_ = 1;
      shelf_y_ += shelf_h_ + 1;
      shelf_h_ = 0;
    }
    if (shelf_y_ + bm->height + 1 > height_) {
      // Start over, larger while it may grow, so what one frame shows fits.
      if (width_ < kMaxAtlasSize) {
        width_ *= 2;
        height_ *= 2;
        coverage_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
      }
      // Comes after the growth, as it marks the new size for upload. The glyph asked for is not
      // added: texture coordinates already given out in this frame are void, so the caller has to
      // draw everything again.
      reset();
      return error("The glyph atlas was full and has been cleared; draw again.");
    }
    int x = shelf_x_, y = shelf_y_;
    for (int r = 0; r < bm->height; ++r)
      for (int c = 0; c < bm->width; ++c)
        coverage_[static_cast<std::size_t>((y + r) * width_ + x + c)] =
            bm->coverage[static_cast<std::size_t>(r * bm->width + c)];
    shelf_x_ += bm->width + 1;
    shelf_h_ = std::max(shelf_h_, bm->height);
    // Grows one box around all changes: {1,1,9,11} and {10,1,18,13} become {1,1,18,13}.
    if (dirty_.empty()) dirty_ = {x, y, x + bm->width, y + bm->height};
    else dirty_ = {std::min(dirty_.x0, x), std::min(dirty_.y0, y), std::max(dirty_.x1, x + bm->width),
                   std::max(dirty_.y1, y + bm->height)};
    entry.empty = false;
    // Texture coordinates are fractions of the present size, so they hold only until the atlas
    // grows.
    entry.u0 = static_cast<float>(x) / static_cast<float>(width_);
    entry.v0 = static_cast<float>(y) / static_cast<float>(height_);
    entry.u1 = static_cast<float>(x + bm->width) / static_cast<float>(width_);
    entry.v1 = static_cast<float>(y + bm->height) / static_cast<float>(height_);
    entry.x0 = static_cast<float>(bm->left);
    // FreeType counts `top` upwards from the baseline and the quad counts downwards: a top of 12
    // gives y0 = -12, with the pen on the baseline at (0, 0).
    entry.y0 = static_cast<float>(-bm->top);
    entry.x1 = entry.x0 + static_cast<float>(bm->width);
    entry.y1 = entry.y0 + static_cast<float>(bm->height);
  }
  entries_.emplace(key, entry);
  return entry;
}

// Hands the changed area over once and forgets it, so the caller has to upload all of it before
// dropping the result.
GlyphAtlas::Dirty GlyphAtlas::take_dirty() {
  Dirty d = dirty_;
  dirty_ = {0, 0, 0, 0};
  return d;
}

std::u32string decode_utf8(std::string_view text) { return utf8::to_u32(text); }

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) utf8::append(out, c);
  return out;
}

}  // namespace qw::uikit
