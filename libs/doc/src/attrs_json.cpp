#include "qw/doc/attrs_json.hpp"

namespace qw::doc {

// Each record is generated from the attribute tables of char_attrs.hpp and
// para_attrs.hpp, so keys, order and value kinds cannot drift apart.

const json::Record<CharAttrs>& describe_json(json::Of<CharAttrs>) {
  static const auto r = [] {
    json::Record<CharAttrs> rec("CharAttrs");
#define QW_X(member, key, kind, Type, def) rec.field(key, &CharAttrs::member, json::defaulted);
    QW_CHAR_ATTRS(QW_X)
#undef QW_X
    return rec;
  }();
  return r;
}

const json::Record<ParaAttrs>& describe_json(json::Of<ParaAttrs>) {
  static const auto r = [] {
    json::Record<ParaAttrs> rec("ParaAttrs");
#define QW_X(member, key, kind, Type, def) rec.field(key, &ParaAttrs::member, json::defaulted);
    QW_PARA_ATTRS(QW_X)
#undef QW_X
    return rec;
  }();
  return r;
}

// A resolved optional attribute (none or automatic) is written as null
// rather than left out: the record always carries every key.
const json::Record<CharProps>& describe_json(json::Of<CharProps>) {
  static const auto r = [] {
    json::Record<CharProps> rec("CharProps");
#define QW_X(member, key, kind, Type, def) \
  rec.field(key, &CharProps::member, json::defaulted, json::always);
    QW_CHAR_ATTRS(QW_X)
#undef QW_X
    return rec;
  }();
  return r;
}

const json::Record<ParaProps>& describe_json(json::Of<ParaProps>) {
  static const auto r = [] {
    json::Record<ParaProps> rec("ParaProps");
#define QW_X(member, key, kind, Type, def) \
  rec.field(key, &ParaProps::member, json::defaulted, json::always);
    QW_PARA_ATTRS(QW_X)
#undef QW_X
    return rec;
  }();
  return r;
}

}  // namespace qw::doc
