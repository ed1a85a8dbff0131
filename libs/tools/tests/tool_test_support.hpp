/*
 * Lets a test drive tools in two ways. It can send events and commands through the engine with
 * pointer() and run(), which give errors back as text, or call a tool directly with ctx() and ev()
 * and compare what outcome_text makes of the answer. Both work on the active document slot that
 * the Fixture constructor sets up, and on its view settings.
 */
#pragma once
// An engine with the canvas tools and one open document, and helpers that
// turn tool outcomes into text that the tests compare.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cctype>
#include <string>
#include <string_view>

#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/tools/tools.hpp"

namespace qw::tools::testing {

using engine::PointerEvent;
using engine::PointerPhase;
using engine::ToolAction;
using engine::ToolKey;
using engine::ToolOutcome;

// Takes the value without a check, so the text must be valid JSON.
inline json::Value parse(std::string_view text) { return json::parse(text).value(); }

// Compact JSON with whole numbers written without ".0".
inline std::string compact(const json::Value& v) {
  std::string s = json::to_compact(v).value();
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Drops ".0" only between a digit and the end of a number: "[10.0,14.05]" becomes
    // "[10,14.05]", since a 5 follows the zero in the second. The cast keeps isdigit defined for
    // bytes above 127.
    if (s[i] == '.' && i + 1 < s.size() && s[i + 1] == '0' && i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])) &&
        (i + 2 == s.size() || s[i + 2] == ',' || s[i + 2] == ']' || s[i + 2] == '}')) {
      // Skips the zero; the loop's own step then moves past it.
      ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// One action as "Begin(Move)", "Update(frame.create {...})", "Finish", ...
inline std::string action_text(const ToolAction& a) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // The branches must be resolved at compile time, because each reads fields that other
        // alternatives may lack. Whatever is not named ends in the last branch as a view change.
        if constexpr (std::is_same_v<T, ToolAction::BeginInteraction>) return "Begin(" + v.label + ")";
        else if constexpr (std::is_same_v<T, ToolAction::UpdateInteraction>)
          return "Update(" + v.command + " " + compact(v.params) + ")";
        else if constexpr (std::is_same_v<T, ToolAction::FinishInteraction>) return "Finish";
        else if constexpr (std::is_same_v<T, ToolAction::CancelInteraction>) return "Cancel";
        else if constexpr (std::is_same_v<T, ToolAction::RunCommand>)
          return "Run(" + v.command + " " + compact(v.params) + ")";
        else if constexpr (std::is_same_v<T, ToolAction::OpenDialog>)
          return "Dialog(" + v.dialog + " " + compact(v.params) + ")";
        else if constexpr (std::is_same_v<T, ToolAction::ActivateTool>) return "Activate(" + v.tool + ")";
        else return "View(" + compact(v.params) + ")";
      },
      a.action);
}

// An outcome without actions gives the empty string; several are joined as "Begin(Move); Finish".
inline std::string outcome_text(const ToolOutcome& out) {
  std::string s;
  for (const ToolAction& a : out) s += (s.empty() ? "" : "; ") + action_text(a);
  return s;
}

// The coordinates are canvas points, so a test that calls a tool directly converts with
// Fixture::canvas first.
inline PointerEvent ev(PointerPhase phase, double x, double y, engine::Mods mods = {}, std::uint8_t clicks = 1) {
  return PointerEvent{x, y, clicks, phase, mods};
}
inline engine::Mods shift() { return {true, false, false, false, false}; }
inline engine::Mods alt() { return {false, true, false, false, false}; }

struct Fixture {
  engine::Engine engine = make_engine();
  // Read at each call of ctx() and pointer(), so a test may change snapping or zoom between steps.
  engine::ViewSettings view;

  explicit Fixture(std::uint64_t pages = 1, bool facing = false) {
    doc::NewDocumentOptions options;
    options.pages = pages;
    options.facing_pages = facing;
    engine::add_document_slot(engine, engine::make_document_slot(doc::new_document(options), std::nullopt));
    // The slot just added is the last one. It must be active before the next line, since slot()
    // and doc() go through the active slot.
    engine::activate_document_slot(engine, engine.slots.size() - 1);
    slot().active_layer = doc().layers.front().id.value;
    // Off unless a test turns it on: outcomes then show the raw geometry.
    view.snap = engine::SnapSwitches{false, false, false, false, false, false, false, false};
  }
  engine::DocumentSlot& slot() { return *engine::active_slot(engine); }
  // Refers to the document the slot holds now; after slot().document is replaced, call it again
  // instead of keeping the reference.
  const doc::Document& doc() { return *slot().document; }
  engine::ToolContext ctx() { return *engine::make_tool_context(engine, view); }
  std::string run(std::string_view id, std::string_view params) {
    auto r = engine::execute_command(engine, id, parse(params));
    // A failed command does not stop the test: its message comes back in place of the result and
    // shows up in the comparison.
    if (!r) return r.error().display();
    return compact(*r);
  }
  // The canvas point of a point on the first spread.
  Point canvas(double x, double y) { return spread_transform(ctx().layout, SpreadRef::doc(0)).apply({x, y}); }
  // Sends pointer events through the engine; the first error as text.
  std::string pointer(PointerPhase phase, double x, double y, engine::Mods mods = {}, std::uint8_t clicks = 1) {
    Point c = canvas(x, y);
    auto r = engine::handle_tool_pointer_event(engine, ev(phase, c.x, c.y, mods, clicks), view);
    return r ? "" : r.error().display();
  }
};

}  // namespace qw::tools::testing
