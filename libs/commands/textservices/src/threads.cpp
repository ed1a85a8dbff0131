// The text-thread group, autoflow and the smart text reflow of the primary
// story.
#include <algorithm>
#include <cmath>
#include <optional>

#include "document_edit.hpp"
#include "qw/commands/textservices/thread_commands.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/frame_stream.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/threading.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/edit_routines.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/queries_pages.hpp"

namespace qw::commands {
namespace {

using namespace services;
using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

constexpr std::string_view kThread = "text.thread";

CommandError invalid(std::string_view command, std::string message) {
  return engine::invalid_params_error_owned(command, std::move(message));
}

const doc::TextFrame* text_frame_of(const doc::Document& d, ItemId id) {
  auto item = doc::item_by_id(d, id);
  return item ? (*item)->content.text() : nullptr;
}

Result<void, CommandError> check_frame_unlocked(const doc::Document& d, ItemId id, std::string_view command) {
  auto item = doc::item_by_id(d, id);
  if (!item) return {};
  const bool layer_locked = std::any_of(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) {
    return l.id == (*item)->layer && l.locked;
  });
  if ((*item)->locked || layer_locked) return fail(invalid(command, fmt::format("{} is locked or on a locked layer", id)));
  return {};
}

// "frame", else the first selected text frame; it must be an unlocked text frame.
Result<ItemId, CommandError> resolve_thread_frame(const Engine& engine, const engine::DeclaredView& params,
                                                  std::string_view command) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  std::optional<ItemId> frame;
  if (auto id = uint_param(params, "frame")) {
    frame = ItemId{*id};
  } else {
    for (std::uint64_t id : slot->selection.items)
      if (text_frame_of(d, ItemId{id})) {
        frame = ItemId{id};
        break;
      }
    if (!frame) return fail(invalid(command, "no text frame given or selected"));
  }
  if (!text_frame_of(d, *frame)) return fail(invalid(command, fmt::format("{} is not a text frame", *frame)));
  if (auto ok = check_frame_unlocked(d, *frame, command); !ok) return fail(ok.error());
  return *frame;
}

bool story_is_overset(const doc::Document& d, StoryId story) { return story_overset_state(d, story).overset; }

CommandResult apply_text_thread(Engine& engine, const std::optional<Box>& rect, std::uint64_t layer,
                                doc::SpreadRef spread, std::optional<ItemId> from, std::optional<ItemId> to,
                                bool autoflow) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::optional<ItemId> made;
  const int given = int(from.has_value()) + int(to.has_value()) + int(rect.has_value());
  if (given != 2) return fail(invalid(kThread, "give two of from, to and rect"));
  if (!from || !to) {
    auto frame = engine::create_thread_frame(d, layer, rect, spread);
    if (!frame) return fail(frame.error());
    made = *frame;
    (from ? to : from) = *frame;
  }
  if (auto ok = doc::check_thread_frames(d, *from, *to); !ok)
    return fail(engine::command_error_from_doc_error(ok.error()));
  if (auto ok = doc::thread_frames(d, *from, *to); !ok) return fail(engine::command_error_from_doc_error(ok.error()));
  const doc::TextFrame* tf = text_frame_of(d, *from);
  if (!tf) return fail(invalid(kThread, "threading lost the story"));
  const StoryId story = tf->story;
  std::uint64_t added = 0;
  if (autoflow) {
    auto flowed = autoflow_story(d, story, kAutoflowPageLimit, kThread);
    if (!flowed) return fail(flowed.error());
    added = *flowed;
  }
  const ItemId joined = made.value_or(*to);
  edit->selection = engine::SelectionState{};
  edit->selection.items = {joined.value};
  json::Value result = json::Value::object({{"from", from->value},
                                            {"overset", story_is_overset(d, story)},
                                            {"pagesAdded", added},
                                            {"story", story.value},
                                            {"to", to->value}});
  commit_document_edit(engine, std::move(*edit));
  return result;
}

