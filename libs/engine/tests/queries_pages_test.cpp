/*
 * Builds spreads by hand and checks what the page queries derive from them: margin boxes, margin
 * snapshots and the spreads that page numbers fall in. The last test drives the content-model
 * matcher, which takes a particle, a list of child names and a start position and gives the
 * positions where a match can end. The particle builders nest, so a whole model is one expression.
 */
#include <gtest/gtest.h>

#include "doc_fixture.hpp"
#include "qw/engine/content_model.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/engine/queries_records.hpp"

namespace qw::engine {
namespace {
using namespace testing;

TEST(QueriesPages, MarginBoxesFollowPageSide) {
  doc::Document d = doc::new_document({});
  d.spreads.clear();
  d.parents.clear();
  doc::Spread s = spread_with_pages({{0, 600}, {600, 600}});
  s.pages[0].side = doc::PageSide::kLeft;
  s.pages[0].margins = {10, 20, 36, 54};
  s.pages[1].side = doc::PageSide::kRight;
  s.pages[1].margins = {10, 20, 36, 54};
  d.spreads.push_back(doc::SpreadHandle(s));
  doc::Spread wide = spread_with_pages({{0, 600}});
  wide.pages[0].margins = {500, 400, 400, 300};
  d.parents.push_back(doc::SpreadHandle(wide));

  auto boxes = page_margin_boxes(d);
  ASSERT_EQ(boxes.size(), 3u);
  // The last two margins swap sides with the page. The left page gives 0 + 54 = 54 and 600 - 36 =
  // 564, the right page 600 + 36 = 636 and 1200 - 54 = 1146.
  EXPECT_EQ(boxes[0].left, 54);
  EXPECT_EQ(boxes[0].right, 564);
  EXPECT_EQ(boxes[1].left, 636);
  EXPECT_EQ(boxes[1].right, 1146);
  EXPECT_EQ(boxes[1].bottom, 772);
  // Margins larger than the page give an empty box, never a negative one.
  EXPECT_TRUE(boxes[2].parent);
  EXPECT_EQ(boxes[2].right, boxes[2].left);
  EXPECT_EQ(boxes[2].bottom, boxes[2].top);
}

TEST(QueriesPages, PageListsAndNumbers) {
  doc::Spread two = spread_with_pages({{0, 612}, {612, 612}});
  // Index 5 is past the spread's two pages and is skipped, so two snapshots remain.
  EXPECT_EQ(snapshot_page_margins_and_columns(two.pages, {0, 5, 1}).size(), 2u);

  doc::Document d = doc::new_document({});
  d.spreads.clear();
  d.spreads.push_back(doc::SpreadHandle(spread_with_pages({{0, 612}})));
  d.spreads.push_back(doc::SpreadHandle(spread_with_pages({{0, 612}, {612, 612}})));
  d.spreads.push_back(doc::SpreadHandle(spread_with_pages({{0, 612}, {612, 612}})));
  // Page numbers count from 1 across the spreads of 1, 2 and 2 pages, so pages 2 and 3 both give
  // spread 1, which is listed twice. Numbers 6 and 0 name no page and give nothing.
  EXPECT_EQ(spread_indices_of_page_numbers({1, 2, 3, 5, 6, 0}, d.spreads), (std::vector<std::size_t>{0, 1, 1, 2}));
}

ContentParticle name(std::string n) { return {ContentParticle::Kind::kName, {}, '?', std::move(n)}; }
ContentParticle seq(std::vector<ContentParticle> m) { return {ContentParticle::Kind::kSequence, std::move(m), '?', {}}; }
ContentParticle choice(std::vector<ContentParticle> m) { return {ContentParticle::Kind::kChoice, std::move(m), '?', {}}; }
ContentParticle rep(ContentParticle m, char op) { return {ContentParticle::Kind::kRepetition, {std::move(m)}, op, {}}; }

TEST(ContentParticle, MatchingSteps) {
  Names abab = {"a", "b", "a", "b"};
  EXPECT_EQ(match_dtd_content_model(rep(seq({name("a"), name("b")}), '*'), abab, 0), (Positions{0, 2, 4}));
  // The step reports a position once for each alternative that matched; the full matcher below
  // folds the repeats into one.
  EXPECT_EQ(choice_step({name("a"), name("a")}, {"a"}, 0), (Positions{1, 1}));
  EXPECT_EQ(match_dtd_content_model(choice({name("a"), name("a")}), {"a"}, 0), (Positions{1}));
  EXPECT_EQ(match_dtd_content_model(rep(rep(name("a"), '?'), '+'), {}, 0), (Positions{0}));
  // A repetition goes on from each new position only: past the last child,
  // or from a start it cannot leave, it ends where it stands.
  const Names ab_b = {"a", "b", "b"};
  EXPECT_EQ(match_dtd_content_model(rep(name("b"), '*'), ab_b, 1), (Positions{1, 2, 3}));
  EXPECT_EQ(match_dtd_content_model(rep(name("b"), '+'), ab_b, 0), Positions{});
  EXPECT_EQ(match_dtd_content_model(rep(name("b"), '*'), ab_b, 3), (Positions{3}));
  EXPECT_EQ(match_dtd_content_model(rep(rep(name("b"), '*'), '+'), ab_b, 1), (Positions{1, 2, 3}));
  EXPECT_TRUE(sequence_step(name("a"), abab, {}).empty());
}

}  // namespace
}  // namespace qw::engine
