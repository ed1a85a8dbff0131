#pragma once
// The selected items of the active document as a small document of their
// own, the form in which the clipboard, snippets, object libraries and the
// conveyor carry page items.
#include <memory>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

// A copy of the document whose first spread holds copies of the selected
// items (enclosing group transforms applied), every other spread emptied,
// only the stories and assets those items need, and no hyperlinks,
// bookmarks or data-merge records (personal rows never leave through it).
Result<std::shared_ptr<const doc::Document>, CommandError> build_clipboard_document(const Engine& engine);

// How far a pasted copy lands right of and below its copied place, in
// points.
inline constexpr double kPasteOffset = 12.0;

}  // namespace qw::engine
