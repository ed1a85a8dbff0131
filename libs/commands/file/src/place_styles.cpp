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

CommandResult cmd_place_styles(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "place.styles";
  auto source = read_source_param(params);
  if (!source) return fail(source.error());
  // Only a file that holds styles answers: a Word package (a zip), an RTF
  // or a tagged text file. Other bytes would be read as plain text and
  // answer empty lists as if the file brought no style.
  const auto begins = [&](std::string_view magic) {
    return source->bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), source->bytes.begin(),
                      [](char a, auto b) { return static_cast<std::uint8_t>(a) == static_cast<std::uint8_t>(b); });
  };
  const bool package = begins(std::string_view("PK\x03\x04", 4));
  // A legacy .doc is named as such by the reader. Other bytes are refused
  // in the words of a format the importer does not support.
  const bool legacy = source->name.size() >= 4 && std::string_view(source->name).ends_with(".doc");
  if (!legacy && !package && !begins("{\\rtf") && !textimport::is_tagged_text(source->bytes))
    return fail(engine::invalid_params_error_owned(
        kId, fmt::format("unsupported text file: {} is no Word package, RTF or tagged text file", source->name)));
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
