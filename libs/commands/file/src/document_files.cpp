// The run functions of the document-file commands.
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "qw/commands/file/file_commands.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/idml_commands.hpp"
#include "qw/commands/file/relink.hpp"
#include "qw/commands/file/sample.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/name_chars.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/record_values.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/engine/new_names.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/package_file.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/record_params.hpp"

namespace qw::commands {
namespace fs = std::filesystem;
using engine::CommandError;
using engine::DocumentSlot;
namespace {

using engine::kMaxPageSide;

// Runs the recovery module's clean-up of a slot's recovery copies, when one
// is installed.
void discard_recovery_copies(Engine& engine, std::size_t index) {
  const auto& discard = engine.hooks().discard_recovery_copies;
  if (discard) discard(engine, index, engine.recovery_dir);
}

std::optional<doc::NewDocumentOptions> preset_options(std::string_view name) {
  return doc::new_document_options_from_preset(name);
}

// The slot takes over the font handle, which keeps the document's own fonts registered while the
// slot holds it. Without a `path` the document counts as never saved: "file.save" then needs a
// `path` and "file.revert" refuses.
std::size_t open_in_new_slot(Engine& engine, doc::Document document, std::optional<std::string> path,
                             std::shared_ptr<void> fonts) {
  DocumentSlot slot = engine::make_document_slot(std::move(document), std::move(path));
  slot.document_fonts = std::move(fonts);
  return engine::add_document_slot(engine, std::move(slot));
}

// The document with the data-merge relative paths recomputed for the file
// being written; the current shared record when nothing changed.
engine::DocumentRef document_for_file(const engine::DocumentRef& current, std::string_view target) {
  doc::Document copy = engine::clone_document_snapshot(*current);
  update_merge_source_relative_paths(copy, target);
  // Handing back the same pointer, not an equal copy, is what tells cmd_file_save that the
  // document did not change; it compares pointers, not contents.
  if (copy.data_merge == current->data_merge) return current;
  return std::make_shared<const doc::Document>(std::move(copy));
}

const IdmlReader& idml_reader() { return build_idml_reader(); }

}  // namespace

const std::array<doc::DocumentPreset, 17>& document_presets() { return doc::page_presets; }

// Gives the reason a revert is unavailable, or nothing when it can run. The null check comes first
// because the two later tests read the slot.
std::optional<std::string> check_revert_available(const Engine& engine) {
  const DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  if (!slot->path) return std::string("the document has never been saved");
  if (!slot->modified()) return std::string("no changes since the last save");
  return std::nullopt;
}

// Options are layered: the defaults, then the preset, then each parameter given, so a preset with
// only `width` added keeps the preset's height. The language, layer name and cross-reference
// wording are set on the made document, and a slot is added only once the page rules hold.
CommandResult cmd_file_new(Engine& engine, const engine::DeclaredView& declared) {
  doc::NewDocumentOptions o;
  if (auto name = declared.text("preset")) {
    auto preset = preset_options(*name);
    if (!preset) return fail(engine::invalid_params_error_owned("file.new", fmt::format("unknown preset `{}`", *name)));
    o = *preset;
  }
  if (auto w = engine::number_member(declared, "width")) o.page_width = *w;
  if (auto h = engine::number_member(declared, "height")) o.page_height = *h;
  // A count of 0 is one; the declaration brought one past its range to it.
  if (auto pages = declared.integer<std::uint64_t>("pages")) o.pages = std::max<std::uint64_t>(*pages, 1);
  if (auto facing = declared.flag("facingPages")) o.facing_pages = *facing;
  if (auto columns = declared.integer<std::uint32_t>("columns")) o.columns = std::max<std::uint32_t>(*columns, 1);
  if (auto gutter = declared.number("gutter")) o.gutter = *gutter;
  o.primary_text_frame = declared.flag("primaryTextFrame").value_or(false);
  if (auto margins = engine::read_margins_param(declared, "margins")) o.margins = *margins;
  // One number serves for all four sides.
  if (auto bleed = declared.number("bleed")) o.bleed = doc::PageInsets{*bleed, *bleed, *bleed, *bleed};
  // Every attempt uses up a number, also one that fails on the page size.
  engine.new_document_count += 1;
  // The counter also moves on for documents that bring their own title: after a first document
  // titled "Report", the next one without a title is "Untitled-2".
  if (auto title = declared.text("title"))
    o.title = std::string(*title);
  else
    o.title = fmt::format("Untitled-{}", engine.new_document_count);
  // Zero and negative sides are refused and kMaxPageSide itself is accepted. A NaN fails both
  // comparisons, so it is refused as well.
  auto in_range = [](double side) { return side > 0 && side <= kMaxPageSide; };
  if (!in_range(o.page_width) || !in_range(o.page_height))
    return fail(engine::invalid_params_error("file.new", "page size out of range (0 < size \u2264 216 in)"));
  doc::Document made = doc::new_document(o);
  // The language the document is made in: its text's, which also names
  // what is made in it later.
  if (auto language = declared.text("language"); language && !language->empty())
    for (doc::ParagraphStyle& style : doc::styles_make_mut(made).paragraph)
      if (style.name == doc::kBasicParagraph) style.chars.language = std::string(*language);
  // Its first layer is named in those words.
  if (!made.layers.empty()) made.layers.front().name = engine::numbered_new_name(made, "Layer", 1);
  // The built-in cross-reference formats write their words ("page 8", "on
  // page 8") in them too; their names stay, as the references name them.
  constexpr std::string_view kOnPage = " on page <pageNum />";
  for (doc::XrefFormat& format : made.xref_formats) {
    // Formats are recognised by their exact English definition; others stay as they are. In the
    // second case the suffix is 20 characters long with its leading space, so a definition of 30
    // characters keeps its first 10, and the space is put back before the translated words.
    if (format.definition == "page <pageNum />") format.definition = engine::new_name_words(made, "page <pageNum />");
    else if (format.definition.ends_with(kOnPage))
      format.definition = format.definition.substr(0, format.definition.size() - kOnPage.size()) + " " +
                          engine::new_name_words(made, "on page <pageNum />");
  }
  // Margins together past the page, or gutters past the margins, are
  // refused by the rule they break.
  if (std::optional<std::string> breach = doc::new_page_rule_breach(doc::Document{}, made))
    return fail(engine::invalid_params_error_owned("file.new", std::move(*breach)));
  // Reached only after the last refusal, so a failed call adds no slot.
  std::size_t index = open_in_new_slot(engine, std::move(made), std::nullopt, nullptr);
  return json::Value::object({{"index", index}});
}

// The sample opens without a path, like a new document, so its first save has to name one.
CommandResult cmd_file_new_sample(Engine& engine, const engine::DeclaredView&) {
  std::size_t index = open_in_new_slot(engine, new_sample_document(), std::nullopt, nullptr);
  return json::Value::object({{"index", index}});
}

CommandResult cmd_file_presets(Engine&, const engine::DeclaredView&) {
  json::Array rows;
  for (const doc::DocumentPreset& p : document_presets()) rows.push_back(doc::document_preset_to_value(p));
  return json::Value(std::move(rows));
}

// Opens a file by path. Its extension decides the route here, before anything is read: INDD names
// are refused, IDML goes to its own importer, and the rest is loaded as a native document. The
// slot is added last, so a file that fails to read or load leaves the open documents alone.
CommandResult cmd_file_open(Engine& engine, const engine::DeclaredView& params) {
  // Required: the declaration refuses a call without it.
  const std::string path(params.text("path").value_or(""));
  if (auto refusal = indd_refusal(path)) return fail(CommandError::message(fmt::format("{}: {}", path, *refusal)));
  if (has_idml_extension(path)) return open_idml_document(engine, params, idml_reader());

  auto bytes = engine::read_package_file(path);
  if (!bytes) return fail(CommandError::message(std::move(bytes.error())));
  // What a save of this file killed midway left beside it goes now, not
  // only with the next save.
  engine::remove_stale_save_temps(path);
  std::vector<std::string> repairs;
  auto loaded = load_document_bytes(*bytes, &repairs);
  if (!loaded) return fail(std::move(loaded.error()));
  doc::Document document = std::move(*loaded);
  relink_assets_beside(document, fs::path(path).parent_path().string());
  relink_merge_sources(document, path);
  // This has to come before the document is moved into its slot, because loading the fonts also
  // records the font set's identifier in the document.
  DocumentFontsLoad fonts = load_document_fonts(document, path);

  // Only the handle is moved out of `fonts`; its face count and warnings are still read for the
  // answer below.
  std::size_t index = open_in_new_slot(engine, std::move(document), path, std::move(fonts.handle));
  json::Array warnings;
  // Loader repairs are listed first, font warnings after them.
  for (std::string& w : repairs) warnings.emplace_back(std::move(w));
  for (std::string& w : fonts.warnings) warnings.emplace_back(std::move(w));
  return json::Value::object(
      {{"index", index}, {"documentFonts", fonts.faces}, {"warnings", json::Value(std::move(warnings))}});
}

// Opens a document from inline content. There is no file and so no folder: neither a font folder
// nor links beside the document are looked for, and the slot gets no path. `name` serves just for
// the INDD refusal and the title.
CommandResult cmd_file_open_bytes(Engine& engine, const engine::DeclaredView& declared) {
  auto name = declared.text("name");
  if (name)
    if (auto refusal = indd_refusal(*name)) return fail(CommandError::message(fmt::format("{}: {}", *name, *refusal)));
  engine::Bytes content;
  if (auto base64 = declared.text("base64")) content = engine::decode_base64(*base64);
  // IDML is recognised by content here, not by extension, since `name` may be absent.
  if (is_idml_content(content)) return open_idml_document(engine, declared, idml_reader());

  std::vector<std::string> repairs;
  auto loaded = load_document_bytes(content, &repairs);
  if (!loaded) return fail(std::move(loaded.error()));
  doc::Document document = std::move(*loaded);
  // With no document path there is no folder to follow relative paths from, so a source is found
  // by its own path or marked missing.
  relink_merge_sources(document, std::nullopt);
  // The title the file's name gives, of the characters a title shows.
  if (name) document.title = doc::without_name_controls(*name);
  std::size_t index = open_in_new_slot(engine, std::move(document), std::nullopt, nullptr);
  json::Array warnings;
  for (std::string& w : repairs) warnings.emplace_back(std::move(w));
  return json::Value::object({{"index", index}, {"warnings", json::Value(std::move(warnings))}});
}

// Saves to `path` when given, else to the slot's own file. A given path becomes the slot's path,
// so later saves go there. The slot changes only after the file is written; a failure before that
// leaves its path and its unsaved state as they were.
CommandResult cmd_file_save(Engine& engine, const engine::DeclaredView& params) {
  auto slot_result = engine::get_active_document_slot(engine);
  if (!slot_result) return fail(std::move(slot_result.error()));
  DocumentSlot& slot = **slot_result;
  std::string target;
  if (auto path = params.text("path"))
    target = std::string(*path);
  else if (slot.path)
    target = *slot.path;
  else
    return fail(engine::invalid_params_error("file.save", "missing `path` (document has never been saved)"));
  // The target is checked before the packaging work starts, and also when it is the slot's own
  // path.
  if (auto refusal = engine::check_automation_write(target)) return fail(CommandError::message(std::move(*refusal)));

  // The relative data-merge paths depend on the target's folder, so saving elsewhere can change
  // the document itself.
  engine::DocumentRef to_write = document_for_file(slot.document, target);
  auto bytes = package_document_bytes(*to_write);
  if (!bytes) return fail(CommandError::message(std::move(bytes.error())));
  if (auto written = engine::write_file_checked(target, *bytes); !written)
    return fail(CommandError::message(std::move(written.error())));

  // The slot takes the record that was written, so memory and file agree. The generation must rise
  // before it is copied to `saved_generation`: from 7, changed paths give 8 for both, unchanged
  // ones leave 7 for both.
  if (to_write != slot.document) {
    slot.document = to_write;
    slot.generation = engine::saturating_add(slot.generation, 1);
  }
  slot.path = target;
  slot.saved_generation = slot.generation;
  slot.saved_document = slot.document;
  // Recovery copies go only once the file itself is written. `engine.active` holds a value here,
  // as the active slot was found above.
  discard_recovery_copies(engine, *engine.active);
  return json::Value::object({{"path", target}, {"bytes", bytes->size()}});
}

CommandResult cmd_file_save_acopy(Engine& engine, const engine::DeclaredView& params) {
  // Required: the declaration refuses a call without it.
  const std::string_view path = params.text("path").value_or("");
  auto slot_result = engine::get_active_document_slot(engine);
  if (!slot_result) return fail(std::move(slot_result.error()));
  // The recomputed relative paths go into the copy alone. The slot keeps its document, path,
  // generation and recovery copies, so unsaved changes still count as unsaved.
  engine::DocumentRef to_write = document_for_file((*slot_result)->document, path);
  // A copy that cannot be packaged writes nothing and leaves any file there.
  auto bytes = package_document_bytes(*to_write);
  if (!bytes) return fail(CommandError::message(std::move(bytes.error())));
  if (auto written = engine::write_file_checked(path, *bytes); !written)
    return fail(CommandError::message(std::move(written.error())));
  return json::Value::object({{"path", std::string(path)}, {"bytes", bytes->size()}});
}

// Reads the document's file again and puts a fresh slot in the place of the old one, at the same
// index. Each step that can fail comes before the replacement, so an unreadable file leaves the
// edited document open.
CommandResult cmd_file_revert(Engine& engine, const engine::DeclaredView&) {
  auto slot_result = engine::get_active_document_slot(engine);
  if (!slot_result) return fail(std::move(slot_result.error()));
  // A reference into `engine.slots`: it must not be used for the old values once the slot is
  // overwritten at the end.
  const DocumentSlot& old = **slot_result;
  if (!old.path) return fail(engine::invalid_params_error("file.revert", "the document has never been saved"));
  const std::string path = *old.path;

  doc::Document document;
  if (has_idml_extension(path)) {
    auto bytes = engine::read_file_checked(path);
    if (!bytes) return fail(CommandError::message(std::move(bytes.error())));
    // Without a base folder, linked pictures are looked for only at the references themselves.
    auto imported = import_idml_document(idml_reader(), *bytes, std::nullopt);
    if (!imported) return fail(std::move(imported.error()));
    document = std::move(imported->document);
  } else {
    auto bytes = engine::read_package_file(path);
    if (!bytes) return fail(CommandError::message(std::move(bytes.error())));
    auto loaded = load_document_bytes(*bytes);
    if (!loaded) return fail(std::move(loaded.error()));
    document = std::move(*loaded);
  }
  // The fonts load again before the old set is released with the old slot.
  DocumentFontsLoad fonts = load_document_fonts(document, path);
  DocumentSlot fresh = engine::make_document_slot(std::move(document), path);
  // The uid carries over, so the slot keeps its identity, and the generation goes on from the old
  // one (7 becomes 8) instead of starting over.
  fresh.uid = old.uid;
  fresh.generation = engine::saturating_add(old.generation, 1);
  fresh.document_fonts = std::move(fonts.handle);

  const std::size_t index = *engine.active;
  discard_recovery_copies(engine, index);
  engine.slots[index] = std::move(fresh);
  return json::Value::object({{"path", path}});
}

// Answers with the package bytes and writes no file; the data-merge relative paths stay as the
// document has them, since there is no target folder.
CommandResult cmd_file_serialize(Engine& engine, const engine::DeclaredView&) {
  auto slot_result = engine::get_active_document_slot(engine);
  if (!slot_result) return fail(std::move(slot_result.error()));
  const DocumentSlot& slot = **slot_result;
  // During a live drag the document as it was before the drag began.
  const doc::Document& document = slot.interaction ? *slot.interaction->document : *slot.document;
  auto bytes = package_document_bytes(document);
  if (!bytes) return fail(CommandError::message(std::move(bytes.error())));
  return json::Value::object({{"base64", engine::encode_base64(*bytes)}, {"bytes", bytes->size()}});
}

CommandResult cmd_file_close(Engine& engine, const engine::DeclaredView& params) {
  std::size_t index = 0;
  // The clamp matters where size_t is narrower than 64 bits: with 32 bits a plain cast would turn
  // 4294967297 into 1 and close the wrong document. The clamped value lies past the slots, so
  // nothing is closed.
  if (auto given = read_id_param(params, "index"))
    index = *given > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                              : static_cast<std::size_t>(*given);
  else if (engine.active)
    index = *engine.active;
  // An index past the end is no error: the answer is null, as after a close.
  if (index < engine.slots.size()) engine::close_document_slot(engine, index);
  return json::Value();
}

CommandResult cmd_file_activate(Engine& engine, const engine::DeclaredView& params) {
  std::uint64_t index = read_id_param(params, "index").value_or(0);
  // Compared as 64-bit values, before the cast below. Activating the document that is already
  // active returns here, so its live drag goes on.
  if (index >= engine.slots.size() || engine.active == index) return json::Value();
  // The document from before the drag must be taken out before reset() destroys the interaction
  // that holds it. The generation rises because the slot's document has changed back.
  if (DocumentSlot* slot = engine::active_slot(engine); slot && slot->interaction) {
    // Leaving a document ends its live interaction where it began.
    slot->document = slot->interaction->document;
    slot->interaction.reset();
    slot->generation = engine::saturating_add(slot->generation, 1);
  }
  engine::activate_document_slot(engine, static_cast<std::size_t>(index));
  return json::Value();
}

}  // namespace qw::commands
