// The rows of the commands whose handlers live in the engine core.
#include "qw/engine/checks.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/prefs_commands.hpp"
#include "qw/engine/script.hpp"

namespace qw::engine {

std::vector<CommandDescriptor> script_commands() {
  return {
      {std::nullopt, "script.run", "Run Script", {},
       "{text} \u2014 command script lines (`command.id {json}`, JSON lines or a JSON array; `$N.path` refers to "
       "earlier results) \u2192 {results, steps}",
       always_available, cmd_script_run, true, true},
  };
}

std::vector<CommandDescriptor> preference_commands() {
  static const std::string_view kEditBlendSpaceMenu[] = {"Edit", "Transparency Blend Space"};
  return {
      {std::nullopt, "edit.transparencyBlendSpace", "Transparency Blend Space", kEditBlendSpaceMenu,
       "{space: cmyk|rgb} \u2014 the colour space transparency is composited in for output", require_document,
       cmd_edit_transparency_blend_space, true, true},
      {std::nullopt, "prefs.set", "Preferences", {},
       "{showHiddenCharacters?, typographersQuotes?, polygonSides?, starInset?, scaleStrokes?, "
       "dimensionsIncludeStroke?, transformationsAreTotals?, absolutePageNumbers?, highlightHj?, highlightKeeps?, "
       "highlightCustomTracking?, highlightSubstitutedFonts?, richBlackOutput?, favoriteFonts?: [family], "
       "showFontNamesInEnglish?, linkTextFiles? (Create Links When Placing Text Files)} \u2192 all application "
       "preferences",
       always_available, cmd_prefs_set, true, false},
      {std::nullopt, "document.preferences", "Document Preferences", {},
       "{horizontalUnits?, verticalUnits?: points|picas|inches|millimeters|\u2026, keyboardIncrement? (pt), "
       "baselineGrid?: {start, increment, relativeTo, color, viewThreshold}, grid?: {horizontal, vertical, "
       "subdivisions, color, inBack}, pasteboard?: [h, v], marginColor?, columnColor?, bleedColor?, slugColor?: "
       "[r, g, b], advancedType?: {superscriptSize, superscriptPosition, subscriptSize, subscriptPosition} (%), "
       "overprintBlack?, glyphFallback? (draw characters the font lacks from fallback fonts; off: as the font's "
       "missing-glyph box)} \u2192 those settings",
       require_document, cmd_document_preferences, true, true},
  };
}

}  // namespace qw::engine
