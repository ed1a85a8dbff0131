// "find.next" steps the text selection through the matches of a search;
// "find.change" replaces matches, keeping the format of the replaced text
// and optionally laying character attributes over the new text.
#include <algorithm>
#include <limits>

#include "qw/base/utf8.hpp"
#include "qw/commands/textservices/find_commands.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::SearchCursor;

// Both commands report a bad pattern or cursor under the shared name "find".
CommandError find_error(std::string message) { return engine::invalid_params_error_owned("find", std::move(message)); }

// Plain ASCII ranges, free of the locale. A byte of a multi-byte character is in none of them, so
// such a character ends a group name.
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The group a reference names: digits for a number (0 is the whole
// match), else a group name; nothing when the pattern has no such group.
std::optional<std::size_t> reference_group(const compose::GrepMatcher& matcher, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (std::ranges::all_of(name, is_digit)) {
    // Nine digits give at most 999999999, so the sum below cannot overflow. Leading zeros do no
    // harm: "01" is group 1.
    if (name.size() > 9) return std::nullopt;
    std::size_t n = 0;
    for (char c : name) n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > matcher.group_count()) return std::nullopt;
    return n;
  }
  // A name between braces comes here unchecked, so one such as "1a" or "a-b" is refused at this
  // point.
  if (!is_name_start(name.front()) || !std::ranges::all_of(name, is_name_char)) return std::nullopt;
  return matcher.group_number(name);
}

// Group 0 is the whole match, and group n sits at index n - 1. A group that took no part in the
// match gives empty text. `text` must be the very text that was searched, since the offsets count
// from its start.
std::string_view group_text(const compose::GrepMatch& match, std::string_view text, std::size_t group) {
  if (group == 0) return text.substr(match.start, match.end - match.start);
  if (group > match.groups.size() || !match.groups[group - 1]) return {};
  const auto [start, end] = *match.groups[group - 1];
  return text.substr(start, end - start);
}

// Replaces the whole selection, so a selection of another kind does not stay beside the text
// range. The caret gets the story's first frame, or none when the story is in no frame.
void set_range_selection(engine::DocumentSlot& slot, const doc::Story& story, StoryId id, std::size_t start,
                         std::size_t end) {
  engine::TextCaret caret;
  caret.story = id;
  caret.anchor = start;
  caret.focus = end;
  if (!story.frames.empty()) caret.frame = ItemId{story.frames.front()};
  slot.selection = engine::SelectionState{};
  slot.selection.text = caret;
  slot.generation = engine::saturating_add(slot.generation, 1);
}

// Moves the cursor one character past an empty match, or on to the next
// range when the match sits at the range's end.
void step_past_empty_match(SearchCursor& cursor, std::string_view range_text, std::size_t offset,
                           std::size_t match_position) {
  // Without this step the next search would start at the same offset and find the same empty match
  // again.
  if (offset >= range_text.size()) {
    ++cursor.order_index;
    cursor.last_match_end.reset();
    // The 0 is only a filler for when no range is left; the loop tests `order_index` before it
    // reads the position.
    cursor.position =
        cursor.order_index < cursor.order.size() ? cursor.ranges[cursor.order[cursor.order_index]].start : 0;
    return;
  }
  // Goes on by a whole character. In a range starting at 100, an empty match at offset 4 before a
  // two-byte character gives `next` 6, and the position moves from 104 to 106.
  const std::size_t next = utf8::clamp_forward(range_text, offset + 1);
  cursor.position = match_position + (next - offset);
}

// Offsets count from the start of the story, not of the range, and belong to the text as it was
// before any replacement.
struct Replacement {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
};

// The selection kept through "find.change": both ends clamped to the new
// length and moved onto character boundaries, the lower one back and the
// higher one forward; the offsets are not shifted by replacements before
// them.
void clamp_selection_to_story(engine::TextCaret& caret, std::string_view text) {
  auto back = [&](std::size_t p) { return doc::normalize_offset(text, std::min(p, text.size())); };
  auto forward = [&](std::size_t p) { return utf8::clamp_forward(text, p); };
  // A collapsed caret has one place only. Sent through the code below, its ends could be rounded
  // apart and become a range.
  if (caret.anchor == caret.focus) {
    caret.anchor = caret.focus = back(caret.anchor);
    return;
  }
  // References into the caret, bound before either end is written, so a selection made backwards
  // keeps its direction.
  std::size_t& low = caret.anchor < caret.focus ? caret.anchor : caret.focus;
  std::size_t& high = caret.anchor < caret.focus ? caret.focus : caret.anchor;
  low = back(low);
  high = forward(high);
}

