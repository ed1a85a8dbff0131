/*
 * Updates linked files, putting up a dialog first when text edited in the layout would be
 * replaced. update_link lists the links and, if a matching one is both edited and modified, stores
 * a dialog with the target and the file names and runs nothing yet. Otherwise it goes straight to
 * run_links_update, which issues the command.
 */
#include "qw/desktop/shell/link_updates.hpp"

#include <string>

#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop {

namespace {

// The names of the linked text files among the target's links whose edits
// in the layout an update would replace.
std::string files_losing_edits(AppState& state, const json::Value& target) {
  engine::CommandResult listed = engine::execute_command(state.engine, "links.list", json::Value::empty_object());
  if (!listed || !listed->is_array()) return {};
  const json::Value* story = target.is_object() ? target.find("story") : nullptr;
  const json::Value* asset = target.is_object() ? target.find("asset") : nullptr;
  const std::optional<double> story_id = story ? story->get_f64() : std::nullopt;
  // A graphic never carries edits made in the layout.
  if (!story_id && asset && asset->get_f64()) return {};
  std::string files;
  for (const json::Value& entry : *listed->as_array()) {
    if (!entry.is_object()) continue;
    // With no story id in the target every entry passes here, so the names can come from all
    // links; with one, an entry without a story number is skipped.
    if (story_id && entry["story"].get_f64() != story_id) continue;
    if (entry["edited"] != json::Value(true) || entry["status"] != json::Value("modified")) continue;
    const std::optional<std::string_view> name = entry["name"].get_string();
    if (!name) continue;
    if (!files.empty()) files += ", ";
    files += *name;
  }
  return files;
}

}  // namespace

CommandOutcome update_link(AppState& state, const json::Value& target) {
  std::string files = files_losing_edits(state, target);
  if (files.empty()) return run_links_update(state, target.is_object() ? target : json::Value::empty_object());
  state.dialog =
      new_dialog(state, "updateLink", json::Value::object({{"target", target}, {"files", std::move(files)}}));
  return json::Value();
}

CommandOutcome run_links_update(AppState& state, json::Value params) {
  CommandOutcome outcome = run_command_from_gui(state, "links.update", std::move(params));
  // A warning leaves the outcome a success: the first one is copied to last_command_error and the
  // outcome is returned unchanged.
  if (outcome && outcome->is_object())
    if (const json::Array* warnings = (*outcome)["warnings"].as_array(); warnings && !warnings->empty())
      if (const std::string* first = warnings->front().as_string()) state.last_command_error = *first;
  return outcome;
}

}  // namespace qw::desktop
