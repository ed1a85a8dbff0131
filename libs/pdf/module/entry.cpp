// The module's one exported symbol: the program finds the table through it.
#include "pdf_objects.hpp"

extern "C" [[gnu::visibility("default")]] const qw::images::PdfObjectsModule* qw_pdf_objects_table() {
  return qw::pdf::objects::table();
}
