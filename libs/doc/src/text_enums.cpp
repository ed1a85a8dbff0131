/*
 * Copies a name with its first letter upper-cased if it is ASCII a to z.
 */
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

std::string capitalised_kind_name(std::string_view value_name) {
  std::string out(value_name);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace qw::doc
