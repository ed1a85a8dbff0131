// Opening the qpdf module at first use (see pdf_objects_module.hpp).
#include "qw/images/pdf_objects_module.hpp"

#include "module_loader.hpp"

// The module's place relative to the program's folder, from the source the
// build adds to each program; absent in the others.
extern "C" [[gnu::weak]] const char* qw_pdf_objects_module_location();

namespace qw::images {
namespace {

bool table_complete(const void* table) {
  const auto& t = *static_cast<const PdfObjectsModule*>(table);
  return t.page_boxes && t.layers && t.embed && t.pdfa2b_findings && t.pdfx4_facts && t.refusal;
}

modules::ModuleSlot& slot() {
  static modules::ModuleSlot s(modules::ModuleKind{"PDF object module", kPdfObjectsModuleEntry,
                                                   kPdfObjectsModuleVersion, sizeof(PdfObjectsModule)},
                               qw_pdf_objects_module_location, table_complete);
  return s;
}

}  // namespace

Res<std::filesystem::path> pdf_objects_module_path() { return slot().path(); }

Res<const PdfObjectsModule*> open_pdf_objects_module(const std::filesystem::path& path) {
  return modules::typed<PdfObjectsModule>(slot().open(path));
}

Res<const PdfObjectsModule*> pdf_objects_module() { return modules::typed<PdfObjectsModule>(slot().get()); }

bool pdf_objects_module_loaded() { return slot().loaded(); }

void use_linked_pdf_objects_module(const PdfObjectsModule* table) { slot().use_linked(table); }

}  // namespace qw::images
