/*
 * Supplies the built-in text variables and turns a count of seconds since 1970 into date text.
 * format_date splits its input into whole days and a time of day, gets the calendar date from
 * civil_from_days, then replaces tokens in the pattern from left to right. It applies no time
 * zone, so a caller who wants local time has to shift the seconds first. now_seconds reads the
 * system clock in the same unit.
 */
#include <chrono>

#include "qw/base/utf8.hpp"
#include "qw/doc/text_variables.hpp"

namespace qw::doc {

std::vector<TextVariable> default_text_variables() {
  return {
      {"Chapter Number", ChapterNumber{}, "", ""},
      {"Creation Date", CreationDate{"MM/dd/yy"}, "", ""},
      {"File Name", FileName{false}, "", ""},
      {"Last Page Number", LastPageNumber{false}, "", ""},
      {"Modification Date", ModificationDate{"MMMM d, yyyy h:mm aa"}, "", ""},
      {"Output Date", OutputDate{"MM/dd/yy"}, "", ""},
      {"Running Header", RunningHeader{"[Basic Paragraph]", RunningHeaderUse::FirstOnPage, false},
       "", ""},
  };
}

namespace {

struct Civil {
  std::int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};

// Days since 1970-01-01 to the proleptic Gregorian date.
Civil civil_from_days(std::int64_t z) {
  // Moves day zero to 0000-03-01. With years starting in March the leap day comes last, so one
  // formula gives the month lengths. Day 0 yields doe 135080, yoe 369, doy 306 and mp 10, which
  // comes out as 1970-01-01.
  z += 719468;
  // Rounds down for negative z too, so dates before that day zero land in the 400-year era they
  // belong to.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, hence the next calendar year.
  return {y + (m <= 2 ? 1 : 0), m, d};
}

// The width counts digits without the sign: pad(-5, 4) gives "-0005".
std::string pad(std::int64_t v, std::size_t width) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};

}  // namespace

std::string format_date(std::int64_t seconds, std::string_view pattern) {
  std::int64_t days = seconds / 86400;
  std::int64_t second_of_day = seconds % 86400;
  // Division truncates towards zero, so an input of -1 leaves -1 on day 0; this turns it into
  // 23:59:59 on day -1.
  if (second_of_day < 0) {
    second_of_day += 86400;
    days -= 1;
  }
  const std::int64_t hour = second_of_day / 3600;
  const std::int64_t minute = (second_of_day - hour * 3600) / 60;
  const Civil date = civil_from_days(days);
  const std::string_view month_name = kMonths[date.month - 1];
  std::int64_t hour12 = hour % 12;
  if (hour12 == 0) hour12 = 12;
  std::int64_t yy = date.year % 100;
  if (yy < 0) yy += 100;

  // Tried in this order at every position: longest first within a letter.
  const std::pair<std::string_view, std::string> tokens[] = {
      {"yyyy", pad(date.year, 4)},
      {"yy", pad(yy, 2)},
      {"MMMM", std::string(month_name)},
      {"MMM", std::string(month_name.substr(0, 3))},
      {"MM", pad(date.month, 2)},
      {"M", std::to_string(date.month)},
      {"dd", pad(date.day, 2)},
      {"d", std::to_string(date.day)},
      {"HH", pad(hour, 2)},
      {"H", std::to_string(hour)},
      {"h", std::to_string(hour12)},
      {"mm", pad(minute, 2)},
      {"aa", second_of_day < 43200 ? "AM" : "PM"},
  };

  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    bool matched = false;
    for (const auto& [token, value] : tokens) {
      if (pattern.substr(i).starts_with(token)) {
        out += value;
        i += token.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // Text that starts no token is copied a whole character at a time, so a multi-byte sequence
    // stays intact.
    const std::size_t start = i;
    utf8::decode(pattern, i);
    out.append(pattern, start, i - start);
  }
  return out;
}

std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned number.
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

}  // namespace qw::doc
