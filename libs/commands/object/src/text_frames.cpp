// Text frame options and moving chosen anchors of a path.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "qw/base/json_codec.hpp"

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/state_rules.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_faults.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// " (did you mean `[Black]`?)" for a name that differs from a swatch's only
// in case, white space or brackets; else nothing.
std::string near_name_hint(const doc::Document& d, std::string_view name) {
  const std::optional<std::string> near = engine::near_swatch_name(d, name);
  return near ? fmt::format(" (did you mean `{}`?)", *near) : std::string();
}

// Writes the options that were given into `o` and leaves the rest as they are. It is run on a
// frame in an edit, on a copy for the rule check and on a throwaway probe, so it must not change
// anything in the document besides `o`. The column rule's numbers and colour come from `rule`,
// which the command has already checked, and not from `params`.
void apply_frame_options(doc::TextFrameOptions& o, const DeclaredView& params, const ColumnRuleValues& rule) {
  // The count is limited while still 64 bits wide and narrowed afterwards. 0 becomes 1, 55 becomes
  // 40, and 4294967297 also becomes 40, where narrowing first would have turned it into 1.
  if (auto n = engine::uint_member(params, "columns")) o.columns = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, 40));
  // A gutter below zero is none, as the declaration brings it.
  if (auto n = params.number("gutter")) o.gutter = *n;
  // One number for every side, or four, each a number or null (that side
  // kept); an inset below zero is none.
  if (const std::optional<SideValues> sides = read_sides(params, "inset", -engine::kUnbounded, engine::kMaxPageSide)) {
    // The order is top, left, bottom, right and has to match the order of the values read. [10,
    // null, -5, 3] sets top to 10, keeps left, sets bottom to 0 and right to 3.
    double* fields[] = {&o.inset.top, &o.inset.left, &o.inset.bottom, &o.inset.right};
    for (std::size_t k = 0; k < 4; ++k)
      if ((*sides)[k]) *fields[k] = std::max(*(*sides)[k], 0.0);
  }
  if (auto v = engine::read_record_param<doc::VerticalJustification>(params, "verticalJustification"))
    o.vertical_justification = *v;
  if (auto v = engine::read_record_param<doc::FirstBaseline>(params, "firstBaseline")) o.first_baseline = *v;
  if (auto v = engine::read_record_param<doc::AutoSize>(params, "autoSize")) o.auto_size = *v;
  if (auto v = engine::read_record_param<doc::ColumnsKind>(params, "columnsKind")) o.columns_kind = *v;
  if (auto v = params.flag("ignoreWrap")) o.ignore_wrap = *v;
  if (auto v = params.flag("balanceColumns")) o.balance_columns = *v;
  if (auto v = params.flag("columnRule")) o.column_rule = *v;
  // An empty field in `rule` means the value was not given, so the frame keeps its own.
  if (rule.weight) o.column_rule_weight = *rule.weight;
  if (rule.color) o.column_rule_color = *rule.color;
  if (rule.tint) o.column_rule_tint = static_cast<float>(*rule.tint);
  if (rule.offset) o.column_rule_offset = *rule.offset;
  if (rule.top_inset) o.column_rule_top_inset = *rule.top_inset;
  if (rule.bottom_inset) o.column_rule_bottom_inset = *rule.bottom_inset;
}

// Insets wider or taller than a text frame, and columns whose gutters
// leave no room between them, are kept (its text has no room: the content
// box is empty, never negative) and said for each such frame.
std::optional<engine::RuleBreach> insets_past_the_frame(const Engine& engine, const DeclaredView& call) {
  // The rule concerns room for the text, so a call that gives none of these three values has
  // nothing to check, even if the frame was already too tight.
  if (!call.value("inset") && !call.value("columns") && !call.value("gutter")) return std::nullopt;
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  const doc::Document& d = *slot->document;
  auto ids = engine::resolve_target_ids(engine, call);
  // Targets that do not resolve are no breach of this rule; the handler resolves them again and
  // reports the error itself.
  if (!ids) return std::nullopt;
  std::vector<std::uint64_t> targets = *ids;
  // The same fallback as in cmd_object_text_frame_options: without targets, the frames of the
  // story holding the insertion point. The two must stay in step, or the rule would speak of other
  // frames than the command changes.
  if (targets.empty() && slot->selection.text)
    if (const doc::Story* story = doc::story_by_id(d, slot->selection.text->story)) targets = story->frames;
  std::string words;
  for (std::uint64_t id : targets) {
    auto found = doc::item_by_id(d, ItemId(id));
    if (!found || !(*found)->content.text()) continue;
    // The options are tried on a copy of the item, so the check sees the frame as it would become
    // while the document stays as it is. The column rule is passed empty because it takes no part
    // in the room for text.
    doc::Item after = **found;
    apply_frame_options(after.content.text()->options.mut(), call, {});
    // Frames with a breach are joined by semicolons into one message; those without one add
    // nothing.
    if (std::optional<std::string> said = engine::text_frame_breach(after))
      words += (words.empty() ? "" : "; ") + *said;
  }
  if (words.empty()) return std::nullopt;
  return engine::RuleBreach{std::move(words), true};
}

