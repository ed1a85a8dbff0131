// Opening the librsvg/poppler module at first use (see vector_module.hpp).
#include "qw/images/vector_module.hpp"

#include "module_loader.hpp"

// The module's place relative to the program's folder, defined by the
// source the build adds to each program that may open it; absent in the
// others, which then have no module to open.
extern "C" [[gnu::weak]] const char* qw_vector_module_location();

namespace qw::images {
namespace {

bool table_complete(const void* table) {
  const auto& t = *static_cast<const VectorModule*>(table);
  return t.svg_open && t.svg_close && t.svg_size_in_pixels && t.svg_view_box_size && t.svg_logical_size &&
         t.svg_render && t.pdf_open && t.pdf_close && t.pdf_page_count && t.pdf_page_size && t.pdf_render_page;
}

modules::ModuleSlot& slot() {
  static modules::ModuleSlot s(
      modules::ModuleKind{"picture module", kVectorModuleEntry, kVectorModuleVersion, sizeof(VectorModule)},
      qw_vector_module_location, table_complete);
  return s;
}

}  // namespace

Res<std::filesystem::path> vector_module_path() { return slot().path(); }

Res<const VectorModule*> open_vector_module(const std::filesystem::path& path) {
  return modules::typed<VectorModule>(slot().open(path));
}

Res<const VectorModule*> vector_module() { return modules::typed<VectorModule>(slot().get()); }

bool vector_module_loaded() { return slot().loaded(); }

void use_linked_vector_module(const VectorModule* table) { slot().use_linked(table); }

}  // namespace qw::images
