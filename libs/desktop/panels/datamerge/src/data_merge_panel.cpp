/*
 * Draws the panel body in immediate mode: a docking callback calls show_data_merge_panel, which
 * reads the active slot once and then draws the source, field, preview and option sections from
 * top to bottom. Widgets edit local copies of the values, and when one reports a change the
 * section sends a command instead of writing to the document. A change therefore shows once a
 * later call reads the document again. The option tables, the drop-down and the record count have
 * external linkage for use elsewhere, while the row builders stay private to the anonymous
 * namespaces.
 */
#include "qw/desktop/panels/datamerge/data_merge_panel.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <string>

#include <imgui.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/record_navigator.hpp"
#include "qw/doc/data_merge.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::datamerge {

using namespace kit;
using panel_common::finite_or_null;

// In each of these tables the first string is what goes into the command and is compared with the
// stored option, and the second is the English text handed to translation. The values "one" and
// "range" are also tested literally in merge_option_rows, as is "multiple" from the next table, so
// a renamed value has to change in both places.
const MergeChoice kRecordRangeChoices[3] = {{"all", "All records"}, {"one", "One record"}, {"range", "Range"}};
const MergeChoice kPerPageChoices[2] = {{"single", "Single record"}, {"multiple", "Multiple records"}};
const MergeChoice kArrangeChoices[2] = {{"rows", "Rows first"}, {"columns", "Columns first"}};
const MergeChoice kFittingChoices[4] = {{"fitProportionally", "Fit proportionally"},
                                        {"fillProportionally", "Fill proportionally"},
                                        {"fitContentToFrame", "Fit content to frame"},
                                        {"none", "None"}};

namespace {

// Used in two ways: translated as the text of an empty field list, and untranslated as the last
// command error when no file was chosen.
constexpr std::string_view kControlHint = "Pass csv, rows, or bytes from the control channel.";

// Sends one option by itself, so a change to one control does not resend values the other controls
// read at the start of the frame. The outcome is dropped: the next frame draws whatever the
// document then holds.
void send_option(AppState& state, std::string_view key, json::Value value) {
  (void)run_command_from_gui(state, "data.options", panel_common::one_key(key, std::move(value)));
}

// A field kind's 16 × 16 glyph.
void paint_kind_glyph(uikit::Window& window, ImVec2 at, std::string_view kind, ImU32 color) {
  // All coordinates are offsets from the top left of the 16-pixel box, with c as its centre. A
  // kind other than "qr" or "image" falls through to the letter T.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 c(at.x + 8, at.y + 8);
  if (kind == "qr") {
    // Five 3-pixel squares, four towards the corners and one in the middle: offsets 2, 6 and 10
    // cover 2 to 5, 6 to 9 and 10 to 13.
    for (const ImVec2 o : {ImVec2(2, 2), ImVec2(10, 2), ImVec2(2, 10), ImVec2(10, 10), ImVec2(6, 6)})
      dl->AddRectFilled(ImVec2(at.x + o.x, at.y + o.y), ImVec2(at.x + o.x + 3, at.y + o.y + 3), color);
  } else if (kind == "image") {
    dl->AddRect(ImVec2(at.x + 1.5f, at.y + 1.5f), ImVec2(at.x + 14.5f, at.y + 14.5f), color, 1.0f, 0, 1.0f);
    dl->AddCircle(ImVec2(c.x - 3, c.y - 2), 1.5f, color, 0, 1.0f);
    // With c at (8, 8) the line runs from (2, 13) up to (7, 10) and then to (14, 11), inside the
    // frame and below the small circle.
    const ImVec2 line[3] = {ImVec2(at.x + 2, at.y + 16 - 3), ImVec2(c.x - 1, c.y + 2), ImVec2(at.x + 16 - 2, at.y + 16 - 5)};
    dl->AddPolyline(line, 3, color, ImDrawFlags_None, 1.0f);
  } else {
    // The letter is centred by its measured size, then rounded so that it starts on a whole pixel.
    uikit::BidiTextRef t = uikit::layout_bidi_text(window, "T", semibold_format(13, color));
    uikit::draw_bidi_text(window, dl, *t, ImVec2(std::round(c.x - t->width / 2), std::round(c.y - t->height / 2)));
  }
}

// A numeric field with a translated prefix; true when the value changed.
// The field draws its own text letter by letter from the left, so Arabic
// or Hebrew words would read backwards and unjoined there: those stand
// beside the number instead, laid out as every label, on the field's
// right where the row reads from the right.
bool number_field(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard, std::string_view prefix,
                  double& value, float speed, std::optional<std::pair<double, double>> range = std::nullopt,
                  bool whole = false) {
  // The prefix comes with a trailing space that separates it from the number inside the field; as
  // a separate caption it is measured and drawn without it. An empty prefix gives no caption at
  // all.
  const std::string_view words = utf8::trim_white_space(prefix);
  const bool beside = !words.empty() && uikit::text_has_bidi(words);
  const uikit::TextFormat caption = text_format(11, palette_color(window, kPaletteText, 0xD8D8D8));
  float width = std::min(200.0f, ImGui::GetContentRegionAvail().x);
  // The caption and the gap come out of the field's share of the row. With 200 available, a
  // caption 60 wide and a spacing of 8 leave 132; a long caption cannot push the field below 40.
  if (beside) width = std::max(40.0f, width - panel_common::laid_width(window, words, caption) - ImGui::GetStyle().ItemSpacing.x);
  ImGui::SetNextItemWidth(width);
  // The prefix is made part of the number format: "Record " with whole set gives "Record %.0f",
  // which shows 3 as "Record 3". When the words stand beside the field, the format holds the
  // number alone.
  const std::string format = (beside ? std::string() : std::string(prefix)) + (whole ? "%.0f" : "%.2f");
  const std::string label = "##" + std::string(id);
  // AlwaysClamp holds typed values to the range as well as dragged ones. Without a range nothing
  // is clamped here, which is how the insets and spacings are drawn.
  const bool changed = uikit::drag_double({.name = id}, heard, label.c_str(), &value, speed, range, format.c_str(),
                                          range ? ImGuiSliderFlags_AlwaysClamp : ImGuiSliderFlags_None);
  if (beside) {
    ImGui::SameLine();
    caption_label(window, words, 11, caption.color);
  }
  // The format affects what is shown, so the value itself is rounded too: 2.6 reaches the caller
  // as 3, and a later cast to an unsigned integer has no fraction to cut off.
  if (changed && whole) value = std::round(value);
  return changed;
}

}  // namespace

