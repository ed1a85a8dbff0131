/*
 * Reads a script of commands, fills `$` references in each step's parameters from the results of
 * earlier steps, and runs the steps in order until one fails. Parsing finishes before the first
 * step runs, while references are resolved just before their own step, as they need its
 * predecessors' results. A result's index is its step's index, because a result is stored for each
 * success and the first failure ends the run. The command at the end wraps this in a snapshot of
 * the active document, so that a failed script is put back and a successful one leaves a single
 * undo entry.
 */
#include "qw/engine/script.hpp"

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/undo_history.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {
namespace {

constexpr std::size_t kValueTextLimit = 120;

std::string compact(const json::Value& v) {
  auto text = json::to_compact(v);
  return text ? *text : std::string("null");
}

// The compact text, cut at a character boundary at or before 120 bytes.
std::string clipped_value_text(const json::Value& v) {
  std::string text = compact(v);
  if (text.size() <= kValueTextLimit) return text;
  // The limit may fall inside a multi-byte character, so the cut moves back to a boundary. The
  // ellipsis is added afterwards and can take the text past the limit by its three UTF-8 bytes.
  text.resize(utf8::clamp_back(text, kValueTextLimit));
  text += "\u2026";
  return text;
}

// An unsigned decimal with an optional leading "+", at most 2^64 - 1.
std::optional<std::uint64_t> parse_index(std::string_view s) {
  // A lone "+" is empty after this and is refused by the next test.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since the product itself could wrap. With n at
    // 1844674407370955161 a final 5 passes and gives 2^64 - 1, while a final 6 is refused.
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_segment_char(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// "$" followed by a head ("last" or digits) and ".segment"s, nothing else.
bool is_whole_reference(std::string_view s) {
  if (s.size() < 2 || s.front() != '$') return false;
  std::string_view r = s.substr(1);
  std::size_t i = 0;
  // "$last", "$2.id" and "$0.items.3" match. "$lastly" fails because a dot must follow the head,
  // "$2." because a segment is empty, and "$5 off" because of the space.
  if (r.substr(0, 4) == "last") {
    i = 4;
  } else {
    while (i < r.size() && is_ascii_digit(r[i])) ++i;
    if (i == 0) return false;
  }
  while (i < r.size()) {
    if (r[i] != '.') return false;
    ++i;
    std::size_t start = i;
    while (i < r.size() && is_segment_char(r[i])) ++i;
    if (i == start) return false;
  }
  return true;
}

Result<json::Value, std::string> resolve_string(const std::string& s, const std::vector<json::Value>& results) {
  // The whole string being a reference keeps the value's JSON type: if step 0 answered an id of
  // 12, "$0.id" becomes the number 12, while "id ${0.id}" becomes the text "id 12".
  if (is_whole_reference(s)) return resolve_reference_path(std::string_view(s).substr(1), results);
  // A lone dollar sign needs no escape here: "$5 off" comes back unchanged.
  if (s.find("${") == std::string::npos && s.find("$$") == std::string::npos) return json::Value(s);
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    // The doubled sign is taken first, so "$${x}" yields the literal text "${x}". It also lets
    // "$$5" stand for the text "$5", which would otherwise be a reference to step 5.
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '$') {
      out.push_back('$');
      i += 2;
    } else if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '{') {
      // The first closing brace ends the reference, so braces cannot nest. What lies between is
      // not held to the segment characters of a whole reference; a key with a space works here.
      std::size_t close = s.find('}', i + 2);
      if (close == std::string::npos) {
        std::string quoted;
        json::write_json_string(quoted, s);
        return fail(fmt::format("unclosed `${{` in {}", quoted));
      }
      auto value = resolve_reference_path(std::string_view(s).substr(i + 2, close - i - 2), results);
      if (!value) return value;
      // Text goes in without quotes; other values go in as compact JSON.
      if (const std::string* text = value->as_string())
        out += *text;
      else
        out += compact(*value);
      i = close + 1;
    } else {
      out.push_back(s[i++]);
    }
  }
  return json::Value(std::move(out));
}

Result<ScriptStep, std::string> parse_json_step(std::string_view text) {
  auto value = json::parse_text(text);
  if (!value) return fail(value.error().message());
  return parse_script_step_value(*value);
}

bool is_command_end(char c) { return c == ' ' || c == '\t' || c == '='; }

}  // namespace

Result<ScriptStep, std::string> parse_script_step_value(const json::Value& value) {
  const json::Value* command = value.find("command");
  const std::string* id = command ? command->as_string() : nullptr;
  if (!value.is_object() || !id || id->empty()) return fail(std::string("missing `command`"));
  // A step holds its command and its parameters and nothing else: a
  // misspelt "parms" would otherwise run the command with its defaults.
  for (const json::Member& m : *value.as_object())
    if (m.key != "command" && m.key != "params") return fail(fmt::format("unknown key `{}` (command, params)", m.key));
  const json::Value* params = value.find("params");
  // Missing and null parameters both mean an empty object; any other type but an object is refused
  // below.
  if (!params || params->is_null()) return ScriptStep{*id, json::Value::empty_object()};
  if (!params->is_object()) return fail(std::string("`params` must be an object"));
  return ScriptStep{*id, *params};
}

