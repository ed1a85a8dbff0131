// The bodies of Paragraph Style Options and Character Style Options: the
// section list and the page of the current section, recomputed every frame
// from the document so a style changed meanwhile shows at once.
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <unordered_map>

#include "qw/base/json_non_finite.hpp"
#include "qw/desktop/dialogs/char_attr_sections.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/display_texts.hpp"
#include "qw/desktop/dialogs/paragraph_rules.hpp"
#include "qw/desktop/dialogs/style_options.hpp"
#include "qw/desktop/shell/document_language.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/attrs_json.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/uikit/widgets.hpp"

#include "dialog_sections.hpp"

namespace qw::desktop {

namespace {

using Sections = std::span<const std::pair<std::string_view, std::string_view>>;

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kParagraphSections = {{
    {"general", "General"},
    {"chars", "Basic Character Formats"},
    {"indents", "Indents and Spacing"},
    {"rules", "Paragraph Rules"},
    {"hyph", "Hyphenation"},
    {"justify", "Justification"},
    {"nested", "Drop Caps and Nested Styles"},
    {"grep", "GREP Style"},
    {"color", "Character Color"},
    {"export", "Export Tagging"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kCharacterSections = {{
    {"general", "General"},
    {"chars", "Basic Character Formats"},
    {"advanced", "Advanced Character Formats"},
    {"color", "Character Color"},
    {"openType", "OpenType Features"},
    {"underline", "Underline Options"},
    {"strikethrough", "Strikethrough Options"},
}};

constexpr std::array<std::string_view, 14> kExportTags = {"[Automatic]", "p",  "h1",  "h2",         "h3",
                                                          "h4",          "h5", "h6",  "blockquote", "pre",
                                                          "li",          "figcaption", "aside",     "div"};

// A style name as shown: the built-in names translated, others as stored.
std::string shown_style_name(const DialogFrame& frame, std::string_view name) {
  return std::string(shown_name(frame.state.ui.language, name, NameList::kStyles));
}

ImU32 weak_text_color(DialogFrame& frame) {
  std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
  return palette ? (*palette)[kPaletteWeakText] : IM_COL32(163, 163, 163, 255);
}

ImU32 bright_text_color(DialogFrame& frame) {
  std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
  return palette ? (*palette)[kPaletteStrongText] : IM_COL32(242, 242, 242, 255);
}


// The "Based On:" box, its face the current base: true while its list is
// open (the caller fills it and ends the combo).
bool begin_based_on_combo(DialogFrame& frame, const uikit::AccessibleName& heard, std::string_view current) {
  ImGui::SetNextItemWidth(220);
  return begin_dialog_combo(frame, "##basedOn", shown_style_name(frame, current), "dialog_basedOn", heard);
}

// The names a style may be based on, the current one marked; a pick stores
// the name under "basedOn".
void show_based_on_entries(DialogFrame& frame, std::string_view current, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (dialog_selectable(frame, "dialog_basedOn_" + std::to_string(i), shown_style_name(frame, names[i]),
                          names[i] == current, true))
      frame.dialog.fields.set("basedOn", names[i]);
}

// The paragraph style's candidates, in the order given.
void show_paragraph_based_on_choices(DialogFrame& frame, std::string_view current,
                                     const std::vector<std::string>& candidates) {
  show_based_on_entries(frame, current, candidates);
}

// The document's character styles the style may be based on, in their
// order.
void show_character_based_on_choices(DialogFrame& frame, std::string_view current, const doc::Styles& styles,
                                     bool is_new, const std::string& name) {
  std::vector<std::string> candidates;
  for (const doc::CharacterStyle& s : styles.character)
    if (is_based_on_candidate(is_new, name, styles.character, s)) candidates.push_back(s.name);
  show_based_on_entries(frame, current, candidates);
}

// A copy of the field under `key`, or of `fallback` when the dialog has no
// such field.
json::Value get_json_field_or_default(const json::Value& fields, std::string_view key, const json::Value& fallback) {
  if (const json::Value* v = fields.find(key)) return *v;
  return fallback;
}

// What a paragraph page shows for an attribute: the dialog's field, else
// the style's effective value.
struct ParagraphPage {
  DialogFrame& frame;
  const json::Value& effective;  // the resolved paragraph attributes
  geom::Unit unit;
  std::vector<std::string> character_styles;

  json::Value shown(std::string_view attr) const {
    static const json::Value kNone;
    const json::Value* resolved = effective.find(attr);
    return get_json_field_or_default(frame.dialog.fields, "p." + std::string(attr), resolved ? *resolved : kNone);
  }
  void store(std::string_view attr, json::Value value) { frame.dialog.fields.set("p." + std::string(attr), std::move(value)); }
  // A new row's label cell; the words its field is heard by.
  uikit::AccessibleName row(std::string_view label) {
    dialog_grid_row();
    return dialog_label_cell(frame, label);
  }
  std::optional<double> number(std::string_view attr) const {
    const json::Value v = shown(attr);
    return v.is_number() ? v.get_f64() : std::nullopt;
  }
  // A field of the page; the entry committed this frame, if any. Without
  // a `most` of its own it keeps to the bounds the style's command
  // declares for the attribute, `shown_per_sent` of the field's to one of
  // the attribute's (100 for a factor shown in per cent). Heard as
  // `heard`, the words of its row.
  std::optional<double> spin(std::string_view attr, std::string_view heard, FieldFormat format,
                             std::optional<double> value, float width, std::optional<double> most = std::nullopt,
                             bool arrows = true, double shown_per_sent = 1) {
    SpinFieldSpec spec;
    spec.spin_buttons = arrows;
    spec.value = value;
    spec.id_source = "dialog_p." + std::string(attr);
    spec.format = std::move(format);
    if (most) {
      spec.min = 0;
      spec.max = *most;
    } else {
      take_declared_bounds(spec, frame.state.engine, "style.paragraph.edit", "para." + std::string(attr),
                           shown_per_sent);
    }
    spec.width = width;
    const SpinResult r = spin_field(frame.window, spec, uikit::AccessibleName(heard));
    if (const SpinSet* set = std::get_if<SpinSet>(&r)) return set->value;
    return std::nullopt;
  }
  // A length on the row labelled `label` (its English).
  void length(std::string_view label, std::string_view attr) {
    if (std::optional<double> v = spin(attr, tr(frame, label), LengthFormat{unit}, number(attr), 80))
      store(attr, json::finite_or_null(*v));
  }
  // A count below 0 or above its cap is brought in, and the field says so.
  void count(std::string_view label, std::string_view attr, std::optional<std::uint64_t> cap) {
    if (std::optional<double> v = spin(attr, tr(frame, label), NumberFormat{}, number(attr), 60,
                                       cap ? std::optional<double>(*cap) : std::nullopt))
      store(attr, whole_count_value(*v, cap));
  }
  // Named `name` (the row's and the column's words), where only the
  // first cell of a row stands beside a label.
  void percent_spin_field(std::string_view attr, std::string_view name) {
    std::optional<double> v = number(attr);
    if (v) *v *= 100;
    // Whole percentages, as the justification settings are given, typed
    // (the cells have no arrows).
    if (std::optional<double> set = spin(attr, name, NumberFormat{"%", 0}, v, 60, std::nullopt, false, 100))
      store(attr, percent_value(*set));
  }
  // A checkbox; `unset_shows` is what a value that is no boolean shows.
  void checkbox(std::string_view attr, std::string_view label, bool unset_shows) {
    const json::Value v = shown(attr);
    bool on = v.is_bool() ? *v.get_bool() : unset_shows;
    if (dialog_check_box(frame, "dialog_p." + std::string(attr), tr(frame, label),
                         [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
                           return uikit::checkbox(as, heard, id.c_str(), &on);
                         }))
      store(attr, on);
  }
  // A box of the document's character styles, its face `current`: true
  // while its list is open (the caller fills it and ends the combo).
  bool begin_character_style_combo(std::string_view key, const uikit::AccessibleName& heard, std::string_view current,
                                   float width) {
    ImGui::SetNextItemWidth(width);
    const std::string id = "##" + std::string(key);
    return begin_dialog_combo(frame, id, shown_style_name(frame, current), "dialog_" + std::string(key), heard);
  }
  // The list's entries, `current` marked; `pick` is given the name clicked.
  void character_style_entries(std::string_view key, std::string_view current,
                               const std::function<void(const std::string&)>& pick) {
    for (std::size_t i = 0; i < character_styles.size(); ++i)
      if (dialog_selectable(frame, "dialog_" + std::string(key) + "_" + std::to_string(i),
                            shown_style_name(frame, character_styles[i]), character_styles[i] == current, true))
        pick(character_styles[i]);
  }
  void character_style_choice(std::string_view key, const uikit::AccessibleName& heard, std::string_view current,
                              float width, const std::function<void(const std::string&)>& pick) {
    if (!begin_character_style_combo(key, heard, current, width)) return;
    character_style_entries(key, current, pick);
    ImGui::EndCombo();
  }
};

// Whether each pattern compiles, kept in the state per pattern text: the
// GREP page asks for every row every frame, and a pattern changes only
// when typed.
struct GrepPatternChecks {
  std::unordered_map<std::string, bool> known;
};

bool invalid_grep_pattern(AppState& state, const std::string& pattern) {
  std::unordered_map<std::string, bool>& known = state.layer_services.get<GrepPatternChecks>().known;
  if (auto it = known.find(pattern); it != known.end()) return it->second;
  if (known.size() > 256) known.clear();
  return known.emplace(pattern, is_invalid_grep_pattern(pattern)).first->second;
}

std::string text_member(const json::Value& entry, std::string_view key) {
  const json::Value* v = entry.find(key);
  return v && v->is_string() ? *v->as_string() : std::string();
}

void show_paragraph_style_general_section(ParagraphPage& page, const doc::ParagraphStyle& style, const std::vector<std::string>& candidates,
                       const doc::ResolvedParagraph& resolved) {
  DialogFrame& frame = page.frame;
  json::Value& fields = frame.dialog.fields;
  if (!fields.find("rename")) fields.set("rename", style.name);
  if (begin_dialog_grid(frame, "psg", 2)) {
    edit_json_text_field(frame, "rename", page.row("Style Name:"), 220);
    const uikit::AccessibleName based_on_heard = page.row("Based On:");
    std::string base = "[No Paragraph Style]";
    if (const json::Value* b = fields.find("basedOn"); b && b->is_string()) base = *b->as_string();
    else if (style.based_on) base = *style.based_on;
    if (begin_based_on_combo(frame, based_on_heard, base)) {
      show_paragraph_based_on_choices(frame, base, candidates);
      ImGui::EndCombo();
    }
    end_dialog_grid();
  }
  ImGui::Dummy(ImVec2(0, 8));
  const json::Value chars = doc::char_props_to_json(resolved.chars);
  std::string alignment = tr(frame, "Align left");
  const std::string_view align = read_alignment(page.effective["align"]);
  for (const AlignmentLabel& a : alignment_labels())
    if (a.value == align) alignment = tr(frame, a.label);
  char size[32];
  std::snprintf(size, sizeof size, "%.1f", chars["size"].get_f64().value_or(0));
  const std::string line = text_member(chars, "fontFamily") + " " + text_member(chars, "fontStyle") + " " + size +
                           " pt \u00b7 " + alignment;
  ImGui::PushStyleColor(ImGuiCol_Text, weak_text_color(frame));
  dialog_label_text(frame, line, {});
  ImGui::PopStyleColor();
}

// The nine alignments by their labels, the current one marked; a pick is
// stored under "p.align".
void show_alignment_choices(ParagraphPage& page, std::string_view align) {
  for (const AlignmentLabel& a : alignment_labels())
    if (dialog_selectable(page.frame, "dialog_p.align_" + std::string(a.value), tr(page.frame, a.label), a.value == align,
                          true))
      page.store("align", std::string(a.value));
}

void show_paragraph_indents_section(ParagraphPage& page) {
  DialogFrame& frame = page.frame;
  if (!begin_dialog_grid(frame, "psi", 2)) return;
  const uikit::AccessibleName alignment_heard = page.row("Alignment:");
  const std::string_view align = read_alignment(page.shown("align"));
  std::string face;
  for (const AlignmentLabel& a : alignment_labels())
    if (a.value == align) face = tr(frame, a.label);
  ImGui::SetNextItemWidth(240);
  const bool open = begin_dialog_combo(frame, "##psalign", face, "dialog_p.align", alignment_heard);
  if (open) {
    show_alignment_choices(page, align);
    ImGui::EndCombo();
  }
  for (const auto& [label, attr] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"Left Indent:", "leftIndent"},
           {"First Line Indent:", "firstLineIndent"},
           {"Right Indent:", "rightIndent"},
           {"Space Before:", "spaceBefore"},
           {"Space After:", "spaceAfter"}}) {
    page.row(label);
    page.length(label, attr);
  }
  end_dialog_grid();
}

void show_paragraph_hyphenation_section(ParagraphPage& page) {
  page.checkbox("hyphenate", "Hyphenate", true);
  if (!begin_dialog_grid(page.frame, "psh", 2)) return;
  for (const auto& [label, attr] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"Words with at Least:", "hyphMinWord"},
           {"After First:", "hyphAfterFirst"},
           {"Before Last:", "hyphBeforeLast"},
           {"Hyphen Limit:", "hyphLimit"}}) {
    page.row(label);
    page.count(label, attr, std::nullopt);
  }
  end_dialog_grid();
}

void show_paragraph_justification_section(ParagraphPage& page) {
  DialogFrame& frame = page.frame;
  if (!begin_dialog_grid(frame, "psj", 4)) return;
  dialog_grid_row();
  dialog_grid_cell();
  for (std::string_view heading : {"Minimum", "Desired", "Maximum"}) {
    dialog_grid_cell();
    dialog_label(frame, heading);
  }
  for (const auto& [label, stem] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"Word Spacing:", "wordSpace"}, {"Letter Spacing:", "letterSpace"}, {"Glyph Scaling:", "glyphScale"}}) {
    page.row(label);
    bool first = true;
    for (const auto& [suffix, heading] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"Min", "Minimum"}, {"Desired", "Desired"}, {"Max", "Maximum"}}) {
      if (!first) dialog_grid_cell();
      first = false;
      page.percent_spin_field(std::string(stem) + std::string(suffix),
                              label_without_colon(tr(frame, label)) + " " + tr(frame, heading));
    }
  }
  page.row("Composer:");
  const bool single = page.shown("composer") == json::Value("singleLine");
  const std::array<std::function<void()>, 2> composers = {
      [&] {
        if (dialog_selectable(frame, "dialog_p.composer_paragraph", tr(frame, "Paragraph Composer"), !single))
          page.store("composer", "paragraph");
      },
      [&] {
        if (dialog_selectable(frame, "dialog_p.composer_singleLine", tr(frame, "Single-line Composer"), single))
          page.store("composer", "singleLine");
      }};
  // These rows' controls run on over the empty percentage cells beside
  // them, so the three columns keep the fields' width.
  dialog_grid_overflowing([&] { dialog_line(frame, "psj_composer", composers); });
  page.row("Insert Kashidas:");
  dialog_grid_overflowing([&] { page.checkbox("kashidas", "In justified Arabic text", true); });
  page.row("Korean Line Breaks:");
  dialog_grid_overflowing([&] { page.checkbox("koreanCharBreaks", "Between syllables (not only at spaces)", false); });
  end_dialog_grid();
}

