#include "qw/engine/checks.hpp"

#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"

namespace qw::engine {
namespace {

constexpr std::string_view kNoDocument = "no document open";

const json::Value* member(const json::Value& params, std::string_view key) { return params.find(key); }

}  // namespace

std::optional<std::string> require_document(const Engine& engine) {
  if (!active_slot(engine)) return std::string(kNoDocument);
  return std::nullopt;
}

std::optional<std::string> require_selection(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::string(kNoDocument);
  if (slot->selection.items.empty()) return std::string("nothing selected");
  return std::nullopt;
}

std::optional<std::string> require_text_target(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::string(kNoDocument);
  if (slot->selection.text) return std::nullopt;
  for (std::uint64_t id : slot->selection.items) {
    std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(*slot->document, ItemId{id});
    if (!loc) continue;
    const doc::Item* item = doc::item_at(*slot->document, *loc);
    if (item && item->content.text()) return std::nullopt;
  }
  return std::string("select text or a text frame");
}

std::optional<std::string> require_insertion_point(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::string(kNoDocument);
  if (!slot->selection.text) return std::string("no text insertion point");
  return std::nullopt;
}

std::optional<std::string> always_available(const Engine&) { return std::nullopt; }

Result<std::vector<std::uint64_t>, CommandError> resolve_target_ids(const Engine& engine, const json::Value& params) {
  std::vector<std::uint64_t> ids;
  if (const json::Value* list = member(params, "ids"); list && list->is_array()) {
    for (const auto& v : *list->as_array())
      if (const std::uint64_t* n = v.as_u64()) ids.push_back(*n);
    return ids;
  }
  if (const json::Value* one = member(params, "id"))
    if (const std::uint64_t* n = one->as_u64()) return std::vector<std::uint64_t>{*n};
  if (const DocumentSlot* slot = active_slot(engine)) return slot->selection.items;
  return fail(CommandError::no_active_document());
}

std::optional<std::vector<std::uint64_t>> selection_waiver_ids(const CommandDescriptor& row,
                                                               const json::Value& params) {
  std::vector<std::uint64_t> ids = explicit_target_ids(row, params);
  if (ids.empty()) return std::nullopt;
  return ids;
}

std::optional<Point> read_point_param(const json::Value& params, std::string_view key) {
  const json::Value* v = member(params, key);
  const json::Array* a = v ? v->as_array() : nullptr;
  if (!a || a->size() < 2 || !(*a)[0].is_number() || !(*a)[1].is_number()) return std::nullopt;
  return Point{*(*a)[0].get_f64(), *(*a)[1].get_f64()};
}

std::optional<Box> read_rect_param(const json::Value& params, std::string_view key) {
  const json::Value* v = member(params, key);
  const json::Array* a = v ? v->as_array() : nullptr;
  if (!a || a->size() < 4) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i)
    if (!(*a)[i].is_number()) return std::nullopt;
  return Box{*(*a)[0].get_f64(), *(*a)[1].get_f64(), *(*a)[2].get_f64(), *(*a)[3].get_f64()};
}

double read_number_param(const json::Value& params, std::string_view key, double fallback) {
  const json::Value* v = member(params, key);
  if (!v || !v->is_number()) return fallback;
  return *v->get_f64();
}

std::optional<std::string_view> get_json_str_field(const json::Value& params, std::string_view key) {
  const json::Value* v = member(params, key);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string_view(*v->as_string());
}

std::string read_text_param_normalized(const json::Value& params, std::string_view key) {
  std::optional<std::string_view> text = get_json_str_field(params, key);
  std::string out;
  if (!text) return out;
  out.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    char c = (*text)[i];
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Result<doc::SpreadRef, CommandError> read_spread_param(const json::Value& params, std::string_view command) {
  const json::Value* v = member(params, "spread");
  if (!v) return doc::SpreadRef::doc(0);
  if (const std::uint64_t* n = v->as_u64()) return doc::SpreadRef::doc(static_cast<std::size_t>(*n));
  if (v->is_number()) return fail(invalid_params_error(command, "`spread` must be a non-negative integer"));
  if (v->is_object()) {
    const json::Value* index = v->find("index");
    if (!index) return fail(invalid_params_error(command, "missing `spread.index`"));
    const std::uint64_t* n = index->as_u64();
    if (!n) return fail(invalid_params_error(command, "`spread.index` must be a non-negative integer"));
    const json::Value* kind = v->find("kind");
    const std::string* k = kind ? kind->as_string() : nullptr;
    if (k && *k == "doc") return doc::SpreadRef::doc(static_cast<std::size_t>(*n));
    if (k && *k == "parent") return doc::SpreadRef::parent(static_cast<std::size_t>(*n));
    return fail(invalid_params_error(command, "`spread.kind` must be `doc` or `parent`"));
  }
  return fail(invalid_params_error(command, "`spread` must be a non-negative integer or {kind: doc|parent, index}"));
}

json::Value clone_params_with_field(const json::Value& params, std::string_view key, json::Value value) {
  json::Value out = params.is_object() ? params : json::Value::empty_object();
  out.set(std::string(key), std::move(value));
  return out;
}

CommandError invalid_params_error(std::string_view command, std::string_view message) {
  return CommandError::invalid_params(std::string(command), std::string(message));
}

CommandError invalid_params_error_owned(std::string_view command, std::string message) {
  return CommandError::invalid_params(std::string(command), std::move(message));
}

}  // namespace qw::engine