// The story of each text frame among the ids, in their order; two frames
// of one story give it twice.
std::vector<StoryId> text_frame_story_ids(const doc::Document& d, const std::vector<ItemId>& ids) {
  std::vector<StoryId> stories;
  for (ItemId id : ids)
    if (auto found = doc::item_by_id(d, id))
      if (const doc::TextFrame* frame = (*found)->content.text()) stories.push_back(frame->story);
  return stories;
}

}  // namespace

// Applies the options to the text frames among the ids, then the direction to their stories, and
// finally counts what differs from the document before the edit. Ids that are missing or are not
// text frames are passed over.
CommandResult apply_object_text_frame_options(Engine& engine, const std::vector<ItemId>& ids,
                                              const engine::DeclaredView& params, const ColumnRuleValues& rule) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::vector<std::pair<ItemId, StoryId>> frames;
  for (ItemId id : ids) {
    auto found = doc::item_by_id(d, id);
    if (!found || !(*found)->content.text()) continue;
    // The item is fetched for changing after the read-only lookup has shown it to be a text frame,
    // so other items are left untouched.
    doc::TextFrame& frame = *doc::item_by_id_mut(d, id)->content.text();
    apply_frame_options(frame.options, params, rule);
    frames.emplace_back(id, frame.story);
  }
  // Direction belongs to the story and not to the frame, so the stories that really changed are
  // remembered for the count below.
  std::vector<StoryId> turned;
  if (auto vertical = params.flag("vertical"))
    for (StoryId story : text_frame_story_ids(d, ids))
      if (const doc::Story* s = doc::story_by_id(d, story); s && s->vertical != *vertical) {
        doc::Story& changed = *doc::story_by_id_mut(d, story);
        changed.vertical = *vertical;
        // Two frames of one story bring it up twice, but the second time its direction already
        // matches, so the revision rises once.
        ++changed.rev;
        turned.push_back(story);
      }
  // A frame counts when its options or its story's direction changed.
  std::vector<ItemId> counted;
  std::size_t changed = 0;
  for (const auto& [id, story] : frames) {
    // An id listed twice counts once. Frames sharing a turned story count separately: with frames
    // A and B of one story as targets the answer is 2, with A alone it is 1.
    if (std::ranges::find(counted, id) != counted.end()) continue;
    counted.push_back(id);
    // The comparison is made frame by frame against the slot's document, which still holds the
    // state before the edit. It has to come before the commit, after which there would be no
    // difference to see.
    const ItemId one[] = {id};
    if (std::ranges::find(turned, story) != turned.end() ||
        engine::count_changed_items(*edit->slot->document, d, one) > 0)
      ++changed;
  }
  // When the values given are the ones already in place, no commit is made and the answer is 0.
  if (changed > 0) commit(engine, *edit);
  return changed_json(changed);
}

