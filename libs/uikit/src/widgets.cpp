/*
 * Draws the toolkit's widgets and, in the same call, records what was drawn for assistive
 * technology and for lookup by name. A typical wrapper makes the toolkit item, lets it change the
 * caller's value, then passes a name, value and access through `heard_as` and `record_as` to the
 * widget store of the current context. Those records read the toolkit's last item, so no other
 * item may be made between a widget and its recording. A widget whose `RecordedAs` has an empty
 * name is drawn and works but leaves no named record. Fields, numbers and drop-downs also note
 * where their text stands, from a position read before the item is made.
 */
#include "qw/uikit/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "qw/uikit/accessible.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/widget_glyphs.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window.hpp"
#include "widget_records.hpp"

namespace qw::uikit {

void text(std::string_view shown) {
  // Taken before the text goes into the draw list, so that what is added after it can be told from
  // what was there already.
  const TextInk ink = ink_from_here(ImGui::GetWindowDrawList());
  // Both ends are passed, so the view needs no terminating NUL, and "%" or "##" in it are drawn as
  // they stand.
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  note_widget_characters(shown);
  if (WidgetStore* store = current_widget_store())
    record_text(*store, shown, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ink);
}

void text_wrapped(std::string_view shown) {
  // A negative wrap position means that no wrapping is in force. One the caller pushed is kept;
  // otherwise 0 is pushed, which wraps at the end of the window's content region, and popped under
  // the same test so that the stack stays balanced.
  const bool unwrapped = ImGui::GetCurrentWindow()->DC.TextWrapPos < 0.0f;
  if (unwrapped) ImGui::PushTextWrapPos(0.0f);
  text(shown);
  if (unwrapped) ImGui::PopTextWrapPos();
}

Access access_of_kind(const WidgetKind& kind) { return {.role = kind.role, .states = kind.states}; }

namespace {

// No role of its own: what it stands in gives it one (see `build_access_tree`).
Access selectable_access(bool selected) {
  // The selectable state is set for a row that is not selected too, so it is still known as one
  // that can be chosen.
  return {.states = static_cast<std::uint16_t>(access_state::selectable | (selected ? access_state::selected : 0))};
}

Access combo_access(bool open) { return access_of_kind(kind::drop_down(open)); }

// Records the drop-down's face, which `BeginCombo` made: while the list is
// open the list's window is current, so the face is recorded as drawn in
// the window the list was opened from, where it stands, and the list is
// said to be the face's.
template <class Record>
void record_combo(const Record& record, bool open, std::string_view name) {
  // `record` is run exactly once on either path. With the list closed, or no parent window to go
  // back to, the current window and last item are left as they are for it.
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!open || !g || g->CurrentWindowStack.empty() || !g->CurrentWindow->ParentWindow) {
    record();
    return;
  }
  // The recording code reads the current window for the layer, clipping and group, and the last
  // item for the rectangle, id and flags. Both are therefore switched to the parent's while
  // `record` runs and put back after it, or the entries made next would land in the wrong window.
  ImGuiWindow* list = g->CurrentWindow;
  const ImGuiLastItemData in_list = g->LastItemData;
  g->CurrentWindow = list->ParentWindow;
  // Beginning the list window saved the parent's last item on the window stack, and that item is
  // the face.
  g->LastItemData = g->CurrentWindowStack.back().ParentLastItemDataBackup;
  record();
  g->CurrentWindow = list;
  g->LastItemData = in_list;
  // Called once the list is current again, as it is the list's window that gets an owner. A face
  // without a name can own nothing.
  if (WidgetStore* store = current_widget_store(); store && !name.empty()) record_popup_owner(*store, name);
}

// Lays what the caller says over what the widget is by itself: a known role replaces the widget's,
// states are added and a range replaces the old one. A caller can thus add a state but not take
// one away.
Access access_of(const RecordedAs& as, Access access) {
  if (as.role != AccessRole::unknown) access.role = as.role;
  access.states |= as.states;
  if (as.range) access.range = as.range;
  return access;
}

// Records nothing for a widget `as` gives no name: it is not to be known.
void record_as(const RecordedAs& as, std::optional<std::string_view> value, Access access) {
  if (as.name.empty()) return;
  // A value in `as` wins over the one the widget gives. The toolkit's flags for disabled and
  // editable are added further down, from the last item, so this must run before another item is
  // made.
  record_last_item_as(as.name, as.value ? as.value : value, access_of(as, access));
  // The label goes in second because the last-item record carries none. It finds the record just
  // made for this frame and fills in its label, leaving the rectangle and value alone.
  if (as.label)
    if (WidgetStore* store = current_widget_store()) record_widget_label(*store, as.name, *as.label);
}

Access check_access(bool checked, bool mixed) { return access_of_kind(kind::check_box(checked, mixed)); }

}  // namespace

