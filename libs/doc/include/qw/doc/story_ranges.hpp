#pragma once
// Formatting a byte range of a story: the character formats of the text
// between two offsets, the paragraph formats of the paragraphs a range
// touches, and renaming a style wherever a story (its cells and notes
// included) uses it. The story must already be private to the document
// under edit. Offsets are clamped and moved back to a character start, so
// no operation fails because of an offset.
#include <cstddef>
#include <functional>
#include <string_view>

#include "qw/doc/story.hpp"

namespace qw::doc {

// Changes the format (style and overrides) of one character run.
using CharFormatAction = std::function<void(CharFormat&)>;
// Changes one paragraph format; the anchored table id is kept whatever the
// action does with it.
using ParaFormatAction = std::function<void(ParaFormat&)>;

// Splits the runs at both ends, applies the action to every run inside
// [start, end), normalizes the run list and raises rev. An empty or
// inverted range changes nothing, rev included. Returns the number of runs
// (before the normalizing) whose format the action changed; a format held
// by several runs is passed to the action once.
std::size_t edit_char_runs_in_range(Story& story, std::size_t start, std::size_t end,
                                    const CharFormatAction& action);

// Applies the action to the paragraphs from the one holding `start` to the
// one holding max(start, end) and raises rev. A story with fewer paragraph
// formats than paragraphs is an internal fault, raised before any change.
void edit_paragraphs_in_range(Story& story, std::size_t start, std::size_t end, const ParaFormatAction& action);

// Which runs an edit takes, by index and run.
using RunPick = std::function<bool(std::size_t, const CharRun&)>;

// Applies the action to the formats of the runs `pick` takes, each distinct
// record copied and changed once, so runs that shared a format share its
// changed copy; a format the action leaves equal keeps its record. The
// runs are not normalized and rev does not change. Returns the number of
// runs whose format changed.
std::size_t edit_run_formats(Story& story, const RunPick& pick, const CharFormatAction& action);

enum class StyleKind { kParagraph, kCharacter };

// Every paragraph (or run, and character-style reference of paragraph
// overrides) using `old_name` takes `new_name`, in the story, its table
// cells and its footnotes; names compare byte for byte. rev always rises.
void rename_style_in_story(Story& story, StyleKind kind, std::string_view old_name, std::string_view new_name);

// The character-style references of paragraph overrides (drop cap, nested,
// GREP and nested line styles) named `old_name` take `new_name`.
void replace_char_style_in_para_attrs(ParaAttrs& attrs, std::string_view old_name, std::string_view new_name);

}  // namespace qw::doc
