#pragma once
// An engine over the object group and the groups of drawn objects (QR
// codes, captions, anchored objects, math), with the live-caption hook.
#include "object_test_support.hpp"
#include "qw/commands/object/math_commands.hpp"
#include "qw/commands/object/special_commands.hpp"

namespace qw::commands::testing {

inline std::shared_ptr<const engine::EngineContext> special_context() {
  static const auto context = [] {
    static const engine::GroupBuilder groups[] = {object_commands, caption_commands, math_commands,
                                                  qr_code_commands, anchored_commands};
    auto c = std::make_shared<engine::EngineContext>();
    c->table = std::make_shared<const engine::CommandTable>(engine::build_command_table(groups));
    c->hooks.refresh_live_captions = refresh_live_captions;
    return c;
  }();
  return context;
}

inline ItemId id_of(const std::string& result, std::string_view key = "id") {
  auto v = json::parse(result);
  if (!v) return ItemId();
  return ItemId((*v)[key].get_u64().value_or(0));
}

}  // namespace qw::commands::testing
