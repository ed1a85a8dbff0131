#include "qw/desktop/widgets/panel_kit.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::kit {

namespace {

constexpr ImU32 opaque(std::uint32_t rgb) {
  return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 0xff);
}

// A memoised query result, with the document record it was read from held
// so that its address is never reused while the memo stands.
struct QueryMemo {
  std::uint64_t slot = 0;
  engine::DocumentRef document;
  json::Value result;
  bool ok = false;
};

}  // namespace

ImU32 palette_color(uikit::Window& window, PaletteEntry entry, std::uint32_t fallback) {
  if (std::optional<UiPalette> palette = load_ui_palette(window.widget_store())) return palette->colors[entry];
  return opaque(fallback);
}

ImU32 weak_text(uikit::Window& window) { return palette_color(window, kPaletteWeakText, 0xA3A3A3); }

void strong_label(uikit::Window& window, std::string_view text) {
  bidi_label(window, text, semibold_format(11.5f, palette_color(window, kPaletteStrongText, 0xF2F2F2)));
}

namespace {

CaptionButtonLook push_button_look(bool enabled, bool flat, float size) {
  CaptionButtonLook look;
  look.face = flat ? CaptionButtonLook::Face::flat : CaptionButtonLook::Face::raised;
  look.enabled = enabled;
  look.size = size;
  look.padding = 7;
  return look;
}

}  // namespace

WidgetResponse push_button(uikit::Window& window, std::string_view id, std::string_view text, bool enabled, bool flat,
                           float size) {
  return caption_button(window, id, text, push_button_look(enabled, flat, size));
}

float push_button_width(uikit::Window& window, std::string_view text, float size) {
  return caption_button_width(window, text, push_button_look(true, false, size));
}

void same_line_if_room(float width) {
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right + 0.5f) ImGui::SameLine();
}

WidgetResponse right_aligned_button(uikit::Window& window, std::string_view id, std::string_view text,
                                    float& right_edge, bool enabled, float more) {
  right_edge -= push_button_width(window, text);
  // Where the row's text runs under it or the buttons after it (a long
  // translation, "26 Objekte" beside "Hinzufügen"), the buttons take the
  // next line.
  const ImVec2 before_min = ImGui::GetItemRectMin(), before_max = ImGui::GetItemRectMax();
  const bool covers = before_max.x + ImGui::GetStyle().ItemSpacing.x > right_edge - more &&
                      before_min.x < right_edge + push_button_width(window, text);
  if (!covers) ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(right_edge, ImGui::GetCursorScreenPos().y));
  right_edge -= 4;
  return push_button(window, id, text, enabled);
}

bool named_selectable(uikit::Window& window, std::string_view name, const std::string& label, bool selected) {
  if (!uikit::holds_right_to_left(label))
    return uikit::selectable({.name = name}, uikit::AccessibleName::shown(label), uikit::Caption{label, name},
                             selected);
  const uikit::BidiTextRef laid = bidi_widget_text_from_str(window, label);
  const std::string id = uikit::hidden_label(name);
  const bool clicked = uikit::selectable({.name = name}, uikit::AccessibleName::shown(label), id.c_str(), selected, 0,
                                         ImVec2(0, std::max(laid->height, ImGui::GetTextLineHeight())));
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float x = uikit::paragraph_reads_right_to_left(label) ? max.x - laid->width : min.x;
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                        ImVec2(std::round(x), std::round((min.y + max.y - laid->height) / 2)));
  return clicked;
}

void reflect_box(ImDrawList* painter, int first, ImVec2 min, ImVec2 max) {
  for (int i = first; i < painter->VtxBuffer.Size; ++i) {
    ImDrawVert& v = painter->VtxBuffer[i];
    if (v.pos.y >= min.y - 3 && v.pos.y <= max.y + 3) v.pos.x = min.x + max.x - v.pos.x;
  }
}

