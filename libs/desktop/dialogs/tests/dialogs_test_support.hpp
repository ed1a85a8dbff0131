#pragma once
// Dialogs without a window: an interface state around the real engine (or
// a table of stand-in commands) that records every command the interface
// ran, with the dialog registry installed.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/engine/table.hpp"
#include "qw/tools/tools.hpp"

namespace qw::json {
inline void PrintTo(const Value& v, std::ostream* os) { *os << to_compact(v).value_or("?"); }
}  // namespace qw::json

namespace qw::desktop::testing {

inline json::Value parse(std::string_view text) { return json::parse(text).value(); }

// JSON values equal with numbers compared by value (612 and 612.0 alike).
inline bool same_json(const json::Value& a, const json::Value& b) {
  if (a.is_number() && b.is_number()) return a.get_f64() == b.get_f64();
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_json(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const json::Member& m : *a.as_object())
      if (const json::Value* other = b.find(m.key); !other || !same_json(m.value, *other)) return false;
    return true;
  }
  return a == b;
}
#define EXPECT_SAME_JSON(a, b) \
  EXPECT_TRUE(::qw::desktop::testing::same_json((a), (b))) \
      << ::qw::json::to_compact(a).value_or("?") << " vs " << ::qw::json::to_compact(b).value_or("?")

inline AppState recording(AppState state) {
  install_dialogs(state);
  state.command_record.emplace();
  return state;
}

// The real engine; with `pages` a document of that many pages is open.
inline AppState engine_state(std::optional<std::uint64_t> pages = std::nullopt) {
  AppState state = new_app_state(tools::make_engine(), {});
  if (pages) {
    doc::NewDocumentOptions o;
    o.pages = *pages;
    std::size_t index = engine::add_document_slot(state.engine,
                                                  engine::make_document_slot(doc::new_document(o), std::nullopt));
    engine::activate_document_slot(state.engine, index);
  }
  return recording(std::move(state));
}

// An engine whose only commands are `rows` (kept alive by the caller).
inline AppState stub_state(const std::vector<engine::CommandDescriptor>& rows) {
  return recording(new_app_state(engine::create_engine(engine::CommandTable(rows)), {}));
}

inline std::optional<std::string> always(const engine::Engine&) { return std::nullopt; }
inline engine::CommandResult echo(engine::Engine&, const json::Value& params) { return params; }

// The ids and parameters of the commands run, in order.
inline std::vector<std::pair<std::string, json::Value>> calls(const AppState& state) {
  std::vector<std::pair<std::string, json::Value>> out;
  for (const CommandCallRecord& r : *state.command_record) out.emplace_back(r.id, r.params);
  return out;
}

}  // namespace qw::desktop::testing
