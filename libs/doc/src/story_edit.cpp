#include "qw/doc/story_edit.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "qw/base/fault.hpp"
#include "qw/base/utf8.hpp"
#include "marker_lists.hpp"
#include "story_ids.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/typed_text.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/doc/text_splices.hpp"

namespace qw::doc {
namespace {

struct MarkerBytes {
  char b0, b1, b2;
};

// Every marker lies in U+0800..U+FFFF: three bytes in UTF-8.
MarkerBytes marker_bytes(char32_t c) {
  const std::string bytes = utf8::encode(c);
  return {bytes[0], bytes[1], bytes[2]};
}

// Calls `hit(offset)` for each marker in text[from, to), in order: a search
// for the last byte, then a check of the two before it.
template <class Hit>
void scan_markers(std::string_view text, char32_t marker, std::size_t from, std::size_t to,
                  Hit&& hit) {
  to = std::min(to, text.size());
  if (from + 2 >= to) return;
  MarkerBytes m = marker_bytes(marker);
  const char* base = text.data();
  std::size_t i = from + 2;
  while (i < to) {
    const void* p = std::memchr(base + i, static_cast<unsigned char>(m.b2), to - i);
    if (!p) return;
    std::size_t j = static_cast<std::size_t>(static_cast<const char*>(p) - base);
    if (base[j - 1] == m.b1 && base[j - 2] == m.b0) {
      if (!hit(j - 2)) return;
    }
    i = j + 1;
  }
}

// The same in a text of pieces: a marker is one UTF-8 sequence, which no
// piece cuts, so each piece is scanned on its own.
template <class Hit>
void scan_markers(const PieceText& text, char32_t marker, std::size_t from, std::size_t to, Hit&& hit) {
  to = std::min(to, text.size());
  if (from >= to) return;
  bool go = true;
  text.for_each_piece_in(from, to - from, [&](std::size_t at, std::string_view bytes) {
    if (go) scan_markers(bytes, marker, 0, bytes.size(), [&](std::size_t k) { return go = hit(at + k); });
  });
}

// The five list kinds that carry no text of their own, in the order in
// which insertion fills them.
bool has_plain_markers(std::string_view text) {
  for (char32_t c : {kTextAnchorMarker, kCrossRefMarker, kIndexRefMarker, kEditorialNoteMarker,
                     kAnchoredObjectMarker})
    if (find_marker_in(text, c, 0, text.size())) return true;
  return false;
}

std::uint64_t next_editorial_id(const Story& story) {
  return next_record_id(story.extras->editorial, [](const auto& n) { return n->id; });
}

Shared<TextAnchor> placeholder_anchor(const Story& story) {
  std::uint64_t id = next_anchor_id(story);
  return Shared<TextAnchor>(
      TextAnchor{id, fmt::format("Anchor {}", id & ((std::uint64_t{1} << 24) - 1))});
}

Shared<CrossRef> placeholder_xref() { return Shared<CrossRef>(CrossRef{}); }
Shared<IndexRef> placeholder_index_ref() { return Shared<IndexRef>(IndexRef{}); }
Shared<EditorialNote> placeholder_editorial(const Story& story) {
  return Shared<EditorialNote>(EditorialNote{next_editorial_id(story), {}, {}});
}
Shared<AnchoredObject> placeholder_object() {
  return Shared<AnchoredObject>(default_anchored_object());
}

template <class T, class Make>
void insert_placeholders(std::vector<Shared<T>>& list, std::size_t index, std::size_t count,
                         Make&& make) {
  index = std::min(index, list.size());
  for (std::size_t k = 0; k < count; ++k)
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index + k), make());
}

template <class T>
void erase_range(std::vector<Shared<T>>& list, std::size_t i, std::size_t count) {
  if (count == 0 || i >= list.size()) return;
  std::size_t j = std::min(list.size(), i + count);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
             list.begin() + static_cast<std::ptrdiff_t>(j));
}

bool same_format(const CharRun& a, const CharRun& b) { return a.format == b.format; }

}  // namespace

// ---- constructors ----

Story new_story(std::uint64_t id) {
  Story s;
  s.id = id;
  return s;
}

