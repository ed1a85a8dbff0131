// The rows of the find/change group and "find.find".
#include "qw/commands/textservices/find_commands.hpp"
#include "qw/engine/checks.hpp"

namespace qw::commands {

namespace {
constexpr std::string_view kFindMenu[] = {"Edit", "Find/Change"};
constexpr std::string_view kEditMenu[] = {"Edit"};
}  // namespace

std::vector<engine::CommandDescriptor> find_change_commands() {
  return {
      {std::nullopt, "find.find", "Find", kFindMenu,
       "{find, grep?: bool, caseSensitive?: bool, wholeWord?: bool, scope?: document|story|selection, story?} "
       "\u2192 matches [{story, start, end, text}]",
       engine::require_document, cmd_find_find, false, false},
      {std::nullopt, "find.change", "Change All", kFindMenu,
       "{find, change, grep?, caseSensitive?, wholeWord?, scope?, story?, first?: bool (change only the first "
       "match), attrs?: {character attributes applied to changed text}} \u2192 {count}",
       engine::require_document, cmd_find_change, true, true},
      {"Cmd+Alt+F", "find.next", "Find Next", kEditMenu,
       "{find, grep?, caseSensitive?, wholeWord?, scope?: document|story|selection, story?} \u2014 Selection starts "
       "at its original beginning; later calls advance within the scope",
       engine::require_document, cmd_find_next, true, false},
  };
}

engine::CommandResult cmd_find_find(engine::Engine& engine, const json::Value& params) {
  auto matcher = compile_search_pattern(params);
  if (!matcher) return fail(matcher.error());
  auto cursor = plan_text_search(engine, params);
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
  engine.search_cursor = std::move(*cursor);
  return json::Value(std::move(matches));
}

}  // namespace qw::commands
