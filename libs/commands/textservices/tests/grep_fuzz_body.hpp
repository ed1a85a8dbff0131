#pragma once
// One input of the GREP fuzz target: a pattern, a replacement and a text,
// as a user or an agent gives them to "find.find" and "find.change" (with
// the GREP codes, case and whole-word choices from the first byte), run on
// a document whose one story holds the text. The matcher is also driven
// directly, so that every match's replacement is expanded. A change leaves
// a story whose text is UTF-8, and a valid story valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qw/base/utf8.hpp"
#include "qw/commands/textservices/find_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::test {

inline const engine::CommandTable& grep_fuzz_table() {
  static const engine::GroupBuilder groups[] = {find_change_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// flags, then the pattern, the replacement and the text, split at the
// first two NUL bytes.
inline void fuzz_grep_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t a = rest.find('\0');
  if (a == std::string_view::npos) return;
  const std::string_view pattern = rest.substr(0, a);
  rest.remove_prefix(a + 1);
  const std::size_t b = rest.find('\0');
  const std::string_view replacement = rest.substr(0, b);
  const std::string_view text = b == std::string_view::npos ? std::string_view() : rest.substr(b + 1);
  if (!utf8::is_valid(pattern) || !utf8::is_valid(replacement) || !utf8::is_valid(text)) return;
  const bool grep = !(flags & 1);

  if (auto matcher = compose::GrepMatcher::compile(translate_metacharacters(pattern, true), {.caseless = (flags & 2) != 0}))
    if (auto matches = compose::grep_find_all(*matcher, text, 64))
      for (const compose::GrepMatch& m : *matches) {
        if (m.start > m.end || m.end > text.size()) std::abort();
        (void)expand_grep_replacement(translate_metacharacters(replacement, true), *matcher, m, text);
      }

  engine::Engine engine = engine::create_engine(grep_fuzz_table());
  doc::Document d = doc::new_document({});
  d.stories[StoryId{1}] = doc::new_story_with_text(1, std::string(text), doc::ParaFormat{});
  const bool valid_before = doc::validate_story(*d.stories.at(StoryId{1})).has_value();
  engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
  const json::Value params = json::Value::object({{"find", std::string(pattern)},
                                                  {"change", std::string(replacement)},
                                                  {"grep", grep},
                                                  {"caseSensitive", (flags & 2) == 0},
                                                  {"wholeWord", (flags & 4) != 0},
                                                  {"story", 1}});
  (void)engine::execute_command(engine, "find.find", params);
  (void)engine::execute_command(engine, "find.change", params);
  const doc::Story* story = doc::story_by_id(*engine.slots[0].document, StoryId{1});
  if (!story || !utf8::is_valid(story->text)) std::abort();
  if (valid_before && !doc::validate_story(*story)) std::abort();
}

}  // namespace qw::commands::test
