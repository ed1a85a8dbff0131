// The calls of the MCP tools: argument checks, the requests each tool makes
// on the back end, and the shaping of the answers as tool results.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "json_text.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/script.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::mcp {
namespace {

using Outcome = Result<ToolResult, std::string>;

std::string pretty(const json::Value& value) { return json_text(value, json::Style::pretty); }
std::string compact(const json::Value& value) { return json_text(value, json::Style::compact); }

std::string unicode_lower(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

Result<std::string, std::string> string_argument(const json::Object& args, std::string_view key) {
  const json::Value* value = args.find(key);
  if (value && value->is_string() && !value->as_string()->empty()) return *value->as_string();
  return fail(fmt::format("missing string argument `{}`", key));
}

Result<json::Value, std::string> command_params(const json::Value* params) {
  if (!params || params->is_null()) return json::Value::empty_object();
  if (params->is_object()) return *params;
  return fail(std::string("`params` must be an object"));
}

json::Value pick_arguments(const json::Object& args, std::initializer_list<std::string_view> keys) {
  json::Value out = json::Value::empty_object();
  for (std::string_view key : keys)
    if (const json::Value* value = args.find(key); value && !value->is_null()) out.set(std::string(key), *value);
  return out;
}

// As `pick_arguments`, with `page` copied whenever the key is there, null
// included.
json::Value page_params(const json::Object& args, std::initializer_list<std::string_view> keys) {
  json::Value out = pick_arguments(args, keys);
  if (const json::Value* page = args.find("page")) out.set("page", *page);
  return out;
}

Result<void, std::string> require_desktop(EngineBackend& backend, std::string_view name) {
  if (backend.is_connected()) return {};
  return fail(fmt::format("`{}` is not available headless; {}", name, kDesktopAppHint));
}

Outcome answer_as_text(Answer answer) {
  if (!answer) return fail(answer.error());
  return text_result(*answer);
}

// What the catalogue's schema of `tool` says of one argument's value: a
// refusal naming it when the value has another type than the property's,
// is a choice the property does not list or an integer below its minimum.
std::optional<std::string> wrong_argument_value(std::string_view key, const json::Value& property,
                                                const json::Value& value) {
  auto fits = [&](std::string_view type) {
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_bool();
    if (type == "integer") return value.is_integer();
    if (type == "number") return value.is_number();
    if (type == "array") return value.is_array();
    if (type == "object") return value.is_object();
    return true;
  };
  auto words = [](std::string_view type) -> std::string_view {
    if (type == "string") return "a string";
    if (type == "boolean") return "true or false";
    if (type == "integer") return "an integer";
    if (type == "number") return "a number";
    if (type == "array") return "an array";
    if (type == "object") return "an object";
    return "a value";
  };
  if (std::optional<std::string_view> type = property["type"].get_string()) {
    if (!fits(*type)) return fmt::format("`{}` must be {}", key, words(*type));
  } else if (const json::Array* any = property["anyOf"].as_array()) {
    std::vector<std::string_view> types;
    for (const json::Value& option : *any)
      if (std::optional<std::string_view> t = option["type"].get_string()) types.push_back(*t);
    if (!types.empty() && std::none_of(types.begin(), types.end(), fits)) {
      std::string list;
      for (std::size_t i = 0; i < types.size(); ++i)
        list += fmt::format("{}{}", i == 0 ? "" : " or ", words(types[i]));
      return fmt::format("`{}` must be {}", key, list);
    }
  }
  if (const json::Array* choices = property["enum"].as_array(); choices && value.is_string()) {
    if (std::none_of(choices->begin(), choices->end(), [&](const json::Value& c) { return c == value; })) {
      std::string list;
      for (const json::Value& c : *choices) list += fmt::format("{}{}", list.empty() ? "" : ", ", c.get_string().value_or(""));
      return fmt::format("unknown {} `{}` ({})", key, *value.as_string(), list);
    }
  }
  if (std::optional<double> minimum = property["minimum"].get_f64(); minimum && value.is_number())
    if (*value.get_f64() < *minimum) return fmt::format("`{}` must be at least {}", key, *minimum);
  return std::nullopt;
}

// "unknown argument `region` (it takes path, focus)".
std::string unknown_argument(std::string_view key, const json::Object& properties) {
  std::string names;
  for (const json::Member& p : properties) names += fmt::format("{}{}", names.empty() ? "" : ", ", p.key);
  // Written as in JSON, less its quotes, so that the message stays on one line.
  auto quoted = json::to_compact(json::Value(std::string(key)));
  std::string shown = quoted && quoted->size() >= 2 ? quoted->substr(1, quoted->size() - 2) : std::string(key);
  return fmt::format("unknown argument `{}` ({})", shown, names.empty() ? std::string("it takes none") : "it takes " + names);
}

// The arguments of a call held against the tool's schema in the catalogue,
// before the tool does anything: read leniently, `screenshot {"path": 7}`
// took an inline screenshot and `list_commands {"filter": 5}` listed every
// command. JSON null counts as left out.
std::optional<std::string> wrong_argument(std::string_view tool, const json::Object& args) {
  static const json::Array catalogue = build_tool_list();
  const json::Value* properties = nullptr;
  for (const json::Value& entry : catalogue)
    if (entry["name"].get_string() == std::optional<std::string_view>(tool))
      properties = entry["inputSchema"].find("properties");
  if (!properties || !properties->is_object()) return std::nullopt;
  // The story tools say more of a story or frame that is no id themselves.
  const bool names_story = tool == "get_story" || tool == "set_story_text";
  for (const json::Member& m : args) {
    const json::Value* property = properties->find(m.key);
    // A name the tool does not take is refused, as a wrong type is: read
    // leniently, `screenshot {"region": …}` took the whole window. ui_set
    // sends its arguments whole to the program, which refuses by name a
    // setting it does not have.
    if (!property && tool == "ui_set") continue;
    if (!property) return unknown_argument(m.key, *properties->as_object());
    if (m.value.is_null() || (names_story && (m.key == "story" || m.key == "frame"))) continue;
    if (std::optional<std::string> wrong = wrong_argument_value(m.key, *property, m.value)) return wrong;
  }
  return std::nullopt;
}

// ---- tools with their own logic ----

// One engine command, its answer followed by one text item per parameter
// the command ignored, so that a mistyped name does not pass without a
// word (also when the command fails, as the name may be why).
Outcome execute_tool(EngineBackend& backend, const std::string& command, json::Value params) {
  auto [answer, warnings] = run_engine_command_checked(backend, command, std::move(params));
  if (!answer && warnings.empty()) return fail(answer.error());
  ToolResult result;
  if (answer) {
    result = text_result(*answer);
  } else {
    result.content.push_back(
        json::Value::object({{"type", "text"}, {"text", fmt::format("execute: {}", answer.error())}}));
    result.is_error = true;
  }
  for (const std::string& warning : warnings)
    result.content.push_back(json::Value::object({{"type", "text"}, {"text", "warning: " + warning}}));
  return result;
}

Outcome batch_tool(EngineBackend& backend, const json::Object& args) {
  const json::Value* commands = args.find("commands");
  const json::Value* script = args.find("script");
  std::string text;
  if (commands && commands->is_array() && !commands->as_array()->empty())
    text = compact(*commands);  // one parser for both sources
  else if (script && script->is_string())
    text = *script->as_string();
  else
    return fail(std::string("give a non-empty `commands` array or `script` text"));
  auto steps = engine::parse_script_steps(text);
  if (!steps) return fail(steps.error());
  if (steps->empty()) return fail(std::string("the script has no steps"));
  // Each step's warnings as `execute` gives them, after the report: a
  // mistyped name in a step passes no more quietly than in one command.
  std::vector<std::string> warnings;
  BatchOutcome report = run_batch_steps(backend, *steps, [&](std::size_t step, const std::string& warning) {
    warnings.push_back(fmt::format("warning: step {}: {}", step, warning));
  });
  ToolResult result = text_result(engine::serialize_script_report(report));
  result.is_error = report.failure.has_value();
  for (const std::string& warning : warnings)
    result.content.push_back(json::Value::object({{"type", "text"}, {"text", warning}}));
  return result;
}

Outcome list_commands_tool(EngineBackend& backend, const json::Object& args) {
  auto answer = backend.request("engine.commands", json::Value::empty_object());
  if (!answer) return fail(answer.error());
  std::optional<std::string> filter;
  if (const json::Value* f = args.find("filter"); f && f->is_string()) {
    std::string lower = unicode_lower(*f->as_string());
    if (!lower.empty()) filter = std::move(lower);
  }
  const json::Value* enabled = args.find("enabledOnly");
  bool enabled_only = enabled && enabled->get_bool() == true;
  if (json::Array* records = answer->as_array()) {
    json::Array kept = filter_command_records(std::move(*records), enabled_only, filter);
    std::size_t count = kept.size();
    return text_result(json::Value::object({{"count", count}, {"commands", json::Value(std::move(kept))}}));
  }
  return text_result(json::Value::object({{"count", 0}, {"commands", std::move(*answer)}}));
}

// The `story` and `frame` arguments that name a story, null ones left out.
// Any other value is refused: read as absent, it would stand for the
// selection's story, and set_story_text would replace that one's text.
Result<json::Value, std::string> story_target_arguments(const json::Object& args) {
  json::Value out = json::Value::empty_object();
  for (std::string_view key : {"story", "frame"}) {
    const json::Value* value = args.find(key);
    if (!value || value->is_null()) continue;
    if (!value->is_u64())
      return fail(fmt::format("`{}` must be an id (a non-negative integer), not {}", key, compact(*value)));
    out.set(std::string(key), *value);
  }
  return out;
}

Result<json::Value, std::string> resolve_story_id(EngineBackend& backend, const json::Object& args) {
  auto target = story_target_arguments(args);
  if (!target) return fail(target.error());
  if (const json::Value* story = target->find("story")) return *story;
  auto found = run_command_via_backend(backend, "story.get", std::move(*target));
  if (!found) return fail(found.error());
  if (const json::Value* id = found->find("id")) return *id;
  return fail(std::string("no story found (give `story` or a text `frame`)"));
}

Outcome set_story_text_tool(EngineBackend& backend, const json::Object& args) {
  const json::Value* text = args.find("text");
  if (!text || !text->is_string()) return fail(std::string("missing string argument `text`"));
  auto story = resolve_story_id(backend, args);
  if (!story) return fail(story.error());
  auto set = run_command_via_backend(backend, "story.setText", json::Value::object({{"story", *story}, {"text", *text}}));
  if (!set) return fail(set.error());
  return answer_as_text(run_command_via_backend(backend, "story.get", json::Value::object({{"story", *story}})));
}

// The menu tables as the program holds them, then each menu and entry
// with the words it shows and, while it is drawn, its place in window
// points ([x, y, width, height]), to be clicked.
Outcome menu_list_tool(EngineBackend& backend) {
  Answer table = backend.request("ui.menu.list", json::Value::empty_object());
  if (!table) return fail(table.error());
  ToolResult result = text_result(*table);
  if (Answer labelled = backend.request("ui.menu.list", json::Value::object({{"labels", true}})); labelled)
    result.content.push_back(json::Value::object({{"type", "text"}, {"text", pretty(*labelled)}}));
  return result;
}

Outcome pointer_tool(EngineBackend& backend, const json::Object& args) {
  const json::Value* events = args.find("events");
  if (!events || !events->is_array() || events->as_array()->empty())
    return fail(std::string("`events` must be a non-empty array"));
  static constexpr std::string_view kKinds[] = {"down", "drag", "up", "move", "doubleclick", "dblclick"};
  const json::Array& list = *events->as_array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string_view kind = list[i]["kind"].get_string().value_or("");
    bool known = false;
    for (std::string_view k : kKinds) known = known || (list[i].is_object() && k == kind);
    if (!known) return fail(fmt::format("event {}: unknown kind `{}` (down, drag, up, move, doubleclick)", i, kind));
    if (!list[i]["x"].is_number() || !list[i]["y"].is_number())
      return fail(fmt::format("event {}: numeric `x` and `y` required", i));
  }
  if (const json::Value* tool = args.find("tool"); tool && tool->is_string()) {
    auto selected = backend.request("ui.tool.select", json::Value::object({{"tool", *tool}}));
    if (!selected) return fail(selected.error());
  }
  return answer_as_text(backend.request("ui.pointer", pick_arguments(args, {"events", "mods"})));
}

// The refusal of a `scale` that is no number within what the drawing takes.
std::optional<std::string> scale_fault(const json::Object& args) {
  const json::Value* scale = args.find("scale");
  if (!scale || scale->is_null()) return std::nullopt;
  const std::optional<double> n = scale->is_number() ? scale->get_f64() : std::nullopt;
  if (n && *n >= kMinPictureScale && *n <= kMaxPictureScale) return std::nullopt;
  return fmt::format("`scale` must be from {} to {} pixels per point, not {}", kMinPictureScale, kMaxPictureScale,
                     json::to_compact(*scale).value_or("?"));
}

Outcome render_page_tool(EngineBackend& backend, const json::Object& args) {
  if (std::optional<std::string> fault = scale_fault(args)) return fail(std::move(*fault));
  auto answer = backend.request("ui.render", page_params(args, {"page", "scale", "bleed"}));
  if (!answer) return fail(answer.error());
  std::optional<std::string_view> png = (*answer)["pngBase64"].get_string();
  if (!answer->is_object() || !png) return fail(std::string("renderer returned no image"));
  const json::Value* path = args.find("path");
  if (path && path->is_string()) {
    engine::Bytes bytes = engine::decode_base64(*png);
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto written = backend.write_file(*path->as_string(), data); !written) return fail(written.error());
  }
  json::Value info = json::Value::object({{"width", (*answer)["width"]},
                                          {"height", (*answer)["height"]},
                                          {"path", path && path->is_string() ? *path : json::Value()}});
  return image_result(std::string(*png), info);
}

