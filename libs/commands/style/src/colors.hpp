#pragma once
// The colour helpers the colour commands share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/color/swatch.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "text_ranges.hpp"

namespace qw::commands {

// A colour parameter: a colour text ("#ff8000", "red"), [r, g, b] (0..1, or
// 0..255 when a component exceeds 1), {c, m, y, k} in percent, or the
// document form {model, …}; nothing for anything else.
std::optional<color::Color> read_color_param(const json::Value& value);

// As above, with the reason a colour in the document form does not read
// (the colour reader's own text; empty for the other forms).
Result<color::Color, std::string> read_color_param_checked(const json::Value& value);

// `message`, then ": " and the reason when there is one.
inline std::string with_reason(std::string_view message, const std::string& reason) {
  return reason.empty() ? std::string(message) : std::string(message) + ": " + reason;
}

// "C=0 M=100 Y=0 K=0" or "R=255 G=128 B=0" (through the display RGB).
std::string color_value_name(const color::Color& color);

// The first process colour swatch holding exactly this colour, else a new
// unnamed colour (hidden, not named) named after its values.
std::string find_or_add_color_swatch(doc::Document& document, const color::Color& color);

// The fill (or stroke) of the items names the swatch at tint 1; ids that
// name no item are skipped.
void set_item_color_swatch(doc::Document& document, const std::vector<std::uint64_t>& ids, const std::string& swatch,
                           bool stroke);

// What "object.color" colours: the items of `ids` (the object route) or
// the text ranges (the text route), their fill or stroke; `caret` when the
// one range is an insertion point, whose text is left to the typing format.
struct ObjectColorRequest {
  color::Color color;
  std::vector<std::uint64_t> ids;
  bool stroke = false;
  bool caret = false;
  std::vector<engine::TextRange> ranges;
};

// The colour found among the process swatches or added as an unnamed
// colour, laid on the request's items or ranges in a copy of the document:
// {"swatch": its name}.
engine::CommandResult apply_object_color_2(engine::Engine& engine, const ObjectColorRequest& request);

// The shared route of "object.color" and "color.sample": `params` holds
// `target`, `ids`/`id` and `text`.
engine::CommandResult apply_color_to_selection(engine::Engine& engine, const color::Color& color,
                                               const engine::DeclaredView& params);

}  // namespace qw::commands
