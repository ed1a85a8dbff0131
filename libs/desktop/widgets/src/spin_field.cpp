#include "qw/desktop/widgets/spin_field.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "qw/base/utf8.hpp"
#include "qw/desktop/shell/field_rule.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/popup_menus.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

constexpr double kMillimetre = 2.834645669291339;
constexpr float kHeight = 21;
constexpr float kSpinWidth = 18;
// The narrowest the arrows and the presets button become to show a value
// whole: the chevron's 8 points with room round them.
constexpr float kLeastSpinWidth = 13;
constexpr float kTextInset = 3;  // between the text area's edges and its text

// The typed text without white space round it and the parentheses a
// derived value is shown in ("(14.4 pt)"): only a pair that encloses the
// whole text goes, so that arithmetic such as "(10+2)/4" or "2*(3+1)" is
// read as typed.
std::string_view unwrap(std::string_view s) {
  s = utf8::trim_white_space(s);
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return s;
  int open = 0;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '(') ++open;
    if (s[i] == ')' && --open == 0) return s;  // the first "(" closes before the end
  }
  return utf8::trim_white_space(s.substr(1, s.size() - 2));
}

double clamp(const SpinFieldSpec& spec, double v) { return std::clamp(v, spec.min, spec.max); }

std::optional<double> plain_decimal(std::string_view s) {
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string wrapped(const SpinFieldSpec& spec, std::string text) {
  return spec.derived ? "(" + text + ")" : text;
}

// Points to the field's own unit and back: assistive technology reads and
// sets a length in the unit the field shows ("4p6" is 4.5 picas), as the
// person reading it sees it.
double points_per_shown_unit(const SpinFieldSpec& spec) {
  if (const auto* length = std::get_if<LengthFormat>(&spec.format)) {
    const double per = geom::points_per_unit(length->unit);
    if (std::isfinite(per) && per > 0) return per;
  }
  return 1.0;
}

// The field's value and range as assistive technology reads them: an
// empty field, which reads as its text, gives the number nearest 0 it
// takes, as a dialog's empty number field does. A bound that holds nothing
// back (kHuge) is no bound: the range is open on that side, not one that
// reaches the largest double.
std::optional<uikit::AccessRange> spin_access_range(const SpinFieldSpec& spec) {
  const double per = points_per_shown_unit(spec);
  constexpr double kOpen = std::numeric_limits<double>::infinity();
  const double value =
      spec.value && std::isfinite(*spec.value) ? *spec.value : std::clamp(0.0, std::min(spec.min, spec.max), spec.max);
  return uikit::AccessRange{.value = value / per,
                            .minimum = spec.min <= -kHuge ? -kOpen : spec.min / per,
                            .maximum = spec.max >= kHuge ? kOpen : spec.max / per,
                            .step = spin_step(spec) / per};
}

// What each half of the arrows is called: the person sees an arrow up and
// an arrow down beside the field its label names.
std::string spin_arrow_label(std::string_view language, const SpinFieldSpec& spec, int direction) {
  std::string_view name = utf8::trim_white_space(spec.name);
  if (name.ends_with(':')) name.remove_suffix(1);
  if (name.empty()) return std::string(translate_ui_text(language, direction > 0 ? "Increase" : "Decrease"));
  return fill_placeholder(std::string(translate_ui_text(language, direction > 0 ? "Increase {name}" : "Decrease {name}")),
                          "name", name);
}

}  // namespace

void take_declared_bounds(SpinFieldSpec& spec, const engine::Engine& engine, std::string_view command,
                          std::string_view parameter, double shown_per_sent) {
  const std::optional<DeclaredRange> range = declared_range(engine, command, parameter);
  if (!range) return;
  spec.min = range->min * shown_per_sent;
  spec.max = range->max * shown_per_sent;
}

double default_unit_step(geom::Unit unit) {
  using geom::Unit;
  switch (unit) {
    case Unit::kInches:
    case Unit::kInchesDecimal:
      return 4.5;
    case Unit::kMillimeters:
    case Unit::kCentimeters:
    case Unit::kQ:
    case Unit::kHa:
      return kMillimetre;
    default:
      return 1.0;
  }
}

double spin_step(const SpinFieldSpec& spec) {
  if (spec.step) return *spec.step;
  if (const auto* length = std::get_if<LengthFormat>(&spec.format)) return default_unit_step(length->unit);
  return 1.0;
}

std::optional<double> parse_field_text(const FieldFormat& format, std::string_view text) {
  if (const auto* length = std::get_if<LengthFormat>(&format)) {
    auto v = geom::parse_length_text(utf8::trim_white_space(text), length->unit);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return *v;
  }
  const auto& number = std::get<NumberFormat>(format);
  std::string_view s = utf8::trim_white_space(text);
  const std::string_view suffix = utf8::trim_white_space(number.suffix);
  if (!suffix.empty() && s.ends_with(suffix)) s = utf8::trim_white_space(s.substr(0, s.size() - suffix.size()));
  std::string kept;
  for (std::size_t at = 0; at < s.size();) {
    const char32_t c = utf8::decode(s, at);
    if (c == U'%' || c == U'°') continue;
    // A character that is neither a digit nor arithmetic refuses the text:
    // dropping it would read "1,5" as 15.
    if (!((c >= U'0' && c <= U'9') || c == U' ' || c == U'(' || c == U')' || c == U'*' || c == U'+' || c == U'-' ||
          c == U'.' || c == U'/'))
      return std::nullopt;
    kept.push_back(static_cast<char>(c));
  }
  const std::string_view t = utf8::trim_white_space(kept);
  if (t.empty()) return std::nullopt;
  if (auto v = geom::parse_length_text(t, geom::Unit::kPoints); v && std::isfinite(*v)) return *v;
  return plain_decimal(t);
}

std::string format_field_value(const FieldFormat& format, double value) {
  if (const auto* length = std::get_if<LengthFormat>(&format)) return geom::format_length(length->unit, 3, value);
  const auto& number = std::get<NumberFormat>(format);
  return geom::format_number_trimmed(number.decimals, value) + number.suffix;
}

std::string spin_display_text(const SpinFieldSpec& spec) {
  if (!spec.value) return {};
  return wrapped(spec, format_field_value(spec.format, *spec.value));
}

SpinResult spin_commit(const SpinFieldSpec& spec, std::string_view typed) {
  const std::string_view text = unwrap(typed);
  if (auto v = parse_field_text(spec.format, text)) {
    const double c = clamp(spec, *v);
    if (spec.value && std::abs(*spec.value - c) <= 1e-9) return SpinUnchanged{};
    return SpinSet{c};
  }
  if (text.empty() && spec.value) return SpinCleared{};
  return SpinUnchanged{};
}

std::optional<std::string> spin_commit_notice(const SpinFieldSpec& spec, std::string_view typed) {
  const std::string_view text = unwrap(typed);
  if (text.empty()) return std::nullopt;
  const std::string unit = std::holds_alternative<LengthFormat>(spec.format)
                               ? std::string("pt")
                               : std::string(utf8::trim_white_space(std::get<NumberFormat>(spec.format).suffix));
  const FieldRange range{spec.name, spec.min, spec.max, unit, false};
  const std::optional<double> v = parse_field_text(spec.format, text);
  if (!v) return field_refusal(range, text);
  if (*v < spec.min || *v > spec.max) return field_clamp_notice(range, text, clamp(spec, *v));
  return std::nullopt;
}

double spin_arrow(const SpinFieldSpec& spec, std::string_view typed, int direction, bool shift) {
  const double base = parse_field_text(spec.format, unwrap(typed)).value_or(spec.value.value_or(0.0));
  return clamp(spec, base + direction * (shift ? 10 : 1) * spin_step(spec));
}

double spin_click(const SpinFieldSpec& spec, int direction, bool shift) {
  return clamp(spec, spec.value.value_or(0.0) + direction * (shift ? 10 : 1) * spin_step(spec));
}

