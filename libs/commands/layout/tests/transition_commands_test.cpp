// Page transitions through the engine's entry point: kinds, durations,
// the spreads chosen by pages, spread or all, and the listing.
#include "group_fixture.hpp"

#include <string>

#include "qw/commands/layout/transition_commands.hpp"

namespace qw::commands {
namespace {

// Facing pages: spreads 1 | 2-3 | 4-5 for five pages.
struct Fixture : testing::GroupFixture {
  explicit Fixture(std::uint64_t pages = 5, bool facing = true)
      : GroupFixture(testing::group_table<transition_commands>(), testing::document_of(pages, facing)) {}
};

// The command id is fixed, so this fits only refusals of `page.transition`, not those of
// `page.transitions`.
std::string err(std::string_view message) { return testing::invalid_params("page.transition", message); }

TEST(PageTransition, TargetsKindsAndDurations) {
  struct Case {
    const char* params;
    std::string answer;
    const char* listing;  // "page.transitions" afterwards
  };
  // Neighbouring pages of one spread count as one target: 2,3,3,2 all lie on spread 1 and answer
  // 1, while 2,4,3 visit spreads 1, 2, 1 and answer 3, though the listing has two entries.
  // Durations are held to 0 to 60, so 90 becomes 60 and -3 becomes 0; left out, it is 1. Pages out
  // of range are skipped without an error, but an unknown spread is refused.
  const Case cases[] = {
      {R"({"pages":[2,3,3,2],"kind":"push","duration":90})", R"({"spreads":1})",
       R"([{"duration":60.0,"horizontal":false,"kind":"push","spread":1}])"},
      {R"({"pages":[2,4,3],"kind":"wipe","duration":-3,"horizontal":true})", R"({"spreads":3})",
       R"([{"duration":0.0,"horizontal":true,"kind":"wipe","spread":1},)"
       R"({"duration":0.0,"horizontal":true,"kind":"wipe","spread":2}])"},
      {R"({"spread":0,"kind":"zoomIn","duration":"2"})", err("`duration` must be a number"),
       R"([{"duration":0.0,"horizontal":true,"kind":"wipe","spread":1},)"
       R"({"duration":0.0,"horizontal":true,"kind":"wipe","spread":2}])"},
      {R"({"spread":0,"kind":"zoomIn"})", R"({"spreads":1})",
       R"([{"duration":1.0,"horizontal":false,"kind":"zoomIn","spread":0},)"
       R"({"duration":0.0,"horizontal":true,"kind":"wipe","spread":1},)"
       R"({"duration":0.0,"horizontal":true,"kind":"wipe","spread":2}])"},
      {R"({"pages":[0,99],"kind":"fade"})", R"({"spreads":0})", nullptr},
      {R"({"pages":[3],"kind":"none"})", R"({"spreads":1})", nullptr},
      {R"({"spread":7,"kind":"fade"})", err("no spread 7"), nullptr},
      {R"({"pages":[1],"kind":"zoomin"})", err("unknown kind `zoomin`"), nullptr},
      {R"({"kind":"Fade"})", err("unknown kind `Fade`"), nullptr},  // the kind before the targets
      {R"({"pages":["1"],"kind":"fade"})", err("give `pages` (1-based), `spread` or `all`"), nullptr},
      // `kind` left out is its declared default, none: not missing.
      {R"({"all":true})", R"({"spreads":3})", "[]"},
      {R"({"all":true,"kind":"none"})", R"({"spreads":3})", "[]"},  // every transition goes
  };
  // One fixture serves all cases, so a listing also holds what earlier cases left behind. The
  // order of the cases matters.
  Fixture f;
  for (const Case& c : cases) {
    // This is the shared pointer and not a copy of the document, so the comparison after a refusal
    // shows that no new document was put in its place.
    auto before = f.engine.slots[0].document;
    EXPECT_EQ(f.run("page.transition", c.params), c.answer) << c.params;
    if (c.answer.starts_with("invalid")) {
      EXPECT_EQ(f.engine.slots[0].document, before) << c.params;
    }
    // A null listing skips this check; what such a case changed shows up only in a later listing.
    if (c.listing) {
      EXPECT_EQ(f.run("page.transitions"), c.listing) << c.params;
    }
  }
}

TEST(PageTransition, StoredOnTheFirstPageOfTheSpread) {
  Fixture f;
  // Page 5 is the second page of spread 2, yet the transition is stored on that spread's first
  // page, and the second one must stay without.
  EXPECT_EQ(f.run("page.transition", R"({"pages":[5],"kind":"split","duration":2.5})"), R"({"spreads":1})");
  const doc::Spread& s = *f.doc().spreads[2];
  ASSERT_EQ(s.pages.size(), 2u);
  ASSERT_TRUE(s.pages[0].transition);
  EXPECT_EQ(*s.pages[0].transition, (doc::PageTransition{doc::TransitionKind::kSplit, 2.5, false}));
  EXPECT_FALSE(s.pages[1].transition);
  // Single-page spreads: pages 1, 3, 1 are three targets.
  Fixture single(3, false);
  EXPECT_EQ(single.run("page.transition", R"({"pages":[1,3,1],"kind":"box"})"), R"({"spreads":3})");
  // Only repeats that follow each other directly fold into one target.
  EXPECT_EQ(single.run("page.transition", R"({"pages":[1,1],"kind":"box"})"), R"({"spreads":1})");
}

}  // namespace
}  // namespace qw::commands