// A list of entries under "p.<attr>": `row` draws one and may change it;
// each row ends with "×", which removes its entry. A row is a line of
// widgets in the page's direction: `row` adds them in reading order and
// raises `changed` when one changes the entry.
using RowItems = std::vector<std::function<void()>>;
// What one row is drawn from: its entry (edited in place), its widget
// name, the items of its line and the flag a change raises. It lives
// until the line has drawn the items.
struct RuleListRow {
  ParagraphPage& page;
  json::Value& entry;
  const std::string& name;
  RowItems& items;
  bool& changed;
};
template <class Row>
void entry_list(ParagraphPage& page, std::string_view attr, Row row) {
  const json::Value shown = page.shown(attr);
  json::Array entries = shown.is_array() ? *shown.as_array() : json::Array();
  bool changed = false;
  std::optional<std::size_t> removed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const std::string prefix = std::string(attr) + "_" + std::to_string(i);
    RowItems items;
    const RuleListRow context{page, entries[i], prefix, items, changed};
    row(context);
    items.emplace_back([&, i] {
      const std::string remove_label = tr(page.frame, "Delete");
      if (uikit::small_button({.name = "dialog_" + prefix + "_remove"}, uikit::AccessibleName(remove_label), "\u00d7"))
        removed = i;
      control_tooltip(page.frame.window, remove_label, ImGui::IsItemHovered());
    });
    dialog_line(page.frame, prefix + "_line", items);
    ImGui::PopID();
  }
  if (removed) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*removed));
    changed = true;
  }
  if (changed) page.store(attr, json::Value(std::move(entries)));
}

