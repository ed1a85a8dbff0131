#include "qw/engine/param_keys.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace qw::engine {
namespace {

constexpr std::string_view kAnswerArrow = "\u2192";

bool is_identifier(std::string_view s) {
  if (s.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(s.front())) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Walks the text keeping track of brackets and of quoted stretches ("…" and
// `…`, skipped whole): `visit` sees every other byte with its position and
// the bracket depth before it, and ends the walk by answering false. True
// when the walk ended with every bracket and quote closed, or was ended.
template <class Visit>
bool walk(std::string_view text, Visit&& visit) {
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '`') {
      quote = c;
      continue;
    }
    if (!visit(i, c, depth)) return true;
    if (c == '{' || c == '[' || c == '(') ++depth;
    if (c == '}' || c == ']' || c == ')') {
      if (depth == 0) return false;
      --depth;
    }
  }
  return quote == 0 && depth == 0;
}

// Splits at the separator where it stands outside brackets and quotes.
std::vector<std::string_view> split_top(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  walk(text, [&](std::size_t i, char c, int depth) {
    if (depth == 0 && c == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
    return true;
  });
  parts.push_back(text.substr(start));
  return parts;
}

// The text with its bracketed notes ("(default 4)") taken out.
std::string without_notes(std::string_view text) {
  std::string out;
  walk(text, [&](std::size_t, char c, int depth) {
    if (depth == 0 && c != '(' && c != ')') out += c;
    return true;
  });
  return out;
}

// The names a name part gives: "ids?", "dx/dy", "base64+name". With
// `optional_only`, every name must be marked optional ("story? + para?").
std::optional<std::vector<std::string>> names_of(std::string_view part, bool optional_only) {
  std::vector<std::string> names;
  std::string text = without_notes(part);
  for (std::string_view piece : split_top(text, '/'))
    for (std::string_view name : split_top(piece, '+')) {
      name = trim(name);
      const bool optional = name.ends_with('?');
      if (optional) name.remove_suffix(1);
      if (!is_identifier(name) || (optional_only && !optional)) return std::nullopt;
      names.emplace_back(name);
    }
  return names;
}

// One member of a brace group: names before a colon, or alternatives
// ("url? | email?"). After a colon, an alternative is a value ("left |
// center") unless it names a member of its own: "to?: index | by?: ±n",
// "pages?: [1-based] | spread? | all?: bool".
bool add_member(std::string_view member, std::vector<std::string>& keys) {
  if (trim(member).empty()) return true;
  bool seen_colon = false;
  for (std::string_view alternative : split_top(member, '|')) {
    std::size_t colon = std::string_view::npos;
    walk(alternative, [&](std::size_t i, char c, int depth) {
      if (depth == 0 && c == ':') {
        colon = i;
        return false;
      }
      return true;
    });
    std::optional<std::vector<std::string>> names;
    if (colon != std::string_view::npos) {
      names = names_of(alternative.substr(0, colon), false);
      if (!names) return false;
      seen_colon = true;
    } else if (!seen_colon) {
      names = names_of(alternative, false);
      if (!names) return false;
    } else {
      names = names_of(alternative, true);  // a value when not optional names
    }
    if (names) keys.insert(keys.end(), names->begin(), names->end());
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> described_parameter_keys(std::string_view description) {
  std::string_view text = description.substr(0, description.find(kAnswerArrow));
  if (trim(text).empty() || trim(text).front() != '{') return std::nullopt;
  // The brace groups outside notes and quotes.
  std::vector<std::string_view> groups;
  std::size_t open = 0;
  bool balanced = walk(text, [&](std::size_t i, char c, int depth) {
    if (c == '{' && depth == 0) open = i;
    if (c == '}' && depth == 1 && text[open] == '{') groups.push_back(text.substr(open + 1, i - open - 1));
    return true;
  });
  if (!balanced) return std::nullopt;
  std::vector<std::string> keys;
  for (std::string_view group : groups)
    for (std::string_view member : split_top(group, ','))
      if (!add_member(member, keys)) return std::nullopt;
  return keys;
}

namespace {

std::string warning_for(std::string_view id, std::string_view key) {
  return fmt::format("{}: unknown parameter `{}` (ignored)", id, key);
}

// The given keys the description does not list; nothing when it can't be
// read (or names no command, or the parameters are no object).
std::optional<std::vector<std::string>> unlisted_keys(const CommandTable& table, std::string_view id,
                                                      const json::Value& params) {
  const CommandDescriptor* row = table.find(id);
  const json::Object* given = params.as_object();
  if (!row || !given) return std::nullopt;
  auto keys = described_parameter_keys(row->params);
  if (!keys) return std::nullopt;
  std::vector<std::string> out;
  for (const json::Member& member : *given)
    if (std::find(keys->begin(), keys->end(), member.key) == keys->end()) out.push_back(member.key);
  return out;
}

}  // namespace

std::vector<std::string> unknown_parameter_warnings(const CommandTable& table, std::string_view id,
                                                    const json::Value& params) {
  std::vector<std::string> out;
  if (auto unlisted = unlisted_keys(table, id, params))
    for (const std::string& key : *unlisted) out.push_back(warning_for(id, key));
  return out;
}

ParameterCheck::ParameterCheck(const CommandTable& table, std::string_view id, const json::Value& params)
    : id_(id) {
  const json::Object* given = params.as_object();
  if (!table.find(id) || !given) return;
  if (auto unlisted = unlisted_keys(table, id, params)) {
    unlisted_ = *unlisted;
    watched_ = std::move(*unlisted);
  } else {
    for (const json::Member& member : *given) watched_.push_back(member.key);
  }
  // Nothing to watch, nothing to pay: no watch is set.
  if (!watched_.empty()) watch_.emplace(watched_);
}

std::vector<std::string> ParameterCheck::warnings(bool command_succeeded) const {
  std::vector<std::string> out;
  if (!watch_) return out;
  for (const std::string& key : watched_) {
    const bool unlisted = std::find(unlisted_.begin(), unlisted_.end(), key) != unlisted_.end();
    if (watch_->looked_up(key) || (!command_succeeded && !unlisted)) continue;
    out.push_back(warning_for(id_, key));
  }
  return out;
}

}  // namespace qw::engine
