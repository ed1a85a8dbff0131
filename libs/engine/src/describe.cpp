/*
 * Builds the listings that tell a client which commands exist and whether they can run now, and
 * the rows that tell it which assets a document uses. A command row becomes a CommandListing first
 * and JSON in a second step. The asset side rests on one depth-limited walk over item trees, which
 * collects ids that link_rows then joins with the document's assets. Two small helpers for index
 * ranges and paragraph ends close the code.
 */
#include "qw/engine/describe.hpp"

#include <fmt/format.h>

#include "qw/doc/pages.hpp"
#include "qw/engine/result_rows.hpp"

namespace qw::engine {

CommandListing describe_command_entry(const CommandDescriptor& row, const Engine& engine) {
  CommandListing d;
  d.id = row.id;
  d.label = row.label;
  for (std::string_view m : row.menu) d.menu_path.emplace_back(m);
  if (row.shortcut) d.shortcut = std::string(*row.shortcut);
  d.params_doc = row.params;
  if (row.declared) {
    d.schema = declared_params_schema(*row.declared);
    for (const ValueRule& rule : row.declared->rules) d.rules.emplace_back(rule.text);
  }
  // A row without a check is available at all times. Otherwise the check's refusal decides both
  // fields, so reason is set exactly when available is false.
  std::optional<std::string> refusal = row.check ? row.check(engine) : std::nullopt;
  d.available = !refusal;
  d.reason = std::move(refusal);
  return d;
}

std::vector<CommandListing> describe_all_commands(const Engine& engine, std::span<const CommandDescriptor> rows) {
  std::vector<CommandListing> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(describe_command_entry(row, engine));
  return out;
}

// The shortcut key is present even without a shortcut, as null, while disabled_reason, schema and
// rules are left out when there is nothing to say.
json::Value command_description_to_json(const CommandListing& d) {
  json::Array menu;
  for (const auto& m : d.menu_path) menu.emplace_back(m);
  json::Value v = json::Value::object({
      {"id", d.id},
      {"label", d.label},
      {"menu", json::Value(std::move(menu))},
      {"shortcut", d.shortcut ? json::Value(*d.shortcut) : json::Value()},
      {"params", d.params_doc},
      {"enabled", d.available},
  });
  if (d.reason) v.set("disabled_reason", *d.reason);
  if (d.schema) v.set("schema", *d.schema);
  if (!d.rules.empty()) {
    json::Array rules;
    for (const std::string& r : d.rules) rules.emplace_back(r);
    v.set("rules", json::Value(std::move(rules)));
  }
  return v;
}

namespace {

// Pre-order over an item tree, stopping below the deepest nesting a
// document may hold.
template <class F>
void walk_items(const doc::Item& item, int depth, const F& visit) {
  // Top items have depth 0, so an item at depth kMaxItemDepth is still visited and its children
  // are skipped without an error. The limit also bounds the recursion.
  if (depth > doc::kMaxItemDepth) return;
  visit(item);
  if (const auto* group = item.content.group())
    for (const doc::ItemRef& child : group->items) walk_items(*child, depth + 1, visit);
}

template <class F>
void walk_spread_items(const doc::Document& doc, const F& visit) {
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::ItemRef& item : spread->items) walk_items(*item, 0, visit);
}

}  // namespace

// Counts an asset as placed if a graphic shows it or a media item uses it as its poster, on
// spreads, on parents or in objects held by stories. The set keeps an asset used many times as one
// entry.
std::set<doc::AssetId> placed_asset_ids(const doc::Document& doc) {
  std::set<doc::AssetId> out;
  auto visit = [&](const doc::Item& item) {
    if (const doc::Graphic* g = item.content.graphic()) out.insert(g->asset);
    if (item.extras->media && item.extras->media->poster) out.insert(*item.extras->media->poster);
  };
  walk_spread_items(doc, visit);
  for (const auto& [id, story] : doc.stories)
    for (const auto& object : story->extras->objects) walk_items(object->item, 0, visit);
  return out;
}

std::vector<std::uint64_t> asset_use_ids(const doc::Document& doc, doc::AssetId asset) {
  std::vector<std::uint64_t> out;
  // Gathers only items whose graphic shows the asset, on spreads and parents. An asset placed just
  // as a poster or inside a story object therefore gives an empty list here.
  const auto collect_asset_uses = [&](const doc::Item& item) {
    if (const doc::Graphic* g = item.content.graphic(); g && g->asset == asset) out.push_back(item.id.value);
  };
  walk_spread_items(doc, collect_asset_uses);
  return out;
}

std::vector<json::Value> link_rows(const doc::Document& doc, const AssetLinkStatus& status) {
  std::set<doc::AssetId> placed = placed_asset_ids(doc);
  std::vector<json::Value> out;
  for (const auto& [id, ref] : doc.assets) {
    // Skipping comes before the status call, so status is asked only about assets in use.
    if (!placed.contains(id)) continue;
    const doc::Asset& asset = *ref;
    json::Value pixels;
    if (asset.pixels) pixels = json::Value::array({asset.pixels->first, asset.pixels->second});
    out.push_back(json::Value::object({
        {"asset", id},
        {"name", asset.name},
        {"path", asset.link ? json::Value(*asset.link) : json::Value()},
        {"pixels", std::move(pixels)},
        {"status", status(asset)},
        {"uses", json::Value(link_use_rows(doc, asset, asset_use_ids(doc, id)))},
    }));
  }
  return out;
}

// Both bounds are included: 2 and 4 give 2, 3, 4, and a first above last gives an empty list.
std::vector<std::size_t> index_range(std::size_t first, std::size_t last) {
  std::vector<std::size_t> out;
  for (std::size_t i = first; i <= last; ++i) {
    out.push_back(i);
    // With last at SIZE_MAX, ++i would wrap to 0 and the loop condition would hold forever.
    if (i == SIZE_MAX) break;
  }
  return out;
}

// The newline is not counted: "ab\ncd" gives 2, and a text without one is a single paragraph that
// ends at its size.
std::size_t first_paragraph_end(std::string_view text) {
  std::size_t at = text.find('\n');
  return at == std::string_view::npos ? text.size() : at;
}

}  // namespace qw::engine
