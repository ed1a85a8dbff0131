// The Preferences dialog: its pages and its OK.
#include "qw/desktop/dialogs/preferences_dialog.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/object_dialogs.hpp"
#include "qw/desktop/dialogs/option_lists.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

using Section = std::pair<std::string_view, std::string_view>;

constexpr std::array<Section, 17> kDocumentSections = {{
    {"general", "General"},
    {"interface", "Interface"},
    {"type", "Type"},
    {"advancedType", "Advanced Type"},
    {"composition", "Composition"},
    {"units", "Units & Increments"},
    {"grids", "Grids"},
    {"guides", "Guides & Pasteboard"},
    {"dictionary", "Dictionary"},
    {"spelling", "Spelling"},
    {"autocorrect", "Autocorrect"},
    {"notes", "Notes"},
    {"trackChanges", "Track Changes"},
    {"storyEditor", "Story Editor Display"},
    {"display", "Display Performance"},
    {"black", "Appearance of Black"},
    {"files", "File Handling"},
}};

constexpr std::array<Section, 11> kPlainSections = {{
    {"general", "General"},
    {"interface", "Interface"},
    {"type", "Type"},
    {"composition", "Composition"},
    {"spelling", "Spelling"},
    {"autocorrect", "Autocorrect"},
    {"notes", "Notes"},
    {"trackChanges", "Track Changes"},
    {"storyEditor", "Story Editor Display"},
    {"display", "Display Performance"},
    {"files", "File Handling"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kUnits = {{
    {"points", "Points"},
    {"picas", "Picas"},
    {"inches", "Inches"},
    {"inchesDecimal", "Inches Decimal"},
    {"millimeters", "Millimeters"},
    {"centimeters", "Centimeters"},
    {"ciceros", "Ciceros"},
    {"agates", "Agates"},
    {"pixels", "Pixels"},
    {"q", "Q"},
    {"ha", "Ha"},
}};


// Reading OK's fields: a blank field is left out, a text that reads as no
// value is refused with the field's name.
struct Reader {
  const DialogState& dialog;
  std::optional<std::string> refused;

  bool flag(std::string_view key) const { return get_json_field_as_bool(dialog.fields, key); }
  bool blank(std::string_view key) const {
    const json::Value* v = dialog.fields.find(key);
    return !v || v->is_null() || field_is_blank(dialog.fields, key);
  }
  void refuse(std::string_view name) {
    if (!refused) refused = unread_value_message(name);
  }
  std::optional<double> number(std::string_view key, std::string_view name) {
    if (blank(key)) return std::nullopt;
    std::optional<double> n = get_json_field_as_number(dialog, key);
    if (!n) refuse(name);
    return n;
  }
  std::optional<double> length(std::string_view key, std::string_view name) {
    if (blank(key)) return std::nullopt;
    std::optional<double> n = get_json_field_as_measure(dialog, key);
    if (!n) refuse(name);
    return n;
  }
};

// ---- Pages ----

// Every page is a table of rows drawn by one routine: headings, check
// boxes, notes and multi-line boxes stand on lines of their own; a run of
// labelled fields between them shares one grid (label, then one or two
// fields).
enum class RowKind : std::uint8_t {
  Heading,      // `label`, 6 points below the row before it
  Space,        // 6 points of space
  Check,        // a check box of `key`
  Note,         // a line of text
  Lines,        // a multi-line box, one entry a line, `width` high
  ColumnHeads,  // heads over a grid's field columns: `label` and `second_label`
  Text,         // a text field `width` wide
  Percents,     // the size and position percentages of the `key` row ("superscript")
  Threshold,    // the baseline grid's view threshold, a percentage
  Choice,       // a drop-down of `choices`
  Listed,       // a drop-down of one of the shared option lists (`list`)
  Color,        // a colour box of an [r, g, b] array
  Slider,       // a number slid in steps of `number.step`
  Drag,         // a number dragged by `number.step`
};

using Options = std::span<const std::pair<std::string_view, std::string_view>>;

struct NumberRange {
  double otherwise = 0;  // shown when the field holds no number
  float min = 0, max = 0, step = 1;
  std::string_view format;
};

struct PrefRow {
  RowKind kind;
  std::string_view key;
  std::string_view label;
  float width = 80;
  std::string_view second_label;
  Options choices = {};
  OptionList list = OptionList::display_quality;
  NumberRange number = {};
  // The row stands only in a dialog holding this field (a document's).
  std::string_view only_with;
  // Of a heading: the id of the grid of fields right below it; without
  // one the grid is named by its page and its place on the page.
  std::string_view grid;
};

constexpr bool gridded(RowKind kind) { return kind >= RowKind::ColumnHeads; }

using enum RowKind;

constexpr PrefRow kGeneralRows[] = {
    {.kind = Heading, .label = "When Scaling"},
    {.kind = Check, .key = "scaleStrokes", .label = "Include Stroke Weight"},
    {.kind = Heading, .label = "Transform"},
    {.kind = Check, .key = "dimensionsIncludeStroke", .label = "Dimensions Include Stroke Weight"},
    {.kind = Check, .key = "transformationsAreTotals", .label = "Transformations are Totals"},
    {.kind = Heading, .label = "Page Numbering"},
    {.kind = Check, .key = "absolutePageNumbers", .label = "Absolute Numbering (instead of Section Numbering)"},
};
constexpr PrefRow kInterfaceRows[] = {
    {.kind = Heading, .label = "UI Scaling"},
    {.kind = Slider, .key = "uiScale", .label = "UI Size:", .number = {100, 50, 200, 5, "%.0f%%"}},
};
constexpr PrefRow kTypeRows[] = {
    {.kind = Heading, .label = "Type Options"},
    {.kind = Check, .key = "typographersQuotes", .label = "Use Typographer's Quotes"},
    {.kind = Check, .key = "showFontNamesInEnglish", .label = "Show Font Names in English"},
    {.kind = Heading, .label = "Smart Text Reflow"},
    {.kind = Check, .key = "smartTextReflow", .label = "Add and remove pages as the primary text frame's story grows and shrinks"},
};
constexpr PrefRow kAdvancedTypeRows[] = {
    {.kind = Heading, .label = "Character Settings", .grid = "pref_adv"},
    {.kind = ColumnHeads, .label = "Size", .second_label = "Position"},
    {.kind = Percents, .key = "superscript", .label = "Superscript:"},
    {.kind = Percents, .key = "subscript", .label = "Subscript:"},
};
constexpr PrefRow kCompositionRows[] = {
    {.kind = Heading, .label = "Highlight"},
    {.kind = Check, .key = "highlightKeeps", .label = "Keep Violations"},
    {.kind = Check, .key = "highlightHj", .label = "H&J Violations"},
    {.kind = Check, .key = "highlightCustomTracking", .label = "Custom Tracking/Kerning"},
    {.kind = Check, .key = "highlightSubstitutedFonts", .label = "Substituted Fonts"},
    {.kind = Heading, .label = "Missing Glyphs", .only_with = "glyphFallback"},
    {.kind = Check, .key = "glyphFallback", .label = "Draw Missing Glyphs from Fallback Fonts", .only_with = "glyphFallback"},
};
constexpr PrefRow kUnitsRows[] = {
    {.kind = Heading, .label = "Ruler Units", .grid = "pref_units"},
    {.kind = Choice, .key = "horizontalUnits", .label = "Horizontal:", .choices = kUnits},
    {.kind = Choice, .key = "verticalUnits", .label = "Vertical:", .choices = kUnits},
    {.kind = Heading, .label = "Keyboard Increments"},
    {.kind = Text, .key = "keyboardIncrement", .label = "Cursor Key:"},
};
constexpr PrefRow kGridsRows[] = {
    {.kind = Heading, .label = "Baseline Grid", .grid = "pref_bg"},
    {.kind = Color, .key = "bg.color", .label = "Color:"},
    {.kind = Text, .key = "bg.start", .label = "Start:"},
    {.kind = Listed, .label = "Relative To:", .width = 0, .list = OptionList::grid_origin},
    {.kind = Text, .key = "bg.increment", .label = "Increment Every:"},
    {.kind = Threshold, .label = "View Threshold:"},
    {.kind = Heading, .label = "Document Grid", .grid = "pref_grid"},
    {.kind = Color, .key = "grid.color", .label = "Color:"},
    {.kind = Text, .key = "grid.horizontal", .label = "Horizontal Gridline Every:"},
    {.kind = Text, .key = "grid.vertical", .label = "Vertical Gridline Every:"},
    {.kind = Text, .key = "grid.subdivisions", .label = "Subdivisions:", .width = 50},
    {.kind = Check, .key = "grid.inBack", .label = "Grids in Back"},
};
constexpr PrefRow kGuidesRows[] = {
    {.kind = Heading, .label = "Color", .grid = "pref_guides"},
    {.kind = Color, .key = "marginColor", .label = "Margins:"},
    {.kind = Color, .key = "columnColor", .label = "Columns:"},
    {.kind = Color, .key = "bleedColor", .label = "Bleed:"},
    {.kind = Color, .key = "slugColor", .label = "Slug:"},
    {.kind = Heading, .label = "Pasteboard Options", .grid = "pref_pb"},
    {.kind = Text, .key = "pasteboard.h", .label = "Horizontal Margins:"},
    {.kind = Text, .key = "pasteboard.v", .label = "Vertical Margins:"},
    {.kind = Space},
    {.kind = Check, .key = "snap.alignEdges", .label = "Align to Object Edges"},
    {.kind = Check, .key = "snap.alignCenters", .label = "Align to Object Centers"},
    {.kind = Check, .key = "snap.dimensions", .label = "Smart Dimensions"},
    {.kind = Check, .key = "snap.spacing", .label = "Smart Spacing"},
    {.kind = Drag, .key = "snap.zone", .label = "Snap to Zone", .number = {4, 0, 0, 0.1f, "%.1f"}},
};
constexpr PrefRow kDictionaryRows[] = {
    {.kind = Heading, .label = "User Dictionary (this document)"},
    {.kind = Note, .label = "Words, one per line:"},
    {.kind = Lines, .key = "userWords", .label = "Words, one per line:", .width = 170},
};
constexpr PrefRow kSpellingRows[] = {
    {.kind = Heading, .label = "Dynamic Spelling"},
    {.kind = Check, .key = "dynamicSpelling", .label = "Enable Dynamic Spelling (underline misspelled words)"},
};
constexpr PrefRow kAutocorrectRows[] = {
    {.kind = Heading, .label = "Options"},
    {.kind = Check, .key = "autocorrect", .label = "Enable Autocorrect"},
    {.kind = Space},
    {.kind = Note, .label = "Misspelled word \u2192 Correction (one per line):"},
    {.kind = Lines, .key = "autocorrectText", .label = "Misspelled word \u2192 Correction (one per line):", .width = 150},
};
constexpr PrefRow kNotesRows[] = {
    {.kind = Heading, .label = "Options"},
    {.kind = Check, .key = "showNoteAnchors", .label = "Show Note Anchors in Rodove View"},
};
constexpr PrefRow kTrackChangesRows[] = {
    {.kind = Heading, .label = "Show"},
    {.kind = Check, .key = "showAddedText", .label = "Added Text (highlighted)"},
};
constexpr PrefRow kStoryEditorRows[] = {
    {.kind = Heading, .label = "Text Display Options"},
    {.kind = Slider, .key = "storyEditorSize", .label = "Font Size:", .number = {14, 8, 36, 1, "%.0f pt"}},
};
constexpr PrefRow kDisplayRows[] = {
    {.kind = Heading, .label = "Options"},
    {.kind = Listed, .label = "Default View:", .width = 0, .list = OptionList::display_quality},
};
constexpr PrefRow kBlackRows[] = {
    {.kind = Heading, .label = "Options for Black on RGB and Grayscale Devices"},
    {.kind = Listed, .label = "On Screen:", .width = 240, .list = OptionList::black_on_screen},
    {.kind = Listed, .label = "Printing / Exporting:", .width = 240, .list = OptionList::black_in_output},
    {.kind = Heading, .label = "[Black] Overprint", .only_with = "overprintBlack"},
    {.kind = Check, .key = "overprintBlack", .label = "Overprint [Black] Swatch at 100%", .only_with = "overprintBlack"},
};
constexpr PrefRow kFilesRows[] = {
    {.kind = Heading, .label = "Document Recovery Data"},
    {.kind = Drag, .key = "recoveryMinutes", .label = "Save recovery data every:", .number = {0.5, 0.1f, 60, 0.1f, "%.1f min"}},
    {.kind = Heading, .label = "Links"},
    {.kind = Check, .key = "linkTextFiles", .label = "Create Links When Placing Text Files"},
};

constexpr std::pair<std::string_view, std::span<const PrefRow>> kPages[] = {
    {"general", kGeneralRows},         {"interface", kInterfaceRows},       {"type", kTypeRows},
    {"advancedType", kAdvancedTypeRows}, {"composition", kCompositionRows}, {"units", kUnitsRows},
    {"grids", kGridsRows},             {"guides", kGuidesRows},             {"dictionary", kDictionaryRows},
    {"spelling", kSpellingRows},       {"autocorrect", kAutocorrectRows},   {"notes", kNotesRows},
    {"trackChanges", kTrackChangesRows}, {"storyEditor", kStoryEditorRows}, {"display", kDisplayRows},
    {"black", kBlackRows},             {"files", kFilesRows},
};

// Three whole channels, red, green and blue, each 0 to 255.
bool is_rgb_colour(const json::Value& v) {
  const json::Array* a = v.as_array();
  return a && a->size() == 3 && std::ranges::all_of(*a, [](const json::Value& c) {
           const std::optional<std::int64_t> n = c.is_integer() ? c.get_i64() : std::nullopt;
           return n && *n >= 0 && *n <= 255;
         });
}

// The editors of one row's field.
struct Page {
  DialogFrame& frame;
  json::Value& fields = frame.dialog.fields;

  void choice(std::string_view key, const uikit::AccessibleName& heard, Options options) {
    std::vector<DialogChoice> choices;
    for (const auto& [value, label] : options) choices.push_back({std::string(value), tr(frame, label)});
    // A value no choice stands for reads as the first (Points), shown and
    // marked in the list as the choice in force.
    edit_json_choice_combo(frame, key, heard, choices, 140, options.front().first, true);
  }
  // Each heard as its row's label, `label` in English.
  void color(std::string_view key, std::string_view label) {
    // Mid-grey unless the field is a colour: a value out of range is none.
    float rgb[3] = {128 / 255.f, 128 / 255.f, 128 / 255.f};
    if (is_rgb_colour(fields[key]))
      for (std::size_t i = 0; i < 3; ++i) rgb[i] = static_cast<float>(*fields[key][i].get_i64()) / 255.f;
    const std::string id = "##" + std::string(key);
    if (uikit::color_edit3({.name = recorded(key)}, uikit::AccessibleName(tr(frame, label)), id.c_str(), rgb,
                           ImGuiColorEditFlags_NoInputs)) {
      json::Value out = json::Value::empty_array();
      for (float c : rgb) out.push(static_cast<std::uint64_t>(std::clamp(std::lround(c * 255), 0L, 255L)));
      fields.set(std::string(key), std::move(out));
    }
  }
  // A slider or drag on a number, which may be given as the text of one
  // ("150", as OK reads it); the range's `otherwise` when the field holds
  // no number. It showed the default for a number given as text, which OK
  // then committed.
  void number(std::string_view key, std::string_view label, const NumberRange& range, bool slider) {
    const std::optional<double> given = json_field_number(fields, key);
    float n = static_cast<float>(given && std::isfinite(*given) ? *given : range.otherwise);
    const std::string id = "##" + std::string(key);
    const std::string fmt(range.format);
    // 220 wide, or what is left to the page's edge beside a long label
    // (Georgian's "Save recovery data every:"); a mirrored row places its
    // field at the page's left edge, 220 wide.
    const float room = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorScreenPos().x;
    ImGui::SetNextItemWidth(frame.mirrored ? 220.0f : std::clamp(room, 80.0f, 220.0f));
    const std::string name = recorded(key);
    const uikit::AccessibleName heard(tr(frame, label));
    const bool changed = slider ? uikit::slider_float({.name = name}, heard, id.c_str(), &n, range.min, range.max,
                                                      fmt.c_str())
                                : uikit::drag_float({.name = name}, heard, id.c_str(), &n, range.step, range.min,
                                                    range.max, fmt.c_str());
    if (changed) fields.set(std::string(key), json::finite_or_null(slider && range.step > 0 ? std::round(n / range.step) * range.step : n));
  }
  // A multi-line box, one entry a line: Enter types a line break here.
  void lines(std::string_view key, std::string_view label, float height) {
    std::string text = json_field_text(fields, key);
    text.reserve(text.size() + 64);
    const std::string id = "##" + std::string(key);
    if (frame.mirrored) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.f, ImGui::GetContentRegionAvail().x - 280));
    if (uikit::input_text_multiline({.name = recorded(key)}, uikit::AccessibleName(tr(frame, label)), id.c_str(), text,
                                    ImVec2(280, height)))
      fields.set(std::string(key), std::string(text.c_str()));
    if (ImGui::IsItemActive()) frame.enter_taken = true;
  }
  // The name a field of `key` is recorded under.
  static std::string recorded(std::string_view key) { return "dialog_" + std::string(key); }

  // The field of a labelled row, heard by the row's label as it shows.
  void field(const PrefRow& row, const std::string& label) {
    const uikit::AccessibleName heard(label);
    switch (row.kind) {
      case Text:
        edit_json_text_field(frame, row.key, heard, row.width);
        break;
      case Percents:
        // The size under the first column's head, heard by the row alone;
        // the position by the row and its column's head, as the "%" beside
        // it named it before.
        adv_type_percent_cell(frame, row.key, "Size", heard);
        dialog_grid_cell();
        adv_type_percent_cell(frame, row.key, "Position", uikit::AccessibleName(label + " " + tr(frame, "Position")));
        break;
      case Threshold: view_threshold_cell(frame, heard); break;
      case Choice: choice(row.key, heard, row.choices); break;
      // Without a width of its own, as wide as its longest entry.
      case Listed: option_list_combo(frame, row.list, heard, row.width); break;
      case Color: color(row.key, row.label); break;
      case Slider: number(row.key, row.label, row.number, true); break;
      case Drag: number(row.key, row.label, row.number, false); break;
      default: break;
    }
  }

  // `first`: the page's first row, which a heading begins without space.
  void line(const PrefRow& row, bool first) {
    switch (row.kind) {
      case Heading:
        if (!first) ImGui::Dummy(ImVec2(0, 6));
        dialog_heading(frame, row.label);
        break;
      case Space: ImGui::Dummy(ImVec2(0, 6)); break;
      case Check: edit_json_bool_checkbox(frame, row.key, tr(frame, row.label)); break;
      case Note: dialog_label(frame, row.label); break;
      case Lines: lines(row.key, row.label, row.width); break;
      default: break;
    }
  }
};

// The grid a run of labelled rows from `first` needs: two columns, three
// when a row has a second field.
int grid_columns(std::span<const PrefRow> rows, std::size_t first) {
  int columns = 2;
  for (std::size_t i = first; i < rows.size() && gridded(rows[i].kind); ++i)
    if (rows[i].kind == ColumnHeads || rows[i].kind == Percents) columns = 3;
  return columns;
}

void show_rows(Page& page, std::string_view section, std::span<const PrefRow> rows) {
  DialogFrame& frame = page.frame;
  bool in_grid = false, grid_shown = false;
  int grids_begun = 0;
  std::string_view named_grid;  // the last heading's, until a line ends it
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PrefRow& row = rows[i];
    if (!row.only_with.empty() && !page.fields.find(row.only_with)) continue;
    if (gridded(row.kind) != in_grid) {
      if (in_grid && grid_shown) end_dialog_grid();
      in_grid = gridded(row.kind);
      if (in_grid) {
        const std::string place = "pref_" + std::string(section) + std::to_string(grids_begun++);
        grid_shown = begin_dialog_grid(frame, named_grid.empty() ? std::string_view(place) : named_grid, grid_columns(rows, i));
      }
    }
    if (!in_grid) {
      named_grid = row.kind == Heading ? row.grid : std::string_view();
      page.line(row, i == 0);
      continue;
    }
    if (!grid_shown) continue;
    dialog_grid_row();
    dialog_grid_cell();
    if (row.kind == ColumnHeads) {
      for (std::string_view head : {row.label, row.second_label}) {
        dialog_grid_cell();
        dialog_label(frame, head);
      }
      continue;
    }
    const std::string label = tr(frame, row.label);
    dialog_label_text(frame, label, row.key.empty() ? std::string() : "dialog_" + std::string(row.key) + "_label");
    dialog_grid_cell();
    page.field(row, label);
  }
  if (in_grid && grid_shown) end_dialog_grid();
}

