#pragma once
// The PDF object module's own code: every call into qpdf.
#include "qw/images/pdf_objects_module.hpp"

namespace qw::pdf::objects {

// The module's table, built into it.
const images::PdfObjectsModule* table();

}  // namespace qw::pdf::objects
