#pragma once
// Whole-story operations of the story commands: replacing the text, and the
// JSON description of a story.
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// The new plain text in the look of the old first paragraph and run; every
// record of the old text is dropped.
DocStatus set_story_text(Document& doc, StoryId id, std::string_view text);
// {"id", "length", "direction", "paragraphs", "frames", "vertical", "text"}
std::optional<json::Value> story_summary(const Document& doc, StoryId id);

}  // namespace qw::doc
