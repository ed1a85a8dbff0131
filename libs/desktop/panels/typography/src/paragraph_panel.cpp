#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/color/swatches.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/style_pickers.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::typography {

using namespace panel_common;

namespace {

SpinFieldSpec plain(std::string id, std::optional<double> value, std::string suffix, std::uint16_t decimals, float width) {
  return spin_spec(std::move(id), value, NumberFormat{std::move(suffix), decimals}, -kHuge, kHuge, width, {}, false);
}

json::Value four(double v) { return json::Value::array({v, v, v, v}); }

std::optional<double> first_number(const json::Value& para, std::string_view key) {
  if (!para.is_object()) return std::nullopt;
  const json::Value* v = para.find(key);
  if (!v || !v->is_array() || v->size() == 0 || !(*v)[0].is_number()) return std::nullopt;
  return (*v)[0].get_f64();
}

// The options of a choice between texts, shaped and 4 apart, the
// selected one highlighted; the first stands at the reading edge.
struct Choice {
  std::vector<std::string> labels;  // as heard, translated
  std::vector<uikit::BidiTextRef> texts;
  float width = 0;
};
constexpr float kChoiceGap = 4, kChoicePad = 3;

Choice lay_choice(AppState& state, uikit::Window& window, std::initializer_list<const char*> labels) {
  Choice c;
  for (const char* l : labels) {
    c.labels.emplace_back(tr(state, l));
    c.texts.push_back(uikit::layout_bidi_text(window, tr(state, l), text_format(11, bar_colors(window).at(7))));
    c.width += c.texts.back()->width + 2 * kChoicePad + (c.texts.size() > 1 ? kChoiceGap : 0);
  }
  return c;
}

// One option at the cursor; whether it was clicked.
bool choice_option(uikit::Window& window, const char* id, const Choice& laid, std::size_t i, int selected) {
  const uikit::BidiText& text = *laid.texts[i];
  ImDrawList* dl = ImGui::GetWindowDrawList();
  WidgetResponse r = allocate(id + std::to_string(i), text.width + 2 * kChoicePad, 21,
                              {.heard = uikit::AccessibleName::shown(laid.labels[i])});
  if (static_cast<int>(i) == selected || r.hovered)
    dl->AddRectFilled(r.min, r.max,
                      ImGui::GetColorU32(static_cast<int>(i) == selected ? ImGuiCol_Header : ImGuiCol_HeaderHovered));
  uikit::draw_bidi_text(window, dl, text,
                        ImVec2(r.min.x + kChoicePad, std::round((r.min.y + r.max.y - text.height) / 2)));
  return r.clicked;
}

// The index clicked, if any.
std::optional<int> choice(AppState& state, uikit::Window& window, const char* id, const Choice& laid, int selected) {
  std::optional<int> clicked;
  RowCursor row(state, laid.width);
  for (std::size_t i = 0; i < laid.texts.size(); ++i) {
    row.next(laid.texts[i]->width + 2 * kChoicePad, i ? kChoiceGap : 0);
    if (choice_option(window, id, laid, i, selected)) clicked = static_cast<int>(i);
  }
  return clicked;
}

// A labelled choice on a row of its own; the index clicked, if any. Wider
// than the panel (Spanish's two directions in a narrow flyout), the label
// stands on a line of its own and the options follow one another under
// it, the one that does not fit on the next line.
std::optional<int> choice_row(AppState& state, uikit::Window& window, std::string_view label, const char* id,
                              std::initializer_list<const char*> options, int selected) {
  const Choice laid = lay_choice(state, window, options);
  std::optional<int> clicked;
  if (laid.width > ImGui::GetContentRegionAvail().x) {
    edge_text(state, window, tr(state, label), text_format(11, bar_colors(window).at(7)));
    std::vector<RowItem> items;
    for (std::size_t i = 0; i < laid.texts.size(); ++i)
      items.push_back({laid.texts[i]->width + 2 * kChoicePad, [&, i] {
                         if (choice_option(window, id, laid, i, selected)) clicked = static_cast<int>(i);
                       }});
    wrapping_row(state, items, kChoiceGap);
    return clicked;
  }
  const LabelledCell cells[] = {{label, 0, laid.width, [&](float) { clicked = choice(state, window, id, laid, selected); }}};
  labelled_row(state, window, cells);
  return clicked;
}

std::vector<std::string> shown_swatch_names(const AppState& state) {
  std::vector<std::string> out;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return out;
  for (const color::Swatch& s : slot->document->swatches)
    if (!s.hidden) out.push_back(s.name);
  return out;
}

void show_shading_border_row(AppState& state, uikit::Window& window, const json::Value& para, const char* on_key,
                        const char* colour_key, const char* text, const std::vector<std::string>& swatches) {
  bool on = true_at(para, on_key);
  const std::string shown(tr(state, text));
  // The box, the colour and the tint or weight from the reading edge.
  const bool shading = std::string_view(text) == "Shading";
  const float field = shading ? 46 : 50;
  const float box = check_box_width(window, shown);
  const float available = ImGui::GetContentRegionAvail().x;
  RowCursor row(state, available);
  row.next(box);
  if (check_box(window, std::string("p_") + on_key, on, shown, rtl(state)).changed)
    send(state, "type.para", attrs(on_key, on));
  if (on) {
    // The colour and the tint or weight keep their widths: where a long
    // label leaves them no room beside it, they go on below.
    if (box + 6 + 110 + 6 + field > available + 0.5f) {
      row.end(21);
      row = RowCursor(state, available);
      row.next(110);
    } else {
      row.next(110, 6);
    }
    const std::string colour = string_at(para, colour_key).value_or("[Black]");
    std::optional<std::size_t> marked;
    for (std::size_t i = 0; i < swatches.size(); ++i)
      if (swatches[i] == colour) marked = i;
    // The colour is sent as the command's own member, not inside "attrs".
    // Beside the check box, with no label of its own.
    if (auto pick = dropdown_select(window, std::string("pbs") + text, uikit::AccessibleName(tr(state, "Color")), colour,
                                    swatches, marked, 110, rtl(state)))
      send(state, "type.para", json::Value::object({{colour_key, swatches[*pick]}}));
    row.next(field, 6);
    if (shading) {
      std::optional<double> tint = number_at(para, "shadingTint");
      if (tint) *tint *= 100;
      SpinFieldSpec spec = plain("pshtint", tint, "%", 0, field);
      take_declared_bounds(spec, state.engine, "type.para", "attrs.shadingTint", 100);
      // Beside the check box and the colour, with no label of its own.
      if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(tr(state, "Tint")))))
        send(state, "type.para", shading_tint_params(*v));
    } else {
      SpinFieldSpec spec = plain("pbw", first_number(para, "borderWeights"), " pt", 2, field);
      take_declared_bounds(spec, state.engine, "type.para", "attrs.borderWeights");
      if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(tr(state, "Weight")))))
        send(state, "type.para", border_weight_params(*v));
    }
  }
  row.end(21);
}

}  // namespace

