// The page transitions, track changes, object states and media panels.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <imgui.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::interactive {

using namespace kit;

// Indexed by the numeric value of doc::TransitionKind, so the order must follow that enum, and the
// count of 12 is repeated in the list loop below. A null second member means the kind has no
// direction; otherwise it is the label of the check box that sets the horizontal flag.
const TransitionKindRow kTransitionKinds[12] = {
    {"Blinds", "Horizontal"}, {"Box", "Inward"},   {"Comb", nullptr},  {"Cover", nullptr},
    {"Dissolve", nullptr},    {"Fade", nullptr},   {"Push", nullptr},  {"Split", "Horizontal"},
    {"Uncover", nullptr},     {"Wipe", nullptr},   {"Zoom In", nullptr}, {"Zoom Out", nullptr},
};

json::Value transition_kind_to_json(doc::TransitionKind kind) { return json::Value(std::string(doc::enum_name(kind))); }

// Reads the stored transition of the spread in view into locals, lets the widgets edit those, and
// sends the outcome as one command at the end. Nothing is kept between frames, so the document
// stays the only source of the values shown.
void show_transitions_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return;
  const std::optional<std::uint64_t> page = page_at_view_center(state);
  if (!page) return;
  const doc::Document& d = *slot->document;
  std::size_t spread = 0, total = 0;
  // Adds up page counts until the zero-based page is covered. With spreads of 1, 2 and 2 pages,
  // page 2 gives totals 1 and 3, stops at index 1 and is headed "Spread 2".
  for (; spread < d.spreads.size(); ++spread) {
    total += d.spreads[spread]->pages.size();
    if (total > *page) break;
  }
  // The page may lie past the last spread's end; then there is nothing to show.
  if (spread >= d.spreads.size()) return;
  const std::vector<doc::Page>& pages = d.spreads[spread]->pages;
  // The first page's transition stands for the whole spread. The pointer looks into the document,
  // so it must not be used after a command has changed it.
  const doc::PageTransition* stored = pages.empty() || !pages.front().transition ? nullptr : &*pages.front().transition;

  panel_common::line_heading(state, window, std::string(tr(state, "Spread")) + " " + std::to_string(spread + 1));
  std::optional<std::size_t> kind;
  if (stored) kind = static_cast<std::size_t>(stored->kind);
  // With nothing stored, a newly chosen kind starts at one second and not horizontal.
  double duration = stored ? stored->duration : 1.0;
  bool horizontal = stored ? stored->horizontal : false;

  const std::string face(tr(state, kind ? kTransitionKinds[*kind].label : "None"));
  // Under the heading, from the reading edge.
  const float kind_width = std::min(200.0f, ImGui::GetContentRegionAvail().x);
  RowBlock(state).at(0, 0, kind_width);
  ImGui::SetNextItemWidth(kind_width);
  if (begin_shaped_combo(window, {.name = "transition_kind"}, uikit::AccessibleName(tr(state, "Page Transition")),
                         "##transition_kind", face, right_to_left_language(state.ui.language))) {
    if (named_selectable(window, "transition_kind:none", std::string(tr(state, "None")), !kind)) kind.reset();
    // The widget id uses the enum's own name and the visible text the translated label, so ids do
    // not vary with the language.
    for (std::size_t i = 0; i < 12; ++i)
      if (named_selectable(window,
                           "transition_kind:" + *transition_kind_to_json(static_cast<doc::TransitionKind>(i)).as_string(),
                           std::string(tr(state, kTransitionKinds[i].label)), kind == i))
        kind = i;
    ImGui::EndCombo();
  }
  // Worked out before any command runs, while the stored transition can still be read. Going from
  // Fade to None or to Wipe counts as a change; picking Fade again does not.
  bool changed = stored ? (!kind || *kind != static_cast<std::size_t>(stored->kind)) : kind.has_value();
  // The first entry says where the transition goes: "all" with true, or "spread" with an index.
  // The rest is captured by reference, so a call made after the speed and direction widgets sends
  // their edited values.
  const auto params = [&](json::Value first_key, std::string_view key) {
    json::Object o;
    o.set(std::string(key), std::move(first_key));
    // No choice is written as the word "none", which is how a transition is taken away.
    o.set("kind", kind ? transition_kind_to_json(static_cast<doc::TransitionKind>(*kind)) : json::Value("none"));
    // JSON has no way to write NaN or infinity, so such a value becomes null.
    o.set("duration", json::finite_or_null(duration));
    o.set("horizontal", horizontal);
    return json::Value(std::move(o));
  };
  // Apply to All Spreads stands under the list, where it was before a
  // choice: the rows a transition adds (its speed and direction) go below
  // it, not into the place the pointer is about to press.
  if (panel_common::line_push_button(state, window, "transitions_all", tr(state, "Apply to All Spreads")).clicked)
    (void)run_command_from_gui(state, "page.transition", params(json::Value(true), "all"));
  if (kind) {
    const std::string_view speed = tr(state, "Speed");
    const uikit::TextFormat speed_format = text_format(11, palette_color(window, kPaletteText, 0xD8D8D8));
    // The label, then its field, from the reading edge.
    const std::array<RowItem, 2> speed_row = {
        RowItem{panel_common::laid_width(window, speed, speed_format), [&] { bidi_label(window, speed, speed_format); }},
        RowItem{90, [&] {
                  ImGui::SetNextItemWidth(90);
                  // The drag itself sets no limits here, so the result is clamped: 12.4 becomes
                  // 10.0 and 0 becomes 0.1 seconds.
                  if (uikit::drag_double({.name = "transition_speed"}, uikit::AccessibleName(speed),
                                         "##transition_speed", &duration, 0.1f, std::nullopt, "%.1f s")) {
                    duration = std::clamp(duration, 0.1, 10.0);
                    changed = true;
                  }
                }}};
    // Right-to-left layouts need the row helper to place the label and field from the right. The
    // other branch puts them on one line itself and calls the same closure for the field, so its
    // settings exist only once.
    if (panel_common::rtl(state)) {
      wrapping_row(state, speed_row);
    } else {
      caption_label(window, speed, 11, palette_color(window, kPaletteText, 0xD8D8D8));
      ImGui::SameLine();
      speed_row[1].draw();
    }
    // Kinds without a direction get no box, but the horizontal flag is still sent with the value
    // it had.
    if (const char* direction = kTransitionKinds[*kind].direction)
      if (panel_common::line_check_box(state, window, "transition_direction", horizontal, tr(state, direction)).changed)
        changed = true;
  }
  // Several edits in one frame become a single command. The spread index is zero-based here,
  // although the heading shows it plus one.
  if (changed) (void)run_command_from_gui(state, "page.transition", params(json::Value(spread), "spread"));
  show_mixed_direction_label(window, {}, tr(state, "Transitions play in interactive PDF (full-screen mode)."),
             text_format(10.5f, weak_text(window)), reading_start(right_to_left_language(state.ui.language)));
}