void append_entry(ParagraphPage& page, std::string_view attr, json::Value entry) {
  const json::Value shown = page.shown(attr);
  json::Array entries = shown.is_array() ? *shown.as_array() : json::Array();
  entries.push_back(std::move(entry));
  page.store(attr, json::Value(std::move(entries)));
}

// A whole number from 1 to 999 dragged in a row, heard as `english` in the
// dialog's language.
bool edit_nested_count(DialogFrame& frame, const std::string& name, json::Value& entry, std::string_view member,
                       std::string_view english) {
  const json::Value& v = entry[member];
  int n = v.is_integer() && v.get_i64().value_or(-1) >= 0 ? static_cast<int>(std::min<std::int64_t>(*v.get_i64(), 999)) : 1;
  ImGui::SetNextItemWidth(50);
  const bool changed = uikit::drag_int({.name = "dialog_" + name}, uikit::AccessibleName(tr(frame, english)),
                                       ("##" + name).c_str(), &n, 0.2f, 1, 999);
  if (changed) entry.set(std::string(member), static_cast<std::uint64_t>(std::clamp(n, 1, 999)));
  return changed;
}

constexpr std::array<std::string_view, 11> kUntilKinds = {"sentences", "words",   "characters", "letters",
                                                          "digits",    "tab",     "forcedLineBreak", "emSpace",
                                                          "enSpace",   "dropcap", "chars"};

