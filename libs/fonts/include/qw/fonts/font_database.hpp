#pragma once
// The process-wide font store: the compiled-in faces, the catalogue of
// installed font files (walked once, read whole only when a family is
// needed), document font sets, and the caches shared by every thread.
//
// Typical use by shaping and drawing:
//   auto& db = font_database();
//   FontResolver r = get_font_resolver(db, document_font_set_id);
//   FontFaceRef face = resolve_font_face(r, "Source Serif 4", "Bold");
//   if (!face_has_char(*face, c)) face = find_fallback_face_for_char(r, c, face->id, lang);
//   hb_font_t* font = face->hb_font();   // shape with HarfBuzz
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qw/fonts/font_face.hpp"

namespace qw::fonts {

// One face of one installed font file, as the catalogue walk records it.
struct CatalogEntry {
  std::string path;
  std::string family;
  std::string style;
  std::optional<WwsNames> wws;
  std::optional<std::string> native_family;
  std::optional<std::string> postscript_name;
  CjkLanguageClass cjk_class = CjkLanguageClass::none;
  bool operator==(const CatalogEntry&) const = default;
};

// One row of a family's style list.
struct StyleTraits {
  float weight = 400;
  bool italic = false;
  std::string style;
  bool operator==(const StyleTraits&) const = default;
};

// The faces of one document's font folder.
using DocumentFontSet = std::vector<FontFaceRef>;
using DocumentFontSetRef = std::shared_ptr<const DocumentFontSet>;

// A fresh random seed for a hasher.
std::size_t random_hash_seed();

// Hashers of the database's maps are seeded per map.
struct SeededHash {
  std::size_t seed = random_hash_seed();
  template <class T>
  std::size_t operator()(const T& v) const {
    std::size_t h = std::hash<T>{}(v) ^ seed;
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  std::size_t operator()(const std::pair<std::uint32_t, std::string>& v) const {
    return (*this)(v.second) ^ ((*this)(v.first) * 31);
  }
};

struct DocumentFontCacheEntry {
  std::uint64_t size = 0;
  std::optional<std::pair<std::uint64_t, std::uint32_t>> modified;  // seconds, nanoseconds
  std::vector<FontFaceRef> faces;
};

using GlyphOutline = std::shared_ptr<const GlyphPath>;

// The font store. Members are guarded as noted; use the free functions
// below rather than the members.
class FontDatabase {
 public:
  explicit FontDatabase(std::vector<std::string> folders);
  // Stops the font-scan thread at its next file and waits for it.
  ~FontDatabase();
  FontDatabase(const FontDatabase&) = delete;
  FontDatabase& operator=(const FontDatabase&) = delete;

  const std::vector<std::string>& folders() const { return folders_; }
  // A snapshot of the loaded faces in load order (the compiled-in ones first).
  std::shared_ptr<const std::vector<FontFaceRef>> loaded_faces() const;
  // A snapshot of the catalogue (empty until the walk has run).
  std::shared_ptr<const std::vector<CatalogEntry>> catalogue() const;
  void replace_catalogue(std::vector<CatalogEntry> entries);

  // On for the process-wide database.
  std::atomic<bool> on_demand_loading{true};

  // Guarded by their own locks.
  mutable std::shared_mutex faces_lock;
  std::shared_ptr<const std::vector<FontFaceRef>> faces;
  mutable std::shared_mutex catalogue_lock;
  std::shared_ptr<const std::vector<CatalogEntry>> entries;
  mutable std::shared_mutex document_sets_lock;
  std::unordered_map<std::uint32_t, DocumentFontSetRef, SeededHash> document_sets;
  std::mutex document_cache_lock;
  std::unordered_map<std::string, DocumentFontCacheEntry, SeededHash> document_cache;
  mutable std::shared_mutex instances_lock;
  std::unordered_map<std::pair<std::uint32_t, std::string>, FontFaceRef, SeededHash> instances;
  std::mutex outlines_lock;
  std::unordered_map<std::uint64_t, GlyphOutline, SeededHash> outlines;
  // The fallback memory.
  std::mutex fallback_lock;
  std::unordered_set<std::uint32_t, SeededHash> missing_chars;
  std::unordered_set<std::string, SeededHash> attempted_families;

  // The catalogue walk: not run (0), running (1), done (2).
  std::atomic<int> walk_state{0};
  std::once_flag walk_once;
  // Set when the database goes: a walk still running stops at its next
  // folder entry.
  std::atomic<bool> walk_cancelled{false};
  // The font-scan thread, started once and joined by the destructor, so it
  // never reads a database that is gone.
  std::mutex scan_lock;
  std::thread scan_thread;

