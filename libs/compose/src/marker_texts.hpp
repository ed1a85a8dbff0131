#pragma once
// What some marker characters of one paragraph stand for when it is
// shaped (endnote reference numbers, anchored-object boxes), keyed by the
// byte offset of the marker character in the story text, and two paragraph
// metrics the composer takes before the paragraph is set.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/char_attrs.hpp"
#include "qw/doc/document.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

// The box an anchored-object marker takes in its line.
struct AnchoredBox {
  bool in_line = true;
  double y_offset = 0;
  std::size_t object = 0;  // index in the story's objects
  double width = 0;
  double height = 0;
  double space_above = 0;  // above-line objects
  bool custom = false;     // positioned after composition
  bool operator==(const AnchoredBox&) const = default;
};


// The endnote reference texts of the paragraph [start, end): the k-th
// U+E00F of the paragraph gets number startAt + `endnotes_before_story` +
// the U+E00F characters of the story before the paragraph + k, written in
// the endnote options' style between their prefix and suffix.
std::map<std::uint64_t, std::string> endnote_reference_texts(const doc::EndnoteOptions& options,
                                                             std::uint64_t endnotes_before_story,
                                                             std::string_view story_text, std::uint64_t start,
                                                             std::uint64_t end);

// The boxes of the paragraph's anchored-object markers: the k-th U+E00E
// stands for the story's object number (markers before the paragraph) + k
// when that object exists.
std::map<std::uint64_t, AnchoredBox> anchored_object_boxes(const doc::Story& story, std::uint64_t start,
                                                           std::uint64_t end);

// The leading of the paragraph's end: that of the character run holding
// the end offset (the paragraph's own character attributes when none
// does); font size × autoLeading unless the leading is a fixed value.
double paragraph_end_leading(const doc::Styles& styles, const doc::Story& story, std::uint64_t end,
                             const doc::CharProps& paragraph_chars, double auto_leading);

// Cap height of the paragraph's font (`face`, resolved from the paragraph's
// characters) at its size and vertical scale.
double paragraph_cap_height(const fonts::FontFaceRef& face, const doc::CharProps& paragraph_chars);

}  // namespace qw::compose