// Moves the chosen anchors, or one handle of each, by a distance given outside the item's own
// coordinates. The lock and the transform are checked before the path is touched, and the reach of
// the result before the commit.
CommandResult apply_path_move_anchors(Engine& engine, ItemId id, Point delta,
                                      const std::vector<std::pair<std::size_t, std::size_t>>& anchors,
                                      std::optional<std::string> handle) {
  constexpr std::string_view kId = "path.moveAnchors";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (auto unlocked = ensure_path_unlocked(d, id, kId); !unlocked) return fail(unlocked.error());
  auto full = item_full_transform(d, id);
  // The path is stored in the item's own coordinates, so the distance has to go back through the
  // full transform. For an item scaled to twice its size, a move of (10, 0) becomes (5, 0). A
  // transform that can't be inverted gives no such distance and is refused.
  auto inverse = full ? invert_checked(*full) : std::nullopt;
  if (!inverse) return fail(engine::invalid_params_error(kId, kNotInvertible));
  // Converted as a vector, because it is a distance and the item's position must not be added to
  // it.
  const Point v = inverse->apply_vector(delta);
  doc::Item& item = *doc::item_by_id_mut(d, id);
  // An anchor named twice moves once.
  std::set<std::pair<std::size_t, std::size_t>> moved;
  for (auto [s, k] : anchors) {
    // A pair that names no existing subpath or anchor is skipped, and the remaining pairs still
    // move.
    if (s >= item.path.subpaths.size() || k >= item.path.subpaths[s].anchors.size()) continue;
    if (!moved.insert({s, k}).second) continue;
    doc::AnchorRepr& a = item.path.subpaths[s].anchors[k];
    // Anchors that are not corners keep their two handles opposite each other, so moving one sets
    // the other by reflection through the anchor. With the anchor at (10, 10) and `in` moved to
    // (4, 10), `out` becomes (16, 10). A corner's other handle stays where it was.
    const bool mirrored = a.kind != doc::AnchorKind::kCorner;
    if (handle == std::optional<std::string>("in")) {
      a.in = a.in + v;
      if (mirrored) a.out = a.p * 2 - a.in;
    } else if (handle == std::optional<std::string>("out")) {
      a.out = a.out + v;
      if (mirrored) a.in = a.p * 2 - a.out;
    } else {
      // Handles are stored as positions and not as offsets from the anchor, so they must move with
      // it; left behind, they would bend the curve on both sides.
      a.p = a.p + v;
      a.in = a.in + v;
      a.out = a.out + v;
    }
  }
  // With its anchors moved freely the outline need no longer be a rectangle, oval or polygon, so
  // the item is marked as a plain path. Other shapes keep their mark.
  if (item.shape == doc::Shape::kRectangle || item.shape == doc::Shape::kOval || item.shape == doc::Shape::kPolygon)
    item.shape = doc::Shape::kPath;
  // Compares the edited item with the document before the edit; a refusal here returns before the
  // commit, so the move is dropped as a whole.
  if (auto reach = check_items_within_reach(d, *edit->slot->document, {id}); !reach) return fail(reach.error());
  commit(engine, *edit);
  return json::Value();
}

namespace object_detail {
namespace {

constexpr std::string_view kObjectMenu[] = {"Object"};
constexpr std::string_view kTextFrameOptions = "object.textFrameOptions";

// Tells three cases apart: a missing key gives an empty optional, a finite number within the
// limits gives that number, and anything else is an error naming the key, the range and the value.
// Both limits are allowed, so a tint of 0 or 1 passes and 1.01 does not.
Result<std::optional<double>, CommandError> read_bounded_number_param(const DeclaredView& params, std::string_view key,
                                                                     std::string_view kind, double minimum,
                                                                     double maximum) {
  const json::Value* v = params.value(key);
  if (!v) return std::optional<double>();
  if (v->is_number()) {
    const double n = *v->get_f64();
    if (std::isfinite(n) && n >= minimum && n <= maximum) return std::optional<double>(n);
  }
  return fail(engine::invalid_params_error_owned(
      kTextFrameOptions, fmt::format("{} must be {} from {} to {}, not {}", key, kind, minimum, maximum,
                                     json::to_compact(*v).value_or("?"))));
}

// Frames are chosen by the selection, or by the story of the text
// insertion point when nothing is selected.
std::optional<std::string> require_selection_or_caret(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  // An empty result means the command may run. A text insertion point is enough when no object is
  // selected; in all other cases the usual selection check decides.
  if (slot && slot->selection.items.empty() && slot->selection.text) return std::nullopt;
  return engine::require_selection(engine);
}

// Collects the targets, checks the column rule's values, reads the other options once on a probe
// and then makes the edit. All the refusals in this function come before the edit starts, so a bad
// value leaves every frame as it was.
CommandResult cmd_object_text_frame_options(Engine& engine, const engine::DeclaredView& view) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  std::vector<ItemId> targets = *ids;
  // With nothing selected, all the frames of the story at the insertion point are changed, not
  // just the one the insertion point is in.
  if (targets.empty() && slot->selection.text)
    if (const doc::Story* story = doc::story_by_id(*slot->document, slot->selection.text->story))
      for (std::uint64_t frame : story->frames) targets.emplace_back(frame);

