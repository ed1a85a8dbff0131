#pragma once
// The inner steps of the EPS reader, open to the tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/images/eps.hpp"

namespace qw::images::detail {

// A whole word read as a number ("12", "-3.5", "1e3", "inf"), or nothing.
std::optional<double> parse_number(std::string_view word);
std::vector<double> parse_number_list(std::string_view text);
std::optional<EpsBox> find_bounding_box_comment(std::string_view text, std::string_view prefix);
std::string pad_braces(std::string_view line, char brace);
std::vector<std::string_view> collect_def_group(const std::vector<std::string>& tokens, std::size_t pos);
std::optional<std::vector<double>> take_last_operands(std::vector<double>& stack, std::size_t count);
// The PNG of a file that only fills rectangles, or nothing when it does
// anything else or exceeds a limit.
std::optional<std::vector<std::uint8_t>> render_rectangles(std::string_view text, const EpsBox& box);

}  // namespace qw::images::detail
