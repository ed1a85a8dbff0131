/*
 * Holds the usage text of each sub-command and decides whether a command line asks for it. One
 * table ties a sub-command's name to its text and to the options that take a value. `run_cli`
 * fetches both by name, and `asks_for_help` uses the options to tell a real `--help` from one that
 * is merely another option's value. Everything here is constant and lives as long as the program,
 * so the views and spans handed out stay valid.
 */
#include "help.hpp"

#include <algorithm>

namespace qw::cli {
namespace {

// The braces and `${0.id}` are printed as they stand, because the text reaches fmt as an argument
// and not as the format string. Like the other usage texts it ends without a newline; `run_cli`
// adds one.
constexpr std::string_view kScriptUsage =
    "usage: omlayout-cli script [FILE|-] [--in FILE | --sample] [--connect PORT] [--save OUT] [--export OUT] [--keep-going]\n"
    "\n"
    "Runs a command script from FILE (stdin when FILE is `-` or missing), headless or, with\n"
    "--connect PORT, in the running app (quirewright --control PORT).\n"
    "\n"
    "Script text, one step per line:\n"
    "  command.id {\"param\": 1}     also `command.id={json}`, or `command.id` alone\n"
    "  {\"command\": \"command.id\", \"params\": {...}}   JSON lines, or a JSON array of them\n"
    "  # comment, // comment       skipped, like blank lines\n"
    "  UTF-8 with or without a byte order mark; LF or CRLF line endings.\n"
    "\n"
    "References to earlier results (in string parameters):\n"
    "  \"$N.path\"     the value at `path` in the result of step N. N is the 0-based step index:\n"
    "                comments and blank lines are not steps. `$last` is the previous step.\n"
    "                Paths go through result fields and array indices: \"$1.story\", \"$3.ids.0\".\n"
    "  \"${N.path}\"   inside a longer string, replaced by the value's text: \"Frame ${0.id}\".\n"
    "  Any other string starting with `$` stays as written (\"$1-$2\", \"$5 off\").\n"
    "  \"$$\"          a literal `$` anywhere: \"$$1\" passes `$1` (a GREP group), \"$${0.id}\" passes `${0.id}`.\n"
    "\n"
    "Text parameters: \"\\n\" starts a new paragraph, \"\\u2028\" is a forced line break, \"\\t\" a tab.\n"
    "Most commands ignore parameters they do not know instead of rejecting them: check names\n"
    "with `omlayout-cli describe COMMAND`.\n"
    "\n"
    "Options:\n"
    "  --in FILE / --sample   open a document (.quirewright or .idml) or the sample first\n"
    "  --save OUT             save as .quirewright after the script succeeds\n"
    "  --export OUT           export after the script succeeds (.pdf, .idml, .epub, .png, .jpg); repeatable\n"
    "  --keep-going           run every step, recording failures as {\"error\": ...} results\n"
    "\n"
    "Prints {\"completed\": n, \"results\": [...]}, plus failedIndex / failedCommand / error and a\n"
    "non-zero exit when a step fails.";

// An option added here that takes a value also belongs in `kRunValues`, or a `--help` given as its
// value would bring up this text instead of running the command.
constexpr std::string_view kRunUsage =
    "usage: omlayout-cli run [--in FILE | --sample] [--cmd ID[=JSON]]... [--page N] [--scale S] [--pdf-options JSON] [--export OUT] [--all-pages DIR]\n"
    "\n"
    "Opens a document, runs engine commands on it and exports it, strictly in the order given, so a\n"
    "document can be exported, changed and exported again in one call.\n"
    "\n"
    "Options:\n"
    "  --in FILE            open a document (.quirewright or .idml)\n"
    "  --sample             open the sample magazine\n"
    "  --cmd ID[=JSON]      run an engine command (a blank document is made first when none is open);\n"
    "                       also `ID JSON` or one script step {\"command\": ID, \"params\": JSON}.\n"
    "                       its result is printed on stdout as one JSON line. String parameters may\n"
    "                       refer to earlier results (\"$0.story\", \"$last.id\"), as scripts do: the\n"
    "                       reference syntax is described by `omlayout-cli script --help`.\n"
    "                       `omlayout-cli commands` lists the commands, `omlayout-cli describe ID`\n"
    "                       their parameters; a parameter the command ignores is warned about.\n"
    "  --page N             page index, from 0, of the image exports that follow\n"
    "  --scale S            pixels per point of the image exports that follow (default 1)\n"
    "  --pdf-options JSON   parameters of the PDF exports that follow (`omlayout-cli describe\n"
    "                       file.exportPdf`); null resets them\n"
    "  --export OUT         export by the name's ending: .pdf, .epub, .pptx, .html, .idml,\n"
    "                       .quirewright (a save), .png, .jpg or .jpeg (a page image); a name\n"
    "                       without an ending is a PNG, any other ending an error\n"
    "  --all-pages DIR      every page as DIR/page-001.png, page-002.png, ...\n"
    "\n"
    "Files written are reported on stderr, with the exports' warnings; what an --in file\n"
    "could not read (package parts, linked files, fonts) is warned of there too.";

// The filter described here works on the lowered JSON text of a record, so it finds field names as
// well as their contents.
constexpr std::string_view kCommandsUsage =
    "usage: omlayout-cli commands [FILTER]\n"
    "\n"
    "Lists the engine's commands as JSON: id, label, menu, shortcut, parameter description and whether\n"
    "it can run with no document open. FILTER keeps the commands whose record holds it, in any case.";

// The ids offered for an unknown one are those that `engine::similar_command_id` accepts; when it
// accepts none, the error names just the id asked for.
constexpr std::string_view kDescribeUsage =
    "usage: omlayout-cli describe COMMAND\n"
    "\n"
    "Prints one command's record as JSON: id, label, menu, parameter description and shortcut. An\n"
    "unknown id names the commands of its area.";

// The default port is written out here and again in `AppOptions::port`; a change has to be made in
// both. The two spellings of the port option set the same field, so the later one wins.
constexpr std::string_view kAppUsage =
    "usage: omlayout-cli app [--port PORT] COMMAND [JSON] | --method METHOD [JSON]\n"
    "\n"
    "Sends one request to the desktop program running with `quirewright --control PORT` and prints its\n"
    "reply as JSON: an engine command with its parameters, or with --method any request method of the\n"
    "control connection.\n"
    "\n"
    "Options:\n"
    "  --port PORT, --connect PORT   the control port (default 7979), or HOST:PORT\n"
    "  --method METHOD               send METHOD with JSON (default {}) as its parameters";

// The rules on the two roots also stand in the general usage in dispatch.cpp, in nearly the same
// words, so a change to them has to be made in both texts.
constexpr std::string_view kMcpUsage =
    "usage: omlayout-cli mcp [--connect PORT] [--sample] [--automation-read-root DIR] [--automation-write-root DIR]\n"
    "\n"
    "Serves the MCP protocol on stdin and stdout, on an in-process engine or, with --connect PORT, in\n"
    "the desktop program running with `quirewright --control PORT`.\n"
    "\n"
    "Options:\n"
    "  --connect PORT                 drive the running desktop program\n"
    "  --sample                       open the sample magazine first (in-process)\n"
    "  --automation-read-root DIR     the folder the agent's commands may read from\n"
    "  --automation-write-root DIR    the folder they may write to\n"
    "The two roots confine every file the agent's commands read (open, placed images, data sources,\n"
    "libraries) and write (save, export, package) to those folders, links followed. A root left out\n"
    "grants none of its access; with neither, the current folder is granted to both. They run the\n"
    "in-process server, so they conflict with --connect (a running app is not confined by them).\n"
    "\n"
    "With --connect the server reads the control token from the configuration folder (the one the\n"
    "program uses: QUIREWRIGHT_CONFIG_DIR, else $XDG_CONFIG_HOME/omlayout, else ~/.config/omlayout), and\n"
    "reads it again when the program has started anew. While the program cannot be reached each tool\n"
    "call answers with that error; the server goes on. MCP clients such as the npm MCP SDK start their\n"
    "servers with a reduced environment that leaves QUIREWRIGHT_CONFIG_DIR out: pass it in the\n"
    "client's server settings, e.g. with the SDK\n"
    "  new StdioClientTransport({command: \"quirewright-cli\", args: [\"mcp\", \"--connect\", \"7979\"],\n"
    "                           env: {...getDefaultEnvironment(), QUIREWRIGHT_CONFIG_DIR: \"/path/to/config\"}})\n"
    "or, in a client's JSON configuration, \"env\": {\"QUIREWRIGHT_CONFIG_DIR\": \"/path/to/config\"}.";

// The defaults named here are plain text, not read from the code that applies them, so they have
// to be kept in step by hand.
constexpr std::string_view kPerfUsage =
    "usage: omlayout-cli perf [--pages N] [--frames N] [--chars N] [--images N] [--runs N] [--strict]\n"
    "\n"
    "Builds a synthetic document and times the interactive scenarios against their budgets.\n"
    "\n"
    "Options:\n"
    "  --pages N     pages of the synthetic document (default 200)\n"
    "  --frames N    text frames per page (default 10)\n"
    "  --chars N     characters of text in all (default 1000000)\n"
    "  --images N    placed images (default 500)\n"
    "  --runs N      runs of each scenario; the median is reported (default 7)\n"
    "  --strict      fail when a budget is exceeded on a machine that is not busy";

// The default number of runs is 5 here but 7 for `perf`, so the two lines can't be shared.
constexpr std::string_view kBenchUsage =
    "usage: omlayout-cli bench FILE [--runs N]\n"
    "\n"
    "Opens FILE (.quirewright or .idml) and times the interactive scenarios on it.\n"
    "\n"
    "Options:\n"
    "  --runs N      runs of each scenario; the median is reported (default 5)";

// The exit code follows from `run_cli`, which turns a failed outcome into 1.
constexpr std::string_view kValidatePdfUsage =
    "usage: omlayout-cli validate-pdf FILE.pdf\n"
    "\n"
    "Checks a PDF file against the PDF/X-4 rules of the PDF export and prints the verdict as JSON;\n"
    "exits 1 when the file breaks a rule or is not a PDF.";

// Only options followed by a value belong in these lists. A plain flag such as `--sample` must
// stay out: listed, it would make `asks_for_help` skip the argument after it, and `run --sample
// --help` would no longer show the usage.
constexpr std::string_view kRunValues[] = {"--in",   "--cmd",   "--export",     "--all-pages",
                                           "--page", "--scale", "--pdf-options"};
constexpr std::string_view kScriptValues[] = {"--in", "--save", "--connect", "--export"};
// Both spellings of the port option are listed, as `parse_app_options` takes a value after either
// one.
constexpr std::string_view kAppValues[] = {"--method", "--port", "--connect"};
// `--sample` is missing because it takes no value.
constexpr std::string_view kMcpValues[] = {"--connect", "--automation-read-root", "--automation-write-root"};
constexpr std::string_view kPerfValues[] = {"--pages", "--frames", "--chars", "--images", "--runs"};
constexpr std::string_view kBenchValues[] = {"--runs"};

// The span only points at one of the arrays above and doesn't own it, so such an array needs
// static storage.
struct HelpRow {
  std::string_view name;
  std::string_view usage;
  std::span<const std::string_view> value_options;
};

// An empty list means that no option takes a value, so a `--help` anywhere counts: `commands
// --help` shows the usage and doesn't filter by that word.
constexpr HelpRow kHelpRows[] = {
    {"run", kRunUsage, kRunValues},
    {"script", kScriptUsage, kScriptValues},
    {"app", kAppUsage, kAppValues},
    {"mcp", kMcpUsage, kMcpValues},
    {"commands", kCommandsUsage, {}},
    {"describe", kDescribeUsage, {}},
    {"perf", kPerfUsage, kPerfValues},
    {"bench", kBenchUsage, kBenchValues},
    {"validate-pdf", kValidatePdfUsage, {}},
};

// Compares whole names, case included. The pointer leads into the constant table, so it stays good
// after the call; null means there is no such row.
const HelpRow* help_row(std::string_view name) {
  for (const HelpRow& row : kHelpRows)
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

std::string_view script_usage_text() { return kScriptUsage; }

// An empty optional tells "no such sub-command" apart from a usage text that is there, and
// `run_cli` then skips the help check.
std::optional<std::string_view> subcommand_usage(std::string_view name) {
  if (const HelpRow* row = help_row(name)) return row->usage;
  return std::nullopt;
}

// An unknown name gives an empty span, the same as a sub-command whose options take no values.
std::span<const std::string_view> value_options_of(std::string_view name) {
  if (const HelpRow* row = help_row(name)) return row->value_options;
  return {};
}

// Looks for `-h` or `--help` where an option could stand, stepping over the values of the options
// given. For `run`, `--page 2 --help` is true: `--page` skips `2` and the next argument matches.
// `--cmd --help` is false, since `--help` is skipped as the value of `--cmd`.
bool asks_for_help(Args args, std::span<const std::string_view> value_options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") return true;
    // Together with the loop's own step this moves on by two. When the option is the last
    // argument, `i` passes the end and the loop stops; the missing value is left for the
    // sub-command to report. Only the exact spelling counts, so `--page=2` skips nothing.
    if (std::find(value_options.begin(), value_options.end(), arg) != value_options.end()) ++i;
  }
  return false;
}

}  // namespace qw::cli
