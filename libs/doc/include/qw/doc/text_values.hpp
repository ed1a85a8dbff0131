#pragma once
// Computed text put into stories: the value of a text variable, and what a
// cross-reference can show of the paragraph that holds its target anchor.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/xref.hpp"

namespace qw::doc {

// Paragraph text, paragraph number, page number (left empty: the composer
// knows the page), anchor name, chapter number, document title.
using XrefSource = XrefSourceValues;

// Text variable markers in story text: the variable at index
// c - kFirstTextVariableMarker of the document's list.
inline constexpr char32_t kFirstTextVariableMarker = 0xE100;
inline constexpr char32_t kLastTextVariableMarker = 0xE1FF;
// The first of the private-use characters a story's text holds for what is
// no letter (the page numbers, the breaks, the markers that tie records to
// places): from it through the last text variable's marker, a character
// the text shows as something else, or as nothing, where it is read as
// plain text.
inline constexpr char32_t kFirstStoryMarker = 0xE000;
inline constexpr bool is_story_marker(char32_t c) { return c >= kFirstStoryMarker && c <= kLastTextVariableMarker; }
// The most text variables a document defines: one marker each.
inline constexpr std::size_t kMaxTextVariables = kLastTextVariableMarker - kFirstTextVariableMarker + 1;

// `before`, the value and `after`; none for an index outside the list and
// for running headers, which the composer computes.
std::optional<std::string> text_variable_value(const Document& doc, std::size_t index,
                                               std::optional<std::size_t> page);
// What the text variable marker c shows where no page is known (the value
// of `text_variable_value` without a page); none for any other character.
std::optional<std::string> text_variable_marker_value(const Document& doc, char32_t c);
// Text copied from a document whose text variables are `from` into `to`
// (`story`: the copy, not yet in `to`; its notes and cells too): each
// variable marker made to name, in `to`, the variable of the same name,
// the definition added to `to` where it lacks one. A marker whose
// variable cannot be added (`to` defines as many as a document holds)
// becomes the text the variable shows in `to`; a marker naming no
// variable of `from` (which showed nothing) is taken out. Whether the
// copy changed.
bool carry_text_variables(Story& story, const std::vector<TextVariable>& from, Document& to);
// The story holding the anchor and its marker's offset: first the story the
// id was made in, then every story by increasing id.
std::optional<std::pair<StoryId, std::size_t>> find_text_anchor(const Document& doc,
                                                                std::uint64_t anchor_id);
std::optional<XrefSource> xref_source_text(const Document& doc, std::uint64_t anchor_id);
// The anchor at the start of the paragraph holding the offset, made (named
// after the paragraph's first 40 characters) when there is none.
std::optional<std::uint64_t> ensure_paragraph_anchor(Document& doc, StoryId story,
                                                     std::size_t offset);

}  // namespace qw::doc
