#pragma once
// The system print spooler: a PDF handed to `lp` on its standard input, and
// the spooler's destinations as `lpstat` lists them. No state is kept
// between calls; the tools are run directly, never through a shell.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::print {

enum class Sides { OneSided, TwoSidedLongEdge, TwoSidedShortEdge };

struct PrintJob {
  std::string job_title;  // sent even when empty
  // Sent as "-o key=value" after the standard options; unsafe or reserved
  // pairs are dropped.
  std::vector<std::pair<std::string, std::string>> extra_options;
  std::optional<std::string> destination;  // absent: the spooler's default
  std::uint32_t copy_count = 1;            // sent clamped to 1..999
  bool collate = true;
  bool fit_to_page = true;
  bool monochrome = false;
  std::optional<Sides> sides;  // absent: the printer's own default
};

struct PrinterEntry {
  std::string printer_name;
  bool is_default = false;
  bool operator==(const PrinterEntry&) const = default;
};

// The arguments `print_pdf` gives `lp`, without the program name.
std::vector<std::string> lp_arguments(const PrintJob& job);

// Runs `lp` with the job's arguments and writes `pdf` to its standard input
// from a short-lived thread while its output is drained. Success carries
// the spooler's reply line; failure the message to show.
Res<std::string> print_pdf(const PrintJob& job, std::span<const std::uint8_t> pdf);

// The destinations of `lpstat -p -d`, then those only `lpstat -e` names.
// Never fails: a missing or odd `lpstat` gives a shorter or empty list.
std::vector<PrinterEntry> list_printers();

// The list made from the two outputs (`second` absent when `lpstat -e`
// could not be run).
std::vector<PrinterEntry> parse_printer_list(std::string_view first, std::optional<std::string_view> second);

}  // namespace qw::print
