/*
 * Opens IDML packages as new documents and exports the active document as one, with the reader and
 * writer handed in by the caller. Opening takes bytes from the call or a file, imports them,
 * repairs image links and loads the fonts beside the file. Only then does it look for missing font
 * families and add the document to the engine, where it is composed to find text that doesn't
 * show. Export runs the writer and the glyph check on one shared composition. Both collect
 * warnings and return them with the result.
 */
#include "qw/commands/file/idml_commands.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "names.hpp"

#include "qw/base/utf8.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/missing_fonts.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/relink.hpp"
#include "qw/doc/name_chars.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/idml/export.hpp"

namespace qw::commands {
namespace fs = std::filesystem;
// Has no default case, so a compiler can point out a kind added later. kInvalid leaves the switch
// for the shared return below.
std::string idml_import_error_text(const IdmlImportError& error) {
  switch (error.kind) {
    case IdmlImportError::Kind::kNotAPackage:
      return fmt::format("not an IDML package: {}", error.message);
    case IdmlImportError::Kind::kPart:
      return fmt::format("IDML part {}: {}", error.part, error.message);
    case IdmlImportError::Kind::kInvalid:
      break;
  }
  return fmt::format("invalid IDML document: {}", error.message);
}

Result<IdmlImport, engine::CommandError> import_idml_document(const IdmlReader& reader,
                                                              std::span<const std::uint8_t> bytes,
                                                              const std::optional<std::string>& base_folder) {
  if (!reader) return fail(engine::CommandError::message("IDML import is not available"));
  // Handed to load_linked_image for each image the reader asks for, then read back by reference
  // below. The loader captures it by reference, so it must outlive the reader's call.
  LinkMap links;
  LinkedImageLoader loader = [&](std::string_view reference) {
    return load_linked_image(base_folder, links, reference);
  };
  auto imported = reader(bytes, loader);
  if (!imported) return fail(engine::CommandError::message(idml_import_error_text(imported.error())));
  // Replaces a reference from the package with the link recorded for it; an asset without an entry
  // keeps its own. mut() is called only for an asset that changes.
  for (auto& [id, asset] : imported->document.assets) {
    if (!asset->link) continue;
    auto found = links.find(*asset->link);
    if (found != links.end()) asset.mut().link = found->second;
  }
  relink_assets_beside(imported->document, base_folder);
  return std::move(*imported);
}

// `base64` wins when the call has both sources. `path` then stays empty, so neither a base folder
// nor document fonts come into play. The engine gains a slot only after the import has succeeded.
engine::CommandResult open_idml_document(engine::Engine& engine, const engine::DeclaredView& call, const IdmlReader& reader) {
  engine::Bytes bytes;
  std::optional<std::string> base_folder;
  std::optional<std::string> title;
  std::optional<std::string_view> path;
  if (auto base64 = engine::text_member(call, "base64")) {
    bytes = engine::decode_base64(*base64);
    if (auto name = engine::text_member(call, "name")) {
      // The suffix is stripped repeatedly and in lower case only: "a.idml.idml" gives "a", while
      // "A.IDML" stays whole.
      std::string_view t = *name;
      while (t.size() >= 5 && t.substr(t.size() - 5) == ".idml") t.remove_suffix(5);
      title = std::string(t);
    }
  } else if ((path = engine::text_member(call, "path"))) {
    auto read = engine::read_file_checked(*path);
    if (!read) return fail(engine::CommandError::message(std::move(read.error())));
    bytes = std::move(*read);
    fs::path p(*path);
    fs::path last = p.filename();
    // For a bare file name this is an empty string, which still differs from the unset folder of a
    // base64 call.
    if (!last.empty()) base_folder = p.parent_path().string();
    if (!last.empty() && last != "." && last != "..") {
      std::string name = last.string();
      // Only the last extension goes, so "Book.v2.idml" gives "Book.v2". A name whose only dot
      // comes first is kept whole.
      std::size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot != 0) name.resize(dot);
      // File names need not be valid UTF-8, but the title is kept as text.
      title = lossy_utf8(std::move(name));
    }
  } else {
    return fail(engine::invalid_params_error("file.openIdml", "missing `path` or `base64`"));
  }

