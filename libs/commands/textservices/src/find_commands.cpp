// The rows of the find/change group and "find.find".
#include "qw/commands/textservices/find_commands.hpp"
#include "qw/engine/attr_params.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

namespace {
constexpr std::string_view kFindMenu[] = {"Edit", "Find/Change"};
constexpr std::string_view kEditMenu[] = {"Edit"};

using T = engine::DeclaredType;

// What is searched for and where; the pattern and the flags are read in
// the search's own words ("missing `find`", "`grep` must be true or false").
// A search text and its replacement are as long as a heading: what the
// Find/Change fields are for.
constexpr std::string_view kScopes[] = {"document", "story", "selection"};
constexpr engine::ParamDecl kFind{
    .name = "find", .type = T::kString, .required = true, .length = engine::kHeadingLength};
constexpr engine::ParamDecl kGrep{.name = "grep", .type = T::kBool, .fallback = "false"};
constexpr engine::ParamDecl kCaseSensitive{.name = "caseSensitive", .type = T::kBool, .fallback = "false"};
constexpr engine::ParamDecl kWholeWord{.name = "wholeWord", .type = T::kBool, .fallback = "false"};
// A story given by its id is searched alone; else the scope says where.
constexpr engine::ParamDecl kScope{
    .name = "scope", .type = T::kString, .fallback = "\"document\"", .values = kScopes};
constexpr engine::ParamDecl kStory{.name = "story", .type = T::kInteger, .minimum = 0};
const engine::ParamDecl kSearchMembers[] = {kFind, kGrep, kCaseSensitive, kWholeWord, kScope, kStory};
const engine::ParamList kSearch{kSearchMembers};
// The attributes are set by their keys, each held to its range by the
// attribute reader. Without a replacement, the matches are deleted.
const engine::ParamDecl kChangeMembers[] = {
    kFind, kGrep, kCaseSensitive, kWholeWord, kScope, kStory,
    {.name = "change", .type = T::kString, .fallback = "\"\"", .length = engine::kHeadingLength},
    {.name = "first", .type = T::kBool, .fallback = "false"},
    {.name = "attrs", .type = T::kObject, .members = engine::char_attr_params(), .open = true, .own_check = true},
};
const engine::ParamList kChange{kChangeMembers};

}  // namespace

std::vector<engine::CommandDescriptor> find_change_commands() {
  return {
      {std::nullopt, "find.find", "Find", kFindMenu,
       "{find, grep?: bool, caseSensitive?: bool, wholeWord?: bool, scope?: document|story|selection, story?} "
       "\u2192 matches [{story, start, end, text}]",
       engine::require_document, cmd_find_find, false, false, {}, &kSearch},
      {std::nullopt, "find.change", "Change All", kFindMenu,
       "{find, change, grep?, caseSensitive?, wholeWord?, scope?, story?, first?: bool (change only the first "
       "match), attrs?: {character attributes applied to changed text}} \u2192 {count}",
       engine::require_document, cmd_find_change, true, true, "change", &kChange},
      {"Cmd+Alt+F", "find.next", "Find Next", kEditMenu,
       "{find, grep?, caseSensitive?, wholeWord?, scope?: document|story|selection, story?} \u2014 Selection starts "
       "at its original beginning; later calls advance within the scope",
       engine::require_document, cmd_find_next, true, false, {}, &kSearch},
  };
}

engine::CommandResult cmd_find_find(engine::Engine& engine, const engine::DeclaredView& view) {
  auto matcher = compile_search_pattern(view);
  if (!matcher) return fail(matcher.error());
  auto cursor = plan_text_search(engine, view);
  if (!cursor) return fail(cursor.error());
  const doc::Document& document = *engine::active_slot(engine)->document;
  json::Array matches;
  for (const engine::SearchRange& range : cursor->ranges) {
    if (matches.size() >= kMaxFindMatches) break;
    auto text = check_story_range(document, range.story, range.start, range.end);
    if (!text) return fail(text.error());
    auto found = compose::grep_find_all(*matcher, *text, kMaxFindMatches - matches.size());
    if (!found) return fail(engine::invalid_params_error_owned("find", "bad GREP: " + found.error().message));
    for (const compose::GrepMatch& m : *found)
      matches.push_back(json::Value::object({{"end", range.start + m.end},
                                             {"start", range.start + m.start},
                                             {"story", range.story.value},
                                             {"text", std::string(text->substr(m.start, m.end - m.start))}}));
  }
  engine.find_state = std::move(*cursor);
  return json::Value(std::move(matches));
}

}  // namespace qw::commands
