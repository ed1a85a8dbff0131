#pragma once
// Collectors that turn a JSON parameter into a typed list. An element of
// the wrong kind is skipped, never reported; a handler that needs a
// stricter check makes it itself.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/long_document.hpp"

namespace qw::engine {

std::vector<std::string> collect_json_string_array(const json::Array& elements);
// The same collector over a declared list, as the form field, index
// reference and PDF layer commands read their lists of names.
std::vector<std::string> collect_json_string_items(std::span<const json::Value> elements);
// Non-negative integers only (5.0 and -1 are skipped).
std::vector<std::uint64_t> collect_json_uints(const json::Array& elements);
// The same, but a negative element is noted for the running command by
// name ("`{key}` must hold whole numbers from 0, not -1") and nothing is
// collected: a page, an index or an id of -1 names nothing, as one past
// the last does; other elements of the wrong kind are skipped.
std::vector<std::uint64_t> collect_json_uints_checked(const json::Array& elements, std::string_view key);
// Each number once at its first place: an id list is a set.
std::vector<std::uint64_t> collect_json_uint_set(const json::Array& elements);
// Arrays of at least two numbers; the first two are taken.
std::vector<std::pair<double, double>> collect_json_points(const json::Array& elements);
// Trimmed of white space and lower-cased; empty results dropped.
std::vector<std::string> collect_dictionary_words(const json::Array& elements);
// One entry per string, its level the 1-based position capped at 9.
std::vector<doc::TocEntry> collect_toc_entries_from_style_names(const json::Array& elements);
// The keys whose value is null, in key order: the attributes to clear.
std::vector<std::string> collect_null_keys_of_json_object(const json::Object& object);

}  // namespace qw::engine
