#pragma once
// Snippets: selected page objects carried outside any document as a native
// document package, written from the selection and placed back into the
// active document with the swatches and styles they need.
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::commands {

// "snippet.export" and "snippet.place", in table order.
std::vector<engine::CommandDescriptor> snippet_commands();

// The package bytes of the selection's clipboard document.
Result<engine::Bytes, engine::CommandError> selection_snippet_bytes(const engine::Engine& engine);

// {path?}: {"path", "bytes", "items"} after writing, else {"base64", "bytes"}.
engine::CommandResult cmd_snippet_export(engine::Engine& engine, const engine::DeclaredView& params);
// {path | base64, spread?, x?, y?}: {"ids": [...]}; the objects keep their
// positions unless x and y give the new top-left corner.
engine::CommandResult cmd_snippet_place(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
