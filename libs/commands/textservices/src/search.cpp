// Search parameters, patterns, scopes and the search cursor.
#include <algorithm>
#include <numeric>

#include "qw/commands/textservices/find_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::SearchCursor;
using engine::SearchScope;
using engine::SearchScopeKind;

// Turns the parameters of a text search into a compiled matcher and into a cursor that says which
// byte ranges to search, in what order and from where. compile_search_pattern and plan_text_search
// each read the parameters on their own, and neither runs the matcher. plan_text_search starts
// from the cursor held in the engine when that still fits, or else has scope_ranges build new
// ranges, and reset_search_cursor sets the starting point. The engine is only read here, so
// keeping the returned cursor is up to the caller. Offsets are bytes of a story's UTF-8 text.
CommandError find_error(std::string message) { return engine::invalid_params_error_owned("find", std::move(message)); }

struct Code {
  std::string_view code;
  std::string_view becomes;
};

// The codes are applied one after another in this order, each to the whole text the earlier ones
// left. "^^" stands last, so no later pass sees the caret it yields.
constexpr Code kLiteralCodes[] = {
    {"^p", "\n"},           {"^t", "\t"},           {"^n", "\u2028"}, {"^#", "\uE000"}, {"^_", "\u2014"},
    {"^=", "\u2013"},       {"^-", "\u00AD"},       {"^s", "\u00A0"}, {"^^", "^"},
};

constexpr Code kGrepCodes[] = {
    {"~b", "\n"},      {"\\r", "\n"},     {"~#", "\uE000"}, {"~x", "\uE001"}, {"~M", "\uE002"},
    {"~R", "\uE003"},  {"~P", "\uE004"},  {"~L", "\uE011"}, {"~E", "\uE012"}, {"~=", "\u2013"},
    {"~_", "\u2014"},  {"~-", "\u00AD"},  {"~S", "\u00A0"}, {"~n", "\u2028"},
};

// Copies the stretches between hits and puts `becomes` in place of each hit, going left to right.
// The search runs on in the old text, so replaced text is not scanned again. `code` must not be
// empty: an empty one would be found at the same offset for ever.
void replace_all(std::string& text, std::string_view code, std::string_view becomes) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit = text.find(code); hit != std::string::npos; hit = text.find(code, at)) {
    out.append(text, at, hit - at);
    out.append(becomes);
    at = hit + code.size();
  }
  // A hit moves `at` past a code of at least one byte, so 0 means there was none and the text
  // stays as it is.
  if (at == 0) return;
  out.append(text, at);
  text = std::move(out);
}

engine::SearchQuery read_query(const engine::DeclaredView& params) {
  auto flag = [&](std::string_view key) { return params.flag(key).value_or(false); };
  return {std::string(engine::text_member(params, "find").value_or("")), flag("grep"), flag("caseSensitive"),
          flag("wholeWord")};
}

bool on_boundary(std::string_view text, std::size_t offset) {
  return offset <= text.size() && doc::normalize_offset(text, offset) == offset;
}

// Lists the byte ranges a scope covers. The document scope takes every story whole, empty ones
// too, in the order of the story map, while the other scopes yield exactly one range or an error.
Result<std::vector<engine::SearchRange>, CommandError> scope_ranges(const engine::DocumentSlot& slot,
                                                                    const SearchScope& scope) {
  const doc::Document& document = *slot.document;
  std::vector<engine::SearchRange> ranges;
  switch (scope.kind) {
    case SearchScopeKind::kDocument:
      for (const auto& [id, story] : document.stories) ranges.push_back({id, 0, story->text.size()});
      return ranges;
    case SearchScopeKind::kStoryById: {
      const doc::Story* story = doc::story_by_id(document, scope.story);
      if (!story) return fail(find_error("no such story"));
      ranges.push_back({scope.story, 0, story->text.size()});
      return ranges;
    }
    case SearchScopeKind::kStory:
    case SearchScopeKind::kSelection: {
      constexpr std::string_view kNotSupported = "Story/Selection search in table cells or notes is not supported";
      // Cells are tested before the text selection, so a selection of cells gets this message and
      // not "no text selected".
      if (slot.selection.cells) return fail(find_error(std::string(kNotSupported)));
      if (!slot.selection.text) return fail(find_error("no text selected"));
      const engine::TextCaret& caret = *slot.selection.text;
      if (caret.cell) return fail(find_error(std::string(kNotSupported)));
      const doc::Story* story = doc::story_by_id(document, caret.story);
      if (!story) return fail(find_error("no such story"));
      engine::SearchRange range{caret.story, 0, story->text.size()};
      // The focus may lie before the anchor: anchor 9 and focus 4 give the range 4 to 9. A bare
      // caret gives an empty range.
      if (scope.kind == SearchScopeKind::kSelection)
        range = {caret.story, std::min(caret.anchor, caret.focus), std::max(caret.anchor, caret.focus)};
      if (auto checked = check_story_range(document, range.story, range.start, range.end); !checked)
        return fail(checked.error());
      ranges.push_back(range);
      return ranges;
    }
  }
  return ranges;
}

}  // namespace

std::string translate_metacharacters(std::string_view text, bool grep) {
  std::string out(text);
  for (const Code& code : grep ? std::span<const Code>(kGrepCodes) : std::span<const Code>(kLiteralCodes))
    replace_all(out, code.code, code.becomes);
  return out;
}

