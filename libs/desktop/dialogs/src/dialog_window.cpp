// The open dialog as a modal window, once a frame: its title, body, status
// line and button row, OK and Cancel acted on after it is drawn.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "builtin_kinds.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/dialog_placement.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

constexpr ImU32 kDefaultAccent = IM_COL32(20, 115, 230, 255);
constexpr ImU32 kDefaultWeak = IM_COL32(163, 163, 163, 255);

bool plain_key(const uikit::Modifiers& m) { return !m.ctrl && !m.alt && !m.command && !m.mac_cmd; }

// The level of the dialog's own window among the open popups, when a
// combo list or menu is open above it.
std::optional<int> popup_above_dialog() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int i = 0; i < g.OpenPopupStack.Size; ++i) {
    const ImGuiWindow* w = g.OpenPopupStack[i].Window;
    if (w && std::string_view(w->Name) == "dialog") {
      if (i + 1 < g.OpenPopupStack.Size) return i + 1;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

float content_width(const AppState& state, const DialogKind* kind, const DialogState& dialog) {
  float target = kind ? kind->width : 640;
  if (dialog.id == "newDocument" && state.ui.language == "ar") target = 380;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float screen = ImGui::GetMainViewport()->WorkSize.x - 2 * (style.WindowPadding.x + style.WindowBorderSize) - 16;
  const float width = std::max(1.f, std::min(target, screen));
  return std::max(width, std::min(width, 380.f));
}

bool button(DialogFrame& frame, std::string_view name, const std::string& label, std::optional<ImU32> fill) {
  if (fill) {
    ImGui::PushStyleColor(ImGuiCol_Button, *fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, *fill);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
  }
  const bool clicked = dialog_text_button(frame, name, label);
  if (fill) ImGui::PopStyleColor(3);
  return clicked;
}

// The width a footer button takes: its face (laid out right to left when
// it holds Arabic) and the frame padding on both sides.
float button_width(DialogFrame& frame, const std::string& label) {
  const float pad = 2 * ImGui::GetStyle().FramePadding.x;
  if (has_arabic_text(label))
    return uikit::layout_bidi_text(frame.window, label, text_format(frame.window.font_size_points(), 0))->width + pad;
  return ImGui::CalcTextSize(label.c_str()).x + pad;
}

// OK, Cancel and "Don't Save", later ones winning in one frame: so Escape
// and Enter together cancel. The row is laid out from the right edge: OK
// at the right end, each later button to the left of the one before; in a
// mirrored page from the left edge, OK at the left end and each later
// button to the right of the one before.
DialogAction button_row(DialogFrame& frame, const DialogKind* kind, bool enter, bool escape) {
  std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
  const ImU32 accent = palette ? (*palette)[kPaletteAccent] : kDefaultAccent;
  const std::string ok = tr(frame, kind ? kind->ok_label : "  OK  ");
  const bool has_cancel = !kind || kind->cancel_button;
  const bool has_dont_save = kind && kind->dont_save_button;
  const std::string cancel_label = has_cancel ? tr(frame, "Cancel") : std::string();
  const std::string dont_save_label = has_dont_save ? tr(frame, "Don't Save") : std::string();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float start = ImGui::GetCursorPosX();
  // The row places its buttons itself: a mirrored page must not send each
  // of them to the right edge as well.
  const bool mirrored = std::exchange(frame.mirrored, false);
  float right = start + frame.width, left = start;
  // Each button's left edge, from the right end leftwards (from the left
  // end rightwards when mirrored).
  auto place = [&](const std::string& label, bool first) {
    const float width = button_width(frame, label);
    float x = left;
    if (mirrored) {
      left += width + spacing;
    } else {
      right -= width;
      x = std::max(start, right);
      right -= spacing;
    }
    if (!first) ImGui::SameLine(x);
    else ImGui::SetCursorPosX(x);
  };
  DialogAction action = DialogAction::none;
  place(ok, true);
  if (button(frame, "dialog_ok", ok, accent) || enter) action = DialogAction::ok;
  bool cancel = escape;
  if (has_cancel) {
    place(cancel_label, false);
    cancel = button(frame, "dialog_cancel", cancel_label, std::nullopt) || cancel;
  }
  if (cancel) action = DialogAction::cancel;
  if (has_dont_save) {
    place(dont_save_label, false);
    if (button(frame, "dialog_dont_save", dont_save_label, std::nullopt)) {
      frame.dialog.fields.set("discard", true);
      action = DialogAction::ok;
    }
  }
  frame.mirrored = mirrored;
  return action;
}

void status_line(DialogFrame& frame, const DialogKind* kind) {
  const json::Value* status = frame.dialog.fields.find("status");
  // The command form and the table of contents show their status under
  // their rows, Character Style Options on its General page; the other
  // dialogs of a command (Step and Repeat, Move …) have it shown here, where
  // a refused value went unsaid.
  if (!status || !status->is_string() || (kind && kind->prefix) || frame.dialog.id == "cmd:toc.generate" ||
      frame.dialog.id == "characterStyleOptions")
    return;
  // Find/Change's object search says what it found in the plain text
  // colour; every other status is a weak note.
  const bool plain = frame.dialog.id == "findChange" && get_json_field_as_bool(frame.dialog.fields, "objectMode");
  std::optional<UiPalette> palette = load_ui_palette(frame.window.widget_store());
  if (!plain) ImGui::PushStyleColor(ImGuiCol_Text, palette ? (*palette)[kPaletteWeakText] : kDefaultWeak);
  ImGui::PushTextWrapPos(0);
  // A command's refusal reads in the interface's language.
  dialog_text(frame, translate_known_parts(frame.state.ui.language, *status->as_string()), "dialog_status");
  ImGui::PopTextWrapPos();
  if (!plain) ImGui::PopStyleColor();
}

// The body the dialog's kind draws (none for a kind nobody registered).
void show_dialog_body(DialogFrame& frame, const DialogKind* kind) {
  if (kind && kind->body) kind->body(frame);
}

// The body in a scroll area of its own for each dialog id (each keeps its
// scroll position): as tall as its content, but no taller than the screen
// leaves below the title with the button row, so a long body scrolls and
// OK stays in reach. Gives whether the body's height changed, so the area
// is fitted to it on the next frame.
// A dialog opens with the keys in its first field, its text selected, as
// a person who opens Go to Page or Find/Change from a shortcut types at
// once. Once the body has drawn, its first text or number field (in the
// order drawn) is activated for typing in the next frame, over the few
// frames the dialog takes to show, until something in the dialog holds
// the keys (that field, or whatever a click reached first). What held the
// keys before the dialog (the canvas, a panel's field) does not count.
void focus_first_field(DialogFrame& frame, bool opening) {
  uikit::WidgetStore& store = frame.window.widget_store();
  int& frames_left = store.get<int>(ImHashStr("dialog_first_field"));
  if (opening) frames_left = 3;
  if (frames_left <= 0) return;
  --frames_left;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiWindow* dialog = ImGui::GetCurrentWindow()->RootWindow;
  // Held by what this frame drew in the dialog (not a field of a dialog
  // this one took the window over from, whose hold ends with the frame).
  if (g.ActiveId != 0 && g.ActiveIdIsAlive == g.ActiveId && g.ActiveIdWindow &&
      g.ActiveIdWindow->RootWindow == dialog) {
    frames_left = 0;
    return;
  }
  const int now = ImGui::GetFrameCount();
  std::optional<uikit::WidgetRect> first;
  for (const auto& [name, r] : uikit::recent_widget_rects(store)) {
    if (r.frame < now - 1 || r.root != dialog->ID || r.item == 0) continue;
    if (r.access.role != uikit::AccessRole::text_field && r.access.role != uikit::AccessRole::spin_field) continue;
    if (!first || r.order < first->order) first = r;
  }
  if (!first) return;
  // A record of the frame before stands for a field drawn in this one: a
  // body's entries are recorded as their frame ends. Asked for as text input, its text is selected whatever the field kept
  // from the last time it was typed into.
  g.NavNextActivateId = first->item;
  g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
}

constexpr const char* kFieldsSetFromOutside = "dialog_fields_set_from_outside";

// See `dialog_fields_set_from_outside`: a field held for typing keeps its
// own text and writes it back into the dialog each frame.
void end_typing_over_values_given(uikit::Window& window) {
  bool& given = window.widget_store().get<bool>(ImHashStr(kFieldsSetFromOutside));
  if (!given) return;
  given = false;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.ActiveId != 0 && g.ActiveIdWindow && g.ActiveIdWindow->RootWindow == ImGui::GetCurrentWindow()->RootWindow)
    ImGui::ClearActiveID();
}

bool dialog_body_area(DialogFrame& frame, const DialogKind* kind, bool opening) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float button_row = std::max(ImGui::GetFrameHeight(), ImGui::GetTextLineHeight() + 2 * style.FramePadding.y);
  const float used = ImGui::GetCursorPosY() - style.WindowPadding.y;
  const float limit =
      dialog_body_height_limit(ImGui::GetMainViewport()->WorkSize.y, style.WindowPadding.y, style.WindowBorderSize,
                               used, button_row, style.ItemSpacing.y);
  const std::string id = "dialog_body_" + frame.dialog.id;
  // The content's height as the last frame measured it; the first frame
  // (never shown, see `keep_hidden_until_fitted`) takes the limit.
  float& content = frame.window.widget_store().get<float>(ImHashStr((id + "#content").c_str()));
  const float height = content > 0 ? std::min(limit, content) : limit;
  const float width = frame.width;
  ImGui::BeginChild(id.c_str(), ImVec2(width, height), false, ImGuiWindowFlags_HorizontalScrollbar);
  mark_scroll_area(frame.window.widget_store());
  // The pane recorded below, as it ends, holds the fields to a screen reader.
  uikit::describe_window_as(frame.window.widget_store(), "dialog_body");
  // With the vertical scroll bar shown the body keeps clear of it, so it
  // does not need the horizontal one as well; read from the right, its
  // reading edge keeps a margin from it.
  const ImGuiWindow* area = ImGui::GetCurrentWindow();
  const bool from_right = dialog_reads_right_to_left(frame);
  if (from_right) keep_clear_of_scroll_bar();
  const float inner = std::max(
      1.f, width - (area->ScrollbarY ? style.ScrollbarSize + (from_right ? kScrollBarMargin : 0.f) : 0.f));
  frame.width = inner;
  ImGui::PushItemWidth(inner);
  // Every body reads in the interface's direction: in Arabic and Hebrew
  // its grids, lines, labels, check boxes and headings from the right edge.
  frame.mirrored = dialog_reads_right_to_left(frame);
  show_dialog_body(frame, kind);
  focus_first_field(frame, opening);
  ImGui::PopItemWidth();
  frame.width = width;
  const float measured = std::max(1.f, ImGui::GetCursorPosY() - style.ItemSpacing.y);
  const bool changed = measured != content;
  content = measured;
  ImGui::EndChild();
  // A pane that takes the focus to be scrolled, named by the section it
  // shows or as the dialog's content: the dialog's own name, said again,
  // was heard twice on entering it.
  const std::string name = frame.body_label.empty()
                               ? std::string(translate_ui_text(frame.state.ui.language, "Content"))
                               : frame.body_label;
  uikit::region(uikit::made_as({.name = "dialog_body", .label = name}, uikit::kind::pane()));
  return changed;
}

