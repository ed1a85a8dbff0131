/*
 * Checks which TransparencyClass spread_transparency_class gives a spread for a document, a spread
 * reference and render options. Small builders make one-page documents in which normally a single
 * item or setting could lift the result above NoTransparency, so an expected value points to one
 * cause. The tests then vary that cause: item properties and nesting, request options and document
 * settings, anchored objects in a story, and items shown through a parent spread. Several tests
 * change one document step by step, so their assertions depend on the edits above them.
 */
#include "qw/render/transparency.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "qw/geom/shapes.hpp"

namespace qw::render {
namespace {

using TC = TransparencyClass;

// The layer id matches the one layer made by document_with, and the default box fills its 100 by
// 100 page. Tests that need an item off every known layer overwrite the layer afterwards.
doc::Item box_item(std::uint64_t id, double x0 = 0, double x1 = 100) {
  return doc::new_item(ItemId{id}, LayerId{1}, doc::Shape::kRectangle,
                       geom::make_rect_path({x0, 0}, {x1, 100}));
}

// The children are taken by value so that each can be moved into its reference; the group's own
// path stays empty.
doc::Item group_of(std::uint64_t id, std::vector<doc::Item> children) {
  doc::Item g = doc::new_item(ItemId{id}, LayerId{1}, doc::Shape::kGroup, {});
  doc::Content::Group content;
  for (auto& c : children) content.items.push_back(doc::ItemRef(std::move(c)));
  g.content.value = std::move(content);
  return g;
}

// A CMYK-blended document with one visible, printable layer and one
// single-page spread holding `items`.
doc::Document document_with(std::vector<doc::Item> items) {
  doc::Document d;
  d.settings.blend_space = doc::BlendSpace::kCmyk;
  doc::Layer layer;
  layer.id = LayerId{1};
  d.layers.push_back(layer);
  doc::Spread spread;
  spread.id = 10;
  doc::Page page;
  page.width = 100;
  page.height = 100;
  spread.pages.push_back(page);
  for (auto& item : items) spread.items.push_back(doc::ItemRef(std::move(item)));
  d.spreads.push_back(doc::SpreadHandle(std::move(spread)));
  return d;
}

// Results other than NoTransparency in these tests come from options with cmyk_blend set; default
// options give NoTransparency even for a half-opaque item.
RenderOptions cmyk_render() {
  RenderOptions o;
  o.cmyk_blend = true;
  return o;
}

// Works on its own copy and returns it, so an item can be built and altered inside one table row.
doc::Item with(doc::Item item, const std::function<void(doc::Item&)>& edit) {
  edit(item);
  return item;
}

// Each pass wraps the previous result in one more group, so the depth including the leaf is levels
// + 1: nested(63, leaf) is 64 deep and nested(64, leaf) is 65. The 65-level row uses an opaque
// leaf, so its CannotComposite can come only from the depth.
doc::Item nested(int levels, doc::Item leaf) {
  for (int i = 0; i < levels; ++i) leaf = group_of(1000 + i, {std::move(leaf)});
  return leaf;
}

TEST(Transparency, ItemsOnASpread) {
  const auto half = [](doc::Item& i) { i.opacity = 0.5f; };
  struct Case {
    const char* name;
    doc::Item item;
    TC expected;
  };
  const Case cases[] = {
      {"opaque normal item", box_item(1), TC::NoTransparency},
      {"opacity 0.5", with(box_item(1), half), TC::CompositeInCmyk},
      {"multiply", with(box_item(1), [](doc::Item& i) { i.blend = doc::BlendMode::kMultiply; }), TC::CompositeInCmyk},
      {"knockout", with(box_item(1), [](doc::Item& i) { i.knockout = true; }), TC::CompositeInCmyk},
      {"basic feather", with(box_item(1), [](doc::Item& i) { i.extras.mut().effects->feather = 2; }),
       TC::CompositeInCmyk},
      {"luminosity", with(box_item(1), [](doc::Item& i) { i.blend = doc::BlendMode::kLuminosity; }),
       TC::CannotComposite},
      {"hue in a group",
       group_of(2, {box_item(3), with(box_item(1), [](doc::Item& i) { i.blend = doc::BlendMode::kHue; })}),
       TC::CannotComposite},
      {"hidden item",
       with(box_item(1),
            [&](doc::Item& i) {
              // The item is half opaque as well as hidden; without that the row would pass even if
              // hidden items were scanned.
              half(i);
              i.hidden = true;
            }),
       TC::NoTransparency},
      {"item on a layer the document lacks",
       with(box_item(1),
            [&](doc::Item& i) {
              half(i);
              i.layer = LayerId{9};
            }),
       TC::NoTransparency},
      {"64 levels of nesting", nested(63, with(box_item(1), half)), TC::CompositeInCmyk},
      {"65 levels of nesting", nested(64, box_item(1)), TC::CannotComposite},
      {"group with states scans its active child only",
       with(group_of(2, {box_item(3), with(box_item(4), [](doc::Item& i) { i.blend = doc::BlendMode::kColor; })}),
            [](doc::Item& g) {
              g.extras.mut().states = {"a", "b"};
              // Index 0 selects the plain box 3, so the kColor child at index 1 must not affect
              // the class.
              g.extras.mut().active_state = 0;
            }),
       TC::NoTransparency},
      {"active state beyond the children",
       with(group_of(2, {with(box_item(3), half)}),
            [](doc::Item& g) {
              g.extras.mut().states = {"a", "b"};
              // The group has one child, so index 5 selects none. Falling back to the half-opaque
              // child 0 would give CompositeInCmyk and fail the row.
              g.extras.mut().active_state = 5;
            }),
       TC::NoTransparency},
  };
  for (const Case& c : cases) {
    const doc::Document d = document_with({c.item});
    EXPECT_EQ(spread_transparency_class(d, doc::SpreadRef::doc(0), cmyk_render()), c.expected)
        << c.name;
  }
}

// Starts from one half-opaque item that composites, then shows that each request option or
// document setting alone can turn the result into NoTransparency.
TEST(Transparency, RequestAndDocumentGateTheCmykPath) {
  doc::Item item = box_item(1);
  item.opacity = 0.5f;
  doc::Document d = document_with({item});
  const auto ref = doc::SpreadRef::doc(0);
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::CompositeInCmyk);
  EXPECT_EQ(spread_transparency_class(d, ref, RenderOptions{}), TC::NoTransparency);
  RenderOptions separation = cmyk_render();
  separation.plate_mode = true;
  separation.plate = 2;
  EXPECT_EQ(spread_transparency_class(d, ref, separation), TC::NoTransparency);
  RenderOptions excluded = cmyk_render();
  excluded.excluded = {ItemId{1}};
  EXPECT_EQ(spread_transparency_class(d, ref, excluded), TC::NoTransparency);
  // The document has a single spread at index 0, so index 1 refers to nothing and must yield
  // NoTransparency.
  EXPECT_EQ(spread_transparency_class(d, doc::SpreadRef::doc(1), cmyk_render()), TC::NoTransparency);

