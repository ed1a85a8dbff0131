#pragma once
// Declarations put together from shared parts: the members a family of
// commands shares (their targets) beside each command's own.
#include <array>
#include <cstddef>
#include <iterator>

#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// The declarations of several lists one after the other, as one list:
// `joined<kOwn, kTargets>()`.
template <const auto&... Parts>
constexpr auto joined() {
  std::array<ParamDecl, (std::size(Parts) + ...)> out{};
  std::size_t at = 0;
  (
      [&] {
        for (const ParamDecl& d : Parts) out[at++] = d;
      }(),
      ...);
  return out;
}

}  // namespace qw::engine
