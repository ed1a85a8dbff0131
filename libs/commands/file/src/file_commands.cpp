// The rows of the file group of the command table.
#include "qw/commands/file/file_commands.hpp"

#include "qw/commands/file/recovery_commands.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/record_params.hpp"
#include "file_params.hpp"

namespace qw::commands {
namespace {

const std::string_view kFileMenu[] = {"File"};
const std::string_view kFileNewMenu[] = {"File", "New"};
const std::string_view kHelpMenu[] = {"Help"};

using namespace file_params;
constexpr double kSide = engine::kMaxPageSide;

// The page size is checked by the handler in its words; a page count or a
// column count past its range is brought into it, and one of 0 is one. The
// defaults are a new document's (`doc::NewDocumentOptions`), which New
// Document's dialog reads here for a field left blank; the page size left
// out is the preset's, so it declares none. The margins are a number for
// every side or a record of each, refused as the margins' reader words it.
const engine::ParamDecl kNewMembers[] = {
    {.name = "preset", .type = T::kString, .length = engine::kNameLength, .hint = "Letter or A4 or …"},
    {.name = "width", .type = T::kNumber, .minimum = 0.01, .maximum = kSide, .unit = "pt", .own_check = true},
    {.name = "height", .type = T::kNumber, .minimum = 0.01, .maximum = kSide, .unit = "pt", .own_check = true},
    {.name = "pages", .type = T::kInteger, .minimum = 1, .maximum = 9999, .fallback = "1",
     .clamp = engine::Clamp::kAbove, .special = 0, .special_words = "one page"},
    {.name = "facingPages", .type = T::kBool},
    {.name = "columns", .type = T::kInteger, .minimum = 1, .maximum = doc::kMaxColumns, .fallback = "1",
     .clamp = engine::Clamp::kAbove, .special = 0, .special_words = "one column"},
    {.name = "gutter", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .fallback = "12"},
    {.name = "primaryTextFrame", .type = T::kBool, .fallback = "false"},
    // A number for every side, or {top, bottom, inside, outside}.
    engine::margins_param("36"),
    {.name = "bleed", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .fallback = "0"},
    {.name = "title", .type = T::kString, .length = engine::kHeadingLength, .given_name = true},
    {.name = "language", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kLanguage,
     .hint = "text language of [Basic Paragraph]; German: 2006 Reform"},
};
const engine::ParamList kNew{kNewMembers};
const engine::ParamDecl kOpenBytesMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .length = engine::kNameLength},
    {.name = "base64", .type = T::kString, .required = true},
};
const engine::ParamList kOpenBytes{kOpenBytesMembers};
// The recovery folder; the session's own without it.
const engine::ParamDecl kRecoveryMembers[] = {{.name = "dir", .type = T::kString}};
const engine::ParamList kRecovery{kRecoveryMembers};
const engine::ParamDecl kIndexMembers[] = {kIndex};
const engine::ParamList kCloseIndex{kIndexMembers};
// Left out, the first document.
const engine::ParamDecl kActivateMembers[] = {
    {.name = "index", .type = T::kInteger, .minimum = 0, .fallback = "0"}};
const engine::ParamList kActivate{kActivateMembers};

}  // namespace

std::vector<engine::CommandDescriptor> file_commands() {
  using engine::always_available;
  using engine::require_document;
  return {
      {"Cmd+N", "file.new", "Document\u2026", kFileNewMenu,
       "{preset?: \"Letter\"|\"A4\"|\u2026, width?, height?, pages?, facingPages?, columns?, gutter?, margins?: "
       "number|{top,bottom,inside,outside}, bleed?, title?, language?: text language of [Basic Paragraph] (\"German: 2006 Reform\")}",
       always_available, cmd_file_new, true, false, {}, &kNew},
      {std::nullopt, "file.newSample", "Sample Document", kHelpMenu, "{} \u2014 a multi-page magazine sample",
       always_available, cmd_file_new_sample, true, false, {}, &engine::kNoParams},
      {std::nullopt, "file.presets", "Document Presets", {}, "{}", always_available, cmd_file_presets, false, false, {}, &engine::kNoParams},
      {"Cmd+O", "file.open", "Open\u2026", kFileMenu,
       "{path} \u2014 .quirewright or .idml; the fonts in a `Document Fonts` folder beside it load first \u2192 "
       "{index, documentFonts: faces loaded, warnings: font files skipped (and, for .idml, package parts missing and "
       "frames left empty by a substitute face), "
       "missingFonts (.idml): the families text is set in that are not installed}",
       always_available, cmd_file_open, true, false, {}, &kRequiredPathOnly},
      {std::nullopt, "file.openBytes", "Open Bytes", {},
       "{name, base64} \u2014 Omvex Rodove JSON or an IDML package", always_available, cmd_file_open_bytes, true,
       false, {}, &kOpenBytes},
      {"Cmd+S", "file.save", "Save", kFileMenu, "{path?}", require_document, cmd_file_save, true, false, {}, &kPathOnly},
      // Without a path, to the document's own file (one run function with
      // file.save).
      {"Cmd+Shift+S", "file.saveAs", "Save As\u2026", kFileMenu, "{path}", require_document, cmd_file_save, true,
       false, "path", &kPathOnly},
      {std::nullopt, "file.saveACopy", "Save a Copy\u2026", kFileMenu,
       "{path} \u2014 writes the document without changing which file it is or its unsaved state", require_document,
       cmd_file_save_acopy, true, false, {}, &kRequiredPathOnly},
      {std::nullopt, "file.revert", "Revert", kFileMenu, "{} \u2014 back to the last saved version (not undoable)",
       check_revert_available, cmd_file_revert, true, false, {}, &engine::kNoParams},
      {std::nullopt, "file.recovery.list", "Recovery Data", {},
       "{dir?} \u2192 [{uid, path, title, saved}] unsaved documents left by a crash (default: the session's recovery "
       "folder)",
       always_available, cmd_file_recovery_list, false, false, {}, &kRecovery},
      {std::nullopt, "file.recovery.save", "Save Recovery Data", {},
       "{dir?} \u2014 write every unsaved document to the recovery folder (the app does this on a timer)",
       always_available, cmd_file_recovery_save, true, false, {}, &kRecovery},
      {std::nullopt, "file.recovery.open", "Recover Documents", {},
       "{dir?} \u2014 reopen documents left in the recovery folder (unsaved)", always_available,
       cmd_file_recovery_open, true, false, {}, &kRecovery},
      {std::nullopt, "file.serialize", "Serialize", {}, "{} \u2192 {base64, bytes} the .quirewright file",
       require_document, cmd_file_serialize, false, false, {}, &engine::kNoParams, {.writes_out = true}},
      {"Cmd+W", "file.close", "Close", kFileMenu, "{index?}", require_document, cmd_file_close, true, false, {}, &kCloseIndex},
      {std::nullopt, "file.activate", "Activate Document", {}, "{index}", require_document, cmd_file_activate, true,
       false, "index", &kActivate},
  };
}

}  // namespace qw::commands