CommandResult cmd_text_thread(Engine& engine, const engine::DeclaredView& view) {
  std::optional<ItemId> from, to;
  if (auto id = uint_param(view, "from")) from = ItemId{*id};
  if (auto id = uint_param(view, "to")) to = ItemId{*id};
  std::optional<Box> rect = engine::read_rect_param(view, "rect");
  if (rect) {
    if (!std::isfinite(rect->x0) || !std::isfinite(rect->y0) || !std::isfinite(rect->x1) || !std::isfinite(rect->y1))
      return fail(engine::invalid_params_error(kThread, "rect must be finite"));
    const double left = std::min(rect->x0, rect->x1), top = std::min(rect->y0, rect->y1);
    rect = Box{left, top, std::max({rect->x0, rect->x1, left + 0.5}), std::max({rect->y0, rect->y1, top + 0.5})};
  }
  auto spread = engine::read_spread_param(view, kThread);
  if (!spread) return fail(spread.error());
  const bool autoflow = view.flag("autoflow").value_or(false);
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  return apply_text_thread(engine, rect, slot->active_layer, *spread, from, to, autoflow);
}

// The thread broken after `frame`: the frames after it take a story of
// their own; the first part's story and whether it is overset now.
CommandResult apply_text_unthread(Engine& engine, ItemId frame) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  if (auto ok = doc::break_thread_after(edit->doc, frame); !ok)
    return fail(engine::command_error_from_doc_error(ok.error()));
  const doc::TextFrame* tf = text_frame_of(edit->doc, frame);
  if (!tf) return fail(engine::invalid_params_error("text.unthread", "no story"));
  json::Value result =
      json::Value::object({{"overset", story_is_overset(edit->doc, tf->story)}, {"story", tf->story.value}});
  commit_document_edit(engine, std::move(*edit));
  return result;
}

// The frame taken out of its thread, the frames before and after it
// joined.
CommandResult apply_text_remove_from_thread(Engine& engine, ItemId frame) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  if (auto ok = doc::remove_frame_from_thread(edit->doc, frame); !ok)
    return fail(engine::command_error_from_doc_error(ok.error()));
  commit_document_edit(engine, std::move(*edit));
  return json::Value::empty_object();
}

CommandResult cmd_text_unthread(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "text.unthread";
  auto frame = resolve_thread_frame(engine, view, kId);
  if (!frame) return fail(frame.error());
  const doc::Document& d = *engine::active_slot(engine)->document;
  const std::string_view which = view.text("side").value_or("after");
  ItemId p = *frame;
  if (which == "before") {
    auto before = doc::previous_frame_in_thread(d, *frame);
    if (!before) return fail(invalid(kId, fmt::format("no frame comes before {} in its thread", *frame)));
    p = *before;
  }
  auto next = doc::next_frame_in_thread(d, p);
  if (!next) return fail(invalid(kId, fmt::format("no frame follows {} in its thread", *frame)));
  if (auto ok = check_frame_unlocked(d, p, kId); !ok) return fail(ok.error());
  if (auto ok = check_frame_unlocked(d, *next, kId); !ok) return fail(ok.error());
  return apply_text_unthread(engine, p);
}

CommandResult cmd_text_remove_from_thread(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "text.removeFromThread";
  auto frame = resolve_thread_frame(engine, params, kId);
  if (!frame) return fail(frame.error());
  const doc::Document& d = *engine::active_slot(engine)->document;
  for (auto neighbour : {doc::previous_frame_in_thread(d, *frame), doc::next_frame_in_thread(d, *frame)})
    if (neighbour)
      if (auto ok = check_frame_unlocked(d, *neighbour, kId); !ok) return fail(ok.error());
  return apply_text_remove_from_thread(engine, *frame);
}

// A new page's frame: its margin box, an empty story, the first layer.
Result<ItemId, CommandError> add_page_frame(doc::Document& d, std::size_t page_index, std::string_view command) {
  auto pos = doc::page_position(d, page_index);
  const doc::Page* page = doc::page_at(d, page_index);
  if (!pos || !page) return fail(invalid(command, "page insert failed"));
  const Box box = engine::page_margin_box(*page);
  const LayerId layer{d.layers.empty() ? 0 : d.layers.front().id.value};
  auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(pos->first), Point{box.x0, box.y0},
                                                Point{box.x1, box.y1}, layer, std::string(), doc::default_para_format());
  if (!made) return fail(invalid(command, made.error().text()));
  return made->first;
}

bool on_document_spread(const doc::Document& d, ItemId frame) {
  std::vector<std::size_t> path;
  return std::any_of(d.spreads.begin(), d.spreads.end(),
                     [&](const auto& s) { return doc::find_item_index_path(s->items, frame, path); });
}

// The frames that hold text in a composition of the story.
std::vector<std::uint64_t> frames_holding_text(const compose::ComposedStory& composed) {
  std::vector<std::uint64_t> out;
  for (const compose::ComposedFrame& f : composed.frames)
    if (f.text_end > f.text_start) out.push_back(f.frame_id);
  return out;
}

