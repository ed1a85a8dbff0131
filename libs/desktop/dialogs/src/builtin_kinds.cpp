/*
 * Builds the starting set of dialog kinds by merging two layers in a map keyed by kind name. The
 * first layer comes from the tables here: titles, default fields as JSON text, and a few
 * normalise, commit and body functions. The second is the kinds the dialog families return, laid
 * over the first so that a family's entry replaces the one of the same name. The order is
 * essential, since the merge reads defaults and normalise functions that must already be in the
 * map. The result is a plain vector, built afresh on each call.
 */
#include "builtin_kinds.hpp"

#include "dialog_bodies.hpp"

#include <algorithm>
#include <map>

#include "qw/desktop/dialogs/color_dialogs.hpp"
#include "qw/desktop/dialogs/command_form.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/document_dialogs.hpp"
#include "qw/desktop/dialogs/output_dialogs.hpp"
#include "qw/desktop/dialogs/long_document_dialogs.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/desktop/dialogs/page_layout_dialogs.hpp"
#include "qw/desktop/dialogs/paragraph_rules.hpp"
#include "qw/desktop/dialogs/preferences_dialog.hpp"
#include "qw/desktop/dialogs/style_options.hpp"
#include "qw/desktop/dialogs/text_frame_dialog.hpp"
#include "qw/desktop/dialogs/toc_dialog.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {

namespace {

// The kinds only drawn (or still to come): their titles, so every window
// is named, and their defaults.
struct TitleRow {
  std::string_view kind, title;
};
// The order of rows has no effect, because the map sorts by kind. A title here lasts only while no
// family brings the same kind; the family's own title then takes its place.
constexpr TitleRow kTitles[] = {
    {"characterStyleOptions", "Character Style Options"},
    {"colorPicker", "Color Picker"},
    {"colorSettings", "Color Settings"},
    {"createGuides", "Create Guides"},
    {"deleteCharacterStyle", "Delete Character Style"},
    {"deleteParagraphStyle", "Delete Paragraph Style"},
    {"documentSetup", "Document Setup"},
    {"findChange", "Find/Change"},
    {"findFont", "Find/Replace Font"},
    {"fittingOptions", "Frame Fitting Options"},
    {"footnoteOptions", "Footnote Options"},
    {"frameSize", "Rectangle"},
    {"importOptions", "Import Options"},
    {"insertTable", "Create Table"},
    {"insertXref", "New Cross-Reference"},
    {"keyboardShortcuts", "Keyboard Shortcuts"},
    {"marginsAndColumns", "Margins and Columns"},
    {"menus", "Menu Customization"},
    {"newDocument", "New Document"},
    {"paragraphRules", "Paragraph Rules"},
    {"paragraphStyleOptions", "Paragraph Style Options"},
    {"pdfExport", "Export PDF"},
    {"pdfImport", "Place PDF"},
    {"polygonSettings", "Polygon Settings"},
    {"preferences", "Preferences"},
    {"print", "Print"},
    {"qrCode", "Generate QR Code"},
    {"textFrameOptions", "Text Frame Options"},
    {"userDictionary", "User Dictionary"},
};

// Text that does not parse gives an empty object and no error, so a syntax slip in a raw string
// below drops that kind's defaults silently.
json::Value parse_defaults(std::string_view text) { return json::parse(text).value_or(json::Value::empty_object()); }

// Keys must match a kind in the title table: the lookup that uses them creates missing entries,
// and such an entry would have defaults but no title.
const std::map<std::string_view, std::string_view>& default_texts() {
  static const std::map<std::string_view, std::string_view> defaults = {
      {"qrCode", R"({"type": "url", "content": "https://", "color": "[Black]"})"},
      {"pdfExport",
       R"({"preset": "Desktop Printing", "standard": "none", "compressImages": false, "flatten": "", "spreads": false,
           "bleed": true, "marksCrop": false, "marksBleed": false, "marksPageInfo": false, "marksWeight": "0.25",
           "marksOffset": "6", "tagged": true})"},
      {"insertXref", R"({"linkTo": "paragraph", "style": "", "target": "", "format": ""})"},
      {"findChange",
       R"({"find": "", "change": "", "grep": false, "caseSensitive": false, "wholeWord": false, "scope": "document"})"},
      {"newDocument",
       R"({"preset": "Letter", "width": "51p0", "height": "66p0", "pages": 1, "facingPages": true, "columns": 1,
           "gutter": "1p0", "marginTop": "3p0", "marginBottom": "3p0", "marginInside": "3p0", "marginOutside": "3p0",
           "bleed": "0p0", "primaryTextFrame": false})"},
      {"insertTable", R"({"bodyRows": 4, "columns": 4, "headerRows": 0, "footerRows": 0})"},
      {"paragraphStyleOptions", R"({"section": "general"})"},
      {"characterStyleOptions", R"({"section": "general"})"},
  };
  return defaults;
}

