/*
 * Defines default merge options as a value-initialised MergeOptions and compares against it.
 */
#include "qw/doc/data_merge.hpp"

namespace qw::doc {

MergeOptions default_merge_options() { return MergeOptions{}; }

bool merge_options_is_default(const MergeOptions& options) {
  return options == default_merge_options();
}

}  // namespace qw::doc
