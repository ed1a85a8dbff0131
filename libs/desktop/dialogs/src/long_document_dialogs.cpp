/*
 * Carries the footnote options and cross-reference dialogs from the document to their commands.
 * Footnote options are flattened into dialog fields when the dialog is prefilled, edited by the
 * body, and built back into nested parameters on commit. For a cross-reference,
 * xref_paragraph_rows makes the target strings that the body stores and
 * build_cross_reference_params takes apart. Parameters that cannot be built bring the dialog back
 * with a message, and no command runs.
 */
#include "qw/desktop/dialogs/long_document_dialogs.hpp"

#include <charconv>
#include <cmath>

#include "dialog_bodies.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::desktop {

namespace {

constexpr std::string_view kNoDestination = "Choose a destination paragraph or text anchor.";

// An unsigned decimal number with an optional leading "+".
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
  // std::from_chars accepts no plus sign, so it is taken off first.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text must be used up: "+12" gives 12, while "", "+", "-1", "12x" and a number too
  // large for 64 bits give nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

void prefill_footnote_options(AppState& state, DialogState& dialog) {
  if (std::optional<json::Value> fields = footnote_options_fields(state)) fill_missing_fields(dialog, *fields);
}

// The dialog is taken by value, so on an error it can be moved into the reopened one with what the
// user typed.
CommandOutcome commit_footnote_options(AppState& state, DialogState dialog) {
  Result<json::Value, std::string> params = build_footnote_options_params(dialog);
  if (!params) return reopen_with_error(state, std::move(dialog), params.error());
  return run_command_from_gui(state, "footnote.options", std::move(*params));
}

CommandOutcome commit_cross_reference(AppState& state, DialogState dialog) {
  Result<json::Value, std::string> params = build_cross_reference_params(dialog);
  if (!params) {
    // The dialog shows the message, while the failure returned below tells the caller that nothing
    // was inserted.
    reopen_dialog_with_status(state, std::move(dialog), params.error());
    return fail(std::string("no destination chosen"));
  }
  return run_command_from_gui(state, "xref.insert", std::move(*params));
}

// A paragraph's plain text: private-use marks out, tabs and forced line
// breaks as spaces, trimmed.
std::string paragraph_display_text(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i;
    const char32_t c = utf8::decode(text, next);
    // A decode that does not advance would repeat for ever, so at least one byte is passed.
    if (next == i) next = i + 1;
    if (c == U'\t' || c == U'\u2028') shown += ' ';
    else if (!doc::is_story_marker(c)) shown.append(text.substr(i, next - i));
    i = next;
  }
  return std::string(utf8::trim_white_space(shown));
}

// The paragraph's display text, at most 52 characters.
std::string paragraph_label(std::string_view text) {
  const std::string trimmed = paragraph_display_text(text);
  std::string out;
  // Counts characters and not bytes, so the cut does not split a character: 60 two-byte letters
  // are cut to 52, which take 104 bytes.
  std::size_t count = 0;
  for (std::size_t i = 0; i < trimmed.size() && count < 52; ++count) {
    std::size_t next = i;
    // Decoded only to step past the character.
    (void)utf8::decode(trimmed, next);
    if (next == i) next = i + 1;
    out.append(trimmed.substr(i, next - i));
    i = next;
  }
  return out;
}

}  // namespace

std::optional<json::Value> footnote_options_fields(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document) return std::nullopt;
  json::Value fields = doc::footnote_options_to_value(slot->document->footnote_options);
  if (!fields.is_object()) return std::nullopt;
  flatten_footnote_options_fields(*fields.as_object());
  return fields;
}

// Takes the nested rule out and puts its members back under dotted keys, so {"rule": {"weight":
// 1}} becomes "rule.weight": 1, the key the body edits.
void flatten_footnote_options_fields(json::Object& fields) {
  if (std::optional<json::Value> rule = fields.take("rule"); rule && rule->is_object())
    for (const json::Member& m : *rule->as_object()) fields.set("rule." + m.key, m.value);
  const json::Value* separator = fields.find("separator");
  const std::string text = separator && separator->is_string() ? *separator->as_string() : std::string();
  // Escaped for editing; build_footnote_options_params does the reverse, so the two must stay a
  // pair.
  fields.set("separator", escape_caret_codes(text));
  // The tab is the dialog's own state and is not among the parameters sent to the command.
  if (!fields.contains("tab")) fields.set("tab", "numbering");
}

