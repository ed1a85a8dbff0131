// Fills, strokes, opacity, effects, corners and wrap; names, labels and
// output attributes; the polygon tool, grids and distribution; and one
// table of refused calls that must leave everything as it was.
#include "object_test_support.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::Fixture;

// Splices an ids member in before the closing brace, with a comma if the object has members
// already: {"tint":0.5} with ids 7 and 9 becomes {"tint":0.5,"ids":[7,9]}, and {} becomes
// {"ids":[7,9]}. The text must end in the brace itself, with no space after it, and must not hold
// ids yet.
std::string with_ids(std::string_view params, std::initializer_list<ItemId> ids) {
  std::string list;
  for (ItemId id : ids) list += (list.empty() ? "" : ",") + std::to_string(id.value);
  std::string p(params);
  p.insert(p.size() - 1, std::string(p.size() > 2 ? "," : "") + "\"ids\":[" + list + "]");
  return p;
}

TEST(Fill, SwatchAndTintAndSuggestions) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1}), b = f.rect({0, 0, 1, 1});
  // The two start with different swatches and tints, so a call that touched more than it was given
  // would show on one of them.
  f.edit([&](doc::Document& d) {
    doc::item_by_id_mut(d, a)->fill = {"[Black]", 0.3f};
    doc::item_by_id_mut(d, b)->fill = {"[Paper]", 1};
  });
  // A tint alone leaves each swatch as it is, so one call can tint objects of different colours.
  EXPECT_EQ(f.run("object.fill", with_ids(R"({"tint":0.5})", {a, b})), R"({"changed":2})");
  EXPECT_EQ(f.item(a).fill->swatch, "[Black]");
  EXPECT_EQ(f.item(b).fill->tint, 0.5f);
  EXPECT_EQ(f.run("object.fill", with_ids(R"({"swatch":"[Paper]"})", {a})), R"({"changed":1})");
  EXPECT_EQ(f.item(a).fill->swatch, "[Paper]");
  // A swatch given without a tint brings the tint back to full: it was 0.5 from the call before.
  EXPECT_EQ(f.item(a).fill->tint, 1.0f);
}

TEST(Stroke, BaseStrokeAndFieldRules) {
  Fixture f;
  // A frame made as "graphic" starts with the [None] stroke, the other with a stroke that can be
  // tinted. The rules below depend on that difference.
  const ItemId stroked = f.rect({0, 0, 1, 1}), bare = f.rect({0, 0, 1, 1}, "graphic");
  // The bare frame has no stroke to tint: only the stroked one changes.
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"tint":0.4})", {stroked, bare})), R"({"changed":1})");
  EXPECT_EQ(f.item(stroked).stroke->tint, 0.4f);
  EXPECT_EQ(f.item(bare).stroke->swatch, "[None]");
  // With a weight beside the tint the call is no longer tint-only, so the bare frame first gets
  // the base stroke in [Black] and then the given fields.
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"tint":0.4,"weight":1})", {bare})), R"({"changed":1})");
  EXPECT_EQ(f.item(bare).stroke->swatch, "[Black]");
  EXPECT_EQ(f.item(bare).stroke->tint, 0.4f);
  // A member given as null is left out: the call still gives only a tint.
  const ItemId bare_too = f.rect({0, 0, 1, 1}, "graphic");
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"tint":0.4,"weight":null})", {bare_too})), R"({"changed":0})");
  EXPECT_EQ(f.item(bare_too).stroke->swatch, "[None]");
  // A tint for the one object `id` names is no tint-only call: it strokes it.
  EXPECT_EQ(f.run("object.stroke", R"({"id":)" + std::to_string(bare_too.value) + R"(,"tint":0.4})"), R"({"changed":1})");
  EXPECT_EQ(f.item(bare_too).stroke->swatch, "[Black]");
  EXPECT_EQ(f.item(bare_too).stroke->weight, 1);
  EXPECT_EQ(f.item(bare_too).stroke->tint, 0.4f);

  // A stroke type given by its name alone is refused by name, changing nothing.
  const doc::Stroke kept = f.item(stroked).stroke;
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"weight":-3,"type":"dashed"})", {stroked})),
            "invalid parameters for `object.stroke`: `type` must be an object or an array");
  EXPECT_EQ(f.item(stroked).stroke, kept);
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"weight":-3,"miterLimit":900,"cap":"projecting","join":"round",)"
                                            R"("start":"simple","end":"bar"})",
                                            {stroked})),
            R"({"changed":1})");
  const doc::Stroke& s = f.item(stroked).stroke;
  // Out-of-range lengths and limits are brought to the nearest bound and not refused: -3 becomes 0
  // and 900 becomes 500. Below, a miter limit of 0.2 becomes 1.
  EXPECT_EQ(s.weight, 0);
  EXPECT_EQ(s.miter_limit, 500);
  EXPECT_EQ(s.cap, doc::Cap::kProjecting);
  EXPECT_EQ(s.join, doc::Join::kRound);
  EXPECT_EQ(s.start, doc::Arrowhead::kSimple);
  EXPECT_EQ(s.end, doc::Arrowhead::kBar);
  // Still solid, as this call gives no type and the refused "dashed" left nothing behind.
  EXPECT_EQ(s.type.kind(), doc::StrokeKind::kSolid);
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"miterLimit":0.2,"type":{"kind":"dotted"}})", {bare})),
            R"({"changed":1})");
  EXPECT_EQ(f.item(bare).stroke->miter_limit, 1);
  EXPECT_EQ(f.item(bare).stroke->type.kind(), doc::StrokeKind::kDotted);
  // The array form of a stroke type, as document.json may hold it.
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"type":["dashed",[4,2]]})", {bare})), R"({"changed":1})");
  // The array form gives the kind first and its fields after it, so the inner [4,2] is the dash
  // pattern.
  EXPECT_EQ(f.item(bare).stroke->type, doc::StrokeType::dashed({4, 2}));
}