std::optional<json::Value> direction_params(bool right_to_left_now, std::uint8_t align, bool clicked_right_to_left) {
  if (right_to_left_now == clicked_right_to_left) return std::nullopt;
  std::uint8_t mirrored = align;
  if (align == 0) mirrored = 2;
  else if (align == 2) mirrored = 0;
  return json::Value::object(
      {{"attrs", json::Value::object({{"direction", clicked_right_to_left ? "rightToLeft" : "leftToRight"},
                                      {"align", std::string(align_to_json_string(mirrored))}})}});
}

json::Value shading_tint_params(double percent) {
  const double t = std::clamp(percent / 100, 0.0, 1.0);
  return attrs("shadingTint", finite_or_null(t));
}

json::Value border_weight_params(double weight) {
  if (std::isnan(weight)) return attrs("borderWeights", json::Value());
  return attrs("borderWeights", four(std::max(weight, 0.0)));
}

json::Value border_offset_params(double offset) {
  if (!std::isfinite(offset))
    return json::Value::object({{"attrs", json::Value::object({{"borderOffsets", json::Value()}, {"shadingOffsets", json::Value()}})}});
  return json::Value::object(
      {{"attrs", json::Value::object({{"borderOffsets", four(offset)}, {"shadingOffsets", four(offset)}})}});
}