// Works on a copy, so the caller's `as` is unchanged. Words that can be heard replace any label in
// `as`; without them the label in `as` stays and the control is listed as unnamed, provided it has
// a name to be listed under.
RecordedAs heard_as(const RecordedAs& as, const AccessibleName& heard) {
  RecordedAs named = as;
  if (heard.unheard()) {
    if (WidgetStore* store = current_widget_store(); store && !as.name.empty()) record_unnamed_control(*store, as.name);
  } else {
    named.label = heard.words();
  }
  return named;
}

bool button(const RecordedAs& as, const AccessibleName& heard, const char* label, ImVec2 size) {
  const bool clicked = ImGui::Button(label, size);
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::push_button(true)));
  return clicked;
}

bool small_button(const RecordedAs& as, const AccessibleName& heard, const char* label) {
  const bool clicked = ImGui::SmallButton(label);
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::push_button(true)));
  return clicked;
}

bool checkbox(const RecordedAs& as, const AccessibleName& heard, const char* label, bool* ticked) {
  const bool clicked = ImGui::Checkbox(label, ticked);
  // Read after the toolkit has handled the click, so the frame of the click already records the
  // new state.
  record_as(heard_as(as, heard), *ticked ? "true" : "false", check_access(*ticked, false));
  return clicked;
}

bool radio_button(const RecordedAs& as, const AccessibleName& heard, const char* label, bool active) {
  const bool clicked = ImGui::RadioButton(label, active);
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::radio(active)));
  return clicked;
}

bool three_state_checkbox(const RecordedAs& as, const AccessibleName& heard, const char* label, bool checked,
                          bool mixed) {
  // The toolkit toggles this local copy, never the caller's state, so the caller must act on the
  // returned click. Checked and mixed together start as false and are recorded as "mixed";
  // unchecked and not mixed, when clicked, turns true and is recorded as "true" in that frame.
  bool shown = checked && !mixed;
  if (mixed) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
  const bool clicked = ImGui::Checkbox(label, &shown);
  if (mixed) ImGui::PopItemFlag();
  record_as(heard_as(as, heard), mixed ? "mixed" : shown ? "true" : "false", check_access(shown, mixed));
  return clicked;
}

namespace {

// Where the toolkit's next item's frame stands, read before it is made:
// its top left corner and its width.
struct FrameAt {
  ImVec2 min;
  float width = 0;
};
// Must be called before the widget: making an item moves the cursor and uses up a width set for
// the next item only.
FrameAt next_frame() { return {ImGui::GetCursorScreenPos(), ImGui::CalcItemWidth()}; }

// What the toolkit drew inside the frame at `at` (a field's text, a
// drop-down's face) kept as `record_field_text` keeps it: from the frame's
// left padding, or centred in the frame but never left of it, clipped
// `clip_end` short of the frame's right end (a drop-down's arrow). Measured
// only while texts are kept.
void record_frame_text(std::string_view name, std::string_view text, FieldTextKind kind, const FrameAt& at,
                       float clip_end, bool centred, bool hide_after_marks) {
  WidgetStore* store = current_widget_store();
  const ImGuiWindow* w = ImGui::GetCurrentContext() ? ImGui::GetCurrentContext()->CurrentWindow : nullptr;
  // The cheap tests come first, so no text is measured in a window that skips its items, for a
  // nameless widget or while texts are not kept.
  if (!store || !w || w->SkipItems || name.empty() || text.empty() || !texts_kept(*store)) return;
  const ImGuiStyle& style = ImGui::GetStyle();
  const char* end = text.data() + text.size();
  // Ends the text at "##" as the toolkit does for labels. A text that starts with the mark shows
  // nothing, and nothing is recorded for it.
  if (hide_after_marks) end = ImGui::FindRenderedTextEnd(text.data(), end);
  if (end == text.data()) return;
  const float width = ImGui::CalcTextSize(text.data(), end).x;
  // In a frame 100 wide, a centred text of 40 starts 30 in. One of 140 would start 20 left of the
  // frame, so it is held at the frame's left side and overruns on the right.
  const float start = centred ? std::max(at.min.x, at.min.x + (at.width - width) / 2) : at.min.x + style.FramePadding.x;
  const float top = at.min.y + style.FramePadding.y;
  // The text's extent and the room it has are kept apart, so an overrun can be seen. With a frame
  // at x 10, 200 wide, padding 4 and an arrow of 20, a text left-aligned in it starts at 14 and
  // has room from 14 to 190, however wide it is.
  record_field_text(*store, {.name = std::string(name),
                             .text = std::string(text.data(), end),
                             .kind = kind,
                             .min = ImVec2(start, top),
                             .max = ImVec2(start + width, top + ImGui::GetFontSize()),
                             .room_x0 = centred ? at.min.x : at.min.x + style.FramePadding.x,
                             .room_x1 = at.min.x + at.width - clip_end});
}

// The face of a drop-down the toolkit made: its text ends at the arrow.
void record_combo_face(std::string_view name, const char* face, const FrameAt& at, ImGuiComboFlags flags) {
  if (!face || (flags & ImGuiComboFlags_NoPreview)) return;
  // The arrow button is a square as high as the frame, so that height is what the text loses on
  // the right.
  const float arrow = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : ImGui::GetFrameHeight();
  // Marks are not hidden here, because `open_combo` sees to it that a face holding "##" is drawn
  // whole.
  record_frame_text(name, face, FieldTextKind::choice, at, arrow, false, false);
}

// The value a number widget shows as `format` writes it, centred in its
// frame.
template <class Value>
void record_number_text(std::string_view name, const char* format, Value value, const FrameAt& at) {
  if (!format || !*format) return;
  // A longer result is cut to 63 characters and a NUL. The callers pass the value as it is after
  // the widget ran, so a drag shows in the same frame.
  char shown[64];
  ImFormatString(shown, sizeof shown, format, value);
  record_frame_text(name, shown, FieldTextKind::number, at, 0, true, false);
}

}  // namespace

namespace {

// Whether the toolkit would cut `text` short, taking "##" as a label's mark.
bool holds_marks(const char* text) { return text && std::string_view(text).find("##") != std::string_view::npos; }

// A drop-down opened as ImGui::BeginCombo opens it, its face drawn whole:
// the toolkit draws a face as a label, ending it at "##".
bool open_combo(const char* label, const char* face, ImGuiComboFlags flags, const FrameAt& at) {
  // A face without marks looks the same either way, so the toolkit draws it. With no preview there
  // is no face to draw.
  if (!holds_marks(face) || (flags & ImGuiComboFlags_NoPreview)) return ImGui::BeginCombo(label, face, flags);
  // The host window, its draw list and its skip flag are read before `BeginCombo`, since an open
  // list becomes the current window and the face belongs in the host.
  const ImGuiWindow* host = ImGui::GetCurrentWindow();
  ImDrawList* painter = host->DrawList;
  const bool skipped = host->SkipItems;
  // The empty face leaves the toolkit's frame and arrow bare for the text drawn below.
  const bool open = ImGui::BeginCombo(label, "", flags);
  if (skipped) return open;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float arrow = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : ImGui::GetFrameHeight();
  const ImRect frame(at.min, ImVec2(at.min.x + at.width, at.min.y + ImGui::GetFrameHeight()));
  const ImVec2 text_min(frame.Min.x + style.FramePadding.x, frame.Min.y + style.FramePadding.y);
  // In a frame narrower than its arrow the right end would fall left of the frame, so it is held
  // at the frame's left side and leaves no room for text.
  const ImVec2 text_max(std::max(frame.Min.x, frame.Max.x - arrow), frame.Max.y);
  // What the toolkit would have drawn: the face in the text colour, cut at
  // the arrow.
  painter->PushClipRect(frame.Min, text_max, true);
  // This variant takes the text to its terminating NUL and does not look for "##", unlike the one
  // the toolkit uses for labels.
  ImGui::RenderTextClippedEx(painter, text_min, text_max, face, nullptr, nullptr);
  painter->PopClipRect();
  return open;
}

}  // namespace

bool invisible_button(const RecordedAs& as, const AccessibleName& heard, const char* id, ImVec2 size,
                      ImGuiButtonFlags flags) {
  const bool clicked = ImGui::InvisibleButton(id, size, flags);
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::push_button(true)));
  return clicked;
}

bool check_button(const RecordedAs& as, const AccessibleName& heard, const char* id, ImVec2 size, bool& ticked,
                  ImGuiButtonFlags flags) {
  // The press counts only in a frame where the left button is released, so with flags that accept
  // other buttons a right click alone changes nothing.
  const bool clicked = ImGui::InvisibleButton(id, size, flags) && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  // Flipped before the record is made, so the value and state recorded are those after the click.
  if (clicked) ticked = !ticked;
  record_as(heard_as(as, heard), ticked ? "true" : "false", check_access(ticked, false));
  return clicked;
}

bool disclosure_button(const RecordedAs& as, const AccessibleName& heard, const char* id, ImVec2 size, bool& open,
                       ImGuiButtonFlags flags) {
  // Counts a press as `check_button` does, and likewise flips `open` before recording it as "open"
  // or "closed".
  const bool clicked = ImGui::InvisibleButton(id, size, flags) && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  if (clicked) open = !open;
  record_as(heard_as(as, heard), open ? "open" : "closed",
            access_of_kind(kind::disclosure(open)));
  return clicked;
}

bool selectable(const RecordedAs& as, const AccessibleName& heard, const char* label, bool selected,
                ImGuiSelectableFlags flags, ImVec2 size) {
  // `selected` is passed by value, so a click changes no selection here; the caller does that on a
  // true result.
  const bool clicked = ImGui::Selectable(label, selected, flags, size);
  record_as(heard_as(as, heard), std::nullopt, selectable_access(selected));
  return clicked;
}

// Makes a label that draws nothing, since it starts with "##", yet gives an item id that depends
// on every character of `id`. Left as it was, "###" inside an id would restart the toolkit's hash,
// and "a###b" and "c###b" would be one item.
std::string hidden_label(std::string_view id) {
  // Each "#" is followed by a character of its own, so no two of them
  // stand together, and two ids written so stay two.
  std::string label = "##";
  // "a##b" becomes "##a#_#_b".
  for (const char c : id) {
    label += c;
    if (c == '#') label += '_';
  }
  return label;
}