namespace {

// A script given as a JSON array: each element a step, the first that is
// not one refused by its index.
Result<Script, std::string> parse_script_array_steps(const json::Array& elements) {
  // Steps are counted from 0, as in the run's own failure index and in `$0` references.
  Script script;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    auto step = parse_script_step_value(elements[i]);
    if (!step) return fail(fmt::format("step {}: {}", i, step.error()));
    script.push_back(std::move(*step));
  }
  return script;
}

}  // namespace

Result<Script, std::string> parse_script_steps(std::string_view text) {
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Byte order marks are removed before this, since one left in front would hide the "[" test
  // below and have an array read as lines.
  text = trim_white_space(text);
  Script script;
  if (!text.empty() && text.front() == '[') {
    auto value = json::parse_text(text);
    if (!value) return fail("script: " + value.error().message());
    const json::Array* elements = value->as_array();
    if (!elements) return script;
    return parse_script_array_steps(*elements);
  }
  std::size_t line_number = 0;
  std::size_t start = 0;
  // An empty text passes through once as an empty line and gives an empty script. The loop ends
  // because `start` is set one past the line's end: 5 bytes without a newline give end 5 and start
  // 6.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim_white_space(text.substr(start, end - start));
    // Counted from 1 and ahead of the skips below, so blank and comment lines count too.
    ++line_number;
    start = end + 1;
    if (line.empty() || line.front() == '#' || line.substr(0, 2) == "//") continue;
    if (line.front() == '{') {
      auto step = parse_json_step(line);
      if (!step) return fail(fmt::format("line {}: {}", line_number, step.error()));
      script.push_back(std::move(*step));
      continue;
    }
    // The short form is a command, then separators, then JSON: from `name = {"n": 2}` the command
    // is "name" and the parameters are the object. The separators may be spaces, tabs or equals
    // signs in any number, and a line with nothing after the command gets an empty object.
    std::size_t id_end = 0;
    while (id_end < line.size() && !is_command_end(line[id_end])) ++id_end;
    std::string_view rest = line.substr(id_end);
    while (!rest.empty() && is_command_end(rest.front())) rest.remove_prefix(1);
    rest = trim_white_space(rest);
    ScriptStep step{std::string(line.substr(0, id_end)), json::Value::empty_object()};
    if (!rest.empty()) {
      auto value = json::parse_text(rest);
      if (!value) return fail(fmt::format("line {}: {}", line_number, value.error().message()));
      step.params = std::move(*value);
    }
    script.push_back(std::move(step));
  }
  return script;
}

// Takes the reference without its dollar sign or braces. The head picks a step, and each dotted
// segment after it goes one level deeper into that step's result.
Result<json::Value, std::string> resolve_reference_path(std::string_view reference,
                                                        const std::vector<json::Value>& results) {
  std::size_t dot = reference.find('.');
  std::string_view head = reference.substr(0, dot);
  std::size_t count = results.size();
  std::size_t index = 0;
  if (head == "last") {
    if (count == 0) return fail(std::string("`$last` before any step"));
    index = count - 1;
  } else {
    std::optional<std::uint64_t> n = parse_index(head);
    if (!n) return fail(fmt::format("bad reference `${}`", reference));
    // Only finished steps can be named: with two results, 0 and 1 work and 2 fails, which also
    // stops a step from referring to itself or to a later one.
    if (*n >= count) return fail(fmt::format("`${}`: step {} hasn't run (only {} have)", reference, *n, count));
    index = static_cast<std::size_t>(*n);
  }
  json::Value value = results[index];
  if (dot == std::string_view::npos) return value;
  std::string_view path = reference.substr(dot + 1);
  while (true) {
    std::size_t next = path.find('.');
    std::string_view segment = path.substr(0, next);
    const json::Value* found = nullptr;
    // The value reached so far decides how a segment is read: digits are a key in an object and an
    // index in an array. With {"items": [{"id": 7}]} from step 0, "0.items.0.id" goes through
    // object, array and object to 7.
    if (value.is_object()) {
      found = value.find(segment);
    } else if (const json::Array* a = value.as_array()) {
      if (std::optional<std::uint64_t> i = parse_index(segment); i && *i < a->size()) found = &(*a)[*i];
    }
    if (!found)
      return fail(fmt::format("`${}`: no `{}` in {}", reference, segment, clipped_value_text(value)));
    // `found` points into `value`, so the inner value is copied out before the assignment replaces
    // what holds it.
    json::Value inner = *found;
    value = std::move(inner);
    if (next == std::string_view::npos) break;
    path = path.substr(next + 1);
  }
  return value;
}

