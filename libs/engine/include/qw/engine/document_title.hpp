#pragma once
// The title a document's exports and their dialogs give it.
#include <string>

#include "qw/engine/engine.hpp"

namespace qw::engine {

// The document's own title, or the saved file's name without its extension
// when the title is still the "Untitled-N" of a new document.
std::string get_document_output_title(const DocumentSlot& slot);

}  // namespace qw::engine
