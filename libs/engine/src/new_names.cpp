/*
 * Supplies the words for newly made names through one lookup shared by the whole process, or the
 * English text while none is registered.
 */
#include "qw/engine/new_names.hpp"

#include <atomic>

#include <fmt/format.h>

namespace qw::engine {

namespace {

std::atomic<NewNameLookup> g_new_name_lookup{nullptr};

}  // namespace

void register_new_name_lookup(NewNameLookup lookup) { g_new_name_lookup.store(lookup); }

std::string new_name_words(const doc::Document& document, std::string_view english) {
  // Loaded once, so the pointer tested is the one called.
  const NewNameLookup lookup = g_new_name_lookup.load();
  return lookup ? lookup(document, english) : std::string(english);
}

std::string numbered_new_name(const doc::Document& document, std::string_view english, std::uint64_t number) {
  return fmt::format("{} {}", new_name_words(document, english), number);
}

}  // namespace qw::engine