  d.layers[0].visible = false;
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::NoTransparency);
  // Visibility is restored first, so that the printable flag is the only thing left to explain the
  // next result.
  d.layers[0].visible = true;
  d.layers[0].printable = false;
  RenderOptions output = cmyk_render();
  output.output = true;
  EXPECT_EQ(spread_transparency_class(d, ref, output), TC::NoTransparency);
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::CompositeInCmyk);

  // The layer is still non-printable here, but the preceding check shows that this does not matter
  // without output, so the change in result comes from the blend space.
  d.settings.blend_space = doc::BlendSpace::kRgb;
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::NoTransparency);
}

TEST(Transparency, NonprintingItemCountsOnlyOnScreen) {
  doc::Item item = box_item(1);
  item.extras.mut().effects->drop_shadow.on = true;
  item.nonprinting = true;
  const doc::Document d = document_with({item});
  RenderOptions output = cmyk_render();
  output.output = true;
  EXPECT_EQ(spread_transparency_class(d, doc::SpreadRef::doc(0), cmyk_render()), TC::CompositeInCmyk);
  EXPECT_EQ(spread_transparency_class(d, doc::SpreadRef::doc(0), output), TC::NoTransparency);
}

// The frame itself is opaque with normal blending, so CannotComposite can be reached only by
// following its story id to the anchored item with kSaturation.
TEST(Transparency, AnchoredObjectsOfAFramesStory) {
  doc::Item frame = box_item(1);
  doc::TextFrame text;
  text.story = StoryId{5};
  frame.content.value = text;
  doc::Document d = document_with({frame});
  doc::Story story;
  story.id = 5;
  doc::AnchoredObject anchored;
  anchored.item = box_item(2);
  anchored.item.blend = doc::BlendMode::kSaturation;
  anchored.item.layer = LayerId{9};  // anchored objects are scanned whatever their layer
  story.extras.mut().objects.mut().push_back(qw::Shared<doc::AnchoredObject>(anchored));
  d.stories[StoryId{5}] = doc::StoryRef(story);
  EXPECT_EQ(spread_transparency_class(d, doc::SpreadRef::doc(0), cmyk_render()), TC::CannotComposite);
}

