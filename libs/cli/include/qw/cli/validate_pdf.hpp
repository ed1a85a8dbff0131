#pragma once
// validate-pdf FILE.pdf: a PDF checked against the PDF/X-4 rules of our own
// export, the verdict as JSON on standard output, failure when it breaks
// any rule.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "qw/cli/cli.hpp"

namespace qw::cli {

// The PDF/X-4 conformance check: the rules the bytes break, in order.
using Pdfx4Checker = std::function<std::vector<std::string>(std::span<const std::uint8_t> pdf)>;

Outcome validate_pdf(Console& console, Args args, const Pdfx4Checker& check);

}  // namespace qw::cli
