#include <gtest/gtest.h>

#include "qw/engine/list_edits.hpp"
#include "qw/engine/params.hpp"

namespace qw::engine {
namespace {

json::Array parse_array(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return *v->as_array();
}

TEST(Collectors, SkipWrongKinds) {
  EXPECT_EQ(collect_json_uints(parse_array(R"([3, -1, 2.0, "4", 5, null])")), (std::vector<std::uint64_t>{3, 5}));
  EXPECT_EQ(collect_json_uints(parse_array("[18446744073709551615]")),
            (std::vector<std::uint64_t>{18446744073709551615ull}));
  using P = std::pair<double, double>;
  EXPECT_EQ(collect_json_points(parse_array(R"([[1,2],[3],[4,"a"],[5,6,7],{"x":1,"y":2}])")),
            (std::vector<P>{{1, 2}, {5, 6}}));
  EXPECT_EQ(collect_json_points(parse_array("[[-1, 2.5]]")), (std::vector<P>{{-1.0, 2.5}}));
  EXPECT_EQ(collect_dictionary_words(parse_array(R"(["  ÉCOLE Word\u00a0", "   ", 5])")),
            (std::vector<std::string>{"école word"}));
  EXPECT_EQ(collect_json_string_array(parse_array(R"(["a", 1, "b"])")), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(collect_json_uints({}).empty());

  auto obj = json::parse(R"({"size": null, "leading": 12, "fill": null})");
  ASSERT_TRUE(obj);
  EXPECT_EQ(collect_null_keys_of_json_object(*obj->as_object()), (std::vector<std::string>{"fill", "size"}));
}

TEST(Collectors, TocLevelsCountEveryPosition) {
  auto entries = collect_toc_entries_from_style_names(
      parse_array(R"([1, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"])"));
  std::vector<int> levels;
  for (const auto& e : entries) levels.push_back(e.level);
  EXPECT_EQ(levels, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9}));
  EXPECT_EQ(entries[0].style, "a");
}

TEST(ListEdits, RemoveEveryMatchKeepOrder) {
  std::vector<doc::Swatch> swatches(3);
  swatches[0].name = "Red";
  swatches[1].name = "red";
  swatches[2].name = "Red ";
  remove_swatch_by_name(swatches, "Red");
  ASSERT_EQ(swatches.size(), 2u);
  EXPECT_EQ(swatches[0].name, "red");

  std::vector<doc::Condition> conditions(2);
  conditions[0].name = conditions[1].name = "Draft";
  remove_named_entries(conditions, "Draft");
  EXPECT_TRUE(conditions.empty());

  std::vector<std::string> words = {"Ex~am~ple", "exam~ple", "examples"};
  remove_word_from_list(words, "example");
  EXPECT_EQ(words, (std::vector<std::string>{"examples"}));
  EXPECT_EQ(remove_tildes("a~b\xCB\x9C"), "ab\xCB\x9C");  // U+02DC stays

  std::vector<std::string> dict = {"b", "a", "b", "A"};
  std::sort(dict.begin(), dict.end());
  dedup_adjacent_texts(dict);
  EXPECT_EQ(dict, (std::vector<std::string>{"A", "a", "b"}));
}

TEST(ListEdits, EmptyKeySets) {
  std::vector<std::uint64_t> ids = {1, 2};
  keep_ids_in_set(ids, {});
  EXPECT_TRUE(ids.empty());
  std::vector<std::string> members = {"a", "b"};
  remove_names_in_list(members, {});
  EXPECT_EQ(members.size(), 2u);
  std::vector<doc::Section> sections(2);
  remove_sections_at_optional_page(sections, std::nullopt);
  EXPECT_EQ(sections.size(), 2u);
}

TEST(ListEdits, UnlockedSwatchNamesAndPathPoints) {
  std::vector<doc::Swatch> swatches(2);
  swatches[0].name = "[Black]";
  swatches[0].locked = true;
  swatches[1].name = "Blue";
  std::vector<std::string> group;
  append_unlocked_swatch_names({"[Black]", "Blue", "Nope", "Blue"}, swatches, group);
  EXPECT_EQ(group, (std::vector<std::string>{"Blue", "Blue"}));

  doc::PathData path;
  path.subpaths.resize(3);
  path.subpaths[0].anchors.resize(3);
  path.subpaths[2].anchors.resize(2);
  std::vector<PathPointRef> refs;
  collect_path_point_refs(9, path, refs);
  EXPECT_EQ(refs, (std::vector<PathPointRef>{{9, 0, 0}, {9, 0, 1}, {9, 0, 2}, {9, 2, 0}, {9, 2, 1}}));
}

TEST(ListEdits, DropKeysNamedByEdit) {
  std::vector<std::string> keys = {"size", "fill", "leading"};
  drop_keys_named_by_edit(keys, {"fill"}, json::Value::object({{"leading", 12}, {"size", nullptr}}));
  EXPECT_EQ(keys, (std::vector<std::string>{"size"}));
}

// Each member matches on its own field: a pair's tag or style, an ink (the
// pair's first), a record's id or start page, a face number.
TEST(ListEdits, EachMemberMatchesItsOwnField) {
  StringPairs style_map = {{"Body", "para"}, {"Head", "Body"}, {"Body", "title"}};
  auto by_tag = style_map;
  remove_style_map_entries_for_tag(by_tag, "Body");
  EXPECT_EQ(by_tag, (StringPairs{{"Body", "para"}, {"Body", "title"}}));
  auto by_style = style_map;
  remove_style_map_entries_for_style(by_style, "Body");
  EXPECT_EQ(by_style, (StringPairs{{"Head", "Body"}}));
  StringPairs aliases = {{"PANTONE 1", "Cyan"}, {"Cyan", "PANTONE 1"}};
  remove_ink_alias(aliases, "Cyan");
  EXPECT_EQ(aliases, (StringPairs{{"PANTONE 1", "Cyan"}}));

  std::vector<doc::ColorGroup> groups(2);
  groups[0].name = "Brand";
  groups[1].name = "Web";
  groups[1].swatches = {"Blue", "Red", "Blue"};
  remove_color_group_by_name(groups, "Brand");
  ASSERT_EQ(groups.size(), 1u);
  remove_swatch_from_group_members(groups[0].swatches, "Blue");
  EXPECT_EQ(groups[0].swatches, (std::vector<std::string>{"Red"}));
  std::vector<std::string> run_conditions = {"Draft", "Print", "Draft"};
  remove_condition_from_run_list(run_conditions, "Draft");
  EXPECT_EQ(run_conditions, (std::vector<std::string>{"Print"}));
  std::vector<std::string> members = {"a", "b", "c"};
  remove_names_in_list(members, {"c", "a"});
  EXPECT_EQ(members, (std::vector<std::string>{"b"}));

  std::vector<doc::Article> articles(2);
  articles[0].name = "Lead";
  articles[1].name = "Side";
  remove_article_by_name(articles, "Side");
  ASSERT_EQ(articles.size(), 1u);
  EXPECT_EQ(articles[0].name, "Lead");
  std::vector<doc::StrokeStyleDef> strokes(2);
  strokes[0].name = strokes[1].name = "Dots";
  remove_stroke_style_by_name(strokes, "Dots");
  EXPECT_TRUE(strokes.empty());
  std::vector<doc::ParagraphStyle> incoming(3);
  incoming[0].name = "Body";
  incoming[1].name = "Head";
  incoming[2].name = "Caption";
  remove_styles_named_in_set(incoming, {"Head", "Caption"});
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_EQ(incoming[0].name, "Body");

  std::vector<doc::Hyperlink> links(3);
  links[0].id = 4;
  links[1].id = 5;
  links[2].id = 4;
  remove_hyperlink_by_id(links, 4);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].id, 5u);
  std::vector<std::uint64_t> selection = {7, 8, 7};
  remove_id_from_list(selection, 7);
  EXPECT_EQ(selection, (std::vector<std::uint64_t>{8}));

  std::vector<doc::Section> sections(3);
  sections[0].start = 0;
  sections[1].start = 3;
  sections[2].start = 6;
  auto at_page = sections;
  remove_sections_at_page(at_page, 3);
  ASSERT_EQ(at_page.size(), 2u);
  EXPECT_EQ(at_page[1].start, 6u);
  remove_sections_at_optional_page(sections, std::uint64_t{6});
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[1].start, 3u);

  std::vector<doc::Layer> layers(3);
  layers[0].id.value = 1;
  layers[1].id.value = 2;
  layers[2].id.value = 3;
  keep_layers_in_use(layers, {3, 1});
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].id.value, 1u);
  EXPECT_EQ(layers[1].id.value, 3u);
  keep_layers_in_use(layers, {});
  EXPECT_TRUE(layers.empty());

  std::vector<std::uint32_t> faces = {10, 11, 12, 11};
  drop_fonts_already_listed(faces, {11});
  EXPECT_EQ(faces, (std::vector<std::uint32_t>{10, 12}));
}

}  // namespace
}  // namespace qw::engine
