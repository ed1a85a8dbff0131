#include "qw/engine/param_keys.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "unrun_refusals.hpp"
#include "qw/engine/required_params.hpp"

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

// Where a brace group member's names end: its first colon outside brackets
// and quotes.
std::size_t colon_of(std::string_view alternative) {
  std::size_t colon = std::string_view::npos;
  walk(alternative, [&](std::size_t i, char c, int depth) {
    if (depth == 0 && c == ':') {
      colon = i;
      return false;
    }
    return true;
  });
  return colon;
}

// One member of a brace group: names before a colon, or alternatives
// ("url? | email?"). After a colon, an alternative is a value ("left |
// center") unless it names a member of its own: "to?: index | by?: ±n",
// "pages?: [1-based] | spread? | all?: bool".
bool add_member(std::string_view member, std::vector<std::string>& keys) {
  if (trim(member).empty()) return true;
  bool seen_colon = false;
  for (std::string_view alternative : split_top(member, '|')) {
    const std::size_t colon = colon_of(alternative);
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

bool is_null_word(std::string_view text) { return trim(without_notes(text)) == "null"; }

// What one member asks for; nothing when it is optional ("story? | frame?",
// "to?: index | by?: ±n") or a name in it can't be read. Read as
// `add_member` reads its names; a member that takes null as a value adds its
// names to `null_values`.
std::optional<RequiredParameter> member_requirement(std::string_view member, std::vector<std::string>& null_values) {
  RequiredParameter required;
  bool seen_colon = false;
  bool optional = false;
  bool takes_null = false;
  for (std::string_view alternative : split_top(member, '|')) {
    const std::size_t colon = colon_of(alternative);
    std::string_view names = alternative;
    if (colon != std::string_view::npos) {
      names = alternative.substr(0, colon);
      // A value after the colon may be null: "page: 1-based | null".
      seen_colon = true;
    } else if (seen_colon) {
      if (is_null_word(alternative)) takes_null = true;
      else if (names_of(alternative, true)) optional = true;  // "| by?: ±n" ends above; "| spread?"
      continue;
    }
    if (is_null_word(names)) {
      takes_null = true;
      continue;
    }
    std::string text = without_notes(names);
    for (std::string_view piece : split_top(text, '/')) {
      std::vector<std::string> together;
      for (std::string_view name : split_top(piece, '+')) {
        name = trim(name);
        if (name.ends_with('?')) {
          optional = true;
          name.remove_suffix(1);
        }
        if (!is_identifier(name)) return std::nullopt;
        together.emplace_back(name);
      }
      required.alternatives.push_back(std::move(together));
    }
  }
  if (takes_null)
    for (const auto& together : required.alternatives) null_values.insert(null_values.end(), together.begin(), together.end());
  if (optional || required.alternatives.empty()) return std::nullopt;
  return required;
}

// The names the prose marks as taking null, in a quoted "`tag: null`".
void add_prose_null_values(std::string_view text, std::vector<std::string>& null_values) {
  std::size_t at = 0;
  while ((at = text.find('`', at)) != std::string_view::npos) {
    const std::size_t end = text.find('`', at + 1);
    if (end == std::string_view::npos) return;
    std::string_view quoted = text.substr(at + 1, end - at - 1);
    at = end + 1;
    const std::size_t colon = quoted.find(':');
    if (colon == std::string_view::npos || trim(quoted.substr(colon + 1)) != "null") continue;
    std::string_view name = trim(quoted.substr(0, colon));
    if (is_identifier(name)) null_values.emplace_back(name);
  }
}

// Read by walking the members, so that a parameter watch (ParameterCheck)
// does not count the key as read by the command.
bool given(const json::Value& params, const std::string& key, const RequiredParameters& required) {
  const json::Object* object = params.as_object();
  if (!object) return false;
  for (const json::Member& m : *object) {
    if (m.key != key) continue;
    if (!m.value.is_null()) return true;
    return std::find(required.null_values.begin(), required.null_values.end(), key) != required.null_values.end();
  }
  return false;
}

std::string quoted_names(const std::vector<std::string>& names, std::string_view last_joint) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? last_joint : std::string_view(", ");
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

// "missing `text`"; for a parameter of alternatives, the one begun
// ("missing `name`" when `base64` came without it) or all of them
// ("missing `path` or `json`").
std::string missing_message(const RequiredParameter& parameter, const json::Value& params,
                            const RequiredParameters& required) {
  for (const auto& together : parameter.alternatives) {
    std::vector<std::string> left;
    for (const std::string& key : together)
      if (!given(params, key, required)) left.push_back(key);
    if (left.size() < together.size()) return "missing " + quoted_names(left, " and ");
  }
  std::vector<std::string> texts;
  for (const auto& together : parameter.alternatives) texts.push_back(quoted_names(together, " and "));
  std::string out = "missing ";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += i + 1 == texts.size() ? " or " : ", ";
    out += texts[i];
  }
  return out;
}

// Whether `name` is one of the space-separated names of `names`.
bool among_names(std::string_view names, std::string_view name) {
  std::size_t at = 0;
  while (at < names.size()) {
    const std::size_t end = std::min(names.find(' ', at), names.size());
    if (names.substr(at, end - at) == name) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

bool RequiredParameters::empty() const {
  return forms.empty() || std::any_of(forms.begin(), forms.end(), [](const auto& form) { return form.empty(); });
}

RequiredParameters described_required_parameters(std::string_view description, std::string_view defaulted) {
  RequiredParameters out;
  std::string_view text = description.substr(0, description.find(kAnswerArrow));
  if (trim(text).empty() || trim(text).front() != '{') return out;
  // The first brace group, and each later one the text offers as another
  // way to call ("; or {id, latex}"); a group in the prose ("join it with
  // type.para {listType, listName}") describes another command's call.
  std::vector<std::string_view> groups;
  std::size_t open = 0;
  std::size_t last_end = 0;
  bool balanced = walk(text, [&](std::size_t i, char c, int depth) {
    if (c == '{' && depth == 0) open = i;
    if (c == '}' && depth == 1 && text[open] == '{') {
      std::string_view between = trim(text.substr(last_end, open - last_end));
      if (groups.empty() || between == "or" || between.ends_with(" or"))
        groups.push_back(text.substr(open + 1, i - open - 1));
      last_end = i + 1;
    }
    return true;
  });
  if (!balanced) return out;
  for (std::string_view group : groups) {
    std::vector<RequiredParameter> form;
    for (std::string_view member : split_top(group, ','))
      if (std::optional<RequiredParameter> required = member_requirement(member, out.null_values)) {
        const bool is_defaulted = std::ranges::any_of(required->alternatives, [&](const auto& keys) {
          return std::ranges::any_of(keys, [&](const std::string& key) { return among_names(defaulted, key); });
        });
        if (!is_defaulted) form.push_back(std::move(*required));
      }
    out.forms.push_back(std::move(form));
  }
  add_prose_null_values(text, out.null_values);
  return out;
}

std::optional<MissingParameter> missing_required_parameter(const RequiredParameters& required,
                                                           const json::Value& params) {
  if (required.empty()) return std::nullopt;
  // The form the call comes nearest: the fewest parameters left out, the
  // first of those.
  std::vector<const RequiredParameter*> nearest;
  for (const auto& form : required.forms) {
    std::vector<const RequiredParameter*> left_out;
    for (const RequiredParameter& parameter : form) {
      const bool fits = std::any_of(parameter.alternatives.begin(), parameter.alternatives.end(), [&](const auto& keys) {
        return std::all_of(keys.begin(), keys.end(), [&](const std::string& key) { return given(params, key, required); });
      });
      if (!fits) left_out.push_back(&parameter);
    }
    if (left_out.empty()) return std::nullopt;
    if (nearest.empty() || left_out.size() < nearest.size()) nearest = std::move(left_out);
  }
  // The message names the first parameter left out; the names are those of
  // every one left out, so that the command's own refusal of any of them
  // ("`width` required") keeps its words.
  MissingParameter out{missing_message(*nearest.front(), params, required), {}};
  for (const RequiredParameter* parameter : nearest)
    for (const auto& together : parameter->alternatives) out.names.insert(out.names.end(), together.begin(), together.end());
  return out;
}

bool names_parameter(std::string_view text, const MissingParameter& missing) {
  auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (const std::string& name : missing.names)
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if ((at == 0 || !word_char(text[at - 1])) && (end == text.size() || !word_char(text[end]))) return true;
    }
  return false;
}

bool is_param_identifier(std::string_view text) { return is_identifier(text); }

namespace {

// Whether `text` opens with an optional name of its own ("spread?", "all?:
// bool"): another parameter written as an alternative after a "|"
// ("pages?: [1-based] | spread? | all?: bool").
bool starts_with_optional_name(std::string_view text) {
  const std::size_t mark = text.find('?');
  if (mark == std::string_view::npos || !is_identifier(text.substr(0, mark))) return false;
  const std::string_view after = text.substr(mark + 1);
  return after.empty() || after.front() == ':' || after.front() == ' ' || after.front() == '\t';
}

// A member cut where a "|" outside brackets is followed by an optional name.
std::vector<std::string_view> split_before_optional_names(std::string_view member) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  walk(member, [&](std::size_t i, char c, int depth) {
    if (depth == 0 && c == '|' && starts_with_optional_name(trim(member.substr(i + 1)))) {
      parts.push_back(member.substr(start, i - start));
      start = i + 1;
    }
    return true;
  });
  parts.push_back(member.substr(start));
  return parts;
}

// The text inside the first brace group; to the end of the text when the
// group is left open.
std::optional<std::string_view> first_brace_group(std::string_view description) {
  const std::size_t open = description.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view text = description.substr(open);
  std::optional<std::string_view> inner;
  walk(text, [&](std::size_t i, char c, int depth) {
    if (c != '}' || depth != 1) return true;
    inner = text.substr(1, i - 1);
    return false;
  });
  return inner ? inner : text.substr(1);
}

}  // namespace

std::vector<DescribedParameter> described_parameters(std::string_view description, std::string_view defaulted) {
  std::vector<DescribedParameter> out;
  const std::optional<std::string_view> inner = first_brace_group(description);
  if (!inner) return out;
  std::vector<std::string> required_names;
  const RequiredParameters required = described_required_parameters(description, defaulted);
  if (!required.forms.empty())
    for (const RequiredParameter& parameter : required.forms.front())
      for (const auto& together : parameter.alternatives)
        required_names.insert(required_names.end(), together.begin(), together.end());
  for (std::string_view member : split_top(*inner, ','))
    for (std::string_view piece : split_before_optional_names(member)) {
      piece = trim(piece);
      const std::size_t key_end = std::min(piece.size(), piece.find_first_of(" \t(:"));
      std::string_view key = piece.substr(0, key_end);
      while (key.ends_with('?')) key.remove_suffix(1);
      if (!is_identifier(key) ||
          std::any_of(out.begin(), out.end(), [&](const DescribedParameter& p) { return p.key == key; }))
        continue;
      std::string_view rest = trim(piece.substr(key_end));
      if (rest.starts_with(':')) rest.remove_prefix(1);
      else if (rest.size() > 1 && rest.starts_with('(') && rest.ends_with(')')) rest = rest.substr(1, rest.size() - 2);
      const bool asked = std::find(required_names.begin(), required_names.end(), key) != required_names.end();
      out.push_back({std::string(key), std::string(trim(rest)), !asked});
    }
  return out;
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

ParameterCheck::ParameterCheck(const CommandTable& table, std::string_view id, const json::Value& params)
    : id_(id), unrun_refusals_(unrun_refusals_on_this_thread()) {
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
  // A command refused before it ran (not available, no document) ignored
  // nothing: its refusal is the answer, and once it can run the keys it
  // does not read are named.
  if (!watch_ || unrun_refusals_on_this_thread() != unrun_refusals_) return out;
  for (const std::string& key : watched_) {
    const bool unlisted = std::find(unlisted_.begin(), unlisted_.end(), key) != unlisted_.end();
    if (watch_->looked_up(key) || (!command_succeeded && !unlisted)) continue;
    out.push_back(warning_for(id_, key));
  }
  return out;
}

}  // namespace qw::engine
