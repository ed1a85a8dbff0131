// The rows of the commands whose handlers live in the engine core.
#include "qw/doc/settings.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/geom/units.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/prefs_commands.hpp"
#include "qw/engine/script.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::engine {
namespace {

using T = DeclaredType;

// The script's text is required in the handler's words ("`text` required").
const ParamDecl kScriptMembers[] = {{.name = "text", .type = T::kString, .required = true,
                                     .fault_words = "`text` required", .missing_words = "`text` required"}};
const ParamList kScript{.members = kScriptMembers, .not_an_object = "`text` required"};

// The blend space, refused in the one message the command has for every
// fault, a call that is no object among them; its reader takes the object
// form of the enumeration too.
const ParamDecl kBlendSpaceMembers[] = {{.name = "space",
                                         .type = T::kString,
                                         .required = true,
                                         .values = doc::EnumTraits<doc::BlendSpace>::names,
                                         .map_form = true,
                                         .fault_words = "`space`: cmyk or rgb",
                                         .missing_words = "`space`: cmyk or rgb",
                                         .refuses_null = true}};
const ParamList kBlendSpace{.members = kBlendSpaceMembers, .not_an_object = "`space`: cmyk or rgb"};

// The application preferences, each refused as the record reader words a
// value of another type; any value of that type is taken, but for the
// recovery interval, which the Preferences dialog keeps from 0.1 to 60
// minutes (a longer one overflowed the timer that wakes the interface).
constexpr ParamDecl pref_flag(std::string_view name) {
  return {.name = name, .type = T::kBool, .reader_type = "a boolean"};
}
// Font families by their names.
constexpr ParamDecl pref_names(std::string_view name) {
  return {.name = name, .type = T::kArray, .element = T::kString, .length = kNameLength, .reader_type = "a sequence"};
}
const ParamDecl kPrefsMembers[] = {
    pref_flag("showHiddenCharacters"),
    pref_flag("typographersQuotes"),
    {.name = "polygonSides", .type = T::kInteger, .minimum = 0, .maximum = 4294967295.0, .reader_type = "u32"},
    {.name = "starInset", .type = T::kNumber, .unit = "%", .reader_type = "f64"},
    pref_flag("scaleStrokes"),
    pref_flag("dimensionsIncludeStroke"),
    pref_flag("transformationsAreTotals"),
    pref_flag("absolutePageNumbers"),
    pref_flag("highlightHj"),
    pref_flag("highlightKeeps"),
    pref_flag("highlightCustomTracking"),
    pref_flag("highlightSubstitutedFonts"),
    pref_flag("richBlackOutput"),
    pref_names("favoriteFonts"),
    pref_names("recentFonts"),
    pref_flag("showFontNamesInEnglish"),
    pref_flag("smartTextReflow"),
    pref_flag("autocorrect"),
    // [typed, replacement] pairs.
    {.name = "autocorrectList", .type = T::kArray, .own_check = true},
    pref_flag("showAddedText"),
    pref_flag("showNoteAnchors"),
    {.name = "recoveryMinutes", .type = T::kNumber, .minimum = 0.1, .maximum = 60, .unit = "min"},
    pref_flag("linkTextFiles"),
};
const ParamList kPrefs{.members = kPrefsMembers, .unknown_words = "unknown preference"};

// The document's preferences, with the ranges the Preferences dialog's
// fields give them and lengths within the largest page; a group's members
// by name, a key of neither refused in the preferences' own words
// ("unknown preference baselineGrid.incremnt").
constexpr ParamDecl pref_length(std::string_view name, double minimum = 0) {
  return {.name = name, .type = T::kNumber, .minimum = minimum, .maximum = kMaxPageSide, .unit = "pt"};
}
constexpr ParamDecl pref_colour(std::string_view name) {
  return {.name = name, .type = T::kArray, .minimum = 0, .maximum = 255, .element = T::kInteger};
}
constexpr ParamDecl pref_percent(std::string_view name, double minimum, double maximum) {
  return {.name = name, .type = T::kNumber, .minimum = minimum, .maximum = maximum, .unit = "%"};
}
const ParamDecl kBaselineGridMembers[] = {
    pref_length("start"),
    pref_length("increment"),
    {.name = "relativeTo", .type = T::kString, .values = doc::EnumTraits<doc::GridRelative>::names, .map_form = true},
    pref_colour("color"),
    // The zoom below which the grid is not drawn, as a factor (5% to 4000%).
    {.name = "viewThreshold", .type = T::kNumber, .minimum = 0.05, .maximum = 40},
};
const ParamDecl kGridMembers[] = {
    pref_length("horizontal"),
    pref_length("vertical"),
    {.name = "subdivisions", .type = T::kInteger, .minimum = 1, .maximum = 100},
    pref_colour("color"),
    {.name = "inBack", .type = T::kBool},
};
const ParamDecl kAdvancedTypeMembers[] = {
    pref_percent("superscriptSize", 1, 200),
    pref_percent("superscriptPosition", -500, 500),
    pref_percent("subscriptSize", 1, 200),
    pref_percent("subscriptPosition", -500, 500),
};
const ParamDecl kDocumentPrefsMembers[] = {
    {.name = "horizontalUnits", .type = T::kString, .values = geom::kUnitNames, .map_form = true},
    {.name = "verticalUnits", .type = T::kString, .values = geom::kUnitNames, .map_form = true},
    pref_length("keyboardIncrement"),
    {.name = "baselineGrid", .type = T::kObject, .members = kBaselineGridMembers, .array_form = true},
    {.name = "grid", .type = T::kObject, .members = kGridMembers, .array_form = true},
    // [horizontal, vertical]
    {.name = "pasteboard", .type = T::kArray, .minimum = 0, .maximum = kMaxPageSide, .unit = "pt", .element = T::kNumber,
     .hint = "h, v"},
    pref_colour("marginColor"),
    pref_colour("columnColor"),
    pref_colour("bleedColor"),
    pref_colour("slugColor"),
    {.name = "advancedType", .type = T::kObject, .members = kAdvancedTypeMembers, .array_form = true},
    {.name = "overprintBlack", .type = T::kBool},
    {.name = "glyphFallback", .type = T::kBool},
};
const ParamList kDocumentPrefs{.members = kDocumentPrefsMembers, .unknown_words = "unknown preference"};

}  // namespace

