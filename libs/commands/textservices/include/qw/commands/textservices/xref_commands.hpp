#pragma once
// Cross-references and text anchors: the group of the command table and
// the bodies its editing rows call. A cross-reference shows text made from
// its format and its target anchor each time its story is composed.
#include <cstdint>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

inline constexpr std::string_view kDefaultXrefFormat = "Full Paragraph & Page Number";

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> xref_commands();

// The target anchor of a new cross-reference: "anchor" (an id), else the
// first paragraph holding the text "paragraph", else paragraph "para" of
// "story"; a paragraph is anchored at its start when it has no anchor there.
Result<std::uint64_t, engine::CommandError> resolve_xref_target(doc::Document& document,
                                                                const engine::DeclaredView& params);

// An anchor named `name` at the start of the selection. → {id}
engine::CommandResult apply_anchor_create(engine::Engine& engine, std::string_view name);
// The selection replaced by a cross-reference. → {target, pos}
engine::CommandResult apply_xref_insert(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult apply_xref_define_format(engine::Engine& engine, std::string_view name,
                                               std::string_view definition);
engine::CommandResult apply_xref_set_format(engine::Engine& engine, StoryId story, std::uint64_t index,
                                            std::string_view format);

}  // namespace qw::commands