// The label comes back in English; translating it is left to the caller, which has to know whether
// a row matched.
std::string merge_choice_face(std::string_view value, std::span<const MergeChoice> choices) {
  for (const MergeChoice& c : choices)
    if (value == c.value) return c.label;
  return std::string(value);
}

std::optional<std::string> merge_option_combo(uikit::Window& window, std::string_view id, std::string_view current,
                                              std::span<const MergeChoice> choices, std::string_view language,
                                              const uikit::AccessibleName& heard) {
  std::optional<std::string> chosen;
  std::string face = merge_choice_face(current, choices);
  // Tells a label from a raw value, since merge_choice_face returns a string either way. A listed
  // value shows its translated label; an unlisted one is shown exactly as stored, and no row is
  // marked as selected.
  bool known = false;
  for (const MergeChoice& c : choices) known = known || current == c.value;
  if (known) face = std::string(translate_ui_text(language, face));
  ImGui::SetNextItemWidth(std::min(200.0f, ImGui::GetContentRegionAvail().x));
  // ImGui does not draw what follows "##" but still uses it as the identity, so the combo has an
  // id and no visible caption.
  const std::string label = "##" + std::string(id);
  if (begin_shaped_combo(window, {.name = id}, heard, label.c_str(), face, right_to_left_language(language))) {
    // Row ids join the combo's id and the stored value, such as "dm_records:range", so they stay
    // the same when the language changes. Picking the row that is already current leaves chosen
    // empty, and no command follows.
    for (const MergeChoice& c : choices)
      if (named_selectable(window, std::string(id) + ":" + c.value, std::string(translate_ui_text(language, c.label)),
                           current == c.value))
        if (current != c.value) chosen = c.value;
    // ImGui wants EndCombo just when the matching begin returned true, so it stays inside the
    // branch.
    ImGui::EndCombo();
  }
  return chosen;
}

std::uint32_t merge_record_count(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  // No slot, no document and no source all give 1, so callers can use 1 to count as a valid range
  // without a check of their own.
  if (!slot || !slot->document || slot->document->data_merge.sources.empty()) return 1;
  // The clamp is done in size_t, before narrowing: a source with no rows gives 1, and a count
  // beyond 32 bits stops at the maximum instead of wrapping round.
  return static_cast<std::uint32_t>(std::clamp<std::size_t>(slot->document->data_merge.sources.front().rows.size(), 1,
                                                            0xffffffffu));
}

