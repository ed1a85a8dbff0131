#pragma once
// Numeric ids of the records that commands address. Each kind is its own
// type so that an item id cannot be passed where a story id is meant; the
// display form used in every message is a letter and the decimal number.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

namespace qw {

template <char Prefix, class Tag>
struct TypedId {
  std::uint64_t value = 0;

  constexpr TypedId() = default;
  constexpr explicit TypedId(std::uint64_t v) : value(v) {}
  constexpr auto operator<=>(const TypedId&) const = default;

  static constexpr char prefix = Prefix;
  std::string display() const { return Prefix + std::to_string(value); }
};

struct ItemTag {};
struct StoryTag {};
struct LayerTag {};

using ItemId = TypedId<'i', ItemTag>;    // "i12"
using StoryId = TypedId<'s', StoryTag>;  // "s3"
using LayerId = TypedId<'l', LayerTag>;  // "l2"

}  // namespace qw

template <char P, class Tag>
struct std::hash<qw::TypedId<P, Tag>> {
  std::size_t operator()(const qw::TypedId<P, Tag>& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.value);
  }
};

template <char P, class Tag>
struct fmt::formatter<qw::TypedId<P, Tag>> : fmt::formatter<std::string> {
  auto format(const qw::TypedId<P, Tag>& id, fmt::format_context& ctx) const {
    return fmt::formatter<std::string>::format(id.display(), ctx);
  }
};
