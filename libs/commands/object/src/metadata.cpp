// Names, script labels, alternative text and output attributes; finding
// objects by label; the primary text frame; the polygon tool's settings;
// grids of frames; distributing objects.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_faults.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {

using namespace object_detail;

// Changes attributes of objects, spaces objects out, finds them by label and makes grids of
// frames. Handlers resolve the target ids and read the parameters, then pass plain values to an
// apply function; those that set item fields go through change_each, while distributing and the
// primary story open and commit their own edit. The polygon settings go to the engine's
// preferences instead, and the label search only reads the document. A grid runs frame.create once
// for each cell and puts the slot back if one fails. The parameter lists further down describe the
// calls, and metadata_rows joins them to the handlers.
CommandResult apply_object_rename(Engine& engine, const std::vector<ItemId>& ids, const std::string& name) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) { item.name = name; });
}

CommandResult apply_object_label(Engine& engine, const std::vector<ItemId>& ids, const std::string& label) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) { item.extras.mut().label = label; });
}

// Writes the same field as `altText` of the export options, so whichever command runs last decides
// the text.
CommandResult apply_object_alt_text(Engine& engine, const std::vector<ItemId>& ids, const std::string& text) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) { item.extras.mut().alt_text = text; });
}

// An attribute without a value leaves the item as it was, so one call can change a single flag on
// many objects that differ in the others. The gap's overprint is kept with the stroke.
CommandResult apply_object_attributes(Engine& engine, const std::vector<ItemId>& ids, const OutputAttributes& values) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) {
    if (values.overprint_fill) item.fill->overprint = *values.overprint_fill;
    if (values.overprint_stroke) item.stroke->overprint = *values.overprint_stroke;
    if (values.overprint_gap) item.stroke->gap_overprint = *values.overprint_gap;
    if (values.nonprinting) item.nonprinting = *values.nonprinting;
  });
}

// Takes the parameters whole because each option is applied only when given. `extras.mut()` is
// called inside each test, so a call without options doesn't ask for write access to an item's
// extras.
CommandResult apply_object_export_options(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  const std::optional<std::string> align = text_param(params, "align");
  return change_each(engine, ids, "objects", [&](doc::Item& item) {
    if (auto v = params.flag("artifact")) item.extras.mut().export_options->artifact = *v;
    if (auto v = params.flag("rasterize")) item.extras.mut().export_options->rasterize = *v;
    // Tests whether an alignment was given, not whether it has any letters, so an empty text can
    // replace an earlier alignment.
    if (align) item.extras.mut().export_options->align = *align;
    if (auto v = params.flag("pageBreakBefore")) item.extras.mut().export_options->page_break_before = *v;
    if (auto v = params.text("altText")) item.extras.mut().alt_text = *v;
  });
}

// The document has at most one primary story. Turning a story on replaces the one before it;
// turning it off clears the setting only if this story holds it. With story 5 primary, switching
// story 8 off leaves 5 in place.
CommandResult apply_object_primary_text_frame(Engine& engine, bool on, StoryId story) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::optional<StoryId>& primary = edit->doc.settings.primary_story;
  if (on)
    primary = story;
  else if (primary == story)
    primary.reset();
  commit(engine, *edit);
  return json::Value::object({{"primary", on}, {"story", story.value}});
}

namespace {

// The bounds of each id that names an item, in the ids' order.
std::vector<std::pair<ItemId, Box>> item_bounds_for_ids(const doc::Document& d, const std::vector<ItemId>& ids) {
  std::vector<std::pair<ItemId, Box>> boxes;
  // Ids that name no item are dropped here, so the result can be shorter than `ids`, and callers
  // have to count the boxes instead.
  for (ItemId id : ids)
    if (auto item = doc::item_by_id(d, id)) boxes.emplace_back(id, doc::item_bounds(**item));
  return boxes;
}

}  // namespace