// A private folder for the temporary screenshot, so that no other user can
// plant or read a file at a name known in advance.
class PrivateTempFolder {
 public:
  static Result<PrivateTempFolder, std::string> make() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "quirewright-mcp-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return fail(fmt::format("cannot make a temporary folder: {}", std::strerror(errno)));
    return PrivateTempFolder(pattern);
  }
  PrivateTempFolder(PrivateTempFolder&& other) noexcept : folder_(std::move(other.folder_)) { other.folder_.clear(); }
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  ~PrivateTempFolder() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& path() const { return folder_; }

 private:
  explicit PrivateTempFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
};

Outcome screenshot_tool(EngineBackend& backend, const json::Object& args) {
  const json::Value* given = args.find("path");
  if (!given || !given->is_string()) {
    // No file asked for: the program sends the picture in its reply, as it
    // may write only inside its own folder and this server cannot choose
    // one there.
    auto answer = backend.request("ui.screenshot", json::Value::object({{"inline", true}}));
    if (!answer) return fail(answer.error());
    const json::Value* png = answer->is_object() ? answer->find("png") : nullptr;
    if (!png || !png->is_string()) return fail("the program sent no picture");
    json::Value info = json::Value::object(
        {{"width", (*answer)["width"]}, {"height", (*answer)["height"]}, {"path", json::Value()}});
    return image_result(*png->as_string(), info);
  }
  const std::string path = *given->as_string();
  // The desktop program writes the picture, checking the path against its
  // own roots (its refusal names the root that refused), and sends it in
  // its reply too: a check here as well, against this server's roots, left
  // no path that passed both.
  auto answer = backend.request("ui.screenshot", json::Value::object({{"inline", true}, {"path", path}}));
  if (!answer) return fail(answer.error());
  const json::Value* png = answer->is_object() ? answer->find("png") : nullptr;
  if (!png || !png->is_string()) return fail("the program sent no picture");
  json::Value info = json::Value::object(
      {{"width", (*answer)["width"]}, {"height", (*answer)["height"]}, {"path", json::Value(path)}});
  return image_result(*png->as_string(), info);
}

}  // namespace