// The toolkit hashes the string at once, so the temporary may end with this line. Each call needs
// its own `PopID`.
void push_id(std::string_view id) { ImGui::PushID(hidden_label(id).c_str()); }

namespace {

// The toolkit's selectable of `caption`'s hidden id, laid out as the
// toolkit lays out a row of that caption (as wide as the caption, reaching
// across the free width unless given a width) with the caption drawn whole
// where the toolkit draws its label.
bool caption_row(const Caption& caption, bool selected, ImGuiSelectableFlags flags, ImVec2 size) {
  const char* begin = caption.text.data();
  const char* end = begin + caption.text.size();
  note_widget_characters(caption.text);
  // The false keeps what follows "##" in the measure, to match the caption being drawn whole.
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end, false);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The skip flag and the cursor are read before the row is made, because the row moves the cursor
  // on.
  const bool skipped = window->SkipItems;
  ImVec2 text_min = window->DC.CursorPos;
  // Lines the caption up with text already on the same line, which a framed item may have pushed
  // down.
  text_min.y += window->DC.CurrLineTextBaseOffset;
  ImVec2 layout = size;
  // The hidden label measures no width, so the caption's own is given instead. A width that is not
  // zero would stop the row from reaching across the free space, which the added flag brings back.
  if (layout.x == 0) {
    layout.x = text_size.x;
    flags |= ImGuiSelectableFlags_SpanAvailWidth;
  }
  // A caption of several lines needs its measured height, since the hidden label would give the
  // row one line only.
  if (layout.y == 0) layout.y = text_size.y;
  const bool clicked = ImGui::Selectable(hidden_label(caption.id).c_str(), selected, flags, layout);
  // The click is still returned for a row out of sight; only the drawing is left out.
  if (skipped || !ImGui::IsItemVisible()) return clicked;
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImRect box(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The toolkit widens a row's box by half the item spacing on each side, rounding down on the
  // left. With a spacing of 7 the left gets 3 and the right 4, and those 4 are taken off here to
  // find where the caption's room ends. Rows made with either flag were not widened that way.
  const float spacing = (flags & ImGuiSelectableFlags_SpanAllColumns) || (flags & ImGuiSelectableFlags_NoPadWithHalfSpacing)
                            ? 0.0f
                            : style.ItemSpacing.x - std::floor(style.ItemSpacing.x * 0.5f);
  const ImVec2 text_max(box.Max.x - spacing, text_min.y + layout.y);
  // The caption is drawn after the toolkit's row is finished, so the greyed colour has to be set
  // here, and it is popped under the same test.
  if (flags & ImGuiSelectableFlags_Disabled) ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
  ImGui::RenderTextClippedEx(window->DrawList, text_min, text_max, begin, end, &text_size, style.SelectableTextAlign,
                             &box);
  if (flags & ImGuiSelectableFlags_Disabled) ImGui::PopStyleColor();
  return clicked;
}

}  // namespace

bool selectable(const RecordedAs& as, const AccessibleName& heard, const Caption& caption, bool selected,
                ImGuiSelectableFlags flags, ImVec2 size) {
  // Drawing the caption adds no item, so the row is still the last item when it is recorded.
  // `menu_entry` and the captioned `button` rely on this too.
  const bool clicked = caption_row(caption, selected, flags, size);
  record_as(heard_as(as, heard), std::nullopt, selectable_access(selected));
  return clicked;
}

bool menu_entry(const RecordedAs& as, const AccessibleName& heard, const Caption& caption, bool checked,
                ImGuiSelectableFlags flags, ImVec2 size) {
  const bool chosen = caption_row(caption, checked, flags, size);
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::menu_entry(checked)));
  return chosen;
}

bool button(const RecordedAs& as, const AccessibleName& heard, const Caption& caption, ImVec2 size) {
  const char* begin = caption.text.data();
  const char* end = begin + caption.text.size();
  note_widget_characters(caption.text);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end, false);
  const bool skipped = ImGui::GetCurrentWindow()->SkipItems;
  // A size of 0 on an axis falls back to the caption plus padding on both sides, and a negative
  // one is measured from the far edge of the free space. It is worked out here because the hidden
  // label has no width for the toolkit to go by.
  const ImVec2 extent = ImGui::CalcItemSize(size, text_size.x + style.FramePadding.x * 2.0f,
                                            text_size.y + style.FramePadding.y * 2.0f);
  const bool clicked = ImGui::Button(hidden_label(caption.id).c_str(), extent);
  // Recorded before the visibility test, so a button scrolled out of sight still has its record.
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::push_button(true)));
  if (skipped || !ImGui::IsItemVisible()) return clicked;
  const ImRect box(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The caption is aligned within the padding but clipped only at the button's box, so one
  // slightly too long runs into the padding before it is cut.
  ImGui::RenderTextClippedEx(ImGui::GetWindowDrawList(),
                             ImVec2(box.Min.x + style.FramePadding.x, box.Min.y + style.FramePadding.y),
                             ImVec2(box.Max.x - style.FramePadding.x, box.Max.y - style.FramePadding.y), begin, end,
                             &text_size, style.ButtonTextAlign, &box);
  return clicked;
}