// Lays the objects out along one axis in order of their low edge, then moves each by the
// difference between its new and old place. By centers, the first and last stay put and the
// centers between are evenly spaced. By spacing, the first stays put and each next one starts a
// gap after the one before; without a given spacing the gap is worked out so that the last stays
// put too.
CommandResult apply_object_distribute(Engine& engine, const std::vector<ItemId>& ids, bool horizontal, bool by_spacing,
                                      std::optional<double> spacing) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  // An object's extent along the chosen axis only, so the layout below is the same code for both
  // directions.
  struct Entry {
    ItemId id;
    double lo, hi;
  };
  std::vector<Entry> entries;
  for (const auto& [id, b] : item_bounds_for_ids(d, ids))
    entries.push_back({id, horizontal ? b.x0 : b.y0, horizontal ? b.x1 : b.y1});
  // With fewer than two objects there is nothing to space, and `n - 1` would be 0 as a divisor
  // below. The edit is still committed, with no object moved.
  if (entries.size() >= 2) {
    // A strong order ranks even NaN edges, which `<` can't do and a sort needs. Objects with equal
    // low edges keep the order of the ids.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return std::strong_order(a.lo, b.lo) < 0;
    });
    const std::size_t n = entries.size();
    // The new low edge of each entry, by its index in the sorted order.
    std::vector<double> place(n);
    if (by_spacing) {
      double gap = 0;
      if (spacing) {
        // A given spacing holds for all the gaps, so the last object moves as well. A negative one
        // makes neighbors overlap: at -5 each starts 5 pt before the one ahead of it ends.
        gap = *spacing;
      } else {
        double sizes = 0;
        for (const Entry& e : entries) sizes += e.hi - e.lo;
        // The free length is shared among the gaps. Sizes 10, 20 and 30 spanning 0..100 leave 40,
        // so the gap is 20 and the objects start at 0, 30 and 70. If the sizes add up to more than
        // the span, the gap is negative and the objects overlap evenly.
        gap = (entries.back().hi - entries.front().lo - sizes) / static_cast<double>(n - 1);
      }
      place[0] = entries[0].lo;
      for (std::size_t i = 0; i + 1 < n; ++i) place[i + 1] = place[i] + (entries[i].hi - entries[i].lo) + gap;
    } else {
      // Sizes 10, 20 and 30 with the first at 0..10 and the last at 70..100 have outer centers 5
      // and 85. The middle center becomes 45, and taking off half its size puts that object at 35.
      const double c0 = (entries.front().lo + entries.front().hi) / 2, c1 = (entries.back().lo + entries.back().hi) / 2;
      for (std::size_t i = 0; i < n; ++i)
        place[i] = c0 + static_cast<double>(i) * (c1 - c0) / static_cast<double>(n - 1) -
                   (entries[i].hi - entries[i].lo) / 2;
    }
    std::vector<ItemId> moved;
    for (std::size_t i = 0; i < n; ++i) {
      // Can't be null: the entries hold only ids that were found in this same document.
      doc::Item* item = doc::item_by_id_mut(d, entries[i].id);
      // A locked object keeps its place but has already counted in the layout, so the others are
      // spaced as if it had moved.
      if (item->locked) continue;
      (horizontal ? item->xf.e : item->xf.f) += place[i] - entries[i].lo;
      moved.push_back(entries[i].id);
    }
    // Compares the moved objects in the edit with the slot's document. It has to come before the
    // commit, so that a move too far is refused as a whole.
    if (auto reach = check_items_within_reach(d, *edit->slot->document, moved); !reach) return fail(reach.error());
  }
  commit(engine, *edit);
  return json::Value();
}