ToolResult text_result(const json::Value& value) {
  ToolResult result;
  result.content.push_back(json::Value::object({{"type", "text"}, {"text", pretty(value)}}));
  return result;
}

ToolResult image_result(std::string base64_png, const json::Value& info) {
  ToolResult result;
  result.content.push_back(
      json::Value::object({{"type", "image"}, {"data", std::move(base64_png)}, {"mimeType", "image/png"}}));
  result.content.push_back(json::Value::object({{"type", "text"}, {"text", compact(info)}}));
  return result;
}

json::Value tool_result_to_json(const ToolResult& result) {
  return json::Value::object({{"content", json::Value(result.content)}, {"isError", result.is_error}});
}

Answer run_command_via_backend(EngineBackend& backend, std::string_view id, json::Value params) {
  return backend.request("engine.execute", json::Value::object({{"command", id}, {"params", std::move(params)}}));
}

CheckedAnswer run_engine_command_checked(EngineBackend& backend, std::string_view id, json::Value params) {
  const engine::CommandTable& table = commands::get_command_table();
  CheckedAnswer out;
  if (backend.is_connected()) {
    // The program that runs the command knows what it read: it is asked
    // for the warnings, where this server's own table warned about the
    // attributes type.char takes at its top level though they were applied.
    out.answer = backend.request("engine.execute", json::Value::object({{"checkParameters", true},
                                                                         {"command", id},
                                                                         {"params", std::move(params)}}));
    out.warnings = backend.last_reply_warnings();
    return out;
  }
  engine::ParameterCheck check(table, id, params);
  out.answer = run_command_via_backend(backend, id, std::move(params));
  out.warnings = check.warnings(out.answer.has_value());
  return out;
}

