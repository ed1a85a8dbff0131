/*
 * Helpers over character runs, JSON arrays and plain strings. Runs store only their lengths, so
 * walk_runs rebuilds the offsets and the range functions compare against them as half-open ranges.
 * The JSON collectors drop elements of the wrong type instead of failing. The text splitters share
 * split_at, whose pieces are views into the input, and copy them into strings before returning.
 */
#include "qw/engine/queries_text.hpp"

#include <algorithm>

#include "qw/base/utf8.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {
namespace {

// Calls f(run, start, end) for each run, keeping the running offset.
template <class F>
void walk_runs(const std::vector<doc::CharRun>& runs, F&& f) {
  std::size_t offset = 0;
  for (const auto& run : runs) {
    std::size_t end = offset + static_cast<std::size_t>(run.len);
    f(run, offset, end);
    offset = end;
  }
}

// A run with no change override counts as unmarked.
doc::ChangeMark mark_of(const doc::CharRun& run) { return run.format->over.change.value_or(doc::ChangeMark::kNone); }

doc::CharFormat format_of(const doc::CharRun& run) { return doc::CharFormat{run.format->style, run.format->over}; }

// Splits at every occurrence of the character; n separators give n + 1 pieces.
std::vector<std::string_view> split_at(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    // An empty separator would be found at `start` again and again without moving on, so it is
    // taken as no match and the text comes back whole.
    std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator, start);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  out.push_back(text.substr(start));
  return out;
}

}  // namespace

std::vector<ByteRange> tracked_insertion_ranges_within(const std::vector<doc::CharRun>& runs, std::size_t start,
                                                       std::size_t end) {
  std::vector<ByteRange> out;
  walk_runs(runs, [&](const doc::CharRun& run, std::size_t s, std::size_t e) {
    // Runs of 5, 3 and 4 bytes cover 0-5, 5-8 and 8-12. If the second is inserted, asking for 6 to
    // 20 gives 6 to 8, and asking for 8 to 20 gives nothing. Neighbouring inserted runs are not
    // merged.
    if (mark_of(run) == doc::ChangeMark::kInserted && s < end && start < e)
      out.push_back({std::max(s, start), std::min(e, end)});
  });
  return out;
}

std::vector<std::uint64_t> collect_json_uint_items(const json::Array& elements) {
  std::vector<std::uint64_t> out;
  for (const auto& e : elements)
    if (const std::uint64_t* n = e.as_u64()) out.push_back(*n);
  return out;
}

std::vector<double> collect_json_numbers(const json::Array& elements) {
  std::vector<double> out;
  for (const auto& e : elements)
    if (e.is_number()) out.push_back(*e.get_f64());
  return out;
}

std::vector<double> collect_json_non_negative_numbers(const json::Array& elements) {
  std::vector<double> out;
  // Negative numbers are raised to 0, not dropped, so -3 still takes its place in the result.
  for (const auto& e : elements)
    if (e.is_number()) out.push_back(std::max(0.0, *e.get_f64()) + 0.0);  // -0.0 becomes 0.0
  return out;
}

std::vector<std::pair<double, double>> collect_stroke_bands(const json::Array& elements) {
  std::vector<std::pair<double, double>> out;
  for (const auto& e : elements) {
    const json::Array* a = e.as_array();
    if (!a) continue;
    std::vector<double> numbers = collect_json_numbers(*a);
    // Counted after other types are dropped: [0.2, "x", 0.5] passes as a pair, [0.2, 0.5, 0.8]
    // does not. The pair is clamped but not sorted, so [0.8, 0.2] stays in that order.
    if (numbers.size() != 2) continue;
    auto clamp01 = [](double d) { return std::clamp(d, 0.0, 1.0); };
    out.emplace_back(clamp01(numbers[0]), clamp01(numbers[1]));
  }
  return out;
}

const std::vector<std::string_view> kDocumentPreferenceKeys = {
    "horizontalUnits", "verticalUnits", "keyboardIncrement", "baselineGrid", "grid",
    "pasteboard",      "marginColor",   "columnColor",       "bleedColor",   "slugColor",
    "advancedType",    "overprintBlack", "glyphFallback",
};

bool is_document_preference_key(std::string_view key) {
  return std::find(kDocumentPreferenceKeys.begin(), kDocumentPreferenceKeys.end(), key) !=
         kDocumentPreferenceKeys.end();
}

std::vector<json::Member> preference_entries(const json::Value& params) {
  std::vector<json::Member> out;
  if (const json::Object* o = params.as_object())
    for (const auto& m : *o)
      if (is_document_preference_key(m.key)) out.push_back(m);
  return out;
}

std::vector<std::string> split_path_components(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The loop runs one step past the last character so that the end closes the final component.
  // "/a//b\c" gives a, b, c: empty components vanish, and with them any sign that the path was
  // absolute.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || text[i] == '\\') {
      if (i > start) out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::vector<ElementParagraph> paragraph_lines_of_element_text(std::string_view text) {
  std::vector<ElementParagraph> out;
  // Trimming the whole text first removes blank lines at both ends, while those in the middle stay
  // as empty paragraphs.
  for (std::string_view piece : split_at(trim_white_space(text), "\n"))
    out.push_back({std::nullopt, std::string(trim_white_space(piece))});
  return out;
}

// Rows are not padded to equal length. Empty text gives one row with one empty cell, and a final
// newline adds such a row too.
std::vector<std::vector<std::string>> table_rows_from_text(std::string_view text, char separator) {
  std::vector<std::vector<std::string>> rows;
  for (std::string_view line : split_at(text, "\n")) {
    std::vector<std::string>& row = rows.emplace_back();
    for (std::string_view cell : split_at(line, std::string_view(&separator, 1)))
      row.emplace_back(trim_white_space(cell));
  }
  return rows;
}

std::vector<RunSlice> char_runs_overlapping(const std::vector<doc::CharRun>& runs, std::size_t from, std::size_t to) {
  std::vector<RunSlice> out;
  walk_runs(runs, [&](const doc::CharRun& run, std::size_t s, std::size_t e) {
    // Runs come back whole, not cut to the range. An empty range strictly inside a run still finds
    // that run; one on a boundary between runs finds none.
    if (s < to && from < e) out.push_back({s, e, format_of(run)});
  });
  return out;
}

std::vector<RunSlice> char_run_overlap_lengths(const std::vector<doc::CharRun>& runs, std::size_t from,
                                               std::size_t to) {
  std::vector<RunSlice> out;
  walk_runs(runs, [&](const doc::CharRun& run, std::size_t s, std::size_t e) {
    if (!(s < to && from < e)) return;
    std::size_t lo = std::max(from, s), hi = std::min(to, e);
    // The second field is the length of the overlap here, not the end of the run, and the first is
    // still the run's own start: run 4 to 10 with range 6 to 20 gives 4 and 4. An empty range
    // inside a run gives length 0.
    out.push_back({s, hi > lo ? hi - lo : 0, format_of(run)});
  });
  return out;
}

std::vector<std::pair<std::size_t, double>> subpath_points(const std::vector<PathHit>& hits, std::size_t subpath) {
  std::vector<std::pair<std::size_t, double>> out;
  for (const auto& h : hits)
    if (h.subpath == subpath) out.emplace_back(h.segment, h.t);
  return out;
}

}  // namespace qw::engine