Story new_story_with_text(std::uint64_t id, std::string_view text, ParaFormat format) {
  Story s = new_story(id);
  s.paras.set(0, std::move(format));
  insert_text_at(s, 0, text);
  return s;
}

ParaFormat default_para_format() { return ParaFormat{}; }
CharFormat default_char_format() { return CharFormat{}; }

const Shared<ParaFormat>& basic_para_format_record() {
  static const Shared<ParaFormat> record{ParaFormat{}};
  return record;
}

const Shared<CharFormat>& plain_char_format_record() {
  static const Shared<CharFormat> record{CharFormat{}};
  return record;
}

const qw::SharedList<ParaFormat>& new_story_paras() {
  static const qw::SharedList<ParaFormat> paras(std::vector{basic_para_format_record()});
  return paras;
}

const qw::SharedVector<CharRun>& new_story_runs() {
  static const qw::SharedVector<CharRun> runs{CharRun{}};
  return runs;
}

const CharFormat& shared_default_char_format() { return *plain_char_format_record(); }

CharFormat char_format_of(const CharRun& run) { return *run.format; }

Shared<ParaFormat> without_table(const Shared<ParaFormat>& format) {
  if (!format->table) return format;
  ParaFormat copy = *format;
  copy.table.reset();
  return Shared<ParaFormat>(std::move(copy));
}

std::string marker_text(char32_t marker) {
  MarkerBytes m = marker_bytes(marker);
  return std::string{m.b0, m.b1, m.b2};
}

void bump_rev(Story& story) {
  if (story.rev < std::numeric_limits<std::uint64_t>::max()) ++story.rev;
}

// ---- queries ----

std::size_t normalize_offset(std::string_view text, std::size_t offset) {
  return utf8::clamp_back(text, offset);
}

std::size_t normalize_offset(const PieceText& text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  while (offset > 0 && utf8::is_continuation(static_cast<unsigned char>(text[offset]))) --offset;
  return offset;
}

std::size_t count_line_feeds(const PieceText& text, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  if (from < to)
    text.for_each_piece_in(from, to - from, [&](std::size_t, std::string_view bytes) { n += count_line_feeds(bytes); });
  return n;
}

std::size_t count_line_feeds(std::string_view text) {
  // Line feeds are found by memchr, which skips the bytes between them
  // many at a time: a book's text is counted on every keystroke.
  std::size_t n = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++n;
  return n;
}

std::vector<ByteRange> story_paragraph_ranges(const Story& story) {
  std::vector<ByteRange> out;
  // A paragraph format stands for each paragraph, so the formats give the
  // count without a pass over the text: a count a byte at a time over a
  // book's text was most of a keystroke's recomposition.
  out.reserve(std::max<std::size_t>(story.paras.size(), 1));
  std::size_t start = 0;
  story.text.for_each_piece_in(0, story.text.size(), [&](std::size_t at, std::string_view bytes) {
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1)) {
      out.emplace_back(start, at + lf);
      start = at + lf + 1;
    }
  });
  out.emplace_back(start, story.text.size());
  return out;
}

std::size_t paragraph_index_at(const Story& story, std::size_t offset) {
  return count_line_feeds(story.text, 0, normalize_offset(story.text, offset));
}

namespace {

// The marker readers for a text of either kind.
template <class Text>
std::size_t count_marker(const Text& text, char32_t marker, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  scan_markers(text, marker, from, to, [&](std::size_t) {
    ++n;
    return true;
  });
  return n;
}

template <class Text>
std::optional<std::size_t> find_marker(const Text& text, char32_t marker, std::size_t from, std::size_t to) {
  std::optional<std::size_t> found;
  scan_markers(text, marker, from, to, [&](std::size_t at) {
    found = at;
    return false;
  });
  return found;
}

template <class Text>
std::vector<std::size_t> marker_offsets(const Text& text, char32_t marker, std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  scan_markers(text, marker, from, to, [&](std::size_t at) {
    out.push_back(at);
    return true;
  });
  return out;
}

}  // namespace

