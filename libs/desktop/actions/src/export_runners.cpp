#include "qw/desktop/actions/export_runners.hpp"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "qw/base/ascii.hpp"
#include "qw/desktop/shell/alerts.hpp"
#include "qw/desktop/shell/background_exports.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/page_render.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/page_refs.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/page_image.hpp"

namespace qw::desktop {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The title default file names are made of.
std::string document_title(const engine::DocumentSlot& slot) {
  if (slot.document && !slot.document->title.empty()) return slot.document->title;
  return engine::get_document_display_name(slot);
}

using PathRunner = std::function<ExportOutcome(AppState&, const json::Value& params, const std::string& path)>;

// The file beside a document's own file that an export of it names
// `default_name` (made of the document's title): the document file's name
// without its extension stands for the title ("Leaflet.quirewright" gives
// "Leaflet.pdf"); none for a document without a file.
std::optional<std::string> beside_document(const engine::DocumentSlot& slot, std::string_view default_name) {
  if (!slot.path) return std::nullopt;
  const std::string& file = *slot.path;
  const std::size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  std::string stem = file.substr(folder.size());
  if (const std::size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  const std::string title = document_title(slot);
  if (!stem.empty() && default_name.starts_with(title)) return folder + stem + std::string(default_name.substr(title.size()));
  return folder + std::string(default_name);
}

// `run` with the "path" parameter, else with the file the save dialog
// chooses. A run without file dialogs exports a document that has a file
// of its own next to it, under the default name; one without a file is
// told why nothing was written.
ExportOutcome to_target(AppState& state, const json::Value& params, std::string_view action,
                        const std::string& default_name, PathRunner run) {
  if (params.is_object())
    if (std::optional<std::string_view> path = params["path"].get_string()) return run(state, params, std::string(*path));
  if (!state.hooks.file_chooser && !state.in_control_request)
    if (const engine::DocumentSlot* slot = active_document_slot(state))
      if (std::optional<std::string> beside = beside_document(*slot, default_name)) return run(state, params, *beside);
  return choose_file_to_save(state, action, default_name,
                             [params, run = std::move(run)](AppState& s, const std::string& path) {
                               return run(s, params, path);
                             });
}

// The parameters less "path", as the command gets them.
json::Value command_params(const json::Value& params) {
  json::Value out = params.is_object() ? params : json::Value::empty_object();
  if (json::Object* o = out.as_object()) o->erase("path");
  return out;
}

// The content a command gave back: its "text" as UTF-8, else its decoded
// "base64".
Bytes content_of(const json::Value& result) {
  if (std::optional<std::string_view> text = result["text"].get_string()) return Bytes(text->begin(), text->end());
  if (std::optional<std::string_view> text = result["base64"].get_string()) return engine::decode_base64(*text);
  return {};
}

// Content that is empty is refused: the command gave nothing to write, and
// an existing target keeps what it holds.
Result<void, std::string> write_content(AppState& state, const std::string& path, const Bytes& bytes) {
  if (bytes.empty()) return fail(std::string("the export produced no content, so nothing was written"));
  if (!state.hooks.write_file_bytes) return fail(std::string("no writer"));
  return state.hooks.write_file_bytes(path, bytes);
}

json::Value member_or_null(const json::Value& result, std::string_view key) {
  const json::Value* v = result.is_object() ? result.find(key) : nullptr;
  return v ? *v : json::Value();
}

std::function<json::Value(const json::Value&, std::size_t)> bytes_and_path(std::string path) {
  return [path = std::move(path)](const json::Value&, std::size_t bytes) {
    return json::Value::object({{"bytes", bytes}, {"path", path}});
  };
}

// The file's name, for the status line.
std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What an export left out, said in the status line after the file's name
// ("Portfolio.pdf: object states of …"): the file is written, and what it
// cannot hold is named as the command's answer names it.
void say_export_warnings(AppState& state, const std::string& path, const json::Value& result) {
  const std::vector<std::string> warnings = answer_warnings(result);
  if (warnings.empty()) return;
  std::string joined;
  for (const std::string& w : warnings) joined += (joined.empty() ? "" : "; ") + w;
  state.last_command_error = file_name_of(path) + ": " + joined;
}

// Runs `command` without a path and writes what it gives to `path`; `reply`
// makes the runner's result from the command's result and the bytes
// written. With exports in the background the command runs on a worker
// over the document's snapshot and the write waits for a later frame: the
// answer now is {"exporting": path}.
ExportOutcome export_through_command(
    AppState& state, const std::string& path, std::string_view command, json::Value args,
    std::function<json::Value(const json::Value& result, std::size_t bytes)> reply) {
  if (!state.exports_in_background) {
    ExportOutcome result = run_command_from_gui(state, command, std::move(args));
    if (!result) return result;
    Bytes bytes = content_of(*result);
    if (auto written = write_content(state, path, bytes); !written) return fail(written.error());
    say_export_warnings(state, path, *result);
    return reply(*result, bytes.size());
  }
  auto worker = std::make_shared<engine::Engine>(export_engine_for(state.engine));
  ExportJob job;
  job.label = fmt::format("Exporting {}\u2026", file_name_of(path));
  job.work = [worker, id = std::string(command), args]() -> Result<ExportContent, std::string> {
    engine::CommandResult result = engine::execute_command(*worker, id, args);
    worker->slots.clear();
    if (!result) return fail(engine::format_command_error(result.error()));
    ExportContent content{std::move(*result), {}};
    content.bytes = content_of(content.result);
    if (json::Object* o = content.result.as_object()) {
      o->erase("base64");
      o->erase("text");
    }
    return content;
  };
  job.finish = [path, id = std::string(command), args, reply = std::move(reply)](
                   AppState& s, ExportContent content) -> ExportOutcome {
    if (s.command_record) s.command_record->push_back(CommandCallRecord{id, args, true, {}});
    if (auto written = write_content(s, path, content.bytes); !written) return fail(written.error());
    say_export_warnings(s, path, content.result);
    return reply(content.result, content.bytes.size());
  };
  start_background_export(state, std::move(job));
  return json::Value::object({{"exporting", path}});
}

}  // namespace

ExportOutcome run_pdf_export(AppState& state, const json::Value& params) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return fail(std::string("no document"));
  return to_target(state, params, "Export PDF", document_title(*slot) + ".pdf",
                   [](AppState& s, const json::Value& given, const std::string& path) {
                     json::Value args = command_params(given);
                     if (!args.find("bleed")) args.set("bleed", true);
                     if (!args.find("tagged")) args.set("tagged", true);
                     if (!args.find("flatten") && !s.ui.flattener.empty()) args.set("flatten", s.ui.flattener);
                     return export_through_command(s, path, "file.exportPdf", std::move(args),
                                                   [path](const json::Value& result, std::size_t bytes) {
                                                     return json::Value::object({{"bytes", bytes},
                                                                                 {"pages", member_or_null(result, "pages")},
                                                                                 {"path", path},
                                                                                 {"warnings", member_or_null(result, "warnings")}});
                                                   });
                   });
}

