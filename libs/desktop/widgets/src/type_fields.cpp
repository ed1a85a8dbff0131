/*
 * Backs the controls that show and change text attributes: it turns document state into lists,
 * face texts and numbers to show, and turns picks into commands. Font queries build a resolver for
 * the active document's font set, and the sorted family list is cached in the app state until one
 * of its inputs changes. Family, kerning and language picks run "type.char" at once, while the
 * swatch pickers hand the picked command back to their caller. The popups are immediate mode, so a
 * control has to be called each frame for its open popup to stay up and report a pick.
 */
#include "qw/desktop/widgets/type_fields.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// The values are matched exactly by digits_label; the labels here are untranslated, so a caller
// that shows them in another language has to translate them itself.
constexpr DigitOption kDigits[] = {
    {"default", "Default"}, {"arabic", "Arabic"}, {"hindi", "Hindi"}, {"farsi", "Farsi"}, {"native", "Native"}};

// A non-object, a missing key and a value of another type all come back as nullopt, so callers
// need one test. Finiteness is not tested here; callers that care check it themselves.
std::optional<double> number_at(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const json::Value* v = object.find(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get_f64();
}

// The result is a view that owns no text, so the JSON it came from must outlive it.
std::optional<std::string_view> string_at(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const json::Value* v = object.find(key);
  return v ? v->get_string() : std::nullopt;
}

// Builds the {"attrs": {"kerning": ...}} payload that "type.char" takes, shared by the kind rows
// and the manual field so both send the same shape.
json::Value kerning_attrs(json::Value kerning) {
  return json::Value::object({{"attrs", json::Value::object({{"kerning", std::move(kerning)}})}});
}

}  // namespace

// Asking for the panel that is already open sends no command at all.
void open_panel(AppState& state, std::string_view panel) {
  if (state.ui.open_panel && *state.ui.open_panel == panel) return;
  (void)run_command_from_gui(state, "window.panel", json::Value::object({{"panel", std::string(panel)}}));
}

namespace {

// Yields 0 when there is no active slot or the slot holds no document. The number selects the
// resolver's fonts and is also part of the family cache's key, so both must take it from here.
std::uint32_t document_font_set(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->document ? slot->document->scratch : 0;
}

}  // namespace

// Orders by group first and by lower-cased name within a group, so "Zapf" in group 0 comes before
// "Arial" in group 1. The native name is the key when there is one and English names are not
// preferred. Names compare as plain strings, not by the collation rules of a language.
void sort_font_families(std::vector<FontFamilyEntry>& families, bool names_in_english) {
  std::vector<std::pair<std::string, FontFamilyEntry>> keyed;
  keyed.reserve(families.size());
  for (FontFamilyEntry& e : families) {
    // The key is built once per entry, not in every comparison, and before the next line moves the
    // entry away.
    std::string key = engine::to_lower_full(e.native_name && !names_in_english ? *e.native_name : e.family);
    keyed.emplace_back(std::move(key), std::move(e));
  }
  // Stable, so entries with the same group and key keep the order they were collected in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second.group != b.second.group) return a.second.group < b.second.group;
    return a.first < b.first;
  });
  families.clear();
  for (auto& k : keyed) families.push_back(std::move(k.second));
}

// Builds the list afresh on each call; font_family_list is the cached way in for code that runs
// every frame.
std::vector<FontFamilyEntry> list_font_family_names(const AppState& state) {
  fonts::FontDatabase& db = fonts::font_database();
  std::vector<FontFamilyEntry> out;
  std::unordered_set<std::string> seen;
  for (fonts::FamilyEntry& f : fonts::list_font_families(fonts::get_font_resolver(db, document_font_set(state)))) {
    // Two spellings of one family: the first collected wins.
    if (!seen.insert(engine::to_lower_full(f.family)).second) continue;
    // The duplicate test above has already read the family name, which is moved out here. The CJK
    // class becomes the entry's group and so the first sort criterion.
    out.push_back(FontFamilyEntry{std::move(f.family), std::move(f.native_family), static_cast<std::uint8_t>(f.cjk_class)});
  }
  drop_hidden_font_families(out);
  sort_font_families(out, state.engine.prefs.show_font_names_in_english);
  return out;
}

