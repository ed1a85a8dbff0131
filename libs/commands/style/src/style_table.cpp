// The rows of the style, swatch and colour group of the command table.
#include "qw/commands/style/style_commands.hpp"

#include "handlers.hpp"
#include "qw/engine/attr_params.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

using T = engine::DeclaredType;
// Shared by object.color, object.gradient, color.sample and swatch.addToSwatches, so a target
// added here is declared valid for all four, and their handlers have to know it.
constexpr std::string_view kPaintTargets[] = {"fill", "stroke"};
// A colour comes in several notations, each with its own range, which
// its reader checks by name. A name given to a style, a swatch or a group
// is found by again and is at most a list row long; one that finds a style
// or a swatch is no longer than such a name.
const engine::ParamDecl kSwatchCreateMembers[] = {
    {.name = "name", .type = T::kString, .length = engine::kFoundNameLength},
    {.name = "color", .type = T::kAny, .required = true, .own_check = true, .entry = engine::Entry::kColour},
    {.name = "spot", .type = T::kBool, .fallback = "false"},
};
// A ParamList wraps its member array, and the descriptors in style_commands hold the list's
// address. Both are therefore objects of the file, not of the function, and have to outlive the
// descriptors.
const engine::ParamList kSwatchCreate{kSwatchCreateMembers};
// `color` is of any type because a text, an array and an object are all valid notations; its
// reader tells them apart. `text` has no fallback, unlike `target`, so leaving it out is not
// declared to mean false.
const engine::ParamDecl kObjectColorMembers[] = {
    {.name = "color", .type = T::kAny, .required = true, .own_check = true, .entry = engine::Entry::kColour},
    {.name = "target", .type = T::kString, .fallback = "\"fill\"", .values = kPaintTargets},
    {.name = "text", .type = T::kBool},
    engine::kIdsParam,
    engine::kIdParam,
};
const engine::ParamList kObjectColor{kObjectColorMembers};
// The group's name is a new one, so it has the limit for names that are found again, while the
// swatches are existing ones and are looked up. Neither member is required, so the handler has to
// cope with a call that gives no name and no swatches.
const engine::ParamDecl kNewColorGroupMembers[] = {
    {.name = "name", .type = T::kString, .length = engine::kFoundNameLength},
    {.name = "swatches", .type = T::kArray, .element = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kSwatch, .hint = "names, parted by commas"},
};
const engine::ParamList kNewColorGroup{kNewColorGroupMembers};
// A group of null is the panel's top level.
const engine::ParamDecl kMoveToGroupMembers[] = {
    {.name = "swatches", .type = T::kArray, .required = true, .element = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kSwatch, .hint = "names, parted by commas"},
    {.name = "group", .type = T::kString, .nullable = true, .length = engine::kNameLength,
     .hint = "a name, or empty; top level"},
};
// `swatches` is required but `group` is not, so the handler has to deal with a name, an empty
// text, null and a member left out. `group` has no lookup, since it names a colour group rather
// than a swatch or a style.
const engine::ParamList kMoveToGroup{kMoveToGroupMembers};

constexpr std::string_view kStyleKinds[] = {"paragraph", "character"};
// Used by object.gradient alone, where no fallback is declared: the command edits the gradient of
// a fill or stroke, so leaving `kind` out is not the same as asking for linear.
constexpr std::string_view kGradientKinds[] = {"linear", "radial"};
// The base from which the four looked-up names below are made. Used as it is, without a lookup, it
// stands for a colour group's name in swatch.ungroupColorGroup and swatch.renameColorGroup.
constexpr engine::ParamDecl kStyleName{.name = "name", .type = T::kString, .required = true,
    .length = engine::kNameLength};
// The name of a style, a swatch: looked up in the document.
constexpr engine::ParamDecl named(engine::ParamDecl d, engine::Lookup lookup) {
  d.lookup = lookup;
  return d;
}
// Paragraph styles, character styles, object styles and swatches are separate lists, so the same
// text, say "Body", may name an entry in several; the lookup settles which list is meant.
constexpr engine::ParamDecl kParagraphStyleName = named(kStyleName, engine::Lookup::kParagraphStyle);
constexpr engine::ParamDecl kCharacterStyleName = named(kStyleName, engine::Lookup::kCharacterStyle);
constexpr engine::ParamDecl kObjectStyleName = named(kStyleName, engine::Lookup::kObjectStyle);
constexpr engine::ParamDecl kSwatchName = named(kStyleName, engine::Lookup::kSwatch);

