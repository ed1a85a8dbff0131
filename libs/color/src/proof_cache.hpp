#pragma once

namespace qw::color::detail {

// Drops every cached proof table (a loaded profile may replace the record a
// table was built with).
void clear_proof_cache();

}  // namespace qw::color::detail
