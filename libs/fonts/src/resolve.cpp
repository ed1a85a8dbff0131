// Face resolution by family and style, and fallback for missing characters.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>

#include <hb-ot.h>
#include <hb.h>

#include "builtin_fonts.hpp"
#include "face_access.hpp"
#include "file_io.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "sfnt.hpp"

namespace qw::fonts {

namespace {

constexpr Tag kFvar = make_tag('f', 'v', 'a', 'r');
constexpr Tag kName = make_tag('n', 'a', 'm', 'e');
constexpr std::string_view kBuiltinFamily = "Source Sans 3";

// The document faces, then the loaded faces, as one sequence; holding the
// snapshots keeps every face alive without copying the lists.
class AllFaces {
 public:
  explicit AllFaces(const FontResolver& r) : document_(r.document_faces), loaded_(r.database->loaded_faces()) {}
  // For a search of `family` alone (by its name or WWS name).
  AllFaces(const FontResolver& r, std::string_view family)
      : document_(r.document_faces), loaded_(loaded_faces_with_family(*r.database, family)) {}

  // Composition asks for the same family and style on every run it shapes,
  // and each search compares every face's names. A thread remembers its last
  // answers with the lists they were searched in: a list never changes (a
  // load makes a new one), so an answer holds while both lists live. The
  // lists are held weakly, so no closed document's faces stay alive here.
  std::optional<FontFaceRef> found(std::string_view family, std::string_view style) const {
    // An answer counts only while both lists are the same objects, so after a load the old entries
    // stop matching and need no clearing. An entry with `none` set yields an optional that holds
    // nullptr, a known failure; std::nullopt means the search has to run.
    for (const Answer& a : answers())
      if (a.family == family && a.style == style && a.loaded.lock() == loaded_ && a.document.lock() == document_ &&
          (a.document_given == (document_ != nullptr)))
        if (FontFaceRef face = a.face.lock(); face || a.none) return face;
    return std::nullopt;
  }
  void remember(std::string_view family, std::string_view style, const FontFaceRef& face) const {
    auto& list = answers();
    // Slots are reused in turn, so the ninth answer overwrites the first. Counter and slots belong
    // to one thread, hence no lock.
    Answer& a = list[next_answer()++ % list.size()];
    a = Answer{std::string(family), std::string(style), loaded_, document_, document_ != nullptr, face, face == nullptr};
  }

  // Document faces come first, and searches rely on it: where two faces fit equally well the
  // earlier one is taken.
  template <class F>
  void for_each(F&& f) const {
    if (document_)
      for (const auto& face : *document_) f(face);
    for (const auto& face : *loaded_) f(face);
  }
  // The first face for which `pred` holds, or nullptr.
  template <class P>
  FontFaceRef find_if(P&& pred) const {
    if (document_)
      for (const auto& face : *document_)
        if (pred(face)) return face;
    for (const auto& face : *loaded_)
      if (pred(face)) return face;
    return nullptr;
  }

 private:
  DocumentFontSetRef document_;
  std::shared_ptr<const std::vector<FontFaceRef>> loaded_;