namespace {

// The typing buffer of a focused field, kept while it has focus, and what
// the field showed when it took focus (or since, while nothing was typed):
// a text left as it was commits nothing.
struct SpinBuffer {
  std::string text;
  std::string untouched;
};

void chevron(ImDrawList* dl, ImVec2 c, bool up, ImU32 color, float half_height) {
  const float d = up ? -half_height : half_height;
  const ImVec2 pts[3] = {{c.x - 4, c.y - d}, {c.x, c.y + d}, {c.x + 4, c.y - d}};
  dl->AddPolyline(pts, 3, color, ImDrawFlags_None, 1.0f);
}

}  // namespace

SpinFieldParts spin_field_parts(const SpinFieldSpec& spec, float x) { return spin_field_parts(spec, x, kSpinWidth); }

SpinFieldParts spin_field_parts(const SpinFieldSpec& spec, float x, float button_width) {
  SpinFieldParts p;
  p.text_x0 = x;
  p.text_x1 = x + spec.width;
  // Left to right the arrows stand at the start and the presets at the end;
  // mirrored, the other way round.
  auto from_left = [&](float& x0, float& x1) {
    x0 = p.text_x0;
    x1 = p.text_x0 += button_width;
  };
  auto from_right = [&](float& x0, float& x1) {
    x1 = p.text_x1;
    x0 = p.text_x1 -= button_width;
  };
  if (spec.spin_buttons) {
    if (spec.mirrored) from_right(p.arrows_x0, p.arrows_x1);
    else from_left(p.arrows_x0, p.arrows_x1);
  }
  if (!spec.presets.empty()) {
    if (spec.mirrored) from_left(p.presets_x0, p.presets_x1);
    else from_right(p.presets_x0, p.presets_x1);
  }
  return p;
}

float spin_button_width(const SpinFieldSpec& spec) {
  const int buttons = (spec.spin_buttons ? 1 : 0) + (spec.presets.empty() ? 0 : 1);
  if (buttons == 0) return kSpinWidth;
  // What the field shows: its value, and each preset it may be set to, so
  // that the buttons keep their width whichever of them is picked.
  float widest = ImGui::CalcTextSize(spin_display_text(spec).c_str()).x;
  for (double preset : spec.presets)
    widest = std::max(widest, ImGui::CalcTextSize(wrapped(spec, format_field_value(spec.format, preset)).c_str()).x);
  // An inset on either side of the text, so that it keeps clear of the
  // divider at its end as of the one at its start.
  const float fitting = std::floor((spec.width - 2 * kTextInset - std::ceil(widest)) / static_cast<float>(buttons));
  return std::clamp(fitting, kLeastSpinWidth, kSpinWidth);
}

float spin_field_width_for(const SpinFieldSpec& spec) {
  const float buttons = (spec.spin_buttons ? kSpinWidth : 0) + (spec.presets.empty() ? 0 : kSpinWidth);
  // The text starts one inset in and may reach the border at its end.
  return buttons + kTextInset + 1 + ImGui::CalcTextSize(spin_display_text(spec).c_str()).x;
}

namespace {

// Where a field stands this frame and what it draws with.
struct SpinFrame {
  BarColors colors;
  ImVec2 r0, r1;
  ImDrawList* dl;
  SpinFieldParts parts;
  ImGuiID text_id;
  std::string language;
};

SpinFrame spin_frame(uikit::Window& window, const BarColors& colors, const SpinFieldSpec& spec) {
  const ImVec2 r0 = ImGui::GetCursorScreenPos();
  return {.colors = colors,
          .r0 = r0,
          .r1 = ImVec2(r0.x + spec.width, r0.y + kHeight),
          .dl = ImGui::GetWindowDrawList(),
          .parts = spin_field_parts(spec, r0.x, spin_button_width(spec)),
          .text_id = ImGui::GetID("##te"),
          .language = std::string(window_language(window))};
}

// What a frame's input made of the field; the last value set wins.
struct SpinOutcome {
  std::optional<double> set;
  bool cleared = false;

