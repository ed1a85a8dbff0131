#pragma once
// The PDF/A-2b rules the writer checks before it returns a file.
#include <string>
#include <string_view>
#include <vector>

namespace qw::pdf {

// What keeps the file from being PDF/A-2b, in plain English; empty when
// nothing (a file that can't be parsed gets one finding).
std::vector<std::string> pdfa2b_findings(std::string_view file);

}  // namespace qw::pdf
