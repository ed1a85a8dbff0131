// What the layers panel shows and sends, apart from drawing.
#include <algorithm>

#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/layers/layers_panel.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/doc/pages.hpp"

namespace qw::desktop::layers {

namespace {

constexpr std::size_t kLabelChars = 24;

// A character of story text as the label shows it: control characters and
// the private-use markers of fields and anchors read as spaces.
char32_t label_char(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF) ? U' ' : c;
}

// The first words of the story, as many as fit in 24 characters joined by
// single spaces (the first word cut to 24 when longer), and "…" when the
// story holds more than that. Only the words the label needs are read, so
// a long story costs no more than a short one.
std::string text_frame_label(const doc::Document& document, const doc::TextFrame& frame, std::string_view language) {
  auto story = document.stories.find(frame.story);
  if (story == document.stories.end()) return std::string(translate_ui_text(language, "<text frame>"));
  std::u32string label, word;
  bool more = false;
  // Adds the word that just ended; false once the label is full.
  auto take_word = [&] {
    if (label.empty()) {
      label = std::move(word);
    } else if (label.size() + word.size() + 1 <= kLabelChars) {
      label += U' ';
      label += word;
    } else {
      more = true;
      return false;
    }
    word.clear();
    return true;
  };
  // Read from the start, piece by piece (no character lies across two),
  // until the label is full: a book's text is not read whole for it.
  story->second->text.for_each_piece([&](std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !more) {
      const char32_t c = label_char(utf8::decode(text, i));
      if (utf8::is_white_space(c)) {
        if (!word.empty() && !take_word()) break;
      } else if (label.empty() && word.size() == kLabelChars) {
        // The first word alone is longer than the label: cut.
        label = std::move(word);
        more = true;
      } else {
        word.push_back(c);
      }
    }
  });
  if (!more && !word.empty()) take_word();
  if (label.empty()) return std::string(translate_ui_text(language, "<text frame>"));
  std::string out = "<" + utf8::from_u32(label);
  if (more) out += "\u2026";
  return out + ">";
}

}  // namespace

std::string layer_item_label(const doc::Document& document, const doc::Item& item, std::string_view language) {
  if (!item.name.empty()) return item.name;
  if (const doc::TextFrame* frame = item.content.text()) return text_frame_label(document, *frame, language);
  if (const doc::Graphic* graphic = item.content.graphic()) {
    auto asset = document.assets.find(graphic->asset);
    if (asset != document.assets.end()) {
      const std::string_view name = utf8::trim_white_space(asset->second->name);
      if (!name.empty()) return "<" + std::string(name) + ">";
    }
  }
  return std::string(translate_ui_text(language, item_kind_label(item)));
}

std::string rename_start_text(const doc::Document& document, const doc::Item& item, std::string_view language) {
  if (!item.name.empty()) return item.name;
  std::string text = layer_item_label(document, item, language);
  const std::size_t first = text.find_first_not_of('<');
  text.erase(0, first == std::string::npos ? text.size() : first);
  while (!text.empty() && text.back() == '>') text.pop_back();
  return text;
}

std::vector<LayerCommand> layer_context_entries(const doc::Layer& layer, std::optional<std::uint64_t> active_layer) {
  const json::Value id(layer.id.value);
  std::vector<LayerCommand> out{
      {"Delete Layer", "layer.delete", json::Value::object({{"id", id}})},
      {"Move Selection Here", "object.setLayer", json::Value::object({{"layer", id}})},
      {{}, {}, {}},
  };
  if (active_layer && *active_layer != layer.id.value)
    out.push_back({"Merge into Active Layer", "layer.merge",
                   json::Value::object({{"ids", json::Value::array({json::Value(*active_layer), id})},
                                        {"into", json::Value(*active_layer)}})});
  static constexpr std::pair<std::string_view, std::string_view> kOthers[] = {
      {"Hide Others", "hide"}, {"Lock Others", "lock"}, {"Show All Layers", "show"}, {"Unlock All Layers", "unlock"}};
  for (const auto& [label, key] : kOthers) {
    json::Value params = json::Value::object({{"id", id}});
    params.set(std::string(key), json::Value(true));
    out.push_back({std::string(label), "layer.others", std::move(params)});
  }
  out.push_back({"Delete Unused Layers", "layer.deleteUnused", json::Value::empty_object()});
  return out;
}

std::optional<std::size_t> layers_panel_spread(const doc::Document& document, std::size_t page) {
  std::size_t total = 0;
  for (std::size_t s = 0; s < document.spreads.size(); ++s) {
    total += document.spreads[s]->pages.size();
    if (total > page) return s;
  }
  return std::nullopt;
}

std::vector<doc::ItemRef> layer_items_on_spread(const doc::Spread& spread, std::uint64_t layer) {
  std::vector<doc::ItemRef> out;
  for (auto it = spread.items.rbegin(); it != spread.items.rend(); ++it)
    if ((*it)->layer.value == layer) out.push_back(*it);
  return out;
}

std::string layers_footer_text(const AppState& state, const doc::Document& document, std::size_t page) {
  const std::string page_text =
      state.engine.prefs.absolute_page_numbers ? std::to_string(page + 1) : doc::format_page_number(document, page);
  const std::size_t n = document.layers.size();
  const std::string shown(tr(state, n == 1 ? "Page: {page}, 1 Layer" : "Page: {page}, {count} Layers"));
  return fill_placeholder(fill_placeholder(shown, "page", page_text), "count", std::to_string(n));
}

}  // namespace qw::desktop::layers