// A two-page parent spread (left page 0…100, right page 100…200) with one
// drop-shadowed item on its left page, and a document spread of a left and
// a right page based on it.
doc::Document parent_fixture() {
  // The document spread starts without items, leaving the parent's shadowed item as the only
  // possible source of transparency.
  doc::Document d = document_with({});
  doc::Spread parent;
  parent.id = 77;
  parent.parent = doc::ParentInfo{"A", "Parent", std::nullopt};
  doc::Page left, right;
  left.width = right.width = 100;
  left.side = doc::PageSide::kLeft;
  right.side = doc::PageSide::kRight;
  // Places the right page beside the left one; the shadowed box spans x 10 to 60 and so lies
  // wholly on the left page.
  right.x = 100;
  parent.pages = {left, right};
  doc::Item shadow = box_item(50, 10, 60);
  shadow.extras.mut().effects->drop_shadow.on = true;
  parent.items.push_back(doc::ItemRef(shadow));
  d.parents.push_back(doc::SpreadHandle(parent));

  // The spread is copied out, edited and stored back under a new handle; editing the copy alone
  // would leave the document unchanged.
  doc::Spread spread = *d.spreads[0];
  spread.pages[0].parent = 77;
  // The page's side decides which parent page it shows, so the fixture begins with the item out of
  // view.
  spread.pages[0].side = doc::PageSide::kRight;
  d.spreads[0] = doc::SpreadHandle(spread);
  return d;
}

TEST(Transparency, ParentItemsShownOnPages) {
  doc::Document d = parent_fixture();
  const auto ref = doc::SpreadRef::doc(0);
  // A right page shows the parent's right page, where the item is not.
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::NoTransparency);

  doc::Spread spread = *d.spreads[0];
  spread.pages[0].side = doc::PageSide::kLeft;
  d.spreads[0] = doc::SpreadHandle(spread);
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::CompositeInCmyk);
  // The parent spread on its own.
  EXPECT_EQ(spread_transparency_class(d, doc::SpreadRef::parent(0), cmyk_render()),
            TC::CompositeInCmyk);

  // Listing the parent item's id as overridden on this page stops it from counting there, although
  // the page is still a left page.
  spread.pages[0].overridden = {ItemId{50}};
  d.spreads[0] = doc::SpreadHandle(spread);
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::NoTransparency);

  // The override is cleared so that show_parent_items alone accounts for the last result.
  spread.pages[0].overridden.clear();
  spread.pages[0].show_parent_items = false;
  d.spreads[0] = doc::SpreadHandle(spread);
  EXPECT_EQ(spread_transparency_class(d, ref, cmyk_render()), TC::NoTransparency);
}

}  // namespace
}  // namespace qw::render