// A stroke record that does not read is refused with the error loading it
// from document.json gives, and the stroke stays as it was.
TEST(Stroke, RecordsThatDoNotReadAreRefused) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1});
  const doc::Stroke kept = f.item(a).stroke;
  // Each row holds the parameters without ids and the error without the prefix they share. The
  // loop adds both.
  const struct {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"type":{"kind":"dashed"}})", "`type`: missing field `pattern`"},
      // A member the stroke type does not have, where it was passed over.
      {R"({"type":{"kind":"dashed","pattern":[4,2],"gap":1}})", "unknown key `type.gap` (kind, pattern, bands, name)"},
      {R"({"type":["dashed"]})", "`type`: invalid length 0, expected struct variant StrokeType::Dashed with 1 element"},
      // A kind is refused as the stroke type's reader words a name that is
      // no variant, in either form of the record.
      {R"({"type":{"kind":"Dashed","pattern":[4,2]}})",
       "`type`: unknown variant `Dashed`, expected one of `solid`, `dashed`, `dotted`, `thickThin`, `thinThick`, "
       "`thinThin`, `thickThick`, `thinThickThin`, `thickThinThick`, `wavy`, `hashed`, `stripes`, `style`"},
      {R"({"type":["Dashed",[4,2]]})",
       "`type`: unknown variant `Dashed`, expected one of `solid`, `dashed`, `dotted`, `thickThin`, `thinThick`, "
       "`thinThin`, `thickThick`, `thinThickThin`, `thickThinThick`, `wavy`, `hashed`, `stripes`, `style`"},
      {R"({"type":{"kind":3}})", "`type`: invalid type: integer `3`, expected variant identifier"},
      {R"({"type":[3]})", "`type`: invalid type: integer `3`, expected variant identifier"},
      {R"({"type":"dashed"})", "`type` must be an object or an array"},
      {R"({"cap":2})", "`cap`: invalid type: integer `2`, expected string or map"},
      {R"({"join":{"round":1}})", "`join`: invalid type: integer `1`, expected unit"},
      {R"({"type":{"kind":"stripes","bands":[[0,0.3,0.5]]}})",
       "`type`: invalid length 3, expected 2 elements in sequence"},
      {R"({"cap":"rounded"})", "`cap`: unknown variant `rounded`, expected one of `butt`, `round`, `projecting`"},
      {R"({"end":"arrow","weight":4})", "`end`: unknown variant `arrow`, expected one of `none`, `simpleWide`, "
                                       "`simple`, `triangle`, `triangleWide`, `barbed`, `curved`, `circle`, "
                                       "`circleSolid`, `square`, `squareSolid`, `bar`"},
      {R"({"align":"middle"})", "`align`: unknown variant `middle`, expected one of `center`, `inside`, `outside`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.run("object.stroke", with_ids(c.params, {a})),
              std::string("invalid parameters for `object.stroke`: ") + c.error)
        << c.params;
    // The rows run on the same rectangle, so a row that changed the stroke would also fail those
    // after it. The row with the bad arrowhead gives a valid weight of 4 too, which must not
    // stick.
    EXPECT_EQ(f.item(a).stroke, kept) << c.params;
  }
}

