// "file.exportText": one story as plain text, RTF or tagged text.
#include <fmt/format.h>

#include "qw/commands/output/export_commands.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/textimport/export.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kExportText = "file.exportText";
constexpr std::string_view kNoTarget = "edit text or select a text frame";

// Binds the command name into the error, so call sites pass just the message.
engine::CommandError invalid(std::string message) {
  return engine::CommandError::invalid_params(std::string(kExportText), std::move(message));
}

const json::Value* member(const engine::DeclaredView& params, std::string_view key) {
  return params.value(key);
}

// Comes back empty both for an id the document doesn't hold and for an item whose content isn't
// text, so callers see one "no target" result for either.
std::optional<StoryId> story_of_frame(const doc::Document& doc, std::uint64_t id) {
  const std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(doc, ItemId{id});
  if (!loc) return std::nullopt;
  const doc::Item* item = doc::item_at(doc, *loc);
  if (!item || !item->content.text()) return std::nullopt;
  return item->content.text()->story;
}

using textimport::TextExportFormat;

}  // namespace

// The first source that applies wins: the "story" member, the "frame" member, the first selected
// item, then the text selection. With story 7 and frame 3 both given, the answer is 7. A story
// number is returned without a lookup, so the caller must still check that the document has it.
std::optional<StoryId> resolve_text_target_story(const engine::Engine& engine, const engine::DeclaredView& params) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  if (const json::Value* story = member(params, "story"))
    if (const std::uint64_t* n = story->as_u64()) return StoryId{*n};
  // Once a frame number is given its result is final: a frame without text yields no target
  // instead of falling back to the selection.
  if (const json::Value* frame = member(params, "frame"))
    if (const std::uint64_t* n = frame->as_u64()) return story_of_frame(*slot->document, *n);
  // Just the front item counts here, and a front item without text ends the search before the text
  // selection is tried.
  if (!slot->selection.items.empty()) return story_of_frame(*slot->document, slot->selection.items.front());
  if (slot->selection.text) return slot->selection.text->story;
  return std::nullopt;
}

// Resolves with empty parameters, so the selection alone decides. An empty return means the export
// can run; a string is the reason it can't.
std::optional<std::string> check_text_export(const engine::Engine& engine) {
  if (resolve_text_target_story(engine, engine::DeclaredView(json::Value::empty_object()))) return std::nullopt;
  return std::string(kNoTarget);
}

engine::CommandResult cmd_file_export_text(engine::Engine& engine, const engine::DeclaredView& params) {
  const std::optional<StoryId> id = resolve_text_target_story(engine, params);
  if (!id) return fail(invalid(std::string(kNoTarget)));
  // The slot needs no null check, since the resolver yields an id just when there is an active
  // slot.
  const doc::Document& document = *engine::active_slot(engine)->document;
  const auto it = document.stories.find(*id);
  if (it == document.stories.end()) return fail(invalid(fmt::format("no story {}", id->value)));

  const json::Value* path = member(params, "path");
  const std::string* path_text = path ? path->as_string() : nullptr;
  TextExportFormat format = TextExportFormat::kPlain;
  // A format given as a string takes precedence over the path's ending: "tagged" with "a.rtf"
  // still produces tagged text.
  if (const json::Value* f = member(params, "format"); f && f->as_string()) {
    const std::string& name = *f->as_string();
    if (name == "rtf") format = TextExportFormat::kRtf;
    else if (name == "tagged") format = TextExportFormat::kTagged;
  } else if (path_text && path_text->size() >= 4) {
    // The length test above keeps this subtraction from wrapping below zero. The four bytes are
    // lowercased for ASCII letters, so "Notes.RTF" ends in ".rtf" and selects RTF, while other
    // endings stay plain text.
    std::string end = path_text->substr(path_text->size() - 4);
    for (char& c : end)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (end == ".rtf") format = TextExportFormat::kRtf;
  }

  const doc::Story& story = *it->second;
  std::string text;
  switch (format) {
    case TextExportFormat::kPlain: text = textimport::export_story_plain_text(document, story); break;
    case TextExportFormat::kRtf: text = textimport::export_story_rtf(document, story); break;
    case TextExportFormat::kTagged: text = textimport::export_tagged_text(document, story); break;
  }

  json::Array warnings;
  for (std::string& warning : textimport::text_export_warnings(document, story, format)) warnings.emplace_back(std::move(warning));
  ExportCache cache(engine);
  // The glyph check takes a set of stories, hence an array of one.
  const StoryId stories[] = {*id};
  for (std::string& warning : compose::missing_glyph_warnings(*cache.cache, document, stories))
    warnings.emplace_back(std::move(warning));
  json::Value out = json::Value::empty_object();
  out.set("warnings", json::Value(std::move(warnings)));
  if (path_text) {
    // Writing comes after the text and warnings are complete, and a failed write returns the error
    // in place of the result.
    auto written = engine::write_file_checked(*path_text, std::string_view(text));
    if (!written) return fail(engine::CommandError::message(written.error()));
    out.set("path", *path_text);
  } else {
    out.set("text", text);
  }
  // Counts bytes of the exported string, not characters, whether it went to a file or into the
  // result.
  out.set("bytes", static_cast<std::uint64_t>(text.size()));
  return out;
}

}  // namespace qw::commands