  auto imported = import_idml_document(reader, bytes, base_folder);
  if (!imported) return fail(std::move(imported.error()));
  // Moves out the document alone; the import's warnings are still read below.
  doc::Document document = std::move(imported->document);
  // The title the file's name gives, of the characters a title shows.
  if (title) document.title = doc::without_name_controls(*title);
  DocumentFontsLoad fonts;
  if (path) fonts = load_document_fonts(document, *path);
  json::Array warnings;
  for (std::string& w : imported->warnings) warnings.emplace_back(std::move(w));
  for (std::string& w : fonts.warnings) warnings.emplace_back(std::move(w));
  // After the package's own fonts are loaded, which count as installed.
  json::Array missing_fonts;
  for (std::string& family : compose::missing_font_families(document)) missing_fonts.emplace_back(std::move(family));

  engine::DocumentSlot slot = engine::make_document_slot(std::move(document), std::nullopt);
  // The slot takes over the handle. If it were dropped here, the fonts would be unregistered while
  // the document still used them. The face count stays in `fonts` for the result.
  slot.document_fonts = std::move(fonts.handle);
  // The local document has been moved away, so from here on it is reached through this index.
  std::size_t index = engine::add_document_slot(engine, std::move(slot));
  // Each story whose text does not all show is named with its last frame,
  // so no text of the file is lost without a word; where the substitute
  // face is why, the warning says so, as the PDF export tells it. The
  // composition is the one the open document is shown with.
  {
    const engine::ExportCache cache(engine);
    for (std::string& w : compose::overset_story_warnings(*cache.cache, *engine.slots[index].document))
      warnings.emplace_back(std::move(w));
  }
  return json::Value::object(
      {{"index", index},
       {"documentFonts", fonts.faces},
       {"missingFonts", json::Value(std::move(missing_fonts))},
       {"warnings", json::Value(std::move(warnings))}});
}

// Returns the package as base64 when the call has no path. `bytes` is the package's own size in
// both results, not the length of the base64 text: a 3 byte package would report 3 for 4
// characters.
engine::CommandResult export_idml_document(engine::Engine& engine, const engine::DeclaredView& call,
                                           const IdmlWriter& writer) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(std::move(slot.error()));
  // Only a boolean false turns embedding off.
  const bool embed = engine::bool_member(call, "embedImages") != std::optional<bool>(false);
  if (!writer) return fail(engine::CommandError::message("IDML export is not available"));
  // The writer and the missing glyphs' check read one composition.
  const engine::ExportCache cache(engine);
  // The package is built in full before any file is written, so a failing writer leaves the target
  // untouched.
  auto bytes = writer(*(*slot)->document, embed, cache.cache);
  if (!bytes) return fail(engine::CommandError::message(std::move(bytes.error())));
  // What the package leaves out is told, as the other exports tell theirs.
  json::Array warnings;
  for (std::string& w : idml::export_warnings(*(*slot)->document)) warnings.emplace_back(std::move(w));
  for (std::string& w : compose::missing_glyph_warnings(*cache.cache, *(*slot)->document))
    warnings.emplace_back(std::move(w));
  if (auto path = engine::text_member(call, "path")) {
    // A failed write fails the whole command, and the warnings gathered so far are not returned.
    if (auto written = engine::write_file_checked(*path, *bytes); !written)
      return fail(engine::CommandError::message(std::move(written.error())));
    return json::Value::object(
        {{"path", *path}, {"bytes", bytes->size()}, {"warnings", json::Value(std::move(warnings))}});
  }
  return json::Value::object({{"base64", engine::encode_base64(*bytes)},
                              {"bytes", bytes->size()},
                              {"warnings", json::Value(std::move(warnings))}});
}

}  // namespace qw::commands
