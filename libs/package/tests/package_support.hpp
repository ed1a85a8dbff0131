/*
 * Supplies both ends of a package test: input documents built in memory, and saved archives
 * unpacked into plain structs. sample_document fills a new document through add_asset, which draws
 * frame ids from the document's own counter. entries_of copies names and data out before closing
 * the archive, so its results outlive it; bytes that do not open as a zip give an empty list.
 */
#pragma once
// Documents for the package tests: a new document with placed graphics, and
// helpers to look inside a saved package through libzip.
#include <zip.h>

#include <string>
#include <vector>

#include "qw/doc/new_document.hpp"
#include "qw/package/package.hpp"

namespace qw::package::test {

inline doc::AssetBytes bytes_of(std::string_view s) {
  return doc::AssetBytes(std::vector<std::uint8_t>(s.begin(), s.end()));
}

// Adds an asset and, when `placed`, a graphic frame that shows it.
inline void add_asset(doc::Document& d, doc::AssetId id, std::string mime, std::string_view data,
                      bool placed = true) {
  doc::Asset a;
  a.id = id;
  a.name = "asset" + std::to_string(id);
  a.mime = std::move(mime);
  a.data = bytes_of(data);
  d.assets.emplace(id, doc::AssetRef(std::move(a)));
  if (!placed) return;
  // Raised before use: a counter at 10 gives the frame id 11. An unplaced asset leaves the counter
  // alone.
  ItemId item{++d.next_id};
  doc::Item frame = doc::new_item(item, d.layers.front().id, doc::Shape::kRectangle, {});
  doc::Graphic g;
  g.asset = id;
  frame.content.value = g;
  d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(frame)));
}

inline doc::Document sample_document() {
  doc::Document d = doc::new_document({});
  d.title = "Sample";
  add_asset(d, 3, "image/png", "\x89PNG fake image bytes");
  add_asset(d, 5, "image/JPEG", "upper-case mime");
  // Zero bytes, yet still placed in a frame.
  add_asset(d, 8, "image/png", "");
  add_asset(d, 9, "application/pdf", "unused pdf", false);
  return d;
}

struct EntryInfo {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t mode = 0;
  std::uint8_t opsys = 0;
  std::string data;
};

// The entries of an archive in central-directory order.
inline std::vector<EntryInfo> entries_of(const Bytes& bytes) {
  std::vector<EntryInfo> out;
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves the buffer with the caller, so bytes must outlive za.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) {
    // A failed open leaves the source with the caller; after a successful one the archive owns it.
    zip_source_free(src);
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    EntryInfo e;
    e.name = st.name;
    e.method = st.comp_method;
    zip_uint32_t attr = 0;
    zip_file_get_external_attributes(za, i, 0, &e.opsys, &attr);
    // The Unix mode sits in the upper half: 0x81A40000 gives 0x81A4, octal 100644.
    e.mode = attr >> 16;
    zip_file_t* f = zip_fopen_index(za, i, 0);
    e.data.resize(st.size);
    zip_fread(f, e.data.data(), st.size);
    zip_fclose(f);
    out.push_back(std::move(e));
  }
  zip_discard(za);
  return out;
}

inline std::string error_text(const PackageError& e) { return fmt_package_error(e); }

}  // namespace qw::package::test
