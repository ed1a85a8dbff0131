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
  EXPECT_EQ(snapshot_page_margins_and_columns(two.pages, {0, 5, 1}).size(), 2u);

  doc::Document d = doc::new_document({});
  d.spreads.clear();
  d.spreads.push_back(doc::SpreadHandle(spread_with_pages({{0, 612}})));
  doc::Spread liquid = spread_with_pages({{0, 612}, {612, 612}});
  liquid.pages[1].liquid = doc::LiquidRule::kScale;
  d.spreads.push_back(doc::SpreadHandle(liquid));
  d.spreads.push_back(doc::SpreadHandle(spread_with_pages({{0, 612}, {612, 612}})));
  d.parents.front().mut().pages.front().liquid = doc::LiquidRule::kScale;
  EXPECT_EQ(liquid_page_rects(d), (std::vector<LiquidPageRect>{{1, 1, 612, 0, 1224, 792}}));
  EXPECT_EQ(spread_indices_of_page_numbers({1, 2, 3, 5, 6, 0}, d.spreads), (std::vector<std::size_t>{0, 1, 1, 2}));

  std::vector<doc::Guide> guides(3);
  guides[0] = {doc::Orientation::kVertical, 10, false, false, std::nullopt, true};
  guides[1] = {doc::Orientation::kVertical, 20, false, false, std::nullopt, false};
  guides[2] = {doc::Orientation::kHorizontal, 30, false, false, std::nullopt, true};
  EXPECT_EQ(liquid_guide_positions(guides, doc::Orientation::kVertical), (std::vector<double>{10}));

  auto reader = [](std::span<const std::uint8_t>, std::size_t page) -> std::optional<std::pair<double, double>> {
    if (page >= 2) return std::nullopt;
    return std::pair{612.0 + page, 792.25};
  };
  auto sizes = pdf_page_sizes({}, 0, 5, reader);
  EXPECT_EQ(sizes, (std::vector<std::pair<float, float>>{{612.0f, 792.25f}, {613.0f, 792.25f}}));
}

TEST(QueriesRecords, StoriesStylesAndLinks) {
  doc::Document d = doc::new_document({});
  d.stories.clear();
  for (std::uint64_t id : {7, 3, 12}) d.stories[StoryId{id}] = doc::StoryRef(story_with_frames(id, {}));
  EXPECT_EQ(story_ids_all_or_given(d, std::nullopt), (std::vector<StoryId>{StoryId{3}, StoryId{7}, StoryId{12}}));
  EXPECT_TRUE(story_ids_all_or_given(d, StoryId{5}).empty());

  auto& styles = d.styles.mut();
  styles.paragraph.push_back({"Body"});
  std::vector<doc::ParagraphStyle> incoming = {{"Body"}, {"Heading"}, {"body"}};
  auto fresh = paragraph_styles_not_in_document(d, incoming);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].name, "Heading");
  EXPECT_EQ(fresh[1].name, "body");
  styles.character.push_back({"Em"});
  std::vector<doc::CharacterStyle> incoming_chars = {{"Em"}, {"Strong"}};
  auto conflicts = conflicting_style_names(d, incoming, incoming_chars);
  EXPECT_EQ(conflicts, (std::vector<std::string_view>{"Body", "Em"}));

  // Linked stories: up to date, out of date, parent deleted.
  doc::Story a = story_with_frames(20, {});
  a.link = std::pair<std::uint64_t, std::uint64_t>{3, 0};  // parent rev 0: up to date
  doc::Story b = story_with_frames(21, {});
  b.link = std::pair<std::uint64_t, std::uint64_t>{7, 5};
  doc::Story c = story_with_frames(22, {});
  c.link = std::pair<std::uint64_t, std::uint64_t>{99, 0};
  for (auto* s : {&a, &b, &c}) d.stories[StoryId{s->id}] = doc::StoryRef(*s);
  using Pair = std::pair<StoryId, StoryId>;
  EXPECT_EQ(out_of_date_linked_stories(d, std::nullopt), (std::vector<Pair>{{StoryId{21}, StoryId{7}}}));
  EXPECT_EQ(out_of_date_linked_stories(d, StoryId{20}), (std::vector<Pair>{{StoryId{20}, StoryId{3}}}));

  doc::Asset embedded;
  embedded.id = 1;
  doc::Asset linked = embedded;
  linked.id = 2;
  linked.link = "/x/a.png";
  doc::Asset missing = linked;
  missing.id = 3;
  missing.link = "/x/missing.png";
  d.assets = {{1, doc::AssetRef(embedded)}, {2, doc::AssetRef(linked)}, {3, doc::AssetRef(missing)}};
  auto status = [](const doc::Asset& a) -> std::string { return a.id == 3 ? "missing" : "modified"; };
  auto modified = modified_asset_links(d, {}, status);
  ASSERT_EQ(modified.size(), 1u);
  EXPECT_EQ(modified[0].first, 2u);
  EXPECT_TRUE(modified_asset_links(d, LinkFilter{std::nullopt, StoryId{1}}, status).empty());
}

