// The page-side records: defaults of new items and their sub-records, the
// stored order of the tagged records, and the document error texts.
#include <gtest/gtest.h>

#include "qw/doc/assets.hpp"
#include "qw/doc/data_merge.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/layer.hpp"
#include "qw/doc/settings.hpp"
#include "qw/doc/spread.hpp"

namespace qw::doc {
namespace {

// Pins the values that default-built records and factory functions such as new_item give. Other
// tests tie enumerator numbers, names and list lengths together and fix the texts of errors. The
// last two work with shared handles: copying a group or a document copies the handles to its large
// parts, same_as shows that both sides point to one record, and mut() splits off a private record
// before the change.
TEST(PageRecords, NewItemHasTheDefaultsOfEveryMember) {
  Item item = new_item(ItemId{7}, LayerId{1}, Shape::kRectangle, PathData{});
  EXPECT_EQ(item.id, ItemId{7});
  EXPECT_EQ(item.layer, LayerId{1});
  EXPECT_EQ(item.fill->swatch, "[None]");
  EXPECT_EQ(item.stroke->swatch, "[None]");
  EXPECT_EQ(item.stroke->weight, 1);
  EXPECT_EQ(item.stroke->miter_limit, 4);
  EXPECT_EQ(item.stroke->type.kind(), StrokeKind::kSolid);
  EXPECT_EQ(item.opacity, 1.0f);
  EXPECT_EQ(item.blend, BlendMode::kNormal);
  EXPECT_EQ(item.object_style, "[None]");
  EXPECT_EQ(item.content.kind(), ContentKind::kUnassigned);
  EXPECT_TRUE(item.xf.is_identity());
  EXPECT_EQ(item.extras->effects, Effects{});
  // These parts stay unset on a new item. Corners and wrap do exist, which is why the checks below
  // read through them directly.
  EXPECT_FALSE(item.extras->overrides || item.extras->liquid || item.extras->form_field || item.extras->live_caption ||
               item.extras->media || item.extras->button || item.extras->flex);
  for (const Corner& c : item.extras->corners->corners) EXPECT_EQ(c, Corner{});
  EXPECT_EQ(item.extras->wrap->mode, WrapMode::kNone);
  EXPECT_EQ(item.extras->wrap->side, WrapSide::kBothSides);
}

TEST(PageRecords, EffectDefaults) {
  Effects e = Effects{};
  EXPECT_EQ(e.drop_shadow.size, 5);
  EXPECT_EQ(e.drop_shadow.angle, 135);
  EXPECT_EQ(e.inner_shadow.size, 7);
  EXPECT_EQ(e.inner_glow.color, "[Paper]");
  EXPECT_TRUE(e.bevel.global_light);
  EXPECT_EQ(e.bevel.depth, 100);
  EXPECT_EQ(e.satin.opacity, 0.5f);
  EXPECT_EQ(e.gradient_feather.start, 1.0f);
  EXPECT_EQ(e.gradient_feather.end, 0.0f);
  // Unlike a new item's stroke, whose swatch is [None], this one has a swatch set but still none
  // for the gap.
  EXPECT_EQ(default_black_stroke().swatch, "[Black]");
  EXPECT_EQ(default_black_stroke().gap_swatch, "[None]");
}

TEST(PageRecords, TextFrameOptionDefaults) {
  TextFrameOptions o = default_text_frame_options();
  EXPECT_EQ(o.columns, 1u);
  EXPECT_EQ(o.gutter, 12);
  EXPECT_EQ(o.auto_size_ref, 4);
  EXPECT_EQ(o.column_rule_color, "[Black]");
  EXPECT_EQ(o.first_baseline, FirstBaseline::kAscent);
  EXPECT_FALSE(o.baseline_grid || o.path);
}

// The variant index of a tagged record is its stored variant index, so the
// names of the kind enumerations must line up with the alternatives.
TEST(PageRecords, TaggedRecordsKeepTheStoredOrder) {
  // Casting the index works only while enumerators run from 0 without gaps in the order of the
  // names. A kind whose alternative sits elsewhere would come back from of() as another kind.
  for (std::size_t i = 0; i < enum_names<StrokeKind>().size(); ++i) {
    auto kind = static_cast<StrokeKind>(i);
    EXPECT_EQ(StrokeType::of(kind).kind(), kind) << enum_name(kind);
  }
  // The loop takes its bound from the names themselves, so it would also pass with the last name
  // lost; the fixed count catches that.
  EXPECT_EQ(enum_names<StrokeKind>().size(), 13u);
  EXPECT_EQ(StrokeType::style("Dots").kind(), StrokeKind::kStyle);
  for (std::size_t i = 0; i < enum_names<ButtonActionKind>().size(); ++i) {
    auto kind = static_cast<ButtonActionKind>(i);
    EXPECT_EQ(ButtonAction::of(kind).kind(), kind) << enum_name(kind);
  }
  EXPECT_EQ(enum_name(Arrowhead::kSimpleWide), "simpleWide");
  EXPECT_EQ(enum_name(Arrowhead::kBar), "bar");
  EXPECT_EQ(enum_name(Fitting::kFillProportionally), "fillProportionally");
  EXPECT_EQ(enum_name(WrapSide::kRightSide), "rightSide");
  EXPECT_EQ(enum_names<TransitionKind>().size(), 12u);
  EXPECT_EQ(enum_names<Unit>().size(), 11u);
}

TEST(PageRecords, GridCellFactors) {
  struct Case {
    std::uint8_t cell;
    Point factors;
  };
  // Cells run row by row over a 3 by 3 grid, and the factors are column and row halved: 7 is
  // column 1, row 2, hence 0.5 and 1. A number past the grid, such as 200, gives the last cell's
  // factors.
  const Case cases[] = {{0, {0, 0}}, {4, {0.5, 0.5}}, {7, {0.5, 1}}, {8, {1, 1}}, {200, {1, 1}}};
  // The cast prints a number on failure; a std::uint8_t would print as a character.
  for (const Case& c : cases)
    EXPECT_EQ(grid_cell_factors(c.cell), c.factors) << int(c.cell);
}

TEST(PageRecords, DocErrorTexts) {
  EXPECT_EQ(DocError::no_such_item(ItemId{12}).text(), "no such item i12");
  EXPECT_EQ(DocError::no_such_story(StoryId{3}).text(), "no such story s3");
  EXPECT_EQ(DocError::no_such_page(7).text(), "no such page 7");
  EXPECT_EQ(DocError{DocError::NoSuchLayer{LayerId{2}}}.text(), "no such layer l2");
  EXPECT_EQ(DocError::message("no spread 4").text(), "no spread 4");
  EXPECT_EQ(fmt::format("{}", DocError::no_such_item(ItemId{1})), "no such item i1");
}

TEST(PageRecords, PageSideRecords) {
  EXPECT_EQ(SpreadRef::doc(3).debug(), "Doc(3)");
  EXPECT_EQ(SpreadRef::parent(0).debug(), "Parent(0)");
  Page page;
  EXPECT_TRUE(page.show_parent_items);
  EXPECT_EQ(page.side, PageSide::kSingle);
  EXPECT_TRUE(Spread{}.allow_shuffle);
  EXPECT_EQ(PageTransition{}.duration, 1.0);
  // An unset position list differs from a set, empty one.
  Columns a, b;
  b.positions.emplace();
  EXPECT_NE(a, b);
}

TEST(PageRecords, DocumentLevelDefaults) {
  DocSettings s;
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(s.baseline_grid.color, (Rgb8{140, 205, 230}));
  EXPECT_EQ(s.grid.subdivisions, 8u);
  EXPECT_EQ(s.margin_color, (Rgb8{255, 56, 255}));
  EXPECT_EQ(s.advanced_type.superscript_size, 58.3);
  EXPECT_EQ(layer_colors[0].name, "Light Blue");
  EXPECT_EQ(layer_colors[0].rgb, (Rgb8{43, 155, 255}));
  EXPECT_EQ(layer_colors[15].name, "Gold");
  MergeOptions m = default_merge_options();
  EXPECT_EQ(m.fitting, "fitProportionally");
  EXPECT_TRUE(merge_options_is_default(m));
  // Changing one option is enough to leave the default.
  m.limit = 3;
  EXPECT_FALSE(merge_options_is_default(m));
}

// Group children are shared: copying a group item shares them, and making
// a child of the copy unique leaves the original's child as it was.
TEST(PageRecords, GroupCopySharesChildren) {
  Item child = new_item(ItemId{2}, LayerId{1}, Shape::kRectangle, PathData{});
  Item group = new_item(ItemId{1}, LayerId{1}, Shape::kGroup, PathData{});
  group.content.value = Content::Group{{ItemRef(child)}};
  Item copy = group;
  // If the child were not shared here, the checks below would pass without proving anything about
  // mut().
  ASSERT_TRUE(copy.content.group()->items[0].same_as(group.content.group()->items[0]));
  // mut() points the copy's handle at a private child, since the old child is still held by the
  // group.
  copy.content.group()->items[0].mut().name = "changed";
  EXPECT_EQ(group.content.group()->items[0]->name, "");
  EXPECT_EQ(copy.content.group()->items[0]->name, "changed");
}

}  // namespace
}  // namespace qw::doc

