// Type commands that choose a value from what the text already has: bold
// and italic by the faces of the font family, point-size steps, warichu,
// story direction and the swap of the text's fill and stroke.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/fonts/font_database.hpp"
#include "type_edit.hpp"

namespace qw::commands {

namespace {

// A bold or italic toggle's refusal at a caret whose family has no face
// for the request.
engine::CommandError no_style_for_family_error(std::string_view id, std::string_view family) {
  // Used for a caret, where one family is at stake and can be named. Over a range,
  // `apply_type_bold` passes over the runs whose family lacks the face and fails when no run
  // changed.
  return engine::invalid_params_error_owned(id, fmt::format("{} has no style for that", family));
}

// The faces a bold or italic toggle chooses among: the installed fonts and
// the document's own, a family read in once per command, not once per run.
struct FaceSearch {
  fonts::FontDatabase& database;
  fonts::FontResolver resolver;
  // Names already tried, whether or not the load worked, so a family that is not installed is not
  // looked for again at every run that uses it.
  std::set<std::string> loaded;
  void load(const std::string& name) {
    // A family that cannot be loaded has no faces to search, as one not installed.
    if (loaded.insert(name).second && !fonts::is_font_family_loaded(database, name))
      (void)fonts::load_font_family_on_demand(database, name);
  }
};

// Every run of the ranges takes the face of its own family that the
// request asks for (the trait not asked for kept), as one edit; the number
// of runs changed, or "nothing to change" under `label` when none did.
Result<std::uint64_t, engine::CommandError> apply_type_bold(Engine& engine, engine::DocumentSlot& slot,
                                                             const std::vector<engine::TextRange>& ranges,
                                                             FaceSearch& faces, const fonts::StyleRequest& request,
                                                             std::string_view label) {
  TextEdit edit(slot);
  // Taken from the clone, not from the slot's document, so it lives as long as `edit` does.
  // `commit` moves the clone away, after which this reference must not be used.
  const doc::Styles& styles = *edit.document.styles;
  std::uint64_t changed = 0;
  for (const engine::TextRange& range : ranges) {
    doc::Story* text = range_text_mut(edit.document, range);
    // A range whose text is gone, or which lies in the endnote story, is skipped without an error
    // and adds nothing to the count.
    if (!text) continue;
    // The range is cut at paragraph borders because the base attributes differ from paragraph to
    // paragraph, and the family and face of a run can come from them.
    for_each_paragraph_piece(*text, range.start, range.end, [&](std::size_t i, std::size_t from, std::size_t to) {
      // The pieces are counted from the text and `paras` is a separate list, so the index is
      // checked before it is used.
      if (i >= text->paras.size()) return;
      const doc::CharProps base = doc::resolve_paragraph_attrs(styles, text->paras[i]).chars;
      changed += doc::edit_char_runs_in_range(*text, from, to, [&](doc::CharFormat& format) {
        const doc::CharProps now = doc::resolve_char_attrs(styles, base, format);
        // The run's own family is loaded before its faces are searched; a selection may mix
        // families, and `set_bold_or_italic` has loaded just the one at its start.
        faces.load(now.font_family);
        const std::optional<std::string> variant =
            fonts::find_bold_italic_variant(faces.resolver, now.font_family, now.font_style, request);
        // The override is written when a face was found and it differs from the resolved one. A
        // run already in the wanted face gets no needless override, and the family is left as it
        // is.
        if (variant && *variant != now.font_style) format.over.font_style = *variant;
      });
    });
  }
  // Returning here drops the clone uncommitted, so the slot's document and selection stay as they
  // were.
  if (changed == 0) return fail(engine::invalid_params_error(label, "nothing to change"));
  edit.commit(engine);
  return changed;
}

// The attributes at the selection's start settle whether the trait goes on or off, and that one
// decision then holds for the whole selection. A caret takes a single face through the shared
// attribute body and answers with `fontStyle`; ranges are edited run by run and answer with the
// number of runs changed.
CommandResult set_bold_or_italic(Engine& engine, const engine::DeclaredView& params, bool bold) {
  const std::string_view id = bold ? "type.bold" : "type.italic";
  auto chars = selection_chars(engine);
  if (!chars) return fail(chars.error());
  const std::string family = text_member(*chars, "fontFamily");
  const std::string style = text_member(*chars, "fontStyle");
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;

  fonts::FontDatabase& database = fonts::font_database();
  // Members are filled in declaration order: database, resolver, then the empty set of tried
  // names. The resolver takes the document's `scratch` along with the database, and the caret and
  // range paths below share it.
  FaceSearch faces{database, fonts::get_font_resolver(database, slot.document->scratch), {}};
  // Has to precede the trait lookup, which searches the faces of this family.
  faces.load(family);
  const fonts::WeightItalic traits = fonts::lookup_style_traits(faces.resolver, family, style);

  // Weights below 650 count as not bold: a 400 or 600 face turns bold on, a 700 face turns it off.
  // An explicit `on` overrides this on the next line.
  bool wanted = bold ? traits.weight < 650 : !traits.italic;
  if (const std::optional<bool> on = params.flag("on")) wanted = *on;
  fonts::StyleRequest request;
  (bold ? request.bold : request.italic) = wanted ? fonts::TraitChoice::set : fonts::TraitChoice::clear;

  const std::vector<engine::TextRange> ranges = engine::collect_selected_text_ranges(engine);
  // One empty range is a caret. An empty list of ranges goes on to `apply_type_bold`, which has
  // nothing to loop over and fails with "nothing to change".
  if (ranges.size() == 1 && ranges.front().start == ranges.front().end) {
    const std::optional<std::string> variant = fonts::find_bold_italic_variant(faces.resolver, family, style, request);
    if (!variant) return fail(no_style_for_family_error(id, family));
    auto applied = engine::apply_char_attrs_to_selection(engine, json::Value::object({{"fontStyle", *variant}}));
    if (!applied) return fail(applied.error());
    return json::Value::object({{"fontStyle", *variant}, {"on", wanted}});
  }

  // With a regular run followed by a bold one, `wanted` is true from the first, so the regular run
  // changes and the bold one is left alone; the selection ends up uniform where the families allow
  // it.
  auto changed = apply_type_bold(engine, slot, ranges, faces, request, id);
  if (!changed) return fail(changed.error());
  return json::Value::object({{"changed", *changed}, {"on", wanted}});
}

// Reads the size at the selection's start, steps it and applies the one result to the whole
// selection: text of 10 and then 20 points stepped up by 2 becomes 12 throughout, not 12 and 22.
CommandResult step_point_size(Engine& engine, double step) {
  auto chars = selection_chars(engine);
  if (!chars) return fail(chars.error());
  const json::Value* size = chars->find("size");
  // When the query gives no numeric size, 12 points stands in as the starting value, so stepping
  // up gives 14.
  const double current = size && size->is_number() ? *size->get_f64() : 12.0;
  // Kept within 0.1 and 1296: from 1.5, a step of -2 gives -0.5 and is raised to 0.1; from 1295, a
  // step of 2 is cut to 1296.
  const double next = std::min(1296.0, std::max(0.1, current + step));
  return engine::apply_char_attrs_to_selection(engine, json::Value::object({{"size", next}}));
}

// Whether warichu goes on when the parameters neither say so nor set any
// of its settings: on unless the run at the selection's start itself (not
// its character style) sets it.
bool warichu_toggle(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  const std::vector<engine::TextRange> ranges = engine::collect_selected_text_ranges(engine);
  if (!slot || ranges.empty()) return true;
  const engine::TextRange& range = ranges.front();
  const doc::Story* text = doc::text_target(*slot->document, range.story, engine::text_sub_target(range.cell));
  if (!text) return true;
  // A range looks at the run after its start, a caret at the run before it. With runs of 3 and 4
  // bytes, a range from 3 probes 4 and finds the second run; a caret at 3 meets `p == e` and finds
  // the first. A caret at 0 takes the first run with any length, as an empty run passes neither
  // test.
  const std::size_t p = range.start < range.end ? range.start + 1 : range.start;
  const doc::CharRun* format = nullptr;
  std::size_t s = 0;
  for (const doc::CharRun& run : text->chars) {
    const std::size_t e = s + run.len;
    if (p < e || (p == e && s < p)) {
      format = &run;
      break;
    }
    s = e;
  }
  // A position beyond the summed run lengths falls back to the last run.
  if (!format && !text->chars.empty()) format = &text->chars.back();
  return !(format && format->format->over.warichu == true);
}

// A finite number member, else nothing; one of another type is refused.
std::optional<double> finite_member(const engine::DeclaredView& params, std::string_view key) {
  const json::Value* v = params.value(key);
  if (v && !v->is_number()) engine::note_wrong_param_type(key, "a number");
  const std::optional<double> d = params.number(key);
  // NaN and the infinities count as not given. The callers clamp the result, and `std::clamp`
  // would let a NaN through.
  return d && std::isfinite(*d) ? d : std::nullopt;
}

// Naming any of these turns warichu on when `on` is left out; `warichu_attrs` reads the same keys
// one by one, so a new setting has to be added in both places.
constexpr std::string_view kWarichuSettings[] = {"lines",         "size",           "lineSpacing",
                                                 "align",         "charsBeforeBreak", "charsAfterBreak"};

// Decides on or off in order: an explicit `on`, then the presence of a setting, then the toggle.
// So `{"lines": 3}` on text that already has warichu changes its lines and does not switch it off.
json::Value warichu_attrs(const Engine& engine, const engine::DeclaredView& params) {
  bool on;
  if (const std::optional<bool> given = params.flag("on"))
    on = *given;
  else if (std::ranges::any_of(kWarichuSettings, [&](std::string_view key) { return params.has(key); }))
    on = true;
  else
    on = warichu_toggle(engine);
  json::Object attrs;
  attrs.set("warichu", on);
  // When switching off, just the flag is sent: the other settings are neither read nor checked,
  // and the text's existing values for them are not overwritten from here.
  if (!on) return json::Value(std::move(attrs));
  // A count that is no whole number from 0 (-1, 2.5) is passed over.
  auto count_member = [&](std::string_view key) { return params.integer<std::uint64_t>(key); };
  // Out-of-range values are brought to the nearest limit, not refused: 1 line becomes 2 and 40
  // become 16. The size, spacing and break counts below work the same way, while `align` is passed
  // on as given.
  if (auto lines = count_member("lines")) attrs.set("warichuLines", std::clamp<std::uint64_t>(*lines, 2, 16));
  if (auto size = finite_member(params, "size")) attrs.set("warichuSize", std::clamp(*size, 1.0, 1000.0));
  if (auto spacing = finite_member(params, "lineSpacing"))
    attrs.set("warichuLineSpacing", std::clamp(*spacing, -10000.0, 10000.0));
  if (const std::optional<std::string_view> align = engine::text_member(params, "align"))
    attrs.set("warichuAlignment", std::string(*align));
  if (auto before = count_member("charsBeforeBreak"))
    attrs.set("warichuCharsBeforeBreak", std::min<std::uint64_t>(*before, 100));
  if (auto after = count_member("charsAfterBreak"))
    attrs.set("warichuCharsAfterBreak", std::min<std::uint64_t>(*after, 100));
  return json::Value(std::move(attrs));
}

// JSON has no number for NaN or infinity, so a tint that is not finite is sent as null.
json::Value tint_json(float tint) { return std::isfinite(tint) ? json::Value(tint) : json::Value(nullptr); }

// Fill and stroke of resolved attributes exchanged, tints with them.
doc::CharAttrs swapped_colours(const doc::CharProps& props) {
  doc::CharAttrs attrs;
  attrs.fill = props.stroke;
  attrs.stroke = props.fill;
  attrs.fill_tint = props.stroke_tint;
  attrs.stroke_tint = props.fill_tint;
  return attrs;
}

// One run's share of one paragraph, with its colours already exchanged. Gathering these first lets
// `prepare_swap` refuse before the document is touched.
struct SwapPiece {
  engine::TextRange range;
  doc::CharAttrs attrs;
};

// A caret has no run to recolour, so the exchange goes through the selection's attribute body as
// one object holding both colours and both tints. The values come from the resolved attributes, so
// colours inherited from a style or the paragraph are exchanged too.
CommandResult swap_at_caret(Engine& engine, const engine::DocumentSlot& slot, const engine::TextRange& range) {
  const doc::Document& document = *slot.document;
  const doc::Story* text = doc::text_target(document, range.story, engine::text_sub_target(range.cell));
  if (!text) return fail(engine::CommandError::message(fmt::format("no such story {}", range.story)));
  const std::size_t para = doc::paragraph_index_at(*text, range.start);
  if (para >= text->paras.size()) return fail(engine::invalid_params_error("type.swapFillStroke", "missing paragraph"));
  const doc::CharProps base = doc::resolve_paragraph_attrs(*document.styles, text->paras[para]).chars;
  auto format = engine::char_format_at_selection(engine, range);
  if (!format) return fail(format.error());
  const doc::CharProps props = doc::resolve_char_attrs(*document.styles, base, *format);
  return engine::apply_char_attrs_to_selection(engine, json::Value::object({{"fill", props.stroke},
                                                                            {"fillTint", tint_json(props.stroke_tint)},
                                                                            {"stroke", props.fill},
                                                                            {"strokeTint", tint_json(props.fill_tint)}}));
}

// The swapped colours of every run of one range, each checked against the
// document's swatches before anything changes.
Result<void, engine::CommandError> prepare_swap(const doc::Document& document, const engine::TextRange& range,
                                                std::vector<SwapPiece>& pieces) {
  constexpr std::string_view kId = "type.swapFillStroke";
  const doc::Story* text = doc::text_target(document, range.story, engine::text_sub_target(range.cell));
  if (!text) return fail(engine::CommandError::message(fmt::format("no such story {}", range.story)));
  const doc::Styles& styles = *document.styles;
  auto add = [&](const engine::TextRange& piece, const doc::CharProps& base,
                 const doc::CharFormat& format) -> Result<void, engine::CommandError> {
    // Each run's colours are resolved and exchanged on their own, so a range of mixed colours
    // keeps its mix with fill and stroke traded.
    doc::CharAttrs attrs = swapped_colours(doc::resolve_char_attrs(styles, base, format));
    if (auto ok = engine::ensure_char_fill_swatch_exists(document, attrs, kId); !ok) return fail(ok.error());
    pieces.push_back({piece, std::move(attrs)});
    return {};
  };
  // Empty text has no stretch to cut into pieces, so the range goes in whole. Its format comes
  // from the first run with a length, else from the last run, or from the shared default when
  // there are no runs.
  if (text->text.empty()) {
    if (text->paras.empty()) return fail(engine::invalid_params_error(kId, "missing paragraph"));
    const doc::CharProps base = doc::resolve_paragraph_attrs(styles, text->paras.front()).chars;
    auto run = std::ranges::find_if(text->chars, [](const doc::CharRun& r) { return r.len > 0; });
    const doc::CharFormat format = run != text->chars.end() ? doc::char_format_of(*run)
                                   : text->chars.empty()    ? doc::shared_default_char_format()
                                                            : doc::char_format_of(text->chars.back());
    return add(range, base, format);
  }
  const std::vector<doc::ByteRange> paragraphs = doc::story_paragraph_ranges(*text);
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::size_t from = std::max(paragraphs[i].first, range.start);
    // The `+ 1` takes in the line feed that ends the paragraph, and the text's size caps it for
    // the last one, which has none. For "ab", a line feed and "cd", the range 0 to 5 gives 0 to 3
    // and 3 to 5. `for_each_paragraph_piece` leaves line feeds out.
    const std::size_t to = std::min(range.end, std::min(paragraphs[i].second + 1, text->text.size()));
    // Tested before the paragraph is looked up, so a missing paragraph is an error just where the
    // range reaches it.
    if (from >= to) continue;
    if (i >= text->paras.size()) return fail(engine::invalid_params_error(kId, "missing paragraph"));
    const doc::CharProps base = doc::resolve_paragraph_attrs(styles, text->paras[i]).chars;
    std::size_t s = 0;
    for (const doc::CharRun& run : text->chars) {
      const std::size_t e = s + run.len;
      // Half-open overlap: a run from 2 to 6 against a piece from 3 to 5 gives 3 to 5, and a run
      // that merely touches an end gives nothing.
      if (s < to && from < e) {
        // Copied from the range so that the piece keeps its story and cell; the bounds alone are
        // narrowed.
        engine::TextRange piece = range;
        piece.start = std::max(from, s);
        piece.end = std::min(e, to);
        if (auto ok = add(piece, base, doc::char_format_of(run)); !ok) return ok;
      }
      s = e;
    }
  }
  return {};
}

// Each story of the list that the document has, set vertical or
// horizontal; a story already so keeps its revision.
void set_stories_vertical(doc::Document& document, const std::vector<StoryId>& ids, bool vertical) {
  for (StoryId id : ids) {
    doc::Story* story = doc::story_by_id_mut(document, id);
    if (!story || story->vertical == vertical) continue;
    story->vertical = vertical;
    doc::bump_rev(*story);
  }
}

// The stories set vertical or horizontal in a copy of the document; the
// number of stories asked for.
CommandResult apply_type_story_direction(Engine& engine, const std::vector<StoryId>& ids, bool vertical) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  TextEdit edit(*slot);
  set_stories_vertical(edit.document, ids, vertical);
  edit.commit(engine);
  // Counts the ids handed in, not the stories altered: with two ids, one of them already vertical,
  // the answer is still 2.
  return json::Value::object({{"stories", ids.size()}});
}