engine::CommandResult apply_find_change(engine::Engine& engine, const std::vector<engine::SearchRange>& ranges,
                                const compose::GrepMatcher& matcher, bool grep, const std::string& change, bool first,
                                const doc::CharAttrs& attrs) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  // All ranges are changed in this copy, so an error in a later range also drops the replacements
  // made in earlier ones.
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  engine::SelectionState selection = slot.selection;
  const bool with_attrs = !doc::char_attrs_is_empty(attrs);
  std::uint64_t count = 0;
  for (const engine::SearchRange& range : ranges) {
    // A range whose story is not in the document is passed over without an error.
    if (!doc::story_by_id(edited, range.story)) continue;
    auto text = check_story_range(edited, range.story, range.start, range.end);
    if (!text) return fail(text.error());
    auto matches = compose::grep_find_all(matcher, *text, first ? 1 : std::numeric_limits<std::size_t>::max());
    if (!matches) return fail(find_error("bad GREP: " + matches.error().message));
    // All new texts are built before the story changes, because the matches are offsets into the
    // old text and group references copy from it.
    std::vector<Replacement> replacements;
    for (const compose::GrepMatch& m : *matches)
      replacements.push_back({range.start + m.start, range.start + m.end,
                              grep ? expand_grep_replacement(change, matcher, m, *text) : change});
    if (replacements.empty()) continue;
    doc::Story& story = *doc::story_by_id_mut(edited, range.story);
    // From the last match to the first, since a change of length moves only what comes after it.
    // With matches at 2 to 5 and 10 to 13 and a one-byte replacement, doing the first one first
    // would move the second to 8 and make its offsets wrong.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
      doc::replace_range_with_text(story, it->start, it->end, it->text);
      // An empty replacement leaves no text that could carry the attributes.
      if (with_attrs && !it->text.empty())
        apply_char_attrs_to_story_range(story, it->start, it->start + it->text.size(), attrs);
      ++count;
    }
    // The offsets of a caret in a cell do not count in the story's own text, so it is left alone.
    if (selection.text && selection.text->story == range.story && !selection.text->cell)
      clamp_selection_to_story(*selection.text, story.text);
    // Reached only after a replacement, so ranges without a match do not end the search: `first`
    // means one replacement over all ranges, in the order of the list.
    if (first) break;
  }
  // Also reached with a count of 0, when the copy is committed without replacements.
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value::object({{"count", count}});
}

}  // namespace

std::string expand_grep_replacement(std::string_view replacement, const compose::GrepMatcher& matcher,
                                    const compose::GrepMatch& match, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < replacement.size();) {
    const char c = replacement[i];
    // A dollar sign at the very end has nothing to refer to and is copied like any other
    // character.
    if (c != '$' || i + 1 >= replacement.size()) {
      out += c;
      ++i;
      continue;
    }
    const char next = replacement[i + 1];
    if (next == '$') {
      out += '$';
      i += 2;
      continue;
    }
    std::string_view name;
    std::size_t after = i + 1;
    if (next == '{') {
      // Without a closing brace the name stays empty, which names no group, so the dollar sign and
      // the brace are copied as they stand.
      const std::size_t close = replacement.find('}', i + 2);
      if (close != std::string_view::npos) {
        name = replacement.substr(i + 2, close - i - 2);
        after = close + 1;
      }
    } else {
      std::size_t end = i + 1;
      // The first character decides what the reference may hold: "$1a" is group 1 followed by "a",
      // while "$a1" is the group named "a1".
      const bool digits = is_digit(next);
      while (end < replacement.size() && (digits ? is_digit(replacement[end]) : is_name_char(replacement[end]))) ++end;
      if (digits || is_name_start(next)) {
        name = replacement.substr(i + 1, end - i - 1);
        after = end;
      }
    }
    // The longest run of digits counts as one number: with two groups "$12" means group 12, not
    // group 1 and a "2", and stays in the text as "$12". After a failed reference only the dollar
    // sign is passed, so the characters behind it are read again as plain text.
    if (const std::optional<std::size_t> group = reference_group(matcher, name)) {
      out += group_text(match, text, *group);
      i = after;
    } else {
      out += '$';  // not a valid reference: the dollar sign stays
      ++i;
    }
  }
  return out;
}

void apply_char_attrs_to_story_range(doc::Story& story, std::size_t start, std::size_t end,
                                     const doc::CharAttrs& attrs) {
  // The attributes are merged into the overrides that each run already has, so formatting that
  // `attrs` does not set stays.
  doc::edit_char_runs_in_range(story, start, end, [&](doc::CharFormat& format) { doc::merge_char_attrs(format.over, attrs); });
}