// Effect sizes are lengths of 0 or more, whatever number is given; a
// stroke's tint and gap tint and an effect's opacities are fractions: past
// 0..1 they are refused by name with nothing changed.
TEST(Effects, TintsAndOpacitiesAreFractionsSizesInTheirRange) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1});
  // Both ends of the range are valid: 0 and 1 are stored as given.
  EXPECT_EQ(f.run("object.stroke", with_ids(R"({"tint":0,"gapTint":1})", {a})), R"({"changed":1})");
  EXPECT_EQ(f.item(a).stroke->tint, 0.0f);
  EXPECT_EQ(f.item(a).stroke->gap_tint, 1.0f);
  EXPECT_EQ(f.run("object.outerGlow", with_ids(R"({"on":true,"opacity":0.25,"size":-3})", {a})), R"({"changed":1})");
  // One call shows both treatments: the opacity is a fraction and is stored, while the size of -3
  // is a length and is raised to 0.
  EXPECT_EQ(f.item(a).extras->effects->outer_glow.opacity, 0.25f);
  EXPECT_EQ(f.item(a).extras->effects->outer_glow.size, 0.0);
  // The errors are fragments to be searched for, without the common prefix. The row for
  // highlightOpacity also leaves out how the number is printed.
  const struct {
    std::string_view command, params, error;
  } refused[] = {
      {"object.stroke", R"({"gapTint":2147483648})", "`gapTint` must be from 0 to 1, not 2147483648"},
      {"object.stroke", R"({"tint":-5})", "`tint` must be from 0 to 1, not -5"},
      {"object.dropShadow", R"({"opacity":50})", "`opacity` must be from 0 to 1, not 50"},
      {"object.innerShadow", R"({"opacity":3.4e38})", "`opacity` must be from 0 to 1, not 3.4e+38"},
      {"object.outerGlow", R"({"opacity":-5})", "`opacity` must be from 0 to 1, not -5"},
      {"object.innerGlow", R"({"opacity":1.5})", "`opacity` must be from 0 to 1, not 1.5"},
      {"object.satin", R"({"opacity":1e38})", "`opacity` must be from 0 to 1, not 1e+38"},
      {"object.bevel", R"({"highlightOpacity":2147483648})", "`highlightOpacity` must be from 0 to 1"},
      {"object.bevel", R"({"shadowOpacity":-1})", "`shadowOpacity` must be from 0 to 1, not -1"},
  };
  // The whole item is copied, so a refused effect call that switched its effect on would be
  // noticed as well as a changed opacity.
  const doc::Item before = f.item(a);
  for (const auto& c : refused) {
    // The command is run again for the failure message, but the streamed part is evaluated just
    // when the check fails.
    EXPECT_EQ(f.run(c.command, with_ids(c.params, {a})).find(c.error) != std::string::npos, true)
        << c.command << " " << c.params << ": " << f.run(c.command, with_ids(c.params, {a}));
    EXPECT_EQ(f.item(a), before) << c.command << " " << c.params;
  }
}

// Both commands take the selection. With a mix of locked and unlocked objects they change the
// unlocked ones, and with locked objects alone the command is not available.
TEST(SwapAndDefault, LockedObjectsStayAsTheyAre) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1}, "graphic"), locked = f.rect({0, 0, 1, 1});
  // The first frame gets a fill worth swapping and a stroke of weight 0, which would stay
  // invisible after a plain exchange of swatches.
  f.edit([&](doc::Document& d) {
    doc::Item& item = *doc::item_by_id_mut(d, a);
    item.fill->swatch = "[Registration]";
    item.stroke->weight = 0;
    doc::item_by_id_mut(d, locked)->locked = true;
  });
  // Sets the selection directly, since the calls below pass no ids.
  f.slot().selection.items = {a.value, locked.value};
  EXPECT_EQ(f.run("object.swapFillStroke", "{}"), R"({"changed":1})");
  EXPECT_EQ(f.item(a).fill->swatch, "[None]");
  EXPECT_EQ(f.item(a).stroke->swatch, "[Registration]");
  // The stroke had weight 0. It is raised to 1 along with the swap, so that the colour moved onto
  // it can be seen.
  EXPECT_EQ(f.item(a).stroke->weight, 1);
  f.slot().selection.items = {locked.value};
  // This is the answer of a command that is not available, not a success with a count of 0:
  // nothing in the selection can be changed.
  EXPECT_EQ(f.run("object.defaultFillStroke", "{}"),
            "command `object.defaultFillStroke` is not available right now: the selected objects are locked");
  f.slot().selection.items = {a.value, locked.value};
  EXPECT_EQ(f.run("object.defaultFillStroke", "{}"), R"({"changed":1})");
  EXPECT_EQ(f.item(a).stroke->swatch, "[Black]");
}