namespace {

// The list kept in the state for the catalogue it was made from (held, so
// that a new catalogue is never taken for it), the document's font set and
// the naming preference.
struct FontFamilyCache {
  std::shared_ptr<const std::vector<fonts::CatalogEntry>> catalogue;
  // Differs from the 0 used when no document is open, so a fresh cache does not look as if it were
  // filled for that case.
  std::uint32_t set = ~0u;
  bool english = false;
  std::vector<FontFamilyEntry> families;
};

}  // namespace

// The reference points into the cache held by the state. A later call may refill that vector, so
// don't keep the reference or pointers to its entries across calls.
const std::vector<FontFamilyEntry>& font_family_list(AppState& state) {
  FontFamilyCache& cache = state.layer_services.get<FontFamilyCache>();
  fonts::FontDatabase& db = fonts::font_database();
  const std::uint32_t set = document_font_set(state);
  const bool english = state.engine.prefs.show_font_names_in_english;
  std::shared_ptr<const std::vector<fonts::CatalogEntry>> catalogue = db.catalogue();
  // Catalogues are compared by pointer, not by content. An empty list never counts as cached, so
  // it is asked for again on every call until some family turns up.
  if (catalogue != cache.catalogue || set != cache.set || english != cache.english || cache.families.empty()) {
    cache.families = list_font_family_names(state);
    // This pointer was taken before the list was built. Should the catalogue be replaced in
    // between, the next call sees a different pointer and rebuilds.
    cache.catalogue = std::move(catalogue);
    cache.set = set;
    cache.english = english;
  }
  return cache.families;
}

// An empty family gives an empty list without building a resolver. Styles keep the order the font
// library lists them in.
std::vector<std::string> font_family_styles(const AppState& state, std::string_view family) {
  if (family.empty()) return {};
  std::vector<std::string> out;
  const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), document_font_set(state));
  for (fonts::StyleTraits& s : fonts::list_font_family_styles(resolver, family)) out.push_back(std::move(s.style));
  return out;
}

StyleTraitsShown font_style_traits(const AppState& state, std::string_view family, std::string_view style) {
  const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), document_font_set(state));
  const fonts::WeightItalic traits = fonts::lookup_style_traits(resolver, family, style);
  return StyleTraitsShown{traits.weight, traits.italic};
}

// The axes are looked up under the base style name, but the current values come from the face
// resolved for the full style. An axis with default 400 shows 400 unless that face has a
// coordinate for the same tag, say 650, which then replaces it. A family without axes returns
// before any face is resolved.
std::vector<FontAxisShown> font_style_axes(const AppState& state, std::string_view family, std::string_view style) {
  const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), document_font_set(state));
  std::vector<FontAxisShown> out;
  const std::vector<fonts::VariationAxis> axes =
      fonts::list_font_variation_axes(resolver, family, fonts::base_style_name(style));
  if (axes.empty()) return out;
  const fonts::FontFaceRef face = fonts::resolve_font_face(resolver, family, style);
  for (const fonts::VariationAxis& a : axes) {
    FontAxisShown shown{a.tag, a.name, a.min, a.def, a.max, a.def};
    // OpenType axis tags are four characters long, so a tag of another length cannot match a
    // coordinate and its axis keeps the default.
    if (face && a.tag.size() == 4)
      for (const fonts::AxisValue& c : face->coordinates)
        if (fonts::tag_text(c.tag) == a.tag) shown.value = c.value;
    out.push_back(std::move(shown));
  }
  return out;
}

// The match on "Regular" is exact, case included. {"Light", "Bold"} gives "Light", and an empty
// list gives an empty string.
std::string default_font_style(std::span<const std::string> styles) {
  if (std::find(styles.begin(), styles.end(), "Regular") != styles.end()) return "Regular";
  return styles.empty() ? std::string() : styles.front();
}

