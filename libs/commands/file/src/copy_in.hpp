#pragma once
// Bringing page objects of another document into the active one, as
// snippets and placed layout pages do.
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// Copies the items `ids` of `source` onto `spread` of the active document,
// moved by (dx, dy), with fresh ids, as one edit: the swatches and the
// paragraph and character styles whose names the document lacks come
// along first (same-named ones stay as the document has them). The copies
// become the selection; their ids in order.
Result<std::vector<ItemId>, engine::CommandError> apply_file_place(engine::Engine& engine,
                                                                   const doc::Document& source,
                                                                   const std::vector<ItemId>& ids,
                                                                   doc::SpreadRef spread, double dx, double dy);

}  // namespace qw::commands
