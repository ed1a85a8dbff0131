// The IDML exchange rows of the command table, with this build's IDML
// writer. The open row joins them once the IDML reader exists.
#include <array>

#include "qw/commands/file/idml_commands.hpp"
#include "qw/engine/checks.hpp"
#include "qw/idml/export.hpp"

namespace qw::commands {
namespace {

Result<engine::Bytes, std::string> write_idml(const doc::Document& document, bool embed_images) {
  auto bytes = idml::export_idml(document, embed_images);
  if (!bytes) return fail(std::move(bytes.error().message));
  return std::move(*bytes);
}

}  // namespace

engine::CommandResult cmd_file_export_idml(engine::Engine& engine, const json::Value& params) {
  return export_idml_document(engine, params, write_idml);
}

std::vector<engine::CommandDescriptor> idml_exchange_commands() {
  return {
      {std::nullopt, "file.exportIdml", "Export IDML\u2026", {},
       "{path?, embedImages?: true} \u2014 writes an IDML package to `path`, or returns {base64} without a path",
       engine::require_document, cmd_file_export_idml, false, false},
  };
}

}  // namespace qw::commands
