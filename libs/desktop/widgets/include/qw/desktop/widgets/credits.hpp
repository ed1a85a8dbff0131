#pragma once
// The About box's credits: the contributor rows and the models credited
// with commits (data built into the program, empty until given), their
// sorting, the Contributors tab's toolbar, list and table, and the Models
// tab's table. None of these texts is translated.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct CreditRow {
  std::string username;
  std::string first_commit;  // ISO 8601 UTC to the second ("2025-03-04T10:00:00Z"), or empty
  std::string last_commit;
  std::optional<std::string> display_name;
  std::optional<std::string> full_name;
  std::uint64_t merged_prs = 0;
  std::uint64_t commits = 0;
  std::uint64_t lines_added = 0;
  std::uint64_t lines_deleted = 0;
  std::uint64_t binary_assets_added = 0;
  std::uint64_t binary_assets_removed = 0;
};

struct ModelCreditRow {
  std::string company;
  std::string model;
  std::string version;
  std::uint64_t commits = 0;
  std::uint64_t lines_added = 0;
  std::uint64_t lines_deleted = 0;
};

// The rows built into this copy.
std::span<const CreditRow> built_in_credit_rows();
std::span<const ModelCreditRow> built_in_model_rows();
// The totals this build fixes: all commits, shown in the Contributors
// summary, and the total the Models tab is given for its shares (held to
// at least all commits there).
inline constexpr std::uint64_t kBuiltInCommitTotal = 350;
inline constexpr std::uint64_t kModelShareTotal = 282;

// 0 user names, 1 display names, 2 full names.
enum class CreditsNameMode : std::uint8_t { Username = 0, DisplayName = 1, RealName = 2 };
// A sort key, which is also the key's column in the table: 0 name, 1
// merged PRs, 2 commits, 3 lines added, 4 lines deleted, 5 line delta, 6
// and 7 binary assets added and removed, 8 first commit, 9 last commit.
using CreditsSortColumn = int;
inline constexpr CreditsSortColumn kCreditSortKeys = 10;
std::string_view credit_sort_name(CreditsSortColumn key);    // "Name (A–Z)", "Merged PRs" …
std::string_view credit_column_header(CreditsSortColumn key);  // "Name", "PRs" …

// What the Contributors tab keeps while the program runs.
struct CreditsViewState {
  bool ascending = true;
  bool table_view = false;
  std::uint8_t name_mode = 0;
  std::uint8_t sort_key = 8;
};
// Picking a key from the sort list: names and dates ascending, counts
// descending.
void pick_credit_sort_key(CreditsViewState& state, CreditsSortColumn key);
// A click on a column header: the current key turns its direction, another
// key is picked.
void click_credit_column(CreditsViewState& state, CreditsSortColumn key);

// The display name or full name when the mode asks for it and the row has
// one, else "@" and the user name.
std::string credit_shown_name(const CreditRow& row, std::uint8_t name_mode);
// Less (−1), equal (0) or greater (1) by one column, ascending.
int compare_contributors(const CreditRow& a, const CreditRow& b, std::uint8_t name_mode, CreditsSortColumn column);
// The rows in display order: by the column in the direction asked, ties by
// name and then by user name, both ascending. The rows are not changed.
std::vector<const CreditRow*> sort_contributors(std::span<const CreditRow> rows, std::uint8_t name_mode,
                                                CreditsSortColumn column, bool ascending);

// 12345 → "12,345".
std::string u64_to_string(std::uint64_t n);
// "+" or "−" (U+2212) and the absolute value's digits, ungrouped; zero is
// "+0". A difference of two 64-bit counts is exact; a magnitude past 64 bits
// is written as the largest 64-bit count.
std::string format_signed_delta(__int128 value);
std::string line_delta_text(const CreditRow& row);
// The calendar date of a commit time, the whole text when it is shorter,
// "—" when empty.
std::string credit_date_text(std::string_view time);
// One line with every figure of a contributor, always under the user name.
std::string credit_row_summary(const CreditRow& row);
// "10.0%": a model's share of the commits, against the given total or the
// build's total of all commits, whichever is larger.
std::string model_share_text(std::uint64_t commits, std::uint64_t total);

// The Contributors tab (toolbar, summary "N contributors · T commits"
// recorded as "credits_summary", list or table) and the Models
// tab's table. Right to left (`rtl`) the toolbar's groups, the names and
// the columns read from the right, cells aligned at their right edge.
void show_credits_view(uikit::Window& window, std::span<const CreditRow> rows, std::uint64_t total, bool rtl = false);
void show_credits_toolbar(uikit::Window& window, CreditsViewState& state, bool rtl = false);
void show_credits_body(uikit::Window& window, std::span<const CreditRow* const> rows, CreditsViewState& state,
                       bool rtl = false);
void show_models_table(uikit::Window& window, std::span<const ModelCreditRow> rows, std::uint64_t total,
                       bool rtl = false);

}  // namespace qw::desktop