 private:
  std::vector<std::string> folders_;
};

// The document faces searched before the database's own.
struct FontResolver {
  FontDatabase* database = nullptr;
  DocumentFontSetRef document_faces;
};

// The process-wide database, built on first call.
FontDatabase& font_database();
// The folders the catalogue walks, from the environment.
std::vector<std::string> list_font_folders();
// A database over `folders`, holding the compiled-in faces.
std::unique_ptr<FontDatabase> build_font_database(std::vector<std::string> folders);

void ensure_font_catalogue(FontDatabase& db);
// Starts the walk on the database's "font-scan" thread (once; the
// database joins it when it goes).
void start_font_scan(FontDatabase& db);
void catalogue_font_folders(FontDatabase& db);
// The catalogue entries of one file (all faces of a collection).
std::vector<CatalogEntry> catalogue_font_file(const std::string& path);

bool load_font_family_on_demand(FontDatabase& db, std::string_view family);
std::size_t add_loaded_faces(FontDatabase& db, const std::vector<FontFaceRef>& faces);
// The faces of a font file, less those whose family and style are loaded.
std::vector<FontFaceRef> load_faces_from_font_data(FontDatabase& db, std::vector<std::uint8_t> bytes,
                                                   const FontOrigin& origin);
std::vector<FontFaceRef> load_faces_from_font_data(FontDatabase& db, const FontData& data, const FontOrigin& origin);
bool catalogue_entry_has_family(const CatalogEntry& entry, std::string_view name);
std::vector<StyleTraits> list_family_style_traits(const FontResolver& resolver, std::string_view family,
                                                  bool by_wws_names);

// Source Sans 3 Regular, compiled in; kept for the process.
FontFaceRef last_resort_face();

// CJK language of a font (given as whole font bytes and its face index).
std::optional<CjkLanguageClass> detect_cjk_language_class(std::span<const std::uint8_t> font,
                                                          std::uint32_t face_index, std::string_view family);
CjkInfo cjk_class_and_native_name(std::span<const std::uint8_t> font, std::uint32_t face_index,
                                  std::string_view family);

// ---- Face resolution and fallback ----

// The fallback's search of catalogue files reads none larger than this.
inline constexpr std::uint64_t kFallbackFileLimit = 41943040;

FontResolver get_font_resolver(FontDatabase& db, std::uint32_t document_font_set_id);
void unregister_document_fonts(FontDatabase& db, std::uint32_t document_font_set_id);

// The best face of a family for a style among the document and loaded faces.
FontFaceRef find_font_face(const FontResolver& resolver, std::string_view family, std::string_view style);
// Never nothing: falls back to Source Sans 3.
FontFaceRef resolve_font_face(const FontResolver& resolver, std::string_view family, std::string_view style);
// A face that maps `c`, other than the face `excluded_id`, or nothing.
FontFaceRef find_fallback_face_for_char(const FontResolver& resolver, char32_t c, std::uint32_t excluded_id,
                                        std::optional<std::string_view> language);
FontFaceRef find_loaded_face_with_char(const FontResolver& resolver, char32_t c, std::uint32_t excluded_id);

bool is_font_family_loaded(const FontDatabase& db, std::string_view name);
bool has_font_family(const FontResolver& resolver, std::string_view name);

struct FamilyEntry {
  std::string family;
  std::optional<std::string> native_family;
  CjkLanguageClass cjk_class = CjkLanguageClass::none;
  bool operator==(const FamilyEntry&) const = default;
};
std::vector<FamilyEntry> list_font_families(const FontResolver& resolver);
std::vector<StyleTraits> list_font_family_styles(const FontResolver& resolver, std::string_view family);

struct WeightItalic {
  float weight = 400;
  bool italic = false;
  bool operator==(const WeightItalic&) const = default;
};
WeightItalic lookup_style_traits(const FontResolver& resolver, std::string_view family, std::string_view style);

enum class TraitChoice : std::uint8_t { unchanged, set, clear };
struct StyleRequest {
  TraitChoice bold = TraitChoice::unchanged;
  TraitChoice italic = TraitChoice::unchanged;
};
std::optional<std::string> find_bold_italic_variant(const FontResolver& resolver, std::string_view family,
                                                    std::string_view current_style, StyleRequest request);

struct VariationAxis {
  std::string tag;
  std::string name;
  float min = 0;
  float def = 0;
  float max = 0;
  bool operator==(const VariationAxis&) const = default;
};
std::vector<VariationAxis> list_font_variation_axes(const FontResolver& resolver, std::string_view family,
                                                    std::string_view style);

// The style name before its variation settings, trimmed.
std::string base_style_name(std::string_view style);

// A reference that keeps the face alive for the life of the process.
const FontFace& pin_font_face(const FontFaceRef& face);

// The fallback families tried per script, in order.
const std::vector<std::string_view>& korean_fallback_families();
const std::vector<std::string_view>& japanese_fallback_families();
const std::vector<std::string_view>& traditional_chinese_fallback_families();
const std::vector<std::string_view>& simplified_chinese_fallback_families();
const std::vector<std::string_view>& malayalam_fallback_families();
const std::vector<std::string_view>& well_known_fallback_families();

}  // namespace qw::fonts
