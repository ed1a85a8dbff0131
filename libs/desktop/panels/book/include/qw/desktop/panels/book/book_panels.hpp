#pragma once
// The panels of files beside the document: the open book (its documents in
// order, the style source, numbering, style synchronisation and one PDF of
// the whole book), the conveyor and the open object library, and the
// command scripts kept in the interface state. Each reads what it shows
// anew each frame and changes it only through commands, except the script
// list, which lives in the interface state itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// The name a file is shown by: its last path component without its last
// extension (".hidden" and "name" stay whole); empty for a path without a
// final name ("", "/", one ending in "..").
std::string file_display_name(std::string_view path);
// The name of a script loaded from a path without a final name: "Script".
std::string_view fallback_script_name();

// ---- book ----

struct BookDocumentRow {
  std::string path;
  std::uint64_t first_page = 1;
  std::uint64_t pages = 0;
};
struct BookModel {
  std::uint64_t style_source = 0;
  std::vector<BookDocumentRow> documents;
};
BookModel read_book_model(const json::Value& answer);
// "1–12"; a document of no pages ends at its first page.
std::string book_page_range(const BookDocumentRow& row);

void show_book_panel(AppState& state, uikit::Window& window);

// ---- library ----

struct LibraryItem {
  std::string name;
  json::Value index;  // passed back unchanged
};
std::vector<LibraryItem> read_library_items(const json::Value& answer);

void show_library_panel(AppState& state, uikit::Window& window);

// ---- scripts ----

// Script files larger than this are refused: the scripts are kept in
// ui.json, which is written again at every exit.
inline constexpr std::size_t kMostScriptBytes = std::size_t{4} << 20;

// Why bytes are not UTF-8, in the words the scripts panel shows: "invalid
// utf-8 sequence of 1 bytes from index 7", "incomplete utf-8 byte sequence
// from index 3"; none for valid text.
std::optional<std::string> utf8_error_text(std::span<const std::uint8_t> bytes);

// The title a new script gets: "Script 3" when two are kept.
std::string new_script_title(std::size_t scripts);
inline constexpr std::string_view kNewScriptText = "# command.id {json} per line\n";

// A script file read through the interface's hooks: its title and text,
// or the error text the panel shows after "Scripts: ".
struct LoadedScript {
  std::string title;
  std::string text;
};
Result<LoadedScript, std::string> load_script_file(AppState& state, std::string_view path);

// The status text of a finished run: "Two-column grid: 1 step(s) done", or
// the title and the error.
std::string script_run_status(std::string_view title, const Result<json::Value, std::string>& outcome);

void show_scripts_panel(AppState& state, uikit::Window& window);

// Installs the three panels' bodies in the dock.
void install_book_panel_family(AppState& state);

}  // namespace qw::desktop