engine::CommandResult cmd_find_next(engine::Engine& engine, const engine::DeclaredView& view) {
  auto matcher = compile_search_pattern(view);
  if (!matcher) return fail(matcher.error());
  auto planned = plan_text_search(engine, view);
  if (!planned) return fail(planned.error());
  SearchCursor cursor = std::move(*planned);
  engine::DocumentSlot& slot = *engine::active_slot(engine);
  const doc::Document& document = *slot.document;

  while (cursor.order_index < cursor.order.size()) {
    const engine::SearchRange& range = cursor.ranges[cursor.order[cursor.order_index]];
    auto text = check_story_range(document, range.story, range.start, range.end);
    if (!text) return fail(text.error());
    // Tested before the subtraction, which is unsigned and would wrap to a huge offset.
    if (cursor.position < range.start) return fail(find_error("invalid search cursor"));
    const std::size_t offset = cursor.position - range.start;
    // A cursor must stand on a character boundary; normalizing an offset that does leaves it
    // unchanged.
    if (offset > text->size() || doc::normalize_offset(*text, offset) != offset)
      return fail(find_error("invalid UTF-8 search cursor"));
    // The search gets the whole text of the range and an offset, not a cut-off tail, so the match
    // offsets count from the start of the range and the pattern can see what comes before.
    auto match = matcher->find(*text, offset);
    if (!match) return fail(find_error("bad GREP: " + match.error().message));
    if (!*match) {
      ++cursor.order_index;
      cursor.last_match_end.reset();
      cursor.position =
          cursor.order_index < cursor.order.size() ? cursor.ranges[cursor.order[cursor.order_index]].start : 0;
      continue;
    }
    const std::size_t start = range.start + (*match)->start;
    const std::size_t end = range.start + (*match)->end;
    if (start < end) {
      cursor.position = end;
      cursor.last_match_end = end;
    } else {
      // An empty match right where the last match ended is not shown as a new one. For "x*" in
      // "xxa" the first call selects 0 to 2; the second meets an empty match at 2, passes over it,
      // and selects the empty place at 3.
      const bool repeated = cursor.last_match_end == start;
      if (!repeated) cursor.last_match_end = start;
      step_past_empty_match(cursor, *text, (*match)->start, start);
      if (repeated) continue;
    }
    const doc::Story& story = *doc::story_by_id(document, range.story);
    set_range_selection(slot, story, range.story, start, end);
    // Read after set_range_selection, so the cursor holds the selection and generation that this
    // step itself produced.
    cursor.selection = slot.selection;
    cursor.generation = slot.generation;
    engine.find_state = std::move(cursor);
    return json::Value::object({{"end", end}, {"start", start}, {"story", range.story.value}});
  }
  // The used-up cursor is stored as well; the selection stays as it was and the result is null.
  engine.find_state = std::move(cursor);
  return json::Value(nullptr);
}

engine::CommandResult cmd_find_change(engine::Engine& engine, const engine::DeclaredView& view) {
  auto matcher = compile_search_pattern(view);
  if (!matcher) return fail(matcher.error());
  // A missing `change` is the empty string, so the matches are deleted.
  const std::string_view change_text = engine::text_member(view, "change").value_or("");
  const bool grep = view.flag("grep").value_or(false);
  const std::string change = translate_metacharacters(change_text, grep);
  const bool first = view.flag("first").value_or(false);
  doc::CharAttrs attrs;
  if (const json::Value* given = view.value("attrs"); given && !given->is_object()) {
    engine::note_wrong_param_type("attrs", "an object");
  } else if (given) {
    std::vector<const json::Member*> members;
    for (const json::Member& m : *given->as_object()) members.push_back(&m);
    // Sorted by key, so the order in which the attributes are set, and which of several bad ones
    // is reported, does not depend on how the call lists them.
    std::ranges::sort(members, [](const json::Member* a, const json::Member* b) { return a->key < b->key; });
    for (const json::Member* m : members)
      if (auto set = doc::set_char_attr_by_key(attrs, m->key, m->value); !set)
        return fail(engine::invalid_params_error_owned("find.change", set.error().message));
  }
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  // Tested before anything is replaced, so an unknown fill swatch refuses the command with the
  // document unchanged.
  if (auto fill = engine::ensure_char_fill_swatch_exists(*(*found)->document, attrs, "find.change"); !fill)
    return fail(fill.error());
  // Planned for its ranges only: the position and order in the cursor go unused, and this function
  // does not store it in the engine's find state.
  auto cursor = plan_text_search(engine, view);
  if (!cursor) return fail(cursor.error());
  return apply_find_change(engine, cursor->ranges, *matcher, grep, change, first, attrs);
}

}  // namespace qw::commands
