// The About box's credits: sorting by every column in both directions with
// its tie-breaks, the sort list and header clicks, the shown names, and the
// figures as they are written.
#include <gtest/gtest.h>

#include <limits>

#include <imgui.h>

#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/credits.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

CreditRow row(std::string user, std::string first, std::uint64_t prs, std::uint64_t added, std::uint64_t deleted,
              std::optional<std::string> full = std::nullopt) {
  CreditRow r;
  r.username = std::move(user);
  r.first_commit = std::move(first);
  r.last_commit = r.first_commit;
  r.merged_prs = prs;
  r.commits = prs * 2;
  r.lines_added = added;
  r.lines_deleted = deleted;
  r.full_name = std::move(full);
  r.display_name = r.full_name;
  return r;
}

// A small table: Zed with an upper-case handle, a handle with a leading
// at sign, equal PR counts, an empty first commit, a negative delta.
const std::vector<CreditRow> kRows = {
    row("zoe", "2025-03-04T10:00:00Z", 3, 100, 10, "Zoë Ångström"),
    row("Zed", "2024-01-01T00:00:00Z", 5, 50, 80),
    row("alice", "", 3, 10, 10, "alice"),
    row("@bob", "2025-01-01T00:00:00Z", 1, 1200000, 0),
};

std::string order(const std::vector<const CreditRow*>& rows) {
  std::string out;
  for (const CreditRow* r : rows) out += (out.empty() ? "" : " ") + r->username;
  return out;
}

