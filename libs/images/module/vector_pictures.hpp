#pragma once
#include "qw/images/vector_module.hpp"

namespace qw::images::vector_pictures {

// The module's table, built into it.
const VectorModule* table();

}  // namespace qw::images::vector_pictures