// A composite font entry's scales lie above 0 and up to 100, its
// baseline shift within ±100, as the record's check refuses in its words.
// What a call leaves out reads as the record's default (no entries, an
// empty family), which that check then refuses in the same words.
constexpr engine::ParamDecl kCompositeEntryMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"\"", .length = engine::kNameLength},
    {.name = "characters", .type = T::kString, .fallback = "\"\""},
    {.name = "family", .type = T::kString, .fallback = "\"\"", .length = engine::kNameLength},
    {.name = "style", .type = T::kString, .fallback = "\"Regular\"", .length = engine::kNameLength},
    {.name = "relativeSize", .type = T::kNumber, .minimum = 0, .maximum = 100, .fallback = "1", .own_check = true},
    {.name = "horizontalScale", .type = T::kNumber, .minimum = 0, .maximum = 100, .fallback = "1", .own_check = true},
    {.name = "verticalScale", .type = T::kNumber, .minimum = 0, .maximum = 100, .fallback = "1", .own_check = true},
    {.name = "baselineShift", .type = T::kNumber, .minimum = -100, .maximum = 100, .fallback = "0", .own_check = true},
    {.name = "scaleOption", .type = T::kBool, .fallback = "true"},
};
// Fallbacks are written as JSON text, hence the escaped quotes around an empty string, next to a
// bare [] for the empty list and a bare 1 for a number. The objects in `entries` are described by
// kCompositeEntryMembers. A scale of 0 meets the minimum declared there, so turning it down is
// left to the record's own check.
const engine::ParamDecl kCompositeSetMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"\"", .length = engine::kNameLength},
    {.name = "entries", .type = T::kArray, .fallback = "[]", .members = kCompositeEntryMembers, .element = T::kObject},
};
const engine::ParamList kCompositeSet{kCompositeSetMembers};
// `style` has no lookup because `character` decides in the same call whether a paragraph or a
// character style is meant, and a declaration names just one list. An empty `tag` is a value,
// meaning automatic; no fallback is declared for one left out.
const engine::ParamDecl kExportTagMembers[] = {
    {.name = "style", .type = T::kString, .required = true, .length = engine::kNameLength},
    {.name = "character", .type = T::kBool, .fallback = "false"},
    {.name = "tag", .type = T::kString, .length = engine::kNameLength,
     .hint = "p or h1…h6 or blockquote or pre or li or …; span|em|strong|code|sup|sub… for characters; \"\" = "
             "automatic"},
    {.name = "class", .type = T::kString, .length = engine::kNameLength},
};
const engine::ParamList kExportTag{kExportTagMembers};
const engine::ParamDecl kParagraphApplyMembers[] = {kParagraphStyleName, {.name = "clearOverrides", .type = T::kBool, .fallback = "false"}};
const engine::ParamList kParagraphApply{kParagraphApplyMembers};
// The character styles panel sends `clearOverrides` as the paragraph one
// does (true for an Alt-click): the characters lose their own formatting.
const engine::ParamDecl kCharacterApplyMembers[] = {kCharacterStyleName, {.name = "clearOverrides", .type = T::kBool, .fallback = "false"}};
const engine::ParamList kCharacterApply{kCharacterApplyMembers};
// This list serves swatch.ungroupColorGroup, whose `name` is a colour group's. That is why the
// plain kStyleName is used: a lookup among styles or swatches would search the wrong list.
const engine::ParamDecl kStyleNameMembers[] = {kStyleName};
const engine::ParamList kStyleNameOnly{kStyleNameMembers};
const engine::ParamDecl kCharacterStyleNameMembers[] = {kCharacterStyleName};
const engine::ParamList kCharacterStyleNameOnly{kCharacterStyleNameMembers};
const engine::ParamDecl kSwatchNameMembers[] = {kSwatchName};
const engine::ParamList kSwatchNameOnly{kSwatchNameMembers};
// The attributes of a style, as type.para and type.char take them (by their
// setter keys too); null takes one away in an edit.
// Each attribute is set by its key, which refuses a value past its range by
// name.
const engine::ParamDecl kParaAttrs{.name = "para", .type = T::kObject, .members = engine::para_attr_params(), .open = true,
                                   .own_check = true};
