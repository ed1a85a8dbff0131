#pragma once
// Recomposing a story after an edit from the first paragraph the edit
// touched instead of from its start. A composition leaves a trail: the
// position of the composer just before every paragraph. The next
// composition of the same story, when only its text, paragraph formats and
// character runs changed, starts at the first changed paragraph from the
// position the trail gives, and stops once a paragraph after the edit starts
// at the same position as it did before: from there on the earlier
// composition is taken over, its text offsets and paragraph numbers moved by
// what the edit added or removed.
//
// Only stories whose paragraphs depend on nothing but the position they
// start at leave a trail: no tables, notes, anchored objects or
// cross-references, no keep options that look at other paragraphs, no
// paragraph spanning or splitting columns, no numbered lists by name, no
// text variables, and no composition that had to start again at an earlier
// paragraph.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "composer_state.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_compare.hpp"

namespace qw::compose {

// The composer's position just before a paragraph, as far as a story whose
// paragraphs open no span or split region reads it (no region is open and
// no balancing limit is set there), with what the frame it starts in held
// at that moment. A book holds one per paragraph: it is kept small.
struct ParagraphStart {
  std::size_t frame = 0;
  std::size_t column = 0;
  double last_baseline = 0;
  double last_descent = 0;
  double last_model_offset = 0;
  double pending_space = 0;
  RowStart row_start;
  ListCounts list_counter{};
  bool has_content = false;
  std::size_t lines = 0;
  std::size_t rects = 0;
  std::size_t shading = 0;  // of the rects, those painted behind (paragraph shading)
  // Set once the paragraph is composed: its lines, the first of them at
  // `lines` in `frame`, stand in one column pass without anything of their
  // own beside them (no drop cap, rule, shading, anchored object or wrap)
  // and below one another by their leading alone (no grid, no leading
  // model offset). Such lines read the same wherever in an equally wide
  // column they stand.
  bool movable = false;
  // Set instead when the paragraph went on into the next column: its first
  // `line_count` lines, from `lines` on in `frame`, are the head of the
  // lines broken for the whole paragraph in that column, and stand there as
  // movable lines do. Where the paragraph is later pushed down in an equally
  // wide column, fewer of those lines fit and they are its first lines again.
  bool split_head = false;
  std::uint32_t line_count = 0;  // whole (movable) or in the head (split_head)
  ListCounts list_counter_after{};
};

// The starts of a story's paragraphs in order, held in chunks of a fixed
// count that copies share until one of them changes a chunk: a resumed
// composition takes the starts before the edit and (when the edit added or
// removed no paragraph) those after it from the earlier composition without
// copying a book's megabytes of them on every keystroke. Every chunk but
// the last is full, so an index finds its chunk at once.
class StartList {
 public:
  static constexpr std::size_t kChunk = 256;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const ParagraphStart& operator[](std::size_t i) const { return (*chunks_[i / kChunk])[i % kChunk]; }
  // The start at `i` for editing; its chunk is copied first when shared.
  ParagraphStart& mut(std::size_t i) { return own(i / kChunk)[i % kChunk]; }

  void push_back(const ParagraphStart& s);
  // Cut to `n` starts, or grown to them with default starts.
  void resize(std::size_t n);
  // The first `n` starts of `from` (n at most its size).
  void assign_prefix(const StartList& from, std::size_t n);
  // Appends the starts of `from` from index `first` on, each with its row's
  // paragraph moved by `shift` when it is `first` or later; shared whole
  // where the move changes nothing and the chunks line up.
  void append_moved(const StartList& from, std::size_t first, std::int64_t shift);

 private:
  using Chunk = std::vector<ParagraphStart>;
  std::vector<ParagraphStart>& own(std::size_t chunk);

  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::size_t size_ = 0;
};

// The byte ranges of a story's paragraphs in order, held in chunks of a
// fixed count that copies share, each read with a move of its own: after a
// keystroke every paragraph after the edit lies one byte later, and a
// composition resumed after it takes those chunks over with the move added
// instead of writing a book's fifty thousand ranges again. Every chunk but
// the last is full, so an index finds its chunk at once.
class ParagraphRanges {
 public:
  static constexpr std::size_t kChunk = 256;

