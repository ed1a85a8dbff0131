// Linked into a program in place of the module (the fuzz targets): the
// table is registered before main, so no module is opened.
#include "vector_pictures.hpp"

namespace {

[[maybe_unused]] const bool registered = (qw::images::use_linked_vector_module(qw::images::vector_pictures::table()), true);

}  // namespace
