#pragma once
// One input of the script fuzz target: the bytes as a command script. It
// is parsed, its references resolved against fixed results, and run as
// "script.run" on an engine whose commands touch nothing but the document
// (a rename, an echo, a refusal and the script command itself), so a run
// reaches the step loop, the references between steps and the single undo
// step without reading or writing any file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine::test {

inline CommandResult fuzz_rename(Engine& e, const engine::DeclaredView& p) {
  auto slot = get_active_document_slot(e);
  if (!slot) return fail(slot.error());
  doc::Document d = clone_document_snapshot(*(*slot)->document);
  d.title = std::string(p.text("title").value_or("renamed"));
  SelectionState selection = (*slot)->selection;
  commit_document(e, **slot, std::move(d), selection);
  return json::Value::object({{"title", (*slot)->document->title}, {"ids", json::Value::array({1, 2})}});
}

inline CommandResult fuzz_echo(Engine&, const engine::DeclaredView& p) { return p.call(); }

inline CommandResult fuzz_refuse(Engine&, const engine::DeclaredView&) { return fail(CommandError::message("refused")); }

inline const CommandTable& fuzz_script_table() {
  static const CommandTable table({
      {std::nullopt, "doc.rename", "Rename", {}, "{title}", require_document, fuzz_rename, true, true},
      {std::nullopt, "doc.echo", "Echo", {}, "{}", always_available, fuzz_echo, false, false},
      {std::nullopt, "doc.refuse", "Refuse", {}, "{}", always_available, fuzz_refuse, false, false},
      {std::nullopt, "script.run", "Run Script", {}, "{text}", always_available, cmd_script_run, true, true},
  });
  return table;
}

inline void fuzz_script_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto script = parse_script_steps(text);
  if (!script) return;
  const std::vector<json::Value> results = {
      json::Value::object({{"id", 12}, {"ids", json::Value::array({7, 8})}, {"name", "Box"}}),
      json::Value::array({json::Value::object({{"story", 3}}), 2.5, "text"}),
  };
  for (const ScriptStep& step : *script) (void)resolve_script_references(step.params, results);
  if (!utf8::is_valid(text)) return;
  Engine engine = create_engine(fuzz_script_table());
  add_document_slot(engine, make_document_slot(doc::new_document({}), {}));
  const auto before = engine.slots[0].undo_list.size();
  auto ran = execute_command(engine, "script.run", json::Value::object({{"text", std::string(text)}}));
  // All of a script's edits are one undo step, or none when a step fails.
  if (engine.slots[0].undo_list.size() > before + 1 || (!ran && engine.slots[0].undo_list.size() != before)) std::abort();
}

}  // namespace qw::engine::test
