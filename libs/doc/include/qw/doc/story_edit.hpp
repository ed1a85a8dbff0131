#pragma once
// The story's text and the operations that change it: constructors, the
// paragraph and marker queries, insertion and deletion with the records
// born and dropped with their marker characters, character-run upkeep, the
// story check, and the resynchronisation of the marker lists after the
// whole text was replaced.
//
// Offsets are byte offsets into the UTF-8 text. Every operation clamps an
// offset to the text length and moves it back to the start of the
// character it falls in, so no operation fails because of an offset. A
// story whose invariants are already broken (fewer paragraph formats than
// paragraphs, runs not covering the text) is an internal fault.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/story.hpp"

namespace qw::doc {

using ByteRange = std::pair<std::size_t, std::size_t>;

// ---- constructors and default formats ----

// Empty text, one "[Basic Paragraph]" paragraph, one empty "[None]" run.
Story new_story(std::uint64_t id);
// Every paragraph of `text` takes a copy of `format`; rev is 1 for a
// non-empty text.
Story new_story_with_text(std::uint64_t id, std::string_view text, ParaFormat format);
ParaFormat default_para_format();
CharFormat default_char_format();
// The one shared instance, used when a story has no runs at all.
const CharFormat& shared_default_char_format();
CharFormat char_format_of(const CharRun& run);
// The format without its table: the record itself when it anchors none.
Shared<ParaFormat> without_table(const Shared<ParaFormat>& format);

// ---- queries ----

// The offset clamped to the text and moved back to a character start.
std::size_t normalize_offset(std::string_view text, std::size_t offset);
std::size_t normalize_offset(const PieceText& text, std::size_t offset);
// One range per paragraph, without its line feed.
std::vector<ByteRange> story_paragraph_ranges(const Story& story);
std::size_t paragraph_index_at(const Story& story, std::size_t offset);
// Occurrences of the (three-byte private-use) character before the offset.
std::size_t count_markers_before(const Story& story, char32_t marker, std::size_t offset);
// Occurrences of the marker in text[from, to).
std::size_t count_marker_in(std::string_view text, char32_t marker, std::size_t from,
                            std::size_t to);
std::size_t count_marker_in(const PieceText& text, char32_t marker, std::size_t from, std::size_t to);
// The first byte of the first marker in text[from, to).
std::optional<std::size_t> find_marker_in(std::string_view text, char32_t marker,
                                          std::size_t from, std::size_t to);
std::optional<std::size_t> find_marker_in(const PieceText& text, char32_t marker, std::size_t from,
                                          std::size_t to);
std::vector<std::size_t> marker_offsets_in(std::string_view text, char32_t marker,
                                           std::size_t from, std::size_t to);
std::vector<std::size_t> marker_offsets_in(const PieceText& text, char32_t marker, std::size_t from,
                                           std::size_t to);
std::size_t count_line_feeds(std::string_view text);
// The line feeds in text[from, to), read piece by piece.
std::size_t count_line_feeds(const PieceText& text, std::size_t from, std::size_t to);
// The three UTF-8 bytes of a marker or break character.
std::string marker_text(char32_t marker);
// The format text inserted at the offset takes: the run holding it, the
// run before a run boundary, the first non-empty run at 0.
CharFormat run_format_at(const Story& story, std::size_t offset);
// The same as the run's shared record.
const Shared<CharFormat>& run_format_record_at(const Story& story, std::size_t offset);
bool is_break_char(char32_t c);

// The first broken invariant of the story (and of its footnotes' stories
// and its tables' cells), or nothing.
Status validate_story(const Story& story);

// ---- editing ----

void insert_text_with_format(Story& story, std::size_t offset, std::string_view text,
                             const CharFormat& format);
// The same with a run's record: the text's run shares it.
void insert_text_with_format(Story& story, std::size_t offset, std::string_view text,
                             const Shared<CharFormat>& format);
void insert_text_with_format_reconciled(Story& story, std::size_t offset, std::string_view text,
                                        const CharFormat& format);
void insert_text_at_run_format(Story& story, std::size_t offset, std::string_view text);
// The usual way to type: the run format in effect, then tables reconciled.
void insert_text_at(Story& story, std::size_t offset, std::string_view text);
void replace_range_with_text(Story& story, std::size_t start, std::size_t end,
                             std::string_view text);
void delete_story_range(Story& story, std::size_t start, std::size_t end);
void split_char_run_at(Story& story, std::size_t offset);
// Drops empty runs and joins equal neighbours; one "[None]" run of length
// 0 when nothing is left.
void normalize_char_runs(Story& story);
// Every break character ends its paragraph.
void end_paragraphs_after_breaks(Story& story);
// (offset of the first U+E009 in [start, end), table id) when paragraph
// `paragraph` anchors a table.
std::optional<std::pair<std::size_t, std::uint64_t>> table_anchor_in_range(
    std::string_view text, const SharedList<ParaFormat>& paras, std::size_t paragraph,
    std::size_t start, std::size_t end);

// ---- after the whole text was replaced ----

// anchors, xrefs, index refs, editorial notes and anchored objects as long
// as their markers, cut or extended at the end.
void sync_marker_records(Story& story);
void sync_footnotes_to_markers(Story& story);
// A line feed after every break character that would not end its
// paragraph; `following` is the story's character at the insertion point.
std::string add_line_feeds_after_breaks(std::string_view text, std::optional<char32_t> following);

// rev + 1, staying at the largest value once there.
void bump_rev(Story& story);

}  // namespace qw::doc
