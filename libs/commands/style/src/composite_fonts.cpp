// Composite fonts: listing and defining them.
#include <algorithm>

#include "handlers.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/styles_json.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

CommandResult cmd_style_composite_font_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  json::Array fonts;
  for (const doc::CompositeFont& font : (*slot)->document->styles->composite_fonts) {
    json::Array entries;
    for (const doc::CompositeFontEntry& e : font.entries)
      entries.push_back(json::Value::object({{"name", e.name},
                                             {"characters", e.characters},
                                             {"family", e.family},
                                             {"style", e.style},
                                             {"relativeSize", e.relative_size},
                                             {"horizontalScale", e.horizontal_scale},
                                             {"verticalScale", e.vertical_scale},
                                             {"baselineShift", e.baseline_shift},
                                             {"scaleOption", e.scale_option}}));
    fonts.push_back(json::Value::object({{"name", font.name}, {"entries", std::move(entries)}}));
  }
  return json::Value(std::move(fonts));
}

namespace {

// The font replaces the entries of the composite font of its name, or is
// added when the document has none of that name.
CommandResult apply_style_composite_font_set(Engine& engine, doc::CompositeFont font) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::vector<doc::CompositeFont>& fonts = doc::styles_make_mut(edit->document).composite_fonts;
  auto found = std::ranges::find_if(fonts, [&](const doc::CompositeFont& f) { return f.name == font.name; });
  const std::string name = font.name;
  if (found != fonts.end())
    found->entries = std::move(font.entries);
  else
    fonts.push_back(std::move(font));
  commit(engine, *edit);
  return json::Value::object({{"name", name}});
}

}  // namespace

CommandResult cmd_style_composite_font_set(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.compositeFont.set";
  // The record from its declared members, each entry by the stored
  // entry's codec (the declared reader filled in what an entry left out).
  doc::CompositeFont font;
  font.name = std::string(view.text("name").value_or(""));
  for (const json::Value& given : view.list("entries")) {
    auto entry = json::read_from_value<doc::CompositeFontEntry>(given);
    if (!entry) return fail(invalid(kId, entry.error().message));
    font.entries.push_back(std::move(*entry));
  }
  if (auto valid = doc::check_composite_font(font); !valid) return fail(invalid(kId, valid.error().message));
  return apply_style_composite_font_set(engine, std::move(font));
}

}  // namespace qw::commands