// `open` admits keys that are not among the declared members, such as the setters' own spellings,
// and `own_check` leaves the values to those setters. This record and kParaAttrs are copied into
// the create and edit arrays below, so they have to stay above them.
const engine::ParamDecl kCharAttrs{.name = "chars", .type = T::kObject, .members = engine::char_attr_params(), .open = true,
                                   .own_check = true};
// A new style has no parent or next style to lose, so `basedOn` and `nextStyle` are not nullable
// here as they are in the edit list. `fromSelection` is false unless asked for, so by default the
// formatting comes from the members of the call.
const engine::ParamDecl kParagraphCreateMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"Paragraph Style 1\"", .length = engine::kFoundNameLength},
    {.name = "basedOn", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kParagraphStyle},
    {.name = "nextStyle", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kParagraphStyle},
    kParaAttrs,
    kCharAttrs,
    {.name = "fromSelection", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kParagraphCreate{kParagraphCreateMembers};
// In an edit, leaving a member out and setting it to null differ: without `basedOn` the parent
// stays, with null it is taken away. `name` finds the style and so has a lookup; `rename` has
// none, since the new name need not exist yet.
const engine::ParamDecl kParagraphEditMembers[] = {
    kParagraphStyleName,
    {.name = "rename", .type = T::kString, .length = engine::kFoundNameLength},
    {.name = "basedOn", .type = T::kString, .nullable = true, .own_check = true, .length = engine::kNameLength,
     .lookup = engine::Lookup::kParagraphStyle},
    {.name = "nextStyle", .type = T::kString, .nullable = true, .length = engine::kNameLength,
     .lookup = engine::Lookup::kParagraphStyle},
    kParaAttrs,
    kCharAttrs,
};
const engine::ParamList kParagraphEdit{kParagraphEditMembers};
// `replaceWith` is looked up in the same list as `name`, so a paragraph style can only give way to
// another paragraph style. It is optional and has no fallback, so what becomes of the uses without
// it is for the handler to settle.
const engine::ParamDecl kParagraphDeleteMembers[] = {kParagraphStyleName, {.name = "replaceWith", .type = T::kString,
    .length = engine::kNameLength, .lookup = engine::Lookup::kParagraphStyle}};
const engine::ParamList kParagraphDelete{kParagraphDeleteMembers};
// Differs from kParagraphDelete only in the lookups. Sharing one list would look character styles
// up among the paragraph styles.
const engine::ParamDecl kCharacterDeleteMembers[] = {kCharacterStyleName, {.name = "replaceWith", .type = T::kString,
    .length = engine::kNameLength, .lookup = engine::Lookup::kCharacterStyle}};
const engine::ParamList kCharacterDelete{kCharacterDeleteMembers};
const engine::ParamDecl kCharacterCreateMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"Character Style 1\"", .length = engine::kFoundNameLength},
    {.name = "basedOn", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kCharacterStyle},
    kCharAttrs,
    {.name = "fromSelection", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kCharacterCreate{kCharacterCreateMembers};
// A call such as {name: "Emphasis", chars: {size: null}} takes away the size alone; attributes
// that `chars` does not mention are not part of the edit.
const engine::ParamDecl kCharacterEditMembers[] = {
    kCharacterStyleName,
    {.name = "rename", .type = T::kString, .length = engine::kFoundNameLength},
    {.name = "basedOn", .type = T::kString, .nullable = true, .own_check = true, .length = engine::kNameLength,
     .lookup = engine::Lookup::kCharacterStyle},
    kCharAttrs,
};
const engine::ParamList kCharacterEdit{kCharacterEditMembers};
const engine::ParamDecl kObjectApplyMembers[] = {kObjectStyleName, engine::kIdsParam, engine::kIdParam};
const engine::ParamList kObjectApply{kObjectApplyMembers};
// `fromSelection` is true by default here, where the paragraph and character creates have false: a
// call with just a name asks for the selection's settings. `fill` and `paragraphStyle` name
// existing entries, each looked up in its own list.
const engine::ParamDecl kObjectCreateMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"Object Style 1\"", .length = engine::kFoundNameLength},
    {.name = "fromSelection", .type = T::kBool, .fallback = "true"},
    {.name = "fill", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "paragraphStyle", .type = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kParagraphStyle},
};
const engine::ParamList kObjectCreate{kObjectCreateMembers};
// A stop's location, opacity and midpoint past their ranges are brought
// into them; its colour is read in each of its notations by its reader.
constexpr engine::ParamDecl kGradientStopMembers[] = {
    {.name = "location", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%", .clamp = engine::Clamp::kBoth},
    {.name = "color", .type = T::kAny, .required = true, .own_check = true},
    {.name = "opacity", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%", .fallback = "100",
     .clamp = engine::Clamp::kBoth},
    {.name = "midpoint", .type = T::kNumber, .minimum = 13, .maximum = 87, .unit = "%", .fallback = "50",
     .clamp = engine::Clamp::kBoth},
};
// Stops and angle treat excess differently: a stop's `location` of 140 becomes 100 and a
// `midpoint` of 5 becomes 13, while an `angle` of 400 is refused. The angle's message is given
// twice, as `own_words` and `above_words`, so the two texts have to be changed together. `kind`,
// `stops` and `target` have no fallback, so a call may change a single aspect of the gradient.
const engine::ParamDecl kGradientMembers[] = {
    {.name = "kind", .type = T::kString, .values = kGradientKinds, .own_words = "unknown kind {}"},
    {.name = "stops", .type = T::kArray, .members = kGradientStopMembers, .element = T::kObject},
    {.name = "reverse", .type = T::kBool, .fallback = "false"},
    {.name = "angle", .type = T::kNumber, .minimum = -360, .maximum = 360, .unit = "\u00b0",
     .own_words = "`angle` must be from -360 to 360\u00b0, not {}", .above_words = "`angle` must be from -360 to 360\u00b0, not {}"},
    engine::point_param("from", "x, y"),
    engine::point_param("to", "x, y; spread coordinates: the Gradient Swatch tool's drag"),
    {.name = "target", .type = T::kString, .values = kPaintTargets, .own_words = "unknown target {}"},
    engine::kIdsParam,
    engine::kIdParam,
};
const engine::ParamList kGradient{kGradientMembers};
// Left out, the styles are paragraph styles, the names none and the group
// none (out of any group).
const engine::ParamDecl kStyleGroupMembers[] = {
    {.name = "kind", .type = T::kString, .fallback = "\"paragraph\"", .values = kStyleKinds, .own_words = "unknown kind `{}`"},
    {.name = "names", .type = T::kArray, .fallback = "[]", .element = T::kString, .length = engine::kNameLength,
     .hint = "style names, parted by commas"},
    {.name = "group", .type = T::kString, .fallback = "\"\"", .length = engine::kNameLength,
     .hint = "Heads or Heads/Display; out of any group"},
};
// `names` carries no lookup, because only the call's `kind` says whether they are paragraph or
// character styles. The group is part of the style's name: "Body" put in "Heads/Display" becomes
// "Heads/Display/Body", and its uses are renamed with it.
const engine::ParamList kStyleGroup{kStyleGroupMembers};
// Either `path` or `base64` brings the file. The members are declared one by one, so neither is
// marked as required and the choice between them is the handler's. With `replace` false, a swatch
// of the document is kept when a loaded one has the same name.
const engine::ParamDecl kSwatchLoadMembers[] = {
    {.name = "path", .type = T::kString},
    {.name = "base64", .type = T::kString},
    {.name = "replace", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kSwatchLoad{kSwatchLoadMembers};
// `path` decides where the result goes: with it a file is written, without it the content is
// returned as base64. The default for `names`, all colour swatches, depends on the document, so it
// is told in the hint and not given as a fallback.
const engine::ParamDecl kSwatchSaveMembers[] = {
    {.name = "path", .type = T::kString},
    {.name = "names", .type = T::kArray, .element = T::kString, .length = engine::kNameLength,
     .lookup = engine::Lookup::kSwatch, .hint = "swatch names, parted by commas; default: all colour swatches"},
};
const engine::ParamList kSwatchSave{kSwatchSaveMembers};
// There is no `color` member, as cmd_color_sample finds the colour and adds it to a copy of the
// call. That handler does not read `target`, `ids` and `id` itself; they travel along to the code
// that applies the colour. "missing at" repeats the words of the handler's own refusal.
const engine::ParamDecl kColorSampleMembers[] = {
    engine::point_param("at", "x, y; spread coordinates", "missing at"),
    engine::kSpreadParam,
    {.name = "target", .type = T::kString, .fallback = "\"fill\"", .values = kPaintTargets},
    engine::kIdsParam,
    engine::kIdParam,
};
const engine::ParamList kColorSample{kColorSampleMembers};
// `swatch` finds a colour and `name` is what it is to be called, hence the two length limits. The
// default for `swatch` depends on the selection, so it stands in the hint and not as a fallback.
const engine::ParamDecl kAddToSwatchesMembers[] = {
    {.name = "swatch", .type = T::kString, .length = engine::kNameLength,
     .hint = "a name; default: the selection's fill"},
    {.name = "target", .type = T::kString, .fallback = "\"fill\"", .values = kPaintTargets},
    {.name = "name", .type = T::kString, .length = engine::kFoundNameLength, .hint = "new name"},
};
const engine::ParamList kAddToSwatches{kAddToSwatchesMembers};
// One list serves two scopes: `allToProcess` concerns all spot inks, while `toProcess` and `alias`
// speak of the swatch named by `ink`. No fallback is declared, so a setting left out is not read
// as false.
const engine::ParamDecl kInkOptionsMembers[] = {
    {.name = "allToProcess", .type = T::kBool},
    {.name = "ink", .type = T::kString, .length = engine::kNameLength, .hint = "spot swatch"},
    {.name = "toProcess", .type = T::kBool},
    // Another value than a swatch's name takes the alias away.
    {.name = "alias", .type = T::kAny, .nullable = true, .hint = "spot swatch, or empty"},
};
const engine::ParamList kInkOptions{kInkOptionsMembers};
// `name` finds the group and `to` is its new name, so `to` has the limit for names that are found
// again. Both are required, and neither is looked up, as they name colour groups.
const engine::ParamDecl kRenameGroupMembers[] = {kStyleName, {.name = "to", .type = T::kString, .required = true,
    .length = engine::kFoundNameLength}};
const engine::ParamList kRenameGroup{kRenameGroupMembers};

}  // namespace


// An empty result means that the command may run; a text is the reason why it may not. Selected
// text, selected cells or at least one item will do, so object.color and color.sample are open to
// more than item selections. Only the presence of a text selection is tested, not its extent. The
// slot is tested first because the selection belongs to it.
std::optional<std::string> check_colour_target(const engine::Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  const engine::SelectionState& selection = slot->selection;
  if (selection.text || selection.cells || !selection.items.empty()) return std::nullopt;
  return std::string("nothing selected");
}

// A row states a command's members twice, in the usage text and in the parameter list, and nothing
// ties the two: the midpoint range 13 to 87 stands in the text of object.gradient and in
// kGradientStopMembers. Change both together. The string before the list, where given, holds names
// of that list's members, as "kind names group" does, so a renamed member has to be renamed there
// as well.
std::vector<engine::CommandDescriptor> style_commands() {
  using engine::require_document;
  using engine::require_selection;
  using engine::require_text_target;
  // The check in a row decides when its command is available: applying a paragraph or character
  // style needs a text target, applying an object style or a gradient needs a selection, the two
  // colour commands need what check_colour_target accepts, and the rest need just a document. The
  // three listing rows have false for both flags and take no parameters; swatch.save is the only
  // row where the flags differ.
  return {
      {std::nullopt, "style.compositeFont.list", "List Composite Fonts", {},
       "{} \u2192 composite font definitions",
       require_document, cmd_style_composite_font_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "style.compositeFont.set", "Set Composite Font", {},
       "{name, entries: [{name?, characters?, family, style?, relativeSize?, horizontalScale?, verticalScale?, baselineShift?, scaleOption?}]} \u2014 replaces a composite font definition; empty characters selects the base entry",
       require_document, cmd_style_composite_font_set, true, true, "name entries", &kCompositeSet},
      {std::nullopt, "style.exportTag", "Export Tagging", {},
       "{style, character?: bool, tag?: p|h1\u2026h6|blockquote|pre|li|\u2026 (span|em|strong|code|sup|sub\u2026 for characters; \"\" = automatic), class?} \u2192 the tagging",
       require_document, cmd_style_export_tag, true, true, {}, &kExportTag},
      {std::nullopt, "style.paragraph.apply", "Apply Paragraph Style", {},
       "{name, clearOverrides?: bool}",
       require_text_target, cmd_style_paragraph_apply, true, true, {}, &kParagraphApply},
      {std::nullopt, "style.character.apply", "Apply Character Style", {},
       "{name, clearOverrides?: bool}",
       require_text_target, cmd_style_character_apply, true, true, {}, &kCharacterApply},
      {std::nullopt, "style.paragraph.create", "New Paragraph Style\u2026", {},
       "{name, basedOn?, nextStyle?, para?: {paragraph attributes, as type.para names them: align, leftIndent, "
       "firstLineIndent, spaceBefore, spaceAfter, \u2026}, chars?: {character attributes, as type.char names them: "
       "fontFamily, fontStyle, size, leading, tracking, fill, \u2026}, fromSelection?: bool}",
       require_document, cmd_style_paragraph_create, true, true, "name", &kParagraphCreate},
      {std::nullopt, "style.paragraph.edit", "Paragraph Style Options\u2026", {},
       "{name, rename?, basedOn?, nextStyle?, para?: {paragraph attributes, as type.para names them: align, leftIndent, spaceBefore, \u2026; ruleAbove?/ruleBelow?: only the named rule fields change}, chars?: {character attributes, as type.char names them: fontFamily, fontStyle, size, leading, tracking, fill, \u2026}}",
       require_document, cmd_style_paragraph_edit, true, true, {}, &kParagraphEdit},
      {std::nullopt, "style.paragraph.delete", "Delete Paragraph Style", {},
       "{name, replaceWith?}",
       require_document, cmd_style_paragraph_delete, true, true, {}, &kParagraphDelete},
      {std::nullopt, "style.character.create", "New Character Style\u2026", {},
       "{name, basedOn?: style | \"[None]\", chars?: {character attributes, as type.char names them: fontFamily, "
       "fontStyle, size, leading, tracking, fill, \u2026}, fromSelection?: bool (default false)} \u2014 if true, "
       "capture the first selected character's style/local overrides (caret: typing format), then overlay chars (null "
       "unsets); only explicit fill names are validated; paragraph formatting stays inherited; no text target: chars "
       "only \u2192 {name} (made unique)",
       require_document, cmd_style_character_create, true, true, "name", &kCharacterCreate},
      {std::nullopt, "style.character.edit", "Character Style Options\u2026", {},
       "{name, rename?, basedOn?: style | \"[None]\" | null, chars?: {character attribute (as type.char names them: fontFamily, fontStyle, size, \u2026): value | null (no longer set)}} \u2014 renaming updates every use",
       require_document, cmd_style_character_edit, true, true, {}, &kCharacterEdit},
      {std::nullopt, "style.character.delete", "Delete Character Style", {},
       "{name, replaceWith?}",
       require_document, cmd_style_character_delete, true, true, {}, &kCharacterDelete},
      {std::nullopt, "style.list", "List Styles", {},
       "{} \u2192 paragraph and character style names",
       require_document, cmd_style_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "style.object.apply", "Apply Object Style", {},
       "{name, ids?}",
       require_selection, cmd_style_object_apply, true, true, {}, &kObjectApply},
      {std::nullopt, "style.object.create", "New Object Style\u2026", {},
       "{name, fromSelection?: true, fill?, paragraphStyle?}",
       require_document, cmd_style_object_create, true, true, "name", &kObjectCreate},
      {std::nullopt, "swatch.create", "New Color Swatch\u2026", {},
       "{name?, color: \"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b]|{model: cmyk|rgb|gray, \u2026}(0..1), spot?: bool}",
       require_document, cmd_swatch_create, true, true, {}, &kSwatchCreate},
      {std::nullopt, "object.gradient", "Gradient", {},
       "{kind?: linear|radial, stops?: [{location: 0\u2013100, color: \"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b]|{model, \u2026}(0..1), opacity?: 0\u2013100, midpoint?: 13\u201387}], reverse?: bool, angle?: degrees, from?: [x,y], to?: [x,y] (spread coords: the Gradient Swatch tool's drag), target?: fill|stroke, ids?} \u2192 {swatch, kind, stops} \u2014 edits the fill's (or the stroke's) gradient (an unnamed gradient unless it equals a gradient swatch)",
       require_selection, cmd_object_gradient, true, true, {}, &kGradient},
      {std::nullopt, "style.group", "Move to Group", {},
       "{kind: paragraph|character, names: [style names], group: \"Heads\" | \"Heads/Display\" | \"\" (out of any group)} \u2014 styles are named Group/Name; every use is renamed \u2192 {renamed: {old: new}}",
       require_document, cmd_style_group, true, true, "kind names group", &kStyleGroup},
      {std::nullopt, "swatch.load", "Load Swatches\u2026", {},
       "{path?|base64?, replace?: bool} \u2014 colour swatches from a swatch exchange (.ase) file; names already in the document are kept unless `replace` \u2192 {added, replaced}",
       require_document, cmd_swatch_load, true, true, {}, &kSwatchLoad},
      {std::nullopt, "swatch.save", "Save Swatches for Exchange\u2026", {},
       "{path?, names?: [swatch names] (default: all colour swatches)} \u2192 {base64} or writes `path` (.ase)",
       require_document, cmd_swatch_save, true, false, {}, &kSwatchSave},
      {std::nullopt, "object.color", "Apply Color", {},
       "{color: \"#rrggbb\"|{c,m,y,k}(0..100)|[r,g,b](0..255)|{model: cmyk|rgb|gray, \u2026}(0..1), target?: fill|stroke, text?: bool, ids?} \u2014 an unnamed colour (not in the Swatches panel until Add to Swatches) on the selection; `text`: on the selected text, or the text of the selected frames (Formatting Affects Text)",
       check_colour_target, cmd_object_color, true, true, {}, &kObjectColor},
      {std::nullopt, "color.sample", "Sample Color (Eyedropper)", {},
       "{at: [x,y] (spread coords), spread?, target?: fill|stroke, ids?} \u2192 {color: \"#rrggbb\", swatch, from: image id} \u2014 the Eyedropper on a placed image: the image's colour at the point (an unnamed colour) fills the selected text, else the selected objects",
       check_colour_target, cmd_color_sample, true, true, {}, &kColorSample},
      {std::nullopt, "swatch.addToSwatches", "Add to Swatches", {},
       "{swatch?: name (default: the selection's fill), target?: fill|stroke, name?: new name} \u2014 makes an unnamed colour a swatch",
       require_document, cmd_swatch_add_to_swatches, true, true, {}, &kAddToSwatches},
      {std::nullopt, "swatch.addUnnamed", "Add Unnamed Colors", {},
       "{} \u2014 every unnamed colour used becomes a swatch",
       require_document, cmd_swatch_add_unnamed, true, true, {}, &engine::kNoParams},
      {std::nullopt, "swatch.delete", "Delete Swatch", {},
       "{name}",
       require_document, cmd_swatch_delete, true, true, {}, &kSwatchNameOnly},
      {std::nullopt, "ink.list", "Ink Manager", {},
       "{} \u2192 {allToProcess, inks: [{name, process: bool (printed as process), alias?}]} \u2014 the spot inks",
       require_document, cmd_ink_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "ink.options", "Ink Manager", {},
       "{allToProcess?: bool, ink?: spot swatch, toProcess?: bool, alias?: spot swatch | null} \u2014 output: spots to process, ink aliases",
       require_document, cmd_ink_options, true, true, {}, &kInkOptions},
      {std::nullopt, "swatch.newColorGroup", "New Color Group", {},
       "{name?, swatches?: [names]} \u2014 a Swatches panel folder (the swatches move into it) \u2192 {name}",
       require_document, cmd_swatch_new_color_group, true, true, {}, &kNewColorGroup},
      {std::nullopt, "swatch.moveToGroup", "Move to Color Group", {},
       "{swatches: [names], group: name | null (top level)}",
       require_document, cmd_swatch_move_to_group, true, true, {}, &kMoveToGroup},
      {std::nullopt, "swatch.ungroupColorGroup", "Ungroup Color Group", {},
       "{name} \u2014 its swatches go back to the top level",
       require_document, cmd_swatch_ungroup_color_group, true, true, {}, &kStyleNameOnly},
      {std::nullopt, "swatch.renameColorGroup", "Color Group Options", {},
       "{name, to}",
       require_document, cmd_swatch_rename_color_group, true, true, {}, &kRenameGroup},
  };
}

}  // namespace qw::commands
