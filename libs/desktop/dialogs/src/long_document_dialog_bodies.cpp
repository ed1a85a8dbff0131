// The Footnote Options and New Cross-Reference bodies.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>

#include "dialog_bodies.hpp"
#include "dialog_sections.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/long_document_dialogs.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widget_kinds.hpp"

namespace qw::desktop {

namespace {

using Choice = std::pair<std::string_view, std::string_view>;

// In this and the tables below, the first of each pair is the value kept in the dialog's field and
// the second is the label, which translated() passes through tr.
constexpr std::array<Choice, 7> kNumberStyles = {{{"arabic", "1, 2, 3, 4..."},
                                                  {"upperRoman", "I, II, III, IV..."},
                                                  {"lowerRoman", "i, ii, iii, iv..."},
                                                  {"upperLetters", "A, B, C, D..."},
                                                  {"lowerLetters", "a, b, c, d..."},
                                                  {"arabicLeadingZero", "01, 02, 03..."},
                                                  {"symbols", "*, \u2020, \u2021, \u00a7..."}}};
constexpr std::array<Choice, 4> kRestarts = {
    {{"never", "Never (continuous)"}, {"page", "Page"}, {"spread", "Spread"}, {"section", "Section"}}};
constexpr std::array<Choice, 4> kAffixIn = {
    {{"none", "None"}, {"reference", "Footnote Reference"}, {"text", "Footnote Text"}, {"both", "Both"}}};
constexpr std::array<Choice, 4> kRefPositions = {{{"superscript", "Apply Superscript"},
                                                  {"subscript", "Apply Subscript"},
                                                  {"normal", "Apply Normal"},
                                                  {"otSuperscript", "OpenType Superscript"}}};
constexpr std::array<Choice, 6> kFirstBaselines = {{{"ascent", "Ascent"},
                                                    {"capHeight", "Cap Height"},
                                                    {"leading", "Leading"},
                                                    {"xHeight", "x Height"},
                                                    {"emboxHeight", "Em Box Height"},
                                                    {"fixed", "Fixed"}}};
constexpr std::array<Choice, 2> kLinkTo = {{{"paragraph", "Paragraph"}, {"anchor", "Text Anchor"}}};

// Only the label is translated; the value is copied as it is, so what a field holds does not
// depend on the interface's language.
template <std::size_t N>
std::vector<DialogChoice> translated(const DialogFrame& frame, const std::array<Choice, N>& table) {
  std::vector<DialogChoice> out;
  for (const auto& [value, label] : table) out.push_back({std::string(value), tr(frame, label)});
  return out;
}

// The document's swatches by their names, a built-in one ("[Black]") as
// shown.
std::vector<DialogChoice> named_swatches(const DialogFrame& frame, const std::vector<std::string>& names) {
  std::vector<DialogChoice> out;
  // The value stays the swatch's own name, and shown_name changes the label only.
  for (const std::string& n : names)
    out.push_back({n, std::string(shown_name(frame.state.ui.language, n, NameList::kSwatches))});
  return out;
}

// The cross-reference formats by name: those every document starts with
// in the interface's language (they are the program's, as the built-in
// styles are), those the user defined as named.
std::vector<DialogChoice> format_choices(const DialogFrame& frame, const std::vector<std::string>& names) {
  // Built on the first call and kept for the later ones.
  static const std::vector<doc::XrefFormat> builtin = doc::default_xref_formats();
  std::vector<DialogChoice> out;
  for (const std::string& n : names) {
    // A format counts as built in by its name alone, so one the user gave a built-in name is
    // translated too.
    const bool own = std::ranges::any_of(builtin, [&](const doc::XrefFormat& f) { return f.name == n; });
    out.push_back({n, own ? tr(frame, n) : n});
  }
  return out;
}

// Adds one labelled combo to the open grid. The label cell is an argument of the editor call, so
// it is laid out before the combo, and its result is what the combo is given as its name.
void choice_row(DialogFrame& frame, std::string_view label, std::string_view key, std::span<const DialogChoice> choices) {
  dialog_grid_row();
  edit_json_choice_combo(frame, key, dialog_label_cell(frame, label), choices);
}

// The same row with a text field. Numbers and lengths such as "startAt" use it too; their text is
// judged in build_footnote_options_params, not here.
void text_row(DialogFrame& frame, std::string_view label, std::string_view key, float width) {
  dialog_grid_row();
  edit_json_text_field(frame, key, dialog_label_cell(frame, label), width);
}

void show_dialog_section_heading(DialogFrame& frame, std::string_view heading) {
  ImGui::Dummy(ImVec2(0, 4));
  dialog_heading(frame, heading);
}

// The rows of each grid of the two tabs, between the grid's begin and end.
void show_footnote_numbering_section(DialogFrame& frame) {
  choice_row(frame, "Style:", "style", translated(frame, kNumberStyles));
  text_row(frame, "Start at:", "startAt", 60);
  choice_row(frame, "Restart Numbering Every:", "restart", translated(frame, kRestarts));
  choice_row(frame, "Show Prefix/Suffix in:", "affixIn", translated(frame, kAffixIn));
  text_row(frame, "Prefix:", "prefix", 60);
  text_row(frame, "Suffix:", "suffix", 60);
}

// A null document is allowed: style_choices answers it with an empty list.
void show_footnote_reference_section(DialogFrame& frame, const doc::Document* d) {
  choice_row(frame, "Position:", "refPosition", translated(frame, kRefPositions));
  choice_row(frame, "Character Style:", "refCharStyle", style_choices(frame, d, true));
}

// The last argument of style_choices picks the kind of style: false lists paragraph styles here,
// true lists character styles in the reference section.
void show_footnote_formatting_section(DialogFrame& frame, const doc::Document* d) {
  choice_row(frame, "Paragraph Style:", "paraStyle", style_choices(frame, d, false));
  text_row(frame, "Separator:", "separator", 60);
}

// Both fields are lengths. One left blank is not put into the parameters at all, which differs
// from typing 0.
void show_footnote_spacing_section(DialogFrame& frame) {
  text_row(frame, "Minimum Space Before First Footnote:", "spaceBefore", 70);
  text_row(frame, "Space Between Footnotes:", "spaceBetween", 70);
}

void show_footnote_first_baseline_section(DialogFrame& frame) {
  choice_row(frame, "Offset:", "firstBaseline", translated(frame, kFirstBaselines));
  text_row(frame, "Min:", "firstBaselineMin", 70);
}

// The rule's weight and colour (a swatch of the document), width and
// offset, and left indent.
void show_footnote_rule_section(DialogFrame& frame, const doc::Document* d) {
  // Without a document the list stays empty and the colour combo has no entries.
  std::vector<std::string> swatches;
  if (d)
    for (const color::Swatch& s : d->swatches) swatches.push_back(s.name);
  const std::vector<DialogChoice> colours = named_swatches(frame, swatches);
  // Two pairs of label and editor share a row, which is why layout_page opens this grid with 4
  // columns where the others have 2. The left indent fills only the first pair of its row.
  dialog_grid_row();
  // The dotted keys are the flat form that flatten_footnote_options_fields makes of the nested
  // rule, and build_footnote_options_params nests them again. A key renamed here must be renamed
  // there as well.
  edit_json_text_field(frame, "rule.weight", dialog_label_cell(frame, "Weight:"), 60);
  edit_json_choice_combo(frame, "rule.color", dialog_label_cell(frame, "Color:"), colours);
  dialog_grid_row();
  edit_json_text_field(frame, "rule.width", dialog_label_cell(frame, "Width:"), 60);
  edit_json_text_field(frame, "rule.offset", dialog_label_cell(frame, "Offset:"), 60);
  dialog_grid_row();
  edit_json_text_field(frame, "rule.leftIndent", dialog_label_cell(frame, "Left Indent:"), 60);
}

// Each section has a grid of its own, ended only if its begin returned true. The headings stand
// outside the grids, so they are drawn even when a grid is not.
void numbering_page(DialogFrame& frame) {
  const doc::Document* d = active_document(frame.state);
  show_dialog_section_heading(frame, "Numbering");
  if (begin_dialog_grid(frame, "fn_num", 2)) {
    show_footnote_numbering_section(frame);
    end_dialog_grid();
  }
  show_dialog_section_heading(frame, "Footnote Reference Number in Text");
  if (begin_dialog_grid(frame, "fn_ref", 2)) {
    show_footnote_reference_section(frame, d);
    end_dialog_grid();
  }
  show_dialog_section_heading(frame, "Footnote Formatting");
  if (begin_dialog_grid(frame, "fn_fmt", 2)) {
    show_footnote_formatting_section(frame, d);
    end_dialog_grid();
  }
}

void layout_page(DialogFrame& frame) {
  const doc::Document* d = active_document(frame.state);
  show_dialog_section_heading(frame, "Spacing Options");
  if (begin_dialog_grid(frame, "fn_sp", 2)) {
    show_footnote_spacing_section(frame);
    end_dialog_grid();
  }
  show_dialog_section_heading(frame, "First Baseline");
  if (begin_dialog_grid(frame, "fn_fb", 2)) {
    show_footnote_first_baseline_section(frame);
    end_dialog_grid();
  }
  // A check box carries its own label, so it stands between the grids and not in a row of one.
  edit_json_bool_checkbox(frame, "spanColumns", tr(frame, "Span Footnotes Across Columns"));
  show_dialog_section_heading(frame, "Rule Above");
  edit_json_bool_checkbox(frame, "rule.on", tr(frame, "Rule On"));
  // The rule's grid comes last on the page, so returning early leaves out nothing else.
  if (!begin_dialog_grid(frame, "fn_rule", 4)) return;
  show_footnote_rule_section(frame, d);
  end_dialog_grid();
}

// The paragraphs of the document, made again only when it changes.
struct XrefRowsCache {
  // The document and the generation of it that the rows were made from.
  std::uint64_t uid = 0, generation = 0;
  std::vector<XrefParagraphRow> rows;
};

// The cache is kept in the window's widget store under a fixed id, so it lasts from frame to
// frame. The reference returned points into it, and the next rebuild replaces the rows behind it.
const std::vector<XrefParagraphRow>& cached_rows(DialogFrame& frame) {
  XrefRowsCache& cache = frame.window.widget_store().get<XrefRowsCache>(state_id("dialog_xref_rows"));
  const engine::DocumentSlot* slot = active_document_slot(frame.state);
  if (!slot) return cache.rows;
  // Both values are needed: the generation tells of a change within one document, the uid of a
  // switch to another. With uid 3 at generation 5 cached, uid 4 at generation 5 still rebuilds the
  // rows.
  if (cache.uid != slot->uid || cache.generation != slot->generation) {
    cache.rows = xref_paragraph_rows(*slot->document);
    cache.uid = slot->uid;
    cache.generation = slot->generation;
  }
  return cache.rows;
}

// The paragraph styles, "[All Paragraphs]" first; a click picks the style
// whose paragraphs the other list shows.
void show_xref_style_list(DialogFrame& frame, const std::vector<std::string>& styles, const std::string& filter) {
  ImGui::BeginChild("xr_styles", ImVec2(180, 240), true);
  uikit::describe_window(frame.window.widget_store(), uikit::kind::list(), tr(frame, "Paragraph Styles"));
  // Entry 0 is the "[All Paragraphs]" that show_xref_paragraph_panes puts first; it is translated
  // as interface text, the others are shown as style names. A click stores the untranslated name,
  // because the filter is compared with row.style and with that literal.
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (dialog_selectable(frame, "dialog_xref_style_" + std::to_string(i),
                          i == 0 ? std::string(tr(frame, styles[i]))
                                 : std::string(shown_name(frame.state.ui.language, styles[i], NameList::kStyles)),
                          styles[i] == filter, true))
      frame.dialog.fields.set("style", styles[i]);
  ImGui::EndChild();
}

// The paragraphs of the style picked (every one under "[All Paragraphs]");
// a click makes the paragraph the target.
void show_xref_paragraph_list(DialogFrame& frame, const std::string& filter) {
  json::Value& fields = frame.dialog.fields;
  ImGui::BeginChild("xr_paras", ImVec2(330, 240), true);
  uikit::describe_window(frame.window.widget_store(), uikit::kind::list(), tr(frame, "Paragraphs"));
  const std::vector<XrefParagraphRow>& all = cached_rows(frame);
  // The clipper below works on a plain range of positions, so the rows that pass the filter are
  // gathered first. The pointers lead into the cache, which is not rebuilt while this list is
  // drawn.
  std::vector<const XrefParagraphRow*> shown;
  for (const XrefParagraphRow& row : all)
    if (filter == "[All Paragraphs]" || row.style == filter) shown.push_back(&row);
  const std::string target = json_field_text(fields, "target");
  // Only the rows in view are laid out, which keeps the list of a long document quick. The clipper
  // relies on rows of equal height.
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(shown.size()));
  while (clipper.Step())
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const XrefParagraphRow& row = *shown[static_cast<std::size_t>(i)];
      // The id is made from the row's value, as in "dialog_xref_para_12:3", and not from its
      // position, so it stays with the paragraph when another filter moves the row.
      if (dialog_selectable(frame, "dialog_xref_para_" + row.value, row.label,
                            row.value == target, true))
        fields.set("target", row.value);
    }
  ImGui::EndChild();
}