// The dialog fits itself to what it drew one frame later, its body area
// too: while either changes size, another frame is asked for, or the
// dialog would wait half laid out for the next input (at most a few in a
// row, so a body that never settles cannot keep the program busy).
void request_frame_until_fitted(uikit::Window& window, ImGuiID dialog, bool body_changed) {
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImVec2 now(ImFloor(w->DC.IdealMaxPos.x - w->DC.CursorStartPos.x),
                   ImFloor(w->DC.IdealMaxPos.y - w->DC.CursorStartPos.y));
  int& in_a_row = window.widget_store().get<int>(ImHashStr("fit_frames", 0, dialog));
  if ((body_changed || now.x != w->ContentSizeIdeal.x || now.y != w->ContentSizeIdeal.y) && in_a_row < 4) {
    ++in_a_row;
    window.request_repaint();
  } else {
    in_a_row = 0;
  }
}

// A dialog that has just opened (or taken over the window from another)
// measures its body in a frame the toolkit does not show; shown at once
// after that, it would stand one frame at the size of the body it has not
// measured yet (the full height limit), since the window fits itself to
// the frame before. So while its body is measured the window stays hidden
// one frame longer, and that frame is laid out again at once rather than
// waited for: the first frame anyone sees is already fitted. Where the
// frame cannot be laid out again (it is already the second pass), the next
// frame is the hidden one.
void keep_hidden_until_fitted(uikit::Window& window, bool opening, bool body_changed) {
  if (!opening || !body_changed) return;
  ImGuiWindow* dialog = ImGui::GetCurrentWindow();
  // Counted down as the window begins: 2 hides it in the next frame too.
  dialog->HiddenFramesCannotSkipItems = static_cast<ImS8>(std::max<int>(dialog->HiddenFramesCannotSkipItems, 2));
  // False in a second pass already: the next frame fits it.
  (void)window.discard_frame("a newly opened dialog fits itself to its body");
}