// The document's character styles for the drop cap; a pick is stored
// under "p.dropCapStyle".
void show_drop_cap_style_choices(ParagraphPage& page, std::string_view current) {
  page.character_style_entries("p.dropCapStyle", current, [&](const std::string& n) { page.store("dropCapStyle", n); });
}

// The drop cap's lines, characters and character style, and its two boxes.
void show_paragraph_drop_caps_section(ParagraphPage& page) {
  DialogFrame& frame = page.frame;
  dialog_heading(frame, "Drop Caps");
  if (begin_dialog_grid(frame, "psdc", 2)) {
    page.row("Lines:");
    page.count("Lines:", "dropCapLines", 25);
    page.row("Characters:");
    page.count("Characters:", "dropCapChars", 150);
    const uikit::AccessibleName style_heard = page.row("Character Style:");
    const json::Value style = page.shown("dropCapStyle");
    const std::string current = style.is_string() && !style.as_string()->empty() ? *style.as_string() : "[None]";
    if (page.begin_character_style_combo("p.dropCapStyle", style_heard, current, 160)) {
      show_drop_cap_style_choices(page, current);
      ImGui::EndCombo();
    }
    end_dialog_grid();
  }
  page.checkbox("dropCapAlignLeft", "Align Left Edge", false);
  page.checkbox("dropCapScaleDescenders", "Scale for Descenders", false);
}

