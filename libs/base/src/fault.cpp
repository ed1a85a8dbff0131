/*
 * Turns a message into a thrown InternalFault and never returns.
 */
#include "qw/base/fault.hpp"

namespace qw {

void internal_fault(const std::string& what) { throw InternalFault(what); }

}  // namespace qw
