/*
 * Formats a SpreadRef as kind and index, such as Doc(3).
 */
#include "qw/doc/spread.hpp"

#include <fmt/format.h>

namespace qw::doc {

std::string SpreadRef::debug() const {
  return fmt::format("{}({})", kind == Kind::kDoc ? "Doc" : "Parent", index);
}

}  // namespace qw::doc
