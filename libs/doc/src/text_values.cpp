/*
 * Works out the text that stands for something else in a story: the values of text variables, and
 * the number, text and names a cross-reference shows. A variable marker is one character whose
 * distance from the first marker is the index into the document's variable list. Anchors are found
 * by id, and a paragraph can be given one if it has none. When a story moves to another document,
 * its markers are rewritten to that document's indices, in its own text and down through its notes
 * and table cells.
 */
#include "qw/doc/text_values.hpp"

#include <algorithm>

#include "qw/base/shared_each.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/text_variables.hpp"

namespace qw::doc {
namespace {

// Valid input is copied unchanged. Otherwise each character is decoded and encoded again, which
// relies on decode moving i forward.
std::string valid_utf8(std::string_view s) {
  if (utf8::is_valid(s)) return std::string(s);
  std::string out;
  for (std::size_t i = 0; i < s.size();) utf8::append(out, utf8::decode(s, i));
  return out;
}

// Joins several lambdas into one callable, so that std::visit picks the branch by the type of the
// variable's kind.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

std::optional<std::string> text_variable_marker_value(const Document& doc, char32_t c) {
  // Both bounds are tested before the subtraction, which is unsigned and would wrap for a
  // character below the first marker.
  if (c < kFirstTextVariableMarker || c > kLastTextVariableMarker) return std::nullopt;
  return text_variable_value(doc, c - kFirstTextVariableMarker, std::nullopt);
}

std::optional<std::string> text_variable_value(const Document& doc, std::size_t index,
                                               std::optional<std::size_t> page) {
  if (index >= doc.text_variables.size()) return std::nullopt;
  const TextVariable& var = doc.text_variables[index];
  std::optional<std::string> value = std::visit(
      Overload{
          [](const Custom& v) -> std::optional<std::string> { return v.text; },
          [&](const LastPageNumber& v) -> std::optional<std::string> {
            const std::size_t total = total_pages(doc);
            // Leaves before total - 1 can wrap. The empty result becomes an empty string after the
            // visit.
            if (total == 0) return std::nullopt;
            std::size_t last = total - 1;
            if (v.section) {
              const std::size_t from = page.value_or(0);
              // Finds the nearest section start after the page. With sections at 0, 4 and 10 and
              // page 5, next is 10 and the last page is index 9. In the final section there is no
              // next, so the document's last page stands.
              std::optional<std::uint64_t> next;
              for (const Section& s : doc.sections)
                if (s.start > from && (!next || s.start < *next)) next = s.start;
              if (next) last = static_cast<std::size_t>(*next - 1);
            }
            return format_page_number(doc, last);
          },
          [&](const ChapterNumber&) -> std::optional<std::string> {
            return std::to_string(std::max<std::uint32_t>(1, doc.settings.chapter_number));
          },
          [&](const FileName& v) -> std::optional<std::string> {
            return v.extension ? doc.title + ".quirewright" : doc.title;
          },
          [&](const CreationDate& v) -> std::optional<std::string> {
            return format_date(doc.created, v.format);
          },
          [&](const ModificationDate& v) -> std::optional<std::string> {
            // A modification time of zero or less counts as not set, and the creation date is
            // shown instead.
            return format_date(doc.modified > 0 ? doc.modified : doc.created, v.format);
          },
          [&](const OutputDate& v) -> std::optional<std::string> {
            return format_date(static_cast<std::int64_t>(now_seconds()), v.format);
          },
          [](const RunningHeader&) -> std::optional<std::string> { return std::nullopt; },
      },
      var.kind);
  // A last page number without a value yields an empty string, without the before and after texts.
  // For the caller, nullopt is left for an index out of range or a running header.
  if (std::holds_alternative<LastPageNumber>(var.kind) && !value) return std::string();
  if (!value) return std::nullopt;
  return var.before + *value + var.after;
}

std::optional<std::pair<StoryId, std::size_t>> find_text_anchor(const Document& doc,
                                                                std::uint64_t anchor_id) {
  if (anchor_id == 0) return std::nullopt;
  // The bits above the low 24 name the story to try first: 0x5000002 leads to story 5. The anchor
  // may sit in another story, so a miss there falls through to a scan of all stories.
  const StoryId home{anchor_id >> 24};
  if (const Story* s = story_by_id(doc, home))
    if (auto at = anchor_position_in_story(*s, anchor_id)) return std::make_pair(home, *at);
  for (const auto& [id, ref] : doc.stories)
    if (auto at = anchor_position_in_story(*ref, anchor_id)) return std::make_pair(id, *at);
  return std::nullopt;
}

std::optional<XrefSource> xref_source_text(const Document& doc, std::uint64_t anchor_id) {
  auto found = find_text_anchor(doc, anchor_id);
  if (!found) return std::nullopt;
  const Story* story = story_by_id(doc, found->first);
  if (!story) return std::nullopt;
  const std::size_t k = paragraph_index_at(*story, found->second);
  const auto ranges = story_paragraph_ranges(*story);
  // The ranges and the paragraph attributes are separate lists read with the same k, so both must
  // reach it.
  if (k >= ranges.size() || k >= story->paras.size()) return std::nullopt;
  const auto [start, end] = ranges[k];

  XrefSource out;
  const ParaProps props = resolve_paragraph_attrs(*doc.styles, story->paras[k]).para;
  // An empty paragraph gets no number, even when its list type is numbered.
  if (start < end && props.list_type == ListType::kNumbers) {
    std::uint32_t count = 0;
    // Walks back from paragraph k until a step says stop or the first paragraph is done. Testing
    // before the decrement lets the unsigned i reach 0 without wrapping: for k = 2 it visits 2, 1,
    // 0.
    for (std::size_t i = k + 1; i-- > 0;) {
      NumberStep step = count_numbered_paragraph(*doc.styles, *story, ranges, count, i);
      count = step.count;
      if (step.stop) break;
    }
    out.paragraph_number = valid_utf8(expand_caret_codes(
        props.number_expression, format_number_in_style(props.number_style, count)));
  }
  out.paragraph_text = clean_reference_text(std::string_view(story->text).substr(start, end - start));
  for (const auto& [id, ref] : doc.stories) {
    auto it = std::find_if(ref->extras->anchors.begin(), ref->extras->anchors.end(),
                           [&](const auto& a) { return a->id == anchor_id; });
    if (it != ref->extras->anchors.end()) {
      out.anchor_name = (*it)->name;
      break;
    }
  }
  out.chapter_number = std::to_string(doc.settings.chapter_number);
  out.file_name = doc.title;
  return out;
}

// Gives back the id of the anchor that opens the paragraph at offset, or inserts one there.
// Calling it again for the same paragraph therefore reuses the first anchor. An anchor further
// inside the paragraph does not count.
std::optional<std::uint64_t> ensure_paragraph_anchor(Document& doc, StoryId id, std::size_t offset) {
  const Story* story = story_by_id(doc, id);
  if (!story) return std::nullopt;
  const std::size_t k = paragraph_index_at(*story, offset);
  const auto ranges = story_paragraph_ranges(*story);
  if (k >= ranges.size()) return std::nullopt;
  const auto [start, end] = ranges[k];
  // A marker takes three bytes, so this window can hold one only at the very start. The min keeps
  // the search inside a shorter paragraph.
  if (find_marker_in(story->text, kTextAnchorMarker, start, std::min(end, start + 3)) == start) {
    // Markers and anchor records run in the same order: with two markers before this one, its
    // record is at index 2.
    const std::size_t index = count_markers_before(*story, kTextAnchorMarker, start);
    if (index >= story->extras->anchors.size()) return std::nullopt;
    return story->extras->anchors[index]->id;
  }
  const std::string plain =
      clean_reference_text(std::string_view(story->text).substr(start, end - start));
  // The name is at most the first 40 characters of the cleaned text, cut between characters and
  // not inside one.
  const std::string name = plain.substr(0, utf8::offset_of_char(plain, 40));
  Story* own = story_by_id_mut(doc, id);
  return insert_text_anchor(*own, start, name);
}

namespace {

// Where a copy's variables go: the index in `to` of each of `from`'s,
// found by name (or added) the first time a marker names it.
struct VariableCarry {
  // Held by reference, so the list must outlive the carry and keep its size while it runs.
  const std::vector<TextVariable>& from;
  Document& to;
  // The outer optional is empty until the variable is looked up. An empty inner one records that
  // it has no place in `to`, so the search is not repeated.
  std::vector<std::optional<std::optional<std::size_t>>> index;  // per `from` variable, once found

