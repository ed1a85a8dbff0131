#pragma once
// Every plain enumeration of the document records (those with an
// EnumTraits specialisation) is written as its value name and read from the
// name or from {"name": null}; this one hook gives the codec their names.
// The codec finds a hook in the enumeration's own namespace, so the hook is
// repeated for the geometry and colour enumerations the document stores.
#include <span>
#include <string_view>

#include "qw/base/json_codec.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

template <class E>
  requires std::is_enum_v<E> && requires { EnumTraits<E>::names; }
std::span<const std::string_view> describe_json(json::Of<E>) {
  return EnumTraits<E>::names;
}

}  // namespace qw::doc

namespace qw::geom {

template <class E>
  requires std::is_enum_v<E> && requires { doc::EnumTraits<E>::names; }
std::span<const std::string_view> describe_json(json::Of<E>) {
  return doc::EnumTraits<E>::names;
}

}  // namespace qw::geom

namespace qw::color {

template <class E>
  requires std::is_enum_v<E> && requires { doc::EnumTraits<E>::names; }
std::span<const std::string_view> describe_json(json::Of<E>) {
  return doc::EnumTraits<E>::names;
}

}  // namespace qw::color
