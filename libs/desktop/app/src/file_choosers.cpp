/*
 * Builds the argument lists for the file dialogs, runs the dialog program as a child process and
 * turns what it prints into a path. The two pick functions chain the steps: arguments, then
 * run_for_output, then chosen_path. A cancelled dialog, a program that could not start and empty
 * output all come back as nullopt, so callers cannot tell them apart. Both picks block the calling
 * thread until the dialog closes.
 */
#include "qw/desktop/app/file_choosers.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "qw/base/utf8.hpp"

extern char** environ;

namespace qw::desktop {

namespace {

const std::vector<std::string> kGraphics = {"png", "jpg", "jpeg", "gif", "webp", "tif", "tiff",
                                            "bmp", "psd", "svg",  "pdf", "ai",   "eps"};
const std::vector<std::string> kText = {"docx", "rtf", "txt", "md", "xlsx"};
const std::vector<std::string> kMedia = {"mp4", "m4v", "mov", "webm", "mp3", "m4a", "wav", "ogg"};

}  // namespace

std::vector<FileFilter> open_dialog_filters(std::string_view purpose) {
  if (purpose == "icc") return {{"ICC profile", {"icc", "icm"}}};
  if (purpose == "xml") return {{"XML", {"xml"}}};
  if (purpose == "book") return {{"Book", {"qwbook"}}};
  if (purpose == "place") {
    // The first filter holds every placeable kind: graphics, then the
    // text files in the order of the first list, then video and sound.
    std::vector<std::string> all = kGraphics;
    for (const char* e : {"txt", "docx", "rtf", "md", "xlsx", "idml", "quirewright"}) all.emplace_back(e);
    all.insert(all.end(), kMedia.begin(), kMedia.end());
    return {{"Graphics and text", all},
            {"Graphics", kGraphics},
            {"Text (Word, RTF, plain, Excel)", kText},
            {"Video and sound", kMedia}};
  }
  if (purpose == "script") return {{"Script", {"qwscript", "txt", "json"}}};
  if (purpose == "library") return {{"Object Library", {"qwlib"}}};
  if (purpose == "swatches") return {{"Swatch Exchange (ASE)", {"ase"}}};
  if (purpose == "dataMerge") return {{"Data source (CSV, TSV, text, Excel)", {"csv", "tsv", "tab", "txt", "xlsx"}}};
  // Reached by every purpose not matched above, so a misspelt purpose gets the document filters
  // instead of an error.
  return {{"Omvex Rodove or IDML", {"quirewright", "idml"}}, {"Omvex Rodove", {"quirewright"}},
          {"IDML package (IDML)", {"idml"}}};
}

std::vector<std::string> open_dialog_arguments(std::string_view purpose) {
  std::vector<std::string> args = {"--file-selection"};
  for (const FileFilter& f : open_dialog_filters(purpose)) {
    // For "icc" the result is "--file-filter=ICC profile | *.icc *.icm": the label, a bar, then
    // patterns separated by spaces.
    std::string filter = "--file-filter=" + f.label + " |";
    for (const std::string& e : f.extensions) filter += " *." + e;
    args.push_back(std::move(filter));
  }
  return args;
}

std::vector<std::string> save_dialog_arguments(std::string_view suggested_name) {
  return {"--file-selection", "--save", "--confirm-overwrite", "--filename=" + std::string(suggested_name)};
}

bool file_choosers_disabled() {
  // Just the exact value 1 counts; "0", "true" and an empty value leave the choosers on.
  const char* v = std::getenv("QUIREWRIGHT_NO_FILE_CHOOSER");
  return v && std::string_view(v) == "1";
}

std::optional<std::string> run_for_output(const std::string& program, const std::vector<std::string>& arguments) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child, save for the copy that dup2 puts on its
  // standard output.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> argv;
  // The pointers borrow from program and arguments, which outlive the spawn call; the list must
  // end in a null.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit. End
  // of file arrives only because the parent's own write end was closed above.
  for (;;) {
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // zenity exits non-zero when the user cancels, and death by a signal lands here too; text
  // already read is dropped.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

namespace {

// The dialog ends the path with a line end, so "/tmp/a.txt\n" becomes "/tmp/a.txt"; output of line
// ends alone counts as no choice.
std::optional<std::string> chosen_path(std::optional<std::string> output) {
  if (!output) return std::nullopt;
  while (!output->empty() && (output->back() == '\n' || output->back() == '\r')) output->pop_back();
  if (output->empty()) return std::nullopt;
  return utf8::from_u32(utf8::to_u32(*output));  // malformed bytes become U+FFFD
}

}  // namespace

std::optional<std::string> pick_file_to_open(std::string_view purpose) {
  return chosen_path(run_for_output("zenity", open_dialog_arguments(purpose)));
}

std::optional<std::string> pick_file_to_save(std::string_view suggested_name) {
  return chosen_path(run_for_output("zenity", save_dialog_arguments(suggested_name)));
}

}  // namespace qw::desktop