// Each piece's swapped fill and stroke laid over its range, in a copy of
// the document.
CommandResult apply_type_swap_fill_stroke(Engine& engine, const std::vector<SwapPiece>& pieces) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  TextEdit edit(*slot);
  // The pieces can be laid down one after another because changing attributes moves no text, so
  // the offsets measured beforehand still hold. Their colours were worked out before the first
  // change, so no piece sees another's result.
  for (const SwapPiece& piece : pieces) engine::apply_char_attrs_to_ranges(edit.document, {piece.range}, piece.attrs, {});
  edit.commit(engine);
  return json::Value(nullptr);
}

}  // namespace

CommandResult cmd_type_bold(Engine& engine, const engine::DeclaredView& params) { return set_bold_or_italic(engine, params, true); }
CommandResult cmd_type_italic(Engine& engine, const engine::DeclaredView& params) {
  return set_bold_or_italic(engine, params, false);
}

CommandResult cmd_type_size_up(Engine& engine, const engine::DeclaredView&) { return step_point_size(engine, 2); }
CommandResult cmd_type_size_down(Engine& engine, const engine::DeclaredView&) { return step_point_size(engine, -2); }

CommandResult cmd_type_warichu(Engine& engine, const engine::DeclaredView& params) {
  return engine::apply_char_attrs_to_selection(engine, warichu_attrs(engine, params));
}

