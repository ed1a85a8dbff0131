// The object commands' parameters as declared: a number at its bound is
// taken, one past it refused by name (or brought into range where the
// command always has), a key no command of the row reads is refused by
// name, and so is a required one left out; a refusal leaves the document,
// the selection and the generation as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "object_test_support.hpp"

namespace qw::commands::testing {
namespace {

struct Case {
  std::string_view id;
  std::string_view params;  // "$a" and "$b" stand for the two frames' ids
  std::string_view error;   // a part of the refusal; empty: taken
};

std::string with_ids(std::string_view text, ItemId a, ItemId b) {
  std::string out(text);
  for (auto [mark, id] : {std::pair{"$a", a}, std::pair{"$b", b}})
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark))
      out.replace(at, 2, std::to_string(id.value));
  return out;
}

// Each case on a fresh page holding two frames, both selected.
void run_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Fixture f;
    const ItemId a = f.rect({36, 36, 136, 136});
    const ItemId b = f.rect({200, 36, 300, 136});
    f.slot().selection.items = {a.value, b.value};
    const std::string params = with_ids(c.params, a, b);
    if (c.error.empty()) {
      const std::string r = f.run(c.id, params);
      EXPECT_EQ(r.find("invalid parameters"), std::string::npos) << r;
      continue;
    }
    const auto before_doc = f.slot().document;
    const auto before_sel = f.slot().selection;
    const auto before_gen = f.slot().generation;
    const std::string r = f.run(c.id, params);
    EXPECT_NE(r.find(c.error), std::string::npos) << r;
    EXPECT_EQ(f.slot().document.get(), before_doc.get());
    EXPECT_EQ(f.slot().selection, before_sel);
    EXPECT_EQ(f.slot().generation, before_gen);
  }
}

TEST(DeclaredParams, Transforms) {
  const Case cases[] = {
      {"transform.move", R"({"dx": 15552, "dy": -15552})", ""},
      {"transform.move", R"({"dx": 15553, "dy": 0})", "`dx` must be from -15552 to 15552 pt, not 15553"},
      {"transform.move", R"({"dx": 1, "dy": 1, "cpy": true})", "unknown parameter `cpy` (dx, dy, copy, toSpread, ids, id)"},
      {"transform.move", R"({"dy": 1})", ""},
      {"transform.rotate", R"({"angle": -360})", ""},
      {"transform.rotate", R"({"angle": 361})", "`angle` must be from -360 to 360 \u00b0, not 361"},
      {"transform.scale", R"({"sx": 2, "sy": "2"})", "`sy` must be a number"},
      {"transform.flip", R"({"axis": "diagonal"})", "`axis` must be one of horizontal, vertical, not \"diagonal\""},
      // A shear past 85 degrees is brought to it.
      {"transform.shear", R"({"angle": 89})", ""},
      {"transform.set", R"({"ref": 8, "rotation": 360, "scaleX": 10000})", ""},
      {"transform.set", R"({"ref": 9, "x": 0})", "`ref` must be from 0 to 8, not 9"},
      {"transform.set", R"({"rotation": 400})", "`rotation` must be from -360 to 360"},
      {"transform.clear", R"({"ids": [$a], "axis": "x"})", "unknown parameter `axis` (ids, id)"},
      {"transform.again", R"({"times": 2})", "unknown parameter `times`"},
      {"edit.stepAndRepeat", R"({"ids": [$a], "count": 1001})", "`count` must be between 1 and 1000"},
      {"edit.stepAndRepeat", R"({"ids": [$a], "count": 2, "gap": 3})", "unknown parameter `gap`"},
      // Offsets the dialog allows that would put a copy past the widest spread.
      {"edit.stepAndRepeat", R"({"ids": [$a], "dx": 0, "dy": 1000000000})", "far past any page"},
      {"object.matchAttributes", R"({"ids": [$b]})", "missing from"},
  };
  run_cases(cases);
}