// A nested style's row: the character style, through or up to, the count
// and what is counted (the count after it in Ukrainian), and the
// characters when those are counted.
void show_nested_style_row(const RuleListRow& row) {
  const bool uk = row.page.frame.state.ui.language == "uk";
  row.items.emplace_back([&row] {
    const json::Value& entry = row.entry;
    const std::string style = entry["style"].is_string() ? *entry["style"].as_string() : std::string("[None]");
    // A row of the list has no labels: each box is heard by what it sets.
    const uikit::AccessibleName heard = dialog_heard(row.page.frame, "Character Style");
    row.page.character_style_choice(row.name + "_style", heard, style, 110, [&](const std::string& n) {
      row.entry.set("style", n);
      row.changed = true;
    });
  });
  row.items.emplace_back([&row] {
    DialogFrame& frame = row.page.frame;
    const std::string& name = row.name;
    const bool through = row.entry["through"] != json::Value(false);
    ImGui::SetNextItemWidth(70);
    const std::string through_face = tr(frame, through ? "through" : "up to");
    // Heard by its two choices, which say what it sets.
    const uikit::AccessibleName heard(tr(frame, "through") + " / " + tr(frame, "up to"));
    if (begin_dialog_combo(frame, "##" + name + "_through", through_face, "dialog_" + name + "_through", heard)) {
      for (bool option : {true, false})
        if (dialog_selectable(frame, "dialog_" + name + "_through_" + (option ? "1" : "0"),
                              tr(frame, option ? "through" : "up to"), option == through, true)) {
          row.entry.set("through", option);
          row.changed = true;
        }
      ImGui::EndCombo();
    }
  });
  const json::Value until = row.entry["until"];
  const std::string kind = until.is_object() && until["kind"].is_string() ? *until["kind"].as_string() : "words";
  auto until_choice = [&row, kind, uk] {
    DialogFrame& frame = row.page.frame;
    const std::string& name = row.name;
    ImGui::SetNextItemWidth(100);
    const std::string face = tr(frame, kind) + (uk ? ":" : "");
    // Heard as where the nested style ends.
    if (begin_dialog_combo(frame, "##" + name + "_until", face, "dialog_" + name + "_until",
                           dialog_heard(frame, "End"))) {
      for (std::string_view k : kUntilKinds)
        if (dialog_selectable(frame, "dialog_" + name + "_until_" + std::string(k), tr(frame, k), k == kind, true)) {
          json::Value u = json::Value::object({{"kind", std::string(k)}});
          if (k == "chars") u.set("chars", ":");
          row.entry.set("until", std::move(u));
          row.changed = true;
        }
      ImGui::EndCombo();
    }
  };
  if (uk) row.items.emplace_back(until_choice);
  row.items.emplace_back([&row] {
    if (edit_nested_count(row.page.frame, row.name + "_count", row.entry, "count", "Count")) row.changed = true;
  });
  if (!uk) row.items.emplace_back(until_choice);
  if (kind == "chars")
    row.items.emplace_back([&row, until] {
      DialogFrame& frame = row.page.frame;
      DialogState probe{frame.dialog.id, json::Value::object({{"chars", until["chars"]}}), frame.dialog.unit};
      DialogFrame inner{frame.state, frame.window, probe, frame.width};
      edit_json_text_field(inner, "chars", dialog_heard(frame, "Characters"), 40);
      if (probe.fields["chars"] != until["chars"]) {
        json::Value u = until;
        u.set("chars", probe.fields["chars"]);
        row.entry.set("until", std::move(u));
        row.changed = true;
      }
    });
}

