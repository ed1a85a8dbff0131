#pragma once
// What the type commands that edit run by run share: the text of a range
// in a document under edit, the pieces of a range inside each paragraph,
// and the resolved character attributes at the start of the selection.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {

// The story, footnote or cell text of the range, made the edit's own; null
// when any of them is gone, and for the endnote story (rebuilt from the
// endnotes after every edit).
doc::Story* range_text_mut(doc::Document& document, const engine::TextRange& range);

// Calls `each` with (paragraph index, piece start, piece end) for every
// paragraph of `text` that the range [start, end) meets with a non-empty
// piece; line feeds belong to no paragraph.
void for_each_paragraph_piece(const doc::Story& text, std::size_t start, std::size_t end,
                              const std::function<void(std::size_t, std::size_t, std::size_t)>& each);

// The "chars" member of the selection-attributes query, or null when the
// query answered null; its error is returned unchanged.
Result<json::Value, engine::CommandError> selection_chars(engine::Engine& engine);

// A text member of an object, or the empty text.
std::string text_member(const json::Value& object, std::string_view key);

// One edit of the active document: a snapshot clone to change, the slot's
// selection kept aside, and the commit that installs both.
struct TextEdit {
  engine::DocumentSlot& slot;
  doc::Document document;
  engine::SelectionState selection;
  explicit TextEdit(engine::DocumentSlot& s)
      : slot(s), document(engine::clone_document_snapshot(*s.document)), selection(s.selection) {}
  void commit(engine::Engine& engine) {
    engine::commit_document(engine, slot, std::move(document), std::move(selection));
  }
};

}  // namespace qw::commands
