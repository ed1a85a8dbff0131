#pragma once
// Every plain enumeration of the document records (those with an
// EnumTraits specialisation) is written as its value name and read from the
// name or from {"name": null}; this one hook gives the codec their names.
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
