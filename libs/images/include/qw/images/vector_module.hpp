#pragma once
// The calls into librsvg and poppler live in a module of their own that is
// opened the first time a placed SVG or PDF page is read or drawn: the two
// libraries and what they bring (pango, gio, gdk-pixbuf, nss, xml2 and
// more) are then mapped only by runs that need them.
//
// The module is found at one absolute place, made from the running
// program's own folder and the location its build wrote into it (see
// cmake/qw.cmake, qw_module_locations_of); the library search path and
// the working folder play no part, so no outside input chooses what is
// loaded. When it cannot be opened, `vector_module()` says why, the
// operations that need it fail and the rest of the program works.
//
// Programs that link the implementation itself (the fuzz targets) register
// it with `use_linked_vector_module` before their first call.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "qw/base/result.hpp"

struct _cairo;

namespace qw::images {

// Raised whenever the table changes shape; a module built for another
// table is refused.
inline constexpr std::uint32_t kVectorModuleVersion = 1;

// The name of the function the module exports: it returns the table.
inline constexpr const char* kVectorModuleEntry = "qw_vector_module_table";

// The module's table. Handles are the libraries' own objects, opaque here;
// every function is safe on the documents it is given (damaged ones
// included) and none throws.
struct VectorModule {
  std::uint32_t version = 0;
  std::uint32_t size = 0;  // sizeof(VectorModule) where it was built

  // An SVG document read from bytes with no base location, so that no
  // external reference is followed. `dpi` > 0 sets the resolution absolute
  // lengths are taken at; `css`, when not null, is a user stylesheet.
  // Null when the bytes do not parse or the stylesheet is refused.
  void* (*svg_open)(const std::uint8_t* data, std::size_t size, double dpi, const char* css, std::size_t css_size);
  void (*svg_close)(void* svg);
  // Its width and height in pixels, when both resolve to absolute lengths.
  bool (*svg_size_in_pixels)(void* svg, double* width, double* height);
  // Its viewBox's width and height, when it has one.
  bool (*svg_view_box_size)(void* svg, double* width, double* height);
  // The logical extent of the whole drawing.
  bool (*svg_logical_size)(void* svg, double* width, double* height);
  // Draws the document into the viewport; false when not all of it could
  // be drawn.
  bool (*svg_render)(void* svg, _cairo* cr, double x, double y, double width, double height);

  // A PDF document over the caller's bytes, which must outlive it. Null
  // when the bytes do not parse.
  void* (*pdf_open)(const std::uint8_t* data, std::size_t size);
  void (*pdf_close)(void* pdf);
  int (*pdf_page_count)(void* pdf);
  // A page's size in PDF units, turned by its rotation.
  bool (*pdf_page_size)(void* pdf, int index, double* width, double* height);
  // Draws a page into `cr` at one PDF unit a cairo unit.
  bool (*pdf_render_page)(void* pdf, int index, _cairo* cr);
};

// The module's table, opened at the first call; the error says what was
// looked for and why it could not be used. Safe from any thread.
Res<const VectorModule*> vector_module();

// True once the module is open (or a linked one registered).
bool vector_module_loaded();

// Opens the module at `path` and checks its table: what `vector_module()`
// does with the program's own location. Never replaces the table in use.
Res<const VectorModule*> open_vector_module(const std::filesystem::path& path);

// Where `vector_module()` looks: the program's folder joined with the
// location written into it; an error when the program has none.
Res<std::filesystem::path> vector_module_path();

// Makes `table` the one `vector_module()` returns, for programs that link
// the implementation in; call before the first use.
void use_linked_vector_module(const VectorModule* table);

}  // namespace qw::images