namespace {

// An object's entries in key order, each value resolved; the first that
// fails ends it with its message.
Result<json::Value, std::string> resolve_script_object_entries(const json::Object& object,
                                                               const std::vector<json::Value>& results) {
  // Only values are resolved; a key containing a dollar sign stays as written.
  json::Object out;
  for (const auto& m : object) {
    auto r = resolve_script_references(m.value, results);
    if (!r) return r;
    out.set(m.key, std::move(*r));
  }
  return json::Value(std::move(out));
}

}  // namespace

Result<json::Value, std::string> resolve_script_references(const json::Value& value,
                                                           const std::vector<json::Value>& results) {
  // Strings are where references live. Arrays and objects are walked at any depth, and numbers,
  // booleans and null come back unchanged.
  if (const std::string* s = value.as_string()) return resolve_string(*s, results);
  if (const json::Array* a = value.as_array()) {
    json::Array out;
    out.reserve(a->size());
    for (const auto& e : *a) {
      auto r = resolve_script_references(e, results);
      if (!r) return r;
      out.push_back(std::move(*r));
    }
    return json::Value(std::move(out));
  }
  if (const json::Object* o = value.as_object()) return resolve_script_object_entries(*o, results);
  return value;
}

// Stops at the first step whose references or command fail, keeping the results so far. Nothing is
// undone here; that is left to the caller.
ScriptReport run_script_steps(Engine& engine, const Script& script) {
  ScriptReport report;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const ScriptStep& step = script[i];
    auto params = resolve_script_references(step.params, report.results);
    if (!params) {
      report.failure = ScriptFailure{i, step.command, params.error()};
      break;
    }
    CommandResult result = execute_command(engine, step.command, *params);
    if (!result) {
      report.failure = ScriptFailure{i, step.command, result.error().display()};
      break;
    }
    report.results.push_back(std::move(*result));
  }
  return report;
}

json::Value serialize_script_report(const ScriptReport& report) {
  json::Value out = json::Value::object({
      {"completed", static_cast<std::uint64_t>(report.results.size())},
      {"results", json::Value(json::Array(report.results.begin(), report.results.end()))},
  });
  // The failure keys are present only after a failure, and failedIndex then equals `completed`.
  if (report.failure) {
    out.set("failedIndex", static_cast<std::uint64_t>(report.failure->index));
    out.set("failedCommand", report.failure->command);
    out.set("error", report.failure->error);
  }
  return out;
}

CommandResult cmd_script_run(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "script.run";
  const std::optional<std::string_view> text = params.text("text");
  if (!text) return fail(invalid_params_error(kId, "`text` required"));
  auto script = parse_script_steps(*text);
  if (!script) return fail(invalid_params_error_owned(kId, std::move(script.error())));

  // What the active slot looked like before the script, to cut back to
  // (success) or to put back (failure).
  struct Snapshot {
    std::uint64_t uid;
    DocumentRef document;
    SelectionState selection;
    UndoList undo_list;
    UndoList redo_list;
    std::uint64_t undo_limit;
  };
  // Stays empty when no document is active, in which case nothing is cut or put back afterwards.
  std::optional<Snapshot> snap;
  if (const DocumentSlot* slot = active_slot(engine))
    snap = Snapshot{slot->uid, slot->document, slot->selection, slot->undo_list, slot->redo_list, slot->undo_limit};

  ScriptReport report = run_script_steps(engine, *script);

  // Looked up again because the steps may have changed which slot is active. The uid test keeps
  // the snapshot from being laid over a different document.
  DocumentSlot* slot = active_slot(engine);
  if (snap && slot && slot->uid == snap->uid) {
    if (!report.failure) {
      // The steps' own undo entries go; execute records one for the script.
      cut_history(slot->undo_list, snap->undo_list.size());
    } else {
      slot->document = std::move(snap->document);
      slot->selection = std::move(snap->selection);
      slot->undo_list = std::move(snap->undo_list);
      slot->redo_list = std::move(snap->redo_list);
      slot->undo_limit = snap->undo_limit;
      // The generation moves forward even though the old state returns, so a reader comparing it
      // with an earlier number sees that the slot changed.
      slot->generation = saturating_add(slot->generation, 1);
    }
  }
  if (report.failure)
    return fail(invalid_params_error_owned(kId, fmt::format("step {} ({}): {}", report.failure->index,
                                                            report.failure->command, report.failure->error)));
  return json::Value::object({
      {"results", json::Value(json::Array(std::move(report.results)))},
      {"steps", static_cast<std::uint64_t>(script->size())},
  });
}

}  // namespace qw::engine
