#pragma once
// The built-in kinsoku sets: the line-breaking rules that a kinsoku set
// name stands for when a document names a set it does not define (as IDML
// files do with their standard hard and soft sets).
#include <optional>
#include <string_view>

#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// Leading "KinsokuTable/" and then "$ID/" prefixes are removed; the rest
// must be one of the built-in names exactly: "HardKinsoku" and
// "kHardKinsokuName" give the hard set, the soft, Korean and Chinese names
// the soft set. The record is named by the rest. Any other name: nothing.
std::optional<Kinsoku> builtin_kinsoku_set(std::string_view name);

}  // namespace qw::doc