BatchOutcome run_batch_steps(EngineBackend& backend, const engine::Script& steps, const StepWarnings& warn) {
  BatchOutcome report;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const engine::ScriptStep& step = steps[i];
    auto params = engine::resolve_script_references(step.params, report.results);
    if (!params) {
      report.failure = engine::ScriptFailure{i, step.command, params.error()};
      break;
    }
    Answer result;
    if (warn) {
      CheckedAnswer checked = run_engine_command_checked(backend, step.command, std::move(*params));
      for (const std::string& warning : checked.warnings) warn(i, warning);
      result = std::move(checked.answer);
    } else {
      result = run_command_via_backend(backend, step.command, std::move(*params));
    }
    if (!result) {
      report.failure = engine::ScriptFailure{i, step.command, result.error()};
      break;
    }
    report.results.push_back(std::move(*result));
  }
  return report;
}

json::Array filter_command_records(json::Array records, bool enabled_only, const std::optional<std::string>& filter) {
  json::Array kept;
  for (json::Value& record : records) {
    if (enabled_only && record.is_object() && record["enabled"].get_bool() == false) continue;
    if (filter) {
      // The path's names joined by single spaces, an empty name too.
      std::string menu;
      bool first = true;
      if (const json::Array* parts = record["menu"].as_array()) {
        for (const json::Value& part : *parts) {
          if (!part.is_string()) continue;
          if (!first) menu += ' ';
          first = false;
          menu += *part.as_string();
        }
      }
      auto contains = [&](std::string_view text) { return unicode_lower(text).find(*filter) != std::string::npos; };
      bool match = contains(record["id"].get_string().value_or("")) ||
                   contains(record["label"].get_string().value_or("")) || contains(menu);
      if (!match) continue;
    }
    kept.push_back(std::move(record));
  }
  return kept;
}