// The filter is a copy taken before either pane is drawn. A style clicked in the left pane changes
// the field at once, but the right pane follows on the next frame.
void show_xref_paragraph_panes(DialogFrame& frame, const doc::Document& d) {
  std::vector<std::string> styles = {"[All Paragraphs]"};
  for (const doc::ParagraphStyle& s : d.styles->paragraph) styles.push_back(s.name);
  std::string filter = json_field_text(frame.dialog.fields, "style");
  // Until a style is picked, the paragraphs of all styles are shown.
  if (filter.empty()) filter = "[All Paragraphs]";
  // The styles, then the paragraphs of the style picked.
  const std::array<std::function<void()>, 2> panes = {[&] { show_xref_style_list(frame, styles, filter); },
                                                      [&] { show_xref_paragraph_list(frame, filter); }};
  dialog_line(frame, "xr_panes", panes, 8);
}

// Lists the anchors of every story together. A click stores "a:" and the anchor's id, for example
// "a:17", and that prefix is how build_cross_reference_params tells an anchor from a paragraph,
// whose target is "story:index".
void show_xref_anchor_list(DialogFrame& frame, const doc::Document& d) {
  const std::string target = json_field_text(frame.dialog.fields, "target");
  bool any = false;
  // A first pass over the stories settles whether there is anything to list, so the message can
  // take the place of the child window instead of standing inside an empty one.
  for (const auto& [id, story] : d.stories) any = any || !story->extras->anchors.empty();
  if (!any) {
    dialog_label(frame, "No text anchors in this document.");
    return;
  }
  ImGui::BeginChild("xr_anchors", ImVec2(460, 220), true);
  uikit::describe_window(frame.window.widget_store(), uikit::kind::list(), tr(frame, "Text Anchors"));
  for (const auto& [id, story] : d.stories)
    for (const auto& anchor : story->extras->anchors) {
      const std::string value = "a:" + std::to_string(anchor->id);
      // A nameless anchor gets a single space as its label, so the label is not empty.
      if (dialog_selectable(frame, "dialog_xref_" + value, anchor->name.empty() ? " " : anchor->name, value == target, true))
        frame.dialog.fields.set("target", value);
    }
  ImGui::EndChild();
}

}  // namespace

