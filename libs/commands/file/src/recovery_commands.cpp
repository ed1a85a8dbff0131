/*
 * Answers three commands on a recovery folder: listing it, saving into it and reopening from it.
 * Each handler first resolves the folder with the access it needs (read, write or both), returns
 * at once if that is refused, and then turns the engine's result into the JSON answer.
 */
#include "qw/commands/file/recovery_commands.hpp"

#include "qw/commands/file/file_helpers.hpp"
#include "qw/engine/recovery.hpp"
#include "qw/engine/result_rows.hpp"

namespace qw::commands {

engine::CommandResult cmd_file_recovery_list(engine::Engine& engine, const engine::DeclaredView& params) {
  auto dir = recovery_dir_param(engine, params, FolderAccess::kRead);
  if (!dir) return fail(dir.error());
  return engine::recovery_listing(*dir);
}

engine::CommandResult cmd_file_recovery_save(engine::Engine& engine, const engine::DeclaredView& params) {
  auto dir = recovery_dir_param(engine, params, FolderAccess::kWrite);
  if (!dir) return fail(dir.error());
  auto saved = engine::save_recovery_data(engine, *dir);
  if (!saved) return fail(saved.error());
  return json::Value::object({{"saved", *saved}});
}

engine::CommandResult cmd_file_recovery_open(engine::Engine& engine, const engine::DeclaredView& params) {
  auto dir = recovery_dir_param(engine, params, FolderAccess::kReadWrite);
  if (!dir) return fail(dir.error());
  // The fonts beside a reopened document's file load with it; their
  // warnings are not reported here.
  auto load_fonts = [](doc::Document& document, const std::string& path) {
    return load_document_fonts(document, path).handle;
  };
  // The engine fills this list while it opens the entries. It is moved into the answer only on
  // success; a failure returns before that and carries its error alone.
  std::vector<std::string> warnings;
  auto opened = engine::open_recovery_entries(engine, *dir, load_fonts, &warnings);
  if (!opened) return fail(opened.error());
  json::Array indices;
  for (std::size_t i : *opened) indices.emplace_back(i);
  json::Value answer = json::Value::object({{"opened", json::Value(std::move(indices))}});
  engine::add_answer_warnings(answer, std::move(warnings));
  return answer;
}

}  // namespace qw::commands