TEST(QueriesRecords, PlaceholdersFramesAndInks) {
  doc::Item graphic = rect_item(1, 0, 0, 1, 1);
  graphic.content.value = doc::Graphic{};
  graphic.xml_tag = "img";
  doc::Item untagged = text_frame_item(2, 50);
  doc::Item group = group_item(3, {rect_item(4, 0, 0, 1, 1)});
  group.xml_tag = "box";
  doc::Item tagged_text = text_frame_item(5, 51);
  tagged_text.xml_tag = "para";
  doc::Document d = doc_with_items({graphic, untagged, group, tagged_text});
  d.stories[StoryId{51}] = doc::StoryRef(story_with_frames(51, {5}, "a\u2028b\uE009c"));

  // Only tagged text frames take part: not the tagged graphic, not the
  // untagged text frame, not a missing id.
  auto frames = tagged_text_frames(d, {1, 2, 99, 5});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].tag, "para");
  EXPECT_EQ(frames[0].story, StoryId{51});

  auto rows = structure_element_rows(d, {3, 5, 1}, {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], json::Value::object({{"id", 3}, {"kind", "object"}, {"tag", "box"}, {"text", nullptr}}));
  EXPECT_EQ(rows[1]["text"], json::Value("a\nbc"));
  EXPECT_EQ(rows[2]["kind"], json::Value("graphic"));

  doc::Placeholder text_ph;
  text_ph.anchor.value = doc::PlaceholderAnchor::Text{StoryId{51}, 2, 4};
  doc::Placeholder image_ph = text_ph;
  image_ph.role = doc::PlaceholderRole::kImage;
  doc::Placeholder item_ph;
  item_ph.anchor.value = doc::PlaceholderAnchor::Item{ItemId{1}};
  d.data_merge.placeholders = {text_ph, image_ph, item_ph};
  EXPECT_EQ(text_placeholder_ranges_of_story(d, StoryId{51}),
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 4}}));

  doc::Swatch spot;
  spot.name = "Gold";
  spot.value.value = doc::SwatchColor{{}, doc::ColorType::kSpot};
  doc::Swatch spot2 = spot;
  spot2.name = "Silver";
  d.swatches = {spot, spot2};
  d.inks.aliases = {{"Gold", "Silver"}};
  d.inks.all_to_process = true;
  auto inks = spot_ink_rows(d);
  ASSERT_EQ(inks.size(), 2u);
  EXPECT_EQ(inks[0], json::Value::object({{"alias", "Silver"}, {"name", "Gold"}, {"process", true}}));
  EXPECT_EQ(inks[1]["alias"], json::Value());
}

ContentModel name(std::string n) { return {ContentModel::Kind::kName, {}, '?', std::move(n)}; }
ContentModel seq(std::vector<ContentModel> m) { return {ContentModel::Kind::kSequence, std::move(m), '?', {}}; }
ContentModel choice(std::vector<ContentModel> m) { return {ContentModel::Kind::kChoice, std::move(m), '?', {}}; }
ContentModel rep(ContentModel m, char op) { return {ContentModel::Kind::kRepetition, {std::move(m)}, op, {}}; }

TEST(ContentModel, MatchingSteps) {
  Names abab = {"a", "b", "a", "b"};
  EXPECT_EQ(match_dtd_content_model(rep(seq({name("a"), name("b")}), '*'), abab, 0), (Positions{0, 2, 4}));
  EXPECT_EQ(choice_step({name("a"), name("a")}, {"a"}, 0), (Positions{1, 1}));
  EXPECT_EQ(match_dtd_content_model(choice({name("a"), name("a")}), {"a"}, 0), (Positions{1}));
  EXPECT_EQ(match_dtd_content_model(rep(rep(name("a"), '?'), '+'), {}, 0), (Positions{0}));
  EXPECT_EQ(positions_not_reached({3, 3, 5}, {5}), (Positions{3, 3}));
  EXPECT_TRUE(sequence_step(name("a"), abab, {}).empty());
}

}  // namespace
}  // namespace qw::engine
