#pragma once
// The undo and redo lists of a document slot, kept small while typing.
//
// Each step of a list holds the document as it was. A keystroke in a long
// story copies its text (the step before shares it), so a list of whole
// documents would hold one copy of that text per keystroke: megabytes each
// in a book, and every copy made into memory the system maps afresh, as
// none is ever freed. So when an entry is pushed onto a list, the entry
// below it keeps of each long story it does not share with the new one only
// the bytes where the two texts differ; the top entry stays whole, and an
// entry becomes whole again from the one above it when that one is taken
// off. The text a keystroke copies can then reuse the memory of the copy
// freed two keystrokes before.
#include <cstddef>
#include <memory>

#include "qw/engine/engine.hpp"

namespace qw::engine {

// Texts shorter than this are kept whole.
inline constexpr std::size_t kLeftOutTextMin = 64 * 1024;

// Whether `held` refers to the very record `document` is (never to none).
inline bool is_record(const std::weak_ptr<const doc::Document>& held, const DocumentRef& document) {
  return document && !held.owner_before(document) && !document.owner_before(held);
}

// Pushes `entry` onto `list`; the entry below it leaves out the long texts
// it differs from it in by little, unless its document is `keep_whole` (the
// saved document, which an undo must give back as the very record).
void push_history_entry(UndoList& list, UndoEntry entry, const DocumentRef& keep_whole);

// Takes the top entry off `list` (which must not be empty) and makes the
// new top whole from it.
UndoEntry pop_history_entry(UndoList& list);

// Cuts `list` down to its first `size` entries, the new top made whole.
void cut_history(UndoList& list, std::size_t size);

// The entry's document with the texts it leaves out put back from
// `above`, the document of the entry above it; its own document when it
// leaves none out.
DocumentRef whole_document(const UndoEntry& entry, const doc::Document& above);

}  // namespace qw::engine
