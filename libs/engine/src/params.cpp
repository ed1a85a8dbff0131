/*
 * Pulls typed C++ lists out of the JSON arrays and objects that arrive as call parameters.
 * Elements of another kind are skipped without a report, so a result can be shorter than its
 * input, while the order of what remains is kept. The one exception checks for negative numbers
 * first and notes a parameter fault.
 */
#include "qw/engine/params.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "qw/engine/checks.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {

std::vector<std::string> collect_json_string_items(std::span<const json::Value> elements) {
  std::vector<std::string> out;
  for (const auto& e : elements)
    if (const std::string* s = e.as_string()) out.push_back(*s);
  return out;
}

std::vector<std::string> collect_json_string_array(const json::Array& elements) {
  return collect_json_string_items(elements);
}

std::vector<std::uint64_t> collect_json_uints(const json::Array& elements) {
  std::vector<std::uint64_t> out;
  for (const auto& e : elements)
    if (const std::uint64_t* n = e.as_u64()) out.push_back(*n);
  return out;
}

// The first element held as a signed integer or reading below zero ends the call with a fault
// naming `key` and an empty list. An empty result alone therefore does not tell a fault from an
// empty array.
std::vector<std::uint64_t> collect_json_uints_checked(const json::Array& elements, std::string_view key) {
  for (const auto& e : elements)
    if (e.is_i64() || (e.is_number() && e.get_f64().value_or(0) < 0)) {
      note_param_fault(fmt::format("`{}` must hold whole numbers from 0, not {}", key, json::to_compact(e).value_or("?")));
      return {};
    }
  return collect_json_uints(elements);
}

// `seen` only answers whether a number is new; the order comes from the array, so [3, 1, 3] gives
// 3, 1.
std::vector<std::uint64_t> collect_json_uint_set(const json::Array& elements) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  for (const auto& e : elements)
    if (const std::uint64_t* n = e.as_u64(); n && seen.insert(*n).second) out.push_back(*n);
  return out;
}

std::vector<std::pair<double, double>> collect_json_points(const json::Array& elements) {
  std::vector<std::pair<double, double>> out;
  for (const auto& e : elements) {
    const json::Array* a = e.as_array();
    // Extra coordinates are ignored: [[1, 2], [3], [4, 5, 6]] gives (1, 2) and (4, 5).
    if (!a || a->size() < 2) continue;
    auto x = (*a)[0].get_f64();
    auto y = (*a)[1].get_f64();
    if (x && y) out.emplace_back(*x, *y);
  }
  return out;
}

std::vector<std::string> collect_dictionary_words(const json::Array& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) {
    const std::string* s = e.as_string();
    if (!s) continue;
    std::string word = to_lower_full(trim_white_space(*s));
    // A word of nothing but white space is empty after trimming and is dropped.
    if (!word.empty()) out.push_back(std::move(word));
  }
  return out;
}

std::vector<doc::TocEntry> collect_toc_entries_from_style_names(const json::Array& elements) {
  std::vector<doc::TocEntry> out;
  std::size_t position = 0;
  for (const auto& e : elements) {
    // Counted before the kind is checked, so a skipped element still uses up a level: in ["A", 5,
    // "B"], "B" gets level 3. From the ninth element on the level stays 9.
    ++position;
    const std::string* s = e.as_string();
    if (!s) continue;
    doc::TocEntry entry;
    entry.style = *s;
    entry.level = static_cast<std::uint8_t>(std::min<std::size_t>(position, 9));
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<std::string> collect_null_keys_of_json_object(const json::Object& object) {
  std::vector<std::string> out;
  for (const auto& m : object)
    if (m.value.is_null()) out.push_back(m.key);
  return out;
}

}  // namespace qw::engine
