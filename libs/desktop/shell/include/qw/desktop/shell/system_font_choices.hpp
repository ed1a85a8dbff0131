#pragma once
// The system fallback fonts of the interface are chosen once per process
// (see interface_fonts.hpp): the count of choices made says so to a test.
#include <cstddef>

namespace qw::desktop {

// How many times the process has chosen its system fallback fonts: once
// per font database scanned, whatever the windows that set their fonts up.
std::size_t system_font_choices();

}  // namespace qw::desktop
