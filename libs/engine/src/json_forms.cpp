#include "qw/engine/json_forms.hpp"

#include <cmath>

#include "qw/base/json_codec.hpp"

namespace qw::engine {

}  // namespace qw::engine