TEST(Opacity, BlendNamesAndClamping) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1});
  // No ids are given, so this acts on the selection, which is the rectangle just made. The opacity
  // is left out and stays at 1.
  EXPECT_EQ(f.run("object.opacity", R"({"blend":"multiply"})"), R"({"changed":1})");
  EXPECT_EQ(f.item(a).blend, doc::BlendMode::kMultiply);
  EXPECT_EQ(f.item(a).opacity, 1.0f);
  EXPECT_EQ(f.run("object.opacity", R"({"opacity":-2,"blend":"Soft_Light"})"), R"({"changed":1})");
  // An object's own opacity is clamped, here from -2 to 0, unlike the opacities of effects, which
  // are refused outside their range.
  EXPECT_EQ(f.item(a).opacity, 0.0f);
  // Blend names match regardless of case and underscores: Soft_Light finds the soft light mode.
  EXPECT_EQ(f.item(a).blend, doc::BlendMode::kSoftLight);
}

// Walks one rectangle through several effects in turn. The steps build on each other, so their
// order matters: a toggle depends on what the last accepted call left.
TEST(Effects, ToggleOpacityColourAndFeatherWidths) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1});
  // Without `on` the call toggles the effect: a new object has no shadow, so this turns it on.
  EXPECT_EQ(f.run("object.dropShadow", "{}"), R"({"changed":1})");
  EXPECT_TRUE(f.item(a).extras->effects->drop_shadow.on);
  EXPECT_EQ(f.run("object.dropShadow", R"({"on":"yes","opacity":0.5,"color":"Nowhere"})"),
            "invalid parameters for `object.dropShadow`: `on` must be true or false");
  // Still on, and this matters further down: had a refused call toggled the shadow, the next
  // accepted one would turn it on and not off.
  EXPECT_TRUE(f.item(a).extras->effects->drop_shadow.on);
  // A colour that names no swatch is refused, as a fill's is (it was stored).
  EXPECT_EQ(f.run("object.dropShadow", R"({"opacity":0.5,"color":"Nowhere"})"),
            "invalid parameters for `object.dropShadow`: `color`: no swatch `Nowhere`");
  EXPECT_EQ(f.run("object.dropShadow", R"({"opacity":0.5,"color":"[Paper]"})"), R"({"changed":1})");
  // That call gave no `on` either, so it flipped the shadow off while storing the new opacity and
  // colour. Settings are kept even for an effect that is off.
  EXPECT_FALSE(f.item(a).extras->effects->drop_shadow.on);
  EXPECT_EQ(f.item(a).extras->effects->drop_shadow.opacity, 0.5f);
  EXPECT_EQ(f.item(a).extras->effects->drop_shadow.color, "[Paper]");
  EXPECT_EQ(f.run("object.bevel", "{}"), R"({"changed":1})");
  EXPECT_TRUE(f.item(a).extras->effects->bevel.on);
  EXPECT_TRUE(f.item(a).extras->effects->bevel.global_light);

  EXPECT_EQ(f.run("object.directionalFeather", R"({"widths":-4})"), R"({"changed":1})");
  // One number stands for the four sides. A negative one ends as 9 points here, not as 0 the way
  // the plain feather's width does below.
  EXPECT_EQ(f.item(a).extras->effects->directional_feather.widths, (doc::Insets{9, 9, 9, 9}));
  // Three widths are neither one nor four: refused, the feather as it was.
  EXPECT_EQ(f.run("object.directionalFeather", R"({"widths":[1,2,3]})"),
            "invalid parameters for `object.directionalFeather`: `widths`: invalid length 3, expected an array of length 4");
  EXPECT_TRUE(f.item(a).extras->effects->directional_feather.on);
  EXPECT_EQ(f.item(a).extras->effects->directional_feather.widths, (doc::Insets{9, 9, 9, 9}));

  // The rows run in order on one object, and some answers depend on the row before. After -1 has
  // given 0 and "wide" was refused, a width of 0 is no change and answers with a count of 0.
  struct Case {
    std::string_view params;
    double width;
    std::string_view answer;
  } feathers[] = {{R"({"width":9})", 9, R"({"changed":1})"},
                  {R"({"width":-1})", 0, R"({"changed":1})"},
                  {R"({"width":"wide"})", 0, "invalid parameters for `object.feather`: `width` must be a number"},
                  {R"({"width":0})", 0, R"({"changed":0})"},
                  // Left out, the width is the dialog's 9 points.
                  {"{}", 9, R"({"changed":1})"}};
  for (const Case& c : feathers) {
    EXPECT_EQ(f.run("object.feather", c.params), c.answer) << c.params;
    EXPECT_EQ(f.item(a).extras->effects->feather, c.width) << c.params;
  }
  // Accepted angles are turned into the range from -180 up to, but not including, 180. So 190 less
  // one turn is -170, 540 less two turns is -180, and 3600, the largest allowed, is ten whole
  // turns and gives 0.
  struct Light {
    std::string_view params, result;
  } lights[] = {{R"({"angle":190})", R"({"angle":-170.0})"},
                {R"({"angle":540})", R"({"angle":-180.0})"},
                {R"({"angle":-180})", R"({"angle":-180.0})"},
                {R"({"angle":3600})", R"({"angle":0.0})"},
                // Past ten turns the angle is refused (1e40 was stored as -68).
                {R"({"angle":1e40})", "invalid parameters for `object.globalLight`: `angle` must be from -3600 to "
                                      "3600 \u00b0, not 1e+40"}};
  for (const Light& l : lights) EXPECT_EQ(f.run("object.globalLight", l.params), l.result) << l.params;
  // The 0 comes from the row of 3600. The refused angle after it left the setting alone.
  EXPECT_EQ(f.doc().settings.global_light, 0);
}