bool begin_combo(const RecordedAs& as, const AccessibleName& heard, const char* label, const char* face,
                 ImGuiComboFlags flags) {
  const FrameAt at = next_frame();
  const bool open = open_combo(label, face, flags, at);
  if (face) note_widget_characters(face);
  // Both records are made inside the callback, because each looks at the current window, which has
  // to be the face's and not the open list's.
  record_combo([&] {
    // A null face gives no value at all, which differs from an empty one.
    record_as(heard_as(as, heard), face ? std::optional<std::string_view>(face) : std::nullopt, combo_access(open));
    record_combo_face(as.name, face, at, flags);
  },
               open, as.name);
  // As with the toolkit's own call, `EndCombo` is due only when this is true.
  return open;
}

Status shaped_text(Window& window, const LayoutJob& job, ImU32 color) {
  auto layout = window.layout_cached(job);
  // A failed layout returns before any item is made, so the cursor stays where it was.
  if (!layout) return std::unexpected(layout.error());
  // Read before `Dummy`, which reserves the text's space in the layout and moves the cursor past
  // it.
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2((*layout)->width, (*layout)->height));
  return draw_text(window, ImGui::GetWindowDrawList(), **layout, at, color, job.size_px);
}

bool shaped_button(Window& window, const char* id, const LayoutJob& caption) {
  auto layout = window.layout_cached(caption);
  const ImGuiStyle& style = ImGui::GetStyle();
  // When the layout fails the button keeps the height of a line and no text width, so it can still
  // be pressed. With a size of 14 and padding of 4 by 3 it is 8 wide and 20 high, drawn without a
  // caption.
  ImVec2 text_size = layout ? ImVec2((*layout)->width, (*layout)->height) : ImVec2(0, caption.size_px);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 size(text_size.x + style.FramePadding.x * 2, text_size.y + style.FramePadding.y * 2);
  bool clicked = ImGui::InvisibleButton(id, size);
  // Active is asked first, since a button held down is usually hovered as well.
  ImGuiCol col = ImGui::IsItemActive() ? ImGuiCol_ButtonActive : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                                                        : ImGuiCol_Button;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The invisible button paints nothing, so the background is drawn here, ahead of the caption
  // that lies on it.
  dl->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetColorU32(col), style.FrameRounding);
  // A glyph the full atlas cannot take is drawn on the repaint that follows the atlas starting over.
  if (layout)
    (void)draw_text(window, dl, **layout, ImVec2(at.x + style.FramePadding.x, at.y + style.FramePadding.y),
                    ImGui::GetColorU32(ImGuiCol_Text), caption.size_px);
  return clicked;
}

bool shaped_button(Window& window, const RecordedAs& as, const AccessibleName& heard, const char* id,
                   const LayoutJob& caption) {
  const bool clicked = shaped_button(window, id, caption);
  // The other overload makes one item and then only paints, so the last item is still its
  // invisible button.
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::push_button(true)));
  return clicked;
}

bool menu_entry(const RecordedAs& as, const AccessibleName& heard, const char* id, bool checked,
                ImGuiSelectableFlags flags, ImVec2 size) {
  const bool chosen = ImGui::Selectable(id, checked, flags, size);
  record_as(heard_as(as, heard), std::nullopt, access_of_kind(kind::menu_entry(checked)));
  return chosen;
}

namespace {

// Lets the toolkit edit a `std::string` in place. `UserData` must be the very string whose bytes
// were given as the buffer.
int grow_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* s = static_cast<std::string*>(data->UserData);
    // Resizing may move the string's bytes, so the toolkit is given the new address at once; going
    // on with the old one would write to freed memory.
    s->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = s->data();
  }
  return 0;
}

// A field's text as far as its first NUL: the toolkit writes into the
// string's bytes, which may run past the text typed.
std::string_view field_text(const std::string& text) { return std::string_view(text.c_str()); }

// A range in `as` is what makes a text field a number field, here, in its requests and in its
// recorded text.
Access field_access(const RecordedAs& as) {
  return access_of_kind(as.range ? kind::number_field(true) : kind::text_field());
}

// The text a one-line field shows while no one types in it, from its left
// padding to its frame's end; a typed one scrolls with the caret. A field
// with a range holds a number.
void record_entry_text(const RecordedAs& as, ImGuiInputTextFlags flags, std::string_view text, const FrameAt& at) {
  // While it is active the field may be scrolled, so its text need not start at the padding. A
  // password field draws other characters than its text holds. An empty text is dropped later, in
  // `record_frame_text`.
  if (as.name.empty() || ImGui::IsItemActive() || (flags & ImGuiInputTextFlags_Password)) return;
  record_frame_text(as.name, text, as.range ? FieldTextKind::number : FieldTextKind::entry, at, 0, false, false);
}