namespace object_detail {
namespace {

constexpr std::string_view kObjectMenu[] = {"Object"};
constexpr std::string_view kAttributesMenu[] = {"Window", "Output", "Attributes"};
constexpr std::string_view kLabelMenu[] = {"Window", "Utilities", "Script Label"};
constexpr std::string_view kAlignMenu[] = {"Window", "Object & Rodove", "Align"};

// Passes the parameters on unread, since apply_object_export_options has to see which of them were
// given.
CommandResult cmd_object_export_options(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_export_options(engine, *ids, params);
}

CommandResult cmd_object_rename(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_rename(engine, *ids, text_param(params, "name").value_or(""));
}

CommandResult cmd_object_attributes(Engine& engine, const engine::DeclaredView& view) {
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_attributes(engine, *ids,
                                 {view.flag("overprintFill"), view.flag("overprintStroke"), view.flag("overprintGap"),
                                  view.flag("nonprinting")});
}

CommandResult cmd_object_label(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_label(engine, *ids, text_param(params, "label").value_or(""));
}

CommandResult cmd_object_alt_text(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_alt_text(engine, *ids, text_param(params, "text").value_or(""));
}

// Opens no edit. The search takes in the parent spreads as well as the ordinary ones, and ids from
// ordinary spreads come first in the result.
CommandResult cmd_object_find_by_label(Engine& engine, const engine::DeclaredView& params) {
  const std::string label = text_param(params, "label").value_or("");
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  std::vector<ItemId> found;
  for (const auto* list : {&slot->document->spreads, &slot->document->parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::ItemRef& item : spread->items) collect_ids_with_label(*item, label, found);
  return json::Value::object({{"ids", ids_json(found)}});
}

// Uses the first target that holds text and ignores the rest, so a selection that mixes pictures
// and text frames works.
CommandResult cmd_object_primary_text_frame(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  std::optional<StoryId> story;
  for (ItemId id : *ids)
    if (auto item = doc::item_by_id(*slot->document, id)) {
      if (const auto* text = (*item)->content.text()) {
        story = text->story;
        break;
      }
    }
  if (!story) return fail(engine::invalid_params_error("object.primaryTextFrame", "select a text frame"));
  const std::optional<StoryId> current = slot->document->settings.primary_story;
  // Without `on` the call toggles: if this story is already primary it is switched off, and if
  // there is none or another one is primary, this story takes the role.
  const bool on = params.flag("on").value_or(current != story);
  return apply_object_primary_text_frame(engine, on, *story);
}

// Either setting may be left out, and both are returned, so a call without parameters reads the
// current values.
CommandResult cmd_tool_polygon_settings(Engine& engine, const engine::DeclaredView& view) {
  // Clamped while still 64 bits wide; narrowing first could wrap a huge number into a small one
  // that looks valid.
  if (auto sides = engine::uint_member(view, "sides"))
    engine.prefs.polygon_sides = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*sides, 3, geom::kMaxPolygonSides));
  // NaN is passed over because std::clamp would let it through into the preferences. An inset of
  // 150 becomes 1.5, then 1, and is stored as 100.
  if (auto inset = engine::number_member(view, "starInset"); inset && !std::isnan(*inset))
    engine.prefs.star_inset = std::clamp(*inset / 100.0, 0.0, 1.0) * 100.0;
  // Only the returned inset is rounded; a stored 37.6 is reported as 38 and stays 37.6.
  return json::Value::object(
      {{"sides", engine.prefs.polygon_sides}, {"starInset", static_cast<double>(std::round(engine.prefs.star_inset))}});
}

// Divides `rect` into equal cells and has frame.create make each one. Apart from the cell's own
// rectangle and `caret`, a cell's call carries what the grid's call was given, so shape, content,
// sides or text reach frame.create without being read here.
CommandResult cmd_frame_grid(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "frame.grid";
  auto rect = engine::read_rect_param(view, "rect");
  if (!rect) return fail(engine::invalid_params_error(kId, "missing rect"));
  // The same limits hold for columns and rows, so one call makes 10,000 frames at most.
  auto count = [&](std::string_view key) { return std::clamp<std::uint64_t>(engine::uint_member(view, key).value_or(1), 1, 100); };
  const std::uint64_t cols = count("cols"), rows = count("rows");
  double gutter = engine::number_member(view, "gutter").value_or(12);
  // The negated test turns NaN into no gutter, along with values below 0.
  if (!(gutter > 0)) gutter = 0;
  // The gutters come off first and the rest is shared. A width of 300 with 3 columns and a gutter
  // of 12 gives (300 - 24) / 3 = 92, so the cells start at 0, 104 and 208 and the last ends at
  // 300. The floor of 0.5 keeps a cell from having no width or a negative one.
  const double w = std::max((rect->x1 - rect->x0 - gutter * static_cast<double>(cols - 1)) / static_cast<double>(cols), 0.5);
  const double h = std::max((rect->y1 - rect->y0 - gutter * static_cast<double>(rows - 1)) / static_cast<double>(rows), 0.5);
  // std::max hands a NaN first argument back instead of 0.5, so a NaN width or height is still
  // caught here.
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(rect->x0) || !std::isfinite(rect->y0))
    return fail(engine::invalid_params_error(kId, "rect must be finite"));
  // Found by name in the command table, so a cell passes through the same handler as a single
  // frame.
  const engine::CommandDescriptor* create = engine.table().find("frame.create");
  if (!create || !create->run) return fail(engine::invalid_params_error(kId, "frames can't be created"));
  // The grid is one edit: when a cell fails, the cells made before it go
  // again with it.
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // Taken before the first cell, because each run of frame.create changes the slot by itself. The
  // three belong together: restoring the document alone could leave a selection that names frames
  // which are gone.
  const engine::DocumentRef document = slot->document;
  const engine::SelectionState selection = slot->selection;
  const std::uint64_t generation = slot->generation;
  json::Array ids;
  // Row by row, so the ids come back in reading order: with 3 columns, entry 4 is the second cell
  // of the second row, both counted from 0 as r = 1 and k = 1.
  for (std::uint64_t r = 0; r < rows; ++r)
    for (std::uint64_t k = 0; k < cols; ++k) {
      const double x = rect->x0 + static_cast<double>(k) * (w + gutter);
      const double y = rect->y0 + static_cast<double>(r) * (h + gutter);
      json::Value cell = engine::clone_params_with_field(view.call(), "rect", json::Value::array({x, y, x + w, y + h}));
      cell.set("caret", false);
      auto made = create->run(engine, engine::DeclaredView(cell));
      if (!made) {
        slot->document = document;
        slot->selection = selection;
        slot->generation = generation;
        return fail(made.error());
      }
      const json::Value* id = made->find("id");
      // A result without an id still takes its position, so the list keeps one entry for each
      // cell.
      ids.push_back(id ? *id : json::Value());
    }
  return json::Value::object({{"ids", json::Value(std::move(ids))}});
}