std::vector<CommandDescriptor> script_commands() {
  return {
      {std::nullopt, "script.run", "Run Script", {},
       "{text} \u2014 command script lines (`command.id {json}`, JSON lines or a JSON array; `$N.path` refers to "
       "earlier results) \u2192 {results, steps}",
       always_available, cmd_script_run, true, true, {}, &kScript},
  };
}

std::vector<CommandDescriptor> preference_commands() {
  static const std::string_view kEditBlendSpaceMenu[] = {"Edit", "Transparency Blend Space"};
  return {
      {std::nullopt, "edit.transparencyBlendSpace", "Transparency Blend Space", kEditBlendSpaceMenu,
       "{space: cmyk|rgb} \u2014 the colour space transparency is composited in for output", require_document,
       cmd_edit_transparency_blend_space, true, true, {}, &kBlendSpace},
      {std::nullopt, "prefs.set", "Preferences", {},
       "{showHiddenCharacters?, typographersQuotes?, polygonSides?, starInset?, scaleStrokes?, "
       "dimensionsIncludeStroke?, transformationsAreTotals?, absolutePageNumbers?, highlightHj?, highlightKeeps?, "
       "highlightCustomTracking?, highlightSubstitutedFonts?, richBlackOutput?, favoriteFonts?: [family], "
       "showFontNamesInEnglish?, linkTextFiles? (Create Links When Placing Text Files)} \u2192 all application "
       "preferences",
       always_available, cmd_prefs_set, true, false, {}, &kPrefs},
      {std::nullopt, "document.preferences", "Document Preferences", {},
       "{horizontalUnits?, verticalUnits?: points|picas|inches|millimeters|\u2026, keyboardIncrement? (pt), "
       "baselineGrid?: {start, increment, relativeTo, color, viewThreshold}, grid?: {horizontal, vertical, "
       "subdivisions, color, inBack}, pasteboard?: [h, v], marginColor?, columnColor?, bleedColor?, slugColor?: "
       "[r, g, b], advancedType?: {superscriptSize, superscriptPosition, subscriptSize, subscriptPosition} (%), "
       "overprintBlack?, glyphFallback? (draw characters the font lacks from fallback fonts; off: as the font's "
       "missing-glyph box)} \u2192 those settings",
       require_document, cmd_document_preferences, true, true, {}, &kDocumentPrefs},
  };
}

}  // namespace qw::engine