// The nested styles, a row each, and New Nested Style.
void nested_styles_section(ParagraphPage& page) {
  DialogFrame& frame = page.frame;
  dialog_heading(frame, "Nested Styles");
  entry_list(page, "nestedStyles", show_nested_style_row);
  if (dialog_text_button(frame, "dialog_newNestedStyle", tr(frame, "New Nested Style"))) append_entry(page, "nestedStyles", new_nested_style(page.character_styles));
}

// A nested line style's row: the character style and the number of lines
// it is for.
void show_nested_line_style_row(const RuleListRow& row) {
  const bool uk = row.page.frame.state.ui.language == "uk";
  row.items.emplace_back([&row] {
    const uikit::AccessibleName heard = dialog_heard(row.page.frame, "Character Style");
    row.page.character_style_choice(row.name + "_style", heard, text_member(row.entry, "style"), 130,
                                    [&](const std::string& n) {
                                      row.entry.set("style", n);
                                      row.changed = true;
                                    });
  });
  row.items.emplace_back([&row, uk] {
    DialogFrame& frame = row.page.frame;
    ImGui::AlignTextToFramePadding();
    dialog_text(frame, uk ? tr(frame, "lines") + ":" : tr(frame, "for"));
  });
  row.items.emplace_back([&row] {
    if (edit_nested_count(row.page.frame, row.name + "_lines", row.entry, "lines", "lines")) row.changed = true;
  });
  if (!uk)
    row.items.emplace_back([&row] {
      DialogFrame& frame = row.page.frame;
      const json::Value& lines = row.entry["lines"];
      const bool one = !(lines.is_integer() && lines.get_i64().value_or(-1) >= 0) || lines.get_i64() == 1;
      ImGui::AlignTextToFramePadding();
      dialog_text(frame, tr(frame, one ? "line" : "lines"));
    });
}

// The nested line styles, a row each, and New Line Style.
void nested_line_styles_section(ParagraphPage& page) {
  DialogFrame& frame = page.frame;
  dialog_heading(frame, "Nested Line Styles");
  entry_list(page, "nestedLineStyles", show_nested_line_style_row);
  if (dialog_text_button(frame, "dialog_newLineStyle", tr(frame, "New Line Style")))
    append_entry(page, "nestedLineStyles", new_nested_line_style(page.character_styles));
}

void show_nested_page(ParagraphPage& page) {
  show_paragraph_drop_caps_section(page);
  ImGui::Dummy(ImVec2(0, 8));
  nested_styles_section(page);
  ImGui::Dummy(ImVec2(0, 8));
  nested_line_styles_section(page);
}

// A GREP style's row: the character style and the pattern it applies to,
// in red while the pattern does not compile.
void show_grep_style_row(const RuleListRow& row) {
  row.items.emplace_back([&row] { dialog_inline_label(row.page.frame, "Apply Style:"); });
  row.items.emplace_back([&row] {
    const uikit::AccessibleName heard = dialog_heard(row.page.frame, "Apply Style:");
    row.page.character_style_choice(row.name + "_style", heard, text_member(row.entry, "style"), 110,
                                    [&](const std::string& n) {
                                      row.entry.set("style", n);
                                      row.changed = true;
                                    });
  });
  row.items.emplace_back([&row] { dialog_inline_label(row.page.frame, "To Text:"); });
  row.items.emplace_back([&row] {
    DialogFrame& frame = row.page.frame;
    const std::string& name = row.name;
    const std::string pattern = text_member(row.entry, "pattern");
    const bool invalid = invalid_grep_pattern(frame.state, pattern);
    if (invalid) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(240, 90, 90, 255));
    DialogState probe{frame.dialog.id, json::Value::object({{name, pattern}}), frame.dialog.unit};
    DialogFrame inner{frame.state, frame.window, probe, frame.width};
    edit_json_text_field(inner, name, dialog_heard(frame, "To Text:"), 150);
    if (invalid) ImGui::PopStyleColor();
    if (std::string now = json_field_text(probe.fields, name); now != pattern) {
      row.entry.set("pattern", now);
      row.changed = true;
    }
  });
}

void show_grep_page(ParagraphPage& page) {
  DialogFrame& frame = page.frame;
  dialog_heading(frame, "GREP Styles");
  entry_list(page, "grepStyles", show_grep_style_row);
  if (dialog_text_button(frame, "dialog_newGrepStyle", tr(frame, "New GREP Style"))) append_entry(page, "grepStyles", new_grep_style(page.character_styles));
}

// The tag and class a paragraph style is exported with, when it has any.
const doc::ExportTag* paragraph_style_export_tag(const doc::Styles& styles, std::string_view style_name) {
  return doc::style_export_tag(styles, style_name, false);
}

