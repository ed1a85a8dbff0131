// Type on a path: text set along an empty path's outline, its brackets,
// side and alignment, and taking it off again.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "path_internal.hpp"
#include "qw/commands/object/path_commands.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/segments.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// The arc length of every sub-path together.
double path_length(const doc::PathData& path) {
  // Stays 0 for a path without sub-paths. The start clamp in apply_type_path_options then brings
  // any given start to 0.
  double length = 0;
  for (const doc::SubPath& sub : path.subpaths) {
    geom::CurvePath bez;
    geom::append_subpath_to_bez_path(sub, bez);
    for (const geom::PathSegment& s : geom::build_path_segments(bez)) length += s.length;
  }
  return length;
}

// The enum's numeric value is the index into its name table, so the table's order has to match the
// enumerators'.
std::string_view align_name(doc::PathAlign align) {
  return doc::EnumTraits<doc::PathAlign>::names[static_cast<std::size_t>(align)];
}

}  // namespace

// Turns an item with unassigned content into a text frame bound to a new story. `start` is stored
// as passed, so the caller must already have made it finite and non-negative, as cmd_type_on_path
// does. Every failure return comes before commit.
CommandResult apply_type_on_path(Engine& engine, ItemId id, double start, bool flip, doc::PathAlign align,
                                 const std::string& text) {
  constexpr std::string_view kId = "type.onPath";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  auto found = doc::item_by_id(d, id);
  if (!found) return fail(no_item(id));
  switch ((*found)->content.kind()) {
    case doc::ContentKind::kText:
      return fail(engine::invalid_params_error(kId, "the object already holds text"));
    case doc::ContentKind::kGraphic:
    case doc::ContentKind::kGroup:
      return fail(engine::invalid_params_error(kId, "type goes on empty paths, lines and shapes"));
    case doc::ContentKind::kUnassigned:
      break;
  }
  // Pre-increment: next_id holds the last id handed out. With next_id at 41 the story gets 42, and
  // 42 stays recorded as used.
  const StoryId story_id(++d.next_id);
  doc::Story story = doc::new_story_with_text(story_id.value, text, doc::default_para_format());
  story.direction = d.settings.right_to_left_binding ? doc::TextDirection::kRightToLeft : doc::TextDirection::kLeftToRight;
  // The link runs both ways: the story lists the item here and the frame names the story below.
  // Deleting the type later reads this list to decide whether the story goes too.
  story.frames = {id.value};
  // Read before the story is moved into the document, because the moved-from text can no longer be
  // relied on for its size.
  const std::size_t end = story.text.size();
  d.stories[story_id] = doc::StoryRef(std::move(story));
  doc::TextFrame frame;
  frame.story = story_id;
  frame.options = doc::default_text_frame_options();
  // The empty second member is the end bracket: no value means the text may run to the path's end,
  // whatever its length.
  frame.options->path = doc::PathType{start, std::nullopt, flip, align};
  doc::item_by_id_mut(d, id)->content.value = std::move(frame);
  // The old selection is cleared before the caret is set, so the new caret is what remains. Both
  // caret positions are the text's size: for "abc" they are 3 and 3, after the last character.
  clear_selection(edit->selection);
  edit->selection.text = engine::TextCaret{story_id, end, end, id, std::nullopt};
  commit(engine, *edit);
  return json::Value::object({{"story", story_id.value}});
}

