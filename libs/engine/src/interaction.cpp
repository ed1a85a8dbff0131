#include "qw/engine/interaction.hpp"

#include <algorithm>

#include "qw/engine/execute.hpp"

namespace qw::engine {
namespace {

ToolContext make_context(const Engine& engine, const DocumentSlot& slot, const ViewSettings& view) {
  ToolContext ctx;
  ctx.document = slot.document;
  ctx.selection = slot.selection;
  ctx.composition_cache = engine.composition_cache;
  ctx.view = view;
  ctx.view.zoom = std::max(ctx.view.zoom, 0.000001);
  ctx.active_layer = slot.active_layer;
  return ctx;
}

}  // namespace

Result<void, CommandError> begin_interaction(Engine& engine, std::string label) {
  abort_pending_interaction(engine);
  DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  slot->interaction = InteractionSnapshot{std::move(label), slot->document, slot->selection, std::nullopt};
  return {};
}

CommandResult update_interaction(Engine& engine, std::string_view id, const json::Value& params) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (!slot->interaction) return fail(CommandError::message("no interaction"));
  slot->document = slot->interaction->document;
  slot->selection = slot->interaction->selection;
  CommandResult result = execute_command(engine, id, params);
  if (DocumentSlot* now = active_slot(engine); now && now->interaction)
    now->interaction->last_update = CommandCall{std::string(id), params};
  if (!result) return result;
  if (!engine.journal.empty()) engine.journal.pop_back();
  return result;
}

Result<void, CommandError> finish_interaction(Engine& engine) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (!slot->interaction) return {};
  InteractionSnapshot snap = std::move(*slot->interaction);
  slot->interaction.reset();
  if (snap.document.get() != slot->document.get())
    push_undo_entry(*slot, UndoEntry{snap.label, snap.document, snap.selection});
  if (snap.last_update) engine.journal.push_back(std::move(*snap.last_update));
  engine.transform_in_interaction = false;
  return {};
}

void cancel_interaction(Engine& engine) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !slot->interaction) return;
  InteractionSnapshot snap = std::move(*slot->interaction);
  slot->interaction.reset();
  slot->document = std::move(snap.document);
  slot->selection = std::move(snap.selection);
  slot->generation = saturating_add(slot->generation, 1);
  if (engine.transform_in_interaction) {
    if (!engine.transform_history.empty()) engine.transform_history.pop_back();
    engine.transform_in_interaction = false;
  }
}

std::optional<CompositionRange> get_composition_range(const Engine& engine) {
  if (!engine.pending_composition) return std::nullopt;
  const DocumentSlot* slot = active_slot(engine);
  if (!slot || slot->uid != engine.pending_composition->uid || !slot->selection.text) return std::nullopt;
  const TextCaret& caret = *slot->selection.text;
  std::size_t n = engine.pending_composition->length;
  if (caret.focus < n) return std::nullopt;
  return CompositionRange{caret.story, caret.cell, caret.focus - n, caret.focus};
}

Tool* active_tool(Engine& engine) { return engine.tool.get(); }

void activate_tool(Engine& engine, std::string_view tool_id) {
  if (engine.tool && engine.tool->id() == tool_id) return;
  abort_pending_interaction(engine);
  engine.tool = engine.hooks().make_tool ? engine.hooks().make_tool(tool_id) : nullptr;
  if (tool_id == "type") return;
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !slot->selection.text) return;
  TextCaret caret = *slot->selection.text;
  slot->selection.text.reset();
  std::optional<std::uint64_t> frame;
  if (caret.frame) {
    frame = caret.frame->value;
  } else {
    auto it = slot->document->stories.find(caret.story);
    if (it == slot->document->stories.end() || it->second->frames.empty()) return;
    frame = it->second->frames.front();
  }
  slot->selection.items = {*frame};
  slot->selection.cells.reset();
}

Result<void, CommandError> apply_tool_outcome(Engine& engine, std::vector<ToolAction> actions) {
  for (auto& a : actions) {
    if (auto* begin = std::get_if<ToolAction::Begin>(&a.action)) {
      if (auto r = begin_interaction(engine, std::move(begin->label)); !r) return r;
    } else if (auto* update = std::get_if<ToolAction::Update>(&a.action)) {
      if (auto r = update_interaction(engine, update->id, update->params); !r) return fail(r.error());
    } else if (std::holds_alternative<ToolAction::Finish>(a.action)) {
      if (auto r = finish_interaction(engine); !r) return r;
    } else if (std::holds_alternative<ToolAction::Cancel>(a.action)) {
      cancel_interaction(engine);
    } else if (auto* exec = std::get_if<ToolAction::Execute>(&a.action)) {
      if (auto r = execute_command(engine, exec->id, exec->params); !r) return fail(r.error());
    } else if (auto* req = std::get_if<ToolAction::RequestWithText>(&a.action)) {
      engine.interface_requests.push_back(json::Value::object({{"request", req->request}, {"text", req->text}}));
    } else if (auto* act = std::get_if<ToolAction::ActivateTool>(&a.action)) {
      activate_tool(engine, act->tool_id);
    } else if (auto* plain = std::get_if<ToolAction::Request>(&a.action)) {
      engine.interface_requests.push_back(plain->request);
    }
  }
  return {};
}

Result<void, CommandError> handle_tool_pointer_event(Engine& engine, const PointerEvent& ev, const ViewSettings& view) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !engine.tool) return apply_tool_outcome(engine, {});
  auto actions = engine.tool->pointer_event(make_context(engine, *slot, view), ev);
  return apply_tool_outcome(engine, actions ? std::move(*actions) : std::vector<ToolAction>{});
}

Result<bool, CommandError> handle_tool_key_event(Engine& engine, std::uint32_t code, std::uint32_t modifiers,
                                                 const ViewSettings& view) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !engine.tool) return false;
  auto actions = engine.tool->key(make_context(engine, *slot, view), code, modifiers);
  bool any = actions && !actions->empty();
  if (auto r = apply_tool_outcome(engine, actions ? std::move(*actions) : std::vector<ToolAction>{}); !r)
    return fail(r.error());
  return any;
}

std::uint32_t query_tool_cursor(Engine& engine, std::uint32_t buttons_and_modifiers, const ViewSettings& view,
                                double x, double y) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !engine.tool) return 0;
  return engine.tool->cursor(make_context(engine, *slot, view), buttons_and_modifiers, x, y);
}

json::Value query_tool_overlay(Engine& engine, const ViewSettings& view) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !engine.tool) return json::Value::empty_array();
  return engine.tool->overlay(make_context(engine, *slot, view));
}

bool check_tool_captures_keyboard(Engine& engine) {
  DocumentSlot* slot = active_slot(engine);
  if (!slot || !engine.tool) return false;
  return engine.tool->captures_keyboard(make_context(engine, *slot, ViewSettings{}));
}

}  // namespace qw::engine
