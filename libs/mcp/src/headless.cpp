/*
 * Answers requests inside this process, on an engine of its own and without a window. dispatch
 * chooses by method name between an engine command, a page picture, simulated input and a refusal.
 * When a confinement policy is set, requests and file writes run within its scope. Page pictures
 * come from the active document, are encoded in memory, and are then written to a path or returned
 * as base64.
 */
#include "qw/doc/pages.hpp"
#include "qw/mcp/headless.hpp"

#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/page_refs.hpp"
#include "qw/engine/table.hpp"
#include "qw/images/placed.hpp"
#include "qw/mcp/records.hpp"
#include "qw/mcp/tools.hpp"
#include "qw/render/page_image.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/tools/tools.hpp"

namespace qw::mcp {
namespace {

constexpr std::string_view kLogTarget = "quirewright_mcp::headless";

bool has_prefix(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// Lets run_engine_command tell a command that exists and failed from one the engine does not have.
bool table_has(const engine::Engine& engine, std::string_view id) {
  for (const engine::CommandDescriptor& row : engine.table().rows())
    if (row.id == id) return true;
  return false;
}

std::string no_page_text(std::uint64_t index, std::size_t count) {
  return fmt::format("no page {} (the document has {} pages, indices are 0-based)", index, count);
}

// `page`: absent → 0; otherwise a non-negative integer below the count.
Result<std::uint64_t, std::string> page_index_param(const json::Value& params, std::size_t count) {
  return engine::read_page_index(params, 0, count);
}

// A scale that is absent or not readable as a number takes the fallback. The result is held within
// the picture limits: 0.01 becomes 0.05, and 100 becomes 16.
double scale_param(const json::Value& params, double fallback) {
  double scale = params["scale"].get_f64().value_or(fallback);
  return std::min(std::max(scale, kMinPictureScale), kMaxPictureScale);
}

// A view of the vector's own memory, valid while the vector lives and is not changed.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Runs one command and turns a request for a file chooser into an error. Interface requests of
// other kinds are dropped without a word to the caller.
Answer run_engine_command(engine::Engine& engine, std::string_view id, const json::Value& params) {
  engine::CommandResult result = engine::execute_command(engine, id, params);
  // Nothing here can open a dialog, change a view or let the user pick a
  // file; a command that needed a pick did not do its work.
  bool wanted_pick = false;
  // The queue is searched before it is cleared, and cleared before any return. A pick left behind
  // by a failed command would otherwise be blamed on the next one.
  for (const engine::InterfaceRequest& request : engine.interface_requests)
    if (request["kind"].get_string() == std::string_view("pick")) wanted_pick = true;
  engine.interface_requests.clear();
  if (!result) {
    // The desktop program's own commands, as the execute tool names them.
    bool ui_command = has_prefix(id, "app.") || has_prefix(id, "view.") || has_prefix(id, "window.") ||
                      has_prefix(id, "help.") || id == "edit.dynamicSpelling";
    // A command with one of these prefixes that is in the table keeps its own error; the hint
    // about the desktop program is for those the table lacks.
    if (ui_command && !table_has(engine, id)) return fail(fmt::format("`{}` is a UI command; {}", id, kDesktopAppHint));
    return fail(engine::format_command_error(result.error()));
  }
  // Reached when the engine reported success although the command had asked for a pick, so the
  // failure has to be made here.
  if (wanted_pick)
    return fail(fmt::format("`{}` needs a file: give `path` or `base64` (no file chooser headless)", id));
  return std::move(*result);
}

HeadlessBackend::HeadlessBackend() : HeadlessBackend(tools::make_engine()) {}

// Runs "file.new" at once, so that a page can be drawn without opening anything first. If it
// fails, the error is logged and construction goes on. Interface requests from this start are
// dropped and do not reach the first real command.
HeadlessBackend::HeadlessBackend(engine::Engine engine)
    : engine_(std::move(engine)), renderer_(render::create_page_renderer()) {
  engine::CommandResult made = engine::execute_command(engine_, "file.new", json::Value::empty_object());
  if (!made) log::error(kLogTarget, "file.new failed: {}", engine::format_command_error(made.error()));
  engine_.interface_requests.clear();
}

HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<HeadlessBackend> new_headless_backend() { return std::make_unique<HeadlessBackend>(); }

void HeadlessBackend::set_headless_confinement(engine::AutomationPolicyRef policy) { policy_ = std::move(policy); }

std::string HeadlessBackend::describe() const { return "headless (in-process engine, no window)"; }

// The scope spans the whole dispatch, so render and export_page call write_confined without
// setting it again.
Answer HeadlessBackend::request(std::string_view method, json::Value params) {
  // Without a policy of its own the thread's confinement stays as it is.
  if (!policy_) return dispatch(method, params);
  return engine::run_with_scoped_policy(policy_, [&] { return dispatch(method, params); });
}

// The entry for writes made outside a request, which therefore sets the policy's scope itself.
Done HeadlessBackend::write_file(std::string_view path, std::string_view bytes) {
  if (!policy_) return write_confined(path, bytes);
  return engine::run_with_scoped_policy(policy_, [&] { return write_confined(path, bytes); });
}

// The one write check of every file this back end writes for a caller:
// the confinement in force, then an atomic write.
Done HeadlessBackend::write_confined(std::string_view path, std::string_view bytes) {
  return engine::write_file_checked(path, bytes);
}

// Exact names and the simulated input methods are tested before the `ui.` prefix; the other way
// round, "ui.render" and "ui.menu.invoke" would be refused as unavailable.
Answer HeadlessBackend::dispatch(std::string_view method, const json::Value& params) {
  if (method == "engine.execute" || method == "command" || method == "ui.menu.invoke") {
    // `command` wins over `id` when both are strings. Absent or null `params` become an empty
    // object.
    std::optional<std::string_view> id = params["command"].get_string();
    if (!id) id = params["id"].get_string();
    if (!id) return fail(std::string("missing `command`"));
    const json::Value* inner = params.find("params");
    return run_engine_command(engine_, *id, inner && !inner->is_null() ? *inner : json::Value::empty_object());
  }
  if (method == "engine.commands") return command_info_json(engine_);
  if (method == "document.inspect") return run_engine_command(engine_, "document.inspect", json::Value::empty_object());
  if (method == "app.open" || method == "app.save") {
    std::optional<std::string_view> path = params["path"].get_string();
    // A missing path is passed on as null for the command to judge. If the command then asks for a
    // pick, run_engine_command reports an error.
    json::Value args = json::Value::object({{"path", path ? json::Value(*path) : json::Value()}});
    return run_engine_command(engine_, method == "app.open" ? "file.open" : "file.save", args);
  }
  // Answers null and does nothing else; the engine and its documents stay as they are.
  if (method == "app.quit") return json::Value();
  if (method == "app.export") return export_page(params);
  if (method == "ui.render") return render(params);
  if (is_simulated_input_method(method)) return simulate_input(engine_, method, params);
  if (has_prefix(method, "ui.")) return fail(fmt::format("`{}` is not available headless; {}", method, kDesktopAppHint));
  return fail(fmt::format("unknown method `{}`", method));
}

namespace {

struct Picture {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The shared part of render and export_page: finds the document and page, then draws.
// `short_no_page` chooses just the wording of the error when the renderer returns no picture; a
// refused index has already ended the call with its own text.
Result<images::Pixmap, std::string> render_active_page(const engine::Engine& engine, render::PageRenderer& renderer,
                                                       const json::Value& params, double default_scale, bool bleed,
                                                       bool short_no_page) {
  // The active slot can exist without a document, so both are tested before the dereference.
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || !slot->document) return fail(std::string("no document open"));
  std::size_t count = doc::total_pages(*slot->document);
  auto index = page_index_param(params, count);
  if (!index) return fail(index.error());
  double scale = scale_param(params, default_scale);
  // The engine may have no composition cache; the uncached composer then takes its place and the
  // page is still drawn.
  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  render::StoryComposer composer = cache ? render::cached_story_composer(*cache) : render::uncached_story_composer();
  render::RenderOptions options;
  options.output = true;  // printing items only, as the preview shows them
  options.rich_black = engine.prefs.rich_black_output;
  std::optional<images::Pixmap> picture = render::render_page_to_pixmap(
      renderer, *slot->document, composer, static_cast<std::size_t>(*index), bleed, scale, options);
  if (!picture) return fail(short_no_page ? fmt::format("no page {}", *index) : no_page_text(*index, count));
  return std::move(*picture);
}

}  // namespace

// Draws at scale 1.0 by default, so a page 600 points wide gives about 600 pixels. With a `path`
// the PNG is written there and the answer holds just the path and size; without one the bytes come
// back in `pngBase64`.
Answer HeadlessBackend::render(const json::Value& params) {
  bool bleed = params["bleed"].get_bool().value_or(false);
  auto picture = render_active_page(engine_, *renderer_, params, 1.0, bleed, false);
  if (!picture) return fail(picture.error());
  std::optional<std::vector<std::uint8_t>> png = images::encode_pixmap_png(*picture);
  if (!png) return fail(std::string("the page picture could not be encoded as PNG"));
  if (std::optional<std::string_view> path = params["path"].get_string()) {
    if (auto written = write_confined(*path, as_text(*png)); !written) return fail(written.error());
    return json::Value::object({{"path", *path}, {"width", picture->width}, {"height", picture->height}});
  }
  return json::Value::object(
      {{"width", picture->width}, {"height", picture->height}, {"pngBase64", engine::encode_base64(*png)}});
}

// The format is taken from the path before any drawing, so a refused path costs no rendering and
// leaves no file. The default scale is 2.0, and a `bleed` parameter is not read here.
Answer HeadlessBackend::export_page(const json::Value& params) {
  std::optional<std::string_view> path = params["path"].get_string();
  if (!path) return fail(std::string("missing `path`"));
  auto format = render::page_image_format(*path);
  if (!format) return fail(format.error());
  auto picture = render_active_page(engine_, *renderer_, params, 2.0, false, true);
  if (!picture) return fail(picture.error());
  std::vector<std::uint8_t> bytes = render::encode_page_image(*picture, *format);
  // No bytes is how the encoder reports failure; stopping here keeps an empty file from being
  // written.
  if (bytes.empty()) return fail(fmt::format("{}: the picture could not be encoded", *path));
  if (auto written = write_confined(*path, as_text(bytes)); !written) return fail(written.error());
  return json::Value::object({{"path", *path}, {"width", picture->width}, {"height", picture->height}});
}

}  // namespace qw::mcp
