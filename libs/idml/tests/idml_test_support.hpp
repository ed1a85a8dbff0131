#pragma once
// Shared pieces of the IDML export tests: reading a package back with
// libzip, and building one part tree with a context over a document.
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "context.hpp"
#include "qw/idml/export.hpp"

namespace qw::idml::testing {

struct ZipEntry {
  std::string name;
  std::string content;
  zip_uint16_t method = 0;
};

inline std::vector<ZipEntry> read_zip(const Bytes& bytes) {
  std::vector<ZipEntry> out;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
  if (!za) {
    if (src) zip_source_free(src);
    zip_error_fini(&error);
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    ZipEntry e{st.name, std::string(st.size, '\0'), st.comp_method};
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (f) {
      zip_fread(f, e.content.data(), st.size);
      zip_fclose(f);
    }
    out.push_back(std::move(e));
  }
  zip_discard(za);
  zip_error_fini(&error);
  return out;
}

// The text of one element built by `build` into a fresh document.
template <class Build>
std::string element_text(Build&& build) {
  pugi::xml_document xml;
  XmlElement holder = append_element(xml, "holder");
  build(holder);
  std::string out;
  for (XmlElement c : holder.children()) write_xml_element(c, out, 0);
  return out;
}

}  // namespace qw::idml::testing