// Reads every field even after one has failed, but remembers only the first failure. The start
// number is checked before the lengths, so its message wins.
Result<json::Value, std::string> build_footnote_options_params(const DialogState& dialog) {
  const json::Value& fields = dialog.fields;
  json::Value params = json::Value::empty_object();
  for (std::string_view key : {"style", "restart", "prefix", "suffix", "affixIn", "refPosition", "refCharStyle",
                               "paraStyle", "firstBaseline"})
    params.set(std::string(key), json_field_text(fields, key));
  // Text that is no number is said, and the document keeps its start; it
  // was read as 1 without a word.
  std::optional<std::string> unread;
  std::uint64_t start = 1;
  if (!field_is_blank(fields, "startAt")) {
    // Clamped before the cast, because converting a double outside the target's range is
    // undefined: -5 becomes 0 and 5000000000 becomes 4294967295. NaN would pass through the clamp,
    // so it is set to 0 apart. A blank field leaves the start at 1.
    if (std::optional<double> n = json_field_number(fields, "startAt"))
      start = std::isnan(*n) ? 0 : static_cast<std::uint64_t>(std::clamp(*n, 0.0, 4294967295.0));
    else
      unread = unread_value_message("start at");
  }
  // After unreadable text this holds the default 1, but the failure returned at the end keeps it
  // from reaching the command.
  params.set("startAt", start);
  params.set("separator", unescape_caret_codes(json_field_text(fields, "separator")));
  params.set("spanColumns", get_json_field_as_bool(fields, "spanColumns"));

  // An emptied length is left out, so the document keeps it; text that is
  // no length names the field.
  auto length = [&](json::Value& into, std::string_view key, std::string_view member, std::string_view name) {
    if (field_is_blank(fields, key)) return;
    std::optional<double> points = get_json_map_field_as_points(fields, key);
    if (!points || !std::isfinite(*points)) {
      if (!unread) unread = unread_value_message(name);
      return;
    }
    into.set(std::string(member), *points);
  };
  length(params, "spaceBefore", "spaceBefore", "space before");
  length(params, "spaceBetween", "spaceBetween", "space between");
  length(params, "firstBaselineMin", "firstBaselineMin", "first baseline minimum");
  // The switch and the colour are put in whatever they hold; the four lengths join them only when
  // filled in.
  json::Value rule = json::Value::object({{"on", get_json_field_as_bool(fields, "rule.on")},
                                          {"color", json_field_text(fields, "rule.color")}});
  length(rule, "rule.weight", "weight", "rule weight");
  length(rule, "rule.width", "width", "rule width");
  length(rule, "rule.offset", "offset", "rule offset");
  length(rule, "rule.leftIndent", "leftIndent", "rule left indent");
  params.set("rule", std::move(rule));
  if (unread) return fail(std::move(*unread));
  return params;
}

// Splits the target at its first colon: "a:17" gives anchor 17, and "4:2" gives story 4, paragraph
// 2. With nothing picked there is no colon, and the call fails.
Result<json::Value, std::string> build_cross_reference_params(const DialogState& dialog) {
  const std::string format = json_field_text(dialog.fields, "format");
  const std::string target = json_field_text(dialog.fields, "target");
  const std::size_t colon = target.find(':');
  if (colon == std::string::npos) return fail(std::string(kNoDestination));
  const std::string_view before = std::string_view(target).substr(0, colon);
  const std::string_view after = std::string_view(target).substr(colon + 1);
  // A part that is no number would link anchor 0 or paragraph 0 instead
  // of the one the user meant.
  std::optional<std::uint64_t> second = unsigned_decimal(after);
  if (!second) return fail(std::string(kNoDestination));
  // Tested before the story is parsed, since "a" is no number and would be refused there.
  if (before == "a") return json::Value::object({{"anchor", *second}, {"format", format}});
  std::optional<std::uint64_t> story = unsigned_decimal(before);
  if (!story) return fail(std::string(kNoDestination));
  return json::Value::object({{"story", *story}, {"para", *second}, {"format", format}});
}

std::vector<XrefParagraphRow> xref_paragraph_rows(const doc::Document& document) {
  std::vector<XrefParagraphRow> rows;
  for (const auto& [id, story] : document.stories) {
    // A story that flows through no frame has nothing to point at.
    if (story->text.empty() || story->frames.empty()) continue;
    const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(*story);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      // A range holds the start and end bytes of a paragraph, so the length is their difference.
      const std::string_view text = std::string_view(story->text).substr(ranges[i].first, ranges[i].second - ranges[i].first);
      // An empty paragraph is not offered, but it keeps its place in the
      // numbering.
      std::string label = paragraph_label(text);
      if (label.empty()) continue;
      // A paragraph without an entry in paras gets an empty style, so it is listed only under
      // "[All Paragraphs]".
      std::string style = i < story->paras.size() ? story->paras[static_cast<std::ptrdiff_t>(i)].style : std::string();
      // The index counts the skipped paragraphs too: if paragraph 1 of story 4 is empty, the next
      // one is still "4:2".
      rows.push_back({std::to_string(id.value) + ":" + std::to_string(i), std::move(label), std::move(style)});
    }
  }
  return rows;
}

std::vector<DialogKind> long_document_dialog_kinds() {
  std::vector<DialogKind> kinds;
  DialogKind footnotes = make_dialog_kind("footnoteOptions", "Footnote Options", commit_footnote_options,
                                          show_footnote_options_dialog_body, prefill_footnote_options);
  kinds.push_back(std::move(footnotes));
  // This kind is given no prefill function; its body picks the default format while it is drawn.
  DialogKind xref = make_dialog_kind("insertXref", "New Cross-Reference", commit_cross_reference,
                                     show_cross_reference_dialog_body);
  kinds.push_back(std::move(xref));
  return kinds;
}

}  // namespace qw::desktop