std::size_t count_marker_in(const PieceText& text, char32_t marker, std::size_t from, std::size_t to) {
  return count_marker(text, marker, from, to);
}
std::size_t count_marker_in(std::string_view text, char32_t marker, std::size_t from, std::size_t to) {
  return count_marker(text, marker, from, to);
}
std::optional<std::size_t> find_marker_in(const PieceText& text, char32_t marker, std::size_t from,
                                          std::size_t to) {
  return find_marker(text, marker, from, to);
}
std::optional<std::size_t> find_marker_in(std::string_view text, char32_t marker, std::size_t from,
                                          std::size_t to) {
  return find_marker(text, marker, from, to);
}
std::vector<std::size_t> marker_offsets_in(const PieceText& text, char32_t marker, std::size_t from,
                                           std::size_t to) {
  return marker_offsets(text, marker, from, to);
}
std::vector<std::size_t> marker_offsets_in(std::string_view text, char32_t marker, std::size_t from,
                                           std::size_t to) {
  return marker_offsets(text, marker, from, to);
}

std::size_t count_markers_before(const Story& story, char32_t marker, std::size_t offset) {
  return count_marker_in(story.text, marker, 0, normalize_offset(story.text, offset));
}

const Shared<CharFormat>& run_format_record_at(const Story& story, std::size_t offset) {
  if (story.chars.empty()) return plain_char_format_record();
  std::size_t p = normalize_offset(story.text, offset);
  std::uint64_t start = 0;
  for (const CharRun& run : story.chars) {
    std::uint64_t end = start + run.len;
    if (p < end || (p == end && start < p)) return run.format;
    start = end;
  }
  return story.chars.back().format;
}

CharFormat run_format_at(const Story& story, std::size_t offset) { return *run_format_record_at(story, offset); }

bool is_break_char(char32_t c) {
  return c == kColumnBreak || c == kFrameBreak || c == kPageBreak || c == kOddPageBreak ||
         c == kEvenPageBreak;
}

namespace {

template <class Text>
std::optional<std::pair<std::size_t, std::uint64_t>> table_anchor_in(const Text& text,
                                                                     const SharedList<ParaFormat>& paras,
                                                                     std::size_t paragraph, std::size_t start,
                                                                     std::size_t end) {
  if (paragraph >= paras.size() || !paras[paragraph].table) return std::nullopt;
  auto at = find_marker_in(text, kTableMarker, start, end);
  if (!at) return std::nullopt;
  return std::make_pair(*at, *paras[paragraph].table);
}

}  // namespace

std::optional<std::pair<std::size_t, std::uint64_t>> table_anchor_in_range(
    std::string_view text, const SharedList<ParaFormat>& paras, std::size_t paragraph,
    std::size_t start, std::size_t end) {
  return table_anchor_in(text, paras, paragraph, start, end);
}

// ---- editing ----

void split_char_run_at(Story& story, std::size_t offset) {
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < story.chars.size(); ++i) {
    std::uint64_t end = start + story.chars[i].len;
    if (start < offset && offset < end) {
      CharRun tail = story.chars[i];
      story.chars[i].len = offset - start;
      tail.len = end - offset;
      story.chars.insert(story.chars.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(tail));
      return;
    }
    start = end;
  }
}

void normalize_char_runs(Story& story) {
  std::vector<CharRun> out;
  out.reserve(story.chars.size());
  for (CharRun& run : story.chars) {
    if (out.empty()) {
      out.push_back(std::move(run));
      continue;
    }
    if (run.len == 0) continue;
    if (same_format(out.back(), run)) {
      out.back().len += run.len;
    } else if (out.back().len == 0) {
      out.back() = std::move(run);
    } else {
      out.push_back(std::move(run));
    }
  }
  if (out.empty()) out.push_back(CharRun{});
  story.chars = std::move(out);
}

namespace {

// The runs of a story whose text took `length` bytes in `format` at `p`:
// the bytes join a run of that format beside them or make a run of their
// own; then the revision is raised.
void runs_take_inserted_bytes(Story& story, std::size_t p, std::size_t length, const Shared<CharFormat>& format) {
  if (story.chars.size() == 1 && std::as_const(story.chars).front().len == 0) {
    CharRun& run = story.chars.front();
    run.format = format;
    run.len = length;
  } else {
    split_char_run_at(story, p);
    const auto& runs = std::as_const(story.chars);
    std::size_t w = 0;
    std::uint64_t pos = 0;
    while (w < runs.size() && pos < p) pos += runs[w++].len;
    if (w > 0 && runs[w - 1].format == format) {
      story.chars[w - 1].len += length;
    } else if (w < runs.size() && runs[w].format == format) {
      story.chars[w].len += length;
    } else {
      story.chars.insert(story.chars.begin() + static_cast<std::ptrdiff_t>(w), CharRun{length, format});
    }
  }
  normalize_char_runs(story);
  bump_rev(story);
}

}  // namespace

