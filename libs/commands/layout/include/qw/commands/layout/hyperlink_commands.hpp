#pragma once
// The hyperlink and bookmark group of the command table, and the edits of
// the document's hyperlink and bookmark lists its rows make.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> hyperlink_commands();

// "url" (a string), else "email" (a string), else "page" (a non-negative
// integer n, page index n - 1 and 0 for 0); a key of another type counts as
// absent. Web and mail addresses are kept exactly as given.
std::optional<doc::HyperlinkDest> read_hyperlink_destination(const engine::DeclaredView& view);

// One hyperlink per source, each with a new id, the name or else the
// destination's default; returns the new ids in order.
std::vector<std::uint64_t> apply_hyperlink_create(doc::Document& document,
                                                  const std::vector<doc::HyperlinkSource>& sources,
                                                  const doc::HyperlinkDest& dest, const std::optional<std::string>& name);
// Removes every hyperlink with the id; none is no error.
void apply_hyperlink_delete(doc::Document& document, std::uint64_t id);
// Replaces what is given of the first hyperlink with the id.
Result<void, engine::CommandError> apply_hyperlink_edit(doc::Document& document, std::uint64_t id,
                                                        const std::optional<doc::HyperlinkDest>& dest,
                                                        const std::optional<std::string>& name);
// Appends a top-level bookmark ("Bookmark N" without a name); returns its index.
std::size_t apply_bookmark_add(doc::Document& document, const std::optional<std::string>& name, std::uint64_t page);
Result<void, engine::CommandError> apply_bookmark_rename(doc::Document& document, std::string name, std::size_t index);
// Removes the top-level bookmark with its children; out of range: nothing.
void apply_bookmark_delete(doc::Document& document, std::size_t index);

}  // namespace qw::commands