TEST(Credits, SortedByEachColumnBothWays) {
  struct Case {
    std::uint8_t mode;
    int column;
    bool ascending;
    const char* order;
  };
  const Case cases[] = {
      // Names ignore case and leading at signs: Zed after alice, before zoe.
      {0, 0, true, "alice @bob Zed zoe"},
      {0, 0, false, "zoe Zed @bob alice"},
      // Equal PR counts break by name then handle, ascending both ways.
      {0, 1, true, "@bob alice zoe Zed"},
      {0, 1, false, "Zed alice zoe @bob"},
      // An empty first commit sorts after every time ascending, first descending.
      {0, 8, true, "Zed @bob zoe alice"},
      {0, 8, false, "alice zoe @bob Zed"},
      // More deleted than added comes before any positive delta ascending.
      {0, 5, true, "Zed alice zoe @bob"},
      {0, 3, false, "@bob zoe Zed alice"},
      // Under real names a row without one is "@" and its handle.
      {2, 0, true, "alice @bob Zed zoe"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(order(sort_contributors(kRows, c.mode, c.column, c.ascending)), c.order)
        << "column " << c.column << (c.ascending ? " ascending" : " descending") << " mode " << int(c.mode);
  EXPECT_TRUE(sort_contributors({}, 0, 8, true).empty());
}

TEST(Credits, SortListAndHeaderClicks) {
  CreditsViewState s;
  EXPECT_EQ(s.sort_key, 8);
  EXPECT_TRUE(s.ascending);
  EXPECT_EQ(credit_sort_name(s.sort_key), "First commit");
  for (auto [key, ascending] : {std::pair{2, false}, {8, true}, {0, true}, {5, false}, {9, true}}) {
    pick_credit_sort_key(s, key);
    EXPECT_EQ(s.sort_key, key);
    EXPECT_EQ(s.ascending, ascending) << credit_sort_name(key);
  }
  click_credit_column(s, 1);
  EXPECT_EQ(s.sort_key, 1);
  EXPECT_FALSE(s.ascending) << "PRs first descending";
  click_credit_column(s, 1);
  EXPECT_TRUE(s.ascending) << "then ascending";
  EXPECT_EQ(credit_column_header(4), "−LOC");
  EXPECT_EQ(credit_column_header(5), "ΔLOC");
}

TEST(Credits, NamesAndFigures) {
  EXPECT_EQ(credit_shown_name(kRows[1], 2), "@Zed");
  EXPECT_EQ(credit_shown_name(kRows[0], 1), "Zoë Ångström");
  EXPECT_EQ(credit_shown_name(kRows[0], 0), "@zoe");
  EXPECT_EQ(u64_to_string(1200000), "1,200,000");
  EXPECT_EQ(u64_to_string(0), "0");
  EXPECT_EQ(u64_to_string(999), "999");
  EXPECT_EQ(u64_to_string(18446744073709551615ull), "18,446,744,073,709,551,615");
  EXPECT_EQ(line_delta_text(kRows[1]), "−30");
  EXPECT_EQ(line_delta_text(kRows[2]), "+0");
  // The delta's digits stand ungrouped, the counts beside it grouped.
  EXPECT_EQ(line_delta_text(row("x", "", 0, 18446744073709551615ull, 0)), "+18446744073709551615");
  EXPECT_EQ(line_delta_text(row("x", "", 0, 0, 18446744073709551615ull)), "−18446744073709551615");
  EXPECT_EQ(line_delta_text(row("x", "", 0, 1200000, 7)), "+1199993");
  EXPECT_EQ(line_delta_text(row("x", "", 0, 0, 7)), "−7");
  // Any signed value: the sign always written, a magnitude past 64 bits
  // held at the largest count.
  const __int128 past = static_cast<__int128>(1) << 70;
  const std::pair<__int128, std::string_view> deltas[] = {
      {0, "+0"}, {42, "+42"}, {-7, "−7"},
      {-static_cast<__int128>(18446744073709551615ull), "−18446744073709551615"},
      {past, "+18446744073709551615"}, {-past, "−18446744073709551615"},
      {std::numeric_limits<__int128>::min(), "−18446744073709551615"},
  };
  for (const auto& [value, text] : deltas) EXPECT_EQ(format_signed_delta(value), text);
  EXPECT_EQ(credit_date_text("2025-03-04T10:00:00Z"), "2025-03-04");
  EXPECT_EQ(credit_date_text(""), "—");
  EXPECT_EQ(credit_date_text("2025-03"), "2025-03");
  EXPECT_EQ(credit_date_text("2025-03-0\xC3\xA9x"), "2025-03-0\xC3\xA9x") << "no cut inside a character";
  EXPECT_EQ(credit_row_summary(kRows[1]),
            "@Zed: 5 PRs, 10 commits, +50 / −80 lines (Δ −30), +0 / −0 binary assets, "
            "2024-01-01T00:00:00Z – 2024-01-01T00:00:00Z");
  EXPECT_EQ(credit_row_summary(kRows[2]), "@alice: 3 PRs, 6 commits, +10 / −10 lines (Δ +0), +0 / −0 binary assets, — – —")
      << "the user name whatever the name mode";
  // Against the build's 350 commits, or a larger total given.
  EXPECT_EQ(model_share_text(35, kModelShareTotal), "10.0%");
  EXPECT_EQ(model_share_text(35, 0), "10.0%");
  EXPECT_EQ(model_share_text(35, 700), "5.0%");
}

// The contributors' table in a window without a display: its columns run
// from the left, or from the right (Name rightmost) right to left, and a
// header clicked there still sorts by its own column.
TEST(Credits, TheTableReadsFromTheRightRightToLeft) {
  auto w = uikit::Window::open_offscreen(900, 600);
  ASSERT_TRUE(w) << w.error().message;
  const auto sorted = sort_contributors(kRows, 0, 8, true);
  CreditsViewState state;
  state.table_view = true;
  for (bool rtl : {false, true}) {
    auto frame = [&] {
      (*w)->frame([&](uikit::Window& win) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(900, 600));
        ImGui::Begin("credits", nullptr, ImGuiWindowFlags_NoDecoration);
        show_credits_body(win, sorted, state, rtl);
        ImGui::End();
      });
    };
    for (int i = 0; i < 3; ++i) frame();
    auto rect = [&](int key) {
      auto r = find_widget_rect((*w)->widget_store(), "credits_header_" + std::to_string(key));
      EXPECT_TRUE(r) << key;
      return r.value_or(WidgetRect{});
    };
    for (int k = 0; k + 1 < kCreditSortKeys; ++k)
      EXPECT_EQ(rect(k).min.x > rect(k + 1).min.x, rtl) << "columns " << k << " and " << k + 1 << (rtl ? " right to left" : "");
    const WidgetRect prs = rect(1);
    const float x = (prs.min.x + prs.max.x) / 2, y = (prs.min.y + prs.max.y) / 2;
    (*w)->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y)});
    frame();
    (*w)->inject({uikit::mouse_release(x, y)});
    frame();
    EXPECT_EQ(state.sort_key, 1) << "the PRs header sorts by merged pull requests";
    state.sort_key = 8;
  }
}

}  // namespace
}  // namespace qw::desktop