CommandResult apply_type_path_options(Engine& engine, ItemId id, bool remove, std::optional<doc::PathAlign> align,
                                      const engine::DeclaredView& params) {
  constexpr std::string_view kId = "type.pathOptions";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  auto found = doc::item_by_id(d, id);
  if (!found) return fail(no_item(id));
  const doc::TextFrame* text = (*found)->content.text();
  if (!text || !text->options->path) return fail(engine::invalid_params_error(kId, "not type on a path"));
  if (remove) {
    // Copied out first, because `text` points into the content that the next line replaces.
    const StoryId story_id = text->story;
    doc::item_by_id_mut(d, id)->content = doc::Content{};
    // A story that other frames still show stays with them; only this
    // frame leaves its thread.
    if (const doc::Story* story = doc::story_by_id(d, story_id)) {
      // With frames {7, 9} and id 7, item 9 still shows the story, so only 7 is taken out and the
      // revision goes up. With {7} alone nothing shows it any more and the story is erased.
      const bool shared = std::any_of(story->frames.begin(), story->frames.end(),
                                      [&](std::uint64_t f) { return f != id.value; });
      if (shared) {
        doc::Story* s = doc::story_by_id_mut(d, story_id);
        qw::erase(s->frames, id.value);
        ++s->rev;
      } else {
        d.stories.erase(story_id);
      }
    }
    // The caret may stand in the story that was just erased or detached, so it is dropped before
    // the commit.
    edit->selection.text.reset();
    commit(engine, *edit);
    return json::Value::object({{"deleted", true}});
  }
  const double length = path_length((*found)->path);
  // A working copy: the changes below gather here and reach the item only in one assignment near
  // the end, after `end` has been accepted.
  doc::PathType settings = *text->options->path;
  // On a path 200 pt long, 250 becomes 200 and -5 becomes 0. An absent or non-finite start leaves
  // the stored one alone.
  if (auto start = engine::number_member(params, "start"); start && std::isfinite(*start))
    settings.start = std::min(length, std::max(0.0, *start));
  // Null is a value here: the end at the path's.
  const json::Value* end = params.value("end");
  // Three cases have to stay apart: absent keeps the stored end, null clears it, and a number sets
  // it.
  const bool end_given = end || params.given_as_null("end");
  if (end_given) {
    if (!end) {
      settings.end.reset();
    } else if (end->is_number() && std::isfinite(*end->get_f64())) {
      const double v = *end->get_f64();
      // An end within 0.01 pt of the length, or past it, is stored as no end. On a 200 pt path
      // 199.995 clears it, 150 is kept and -5 becomes 0.
      if (v < length - 0.01)
        settings.end = std::max(0.0, v);
      else
        settings.end.reset();
    } else {
      return fail(engine::invalid_params_error(kId, "end: a distance or null"));
    }
  }
  // Brackets that cross are made to meet, and a given end is the one that moves. With a stored
  // start of 80, an end of 50 becomes 80; with a stored end of 100, a start of 150 alone becomes
  // 100.
  if (settings.end && settings.start > *settings.end) {
    if (end_given)
      settings.end = settings.start;
    else
      settings.start = *settings.end;
  }
  if (auto flip = params.flag("flip")) settings.flip = *flip;
  if (align) settings.align = *align;
  doc::item_by_id_mut(d, id)->content.text()->options->path = settings;
  commit(engine, *edit);
  // The reply carries the settings as stored after clamping, which can differ from those asked
  // for; a null end means the path's.
  return json::Value::object({{"align", std::string(align_name(settings.align))},
                              {"end", settings.end ? json::Value(*settings.end) : json::Value()},
                              {"flip", settings.flip},
                              {"start", settings.start}});
}

