#pragma once
// The composer core: sets the paragraphs of one story into a chain of frame
// slots. The note and table-cell composers call it with one synthetic slot.
#include <cstdint>
#include <optional>
#include <span>

#include "composition_trail.hpp"
#include "qw/compose/anchored_wrap.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

// `shape_window`: how much of a long paragraph is shaped first (none:
// kShapeWindow); a table cell, whose box shows little of a long text,
// starts with less.
ComposedStory compose_into_slots(const doc::Document& document, const doc::Story& story,
                                 std::span<const FrameSlot> slots, const ComposeOptions& options,
                                 fonts::FontDatabase& fonts, std::optional<std::uint64_t> shape_window = std::nullopt);

// The wrap of an anchored object where a composition placed it, as a page
// item's: its bounds grown by the wrap's offsets, on its frame's spread.
struct AnchoredWrap {
  doc::SpreadRef spread;
  Box box;  // spread coordinates
  doc::WrapMode mode = doc::WrapMode::kBoundingBox;
  std::uint64_t frame = 0;  // the frame that holds it
};

// The wraps of the story's anchored objects in `composed`, a composition of
// it; objects in frames that lie on no spread (anchored frames) have none.
std::vector<AnchoredWrap> anchored_wraps(const doc::Document& d, const doc::ItemIndex& index, const doc::Story& story,
                                         const ComposedStory& composed);

// Adds each wrap to the obstacles of every slot on its spread whose frame
// it overlaps, as a page item's wrap is added, except to the frame that
// holds the object.
void add_anchored_wraps(const doc::Document& d, const doc::ItemIndex& index, std::span<const AnchoredWrap> wraps,
                        std::span<FrameSlot> slots);

// The stories other than `story` with a wrapping anchored object and a
// frame on a spread where `story` has one: their objects may push its text
// aside.
std::vector<StoryId> stories_wrapping_into(const doc::Document& d, const doc::Story& story,
                                           const doc::ItemIndex& index);

// Adds to the slots the wraps of the anchored objects of other stories,
// where the compositions `others` of those stories placed them.
void add_wrap_of_stories(const doc::Document& d, const doc::ItemIndex& index,
                         std::span<const ComposedStory* const> others, std::span<FrameSlot> slots);

// Held while this thread composes stories for the wrap of their anchored
// objects on another story: those compositions take no other story's wrap.
class ForeignWrapGuard {
 public:
  ForeignWrapGuard();
  ~ForeignWrapGuard();
  ForeignWrapGuard(const ForeignWrapGuard&) = delete;
  ForeignWrapGuard& operator=(const ForeignWrapGuard&) = delete;
};
bool composing_for_others_wrap();

// A composition with the composer's position before each paragraph it
// reached.
struct TracedCore {
  ComposedStory story;
  StartList starts;
  std::shared_ptr<const ParagraphRanges> ranges;  // of the story's paragraphs
  std::vector<bool> same_format;  // per paragraph: its format is that of the one before
  std::shared_ptr<const std::vector<std::vector<Box>>> columns;  // of each frame, in filling order
  std::shared_ptr<const ParagraphSetUp> paragraph_setup;
  bool resumable = false;  // a later composition may resume from these starts
  bool abandoned = false;  // the resumed composition had to go back before its start
  std::shared_ptr<const PreparedMemory> prepared;
};

// As compose_into_slots, resumed from `resume` when given. An abandoned
// result holds nothing of use: the caller composes whole. `remember` keeps
// the paragraphs the next composition is likely to set again.
TracedCore compose_into_slots_traced(const doc::Document& document, const doc::Story& story,
                                     std::span<const FrameSlot> slots, const ComposeOptions& options,
                                     fonts::FontDatabase& fonts, const ResumePoint* resume, bool remember = true);

// What a resumed composition reads of earlier ones of its story: `head`
// gives the frames and the position before the first changed paragraph,
// `tail` (the latest whole composition) what the paragraphs after the
// edits settle into and take over. Both points are found against the story
// now; they are one composition when the latest is whole.
struct ResumeSources {
  TracedComposition head, tail;
  ResumePoint head_point, tail_point;
};

// What a composition's trail is made of besides its starts.
struct TrailInputs {
  std::shared_ptr<const doc::Story> story;
  std::shared_ptr<const std::vector<FrameSlot>> slots;
  std::optional<FrameChainInputs> chain_inputs;
  std::shared_ptr<const doc::Story> whole_story;  // resumed: the whole composition's story
  TextAgreement with_whole;
  bool marker_free = false;
};

// The composition of a core with its trail (none when it cannot be resumed
// from).
TracedComposition traced_result(TracedCore core, const TrailInputs& inputs, bool resumed);

// A resumed composition that stops, with a reach, where a paragraph would
// start past frame `reach`, and is kept to go on (`rest`). The result is
// none when the sources cannot be resumed from.
TracedComposition compose_resumed(const doc::Document& document, StoryId story, const TrailInputs& inputs,
                                  const ComposeOptions& options, fonts::FontDatabase& fonts,
                                  std::shared_ptr<const ResumeSources> sources, std::optional<std::size_t> reach);

// The one slot of a text set inside a host frame (a note, a table cell):
// default frame options, the host's page and frame, and a content box of
// the given width and height at the origin.
FrameSlot hosted_slot(const FrameSlot& host, double width, double height);

class FrameStream;
// A stream of the story's frames composed without options, when its
// paragraphs are plain (see Composer::hand_over_frames); none otherwise.
// The caller has found that its composition reads nothing of other
// stories, pages or markers.
std::unique_ptr<FrameStream> plain_frame_stream(const doc::Document& document, StoryId story);

}  // namespace qw::compose
