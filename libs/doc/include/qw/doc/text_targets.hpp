#pragma once
// What an editing command works on: a story, one of its footnotes or one
// cell of one of its tables, each a story record; and copying an asset in
// from another open document.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "qw/doc/document.hpp"

namespace qw::doc {

struct StoryTextTarget {
  bool operator==(const StoryTextTarget&) const = default;
};
struct FootnoteTextTarget {
  std::uint64_t footnote = 0;
  bool operator==(const FootnoteTextTarget&) const = default;
};
struct CellTextTarget {
  std::uint64_t table = 0;
  std::size_t row = 0;
  std::size_t column = 0;
  bool operator==(const CellTextTarget&) const = default;
};
using TextSubTarget = std::variant<StoryTextTarget, FootnoteTextTarget, CellTextTarget>;

struct TextTarget {
  StoryId story;
  TextSubTarget sub;
  bool operator==(const TextTarget&) const = default;
};

// Read only: never copies anything.
const Story* text_target(const Document& doc, StoryId story, const TextSubTarget& sub);
// For change: copies the shared records on the way; a footnote or a table
// found raises the story's rev.
Story* text_target_mut(Document& doc, StoryId story, const TextSubTarget& sub);

// The id of an equal asset of `dest`, or of a copy (sharing the bytes)
// added under a new id; none when `source` has no such asset.
std::optional<AssetId> copy_asset_between_documents(Document& dest, const Document& source,
                                                    AssetId asset);

}  // namespace qw::doc
