#pragma once
// Lists that clients and handlers build once each: the description of
// every command with its current availability, the gaps between
// neighbouring items, and small per-command list builders.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/queries_records.hpp"

namespace qw::engine {

// One command as the menus and the command search list it: its row's
// texts and whether its availability check lets it run now.
struct CommandListing {
  std::string id;
  std::string label;
  std::vector<std::string> menu_path;
  std::optional<std::string> shortcut;
  std::string params_doc;
  bool available = false;
  std::optional<std::string> reason;  // the check's refusal when not available
  // The declared parameters as a JSON schema (declared_params_schema).
  std::optional<json::Value> schema;
  // The rules between its values, in their words.
  std::vector<std::string> rules;
};
// The row's listing, its check run on the engine as it is.
CommandListing describe_command_entry(const CommandDescriptor& row, const Engine& engine);
// One per row in table order.
std::vector<CommandListing> describe_all_commands(const Engine& engine, std::span<const CommandDescriptor> rows);
// {disabled_reason?, enabled, id, label, menu, params, schema?, shortcut}
json::Value command_description_to_json(const CommandListing& d);

// ---- link rows ----

// The assets that items of the document place: graphic frames and media
// posters on the spreads and parent spreads (into groups) and among the
// items anchored in stories.
std::set<doc::AssetId> placed_asset_ids(const doc::Document& doc);
// The graphic frames showing the asset: the spreads in order, then the
// parent spreads, each item before its group children.
std::vector<std::uint64_t> asset_use_ids(const doc::Document& doc, doc::AssetId asset);
// {asset, name, path, pixels, status, uses} per placed asset in ascending
// id; `status` gives the link status of an asset.
std::vector<json::Value> link_rows(const doc::Document& doc, const AssetLinkStatus& status);

// ---- small list builders ----

// first..=last; empty when first > last.
std::vector<std::size_t> index_range(std::size_t first, std::size_t last);
// The offset of the first line feed, or the text's length.
std::size_t first_paragraph_end(std::string_view text);

}  // namespace qw::engine
