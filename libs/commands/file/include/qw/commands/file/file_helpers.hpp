#pragma once
// Helpers of the file commands that other command modules call: reading a
// file named by command parameters, loading and packaging native documents
// with their user-facing messages, the INDD refusal, the document's own
// font folder, the data-merge source paths and the integer reader.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/source_param.hpp"

namespace qw::commands {

using engine::Bytes;
using engine::CommandError;

// The source reader of the placing commands, shared with the other
// command modules through the engine.
using FileSource = engine::SourceFile;
using engine::read_source_param;

enum class FolderAccess { kRead, kWrite, kReadWrite };
// The recovery folder a command works on: `dir` after the confinement
// checks of `access`, else the engine's session folder; else the
// invalid-parameters error of "file.recovery".
Result<std::string, CommandError> recovery_dir_param(const engine::Engine& engine, const engine::DeclaredView& params,
                                                     FolderAccess access);

// A native document from package bytes (or bare document JSON); the
// loader's failures as plain messages, and what it brought back into range
// or named anew added to `warnings` when given.
Result<doc::Document, CommandError> load_document_bytes(std::span<const std::uint8_t> bytes,
                                                        std::vector<std::string>* warnings = nullptr);

// The package bytes of a document, or the package writer's message.
Result<Bytes, std::string> package_document_bytes(const doc::Document& document);

// The refusal text for a path or name whose extension is .indd or .indt
// (ASCII case ignored), else nothing.
std::optional<std::string> indd_refusal(std::string_view path_or_name);

// The fonts of the "Document Fonts" folder beside a document's file: the
// handle that keeps them registered (none when no face was loaded), the
// number of faces and the font loader's warnings. The document records the
// font set's identifier.
struct DocumentFontsLoad {
  std::shared_ptr<void> handle;
  std::uint32_t faces = 0;
  std::vector<std::string> warnings;
};
DocumentFontsLoad load_document_fonts(doc::Document& document, std::string_view document_path);

// Points the data-merge sources at their files again after an open: the
// status of sources with a readable path, else the file the relative path
// leads to from the document's folder, else missing.
void relink_merge_sources(doc::Document& document, const std::optional<std::string>& document_path);

// Gives every source with a path the relative path from the folder of the
// file being written.
void update_merge_source_relative_paths(doc::Document& document, std::string_view file_path);

// The file's path relative to the folder, components joined with "/"
// (../c/d.csv for /a/b and /a/c/d.csv).
std::string relative_path_from_folder(const std::filesystem::path& folder, const std::filesystem::path& file);

// A non-negative integer literal (no fraction, no exponent) under the key,
// else nothing.
std::optional<std::uint64_t> read_id_param(const engine::DeclaredView& params, std::string_view key);

// Whether the content is an IDML package: a zip whose first entry is
// "mimetype" holding the IDML media type.
bool is_idml_content(std::span<const std::uint8_t> content);

// Whether the path, ASCII letters lowered, ends in ".idml".
bool has_idml_extension(std::string_view path);

}  // namespace qw::commands
