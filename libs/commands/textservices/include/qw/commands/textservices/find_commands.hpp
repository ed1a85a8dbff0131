#pragma once
// Text search: the search parameters shared by the find commands, the
// translation of their special-character codes, the scope as story
// ranges, the engine's search cursor and "find.find".
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/compose/grep_matcher.hpp"
#include "qw/doc/story.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

// The rows of the find/change group, in table order.
std::vector<engine::CommandDescriptor> find_change_commands();

// The most matches one "find.find" lists.
inline constexpr std::size_t kMaxFindMatches = 10000;

// The codes of the literal table ("^p", "^t", …) or, for GREP, of the GREP
// table ("~b", "\r", …) replaced by the characters they stand for, one
// code after the other in table order.
std::string translate_metacharacters(std::string_view text, bool grep);

// The pattern of "find", "grep", "wholeWord" and "caseSensitive".
Result<compose::GrepMatcher, engine::CommandError> compile_search_pattern(const engine::DeclaredView& params);

// "story" (an id) first, then "scope"; the document otherwise.
engine::SearchScope parse_search_scope(const engine::DeclaredView& params);
// The same of a query that is not a command's call (the Find/Change
// dialog's).
engine::SearchScope parse_search_scope(const json::Value& query);

// The story's text between the offsets, which must lie on character
// boundaries within it.
Result<std::string_view, engine::CommandError> check_story_range(const doc::Document& document, StoryId story,
                                                                 std::size_t start, std::size_t end);

// The cursor to search with: the engine's own when it still belongs to the
// slot and scope (reset for a new query), else a new one.
Result<engine::SearchCursor, engine::CommandError> plan_text_search(const engine::Engine& engine,
                                                                     const engine::DeclaredView& params);
// The visiting order and the starting position of the cursor.
Result<void, engine::CommandError> reset_search_cursor(engine::SearchCursor& cursor, const engine::DocumentSlot& slot);

// The replacement text of one match: "$1", "${1}", "$name" and "${name}"
// stand for that group (empty when it took no part), "$$" for a dollar
// sign; a dollar sign before anything else stays as it is. `text` is the
// searched text the match's offsets point into.
std::string expand_grep_replacement(std::string_view replacement, const compose::GrepMatcher& matcher,
                                    const compose::GrepMatch& match, std::string_view text);

// Every attribute `attrs` sets replaces that of each run in [start, end).
void apply_char_attrs_to_story_range(doc::Story& story, std::size_t start, std::size_t end,
                                     const doc::CharAttrs& attrs);

engine::CommandResult cmd_find_find(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_find_change(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_find_next(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