  struct Answer {
    std::string family, style;
    std::weak_ptr<const std::vector<FontFaceRef>> loaded;
    std::weak_ptr<const DocumentFontSet> document;
    // An expired `document` locks to nullptr, just like one that was not given. This flag keeps an
    // answer for a closed document from matching a search without one.
    bool document_given = false;
    std::weak_ptr<const FontFace> face;
    bool none = false;  // the search found no face
  };
  static std::array<Answer, 8>& answers() {
    thread_local std::array<Answer, 8> list;
    return list;
  }
  static std::size_t& next_answer() {
    thread_local std::size_t next = 0;
    return next;
  }
};

FontFaceRef search_font_face(const AllFaces& faces, std::string_view family, std::string_view style);

bool maps(const FontFace& f, char32_t c) { return face_has_char(f, c); }

// Parses "tag:value,tag:value" into axis settings; nothing when any item is
// malformed.
std::optional<std::vector<AxisValue>> parse_variation_settings(std::string_view text) {
  std::vector<AxisValue> out;
  std::size_t start = 0;
  // The loop runs at least once, so empty text, like a trailing comma, gives an item without a
  // colon and fails the whole parse. "wght:650, wdth:80" gives two settings, as blanks are
  // trimmed.
  while (true) {
    auto comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    auto colon = item.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string tag = std::string(trim_ascii_space(item.substr(0, colon)));
    std::string value = std::string(trim_ascii_space(item.substr(colon + 1)));
    if (tag.size() != 4 || value.empty()) return std::nullopt;
    float v = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // from_chars stops at the first character it cannot use, so the end has to be compared:
    // "650px" would otherwise pass as 650. It also accepts "inf" and "nan", which the finite check
    // turns away.
    if (ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(v)) return std::nullopt;
    out.push_back({make_tag(tag[0], tag[1], tag[2], tag[3]), v});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// Makes or reuses the face for a style such as "Bold{wght:650}": the text before the brace picks a
// base face, the text inside sets its axes. `style` must hold a brace. The base style has none, so
// the call back into find_font_face goes one level deep.
FontFaceRef find_variation_instance(const FontResolver& resolver, std::string_view family, std::string_view style) {
  auto brace = style.find('{');
  std::string base_style = std::string(trim_ascii_space(style.substr(0, brace)));
  FontFaceRef base = find_font_face(resolver, family, base_style);
  if (!base) return nullptr;
  auto fvar = face_table(*base, kFvar);
  // The fvar header takes 16 bytes, with the axis count at byte 8. A face without axes cannot
  // vary, so the settings are ignored, even malformed ones, and the base itself is returned.
  if (fvar.size() < 16 || sfnt::u16(fvar, 8).value_or(0) == 0) return base;
  std::pair<std::uint32_t, std::string> key{base->id, std::string(style)};
  auto& db = *resolver.database;
  {
    std::shared_lock lock(db.instances_lock);
    auto it = db.instances.find(key);
    if (it != db.instances.end()) return it->second;
  }
  std::string_view rest = style.substr(brace + 1);
  auto close = rest.find('}');
  auto settings = parse_variation_settings(rest.substr(0, close));
  if (!settings) return nullptr;
  // Starting from the base face's coordinates keeps the value of axes that the settings do not
  // name. A tag given twice takes its last value.
  std::vector<AxisValue> coords = base->coordinates;
  for (const auto& s : *settings) {
    auto it = std::find_if(coords.begin(), coords.end(), [&](const AxisValue& a) { return a.tag == s.tag; });
    if (it != coords.end()) it->value = s.value;
    else coords.push_back(s);
  }
  FontFaceRef made = build_font_face(base->data, base->face_index, base->family, std::string(style), coords, base->origin);
  if (!made) return nullptr;
  std::unique_lock lock(db.instances_lock);
  // The face is built outside the lock, so two threads may build the same instance. emplace keeps
  // the one stored first, and both threads return that one.
  auto [it, inserted] = db.instances.emplace(std::move(key), made);
  return it->second;
}

}  // namespace

// Id 0 stands for no document, and an unregistered id gives the same result. The resolver shares
// ownership of the set, so its faces outlive unregister_document_fonts.
FontResolver get_font_resolver(FontDatabase& db, std::uint32_t id) {
  FontResolver r{&db, nullptr};
  if (id == 0) return r;
  std::shared_lock lock(db.document_sets_lock);
  auto it = db.document_sets.find(id);
  if (it != db.document_sets.end()) r.document_faces = it->second;
  return r;
}

void unregister_document_fonts(FontDatabase& db, std::uint32_t id) {
  std::unique_lock lock(db.document_sets_lock);
  db.document_sets.erase(id);
}

// "Bold {wght:650}" becomes "Bold". With no brace, find gives npos and the whole trimmed style is
// kept.
std::string base_style_name(std::string_view style) { return std::string(trim_ascii_space(style.substr(0, style.find('{')))); }

// Searches only faces already present; loading is left to resolve_font_face. Since
// search_font_face settles for the nearest style, nullptr for a style without braces means that no
// face has the family. Failures are remembered too.
FontFaceRef find_font_face(const FontResolver& resolver, std::string_view family, std::string_view style) {
  if (style.find('{') != std::string_view::npos) return find_variation_instance(resolver, family, style);
  AllFaces faces(resolver, family);
  if (const std::optional<FontFaceRef> known = faces.found(family, style)) return *known;
  FontFaceRef face = search_font_face(faces, family, style);
  faces.remember(family, style, face);
  return face;
}

namespace {

FontFaceRef search_font_face(const AllFaces& faces, std::string_view family, std::string_view style) {
  std::vector<const FontFaceRef*> candidates;
  faces.for_each([&](const FontFaceRef& f) {
    if (equal_ignoring_ascii_case(f->family, family)) candidates.push_back(&f);
  });
  bool by_wws = false;
  // WWS names are consulted only if no face has the family name itself, so the two kinds of match
  // are not mixed.
  if (candidates.empty()) {
    faces.for_each([&](const FontFaceRef& f) {
      if (f->wws && equal_ignoring_ascii_case(f->wws->family, family)) candidates.push_back(&f);
    });
    by_wws = true;
  }
  if (candidates.empty()) return nullptr;
  std::string wanted = sfnt::unicode_lower(style);
  for (const auto* f : candidates) {
    const std::string& s = (by_wws && (*f)->wws) ? (*f)->wws->subfamily : (*f)->style;
    if (sfnt::unicode_lower(s) == wanted) return *f;
  }
  // No style has that name, so compare the traits read from its words. A wrong slant costs 1000,
  // more than the gap between usual weights. If a bold italic request gives weight 700, an italic
  // of 400 scores 300 and an upright of 700 scores 1000, so the italic wins. Ties stay with the
  // earlier face.
  float w = style_name_weight(style);
  bool it = style_name_is_italic(style);
  const FontFaceRef* best = nullptr;
  double best_score = 0;
  for (const auto* f : candidates) {
    double score = std::fabs(double{(*f)->weight} - w) + ((*f)->italic != it ? 1000 : 0);
    if (!best || score < best_score) {
      best = f;
      best_score = score;
    }
  }
  return *best;
}

}  // namespace

// Goes on to substitutes when the family cannot be found: the name without its format suffix, the
// builtin family, the first loaded face and finally last_resort_face.
FontFaceRef resolve_font_face(const FontResolver& resolver, std::string_view family, std::string_view style) {
  auto& db = *resolver.database;
  // After an on-demand load the search runs again even when this call added
  // nothing: another thread may have loaded the same family meanwhile.
  if (auto f = find_font_face(resolver, family, style)) return f;
  load_font_family_on_demand(db, family);
  if (auto f = find_font_face(resolver, family, style)) return f;
  if (auto base = strip_font_format_suffix(family)) {
    if (auto f = find_font_face(resolver, *base, style)) return f;
    load_font_family_on_demand(db, *base);
    if (auto f = find_font_face(resolver, *base, style)) return f;
  }
  if (auto f = find_font_face(resolver, kBuiltinFamily, style)) return f;
  // With a style without braces, the line above fails only if the builtin family is absent. This
  // one helps when axis settings are malformed or build no face.
  if (auto f = find_font_face(resolver, kBuiltinFamily, "Regular")) return f;
  auto loaded = db.loaded_faces();
  if (!loaded->empty()) return loaded->front();
  return last_resort_face();
}

bool is_font_family_loaded(const FontDatabase& db, std::string_view name) {
  auto loaded = loaded_faces_with_family(db, name);
  return std::any_of(loaded->begin(), loaded->end(), [&](const FontFaceRef& f) {
    return equal_ignoring_ascii_case(f->family, name) || (f->wws && equal_ignoring_ascii_case(f->wws->family, name));
  });
}

bool has_font_family(const FontResolver& resolver, std::string_view name) {
  if (resolver.document_faces) {
    for (const auto& f : *resolver.document_faces)
      if (equal_ignoring_ascii_case(f->family, name) || (f->wws && equal_ignoring_ascii_case(f->wws->family, name)))
        return true;
  }
  if (is_font_family_loaded(*resolver.database, name)) return true;
  // The catalogue is consulted last, and a match there counts although no face of the family is
  // loaded.
  ensure_font_catalogue(*resolver.database);
  auto cat = resolver.database->catalogue();
  return std::any_of(cat->begin(), cat->end(), [&](const CatalogEntry& e) { return catalogue_entry_has_family(e, name); });
}

// This list and the script lists below are in order of preference: find_fallback_face_for_char
// stops at the first family with a face for the character. The vector is built once, on first use.
const std::vector<std::string_view>& korean_fallback_families() {
  static const std::vector<std::string_view> v = {
      "AppleMyungjo",     "Apple SD Gothic Neo", "Batang",        "Malgun Gothic",    "Noto Serif CJK KR",
      "Source Han Serif K", "Noto Serif KR",     "Noto Sans CJK KR", "Source Han Sans K"};
  return v;
}
const std::vector<std::string_view>& japanese_fallback_families() {
  static const std::vector<std::string_view> v = {
      "Hiragino Mincho ProN", "YuMincho",          "Hiragino Sans", "Yu Mincho",        "MS Mincho",         "Yu Gothic",
      "Noto Serif CJK JP",    "Source Han Serif JP", "Noto Serif JP", "Noto Sans CJK JP", "Source Han Sans JP"};
  return v;
}
const std::vector<std::string_view>& traditional_chinese_fallback_families() {
  static const std::vector<std::string_view> v = {
      "Songti TC",         "PingFang TC",         "PMingLiU",      "MingLiU",          "Microsoft JhengHei",
      "Noto Serif CJK TC", "Source Han Serif TC", "Noto Serif TC", "Noto Sans CJK TC", "Source Han Sans TC"};
  return v;
}
const std::vector<std::string_view>& simplified_chinese_fallback_families() {
  static const std::vector<std::string_view> v = {
      "Songti SC",         "STSong",              "PingFang SC",   "SimSun",           "Microsoft YaHei",
      "Noto Serif CJK SC", "Source Han Serif SC", "Noto Serif SC", "Noto Sans CJK SC", "Source Han Sans SC"};
  return v;
}
const std::vector<std::string_view>& malayalam_fallback_families() {
  static const std::vector<std::string_view> v = {
      "Malayalam Sangam MN", "Malayalam MN", "Nirmala UI", "Kartika", "Noto Sans Malayalam",
      "Noto Serif Malayalam", "Manjari",     "Rachana",    "Meera",   "Lohit Malayalam"};
  return v;
}
// Tried once the faces in memory have failed and before font files are opened one by one. Families
// not in the catalogue are skipped, so names from several platforms can stand side by side.
const std::vector<std::string_view>& well_known_fallback_families() {
  static const std::vector<std::string_view> v = {
      "Helvetica Neue",   "Arial",           "Segoe UI",          "Noto Sans",          "DejaVu Sans",
      "PingFang SC",      "Hiragino Sans",   "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo", "Heiti SC",
      "STHeiti",          "Microsoft YaHei", "Yu Gothic",         "Malgun Gothic",      "Noto Sans CJK SC",
      "Noto Sans CJK JP", "Arial Unicode MS", "Apple Symbols",    "Segoe UI Symbol",    "Noto Sans Symbols",
      "Noto Sans Symbols2", "Noto Emoji",    "Segoe UI Emoji",    "Apple Color Emoji",  "Noto Color Emoji"};
  return v;
}

namespace {

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Chooses the families to try first for a character; nullptr leads straight to the general search.
// Han characters are shared among languages, so for them the language tag decides.
const std::vector<std::string_view>* script_list_for(char32_t c, std::optional<std::string_view> tag) {
  // The Hangul and kana tests must come before the Han test: halfwidth Hangul such as U+FFA1 also
  // lies in its FF00 to FFEF range and would otherwise follow the language tag.
  if (in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F) || in(c, 0xA960, 0xA97F) || in(c, 0xAC00, 0xD7FF) ||
      in(c, 0xFFA0, 0xFFDC))
    return &korean_fallback_families();
  if (in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF) || in(c, 0xFF66, 0xFF9F) || in(c, 0x1B000, 0x1B16F))
    return &japanese_fallback_families();
  if (in(c, 0x3100, 0x312F) || in(c, 0x31A0, 0x31BF)) return &traditional_chinese_fallback_families();
  bool han = in(c, 0x2E80, 0x2FDF) || in(c, 0x3000, 0x303F) || in(c, 0x3190, 0x319F) || in(c, 0x31C0, 0x31EF) ||
             in(c, 0x3200, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) || in(c, 0xFE10, 0xFE1F) ||
             in(c, 0xFE30, 0xFE4F) || in(c, 0xFF00, 0xFFEF) || in(c, 0x20000, 0x3FFFF);
  if (tag && han) {
    // "zh-Hant-HK" gives "zh", and U+4E2D then uses the traditional Chinese list. With "ja" it
    // uses the Japanese list, and with "de" none.
    std::string_view primary = tag->substr(0, tag->find('-'));
    if (primary.size() != 2) return nullptr;
    if (primary == "ja") return &japanese_fallback_families();
    if (primary == "ko") return &korean_fallback_families();
    if (primary == "zh") {
      if (tag->size() >= 7 && tag->starts_with("zh-Hant")) return &traditional_chinese_fallback_families();
      return &simplified_chinese_fallback_families();
    }
    return nullptr;
  }
  if (in(c, 0x0D00, 0x0D7F)) return &malayalam_fallback_families();
  return nullptr;
}

bool any_loaded_face_maps(const FontResolver& r, char32_t c) {
  return AllFaces(r).find_if([&](const FontFaceRef& f) { return maps(*f, c); }) != nullptr;
}

// Whether any face of the font file maps `c`.
bool file_maps_char(std::span<const std::uint8_t> bytes, char32_t c) {
  auto offsets = sfnt::face_offsets(bytes, UINT32_MAX);
  for (std::uint32_t i = 0; i < offsets.size(); ++i) {
    hb_face_t* face = FaceAccess::open_hb_face(bytes, i);
    if (!face) continue;
    hb_font_t* font = hb_font_create(face);
    hb_codepoint_t g = 0;
    // Glyph 0 is .notdef, so a character mapped to it counts as missing.
    bool found = hb_font_get_nominal_glyph(font, c, &g) && g != 0;
    // hb_font_create takes its own reference to the face, so both objects have to be released, and
    // before the early return.
    hb_font_destroy(font);
    hb_face_destroy(face);
    if (found) return true;
  }
  return false;
}

}  // namespace

// Preference goes to the builtin family, then upright faces, then the weight nearest 400, then
// list order. Characters are looked up only after sorting, and the first hit ends the search.
FontFaceRef find_loaded_face_with_char(const FontResolver& resolver, char32_t c, std::uint32_t excluded_id) {
  std::vector<const FontFaceRef*> faces;
  // Named rather than temporary, because `faces` points into the lists it holds.
  AllFaces all(resolver);
  all.for_each([&](const FontFaceRef& f) {
    if (f->id != excluded_id) faces.push_back(&f);
  });
  auto distance = [](const FontFace& f) {
    // Whole units only, so 400 and 400.5 tie. NaN becomes 0, because a NaN in the comparison would
    // break the strict ordering that stable_sort requires.
    double d = std::trunc(std::fabs(double{f.weight} - 400));
    return std::isnan(d) ? 0.0 : d;
  };
  std::stable_sort(faces.begin(), faces.end(), [&](const FontFaceRef* a, const FontFaceRef* b) {
    bool an = !equal_ignoring_ascii_case((*a)->family, kBuiltinFamily), bn = !equal_ignoring_ascii_case((*b)->family, kBuiltinFamily);
    if (an != bn) return !an;
    if ((*a)->italic != (*b)->italic) return !(*a)->italic;
    return distance(**a) < distance(**b);
  });
  for (const auto* f : faces)
    if (maps(**f, c)) return *f;
  return nullptr;
}

// Widens the search in stages: families for the character's script, the faces in memory,
// well-known installed families, then the catalogued font files one by one.
FontFaceRef find_fallback_face_for_char(const FontResolver& resolver, char32_t c, std::uint32_t excluded_id,
                                        std::optional<std::string_view> language) {
  auto& db = *resolver.database;
  if (const auto* list = script_list_for(c, language)) {
    for (auto family : *list) {
      if (!is_font_family_loaded(db, family)) {
        std::lock_guard lock(db.fallback_lock);
        // insert reports true only the first time, so a family is attempted here once. Loading
        // under the lock makes a second thread wait; when it goes on, its search below takes a new
        // snapshot that includes what was loaded.
        if (db.on_demand_loading && db.attempted_families.insert(std::string(family)).second)
          load_font_family_on_demand(db, family);
      }
      // Owning references here, because the temporary AllFaces below is gone when its statement
      // ends.
      std::vector<FontFaceRef> candidates;
      AllFaces(resolver).for_each([&](const FontFaceRef& f) {
        if (f->id != excluded_id && equal_ignoring_ascii_case(f->family, family)) candidates.push_back(f);
      });
      std::stable_sort(candidates.begin(), candidates.end(), [](const FontFaceRef& a, const FontFaceRef& b) {
        if (a->italic != b->italic) return !a->italic;
        return std::fabs(double{a->weight} - 400) < std::fabs(double{b->weight} - 400);
      });
      for (const auto& f : candidates)
        if (maps(*f, c)) return f;
    }
  }
  // This comes before the check of missing_chars, so a character given up on earlier is found once
  // a font that maps it is loaded.
  if (auto f = find_loaded_face_with_char(resolver, c, excluded_id)) return f;
  // Control characters and white space are not worth opening font files for; a loaded face may
  // still have served them above.
  if (c < 0x20 || in(c, 0x7F, 0x9F) || utf8::is_white_space(c)) return nullptr;
  {
    std::lock_guard lock(db.fallback_lock);
    if (!db.on_demand_loading || db.missing_chars.contains(c)) return nullptr;
  }
  ensure_font_catalogue(db);
  auto catalogue = db.catalogue();
  if (!catalogue->empty()) {
    for (auto family : well_known_fallback_families()) {
      if (is_font_family_loaded(db, family)) continue;
      bool listed = std::any_of(catalogue->begin(), catalogue->end(),
                                [&](const CatalogEntry& e) { return equal_ignoring_ascii_case(e.family, family); });
      if (!listed) continue;
      load_font_family_on_demand(db, family);
      if (any_loaded_face_maps(resolver, c)) return find_loaded_face_with_char(resolver, c, excluded_id);
    }
  }
  std::vector<std::filesystem::path> paths;
  for (const auto& e : *catalogue) paths.emplace_back(e.path);
  // Entries may share a path, as faces of a collection do, so duplicates are removed and a file is
  // opened once. Sorting also makes the order independent of the catalogue's.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  for (const auto& p : paths) {
    std::error_code ec;
    auto size = std::filesystem::file_size(p, ec);
    if (ec || size > kFallbackFileLimit) continue;
    auto data = map_font_file(p.string(), kFallbackFileLimit);
    // The character is tested on the file's bytes first, so files that lack it add no faces to the
    // database.
    if (!data || !file_maps_char(data->bytes(), c)) continue;
    auto faces = load_faces_from_font_data(db, *data, FontOrigin{FontOriginKind::installed, p.string()});
    if (add_loaded_faces(db, faces)) {
      if (any_loaded_face_maps(resolver, c)) return find_loaded_face_with_char(resolver, c, excluded_id);
      continue;
    }
    // Nothing added: the file's faces were loaded before, by an earlier
    // search or by another thread meanwhile. One of them that is not the
    // excluded face serves; the excluded one alone sends the search on to
    // the later files.
    if (auto f = find_loaded_face_with_char(resolver, c, excluded_id)) return f;
  }
  // Reached only when the whole search has failed. Recording the character spares later calls from
  // opening the files again.
  std::lock_guard lock(db.fallback_lock);
  db.missing_chars.insert(c);
  return nullptr;
}