ExportOutcome run_page_png_export(AppState& state, const json::Value& params) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return fail(std::string("no document"));
  std::shared_ptr<const doc::Document> document = slot->document;
  const json::Value& page_params = params.is_object() ? params : json::Value::empty_object();
  auto index = engine::read_page_index(page_params, page_at_view_center(state).value_or(0),
                                        doc::total_pages(*document));
  if (!index) return fail(index.error());
  double scale = 2.0;
  if (const json::Value* given = page_params.find("scale"); given && given->is_number()) scale = *given->get_f64();
  std::optional<images::Pixmap> picture;
  if (std::isfinite(scale) && scale > 0)
    picture = render_document_page(state, *document, static_cast<std::size_t>(*index), false, scale);
  if (!picture) return fail(std::string("no such page"));
  // A name of another format ("report.pdf") is refused: a picture written
  // under it would pass for the document that name promises.
  return to_target(state, params, "Export PNG", fmt::format("{}-p{}.png", document_title(*slot), *index + 1),
                   [picture = std::move(*picture)](AppState& s, const json::Value&,
                                                   const std::string& path) -> ExportOutcome {
                     auto format = render::page_image_format(path);
                     if (!format) return fail(format.error());
                     Bytes bytes = render::encode_page_image(picture, *format);
                     if (bytes.empty()) return fail(fmt::format("{}: the picture could not be encoded", path));
                     if (auto written = write_content(s, path, bytes); !written) return fail(written.error());
                     return json::Value::object({{"height", picture.height}, {"path", path}, {"width", picture.width}});
                   });
}

ExportOutcome run_idml_export(AppState& state, const json::Value& params) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return fail(std::string("no document"));
  return to_target(state, params, "Export IDML", document_title(*slot) + ".idml",
                   [](AppState& s, const json::Value&, const std::string& path) {
                     return export_through_command(s, path, "file.exportIdml", json::Value::empty_object(),
                                                   [path](const json::Value& result, std::size_t bytes) {
                                                     return json::Value::object({{"bytes", bytes},
                                                                                 {"path", path},
                                                                                 {"warnings", member_or_null(result, "warnings")}});
                                                   });
                   });
}

ExportOutcome run_file_export(AppState& state, const json::Value& params, std::string_view extension,
                              std::string_view command) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return fail(std::string("no document"));
  return to_target(state, params, "Export", fmt::format("{}.{}", document_title(*slot), extension),
                   [command = std::string(command)](AppState& s, const json::Value& given, const std::string& path) {
                     json::Value args = command_params(given);
                     if (command == "file.exportText")
                       args.set("format", ends_with_ignoring_ascii_case(path, ".txt") ? "txt" : "rtf");
                     return export_through_command(s, path, command, std::move(args), bytes_and_path(path));
                   });
}

}  // namespace qw::desktop
