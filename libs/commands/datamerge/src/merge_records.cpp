/*
 * Chooses which data records to merge, places that many template copies on pages, and lists the
 * paths where a record's image may lie. Record numbers are one-based in the text a user gives and
 * zero-based in the selection returned. The grid works from a count alone, so its slots number
 * positions in the merge, not records of the data. Nothing here opens a file or keeps state
 * between calls, and refusals come back as message strings.
 */
#include "qw/base/ascii.hpp"
#include "qw/commands/datamerge/merge_records.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>

#include <fmt/format.h>

#include "qw/engine/unicode_text.hpp"

namespace qw::commands::datamerge {
namespace {


bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equal_ignoring_ascii_case(s.substr(0, prefix.size()), prefix);
}

// Compares normalized forms but stores the path as given, so "a/./b" after "a/b" adds nothing and
// the earlier spelling stays.
void push_unique_path(std::vector<std::string>& out, const std::filesystem::path& p) {
  const std::filesystem::path normal = p.lexically_normal();
  for (const std::string& have : out)
    if (std::filesystem::path(have).lexically_normal() == normal) return;
  out.push_back(p.string());
}

}  // namespace

// Accepts one leading plus sign and then digits only. Zero passes here; the selection's own range
// check refuses it.
Result<std::uint32_t, std::string> parse_record_number(std::string_view text) {
  const auto bad = [&] { return fmt::format("bad record \"{}\"", text); };
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return fail(bad());
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return fail(bad());
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the value stays below 2^32 before the next multiplication and
    // the 64-bit sum cannot wrap.
    if (value > UINT32_MAX) return fail(bad());
  }
  return static_cast<std::uint32_t>(value);
}

