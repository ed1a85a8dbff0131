#include "qw/desktop/widgets/panel_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

struct StrokeOption {
  const char* label;
  const char* value;
};
struct StrokeRowTable {
  const char* key;
  std::array<StrokeOption, 3> options;
};
constexpr StrokeRowTable kStrokeRows[] = {
    {"cap", {{{"Butt", "butt"}, {"Round", "round"}, {"Projecting", "projecting"}}}},
    {"join", {{{"Miter", "miter"}, {"Round", "round"}, {"Bevel", "bevel"}}}},
    {"align", {{{"Center", "center"}, {"Inside", "inside"}, {"Outside", "outside"}}}},
};


}  // namespace

json::Value stroke_option_params(StrokeOptionRow row, std::size_t index) {
  const StrokeRowTable& t = kStrokeRows[static_cast<std::size_t>(row)];
  json::Object params;
  params.set(t.key, json::Value(t.options.at(index).value));
  return json::Value(std::move(params));
}

constexpr float kOptionGap = 4, kOptionPadding = 14;

namespace {

// An option's caption: the stroke's alignment in the stroke's own words
// ("Inside" of a stroke is not the inside margin of a page).
std::string option_caption(const AppState& state, const StrokeRowTable& t, const StrokeOption& o) {
  if (std::string_view(t.key) == "align") return translate_ui_text_in_context(state.ui.language, o.label, "stroke");
  return std::string(tr(state, o.label));
}

}  // namespace

namespace {

// The padding each of the row's buttons keeps round its caption in `room`.
float option_padding(const AppState& state, uikit::Window& window, const StrokeRowTable& t, float room) {
  float captions = 2 * kOptionGap;
  for (const StrokeOption& o : t.options)
    captions +=
        uikit::layout_bidi_text(window, option_caption(state, t, o), text_format(11, bar_colors(window).at(7)))->width;
  return std::clamp(std::floor((room - captions) / 3), 2.0f, kOptionPadding);
}

}  // namespace

float stroke_option_buttons_width(const AppState& state, uikit::Window& window, StrokeOptionRow row, float room) {
  const StrokeRowTable& t = kStrokeRows[static_cast<std::size_t>(row)];
  const float padding = option_padding(state, window, t, room);
  float width = 2 * kOptionGap;
  for (const StrokeOption& o : t.options)
    width += uikit::layout_bidi_text(window, option_caption(state, t, o), text_format(11, bar_colors(window).at(7)))
                 ->width +
             padding;
  return width;
}

void stroke_option_buttons(AppState& state, uikit::Window& window, StrokeOptionRow row, std::uint8_t current,
                           float room) {
  const StrokeRowTable& t = kStrokeRows[static_cast<std::size_t>(row)];
  const BarColors c = bar_colors(window);
  const float padding = option_padding(state, window, t, room);
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) ImGui::SameLine(0, kOptionGap);
    const std::string label = option_caption(state, t, t.options[i]);
    uikit::BidiTextRef text = uikit::layout_bidi_text(window, label, text_format(11, c.at(7)));
    const std::string id = fmt::format("stroke_{}_{}", t.key, t.options[i].value);
    WidgetResponse r = allocate(id, text->width + padding, 20, {.heard = uikit::AccessibleName::shown(label)});
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (i == current) {
      dl->AddRectFilled(r.min, r.max, c.at(24), 2);
      dl->AddRect(r.min, r.max, c.at(25), 2);
    } else if (r.hovered) {
      dl->AddRectFilled(r.min, r.max, c.at(12), 2);
    }
    uikit::draw_bidi_text(window, dl, *text,
                          ImVec2(std::round((r.min.x + r.max.x - text->width) / 2),
                                 std::round((r.min.y + r.max.y - text->height) / 2)));
    if (r.clicked) (void)run_command_from_gui(state, "object.stroke", stroke_option_params(row, i));
  }
}

LineFieldValues line_field_values(const json::Value& chars, std::string_view line, double size, double default_offset) {
  const std::string p(line);
  return LineFieldValues{json_number(chars, p + "Weight").value_or(size / 14),
                         json_number(chars, p + "Offset").value_or(default_offset)};
}

json::Value line_weight_attrs(std::string_view line, double weight) {
  json::Object attrs;
  attrs.set(std::string(line) + "Weight", json::finite_or_null(std::isnan(weight) ? weight : std::max(weight, 0.0)));
  return json::Value::object({{"attrs", json::Value(std::move(attrs))}});
}

