/*
 * Answers the requests `engine.execute` and `app.export` from an engine in the same process. Both
 * work on the one engine made at construction, so an export shows what earlier commands changed.
 * Failures come back as text, an unknown method among them.
 */
#include "qw/cli/backend.hpp"

#include <fmt/format.h>

#include "engines.hpp"
#include "qw/cli/export.hpp"
#include "qw/engine/execute.hpp"

namespace qw::cli {

LocalBackend::LocalBackend() : engine_(new_engine()) {
  auto made = engine::execute_command(engine_, "file.new", json::Value::empty_object());
  (void)made;  // without "file.new" the script starts without a document
}

CallResult LocalBackend::call(std::string_view method, const json::Value& params) {
  if (method == "engine.execute") {
    auto command = params["command"].get_string();
    if (!command) return fail(std::string("missing `command`"));
    // A request may leave `params` out; the command then gets an empty object.
    const json::Value* inner = params.find("params");
    engine::CommandResult result =
        engine::execute_command(engine_, *command, inner ? *inner : json::Value::empty_object());
    if (!result) return fail(engine::format_command_error(result.error()));
    return std::move(*result);
  }
  if (method == "app.export") {
    auto path = params["path"].get_string();
    if (!path) return fail(std::string("missing `path`"));
    const engine::DocumentSlot* slot = engine::active_slot(engine_);
    if (!slot || !slot->document) return fail(std::string("no document open"));
    // A page that is missing or no unsigned number becomes 0, and such a scale 2.0, instead of
    // failing the request.
    std::uint64_t page = params["page"].get_u64().value_or(0);
    double scale = params["scale"].get_f64().value_or(2.0);
    std::size_t pages = document_page_count(*slot->document);
    // With 3 pages, 0 to 2 pass and 3 is refused; a document without pages refuses 0 too.
    if (page >= pages)
      return fail(fmt::format("no page {} (the document has {} pages, indices are 0-based)", page, pages));
    std::string target(*path);
    auto image = export_page_image(engine_, target, page, scale, export_kind_of(target) == ExportKind::kJpeg);
    if (!image) return fail(image.error());
    return json::Value::object({{"path", target}, {"width", image->width}, {"height", image->height}});
  }
  return fail(fmt::format("unknown method `{}`", method));
}

// Builds the envelope that `LocalBackend::call` unpacks.
CallResult call_engine_execute(EngineBackend& backend, std::string_view id, const json::Value& params) {
  return backend.call("engine.execute", json::Value::object({{"command", std::string(id)}, {"params", params}}));
}

}  // namespace qw::cli