// Gives one entry per exact family name, in order of first appearance. Faces in memory go first,
// so their details win over a catalogue entry of the same name.
std::vector<FamilyEntry> list_font_families(const FontResolver& resolver) {
  std::vector<FamilyEntry> out;
  std::unordered_set<std::string> seen;
  AllFaces(resolver).for_each([&](const FontFaceRef& f) {
    if (!seen.insert(f->family).second) return;
    const auto& cjk = cjk_info(*f);
    out.push_back({f->family, cjk.native_family, cjk.language_class});
  });
  ensure_font_catalogue(*resolver.database);
  for (const auto& e : *resolver.database->catalogue()) {
    if (!seen.insert(e.family).second) continue;
    out.push_back({e.family, e.native_family, e.cjk_class});
  }
  return out;
}

// Rows from different lookups are not merged: the next lookup runs only when the one before gave
// nothing.
std::vector<StyleTraits> list_font_family_styles(const FontResolver& resolver, std::string_view family) {
  if (auto rows = list_family_style_traits(resolver, family, false); !rows.empty()) return rows;
  if (auto rows = list_family_style_traits(resolver, family, true); !rows.empty()) return rows;
  if (auto base = strip_font_format_suffix(family)) {
    if (auto rows = list_family_style_traits(resolver, *base, false); !rows.empty()) return rows;
    return list_family_style_traits(resolver, *base, true);
  }
  return {};
}

