/*
 * Keeps the loaded faces and the catalogue of installed fonts as two lists, each a shared vector
 * replaced whole under its own lock, so a reader keeps the list it took. Compiled-in faces stand
 * first, in file order; the process-wide database reads them family by family as they are asked
 * for. An installed family is looked up in the catalogue, its files are mapped and built, and
 * add_loaded_faces joins the new faces to the list. Reading compiled-in files takes faces_lock, so
 * it must come before a caller locks it.
 */
#include "qw/fonts/font_database.hpp"

#include <algorithm>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "builtin_fonts.hpp"
#include "file_io.hpp"
#include "sfnt.hpp"

namespace qw::fonts {

std::size_t random_hash_seed() {
  // One engine per thread, seeded once, so calls need no lock.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return static_cast<std::size_t>(engine());
}

FontDatabase::FontDatabase(std::vector<std::string> folders)
    : faces(std::make_shared<const std::vector<FontFaceRef>>()),
      entries(std::make_shared<const std::vector<CatalogEntry>>()),
      folders_(std::move(folders)) {}

namespace {

void stop_scan(FontDatabase& db) {
  // Set before the join, so that a running walk ends at its next entry instead of finishing.
  db.walk_cancelled.store(true);
  std::lock_guard lock(db.scan_lock);
  // The scan thread does not take scan_lock, so joining while holding it cannot deadlock. Once
  // joined, the thread is no longer joinable and a second call passes by.
  if (db.scan_thread.joinable()) db.scan_thread.join();
}

}  // namespace

FontDatabase::~FontDatabase() { stop_scan(*this); }

std::shared_ptr<const std::vector<FontFaceRef>> FontDatabase::loaded_faces() const {
  // Asking for the whole list reads the compiled-in files still left; loaded_faces_with_family
  // reads those of one family only.
  read_every_compiled_in_file(*this);
  std::shared_lock lock(faces_lock);
  return faces;
}

namespace {

// What the process-wide database has read of the compiled-in files. Its
// lock is taken before the database's `faces_lock`.
struct CompiledInReading {
  // Stays null until make_process_font_database stores its database; for another database
  // read_compiled_in returns at once.
  std::atomic<const FontDatabase*> db{nullptr};
  std::atomic<bool> all_read{false};
  std::mutex lock;
  std::vector<std::vector<FontFaceRef>> faces = std::vector<std::vector<FontFaceRef>>(builtin_font_files().size());
  std::vector<bool> read = std::vector<bool>(builtin_font_files().size(), false);
};

CompiledInReading& compiled_in_reading() {
  // Never destroyed, as the database it belongs to.
  static CompiledInReading* reading = new CompiledInReading;
  return *reading;
}

std::vector<FontFaceRef> build_compiled_in_file(std::size_t file) {
  return build_all_faces(FontData::compiled_in(builtin_font_files().at(file)),
                         FontOrigin{FontOriginKind::compiled_in, {}});
}

// Reads the compiled-in files `wanted` picks that are not read yet; their
// faces join the others read before the rest of the list, in file order.
template <class Wanted>
void read_compiled_in(const FontDatabase& db, Wanted&& wanted) {
  CompiledInReading& r = compiled_in_reading();
  // The quick way out, taken without the lock: another database, or every file read already.
  if (&db != r.db.load(std::memory_order_acquire) || r.all_read.load(std::memory_order_acquire)) return;
  std::lock_guard lock(r.lock);
  // The number of compiled-in faces at the head of the list, and so the index where the other
  // faces begin.
  std::size_t in_list = 0;
  for (const auto& f : r.faces) in_list += f.size();
  bool any = false;
  for (std::size_t i = 0; i < r.read.size(); ++i) {
    if (r.read[i] || !wanted(i)) continue;
    // Built before faces_lock is taken, so readers of the list do not wait for the parsing.
    r.faces[i] = build_compiled_in_file(i);
    r.read[i] = true;
    any = true;
  }
  if (any) {
    // The process-wide database is made without const; only its list of
    // faces changes, under its lock.
    FontDatabase& target = const_cast<FontDatabase&>(db);
    std::unique_lock faces_lock(target.faces_lock);
    auto next = std::make_shared<std::vector<FontFaceRef>>();
    // If files 0 and 2 gave two faces each, in_list is 4; reading file 1 with one face gives the
    // faces of 0, 1 and 2 in that order, then the old list from index 4.
    for (const auto& f : r.faces) next->insert(next->end(), f.begin(), f.end());
    next->insert(next->end(), target.faces->begin() + static_cast<std::ptrdiff_t>(in_list), target.faces->end());
    target.faces = std::move(next);
  }
  if (std::all_of(r.read.begin(), r.read.end(), [](bool b) { return b; }))
    r.all_read.store(true, std::memory_order_release);
}

}  // namespace

void read_compiled_in_family(const FontDatabase& db, std::string_view family) {
  read_compiled_in(db, [&](std::size_t file) { return equal_ignoring_ascii_case(builtin_font_family(file), family); });
}

void read_every_compiled_in_file(const FontDatabase& db) {
  read_compiled_in(db, [](std::size_t) { return true; });
}

std::shared_ptr<const std::vector<FontFaceRef>> loaded_faces_with_family(const FontDatabase& db,
                                                                         std::string_view family) {
  read_compiled_in_family(db, family);
  std::shared_lock lock(db.faces_lock);
  return db.faces;
}

FontDatabase* make_process_font_database() {
  auto* db = new FontDatabase(list_font_folders());
  // From here on compiled-in files are read into this database when first wanted; its list starts
  // empty.
  compiled_in_reading().db.store(db, std::memory_order_release);
  return db;
}

std::shared_ptr<const std::vector<CatalogEntry>> FontDatabase::catalogue() const {
  std::shared_lock lock(catalogue_lock);
  return entries;
}

void FontDatabase::replace_catalogue(std::vector<CatalogEntry> list) {
  auto fresh = std::make_shared<const std::vector<CatalogEntry>>(std::move(list));
  std::unique_lock lock(catalogue_lock);
  entries = std::move(fresh);
}

std::vector<std::string> list_font_folders() {
  std::vector<std::string> out = {"/usr/share/fonts", "/usr/local/share/fonts"};
  const char* home = std::getenv("HOME");
  if (home) out.push_back(std::string(home) + "/.fonts");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative or empty XDG_DATA_HOME is ignored: with HOME=/home/u the folder is then
  // /home/u/.local/share/fonts.
  if (xdg && xdg[0] == '/') {
    out.push_back(std::string(xdg) + "/fonts");
  } else if (home) {
    out.push_back(std::string(home) + "/.local/share/fonts");
  }
  return out;
}

// Reads all compiled-in files at once. The result is not the process-wide database, so
// read_compiled_in never adds them a second time.
std::unique_ptr<FontDatabase> build_font_database(std::vector<std::string> folders) {
  auto db = std::make_unique<FontDatabase>(std::move(folders));
  std::vector<FontFaceRef> faces;
  for (auto bytes : builtin_font_files()) {
    auto built = build_all_faces(FontData::compiled_in(bytes), FontOrigin{FontOriginKind::compiled_in, {}});
    faces.insert(faces.end(), built.begin(), built.end());
  }
  db->faces = std::make_shared<const std::vector<FontFaceRef>>(std::move(faces));
  return db;
}

FontDatabase& font_database() {
  // Never destroyed, as it is read until the program ends; its scan thread
  // is stopped as the program ends, so that it does not walk on while the
  // objects it reads are destroyed (a program quitting during the scan
  // crashed).
  static FontDatabase* db = [] {
    FontDatabase* made = make_process_font_database();
    std::atexit([] { stop_scan(font_database()); });
    return made;
  }();
  return *db;
}

FontFaceRef last_resort_face() {
  static FontFaceRef face = [] {
    auto f = build_font_face(FontData::compiled_in(builtin_font_files().at(0)), 0, "Source Sans 3", "Regular", {},
                             FontOrigin{FontOriginKind::compiled_in, {}});
    // Callers get a face that is never null: a failed build ends the program at the first call.
    if (!f) {
      std::fputs("the compiled-in Source Sans 3 Regular parses\n", stderr);
      std::abort();
    }
    return f;
  }();
  return face;
}

bool catalogue_entry_has_family(const CatalogEntry& entry, std::string_view name) {
  return equal_ignoring_ascii_case(entry.family, name) || (entry.wws && equal_ignoring_ascii_case(entry.wws->family, name));
}

namespace {

bool face_in_list(const std::vector<FontFaceRef>& list, std::string_view family, std::string_view style) {
  return std::any_of(list.begin(), list.end(), [&](const FontFaceRef& f) {
    return equal_ignoring_ascii_case(f->family, family) && equal_ignoring_ascii_case(f->style, style);
  });
}

}  // namespace

std::size_t add_loaded_faces(FontDatabase& db, const std::vector<FontFaceRef>& faces) {
  if (faces.empty()) return 0;
  // A compiled-in face of the same family and style keeps its place first.
  for (const auto& f : faces)
    if (f) read_compiled_in_family(db, f->family);
  // Locked only after the reads above, which lock faces_lock themselves. It is held from the copy
  // to the swap, so two callers cannot both add the same face.
  std::unique_lock lock(db.faces_lock);
  auto next = std::make_shared<std::vector<FontFaceRef>>(*db.faces);
  std::size_t added = 0;
  for (const auto& f : faces) {
    // Checked against the growing copy, so a family and style given twice in one call is added
    // once.
    if (!f || face_in_list(*next, f->family, f->style)) continue;
    next->push_back(f);
    ++added;
  }
  if (added) db.faces = std::move(next);
  return added;
}

std::vector<FontFaceRef> load_faces_from_font_data(FontDatabase& db, std::vector<std::uint8_t> bytes,
                                                   const FontOrigin& origin) {
  return load_faces_from_font_data(db, FontData::buffer(std::move(bytes)), origin);
}

std::vector<FontFaceRef> load_faces_from_font_data(FontDatabase& db, const FontData& data, const FontOrigin& origin) {
  // Builds the faces but does not add them to the list; load_font_family_on_demand does that with
  // add_loaded_faces.
  std::vector<FontFaceRef> out;
  for (auto& d : enumerate_font_faces(data.bytes())) {
    if (face_in_list(*loaded_faces_with_family(db, d.family), d.family, d.style)) continue;
    if (auto f = build_font_face(data, d.face_index, d.family, d.style, d.coordinates, origin))
      out.push_back(std::move(f));
  }
  return out;
}

bool load_font_family_on_demand(FontDatabase& db, std::string_view family) {
  ensure_font_catalogue(db);
  std::vector<std::string> paths;
  for (const auto& e : *db.catalogue())
    if (catalogue_entry_has_family(e, family)) paths.push_back(e.path);
  // Several faces of one file repeat its path; after this each file is loaded once, in path order.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::vector<FontFaceRef> faces;
  for (const auto& p : paths) {
    // The limit is the largest value, so no regular file is too large to be mapped.
    auto data = map_font_file(p, UINT64_MAX);
    if (!data) continue;
    auto built = load_faces_from_font_data(db, *data, FontOrigin{FontOriginKind::installed, p});
    faces.insert(faces.end(), built.begin(), built.end());
  }
  // False also when the family's faces were all loaded before.
  return add_loaded_faces(db, faces) > 0;
}

std::vector<StyleTraits> list_family_style_traits(const FontResolver& resolver, std::string_view family,
                                                  bool by_wws_names) {
  std::vector<StyleTraits> rows;
  auto take_face = [&](const FontFaceRef& f) {
    if (f->style.find('{') != std::string::npos) return;
    if (!by_wws_names) {
      if (equal_ignoring_ascii_case(f->family, family)) rows.push_back({f->weight, f->italic, f->style});
    } else if (f->wws && equal_ignoring_ascii_case(f->wws->family, family)) {
      rows.push_back({f->weight, f->italic, f->wws->subfamily});
    }
  };
  if (resolver.document_faces)
    for (const auto& f : *resolver.document_faces) take_face(f);
  for (const auto& f : *loaded_faces_with_family(*resolver.database, family)) take_face(f);

  ensure_font_catalogue(*resolver.database);
  for (const auto& e : *resolver.database->catalogue()) {
    const std::string* style = nullptr;
    if (!by_wws_names) {
      if (equal_ignoring_ascii_case(e.family, family)) style = &e.style;
    } else if (e.wws && equal_ignoring_ascii_case(e.wws->family, family)) {
      style = &e.wws->subfamily;
    }
    if (!style) continue;
    bool present = std::any_of(rows.begin(), rows.end(),
                               [&](const StyleTraits& r) { return equal_ignoring_ascii_case(r.style, *style); });
    // The weight and slant of a catalogue entry are derived from its style name; a style that a
    // face has already given keeps the values of that face.
    if (!present) rows.push_back({style_name_weight(*style), style_name_is_italic(*style), *style});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const StyleTraits& a, const StyleTraits& b) {
    // Upright before italic, then by weight, then by name: Regular 400, Bold 700, then Italic 400.
    if (a.italic != b.italic) return !a.italic;
    // strong_order is a total order for floating-point values too, NaN included, as the sort
    // needs.
    auto w = std::strong_order(a.weight, b.weight);
    if (w != 0) return w < 0;
    return a.style < b.style;
  });
  // unique compares neighbours by exact spelling; the first of equal names, in the order above,
  // stays.
  rows.erase(std::unique(rows.begin(), rows.end(),
                         [](const StyleTraits& a, const StyleTraits& b) { return a.style == b.style; }),
             rows.end());
  return rows;
}

}  // namespace qw::fonts
