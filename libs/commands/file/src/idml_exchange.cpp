// The IDML exchange rows of the command table, with this build's IDML
// reader and writer.
#include <array>

#include "qw/commands/file/idml_commands.hpp"
#include "qw/engine/checks.hpp"
#include "qw/idml/export.hpp"
#include "qw/idml/import.hpp"
#include "file_params.hpp"

namespace qw::commands {
namespace {

// Fits export_idml to the writer type that export_idml_document takes, keeping only the message of
// an error.
Result<engine::Bytes, std::string> write_idml(const doc::Document& document, bool embed_images,
                                              compose::CompositionCache* compositions) {
  auto bytes = idml::export_idml(document, embed_images, compositions);
  if (!bytes) return fail(std::move(bytes.error().message));
  return std::move(*bytes);
}

// Fits import_idml to IdmlReader: the loader is wrapped on the way in, and the error kinds are
// translated on the way out.
Result<IdmlImport, IdmlImportError> read_idml(std::span<const std::uint8_t> bytes, const LinkedImageLoader& loader) {
  // Holds the loader by reference, which is enough because it is used during the import_idml call
  // below.
  idml::LinkReader links = [&loader](std::string_view link) -> std::optional<std::vector<std::uint8_t>> {
    // With no loader every link counts as unread, and the import goes on without calling it.
    if (!loader) return std::nullopt;
    return loader(link);
  };
  auto imported = idml::import_idml(bytes, links);
  if (!imported) {
    const auto& e = imported.error();
    IdmlImportError out;
    // Any kind other than the two named becomes kInvalid, so a kind added to the library would be
    // worded as an invalid document until it is mapped here.
    out.kind = e.kind == idml::IdmlError::Kind::NotAPackage   ? IdmlImportError::Kind::kNotAPackage
               : e.kind == idml::IdmlError::Kind::PackagePart ? IdmlImportError::Kind::kPart
                                                              : IdmlImportError::Kind::kInvalid;
    out.part = e.part;
    out.message = e.message;
    return fail(std::move(out));
  }
  return IdmlImport{std::move(imported->document), std::move(imported->warnings)};
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const IdmlReader& build_idml_reader() {
  static const IdmlReader reader = read_idml;
  return reader;
}

// Uses the same reader that build_idml_reader gives other callers, so both import alike.
engine::CommandResult cmd_file_open_idml(engine::Engine& engine, const engine::DeclaredView& params) {
  return open_idml_document(engine, params, build_idml_reader());
}

engine::CommandResult cmd_file_export_idml(engine::Engine& engine, const engine::DeclaredView& params) {
  return export_idml_document(engine, params, write_idml);
}

namespace {

using namespace file_params;
// The declared fallback must agree with export_idml_document, which embeds images unless the value
// is false.
const engine::ParamDecl kExportIdmlMembers[] = {kPath, {.name = "embedImages", .type = T::kBool, .fallback = "true"}};
const engine::ParamList kExportIdml{kExportIdmlMembers};

}  // namespace

// Export needs an open document, while opening is always available. kSource marks none of its
// members as required because either a path or base64 will do; open_idml_document itself refuses a
// call with neither.
std::vector<engine::CommandDescriptor> idml_exchange_commands() {
  return {
      {std::nullopt, "file.exportIdml", "Export IDML\u2026", {},
       "{path?, embedImages?: true} \u2014 writes an IDML package to `path`, or returns {base64} without a path",
       engine::require_document, cmd_file_export_idml, false, false, {}, &kExportIdml, {.writes_out = true}},
      {std::nullopt, "file.openIdml", "Open IDML", {},
       "{path | base64, name?} \u2014 opens an IDML package as a new document (linked images are read next to the "
       "file or from its Links/ folder; the fonts in a `Document Fonts` folder beside it load first) \u2192 {index, "
       "documentFonts, warnings: package parts missing, font files skipped, frames left empty by a substitute face, "
       "missingFonts: the families text is set in that are not installed}",
       engine::always_available, cmd_file_open_idml, true, false, {}, &kSource},
  };
}

}  // namespace qw::commands