void insert_text_with_format(Story& story, std::size_t offset, std::string_view text,
                             const CharFormat& format) {
  if (text.empty()) return;
  // A format equal to a neighbouring run's joins that run.
  insert_text_with_format(story, offset, text, Shared<CharFormat>(format));
}

namespace {

// Whether the text primitives below note their change themselves: a
// replacement notes its deletion and insertion as one change, so that the
// text it puts in place of a range's bytes joins that range.
thread_local int t_noted_as_one = 0;

void note_splice(const Story& story, const TextSplice& splice) {
  if (t_noted_as_one == 0) note_story_splice(story.id, story.text.size(), splice);
}

struct NotedAsOne {
  NotedAsOne() { ++t_noted_as_one; }
  ~NotedAsOne() { --t_noted_as_one; }
  NotedAsOne(const NotedAsOne&) = delete;
  NotedAsOne& operator=(const NotedAsOne&) = delete;
};

}  // namespace

void insert_text_with_format(Story& story, std::size_t offset, std::string_view text,
                             const Shared<CharFormat>& record) {
  if (text.empty()) return;
  // Held by value: the record may be a run's of this story, which the
  // splitting below moves.
  const Shared<CharFormat> format = record;
  const std::size_t p = normalize_offset(story.text, offset);

  // Records for the markers the text carries; indexes on the old text.
  if (std::size_t n = count_marker_in(text, kFootnoteMarker, 0, text.size()))
    insert_blank_footnotes(story, count_note_markers_before(story, p), n);
  if (std::size_t n = count_marker_in(text, kEndnoteMarker, 0, text.size())) {
    std::size_t i = std::min(count_endnote_markers_before(story, p), story.extras->endnotes.size());
    for (std::size_t k = 0; k < n; ++k) {
      Footnote note{new_note_id(story.extras->endnotes), new_story(0)};
      auto& endnotes = story.extras.mut().endnotes.mut();
      endnotes.insert(endnotes.begin() + static_cast<std::ptrdiff_t>(i + k), Shared<Footnote>(std::move(note)));
    }
  }
  if (has_plain_markers(text)) {
    auto add = [&](char32_t marker, auto StoryExtras::*list, auto&& make) {
      if (std::size_t n = count_marker_in(text, marker, 0, text.size()))
        insert_placeholders((story.extras.mut().*list).mut(), count_markers_before(story, marker, p), n, make);
    };
    add(kTextAnchorMarker, &StoryExtras::anchors, [&] { return placeholder_anchor(story); });
    add(kCrossRefMarker, &StoryExtras::xrefs, placeholder_xref);
    add(kIndexRefMarker, &StoryExtras::index_refs, placeholder_index_ref);
    add(kEditorialNoteMarker, &StoryExtras::editorial, [&] { return placeholder_editorial(story); });
    add(kAnchoredObjectMarker, &StoryExtras::objects, placeholder_object);
  }

  // Paragraphs: the paragraph at p is split; the new ones copy its format.
  if (std::size_t n = count_line_feeds(text)) {
    std::size_t q = paragraph_index_at(story, p);
    if (q >= story.paras.size()) internal_fault("story paragraph formats out of step");
    Shared<ParaFormat> copy = story.paras.ref(q);
    story.paras.insert(story.paras.begin() + static_cast<std::ptrdiff_t>(q + 1), n, std::move(copy));
  }

  note_splice(story, {p, 0, text.size()});
  story.text.insert(p, text);
  runs_take_inserted_bytes(story, p, text.size(), format);
}

void insert_text_with_format_reconciled(Story& story, std::size_t offset, std::string_view text,
                                        const CharFormat& format) {
  insert_text_with_format(story, offset, text, format);
  // Any line feed it adds lies at the edit or after it, parting tables the
  // text brought into one paragraph: offsets before the edit stay.
  (void)reconcile_story_tables(story, {});
}