// The story's last frame leaves with its page when that frame is alone on
// the document's last page, holds no text, and held text before the edit
// (`emptied` lists the frames that did): a page the user made, with a
// frame that was empty already, is kept.
void shrink_story(doc::Document& d, StoryId id, const std::vector<std::uint64_t>& emptied) {
  for (;;) {
    const doc::Story* story = doc::story_by_id(d, id);
    if (!story || story->frames.size() < 2) return;
    const ItemId last{story->frames.back()};
    if (std::find(emptied.begin(), emptied.end(), last.value) == emptied.end()) return;
    const compose::ComposedStory composed = compose::compose_story(d, id, {});
    auto it = std::find_if(composed.frames.begin(), composed.frames.end(),
                           [&](const compose::ComposedFrame& f) { return f.frame_id == last.value; });
    if (it != composed.frames.end() && it->text_end > it->text_start) return;
    std::optional<std::size_t> page = doc::item_page_index(d, last);
    if (!page) return;
    std::size_t items_there = 0;
    for (const auto& spread : d.spreads)
      for (const auto& item : spread->items)
        if (doc::item_page_index(d, item->id) == page) ++items_there;
    const std::size_t total = doc::total_pages(d);
    if (items_there != 1 || *page + 1 != total || total < 2) return;
    if (!doc::remove_item_by_id(d, last)) return;
    if (!doc::delete_pages(d, {*page})) return;
  }
}

// A batch is estimated from the frames filled so far, with some pages to
// spare; those and frames larger than the ones filled leave the last new
// pages empty. They go again, each with its frame, from the end back to
// the first new frame that holds text. `composed` is
// the story's composition in `d` as it is (removing a trailing empty frame
// changes nothing before it). Returns how many pages went.
std::uint64_t drop_empty_added_pages(doc::Document& d, StoryId id, std::uint64_t added,
                                     const compose::ComposedStory& composed) {
  std::uint64_t dropped = 0;
  while (dropped < added) {
    const doc::Story* story = doc::story_by_id(d, id);
    if (!story || story->frames.size() < 2) break;
    const ItemId last{story->frames.back()};
    auto it = std::find_if(composed.frames.begin(), composed.frames.end(),
                           [&](const compose::ComposedFrame& f) { return f.frame_id == last.value; });
    if (it != composed.frames.end() && it->text_end > it->text_start) break;
    std::optional<std::size_t> page = doc::item_page_index(d, last);
    if (!page || !doc::remove_item_by_id(d, last) || !doc::delete_pages(d, {*page})) break;
    ++dropped;
  }
  return dropped;
}

}  // namespace

namespace {

// The story composed for its frames' text ranges and its overset alone: a
// story that can be composed frame by frame lets each frame go as it is
// set, where a long text placed with autoflow was held whole for every
// round of pages added.
compose::ComposedStory frame_ranges_of(const doc::Document& d, StoryId story) {
  std::unique_ptr<compose::FrameStream> stream = compose::open_frame_stream(d, story);
  if (!stream) return compose::compose_story(d, story, {});
  // Taken only to compose the stream frame by frame; whole() gives the result.
  for (std::size_t frame = 0; !stream->done(); ++frame) (void)stream->take_through(frame);
  return stream->whole();
}

OversetState overset_state_of(const compose::ComposedStory& composed, const doc::Document& document,
                              StoryId story) {
  OversetState state;
  const doc::Story* s = doc::story_by_id(document, story);
  const std::string_view text = s ? std::string_view(s->text) : std::string_view();
  state.overset = composed.overset.has_value();
  state.overset_start = static_cast<std::size_t>(composed.overset.value_or(text.size()));
  for (const compose::ComposedFrame& f : composed.frames) {
    const std::size_t start = doc::normalize_offset(text, f.text_start);
    const std::size_t end = doc::normalize_offset(text, f.text_end);
    if (end <= start) continue;
    state.laid_out += end - start;
    ++state.filled_frames;
  }
  return state;
}

}  // namespace

OversetState story_overset_state(const doc::Document& document, StoryId story) {
  return overset_state_of(compose::compose_story(document, story, {}), document, story);
}

