#pragma once
// The composition cache of one engine: whole-story compositions kept under
// a list of everything they depend on (the key list), handed out shared as
// long as that list is unchanged; the previous composition of each story,
// so that a drawing of an older document snapshot can find which frames
// changed; and the two document-wide results compositions read from other
// stories (where text anchors land, running-header values), each kept
// under a fingerprint of the whole document.
//
// The key list is computed from the document without composing. Records of
// the document are shared copy-on-write records, so the address of a
// record stands for that exact version of it; an entry holds references to
// every record whose address is in its key list, so no address can be
// reused while the entry lives.
//
// Thread safety: every part has its own lock and no code path holds two of
// them but a stopped composition going on, which holds its own lock and
// then takes the story map's; composition runs with no map lock held. The
// interface thread, the render worker and export threads use one cache at
// the same time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/notes.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

// A key list with the records its identities stand for.
struct StoryKey {
  std::vector<std::uint64_t> values;
  std::vector<std::shared_ptr<const void>> refs;
};

// Where the composer stood before each paragraph of a composition: a later
// composition of the same story after an edit resumes from it.
struct CompositionTrail;
// A composition after an edit that stopped once it had set the frames a
// drawing asked for, kept to go on when someone asks for more.
class StoppedComposition;

struct CachedStory {
  StoryKey key;
  ComposedStoryRef result;  // partial while `rest` is set
  std::uint64_t last_use = 0;
  std::shared_ptr<const CompositionTrail> trail;  // none when the composition cannot be resumed from
  std::shared_ptr<StoppedComposition> rest;
  // The latest whole composition of the story with its trail: the result
  // itself, or while it is partial the one its later paragraphs settle into.
  ComposedStoryRef whole;
  std::shared_ptr<const CompositionTrail> whole_trail;
};

struct PreviousComposition {
  std::vector<std::uint64_t> key;
  ComposedStoryRef result;
};

// What an editor knows of one edit of a story's text: the record `after`
// was made from `before` (each at the revision and text length given) by
// replacing bytes [at, at + removed) of its text with `inserted` bytes, and
// nothing else of the text changed. The records are told apart by identity
// alone and held weakly.
struct TextChangeNote {
  std::weak_ptr<const doc::Story> before;
  std::weak_ptr<const doc::Story> after;
  std::uint64_t before_rev = 0, after_rev = 0;
  std::size_t before_size = 0, after_size = 0;
  std::size_t at = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
};

// The text changes told for a story are kept this many at most, the
// latest last: enough for the keystrokes between two drawings.
inline constexpr std::size_t kTextChangesKept = 16;

// An entry of the story map: a story, and the page it was composed for when
// it shows on parent pages.
struct StoryMapKey {
  std::uint64_t story = 0;
  std::optional<std::uint64_t> page;
  bool operator==(const StoryMapKey&) const = default;
};

struct StoryMapKeyHash {
  std::size_t operator()(const StoryMapKey& k) const noexcept;
};

// Above this many entries, an insertion first drops the entries not used
// within the last kCacheKeepRecent lookups.
inline constexpr std::size_t kCacheSweepThreshold = 4096;
inline constexpr std::uint64_t kCacheKeepRecent = 64;

struct CompositionCache {
  std::mutex stories_lock;
  std::unordered_map<StoryMapKey, CachedStory, StoryMapKeyHash> stories;
  std::uint64_t clock = 0;  // +1 on every lookup

  std::mutex headers_lock;
  std::optional<std::pair<std::uint64_t, Rc<VariableContext>>> running_headers;

  std::mutex anchors_lock;
  std::optional<std::pair<std::uint64_t, Rc<AnchorPageMap>>> anchor_pages;

  std::mutex previous_lock;
  std::unordered_map<std::uint64_t, PreviousComposition> previous;

  // The latest text changes told per story id (note_text_change).
  std::mutex changes_lock;
  std::unordered_map<std::uint64_t, std::vector<TextChangeNote>> text_changes;

  // How many compositions resumed from an earlier one of their story.
  std::atomic<std::uint64_t> resumed{0};

  // The builders of the two document-wide results (the running-header
  // values travel to compositions as their variable context); an unset
  // builder gives no result.
  std::function<Rc<AnchorPageMap>(const doc::Document&, const ComposeStoryFn&)> build_anchor_pages;
  std::function<Rc<VariableContext>(const doc::Document&, const ComposeStoryFn&)> build_running_headers;
};

using CompositionCacheRef = std::shared_ptr<CompositionCache>;

// An empty cache with the builders of the anchor page map and of the
// running-header values set.
CompositionCacheRef make_composition_cache();

// The shared composition of a story in this document state, composed and
// stored when the cache has none under the same key list. When the entry
// it replaces differs only in the story record (an edit of its text,
// paragraph formats or character runs), the story is composed again from
// the first paragraph the edit touched, and only until the paragraphs after
// it fall back into their earlier places. `page` is given when a story on a
// parent page is composed for one page that shows it.
// Never fails: a missing story gives an empty composition, not stored.
ComposedStoryRef compose_story_cached(CompositionCache& cache, const doc::Document& document, StoryId story,
                                      std::optional<std::uint64_t> page = std::nullopt);

// As compose_story_cached, for a reader of one frame of the story (a drawing
// of that frame): a composition after an edit may stop once the frames up
// to frame item `frame` are set, and that partial composition is answered
// (ComposedStory::partial: the frames before where it stopped, which are
// those of the whole composition). The rest is composed when anyone asks
// for more, so that a keystroke in a long story composes only what is in
// view. A stopped composition goes on under a lock of its own, taken before
// the story map's.
ComposedStoryRef compose_story_through(CompositionCache& cache, const doc::Document& document, StoryId story,
                                       std::uint64_t frame);

// Tells the cache that the story record `after` was made from `before` by
// replacing bytes [at, at + removed) of its text with `inserted` bytes and
// changing nothing else of the text. The next composition of `after` after
// one of `before` (or of an earlier record the told changes lead from)
// then knows where the texts differ without comparing them: a book's text
// is megabytes long. A change that does not fit the records' lengths is not
// kept; one that is not true shows stale text.
void note_text_change(CompositionCache& cache, const std::shared_ptr<const doc::Story>& before,
                      const std::shared_ptr<const doc::Story>& after, std::size_t at, std::size_t removed,
                      std::size_t inserted);

Rc<AnchorPageMap> get_anchor_page_map(CompositionCache& cache, const doc::Document& document);
Rc<VariableContext> get_running_headers(CompositionCache& cache, const doc::Document& document);

// Whether the composition the cache keeps for the story (without a page)
// was made of the text the document holds now and found no marker in it
// (section, text variable): a reader of the text need not look it over.
bool known_marker_free(CompositionCache& cache, const doc::Document& document, StoryId story);

// The composition the cache holds for this document state, composing
// nothing: the current entry, else the story's previous composition. The
// renderer asks with an older snapshot to find what it drew.
std::optional<ComposedStoryRef> peek_composed_story(CompositionCache& cache, const doc::Document& document,
                                                    StoryId story);

// The frame item ids whose drawing may differ between two compositions of
// a story: frames of `now` that changed or are new, then frames of `before`
// that are gone.
std::vector<std::uint64_t> changed_frames(const ComposedStory& before, const ComposedStory& now);

// The part of a story's key list that needs no composition of other
// stories and no page; empty values when the story does not exist.
StoryKey story_base_key(const doc::Document& document, StoryId story);
std::uint64_t document_fingerprint(const doc::Document& document);
std::uint64_t sections_hash(const std::vector<doc::Section>& sections);

}  // namespace qw::compose