TEST(CornersAndWrap, DefaultsAndOffsets) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1});
  EXPECT_EQ(f.run("object.cornerOptions", "{}"), R"({"changed":1})");
  // An empty call applies the defaults, rounded with a size of 12. Looking at the last of the
  // corners shows that they reach beyond the first.
  EXPECT_EQ(f.item(a).extras->corners->corners[3], (doc::Corner{doc::CornerShape::kRounded, 12}));
  // Without a mode the wrap is the bounding box's.
  EXPECT_EQ(f.run("object.textWrap", R"({"offset":[1,2,3,4],"invert":true})"), R"({"changed":1})");
  // The same wrap with its mode spelled out changes nothing, which proves that the call before had
  // already chosen the bounding box.
  EXPECT_EQ(f.run("object.textWrap", R"({"mode":"boundingBox","offset":[1,2,3,4],"invert":true})"), R"({"changed":0})");
  EXPECT_EQ(f.item(a).extras->wrap->mode, doc::WrapMode::kBoundingBox);
  EXPECT_EQ(f.item(a).extras->wrap->offsets, (doc::Insets{1, 2, 3, 4}));
  EXPECT_EQ(f.run("object.textWrap", R"({"mode":"contour","offset":[5,5,5]})"),
            "invalid parameters for `object.textWrap`: `offset`: invalid length 3, expected an array of length 4");
  EXPECT_EQ(f.item(a).extras->wrap->mode, doc::WrapMode::kBoundingBox);
  EXPECT_EQ(f.item(a).extras->wrap->offsets, (doc::Insets{1, 2, 3, 4}));
  // The refused call named a new mode and a short offset list. Mode, offsets and this flag are all
  // still those of the earlier call.
  EXPECT_TRUE(f.item(a).extras->wrap->invert);
}