  void take(const SpinResult& r) {
    if (const auto* s = std::get_if<SpinSet>(&r)) set = s->value;
    if (std::holds_alternative<SpinCleared>(r)) cleared = true;
  }
  SpinResult result() const {
    if (cleared) return SpinCleared{};
    if (set) return SpinSet{*set};
    return SpinUnchanged{};
  }
};

// The text area's colours: white while it is being typed into.
struct SpinLook {
  ImU32 background, text, border;
};

SpinLook spin_look(const BarColors& colors, const SpinFieldSpec& spec, bool focused) {
  return {.background = focused ? IM_COL32(0xff, 0xff, 0xff, 0xff) : colors.at(4),
          .text = focused ? IM_COL32(0x14, 0x14, 0x14, 0xff) : (spec.enabled ? colors.at(7) : colors.at(10)),
          .border = focused ? IM_COL32(0x45, 0xa0, 0xf5, 0xff) : colors.at(23)};
}

// The arrows, up over down; a click steps the value from the one the
// field holds.
void spin_arrows(const SpinFrame& f, const SpinFieldSpec& spec, bool shift, SpinOutcome& out) {
  f.dl->AddRectFilled(ImVec2(f.parts.arrows_x0, f.r0.y), ImVec2(f.parts.arrows_x1, f.r1.y), f.colors.at(4));
  const float mid = f.r0.y + kHeight / 2;
  for (int dir : {1, -1}) {
    const ImVec2 a(f.parts.arrows_x0, dir > 0 ? f.r0.y : mid), b(f.parts.arrows_x1, dir > 0 ? mid : f.r1.y);
    ImGui::SetCursorScreenPos(a);
    ImGui::PushID(dir);
    bool clicked = false, hovered = false;
    if (spec.enabled) {
      const std::string arrow = spec.id_source + (dir > 0 ? ".up" : ".down");
      const std::string label = spin_arrow_label(f.language, spec, dir);
      clicked = uikit::invisible_button({.name = arrow}, uikit::AccessibleName::shown(label), "spin",
                                        ImVec2(b.x - a.x, b.y - a.y));
      hovered = ImGui::IsItemHovered();
    } else {
      ImGui::Dummy(ImVec2(b.x - a.x, b.y - a.y));
    }
    ImGui::PopID();
    if (hovered) f.dl->AddRectFilled(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x - 1, b.y - 1), f.colors.at(12));
    chevron(f.dl, ImVec2(std::round((a.x + b.x) / 2), (a.y + b.y) / 2), dir > 0,
            spec.enabled ? f.colors.at(11) : f.colors.at(10), 1.5f);
    if (clicked) out.set = spin_click(spec, dir, shift);
  }
}

// The presets button and its list; the preset picked from it, if any.
std::optional<double> spin_presets(uikit::Window& window, const SpinFrame& f, const SpinFieldSpec& spec) {
  std::optional<double> pick;
  const ImVec2 a(f.parts.presets_x0, f.r0.y), b(f.parts.presets_x1, f.r1.y);
  ImGui::SetCursorScreenPos(a);
  const bool open_click = uikit::invisible_button(
      {.name = spec.id_source + ".presets",
       .states = ImGui::IsPopupOpen("presets_popup") ? uikit::access_state::expanded : std::uint16_t{0}},
      uikit::AccessibleName::shown(translate_ui_text(f.language, "Presets")), "presets", ImVec2(b.x - a.x, kHeight));
  const bool hovered = ImGui::IsItemHovered();
  f.dl->AddRectFilled(a, b, hovered ? f.colors.at(12) : f.colors.at(4));
  chevron(f.dl, ImVec2(std::round((a.x + b.x) / 2), f.r0.y + kHeight / 2), false, f.colors.at(11), 2.0f);
  if (open_click) ImGui::OpenPopup("presets_popup");
  // The list hangs from the field's reading start.
  if (spec.mirrored)
    ImGui::SetNextWindowPos(ImVec2(f.r1.x, f.r1.y), ImGuiCond_Always, ImVec2(1, 0));
  else
    ImGui::SetNextWindowPos(ImVec2(f.r0.x, f.r1.y));
  if (uikit::begin_menu_popup("presets_popup")) {
    show_spin_preset_menu(window, spec.value, spec.format, spec.width, spec.presets, pick);
    ImGui::EndPopup();
  }
  return pick;
}

