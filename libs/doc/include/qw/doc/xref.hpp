#pragma once
// Cross-reference formats: rendering a definition's building blocks with
// the texts of a target.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"

namespace qw::doc {

// The texts a definition is rendered with.
struct XrefSourceValues {
  std::string paragraph_text;    // cleaned with clean_reference_text
  std::string paragraph_number;  // empty unless the paragraph is numbered
  std::string page_number;
  std::string anchor_name;
  std::string chapter_number;
  std::string file_name;
  bool operator==(const XrefSourceValues&) const = default;
};

// The definition with its building blocks replaced and straight double
// quotes made typographic.
std::string render_xref_format(std::string_view definition, const XrefSourceValues& values);

// The value of `name="..."` inside a block text; none when absent or
// unterminated.
std::optional<std::string> xref_attr(std::string_view block, std::string_view name);

// Story markers (U+E000 to U+E1FF) dropped, tab and U+2028 as a space,
// white space trimmed.
std::string clean_reference_text(std::string_view text);

struct NumberStep {
  bool stop = false;
  std::uint32_t count = 0;
};

// One step of counting a target paragraph's list number, walking back from
// the target to paragraph 0: a numbered paragraph adds 1 when its range is
// not empty, any other paragraph stops the walk. `ranges` are the story's
// paragraph byte ranges.
NumberStep count_numbered_paragraph(const Styles& styles, const Story& story,
                                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                                    std::uint32_t count, std::size_t paragraph);

}  // namespace qw::doc
