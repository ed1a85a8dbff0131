#pragma once
// Lists cut out of stories, tables, styles and parameters before a command
// acts: byte ranges of character runs, table cells in grid order, styles
// inheriting from one, number and band lists of parameters, pieces of
// texts, and slices of runs and composed lines. Each reads its input once,
// returns a new list and skips what does not fit instead of failing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/table.hpp"

namespace qw::engine {

struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

// ---- run ranges (runs cover the text from offset 0 without gap) ----

std::vector<ByteRange> tracked_insertion_ranges_within(const std::vector<doc::CharRun>& runs, std::size_t start,
                                                       std::size_t end);
// `accepted` decides per run (with its start and end) whether it is checked.
using RunAccepted = std::function<bool(const doc::Story&, const doc::CharRun&, std::size_t start, std::size_t end)>;

// ---- chain queries ----

// `describe` gives the description of the anchor cell at (row, column),
// or nothing; slots covered by another anchor are skipped.
using DescribeCell = std::function<std::optional<json::Value>(const doc::Table&, std::size_t row, std::size_t col)>;

using NamedBasedOn = std::pair<std::string, std::optional<std::string>>;
inline constexpr std::size_t kMaxStyleChain = 32;
// Per font (in key order) the name it gives to stylistic set `n`.
using FontFeatureNames = std::map<std::string, std::map<std::uint32_t, std::string>>;

// ---- parameter lists ----

std::vector<std::uint64_t> collect_json_uint_items(const json::Array& elements);
std::vector<double> collect_json_numbers(const json::Array& elements);
// Negative values become 0.
std::vector<double> collect_json_non_negative_numbers(const json::Array& elements);
// (start, width) from arrays of exactly two numbers, each clamped to 0..1.
std::vector<std::pair<double, double>> collect_stroke_bands(const json::Array& elements);
// The thirteen document-preference keys, in the order they are listed.
extern const std::vector<std::string_view> kDocumentPreferenceKeys;
bool is_document_preference_key(std::string_view key);
// Copies of the entries whose key is a document-preference key, in key order.
std::vector<json::Member> preference_entries(const json::Value& params);

// ---- text pieces ----

// Components between "/" and "\"; empty ones dropped.
std::vector<std::string> split_path_components(std::string_view text);
// An unstyled paragraph made from one line of an element's text.
struct ElementParagraph {
  std::optional<std::string> style;
  std::string text;
  bool operator==(const ElementParagraph&) const = default;
};
std::vector<ElementParagraph> paragraph_lines_of_element_text(std::string_view text);
// A text's rows (a row per line feed, empty lines included) and each
// row's cells (a cell per piece between separators, no quoting), each cell
// trimmed of white space.
std::vector<std::vector<std::string>> table_rows_from_text(std::string_view text, char separator);

// ---- run and line slices ----

struct RunSlice {
  std::size_t start = 0;
  std::size_t end_or_length = 0;  // run end, or overlap length
  doc::CharFormat run;            // style and overrides of the run
  bool operator==(const RunSlice&) const = default;
};
// (run start, run end, run) for every run with start < to and from < end.
std::vector<RunSlice> char_runs_overlapping(const std::vector<doc::CharRun>& runs, std::size_t from, std::size_t to);
// (run start, overlap length, run) for the same runs.
std::vector<RunSlice> char_run_overlap_lengths(const std::vector<doc::CharRun>& runs, std::size_t from,
                                               std::size_t to);

// (frame index, line) for every line of every composed frame; `Frame`
// needs a `lines` list.
template <class Frame>
auto composed_lines_with_frame_index(const std::vector<Frame>& frames) {
  using Line = typename std::decay_t<decltype(frames.front().lines)>::value_type;
  std::vector<std::pair<std::size_t, const Line*>> out;
  for (std::size_t f = 0; f < frames.size(); ++f)
    for (const auto& line : frames[f].lines) out.emplace_back(f, &line);
  return out;
}

struct PathHit {
  std::size_t subpath = 0;
  std::size_t segment = 0;
  double t = 0;
};
// (segment, parameter) of every hit on the sub-path, in hit order.
std::vector<std::pair<std::size_t, double>> subpath_points(const std::vector<PathHit>& hits, std::size_t subpath);

}  // namespace qw::engine
