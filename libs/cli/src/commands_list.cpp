// commands [FILTER] and describe COMMAND: the command table as JSON records,
// described against a fresh engine with no document open.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unicode/unistr.h>

#include "engines.hpp"
#include "qw/cli/cli.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/describe.hpp"

namespace qw::cli {
namespace {

// The engine lives only for this call; what goes back is JSON, in the order of the listings.
json::Array command_records() {
  engine::Engine engine = new_engine();
  json::Array records;
  for (const engine::CommandListing& d : engine::describe_all_commands(engine, command_rows().rows()))
    records.push_back(engine::command_description_to_json(d));
  return records;
}

// Lowers beyond ASCII, by the rules of ICU's default locale. The length in bytes may change, so
// positions in the result don't fit the original text.
std::string unicode_lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

std::string pretty_or_empty(const json::Value& value) {
  auto text = json::to_pretty(value);
  return (text ? *text : std::string()) + "\n";
}


}  // namespace

Outcome list_commands(Console& console, Args args) {
  std::optional<std::string> filter;
  if (!args.empty()) filter = unicode_lower(args[0]);
  json::Array kept;
  for (json::Value& record : command_records()) {
    if (filter) {
      // The filter is sought in the whole compact record, keys included, so `label` keeps every
      // record with such a key. A record that can't be written as text is dropped, but only when
      // there is a filter.
      auto text = json::to_compact(record);
      if (!text || unicode_lower(*text).find(*filter) == std::string::npos) continue;
    }
    kept.push_back(std::move(record));
  }
  write_out(console, pretty_or_empty(json::Value(std::move(kept))));
  return {};
}

Outcome describe_command(Console& console, Args args) {
  if (args.empty()) return fail(std::string("usage: omlayout-cli describe COMMAND"));
  const std::string& wanted = args[0];
  json::Array records = command_records();
  for (const json::Value& record : records) {
    // A record without a string id gives an empty optional, which equals no wanted name, not even
    // an empty one.
    if (record["id"].get_string() != std::optional<std::string_view>(wanted)) continue;
    json::Value copy = record;
    // These two would tell only of the fresh engine; `commands` keeps them.
    copy.as_object()->erase("enabled");
    copy.as_object()->erase("disabled_reason");
    write_out(console, pretty_or_empty(copy));
    return {};
  }
  // These views point into `records`, which has to outlive the message joined from them.
  std::vector<std::string_view> similar;
  for (const json::Value& record : records)
    if (auto id = record["id"].get_string(); id && engine::similar_command_id(*id, wanted)) similar.push_back(*id);
  return fail(fmt::format("no command `{}`{}", wanted,
                          similar.empty() ? std::string() : fmt::format(" (similar: {})", fmt::join(similar, ", "))));
}

}  // namespace qw::cli
