#pragma once
// The values text variables show where a story is set: the running-header
// index (the texts in a chosen style on each page) and the texts of all the
// document's variables for one page.
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/shared.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/notes.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/xref.hpp"

namespace qw::compose {

// One running-header source: a paragraph style (character false) or a
// character style (character true).
struct RunningHeaderKey {
  std::string style;
  bool character = false;
  auto operator<=>(const RunningHeaderKey&) const = default;
  bool operator==(const RunningHeaderKey&) const = default;
};

// The first and last text in the key's style on one page.
struct RunningHeaderTexts {
  std::string first;
  std::string last;
  bool operator==(const RunningHeaderTexts&) const = default;
};

// Per key, per absolute page index.
using RunningHeaderIndex = std::map<RunningHeaderKey, std::map<std::uint64_t, RunningHeaderTexts>>;

// What composition hands to the evaluation of variables: the document's
// running-header texts (shared by every composition of one document state).
struct VariableContext {
  RunningHeaderIndex running_headers;
  bool operator==(const VariableContext&) const = default;
};
using RunningHeaderValues = VariableContext;

// The texts of all the document's variables for one page, in
// `textVariables` order.
using VariableValues = std::vector<std::string>;

using LocateOffsetFn =
    std::function<std::optional<OffsetPage>(const doc::Document&, const ComposedStory&, std::uint64_t offset)>;

// The story markers removed, tab and line separator as one space each,
// trimmed of white space: the cleaning of reference texts.
inline std::string running_header_source_text(std::string_view text) { return doc::clean_reference_text(text); }

// The story's text holds an instance of a running-header variable.
bool story_uses_running_header(const doc::Document& document, const doc::Story& story);

RunningHeaderIndex build_running_header_index(const doc::Document& document, const ComposeStoryFn& compose,
                                              const LocateOffsetFn& locate = locate_offset_page);

// The shared form the composition cache keeps and hands to compositions.
Rc<RunningHeaderValues> resolve_running_headers(const doc::Document& document, const ComposeStoryFn& compose);

// The header text for a page: the page's first or last text, else the last
// text of the nearest earlier page that has one, else empty.
std::string running_header_text(const RunningHeaderIndex& index, std::string_view style, bool character,
                                doc::RunningHeaderUse use, std::uint64_t page);

VariableValues variable_values_for_page(const doc::Document& document, std::optional<std::uint64_t> page,
                                        const RunningHeaderIndex* index);

// The values for text set on a page of a document spread (on_document_spread)
// or on no known page, with the composition's variable context.
VariableValues page_variable_values(const doc::Document& document, bool on_document_spread, std::uint64_t page_index,
                                    const VariableContext* context);

}  // namespace qw::compose