std::span<const PrefRow> page_rows(std::string_view section) {
  for (const auto& [id, rows] : kPages)
    if (id == section) return rows;
  return kGeneralRows;
}

void show_preferences_dialog_body(DialogFrame& frame) {
  const float height = std::max(240.f, std::min(ImGui::GetMainViewport()->WorkSize.y - 160, 440.f));
  dialog_paged_layout(frame, "preferences", 150, height, preferences_sections(frame.dialog.fields), [&] {
    const std::string section = json_field_text(frame.dialog.fields, "section");
    Page page{frame};
    show_rows(page, section, page_rows(section));
  });
}

CommandOutcome commit_preferences(AppState& state, DialogState dialog) {
  Result<json::Value, std::string> prefs = application_preferences_params(dialog);
  const bool has_document = dialog.fields.find("horizontalUnits") != nullptr;
  Result<json::Value, std::string> document =
      has_document ? document_preferences_params(dialog) : Result<json::Value, std::string>(json::Value());
  // A text that is no value runs nothing: the dialog is back with the reason.
  if (!prefs) return reopen_with_error(state, std::move(dialog), prefs.error());
  if (!document) return reopen_with_error(state, std::move(dialog), document.error());
  const json::Value& f = dialog.fields;
  if (CommandOutcome r = run_command_from_gui(state, "prefs.set", std::move(*prefs)); !r) return r;
  state.ui.dynamic_spelling = get_json_field_as_bool(f, "dynamicSpelling");
  if (f.find("userWords")) {
    json::Value words = json::Value::empty_array();
    for (std::string& line : split_lines(json_field_text(f, "userWords"))) words.push(std::move(line));
    if (CommandOutcome r = run_command_from_gui(state, "spelling.setWords", json::Value::object({{"words", std::move(words)}})); !r)
      return r;
  }
  if (std::optional<double> size = f["storyEditorSize"].is_number() ? f["storyEditorSize"].get_f64() : std::nullopt;
      size && std::isfinite(*size))
    state.ui.story_editor_size = static_cast<float>(std::clamp(*size, 8.0, 36.0));
  const std::string quality = json_field_text(f, "displayQuality");
  const std::string_view display = quality == "typical" ? "view.typicalDisplay"
                                   : quality == "fast"  ? "view.fastDisplay"
                                                        : "view.highQualityDisplay";
  if (CommandOutcome r = run_command_from_gui(state, display, json::Value::empty_object()); !r) return r;
  if (CommandOutcome r = run_command_from_gui(state, "window.richBlack",
                                              json::Value::object({{"on", get_json_field_as_bool(f, "richBlack")}}));
      !r)
    return r;
  if (std::optional<double> scale = get_json_field_as_number(dialog, "uiScale"))
    if (CommandOutcome r = run_command_from_gui(state, "window.uiScale", json::Value::object({{"scale", json::finite_or_null(*scale / 100)}})); !r)
      return r;
  if (f.find("snap.alignEdges")) {
    json::Value snap = json::Value::object({{"alignEdges", get_json_field_as_bool(f, "snap.alignEdges")},
                                            {"alignCenters", get_json_field_as_bool(f, "snap.alignCenters")},
                                            {"smartDimensions", get_json_field_as_bool(f, "snap.dimensions")},
                                            {"smartSpacing", get_json_field_as_bool(f, "snap.spacing")}});
    if (std::optional<double> zone = get_json_field_as_number(dialog, "snap.zone")) snap.set("zone", json::finite_or_null(*zone));
    if (CommandOutcome r = run_command_from_gui(state, "view.snapPreferences", std::move(snap)); !r) return r;
  }
  if (!has_document) return json::Value();
  return run_command_from_gui(state, "document.preferences", std::move(*document));
}

}  // namespace