// An axis other than "vertical", or none, means horizontal. A given spacing decides the mode even
// beside `by: centers`.
CommandResult cmd_object_distribute(Engine& engine, const engine::DeclaredView& view) {
  const bool horizontal = view.text("axis") != std::optional<std::string_view>("vertical");
  const std::optional<double> spacing = view.number("spacing");
  const bool by_spacing = view.text("by") == std::optional<std::string_view>("spacing") || spacing;
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  // Without a given spacing the two outer objects stay where they are, so a pair would not move at
  // all. A given spacing can move the second of two, so it is let through.
  if (ids->size() <= 2 && !spacing)
    return fail(engine::invalid_params_error("object.distribute", "select at least three objects"));
  return apply_object_distribute(engine, *ids, horizontal, by_spacing, spacing);
}

// The alignment is stored as given, any text (the dialog offers left,
// center, right or none); a flag of another type leaves the option as it
// was.
constexpr engine::ParamDecl kExportOptionMembers[] = {
    {.name = "artifact", .type = T::kBool},
    {.name = "rasterize", .type = T::kBool},
    {.name = "align", .type = T::kString, .length = engine::kNameLength, .hint = "left or center or right"},
    {.name = "pageBreakBefore", .type = T::kBool},
    {.name = "altText", .type = T::kString, .length = engine::kHeadingLength},
};
// Adds the shared target members to the command's own. The arrays are passed as template
// arguments, which is why they are constants at namespace scope and not local ones.
constexpr auto kExportOptionParams = joined<kExportOptionMembers, kTargetIdMembers>();
const engine::ParamList kExportOptions{kExportOptionParams};

