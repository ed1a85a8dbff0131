/*
 * Implements merging, counting, applying and comparing attribute sets once as templates, then
 * instantiates them for characters and paragraphs. A set holds optional fields, where an empty one
 * means "not set", and a props record holds resolved values. The for_each functions hand over the
 * matching member pointers of both, so an attribute listed there takes part in every operation
 * here.
 */
#include "qw/doc/attr_ops.hpp"

namespace qw::doc {

namespace {

// Two attribute values differ unless they compare equal field by field;
// floating-point comparison makes a NaN differ from everything, which is
// the rule the difference needs. Payload-free kinds of the tagged
// enumerations keep a zero payload, so comparing the whole value is the
// same as comparing kinds and, where present, payloads.
template <class T>
bool differs(const T& a, const T& b) {
  return !(a == b);
}

template <class Attrs, class ForEach>
void merge(Attrs& target, const Attrs& source, ForEach for_each) {
  // Fields set in the source win; fields it leaves empty keep the target's value, so merging
  // cannot clear an attribute.
  for_each([&](const AttrInfo&, auto attr, auto) {
    if ((source.*attr).has_value()) target.*attr = source.*attr;
  });
}

template <class Attrs, class ForEach>
std::size_t count(const Attrs& attrs, ForEach for_each) {
  std::size_t n = 0;
  for_each([&](const AttrInfo&, auto attr, auto) {
    if ((attrs.*attr).has_value()) ++n;
  });
  return n;
}

template <class Props, class Attrs, class ForEach>
void apply(Props& props, const Attrs& attrs, ForEach for_each) {
  // Attributes that are not set leave the resolved value as it was.
  for_each([&](const AttrInfo&, auto attr, auto prop) {
    if ((attrs.*attr).has_value()) props.*prop = *(attrs.*attr);
  });
}

template <class Attrs, class Props, class ForEach>
Attrs difference(const Props& base, const Props& target, ForEach for_each) {
  Attrs out;
  // Applying the result to `base` brings the listed attributes to the values in `target`. emplace
  // sets the outer optional even when the property is itself an empty optional, so a change to "no
  // value" is still recorded.
  for_each([&](const AttrInfo&, auto attr, auto prop) {
    if (differs(base.*prop, target.*prop)) (out.*attr).emplace(target.*prop);
  });
  return out;
}

template <class Attrs, class Props, class ForEach>
Attrs from_props(const std::optional<Props>& props, ForEach for_each) {
  Attrs out;
  // No props give an empty set; otherwise each listed attribute is set, even one equal to its
  // default.
  if (props)
    for_each([&](const AttrInfo&, auto attr, auto prop) { (out.*attr).emplace((*props).*prop); });
  return out;
}

// The for_each functions are wrapped in lambdas because a function template cannot be passed as an
// argument by name alone.
const auto kForEachChar = [](auto&& f) { for_each_char_attr(f); };
const auto kForEachPara = [](auto&& f) { for_each_para_attr(f); };

}  // namespace

void merge_char_attrs(CharAttrs& target, const CharAttrs& source) {
  merge(target, source, kForEachChar);
}
void merge_para_attrs(ParaAttrs& target, const ParaAttrs& source) {
  merge(target, source, kForEachPara);
}

bool char_attrs_is_empty(const CharAttrs& attrs) { return count(attrs, kForEachChar) == 0; }
bool para_attrs_is_empty(const ParaAttrs& attrs) { return count(attrs, kForEachPara) == 0; }

std::size_t count_char_attrs(const CharAttrs& attrs) { return count(attrs, kForEachChar); }
std::size_t count_para_attrs(const ParaAttrs& attrs) { return count(attrs, kForEachPara); }

void apply_char_attrs(CharProps& props, const CharAttrs& attrs) {
  apply(props, attrs, kForEachChar);
}
void apply_para_attrs(ParaProps& props, const ParaAttrs& attrs) {
  apply(props, attrs, kForEachPara);
}

CharAttrs char_attrs_from_props(const std::optional<CharProps>& props) {
  return from_props<CharAttrs>(props, kForEachChar);
}
ParaAttrs para_attrs_from_props(const std::optional<ParaProps>& props) {
  return from_props<ParaAttrs>(props, kForEachPara);
}

CharAttrs char_attrs_difference(const CharProps& base, const CharProps& target) {
  return difference<CharAttrs>(base, target, kForEachChar);
}
ParaAttrs para_attrs_difference(const ParaProps& base, const ParaProps& target) {
  return difference<ParaAttrs>(base, target, kForEachPara);
}

}  // namespace qw::doc
