/*
 * Fills the Text Frame Options dialog from the frame being edited and, on commit, turns the
 * changed fields into parameters for the object.textFrameOptions command. The values first shown
 * are kept as a snapshot under "_shown" in the dialog's own field map, and a field counts as
 * changed when its trimmed text differs from that snapshot. The snapshot therefore has to exist
 * before anything is compared, which is why the parameter builder runs the fill step itself. A
 * dialog with nothing changed commits successfully without running a command, while a failure puts
 * the dialog back into the state along with its error.
 */
#include "qw/desktop/dialogs/text_frame_dialog.hpp"

#include <cmath>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::desktop {

// Defined in text_frame_dialog_body.cpp and declared here so that the dialog kind at the end can
// name it as its body.
void show_text_frame_inset_and_rules_sections(DialogFrame& frame);

namespace {

constexpr std::string_view kShownKeys[] = {"columns",          "gutter",           "insetTop",
                                           "insetLeft",        "insetBottom",      "insetRight",
                                           "verticalJustification", "columnRule",  "columnRuleWeight",
                                           "columnRuleColor",  "columnRuleTint",   "columnRuleTopInset",
                                           "columnRuleBottomInset", "columnRuleOffset"};

// The frame holding the text selection, or nothing when there is no text selection or it names no
// frame.
std::optional<std::uint64_t> caret_frame(const engine::DocumentSlot& slot) {
  if (slot.selection.text && slot.selection.text->frame) return slot.selection.text->frame->value;
  return std::nullopt;
}

// Selected items win over the caret, and with several selected the first one supplies the values
// shown.
std::optional<std::uint64_t> target_frame_id(const engine::DocumentSlot& slot) {
  if (!slot.selection.items.empty()) return slot.selection.items.front();
  return caret_frame(slot);
}

// 1.0 → "100", 0.5 → "50", 0.125 → "12.5".
std::string tint_text(float tint) {
  std::string text = fmt::format("{:.2f}", static_cast<double>(tint) * 100);
  // The order matters: "100.00" first loses its zeros up to the point, giving "100.", and then the
  // point. The zeros in front of the point survive because the first loop stops there.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    while (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

// The keys here are the field names that the body edits and the builder compares, so a renamed key
// has to change in all three places. Without a document the lengths are shown in picas.
json::Value shown_values(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  const geom::Unit unit = slot && slot->document ? slot->document->settings.horizontal_units : geom::Unit::kPicas;
  // These defaults stay in place when any step of the lookup below fails: no document, no target
  // frame, an id that finds no item, or an item that is not text.
  doc::TextFrameOptions o;
  if (slot && slot->document)
    if (std::optional<std::uint64_t> id = target_frame_id(*slot))
      if (std::optional<doc::ItemRef> item = doc::item_by_id(*slot->document, ItemId{*id}))
        if (const doc::TextFrame* text = (*item)->content.text()) o = text->options;
  auto length = [&](double points) { return geom::format_length(unit, 3, points); };
  // Lengths follow the document's horizontal unit, the top and bottom insets included, but the
  // rule weight is written in points. The tint becomes a percentage here and is divided by 100
  // again when the parameters are built.
  return json::Value::object({
      {"columns", static_cast<std::uint64_t>(o.columns)},
      {"gutter", length(o.gutter)},
      {"insetTop", length(o.inset.top)},
      {"insetLeft", length(o.inset.left)},
      {"insetBottom", length(o.inset.bottom)},
      {"insetRight", length(o.inset.right)},
      {"verticalJustification",
       std::string(doc::EnumTraits<doc::VerticalJustification>::names[static_cast<std::size_t>(o.vertical_justification)])},
      {"columnRule", o.column_rule},
      {"columnRuleWeight", geom::format_length(geom::Unit::kPoints, 3, o.column_rule_weight)},
      {"columnRuleColor", o.column_rule_color},
      {"columnRuleTint", tint_text(o.column_rule_tint)},
      {"columnRuleTopInset", length(o.column_rule_top_inset)},
      {"columnRuleBottomInset", length(o.column_rule_bottom_inset)},
      {"columnRuleOffset", length(o.column_rule_offset)},
  });
}


// Reads the changed fields in order; the first that does not read stops
// the build with its message.
struct ChangedReader {
  // Held by reference, so the reader must not outlive the dialog it reads.
  const DialogState& dialog;
  json::Value params = json::Value::empty_object();
  std::optional<std::string> failure;

  // Answering false after a failure is what makes the later fields skip themselves, so the first
  // message is the one reported.
  bool changed(std::string_view key) const { return !failure && text_frame_field_changed(dialog, key); }
  void fail_with(std::string_view message) { failure = "Text Frame Options: " + std::string(message); }

  std::optional<double> count(std::string_view key, std::string_view message) {
    std::optional<double> n = get_json_field_as_number(dialog, key);
    if (!n) fail_with(message);
    return n;
  }
  // Does not ask whether the field changed or whether an earlier one failed; callers check first,
  // or a later message would replace the first.
  std::optional<double> measure(std::string_view key, std::string_view message) {
    std::optional<double> points = get_json_field_as_measure(dialog, key);
    if (!points) fail_with(message);
    return points;
  }
  void length_param(std::string_view key, std::string_view message) {
    if (!changed(key)) return;
    if (std::optional<double> points = measure(key, message)) params.set(std::string(key), json::finite_or_null(*points));
  }
};

}  // namespace

void show_text_frame_options_body(AppState& state, DialogState& dialog) {
  // The body calls this on every frame, so the snapshot doubles as the "already filled" mark.
  // Taking it again would make the user's edits look unchanged.
  if (dialog.fields.find("_shown")) return;
  json::Value shown = shown_values(state);
  fill_missing_fields(dialog, shown);
  dialog.fields.set("_shown", std::move(shown));
}

bool text_frame_field_changed(const DialogState& dialog, std::string_view key) {
  const json::Value* current = dialog.fields.find(key);
  const json::Value* shown = dialog.fields["_shown"].is_object() ? dialog.fields["_shown"].find(key) : nullptr;
  // Without a snapshot entry to compare with, a field counts as changed simply by being present.
  if (!shown) return current != nullptr;
  if (!current) return false;
  // A snapshot value that is not a string, such as the column count, is compared by its JSON text:
  // 2 becomes "2", so typing " 2 " is no change.
  const std::string was = shown->is_string() ? *shown->as_string() : json::to_compact(*shown).value_or("");
  return utf8::trim_white_space(was) != utf8::trim_white_space(get_json_field_as_string(dialog, key));
}

// Null marks a side to leave out, and positions carry the meaning. With only the second side set
// to 12 the result is [null, 12, null, null].
json::Value json_array_from_four_optional_numbers(const std::array<std::optional<double>, 4>& sides) {
  json::Value out = json::Value::empty_array();
  for (const std::optional<double>& side : sides) out.push(side ? json::finite_or_null(*side) : json::Value());
  return out;
}

// Three outcomes: an error message for the first unreadable field, null when nothing changed, or
// an object holding the changed settings.
Result<json::Value, std::string> build_text_frame_options_params(AppState& state, DialogState& dialog) {
  show_text_frame_options_body(state, dialog);
  ChangedReader read{dialog};
  // Not-a-number and anything below 1 become 1, so an entry of -3 asks for one column.
  if (read.changed("columns"))
    if (std::optional<double> n = read.count("columns", "the number of columns is not a number"))
      read.params.set("columns", saturating_count(std::isnan(*n) || *n < 1 ? 1 : *n));
  read.length_param("gutter", "the gutter is not a measure");
  // A single "inset" field replaces the four sides and is sent as one number. It is read whenever
  // present, without comparing it to the snapshot, so the failure test has to be made explicitly.
  if (dialog.fields.find("inset")) {
    if (!read.failure)
      if (std::optional<double> inset = read.measure("inset", "the inset is not a measure"))
        read.params.set("inset", json::finite_or_null(*inset));
  } else {
    // This order, top, left, bottom, right, fixes the positions in the array sent and differs from
    // the order of the rows on screen.
    static constexpr std::string_view kSides[] = {"insetTop", "insetLeft", "insetBottom", "insetRight"};
    std::array<std::optional<double>, 4> sides;
    bool any = false;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!read.changed(kSides[i])) continue;
      any = true;
      sides[i] = read.measure(kSides[i], "an inset is not a measure");
    }
    // One changed side sends the whole array, with nulls for the untouched sides.
    if (any && !read.failure) read.params.set("inset", json_array_from_four_optional_numbers(sides));
  }
  if (read.changed("verticalJustification"))
    read.params.set("verticalJustification", json_field_text(dialog.fields, "verticalJustification"));
  if (read.changed("columnRule")) read.params.set("columnRule", get_json_field_as_bool(dialog.fields, "columnRule"));
  if (read.changed("columnRuleWeight")) {
    if (std::optional<double> w = get_json_map_field_as_points(dialog.fields, "columnRuleWeight"))
      read.params.set("columnRuleWeight", json::finite_or_null(*w));
    else
      read.fail_with("the column rule weight is not a measure");
  }
  if (read.changed("columnRuleColor")) read.params.set("columnRuleColor", json_field_text(dialog.fields, "columnRuleColor"));
  // Typed as a percentage and sent as a fraction: "50" becomes 0.5.
  if (read.changed("columnRuleTint"))
    if (std::optional<double> tint = read.count("columnRuleTint", "the column rule tint is not a number"))
      read.params.set("columnRuleTint", json::finite_or_null(*tint / 100));
  read.length_param("columnRuleTopInset", "the column rule top inset is not a measure");
  read.length_param("columnRuleBottomInset", "the column rule bottom inset is not a measure");
  read.length_param("columnRuleOffset", "the column rule offset is not a measure");
  // Has to come before the emptiness test, since a lone unreadable field leaves the parameters
  // empty and would otherwise pass for no change.
  if (read.failure) return fail(std::move(*read.failure));
  if (read.params.size() == 0) return json::Value();
  // With no items selected, the frame at the caret is named explicitly. This follows the emptiness
  // test so that "ids" alone does not cause a command to run.
  if (const engine::DocumentSlot* slot = active_document_slot(state); slot && slot->selection.items.empty())
    if (std::optional<std::uint64_t> frame = caret_frame(*slot)) read.params.set("ids", json::Value::array({*frame}));
  // The explicit move is needed because a member of a local object is not moved automatically on
  // return.
  return std::move(read.params);
}

// The dialog is taken by value, so this function owns the entries and can hand them back. Null
// parameters count as success without running the command.
CommandOutcome commit_text_frame_options(AppState& state, DialogState dialog) {
  Result<json::Value, std::string> params = build_text_frame_options_params(state, dialog);
  CommandOutcome outcome = params ? (params->is_null() ? CommandOutcome(json::Value())
                                                       : run_command_from_gui(state, "object.textFrameOptions", *params))
                                  : CommandOutcome(fail(params.error()));
  if (!outcome) {
    state.last_command_error = outcome.error();
    // Restores the dialog with what the user typed, so the entry at fault can be corrected instead
    // of everything being typed again.
    state.dialog = std::move(dialog);
  }
  return outcome;
}

DialogKind text_frame_options_kind() {
  DialogKind kind = make_dialog_kind("textFrameOptions", "Text Frame Options", commit_text_frame_options,
                                     show_text_frame_inset_and_rules_sections, show_text_frame_options_body);
  return kind;
}

}  // namespace qw::desktop
