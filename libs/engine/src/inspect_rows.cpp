#include "qw/engine/inspect_rows.hpp"

#include <cmath>

#include <fmt/format.h>

#include "qw/base/json_codec.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/text_utils.hpp"

namespace qw::engine {
namespace {

json::Value number_or_null(double x) { return std::isfinite(x) ? json::Value(x) : json::Value(); }

json::Value parent_label(const doc::Spread& parent) {
  if (!parent.parent) return json::Value();
  return json::Value(fmt::format("{}-{}", parent.parent->prefix, parent.parent->name));
}

}  // namespace

std::vector<json::Value> page_rows(const doc::Document& doc, const doc::Spread& spread, std::size_t first_index) {
  std::vector<json::Value> out;
  out.reserve(spread.pages.size());
  for (std::size_t i = 0; i < spread.pages.size(); ++i) {
    const doc::Page& page = spread.pages[i];
    std::size_t index = first_index + i;
    json::Value parent;
    if (page.parent) {
      auto it = std::find_if(doc.parents.begin(), doc.parents.end(),
                             [&](const doc::SpreadHandle& p) { return p->id == *page.parent; });
      if (it != doc.parents.end()) parent = parent_label(**it);
    }
    const doc::Margins& m = page.margins;
    out.push_back(json::Value::object({
        {"bounds", json::Value::array({number_or_null(page.x), 0.0, number_or_null(page.x + page.width),
                                       number_or_null(page.height)})},
        {"columns", page.columns.count},
        {"index", index},
        {"margins", json::Value::object({{"bottom", number_or_null(m.bottom)},
                                         {"inside", number_or_null(m.inside)},
                                         {"outside", number_or_null(m.outside)},
                                         {"top", number_or_null(m.top)}})},
        {"name", doc::format_page_number(doc, index)},
        {"parent", std::move(parent)},
        {"side", json::to_value(page.side)},
    }));
  }
  return out;
}

std::vector<json::Value> parent_spread_rows(const doc::Document& doc) {
  std::vector<json::Value> out;
  out.reserve(doc.parents.size());
  for (const doc::SpreadHandle& p : doc.parents)
    out.push_back(json::Value::object({{"id", p->id}, {"items", p->items.size()}, {"label", parent_label(*p)}}));
  return out;
}

std::vector<json::Value> story_rows(const doc::Document& doc) {
  std::vector<json::Value> out;
  out.reserve(doc.stories.size());
  for (const auto& [id, ref] : doc.stories) {
    const doc::Story& story = *ref;
    compose::ComposedStory composed = compose::compose_story(doc, id, compose::ComposeOptions{});
    std::size_t lines = 0;
    for (const compose::ComposedFrame& f : composed.frames) lines += f.lines.size();
    json::Array frames;
    for (std::uint64_t f : story.frames) frames.emplace_back(f);
    out.push_back(json::Value::object({
        {"frames", json::Value(std::move(frames))},
        {"id", id.value},
        {"length", story.text.size()},
        {"lines", lines},
        {"overset", composed.overset.has_value()},
        {"paragraphs", story.paras.size()},
        {"preview", first_chars(story.text, 80)},
    }));
  }
  return out;
}

std::vector<json::Value> document_rows(const Engine& engine) {
  std::vector<json::Value> out;
  out.reserve(engine.slots.size());
  for (std::size_t i = 0; i < engine.slots.size(); ++i) {
    const DocumentSlot& slot = engine.slots[i];
    out.push_back(json::Value::object({{"active", engine.active == i},
                                       {"dirty", slot.modified()},
                                       {"index", i},
                                       {"title", get_document_display_name(slot)}}));
  }
  return out;
}

}  // namespace qw::engine