// Makes the combo entries in the document's own order, with the style's name as the value and its
// shown name as the label. The sections above call it too, so its declaration has to come from a
// header.
std::vector<DialogChoice> style_choices(const DialogFrame& frame, const doc::Document* d, bool character) {
  std::vector<DialogChoice> out;
  if (!d) return out;
  // The built-in styles by the names the style lists show them by.
  const auto shown = [&](const std::string& name) { return std::string(shown_name(frame.state.ui.language, name, NameList::kStyles));
  };
  if (character) {
    // "[None]" is added in front only if the document has no character style of that name, so it
    // is not offered twice. Styles "A" and "B" give [None], A, B.
    bool has_none = false;
    for (const doc::CharacterStyle& s : d->styles->character) has_none = has_none || s.name == "[None]";
    if (!has_none) out.push_back({"[None]", tr(frame, "[None]")});
    for (const doc::CharacterStyle& s : d->styles->character) out.push_back({s.name, shown(s.name)});
  } else {
    for (const doc::ParagraphStyle& s : d->styles->paragraph) out.push_back({s.name, shown(s.name)});
  }
  return out;
}

namespace {

// The two pages' tabs side by side; a click stores the page in "tab".
void show_footnote_tabs(DialogFrame& frame, std::string_view tab) {
  // One function for each tab, handed to dialog_line in the order they are to stand. A tab shows
  // as selected only when the field matches its key exactly.
  const std::array<std::function<void()>, 2> tabs = {
      [&] {
        if (dialog_selectable(frame, "dialog_tab_numbering", tr(frame, "Numbering and Formatting"), tab == "numbering"))
          frame.dialog.fields.set("tab", "numbering");
      },
      [&] {
        if (dialog_selectable(frame, "dialog_tab_layout", tr(frame, "Rodove"), tab == "layout"))
          frame.dialog.fields.set("tab", "layout");
      }};
  // The group encloses both tabs, so they are described as one tab list. Its begin and end must
  // stay paired.
  uikit::begin_access_group(frame.window.widget_store(), "fn_tabs", uikit::kind::tab_list());
  dialog_line(frame, "fn_tabs", tabs);
  uikit::end_access_group(frame.window.widget_store());
}

// "Link To:": a paragraph or a text anchor.
void show_xref_link_to_row(DialogFrame& frame) {
  // The row hands its label's accessible name to the callback, and the combo takes it as its own.
  dialog_label_line(frame, "xr_link", "Link To:", [&](const uikit::AccessibleName& heard) {
    edit_json_choice_combo(frame, "linkTo", heard, translated(frame, kLinkTo));
  });
}

// "Format:" over the document's cross-reference formats.
void show_xref_format_row(DialogFrame& frame, const std::vector<std::string>& formats) {
  // The choices are made again at each draw, so a format added to or removed from the document
  // shows without any refresh.
  dialog_label_line(frame, "xr_format", "Format:", [&](const uikit::AccessibleName& heard) {
    edit_json_choice_combo(frame, "format", heard, format_choices(frame, formats));
  });
}

}  // namespace