namespace {

// The title at the reading edge, the menu button at the row's far end, and
// the menu it opens.
// The panel's "☰" menu: Paragraph Rules…, which opens its dialog.
void show_paragraph_panel_menu(AppState& state, uikit::Window& window) {
  if (shaped_menu_item(window, "para_menu.rules", tr(state, "Paragraph Rules\u2026"), {}, true, rtl(state))) {
    send(state, "app.paragraphRulesDialog", json::Value::empty_object());
    ImGui::CloseCurrentPopup();
  }
}

// The "☰" button and the panel menu it opens.
void paragraph_panel_menu_button(AppState& state, uikit::Window& window) {
  if (flat_text_button(window, "para_menu", uikit::AccessibleName(tr(state, "Panel Menu")), "\u2630", 24).clicked)
    ImGui::OpenPopup("para_menu_popup");
  if (uikit::begin_context_menu(window, "para_menu_popup")) {
    show_paragraph_panel_menu(state, window);
    ImGui::EndPopup();
  }
}

// "Paragraph" and, at the row's far end, the panel menu's button.
void show_paragraph_heading_row(AppState& state, uikit::Window& window) {
  const BarColors c = bar_colors(window);
  const RowBlock block(state);
  const uikit::TextFormat title_format = semibold_format(12, c.at(8));
  const std::string title(tr(state, "Paragraph"));
  const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, title, title_format);
  block.at(0, 0, laid->width);
  bidi_label(window, title, title_format);
  block.at(std::max(block.across.width - 24, laid->width + 8), 0, 24);
  paragraph_panel_menu_button(state, window);
  block.end(std::max(laid->height, 21.0f));
}

std::uint8_t paragraph_align(const json::Value& para) {
  return para.is_object() && para.find("align") ? align_from_json_value(para["align"]).value_or(0) : 0;
}

// The five alignment buttons, the one in force lit.
void show_paragraph_alignment_row(AppState& state, uikit::Window& window, std::uint8_t align) {
  struct AlignButton {
    std::uint8_t index;
    const char* icon;
    const char* tip;
  };
  static constexpr AlignButton kButtons[5] = {
      {0, "align-left", "Align left"},
      {1, "align-center", "Align center"},
      {2, "align-right", "Align right"},
      {3, "align-justify", "Justify with last line aligned left"},
      {6, "align-justify-all", "Justify all lines"},
  };
  // The alignments are one group: they keep their order in either direction.
  RowBlock(state).at(0, 0, button_group_width(5, 4, 24));
  for (int i = 0; i < 5; ++i) {
    if (i) ImGui::SameLine(0, 4);
    const AlignButton& b = kButtons[i];
    if (icon_toggle_button(window, "ppalign" + std::to_string(b.index), b.icon, align == b.index, tr(state, b.tip), 24, 24).clicked)
      send(state, "type.para", attrs("align", std::string(align_to_json_string(b.index))));
  }
}

// Left to Right or Right to Left.
void show_direction_row(AppState& state, uikit::Window& window, const json::Value& para, std::uint8_t align) {
  const bool paragraph_rtl = string_at(para, "direction") == std::optional<std::string>("rightToLeft");
  if (auto clicked = choice_row(state, window, "Direction", "pdir", {"Left to Right", "Right to Left"},
                                paragraph_rtl ? 1 : 0))
    if (auto params = direction_params(paragraph_rtl, align, *clicked == 1)) send(state, "type.para", std::move(*params));
}

// Hyphenate and Align to baseline grid, on one row where it holds both.
void show_hyphenation_grid_row(AppState& state, uikit::Window& window, const json::Value& para) {
  const bool reading_rtl = rtl(state);
  {
    const std::string hyphen_text(tr(state, "Hyphenate")), grid_text = std::string(tr(state, "Align to baseline grid"));
    const float hyphen_width = check_box_width(window, hyphen_text), grid_width = check_box_width(window, grid_text);
    // The two boxes share a row where it holds both, else each has its own.
    const bool one_row = hyphen_width + 10 + grid_width <= ImGui::GetContentRegionAvail().x;
    RowCursor row(state);
    row.next(hyphen_width);
    bool hyphenate =
        !(para.is_object() && para.find("hyphenate") && para["hyphenate"].get_bool() == std::optional<bool>(false));
    if (check_box(window, "p_hyphenate", hyphenate, hyphen_text, reading_rtl).changed)
      send(state, "type.para", attrs("hyphenate", hyphenate));
    if (one_row) {
      row.next(grid_width, 10);
    } else {
      row.end(21);
      row = RowCursor(state);
      row.next(grid_width);
    }
    bool grid = string_at(para, "gridAlign") == std::optional<std::string>("allLines");
    if (check_box(window, "p_grid", grid, grid_text, reading_rtl).changed)
      send(state, "type.para", attrs("gridAlign", grid ? "allLines" : "none"));
    row.end(21);
  }
}

