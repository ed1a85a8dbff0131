#include "qw/doc/attrs_json.hpp"

#include <type_traits>

namespace qw::doc {

namespace {

template <class C, class M>
C class_of(M C::*);

// A record generated from an attribute table (see char_attrs.hpp and
// para_attrs.hpp), so that keys, order and value kinds cannot drift apart:
// the override set takes the optional members, the resolved record the
// plain ones.
template <class T, class ForEach, class... Opts>
json::Record<T> attribute_record(std::string name, ForEach for_each, Opts... opts) {
  json::Record<T> rec(std::move(name));
  for_each([&](const AttrInfo& row, auto attr, auto prop) {
    if constexpr (std::is_same_v<T, decltype(class_of(attr))>)
      rec.field(std::string(row.doc_key), attr, opts...);
    else
      rec.field(std::string(row.doc_key), prop, opts...);
  });
  return rec;
}

const auto kForEachChar = [](auto&& f) { for_each_char_attr(f); };
const auto kForEachPara = [](auto&& f) { for_each_para_attr(f); };

}  // namespace

const json::Record<CharAttrs>& describe_json(json::Of<CharAttrs>) {
  static const auto r = attribute_record<CharAttrs>("CharAttrs", kForEachChar, json::defaulted);
  return r;
}

const json::Record<ParaAttrs>& describe_json(json::Of<ParaAttrs>) {
  static const auto r = attribute_record<ParaAttrs>("ParaAttrs", kForEachPara, json::defaulted);
  return r;
}

// A resolved optional attribute (none or automatic) is written as null
// rather than left out: the record always carries every key.
const json::Record<CharProps>& describe_json(json::Of<CharProps>) {
  static const auto r =
      attribute_record<CharProps>("CharProps", kForEachChar, json::defaulted, json::always);
  return r;
}

const json::Record<ParaProps>& describe_json(json::Of<ParaProps>) {
  static const auto r =
      attribute_record<ParaProps>("ParaProps", kForEachPara, json::defaulted, json::always);
  return r;
}

}  // namespace qw::doc