TEST(Metadata, NamesLabelsAndFinding) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 1, 1}), b = f.rect({0, 0, 1, 1}), c = f.rect({0, 0, 1, 1});
  EXPECT_EQ(f.run("object.rename", fmt::format(R"({{"id":{},"name":"Logo"}})", b.value)), R"({"changed":1})");
  EXPECT_EQ(f.item(b).name, "Logo");
  // `ids` names them as well as `id` does: each takes the one name.
  EXPECT_EQ(f.run("object.rename", with_ids(R"({"name":"Mark"})", {a, c})), R"({"changed":2})");
  EXPECT_EQ(f.item(a).name, "Mark");
  EXPECT_EQ(f.item(c).name, "Mark");
  // The description names `id` as users read it, yet a call without it
  // renames the selection rather than being refused.
  const engine::CommandDescriptor* rename = testing::module_table().find("object.rename");
  ASSERT_TRUE(rename);
  EXPECT_EQ(rename->params, "{id, name}");
  // The selection is set to one object, so that the rename without an id has a single target.
  f.slot().selection.items = {a.value};
  EXPECT_EQ(f.run("object.rename", R"({"name":"Sole"})"), R"({"changed":1})");
  EXPECT_EQ(f.item(a).name, "Sole");
  EXPECT_EQ(f.run("object.label", with_ids(R"({"label":"price"})", {a, b})), R"({"changed":2})");
  // Puts two rectangles into a group, one labelled and one not, so that the search below has to
  // look inside groups.
  const json::Value g = testing::parse(f.run("object.group", with_ids("{}", {b, c})));
  const ItemId group(g["id"].get_u64().value());
  EXPECT_EQ(f.run("object.label", with_ids(R"({"label":"price"})", {group})), R"({"changed":1})");
  // The answer follows the stacking order with a group ahead of its children: the first rectangle,
  // then the group, then the labelled child. The unlabelled child is left out.
  EXPECT_EQ(f.run("object.findByLabel", R"({"label":"price"})"),
            fmt::format(R"({{"ids":[{},{},{}]}})", a.value, group.value, b.value));
  // Without a label the search is for the empty one, and just one object has not been labelled.
  EXPECT_EQ(f.run("object.findByLabel", "{}"), fmt::format(R"({{"ids":[{}]}})", c.value));
  EXPECT_EQ(f.run("object.exportOptions", with_ids(R"({"align":"middle","altText":"A logo","artifact":true})", {a})),
            R"({"objects":1})");
  EXPECT_EQ(f.item(a).extras->export_options->align, "middle");
  EXPECT_EQ(f.item(a).extras->alt_text, "A logo");
  // Left out, the text is the empty one, as given empty.
  EXPECT_EQ(f.run("object.altText", with_ids("{}", {a})), R"({"changed":1})");
  EXPECT_EQ(f.item(a).extras->alt_text, "");
  // Gives the text a value again: the next call must have something to clear in order to count as
  // a change.
  EXPECT_EQ(f.run("object.altText", with_ids(R"({"text":"A logo"})", {a})), R"({"changed":1})");
  EXPECT_EQ(f.run("object.altText", with_ids(R"({"text":""})", {a})), R"({"changed":1})");
  EXPECT_EQ(f.item(a).extras->alt_text, "");
  EXPECT_EQ(f.run("object.attributes", with_ids(R"({"overprintFill":true,"nonprinting":"yes"})", {a})),
            "invalid parameters for `object.attributes`: `nonprinting` must be true or false");
  // The valid overprint setting came first in the refused call, yet it was not applied. The same
  // setting by itself is accepted next.
  EXPECT_FALSE(f.item(a).fill->overprint);
  EXPECT_EQ(f.run("object.attributes", with_ids(R"({"overprintFill":true})", {a})), R"({"changed":1})");
  EXPECT_TRUE(f.item(a).fill->overprint);
  EXPECT_FALSE(f.item(a).nonprinting);
}

TEST(PrimaryTextFrame, TogglesTheStory) {
  Fixture f;
  const json::Value made = testing::parse(f.run("frame.create", R"({"rect":[0,0,10,10],"content":"text","caret":false})"));
  const std::string story = std::to_string(made["story"].get_u64().value());
  // The call names no frame and works on the one just made. The answer gives the new state and the
  // story, so calling it twice has to return to the start.
  EXPECT_EQ(f.run("object.primaryTextFrame", "{}"), R"({"primary":true,"story":)" + story + "}");
  EXPECT_EQ(f.run("object.primaryTextFrame", "{}"), R"({"primary":false,"story":)" + story + "}");
  // Switching it off clears the stored story, rather than leaving its id beside a separate flag.
  EXPECT_FALSE(f.doc().settings.primary_story);
}