CommandResult cmd_type_story_direction(Engine& engine, const engine::DeclaredView& params) {
  const std::optional<bool> vertical = params.flag("vertical");
  // There is no toggle here: the selected stories may differ in direction, so the caller has to
  // say which one is meant.
  if (!vertical) return fail(engine::invalid_params_error("type.storyDirection", "missing vertical"));
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  std::vector<StoryId> ids;
  // Several selected frames can show one story; it is listed once, which also keeps the answered
  // count right for them.
  auto add = [&](StoryId id) {
    if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
  };
  if (slot.selection.text) ids.push_back(slot.selection.text->story);
  if (slot.selection.cells) ids.push_back(slot.selection.cells->story);
  for (std::uint64_t item : slot.selection.items) {
    const std::optional<doc::ItemRef> ref = doc::item_by_id(*slot.document, ItemId{item});
    // Items that no longer exist and items that hold no text give a null frame and are passed
    // over.
    if (const doc::TextFrame* frame = ref ? (*ref)->content.text() : nullptr) add(frame->story);
  }
  return apply_type_story_direction(engine, ids, *vertical);
}

CommandResult cmd_type_swap_fill_stroke(Engine& engine, const engine::DeclaredView&) {
  const std::vector<engine::TextRange> ranges = engine::collect_selected_text_ranges(engine);
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  // A caret in text has its own path, since an empty range in text that is not empty would yield
  // no pieces and the swap would do nothing.
  if (ranges.size() == 1 && ranges.front().start == ranges.front().end && slot.selection.text)
    return swap_at_caret(engine, slot, ranges.front());
  std::vector<SwapPiece> pieces;
  // All ranges are prepared before the first is applied: a failure in the last one returns here
  // with the document unchanged, and the pieces gathered so far are dropped.
  for (const engine::TextRange& range : ranges)
    if (auto ok = prepare_swap(*slot.document, range, pieces); !ok) return fail(ok.error());
  return apply_type_swap_fill_stroke(engine, pieces);
}

}  // namespace qw::commands