Result<std::uint64_t, CommandError> autoflow_story(doc::Document& d, StoryId story, std::uint64_t limit,
                                                   std::string_view command) {
  const doc::Story* s = doc::story_by_id(d, story);
  if (!s || s->frames.empty()) return fail(invalid(command, "the story has no frame"));
  ItemId last{s->frames.back()};
  if (!on_document_spread(d, last)) return fail(invalid(command, "autoflow works only from a frame on a document page"));
  // The last composition is kept for the empty pages' check after the
  // loop, which would otherwise compose the same story again; it goes
  // before each new one, so that two are never held at once.
  std::optional<compose::ComposedStory> composed = frame_ranges_of(d, story);
  OversetState state = overset_state_of(*composed, d, story);
  std::uint64_t added = 0;
  // Rounds in a row whose new pages took none of the text left over: pages
  // too small for one line (a page shorter than its margins) never take it,
  // so after two (a left and a right page) the pages that took nothing go
  // again and the flow stops, where it went on to the page limit, composing
  // the story once for each page.
  int stalled = 0;
  while (state.overset) {
    if (stalled >= 2) {
      // The pages the flow added that took nothing go before the refusal; the refusal says why the flow stopped.
      (void)drop_empty_added_pages(d, story, added, *composed);
      return fail(invalid(command, fmt::format("autoflow stopped after {} pages", added)));
    }
    if (added >= limit) return fail(invalid(command, fmt::format("autoflow stopped after {} pages", added)));
    const std::size_t length = doc::story_by_id(d, story)->text.size();
    const std::size_t remaining = length > state.overset_start ? length - state.overset_start : 0;
    std::uint64_t batch = 1;
    if (state.filled_frames > 0) {
      const std::size_t capacity = std::max<std::size_t>(1, state.laid_out / state.filled_frames);
      const std::uint64_t needed = (remaining + capacity - 1) / capacity;
      // A batch one page short composes the whole story again for that
      // page, where a page too many costs only its empty frame, which goes
      // again at the end: a batch of more than a few pages takes an eighth
      // more than the estimate.
      batch = needed == 0 ? 1 : std::min<std::uint64_t>(needed + needed / 8, limit - added);
    }
    const std::size_t total = doc::total_pages(d);
    // The flow stops at the most pages a document holds, as inserting
    // pages does: Smart Text Reflow keeps what it added and leaves the rest
    // overset, where it went on past that bound.
    if (total >= doc::kMaxDocumentPages)
      return fail(invalid(command, fmt::format("autoflow stopped after {} pages: a document holds at most {} pages",
                                               added, doc::kMaxDocumentPages)));
    batch = std::min<std::uint64_t>(batch, doc::kMaxDocumentPages - total);
    const std::size_t anchor = doc::item_page_index(d, last).value_or(total > 0 ? total - 1 : 0);
    const doc::Page* anchor_page = doc::page_at(d, anchor);
    const std::optional<std::uint64_t> parent = anchor_page ? anchor_page->parent : std::nullopt;
    if (auto pages = doc::insert_pages(d, anchor, batch, parent); !pages)
      return fail(invalid(command, pages.error().text()));
    for (std::uint64_t i = 1; i <= batch; ++i) {
      auto frame = add_page_frame(d, anchor + i, command);
      if (!frame) return fail(frame.error());
      if (auto ok = doc::thread_text_frames(d, last, *frame); !ok) return fail(invalid(command, ok.error().text()));
      last = *frame;
    }
    added += batch;
    const std::size_t left_over_at = state.overset_start;
    composed.reset();
    composed = frame_ranges_of(d, story);
    state = overset_state_of(*composed, d, story);
    stalled = state.overset && state.overset_start <= left_over_at ? stalled + 1 : 0;
  }
  return added - drop_empty_added_pages(d, story, added, *composed);
}