Result<std::vector<std::size_t>, std::string> select_merge_records(std::size_t count, std::string_view mode,
                                                                   std::uint32_t one, std::string_view range,
                                                                   std::optional<std::uint32_t> limit) {
  const auto out_of_range = [](std::uint64_t n) { return fmt::format("record {} is out of range", n); };
  std::vector<std::size_t> picked;
  if (mode == "all") {
    for (std::size_t i = 0; i < count; ++i) picked.push_back(i);
  } else if (mode == "one") {
    if (one < 1 || one > count) return fail(out_of_range(one));
    picked.push_back(one - 1);
  } else if (mode == "range") {
    if (engine::trim_white_space(range).empty()) return fail(std::string("no records"));
    // Marks records already picked: "3,1-3" yields indices 2, 0, 1, in the order first named.
    std::vector<char> taken(count, 0);
    const auto take = [&](std::uint32_t n) -> Result<void, std::string> {
      if (n < 1 || n > count) return fail(out_of_range(n));
      if (!taken[n - 1]) {
        taken[n - 1] = 1;
        picked.push_back(n - 1);
      }
      return {};
    };
    std::string_view rest = range;
    for (;;) {
      const std::size_t comma = rest.find(',');
      std::string_view part = engine::trim_white_space(rest.substr(0, comma));
      if (!part.empty()) {
        // The first dash splits the part, so "-5" is refused for its empty start and "1-2-3" for
        // its end "2-3".
        if (const std::size_t dash = part.find('-'); dash != std::string_view::npos) {
          auto from = parse_record_number(engine::trim_white_space(part.substr(0, dash)));
          if (!from) return fail(std::move(from.error()));
          auto to = parse_record_number(engine::trim_white_space(part.substr(dash + 1)));
          if (!to) return fail(std::move(to.error()));
          if (*to < *from) return fail(fmt::format("range {}-{} is reversed", *from, *to));
          // The 64-bit counter lets the loop end when the upper bound is UINT32_MAX. The first
          // number past the count stops it, however large the bound.
          for (std::uint64_t n = *from; n <= *to; ++n)
            if (auto ok = take(static_cast<std::uint32_t>(n)); !ok) return fail(std::move(ok.error()));
        } else {
          auto n = parse_record_number(part);
          if (!n) return fail(std::move(n.error()));
          if (auto ok = take(*n); !ok) return fail(std::move(ok.error()));
        }
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else {
    return fail(fmt::format("unknown records value \"{}\"", mode));
  }
  // The limit cuts the list only after the whole range has been checked, so a bad number beyond
  // the limit still refuses the merge.
  if (limit) {
    if (*limit == 0) return fail(std::string("limit must be at least 1"));
    if (picked.size() > *limit) picked.resize(*limit);
  }
  if (picked.empty()) return fail(std::string("no records"));
  return picked;
}

RecordGrid layout_record_grid(const GridInput& in) {
  RecordGrid grid;
  if (in.records == 0) return grid;
  const double step_x = in.column_spacing + (in.right - in.left);
  const double step_y = in.row_spacing + (in.bottom - in.top);
  // A step of almost nothing would stack copies on one spot and always seem to fit, so that
  // direction is not used.
  const bool usable_x = step_x > 0.01, usable_y = step_y > 0.01;
  const double width_limit = in.page_width - in.insets[1] + 0.01;
  const double height_limit = in.page_height - in.insets[2] + 0.01;
  // Tests the right edge of column c. With left 10, right 60, spacing 5, page width 200 and inset
  // 10, the edges 60, 115 and 170 fit within 190.01 but 225 does not: three columns.
  const auto fits_across = [&](std::int32_t c) { return usable_x && in.right + c * step_x <= width_limit; };
  const auto fits_down = [&](std::int32_t r) { return usable_y && in.bottom + r * step_y <= height_limit; };
  const auto next = [](std::int32_t v) { return v == INT32_MAX ? v : v + 1; };
  // With no room for a second copy either way, each record gets its own page at the template's
  // position. A single record takes the ordinary path below.
  if (in.records > 1 && !fits_across(1) && !fits_down(1)) {
    for (std::size_t i = 0; i < in.records; ++i) grid.slots.push_back({i, i, 0, 0, 0, 0});
    grid.pages = in.records;
    grid.one_per_page = true;
    return grid;
  }
  std::uint64_t page = 0;
  std::int32_t col = 0, row = 0;
  for (std::size_t i = 0; i < in.records; ++i) {
    if (i > 0) {
      if (in.rows_first) {
        if (fits_across(next(col))) col = next(col);
        else if (fits_down(next(row))) col = 0, row = next(row);
        else col = 0, row = 0, page = page == UINT64_MAX ? page : page + 1;
      } else if (usable_y) {
        if (fits_down(next(row))) row = next(row);
        else if (fits_across(next(col))) row = 0, col = next(col);
        else row = 0, col = 0, page = page == UINT64_MAX ? page : page + 1;
      } else {
        if (fits_across(next(col))) col = next(col);
        else col = 0, page = page == UINT64_MAX ? page : page + 1;
      }
    }
    // Offsets are relative to the template's own position, so the first slot of each page has
    // none.
    grid.slots.push_back({i, page, col * step_x, row * step_y, col, row});
  }
  grid.pages = page + 1;
  return grid;
}

// Returns candidates in order of preference, without checking that they exist. Blank values and
// web addresses give an empty list.
std::vector<std::string> resolve_merge_image_path(std::string_view value, const std::optional<std::string>& first,
                                                  const std::optional<std::string>& second) {
  std::vector<std::string> out;
  value = engine::trim_white_space(value);
  if (value.empty() || starts_with_ignoring_case(value, "http://") || starts_with_ignoring_case(value, "https://"))
    return out;
  const std::filesystem::path v{std::string(value)};
  if (value.front() == '/') push_unique_path(out, v);
  // On POSIX, joining a folder to an absolute path yields that path alone, which the duplicate
  // check then drops.
  if (first) push_unique_path(out, std::filesystem::path(*first) / v);
  if (second) push_unique_path(out, std::filesystem::path(*second) / v);
  return out;
}

}  // namespace qw::commands::datamerge