// What assistive technology asked of a number field just made (the
// toolkit's last item), taken out of the frame: a value given is typed
// over its text, a step moves its number by the range's step within its
// bounds. True when the text changed.
bool take_number_requests(const RecordedAs& as, std::string& text) {
  WidgetStore* store = current_widget_store();
  // Without a range there is no step or bound to work with, so the requests are left untaken.
  if (!as.range || !store) return false;
  bool changed = false;
  for (const AccessRequest& r : take_access_requests(*store, ImGui::GetItemID())) {
    // The given text is used as it is, neither parsed nor held to the bounds; that is left to
    // whoever reads the field.
    if (r.action == AccessAction::set_value) {
      text = r.text;
      changed = true;
      continue;
    }
    // Any action other than a step up or down gives 0 and is passed over.
    const double step = r.action == AccessAction::increment ? as.range->step
                        : r.action == AccessAction::decrement ? -as.range->step
                                                              : 0;
    if (step == 0) continue;
    // The step starts from the range's value, not from the text. From 9.5 with a step of 1 and a
    // maximum of 10 the result is 10. The minimum must not exceed the maximum, as `std::clamp`
    // requires.
    const double next = std::clamp(as.range->value + step, as.range->minimum, as.range->maximum);
    char shown[64];
    // Ten significant digits hide the rounding of binary fractions: 0.1 plus 0.2 is written "0.3".
    std::snprintf(shown, sizeof shown, "%.10g", next);
    text = shown;
    changed = true;
  }
  return changed;
}

}  // namespace

bool input_text(const RecordedAs& as, const AccessibleName& heard, const char* label, std::string& text,
                ImGuiInputTextFlags flags) {
  // Gives the toolkit room for at least 16 characters before it has to ask for more.
  if (text.capacity() < 16) text.reserve(16);
  const FrameAt at = next_frame();
  // The size given is the capacity plus one, the extra byte being the string's terminating NUL.
  // Text that outgrows it goes through `grow_string`, which needs the resize flag added here
  // whatever the caller passed.
  bool changed = ImGui::InputText(label, text.data(), text.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize,
                                  grow_string, &text);
  // The requests are looked up by the last item's id, so the field must have been made. The call
  // stands left of the "or" so that it runs even when typing has already changed the text.
  changed = take_number_requests(as, text) || changed;
  note_widget_characters(text);
  // Recorded after the requests are applied, so the new text is reported in the same frame.
  record_as(heard_as(as, heard), field_text(text), field_access(as));
  record_entry_text(as, flags, field_text(text), at);
  return changed;
}

bool input_text_with_hint(const RecordedAs& as, const AccessibleName& heard, const char* label, const char* hint,
                          std::string& text, ImGuiInputTextFlags flags) {
  if (text.capacity() < 16) text.reserve(16);
  const FrameAt at = next_frame();
  bool changed = ImGui::InputTextWithHint(label, hint, text.data(), text.capacity() + 1,
                                          flags | ImGuiInputTextFlags_CallbackResize, grow_string, &text);
  changed = take_number_requests(as, text) || changed;
  note_widget_characters(text);
  // The hint's characters are noted as well, because the hint is what shows while the field is
  // empty; it is never recorded as the value.
  if (hint) note_widget_characters(hint);
  record_as(heard_as(as, heard), field_text(text), field_access(as));
  record_entry_text(as, flags, field_text(text), at);
  return changed;
}

bool input_text_multiline(const RecordedAs& as, const AccessibleName& heard, const char* label, std::string& text,
                          ImVec2 size, ImGuiInputTextFlags flags) {
  if (text.capacity() < 16) text.reserve(16);
  // Edits and grows the string as the one-line fields do, but takes no number requests and records
  // no position for its text, which can run over many lines and scroll.
  const bool changed = ImGui::InputTextMultiline(label, text.data(), text.capacity() + 1, size,
                                                 flags | ImGuiInputTextFlags_CallbackResize, grow_string, &text);
  note_widget_characters(text);
  record_as(heard_as(as, heard), field_text(text), field_access(as));
  return changed;
}

namespace {

// A number widget's value and bounds, unless `as` says them.
RecordedAs with_range(const RecordedAs& as, int value, int minimum, int maximum) {
  RecordedAs out = as;
  // A range in `as` stands whole, its value included. Reversed bounds describe no range, so none
  // is made from them.
  if (!out.range && minimum <= maximum)
    out.range = AccessRange{.value = static_cast<double>(value), .minimum = static_cast<double>(minimum),
                            .maximum = static_cast<double>(maximum), .step = 1};
  return out;
}

}  // namespace

bool drag_int(const RecordedAs& as, const AccessibleName& heard, const char* label, int* value, float speed,
              int minimum, int maximum, const char* format, ImGuiSliderFlags flags) {
  const FrameAt at = next_frame();
  const bool changed = ImGui::DragInt(label, value, speed, minimum, maximum, format, flags);
  record_number_text(as.name, format, *value, at);
  // The record holds the bare number while the drawn text follows the format: with "%d px", 12
  // shows as "12 px" and is recorded as "12".
  const std::string shown = std::to_string(*value);
  record_as(heard_as(with_range(as, *value, minimum, maximum), heard), shown, access_of_kind(kind::number_field(true)));
  return changed;
}