bool begin_shaped_combo(uikit::Window& window, const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                        const char* label, std::string_view face, bool mirrored) {
  const float pad = ImGui::GetStyle().FramePadding.x, arrow = ImGui::GetFrameHeight();
  const uikit::TextFormat format = text_format(window.font_size_points(), ImGui::GetColorU32(ImGuiCol_Text));
  // A face wider than its box ends with "…" (the toolkit cut a Japanese
  // one off under the arrow). It is measured shaped, as the face that
  // ends with "…" is drawn: the toolkit's own measure of Japanese fell
  // short of it.
  const bool fits = uikit::layout_bidi_text(window, face, format)->width <= ImGui::CalcItemWidth() - arrow - 2 * pad;
  if (!mirrored && !uikit::holds_right_to_left(face) && fits)
    return uikit::begin_combo(as, heard, label, std::string(face).c_str());
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const int first = painter->VtxBuffer.Size;
  uikit::RecordedAs shown = as;
  shown.value = face;
  const bool open = uikit::begin_combo(shown, heard, label, "");
  // Open, the list's window is current: the box is the last item of the
  // window before it.
  const ImGuiLastItemData& box =
      open ? GImGui->CurrentWindowStack.back().ParentLastItemDataBackup : GImGui->LastItemData;
  const ImVec2 min = box.Rect.Min, max = box.Rect.Max;
  if (mirrored) reflect_box(painter, first, min, max);
  const float start = mirrored ? min.x + arrow + pad : min.x + pad, end = mirrored ? max.x - pad : max.x - arrow - pad;
  if (end <= start) return open;
  const uikit::BidiTextRef laid = uikit::layout_truncated_label(window, face, format, end - start);
  const bool from_right = mirrored || uikit::paragraph_reads_right_to_left(face);
  // Cut inside the border, not at the padding: the first letter of an
  // Arabic word reaches a point past the text's end.
  painter->PushClipRect(mirrored ? ImVec2(start, min.y) : ImVec2(min.x + 1, min.y),
                        mirrored ? ImVec2(max.x - 1, max.y) : ImVec2(end, max.y), true);
  uikit::draw_bidi_text(window, painter, *laid,
                        ImVec2(std::round(from_right ? end - laid->width : start),
                               std::round((min.y + max.y - laid->height) / 2)));
  painter->PopClipRect();
  return open;
}

void tooltip(uikit::Window& window, const WidgetResponse& response, std::string_view text) {
  // What a screen reader hears the control is for, when it is the one
  // drawn last.
  uikit::describe_last_widget(window.widget_store(), text);
  if (!response.hovered || text.empty()) return;
  ImGui::BeginTooltip();
  bidi_label(window, text, text_format(11, palette_color(window, kPaletteText, 0xD8D8D8)));
  ImGui::EndTooltip();
}

std::optional<ShapedFieldText> shaped_field_text(uikit::Window& window, std::string_view text,
                                                 const uikit::TextFormat& format, ImVec2 min, ImVec2 max) {
  if (!uikit::holds_right_to_left(text)) return std::nullopt;
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const float inner = std::max(0.0f, max.x - min.x - 2 * pad.x);
  ShapedFieldText out;
  out.text = uikit::layout_truncated_label(window, text, format, inner);
  const float x = uikit::paragraph_reads_right_to_left(text) ? max.x - pad.x - out.text->width : min.x + pad.x;
  out.at = ImVec2(std::round(x), std::round((min.y + max.y - out.text->height) / 2));
  return out;
}

bool input_text_in_place(uikit::Window& window, const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                         const std::string& label, std::string& text, float width, std::string_view hint) {
  ImGui::SetNextItemWidth(width);
  if (text.capacity() < 16) text.reserve(16);
  const std::string hint_text(hint);
  const bool editing = ImGui::GetActiveID() == ImGui::GetID(label.c_str());
  // Not being edited, right-to-left text is drawn over the field by the
  // interface's layout; the toolkit draws the frame with its text unseen.
  const std::string shown = text.empty() ? hint_text : std::string(text.c_str());
  const bool shaped = !editing && uikit::holds_right_to_left(shown);
  if (shaped) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, IM_COL32(0, 0, 0, 0));
  }
  const bool changed = hint.empty() ? uikit::input_text(as, heard, label.c_str(), text)
                                    : uikit::input_text_with_hint(as, heard, label.c_str(), hint_text.c_str(), text);
  if (shaped) {
    ImGui::PopStyleColor(2);
    const ImU32 colour = ImGui::GetColorU32(text.empty() ? ImGuiCol_TextDisabled : ImGuiCol_Text);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    if (std::optional<ShapedFieldText> face =
            shaped_field_text(window, shown, text_format(window.font_size_points(), colour), min, max)) {
      ImDrawList* painter = ImGui::GetWindowDrawList();
      painter->PushClipRect(min, max, true);
      uikit::draw_bidi_text(window, painter, *face->text, face->at);
      painter->PopClipRect();
    }
  }
  return changed;
}

