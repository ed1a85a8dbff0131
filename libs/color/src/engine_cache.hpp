#pragma once
#include "qw/color/engine.hpp"

namespace qw::color::detail {

// The installed engine as this thread last saw it, refreshed (under the
// engine lock) only when an install happened since: the drawing path then
// converts without locking or touching reference counts. The reference
// stays valid until this thread's next call.
const ColorEngine& installed_engine_for_thread();

}  // namespace qw::color::detail
