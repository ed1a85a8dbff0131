// Input-method composition: provisional text typed at the caret inside a
// live interaction, replaced by the next composition and gone before any
// state-changing command (the final "text.insert" among them) runs.
#include "qw/commands/text/text_commands.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"

namespace qw::commands {

CommandResult cmd_text_compose(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "text.compose";
  const std::string text = engine::read_text_param_normalized(params, "text");
  engine::abort_pending_interaction(engine);
  if (text.empty()) return json::Value(nullptr);
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::invalid_params_error(kId, "no document open"));
  if (!slot->selection.text) return fail(engine::invalid_params_error(kId, "no text insertion point"));

  // The final typing still takes the pending format the insert would drop.
  const std::optional<engine::TypingFormat> typing = engine.caret_format;
  if (auto begun = engine::begin_interaction(engine, "Type"); !begun) return fail(begun.error());
  auto typed = engine::update_interaction(engine, "text.insert", json::Value::object({{"text", text}, {"raw", true}}));
  engine.caret_format = typing;
  if (!typed) {
    engine::cancel_interaction(engine);
    return fail(typed.error());
  }
  engine::DocumentSlot& now = *engine::active_slot(engine);
  engine.pending_composition = engine::PendingComposition{now.uid, text.size()};
  const std::size_t focus = now.selection.text ? now.selection.text->focus : 0;
  return json::Value::object({{"range", json::Value::array({focus - std::min(focus, text.size()), focus})}});
}

}  // namespace qw::commands