// Whether the dialog `id` opens in this frame: its window appears, or it
// takes over the window from another dialog.
bool dialog_opening(uikit::Window& window, const std::string& id) {
  std::string& shown = window.widget_store().get<std::string>(ImHashStr("dialog_window_shown"));
  const bool opening = ImGui::IsWindowAppearing() || shown != id;
  shown = id;
  return opening;
}

}  // namespace

float dialog_body_height_limit(float screen_height, float padding, float stroke, float used_height,
                               float button_row_height, float item_spacing) {
  const float room = std::max(1.f, screen_height - 2 * (padding + stroke) - 16);
  return std::max(1.f, room - used_height - button_row_height - 12 - 2 * item_spacing);
}

namespace {

// The dialog's own keys of this frame.
struct DialogKeys {
  bool escape = false, enter = false, dont_save = false;
};

// The keys are read before the body draws, so no field of it reacts to
// Escape; Enter is left to a body that takes it (a multi-line box).
DialogKeys read_dialog_keys(uikit::Window& window, const DialogKind* kind, const DialogState& dialog) {
  ImGuiIO& io = ImGui::GetIO();
  std::vector<uikit::Event>& events = window.frame_events();
  const bool body_keys = kind && kind->takes_keys && kind->takes_keys(dialog);
  DialogKeys keys;
  keys.escape = !body_keys && uikit::consume_key_presses(events, io, uikit::kKeyEscape, plain_key) > 0;
  // Escape over an open list closes the list only: the dialog and what was
  // typed in it stay.
  if (keys.escape)
    if (std::optional<int> level = popup_above_dialog()) {
      ImGui::ClosePopupToLevel(*level, true);
      keys.escape = false;
    }
  // Enter over an open list is the list's (the font list picks its
  // highlighted family with it): it never confirms the dialog under it.
  keys.enter = !body_keys && !popup_above_dialog() &&
               (uikit::has_key_press(events, uikit::kKeyReturn, plain_key, false) ||
                uikit::has_key_press(events, uikit::kKeyKeypadEnter, plain_key, false));
  // Ctrl+D answers "Don't Save" where the dialog has that button.
  const uikit::Modifiers ctrl{.ctrl = true, .command = true};
  keys.dont_save = !body_keys && kind && kind->dont_save_button &&
                   consume_shortcut(events, io, uikit::kKeyA + ('d' - 'a'), ctrl);
  return keys;
}

// The title in the heading font, at the reading start of the dialog; the
// strip it stands in drags the dialog.
void show_dialog_title_row(const AppState& state, uikit::Window& window, const std::string& title, float width,
                      ImGuiID drag) {
  ImFont* heading = window.widget_font("title");
  if (heading) ImGui::PushFont(heading);
  const bool bidi_title = has_arabic_text(title);
  const ImU32 title_colour = ImGui::GetColorU32(ImGuiCol_Text);
  const uikit::TextFormat title_format = semibold_format(window.font_size_points(), title_colour);
  if (right_to_left_language(state.ui.language)) {
    // Measured as it is drawn: the laid-out Arabic is not as wide as the
    // toolkit's unjoined letters.
    const float title_width = bidi_title ? uikit::layout_bidi_text(window, title, title_format)->width
                                         : ImGui::CalcTextSize(title.c_str()).x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.f, width - title_width));
  }
  if (bidi_title) {
    if (heading) ImGui::PopFont();
    const WidgetResponse shown = bidi_label(window, title, title_format);
    uikit::region({.name = "dialog_title", .label = title}, shown.min, shown.max);
  } else {
    uikit::text({.name = "dialog_title", .label = title}, title);
    if (heading) ImGui::PopFont();
  }
  const ImGuiStyle& style = ImGui::GetStyle();
  const float left = ImGui::GetWindowPos().x + style.WindowPadding.x;
  const ImRect strip(ImVec2(left - style.WindowPadding.x, ImGui::GetItemRectMin().y - style.WindowPadding.y),
                     ImVec2(left + width + style.WindowPadding.x, ImGui::GetItemRectMax().y));
  dialog_title_drag(window, drag, strip);
}