bool drag_u32(const RecordedAs& as, const AccessibleName& heard, const char* label, std::uint32_t* value, float speed,
              std::uint32_t minimum, std::uint32_t maximum, const char* format, ImGuiSliderFlags flags) {
  const FrameAt at = next_frame();
  // The toolkit reads the value and bounds through untyped pointers, so the data type named must
  // match `std::uint32_t`.
  const bool changed = ImGui::DragScalar(label, ImGuiDataType_U32, value, speed, &minimum, &maximum, format, flags);
  record_number_text(as.name, format, *value, at);
  RecordedAs ranged = as;
  // Built here because `with_range` takes `int`, which cannot hold the upper half of these values;
  // a double holds each of them exactly.
  if (!ranged.range && minimum <= maximum)
    ranged.range = AccessRange{.value = static_cast<double>(*value), .minimum = static_cast<double>(minimum),
                               .maximum = static_cast<double>(maximum), .step = 1};
  const std::string shown = std::to_string(*value);
  record_as(heard_as(ranged, heard), shown, access_of_kind(kind::number_field(true)));
  return changed;
}

bool drag_double(const RecordedAs& as, const AccessibleName& heard, const char* label, double* value, float speed,
                 std::optional<std::pair<double, double>> bounds, const char* format, ImGuiSliderFlags flags) {
  double lo = bounds ? bounds->first : 0, hi = bounds ? bounds->second : 0;
  const FrameAt at = next_frame();
  // Null pointers tell the toolkit that the drag has no bounds, so the zeros in `lo` and `hi` are
  // not used then.
  const bool changed = ImGui::DragScalar(label, ImGuiDataType_Double, value, speed, bounds ? &lo : nullptr,
                                         bounds ? &hi : nullptr, format, flags);
  record_number_text(as.name, format, *value, at);
  RecordedAs ranged = as;
  // Equal or reversed bounds give no range, and neither do missing ones.
  if (!ranged.range && bounds && lo < hi) ranged.range = AccessRange{.value = *value, .minimum = lo, .maximum = hi};
  char shown[64];
  // The recorded text has at most six significant digits whatever the drawn format is; the range,
  // when there is one made here, keeps the full value.
  std::snprintf(shown, sizeof shown, "%g", *value);
  record_as(heard_as(ranged, heard), shown, access_of_kind(kind::number_field(true)));
  return changed;
}

namespace {

// A float widget's record: its number as `format` writes it, within its
// bounds unless `as` says them.
void record_float(const RecordedAs& as, const AccessibleName& heard, float value, float minimum, float maximum,
                  const char* format, const WidgetKind& made) {
  RecordedAs ranged = as;
  if (!ranged.range && minimum <= maximum)
    ranged.range = AccessRange{.value = value, .minimum = minimum, .maximum = maximum};
  char shown[64];
  // Unlike the whole-number widgets, the recorded value follows the format: 0.5 with "%.2f" is
  // recorded as "0.50".
  ImFormatString(shown, sizeof shown, format, value);
  record_as(heard_as(ranged, heard), shown, access_of_kind(made));
}

}  // namespace

bool drag_float(const RecordedAs& as, const AccessibleName& heard, const char* label, float* value, float speed,
                float minimum, float maximum, const char* format, ImGuiSliderFlags flags) {
  const FrameAt at = next_frame();
  const bool changed = ImGui::DragFloat(label, value, speed, minimum, maximum, format, flags);
  record_number_text(as.name, format, *value, at);
  record_float(as, heard, *value, minimum, maximum, format, kind::number_field(true));
  return changed;
}

bool slider_float(const RecordedAs& as, const AccessibleName& heard, const char* label, float* value, float minimum,
                  float maximum, const char* format, ImGuiSliderFlags flags) {
  const FrameAt at = next_frame();
  const bool changed = ImGui::SliderFloat(label, value, minimum, maximum, format, flags);
  record_number_text(as.name, format, *value, at);
  record_float(as, heard, *value, minimum, maximum, format, kind::slider(false));
  return changed;
}

bool slider_int(const RecordedAs& as, const AccessibleName& heard, const char* label, int* value, int minimum,
                int maximum, const char* format, ImGuiSliderFlags flags) {
  const FrameAt at = next_frame();
  const bool changed = ImGui::SliderInt(label, value, minimum, maximum, format, flags);
  record_number_text(as.name, format, *value, at);
  const std::string shown = std::to_string(*value);
  record_as(heard_as(with_range(as, *value, minimum, maximum), heard), shown, access_of_kind(kind::slider(false)));
  return changed;
}

