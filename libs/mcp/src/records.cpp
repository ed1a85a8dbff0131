#include "qw/mcp/records.hpp"

#include <fmt/format.h>

#include "qw/engine/describe.hpp"
#include "qw/engine/table.hpp"

namespace qw::mcp {

Result<Mods, std::string> read_mods(const json::Value& value) {
  Mods mods;
  bool* fields[] = {&mods.shift, &mods.alt, &mods.cmd, &mods.ctrl, &mods.space};
  static constexpr const char* kNames[] = {"shift", "alt", "cmd", "ctrl", "space"};
  if (const json::Object* object = value.as_object()) {
    for (std::size_t i = 0; i < 5; ++i) {
      const json::Value* member = object->find(kNames[i]);
      if (!member) continue;
      if (!member->is_bool())
        return fail(fmt::format("invalid type: {}, expected a boolean for `{}`", json::describe(*member), kNames[i]));
      *fields[i] = *member->get_bool();
    }
    return mods;
  }
  if (const json::Array* array = value.as_array()) {
    if (array->size() > 5) return fail(fmt::format("invalid length {}, expected at most 5 elements", array->size()));
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (!(*array)[i].is_bool())
        return fail(fmt::format("invalid type: {}, expected a boolean", json::describe((*array)[i])));
      *fields[i] = *(*array)[i].get_bool();
    }
    return mods;
  }
  return fail(fmt::format("invalid type: {}, expected struct Mods", json::describe(value)));
}

json::Value command_info_json(const engine::Engine& engine) {
  json::Array out;
  for (const engine::CommandDescription& d : engine::describe_all_commands(engine, engine.table().rows()))
    out.push_back(engine::command_description_to_json(d));
  return json::Value(std::move(out));
}

json::Value selection_json(const engine::SelectionState& selection) {
  json::Array items;
  for (std::uint64_t id : selection.items) items.emplace_back(id);
  json::Value out = json::Value::object({{"items", json::Value(std::move(items))}, {"content", selection.content}});
  if (!selection.anchors.empty()) {
    json::Array anchors;
    for (const engine::AnchorRef& a : selection.anchors) anchors.push_back(json::Value::array({a.item, a.subpath, a.anchor}));
    out.set("anchors", json::Value(std::move(anchors)));
  }
  if (selection.text) {
    const engine::TextCaret& t = *selection.text;
    json::Value text = json::Value::object({{"story", t.story.value}, {"anchor", t.anchor}, {"focus", t.focus}});
    if (t.frame) text.set("frame", t.frame->value);
    if (t.cell) text.set("cell", json::Value::object({{"table", t.cell->table}, {"row", t.cell->row}, {"col", t.cell->column}}));
    out.set("text", std::move(text));
  }
  if (selection.cells) {
    const engine::CellSelection& c = *selection.cells;
    out.set("cells", json::Value::object({{"story", c.story.value},
                                          {"table", c.table},
                                          {"range", json::Value::object({{"r0", c.r0}, {"c0", c.c0}, {"r1", c.r1}, {"c1", c.c1}})}}));
  }
  if (selection.key) out.set("key", *selection.key);
  if (selection.page) out.set("page", *selection.page);
  return out;
}

json::Value active_selection_json(const engine::Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return json::Value();
  return selection_json(slot->selection);
}

json::Value ui_requests_json(engine::Engine& engine) {
  json::Array out(std::make_move_iterator(engine.interface_requests.begin()),
                  std::make_move_iterator(engine.interface_requests.end()));
  engine.interface_requests.clear();
  return json::Value(std::move(out));
}

}  // namespace qw::mcp
