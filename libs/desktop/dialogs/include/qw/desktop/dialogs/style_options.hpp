#pragma once
// Paragraph Style Options and Character Style Options: the dialogs that
// create a style or edit a named one, page by page. Every value the user
// sets is a field of the dialog ("p." and a paragraph attribute's
// document.json key, "c." and a character attribute's, "x.tag" and
// "x.class" for export tagging); OK turns the fields into one style
// command, so a control client that sets the same fields makes the same
// style.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/doc/styles.hpp"

namespace qw::desktop {

// "Paragraph Style 1", "Character Style 1" …, in the words of the
// interface language `language` ("Absatzformat 1"): the lowest number whose
// name no style of that kind has (byte for byte).
std::string next_free_style_name(const doc::Styles& styles, bool paragraph, std::string_view language = {});

// Opens the dialog for a new style of the kind; nothing without an active
// document.
void open_new_style_options_dialog(AppState& state, bool paragraph);
// Opens the dialog for the named style; "[No Paragraph Style]" and "[None]"
// are not opened (any open dialog stays).
void open_style_options_dialog(AppState& state, bool paragraph, std::string_view name);

// The fields regrouped for the style command: "p." fields into `para` (a
// "p.<attr>.<member>" field as a member of that attribute's object unless
// the attribute holds something else), "c." fields into `chars`.
struct StyleAttrObjects {
  json::Value para = json::Value::empty_object();
  json::Value chars = json::Value::empty_object();
};
StyleAttrObjects style_attr_objects(const json::Value& fields);

// The parameters of OK, before any command runs. The names are trimmed; a
// new style left without one takes the first free "Paragraph Style N" or
// "Character Style N" of `styles`.
json::Value paragraph_style_command_params(const DialogState& dialog, const doc::Styles& styles);
json::Value character_style_command_params(const DialogState& dialog, const doc::Styles& styles);

CommandOutcome commit_paragraph_style_options(AppState& state, DialogState dialog);
CommandOutcome commit_character_style_options(AppState& state, DialogState dialog);

// What the style pages store for an entry: a whole count (the fraction
// dropped, below zero and NaN as 0, at most `cap`), a per-cent field as
// its fraction (null when not finite); a length or number as itself is
// `json::finite_or_null`'s.
json::Value whole_count_value(double entered, std::optional<std::uint64_t> cap = std::nullopt);
json::Value percent_value(double entered);

// The nine alignments with their labels, in the order the choice lists
// them; an alignment read from a text or a one-member object ("left" for
// anything else).
struct AlignmentLabel {
  std::string_view value, label;
};
std::vector<AlignmentLabel> alignment_labels();
std::string_view read_alignment(const json::Value& value);

// Whether a character style may be offered as the base of the edited one:
// every style for a new style; otherwise neither the style itself nor one
// whose based-on chain holds it.
bool is_based_on_candidate(bool is_new, std::string_view edited, const std::vector<doc::CharacterStyle>& styles,
                           const doc::CharacterStyle& candidate);

// The entries the style pages' "New …" buttons append, with the second
// character style of the document (or the empty text) as their style.
json::Value new_nested_style(const std::vector<std::string>& character_styles);
json::Value new_nested_line_style(const std::vector<std::string>& character_styles);
json::Value new_grep_style(const std::vector<std::string>& character_styles);

// The General page's summary of a character style: the base name, then
// every effective attribute with the dialog's "c." fields laid over (null
// removes one), in key order, as "name: value", joined with " + ".
std::string character_style_summary(std::string_view language, std::string_view base_shown,
                                    const json::Value& effective, const json::Value& fields);

// The sections of the paragraph and the character style dialogs.
DialogSections paragraph_style_sections();
DialogSections character_style_sections();

// The bodies, drawn inside the dialog window.
void show_paragraph_style_options_body(DialogFrame& frame);
void show_character_style_options_body(DialogFrame& frame);

// The two kinds, with their bodies and commits.
std::vector<DialogKind> style_options_dialog_kinds();

}  // namespace qw::desktop
