/*
 * Two commands that lay their parameters over the active document's footnote or endnote options
 * and return the resulting options as JSON. Parameters that change nothing return early without a
 * commit; otherwise a clone of the document is edited and committed.
 */
#include "qw/engine/note_options.hpp"

#include "qw/doc/notes_json.hpp"
#include "qw/engine/checks.hpp"

namespace qw::engine {

CommandResult cmd_footnote_options(Engine& engine, const json::Value& params) {
  constexpr std::string_view kId = "footnote.options";
  auto slot = get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  // Refers into the document in place now, so it is not read after the commit.
  const doc::FootnoteOptions& current = s.document->footnote_options;
  auto options = doc::footnote_options_with(current, params);
  if (!options) return fail(invalid_params_error_owned(kId, std::move(options.error().message)));
  // Built before the options are moved into the edited document.
  json::Value result = json::to_value(*options);
  if (*options == current) return result;
  doc::Document edited = clone_document_snapshot(*s.document);
  edited.footnote_options = std::move(*options);
  commit_document(engine, s, std::move(edited));
  return result;
}

CommandResult cmd_endnote_options(Engine& engine, const json::Value& params) {
  constexpr std::string_view kId = "endnote.options";
  auto slot = get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  const doc::EndnoteOptions& current = s.document->endnote_options;
  auto edit = doc::endnote_options_with(current, params);
  if (!edit) return fail(invalid_params_error_owned(kId, std::move(edit.error().message)));
  // Here the comparison is made on the JSON form, which the edit already carries as laid_over and
  // which is also the answer.
  if (edit->laid_over == json::to_value(current)) return std::move(edit->laid_over);
  doc::Document edited = clone_document_snapshot(*s.document);
  edited.endnote_options = std::move(edit->options);
  commit_document(engine, s, std::move(edited));
  return std::move(edit->laid_over);
}

}  // namespace qw::engine