// Family and style travel in one command, so the selection doesn't keep a style name that the new
// family may lack.
void apply_font_family_to_selection(AppState& state, const std::string& family) {
  std::vector<std::string> styles = font_family_styles(state, family);
  const std::string style = default_font_style(styles);
  (void)run_command_from_gui(
      state, "type.char",
      json::Value::object({{"attrs", json::Value::object({{"fontFamily", family}, {"fontStyle", style}})}}));
}

// Reserves the area first and paints over it: an 18 by 18 chip, then a 12 by 12 chevron to its
// right, set 3 down because (18 - 12) / 2 = 3 centres it on the chip. It opens nothing; the caller
// acts on the returned click.
WidgetResponse swatch_picker_face(uikit::Window& window, const std::string& id, const doc::Document& document,
                                  const std::string& current, const uikit::AccessibleName& heard) {
  WidgetResponse chip = allocate(id, kSwatchPickerWidth, kSwatchPickerHeight, {.heard = heard, .value = current});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 chip_max(chip.min.x + 18, chip.min.y + 18);
  // No swatch at all is plain grey: the white chip with the red stroke
  // stands for a named swatch without a colour.
  if (current.empty()) {
    dl->AddRectFilled(chip.min, chip_max, kUnsetSwatchGrey);
  } else {
    const std::vector<Rgb8> colours = swatch_preview_colors(document, current);
    paint_fill_chip(dl, chip.min, chip_max, fill_preview_of(colours, colours.size() > 1));
  }
  // The palette may be absent, in which case the chevron takes a fixed light grey.
  const std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  paint_icon(dl, ImVec2(chip.min.x + 18, chip.min.y + 3), ImVec2(chip.min.x + 30, chip.min.y + 15), "chevron-down",
             palette ? (*palette)[kPaletteIcon] : IM_COL32(0xC8, 0xC8, 0xC8, 0xFF));
  return chip;
}

// Returns nullopt in every frame without a pick and when no document is active. The command is
// only built here, so a caller that drops the result loses the pick.
std::optional<PickedCommand> swatch_chip_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                SwatchTarget target, const std::string& current,
                                                std::string_view attribute, std::optional<std::string_view> label) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return std::nullopt;
  const WidgetResponse chip = swatch_picker_face(window, id, *slot->document, current,
                                                 uikit::AccessibleName::shown(label.value_or(std::string_view())));
  // The popup's name is derived from the control's id, so pickers drawn side by side need distinct
  // ids or they would share one popup.
  const std::string popup = id + "_popup";
  if (chip.clicked) ImGui::OpenPopup(popup.c_str());
  hang_popup_below(chip, window.right_to_left());
  std::optional<PickedCommand> picked;
  if (uikit::begin_menu_popup(popup.c_str())) {
    std::optional<std::string> name;
    swatch_picker_popup_body(window, {*slot->document, current}, name);
    if (name) picked = swatch_command(target, *name, attribute);
    // Dear ImGui wants EndPopup only after a begin that returned true, hence its place inside the
    // branch.
    ImGui::EndPopup();
  }
  return picked;
}

std::optional<PickedCommand> panel_stroke_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                        const std::string& current, std::string_view label) {
  return swatch_chip_picker(state, window, id, SwatchTarget::object_stroke, current, {}, label);
}

std::optional<PickedCommand> stroke_gap_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                      const std::string& current, std::string_view label) {
  return swatch_chip_picker(state, window, id, SwatchTarget::stroke_gap, current, {}, label);
}

// Passes its prefix on as the attribute of the command; the other three wrappers leave that empty
// because their target alone says what to colour.
std::optional<PickedCommand> char_line_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                     const std::string& current, std::string_view prefix,
                                                     std::string_view label) {
  return swatch_chip_picker(state, window, id, SwatchTarget::text_attribute, current, prefix, label);
}

std::optional<PickedCommand> char_fill_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                     const std::string& current, std::string_view label) {
  return swatch_chip_picker(state, window, id, SwatchTarget::text_fill, current, {}, label);
}

