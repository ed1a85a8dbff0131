/*
 * Declares command handlers of the style module, so that code outside their defining files can
 * name them. They share one signature: the engine to work on and a view of the given parameters go
 * in, and a `CommandResult` with the answer or the error comes out. The handlers of `font.list`,
 * `font.replace`, `list.define` and `list.delete` are not among them, being local to the files
 * that hold their rows.
 */
#pragma once
// The handlers of the style module's rows, one file per area.
#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

using engine::CommandResult;
using engine::Engine;

// paragraph and character styles
CommandResult cmd_style_paragraph_create(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_character_create(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_paragraph_edit(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_character_edit(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_paragraph_apply(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_character_apply(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_paragraph_delete(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_character_delete(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_list(Engine& engine, const engine::DeclaredView& params);

// object styles, style groups and export tags
CommandResult cmd_style_object_create(Engine& engine, const engine::DeclaredView& params);
// Fails when no object style has the given name. On success it answers null, where the create
// handler answers the name the new style got.
CommandResult cmd_style_object_apply(Engine& engine, const engine::DeclaredView& params);
// One bad name fails the whole command, as the edit is committed only after all the names are
// done.
CommandResult cmd_style_group(Engine& engine, const engine::DeclaredView& params);
// A `tag` or `class` left out keeps its present value; an entry left with both empty is removed.
CommandResult cmd_style_export_tag(Engine& engine, const engine::DeclaredView& params);

// composite fonts
CommandResult cmd_style_composite_font_list(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_style_composite_font_set(Engine& engine, const engine::DeclaredView& params);

// swatches, colour groups, inks and colour of objects
CommandResult cmd_swatch_create(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_delete(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_add_to_swatches(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_add_unnamed(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_load(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_save(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_new_color_group(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_move_to_group(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_ungroup_color_group(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_swatch_rename_color_group(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_ink_list(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_ink_options(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_object_color(Engine& engine, const engine::DeclaredView& params);
// Answers the swatch, kind and stops of the first target found, even when several were changed,
// and null when none was found.
CommandResult cmd_object_gradient(Engine& engine, const engine::DeclaredView& params);
CommandResult cmd_color_sample(Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