namespace {

// The data source's name, Select Data Source, Update and Remove.
void data_source_rows(AppState& state, uikit::Window& window, const doc::DataMerge& merge) {
  const ImU32 weak = weak_text(window);
  const ImU32 strong = palette_color(window, kPaletteStrongText, 0xF2F2F2);
  // Guards the front() below, which must not be called on an empty list. The first source is the
  // one shown, matching merge_record_count.
  const bool has_source = !merge.sources.empty();
  if (has_source) caption_label(window, merge.sources.front().name, 11.5f, strong);
  else caption_label(window, tr(state, "No data source"), 11, weak);
  if (push_button(window, "dm_select_source", tr(state, "Select Data Source\xE2\x80\xA6")).clicked) {
    // A cancelled chooser, or none in this run, links nothing and says how
    // else a source comes.
    CommandOutcome asked = choose_file_to_open(
        state, "Select Data Source", "dataMerge",
        [](AppState& s, const std::string& path) {
          // Both callbacks capture nothing and take the state as a parameter, so they do not
          // depend on locals of this frame if the chooser answers later.
          return run_command_from_gui(s, "data.source.select", json::Value::object({{"path", path}}));
        },
        [](AppState& s) { s.last_command_error = std::string(kControlHint); });
    if (!asked) state.last_command_error = std::string(kControlHint);
  }
  // The row wraps where its captions run longer than the panel is wide.
  same_line_if_room(push_button_width(window, tr(state, "Update")));
  if (push_button(window, "dm_update", tr(state, "Update"), has_source).clicked)
    (void)run_command_from_gui(state, "data.source.update", json::Value::empty_object());
  same_line_if_room(push_button_width(window, tr(state, "Remove")));
  if (push_button(window, "dm_remove", tr(state, "Remove"), has_source).clicked)
    (void)run_command_from_gui(state, "data.source.remove", json::Value::empty_object());
}

// A row per field of the source: its kind, name and uses, and the button
// that inserts it in the text or binds it to the frame.
void field_rows(AppState& state, uikit::Window& window, const std::optional<json::Value>& fields) {
  const ImU32 weak = weak_text(window);
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const ImU32 icon = palette_color(window, kPaletteIcon, 0xC8C8C8);
  // A query without a result and a result that is not an array both end up as a null list. They
  // show the same hint as an empty array, and the loop is skipped.
  const json::Array* list = fields ? fields->as_array() : nullptr;
  if (!list || list->empty()) panel_common::edge_text(state, window, tr(state, kControlHint), text_format(11, weak));
  if (list)
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json::Value& f = (*list)[i];
      // The row index keeps ImGui ids apart even where two fields share a name.
      ImGui::PushID(static_cast<int>(i));
      const std::string name = text_of(f.find("name"));
      const json::Value* kind_value = f.find("kind");
      // A missing or non-string kind counts as "text", so the row gets the T glyph and the insert
      // button.
      const std::string kind = kind_value && kind_value->is_string() ? *kind_value->as_string() : "text";
      const std::uint64_t uses = member(f, "uses").get_u64().value_or(0);
      // Image and QR fields need a frame to hold them, so their command carries the field alone;
      // other kinds are sent with the role "text".
      const bool frame = kind == "image" || kind == "qr";
      // Read from the right in Arabic and Hebrew, as every panel row.
      const std::array<std::function<void()>, 4> parts = {
          [&] {
            // The space is 20 high for a 16-pixel glyph; the offset of 2 on the next line centres
            // it.
            const WidgetResponse glyph = allocate_space(16, 20);
            paint_kind_glyph(window, ImVec2(glyph.min.x, glyph.min.y + 2), kind, icon);
          },
          [&] { caption_label(window, name, 11.5f, text); },
          [&] { caption_label(window, std::to_string(uses), 11, weak); },
          [&] {
            if (push_button(window, "dm_field:" + name, tr(state, frame ? "Bind to frame" : "Insert field")).clicked)
              (void)run_command_from_gui(state, "data.placeholder.add",
                                         frame ? json::Value::object({{"field", name}})
                                               : json::Value::object({{"field", name}, {"role", "text"}}));
          }};
      // The parts refer to this iteration's locals by reference, so the row is drawn before the
      // iteration ends.
      uikit::directed_row("dm_field_row", window.right_to_left(), parts, [](std::size_t) { ImGui::SameLine(); });
      ImGui::PopID();
    }
}