  ParagraphRanges() = default;
  explicit ParagraphRanges(const std::vector<doc::ByteRange>& ranges);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  doc::ByteRange operator[](std::size_t i) const {
    const Chunk& c = chunks_[i / kChunk];
    const doc::ByteRange& r = (*c.ranges)[i % kChunk];
    return {r.first + c.move, r.second + c.move};
  }
  doc::ByteRange back() const { return (*this)[size_ - 1]; }
  // The ranges as a plain list.
  std::vector<doc::ByteRange> vec() const;

  void push_back(doc::ByteRange range);
  // Appends the ranges [first, last) of `from`, each moved by `move` bytes
  // (added as unsigned, so that a move's wrapped pattern moves them back);
  // whole chunks are shared where they line up.
  void append_moved(const ParagraphRanges& from, std::size_t first, std::size_t last, std::size_t move);

 private:
  struct Chunk {
    std::shared_ptr<std::vector<doc::ByteRange>> ranges;
    std::size_t move = 0;  // added to every offset of `ranges` when read
  };
  // Appends `count` ranges, each moved by `move`.
  void append_values(const doc::ByteRange* ranges, std::size_t count, std::size_t move);

  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
};

// The start of a paragraph at the position `state`.
ParagraphStart paragraph_start(const ComposerState& state, std::size_t lines, std::size_t rects,
                               std::size_t shading);
// The composer's state at a paragraph start.
ComposerState state_at(const ParagraphStart& start);

// What a story's frame chain is built from: the story's frames and
// direction and the records of the document the chain reads (the spreads
// with their pages and items, the layers, the sections, the baseline grid).
// A later composition whose inputs are equal takes the chain over instead
// of building it again. The spreads are those of the index of their
// arrangement, held and compared by identity, so that no address among them
// is reused while the inputs live (a list of them for each story of a
// merged document of a page a record held the square of the records).
struct FrameChainInputs {
  std::vector<std::uint64_t> frames;
  bool vertical = false;
  std::shared_ptr<const doc::ItemIndex> spreads;
  std::vector<doc::Layer> layers;
  std::vector<doc::Section> sections;
  doc::BaselineGrid baseline_grid;
  bool operator==(const FrameChainInputs&) const = default;
};

FrameChainInputs frame_chain_inputs(const doc::Document& document, const doc::Story& story);

// How many bytes two texts are known to share from their start and from
// their end (at least; the bytes past them may agree too).
struct TextAgreement {
  std::size_t start = 0;
  std::size_t end = 0;
};

struct PreparedMemory;
struct ParagraphSetUp;

struct CompositionTrail {
  std::shared_ptr<const doc::Story> story;  // the story record that was composed
  std::shared_ptr<const std::vector<FrameSlot>> slots;  // its frame chain
  // A composition resumed from a whole one: that one's story, and what this
  // story's text shares with it. The next keystroke compares its text with
  // this story's and, through it, knows where the whole one's begins to
  // differ, instead of comparing the whole text once more. Only the
  // address is compared, while the whole composition holds that story: the
  // trail does not keep it (a book's text) alive after it.
  std::weak_ptr<const doc::Story> whole_story;
  TextAgreement with_whole;
  // What the chain was built from; none when it also reads the story's
  // text (a frame whose text runs along its path).
  std::optional<FrameChainInputs> chain_inputs;
  // Its story's text holds no section marker and no text variable.
  bool marker_free = false;
  StartList starts;  // one per paragraph the composition reached
  // The byte ranges of the story's paragraphs (none for a story without).
  std::shared_ptr<const ParagraphRanges> ranges;
  // The columns of each frame of `slots` in the order the story's text
  // fills them: a composition resumed in the same chain takes them over
  // instead of working out a book's thousand frames again.
  std::shared_ptr<const std::vector<std::vector<Box>>> columns;
  // What it worked out of its paragraphs' formats (composer.hpp).
  std::shared_ptr<const ParagraphSetUp> paragraph_setup;
  // Per paragraph of the story: its format is that of the paragraph before.
  std::vector<bool> same_format;
  // The paragraphs it prepared that the next composition may set again
  // (see prepared_memory.hpp).
  std::shared_ptr<const PreparedMemory> prepared;
};

using CompositionTrailRef = std::shared_ptr<const CompositionTrail>;

// Where a composition of a changed story resumes from an earlier one.
struct ResumePoint {
  const ComposedStory* before = nullptr;
  const CompositionTrail* trail = nullptr;
  std::size_t first = 0;  // the first paragraph composed again (the same index before and now)
  std::size_t tail = 0;   // from this paragraph on, paragraphs are those of before, moved
  std::int64_t paragraph_shift = 0;  // paragraph index now minus before, in the tail
  std::int64_t text_shift = 0;       // byte offset now minus before, in the tail
  TextAgreement text;                // the bytes the two texts share from either end
  // Per paragraph of the story now: its format is that of the paragraph before.
  std::vector<bool> same_format;
  // The text now holds a text-variable marker. The text before held none (a
  // composition that read variables leaves no trail), so only the changed
  // bytes are looked through.
  bool has_variables = false;
};

using doc::same_bytes;

// The byte ranges of the paragraphs of `now` from those of `was`, a text
// that agrees with it over the given bytes from either end: only the bytes
// between are searched for line feeds.
ParagraphRanges paragraph_ranges_from(const ParagraphRanges& was_ranges, const doc::PieceText& was,
                                      const doc::PieceText& now, TextAgreement agreement);

// Per paragraph: its format is that of the paragraph before (never the
// first). Books repeat few formats over many paragraphs, so comparing
// neighbours once spares comparing every paragraph with its counterpart.
std::vector<bool> same_formats_as_previous(const SharedList<doc::ParaFormat>& paras);

// The resume point of `now` composed into `slots` after `before` with its
// trail, or none when the two stories differ in more than text, paragraph
// formats and character runs, or the frame chain changed. `known` is what
// the two texts are known to share already (the bytes beyond are compared).
std::optional<ResumePoint> find_resume_point(const ComposedStory& before, const CompositionTrail& trail,
                                             const doc::Story& now, const std::vector<FrameSlot>& slots,
                                             TextAgreement known = {});

// The same position for the composer, as far as a paragraph without
// spanning or split columns reads it: frame, column, list counter and, below
// a line, that line's baseline and metrics and the pending space; never
// while a region is open.
bool same_position(const ComposerState& now, const ParagraphStart& then);

struct TracedComposition;

// What the caller of a composition knows already: whether the story's text
// holds markers, and how far it agrees with the text of `before`'s story
// from either end (taken as agreeing; the bytes beyond are compared).
struct TraceHints {
  bool marker_free = false;
  TextAgreement with_before;
  // Off for a composition read once and let go of (an export's): it keeps
  // no paragraphs' shaped characters for a composition after it.
  bool remember_paragraphs = true;
  // Compositions of the other stories whose anchored objects push this
  // one's text aside (the composition is then not resumed).
  std::vector<ComposedStoryRef> wrapping_others;
};

// A resumed composition stopped once it had set the frames up to a reach:
// the composer with everything it reads (its own copy of the document's
// records, the frame chain, the earlier compositions), to go on from where
// it stopped. One thread at a time goes on with it, holding `lock`.
class StoppedComposition : public std::enable_shared_from_this<StoppedComposition> {
 public:
  virtual ~StoppedComposition() = default;
  // Composes on until the frames up to the frame item `reach` are set, or
  // to the end without a reach: a composition stopped again, or the whole
  // one. Its result is none when the composition had to be abandoned (the
  // caller composes whole).
  virtual TracedComposition go_on(std::optional<std::uint64_t> reach) = 0;
  std::mutex lock;
};

struct TracedComposition {
  // Partial when `rest` is set: the frames before where it stopped.
  ComposedStoryRef result;
  CompositionTrailRef trail;  // none when a later composition cannot resume from this one
  bool resumed = false;       // it resumed from the earlier composition
  std::shared_ptr<StoppedComposition> rest;
};

// The story composed through its frame chain; resumed from `before` (an
// earlier composition of the same story in an otherwise equal document)
// where that gives the same result, else composed whole. When `before`
// stopped at a reach, `base` is the latest whole composition: the frames
// and the position before the edit come from `before`, what follows the
// edits settles into `base` and takes its lines. With a `reach` (a frame
// item of the story) a resumed composition may stop once the frames up to
// that one are set.
TracedComposition compose_story_traced(const doc::Document& document, StoryId story, const ComposeOptions& options,
                                       const TracedComposition* before, const TracedComposition* base = nullptr,
                                       std::optional<std::uint64_t> reach = std::nullopt,
                                       const TraceHints& hints = {});

// The index of frame item `frame` in the chain; none when it is not there.
std::optional<std::size_t> slot_index(const std::vector<FrameSlot>& slots, std::optional<std::uint64_t> frame);

}  // namespace qw::compose