  std::optional<std::size_t> target(std::size_t i) {
    if (i >= from.size()) return std::nullopt;
    if (index.size() < from.size()) index.resize(from.size());
    if (index[i]) return *index[i];
    std::optional<std::size_t> found;
    for (std::size_t j = 0; j < to.text_variables.size() && !found; ++j)
      if (to.text_variables[j].name == from[i].name) found = j;
    // A variable of the same name in `to` wins, even if its definition differs. Otherwise the
    // definition is appended, and its index is the size before the push.
    if (!found && to.text_variables.size() < kMaxTextVariables) {
      found = to.text_variables.size();
      to.text_variables.push_back(from[i]);
    }
    index[i] = found;
    return found;
  }

  // Whether the marker of `from`'s variable i stands in `to` as it is.
  bool kept(std::size_t i) const {
    // A marker carries just an index, so it can stay only if that index leads to the same name in
    // both lists.
    return i < from.size() && i < to.text_variables.size() && from[i].name == to.text_variables[i].name;
  }

  // What the marker of variable i becomes: another marker, the value it
  // shows, or nothing.
  std::string replacement(std::size_t i) {
    if (const std::optional<std::size_t> j = target(i)) {
      std::string marker;
      utf8::append(marker, static_cast<char32_t>(kFirstTextVariableMarker + *j));
      return marker;
    }
    if (i >= from.size()) return {};
    // No room for its definition: its value, as `to` would show it.
    std::vector<TextVariable> own = std::move(to.text_variables);
    // The lone variable stands in for the whole list while its value is computed, so its index is
    // 0. The real list is put back straight after, before anyone else reads it.
    to.text_variables = {from[i]};
    std::string value = text_variable_value(to, 0, 0).value_or(std::string());
    to.text_variables = std::move(own);
    return value;
  }
};

// The offsets of the variable markers of `text` that do not stand as they are.
std::vector<std::pair<std::size_t, std::size_t>> moved_markers(std::string_view text, const VariableCarry& carry) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  // 0xEE is the first UTF-8 byte of U+E000 to U+EFFF, the range these markers are in. Other
  // characters that share the byte are dropped by the range test.
  for (std::size_t at = text.find('\xEE'); at != std::string_view::npos; at = text.find('\xEE', at + 1)) {
    std::size_t next = at;
    const char32_t c = utf8::decode(text, next);
    if (c < kFirstTextVariableMarker || c > kLastTextVariableMarker) continue;
    const std::size_t i = c - kFirstTextVariableMarker;
    if (!carry.kept(i)) out.emplace_back(at, i);
  }
  return out;
}

// Read-only test for a marker that must change in the story or anything nested in it. It lets
// carry_story leave unaffected notes and tables alone. Past kMaxItemDepth it answers false, which
// ends the recursion.
bool needs_carry(const Story& story, const VariableCarry& carry, int depth) {
  if (depth > kMaxItemDepth) return false;
  const std::string text = story.text;
  if (!moved_markers(text, carry).empty()) return true;
  for (const auto* list : {&story.extras->notes, &story.extras->endnotes})
    for (const auto& note : *list)
      if (needs_carry(note->text, carry, depth + 1)) return true;
  for (const auto& [id, table] : story.extras->tables)
    for (const Cell& cell : table->cells)
      if (needs_carry(cell.text, carry, depth + 1)) return true;
  return false;
}

// Must run once per text. The markers it writes hold indices of `to`, and a second pass would read
// them as indices of `from`.
void carry_story(Story& story, VariableCarry& carry, int depth) {
  if (!needs_carry(story, carry, depth)) return;
  const std::string text = story.text;
  const auto moved = moved_markers(text, carry);
  // From the end, so that the offsets before each stay where they were.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it)
    replace_range_with_text(story, it->first, it->first + 3, carry.replacement(it->second));
  for (auto list : {&StoryExtras::notes, &StoryExtras::endnotes})
    for (auto& note : qw::each_mut(story.extras, list))
      if (needs_carry(note->text, carry, depth + 1)) carry_story(note.mut().text, carry, depth + 1);
  for (auto& [id, table] : qw::each_mut(story.extras, &StoryExtras::tables)) {
    bool touched = false;
    // Look at all cells through the const view first, so that mut() is called only on a table that
    // will change.
    for (const Cell& cell : table->cells) touched = touched || needs_carry(cell.text, carry, depth + 1);
    if (!touched) continue;
    for (Cell& cell : table.mut().cells) carry_story(cell.text, carry, depth + 1);
  }
}

}  // namespace

bool carry_text_variables(Story& story, const std::vector<TextVariable>& from, Document& to) {
  // With one shared list the markers are already right, and appending to `to` would also alter
  // `from` during the walk.
  if (&from == &to.text_variables) return false;
  VariableCarry carry{from, to, {}};
  if (!needs_carry(story, carry, 0)) return false;
  carry_story(story, carry, 0);
  return true;
}

}  // namespace qw::doc
