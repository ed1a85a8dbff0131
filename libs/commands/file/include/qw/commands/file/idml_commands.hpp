#pragma once
// The IDML commands around the IDML format library: opening a package as a
// new document (its linked pictures found beside the file, its links then
// relinked) and writing the active document as a package. The reader and
// the writer are handed in, so that the bodies stand on their own.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::commands {

// The IDML reader's failures, which the open commands show as "not an IDML
// package: {}", "IDML part {}: {}" and "invalid IDML document: {}".
struct IdmlImportError {
  enum class Kind { kNotAPackage, kPart, kInvalid };
  Kind kind = Kind::kInvalid;
  std::string part;
  std::string message;
};
std::string idml_import_error_text(const IdmlImportError& error);

struct IdmlImport {
  doc::Document document;
  std::vector<std::string> warnings;
};
using LinkedImageLoader = std::function<std::optional<engine::Bytes>(std::string_view reference)>;
// The IDML reader: package bytes and the loader of linked images.
using IdmlReader =
    std::function<Result<IdmlImport, IdmlImportError>(std::span<const std::uint8_t>, const LinkedImageLoader&)>;

// Runs the reader with the linked-image loader bound to the base folder,
// points the assets that the loader answered at the files it read, then
// relinks the rest beside the folder.
Result<IdmlImport, engine::CommandError> import_idml_document(const IdmlReader& reader,
                                                              std::span<const std::uint8_t> bytes,
                                                              const std::optional<std::string>& base_folder);

// The body of "file.openIdml" with the given reader: {path | base64, name?}
// opened as a new unsaved document, fonts of a `Document Fonts` folder
// beside a path loaded first → {index, documentFonts, warnings}. Without a
// reader the open fails with a plain message.
engine::CommandResult open_idml_document(engine::Engine& engine, const engine::DeclaredView& params, const IdmlReader& reader);

// The IDML writer: the document, whether images are embedded and the
// composition cache the stories' compositions come from.
using IdmlWriter = std::function<Result<engine::Bytes, std::string>(const doc::Document&, bool embed_images,
                                                                    compose::CompositionCache* compositions)>;

// The body of "file.exportIdml" with the given writer: {path?, embedImages?}
// → {path, bytes, warnings} written through the write confinement, or
// {base64, bytes, warnings} without a path; the warnings tell what the
// package leaves out. Nothing in the document changes.
engine::CommandResult export_idml_document(engine::Engine& engine, const engine::DeclaredView& params,
                                           const IdmlWriter& writer);

// "file.exportIdml" with this build's IDML writer.
engine::CommandResult cmd_file_export_idml(engine::Engine& engine, const engine::DeclaredView& params);

// This build's IDML reader.
const IdmlReader& build_idml_reader();

// "file.openIdml" with this build's IDML reader.
engine::CommandResult cmd_file_open_idml(engine::Engine& engine, const engine::DeclaredView& params);

// The IDML exchange group of the command table: "file.openIdml" and
// "file.exportIdml".
std::vector<engine::CommandDescriptor> idml_exchange_commands();

}  // namespace qw::commands
