#pragma once
// Operations on the two attribute sets: merging, emptiness, counting,
// applying to resolved attributes and computing differences.
#include <cstddef>
#include <optional>

#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::doc {

// Every attribute set in `source` replaces the one in `target`; lists,
// rules and kinsoku sets are replaced whole, a three-state attribute set to
// none (or automatic) in the source becomes so in the target.
void merge_char_attrs(CharAttrs& target, const CharAttrs& source);
void merge_para_attrs(ParaAttrs& target, const ParaAttrs& source);

// True when no attribute is set (an empty text, list, zero, false, none or
// automatic counts as set).
bool char_attrs_is_empty(const CharAttrs& attrs);
bool para_attrs_is_empty(const ParaAttrs& attrs);

// The number of attributes set, 0 to 62 (80).
std::size_t count_char_attrs(const CharAttrs& attrs);
std::size_t count_para_attrs(const ParaAttrs& attrs);

// Every attribute set in `attrs` overwrites the resolved value.
void apply_char_attrs(CharProps& props, const CharAttrs& attrs);
void apply_para_attrs(ParaProps& props, const ParaAttrs& attrs);

// An attribute set that sets every attribute to the value of `props` (a
// none or automatic value included); without `props` it sets nothing.
CharAttrs char_attrs_from_props(const std::optional<CharProps>& props);
ParaAttrs para_attrs_from_props(const std::optional<ParaProps>& props);

// The smallest attribute set that, applied to `base`, yields `target`.
// A NaN on either side always counts as a difference.
CharAttrs char_attrs_difference(const CharProps& base, const CharProps& target);
ParaAttrs para_attrs_difference(const ParaProps& base, const ParaProps& target);

}  // namespace qw::doc
