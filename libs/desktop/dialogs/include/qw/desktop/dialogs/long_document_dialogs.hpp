#pragma once
// Footnote Options and New Cross-Reference.
#include <string>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

// The active document's footnote options as the dialog keeps them: the
// rule's members as "rule." fields, the separator in caret codes; none
// without a document.
std::optional<json::Value> footnote_options_fields(const AppState& state);
// Footnote options in "footnote.options"'s form made the dialog's fields,
// in place: the rule's members as "rule." fields, the separator in caret
// codes, the Numbering tab unless one is chosen.
void flatten_footnote_options_fields(json::Object& fields);

// "footnote.options"'s parameters. A length field left empty is left out
// (the document keeps its value); one whose text is no length is the
// message naming it.
Result<json::Value, std::string> build_footnote_options_params(const DialogState& dialog);

// "xref.insert"'s parameters for a target "story:paragraph" or "a:anchor",
// or the message asking for a destination when the target is neither.
Result<json::Value, std::string> build_cross_reference_params(const DialogState& dialog);

// One paragraph of the cross-reference dialog's list.
struct XrefParagraphRow {
  std::string value;  // "story:index"
  std::string label;  // its text, at most 52 characters
  std::string style;
};
// The paragraphs of every story that has text, in story order.
std::vector<XrefParagraphRow> xref_paragraph_rows(const doc::Document& document);

std::vector<DialogKind> long_document_dialog_kinds();

}  // namespace qw::desktop