// Puts `shown` into the editor's own copy of the text, which it keeps while
// it is active, all of it selected.
void replace_editor_text(ImGuiID text_id, const std::string& shown) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(text_id);
  if (!state) return;
  state->TextW.resize(static_cast<int>(shown.size()) + 1);
  state->CurLenW = ImTextStrFromUtf8(state->TextW.Data, state->TextW.Size, shown.c_str(), nullptr);
  state->TextA.resize(static_cast<int>(shown.size()) + 1);
  std::copy_n(shown.c_str(), shown.size() + 1, state->TextA.Data);
  state->CurLenA = static_cast<int>(shown.size());
  state->TextAIsValid = true;
  state->SelectAll();
  state->CursorClamp();
}

// The arrow keys in a focused field step the value its text reads; the
// text then shows the new value.
bool step_by_arrow_keys(uikit::Window& window, const SpinFieldSpec& spec, ImGuiID text_id, std::string& shown,
                        SpinOutcome& out) {
  const SpinKeys keys = spin_keys(window.frame_events(), ImGui::GetIO());
  if (!keys.up && !keys.down) return false;
  const double v = spin_arrow(spec, shown, keys.up ? 1 : -1, keys.shift);
  shown = wrapped(spec, format_field_value(spec.format, v));
  out.set = v;
  replace_editor_text(text_id, shown);
  return true;
}

struct TextBoxState {
  bool deactivated = false;  // typing ended this frame
  bool active = false;
};

// The text box fills the whole text area, its inset being the frame's own
// padding: a click anywhere between the arrows and the presets starts
// typing, also in the middle of a field only 40 points wide.
TextBoxState spin_text_box(const SpinFrame& f, const SpinFieldSpec& spec, ImU32 text_color, char* text,
                           std::size_t size) {
  ImGui::SetCursorScreenPos(ImVec2(f.parts.text_x0, f.r0.y + 1));
  ImGui::PushStyleColor(ImGuiCol_Text, text_color);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kTextInset, (kHeight - 2 - ImGui::GetFontSize()) / 2));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::SetNextItemWidth(std::max(1.0f + 2 * kTextInset, f.parts.text_x1 - f.parts.text_x0));
  if (!spec.enabled) ImGui::BeginDisabled();
  if (spec.take_focus && spec.enabled) ImGui::SetKeyboardFocusHere();
  ImGui::InputText("##te", text, size, ImGuiInputTextFlags_AutoSelectAll);
  const TextBoxState box{.deactivated = ImGui::IsItemDeactivated(), .active = ImGui::IsItemActive()};
  if (!spec.enabled) ImGui::EndDisabled();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  return box;
}

// A text given, typed or set by assistive technology, read as the field
// reads it: a refused or clamped value says so.
void commit_text(uikit::WidgetStore& store, const SpinFieldSpec& spec, std::string_view text, SpinOutcome& out) {
  if (std::optional<std::string> notice = spin_commit_notice(spec, text)) post_field_notice(store, std::move(*notice));
  out.take(spin_commit(spec, text));
}

// Assistive technology's steps, and values given as a number in the
// field's unit or as a text, read as typed text is.
void take_access_steps(uikit::WidgetStore& store, const SpinFieldSpec& spec, ImGuiID text_id, SpinOutcome& out) {
  for (const uikit::AccessRequest& r : uikit::take_access_requests(store, text_id)) {
    if (r.action == uikit::AccessAction::increment)
      out.set = spin_click(spec, 1, false);
    else if (r.action == uikit::AccessAction::decrement)
      out.set = spin_click(spec, -1, false);
    else if (r.action == uikit::AccessAction::set_value)
      commit_text(store, spec, r.text, out);
  }
}

// What the field shows while no one types in it, kept for the checks of
// the layout: from the text box's padding to its end, where the toolkit
// clips it, at the arrows or the presets button.
void record_shown_value(uikit::WidgetStore& store, const SpinFrame& f, const SpinFieldSpec& spec, const char* text) {
  if (!uikit::texts_kept(store) || !*text) return;
  const float x0 = f.parts.text_x0 + kTextInset;
  const float x1 = f.parts.text_x0 + std::max(1.0f + 2 * kTextInset, f.parts.text_x1 - f.parts.text_x0);
  const float top = f.r0.y + (kHeight - ImGui::GetFontSize()) / 2;
  uikit::record_field_text(store, {.name = spec.id_source,
                                   .text = text,
                                   .kind = uikit::FieldTextKind::number,
                                   .min = ImVec2(x0, top),
                                   .max = ImVec2(x0 + ImGui::CalcTextSize(text).x, top + ImGui::GetFontSize()),
                                   .room_x0 = x0,
                                   .room_x1 = x1});
}