namespace {

// An absent `align` is none; one that does not read, null among them, is
// the command's error.
Result<std::optional<doc::PathAlign>, CommandError> read_path_align_param(const DeclaredView& params,
                                                                         std::string_view command) {
  // Stands in for a given null so that it goes through read_enum like other values and gets its
  // error; static, so the pointer to it stays valid.
  static const json::Value kNull;
  const json::Value* v = params.given_as_null("align") ? &kNull : params.value("align");
  if (!v) return std::optional<doc::PathAlign>();
  auto read = doc::read_enum<doc::PathAlign>(*v);
  if (!read) return fail(engine::invalid_params_error_owned(command, "align: " + read.error().message));
  return std::optional<doc::PathAlign>(*read);
}

CommandResult cmd_type_on_path(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "type.onPath";
  auto id = engine::uint_member(view, "id");
  if (!id) return fail(engine::invalid_params_error(kId, "missing id"));
  const std::string text = engine::read_text_param_normalized(view, "text");
  // Along the widest spread at most (1e40 was kept).
  if (const json::Value* given = view.value("start");
      given && !engine::check_number_at_most("start", *given, engine::kMaxPageSide * engine::kMaxSpreadPages, " pt"))
    return fail(engine::invalid_params_error(kId, "bad start"));
  double start = engine::number_member(view, "start").value_or(0);
  // Finiteness is tested first because std::max(NaN, 0.0) would return the NaN.
  start = std::isfinite(start) ? std::max(start, 0.0) : 0.0;
  const bool flip = view.flag("flip").value_or(false);
  auto align = read_path_align_param(view, kId);
  if (!align) return fail(align.error());
  // Baseline is the default only when type is first set; in the options command an absent align
  // keeps the stored one.
  return apply_type_on_path(engine, ItemId(*id), start, flip, align->value_or(doc::PathAlign::kBaseline), text);
}

CommandResult cmd_type_path_options(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "type.pathOptions";
  std::optional<ItemId> target;
  // The target is the given id, else the first selected item, else the first frame of the story
  // holding the caret. The last case lets the options follow type.onPath without an id, since that
  // command leaves the caret in the new story.
  if (auto id = engine::uint_member(view, "id")) {
    target = ItemId(*id);
  } else {
    const engine::DocumentSlot* slot = engine::active_slot(engine);
    if (!slot) return fail(CommandError::no_active_document());
    if (!slot->selection.items.empty()) {
      target = ItemId(slot->selection.items.front());
    } else if (slot->selection.text) {
      if (const doc::Story* story = doc::story_by_id(*slot->document, slot->selection.text->story);
          story && !story->frames.empty())
        target = ItemId(story->frames.front());
    }
    if (!target) return fail(engine::invalid_params_error(kId, "select type on a path"));
  }
  // Read before `delete` is looked at, so an unreadable align fails the call even when the type is
  // to be removed.
  auto align = read_path_align_param(view, kId);
  if (!align) return fail(align.error());
  const bool remove = view.flag("delete").value_or(false);
  return apply_type_path_options(engine, *target, remove, *align, view);
}

// The messages below spell this limit out as 155520, so changing either factor means changing
// those strings too.
constexpr double kLongestPath = engine::kMaxPageSide * engine::kMaxSpreadPages;
// read_path_align_param does the actual conversion, so a name added here must also be one that
// read_enum accepts.
constexpr std::string_view kPathAligns[] = {"baseline", "ascender", "descender", "center"};
// A start below zero is the path's start; one past the widest spread is
// refused.
const engine::ParamDecl kTypeOnPathMembers[] = {
    {.name = "id", .type = T::kInteger, .required = true, .minimum = 0, .hint = "path", .fault_words = "`id` must be a non-negative integer"},
    {.name = "text", .type = T::kString},
    {.name = "start", .type = T::kNumber, .minimum = 0, .maximum = kLongestPath, .unit = "pt",
     .clamp = engine::Clamp::kBelow, .hint = "distance along the path", .above_words = "`start` must be at most 155520 pt, not {}"},
    {.name = "flip", .type = T::kBool},
    {.name = "align", .type = T::kAny, .values = kPathAligns},
};
const engine::ParamList kTypeOnPath{kTypeOnPathMembers};
// The brackets are brought onto the path; null puts the end at the path's.
const engine::ParamDecl kPathOptionMembers[] = {
    kTargetId,
    {.name = "start", .type = T::kNumber, .minimum = 0, .maximum = kLongestPath, .unit = "pt",
     .clamp = engine::Clamp::kBelow, .above_words = "`start` must be at most 155520 pt, not {}"},
    {.name = "end", .type = T::kNumber, .minimum = 0, .maximum = kLongestPath, .unit = "pt", .nullable = true,
     .own_check = true, .clamp = engine::Clamp::kBelow, .hint = "distance along the path or null; the path's end"},
    {.name = "flip", .type = T::kBool},
    {.name = "align", .type = T::kAny, .values = kPathAligns},
    {.name = "delete", .type = T::kBool, .fallback = "false"},
};
// Given together, the start lies before the end: text cannot run
// backwards along its path.
std::optional<engine::RuleBreach> start_after_the_end(const Engine&, const engine::DeclaredView& call) {
  // Judges only a call that gives both brackets: 60 with 50 is a breach, 50 with 50 passes. One
  // bracket against the stored other is settled in apply_type_path_options, which knows the item.
  const std::optional<double> start = call.number("start"), end = call.number("end");
  if (!start || !end || !(*start > *end)) return std::nullopt;
  return engine::RuleBreach{fmt::format("`start` ({} pt) is after `end` ({} pt)", *start, *end)};
}
constexpr engine::ValueRule kPathOptionRules[] = {{"`start` <= `end`", start_after_the_end}};
const engine::ParamList kPathOptions{.members = kPathOptionMembers, .rules = kPathOptionRules};

}  // namespace

// Binds each command id to its handler and parameter list. The ids are repeated as kId in the
// functions above for their error messages, so a rename has to reach both places.
std::vector<engine::CommandDescriptor> type_path_commands() {
  using engine::require_document;
  // Static, so the array outlives this call and the returned descriptor can go on referring to it.
  static constexpr std::string_view kTypeOnPathMenu[] = {"Type", "Type on a Path"};
  return {
      {std::nullopt, "type.onPath", "Type on a Path", {},
       "{id: path, text?, start?: distance along the path, flip?, align?: baseline|ascender|descender|center} "
       "\u2192 {story} \u2014 the text cursor goes into it",
       require_document, cmd_type_on_path, true, true, {}, &kTypeOnPath},
      {std::nullopt, "type.pathOptions", "Type on a Path Options\u2026", kTypeOnPathMenu,
       "{id?, start?, end?: distance along the path or null (the path's end), flip?, align?: "
       "baseline|ascender|descender|center, delete?: true (Delete Type from Path)} \u2014 start and end are the "
       "brackets: start \u2264 end, both on the path",
       require_document, cmd_type_path_options, true, true, {}, &kPathOptions},
  };
}

}  // namespace qw::commands