// A number of points kept as the pica text a person reads.
void picas_if_number(json::Value& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  // Text is left as typed, which also makes a second run harmless: the first turns 72 into the
  // text for six picas, and the next finds no number.
  if (!v || !v->is_number()) return;
  fields.set(std::string(key), geom::format_length(geom::Unit::kPicas, 3, v->get_f64().value_or(0)));
}

void normalise_frame_size(DialogState& dialog) {
  picas_if_number(dialog.fields, "width");
  picas_if_number(dialog.fields, "height");
}

void normalise_footnote_options(DialogState& dialog) { flatten_footnote_options_fields(*dialog.fields.as_object()); }

// OK that changes nothing: what the dialog did is done already.
CommandOutcome close_only(AppState&, DialogState) { return json::Value(); }

}  // namespace

std::vector<DialogKind> builtin_dialog_kinds() {
  std::map<std::string, DialogKind> kinds;
  for (const TitleRow& row : kTitles) {
    DialogKind kind;
    kind.kind = std::string(row.kind);
    kind.title = std::string(row.title);
    // The key is copied before the kind is moved from, because a pair builds its first member
    // before its second.
    kinds.emplace(kind.kind, std::move(kind));
  }
  for (const auto& [name, text] : default_texts()) kinds[std::string(name)].defaults = parse_defaults(text);
  kinds["frameSize"].normalise = normalise_frame_size;
  kinds["footnoteOptions"].normalise = normalise_footnote_options;
  // Applied as they change: OK only closes them.
  for (std::string_view name : {"userDictionary", "keyboardShortcuts", "menus"}) kinds[std::string(name)].commit = close_only;
  kinds["userDictionary"].body = show_hyphenation_exceptions_dialog_body;

  // Where two families bring the same kind, the later one wins, so the order of these calls
  // matters.
  std::vector<DialogKind> families = small_dialog_kinds();
  for (DialogKind& kind : style_options_dialog_kinds()) families.push_back(std::move(kind));
  for (DialogKind& kind : paragraph_rules_dialog_kinds()) families.push_back(std::move(kind));
  for (DialogKind& kind : color_dialog_kinds()) families.push_back(std::move(kind));
  families.push_back(preferences_dialog_kind());
  for (DialogKind& kind : document_dialog_kinds()) families.push_back(std::move(kind));
  for (DialogKind& kind : output_dialog_kinds()) families.push_back(std::move(kind));
  for (DialogKind& kind : page_layout_dialog_kinds()) families.push_back(std::move(kind));
  families.push_back(text_frame_options_kind());
  for (DialogKind& kind : object_dialog_kinds()) families.push_back(std::move(kind));
  for (DialogKind& kind : long_document_dialog_kinds()) families.push_back(std::move(kind));
  families.push_back(toc_dialog_kind());
  for (DialogKind& kind : families) {
    // Creates an empty entry when the family's kind has no title row, so a family can add kinds
    // the tables do not know.
    DialogKind& slot = kinds[kind.kind];
    // A family's entry keeps the defaults above unless it brings its own.
    if (kind.defaults.as_object() && kind.defaults.as_object()->empty()) kind.defaults = slot.defaults;
    if (!kind.normalise) kind.normalise = slot.normalise;
    // Replaces the whole entry: apart from the defaults and normalise function carried over above,
    // nothing set earlier survives, neither title, body nor commit.
    slot = std::move(kind);
  }

  std::vector<DialogKind> out;
  // The command form stays outside the map, so it comes first and no family entry can replace it;
  // the others follow in name order.
  out.push_back(command_form_kind());
  for (auto& [name, kind] : kinds) {
    // Entries created by lookup alone have no name of their own yet, so the key supplies it.
    kind.kind = name;
    out.push_back(std::move(kind));
  }
  return out;
}

}  // namespace qw::desktop
