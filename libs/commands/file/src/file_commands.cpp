// The rows of the file group of the command table.
#include "qw/commands/file/file_commands.hpp"

#include "qw/commands/file/recovery_commands.hpp"
#include "qw/engine/checks.hpp"

namespace qw::commands {
namespace {

const std::string_view kFileMenu[] = {"File"};
const std::string_view kFileNewMenu[] = {"File", "New"};
const std::string_view kHelpMenu[] = {"Help"};

}  // namespace

std::vector<engine::CommandDescriptor> file_commands() {
  using engine::always_available;
  using engine::require_document;
  return {
      {"Cmd+N", "file.new", "Document\u2026", kFileNewMenu,
       "{preset?: \"Letter\"|\"A4\"|\u2026, width?, height?, pages?, facingPages?, columns?, gutter?, margins?: "
       "number|{top,bottom,inside,outside}, bleed?, title?}",
       always_available, cmd_file_new, true, false},
      {std::nullopt, "file.newSample", "Sample Document", kHelpMenu, "{} \u2014 a multi-page magazine sample",
       always_available, cmd_file_new_sample, true, false},
      {std::nullopt, "file.presets", "Document Presets", {}, "{}", always_available, cmd_file_presets, false, false},
      {"Cmd+O", "file.open", "Open\u2026", kFileMenu,
       "{path} \u2014 .quirewright or .idml; the fonts in a `Document Fonts` folder beside it load first \u2192 "
       "{index, documentFonts: faces loaded, warnings: font files skipped (and, for .idml, package parts missing and "
       "frames left empty by a substitute face), "
       "missingFonts (.idml): the families text is set in that are not installed}",
       always_available, cmd_file_open, true, false},
      {std::nullopt, "file.openBytes", "Open Bytes", {},
       "{name, base64} \u2014 Omvex Rodove JSON or an IDML package", always_available, cmd_file_open_bytes, true,
       false},
      {"Cmd+S", "file.save", "Save", kFileMenu, "{path?}", require_document, cmd_file_save, true, false},
      {"Cmd+Shift+S", "file.saveAs", "Save As\u2026", kFileMenu, "{path}", require_document, cmd_file_save, true,
       false},
      {std::nullopt, "file.saveACopy", "Save a Copy\u2026", kFileMenu,
       "{path} \u2014 writes the document without changing which file it is or its unsaved state", require_document,
       cmd_file_save_acopy, true, false},
      {std::nullopt, "file.revert", "Revert", kFileMenu, "{} \u2014 back to the last saved version (not undoable)",
       check_revert_available, cmd_file_revert, true, false},
      {std::nullopt, "file.recovery.list", "Recovery Data", {},
       "{dir?} \u2192 [{uid, path, title, saved}] unsaved documents left by a crash (default: the session's recovery "
       "folder)",
       always_available, cmd_file_recovery_list, false, false},
      {std::nullopt, "file.recovery.save", "Save Recovery Data", {},
       "{dir?} \u2014 write every unsaved document to the recovery folder (the app does this on a timer)",
       always_available, cmd_file_recovery_save, true, false},
      {std::nullopt, "file.recovery.open", "Recover Documents", {},
       "{dir?} \u2014 reopen documents left in the recovery folder (unsaved)", always_available,
       cmd_file_recovery_open, true, false},
      {std::nullopt, "file.serialize", "Serialize", {}, "{} \u2192 {base64, bytes} the .quirewright file",
       require_document, cmd_file_serialize, false, false},
      {"Cmd+W", "file.close", "Close", kFileMenu, "{index?}", require_document, cmd_file_close, true, false},
      {std::nullopt, "file.activate", "Activate Document", {}, "{index}", require_document, cmd_file_activate, true,
       false},
  };
}

}  // namespace qw::commands
