// "type.fillWithPlaceholder": a frame and the frames threaded after it
// filled with sentences of placeholder text after the text they hold,
// exactly as many as fit.
#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "qw/commands/text/text_commands.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_text.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/execute.hpp"
#include "text_edit.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kId = "type.fillWithPlaceholder";

// The byte index of the text's last full stop, none without one.
std::optional<std::size_t> last_period_position(std::string_view text) {
  const std::size_t at = text.rfind('.');
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

// The source text split after each ". ", each piece keeping it.
constexpr std::array<std::string_view, 8> kSentences = {
    "Ovid ellum quisque arcet velut tempora sint, ne veriora pareant laudemque fieri. ",
    "Lorem novum strata ponet amicos, et tamen uti ferrum caelo tempus mollit. ",
    "Quisque sinat oppida retro, nec tenuere longas animi semper vias. ",
    "Sic erat, ut nostris ceperunt pectora verbis, mitescunt flamma solidos campos venti. ",
    "Moventur iam nubes, aequora pontus, dum sidera fulgent tacito per inane meatu. ",
    "Arbore sub magna ludunt pueri, linquunt aurea litora fluctus. ",
    "Iamque tibi rursus ponet nova carmina vates, et longas umbras quaerit sub tegmine fagi. ",
    "Omnia mutantur, nihil interit.",
};
// Sentences per paragraph, by paragraph number modulo 7.
constexpr std::array<int, 7> kParagraphSentences = {2, 2, 3, 3, 5, 2, 4};
constexpr int kMaxSentences = 400;

// The frame named, else the first selected item, else the caret's frame.
std::optional<ItemId> frame_to_fill(const engine::DocumentSlot& slot, const engine::DeclaredView& params) {
  // A `frame` that is no id is refused (noted here), not read as the
  // selection's frame, whose text the command would replace.
  if (params.has("frame")) {
    if (std::optional<std::uint64_t> n = engine::uint_member(params, "frame")) return ItemId{*n};
    return std::nullopt;
  }
  if (!slot.selection.items.empty()) return ItemId{slot.selection.items.front()};
  if (slot.selection.text && slot.selection.text->frame) return *slot.selection.text->frame;
  return std::nullopt;
}

// As many sentences as the story's frames hold after the text it has, cut
// after the last full stop that fits (in an empty story, where the fitting
// ends when none does); checked every third sentence on a working copy.
// What the story holds is kept: the sentences follow it in a paragraph of
// their own, in the format its end has.
Result<std::string, engine::CommandError> build_placeholder(const doc::Document& document, StoryId story) {
  doc::Document work = engine::clone_document_snapshot(document);
  doc::Story* target = doc::story_by_id_mut(work, story);
  if (!target) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(story)));
  const doc::Story kept = *target;
  const std::size_t end = kept.text.size();
  std::string text = end > 0 && kept.text.back() != '\n' ? "\n" : "";
  const std::size_t lead = text.size();
  int paragraph = 0, in_paragraph = 0;
  for (int i = 0; i < kMaxSentences; ++i) {
    text += kSentences[static_cast<std::size_t>(i % 8)];
    ++in_paragraph;
    if (in_paragraph < kParagraphSentences[static_cast<std::size_t>(paragraph % 7)]) {
      text += ' ';
    } else {
      text += '\n';
      ++paragraph;
      in_paragraph = 0;
    }
    if (i % 3 != 2) continue;
    *target = kept;
    doc::insert_text_at(*target, end, text);
    const compose::ComposedStory composed = compose::compose_story(work, story, {});
    if (!composed.overset) continue;
    // Nothing at all fits after the story's own text: nothing is added.
    if (*composed.overset <= end + lead) return std::string();
    // After the last full stop that fits. Without one, an empty story is
    // cut where the fitting ends, in the middle of a word (the text is
    // ASCII); after text of its own nothing is added, not half a sentence.
    std::size_t cut = std::min<std::size_t>(text.size(), *composed.overset - end);
    const std::optional<std::size_t> stop = last_period_position(std::string_view(text).substr(lead, cut - lead));
    if (!stop && end > 0) return std::string();
    text.resize(stop ? lead + *stop + 1 : cut);
    break;
  }
  return text;
}

// `text` added at the end of the story in a copy of the document.
CommandResult apply_type_fill_with_placeholder(Engine& engine, StoryId story, const std::string& text) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  if (text.empty()) return json::Value();
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  doc::Story* target = doc::story_by_id_mut(edited, story);
  if (!target) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(story)));
  doc::insert_text_at(*target, target->text.size(), text);
  engine::SelectionState selection = slot->selection;
  keep_caret_in_story(selection, edited, story, 0);
  engine::commit_document(engine, *slot, std::move(edited), std::move(selection));
  return json::Value();
}

bool is_empty_frame(const doc::Document& document, std::uint64_t id) {
  auto item = doc::item_by_id(document, ItemId{id});
  return item && (*item)->content.kind() == doc::ContentKind::kUnassigned;
}

}  // namespace

std::optional<std::string> check_fill_with_placeholder(const Engine& engine) {
  std::optional<std::string> refused = engine::require_text_target(engine);
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!refused || !slot) return refused;
  if (std::ranges::any_of(slot->selection.items, [&](std::uint64_t id) { return is_empty_frame(*slot->document, id); }))
    return std::nullopt;
  return refused;
}

CommandResult cmd_type_fill_with_placeholder(Engine& engine, const engine::DeclaredView& view) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  std::optional<StoryId> story;
  const std::optional<ItemId> frame = frame_to_fill(*slot, view);
  if (!frame && view.has("frame"))
    return fail(engine::invalid_params_error(kId, "`frame` must be an object id"));
  if (frame) {
    auto item = doc::item_by_id(*slot->document, *frame);
    if (!item && view.has("frame"))
      return fail(engine::invalid_params_error_owned(kId, fmt::format("no object with id {}", frame->value)));
    if (item && (*item)->content.text()) {
      story = (*item)->content.text()->story;
    } else if (item && (*item)->content.kind() == doc::ContentKind::kUnassigned) {
      // An empty frame becomes a text frame first, an edit of its own that
      // stays when a later step fails. A frame holding a picture or a group
      // is not made one: its content would be lost.
      auto converted = engine::execute_command(
          engine, "object.content", json::Value::object({{"ids", json::Value::array({frame->value})}, {"type", "text"}}));
      if (!converted) return converted;
    }
  }
  // The frame converted above, else the selection's.
  if (!story) story = story_from_params_or_selection(engine, view);
  if (!story) return fail(engine::invalid_params_error(kId, "select a text frame"));
  slot = engine::active_slot(engine);
  auto text = build_placeholder(*slot->document, *story);
  if (!text) return fail(text.error());
  return apply_type_fill_with_placeholder(engine, *story, *text);
}

}  // namespace qw::commands
