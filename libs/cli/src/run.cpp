/*
 * Carries out a list of options from left to right on one engine, so each option acts on the
 * document and settings left by those before it. Two checks read the whole list first, so a
 * misplaced export option or a refused export name ends the call before a document is opened or a
 * file written. After that, one state object carries the engine, the page, scale and PDF settings
 * and the earlier command results from option to option. Commands print their results as JSON
 * lines on standard output, while reports and warnings go to the error stream. The first failure
 * ends the run, and files written before it remain.
 */
#include "qw/cli/run.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engines.hpp"
#include "qw/cli/export.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/script.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::cli {
namespace {

// The three walks over the arguments share this list to step over values. An option missing from
// it would have its value read as an option; in `--cmd --export` the second word is a value.
bool takes_value(std::string_view arg) {
  return arg == "--in" || arg == "--cmd" || arg == "--export" || arg == "--all-pages" || arg == "--page" ||
         arg == "--scale" || arg == "--pdf-options";
}

// Lives for one call of the sub-command. Page, scale and PDF options hold for every later export
// until they are given again; an export does not reset them.
struct RunState {
  engine::Engine engine = new_engine();
  json::Value pdf_options = json::Value::empty_object();
  std::uint64_t page = 0;
  double scale = 1.0;
  // Holds one entry for each `--cmd` that succeeded, in order, null results included, for later
  // steps to refer to.
  std::vector<json::Value> results;
  bool document_opened = false;
  // What the open said of the document (a linked file not found, an
  // overset frame): an export that finds the same is not made to say it
  // again. An export's own warnings are said with each export, as each
  // leaves out what it leaves out.
  std::set<std::string> said_on_open;
};

// Runs one engine command and turns its error into the text shown to the user; the result is moved
// out, not copied.
Result<json::Value, std::string> execute(RunState& state, std::string_view id, const json::Value& params) {
  engine::CommandResult result = engine::execute_command(state.engine, id, params);
  if (!result) return fail(engine::format_command_error(result.error()));
  return std::move(*result);
}

// "warning: {}" for each element of the result's "warnings" that the open
// has not said; the open's own are kept as said.
void print_warnings(Console& console, RunState& state, const json::Value& result, bool opening = false) {
  // A result without a `warnings` array prints nothing.
  if (const json::Array* warnings = result["warnings"].as_array())
    for (const json::Value& w : *warnings) {
      std::string text(w.get_string().value_or(""));
      // While opening, the insertion both tests and records, so a text repeated by the same or a
      // later open is printed once. An export looks without recording, so two exports with the
      // same warning each print it.
      const bool said = opening ? !state.said_on_open.insert(text).second : state.said_on_open.contains(text);
      if (!said) write_err(console, fmt::format("warning: {}\n", text));
    }
}

// An export whose report line names the bytes written, followed by its
// warnings (what the format could not carry): EPUB, HTML and IDML.
Outcome export_reporting_bytes(Console& console, RunState& state, std::string_view command, const std::string& name) {
  auto r = execute(state, command, json::Value::object({{"path", name}}));
  if (!r) return fail(r.error());
  // Reports go to the error stream, which leaves standard output to the JSON results of `--cmd`.
  write_err(console, fmt::format("wrote {} ({} bytes)\n", name, compact_or_null(r->find("bytes"))));
  print_warnings(console, state, *r);
  return {};
}

// An export whose report line names a count ("pages", "slides") and the
// bytes, followed by its warnings: PDF and PPTX.
Outcome export_reporting_count(Console& console, RunState& state, std::string_view command, const json::Value& params,
                               const std::string& name, std::string_view count_key) {
  auto r = execute(state, command, params);
  if (!r) return fail(r.error());
  // The key doubles as the word in the report: with `pages` a line reads `wrote a.pdf (3 pages,
  // 1200 bytes)`.
  write_err(console, fmt::format("wrote {} ({} {}, {} bytes)\n", name, compact_or_null(r->find(count_key)), count_key,
                                 compact_or_null(r->find("bytes"))));
  print_warnings(console, state, *r);
  return {};
}

constexpr std::string_view kCmdForms =
    "--cmd takes ID, ID=JSON, ID JSON or one script step {\"command\": ID, \"params\": JSON}";

// One step as a script line gives it (a command id, its parameters after
// "=" or white space, or a {"command", "params"} object); the parameters
// may span lines.
Result<engine::ScriptStep, std::string> read_cmd_step(std::string_view value) {
  // A first visible character `{` marks the object form, since the other forms begin with a
  // command id.
  std::size_t first = value.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && value[first] == '{') {
    auto parsed = json::parse(value);
    if (!parsed) return fail(fmt::format("--cmd: {} ({})", parsed.error().message, kCmdForms));
    auto step = engine::parse_script_step_value(*parsed);
    if (!step) return fail(fmt::format("--cmd: {} ({})", step.error(), kCmdForms));
    return step;
  }
  // The id ends at the first `=` or white space: in `file.exportPdf={"path":"a.pdf"}` that is
  // position 14, and what follows it is the JSON. A later `=` inside the JSON does not matter.
  std::size_t end = value.find_first_of("= \t\r\n");
  engine::ScriptStep step{std::string(value.substr(0, end)), json::Value::empty_object()};
  if (end == std::string_view::npos) return step;
  std::string_view text = value.substr(end + 1);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    // An `=` announces parameters, so nothing after it is an error; a trailing space or line feed
    // after the id just means no parameters.
    if (value[end] == '=') return fail(fmt::format("--cmd {}: missing JSON after `=` ({})", step.command, kCmdForms));
    return step;
  }
  auto parsed = json::parse(text);
  if (!parsed) return fail(fmt::format("--cmd {}: {}", step.command, parsed.error().message));
  step.params = std::move(*parsed);
  return step;
}