// A listed style's traits win over guesses from its name. Axis settings are dropped first, so
// "Bold{wght:650}" reports the weight of "Bold".
WeightItalic lookup_style_traits(const FontResolver& resolver, std::string_view family, std::string_view style) {
  std::string base = base_style_name(style);
  for (const auto& row : list_font_family_styles(resolver, family))
    if (equal_ignoring_ascii_case(row.style, base)) return {row.weight, row.italic};
  return {style_name_weight(base), style_name_is_italic(base)};
}

// Names the style to switch to when bold or italic changes; std::nullopt means that no style fits,
// for instance for want of an italic. With upright weights 400, 600 and 700, setting bold leaves
// 600 and 700, at distances 100 and 0 from the target, and picks 700.
std::optional<std::string> find_bold_italic_variant(const FontResolver& resolver, std::string_view family,
                                                    std::string_view current_style, StyleRequest request) {
  auto current = lookup_style_traits(resolver, family, current_style);
  bool want_italic = request.italic == TraitChoice::set     ? true
                     : request.italic == TraitChoice::clear ? false
                                                            : current.italic;
  float target = request.bold == TraitChoice::set ? 700.0f : request.bold == TraitChoice::clear ? 400.0f : current.weight;
  int width = style_name_width_words(current_style);
  // Points into `rows`, so the style is copied on return.
  const StyleTraits* best = nullptr;
  auto rows = list_font_family_styles(resolver, family);
  for (const auto& row : rows) {
    if (row.italic != want_italic) continue;
    // Without this border at 600, a family with only a regular weight would answer a request for
    // bold with that same style.
    if (request.bold == TraitChoice::set && row.weight < 600) continue;
    if (request.bold == TraitChoice::clear && row.weight >= 600) continue;
    if (!best) {
      best = &row;
      continue;
    }
    double d = std::fabs(double{row.weight} - target), bd = std::fabs(double{best->weight} - target);
    bool better = false;
    if (d < bd) {
      better = true;
    } else if (d == bd) {
      // At equal distance a style whose width matches the current one wins, so a condensed style
      // stays condensed where possible. Then the shorter name wins, then the earlier row.
      bool rw = style_name_width_words(row.style) == width, bw = style_name_width_words(best->style) == width;
      if (rw && !bw) better = true;
      else if (rw == bw && row.style.size() < best->style.size()) better = true;
    }
    if (better) best = &row;
  }
  if (!best) return std::nullopt;
  return best->style;
}

