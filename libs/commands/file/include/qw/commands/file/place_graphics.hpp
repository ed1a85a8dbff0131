#pragma once
// Placing graphics and media: raster images, PDF pages (with a chosen page
// box as the crop), SVG, EPS (through its preview), video and sound. A file
// goes into a frame, onto a new frame of its natural size (no wider than
// 0.6 of a page), or into the place cursor to be put down later with a
// click or a drag.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// "place.load" and "place.drop", in table order after "file.place".
std::vector<engine::CommandDescriptor> place_cursor_commands();

// The non-text body of "file.place": `name` is the source name, `path` the
// file the bytes came from (none for inline content). Answers {"id",
// "asset"} (plus "media": true for video and sound), or the place cursor's
// record when loaded.
engine::CommandResult place_graphic_file(engine::Engine& engine, const engine::DeclaredView& params, const std::string& name,
                                         std::vector<std::uint8_t> bytes, const std::optional<std::string>& path);

// The native-document branch of "file.place": the visible objects of page
// `layoutPage` (counted from 1 over all spreads, default 1) copied onto
// `spread` with that page's top-left corner at (`x`, `y`), else at the
// spread's origin; several are grouped. {"id", "items"}.
engine::CommandResult place_layout_page(engine::Engine& engine, const engine::DeclaredView& params,
                                        std::span<const std::uint8_t> bytes);
// The same for an IDML package (its linked images looked for beside `path`)
// and for a document already read.
engine::CommandResult place_idml_layout_page(engine::Engine& engine, const engine::DeclaredView& params,
                                             std::span<const std::uint8_t> bytes,
                                             const std::optional<std::string>& path);
engine::CommandResult place_layout_page(engine::Engine& engine, const engine::DeclaredView& params, doc::Document source);

engine::CommandResult cmd_place_load(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_place_drop(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands
