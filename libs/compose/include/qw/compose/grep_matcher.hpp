#pragma once
// Regular expressions from outside input (documents, scripts, agents),
// matched with limits: UTF-8 with Unicode properties, multi-line anchors,
// the line feed as the only newline, and match, depth and heap limits so a
// runaway pattern gives up with an error instead of holding the program.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::compose {

struct GrepOptions {
  bool caseless = false;
};

// One match: whole-match offsets and the capture groups (none for a group
// that took no part), offsets into the searched text.
struct GrepMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups;
};

class GrepMatcher {
 public:
  // The error text is the regular-expression engine's own message.
  static Res<GrepMatcher> compile(std::string_view pattern, const GrepOptions& options);

  // The leftmost match starting at or after `from` (a character boundary);
  // the text before `from` is still seen by look-behind and \b. An error
  // when a limit was reached.
  Res<std::optional<GrepMatch>> find(std::string_view text, std::size_t from) const;

  // The number of capture groups and the group number of a name.
  std::size_t group_count() const;
  std::optional<std::size_t> group_number(std::string_view name) const;

  struct Compiled;

 private:
  std::shared_ptr<Compiled> compiled_;
};

// Every match in text, left to right without overlap; an empty match
// right at the end of the previous match is skipped and the search moves
// on by one character. Stops after `limit` matches.
Res<std::vector<GrepMatch>> grep_find_all(const GrepMatcher& matcher, std::string_view text, std::size_t limit);

// `text` with every ASCII character that could mean something in a pattern
// escaped, so the result matches the text literally.
std::string grep_escape_literal(std::string_view text);

}  // namespace qw::compose
