// Short roads to engine commands whose parameters come from what the user
// sees: frame fitting, the fill/stroke proxy's keys, the type panels, the
// page and spread in view, the current page number marker, a linked copy
// of a story and the story editor.
#include <cmath>

#include "action_support.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/desktop/widgets/colour_actions.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::desktop {

namespace {

using namespace action_support;

// Ties an action id to the "mode" parameter that object.fit is run with.
struct FitMode {
  std::string_view id;
  std::string_view mode;
};
// The ids and modes don't follow from one another by rule: "fit.contentProportionally" sends
// "fitProportionally". run_editing_action compares whole ids, so another fit action of this kind
// needs only a row here.
constexpr FitMode kFitModes[] = {
    {"fit.fillFrameProportionally", "fillProportionally"}, {"fit.contentProportionally", "fitProportionally"},
    {"fit.frameToContent", "fitFrameToContent"},           {"fit.contentToFrame", "fitContentToFrame"},
    {"fit.centerContent", "centerContent"},
};

struct PanelOpener {
  std::string_view id;
  std::string_view panel;
};
constexpr PanelOpener kPanelOpeners[] = {
    {"app.characterPanel", "character"},           {"app.paragraphPanel", "paragraph"},
    {"app.characterStylesPanel", "characterStyles"}, {"app.paragraphStylesPanel", "paragraphStyles"},
    {"app.glyphsPanel", "glyphs"},
};

ActionOutcome run(AppState& state, std::string_view id, json::Value params) {
  return from(run_command_from_gui(state, id, std::move(params)));
}

// The page under the view centre and the spread holding it.
std::uint64_t page_in_view(const AppState& state) { return page_at_view_center(state).value_or(0); }

// Turns the document-wide page index under the view centre into the index of its spread. The
// active slot is dereferenced directly, so callers test document_active first. With no page under
// the centre the answer is 0.
std::uint64_t spread_in_view(const AppState& state) {
  const doc::Document& d = *state.engine.slots[*state.engine.active].document;
  std::optional<std::uint64_t> page = page_at_view_center(state);
  if (!page) return 0;
  std::uint64_t counted = 0;
  for (std::size_t i = 0; i < d.spreads.size(); ++i) {
    // `counted` is the index just past this spread's last page. With spreads of 1, 2 and 2 pages,
    // page 3 passes the totals 1 and 3 and stops at 5, giving spread 2. A spread without pages
    // leaves the total as it was and is never chosen.
    counted += d.spreads[i]->pages.size();
    if (*page < counted) return i;
  }
  return 0;
}

// Looks at the front of the selection only: if that item holds no text, the result is none even
// when a later item is a text frame. Needs an active document.
std::optional<std::uint64_t> first_selected_text_frame_story(const AppState& state) {
  const engine::DocumentSlot& slot = state.engine.slots[*state.engine.active];
  if (slot.selection.items.empty()) return std::nullopt;
  std::optional<doc::ItemRef> item = doc::item_by_id(*slot.document, ItemId(slot.selection.items.front()));
  if (!item || !(*item)->content.text()) return std::nullopt;
  return (*item)->content.text()->story.value;
}

// Takes the first selected item as the model: the command gets that item's story, its spread, and
// its bounds moved by 24 on both axes, so the size is kept.
ActionOutcome place_and_link(AppState& state) {
  if (!document_active(state)) return failed("select a text frame");
  const engine::DocumentSlot& slot = state.engine.slots[*state.engine.active];
  if (slot.selection.items.empty()) return failed("select a text frame");
  const ItemId id(slot.selection.items.front());
  std::optional<doc::ItemRef> item = doc::item_by_id(*slot.document, id);
  std::optional<doc::ItemLocation> where = doc::locate_item_by_id(*slot.document, id);
  if (!item || !where || !(*item)->content.text()) return failed("select a text frame");
  const Box b = doc::item_bounds(**item);
  // JSON has no NaN or infinity, so a bound that isn't finite goes out as null; an edge at 10 goes
  // out as 34.
  auto shifted = [](double v) { return json::finite_or_null(v + 24); };
  return run(state, "story.placeAndLink",
             json::Value::object(
                 {{"rect", json::Value::array({shifted(b.x0), shifted(b.y0), shifted(b.x1), shifted(b.y1)})},
                  {"spread", json::Value::object({{"index", static_cast<std::uint64_t>(where->spread.index)},
                                                  {"kind", where->spread.kind == doc::SpreadRef::Kind::kParent
                                                               ? "parent"
                                                               : "doc"}})},
                  {"story", (*item)->content.text()->story.value}}));
}

// Finds the story in a fixed order: an integer "story" parameter, then the text selection, then
// the first selected frame. A parameter of another type is passed over, and an integer one works
// without an active document.
ActionOutcome story_editor(AppState& state, const json::Value& params) {
  std::optional<std::uint64_t> story;
  if (const json::Value* s = member(params, "story"); s && s->is_integer()) story = s->get_u64();
  if (!story && document_active(state)) {
    const engine::DocumentSlot& slot = state.engine.slots[*state.engine.active];
    if (slot.selection.text) story = slot.selection.text->story.value;
    if (!story) story = first_selected_text_frame_story(state);
  }
  if (!story) return failed("select a text frame or place the cursor in text");
  // The action is a toggle: asking again for the story already shown closes the editor, while a
  // different story replaces it. `story` holds a value here, so a closed editor never compares
  // equal.
  if (state.transients.story_editor_story == story) {
    state.transients.story_editor_story.reset();
  } else {
    const engine::DocumentSlot* slot = engine::active_slot(state.engine);
    state.transients.story_editor_story = story;
    // The document's uid is kept beside the story; it is 0 when the story came from the parameter
    // and no slot is active.
    state.transients.story_editor_document = slot ? slot->uid : 0;
  }
  return done();
}

}  // namespace

