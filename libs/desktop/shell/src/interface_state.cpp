/*
 * Turns text keys, alone or joined with a parent id or a number, into 64-bit ids that come out the
 * same in every run, and folds such an id to the toolkit's 32-bit size. Each form hashes under a
 * seed of its own, to keep the same key used in two forms apart.
 */
#include "qw/desktop/shell/interface_state.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace qw::desktop {

namespace {

// Fixed seeds: ids must not change between runs.
constexpr std::uint64_t kTextSeed = 0x243F'6A88'85A3'08D3u;
constexpr std::uint64_t kChildSeed = 0x1319'8A2E'0370'7344u;
constexpr std::uint64_t kNumberSeed = 0xA409'3822'299F'31D0u;

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58'476D'1CE4'E5B9u;
  x ^= x >> 27;
  x *= 0x94D0'49BB'1331'11EBu;
  x ^= x >> 31;
  return x;
}

std::uint64_t hash_text(std::uint64_t seed, std::string_view text) {
  std::uint64_t h = 0xCBF2'9CE4'8422'2325u ^ seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x0000'0100'0000'01B3u;
  }
  return mix(h ^ text.size());
}

StateId nonzero(std::uint64_t h) { return h == 0 ? 1 : h; }

}  // namespace

StateId state_id(std::string_view key) { return nonzero(hash_text(kTextSeed, key)); }

StateId state_id(StateId parent, std::string_view key) {
  return nonzero(mix(hash_text(kChildSeed, key) ^ mix(parent + kChildSeed)));
}

StateId state_id(std::string_view key, std::uint64_t number) {
  return nonzero(mix(hash_text(kNumberSeed, key) ^ mix(number ^ kNumberSeed)));
}

ImGuiID toolkit_id(StateId id) {
  // Both halves count: 0x0000'0001'0000'0001 folds to 1 ^ 1 = 0, which becomes 1 because the
  // toolkit takes 0 for no id.
  const auto folded = static_cast<ImGuiID>(id ^ (id >> 32));
  return folded == 0 ? 1 : folded;
}

}  // namespace qw::desktop