void insert_text_at_run_format(Story& story, std::size_t offset, std::string_view text) {
  Shared<CharFormat> format = run_format_record_at(story, offset);
  insert_text_with_format(story, offset, text, format);
}

void insert_text_at(Story& story, std::size_t offset, std::string_view text) {
  insert_text_at_run_format(story, offset, text);
  // Any line feed it adds lies at the edit or after it, parting tables the
  // text brought into one paragraph: offsets before the edit stay.
  (void)reconcile_story_tables(story, {});
}

bool changes_runs_alone(std::string_view text) {
  // Every marker and break character lies in U+E000..U+EFFF, led by 0xEE.
  return text.find_first_of("\n\r\xEE") == std::string_view::npos;
}

void insert_text_into(StoryRef& slot, std::size_t offset, std::string_view text) {
  if (!slot.is_shared() || text.empty() || !changes_runs_alone(text)) {
    insert_text_at(story_make_mut(slot), offset, text);
    return;
  }
  const Story& was = *slot;
  const std::size_t p = normalize_offset(was.text, offset);
  const Shared<CharFormat> format = run_format_record_at(was, p);
  note_splice(was, {p, 0, text.size()});
  PieceText typed = was.text;
  typed.insert(p, text);
  Story story = story_with_text(was, std::move(typed));
  runs_take_inserted_bytes(story, p, text.size(), format);
  slot = StoryRef(std::move(story));
  // As insert_text_at: any line feed it adds lies at the edit or after it,
  // so offsets before the edit stay.
  (void)reconcile_story_tables(slot.mut(), {});
}

void replace_range_with_text(Story& story, std::size_t start, std::size_t end,
                             std::string_view text) {
  std::size_t s = normalize_offset(story.text, start);
  std::size_t e = normalize_offset(story.text, end);
  Shared<CharFormat> format = plain_char_format_record();
  if (s < e) {
    std::uint64_t pos = 0;
    const CharRun* holder = nullptr;
    for (const CharRun& run : std::as_const(story.chars)) {
      pos += run.len;
      if (pos > s) {
        holder = &run;
        break;
      }
    }
    if (!holder && !story.chars.empty()) holder = &std::as_const(story.chars).back();
    if (holder) format = holder->format;
  } else {
    format = run_format_record_at(story, s);
  }
  if (s < e || !text.empty()) note_splice(story, {s, s < e ? e - s : 0, text.size()});
  {
    const NotedAsOne once;
    delete_story_range(story, s, e);
    insert_text_with_format(story, s, text, format);
  }
  // Any line feed it adds lies at the edit or after it, parting tables the
  // text brought into one paragraph: offsets before the edit stay.
  (void)reconcile_story_tables(story, {});
}

void delete_story_range(Story& story, std::size_t start, std::size_t end) {
  const std::size_t s = normalize_offset(story.text, start);
  const std::size_t e = normalize_offset(story.text, end);
  if (s >= e) return;
  // Read in pieces: a Backspace in a book reads the bytes it deletes and
  // the markers around them, not a copy of the whole text.
  const PieceText& text = story.text;

  for_each_marker_list([&](char32_t marker, auto StoryExtras::*list) {
    if (std::size_t u = count_marker_in(text, marker, s, e))
      erase_range((story.extras.mut().*list).mut(), count_marker_in(text, marker, 0, s), u);
  });

  // The paragraph the deletion starts in is counted only when paragraphs
  // go: counting reads the text up to the deletion.
  const std::size_t n = count_line_feeds(text, s, e);
  const std::size_t P = n > 0 ? paragraph_index_at(story, s) : 0;
  std::vector<TableReattach> reattach;
  if (n > 0 && !story.extras->tables.empty()) {
    auto ranges = story_paragraph_ranges(story);
    auto head = table_anchor_in(text, story.paras, P, at(ranges, P).first, s);
    auto tail = table_anchor_in(text, story.paras, P + n, e, at(ranges, P + n).second);
    const std::optional<std::uint64_t> table = head ? std::optional(head->second)
                                               : tail ? std::optional(tail->second)
                                                      : std::nullopt;
    if (story.paras[P].table != table) story.paras.edit(P).table = table;
    if (head) reattach.push_back(*head);
    if (tail) reattach.emplace_back(tail->first - (e - s), tail->second);
  }
  if (n > 0) {
    if (P + n >= story.paras.size()) internal_fault("story paragraph formats out of step");
    story.paras.erase(story.paras.begin() + static_cast<std::ptrdiff_t>(P + 1),
                      story.paras.begin() + static_cast<std::ptrdiff_t>(P + n + 1));
  }

  Shared<CharFormat> kept = run_format_record_at(story, s);
  note_splice(story, {s, e - s, 0});
  story.text.erase(s, e - s);
  std::uint64_t pos = 0;
  for (CharRun& run : story.chars) {
    std::uint64_t a = pos, b = pos + run.len;
    pos = b;
    std::uint64_t lo = std::max<std::uint64_t>(a, s), hi = std::min<std::uint64_t>(b, e);
    if (hi > lo) run.len -= hi - lo;
  }
  erase_if(story.chars, [](const CharRun& r) { return r.len == 0; });
  if (story.chars.empty()) story.chars.push_back(CharRun{0, kept});

  normalize_char_runs(story);
  // Any line feed it adds parts tables the deletion joined, after its
  // start: offsets before the deletion stay.
  (void)reconcile_story_tables(story, reattach);
  bump_rev(story);
}

