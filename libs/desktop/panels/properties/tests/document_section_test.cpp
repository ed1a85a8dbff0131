// The document section's rules: which preset a page size is, what a typed
// page count sends, and which margins a typed margin changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qw/desktop/panels/properties/document_section.hpp"

namespace qw::desktop::properties {
namespace {

using json::Value;

// Checks how a typed number turns into an edit: a page total becomes an insert command, a delete
// command or none, and a margin value becomes a new set of four margins. The functions are called
// directly, with no window or document.
TEST(DocumentSection, TypedPageCounts) {
  struct Case {
    std::uint64_t count;
    double typed;
    std::optional<std::string_view> id;
    const char* params;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Totals are held to 1 through 9999 and page indices start at 0: 20000 typed on a one-page
  // document inserts 9999 - 1 = 9998. A typed 4.5 rounds up to 5, so 4 pages are added.
  const Case cases[] = {
      {10, 7, "layout.pages.delete", R"({"pages": [7, 8, 9]})"},
      {10, 12, "layout.pages.insert", R"({"count": 2, "after": 9})"},
      {10, 10, std::nullopt, nullptr},
      {3, 0, "layout.pages.delete", R"({"pages": [1, 2]})"},
      {3, -3, "layout.pages.delete", R"({"pages": [1, 2]})"},
      {1, 20000, "layout.pages.insert", R"({"count": 9998, "after": 0})"},
      {1, inf, "layout.pages.insert", R"({"count": 9998, "after": 0})"},
      {1, 4.5, "layout.pages.insert", R"({"count": 4, "after": 0})"},
      {1, 0, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<PickedCommand> got = page_count_command(c.count, c.typed);
    // Stops the test before a mismatch could dereference an empty id or parse null params.
    ASSERT_EQ(got.has_value(), c.id.has_value()) << c.count << " -> " << c.typed;
    if (!got) continue;
    EXPECT_EQ(got->id, *c.id) << c.typed;
    EXPECT_EQ(got->params, *json::parse(c.params)) << c.typed;
  }
  EXPECT_EQ(typed_page_count(std::nan("")), 1u);
}

TEST(DocumentSection, TypedMarginsFollowTheLink) {
  const doc::Margins page{10, 20, 30, 40};
  EXPECT_EQ(edited_margins(page, 0, 36, true), (doc::Margins{36, 36, 36, 36}));
  EXPECT_EQ(edited_margins(page, 0, 36, false), (doc::Margins{36, 20, 30, 40}));
  // The right column holds outside (row 2) and inside (row 3).
  EXPECT_EQ(edited_margins(page, 2, 5, false), (doc::Margins{10, 20, 30, 5}));
  // Rows 2 and 3 cross the field order: row 3 writes the third field, row 2 the fourth.
  EXPECT_EQ(edited_margins(page, 3, 5, false), (doc::Margins{10, 20, 5, 40}));
}

}  // namespace
}  // namespace qw::desktop::properties