void show_optical_margin_row(AppState& state, uikit::Window& window, const json::Value& para) {
  const bool reading_rtl = rtl(state);
  const std::string optical_text(tr(state, "Optical Margin Alignment"));
  RowBlock(state).at(0, 0, check_box_width(window, optical_text));
  bool optical = true_at(para, "opticalMargin");
  if (check_box(window, "p_optical", optical, optical_text, reading_rtl).changed)
    send(state, "type.para", attrs("opticalMargin", optical));
}

// Paragraph or Single-line.
void show_composer_row(AppState& state, uikit::Window& window, const json::Value& para) {
  const bool single = string_at(para, "composer") == std::optional<std::string>("singleLine");
  if (auto clicked = choice_row(state, window, "Composer", "pcomp", {"Paragraph", "Single-line"}, single ? 1 : 0))
    send(state, "type.para", attrs("composer", *clicked == 1 ? "singleLine" : "paragraph"));
}

// The border's offsets, else the shading's.
void show_shading_border_offsets_row(AppState& state, uikit::Window& window, const json::Value& para) {
  std::optional<double> offset = first_number(para, "borderOffsets");
  if (!offset) offset = first_number(para, "shadingOffsets");
  const LabelledCell cells[] = {{"Offsets", 0, 50, [&](float) {
    SpinFieldSpec spec = plain("pbo", offset, " pt", 2, 50);
    take_declared_bounds(spec, state.engine, "type.para", "attrs.borderOffsets");
    if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(tr(state, "Offsets")))))
      send(state, "type.para", border_offset_params(*v));
  }}};
  labelled_row(state, window, cells);
}

// Shading and Border, each on or off with its swatch, and their offsets
// while either is on.
void shading_border_rows(AppState& state, uikit::Window& window, const json::Value& para) {
  const std::vector<std::string> swatches = shown_swatch_names(state);
  show_shading_border_row(state, window, para, "shadingOn", "shadingColor", "Shading", swatches);
  show_shading_border_row(state, window, para, "borderOn", "borderColor", "Border", swatches);
  if (true_at(para, "shadingOn") || true_at(para, "borderOn")) show_shading_border_offsets_row(state, window, para);
}

// The paragraph style in force ("+" after it with overrides) and the
// document's paragraph styles to apply.
void show_paragraph_style_row(AppState& state, uikit::Window& window, const json::Value& result) {
  const std::string style = string_at(result, "paragraphStyle").value_or("");
  auto count = [&](std::string_view key) -> std::uint64_t {
    const json::Value* v = result.find(key);
    return v ? v->get_u64().value_or(0) : 0;
  };
  const bool overrides = count("paraOverrides") + count("charOverrides") != 0;
  // The styles one can apply (a built-in name translated), applied by name
  // keeping the text's overrides.
  const std::vector<StyleChoice> choices = paragraph_style_choices(state);
  std::vector<std::string> shown;
  std::optional<std::size_t> marked;
  for (const StyleChoice& choice : choices) {
    if (choice.name == style) marked = shown.size();
    shown.push_back(choice.shown);
  }
  const std::string face = paragraph_style_face(state.ui.language, style, overrides);
  const LabelledCell cells[] = {{"Style", 0, 190, [&](float) {
    if (auto pick = dropdown_select(window, "para_style", uikit::AccessibleName(tr(state, "Style")), face, shown, marked,
                                    190, rtl(state)))
      send(state, "style.paragraph.apply",
           json::Value::object({{"name", choices[*pick].name}, {"clearOverrides", false}}));
  }}};
  labelled_row(state, window, cells);
}

}  // namespace

void show_paragraph_panel(AppState& state, uikit::Window& window) {
  const std::shared_ptr<const json::Value> result = selection_type_attrs(state);
  if (!result) {
    edge_text(state, window, tr(state, "Select text or a text frame."), text_format(11.5f, bar_colors(window).at(9)));
    return;
  }
  const json::Value& para = result->find("para") ? (*result)["para"] : json::Value();
  show_paragraph_heading_row(state, window);
  const std::uint8_t align = paragraph_align(para);
  show_paragraph_alignment_row(state, window, align);
  show_direction_row(state, window, para, align);
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  draw_para_grid({.state = state,
                  .para = para,
                  .unit = slot && slot->document ? slot->document->settings.horizontal_units : geom::Unit::kPicas},
                 window);
  show_hyphenation_grid_row(state, window, para);
  show_optical_margin_row(state, window, para);
  show_composer_row(state, window, para);
  shading_border_rows(state, window, para);
  show_paragraph_style_row(state, window, *result);
}

}  // namespace qw::desktop::typography
