/*
 * Turns the command line into one action and an exit code. The words answered on the spot (help,
 * version, links) are tried first, then the first argument is looked up in a table of
 * sub-commands, each of which gets the arguments after its name. A sub-command hands back an
 * outcome instead of printing its error, and one place here turns a failure into a line on stderr
 * and exit code 1.
 */
#include <charconv>
#include <csignal>

#include <fmt/format.h>

#include "help.hpp"
#include "qw/base/web_links.hpp"
#include "qw/cli/cli.hpp"
#include "qw/cli/validate_pdf.hpp"
#include "qw/pdf/pdfx.hpp"

namespace qw::cli {
namespace {

using links::kDesktopSite;
using links::kMakerSite;
using links::kProductPage;

constexpr std::string_view kUsage =
    "usage: omlayout-cli run [--in FILE | --sample] [--cmd ID[=JSON]]... [--page N] [--scale S] [--pdf-options JSON] [--export OUT] [--all-pages DIR]\n"
    "         (--page, --scale and --pdf-options apply to the exports that follow them)\n"
    "       omlayout-cli commands [FILTER]\n"
    "       omlayout-cli describe COMMAND\n"
    "       omlayout-cli script [FILE|-] [--in FILE | --sample] [--connect PORT] [--save OUT] [--export OUT] [--keep-going]\n"
    "       omlayout-cli app [--port PORT] COMMAND [JSON] | --method METHOD [JSON]\n"
    "       omlayout-cli mcp [--connect PORT] [--sample] [--automation-read-root DIR] [--automation-write-root DIR]\n"
    "         the two roots confine every file the agent's commands read (open, placed images, data sources, libraries) and\n"
    "         write (save, export, package) to those folders, links followed. A root left out grants none of its access.\n"
    "         They run the in-process server, so they conflict with --connect (a running app is not confined by them).\n"
    "       omlayout-cli perf [--pages N] [--runs N] [--strict]\n"
    "       omlayout-cli bench FILE [--runs N]\n"
    "       omlayout-cli validate-pdf FILE.pdf\n"
    "       omlayout-cli links\n"
    "       omlayout-cli --version\n"
    "       omlayout-cli SUB-COMMAND --help   (the usage of one sub-command)";

std::string help_text() {
  return fmt::format("{}\n\nCommunity: {}  \u00b7  {}  \u00b7  {}\n", kUsage, kDesktopSite, kProductPage,
                     kProductPage);
}

using Subcommand = Outcome (*)(Console&, Args);

struct Row {
  std::string_view name;
  Subcommand run;
};

// A PDF checked against PDF/X-4 with the export's own conformance check.
Outcome subcommand_validate_pdf(Console& console, Args args) { return validate_pdf(console, args, pdf::check_pdfx4); }

// Each name has to be spelled as in `kHelpRows` of help.cpp. One without a row there has no usage,
// and its `--help` would reach the sub-command as an ordinary argument.
constexpr Row kSubcommands[] = {
    {"run", subcommand_run},
    {"script", subcommand_script},
    {"app", subcommand_app},
    {"mcp", run_mcp_subcommand},
    {"commands", list_commands},
    {"describe", describe_command},
    {"perf", run_perf},
    {"bench", run_bench},
    {"validate-pdf", subcommand_validate_pdf},
};

}  // namespace

std::string_view usage_text() { return kUsage; }

// Takes decimal digits with at most one leading plus: `+7` gives 7, while an empty text, `+`,
// `++7`, `-1` and `7 ` give nothing.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only digits are left here, so this catches overflow: 18446744073709551615 passes, one more
  // gives nothing.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// True means there was an error, so the caller can turn the answer straight into an exit code.
bool report_error(Console& console, const Outcome& outcome) {
  if (outcome) return false;
  write_err(console, fmt::format("omlayout-cli: {}\n", outcome.error()));
  return true;
}

int run_cli(Console& console, Args args) {
  // Without this a closed pipe would kill the process by signal; ignored, the write fails with
  // EPIPE and `exit_on_stdout_error` ends with 0.
  std::signal(SIGPIPE, SIG_IGN);
  if (args.empty()) {
    // Help nobody asked for goes to stderr with exit code 1, help asked for to stdout with 0.
    write_err(console, help_text());
    return 1;
  }
  const std::string& first = args[0];
  Args rest = args.subspan(1);
  if (first == "--help" || first == "-h" || first == "help") {
    write_out(console, help_text());
    return 0;
  }
  if (first == "--version" || first == "-V" || first == "version") {
    write_out(console, fmt::format("omlayout-cli {}\n{}\n", kVersion, kProductPage));
    return 0;
  }
  if (first == "links") {
    write_out(console, fmt::format("Discord   {}\nWebsite   {}\nApp page  {}\nGitHub    {}\nIssues    {}\n",
                                   kDesktopSite, kMakerSite, kProductPage, kProductPage, kProductPage));
    return 0;
  }
  for (const Row& row : kSubcommands) {
    if (first != row.name) continue;
    // Checked before the sub-command runs, so asking for help has none of its effects, even when
    // other options stand before `--help`.
    if (auto usage = subcommand_usage(row.name); usage && asks_for_help(rest, value_options_of(row.name))) {
      write_out(console, fmt::format("{}\n", *usage));
      return 0;
    }
    return report_error(console, row.run(console, rest)) ? 1 : 0;
  }
  write_err(console, help_text());
  return 1;
}

}  // namespace qw::cli