#include "qw/doc/document.hpp"

namespace qw::doc {
namespace {

// A copy of the document is a snapshot: spreads, stories, styles and assets
// are shared, not copied.
TEST(PageRecords, DocumentCopySharesItsLargeParts) {
  Document doc;
  doc.spreads.emplace_back(Spread{});
  doc.stories.emplace(StoryId{3}, StoryRef(Story{}));
  doc.assets.emplace(AssetId{4}, AssetRef(Asset{}));
  Document snap = doc;
  EXPECT_TRUE(snap.spreads[0].same_as(doc.spreads[0]));
  EXPECT_TRUE(snap.stories.at(StoryId{3}).same_as(doc.stories.at(StoryId{3})));
  EXPECT_TRUE(snap.assets.at(4).same_as(doc.assets.at(4)));
  EXPECT_TRUE(snap.styles.same_as(doc.styles));
  EXPECT_EQ(snap, doc);
  Spread with_item;
  with_item.items.emplace_back(new_item(ItemId{1}, LayerId{1}, Shape::kRectangle, PathData{}));
  // The new handle holds its own Spread, but copying the spread copied item handles, so the item
  // is still shared.
  SpreadHandle clone = SpreadHandle(with_item);
  EXPECT_TRUE(clone->items[0].same_as(with_item.items[0]));
  // allow_shuffle starts out true, so false is a real change. It lands in a private spread of
  // snap, and the two documents, equal before, now differ.
  snap.spreads[0].mut().allow_shuffle = false;
  EXPECT_TRUE(doc.spreads[0]->allow_shuffle);
  EXPECT_NE(snap, doc);
}

}  // namespace
}  // namespace qw::doc
