// The module's one exported symbol: the program finds the table through it.
#include "vector_pictures.hpp"

extern "C" [[gnu::visibility("default")]] const qw::images::VectorModule* qw_vector_module_table() {
  return qw::images::vector_pictures::table();
}