void show_footnote_options_dialog_body(DialogFrame& frame) {
  // Copied before the tabs are drawn, so a click on a tab changes the page from the next frame on
  // and the tabs and page of one frame agree.
  const std::string tab = json_field_text(frame.dialog.fields, "tab");
  show_footnote_tabs(frame, tab);
  // Any value other than "layout", an empty one included, shows the numbering page.
  if (tab == "layout") layout_page(frame);
  else numbering_page(frame);
}

// Draws the kind of link, the list of targets for that kind, then the format. Both lists write the
// one field "target"; "linkTo" only decides which list is shown, and the form of the target
// decides what the command is given.
void show_cross_reference_dialog_body(DialogFrame& frame) {
  const doc::Document* d = active_document(frame.state);
  if (!d) return;
  json::Value& fields = frame.dialog.fields;
  show_xref_link_to_row(frame);
  ImGui::Dummy(ImVec2(0, 6));
  // An unset "linkTo" counts as a paragraph link.
  if (json_field_text(fields, "linkTo") != "anchor") show_xref_paragraph_panes(frame, *d);
  else show_xref_anchor_list(frame, *d);
  ImGui::Dummy(ImVec2(0, 8));
  dialog_heading(frame, "Cross-Reference Format");
  std::vector<std::string> formats;
  for (const doc::XrefFormat& f : d->xref_formats) formats.push_back(f.name);
  // An empty format takes the document's first one before the row is drawn, so the combo shows it
  // at once. If the document has no formats, the field is set to an empty string.
  if (json_field_text(fields, "format").empty()) fields.set("format", formats.empty() ? std::string() : formats.front());
  show_xref_format_row(frame, formats);
}

}  // namespace qw::desktop
