#pragma once
// Tables of contents: the paragraphs in chosen paragraph styles, listed
// with their page numbers in page order, written into a story of their
// own that the document remembers, so the table can be regenerated.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::compose {
class CompositionCache;
}

namespace qw::commands {

// "toc.generate", "toc.update" and "toc.entries", in table order.
std::vector<engine::CommandDescriptor> toc_commands();

// The `entries` or `styles` parameter, checked and normalised.
Result<std::vector<doc::TocEntry>, engine::CommandError> parse_toc_entry_specs(const engine::DeclaredView& params);

// One collected entry: its text and page, where it stands, and its level.
struct TocRow {
  std::string text;
  std::string page;
  std::size_t entry = 0;
  std::size_t page_index = 0;
  std::int64_t y_key = 0;  // tenths of a point in spread coordinates
  std::int64_t x_key = 0;
  std::uint8_t level = 1;
};

// The entries of the document in page order, then top to bottom, then left
// to right; paragraphs of `excluded` (the table's own story) are skipped.
std::vector<TocRow> collect_toc_rows(compose::CompositionCache& cache, const doc::Document& document,
                                     const std::vector<doc::TocEntry>& entries, std::optional<StoryId> excluded);

// Writes the table into its story and returns the number of entries;
// creates the "TOC Title" and "TOC Level n" styles the document lacks.
Result<std::size_t, engine::CommandError> write_toc_story(compose::CompositionCache& cache, doc::Document& document,
                                                          const doc::Toc& record, std::optional<double> tab_width);

// Every line feed, carriage return and paragraph separator as one space.
std::string flatten_line_breaks(std::string_view text);

// The width inside a frame's insets and stroke, never below 0.
double text_frame_inner_width(const doc::Item& frame);

}  // namespace qw::commands