TEST(DeclaredParams, StackingFlagsAndLayers) {
  const Case cases[] = {
      {"object.arrange", R"({"to": "front", "layer": 1})", "unknown parameter `layer`"},
      // The shortcuts arrange the selection whatever they are given.
      {"object.bringToFront", R"({"ids": [$a]})", ""},
      {"object.align", R"({"edge": "left", "to": "page", "offset": 3})", "unknown parameter `offset`"},
      {"object.setFlags", R"({"ids": [$a], "hiden": true})", "unknown parameter `hiden`"},
      {"object.setLayer", "{}", "missing `layer`"},
      {"object.unlockAll", R"({"ids": [$a]})", "unknown parameter `ids` (none)"},
      {"gap.move", R"({"at": [150, 80], "delta": 15553})", "`delta` must be from -15552 to 15552 pt"},
      // The walks act on the selection whatever they are given.
      {"select.nextAbove", R"({"ids": [$a]})", ""},
      {"object.convertShape", R"({"ids": [$a]})", "`to` required"},
  };
  run_cases(cases);
}

TEST(DeclaredParams, PaintAndEffects) {
  const Case cases[] = {
      {"object.fill", R"({"swatch": "[Paper]", "tint": 1})", ""},
      {"object.fill", R"({"swatch": "[Paper]", "tnt": 1})", "unknown parameter `tnt`"},
      {"object.stroke", R"({"weight": 15552, "miterLimit": 500})", ""},
      {"object.stroke", R"({"weight": 1, "cap": "square"})", "`cap`"},
      {"object.opacity", R"({"opacity": 0.5, "blend": "multiply"})", ""},
      {"object.dropShadow", R"({"angle": 360, "spread": 100, "distance": -15552})", ""},
      {"object.dropShadow", R"({"choke": 10})", "unknown parameter `choke`"},
      {"object.innerShadow", R"({"choke": 100.5})", "`choke` must be from 0 to 100%, not 100.5"},
      // An opacity is a fraction.
      {"object.innerGlow", R"({"opacity": 1})", ""},
      {"object.outerGlow", R"({"opacity": 1e39})", "`opacity` must be from 0 to 1, not 1e+39"},
      {"object.bevel", R"({"depth": 1001})", "`depth` must be from 0 to 1000%"},
      {"object.satin", R"({"angle": -361})", "`angle` must be from -360 to 360"},
      {"object.feather", R"({"ids": [$a]})", ""},
      {"object.cornerOptions", R"({"size": 15553})", "`size` must be from 0 to 15552 pt"},
      {"object.globalLight", R"({"angle": 720, "ids": [$a]})", "unknown parameter `ids` (angle)"},
      {"object.transparencyGroup", R"({"isolate": 1})", "`isolate` must be true or false"},
  };
  run_cases(cases);
}

TEST(DeclaredParams, FramesPathsAndMetadata) {
  const Case cases[] = {
      {"frame.create", R"({"rect": [0, 0, 155520, 10], "sides": 100, "starInset": 100})", ""},
      {"frame.create", R"({"rect": [0, 0, 10, 10], "colour": "red"})", "unknown parameter `colour`"},
      {"frame.create", R"({"shape": "ellipse"})", "missing rect"},
      // At the edge of reach, the least size of a frame would take it past.
      {"frame.create", R"({"rect": [155520, 0, 10, 10], "shape": "polygon"})", "far past any page"},
      {"line.create", R"({"a": [0, 0], "b": [155521, 0]})", "`b[0]` must be from -155520 to 155520 pt"},
      {"path.create", R"({"anchors": [{"p": [0, 0]}, {"p": [10, 10]}], "closed": "no"})", "`closed` must be true or false"},
      {"path.close", R"({"id": $a, "subpath": -1})", "`subpath` must be a non-negative integer"},
      {"object.content", R"({"type": "text", "story": 3})", "unknown parameter `story`"},
      {"object.exportOptions", R"({"align": "middle", "alt": "x"})", "unknown parameter `alt`"},
      {"object.exportOptions", R"({"align": "", "artifact": true})", ""},
      {"object.findByLabel", "{}", ""},
      {"tool.polygonSettings", R"({"sides": 7, "points": 5})", "unknown parameter `points`"},
      {"frame.grid", R"({"rect": [0, 0, 100, 100], "cols": 2, "rows": 2, "caret": true})", "unknown parameter `caret`"},
      {"object.fittingOptions", R"({"align": 8, "crop": [0, 0, 15552, 0]})", ""},
      {"object.fittingOptions", R"({"crop": 15553})", "`crop` must be from -15552 to 15552 pt"},
      {"path.erase", R"({"id": $a})", "missing `points`"},
  };
  run_cases(cases);
}