Result<ToolResult, std::string> dispatch_tool(EngineBackend& backend, std::string_view name, const json::Object& args) {
  static constexpr std::string_view kDesktopOnlyTools[] = {"screenshot", "click",          "drag",
                                                          "menu_list",  "ui_inspect",     "ui_set",
                                                          "dialog_set", "dialog_confirm", "dialog_cancel"};
  for (std::string_view desktop : kDesktopOnlyTools)
    if (name == desktop)
      if (auto ok = require_desktop(backend, name); !ok) return fail(ok.error());

  if (std::optional<std::string> wrong = wrong_argument(name, args)) return fail(std::move(*wrong));

  const json::Value empty = json::Value::empty_object();
  if (name == "list_commands") return list_commands_tool(backend, args);
  if (name == "execute") {
    auto command = string_argument(args, "command");
    if (!command) return fail(command.error());
    auto params = command_params(args.find("params"));
    if (!params) return fail(params.error());
    return execute_tool(backend, *command, std::move(*params));
  }
  if (name == "batch") return batch_tool(backend, args);
  if (name == "inspect_document") return answer_as_text(backend.request("document.inspect", empty));
  if (name == "get_story") {
    auto target = story_target_arguments(args);
    if (!target) return fail(target.error());
    return answer_as_text(run_command_via_backend(backend, "story.get", std::move(*target)));
  }
  if (name == "set_story_text") return set_story_text_tool(backend, args);
  if (name == "new_document") {
    const json::Value* sample = args.find("sample");
    if (sample && sample->get_bool() == true) return answer_as_text(run_command_via_backend(backend, "file.newSample", empty));
    json::Object rest = args;
    rest.erase("sample");
    return answer_as_text(run_command_via_backend(backend, "file.new", json::Value(std::move(rest))));
  }
  if (name == "open_document") {
    auto path = string_argument(args, "path");
    if (!path) return fail(path.error());
    return answer_as_text(backend.request("app.open", json::Value::object({{"path", *path}})));
  }
  if (name == "save_document") return answer_as_text(run_command_via_backend(backend, "file.save", pick_arguments(args, {"path"})));
  if (name == "place_image") {
    if (!args.contains("path") && !args.contains("base64")) return fail(std::string("give `path` or `base64`"));
    return answer_as_text(run_command_via_backend(
        backend, "file.place", pick_arguments(args, {"path", "base64", "name", "frame", "spread", "x", "y", "width"})));
  }
  if (name == "render_page") return render_page_tool(backend, args);
  if (name == "export_png") {
    auto path = string_argument(args, "path");
    if (!path) return fail(path.error());
    if (std::optional<std::string> fault = scale_fault(args)) return fail(std::move(*fault));
    // The program that writes the file checks the path against its own
    // roots, and its refusal names the root that refused: connected, that
    // is the desktop program alone (a check here as well, against this
    // server's roots, left no path that passed both).
    return answer_as_text(backend.request("app.export", page_params(args, {"path", "page", "scale"})));
  }
  if (name == "screenshot") return screenshot_tool(backend, args);
  if (name == "select_tool") {
    auto tool = string_argument(args, "tool");
    if (!tool) return fail(tool.error());
    return answer_as_text(backend.request("ui.tool.select", json::Value::object({{"tool", *tool}})));
  }
  if (name == "pointer") return pointer_tool(backend, args);
  if (name == "key") {
    auto key = string_argument(args, "key");
    if (!key) return fail(key.error());
    return answer_as_text(backend.request("ui.key", pick_arguments(args, {"key", "shift", "alt", "cmd", "ctrl"})));
  }
  if (name == "type_text") {
    auto text = string_argument(args, "text");
    if (!text) return fail(text.error());
    return answer_as_text(backend.request("ui.text", json::Value::object({{"text", *text}})));
  }
  if (name == "click" || name == "drag") {
    return answer_as_text(backend.request(
        name == "click" ? "ui.click" : "ui.drag",
        pick_arguments(args, {"x", "y", "toX", "toY", "steps", "button", "count", "shift", "alt", "cmd", "ctrl"})));
  }
  if (name == "menu_list") return menu_list_tool(backend);
  if (name == "ui_inspect") return answer_as_text(backend.request("ui.inspect", empty));
  if (name == "ui_set") return answer_as_text(backend.request("ui.set", json::Value(args)));
  if (name == "dialog_set") {
    auto field = string_argument(args, "field");
    if (!field) return fail(field.error());
    const json::Value* value = args.find("value");
    return answer_as_text(backend.request(
        "ui.dialog.set", json::Value::object({{"field", *field}, {"value", value ? *value : json::Value()}})));
  }
  if (name == "dialog_confirm") return answer_as_text(backend.request("ui.dialog.confirm", empty));
  if (name == "dialog_cancel") return answer_as_text(backend.request("ui.dialog.cancel", empty));
  return fail(fmt::format("unknown tool `{}` (see tools/list)", name));
}

ToolResult call_tool(EngineBackend& backend, std::string_view name, const json::Value& arguments) {
  json::Object args;
  if (const json::Object* object = arguments.as_object()) {
    args = *object;
  } else if (!arguments.is_null()) {
    ToolResult refused;
    refused.content.push_back(json::Value::object({{"type", "text"}, {"text", "tool arguments must be a JSON object"}}));
    refused.is_error = true;
    return refused;
  }
  auto result = dispatch_tool(backend, name, args);
  if (result) return std::move(*result);
  ToolResult failed;
  failed.content.push_back(
      json::Value::object({{"type", "text"}, {"text", fmt::format("{}: {}", name, result.error())}}));
  failed.is_error = true;
  return failed;
}

}  // namespace qw::mcp