// The count is in characters, not bytes, so a multi-byte character is not split: one character of
// "éa" takes two bytes.
std::string first_characters(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, utf8::offset_of_char(text, count)));
}

// Takes at most 40 characters and shows each line break as a pilcrow, so the row stays on one
// line: an insertion of "a", a break and "b" reads Added “a¶b”. Any kind other than "inserted"
// reads as Deleted.
std::string track_change_row_text(std::string_view language, const json::Value& entry) {
  const bool inserted = text_of(entry.find("kind")) == "inserted";
  std::string changed = first_characters(text_of(entry.find("text")), 40);
  std::string shown;
  // Going byte by byte is sound in UTF-8, because the newline byte does not occur inside a longer
  // character.
  for (char c : changed) {
    if (c == '\n') shown += "\xC2\xB6";
    else shown += c;
  }
  return std::string(translate_ui_text(language, inserted ? "Added" : "Deleted")) + " \xE2\x80\x9C" + shown +
         "\xE2\x80\x9D";
}

void show_track_changes_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) return;
  // A local copy for the box to flip; the document's setting is changed through the command alone.
  bool tracking = slot->document->settings.track_changes;
  if (panel_common::line_check_box(state, window, "track_changes_on", tracking, tr(state, "Track Changes in All Stories")).changed)
    (void)run_command_from_gui(state, "changes.track", json::Value::object({{"on", tracking}}));
  const std::optional<json::Value> list = document_query(state, window, "changes.list");
  const json::Array* entries = list ? list->as_array() : nullptr;
  separator_line(window);
  if (!entries || entries->empty()) {
    panel_common::edge_text(state, window, tr(state, "No changes."), text_format(11, weak_text(window)));
    return;
  }
  // Allows 24 per row plus 8, up to 260: three changes give 80, while eleven would need 272 and
  // are capped, leaving the rest to scrolling. Accept All and Reject All therefore stay close
  // below a long list.
  const float height = std::min(260.0f, static_cast<float>(entries->size()) * 24.0f + 8);
  ImGui::BeginChild("track_changes_list", ImVec2(0, height));
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const json::Value& e = (*entries)[i];
    ImGui::PushID(static_cast<int>(i));
    const WidgetResponse row =
        push_button(window, "change:" + std::to_string(i), track_change_row_text(state.ui.language, e), true, true);
    // Deleted text is struck through by a line drawn over the finished button, so it needs the
    // button's rectangle and must come after it.
    if (text_of(e.find("kind")) == "deleted") {
      // Rounded to a whole pixel to keep the thin line sharp: a row from 100 to 121 has its middle
      // at 110.5 and is struck at 111.
      const float mid = std::round((row.min.y + row.max.y) / 2);
      ImGui::GetWindowDrawList()->AddLine(ImVec2(row.min.x + 7, mid), ImVec2(row.max.x - 7, mid),
                                          palette_color(window, kPaletteText, 0xD8D8D8), 1.0f);
    }
    tooltip(window, row, tr(state, "Show in the text"));
    const json::Value story = member(e, "story"), start = member(e, "start"), end = member(e, "end");
    // Selects from the start as anchor to the end as focus, so the caret lands after the changed
    // text.
    if (row.clicked)
      (void)run_command_from_gui(state, "text.select",
                                 json::Value::object({{"story", story}, {"anchor", start}, {"focus", end}}));
    // Accept and Reject are in the row's context menu only: buttons on the
    // row covered the end of the changed text. The row's own story and
    // start go out as listed.
    if (row.secondary) ImGui::OpenPopup("change_menu");
    // Must run for each row in each frame, not just on the click, or the open menu would vanish.
    // The row's pushed id ties the shared popup name to this change.
    if (uikit::begin_context_menu(window, "change_menu")) {
      if (context_menu_action(window, "change_menu.reject", tr(state, "Reject"),
                              right_to_left_language(state.ui.language))) {
        (void)run_command_from_gui(state, "changes.reject", json::Value::object({{"story", story}, {"start", start}}));
        ImGui::CloseCurrentPopup();
      }
      if (context_menu_action(window, "change_menu.accept", tr(state, "Accept"),
                              right_to_left_language(state.ui.language))) {
        (void)run_command_from_gui(state, "changes.accept", json::Value::object({{"story", story}, {"start", start}}));
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  // ImGui requires EndChild after every BeginChild, whatever that returned. The closing buttons
  // come after it so that they do not scroll with the list.
  ImGui::EndChild();
  separator_line(window);
  const std::string accept(tr(state, "Accept All")), reject(tr(state, "Reject All"));
  const std::array<RowItem, 2> buttons = {
      RowItem{push_button_width(window, accept),
              [&] {
                if (push_button(window, "changes_accept_all", accept).clicked)
                  (void)run_command_from_gui(state, "changes.acceptAll", json::Value::empty_object());
              }},
      RowItem{push_button_width(window, reject), [&] {
                if (push_button(window, "changes_reject_all", reject).clicked)
                  (void)run_command_from_gui(state, "changes.rejectAll", json::Value::empty_object());
              }}};
  wrapping_row(state, buttons);
}

void show_states_panel(AppState& state, uikit::Window& window) {
  // The reply owns the list that states points into, so it must live to the end of the function. A
  // failed command, a reply of another shape and an empty list all lead to the same offer to
  // create an object.
  engine::CommandResult r = engine::execute_command(state.engine, "states.list", json::Value::empty_object());
  const json::Value* states = r && r->is_object() ? r->find("states") : nullptr;
  if (!states || !states->is_array() || states->as_array()->empty()) {
    // Wrapped at the panel's width: a narrow panel cut it off.
    show_mixed_direction_label(window, {}, tr(state, "Select two or more objects (or a group) to make a multi-state object."),
               text_format(11, weak_text(window)), reading_start(right_to_left_language(state.ui.language)));
    if (panel_common::line_push_button(state, window, "states_create", tr(state, "Convert Selection to Multi-State Object"),
                                       has_selected_objects(state))
            .clicked)
      status_on_failure(state, run_command_from_gui(state, "states.create", json::Value::empty_object()),
                        "Object States: ");
    return;
  }
  // A missing index highlights the first state.
  const std::size_t active = member(*r, "active").get_u64().value_or(0);
  const json::Array& list = *states->as_array();
  // A state is addressed by its position, so the rows must keep the order of the reply.
  for (std::size_t i = 0; i < list.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    // Shaped in its own direction, as a drop-down's entries are.
    if (named_selectable(window, "state:" + std::to_string(i), text_of(list[i]), i == active))
      (void)run_command_from_gui(state, "states.show", json::Value::object({{"index", i}}));
    ImGui::PopID();
  }
  separator_line(window);
  if (panel_common::line_push_button(state, window, "states_release", tr(state, "Release to Objects")).clicked)
    (void)run_command_from_gui(state, "states.release", json::Value::empty_object());
}

void show_media_panel(AppState& state, uikit::Window& window) {
  // Asked again in each frame, so the panel follows the selection. A failure is taken as no media
  // being selected and shows the hint instead of an error.
  engine::CommandResult r = engine::execute_command(state.engine, "media.get", json::Value::empty_object());
  if (!r || !r->is_object()) {
    // Wrapped at the panel's width: a docked panel cut it off.
    show_mixed_direction_label(window, {},
               tr(state, "Select a placed video or sound (File \xE2\x80\xBA Place a .mp4, .mov, .mp3, .wav \xE2\x80\xA6)."),
               text_format(11, weak_text(window)), reading_start(right_to_left_language(state.ui.language)));
    return;
  }
  const json::Value media = *r;
  strong_label(window, text_of(media.find("kind")) + " \xE2\x80\x94 " + text_of(media.find("name")));
  static constexpr struct {
    const char* key;
    const char* label;
  } kFlags[] = {{"playOnPageLoad", "Play on Page Load"}, {"loop", "Loop"}, {"controls", "Show Controls"}};
  // One key serves as the member read, the option sent and part of the widget id. Only the flag
  // that was clicked is sent, which leaves the others as they are; a missing flag reads as off.
  for (const auto& f : kFlags) {
    bool on = member(media, f.key).get_bool().value_or(false);
    if (check_box(window, std::string("media_") + f.key, on, tr(state, f.label)).changed)
      (void)run_command_from_gui(state, "media.options", json::Value::object({{f.key, on}}));
  }
  caption_label(window, tr(state, "Poster"), 11, palette_color(window, kPaletteText, 0xD8D8D8));
  ImGui::SameLine();
  // The callback captures nothing and gets the state as an argument, so it does not depend on this
  // frame's locals, whenever the file is chosen. Its result is the command's own, which lets a
  // failure be passed on.
  if (push_button(window, "media_poster_choose", tr(state, "Choose Image\xE2\x80\xA6")).clicked)
    status_on_failure(state,
                      choose_file_to_open(state, "Media", "place",
                                          [](AppState& s, const std::string& path) {
                                            return run_command_from_gui(
                                                s, "media.options",
                                                json::Value::object({{"poster", json::Value::object({{"path", path}})}}));
                                          }),
                      "");
  const json::Value* poster = media.find("poster");
  // Without a poster there is nothing to take away, so None appears only beside a poster that is
  // set. It sends an explicit null, since leaving the key out would name no option to change.
  if (poster && !poster->is_null()) {
    ImGui::SameLine();
    if (push_button(window, "media_poster_none", tr(state, "None")).clicked)
      (void)run_command_from_gui(state, "media.options", json::Value::object({{"poster", nullptr}}));
  }
  show_mixed_direction_label(window, {}, tr(state, "Plays in EPUB export; print and PDF show the poster."),
             text_format(10.5f, weak_text(window)), reading_start(right_to_left_language(state.ui.language)));
}

}  // namespace qw::desktop::interactive
