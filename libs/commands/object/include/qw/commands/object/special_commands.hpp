#pragma once
// Objects that the program draws for the user: QR codes, captions with the
// live-caption pass, and anchored objects in story text.
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// ---- QR codes ----

// The row "object.qrCode".
std::vector<engine::CommandDescriptor> qr_code_commands();
// A path item of the code's dark modules in `box`, filled with the swatch,
// its alternative text "QR code: " and the payload; the refusal text when
// the payload does not fit a symbol.
Result<doc::Item, std::string> make_qr_code_item(ItemId id, LayerId layer, std::string_view payload, const Box& box,
                                                 std::string_view swatch);

// ---- captions ----

// The row "object.caption".
std::vector<engine::CommandDescriptor> caption_commands();
// The template with its variables filled in for the item, whose transform
// into its spread is `to_spread`.
std::string expand_caption_template(const doc::Document& doc, const doc::Item& item, const Transform& to_spread,
                                    std::string_view text);
// Rewrites the text of every live caption that differs from its template's
// expansion; whether anything changed.
bool refresh_live_captions(doc::Document& doc);

// ---- anchored objects ----

// The anchored-object group, in table order.
std::vector<engine::CommandDescriptor> anchored_commands();
// Puts the items into the story's text at byte `pos` (limited to the text),
// each one marker with its object, the item moved so that its bounds start
// at (0, 0); the position after the markers, or the model's error for a
// story that does not exist.
doc::DocResult<std::size_t> insert_items_as_anchored(doc::Document& doc, StoryId story, std::size_t pos,
                                                          const std::vector<doc::Item>& items,
                                                          const doc::AnchorPosition& position);

}  // namespace qw::commands