// Runs one step: reads it, puts earlier results in place of references, runs the command, then
// prints and stores the result.
Outcome run_cmd(Console& console, RunState& state, const std::string& value) {
  if (!state.document_opened) {
    // A command given before any `--in` or `--sample` gets a new document. This result is not
    // stored, so references still count the `--cmd` steps alone.
    if (auto made = execute(state, "file.new", json::Value::empty_object()); !made) return fail(made.error());
    state.document_opened = true;
  }
  auto step = read_cmd_step(value);
  if (!step) return fail(step.error());
  const std::string& id = step->command;
  auto params = engine::resolve_script_references(step->params, state.results);
  if (!params) return fail(fmt::format("--cmd {}: {}", id, params.error()));
  // The check is built on the resolved parameters before the command runs and asked for its
  // warnings afterwards, as these depend on whether it succeeded. They are printed ahead of the
  // error, so a failed command still shows them.
  engine::ParameterCheck check(command_rows(), id, *params);
  auto result = execute(state, id, *params);
  for (const std::string& warning : check.warnings(result.has_value()))
    write_err(console, fmt::format("warning: {}\n", warning));
  if (!result) return fail(result.error());
  // A null result prints no line but is still stored below, so the positions of later results do
  // not shift.
  if (!result->is_null()) {
    auto line = json::to_compact(*result);
    if (!line) return fail(fmt::format("--cmd {}: the result cannot be written: {}", id, line.error().message));
    write_out(console, *line + "\n");
  }
  // Storing comes last because it moves the result away, after the line was made from it.
  state.results.push_back(std::move(*result));
  return {};
}

// Every export but PDF and EPUB: page, scale and PDF options do not apply
// to the document exports here.
Outcome export_by_extension(Console& console, RunState& state, const std::string& name, ExportKind kind,
                            std::uint64_t page, double scale) {
  json::Value params = json::Value::object({{"path", name}});
  switch (kind) {
    case ExportKind::kPptx: return export_reporting_count(console, state, "file.exportPptx", params, name, "slides");
    case ExportKind::kHtml: return export_reporting_bytes(console, state, "file.exportHtml", name);
    case ExportKind::kIdml: return export_reporting_bytes(console, state, "file.exportIdml", name);
    case ExportKind::kNative: {
      auto r = execute(state, "file.saveAs", params);
      if (!r) return fail(r.error());
      write_err(console, fmt::format("saved {}\n", name));
      return {};
    }
    // The kinds left over are pictures, drawn below from a single page.
    default: break;
  }
  auto image = export_page_image(state.engine, name, page, scale, kind == ExportKind::kJpeg);
  if (!image) return fail(image.error());
  write_err(console, fmt::format("wrote {} ({}\u00d7{}, {:.1f} ms, {} glyphs)\n", name, image->width, image->height,
                                 image->millis, image->glyphs));
  return {};
}

Outcome run_export(Console& console, RunState& state, const std::string& name) {
  auto checked = export_kind_of(name);
  if (!checked) return fail(checked.error());
  ExportKind kind = *checked;
  if (kind == ExportKind::kEpub) return export_reporting_bytes(console, state, "file.exportEpub", name);
  if (kind == ExportKind::kPdf) {
    // Works on a copy, so the stored options stay free of a path. The path is set last and
    // replaces one given inside `--pdf-options`.
    json::Value params = state.pdf_options;
    params.set("path", name);
    engine::ParameterCheck check(command_rows(), "file.exportPdf", params);
    auto done = export_reporting_count(console, state, "file.exportPdf", params, name, "pages");
    for (const std::string& warning : check.warnings(done.has_value()))
      write_err(console, fmt::format("warning: --pdf-options: {}\n", warning));
    return done;
  }
  return export_by_extension(console, state, name, kind, state.page, state.scale);
}

Outcome run_all_pages(Console& console, RunState& state, const std::string& folder) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  // Unlike `--cmd`, this does not make a new document; there has to be one already.
  if (!slot || !slot->document) return fail(std::string("no active document"));
  std::error_code ec;
  // A folder that already exists is no error here, and missing parent folders are created too.
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  // As many pages at once as the renderer would take workers for one.
  const std::size_t threads = std::max<std::size_t>(1, render::read_render_thread_count());
  auto done = export_all_page_images(state.engine, folder, state.scale, threads,
                                     [&](const std::string& name, const PageImage& image) {
                                       write_err(console, fmt::format("wrote {} ({}\u00d7{}, {:.1f} ms, {} glyphs)\n",
                                                                      name, image.width, image.height, image.millis,
                                                                      image.glyphs));
                                     });
  if (!done) return fail(done.error());
  return {};
}

}  // namespace

// Returns the first export option that no later export uses. For `--page 2 --export a.png --scale
// 2` the export clears `--page`, and `--scale` is returned.
std::optional<std::string> pending_export_option(Args args) {
  std::optional<std::string> pending;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--page" || arg == "--scale" || arg == "--pdf-options") {
      if (!pending) pending = arg;
    } else if (arg == "--export" || arg == "--all-pages") {
      pending.reset();
    }
    if (takes_value(arg)) ++i;
  }
  return pending;
}

// Looks at every export name before anything runs, so a bad name in the last export does not come
// to light after the earlier files were written.
Outcome check_export_names(Args args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!takes_value(args[i])) continue;
    if (args[i] == "--export" && i + 1 < args.size())
      if (auto kind = export_kind_of(args[i + 1]); !kind) return fail(kind.error());
    // Steps over the value. If the value is missing, the walk just ends here and the main loop
    // reports it.
    ++i;
  }
  return {};
}

// Accepts one leading plus, which `from_chars` would not: `+1.5` gives 1.5, while `++1` and an
// empty text give nothing.
std::optional<double> parse_scale(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to fill the text, so `2x` is refused and not read as 2.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A page drawn at no size, a negative or an unbounded size is no picture.
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

Outcome subcommand_run(Console& console, Args args) {
  if (auto pending = pending_export_option(args))
    return fail(fmt::format(
        "{} has no --export or --all-pages after it; options apply to the exports that follow them, so put it "
        "before its --export",
        *pending));
  if (auto names = check_export_names(args); !names) return names;
  RunState state;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--sample") {
      if (auto r = execute(state, "file.newSample", json::Value::empty_object()); !r) return fail(r.error());
      state.document_opened = true;
      continue;
    }
    // This test comes before the value is taken, so an unknown option in last place is called
    // unknown and not short of a value.
    if (!takes_value(option)) return fail(fmt::format("unknown option {}", option));
    if (i + 1 >= args.size()) return fail(fmt::format("{} needs a value", option));
    const std::string& value = args[++i];
    if (option == "--in") {
      auto r = execute(state, "file.open", json::Value::object({{"path", value}}));
      if (!r) return fail(r.error());
      // What the open could not read (parts missing from a package, linked
      // files not found, font files skipped) is told as an export's
      // warnings are, before anything is exported from what was read.
      print_warnings(console, state, *r, true);
      state.document_opened = true;
    } else if (option == "--cmd") {
      if (auto done = run_cmd(console, state, value); !done) return done;
    } else if (option == "--page") {
      auto page = parse_unsigned(value);
      if (!page) return fail(std::string("bad --page"));
      state.page = *page;
    } else if (option == "--scale") {
      auto scale = parse_scale(value);
      if (!scale) return fail(std::string("bad --scale"));
      state.scale = *scale;
    } else if (option == "--pdf-options") {
      auto parsed = json::parse(value);
      if (!parsed) return fail("--pdf-options: " + parsed.error().message);
      // A JSON null puts the options back to none. An object replaces the earlier options as a
      // whole; the two are not merged.
      if (parsed->is_null())
        state.pdf_options = json::Value::empty_object();
      else if (parsed->is_object())
        state.pdf_options = std::move(*parsed);
      else
        return fail(std::string("--pdf-options: expected a JSON object"));
    } else if (option == "--export") {
      if (auto done = run_export(console, state, value); !done) return done;
    } else {
      // The one option left is `--all-pages`. An option added to `takes_value` needs its own
      // branch above, or its value would be used here as a folder.
      if (auto done = run_all_pages(console, state, value); !done) return done;
    }
  }
  return {};
}

}  // namespace qw::cli
