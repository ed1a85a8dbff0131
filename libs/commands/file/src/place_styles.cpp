// "place.styles": the paragraph and character styles a Word or RTF file
// would bring, and which of them the active document already has, so a
// caller can choose a style map before placing it.
#include <algorithm>

#include <fmt/format.h>

#include "qw/commands/file/file_commands.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/engine/checks.hpp"
#include "qw/textimport/import.hpp"

namespace qw::commands {

CommandResult cmd_place_styles(Engine& engine, const json::Value& params) {
  constexpr std::string_view kId = "place.styles";
  auto source = read_source_param(engine::DeclaredView(params));
  if (!source) return fail(source.error());
  auto imported = textimport::import_text_file(source->name, source->bytes);
  if (!imported) {
    const textimport::TextImportError& e = imported.error();
    const bool unsupported = e.kind == textimport::TextImportError::Kind::kUnsupported;
    return fail(engine::invalid_params_error_owned(
        kId, fmt::format("{}: {}", unsupported ? "unsupported text file" : "can't read the file", e.message)));
  }
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Styles& styles = *slot->document->styles;

  json::Array paragraph, character, conflicts;
  for (const textimport::ImportedStyle& s : imported->paragraph_styles) paragraph.emplace_back(s.name);
  for (const textimport::ImportedStyle& s : imported->character_styles) character.emplace_back(s.name);
  for (const textimport::ImportedStyle& s : imported->paragraph_styles)
    if (std::ranges::any_of(styles.paragraph, [&](const doc::ParagraphStyle& p) { return p.name == s.name; }))
      conflicts.emplace_back(s.name);
  for (const textimport::ImportedStyle& s : imported->character_styles)
    if (std::ranges::any_of(styles.character, [&](const doc::CharacterStyle& c) { return c.name == s.name; }))
      conflicts.emplace_back(s.name);
  return json::Value::object({{"paragraph", json::Value(std::move(paragraph))},
                              {"character", json::Value(std::move(character))},
                              {"conflicts", json::Value(std::move(conflicts))}});
}

}  // namespace qw::commands