  ColumnRuleValues rule;
  // One row per number, with a pointer to the member it fills, so one loop can check and store all
  // of them. A further number needs a row here, a field in ColumnRuleValues and a line in
  // apply_frame_options.
  struct Bound {
    std::string_view key, kind;
    double minimum, maximum;
    std::optional<double> ColumnRuleValues::*field;
  } bounds[] = {
      {"columnRuleWeight", "a number of points", 0, 1000, &ColumnRuleValues::weight},
      {"columnRuleTint", "a tint", 0, 1, &ColumnRuleValues::tint},
      {"columnRuleOffset", "a number of points", -1440, 1440, &ColumnRuleValues::offset},
      {"columnRuleTopInset", "a number of points", -1440, 1440, &ColumnRuleValues::top_inset},
      {"columnRuleBottomInset", "a number of points", -1440, 1440, &ColumnRuleValues::bottom_inset},
  };
  for (const Bound& b : bounds) {
    auto value = read_bounded_number_param(view, b.key, b.kind, b.minimum, b.maximum);
    if (!value) return fail(value.error());
    // A key that was not given stores an empty value, which later means that the frame's own value
    // is kept.
    rule.*(b.field) = *value;
  }
  // A value that is no text names no swatch either, and is told so.
  if (const json::Value* given = view.value("columnRuleColor"); given && !given->is_string())
    return fail(engine::invalid_params_error_owned(
        kTextFrameOptions, fmt::format("no swatch {}", json::to_compact(*given).value_or("?"))));
  // The colour is stored by name, so the swatch must exist in the document now. The error quotes
  // the name and adds a near match if there is one.
  if (std::optional<std::string> name = text_param(view, "columnRuleColor")) {
    if (!doc::swatch_by_name(*slot->document, *name))
      return fail(engine::invalid_params_error_owned(
          kTextFrameOptions, fmt::format("no swatch {}{}", json::to_compact(json::Value(*name)).value_or("\"\""),
                                         near_name_hint(*slot->document, *name))));
    rule.color = *name;
  }
  // The options are read once before the targets are looked at, so that a
  // value that does not read is refused whatever the targets are (on a
  // rectangle it was passed over and answered as no change).
  doc::TextFrameOptions probe;
  apply_frame_options(probe, view, rule);
  // Reading the probe can note a fault without returning one. It is looked for here, after
  // everything has been read, and ends the command before an edit is begun.
  if (engine::running_command_param_fault()) return changed_json(0);
  return apply_object_text_frame_options(engine, targets, view, rule);
}

// Reads the pairs, the distance and the handle, then leaves the move to apply_path_move_anchors.
// One malformed pair refuses the whole call, while a well-formed pair that points at no anchor is
// skipped later.
CommandResult cmd_path_move_anchors(Engine& engine, const engine::DeclaredView& view) {
  auto id = engine::uint_member(view, "id");
  if (!id) return fail(engine::invalid_params_error("path.moveAnchors", "missing id"));
  std::vector<std::pair<std::size_t, std::size_t>> anchors;
  // A value that is not an array is noted as a fault and not returned at once; the fault check
  // after the distance is read then stops the command.
  if (const json::Value* list = view.value("anchors"); list && !list->is_array())
    engine::note_wrong_param_type("anchors", "an array");
  else {
    // A pair must have exactly two whole numbers from 0: [0, 3] is taken, while [0], [0, -1] and
    // [0, 1, 2] are refused.
    for (const json::Value& pair : view.list("anchors")) {
      const json::Array* a = pair.as_array();
      if (!a || a->size() != 2 || !(*a)[0].as_u64() || !(*a)[1].as_u64())
        return fail(engine::invalid_params_error_owned(
            "path.moveAnchors", fmt::format("`anchors` must hold [subpath, index] pairs of whole numbers from 0, not {}",
                                            json::to_compact(pair).value_or("?"))));
      anchors.emplace_back(*(*a)[0].as_u64(), *(*a)[1].as_u64());
    }
  }
  const Point delta{engine::read_number_param(view, "dx", 0), engine::read_number_param(view, "dy", 0)};
  // Has to follow the reading of `dx` and `dy`, so that faults noted for them and for `anchors`
  // are all caught before the path is changed.
  if (engine::running_command_param_fault()) return fail(engine::invalid_params_error("path.moveAnchors", "bad move"));
  std::optional<std::string> handle = text_param(view, "handle");
  return apply_path_move_anchors(engine, ItemId(*id), delta, anchors, handle);
}


// Columns past 40 are brought to 40 and 0 to one column; a negative count
// is refused, as a fractional one is. A gutter or an inset below zero is
// brought to zero; the column rule's numbers are refused past their range
// in the handler's words.
const engine::ParamDecl kFrameOptionParams[] = {
    {.name = "columns", .type = T::kInteger, .minimum = 0, .maximum = 40, .clamp = engine::Clamp::kAbove,
     .fault_words = "`columns` must be a non-negative integer"},
    {.name = "gutter", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow,
     .above_words = "`gutter` must be at most 15552 pt, not {}"},
    {.name = "inset", .type = T::kAny, .minimum = 0, .maximum = kSide, .unit = "pt", .own_check = true, .clamp = engine::Clamp::kBelow,
     .hint = "a number or top, left, bottom, right; null keeps that side"},
    {.name = "verticalJustification", .type = T::kAny, .values = doc::EnumTraits<doc::VerticalJustification>::names},
    {.name = "firstBaseline", .type = T::kAny, .values = doc::EnumTraits<doc::FirstBaseline>::names},
    {.name = "autoSize", .type = T::kAny},
    {.name = "columnsKind", .type = T::kAny},
    {.name = "ignoreWrap", .type = T::kBool},
    {.name = "balanceColumns", .type = T::kBool},
    {.name = "columnRule", .type = T::kBool},
    {.name = "columnRuleWeight", .type = T::kNumber, .minimum = 0, .maximum = 1000, .unit = "pt", .own_check = true},
    {.name = "columnRuleColor", .type = T::kString, .own_check = true, .length = engine::kNameLength,
     .lookup = engine::Lookup::kSwatch},
    {.name = "columnRuleTint", .type = T::kNumber, .minimum = 0, .maximum = 1, .own_check = true},
    {.name = "columnRuleOffset", .type = T::kNumber, .minimum = -1440, .maximum = 1440, .unit = "pt", .own_check = true,
     .hint = "in points; horizontal"},
    {.name = "columnRuleTopInset", .type = T::kNumber, .minimum = -1440, .maximum = 1440, .unit = "pt",
     .own_check = true},
    {.name = "columnRuleBottomInset", .type = T::kNumber, .minimum = -1440, .maximum = 1440, .unit = "pt",
     .own_check = true},
    {.name = "vertical", .type = T::kBool},
    kTargetIds,
    kTargetId,
};
// The text describes what insets_past_the_frame reports, so the two should change together. A
// frame 100 wide with 10 inset left and right has 80 inside; three columns with a gutter of 40
// need 2 x 40 = 80 for gutters alone, which is not less than 80 and breaks the rule.
constexpr engine::ValueRule kFrameOptionRules[] = {
    {"`inset` left + right <= each frame's width and top + bottom <= its height, and (`columns` - 1) x `gutter` < its "
     "width inside the insets (kept: the text has no room)",
     insets_past_the_frame}};
const engine::ParamList kFrameOptions{.members = kFrameOptionParams, .rules = kFrameOptionRules};

// The two names are the ones apply_path_move_anchors compares against. Leaving `handle` out moves
// the anchor together with both handles.
constexpr std::string_view kHandles[] = {"in", "out"};
// `anchors` is marked for the handler's own check, since the shape of the pairs inside the array
// is tested in cmd_path_move_anchors.
const engine::ParamDecl kMoveAnchorMembers[] = {
    {.name = "id", .type = T::kInteger, .required = true, .minimum = 0,
     .fault_words = "`id` must be a non-negative integer"},
    {.name = "anchors", .type = T::kArray, .required = true, .own_check = true, .hint = "[subpath, index]"},
    {.name = "dx", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt", .fallback = "0"},
    {.name = "dy", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt", .fallback = "0"},
    {.name = "handle", .type = T::kString, .values = kHandles},
};
const engine::ParamList kMoveAnchors{kMoveAnchorMembers};

}  // namespace

// The options command may run with just an insertion point in text, hence its own requirement.
// Moving anchors names its item by a required `id`, so an open document is enough and no selection
// is asked for.
std::vector<engine::CommandDescriptor> text_frame_rows() {
  return {
      {"Cmd+B", "object.textFrameOptions", "Text Frame Options\u2026", kObjectMenu,
       "{columns?, gutter?, inset?: number|[t,l,b,r] (null keeps that side), verticalJustification?: "
       "top|center|bottom|justify, firstBaseline?: ascent|capHeight|leading|xHeight|emboxHeight|fixed, autoSize?, "
       "ignoreWrap?, balanceColumns?, columnRule?: bool, columnRuleWeight? (pt), columnRuleColor? (swatch name), "
       "columnRuleTint? (0..1), columnRuleOffset? (pt, horizontal), columnRuleTopInset? (pt), "
       "columnRuleBottomInset? (pt), vertical?: bool (sets the story direction of the frames' stories, as Type \u25b8 "
       "Story Direction), ids?}",
       require_selection_or_caret, cmd_object_text_frame_options, true, true, {}, &kFrameOptions},
      {std::nullopt, "path.moveAnchors", "Move Anchors", {}, "{id, anchors: [[subpath, index]], dx?, dy? (0), handle?: in|out}",
       engine::require_document, cmd_path_move_anchors, true, true, {}, &kMoveAnchors},
  };
}

}  // namespace object_detail
}  // namespace qw::commands