std::vector<VariationAxis> list_font_variation_axes(const FontResolver& resolver, std::string_view family,
                                                    std::string_view style) {
  std::vector<VariationAxis> out;
  FontFaceRef face = resolve_font_face(resolver, family, base_style_name(style));
  if (!face || face_table(*face, kFvar).size() < 16) return out;
  unsigned count = hb_ot_var_get_axis_count(face->hb_face());
  std::vector<hb_ot_var_axis_info_t> axes(count);
  // `count` goes in as the room in `axes` and comes back as the number written, which bounds the
  // loop below.
  hb_ot_var_get_axis_infos(face->hb_face(), 0, &count, axes.data());
  auto names = sfnt::read_name_records(face_table(*face, kName));
  for (unsigned i = 0; i < count; ++i) {
    std::string tag = tag_text(axes[i].tag);
    auto name = sfnt::name_string(names, static_cast<std::uint16_t>(axes[i].name_id));
    out.push_back({tag, name ? *name : tag, axes[i].min_value, axes[i].default_value, axes[i].max_value});
  }
  return out;
}

// Keeps a face until the process ends, so callers can hold a plain reference. A filled slot is not
// replaced, and the reference is to the face rather than the slot, so growing the vector does not
// disturb it. Slots are indexed by id, so memory grows with the largest id pinned.
const FontFace& pin_font_face(const FontFaceRef& face) {
  static std::shared_mutex lock;
  static std::vector<FontFaceRef> slots;
  {
    std::shared_lock read(lock);
    if (face->id < slots.size() && slots[face->id]) return *slots[face->id];
  }
  std::unique_lock write(lock);
  if (face->id >= slots.size()) slots.resize(face->id + 1);
  // Checked again because another thread may have filled the slot between the two locks, and its
  // caller already holds a reference to that face.
  if (!slots[face->id]) slots[face->id] = face;
  return *slots[face->id];
}

}  // namespace qw::fonts
