#pragma once
// New Document and Document Setup: the page size presets both offer, the
// setup read from the active document, and the parameters their OK sends.
// Lengths stay texts with units in the dialogs and become points at OK.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {

enum class PresetKind : std::uint8_t { print = 0, web = 1, mobile = 2 };

struct PagePreset {
  std::string_view name;
  double width, height;  // points
  geom::Unit unit;       // the unit choosing it writes the sizes in
  PresetKind kind;
};

std::span<const PagePreset> page_presets();
// The first preset within half a point on both sides (orientation counts),
// else "Custom".
std::string_view current_preset_name(double width, double height);
// Writes a preset's width and height texts into the fields (and for New
// Document its facing pages).
void apply_page_preset(json::Value& fields, const PagePreset& preset, bool new_document);

// Opens Document Setup for the active document; nothing without one.
void open_document_setup_dialog(AppState& state);
// The setup fields of the active document in its horizontal unit; none
// when the engine has no setup to give.
std::optional<json::Value> document_setup_fields(AppState& state);

// The parameters of "file.new" and "layout.documentSetup", or the message
// naming the first field whose text does not read as a value; a field of
// New Document left blank takes what file.new declares for its parameter.
Result<json::Value, std::string> build_file_new_params(const engine::Engine& engine, const DialogState& dialog);
Result<json::Value, std::string> build_document_setup_params(const DialogState& dialog);

std::vector<DialogKind> document_dialog_kinds();

}  // namespace qw::desktop