TEST(PolygonToolAndGrid, SettingsFeedNewFrames) {
  Fixture f;
  // Settings are clamped and rounded: 2 sides become 3, and an inset of 33.4 becomes 33. The next
  // call raises sides to 500, gets 100, and keeps the inset it does not mention.
  EXPECT_EQ(f.run("tool.polygonSettings", R"({"sides":2,"starInset":33.4})"), R"({"sides":3,"starInset":33.0})");
  EXPECT_EQ(f.run("tool.polygonSettings", R"({"sides":500})"), R"({"sides":100,"starInset":33.0})");
  const json::Value grid = testing::parse(f.run("frame.grid", R"({"rect":[0,0,100,50],"cols":2,"rows":2,"gutter":10})"));
  ASSERT_EQ(grid["ids"].size(), 4u);
  // Taking one gutter of 10 from each direction leaves cells of (100 - 10) / 2 = 45 by (50 - 10) /
  // 2 = 20. The last one therefore starts at 45 + 10 = 55 and 20 + 10 = 30.
  EXPECT_EQ(box_text(f.bounds(ItemId(grid["ids"][3].get_u64().value()))), "55 30 100 50");
  EXPECT_EQ(f.run("frame.grid", R"({"cols":2})"), "invalid parameters for `frame.grid`: missing rect");

  // An engine with no document opened in it: the polygon settings can be read and set without one.
  engine::Engine closed = engine::create_engine(testing::module_table());
  EXPECT_TRUE(engine::execute_command(closed, "tool.polygonSettings", testing::parse("{}")));
}