void end_paragraphs_after_breaks(Story& story) {
  std::vector<std::size_t> ends;
  std::string_view t = story.text;
  std::size_t i = 0;
  while (i < t.size()) {
    char32_t c = utf8::decode(t, i);
    if (is_break_char(c) && (i >= t.size() || t[i] != '\n')) ends.push_back(i);
  }
  for (auto it = ends.rbegin(); it != ends.rend(); ++it)
    insert_text_with_format(story, *it, "\n", run_format_record_at(story, *it));
  // The tables follow the paragraphs the breaks end; this pass over the
  // whole story keeps no offset.
  if (!ends.empty()) (void)reconcile_story_tables(story, {});
}

// ---- resynchronisation ----

void sync_marker_records(Story& story) {
  auto sync = [&](char32_t marker, auto StoryExtras::*list, auto&& make) {
    std::size_t count = count_marker_in(story.text, marker, 0, story.text.size());
    if (((*story.extras).*list).size() == count) return;
    auto& own = (story.extras.mut().*list).mut();
    own.resize(std::min(own.size(), count));
    while (own.size() < count) own.push_back(make());
  };
  sync(kTextAnchorMarker, &StoryExtras::anchors, [&] { return placeholder_anchor(story); });
  sync(kCrossRefMarker, &StoryExtras::xrefs, placeholder_xref);
  sync(kIndexRefMarker, &StoryExtras::index_refs, placeholder_index_ref);
  sync(kEditorialNoteMarker, &StoryExtras::editorial, [&] { return placeholder_editorial(story); });
  sync(kAnchoredObjectMarker, &StoryExtras::objects, placeholder_object);
}

void sync_footnotes_to_markers(Story& story) {
  std::size_t count = count_marker_in(story.text, kFootnoteMarker, 0, story.text.size());
  if (story.extras->notes.size() > count) story.extras.mut().notes.mut().resize(count);
  else if (story.extras->notes.size() < count)
    insert_blank_footnotes(story, story.extras->notes.size(), count - story.extras->notes.size());
}

std::string add_line_feeds_after_breaks(std::string_view text, std::optional<char32_t> following) {
  std::string out;
  out.reserve(text.size() + 1);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t from = i;
    char32_t c = utf8::decode(text, i);
    out.append(text.substr(from, i - from));
    if (!is_break_char(c)) continue;
    bool ends = i < text.size() ? text[i] == '\n' : following == U'\n';
    if (!ends) out.push_back('\n');
  }
  return out;
}

std::uint64_t next_anchor_id(const Story& story) {
  const std::uint64_t base = (story.id << 24) + 1;
  std::uint64_t id = base;
  for (const auto& a : story.extras->anchors)
    if ((a->id >> 24) == story.id && a->id + 1 > id && a->id != std::numeric_limits<std::uint64_t>::max())
      id = a->id + 1;
  return id;
}

}  // namespace qw::doc
