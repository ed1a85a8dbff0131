// Linked into a program in place of the module (the fuzz targets): the
// table is registered before main, so no module is opened.
#include "pdf_objects.hpp"

namespace {

[[maybe_unused]] const bool registered =
    (qw::images::use_linked_pdf_objects_module(qw::pdf::objects::table()), true);

}  // namespace