std::span<const std::pair<std::string_view, std::string_view>> preferences_sections(const json::Value& fields) {
  if (fields.find("horizontalUnits")) return kDocumentSections;
  return kPlainSections;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

namespace {

// The misspelling and its correction on one line, divided at the first
// "→", else at the first "->", both trimmed; none without a divider or
// with an empty side.
std::optional<std::pair<std::string_view, std::string_view>> parse_autocorrect_line(std::string_view line) {
  std::size_t at = line.find("\u2192");
  std::size_t width = 3;
  if (at == std::string_view::npos) {
    at = line.find("->");
    width = 2;
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view from = utf8::trim_white_space(line.substr(0, at));
  const std::string_view to = utf8::trim_white_space(line.substr(at + width));
  if (from.empty() || to.empty()) return std::nullopt;
  return std::pair{from, to};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> autocorrect_pairs_from_text(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : split_lines(text))
    // The word to catch is kept in lower case: typing matches it whatever
    // its case, and the list shows it as it is kept.
    if (const auto pair = parse_autocorrect_line(line)) out.emplace_back(lower_case(pair->first), pair->second);
  return out;
}

Result<json::Value, std::string> application_preferences_params(const DialogState& dialog) {
  Reader read{dialog, std::nullopt};
  json::Value out = json::Value::empty_object();
  for (std::string_view key : {"scaleStrokes", "dimensionsIncludeStroke", "transformationsAreTotals", "absolutePageNumbers",
                               "highlightHj", "highlightKeeps", "highlightCustomTracking", "highlightSubstitutedFonts",
                               "richBlackOutput", "typographersQuotes", "showFontNamesInEnglish", "smartTextReflow",
                               "autocorrect", "showAddedText", "showNoteAnchors"})
    out.set(std::string(key), read.flag(key));
  out.set("recoveryMinutes", json::finite_or_null(read.number("recoveryMinutes", "recovery interval").value_or(0.5)));
  out.set("linkTextFiles", read.flag("linkTextFiles"));
  json::Value pairs = json::Value::empty_array();
  for (auto& [from, to] : autocorrect_pairs_from_text(json_field_text(dialog.fields, "autocorrectText")))
    pairs.push(json::Value::array({json::Value(std::move(from)), json::Value(std::move(to))}));
  out.set("autocorrectList", std::move(pairs));
  // Read again as OK applies them: text that is no number was passed over
  // without a word.
  (void)read.number("uiScale", "UI size");
  (void)read.number("snap.zone", "snap zone");
  if (read.refused) return fail(*read.refused);
  return out;
}

Result<json::Value, std::string> document_preferences_params(const DialogState& dialog) {
  Reader read{dialog, std::nullopt};
  const json::Value& f = dialog.fields;
  auto value_or = [&](std::string_view key, json::Value otherwise) {
    const json::Value* v = f.find(key);
    return v ? *v : otherwise;
  };
  // A grid colour that is none (missing, a text, a channel out of range)
  // sends the grid's own colour.
  auto colour_or = [&](std::string_view key, json::Value otherwise) {
    const json::Value* v = f.find(key);
    return v && is_rgb_colour(*v) ? *v : otherwise;
  };
  json::Value out = json::Value::empty_object();
  out.set("horizontalUnits", value_or("horizontalUnits", json::Value()));
  out.set("verticalUnits", value_or("verticalUnits", json::Value()));

  json::Value bg = json::Value::object({{"relativeTo", json_field_text(f, "bg.relativeTo")},
                                        {"color", colour_or("bg.color", json::Value::array({140, 205, 230}))}});
  if (std::optional<double> start = read.length("bg.start", "baseline grid start")) bg.set("start", json::finite_or_null(std::max(0.0, *start)));
  if (std::optional<double> inc = read.length("bg.increment", "baseline grid increment"); inc && *inc > 0)
    bg.set("increment", json::finite_or_null(*inc));
  if (std::optional<double> t = read.number("bg.viewThreshold", "view threshold"))
    bg.set("viewThreshold", json::finite_or_null(std::clamp(*t / 100, 0.05, 40.0)));
  out.set("baselineGrid", std::move(bg));

  json::Value grid = json::Value::object(
      {{"inBack", read.flag("grid.inBack")}, {"color", colour_or("grid.color", json::Value::array({200, 200, 200}))}});
  if (std::optional<double> h = read.length("grid.horizontal", "horizontal gridline"); h && *h > 0) grid.set("horizontal", json::finite_or_null(*h));
  if (std::optional<double> v = read.length("grid.vertical", "vertical gridline"); v && *v > 0) grid.set("vertical", json::finite_or_null(*v));
  if (std::optional<double> s = read.number("grid.subdivisions", "subdivisions"))
    grid.set("subdivisions", static_cast<std::uint64_t>(std::isnan(*s) ? 1.0 : std::clamp(*s, 1.0, 100.0)));
  out.set("grid", std::move(grid));

  for (std::string_view key : {"marginColor", "columnColor", "bleedColor", "slugColor"})
    if (const json::Value* v = f.find(key)) out.set(std::string(key), *v);

  const std::optional<double> ph = read.length("pasteboard.h", "horizontal pasteboard margin");
  const std::optional<double> pv = read.length("pasteboard.v", "vertical pasteboard margin");
  if (ph && pv)
    out.set("pasteboard", json::Value::array({json::finite_or_null(std::max(0.0, *ph)), json::finite_or_null(std::max(0.0, *pv))}));

  if (const json::Value* inc = f.find("keyboardIncrement"); inc && inc->is_string() && !read.blank("keyboardIncrement")) {
    if (std::optional<double> points = parse_points_text(*inc->as_string()))
      out.set("keyboardIncrement", json::finite_or_null(std::max(0.001, *points)));
    else
      read.refuse("cursor key increment");
  }

  json::Value advanced = json::Value::empty_object();
  for (const auto& [key, lo, hi] : std::initializer_list<std::tuple<std::string_view, double, double>>{
           {"superscriptSize", 1, 200}, {"superscriptPosition", -500, 500}, {"subscriptSize", 1, 200}, {"subscriptPosition", -500, 500}})
    if (std::optional<double> n = read.number("adv." + std::string(key), key)) advanced.set(std::string(key), json::finite_or_null(std::clamp(*n, lo, hi)));
  out.set("advancedType", std::move(advanced));
  out.set("overprintBlack", read.flag("overprintBlack"));
  out.set("glyphFallback", read.flag("glyphFallback"));
  if (read.refused) return fail(*read.refused);
  return out;
}

DialogKind preferences_dialog_kind() {
  DialogKind kind = make_dialog_kind("preferences", "Preferences", commit_preferences, show_preferences_dialog_body);
  kind.defaults = json::Value::object({{"section", "general"}});
  kind.sections = preferences_sections;
  return kind;
}

}  // namespace qw::desktop