// Preview and the record navigator, open while previewing.
void preview_rows(AppState& state, uikit::Window& window, std::optional<std::uint32_t> preview, std::uint32_t count) {
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const std::string_view language = state.ui.language;
  bool previewing = preview.has_value();
  // The check box flips the local flag. Ticking it starts at record 1, and unticking sends the
  // stop command; preview itself keeps the value read at the start of the frame.
  if (panel_common::line_check_box(state, window, "dm_preview", previewing, tr(state, "Preview")).changed) {
    if (previewing) (void)run_command_from_gui(state, "data.preview", json::Value::object({{"record", 1}}));
    else (void)run_command_from_gui(state, "data.preview.stop", json::Value::empty_object());
  }
  // The stored record can lie beyond the current row count. With 12 stored and 8 rows, the
  // navigator shows 8.
  const std::uint32_t current = preview ? std::clamp<std::uint32_t>(*preview, 1, count) : 1;
  std::optional<std::uint32_t> picked;
  // The navigator is drawn even without a preview, disabled and at record 1, so the rows below do
  // not jump when previewing starts.
  ImGui::BeginDisabled(!preview);
  record_navigator(window, language, current, count, text, picked);
  ImGui::EndDisabled();
  // Compared with the stored record, not the clamped one: with 12 stored and 8 shown, a pick of 8
  // still counts as a change and is sent.
  if (preview && picked && *picked != *preview)
    (void)run_command_from_gui(state, "data.preview", json::Value::object({{"record", *picked}}));
}

// With several records on a page: their order, the insets and the
// spacing between them.
void multiple_per_page_rows(AppState& state, uikit::Window& window, const doc::MergeOptions& options) {
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const std::string_view language = state.ui.language;
  if (std::optional<std::string> v = merge_option_combo(window, "dm_arrange", options.arrange, kArrangeChoices, language,
                                                        uikit::AccessibleName(tr(state, "Arrange"))))
    send_option(state, "arrange", *v);
  std::array<double, 4> insets = options.insets;
  bool any = false;
  static constexpr const char* kInsetLabels[4] = {"Top", "Right", "Bottom", "Left"};
  for (std::size_t i = 0; i < 4; ++i) {
    // The id uses the English side name, so it does not change with the language.
    const std::string id = std::string("dm_inset_") + kInsetLabels[i];
    const std::string_view side = tr(state, kInsetLabels[i]);
    // Arabic and Hebrew read the row from the right: the side's name
    // stands right of its field, as beside the other number fields.
    if (uikit::text_has_bidi(side)) {
      // The call stands left of || on purpose. With any first, a change in one field would
      // short-circuit the rest, and the remaining fields would not be drawn in that frame.
      any = number_field(window, id, uikit::AccessibleName(side), std::string(side) + " ", insets[i], 1.0f) || any;
      continue;
    }
    caption_label(window, side, 11, text);
    // A fixed column at 70 lines up the four fields whatever the length of the side names.
    ImGui::SameLine(70);
    any = number_field(window, id, uikit::AccessibleName(side), "", insets[i], 1.0f) || any;
  }
  // The four insets are one option, so a change to one side sends the whole array, in the order
  // top, right, bottom, left.
  if (any)
    send_option(state, "insets",
                json::Value::array({finite_or_null(insets[0]), finite_or_null(insets[1]), finite_or_null(insets[2]),
                                    finite_or_null(insets[3])}));
  double column = options.column_spacing, row = options.row_spacing;
  if (const std::string_view words = tr(state, "Column spacing");
      number_field(window, "dm_column_spacing", uikit::AccessibleName(words), std::string(words) + " ", column, 1.0f))
    send_option(state, "columnSpacing", finite_or_null(column));
  if (const std::string_view words = tr(state, "Row spacing");
      number_field(window, "dm_row_spacing", uikit::AccessibleName(words), std::string(words) + " ", row, 1.0f))
    send_option(state, "rowSpacing", finite_or_null(row));
}