// What the dialog's window is given each frame: the frame its body edits,
// the dialog's kind, the keys read for it, its title and the id its title
// strip is dragged by.
struct DialogFrameInput {
  DialogFrame& frame;
  const DialogKind* kind;
  DialogKeys keys;
  const std::string& title;
  ImGuiID drag;
};

// Inside the dialog's window: its title, body, status line and buttons;
// gives the button (or key) that answers it in this frame.
DialogAction show_dialog_frame_body(DialogFrameInput input) {
  auto& [frame, kind, keys, title, drag] = input;
  uikit::Window& window = frame.window;
  const bool opening = dialog_opening(window, frame.dialog.id);
  end_typing_over_values_given(window);
  // An alert without a title is named for what it is.
  uikit::describe_window(window.widget_store(), uikit::kind::dialog(),
                         title.empty() ? std::string(tr(frame.state, "Alert")) : title);
  ImGui::PushItemWidth(frame.width);
  show_dialog_title_row(frame.state, window, title, frame.width, drag);
  ImGui::Dummy(ImVec2(0, 10));
  const bool body_changed = dialog_body_area(frame, kind, opening);
  status_line(frame, kind);
  if (frame.enter_taken) keys.enter = false;
  ImGui::Dummy(ImVec2(0, 12));
  if (keys.enter) {
    std::vector<uikit::Event>& events = window.frame_events();
    // The presses are taken; how many there were is not asked.
    (void)uikit::consume_key_presses(events, ImGui::GetIO(), uikit::kKeyReturn, plain_key);
    (void)uikit::consume_key_presses(events, ImGui::GetIO(), uikit::kKeyKeypadEnter, plain_key);
  }
  DialogAction action = button_row(frame, kind, keys.enter, keys.escape);
  if (keys.dont_save) {
    frame.dialog.fields.set("discard", true);
    action = DialogAction::ok;
  }
  request_frame_until_fitted(window, drag, body_changed);
  keep_hidden_until_fitted(window, opening, body_changed);
  // A frame the dialog is not shown in (measured unseen) is followed by
  // one at once: a dialog a control request opened waited unseen for the
  // next input, though the answer said it was open.
  if (const ImGuiWindow* shown = ImGui::GetCurrentWindow(); shown->Hidden || shown->HiddenFramesCannotSkipItems > 0)
    window.request_repaint();
  ImGui::PopItemWidth();
  return action;
}