Result<compose::GrepMatcher, CommandError> compile_search_pattern(const engine::DeclaredView& params) {
  const std::optional<std::string_view> text = engine::text_member(params, "find");
  if (!text) return fail(find_error("missing `find`"));
  if (text->empty()) return fail(find_error("empty search"));
  const engine::SearchQuery query = read_query(params);
  // Literal text has its codes replaced before it is escaped, so that the escape works on the
  // characters searched for and not on the codes.
  std::string pattern = query.grep ? translate_metacharacters(*text, true)
                                   : compose::grep_escape_literal(translate_metacharacters(*text, false));
  // The group keeps an alternation inside both word boundaries. "cat|dog" becomes \b(?:cat|dog)\b;
  // without the group, \bcat would match in "catalog" and dog\b in "hotdog".
  if (query.whole_word) pattern = "\\b(?:" + pattern + ")\\b";
  auto matcher = compose::GrepMatcher::compile(pattern, {.caseless = !query.case_sensitive});
  if (!matcher) return fail(find_error("bad GREP: " + matcher.error().message));
  return std::move(*matcher);
}

// A story id wins over `scope`. A scope that is left out or unknown is no error and gives the
// default SearchScope.
SearchScope parse_search_scope(const engine::DeclaredView& params) {
  if (const std::optional<std::uint64_t> id = params.integer<std::uint64_t>("story"))
    return {SearchScopeKind::kStoryById, StoryId{*id}};
  const std::optional<std::string_view> scope = engine::text_member(params, "scope");
  if (scope == "story") return {SearchScopeKind::kStory, {}};
  if (scope == "selection") return {SearchScopeKind::kSelection, {}};
  return {};
}

SearchScope parse_search_scope(const json::Value& query) { return parse_search_scope(engine::DeclaredView(query)); }

// The result is a view into the story's own text, so it must not outlive that text or be used
// after an edit. An empty range passes when its offset is a boundary.
Result<std::string_view, CommandError> check_story_range(const doc::Document& document, StoryId id,
                                                         std::size_t start, std::size_t end) {
  const doc::Story* story = doc::story_by_id(document, id);
  if (!story) return fail(find_error("no such story"));
  const std::string_view text = story->text;
  if (end < start || !on_boundary(text, start) || !on_boundary(text, end))
    return fail(find_error("invalid selection bounds or UTF-8 boundary"));
  return text.substr(start, end - start);
}

// Sets the cursor back to its start. `ranges` and `scope` must be filled in before, since both are
// read here. The ranges stay where they are; `order` holds their indices in the order of the
// search. On failure the cursor is already partly changed, so the callers drop it.
Result<void, CommandError> reset_search_cursor(SearchCursor& cursor, const engine::DocumentSlot& slot) {
  cursor.last_match_end.reset();
  cursor.order_index = 0;
  cursor.order.resize(cursor.ranges.size());
  std::iota(cursor.order.begin(), cursor.order.end(), std::size_t{0});
  const std::optional<engine::TextCaret>& caret = slot.selection.text;
  if (caret && cursor.scope.kind == SearchScopeKind::kDocument) {
    auto first = std::find_if(cursor.ranges.begin(), cursor.ranges.end(),
                              [&](const engine::SearchRange& r) { return r.story == caret->story; });
    // The caret's story comes first and the rest follow in a circle: with four ranges and the
    // caret in the third, the order is 2, 3, 0, 1.
    if (first != cursor.ranges.end())
      std::rotate(cursor.order.begin(), cursor.order.begin() + (first - cursor.ranges.begin()), cursor.order.end());
  }
  if (cursor.ranges.empty()) {
    cursor.position = 0;
    return {};
  }
  const engine::SearchRange& range = cursor.ranges[cursor.order.front()];
  cursor.position = range.start;
  // Outside a selection scope the search starts at the later end of the selection. A caret in a
  // table cell brings its story to the front above, but does not set the position.
  if (cursor.scope.kind != SearchScopeKind::kSelection && caret && !caret->cell && !slot.selection.cells &&
      range.story == caret->story)
    cursor.position = std::min(range.end, std::max(caret->anchor, caret->focus));
  auto text = check_story_range(*slot.document, range.story, range.start, range.end);
  if (!text) return fail(text.error());
  // The story is known to exist, as check_story_range has just found it.
  const std::string_view story_text = doc::story_by_id(*slot.document, range.story)->text;
  if (cursor.position > range.start && (cursor.position > range.end || !on_boundary(story_text, cursor.position)))
    return fail(find_error("invalid UTF-8 search cursor"));
  return {};
}

Result<SearchCursor, CommandError> plan_text_search(const engine::Engine& engine, const engine::DeclaredView& params) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  const engine::DocumentSlot& slot = **found;
  const SearchScope scope = parse_search_scope(params);
  const engine::SearchQuery query = read_query(params);
  if (const std::optional<SearchCursor>& held = engine.find_state;
      held && engine::search_cursor_is_valid(*held, slot) && held->scope == scope) {
    // The same query in the same scope goes on from where the held cursor stands. With another
    // query the ranges are kept, but the search starts anew from the present caret.
    if (held->query == query) return *held;
    SearchCursor cursor = *held;
    cursor.query = query;
    if (auto reset = reset_search_cursor(cursor, slot); !reset) return fail(reset.error());
    return cursor;
  }
  auto ranges = scope_ranges(slot, scope);
  if (!ranges) return fail(ranges.error());
  SearchCursor cursor;
  cursor.selection = slot.selection;
  cursor.scope = scope;
  cursor.query = query;
  cursor.ranges = std::move(*ranges);
  cursor.document = slot.document;
  cursor.slot = slot.uid;
  cursor.generation = slot.generation;
  if (auto reset = reset_search_cursor(cursor, slot); !reset) return fail(reset.error());
  return cursor;
}

}  // namespace qw::commands