// A cell that fails takes the cells made before it with it: the grid is
// one edit. Here the third cell's left edge overflows.
TEST(PolygonToolAndGrid, GridIsAllOrNothing) {
  Fixture f;
  // The pointer to the record is kept, not just its contents. Finding the same record later shows
  // that nothing was committed, not even an equal copy.
  const auto before_doc = f.slot().document;
  const auto before_gen = f.slot().generation;
  // A single gutter of 1.5e308 still fits in a double, but two of them come to 3e308, past the
  // largest value of about 1.8e308.
  const std::string out = f.run("frame.grid", R"({"rect":[0,0,1.6e308,10],"cols":3,"rows":1,"gutter":1.5e308})");
  // Checks just that no ids were returned, so the wording of the error is left open.
  EXPECT_EQ(out.find("\"ids\""), std::string::npos) << out;
  EXPECT_EQ(f.slot().document.get(), before_doc.get());
  EXPECT_EQ(f.slot().generation, before_gen);
  EXPECT_TRUE(f.doc().spreads.front()->items.empty());

  // An ordinary grid must still work after the failed one. With a gutter of 10 in a square of 100
  // the cells are (100 - 10) / 2 = 45 on both sides.
  const json::Value grid = testing::parse(f.run("frame.grid", R"({"rect":[0,0,100,100],"cols":2,"rows":2,"gutter":10})"));
  ASSERT_EQ(grid["ids"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const Box b = f.bounds(ItemId(grid["ids"][i].get_u64().value()));
    EXPECT_EQ(fmt::format("{:g} {:g}", b.width(), b.height()), "45 45") << i;
  }
}

TEST(Distribute, CentresAndSpacing) {
  Fixture f;
  // The middle one is 20 wide and the others 10, so spacing by centres and spacing by gaps give
  // different results.
  const ItemId a = f.rect({0, 0, 10, 10}), b = f.rect({50, 0, 70, 10}), c = f.rect({100, 0, 110, 10});
  // The ids are given from right to left, yet the objects are taken by position. The outer centres
  // are 5 and 105, so the middle centre goes to 55 and its box to 45 to 65.
  EXPECT_EQ(f.run("object.distribute", with_ids(R"({"axis":"horizontal"})", {c, b, a})), "null");
  EXPECT_EQ(box_text(f.bounds(b)), "45 0 65 10");
  EXPECT_EQ(f.run("object.distribute", with_ids(R"({"spacing":5})", {a, b, c})), "null");
  // With a spacing the first object stays and the others follow at that gap: 10 + 5 = 15 for the
  // left edge here, then 35 + 5 = 40 for the next. The axis is left out and is horizontal.
  EXPECT_EQ(box_text(f.bounds(b)), "15 0 35 10");
  EXPECT_EQ(box_text(f.bounds(c)), "40 0 50 10");
  // A fixed spacing makes sense for two objects: the second goes to 10 + 10 = 20. Without a
  // spacing there must be an object between the outer two to move, hence the refusal below.
  EXPECT_EQ(f.run("object.distribute", with_ids(R"({"spacing":10})", {a, c})), "null");
  EXPECT_EQ(box_text(f.bounds(c)), "20 0 30 10");
  EXPECT_EQ(f.run("object.distribute", with_ids("{}", {a, c})),
            "invalid parameters for `object.distribute`: select at least three objects");
}

// Every refusal leaves the document record, the selection and the
// generation as they were.
TEST(Refusals, LeaveDocumentSelectionAndGenerationAlone) {
  Fixture f;
  const ItemId a = f.rect({0, 0, 10, 10});
  // Here the errors are complete, prefix included, because the rows belong to many different
  // commands.
  struct Case {
    std::string_view id, params, error;
  } cases[] = {
      {"object.fill", R"({"tint":1.5})", "invalid parameters for `object.fill`: `tint` is 0..1"},
      {"object.fill", R"({"tint":"half"})", "invalid parameters for `object.fill`: `tint` is 0..1"},
      {"object.fill", R"({"swatch":5,"tint":null})", "invalid parameters for `object.fill`: `swatch` must be a string"},
      {"object.fill", R"({"swatch":"black"})",
       "invalid parameters for `object.fill`: `swatch`: no swatch `black` (did you mean `[Black]`?)"},
      {"object.stroke", R"({"gapSwatch":"Teal"})",
       "invalid parameters for `object.stroke`: `gapSwatch`: no swatch `Teal`"},
      {"object.opacity", R"({"blend":"glow"})", "invalid parameters for `object.opacity`: unknown blend mode `glow`"},
      {"object.opacity", R"({"blend":3})", "invalid parameters for `object.opacity`: blend must be a string"},
      {"object.globalLight", R"({"angle":"east"})", "invalid parameters for `object.globalLight`: `angle` must be a number"},
      {"object.primaryTextFrame", "{}", "invalid parameters for `object.primaryTextFrame`: select a text frame"},
      {"object.setLayer", R"({"layer":12345})", "invalid parameters for `object.setLayer`: no such layer"},
      {"object.arrange", R"({"to":"up"})",
       "invalid parameters for `object.arrange`: unknown `to` `up`: use front, forward, backward or back"},
      {"object.convertShape", R"({"to":"star"})", "invalid parameters for `object.convertShape`: unknown shape `star`"},
      {"transform.scale", R"({"sx":0})", "invalid parameters for `transform.scale`: scale too small"},
      {"transform.resize", R"({"from":[0,0,0,1],"to":[0,0,1,1]})",
       "invalid parameters for `transform.resize`: degenerate source rect"},
      {"edit.stepAndRepeat", R"({"dx":1e9,"count":2})",
       "invalid parameters for `edit.stepAndRepeat`: generated offsets must stay between -1000000000 and 1000000000"},
      {"path.create", R"({"anchors":[]})", "invalid parameters for `path.create`: a path needs at least two anchors"},
      {"gap.move", R"({"at":[5,5],"dx":6})", "invalid parameters for `gap.move`: no gap there"},
      // A record that does not read is refused with the reader's error.
      {"object.cornerOptions", R"({"shape":"round","size":4})",
       "invalid parameters for `object.cornerOptions`: `shape`: unknown variant `round`, expected one of `none`, "
       "`rounded`, `inverseRounded`, `inset`, `bevel`, `fancy`"},
      {"object.textWrap", R"({"mode":"box"})",
       "invalid parameters for `object.textWrap`: `mode`: unknown variant `box`, expected one of `none`, "
       "`boundingBox`, `contour`, `jumpObject`, `jumpToNextColumn`"},
  };
  // The rows share one fixture with a plain rectangle selected, so commands without ids have a
  // target and fail for the reason under test. Step and repeat, for example, fails because its
  // second copy would be offset by 2 × 1e9, beyond the limit of 1e9.
  for (const Case& c : cases) testing::expect_refused_unchanged(f, c.id, c.params, c.error);
  // The rectangle was selected when it was made and still is after the whole table.
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{a.value});

  // Coordinates that would overflow are refused, not committed.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, a)->xf.e = 1.7e308; });
  // A move far past any page is refused by name before it is tried.
  testing::expect_refused_unchanged(f, "transform.move", R"({"dx":1.7e308,"dy":0})",
                                    "invalid parameters for `transform.move`: `dx` must be from -15552 to 15552 pt, "
                                    "not 1.7e+308");
  // Both edges fit in a double, but the width between them, 2e308, does not. The range check on
  // the first coordinate stops the call before such a width is needed.
  testing::expect_refused_unchanged(f, "frame.create", R"({"rect":[-1e308,0,1e308,10],"shape":"polygon"})",
                                    "invalid parameters for `frame.create`: `rect[0]` must be from -155520 to 155520 pt, "
                                    "not -1e+308");
}

}  // namespace
}  // namespace qw::commands
