// The frames of a story handed over as the composer sets them.
#include "qw/compose/frame_stream.hpp"

#include <optional>
#include <utility>

#include "composer.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

// Keeps the composer together with what it is built from. The document is held by reference and
// must outlive the composing; the story, slots and options are owned here and, declared before
// `composer`, are destroyed after it.
struct FrameStream::Impl {
  const doc::Document& document;
  std::shared_ptr<const doc::Story> story;  // kept while the composer reads it
  std::vector<FrameSlot> slots;
  ComposeOptions options;
  std::optional<core::Composer> composer;
  bool done = false;
  ComposedStory whole;
  std::size_t handed = 0;
  std::optional<std::size_t> first_empty;

  Impl(const doc::Document& d, std::shared_ptr<const doc::Story> s)
      : document(d), story(std::move(s)), slots(build_frame_chain(d, StoryId(story->id))) {
    composer.emplace(document, *story, slots, options, fonts::font_database());
    composer->hand_over_frames();
    composer->begin();
  }

  // Wraps the frames as a partial story and counts them across calls, so `first_empty` is an index
  // in the whole chain: with 3 frames handed over before, an empty second frame here gives 4. A
  // frame without columns is not taken as empty.
  ComposedStory handed_over(std::vector<ComposedFrame> frames) {
    for (const ComposedFrame& f : frames) {
      if (!first_empty && f.lines.empty() && !f.columns.empty()) first_empty = handed;
      ++handed;
    }
    ComposedStory out;
    out.partial = true;
    out.frames = std::move(frames);
    out.styles = composer->styles();
    out.faces.assign(composer->faces().begin(), composer->faces().end());
    out.story = story->id;
    out.rev = story->rev;
    out.text_length = story->text.size();
    return out;
  }
};

FrameStream::FrameStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FrameStream::~FrameStream() = default;

std::span<const FrameSlot> FrameStream::slots() const { return impl_->slots; }

ComposedStory FrameStream::take_through(std::size_t frame) {
  Impl& s = *impl_;
  if (s.done) return s.handed_over({});
  if (s.composer->advance(frame)) return s.handed_over(s.composer->take_done());
  ComposedStory out;
  // When `advance` gives false the composition is finished and kept for `whole()`, and the
  // remaining frames all go out in this call, whatever `frame` asked for.
  s.whole = s.composer->finish();
  std::vector<ComposedFrame> rest = s.composer->take_rest(s.whole);
  out = s.handed_over(std::move(rest));
  // What the finish gave is the whole composition: its styles and faces.
  out.styles = s.whole.styles;
  out.faces = s.whole.faces;
  s.composer.reset();
  s.done = true;
  return out;
}

bool FrameStream::done() const { return impl_->done; }

std::optional<std::size_t> FrameStream::first_empty_frame() const { return impl_->first_empty; }

// A default-made story until `take_through` has finished the composition.
const ComposedStory& FrameStream::whole() const { return impl_->whole; }

// Null for an unknown story, and also when the composer, already begun by the constructor of
// `Impl`, is not plain or was abandoned.
std::unique_ptr<FrameStream> plain_frame_stream(const doc::Document& document, StoryId id) {
  const auto found = document.stories.find(id);
  if (found == document.stories.end()) return nullptr;
  auto impl = std::make_unique<FrameStream::Impl>(document, found->second.ptr());
  if (!impl->composer->plain() || impl->composer->abandoned()) return nullptr;
  return std::make_unique<FrameStream>(std::move(impl));
}

}  // namespace qw::compose
