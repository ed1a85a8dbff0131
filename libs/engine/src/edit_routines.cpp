/*
 * Picks the closest pair of endpoints, corrects a typed word while keeping its capital, and guards
 * the making of items by the active layer's state.
 */
#include "qw/engine/edit_routines.hpp"

#include <cmath>

#include "qw/base/ascii.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {

// Ties keep the earlier candidate, because only a strictly smaller distance replaces the best. An
// empty list gives none.
std::optional<EndpointCandidate> closest_endpoint_pair(const std::vector<EndpointCandidate>& candidates) {
  std::optional<EndpointCandidate> best;
  double best_distance = 0;
  for (const auto& c : candidates) {
    double d = std::hypot(c.a.x - c.b.x, c.a.y - c.b.y);
    // Total order: NaN sorts after every number, so it never wins over one.
    bool better = !best || (!std::isnan(d) && (std::isnan(best_distance) || d < best_distance));
    if (better) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

// Only `first` changes; `rest` keeps its case, so `x` with `Yz` gives `XYz`.
std::string capitalize_first_letter(char32_t first, std::string_view rest) {
  std::string out = to_upper_full(utf8::encode(first));
  out.append(rest);
  return out;
}

std::optional<std::string> autocorrect_word(const Prefs& prefs, std::string_view typed) {
  std::string key = lower_ascii(typed);
  for (const auto& [from, to] : prefs.autocorrect_list) {
    // The list is searched in order and the first entry that matches decides, even if a later one
    // has the same key.
    if (lower_ascii(from) != key) continue;
    std::size_t i = 0;
    char32_t c = typed.empty() ? 0 : utf8::decode(typed, i);
    // A letter counts as capital when lower-casing changes it. With `teh` mapped to `the`, typed
    // `Teh` matches on its lower-case key and returns `The`, while `teh` returns the entry as
    // stored.
    bool capital = !typed.empty() && to_lower_full(utf8::encode(c)) != utf8::encode(c);
    if (!capital || to.empty()) return to;
    std::size_t j = 0;
    char32_t head = utf8::decode(to, j);
    return capitalize_first_letter(head, std::string_view(to).substr(j));
  }
  return std::nullopt;
}

bool active_layer_takes_items(const doc::Document& doc, std::uint64_t active_layer) {
  for (const doc::Layer& layer : doc.layers)
    if (layer.id.value == active_layer) return layer.visible && !layer.locked;
  // An id that names no layer is let through; create_thread_frame, which needs the layer itself,
  // refuses that case on its own.
  return true;
}

Result<void, CommandError> check_active_layer_takes_items(const doc::Document& doc, std::uint64_t active_layer,
                                                          std::string_view command) {
  if (active_layer_takes_items(doc, active_layer)) return {};
  return fail(CommandError::invalid_params(std::string(command), "the active layer is locked or hidden"));
}

Result<ItemId, CommandError> create_thread_frame(doc::Document& doc, std::uint64_t active_layer,
                                                 const std::optional<Box>& rect, doc::SpreadRef spread) {
  if (!rect) return fail(CommandError::invalid_params("text.thread", "give two of from, to and rect"));
  const doc::Layer* layer = nullptr;
  for (const auto& l : doc.layers)
    if (l.id.value == active_layer) layer = &l;
  if (!layer || !active_layer_takes_items(doc, active_layer))
    return fail(CommandError::invalid_params("text.thread", "the active layer is locked or hidden"));
  doc::ParaFormat format;
  // Set here so that the empty story begins in the document's default paragraph style.
  format.style = doc.styles->default_paragraph;
  auto made = doc::create_text_frame_with_story(doc, spread, Point{rect->x0, rect->y0}, Point{rect->x1, rect->y1},
                                                layer->id, std::string(), format);
  if (!made) return fail(command_error_from_doc_error(made.error()));
  return made->first;
}

}  // namespace qw::engine
