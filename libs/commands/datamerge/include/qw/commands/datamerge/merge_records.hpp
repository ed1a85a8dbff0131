#pragma once
// Which records a merge uses, where several records go on one page, and
// which local files an image cell may name. Pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::commands::datamerge {

// Record indices (from 0) in the order chosen, never empty.
Result<std::vector<std::size_t>, std::string> select_merge_records(std::size_t count, std::string_view mode,
                                                                   std::uint32_t one, std::string_view range,
                                                                   std::optional<std::uint32_t> limit);
Result<std::uint32_t, std::string> parse_record_number(std::string_view text);

struct GridInput {
  double left = 0, top = 0, right = 0, bottom = 0;  // the template's box
  double page_width = 612, page_height = 792;
  double insets[4] = {0, 0, 0, 0};  // only the second and third are used
  double column_spacing = 0, row_spacing = 0;
  std::size_t records = 0;
  bool rows_first = true;
};

struct RecordSlot {
  std::size_t ordinal = 0;
  std::uint64_t page = 0;
  double dx = 0, dy = 0;
  std::int32_t column = 0, row = 0;
};

struct RecordGrid {
  std::vector<RecordSlot> slots;
  std::uint64_t pages = 0;
  bool one_per_page = false;
};

RecordGrid layout_record_grid(const GridInput& in);

// The local files an image value may name, in the order to try: the value
// when absolute, then joined to each folder; none for a web address.
std::vector<std::string> resolve_merge_image_path(std::string_view value, const std::optional<std::string>& first,
                                                  const std::optional<std::string>& second);

}  // namespace qw::commands::datamerge