namespace {

// "#RRGGBB" of a colour of three channels from 0 to 1.
std::string colour_text(const float rgb[3]) {
  // Clamping keeps each channel to two hex digits, so the text always fits its buffer. 0.5 gives
  // 127.5, which rounds to 128 and is written "80"; 1.2 counts as 1 and is written "FF".
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  // Holds the "#", six digits and the NUL.
  char shown[8];
  std::snprintf(shown, sizeof shown, "#%02X%02X%02X", channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
  return shown;
}

}  // namespace

bool color_picker3(const RecordedAs& as, const AccessibleName& heard, const char* label, float rgb[3],
                   ImGuiColorEditFlags flags) {
  const bool changed = ImGui::ColorPicker3(label, rgb, flags);
  record_as(heard_as(as, heard), colour_text(rgb), access_of_kind(kind::push_button(true)));
  return changed;
}

bool color_edit3(const RecordedAs& as, const AccessibleName& heard, const char* label, float rgb[3],
                 ImGuiColorEditFlags flags) {
  const bool changed = ImGui::ColorEdit3(label, rgb, flags);
  record_as(heard_as(as, heard), colour_text(rgb), access_of_kind(kind::push_button(true)));
  return changed;
}

// Makes a button of a rectangle and id the caller has worked out. It does not move the layout
// cursor, so the caller also has to reserve the space if other items are to keep clear of it.
Press button_at(const RecordedAs& as, const AccessibleName& heard, ImGuiID id, ImVec2 min, ImVec2 max,
                ImGuiButtonFlags flags) {
  const ImRect bb(min, max);
  Press press;
  press.visible = ImGui::ItemAdd(bb, id);
  // The toolkit lets go of an active item that is not kept alive in a frame, so this is done
  // whether or not the button is visible, and a press survives it being scrolled out of sight.
  ImGui::KeepAliveID(id);
  press.pressed = ImGui::ButtonBehavior(bb, id, &press.hovered, &press.held, flags);
  const RecordedAs named = heard_as(as, heard);
  // Recorded under the id given, so a name the same item was recorded under earlier in the frame
  // gives way to this one. The flags read here are those `ItemAdd` has just set.
  if (WidgetStore* store = current_widget_store(); store && !named.name.empty())
    record_drawn(*store, {.name = named.name,
                          .rect = {{min, max}},
                          .label = named.label,
                          .value = named.value,
                          .access = with_last_item_flags(access_of(named, access_of_kind(kind::push_button(true)))),
                          .item = id});
  return press;
}

void region(const RecordedAs& as, ImVec2 min, ImVec2 max, ImGuiID item) {
  // A place painted within a greyed block takes no input, as the toolkit's
  // own items there take none.
  RecordedAs said = as;
  // The flags now in force are read, not the last item's, since a painted place need not have made
  // an item of its own.
  if (const ImGuiContext* g = ImGui::GetCurrentContext(); g && (g->CurrentItemFlags & ImGuiItemFlags_Disabled))
    said.states |= access_state::disabled;
  // The access is given only when `as` says something or the block is greyed. An `item` of 0 ties
  // the place to no toolkit item and keeps it out of the name clashes.
  if (WidgetStore* store = current_widget_store(); store && !said.name.empty())
    record_drawn(*store, {.name = said.name,
                          .rect = {{min, max}},
                          .label = said.label,
                          .value = said.value,
                          .access = said.role != AccessRole::unknown || said.states || said.range
                                        ? std::optional<Access>(access_of(said, {}))
                                        : std::nullopt,
                          .item = item});
}

// Names the item the toolkit made last, with its rectangle and id, for callers that made it
// themselves.
void region(const RecordedAs& as) {
  if (as.name.empty()) return;
  record_as(as, std::nullopt, {});
}

bool begin_child(const RecordedAs& as, const char* id, ImVec2 size, bool border, ImGuiWindowFlags flags) {
  // From here the child is the current window, so the description, position and size below are its
  // own. The toolkit wants `EndChild` after this whatever is returned.
  const bool open = ImGui::BeginChild(id, size, border, flags);
  if (WidgetStore* store = current_widget_store()) {
    // The role and label go to the window itself, and a child given no role counts as a pane. The
    // record below, made only for a named child, carries just its rectangle.
    describe_window(*store, as.role != AccessRole::unknown ? WidgetKind{as.role, as.states} : kind::pane(),
                    as.label.value_or(""));
    const ImVec2 at = ImGui::GetWindowPos(), extent = ImGui::GetWindowSize();
    if (!as.name.empty())
      record_drawn(*store, {.name = as.name, .rect = {{at, ImVec2(at.x + extent.x, at.y + extent.y)}}});
  }
  return open;
}

namespace {

// A named text says what it shows, unless `as` names it otherwise.
RecordedAs text_named(const RecordedAs& as, std::string_view shown) {
  RecordedAs named = as;
  // The text is used whole as the label; it is not split at "##" as a widget's label would be.
  if (!named.label) named.label = shown;
  return named;
}

}  // namespace

void text(const RecordedAs& as, std::string_view shown) {
  // Draws and records the plain text first, which leaves it as the last item for the named record
  // that follows.
  text(shown);
  record_as(text_named(as, shown), std::nullopt, {});
}

void text_wrapped(const RecordedAs& as, std::string_view shown) {
  // The wrapped text is one item, so the named record covers all its lines.
  text_wrapped(shown);
  record_as(text_named(as, shown), std::nullopt, {});
}

}  // namespace qw::uikit