// An empty outcome means the id isn't handled here, which differs from a failed one. Branches that
// recognise an id therefore have to return something that isn't empty.
ActionOutcome run_editing_action(AppState& state, std::string_view id, const json::Value& params) {
  for (const FitMode& f : kFitModes)
    if (f.id == id) return run(state, "object.fit", json::Value::object({{"mode", f.mode}}));
  for (const PanelOpener& p : kPanelOpeners) {
    if (p.id != id) continue;
    ActionOutcome outcome =
        hand_over(state, "window.panel", json::Value::object({{"panel", p.panel}}));
    // An empty outcome from hand_over would read as an unknown id, so it is turned into done().
    return outcome ? outcome : done();
  }
  // The fill/stroke proxy's keys are the bars' colour actions.
  if (id.starts_with("color.")) return run_colour_action(state, id, params);
  // These three share one document check because the code below dereferences the active slot.
  if (id == "app.deletePage" || id == "app.duplicateSpread" || id == "app.deleteAllGuides") {
    if (!document_active(state)) return failed("no document open");
    if (id == "app.deletePage")
      return run(state, "layout.pages.delete", json::Value::object({{"pages", json::Value::array({page_in_view(state)})}}));
    if (id == "app.duplicateSpread")
      return run(state, "layout.pages.duplicateSpread", json::Value::object({{"spread", spread_in_view(state)}}));
    const bool parents = state.engine.slots[*state.engine.active].show_parents;
    // spread_in_view counts through the document's own spreads, so its bare index can't name a
    // parent spread; that case needs the object form with its "kind".
    json::Value spread = parents ? json::Value::object({{"index", 0}, {"kind", "parent"}}) : json::Value(spread_in_view(state));
    return run(state, "guide.deleteAll", json::Value::object({{"spread", std::move(spread)}}));
  }
  if (id == "app.insertCurrentPageNumber")
    return run(state, "text.insert", json::Value::object({{"raw", true}, {"text", utf8::encode(doc::kPageNumberMarker)}}));
  if (id == "app.placeAndLink") return place_and_link(state);
  if (id == "app.storyEditor") return story_editor(state, params);
  return std::nullopt;
}

}  // namespace qw::desktop
