#pragma once
// The ranges the document keeps beside a story's text (a hyperlink's text
// source, a data-merge placeholder's range) following each edit of that
// text, as the words they cover do.
//
// The story edit primitives note every change they make to the text of a
// story with an id while a recording is open on the thread (an engine
// command opens one); the commit of an edit reads those notes back, story
// by story, and moves the ranges of the records it kept. A story whose text
// changed in a way the notes do not account for (its text set whole, an
// edit outside the primitives) is taken as one change between where the
// two texts begin and end to differ.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qw/doc/piece_text.hpp"

namespace qw::doc {

struct Document;

// Bytes [at, at + removed) of a text became `inserted` new bytes.
struct TextSplice {
  std::size_t at = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
  bool operator==(const TextSplice&) const = default;
};

// Where the range [start, end) lies after the splice:
// - text inserted at or before its start moves it, inside it grows it; at
//   its end the range stays (typing after a link does not extend it);
// - a deletion takes its bytes out of the range, and one covering the
//   range whole leaves it empty where the text was;
// - text that replaces some of the range's bytes, or exactly its bytes,
//   joins the range; a change of more than the range's bytes, covering
//   them all, leaves it empty where it began;
// - an empty range stays empty, moved as its place is.
// A range within text an edit took out and put in again elsewhere in the
// story, the same bytes (text dragged to another place), goes with it.
struct FollowedRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const FollowedRange&) const = default;
};
FollowedRange follow_splice(FollowedRange range, const TextSplice& splice);

// The one change that leads from `before` to `after`: the bytes between
// their common start and common end, both on character boundaries. None
// when the texts are equal.
std::optional<TextSplice> splice_between(const PieceText& before, const PieceText& after);

// While one is alive on a thread, the story edit primitives note there
// every change to the text of a story with an id; the outermost of nested
// recordings starts with no notes and drops them when it ends.
class TextEditRecording {
 public:
  TextEditRecording();
  ~TextEditRecording();
  TextEditRecording(const TextEditRecording&) = delete;
  TextEditRecording& operator=(const TextEditRecording&) = delete;
};

// Called by the story edit primitives: the text of story `story` (0 for a
// note's or a cell's, which is not noted) went from `size_before` bytes
// through `splice`.
void note_story_splice(std::uint64_t story, std::size_t size_before, const TextSplice& splice);

// The ranges of `after`'s hyperlinks and data-merge placeholders that
// `before` holds alike (the same record id and range) follow the changes
// of their story's text from `before` to `after`; the noted changes are
// dropped. A record the edit made or set anew is taken as it is.
void follow_text_edits(const Document& before, Document& after);

// The hyperlinks' and placeholders' text ranges that do not lie within
// their story's text or start or end inside a character, each as
// "hyperlink 12: bytes 6..40 of story 9, whose text holds 20 bytes"; a
// range whose story is gone is not counted.
std::set<std::string> text_range_faults(const Document& document);

}  // namespace qw::doc