// The text is untranslated, and kerning_field_popup compares it with the labels in kKerningChoices
// to mark the current row, so the two must stay in step. A manual value of 12.5 gives "12.5"; a
// manual kind with a missing or non-finite value, a missing kind and an unknown kind all give
// "Metrics".
std::string kerning_face_text(const json::Value& kerning) {
  const std::string_view kind = string_at(kerning, "kind").value_or("metrics");
  if (kind == "manual") {
    if (std::optional<double> v = number_at(kerning, "value"); v && std::isfinite(*v)) return fmt::format("{}", *v);
    return "Metrics";
  }
  if (kind == "none") return "0";
  if (kind == "optical") return "Optical";
  return "Metrics";
}

namespace {

// The kerning kinds by their names on the face and what they send.
constexpr std::pair<const char*, const char*> kKerningChoices[3] = {
    {"Metrics", "metrics"}, {"Optical", "optical"}, {"0", "none"}};

// The kerning kinds, the face's own marked, then a field for a manual value.
void kerning_field_popup(AppState& state, uikit::Window& window, std::string_view id, std::string_view face,
                         double manual) {
  // The mark is decided on the untranslated label, so it works in any interface language. A pick
  // sends the kind alone, without a value, and closes the popup.
  for (const auto& [label, kind] : kKerningChoices) {
    if (uikit::selectable({.name = std::string(id) + ":" + kind}, uikit::AccessibleName::shown(tr(state, label)),
                          std::string(tr(state, label)).c_str(), face == label)) {
      (void)run_command_from_gui(state, "type.char", kerning_attrs(json::Value::object({{"kind", kind}})));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  SpinFieldSpec spec;
  spec.value = manual;
  // The suffix keeps the field's identity apart from the rows, whose names are the id followed by
  // a colon and the kind.
  spec.id_source = std::string(id) + "_manual";
  spec.format = NumberFormat{"", 0};
  spec.min = -1000;
  spec.max = 10000;
  spec.step = 5;
  spec.width = 90;
  // The list opens with its field ready for a value typed at once.
  spec.take_focus = ImGui::IsWindowAppearing();
  // Alone in the list, under the kinds: heard as the value it sets.
  const SpinResult result = spin_field(window, spec, uikit::AccessibleName(tr(state, "Kerning")));
  // Other outcomes of the spin field send nothing. Unlike a pick from the rows, setting a value
  // does not close the popup here.
  if (const auto* set = std::get_if<SpinSet>(&result)) {
    // JSON has no way to write infinity or NaN, so a default-made value takes the place of a
    // non-finite number.
    json::Value value = std::isfinite(set->value) ? json::Value(set->value) : json::Value();
    (void)run_command_from_gui(state, "type.char",
                               kerning_attrs(json::Value::object({{"kind", "manual"}, {"value", std::move(value)}})));
  }
}

}  // namespace

// Measures the three translated choices at size 11 and fits the face to the widest, so the width
// stays the same whichever is current. Manual numbers are not measured.
float kerning_field_width(AppState& state, uikit::Window& window) {
  const uikit::TextFormat format = text_format(11, bar_colors(window).at(7));
  float widest = 0;
  for (const auto& [label, kind] : kKerningChoices)
    widest = std::max(widest, uikit::layout_bidi_text(window, tr(state, label), format)->width);
  return combo_face_width_for(widest);
}

// The face text is kept in two forms: translated for the button, untranslated for the popup, which
// needs it to find the current row.
void kerning_field(AppState& state, uikit::Window& window, std::string_view id, const json::Value& kerning,
                   float width) {
  const std::string face = kerning_face_text(kerning);
  const std::string popup = std::string(id) + "_popup";
  WidgetResponse r = combo_button_face(window, id, uikit::AccessibleName(tr(state, "Kerning")), tr(state, face), width, 21);
  if (r.clicked) ImGui::OpenPopup(popup.c_str());
  hang_popup_below(r, face_mirrored(window));
  if (!uikit::begin_menu_popup(popup.c_str())) return;
  // The manual field starts at 0 unless the kerning is already manual with a finite number. A
  // missing kind simply compares unequal.
  double manual = 0;
  if (string_at(kerning, "kind") == std::optional<std::string_view>("manual"))
    if (auto v = number_at(kerning, "value"); v && std::isfinite(*v)) manual = *v;
  kerning_field_popup(state, window, id, face, manual);
  ImGui::EndPopup();
}

// Explicit leading is rounded to hundredths, so 14.456 shows as 14.46. Everything else counts as
// automatic and is worked out from the size: 12 with no paragraph ratio gives 12 * 1.2 = 14.4, and
// 10 with a ratio of 1.5 gives 15. When the needed number is missing, the value keeps its initial
// state.
LeadingShown leading_shown(const json::Value& chars, const json::Value& para) {
  LeadingShown out;
  const json::Value* leading = chars.is_object() ? chars.find("leading") : nullptr;
  if (leading && string_at(*leading, "kind") == std::optional<std::string_view>("points")) {
    if (auto v = number_at(*leading, "value")) out.value = std::round(*v * 100) / 100;
    return out;
  }
  out.automatic = true;
  if (auto size = number_at(chars, "size"))
    out.value = std::round(*size * number_at(para, "autoLeading").value_or(1.2) * 100) / 100;
  return out;
}

// Carries the enum as a plain number, which align_to_json_string turns back into text. JSON that
// does not parse as an alignment gives nullopt, not a default.
std::optional<std::uint8_t> align_from_json_value(const json::Value& value) {
  Res<doc::Align> align = doc::deserialize_align_from_json(value);
  if (!align) return std::nullopt;
  return static_cast<std::uint8_t>(*align);
}

// The cast does not check the range, so pass only numbers that stand for a doc::Align, such as
// those from align_from_json_value.
std::string_view align_to_json_string(std::uint8_t align) {
  return doc::align_to_json_string(static_cast<doc::Align>(align));
}

// An entry holds just an icon name and a label, so its position is what tells a caller which
// alignment it is; keep the order when editing. The table is static, so the span stays valid.
std::span<const AlignmentFace, 9> alignment_faces() {
  static constexpr AlignmentFace kFaces[9] = {
      {"palign-left", "Align left"},
      {"palign-center", "Align center"},
      {"palign-right", "Align right"},
      {"palign-justify-left", "Justify with last line aligned left"},
      {"palign-justify-center", "Justify with last line aligned center"},
      {"palign-justify-right", "Justify with last line aligned right"},
      {"palign-justify-all", "Justify all lines"},
      {"palign-spine-towards", "Align towards spine"},
      {"palign-spine-away", "Align away from spine"},
  };
  return kFaces;
}


// Begins no popup itself, so it has to be called inside one. Rows show the translated name, but
// the command and the match with the current language use the untranslated one.
void show_language_list(AppState& state, std::string_view current) {
  for (std::string_view name : doc::language_choices()) {
    if (!uikit::selectable({.name = "language:" + std::string(name)}, uikit::AccessibleName::shown(tr(state, name)),
                           std::string(tr(state, name)).c_str(), name == current))
      continue;
    (void)run_command_from_gui(
        state, "type.char",
        json::Value::object({{"attrs", json::Value::object({{"language", std::string(name)}})}}));
    ImGui::CloseCurrentPopup();
  }
}

// Room for the widest translated name plus a scrollbar and one item spacing, rounded up: 120.3 +
// 14 + 8 gives 143, or 160 if at_least is 160. Text is measured in the current ImGui font, so call
// it with the font the list will use.
float language_list_width(AppState& state, float at_least) {
  float widest = 0;
  for (std::string_view name : doc::language_choices())
    widest = std::max(widest, ImGui::CalcTextSize(std::string(tr(state, name)).c_str()).x);
  const ImGuiStyle& style = ImGui::GetStyle();
  return std::max(at_least, std::ceil(widest + style.ScrollbarSize + style.ItemSpacing.x));
}

std::span<const DigitOption> digit_options() { return kDigits; }

// An unknown or empty value reads as "Default"; "hindi" gives "Hindi".
std::string_view digits_label(std::string_view value) {
  for (const DigitOption& d : kDigits)
    if (d.value == value) return d.label;
  return "Default";
}

}  // namespace qw::desktop