// A name as the Layers panel lists it, held to the names rule as the
// create commands' names are; a label and an alternative text as long as
// a heading. Each left out is the empty text, which clears it.
// The gate leaves its `ids` to the target reader: it names the object by
// its `id`.
constexpr engine::ParamDecl kRenameIds = [] {
  // Works on a copy, so the other commands that list kTargetIds keep its own setting.
  engine::ParamDecl ids = kTargetIds;
  ids.ids_of = engine::IdsOf::kNone;
  return ids;
}();
constexpr engine::ParamDecl kRenameMembers[] = {{.name = "name", .type = T::kString, .fallback = "\"\"",
    .length = engine::kNameLength, .given_name = true}, kRenameIds, kTargetId};
const engine::ParamList kRename{kRenameMembers};

// Sides are brought into 3..100 and a star inset into 0..100 %.
constexpr engine::ParamDecl kPolygonMembers[] = {
    {.name = "sides", .type = T::kInteger, .minimum = 3, .maximum = geom::kMaxPolygonSides, .clamp = engine::Clamp::kBoth,
     .hint = "3–100", .fault_words = "`sides` must be a non-negative integer"},
    {.name = "starInset", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%", .clamp = engine::Clamp::kBoth},
};
const engine::ParamList kPolygonSettings{kPolygonMembers};

// Each cell is a frame made as frame.create makes one, of the look given:
// columns and rows are brought into 1..100 (one each when left out) and a
// gutter below 0 to none; a cell past the widest spread is refused by the
// frame's reader.
constexpr std::string_view kGridShapes[] = {"rectangle", "ellipse", "polygon"};
// These are listed as `suggested`, unlike the distribute lists, which are `values`; the grid
// handler itself checks neither shape nor content.
constexpr std::string_view kGridContents[] = {"graphic", "text", "unassigned"};
// The limits and fallbacks of `cols`, `rows` and `gutter` are repeated in cmd_frame_grid and in
// the rule below. A change to one of them has to be made in all three places.
constexpr engine::ParamDecl kGridMembers[] = {
    engine::rect_param("rect", {}, "missing rect"),
    {.name = "cols", .type = T::kInteger, .minimum = 1, .maximum = 100, .fallback = "1", .clamp = engine::Clamp::kBoth,
     .fault_words = "`cols` must be a non-negative integer"},
    {.name = "rows", .type = T::kInteger, .minimum = 1, .maximum = 100, .fallback = "1", .clamp = engine::Clamp::kBoth,
     .fault_words = "`rows` must be a non-negative integer"},
    {.name = "gutter", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .fallback = "12",
     .clamp = engine::Clamp::kBelow},
    engine::kSpreadParam,
    {.name = "shape", .type = T::kString, .suggested = kGridShapes},
    {.name = "content", .type = T::kString, .suggested = kGridContents},
    {.name = "sides", .type = T::kInteger, .minimum = 3, .maximum = geom::kMaxPolygonSides, .clamp = engine::Clamp::kBoth,
     .fault_words = "`sides` must be a non-negative integer"},
    {.name = "starInset", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%", .clamp = engine::Clamp::kBoth},
    {.name = "text", .type = T::kString},
    {.name = "vertical", .type = T::kBool},
};
// The gutters between the cells leave room for them across the rectangle
// and down it: a cell of no width would be a frame no one can see or take
// hold of.
std::optional<engine::RuleBreach> gutters_past_the_grid(const Engine&, const engine::DeclaredView& call) {
  // A call without a readable `rect` isn't a breach of this rule; the handler refuses it in its
  // own words.
  const std::optional<Box> rect = engine::read_rect_param(call, "rect");
  if (!rect) return std::nullopt;
  const double gutter = std::max(call.number("gutter").value_or(12), 0.0);
  for (const bool across : {true, false}) {
    // Counts are clamped as the handler does it, so 500 columns are judged as the 100 that would
    // be made.
    const std::uint64_t n = std::clamp<std::uint64_t>(call.integer<std::uint64_t>(across ? "cols" : "rows").value_or(1), 1, 100);
    // The absolute value lets a rectangle given from its far corner be measured like any other.
    const double length = std::abs(across ? rect->x1 - rect->x0 : rect->y1 - rect->y0);
    // Equality is a breach too: 6 columns with a gutter of 20 across 100 pt need 5 x 20 = 100 and
    // leave nothing, while a gutter of 19 leaves 5 pt to share. A single column or row has no
    // gutter and is passed over. Columns are tested first, and only the first breach is reported.
    if (n > 1 && gutter * static_cast<double>(n - 1) >= length)
      return engine::RuleBreach{fmt::format("the gutters between {} {} ({} x {} pt) are as {} as `rect` ({} pt) or "
                                            "more: they leave no room for the frames",
                                            n, across ? "columns" : "rows", n - 1, gutter, across ? "wide" : "tall",
                                            length)};
  }
  return std::nullopt;
}
// A rule rather than a limit on one member, since it depends on the rectangle, a count and the
// gutter at once.
constexpr engine::ValueRule kGridRules[] = {
    {"(`cols` - 1) x `gutter` < the width of `rect` and (`rows` - 1) x `gutter` < its height", gutters_past_the_grid}};
const engine::ParamList kGrid{.members = kGridMembers, .rules = kGridRules};

// Left out, `on` switches the story's primary role.
constexpr engine::ParamDecl kPrimaryMembers[] = {{.name = "on", .type = T::kBool}};
constexpr auto kPrimaryParams = joined<kPrimaryMembers, kTargetIdMembers>();
const engine::ParamList kPrimary{kPrimaryParams};

// No member has a fallback, because a flag left out means the attribute stays as it is and not
// that it is off.
constexpr engine::ParamDecl kAttributeMembers[] = {
    {.name = "overprintFill", .type = T::kBool},
    {.name = "overprintStroke", .type = T::kBool},
    {.name = "overprintGap", .type = T::kBool},
    {.name = "nonprinting", .type = T::kBool},
};
constexpr auto kAttributeParams = joined<kAttributeMembers, kTargetIdMembers>();
const engine::ParamList kAttributes{kAttributeParams};

// The fallback is written as a literal, so the empty text needs its own quotes inside the string.
constexpr engine::ParamDecl kLabelMembers[] = {{.name = "label", .type = T::kString, .fallback = "\"\"",
    .length = engine::kHeadingLength}};
constexpr auto kLabelParams = joined<kLabelMembers, kTargetIdMembers>();
const engine::ParamList kLabel{kLabelParams};
constexpr engine::ParamDecl kAltTextMembers[] = {{.name = "text", .type = T::kString, .fallback = "\"\"",
    .length = engine::kHeadingLength}};
constexpr auto kAltTextParams = joined<kAltTextMembers, kTargetIdMembers>();
const engine::ParamList kAltText{kAltTextParams};
// Has no target members: the command looks through the whole document instead of working on given
// objects.
constexpr engine::ParamDecl kFindByLabelMembers[] = {
    {.name = "label", .type = T::kString, .fallback = "\"\"", .length = engine::kHeadingLength}};
const engine::ParamList kFindByLabel{kFindByLabelMembers};

constexpr std::string_view kAxes[] = {"horizontal", "vertical"};
constexpr std::string_view kDistributeBy[] = {"centers", "spacing"};
// `by` has no fallback because its default depends on `spacing`: by spacing when one is given,
// otherwise by centers. `spacing` may be negative, which makes objects overlap.
const engine::ParamDecl kDistributeMembers[] = {
    {.name = "axis", .type = T::kString, .fallback = "\"horizontal\"", .values = kAxes},
    {.name = "by", .type = T::kString, .values = kDistributeBy},
    {.name = "spacing", .type = T::kNumber, .minimum = -engine::kMaxPageSide, .maximum = engine::kMaxPageSide, .unit = "pt"},
    kTargetIds,
    kTargetId,
};
const engine::ParamList kDistribute{kDistributeMembers};

}  // namespace

// The condition in each row follows what its handler needs. Commands for selected objects ask for
// a selection; rename, the grid and the label search need only a document; the polygon settings
// live in the engine's preferences and so are available without one. As in the math commands, each
// row keeps a pointer to its parameter list.
std::vector<engine::CommandDescriptor> metadata_rows() {
  using engine::always_available;
  using engine::require_document;
  using engine::require_selection;
  return {
      {std::nullopt, "object.exportOptions", "Object Export Options\u2026", kObjectMenu,
       "{ids?, artifact?: bool (tagged PDF decoration), rasterize?: bool (EPUB/HTML image), align?: "
       "left|center|right|\"\", pageBreakBefore?: bool, altText?}",
       require_selection, cmd_object_export_options, true, true, {}, &kExportOptions},
      {std::nullopt, "object.rename", "Rename", {}, "{id, name}", require_document, cmd_object_rename, true, true,
       "id name", &kRename},
      {std::nullopt, "object.distribute", "Distribute", kAlignMenu,
       "{axis: horizontal|vertical, by?: centers|spacing, spacing?: points, ids?}", require_selection,
       cmd_object_distribute, true, true, "axis", &kDistribute},
      {std::nullopt, "tool.polygonSettings", "Polygon Settings\u2026", {},
       "{sides?: 3\u2013100, starInset?: 0\u2013100 (%)} \u2192 the settings new polygons use", always_available,
       cmd_tool_polygon_settings, true, false, {}, &kPolygonSettings},
      {std::nullopt, "frame.grid", "Gridify", {},
       "{rect, cols, rows, gutter? (pt, 12), shape?, content?, spread?} \u2014 a grid of frames filling `rect` (frame "
       "tools: arrow keys while dragging)",
       require_document, cmd_frame_grid, true, true, "cols rows", &kGrid},
      {std::nullopt, "object.primaryTextFrame", "Primary Text Frame", kObjectMenu,
       "{on?: bool (default: toggle), ids?} \u2014 the selected text frame's story becomes the primary story (Smart "
       "Text Reflow adds and removes pages for it)",
       require_selection, cmd_object_primary_text_frame, true, true, {}, &kPrimary},
      {std::nullopt, "object.attributes", "Attributes", kAttributesMenu,
       "{overprintFill?, overprintStroke?, overprintGap?, nonprinting?: bool, ids?} \u2014 Attributes panel",
       require_selection, cmd_object_attributes, true, true, {}, &kAttributes},
      {std::nullopt, "object.label", "Script Label", kLabelMenu,
       "{label, ids?} \u2014 free text scripts and agents can find objects by", require_selection, cmd_object_label,
       true, true, "label", &kLabel},
      {std::nullopt, "object.altText", "Object Export Options", kObjectMenu,
       "{text, ids?} \u2014 alternative text for tagged PDF and EPUB", require_selection, cmd_object_alt_text, true,
       true, "text", &kAltText},
      {std::nullopt, "object.findByLabel", "Find by Script Label", {},
       "{label} \u2192 ids of objects whose label is `label`", require_document, cmd_object_find_by_label, false,
       false, "label", &kFindByLabel},
  };
}

}  // namespace object_detail
}  // namespace qw::commands