// The border, and the dividers between the text area and the buttons
// beside it.
void paint_spin_edges(const SpinFrame& f, const SpinFieldSpec& spec, ImU32 border) {
  f.dl->AddRect(f.r0, f.r1, border);
  if (!spec.spin_buttons && spec.presets.empty()) return;
  const ImU32 divider = f.colors.at(23);
  if (f.parts.text_x0 > f.r0.x)
    f.dl->AddLine(ImVec2(f.parts.text_x0, f.r0.y), ImVec2(f.parts.text_x0, f.r1.y), divider);
  if (f.parts.text_x1 < f.r1.x)
    f.dl->AddLine(ImVec2(f.parts.text_x1, f.r0.y), ImVec2(f.parts.text_x1, f.r1.y), divider);
}

}  // namespace

SpinResult spin_field(uikit::Window& window, const SpinFieldSpec& spec, const uikit::AccessibleName& heard) {
  const BarColors colors = bar_colors(window);
  ImGui::PushID(spec.id_source.c_str());
  const SpinFrame f = spin_frame(window, colors, spec);
  const bool focused = ImGui::GetActiveID() == f.text_id;
  const bool shift = ImGui::GetIO().KeyShift;
  SpinOutcome out;

  if (spec.spin_buttons) spin_arrows(f, spec, shift, out);
  const std::optional<double> preset_pick = spec.presets.empty() ? std::nullopt : spin_presets(window, f, spec);

  const SpinLook look = spin_look(colors, spec, focused);
  f.dl->AddRectFilled(ImVec2(f.parts.text_x0, f.r0.y), ImVec2(f.parts.text_x1, f.r1.y), look.background);
  uikit::WidgetStore& store = window.widget_store();
  const SpinBuffer* buffer = store.find<SpinBuffer>(f.text_id);
  const std::string display = spin_display_text(spec);
  std::string shown = buffer ? buffer->text : display;
  std::string untouched = buffer ? buffer->untouched : display;
  // A value changed elsewhere (a linked field, a command) while this field
  // has focus but nothing was typed in it shows at once, so that leaving
  // the field does not write the old value back.
  if (focused && buffer && shown == untouched && display != untouched) {
    shown = untouched = display;
    replace_editor_text(f.text_id, shown);
  }
  if (focused && step_by_arrow_keys(window, spec, f.text_id, shown, out)) untouched = shown;
  char text_buf[256];
  const std::size_t n = std::min(shown.size(), sizeof text_buf - 1);
  std::copy_n(shown.data(), n, text_buf);
  text_buf[n] = 0;
  const TextBoxState box = spin_text_box(f, spec, look.text, text_buf, sizeof text_buf);

  if (box.active) {
    store.insert(f.text_id, SpinBuffer{text_buf, untouched});
  } else {
    if (box.deactivated && untouched != text_buf) commit_text(store, spec, text_buf, out);
    store.remove<SpinBuffer>(f.text_id);
  }
  if (preset_pick) out.set = preset_pick;
  take_access_steps(store, spec, f.text_id, out);
  if (!box.active) record_shown_value(store, f, spec, text_buf);

  paint_spin_edges(f, spec, look.border);
  ImGui::SetCursorScreenPos(f.r0);
  ImGui::Dummy(ImVec2(spec.width, kHeight));
  ImGui::PopID();
  // The whole field, its text and its buttons, is one number field to
  // assistive technology, sensed by its text.
  uikit::region(uikit::made_as({.name = spec.id_source,
                                .label = heard.words(),
                                .value = text_buf,
                                .range = spin_access_range(spec)},
                               uikit::kind::number_field(spec.enabled)),
                f.r0, f.r1, f.text_id);
  return out.result();
}

}  // namespace qw::desktop