void show_export_tag_row(ParagraphPage& page) {
  const uikit::AccessibleName heard = page.row("Tag:");
  std::vector<DialogChoice> tags;
  for (std::string_view t : kExportTags) tags.push_back({std::string(t), tr(page.frame, t)});
  edit_json_choice_combo(page.frame, "x.tag", heard, tags, 170);
}

void show_export_class_row(ParagraphPage& page) {
  edit_json_text_field(page.frame, "x.class", page.row("Class:"), 160);
}

void show_export_page(ParagraphPage& page, const doc::Styles& styles, std::string_view style_name) {
  DialogFrame& frame = page.frame;
  json::Value& fields = frame.dialog.fields;
  dialog_heading(frame, "EPUB and HTML");
  if (!fields.find("x.tag")) {
    const doc::ExportTag* tag = paragraph_style_export_tag(styles, style_name);
    fields.set("x.tag", tag && !tag->tag.empty() ? tag->tag : std::string("[Automatic]"));
    fields.set("x.class", tag ? tag->class_name : std::string());
  }
  if (!begin_dialog_grid(frame, "pse", 2)) return;
  show_export_tag_row(page);
  show_export_class_row(page);
  end_dialog_grid();
}

// The section list beside the current page in a scroll area, both from
// the right while the interface reads right to left.
template <class Page>
void paged_body(DialogFrame& frame, Sections sections, Page page) {
  ImGui::Dummy(ImVec2(std::max(560.f, frame.width), 0));
  dialog_paged_layout(frame, "style", 200, 380, sections, [&] { page(json_field_text(frame.dialog.fields, "section")); });
}

std::vector<std::string> character_style_names(const doc::Styles& styles) {
  std::vector<std::string> out;
  for (const doc::CharacterStyle& s : styles.character) out.push_back(s.name);
  return out;
}

void no_style_label(DialogFrame& frame, std::string_view name) {
  dialog_label_text(frame, tr(frame, "No style named ") + std::string(name), {});
}

// What the paragraph style's pages are drawn from besides the fields:
// the style, the names it may be based on, what it resolves to, and the
// document it belongs to.
struct ParagraphStylePageContext {
  ParagraphPage& page;
  const doc::Document& document;
  const doc::ParagraphStyle& style;
  const std::vector<std::string>& candidates;
  const doc::ResolvedParagraph& resolved;
  const CharAttrFieldContext& chars;
};

// The page of `section`; General for any other value.
void show_paragraph_style_section(const ParagraphStylePageContext& context, const std::string& section) {
  ParagraphPage& page = context.page;
  DialogFrame& frame = page.frame;
  const doc::Document& document = context.document;
  if (section == "chars") show_basic_character_section(frame, context.chars);
  else if (section == "indents") show_paragraph_indents_section(page);
  else if (section == "rules") show_paragraph_rules_section(frame, "p.", page.effective, document.settings.horizontal_units);
  else if (section == "hyph") show_paragraph_hyphenation_section(page);
  else if (section == "justify") show_paragraph_justification_section(page);
  else if (section == "nested") show_nested_page(page);
  else if (section == "grep") show_grep_page(page);
  else if (section == "color") show_char_color_section(frame, context.chars, document);
  else if (section == "export") show_export_page(page, *document.styles, context.style.name);
  else show_paragraph_style_general_section(page, context.style, context.candidates, context.resolved);
}

// What the character style's pages are drawn from besides the fields:
// the style, whether it is new, the style it is based on and the values
// its fields show.
struct CharacterStylePageContext {
  DialogFrame& frame;
  const doc::Document& document;
  const doc::CharacterStyle& style;
  bool is_new = false;
  const std::string& base;
  const CharAttrFieldContext& chars;
};

// "Style Name:" and "Based On:", the rows of the General page's grid.
void show_character_style_general_section(DialogFrame& frame, const doc::Styles& styles,
                                          const doc::CharacterStyle& style, bool is_new, const std::string& base) {
  dialog_grid_row();
  edit_json_text_field(frame, "rename", dialog_label_cell(frame, "Style Name:"), 220);
  dialog_grid_row();
  if (!begin_based_on_combo(frame, dialog_label_cell(frame, "Based On:"), base)) return;
  show_character_based_on_choices(frame, base, styles, is_new, style.name);
  ImGui::EndCombo();
}

