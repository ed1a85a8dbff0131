/*
 * Holds the fixed choices that several dialogs offer as combos, and draws them. A table gives each
 * list its widget id, field key and entries of English label and stored value. marked_option finds
 * which entry the field's value stands for, and both the closed face and the open list rely on it,
 * so they agree. Labels are translated only when drawn, while clicks store the entry's value. The
 * percentage cells at the end share one helper that differs only in the field key.
 */
#include "qw/desktop/dialogs/option_lists.hpp"

#include "combo_width.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>

#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using json::Value;

// The rows must stand in the order of the OptionList enumerators, because option_list indexes by
// the enumerator's number. The table is static, so references to its rows stay valid after the
// call.
const OptionListSpec* all_lists() {
  static const OptionListSpec lists[] = {
      {"pref_black",
       "richBlack",
       {{"Display All Blacks Accurately", Value(false)}, {"Display All Blacks as Rich Black", Value(true)}}},
      {"pref_black_out",
       "richBlackOutput",
       {{"Output All Blacks Accurately", Value(false)}, {"Output All Blacks as Rich Black", Value(true)}}},
      {"pref_dq",
       "displayQuality",
       {{"Fast", Value("fast")}, {"Typical", Value("typical")}, {"High Quality", Value("high")}}},
      {"bg_rel", "bg.relativeTo", {{"Top of Page", Value("topOfPage")}, {"Top Margin", Value("topMargin")}}},
      {"pdf_crop",
       "crop",
       {{"Crop", Value("crop")}, {"Trim", Value("trim")}, {"Bleed", Value("bleed")}, {"Art", Value("art")},
        {"Media", Value("media")}}},
  };
  return lists;
}

// An unknown or empty box name counts as "Crop", so each input has a label that is in the pdf_crop
// list.
std::string_view english_page_box(std::string_view box) {
  if (box == "art") return "Art";
  if (box == "bleed") return "Bleed";
  if (box == "media") return "Media";
  if (box == "trim") return "Trim";
  return "Crop";
}


}  // namespace

// The index is not checked: a new enumerator needs its row in the table at the same position.
const OptionListSpec& option_list(OptionList list) { return all_lists()[static_cast<std::size_t>(list)]; }

// Returns the index of the entry to mark. The two black lists and the page box have a fallback
// entry, so they return an index even for a null value; the other lists return nullopt when
// nothing matches.
std::optional<std::size_t> marked_option(OptionList list, const Value* current) {
  const OptionListSpec& spec = option_list(list);
  switch (list) {
    case OptionList::black_on_screen:
    case OptionList::black_in_output:
      // Entry 0 stores false and entry 1 true, so the flag itself picks the index; a missing value
      // or one that is no boolean marks entry 0.
      return current && current->get_bool().value_or(false) ? 1 : 0;
    case OptionList::pdf_crop: {
      const std::string_view box = current && current->is_string() ? std::string_view(*current->as_string()) : "";
      // Matched through the label so that an unknown box lands on the same fallback as
      // page_box_label: "trim" gives 1, an unknown name gives "Crop" and 0.
      const std::string_view label = english_page_box(box);
      for (std::size_t i = 0; i < spec.entries.size(); ++i)
        if (spec.entries[i].label == label) return i;
      return 0;
    }
    default:
      // Here the stored value must equal an entry's value: "typical" marks entry 1 of the display
      // quality list, and a null pointer marks nothing.
      for (std::size_t i = 0; i < spec.entries.size(); ++i)
        if (current && *current == spec.entries[i].value) return i;
      return std::nullopt;
  }
}

std::string_view page_box_label(std::string_view language, std::string_view box) {
  return translate_ui_text(language, english_page_box(box));
}

