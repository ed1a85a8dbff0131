#pragma once
// The id of a new record in a list: one more than the largest id, 1 for an
// empty list; after the largest possible id, the smallest unused one.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace qw::doc {

template <class List, class GetId>
std::uint64_t next_record_id(const List& list, GetId&& get_id) {
  if (list.empty()) return 1;
  std::uint64_t largest = 0;
  for (const auto& r : list) largest = std::max<std::uint64_t>(largest, get_id(r));
  if (largest < std::numeric_limits<std::uint64_t>::max()) return largest + 1;
  std::vector<std::uint64_t> ids;
  ids.reserve(list.size());
  for (const auto& r : list) ids.push_back(get_id(r));
  std::sort(ids.begin(), ids.end());
  std::uint64_t want = 1;
  for (std::uint64_t id : ids) {
    if (id == want) ++want;
    else if (id > want) break;
  }
  return want;
}

}  // namespace qw::doc