bool text_field(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard, std::string& buffer,
                float width, std::string_view hint) {
  return input_text_in_place(window, {.name = id}, heard, "##" + std::string(id), buffer, width, hint);
}

bool text_box(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard, std::string& buffer,
              ImVec2 size, std::string_view hint, ImU32 hint_color, std::optional<std::string_view> value) {
  if (buffer.capacity() < 16) buffer.reserve(16);
  const std::string label = "##" + std::string(id);
  // The box is a child window drawn over this one: the hint goes under it,
  // on the box's own background, and the box is drawn see-through while it
  // shows.
  const bool hinted = buffer.empty() && !hint.empty() && ImGui::GetActiveID() != ImGui::GetID(label.c_str());
  if (hinted) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 box = ImGui::CalcItemSize(size, ImGui::CalcItemWidth(), ImGui::GetFontSize() * 8 + style.FramePadding.y * 2);
    const ImVec2 max(min.x + box.x, min.y + box.y);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
    const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, hint, text_format(window.font_size_points(), hint_color));
    const float x = uikit::paragraph_reads_right_to_left(hint) ? max.x - style.FramePadding.x - laid->width
                                                               : min.x + style.FramePadding.x;
    painter->PushClipRect(min, max, true);
    uikit::draw_bidi_text(window, painter, *laid, ImVec2(std::round(x), std::round(min.y + style.FramePadding.y)));
    painter->PopClipRect();
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  }
  const bool changed =
      uikit::input_text_multiline({.name = id, .value = value}, heard, label.c_str(), buffer, size);
  if (hinted) ImGui::PopStyleColor();
  return changed;
}

std::string& kept_text(uikit::Window& window, std::string_view key, std::string_view initial) {
  const auto id = static_cast<uikit::WidgetStore::Id>(ImHashStr(key.data(), key.size()));
  if (std::string* found = window.widget_store().find<std::string>(id)) return *found;
  window.widget_store().insert<std::string>(id, std::string(initial));
  return *window.widget_store().find<std::string>(id);
}

namespace {

const engine::TextCaret* caret_of(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && slot->selection.text ? &*slot->selection.text : nullptr;
}

}  // namespace

bool has_text_caret(const AppState& state) { return caret_of(state) != nullptr; }

bool has_text_range(const AppState& state) {
  const engine::TextCaret* caret = caret_of(state);
  return caret && caret->anchor != caret->focus;
}

bool has_selected_objects(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot && !slot->selection.items.empty();
}

std::optional<json::Value> document_query(AppState& state, uikit::Window& window, std::string_view id) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const std::string key = "query_memo:" + std::string(id);
  QueryMemo& memo = window.widget_store().get<QueryMemo>(static_cast<uikit::WidgetStore::Id>(ImHashStr(key.c_str())));
  if (!slot || !slot->document) {
    memo = QueryMemo{};
    engine::CommandResult r = engine::execute_command(state.engine, id, json::Value::empty_object());
    if (!r) return std::nullopt;
    return *r;
  }
  if (!memo.document || memo.slot != slot->uid || memo.document.get() != slot->document.get()) {
    engine::CommandResult r = engine::execute_command(state.engine, id, json::Value::empty_object());
    memo.slot = slot->uid;
    memo.document = slot->document;
    memo.ok = r.has_value();
    memo.result = r ? *r : json::Value();
  }
  if (!memo.ok) return std::nullopt;
  return memo.result;
}

std::string text_of(const json::Value* v) {
  if (!v) return {};
  if (const auto s = v->as_string()) return std::string(*s);
  return {};
}

json::Value member(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return json::Value();
  const json::Value* v = object.find(key);
  return v ? *v : json::Value();
}

void status_on_failure(AppState& state, const Result<json::Value, std::string>& outcome, std::string_view prefix) {
  if (!outcome) state.last_command_error = std::string(prefix) + outcome.error();
}

bool steady_form(std::string_view id, bool wanted) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id.data(), id.data() + id.size());
  const int kept = storage->GetInt(key, -1);
  const bool over = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByPopup |
                                           ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  if (kept >= 0 && over) return kept == 1;
  storage->SetInt(key, wanted ? 1 : 0);
  return wanted;
}

}  // namespace qw::desktop::kit