// The page of `section`; General for any other value.
void show_character_style_section(const CharacterStylePageContext& page, const std::string& section) {
  DialogFrame& frame = page.frame;
  json::Value& fields = frame.dialog.fields;
  const doc::Document* document = &page.document;
  const doc::Styles& styles = *page.document.styles;
  const doc::CharacterStyle& style = page.style;
  const bool is_new = page.is_new;
  const std::string& base = page.base;
  const CharAttrFieldContext& context = page.chars;
  if (section == "chars") show_basic_character_section(frame, context);
  else if (section == "advanced") show_advanced_character_section(frame, context);
  else if (section == "color") show_char_color_section(frame, context, *document);
  else if (section == "openType") show_opentype_features_section(frame, context);
  else if (section == "underline" || section == "strikethrough")
    show_underline_strikethrough_section(frame, context, *document, section);
  else {
    if (begin_dialog_grid(frame, "csg", 2)) {
      show_character_style_general_section(frame, styles, style, is_new, base);
      end_dialog_grid();
    }
    // What a failed OK said, under the fields it came back to.
    if (const json::Value* status = fields.find("status");
        status && status->is_string() && !status->as_string()->empty()) {
      ImGui::PushStyleColor(ImGuiCol_Text, bright_text_color(frame));
      ImGui::PushTextWrapPos(0);
      dialog_text(frame, translate_known_parts(frame.state.ui.language, *status->as_string()), "dialog_status");
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
    }
    ImGui::Dummy(ImVec2(0, 8));
    dialog_heading(frame, "Style Settings:");
    ImGui::PushStyleColor(ImGuiCol_Text, weak_text_color(frame));
    // The summary names what the style itself sets, not what it takes
    // from the style it is based on: that one is named first.
    const std::string summary = character_style_summary(frame.state.ui.language, shown_style_name(frame, base),
                                                        doc::char_attrs_to_json(style.chars), fields);
    uikit::text_wrapped({.name = "dialog_style_settings", .value = summary}, summary);
    ImGui::PopStyleColor();
  }
}

}  // namespace

DialogSections paragraph_style_sections() { return kParagraphSections; }
DialogSections character_style_sections() { return kCharacterSections; }

void show_paragraph_style_options_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string name = json_field_text(fields, "name");
  const bool is_new = get_json_field_as_bool(fields, "new");
  const doc::Document* document = active_document(frame.state);
  if (!document) return;
  const doc::Styles& styles = *document->styles;
  const doc::ParagraphStyle* existing = doc::find_paragraph_style(styles.paragraph, name);
  if (!is_new && !existing) {
    no_style_label(frame, name);
    return;
  }
  if (is_new && !fields.find("rename"))
    fields.set("rename", next_free_style_name(styles, true, document_naming_language(*document)));
  const doc::ParagraphStyle style = is_new ? doc::ParagraphStyle{} : *existing;
  std::vector<std::string> candidates;
  for (const doc::ParagraphStyle& s : styles.paragraph)
    if (is_new || s.name != style.name) candidates.push_back(s.name);
  std::string resolve_from = style.name;
  if (is_new) resolve_from = fields["basedOn"].is_string() ? *fields["basedOn"].as_string() : std::string();
  const doc::ResolvedParagraph resolved = doc::resolve_paragraph_style(styles, resolve_from);
  const json::Value para = doc::para_props_to_json(resolved.para);
  const CharAttrFieldContext chars{doc::char_props_to_json(resolved.chars), false};
  ParagraphPage page{frame, para, document->settings.horizontal_units, character_style_names(styles)};
  const ParagraphStylePageContext context{page, *document, style, candidates, resolved, chars};
  paged_body(frame, kParagraphSections,
             [&](const std::string& section) { show_paragraph_style_section(context, section); });
}

void show_character_style_options_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const std::string name = json_field_text(fields, "name");
  const bool is_new = get_json_field_as_bool(fields, "new");
  const doc::Document* document = active_document(frame.state);
  if (!document) return;
  const doc::Styles& styles = *document->styles;
  const doc::CharacterStyle* existing = nullptr;
  for (const doc::CharacterStyle& s : styles.character)
    if (s.name == name) existing = &s;
  if (!is_new && (!existing || name == "[None]")) {
    no_style_label(frame, name);
    return;
  }
  if (!fields.find("rename"))
    fields.set("rename", is_new ? next_free_style_name(styles, false, document_naming_language(*document)) : name);
  const doc::CharacterStyle style = is_new ? doc::CharacterStyle{} : *existing;
  std::string base = "[None]";
  if (fields["basedOn"].is_string()) base = *fields["basedOn"].as_string();
  else if (style.based_on) base = *style.based_on;
  doc::CharAttrs effective = doc::resolve_character_style(styles, base);
  doc::merge_char_attrs(effective, style.chars);
  const CharAttrFieldContext context{doc::char_attrs_to_json(effective), true};
  const CharacterStylePageContext page{frame, *document, style, is_new, base, context};
  paged_body(frame, kCharacterSections,
             [&](const std::string& section) { show_character_style_section(page, section); });
}

}  // namespace qw::desktop