// A member the command's algorithm defaults is optional in its declaration:
// left out, the default is taken, where the declaration had asked for it.
TEST(DeclaredParams, DefaultsTheirAlgorithmsGive) {
  struct Default {
    std::string_view id;
    std::string_view params;
    std::function<void(Fixture&, ItemId, ItemId)> check;
    std::string_view first = "unassigned";  // the content of the first frame
  };
  const Default cases[] = {
      {"object.feather", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) { EXPECT_EQ(f.item(a).extras->effects->feather, 9); }},
      {"object.align", R"({"ids": [$a, $b]})",
       [](Fixture& f, ItemId a, ItemId b) { EXPECT_EQ(f.bounds(b).x0, f.bounds(a).x0); }},
      {"transform.move", R"({"ids": [$a], "dy": 4})",
       [](Fixture& f, ItemId a, ItemId) {
         EXPECT_EQ(f.bounds(a), (Box{36, 40, 136, 140}));
       }},
      {"transform.move", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) {
         EXPECT_EQ(f.bounds(a), (Box{36, 36, 136, 136}));
       }},
      {"transform.rotate", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) { EXPECT_EQ(f.item(a).xf, Transform{}); }},
      {"transform.shear", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) { EXPECT_EQ(f.item(a).xf, Transform{}); }},
      {"transform.scale", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) {
         EXPECT_EQ(f.bounds(a), (Box{36, 36, 136, 136}));
       }},
      // Without an axis the flip is the horizontal one: left and right trade.
      {"transform.flip", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) {
         EXPECT_EQ(f.item(a).xf.a, -1);
         EXPECT_EQ(f.item(a).xf.d, 1);
       }},
      {"path.convertPoints", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) {
         for (const doc::AnchorRepr& p : f.item(a).path.subpaths.front().anchors) EXPECT_EQ(p.in, p.p);
       }},
      // A text frame leaves its story: the frame is unassigned.
      {"object.content", R"({"ids": [$a]})",
       [](Fixture& f, ItemId a, ItemId) { EXPECT_FALSE(f.item(a).content.text()); }, "text"},
      // One column and one row: a single frame filling the rectangle.
      {"frame.grid", R"({"rect": [0, 300, 100, 400]})",
       [](Fixture& f, ItemId, ItemId) {
         ASSERT_EQ(f.doc().spreads.front()->items.size(), 3u);
         EXPECT_EQ(doc::item_bounds(*f.doc().spreads.front()->items.back()), (Box{0, 300, 100, 400}));
       }},
  };
  for (const Default& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    Fixture f;
    const ItemId a = f.rect({36, 36, 136, 136}, c.first);
    const ItemId b = f.rect({200, 36, 300, 136});
    f.slot().selection.items = {a.value, b.value};
    const std::string r = f.run(c.id, with_ids(c.params, a, b));
    EXPECT_EQ(r.find("invalid parameters"), std::string::npos) << r;
    c.check(f, a, b);
  }
}

}  // namespace
}  // namespace qw::commands::testing