std::optional<engine::ReflowOutcome> smart_text_reflow(Engine& engine, engine::DocumentSlot& slot) {
  const std::optional<StoryId> primary = slot.document->settings.primary_story;
  if (!primary || !doc::story_by_id(*slot.document, *primary)) return std::nullopt;
  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  auto compose_in = [&](const doc::Document& d) {
    return cache ? compose::compose_story_cached(*cache, d, *primary)
                 : std::make_shared<const compose::ComposedStory>(compose::compose_story(d, *primary, {}));
  };
  const compose::ComposedStoryRef composed = compose_in(*slot.document);
  const doc::Story& story = *doc::story_by_id(*slot.document, *primary);
  bool grow = composed->overset.has_value();
  bool shrink = false;
  if (!grow && story.frames.size() >= 2) {
    auto it = std::find_if(composed->frames.begin(), composed->frames.end(),
                           [&](const compose::ComposedFrame& f) { return f.frame_id == story.frames.back(); });
    shrink = it == composed->frames.end() || it->text_end <= it->text_start;
  }
  // Only frames that held text before this command can have been emptied
  // by it; without them there is nothing to give back.
  const doc::Document* before = nullptr;
  if (!slot.undo_list.empty() && slot.undo_list.back().left_out.empty() && slot.undo_list.back().document != slot.document)
    before = slot.undo_list.back().document.get();
  std::vector<std::uint64_t> emptied;
  if (shrink && before && doc::story_by_id(*before, *primary)) emptied = frames_holding_text(*compose_in(*before));
  if (shrink && std::find(emptied.begin(), emptied.end(), story.frames.back()) == emptied.end()) shrink = false;
  if (!grow && !shrink) return std::nullopt;
  doc::Document clone = engine::clone_document_snapshot(*slot.document);
  const std::size_t pages_before = doc::total_pages(clone);
  // What the reflow added before a failure stays: the story flows as far
  // as it could.
  if (grow) (void)autoflow_story(clone, *primary, kReflowPageLimit, "Smart Text Reflow");
  shrink_story(clone, *primary, emptied);
  engine::ReflowOutcome outcome;
  outcome.story = primary->value;
  outcome.pages = static_cast<std::int64_t>(doc::total_pages(clone)) - static_cast<std::int64_t>(pages_before);
  // A flow whose new pages all went again (they took no text) leaves the
  // document as it was: the story stays overset.
  if (grow && outcome.pages == 0) {
    outcome.overset = true;
    return outcome;
  }
  outcome.overset = compose_in(clone)->overset.has_value();
  slot.document = std::make_shared<doc::Document>(std::move(clone));
  slot.generation = engine::saturating_add(slot.generation, 1);
  return outcome;
}

namespace {

using T = engine::DeclaredType;

// Frames by id; a rectangle's corners lie within the widest spread, and a
// spread is an index or {kind, index}.
constexpr engine::ParamDecl kFrame{.name = "frame", .type = T::kInteger, .minimum = 0};
const engine::ParamDecl kThreadMembers[] = {
    {.name = "from", .type = T::kInteger, .minimum = 0},
    {.name = "to", .type = T::kInteger, .minimum = 0},
    engine::rect_param("rect", "x0, y0, x1, y1; spread coordinates"),
    engine::kSpreadParam,
    {.name = "autoflow", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kThreadParams{kThreadMembers};
constexpr std::string_view kSides[] = {"after", "before"};
const engine::ParamDecl kUnthreadMembers[] = {
    kFrame,
    {.name = "side", .type = T::kString, .fallback = "\"after\"", .values = kSides,
     .own_words = "unknown side `{}` (after, before)"}};
const engine::ParamList kUnthread{kUnthreadMembers};
const engine::ParamDecl kFrameMembers[] = {kFrame};
const engine::ParamList kFrameOnly{kFrameMembers};

}  // namespace

std::vector<engine::CommandDescriptor> thread_commands() {
  return {
      {std::nullopt, "text.thread", "Thread Text Frames", {},
       "{from?, to?, rect?: [x0,y0,x1,y1] (spread coords), spread?, autoflow?: bool} \u2014 threads frame `to` right "
       "after frame `from` (between `from` and the frame that followed it, if any). `to` is an empty frame or a text "
       "frame nothing threads into yet; its text joins the end of the story. Give `rect` in place of `from` or `to` "
       "to thread a new text frame made there on `spread`: `{from, rect}` adds it after `from`, `{rect, to}` in "
       "front of `to`. autoflow: then add pages with threaded frames until the story fits. Selects the frame that "
       "joined the thread. \u2192 {story, from, to, overset, pagesAdded}",
       engine::require_document, cmd_text_thread, true, true, {}, &kThreadParams},
      {std::nullopt, "text.unthread", "Break Thread", {},
       "{frame?, side?: after|before} \u2014 breaks the thread after (or before) `frame` (default: the selected text "
       "frame). The frames from the break on stay threaded to each other but become empty; the text stays in the "
       "story, overset if the earlier frames can't hold it",
       engine::require_document, cmd_text_unthread, true, true, {}, &kUnthread},
      {std::nullopt, "text.removeFromThread", "Remove Frame from Thread", {},
       "{frame?} \u2014 takes `frame` (default: the selected text frame) out of its thread: the frames before and "
       "after it join up and keep the text, `frame` stays empty",
       engine::require_document, cmd_text_remove_from_thread, true, true, {}, &kFrameOnly},
  };
}

}  // namespace qw::commands