// The body may have opened another dialog (or closed this one) through a
// command; the copy goes back only over the dialog it was made from. Then
// the answer is acted on.
void answer_dialog(AppState& state, DialogState copy, DialogAction action) {
  if (state.dialog && state.dialog->id == copy.id) state.dialog = std::move(copy);
  if (action == DialogAction::cancel) cancel_dialog(state);
  else if (action == DialogAction::ok) {
    // A commit that fails without opening its dialog again to say why says
    // it in the status text.
    if (CommandOutcome committed = commit_dialog(state); !committed && !state.dialog) state.last_command_error = committed.error();
  }
}

}  // namespace

void show_dialog_window(AppState& state, uikit::Window& window) {
  if (!state.dialog) return;
  DialogState copy = *state.dialog;
  const DialogKind* kind = find_dialog_kind(state, copy.id);
  const std::string title = dialog_title(state, copy);
  const DialogKeys keys = read_dialog_keys(window, kind, copy);

  const float width = content_width(state, kind, copy);
  DialogFrame frame{state, window, copy, width};
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Centred, or where its title strip was dragged to.
  const ImGuiID drag = dialog_drag_id(copy.id);
  dialog_modal_area(window, "dialog", drag);
  const float padding = 2 * ImGui::GetStyle().WindowPadding.x;
  ImGui::SetNextWindowSizeConstraints(ImVec2(width + padding, 0),
                                      ImVec2(width + padding, std::max(1.f, viewport->WorkSize.y - 16)));
  if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
  DialogAction action = DialogAction::none;
  if (ImGui::BeginPopupModal("dialog", nullptr,
                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove)) {
    action = show_dialog_frame_body({frame, kind, keys, title, drag});
    ImGui::EndPopup();
  }
  answer_dialog(state, std::move(copy), action);
}

void dialog_fields_set_from_outside(uikit::Window& window) {
  window.widget_store().get<bool>(ImHashStr(kFieldsSetFromOutside)) = true;
}

void install_dialog_window(AppState& state) { (void)state; }

}  // namespace qw::desktop