void line_weight_offset_row(AppState& state, uikit::Window& window, const json::Value& chars, std::string_view line,
                            double size, double default_offset) {
  const LineFieldValues values = line_field_values(chars, line, size, default_offset);
  auto field = [&](char suffix, double value) -> std::optional<double> {
    SpinFieldSpec spec;
    spec.value = value;
    spec.id_source = std::string(line) + suffix;
    spec.format = NumberFormat{" pt", 2};
    take_declared_bounds(spec, state.engine, "type.char",
                         "attrs." + std::string(line) + (suffix == 'w' ? "Weight" : "Offset"));
    spec.width = 60;
    const SpinResult result =
        spin_field(window, spec, uikit::AccessibleName(tr(state, suffix == 'w' ? "Weight" : "Offset")));
    if (const auto* set = std::get_if<SpinSet>(&result)) return set->value;
    return std::nullopt;
  };
  const LabelledCell cells[] = {
      {"Weight", 0, 60,
       [&](float) {
         if (auto w = field('w', values.weight))
           (void)run_command_from_gui(state, "type.char", line_weight_attrs(line, *w));
       }},
      {"Offset", 0, 60,
       [&](float) {
         if (auto o = field('o', values.offset)) {
           json::Object attrs;
           attrs.set(std::string(line) + "Offset", json::finite_or_null(*o));
           (void)run_command_from_gui(state, "type.char",
                                      json::Value::object({{"attrs", json::Value(std::move(attrs))}}));
         }
       }},
  };
  labelled_row(state, window, cells);
}

std::vector<std::string> info_panel_lines(const AppState& state) {
  std::vector<std::string> lines;
  const geom::Unit unit = display_unit(state);
  auto length = [&](double v) { return geom::format_length(unit, 3, v); };
  if (std::optional<SelectionSummary> s = selection_queries(state).summarize_selection(state)) {
    lines.push_back(fmt::format("X: {}   Y: {}", length(s->left), length(s->top)));
    lines.push_back(fmt::format("W: {}   H: {}", length(s->right - s->left), length(s->bottom - s->top)));
    lines.push_back(fmt::format("{}: {}   {}: {}", tr(state, "Fill"), shown_name(state.ui.language, s->fill, NameList::kSwatches),
                                tr(state, "Stroke"), shown_name(state.ui.language, s->stroke, NameList::kSwatches)));
  } else if (const engine::DocumentSlot* slot = engine::active_slot(state.engine)) {
    const doc::Document& d = *slot->document;
    std::size_t items = 0;
    for (const auto& spread : d.spreads)
      for (const doc::ItemRef& item : spread->items) {
        std::vector<ItemId> ids;
        doc::collect_item_ids(*item, ids);
        items += ids.size();
      }
    // Each count in the language's own order ("pages: 2" in Ukrainian
    // and Georgian, "2 pages" elsewhere).
    const std::string_view language = state.ui.language;
    lines.push_back(fmt::format("{} \u00B7 {} \u00B7 {}", translate_with_count(language, "pages", doc::total_pages(d)),
                                translate_with_count(language, "stories", d.stories.size()),
                                translate_with_count(language, "items", items)));
  }
  lines.push_back(fmt::format("{} {:.1f} ms", tr(state, "Render"), state.render_ms));
  return lines;
}

namespace {

// An Info line as the rows it is drawn in within `room` points: whole where
// it fits, else broken where its parts meet (" · ", or the three spaces
// between a field and the next), as many parts to a row as it holds, the
// separator dropped where a row ends.
std::vector<std::string> info_rows(uikit::Window& window, std::string_view line, const uikit::TextFormat& format,
                                   float room) {
  auto width = [&](std::string_view t) { return uikit::layout_bidi_text(window, t, format)->width; };
  if (width(line) <= room) return {std::string(line)};
  std::vector<std::string> rows;
  std::string_view separator;  // the one between the row so far and the next part
  while (true) {
    std::size_t at = std::string_view::npos, length = 0;
    for (std::string_view s : {std::string_view(" \u00B7 "), std::string_view("   ")})
      if (const std::size_t found = line.find(s); found < at) {
        at = found;
        length = s.size();
      }
    const std::string_view part = line.substr(0, at);
    if (rows.empty()) {
      rows.emplace_back(part);
    } else if (std::string joined = rows.back() + std::string(separator) + std::string(part); width(joined) <= room) {
      rows.back() = std::move(joined);
    } else {
      rows.emplace_back(part);
    }
    if (at == std::string_view::npos) break;
    separator = line.substr(at, length);
    line.remove_prefix(at + length);
  }
  return rows;
}

}  // namespace

void show_info_panel(AppState& state, uikit::Window& window) {
  const BarColors c = bar_colors(window);
  const std::vector<std::string> lines = info_panel_lines(state);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const uikit::TextFormat format = text_format(12, i + 1 == lines.size() ? c.at(9) : c.at(7));
    // A label: what the pointer did over it is not asked.
    for (const std::string& row : info_rows(window, lines[i], format, room_to_window_end()))
      (void)bidi_label(window, row, format);
  }
}

}  // namespace qw::desktop