void show_option_list(DialogFrame& frame, OptionList list) {
  const OptionListSpec& spec = option_list(list);
  // Read once before the loop, so a click changes the field now and the mark moves when the list
  // is next drawn.
  const std::optional<std::size_t> marked = marked_option(list, frame.dialog.fields.find(spec.key));
  const std::string& language = frame.state.ui.language;
  for (std::size_t i = 0; i < spec.entries.size(); ++i) {
    const OptionEntry& e = spec.entries[i];
    // Reading the value as text without a check relies on each pdf_crop entry holding a string.
    const std::string_view label = list == OptionList::pdf_crop ? page_box_label(language, *e.value.as_string())
                                                                : tr(frame.state, e.label);
    // ImGui hides what follows "##" but counts it in the id, so two entries whose translations are
    // equal remain separate.
    const std::string id = std::string(label) + "##" + std::to_string(i);
    // An empty optional equals no index, so with no match none of the entries is drawn as marked.
    if (uikit::selectable({.name = std::string(spec.id) + "_" + std::to_string(i)}, uikit::AccessibleName::shown(label),
                          id.c_str(), marked == i))
      frame.dialog.fields.set(std::string(spec.key), e.value);
  }
}

// Opens the combo with its closed face and leaves the contents to the caller, who must call
// ImGui::EndCombo after a true result and must not after a false one.
bool begin_option_list_combo(DialogFrame& frame, OptionList list, const uikit::AccessibleName& heard, float width) {
  const OptionListSpec& spec = option_list(list);
  const std::optional<std::size_t> marked = marked_option(list, frame.dialog.fields.find(spec.key));
  // A value no entry stands for shows the list's fallback: High Quality
  // for the view, Top of Page for the grid's origin.
  std::string_view english;
  if (marked) english = spec.entries[*marked].label;
  else if (list == OptionList::display_quality) english = "High Quality";
  else if (list == OptionList::grid_origin) english = "Top of Page";
  // The English text stays empty when there is neither a mark nor a fallback; the face is then
  // blank and nothing is looked up.
  const std::string face(english.empty() ? std::string_view() : tr(frame.state, english));
  // As wide as its longest entry, so that no pick shows cut.
  for (const OptionEntry& e : spec.entries) {
    const std::string_view label = list == OptionList::pdf_crop ? page_box_label(frame.state.ui.language, *e.value.as_string())
                                                                : tr(frame.state, e.label);
    // The width asked for is a minimum: it only grows, and it is measured on translated labels, as
    // those are what the box shows.
    width = std::max(width, combo_width_holding(frame, label));
  }
  // ImGui applies this width to the next item only, so no other widget may come between it and the
  // combo.
  ImGui::SetNextItemWidth(width);
  const std::string combo_id = "##" + std::string(spec.id);
  return begin_face_combo(frame, {.name = spec.id}, heard, combo_id, face);
}

void option_list_combo(DialogFrame& frame, OptionList list, const uikit::AccessibleName& heard, float width) {
  if (!begin_option_list_combo(frame, list, heard, width)) return;
  show_option_list(frame, list);
  ImGui::EndCombo();
}

namespace {

// A percentage field, then its "%" (the same in every language), recorded
// as the field's unit.
void show_percent_cell(DialogFrame& frame, const std::string& key, const uikit::AccessibleName& heard) {
  const std::array<std::function<void()>, 2> items = {
      [&] { edit_json_text_field(frame, key, heard, 50); },
      [&] { uikit::text({.name = "dialog_" + key + "_unit", .value = "%"}, "%"); }};
  dialog_line(frame, "percent_" + key, items, 4);
}

}  // namespace

// Row and column are joined without a separator, so the caller's spelling decides the key: row "a"
// and column "B" edit the field "adv.aB".
void adv_type_percent_cell(DialogFrame& frame, std::string_view row, std::string_view column,
                           const uikit::AccessibleName& heard) {
  show_percent_cell(frame, "adv." + std::string(row) + std::string(column), heard);
}

void view_threshold_cell(DialogFrame& frame, const uikit::AccessibleName& heard) {
  show_percent_cell(frame, "bg.viewThreshold", heard);
}

}  // namespace qw::desktop