// The merge options: which records, how many on a page, fitting,
// centring, linking images and the limit.
void merge_option_rows(AppState& state, uikit::Window& window, const doc::MergeOptions& options, std::uint32_t count) {
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const ImU32 strong = palette_color(window, kPaletteStrongText, 0xF2F2F2);
  const std::string_view language = state.ui.language;
  caption_label(window, tr(state, "Merge options"), 11.5f, strong);
  if (std::optional<std::string> v = merge_option_combo(window, "dm_records", options.records, kRecordRangeChoices, language,
                                                        uikit::AccessibleName(tr(state, "Merge options"))))
    send_option(state, "records", *v);
  if (options.records == "one") {
    // Brings the stored number into 1 to count for display: 0 shows as 1, and 12 with 8 records
    // shows as 8. The stored option stays as it is until the field is changed.
    double one = std::clamp<double>(std::max<std::uint32_t>(options.one, 1), 1, count);
    if (const std::string_view words = tr(state, "Record");
        number_field(window, "dm_one", uikit::AccessibleName(words), std::string(words) + " ", one, 0.25f,
                     std::pair<double, double>(1, count), true))
      send_option(state, "one", static_cast<std::uint32_t>(one));
  } else if (options.records == "range") {
    // The range is sent as the text typed; nothing here parses it.
    std::string range = options.range;
    // Under the records' choice of a range, with no label of its own.
    if (text_field(window, "dm_range", uikit::AccessibleName(tr(state, "Range")), range,
                   std::min(200.0f, ImGui::GetContentRegionAvail().x)))
      send_option(state, "range", range);
  }
  caption_label(window, tr(state, "Records per page"), 11, text);
  if (std::optional<std::string> v = merge_option_combo(window, "dm_per_page", options.per_page, kPerPageChoices, language,
                                                        uikit::AccessibleName(tr(state, "Records per page"))))
    send_option(state, "perPage", *v);
  if (options.per_page == "multiple") multiple_per_page_rows(state, window, options);
  if (std::optional<std::string> v =
          merge_option_combo(window, "dm_fitting", options.fitting, kFittingChoices, language,
                             uikit::AccessibleName(tr(state, "Fitting"))))
    send_option(state, "fitting", *v);
  bool center = options.center, link = options.link_images;
  if (panel_common::line_check_box(state, window, "dm_center", center, tr(state, "Center in frame")).changed) send_option(state, "center", center);
  if (panel_common::line_check_box(state, window, "dm_link_images", link, tr(state, "Link images")).changed) send_option(state, "linkImages", link);
  // Zero stands for no limit: an unset limit is shown as 0, and setting the field back to 0 sends
  // an empty json::Value, while 25 is sent as the number 25.
  double limit = options.limit.value_or(0);
  if (const std::string_view words = tr(state, "Limit");
      number_field(window, "dm_limit", uikit::AccessibleName(words), std::string(words) + " ", limit, 0.25f,
                   std::pair<double, double>(0, 100000), true))
    send_option(state, "limit", limit == 0 ? json::Value() : json::Value(static_cast<std::uint32_t>(limit)));
}

}  // namespace

void show_data_merge_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) {
    caption_label(window, tr(state, "No data source"), 11, weak_text(window));
    return;
  }
  // The panel holds its own reference for the whole call, because merge points into this document
  // while the sections below send commands that can change the state.
  const engine::DocumentRef document = slot->document;
  const doc::DataMerge& merge = document->data_merge;
  // Options, preview, count and fields are all read before the first section can send a command,
  // so the sections of one frame work from the same values.
  const doc::MergeOptions options = merge.options;
  const std::optional<std::uint32_t> preview = slot->merge_preview_record;
  const std::uint32_t count = merge_record_count(state);
  const std::optional<json::Value> fields = document_query(state, window, "data.fields");
  data_source_rows(state, window, merge);
  separator_line(window);
  field_rows(state, window, fields);
  separator_line(window);
  preview_rows(state, window, preview, count);
  separator_line(window);
  merge_option_rows(state, window, options, count);
  ImGui::Dummy(ImVec2(0, 6));
  // The command carries no options; those were already sent one by one through "data.options" as
  // the controls changed.
  if (push_button(window, "dm_merge", tr(state, "Create Merged Document\xE2\x80\xA6")).clicked)
    (void)run_command_from_gui(state, "data.merge", json::Value::empty_object());
}

// Registers the drawing function under the panel id "dataMerge". The state comes in with each
// call, so the callback holds no reference to the one given here.
void install_data_merge_panel(AppState& state) {
  docking::register_panel_body(state, "dataMerge", [](AppState& s, uikit::Window& w, std::string_view) { show_data_merge_panel(s, w); });
}

}  // namespace qw::desktop::datamerge
