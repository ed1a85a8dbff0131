#pragma once
// The system's file dialogs, shown by the zenity program: the filters an
// open dialog offers for each purpose, and the two dialogs themselves.
// QUIREWRIGHT_NO_FILE_CHOOSER=1 leaves the program without them (tests,
// and any run where no one is there to answer a dialog).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw::desktop {

struct FileFilter {
  std::string label;
  std::vector<std::string> extensions;  // lower case, without dots
  bool operator==(const FileFilter&) const = default;
};

// The filters of an open dialog for `purpose`, in the order offered; any
// purpose not known (the empty one too) offers the document filters.
std::vector<FileFilter> open_dialog_filters(std::string_view purpose);

// zenity's arguments for the two dialogs (after the program name).
std::vector<std::string> open_dialog_arguments(std::string_view purpose);
std::vector<std::string> save_dialog_arguments(std::string_view suggested_name);

// Whether the choosers are switched off for this run.
bool file_choosers_disabled();

// The dialogs: the chosen path (invalid UTF-8 replaced), none when the
// user cancelled or zenity could not run.
std::optional<std::string> pick_file_to_open(std::string_view purpose);
std::optional<std::string> pick_file_to_save(std::string_view suggested_name);

// Runs a program (found on PATH) with the arguments, without a shell; its
// standard output when it ends with status 0, else none.
std::optional<std::string> run_for_output(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace qw::desktop
